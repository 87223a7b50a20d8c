/*
 * Ties the general preferences page to the stored preferences in both directions.
 * UpdatePropertyControl turns a stored value into a menu item, a switch state or a caption, while
 * ControlChanged and ChooseFromMenu turn the user's choice back into a stored value through the
 * preference setters. The two directions share the tables below, so a table and its menu must be
 * changed together. Codes without special treatment here go to the base class.
 */
#include "settingsui/PXMiscPrefsPanel.h"

#include "app/PXClassroomMode.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/ControlWidgets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXSavedWindowPlaces.h"
#include "settingsui/PXSettingsWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// A preference's code is also the ID of its pane, which is why codes are cast to PaneIDT below;
// changing one here breaks the match with the layout.
constexpr OSType kHideDockIcon = FourCC("pHDI");
constexpr OSType kFolderDelay = FourCC("pSFD");
constexpr OSType kRecentItems = FourCC("pNRI");
constexpr OSType kAutoSave = FourCC("pASV");
constexpr OSType kIconUpdates = FourCC("pCUM");
constexpr OSType kTextDirection = FourCC("pVTD");
constexpr OSType kClippingFontSize = FourCC("pCFS");
constexpr OSType kClippingFont = FourCC("pCFN");
constexpr PaneIDT kSpringDelayCaption = FourCC("SFDD");
constexpr MessageT kClassroomButton = FourCC("Clas");
constexpr MessageT kResetPlacesButton = FourCC("Rese");
// The shortcuts that mean nothing while the Dock icon is hidden.
constexpr PaneIDT kShortcutPanes[] = {FourCC("pDCQ"), FourCC("pDCH"), FourCC("pDCW"),
                                      FourCC("pDCN"), FourCC("pDAS")};
// The recent-items menu's counts, item 1 first.
constexpr SInt32 kRecentCounts[] = {0, 5, 10, 15, 20, 30, 50};
// The icon-update menu's item for each stored interval (0 never to 9
// hourly); the other items are separators.
constexpr SInt32 kIconUpdateItems[] = {1, 3, 4, 5, 6, 8, 9, 10, 11, 13};
// List 128: the unit after the delay, the classroom button's titles.
constexpr SInt16 kMiscStringList = 128, kStrSeconds = 6, kStrClassroomOn = 65,
                 kStrClassroomOff = 66;

// The position of the first match, or -1 when the value is not in the table; callers clamp that to
// 0. Both arguments deduce T, so the value must have exactly the table's element type, hence the
// SInt32 casts.
template <typename T, size_t N> SInt32 IndexIn(const T (&table)[N], T value) {
    const auto* found = std::find(std::begin(table), std::end(table), value);
    return found == std::end(table) ? -1 : SInt32(found - std::begin(table));
}

} // namespace

TMiscPrefsView::TMiscPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

void TMiscPrefsView::FinishCreateSelf() {
    TPrefsPanel::FinishCreateSelf();
    UpdateClassroomButton();
    // Judged when the page is made: changing the Dock icon later leaves
    // them as they are until the window opens again.
    if (gPrefs.DockIconHidden)
        for (PaneIDT pane : kShortcutPanes)
            DisablePane(pane);
}

void TMiscPrefsView::UpdateAllControls() {
    if (!InPrefsWindow())
        return;
    TPrefsPanel::UpdateAllControls();
    // The spring delay is in this list because its caption is refreshed only by way of
    // UpdatePropertyControl.
    for (OSType code : {kHideDockIcon, kRecentItems, kTextDirection, kAutoSave, kIconUpdates,
                        kFolderDelay, kClippingFontSize, kClippingFont})
        UpdatePropertyControl(code);
}

void TMiscPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    switch (code) {
    case kHideDockIcon:
        SetValueForPaneID(PaneIDT(code), gPrefs.DockIconHidden ? 1 : 0);
        return;
    case kRecentItems:
        // Menu items count from 1: a stored 15 is at index 3 and shows item 4. A count the menu
        // doesn't offer gives -1, is raised to 0 and shows item 1.
        SetValueForPaneID(
            PaneIDT(code),
            std::max<SInt32>(IndexIn(kRecentCounts, SInt32(gPrefs.NumberOfRecentItems)), 0) + 1);
        return;
    case kAutoSave:
        // Stored values start at 0 and items at 1; ChooseFromMenu takes the 1 off again.
        SetValueForPaneID(PaneIDT(code), gPrefs.SaveAutomatically + 1);
        return;
    case kTextDirection:
        SetValueForPaneID(PaneIDT(code), gPrefs.VerticalTextDirection + 1);
        return;
    case kIconUpdates:
        // The bound is tested before the table is read; a stored value of 10 or more shows item 1,
        // the same as interval 0.
        SetValueForPaneID(PaneIDT(code), gPrefs.UpdateApplicationIcons < std::size(kIconUpdateItems)
                                             ? kIconUpdateItems[gPrefs.UpdateApplicationIcons]
                                             : 1);
        return;
    case kClippingFontSize:
        ShowTextItem(code, std::to_string(gPrefs.ClippingWindowFontSize));
        return;
    case kClippingFont:
        ShowTextItem(code, PXStringUTF8(gPrefs.ClippingWindowFontName));
        return;
    default:
        TPrefsPanel::UpdatePropertyControl(code);
        // The base class handles the delay's own control; the caption beside it has another pane
        // ID and must be set separately.
        if (code == kFolderDelay)
            ShowDelayCaption();
        return;
    }
}

// The first item showing the text; none leaves the menu as it is.
void TMiscPrefsView::ShowTextItem(OSType code, const std::string& text) {
    // When the pane is missing or is no popup button, menu is null and the loop never runs.
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(code)));
    for (SInt32 item = 1; menu && item <= menu->GetMaxValue(); ++item)
        if (menu->GetItemText(item) == text) {
            menu->SetValue(item);
            return;
        }
}

// The delay in seconds with one decimal.
void TMiscPrefsView::ShowDelayCaption() {
    LPane* caption = FindPaneByID(kSpringDelayCaption);
    if (!caption)
        return;
    char seconds[16];
    snprintf(seconds, sizeof seconds, "%.1f", gPrefs.SpringLoadedFolderDelay / kTicksPerSecond);
    // The unit follows the number with no space between, so any gap must come from the string
    // itself. If the string can't be had, the number stands alone.
    CFRef<CFStringRef> unit(CopyIndStringAsCFString(kMiscStringList, kStrSeconds));
    caption->SetCFDescriptor(CFRef<CFStringRef>(CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("%s%@"), seconds, unit ? unit.get() : CFSTR(""))));
}

void TMiscPrefsView::UpdateClassroomButton() {
    if (LPane* button = FindPaneByID(kClassroomButton))
        button->SetCFDescriptor(CFRef<CFStringRef>(CopyIndStringAsCFString(
            kMiscStringList, gPrefs.ClassroomLockInForce ? kStrClassroomOff : kStrClassroomOn)));
}

OSStatus TMiscPrefsView::ControlChanged(MessageT message, SInt32 value) {
    switch (message) {
    case kHideDockIcon:
        return SetBoolPref(kHideDockIcon, value != 0, false);
    case kRecentItems:
    case kAutoSave:
    case kIconUpdates:
    case kTextDirection:
    case kClippingFontSize:
    case kClippingFont:
        return ChooseFromMenu(OSType(message), value);
    case kClassroomButton:
        return SwitchClassroomMode();
    case kResetPlacesButton: {
        // The settings windows are put back only if the first reset succeeds; otherwise its error
        // is returned at once.
        const OSStatus err = ResetWindowPositions();
        return err ? err : ResetSettingsWindowPlaces();
    }
    default:
        return TPrefsPanel::ControlChanged(message, value);
    }
}

OSStatus TMiscPrefsView::ChooseFromMenu(OSType code, SInt32 item) {
    // The item's text matters only to the two clipping font menus; the others work from the item
    // number.
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(code)));
    const std::string text = menu ? menu->GetItemText(item) : std::string();
    switch (code) {
    case kRecentItems:
        return SetLongPref(
            code,
            item >= 1 && item <= SInt32(std::size(kRecentCounts)) ? kRecentCounts[item - 1] : 0,
            false);
    case kIconUpdates: {
        // The reverse of the display: item 4 is at index 2 and stores interval 2. An item not in
        // the table, such as separator 2, falls back to interval 0.
        const SInt32 interval = std::max<SInt32>(IndexIn(kIconUpdateItems, item), 0);
        return SetEnumPref(code, PrefEnumeratorForValue(code, UInt8(interval)), false);
    }
    case kAutoSave:
    case kTextDirection:
        return SetEnumPref(code, PrefEnumeratorForValue(code, UInt8(std::max<SInt32>(item - 1, 0))),
                           false);
    case kClippingFontSize:
        // The size is read from the item's title, so "12" stores 12. An empty title, or no menu,
        // stores nothing and counts as success.
        return text.empty() ? noErr : SetLongPref(code, std::atoi(text.c_str()), false);
    default: {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
        return text.empty() || !name ? noErr : SetTextPref(code, name, false);
    }
    }
}

// Both ways ask for the administrator's rights and the user's word first;
// the title follows what happened.
OSStatus TMiscPrefsView::SwitchClassroomMode() {
    const OSStatus err =
        gPrefs.ClassroomLockInForce ? TurnOffClassroomMode() : TurnOnClassroomMode();
    // Done even after an error, since the title is chosen from the lock's state as it is now, not
    // from the result.
    UpdateClassroomButton();
    return err;
}
