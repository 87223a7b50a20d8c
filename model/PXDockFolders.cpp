#include "model/PXDockFolders.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "model/PXDockFiles.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/screens/Screens.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// String list 128: the alert when a folder holds nothing for a dock.
constexpr SInt16 kStrEmptyFolderForDock = 294;
// Room kept free above and below a dock made from a folder.
constexpr SInt16 kFolderDockMargin = 30;

// The height of one slot cell of a new dock: the icon, its border on both
// sides and the item-name line.
SInt16 NewDockCellHeight(DockHandle dock) {
    SInt16 lineHeight = 0;
    GetDockFontLineHeight(dock, &lineHeight, 0);
    return SInt16(std::max(1, (*dock)->iconSize + 2 * (*dock)->iconBorder + lineHeight));
}

SInt16 RowsThatFit(DockHandle dock) {
    Rect screen{};
    GetQDGlobalsScreenBitsBounds(&screen);
    const int room = screen.bottom - screen.top - GetMBarHeight() - kFolderDockMargin;
    return SInt16(std::max(1, room / NewDockCellHeight(dock)));
}

} // namespace

Boolean FolderItemCountsForDock(const FSRef* item) {
    if (!item || FSNameStartsWithPeriod(item))
        return false;
    FileInfo info{};
    if (FSGetCatFInfo(item, &info) == noErr && (info.finderFlags & kIsInvisible))
        return false;
    Boolean isFolder = false;
    if (FSIsDirectory(item, &isFolder) == noErr && isFolder)
        return true;
    return info.fileType != kEmptySlotCode && info.fileCreator != kEmptySlotCode;
}

void FolderDockGrid(SInt16 count, SInt16 rowsThatFit, SInt16* columns, SInt16* rows) {
    rowsThatFit = std::max<SInt16>(rowsThatFit, 1);
    count = std::max<SInt16>(count, 1);
    *columns = SInt16((count + rowsThatFit - 1) / rowsThatFit);
    *rows = SInt16((count + *columns - 1) / *columns);
}

OSStatus NewDockFromFolder(DockHandle* dock, const FSRef* folder) {
    if (!dock || !folder)
        return paramErr;
    *dock = nullptr;
    Boolean isFolder = false;
    if (FSIsDirectory(folder, &isFolder) != noErr || !isFolder)
        return noErr;
    UInt16 total = 0;
    OSStatus err = FSGetNumFiles(folder, &total);
    if (REPORT(err))
        return err;
    std::vector<FSRef> items;
    for (UInt16 n = 1; n <= total; n++) {
        FSRef item{};
        if (FSGetIndFile(folder, n, &item) == noErr && FolderItemCountsForDock(&item))
            items.push_back(item);
    }
    if (items.empty()) {
        ShowStopAlert(kStrEmptyFolderForDock);
        return userCanceledErr;
    }
    CFStringRef displayName = nullptr;
    LSCopyDisplayNameForRef(folder, &displayName);
    CFRef<CFStringRef> name(displayName);
    DockHandle made = nullptr;
    err = NewEmptyDock(&made, name.get(), 1, 1, 1);
    if (REPORT(err))
        return err;
    SInt16 columns = 1, rows = 1;
    FolderDockGrid(SInt16(std::min<size_t>(items.size(), 32767)), RowsThatFit(made), &columns,
                   &rows);
    err = SetDockGridSize(made, columns, rows, 1, false, false, false, false, false);
    if (!err && name)
        err = SetLayerName(made, 1, name.get(), false);
    if (REPORT(err)) {
        DisposeDock(made);
        return err;
    }
    SInt16 index = 0;
    for (FSRef& item : items) {
        Boolean targetIsFolder = false, wasAliased = false;
        OSStatus resolved = FSResolveAliasFile(&item, true, &targetIsFolder, &wasAliased);
        if (resolved == userCanceledErr) {
            DisposeDock(made);
            return userCanceledErr;
        }
        if (resolved != noErr) {
            REPORT(resolved);
            continue;
        }
        SlotPosition position = 0;
        SInt16 layer = 0;
        if (!GetSlotPosition(made, index++, &position, &layer))
            break;
        if (ReplaceSlotWithDescription(made, position, 1, &item, true) != noErr)
            RemoveSlot(made, position, 1, true, false);
    }
    *dock = made;
    return noErr;
}
