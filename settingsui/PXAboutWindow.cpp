#include "settingsui/PXAboutWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Dialogs.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"

namespace {

constexpr SInt16 kAboutDialogID = 128;
enum : DialogItemIndex {
    kCloseItem = 1,
    kNameItem = 2,
    kVersionItem = 3,
    kAuthorsItem = 4,
    kCopyrightItem = 5,
};
// string list 128
enum : SInt16 {
    kCopyrightText = 15,
    kVersionWordText = 63,
    kForWordText = 64,
    kAuthorsText = 217,
};

#if defined(__x86_64__)
constexpr const char* kProcessorName = "x86-64";
#elif defined(__aarch64__)
constexpr const char* kProcessorName = "ARM64";
#else
constexpr const char* kProcessorName = "this processor";
#endif

CFStringRef CopyInfoString(CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), key);
    return value && CFGetTypeID(value) == CFStringGetTypeID()
               ? CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value))
               : nullptr;
}

void SetText(DialogRef dialog, DialogItemIndex item, CFStringRef text) {
    if (text)
        PXSetDialogItemText(dialog, item, text);
}

} // namespace

CFStringRef CopyAboutVersionText() {
    CFMutableStringRef line = CFStringCreateMutable(nullptr, 0);
    // A text that cannot be read is left out.
    for (CFRef<CFStringRef> part :
         {CFRef<CFStringRef>(CopyIndStringAsCFString(128, kVersionWordText)),
          CFRef<CFStringRef>(CopyInfoString(CFSTR("CFBundleShortVersionString"))),
          CFRef<CFStringRef>(CopyIndStringAsCFString(128, kForWordText))})
        if (part)
            CFStringAppend(line, part);
    CFStringAppendCString(line, kProcessorName, kCFStringEncodingUTF8);
    return line;
}

namespace {

class TAboutWindow : public TDialogWindow {
public:
    TAboutWindow() : TDialogWindow(FourCC("cABT"), FourCC("Abou"), &gPrefs.AboutWindowPosition) {}

protected:
    void FillDialog() override {
        DialogRef dialog = GetDialog();
        CFRef<CFStringRef> name(CopyInfoString(CFSTR("CFBundleName")));
        CFRef<CFStringRef> version(CopyAboutVersionText());
        CFRef<CFStringRef> authors(CopyIndStringAsCFString(128, kAuthorsText));
        CFRef<CFStringRef> copyright(CopyIndStringAsCFString(128, kCopyrightText));
        SetText(dialog, kNameItem, name);
        SetText(dialog, kVersionItem, version);
        SetText(dialog, kAuthorsItem, authors);
        SetText(dialog, kCopyrightItem, copyright);
        SetDialogDefaultItem(dialog, kCloseItem);
        SetDialogCancelItem(dialog, kCloseItem);
    }
    // Its one button, Return, Escape and the close box all close it.
    void ItemHit(DialogItemIndex) override { Close(); }
};

} // namespace

OSStatus ShowAboutWindow() {
    if (TDialogWindow* open = TDialogWindow::Find(FourCC("cABT"))) {
        open->Select();
        return noErr;
    }
    return (new TAboutWindow)->Open(kAboutDialogID);
}
