// The user's login items (the programs the desktop starts at login, kept as
// XDG autostart entries), and the program's own place among them.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Adds the item (an application bundle, a .desktop file or an executable) to
// the login items; hidden: started hidden. Other entries are never touched.
OSStatus AddLoginItem(const FSRef* item, bool hidden);
// The login items, in order: dictionaries {"URL": CFURL of the item,
// "Hidden": CFBoolean} (also "Identifier": the bundle identifier recorded
// with an item added here). The URL of an item whose file is gone is made
// from its path. The caller releases the array; it is given only on success.
OSStatus CopyLoginItems(CFArrayRef* outItems);
// Removes the login item at index (from 0, as CopyLoginItems lists them);
// -1728 when there is none.
OSStatus RemoveLoginItem(CFIndex index);
// Removes the program's login items: other copies of it (by their bundle
// identifier, also recorded for items whose file is gone) and, unless
// keepCurrent, this copy (gApplicationFSRef); found tells whether this copy
// was listed. 0, or the first failure: the items cannot be read (nothing is
// removed then), or a removal failed (the others are still made).
OSStatus RemoveSelfLoginItems(bool keepCurrent, Boolean* found);
// Keeps exactly this copy among the login items: 0, or the first failure
// of reading, removing or adding an item.
OSStatus AddSelfToLoginItems();
// Removes the login items of the earlier product (Stowline): entries whose
// application has its bundle identifier, or recorded it when its file is
// gone, exactly; an entry whose name or path merely mentions it stays. 0
// when nothing was removed or the items cannot be read, else the status of
// the last removal.
OSStatus RemoveStowlineLoginItems();
