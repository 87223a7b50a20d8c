/*
 * Hands a clipping item's flavour lists to the clipboard and, for the paste calls, on to a
 * program. Each slot call first fetches the lists through one shared check, then fills the
 * clipboard, then pastes. A bad slot comes back as an error, while a paste that fails later sounds
 * the alert and still returns noErr.
 */
#include "items/PXSlotClippings.h"

#include "dockwindow/PXClipboardPasteboard.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"

namespace {

// The clipping item's flavour lists (not retained); -50 when the slot holds
// none.
OSStatus GetClippingFlavorLists(DockHandle dock, SlotPosition position, SInt16 layer,
                                CFArrayRef* lists) {
    *lists = nullptr;
    // The order matters: the handle is tested before it is used, and the lists are counted after
    // they are known to exist. A failure of GetSlotClipping also becomes paramErr.
    if (!dock || !*dock || IsSlotEmpty(dock, position, layer) ||
        !IsClippingSlot(dock, position, layer) ||
        GetSlotClipping(dock, position, layer, lists) != noErr || !*lists ||
        CFArrayGetCount(*lists) == 0)
        return paramErr;
    return noErr;
}

} // namespace

OSStatus PutOnClipboard(CFArrayRef lists) {
    PasteboardRef clipboard = GetClipboardPasteboard();
    return clipboard ? PutFlavorListsOnPasteboard(clipboard, lists) : unimpErr;
}

OSStatus CopyClippingToClipboard(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef lists = nullptr;
    OSStatus err = GetClippingFlavorLists(dock, position, layer, &lists);
    return err != noErr ? err : PutOnClipboard(lists);
}

OSStatus PasteClippingIntoFrontApp(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef lists = nullptr;
    OSStatus err = GetClippingFlavorLists(dock, position, layer, &lists);
    if (err != noErr)
        return err;
    // The window the paste is meant for is known before the clipboard
    // changes hands, so a window that comes forward meanwhile gets nothing.
    UInt32 target = 0;
    // The chain stops at the first failure, so the paste is not attempted with old clipboard
    // contents.
    if (PreparePasteIntoFrontProcess(&target) != noErr || PutOnClipboard(lists) != noErr ||
        PasteIntoTargetWindow(target) != noErr)
        PlayAlertSound();
    return noErr;
}

OSStatus PasteClippingIntoProcess(DockHandle dock, SlotPosition position, SInt16 layer,
                                  const ProcessSerialNumber* process) {
    CFArrayRef lists = nullptr;
    OSStatus err = GetClippingFlavorLists(dock, position, layer, &lists);
    if (err != noErr)
        return err;
    // Tested before PutOnClipboard, so a null process leaves the clipboard as it was.
    if (!process)
        return paramErr;
    if (PutOnClipboard(lists) != noErr || PasteIntoProcess(process) != noErr)
        PlayAlertSound();
    return noErr;
}
