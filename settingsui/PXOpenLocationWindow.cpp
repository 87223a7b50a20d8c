#include "settingsui/PXOpenLocationWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXURLs.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr SInt16 kOpenLocationDialogID = 132;
enum : DialogItemIndex {
    kOpenItem = 1,
    kCancelItem = 2,
    kAddressItem = 4,
};

} // namespace

OSStatus ShowOpenLocationWindow() {
    ComeToFrontForAlert();
    DialogRef dialog = GetNewDialog(kOpenLocationDialogID, nullptr, nullptr);
    if (!dialog)
        return memFullErr;
    SetDialogDefaultItem(dialog, kOpenItem);
    SetDialogCancelItem(dialog, kCancelItem);
    PXPositionDialogAsAlert(dialog, nullptr);
    PXShowDialog(dialog);
    OSStatus err = noErr;
    for (bool opened = false; !opened && err == noErr;) {
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        if (hit != kOpenItem)
            break;
        // The text stays in the window when it could not be opened; the
        // reason has been told.
        CFRef<CFStringRef> text(PXCopyDialogItemText(dialog, kAddressItem));
        err = OpenURLString(text ? text.get() : CFSTR(""), &opened);
    }
    DisposeDialog(dialog);
    return err;
}
