/*
 * Shows the hot-spot actions, their delay and the other switching preferences in their panel, and
 * stores what the user picks there. UpdatePropertyControl carries a preference to its control,
 * ControlChanged carries a control's message back to the preferences, and the two menu functions
 * convert between action and menu item for them. Both directions share mShowing, which is set
 * while the panel changes a control itself, so that a message arriving during that change stores
 * nothing.
 */
#include "settingsui/PXSwitchingPrefsPanel.h"

#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXListWindows.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

constexpr OSType kDelayCode = FourCC("pHSD");
constexpr PaneIDT kDelayCaption = FourCC("HSDD");
constexpr MessageT msg_OpenDocksFolder = FourCC("Open");
constexpr MessageT msg_ShowHideList = FourCC("Hide");
constexpr MessageT msg_ShowHideOthersList = FourCC("HidO");
constexpr SInt16 kStrSecondsUnit = 6; // of string list 128
constexpr double kTicksPerSecond = 60.0;
constexpr SInt32 kFirstActionItem = 3;
constexpr UInt8 kLastAction = 11;
// The eight hot spots' action menus.
constexpr OSType kActionCodes[] = {FourCC("pHTL"), FourCC("pHST"), FourCC("pHTR"), FourCC("pHSR"),
                                   FourCC("pHBR"), FourCC("pHSB"), FourCC("pHBL"), FourCC("pHLF")};

bool IsActionCode(OSType code) {
    return std::find(std::begin(kActionCodes), std::end(kActionCodes), code) !=
           std::end(kActionCodes);
}

} // namespace

SInt32 HotspotActionItem(UInt8 action) {
    return action >= 1 && action <= kLastAction ? SInt32(action) + kFirstActionItem - 1 : 1;
}

OSType HotspotActionEnumOfItem(SInt32 item) {
    const SInt32 action = item - kFirstActionItem + 1;
    // The start value answers for items outside the action range: item 1 gives 1 - 3 + 1 = -1 and
    // the separator, item 2, gives 0, so neither is converted. Item 13 gives 11, the last action.
    OSType enumerator = FourCC("HSDN");
    if (action >= 1 && action <= kLastAction)
        HotspotActionToEnum(UInt8(action), &enumerator);
    return enumerator;
}

void TSwitchingPrefsView::UpdateAllControls() {
    TPrefsPanel::UpdateAllControls(); // the check boxes and the delay
    for (OSType code : kActionCodes)
        UpdatePropertyControl(code);
}

void TSwitchingPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    mShowing = true;
    if (IsActionCode(code)) {
        // Zero maps to the first menu item, so that item is shown if the conversion writes no
        // action.
        UInt8 action = 0;
        EnumToHotspotAction(GetEnumPrefField(code), &action);
        SetValueForPaneID(PaneIDT(code), HotspotActionItem(action));
    } else {
        TPrefsPanel::UpdatePropertyControl(code);
    }
    mShowing = false;
    // Only the delay has a caption to refresh, and a layout without that pane is left as it is.
    if (code != kDelayCode || !FindPaneByID(kDelayCaption))
        return;
    CFRef<CFStringRef> unit(PXCopyStringOrDefault(128, kStrSecondsUnit, " seconds"));
    char seconds[32];
    // The delay is stored in ticks, so 90 ticks show as 1.5. The fallback unit begins with a space
    // because number and unit are joined directly.
    std::snprintf(seconds, sizeof seconds, "%.1f", GetLongPrefField(code) / kTicksPerSecond);
    const std::string caption = seconds + PXStringUTF8(unit.get());
    FindPaneByID(kDelayCaption)
        ->SetCFDescriptor(CFRef<CFStringRef>(
            CFStringCreateWithCString(nullptr, caption.c_str(), kCFStringEncodingUTF8)));
}

OSStatus TSwitchingPrefsView::ControlChanged(MessageT message, SInt32 value) {
    if (mShowing)
        return noErr;
    if (IsActionCode(OSType(message)))
        return SetEnumPref(OSType(message), HotspotActionEnumOfItem(value), false);
    if (message == msg_OpenDocksFolder) {
        FSRef folder;
        // A docks folder that cannot be found or made opens nothing, quietly.
        return GetDocksFolder(&folder) ? OpenFileFromMenu(nullptr, &folder, false) : noErr;
    }
    if (message == msg_ShowHideList)
        return ShowHideListWindow();
    if (message == msg_ShowHideOthersList)
        return ShowHideOthersListWindow();
    return TPrefsPanel::ControlChanged(message, value);
}
