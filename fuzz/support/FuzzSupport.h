// What every fuzz target shares: a private home with empty XDG folders (so
// that nothing a reader follows touches the user's files, and searches for
// moved items stay small), alerts answered without a display, the input as
// CF data or a property list, and a loud stop when an invariant breaks.
#pragma once

#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the private folders and installs the alert responder (once).
void PXFuzzPrepare();
// The private root folder made by PXFuzzPrepare.
const std::string& PXFuzzRoot();

CFRef<CFDataRef> PXFuzzData(const uint8_t* data, size_t size);
// The bytes read as a property list (XML or binary), or null.
CFRef<CFPropertyListRef> PXFuzzPropertyList(const uint8_t* data, size_t size,
                                            CFOptionFlags options = kCFPropertyListImmutable);
// The dictionary the bytes hold, or null when they hold anything else.
CFRef<CFDictionaryRef> PXFuzzDictionary(const uint8_t* data, size_t size);

// Reports a broken invariant and aborts, so that libFuzzer keeps the input.
[[noreturn]] void PXFuzzFail(const char* what);

// Reads the bytes as a property list; whatever is read is written again in
// both formats and must read back equal. A value the binary format can hold
// must be writable in it.
void PXFuzzPropertyListRoundTrip(const uint8_t* data, size_t size);

// Reads the bytes as a resource fork; what is read must build a fork that
// reads back the same.
void PXFuzzResourceForkRoundTrip(const uint8_t* data, size_t size);
