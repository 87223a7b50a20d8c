// The dock files most recently opened or given to a dock, newest last, kept
// in the preferences and bounded by "NumberOfRecentItems" (0 keeps none),
// and the Open Recent submenu of the File menu built from them: one item per
// file that can still be found, sorted by name without extension, then the
// item that clears the list. A file the list keeps is also told to the
// desktop's list of recently used files.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// The command of the item that clears the list.
constexpr UInt32 kClearRecentItemsCommand = FourCC("ClrR");

// Adds the file as the newest entry (an entry for the same file moves there;
// a full list loses its oldest first) and rebuilds the menu. -50 for a null
// file or when no reference can be made to it; 0 and nothing kept while the
// bound is 0; else the menu's failure.
OSStatus AddToRecentItems(const FSRef* file);
// The same without rebuilding the menu, for callers that add many files and
// rebuild it once at the end.
OSStatus RememberRecentItem(const FSRef* file);
// Empties the list and rebuilds the menu.
OSStatus ClearRecentItems();
// Cuts the list to the bound, oldest first, and rebuilds the menu.
OSStatus TrimRecentItems();
// Builds the Open Recent submenu from the list, and shows its item only
// while it has entries and the classroom lock is not in force. 0 when the
// menu bar has no such submenu.
OSStatus RebuildRecentItemsMenu();
// The same for a start or a reload: the item is shown or hidden now, while
// the submenu, whose sorting by the locale costs the collation tables, is
// built when its menu is next brought up to date for showing.
void RebuildRecentItemsMenuWhenShown();
// Builds the submenu if it waits for that; for the menu bar as the submenu
// opens.
void BringRecentItemsMenuUpToDate();
// The sort order of the menu: true when a sorts before b.
Boolean CompareStringsAscending(CFStringRef a, CFStringRef b);
