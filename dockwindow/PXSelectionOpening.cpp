/*
 * Opens or prints the selected items of a dock. The number of items is checked first, with a
 * question if it is large, then the command is recorded for scripts, and only then are the slots
 * opened one after another. A refused question therefore leaves nothing recorded and nothing
 * opened.
 */
#include "dockwindow/PXSelectionOpening.h"

#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "items/PXOpening.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

namespace {

// The test is count <= 9, so nine items open at once and the tenth brings up the question.
constexpr SInt16 kMostOpenedUnasked = 9;

// String list 131: the question, and its buttons.
enum : SInt16 { kOpenManyMessage = 54, kOpenButton = 59, kDontAskButton = 55 };
enum : SInt16 { kAnswerOpen = 1, kAnswerDontAsk = 3 };

// Whether the user lets so many items open.
bool MayOpenSelection(DockHandle dock) {
    SInt32 count = CountSelectedSlots(dock);
    if (!gPrefs.ConfirmOpeningMultipleItems || count <= kMostOpenedUnasked)
        return true;
    CFStringRef rawName = nullptr;
    CopyDockName(dock, &rawName);
    CFRef<CFStringRef> name(rawName);
    if (!name || CFStringGetLength(name) == 0)
        return false;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(count));
    SInt16 answer =
        ShowStandardAlertWithParams(kAlertCautionAlert, kOpenManyMessage, 0, kOpenButton,
                                    kCancelButton, kDontAskButton, true, number, name, true);
    // A failure to store the preference is reported but does not keep the items from opening.
    if (answer == kAnswerDontAsk)
        ReportError(SetBoolPref(FourCC("pCOM"), false, true), __FILE__, __LINE__);
    return answer == kAnswerOpen || answer == kAnswerDontAsk;
}

} // namespace

OSStatus OpenSelection(DockHandle dock, Boolean print) {
    if (!dock || !*dock)
        return paramErr;
    // Declining is not an error, so the caller gets noErr.
    if (!MayOpenSelection(dock))
        return noErr;
    if (OSStatus err =
            print ? RecordPrintSelection() : RecordOpenApplicationProperty(kSelectionProperty))
        return err;
    OSStatus err = ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        return OpenSlot(dock, position, layer, print);
    });
    // The deselecting is reached only when the whole walk succeeded; a failure is returned with
    // that step skipped.
    return err ? err : DeselectIfInBackground(dock);
}
