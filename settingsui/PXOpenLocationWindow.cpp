/*
 * Shows a dialog for typing an address and passes the text to the URL opener.
 * ShowOpenLocationWindow reuses an open window found by its class code, so a second call selects
 * it instead of making another. The Open item leads to OpenTypedAddress, which closes the window
 * only after the address was opened.
 */
#include "settingsui/PXOpenLocationWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXURLs.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Dialogs.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"

namespace {

constexpr SInt16 kOpenLocationDialogID = 132;
constexpr OSType kOpenLocationClass = FourCC("cLOC");
enum : DialogItemIndex {
    kOpenItem = 1,
    kCancelItem = 2,
    kAddressItem = 4,
};

class TOpenLocationWindow : public TDialogWindow {
public:
    TOpenLocationWindow()
        : TDialogWindow(kOpenLocationClass, FourCC("Loca"), &gPrefs.OpenLocationWindowPosition) {}

protected:
    void FillDialog() override {
        SetDialogDefaultItem(GetDialog(), kOpenItem);
        SetDialogCancelItem(GetDialog(), kCancelItem);
    }

    void ItemHit(DialogItemIndex item) override {
        if (item == kOpenItem)
            OpenTypedAddress();
        else
            Close();
    }

private:
    // The text stays in the window when it could not be opened; the reason
    // has been told.
    void OpenTypedAddress() {
        // The copy can be null, so both uses below put an empty string in its place; CFRef
        // releases the copy on each way out.
        CFRef<CFStringRef> text(PXCopyDialogItemText(GetDialog(), kAddressItem));
        bool opened = false;
        // The || matters: the call fills in opened before !opened is read. An error or a plain
        // "not opened" both leave the window up and record nothing.
        if (ReportError(OpenURLString(text ? text.get() : CFSTR(""), &opened), "OpenLocationWindow",
                        __LINE__) ||
            !opened)
            return;
        ReportError(RecordOpenURL(text ? text.get() : CFSTR("")), "OpenLocationWindow", __LINE__);
        Close();
    }
};

} // namespace

Boolean IsOpenLocationWindow(DialogRef dialog) {
    // The cast of a null pointer is null, so a dialog that belongs to no dialog window answers
    // false here.
    return dynamic_cast<TOpenLocationWindow*>(TDialogWindow::FindByDialog(dialog)) != nullptr;
}

OSStatus ShowOpenLocationWindow() {
    if (TDialogWindow* open = TDialogWindow::Find(kOpenLocationClass)) {
        open->Select();
        return noErr;
    }
    return (new TOpenLocationWindow)->Open(kOpenLocationDialogID);
}
