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

// The dropped item itself: a link is trashed, never what it points to.
bool ResolveDropped(const std::string& path, FSRef* item) {
    return FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(path.c_str()),
                                    kFSPathMakeRefDoNotFollowLeafSymlink, item, nullptr) == noErr;
}

} // namespace

Boolean TrackDrop(WindowRef window, Point, UInt16, void*) {
    const bool ejectable = JudgeDragEjectable(&gState.ejectCheck, PXDragPreview(window));
    if (!gState.selected || ejectable != gState.ejectable) {
        gState.ejectable = ejectable;
        gState.selected = true;
        DrawTrashWindow();
    }
    return true;
}

void LeaveDrop(WindowRef, void*) {
    gState.ejectCheck = DragEjectCheck{};
    gState.ejectable = false;
    gState.selected = false;
    DrawTrashWindow();
}

// A drag of volume roots ejects them; otherwise each dropped file or folder
// goes to the trash, volume roots never do. Items that cannot be found are
// left out; a drop with nothing to do is refused, so that the source keeps
// its items.
OSStatus ReceiveDrop(WindowRef, const PXDropData& data, Point, UInt16, void*) {
    LeaveDrop(nullptr, nullptr);
    if (data.files.empty())
        return dragNotAcceptedErr;
    const bool eject = IsDragEjectable(data);
    OSStatus first = noErr;
    bool used = false;
    for (const std::string& path : data.files) {
        FSRef item;
        if (!ResolveDropped(path, &item) || FSIsVolume(&item) != eject)
            continue;
        used = true;
        OSStatus err = eject ? EjectWithFileManager(&item) : PXMoveToTrash(&item);
        if (err != noErr && first == noErr)
            first = err;
    }
    return used ? first : OSStatus(dragNotAcceptedErr);
}

Boolean IsDragEjectable(const PXDropData& data) {
    if (data.files.empty())
        return false; // text or an address: nothing to eject
    for (const std::string& path : data.files) {
        FSRef item;
        if (!ResolveDropped(path, &item) || !FSIsVolume(&item))
            return false;
    }
    return true;
}

Boolean JudgeDragEjectable(DragEjectCheck* check, const PXDropData* preview) {
    if (!preview)
        return false;
    if (check->judged != preview) {
        check->judged = preview;
        check->ejectable = IsDragEjectable(*preview);
    }
    return check->ejectable;
}

} // namespace trash
