// Least forms of other subsystems' services used by the preferences.
#include "settings/PXPrefsServices.h"

#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/memory/Memory.h"

#include <vector>

UInt32 gSystemVersion = UInt32(kPXSystemVersionBCD);

CFArrayRef CopyOpenDockFileReferences() {
    CFMutableArrayRef references = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!references)
        return nullptr;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        FSRef file;
        if (!GetDockFileRef(GetIndDock(n), &file))
            continue;
        // A reference with the alias data finds the file again after a move.
        CFRef<CFMutableDictionaryRef> reference(CreateFileReference(&file));
        if (reference)
            CFArrayAppendValue(references, reference.get());
    }
    return references;
}

void TellLayerOptionsWindowsColoursChanged() {}
void TellLayerOptionsWindowsTexturesChanged() {}
void TellPrefsWindowPropertyChanged(OSType) {}
void TellPrefsWindowColoursChanged() {}
void TellPrefsWindowTexturesChanged() {}
void TellDockPaintWindow(UInt32) {}
