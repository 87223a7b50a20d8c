/*
 * Makes a new four-layer dock from the tiles of the desktop's dock, adds the help files and some
 * built-in web addresses, and saves it. ImportSystemDockItemsFrom takes lists from its caller or
 * has CopySystemDockLists make them, sizes the dock by the longer one and hands over to
 * FillAndSave. The import steps share an Import record, which counts how far each layer is filled,
 * and add their items through AddToLayer. Tiles that cannot be understood are skipped, while an
 * error in filling a slot ends the import. The caller gets the dock only after it has been saved.
 */
#include "app/PXSystemDockImport.h"

#include "app/DockApp.h"
#include "app/PXProgramIcons.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXHandles.h"
#include "items/PXClippingFiles.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Favourites.h"
#include "platform/memory/Memory.h"
#include "scripting/PXScriptClasses.h"

#include <algorithm>
#include <string>

#define REPORT(err) ReportError((err), "PXSystemDockImport", __LINE__)

namespace {

constexpr SInt16 kImportColumns = 14;
constexpr SInt16 kImportLayers = 4;
// Layer numbers start at 1, as the dock's own functions expect; kLayerLooks is indexed with the
// number less one, so its rows must stay in this order.
enum : SInt16 { kAppsLayer = 1, kDocumentsLayer = 2, kFoldersLayer = 3, kInternetLayer = 4 };

// What each layer is called, shows and looks like.
struct LayerLook {
    // The index of the name in string list 128, from which CopyText reads it.
    SInt16 nameIndex;
    const char* fallbackName;
    PXSystemIcon icon;
    UInt8 colour;
};
const LayerLook kLayerLooks[kImportLayers] = {
    {76, "Applications", kPXIconApplication, 4},
    {77, "Documents", kPXIconDocument, 3},
    {78, "Folders", kPXIconFolder, 2},
    {259, "Web", kPXIconInternetLocation, 1},
};
constexpr UInt8 kImportSlotStyle = 15;

// A file tile's item: its path first, then its alias data. Values of another
// type than expected count as absent.
bool FileTileRef(CFDictionaryRef tileData, FSRef* ref) {
    CFDictionaryRef fileData = GetDictionaryDictionary(tileData, CFSTR("file-data"));
    CFStringRef path = GetDictionaryString(fileData, CFSTR("_CFURLString"));
    char buffer[4096];
    // Only an absolute path is taken. A string in URL form does not begin with a slash, and one
    // too long for the buffer is not converted; both go on to the alias data.
    if (path && CFStringGetCString(path, buffer, sizeof buffer, kCFStringEncodingUTF8) &&
        buffer[0] == '/' &&
        FSPathMakeRef(reinterpret_cast<const UInt8*>(buffer), ref, nullptr) == noErr)
        return true;
    CFDataRef alias = GetDictionaryData(fileData, CFSTR("_CFURLAliasData"));
    Handle handle = alias ? CopyHandleFromCFData(alias) : nullptr;
    if (!handle)
        return false;
    Boolean changed = false;
    // Resolved without user interaction, so an item on an absent volume does not stop the import
    // with a dialog. The handle is a temporary copy and is disposed of whether or not this
    // succeeds.
    OSErr err = FSResolveAliasWithMountFlags(nullptr, reinterpret_cast<AliasHandle>(handle), ref,
                                             &changed, kResolveAliasFileNoUI);
    DisposeHandle(handle);
    return err == noErr;
}

CFStringRef CopyText(SInt16 index, const char* fallback) {
    return PXCopyStringOrDefault(128, index, fallback);
}

// The new dock and how far each layer is filled.
struct Import {
    DockHandle dock = nullptr;
    SInt16 rows = 2;
    // One element more than there are layers, so that it can be indexed by layer number; element 0
    // is not used.
    SInt16 filled[kImportLayers + 1] = {};
    SInt16 Capacity() const { return SInt16(rows * kImportColumns); }
    bool HasRoom(SInt16 layer) const { return filled[layer] < Capacity(); }
};

// Fills the layer's next position with fill(position) while the layer has
// room; the slot is cleared again when that fails.
template <typename Fill> OSStatus AddToLayer(Import* import, SInt16 layer, Fill fill) {
    // A full layer is not an error: the item is left out and the import goes on. With two rows a
    // layer holds 2 * 14 = 28 items.
    if (!import->HasRoom(layer))
        return noErr;
    SlotPosition position;
    // Positions are counted from 1, so the next free one is the filled count plus one: with 3
    // items in the layer the new one takes the fourth.
    OSStatus err =
        GetNthSlotPosition(import->dock, layer, SInt16(import->filled[layer] + 1), &position);
    if (err == noErr)
        err = fill(position);
    // Clearing the slot keeps a half-made item, such as a URL whose name could not be set, out of
    // the dock.
    if (err != noErr) {
        RemoveSlot(import->dock, position, layer, false, false);
        return err;
    }
    // Counted only after success. Together with the clearing above this keeps the items
    // consecutive, which FillAndSave relies on.
    ++import->filled[layer];
    CheckForUserCancel();
    return noErr;
}

OSStatus AddFile(Import* import, SInt16 layer, const FSRef* file) {
    return AddToLayer(import, layer, [&](SlotPosition position) {
        return ReplaceSlotWithDescription(import->dock, position, layer, file, true);
    });
}

OSStatus AddURL(Import* import, CFStringRef url, CFStringRef name) {
    return AddToLayer(import, kInternetLayer, [&](SlotPosition position) {
        // The URL is set first because it makes the slot's item, which the name is then given to.
        // A null name leaves the item as SetSlotURLString made it.
        OSStatus err = SetSlotURLString(import->dock, position, kInternetLayer, url, false, false);
        if (err == noErr && name)
            err = SetSlotName(import->dock, position, kInternetLayer, name);
        return err;
    });
}

// Lets a missing list pass as an empty one; CFArrayGetCount must not be given null.
CFIndex Count(CFArrayRef array) {
    return array ? CFArrayGetCount(array) : 0;
}

OSStatus ImportApplications(Import* import, CFArrayRef apps) {
    // Limits the tiles looked at, not the items added, so a skipped tile uses up its turn. The
    // rows were chosen from the longer list, so normally the whole list fits.
    CFIndex n = std::min<CFIndex>(Count(apps), import->Capacity());
    for (CFIndex i = 0; i < n; ++i) {
        CFDictionaryRef tile = GetArrayDictionaryAtIndex(apps, i);
        CFStringRef type = GetDictionaryString(tile, CFSTR("tile-type"));
        FSRef ref;
        // Tiles of other types and files that can no longer be found are passed over, so one stale
        // tile does not spoil the import.
        if (!type || !CFEqual(type, CFSTR("file-tile")) ||
            !FileTileRef(GetDictionaryDictionary(tile, CFSTR("tile-data")), &ref))
            continue;
        OSStatus err = AddFile(import, kAppsLayer, &ref);
        if (err != noErr)
            return err;
    }
    return noErr;
}

// A plain folder goes to the folders, an Internet location to the web layer,
// anything else (packages among them) to the documents.
OSStatus ImportOtherFile(Import* import, const FSRef* ref) {
    Boolean isFolder = false, bundleBit = false, package = false;
    // An item that cannot be examined is skipped with success, like a tile whose file is gone.
    if (FSIsBundle(ref, nullptr, &isFolder, &bundleBit, &package, nullptr) != noErr)
        return noErr;
    SInt16 layer = kDocumentsLayer;
    // Packages and bundles are folders on disk too, but people see them as single documents, so
    // both tests are needed before the item goes to the folders.
    if (isFolder && !package && !bundleBit)
        layer = kFoldersLayer;
    else if (IsInternetLocationFile(ref))
        layer = kInternetLayer;
    return AddFile(import, layer, ref);
}

OSStatus ImportOthers(Import* import, CFArrayRef others) {
    CFIndex n = std::min<CFIndex>(Count(others), import->Capacity());
    for (CFIndex i = 0; i < n; ++i) {
        CFDictionaryRef tile = GetArrayDictionaryAtIndex(others, i);
        CFStringRef type = GetDictionaryString(tile, CFSTR("tile-type"));
        CFDictionaryRef data = GetDictionaryDictionary(tile, CFSTR("tile-data"));
        OSStatus err = noErr;
        FSRef ref;
        // A directory tile may still name a package, so both kinds go through ImportOtherFile,
        // which picks the layer from the item itself.
        if (type && (CFEqual(type, CFSTR("file-tile")) || CFEqual(type, CFSTR("directory-tile")))) {
            if (FileTileRef(data, &ref))
                err = ImportOtherFile(import, &ref);
        } else if (type && CFEqual(type, CFSTR("url-tile"))) {
            CFStringRef url = GetDictionaryString(GetDictionaryDictionary(data, CFSTR("url")),
                                                  CFSTR("_CFURLString"));
            // Without an address there is nothing to add. The label may be absent, which AddURL
            // accepts.
            if (url)
                err = AddURL(import, url, GetDictionaryString(data, CFSTR("label")));
        }
        if (err != noErr)
            return err;
    }
    return noErr;
}

bool IsHiddenItem(const FSCatalogInfo& info, const HFSUniStr255& name) {
    const FileInfo* finder = reinterpret_cast<const FileInfo*>(info.finderInfo);
    return (finder->finderFlags & kIsInvisible) || (name.length > 0 && name.unicode[0] == '.');
}

// The help folder's visible items, in name order, while the documents have
// room.
OSStatus ImportHelpFolder(Import* import) {
    FSRef folder;
    FSIterator iterator = nullptr;
    // The help files are an extra: a missing or unreadable folder leaves the documents as they are
    // and does not fail the import.
    if (!GetHelpFilesFolder(&folder) || FSOpenIterator(&folder, kFSIterateFlat, &iterator) != noErr)
        return noErr;
    OSStatus err = noErr;
    // Runs after ImportOthers, so the user's own documents have first claim on the layer and the
    // help files take what is left. Stopping at a full layer also saves reading the rest of the
    // folder.
    while (err == noErr && import->HasRoom(kDocumentsLayer)) {
        UInt32 found = 0;
        FSCatalogInfo info;
        FSRef ref;
        HFSUniStr255 name;
        if (FSGetCatalogInfoBulk(iterator, 1, &found, nullptr, kFSCatInfoFinderInfo, &info, &ref,
                                 nullptr, &name) != noErr ||
            found == 0)
            break;
        // Internet location files are left out here, because this step fills the documents layer
        // and ImportOtherFile sends such files to the web layer.
        if (!IsHiddenItem(info, name) && !IsInternetLocationFile(&ref))
            err = AddFile(import, kDocumentsLayer, &ref);
    }
    // Reached after a failed AddFile as well, since an error just ends the loop, so the iterator
    // is closed before the error is returned.
    FSCloseIterator(iterator);
    return err;
}

// These come last in the web layer, after the user's own addresses. The url and name numbers are
// string indexes for CopyText, with the texts beside them as the fallback.
OSStatus ImportBuiltInURLs(Import* import) {
    struct BuiltIn {
        SInt16 url, name;
        const char *fallbackURL, *fallbackName;
    };
    const BuiltIn kBuiltIns[] = {
        {89, 260, "https://pelorix.orrinworks.example/", "Pelorix Web Site"},
        {235, 261, "https://pelorix.orrinworks.example/guide/", "Pelorix User Guide"},
        {87, 262, "mailto:pelorix@orrinworks.example", "Write to the Pelorix Developers"},
    };
    for (const BuiltIn& b : kBuiltIns) {
        if (!import->HasRoom(kInternetLayer))
            break;
        const CFRef<CFStringRef> url(CopyText(b.url, b.fallbackURL));
        const CFRef<CFStringRef> name(CopyText(b.name, b.fallbackName));
        OSStatus err = AddURL(import, url, name);
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSStatus SetUpLayers(DockHandle dock) {
    for (SInt16 layer = 1; layer <= kImportLayers; ++layer) {
        const LayerLook& look = kLayerLooks[layer - 1];
        const CFRef<CFStringRef> name(CopyText(look.nameIndex, look.fallbackName));
        OSStatus err = SetLayerName(dock, layer, name, false);
        // An icon that was not loaded is no error; the layer then keeps the icon it has.
        if (err == noErr && gSystemIcons[look.icon])
            err = SetLayerIconFromIconRef(dock, layer, gSystemIcons[look.icon], false);
        if (err != noErr)
            return err;
        // Fetched after the calls that change the layer and used at once, so no pointer into the
        // layer's data is held across them.
        LayerRecord* record = GetLayerRecord(dock, layer);
        if (!record)
            return paramErr;
        record->colour = look.colour;
        record->slotStyle = kImportSlotStyle;
    }
    return noErr;
}

// The new dock's fixed placement, written straight into the record.
void SetPlacement(DockHandle dock) {
    // The reference points into the handle's block, which may move when memory is allocated.
    // Nothing but plain assignments may happen while it is in use.
    DockRecord& d = **dock;
    d.layerTabs = true;
    d.fullPath = false;
    d.offset = Point{-7, 7};
    d.offsetType = 3;
    d.position = Point{500, 7};
    d.minimisedOffset = Point{-7, 7};
    d.minimisedOffsetType = 3;
    d.minimisedPosition = Point{500, 7};
    d.tabAlignment = 2;
    // Below this system version the field keeps the value the new dock came with.
    if (gSystemVersion >= 0x1050)
        d.drawIconsWithReflections = true;
}

OSStatus FillAndSave(Import* import, const PXSystemDockLists& lists) {
    DockHandle dock = import->dock;
    (*dock)->iconSize = 32;
    (*dock)->layerTabPosition = 1;
    (*dock)->showName = false;
    OSStatus err = SetUpLayers(dock);
    (*dock)->currentItemName = false;
    // The order of the steps decides who gets the room: the user's tiles come before the program's
    // help files and addresses. After the first error the remaining steps are skipped.
    if (err == noErr)
        err = ImportApplications(import, lists.apps);
    if (err == noErr)
        err = ImportOthers(import, lists.others);
    if (err == noErr)
        err = ImportHelpFolder(import);
    if (err == noErr)
        err = ImportBuiltInURLs(import);
    if (err != noErr)
        return err;
    // The placement has to be in the record before the window is sized and moved clear of the
    // system's dock; the bounds that result are recorded before the dock is written to its file.
    SetPlacement(dock);
    if ((err = ResizeDockWindow(dock, true)) != noErr ||
        (err = KeepDockClearOfSystemDock(dock)) != noErr ||
        (err = SaveDockWindowBounds(dock, true)) != noErr)
        return err;
    // Items went to consecutive positions from the first, so layer 1 is
    // already packed however many rows the dock has.
    Boolean saved = false;
    if ((err = SaveDock(dock, &saved)) != noErr)
        return err;
    // SaveDock can return 0 without having written the dock. That counts as a failure here, so the
    // caller is not given a dock that has no file.
    if (!saved)
        return ioErr;
    UpdateNeedMouseTracking();
    UpdateAnyOffscreenDrawer();
    return noErr;
}

// Builds the same nesting that FileTileRef and ImportApplications read: a tile with its type and
// "tile-data", in that "file-data", and in that the path. Desktop favourites thus take the same
// way as lists given by a caller. The caller owns the array.
CFArrayRef MakeFileTiles(const std::vector<std::string>& paths) {
    CFMutableArrayRef tiles = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& path : paths) {
        const CFRef<CFStringRef> string(
            CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8));
        // A path that is not valid UTF-8 gives no string and is left out.
        if (!string)
            continue;
        const void* fileKeys[] = {CFSTR("_CFURLString")};
        const void* fileValues[] = {string.get()};
        const CFRef<CFDictionaryRef> fileData(CFDictionaryCreate(nullptr, fileKeys, fileValues, 1,
                                                                 &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
        const void* dataKeys[] = {CFSTR("file-data")};
        const void* dataValues[] = {fileData.get()};
        const CFRef<CFDictionaryRef> tileData(CFDictionaryCreate(nullptr, dataKeys, dataValues, 1,
                                                                 &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
        const void* tileKeys[] = {CFSTR("tile-type"), CFSTR("tile-data")};
        const void* tileValues[] = {CFSTR("file-tile"), tileData.get()};
        const CFRef<CFDictionaryRef> tile(CFDictionaryCreate(nullptr, tileKeys, tileValues, 2,
                                                             &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(tiles, tile);
    }
    return tiles;
}

} // namespace

// Both lists are cleared first, so they are null when the favourites cannot be read. Only apps is
// filled; others stays null, which Count treats as empty. The caller owns what is returned.
void CopySystemDockLists(PXSystemDockLists* lists) {
    if (!lists)
        return;
    *lists = PXSystemDockLists{};
    std::vector<std::string> ids;
    if (!PXCopyDesktopFavouriteIDs(&ids))
        return;
    std::vector<std::string> paths;
    for (const std::string& id : ids) {
        std::string path = PXDesktopFilePathForID(id);
        // An identifier for which no desktop file is found gives an empty path and makes no tile.
        if (!path.empty())
            paths.push_back(path);
    }
    lists->apps = MakeFileTiles(paths);
}

// Rounds up to full rows of 14, with two as the least: 28 items give (28 + 13) / 14 = 2 rows, and
// 29 give 42 / 14 = 3.
SInt16 SystemDockImportRows(CFIndex longerCount) {
    if (longerCount <= 8)
        return 2;
    return SInt16(std::max<CFIndex>(2, (longerCount + kImportColumns - 1) / kImportColumns));
}

OSStatus ImportSystemDockItemsFrom(const PXSystemDockLists* given, DockHandle* outDock) {
    // Cleared before anything can fail, so after an error the caller finds null and not an old
    // handle.
    if (outDock)
        *outDock = nullptr;
    PXSystemDockLists lists;
    if (given)
        lists = *given;
    else
        CopySystemDockLists(&lists);
    // Lists copied here are ours; given lists stay the caller's and are kept while we work.
    const auto hold = [given](CFArrayRef list) {
        // Retain adds a reference to balance the release at the end, while a copied list is
        // adopted with the reference it came with. Mixing the two up would release the caller's
        // list once too often or leak our own.
        return given ? CFRef<CFArrayRef>::Retain(list) : CFRef<CFArrayRef>(list);
    };
    const CFRef<CFArrayRef> apps = hold(lists.apps), others = hold(lists.others);
    Import import;
    import.rows = SystemDockImportRows(std::max(Count(lists.apps), Count(lists.others)));
    DelayBusyCursor();
    const CFRef<CFStringRef> name(CopyText(40, "Dock"));
    // The rows must be known by now: the same number shapes the dock and gives Import its
    // capacity, so the two cannot disagree.
    OSStatus err = NewEmptyDock(&import.dock, name, kImportColumns, import.rows, kImportLayers);
    if (err == noErr)
        err = FillAndSave(&import, lists);
    REPORT(err);
    if (err == noErr && outDock)
        *outDock = import.dock;
    return err;
}

OSStatus ImportSystemDockItems(DockHandle* dock) {
    return ImportSystemDockItemsFrom(nullptr, dock);
}
