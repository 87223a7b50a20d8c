// Arranging a dock's shown layer: the "Clean Up" and "Arrange by" commands.
#pragma once

#include "model/PXDocks.h"
#include "platform/core/Core.h"

// The dock's "Clean Up" ('CnUp') and "Arrange by" commands ('ANam' name,
// 'ATyp' type, 'ACre' creator, 'AKin' kind, 'ALab' label, 'AMFU' most used)
// on its shown layer, by the layer's own order settings. A locked dock shows
// its alert and is left alone; any other command does nothing. Errors are
// reported and returned.
OSStatus ArrangeCurrentLayer(DockHandle dock, OSType command);
