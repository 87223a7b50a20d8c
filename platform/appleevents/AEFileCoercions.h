// Inside the Apple Event layer: coercions between the descriptor types that
// name files ('fsrf' file references, 'fss ' FSSpec records, 'furl' file
// URLs and 'alis' alias records), through the file layer.
#pragma once

#include "platform/appleevents/AppleEvents.h"

namespace pxae {

bool IsFileType(DescType type);
// Both types must be file types; errAECoercionFail when the item cannot be
// found or named in the wanted form.
OSErr CoerceFileDesc(const AEDesc* desc, DescType toType, AEDesc* result);

} // namespace pxae
