/*
 * Shows the hot-key preferences on their controls and stores what the user changes. One
 * four-letter code names both a preference and its pane, so a code is enough to find the control,
 * read the value and route a message. UpdatePropertyControl words a hot key on its button, leaves
 * other controls to TPrefsPanel, and lets kRules enable or disable the panes that depend on a
 * switch. A click on a key's button goes through ControlChanged to EditHotKey, which stores the
 * chosen key.
 */
#include "settingsui/PXHotKeysPrefsPanel.h"

#include "app/PXHotKeyDialog.h"
#include "app/PXHotKeys.h"
#include "foundation/PXErrors.h"
#include "platform/cf/CFRef.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

constexpr OSType kProcessDockShown = FourCC("pPDV");
constexpr OSType kWindowDockShown = FourCC("pWDV");
constexpr OSType kApplicationKeysOn = FourCC("pUHH");
const char* const kSource = "HotKeysPrefsView";

// Each code is also the pane ID of the button that shows the key.
constexpr OSType kHotKeyCodes[] = {
    FourCC("pBHK"), FourCC("pHHK"), FourCC("pFHK"), FourCC("pMHK"), FourCC("pXHK"), FourCC("pSFK"),
    FourCC("pSBK"), FourCC("pWFK"), FourCC("pWBK"), FourCC("pSBT"), FourCC("pHAK"), FourCC("pHOK"),
    FourCC("pSAK"), FourCC("pBWF"), FourCC("pQAA"), FourCC("pTBA"), FourCC("pTGH")};

// The panes each switch enables while it is on.
struct EnablingRule {
    OSType code;
    std::initializer_list<PaneIDT> panes;
};
const EnablingRule kRules[] = {
    {kProcessDockShown, {FourCC("SSFK"), FourCC("pSFK"), FourCC("SSBK"), FourCC("pSBK")}},
    {kWindowDockShown,
     {FourCC("pUWT"), FourCC("SWFK"), FourCC("pWFK"), FourCC("SWBK"), FourCC("pWBK")}},
    {kApplicationKeysOn,
     {FourCC("SHAK"), FourCC("pHAK"), FourCC("SHOK"), FourCC("pHOK"), FourCC("SSAK"),
      FourCC("pSAK"), FourCC("SBWF"), FourCC("pBWF"), FourCC("SQAA"), FourCC("pQAA")}},
};

bool IsHotKeyCode(OSType code) {
    return std::find(std::begin(kHotKeyCodes), std::end(kHotKeyCodes), code) !=
           std::end(kHotKeyCodes);
}

} // namespace

void THotKeysPrefsView::UpdateAllControls() {
    if (!InPrefsWindow())
        return;
    // These two flags only drive the enabling rules here; UpdatePropertyControl does not pass them
    // on to the base class.
    for (OSType code : {kProcessDockShown, kWindowDockShown})
        UpdatePropertyControl(code);
    TPrefsPanel::UpdateAllControls(); // the switches
    ApplyEnablingRule(kApplicationKeysOn);
    for (OSType code : kHotKeyCodes)
        UpdatePropertyControl(code);
}

void THotKeysPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    if (IsHotKeyCode(code)) {
        LPane* button = FindPaneByID(PaneIDT(code));
        PrefsHotKey key{};
        GetHotKeyPrefField(code, &key);
        CFRef<CFStringRef> text(CopyHotKeyDescription(key, false));
        CFRef<CFStringRef> shown(button ? button->CopyCFDescriptor() : nullptr);
        // The title is set only when it differs, so an unchanged button is left alone; when no
        // text can be made the old title stays.
        if (button && text && !(shown && CFEqual(shown.get(), text.get())))
            button->SetCFDescriptor(text);
        return;
    }
    if (code != kProcessDockShown && code != kWindowDockShown)
        TPrefsPanel::UpdatePropertyControl(code);
    ApplyEnablingRule(code);
}

void THotKeysPrefsView::ApplyEnablingRule(OSType code) {
    // A code without a rule changes nothing. With pPDV off, for example, SSFK, pSFK, SSBK and pSBK
    // are all disabled.
    for (const EnablingRule& rule : kRules) {
        if (rule.code != code)
            continue;
        const Boolean on = GetBoolPrefField(code);
        for (PaneIDT pane : rule.panes)
            on ? EnablePane(pane) : DisablePane(pane);
    }
}

OSStatus THotKeysPrefsView::ControlChanged(MessageT message, SInt32 value) {
    if (IsHotKeyCode(OSType(message)))
        return EditHotKey(OSType(message));
    return TPrefsPanel::ControlChanged(message, value);
}

OSStatus THotKeysPrefsView::EditHotKey(OSType code) {
    PrefsHotKey key{};
    GetHotKeyPrefField(code, &key);
    // The function captures code by reference, so it may be called only until EditHotKey returns.
    // Without a window the dialog is given null.
    return ReportError(EnterHotKey(key, mWindow ? mWindow->GetMacWindow() : nullptr,
                                   [&](const HotKeyChord& chosen) {
                                       return SetHotKeyPref(code, &chosen, false, true);
                                   }),
                       kSource, __LINE__);
}
