/*
 * Builds the About window from a dialog layout, fills its items with texts of the bundle and of a
 * string list, and lets other code find the window and its links. ShowAboutWindow keeps to one
 * window: it looks for an open one under 'cABT' and makes one when there is none. FillDialog then
 * puts in the texts, the movie pane, a second picture object that works in the movie pane's view,
 * and two links, either of which may be absent. The lookups go through TDialogWindow and keep no
 * pointer, so they answer null or false when no such window is found.
 */
#include "settingsui/PXAboutWindow.h"

#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/DialogPanes.h"
#include "platform/ui/Dialogs.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXAboutPicture.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXMoviePane.h"
#include "settingsui/PXSettingsPanels.h"

#include <memory>

namespace {

constexpr SInt16 kAboutDialogID = 128;
constexpr PaneIDT kMailLinkPane = FourCC("Emai"), kWebLinkPane = FourCC("WebS");
// FillDialog addresses the items by these numbers alone, so they have to agree with the dialog's
// layout.
enum : DialogItemIndex {
    kCloseItem = 1,
    kNameItem = 2,
    kVersionItem = 3,
    kAuthorsItem = 4,
    kCopyrightItem = 5,
    kMailLinkItem = 6,
    kWebLinkItem = 7,
    kPictureItem = 8,
};
// string list 128
enum : SInt16 {
    kCopyrightText = 15,
    kVersionWordText = 63,
    kForWordText = 64,
    kBuiltWordText = 67,
    kMailAddressText = 87,
    kWebAddressText = 89,
    kAuthorsText = 217,
};

#if defined(__x86_64__)
// Chosen when compiling, so it names the processor the code was built for: an x86-64 build run by
// translation on an ARM64 machine still says x86-64.
constexpr const char* kProcessorName = "x86-64";
#elif defined(__aarch64__)
constexpr const char* kProcessorName = "ARM64";
#else
constexpr const char* kProcessorName = "this processor";
#endif

CFStringRef CopyInfoString(CFStringRef key) {
    // The bundle keeps ownership of the value, which may be of any property list type. Anything
    // but a string gives null; a string is copied, so that the caller has a reference of its own
    // to release.
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), key);
    return value && CFGetTypeID(value) == CFStringGetTypeID()
               ? CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value))
               : nullptr;
}

void SetText(DialogRef dialog, DialogItemIndex item, CFStringRef text) {
    // A missing text leaves the item as it is.
    if (text)
        PXSetDialogItemText(dialog, item, text);
}

} // namespace

CFStringRef CopyAboutVersionText() {
    // The parts are joined without separators, so the spaces between them have to be in the texts
    // themselves.
    CFMutableStringRef line = CFStringCreateMutable(nullptr, 0);
    // A text that cannot be read is left out.
    for (CFRef<CFStringRef> part :
         {CFRef<CFStringRef>(CopyIndStringAsCFString(128, kVersionWordText)),
          CFRef<CFStringRef>(CopyInfoString(CFSTR("CFBundleShortVersionString"))),
          CFRef<CFStringRef>(CopyIndStringAsCFString(128, kForWordText))})
        if (part)
            CFStringAppend(line, part);
    CFStringAppendCString(line, kProcessorName, kCFStringEncodingUTF8);
    // The date falls back to the word "Version" when the bundle has no text for its key.
    for (CFRef<CFStringRef> part :
         {CFRef<CFStringRef>(CopyIndStringAsCFString(128, kBuiltWordText)),
          CFRef<CFStringRef>(CFBundleCopyLocalizedString(
              CFBundleGetMainBundle(), CFSTR("kVersionDateString"), nullptr, CFSTR("Version")))})
        if (part)
            CFStringAppend(line, part);
    return line;
}

namespace {

class TAboutWindow : public TDialogWindow {
public:
    TAboutWindow() : TDialogWindow(FourCC("cABT"), FourCC("Abou"), &gPrefs.AboutWindowPosition) {}
    // Either link is null when MakeLink could not place it, so the pointer is tested before the
    // ID.
    TURLControl* FindLink(PaneIDT pane) const {
        for (TURLControl* link : {mMailLink.get(), mWebLink.get()})
            if (link && link->GetPaneID() == pane)
                return link;
        return nullptr;
    }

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
        // One button is both default and cancel item, which is how Return and Escape come to the
        // same ItemHit.
        SetDialogDefaultItem(dialog, kCloseItem);
        SetDialogCancelItem(dialog, kCloseItem);
        mPicture = std::make_unique<TMoviePane>(dialog, kPictureItem, CFSTR("About Movie.mov"),
                                                CFSTR("Logo.png"));
        // Takes the view of mPicture, so the movie pane has to be made first.
        mRipple = std::make_unique<TAboutPicture>(dialog, mPicture->GetView(), CFSTR("Logo"));
        mMailLink = MakeLink(kMailLinkItem, kMailLinkPane, kMailAddressText, "kAboutMailLinkTitle");
        mWebLink = MakeLink(kWebLinkItem, kWebLinkPane, kWebAddressText, "kAboutWebLinkTitle");
    }
    // Its one button, Return, Escape and the close box close the window.
    void ItemHit(DialogItemIndex) override { Close(); }

private:
    // A link in the item's box that opens the address of the string list's
    // text with the desktop's handler for it (a failure is told in an alert
    // by the opener); none in a dialog without a window.
    std::unique_ptr<TURLControl> MakeLink(DialogItemIndex item, PaneIDT pane, SInt16 address,
                                          const char* titleKey) {
        if (!PXDialogItemHoldsPanes(GetDialog(), item))
            return nullptr;
        InstallURLControlOpener();
        CFRef<CFStringRef> url(CopyIndStringAsCFString(128, address));
        CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, titleKey, kCFStringEncodingUTF8));
        // The key is also the default value, so a title without a translation shows its key.
        CFRef<CFStringRef> title(
            CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr));
        auto link = std::make_unique<TURLControl>(pane, url, title);
        // A link that finds no place in the dialog is destroyed here, and the null member tells
        // FindLink that there is none.
        if (!PXShowPaneInDialogItem(GetDialog(), item, link.get()))
            link.reset();
        return link;
    }

    std::unique_ptr<TURLControl> mMailLink, mWebLink;
    // Members are destroyed in reverse order, so mRipple goes before the pane whose view it was
    // given. Keep mRipple declared after mPicture.
    std::unique_ptr<TMoviePane> mPicture;
    std::unique_ptr<TAboutPicture> mRipple; // shows in the movie pane's picture
};

} // namespace

TURLControl* FindAboutWindowLink(PaneIDT pane) {
    // Casting a null result gives null again, so a closed window needs no test of its own.
    auto* about = dynamic_cast<TAboutWindow*>(TDialogWindow::Find(FourCC("cABT")));
    return about ? about->FindLink(pane) : nullptr;
}

Boolean IsAboutWindow(DialogRef dialog) {
    // The window is told by its class, not by its dialog number.
    return dynamic_cast<TAboutWindow*>(TDialogWindow::FindByDialog(dialog)) != nullptr;
}

OSStatus ShowAboutWindow() {
    if (TDialogWindow* open = TDialogWindow::Find(FourCC("cABT"))) {
        open->Select();
        return noErr;
    }
    // No pointer is kept here: later calls reach the window through Find.
    return (new TAboutWindow)->Open(kAboutDialogID);
}
