/*
 * Builds, places and runs the contextual menu of the trash window. DoContextualMenu highlights the
 * window while DoTrashContextualMenu builds the menu from gState and gSettings, has
 * TrashContextualMenuSelect show it and passes the packed result to RunMenuChoice, which sends the
 * program a request or opens the trash itself. The volume submenu is a menu of its own, made
 * before the main menu that may refer to it. Both must outlive RunMenuChoice, which looks the
 * chosen item up in them.
 */
#include "companions/trash/Trash.h"
#include "companions/trash/TrashInternal.h"

#include "autodocks/PXFileManagerRequests.h"
#include "companions/link/CompanionWindows.h"
#include "companions/link/PelorixLink.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXTrashMenus.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/cursors/Cursors.h"
#include "platform/desktop/Desktop.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/events/Keyboard.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/launch/Launch.h"
#include "platform/menus/Menus.h"
#include "platform/processes/Processes.h"
#include "platform/resources/Bundle.h"
#include "platform/screens/Screens.h"
#include "platform/services/EventQueue.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXCompanions.h"
#include "theme/primitives/PXCountBadges.h"
#include "theme/primitives/PXPaths.h"

#include <algorithm>
#include <cmath>

namespace trash {

namespace {

void AppendItem(MenuRef menu, SInt16 text, MenuCommand command, MenuItemAttributes attributes) {
    CFRef<CFStringRef> title(CopyIndStringAsCFString(kMenuStrings, text));
    // A missing text still gives an item, with an empty title, so callers can rely on
    // CountMenuItems being the index of what they just appended. kMenuItemAttrIgnoreMeta keeps
    // characters such as a slash or parenthesis in a title from being read as menu codes.
    AppendMenuItemTextWithCFString(menu, title ? title.get() : CFSTR(""),
                                   attributes | kMenuItemAttrIgnoreMeta, command, nullptr);
}

void AppendSeparator(MenuRef menu) {
    AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
}

void AppendEmptyItems(MenuRef menu, const TrashMenuState& state) {
    // Without the warning a single entry is enough. It uses kCmdEmpty too, so its event carries
    // false for keyEmptyWithoutWarning.
    if (!state.warning) {
        AppendItem(menu, kStrEmptyTrash, kCmdEmpty, 0);
        return;
    }
    // The asking entry, and while option is held the one that does not ask.
    AppendItem(menu, kStrEmptyTrashAsking, kCmdEmpty, kMenuItemAttrDynamic);
    AppendItem(menu, kStrEmptyTrash, kCmdEmptyNoWarning, kMenuItemAttrDynamic);
    // This applies to the item just appended. kMenuNoCommandModifier makes option alone enough;
    // without it the command key would be needed too. The two dynamic items must stay next to each
    // other to be shown as alternates of one entry.
    SetMenuItemModifiers(menu, CountMenuItems(menu), kMenuOptionModifier | kMenuNoCommandModifier);
}

// The menu placed by the window's screen halves; 0 for nothing chosen, else
// the chosen menu's ID in the high word and the item in the low one.
SInt32 TrashContextualMenuSelect(const Rect& window, MenuRef menu) {
    SInt16 width = 0, height = 0;
    // The size is needed before placing, since a right-aligned menu or one above the window is
    // positioned by its far edge.
    PXGetPopUpMenuSize(menu, &width, &height);
    const Rect at = TrashContextualMenuRect(window, width, height);
    SetThemeCursor(kThemeArrowCursor);
    return PopUpMenuSelect(menu, at.top, at.left, 0);
}

OSStatus RunMenuChoice(MenuRef menu, MenuRef volumeMenu, SInt32 chosen) {
    // Item numbers start again in the submenu, so the menu ID has to tell the two apart. For item
    // 2 of the main menu chosen is 0x00AF0002: the low word gives 2, the high word 175, which is
    // kTrashMenuID.
    const MenuItemIndex item = MenuItemIndex(chosen & 0xFFFF);
    if (volumeMenu && MenuID(chosen >> 16) == kVolumeTrashMenuID) {
        FSVolumeRefNum volume = 0;
        // A submenu item that yields no volume is ignored and nothing is sent.
        return GetVolumeTrashMenuItemVolume(volumeMenu, item, &volume)
                   ? TellPelorixEmptyVolumeTrash(volume)
                   : noErr;
    }
    MenuCommand command = 0;
    if (GetMenuItemCommandID(menu, item, &command) != noErr)
        return noErr;
    switch (command) {
    case kCmdEmpty:
        return TellPelorixEmptyTrash(false);
    case kCmdEmptyNoWarning:
        return TellPelorixEmptyTrash(true);
    case kCmdOpen: {
        OSStatus err = OpenTrash();
        return err == noErr ? SwitchToFinder() : err;
    }
    case kCmdPreferences:
        return TellPelorixOpenTrashPreferences();
    default:
        return noErr;
    }
}

OSStatus DoTrashContextualMenu(const Rect& window) {
    MenuRef volumeMenu = nullptr;
    // The volumes are searched only when the submenu could be used; otherwise volumeMenu stays
    // null, which the steps below allow for.
    if (gState.full && gSettings.separateVolumes)
        volumeMenu = SetupEmptyDiskTrashMenu(VolumesWithTrash(gSettings.iconsInMenus),
                                             gSettings.iconsInMenus);
    // The count line appears in the menu of a full trash even when showCount is off; the files are
    // then counted here instead of taking the number from gState.
    const UInt32 count = gSettings.showCount ? UInt32(gState.count) : CountFilesInTrash();
    MenuRef menu = BuildTrashMenu(
        {gState.full, count, gSettings.warning, gSettings.classroom, gSettings.separateVolumes},
        volumeMenu);
    OSStatus err = menu ? noErr : OSStatus(memFullErr);
    // The font is set before the menu is measured for its placement, so that the size fits what is
    // shown.
    if (menu && gSettings.smallMenuFont) {
        SetSmallMenuFont(menu);
        if (volumeMenu)
            SetSmallMenuFont(volumeMenu);
    }
    if (menu) {
        const SInt32 chosen = TrashContextualMenuSelect(window, menu);
        err = chosen ? RunMenuChoice(menu, volumeMenu, chosen) : noErr;
        DisposeMenu(menu);
    }
    // The submenu is disposed of separately, because BuildTrashMenu leaves it unattached when it
    // has fewer than two entries, and it also exists when the main menu could not be made.
    if (volumeMenu)
        DisposeMenu(volumeMenu);
    // procNotFound, as SwitchToFinder returns when no file manager runs, is not reported as a
    // failure.
    return err == procNotFound ? noErr : err;
}

} // namespace

void SetSelected(Boolean selected) {
    if (gState.selected == selected)
        return;
    gState.selected = selected;
    DrawTrashWindow();
}

Rect WindowRect() {
    Rect window = {0, 0, 0, 0};
    GetWindowBounds(gState.window, kWindowContentRgn, &window);
    return window;
}

OSStatus DoContextualMenu() {
    SetSelected(true);
    // The call returns only after the menu has closed and the choice has been handled, so the
    // highlight lasts that long.
    OSStatus err = DoTrashContextualMenu(WindowRect());
    SetSelected(false);
    return err;
}

TrashMenuSides TrashContextualMenuSides(const Rect& window, const Rect& screen) {
    // On a screen from 0 to 1440 across and 0 to 900 down the middles are 720 and 450: a window at
    // left 720, top 449 gets a right-aligned menu below it.
    return {window.left >= screen.left + (screen.right - screen.left) / 2,
            window.top >= screen.top + (screen.bottom - screen.top) / 2};
}

Rect TrashContextualMenuRect(const Rect& window, SInt16 menuWidth, SInt16 menuHeight) {
    // The window's own rectangle gives screen a defined value before the lookup.
    Rect screen = window;
    GetDominantScreenRect(&window, &screen, true);
    const TrashMenuSides sides = TrashContextualMenuSides(window, screen);
    // With the window's right edge at 1428 and a menu 200 wide, a right-aligned menu starts at
    // 1228. With its top at 700 and a menu 150 high, a menu above starts at 550 and ends at the
    // window.
    const SInt16 left = sides.rightAligned ? SInt16(window.right - menuWidth) : window.left;
    const SInt16 top = sides.above ? SInt16(window.top - menuHeight) : window.bottom;
    Rect menu;
    SetRect(&menu, left, top, SInt16(left + menuWidth), SInt16(top + menuHeight));
    FixMenuRectForAppleDock(&menu);
    return menu;
}

MenuRef SetupEmptyDiskTrashMenu(const std::vector<VolumeTrash>& volumes, Boolean drawIcons) {
    return NewVolumeTrashMenu(volumes, drawIcons, true);
}

MenuRef BuildTrashMenu(const TrashMenuState& state, MenuRef volumeMenu) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(kTrashMenuID, 0, &menu) != noErr)
        return nullptr;
    if (state.full) {
        AppendEmptyItems(menu, state);
        if (state.separateVolumes && volumeMenu && CountMenuItems(volumeMenu) > 1) {
            AppendItem(menu, kStrEmptyVolumeTrash, 0, 0);
            // The submenu hangs on the item just appended, so nothing may be added between the two
            // calls.
            SetMenuItemHierarchicalMenu(menu, CountMenuItems(menu), volumeMenu);
        }
        CFRef<CFStringRef> line(CopyTrashCountText(state.count));
        if (line)
            AppendMenuItemTextWithCFString(
                menu, line, kMenuItemAttrIgnoreMeta | kMenuItemAttrDisabled, 0, nullptr);
    }
    // With an empty trash nothing has been added yet, and the menu begins with the open entry
    // rather than a separator.
    if (CountMenuItems(menu) > 0)
        AppendSeparator(menu);
    AppendItem(menu, kStrOpen, kCmdOpen, 0);
    if (!state.classroom) {
        AppendSeparator(menu);
        AppendItem(menu, kStrPreferences, kCmdPreferences, 0);
    }
    return menu;
}

} // namespace trash
