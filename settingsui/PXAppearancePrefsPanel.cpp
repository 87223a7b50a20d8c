/*
 * Keeps the controls of the appearance page and the stored preferences in step, in both
 * directions. One four-letter code serves as preference code, pane ID and message, so a code is
 * enough to find a value and its control. UpdatePropertyControl reads a preference and shows it
 * through ShowProperty; ControlChanged turns a control's value back into a stored one. The flag
 * mShowing separates the two directions, so that a control set by the panel is not taken for a
 * choice of the user. Codes without special treatment go to TPrefsPanel.
 */
#include "settingsui/PXAppearancePrefsPanel.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockThemes.h"
#include "foundation/PXErrors.h"
#include "foundation/PXURLs.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/ControlWidgets.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXThemeChoices.h"
#include "theme/PXThemes.h"

#include <iterator>

namespace {

constexpr OSType kFontCode = FourCC("pFNT");
constexpr OSType kSizeCode = FourCC("pSIZ");
constexpr OSType kStyleCode = FourCC("pTSt");
constexpr OSType kScalingCode = FourCC("pAFS");
constexpr OSType kAppearanceFontCode = FourCC("pAPF");
constexpr OSType kTabStyleCode = FourCC("pTBS");
constexpr PaneIDT kScalingCaption = FourCC("SAFI");
constexpr SInt32 kSystemTabsItem = 1;
// The version's hexadecimal digits are read as decimal ones: 0x1050 is 10.5.0.
constexpr UInt32 kFirstSystemWithoutSystemTabs = 0x1050;
constexpr PaneIDT kThemeURLPane = FourCC("TUrl");
constexpr MessageT msg_ReloadThemes = FourCC("TRel");
constexpr MessageT msg_GetThemes = FourCC("GetT");
// The two options that UpdateTabOptionsEnabling switches on and off together.
constexpr PaneIDT kTabOptionPanes[] = {FourCC("pTRT"), FourCC("pLIT")};

// The style pop-ups: item n is the stored value n - 1.
struct StyleMenu {
    OSType code;
    // From the stored byte to the enumerator that SetEnumPref takes; fromEnum goes the other way.
    // A new pop-up of this kind needs just a row in kStyleMenus and its code in kAppearanceCodes.
    OSStatus (*toEnum)(UInt8, OSType*);
    OSStatus (*fromEnum)(OSType, UInt8*);
};
constexpr StyleMenu kStyleMenus[] = {
    {kTabStyleCode, TabStyleToEnum, EnumToTabStyle},
    {FourCC("pWST"), WindowStyleToEnum, EnumToWindowStyle},
    {FourCC("pTBG"), TabBackgroundStyleToEnum, EnumToTabBackgroundStyle},
};

// Null means that the code is no style pop-up, and the callers go on to their own switch.
const StyleMenu* StyleMenuOf(OSType code) {
    for (const StyleMenu& menu : kStyleMenus)
        if (menu.code == code)
            return &menu;
    return nullptr;
}

// Every code the panel shows, in the order it shows them.
constexpr OSType kAppearanceCodes[] = {
    FourCC("pUAF"), FourCC("pUFS"), kAppearanceFontCode, kFontCode,      kSizeCode,
    kStyleCode,     FourCC("pINB"), FourCC("pTNB"),      FourCC("pKNB"), FourCC("pZNB"),
    FourCC("pDSU"), FourCC("pNNB"), kTabStyleCode,       FourCC("pWST"), FourCC("pTBG"),
    FourCC("pIBW"), FourCC("pTRT"), FourCC("pDTG"),      FourCC("pRTG"), FourCC("pLIT"),
    FourCC("pDDI"), FourCC("pDLI"), kScalingCode,        FourCC("pNBV"), kThemeIDCode};

CFStringRef CopyGlobalTheme() {
    return CopyTextPrefField(kThemeIDCode);
}

} // namespace

void TAppearancePrefsView::FinishCreateSelf() {
    // Fonts and themes are shown by finding their items in these menus, so the menus have to be
    // filled before a value can be shown.
    FillFontMenu(this, PaneIDT(kFontCode));
    BuildThemeMenu(this);
    // The system's own tabs (item 1) are drawn only by systems before 10.5;
    // a stored choice of them still shows.
    auto* tabStyles = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(kTabStyleCode)));
    if (tabStyles && gSystemVersion >= kFirstSystemWithoutSystemTabs)
        tabStyles->SetItemEnabled(kSystemTabsItem, false);
    TPrefsPanel::FinishCreateSelf();
}

void TAppearancePrefsView::UpdateAllControls() {
    if (!InPrefsWindow())
        return;
    for (OSType code : kAppearanceCodes)
        UpdatePropertyControl(code);
}

void TAppearancePrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    // Setting a control can send its message back to ControlChanged, which ignores it while the
    // flag is up. The flag is a plain Boolean and does not nest: a call of this method from within
    // ShowProperty would lower it too early.
    mShowing = true;
    ShowProperty(code);
    mShowing = false;
}

void TAppearancePrefsView::ShowProperty(OSType code) {
    if (const StyleMenu* menu = StyleMenuOf(code)) {
        // The 0 stands if the conversion writes nothing, and then shows item 1. A stored 2 shows
        // item 3.
        UInt8 value = 0;
        menu->fromEnum(GetEnumPrefField(code), &value);
        SetValueForPaneID(PaneIDT(code), SInt32(value) + 1);
        // The tab style decides, together with the theme, whether the tab options mean anything.
        if (code == kTabStyleCode)
            UpdateTabOptionsEnabling();
        return;
    }
    switch (code) {
    case kAppearanceFontCode: {
        UInt8 value = 0;
        EnumToAppearanceFont(GetEnumPrefField(code), &value);
        SetValueForPaneID(PaneIDT(code), AppearanceFontItem(value));
        return;
    }
    case kFontCode:
        ShowMenuItemWithText(this, PaneIDT(code), CFRef<CFStringRef>(CopyTextPrefField(code)));
        return;
    case kSizeCode:
        ShowSizeMenuItem(this, PaneIDT(code), GetLongPrefField(code));
        return;
    case kStyleCode:
        ShowStyleMarks(this, PaneIDT(code), UInt8(GetLongPrefField(code)));
        return;
    case kScalingCode:
        ShowFontScaling(this, PaneIDT(code), kScalingCaption, GetDoublePrefField(code));
        return;
    case kThemeIDCode: {
        CFRef<CFStringRef> theme(CopyGlobalTheme());
        SetValueForPaneID(PaneIDT(code), ThemeMenuItemOf(this, theme.get()));
        // UpdateAddressEnabling reads the text in the address pane, so the theme's information has
        // to be shown before it is called.
        UpdateThemeInfo(this, theme.get());
        ShowThemePreview(this, theme.get());
        UpdateAddressEnabling();
        UpdateTabOptionsEnabling();
        return;
    }
    default:
        // The base class is named on purpose: an unqualified call would come back to this class's
        // override and recurse without end.
        TPrefsPanel::UpdatePropertyControl(code);
    }
}

// The options are off when no theme can be read, or when the theme is the "none" theme and the
// stored tab style is 0, the system's tabs. With the "none" theme and tab style 2 they are on;
// with another theme they are on whatever the style.
void TAppearancePrefsView::UpdateTabOptionsEnabling() {
    CFRef<CFStringRef> theme(CopyGlobalTheme());
    const Boolean on =
        theme && (!CFEqual(theme.get(), CFSTR(kPXThemeNoneIdentifier)) || gPrefs.TabStyle != 0);
    for (PaneIDT pane : kTabOptionPanes)
        on ? EnablePane(pane) : DisablePane(pane);
}

void TAppearancePrefsView::UpdateAddressEnabling() {
    LPane* address = FindPaneByID(kThemeURLPane);
    // The shown text is the source, not the theme itself. A page without the address pane counts
    // as having no address.
    CFRef<CFStringRef> shown(address ? address->CopyCFDescriptor() : nullptr);
    // "-" stands for a theme without an address.
    const Boolean has = shown && !CFEqual(shown.get(), CFSTR("-"));
    has ? EnablePane(kThemeURLPane) : DisablePane(kThemeURLPane);
}

void TAppearancePrefsView::ThemesChanged() {
    // Item numbers depend on the list of themes, so the chosen theme has to be looked up again
    // after the menu is rebuilt.
    BuildThemeMenu(this);
    UpdatePropertyControl(kThemeIDCode);
}

OSStatus TAppearancePrefsView::ReloadThemes() {
    BuildThemeMenu(this);
    // Reloading puts the default theme in place of a chosen one that can no
    // longer be used: the user hears why first, and then sees what is used.
    CheckSelectedThemes();
    // The error is held back until the theme is shown again, so the page follows the stored theme
    // even when reloading fails.
    const OSStatus err = ReloadAllDockThemes();
    UpdatePropertyControl(kThemeIDCode);
    return err;
}

// The theme's own link opens its address itself.
OSStatus TAppearancePrefsView::OpenMoreThemesPage() {
    CFRef<CFStringRef> url(CFBundleCopyLocalizedString(CFBundleGetMainBundle(),
                                                       CFSTR("kDefaultDockThemeURL"),
                                                       CFSTR("kDefaultDockThemeURL"), nullptr));
    if (url)
        OpenURLString(url.get(), nullptr);
    return noErr; // whether a browser opened is not the panel's concern
}

OSStatus TAppearancePrefsView::ControlChanged(MessageT message, SInt32 value) {
    const OSType code = OSType(message);
    // Without this test, showing a preference could store it again as if the user had chosen it.
    if (mShowing)
        return noErr;
    if (const StyleMenu* menu = StyleMenuOf(code)) {
        OSType enumerator = 0;
        // Item numbers start at 1 and stored values at 0: item 3 is converted as the value 2.
        menu->toEnum(UInt8(value - 1), &enumerator);
        return SetEnumPref(code, enumerator, false);
    }
    switch (message) {
    case kAppearanceFontCode:
        return SetEnumPref(code, AppearanceFontEnumOfItem(value), false);
    case kFontCode: {
        CFRef<CFStringRef> name(CopyMenuItemText(this, PaneIDT(code), value));
        // An item without a text stores nothing, and the font stays as it was.
        return name ? SetTextPref(code, name.get(), false) : noErr;
    }
    case kSizeCode:
        return SetLongPref(code, MenuItemNumber(this, PaneIDT(code), value), false);
    case kStyleCode:
        // The new style is worked out from the stored style and the chosen item together, so the
        // preference has to be read first.
        return SetLongPref(code, StyleAfterChoice(UInt8(GetLongPrefField(code)), value), false);
    case kScalingCode:
        return SetDoublePref(code, FontScalingOfSliderValue(value), false);
    case kThemeIDCode: {
        CFRef<CFStringRef> identifier(CopyThemeMenuItemIdentifier(this, value));
        // The theme is stored by its identifier, because its item number can change when the menu
        // is rebuilt.
        return identifier ? SetTextPref(code, identifier.get(), false) : noErr;
    }
    case msg_ReloadThemes:
        return ReloadThemes();
    case msg_GetThemes:
        return OpenMoreThemesPage();
    default:
        return TPrefsPanel::ControlChanged(message, value);
    }
}
