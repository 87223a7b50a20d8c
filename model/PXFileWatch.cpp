#include "model/PXFileWatch.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/FolderWatch.h"

#include <string>
#include <vector>

#define REPORT(err) ReportError((err), "PXFSEvents", __LINE__)

Boolean gFileWatchRebuildRequested = false;

namespace {

std::vector<PXFolderWatchRef> gWatches;

void FolderChanged(const char* folderPath, void*) {
    FileWatchCallback(folderPath);
}

bool IsWatchedSlot(DockHandle dock, const SlotRecord* slot) {
    return (*dock)->showIconPreview && slot->creator != kEmptySlotCode && slot->previewImage &&
           slot->lastParentPath && CFStringGetLength(slot->lastParentPath) > 0;
}

// Calls visit(dock, index, slot) for every watched slot of every dock.
template <typename Visit> void ForEachWatchedSlot(Visit visit) {
    for (SInt16 d = 1, docks = CountDocks(); d <= docks; d++) {
        DockHandle dock = GetIndDock(d);
        if (!dock || !*dock || !(*dock)->showIconPreview)
            continue;
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            if (slot && IsWatchedSlot(dock, slot))
                visit(dock, i, slot);
        }
    }
}

// The slot's file, when its dates differ from the slot's, is refreshed; a
// slot whose item was found somewhere else has its new folder watched next.
void CheckSlot(DockHandle dock, SInt16 index) {
    SlotPosition position = 0;
    SInt16 layer = 0;
    FSRef file;
    Boolean moved = false;
    if (!ResolveSlotAtIndexQuietly(dock, index, &position, &layer, &file, &moved))
        return;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&file, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr,
                         nullptr, nullptr) == noErr) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (!EqualUTCDateTimes(&info.createDate, &slot->creationDate) ||
            !EqualUTCDateTimes(&info.contentModDate, &slot->modificationDate))
            RefreshSlotFromFile(dock, position, layer, &file);
    }
    if (moved)
        gFileWatchRebuildRequested = true;
}

} // namespace

OSStatus RequestFileWatchRebuild() {
    gFileWatchRebuildRequested = true;
    PXWakeEventLoop();
    return noErr;
}

OSStatus UpdateFileWatch() {
    return gFileWatchRebuildRequested ? StartFileWatch() : OSStatus(noErr);
}

OSStatus StartFileWatch() {
    OSStatus err = StopFileWatch();
    if (REPORT(err))
        return err; // the request stays raised: the next pass tries again
    // From here the request is served, whatever happens to each folder: one
    // that cannot be watched would fail the same way on every pass.
    gFileWatchRebuildRequested = false;
    std::vector<std::string> folders;
    ForEachWatchedSlot([&](DockHandle, SInt16, const SlotRecord* slot) {
        std::string path = PXStringUTF8(slot->lastParentPath);
        for (const std::string& known : folders)
            if (known == path)
                return;
        folders.push_back(std::move(path));
    });
    OSStatus first = noErr;
    for (const std::string& folder : folders) {
        OSStatus failed = noErr;
        if (PXFolderWatchRef watch =
                PXFolderWatchCreate(folder.c_str(), FolderChanged, nullptr, &failed))
            gWatches.push_back(watch);
        else if (first == noErr)
            first = failed;
    }
    return first;
}

OSStatus StopFileWatch() {
    for (PXFolderWatchRef watch : gWatches)
        PXFolderWatchDispose(watch);
    gWatches.clear();
    return noErr;
}

void FileWatchCallback(const char* folderPath) {
    if (!folderPath)
        return;
    CFRef<CFStringRef> given(CFStringCreateWithCString(nullptr, folderPath, kCFStringEncodingUTF8));
    CFRef<CFStringRef> folder(given ? CopyStringWithoutTrailingSlash(given) : nullptr);
    if (!folder)
        return;
    // Refreshing may change the slots walked over: the matches are listed first.
    std::vector<std::pair<DockHandle, SInt16>> matches;
    ForEachWatchedSlot([&](DockHandle dock, SInt16 index, const SlotRecord* slot) {
        if (CFEqual(slot->lastParentPath, folder))
            matches.emplace_back(dock, index);
    });
    for (auto [dock, index] : matches)
        CheckSlot(dock, index);
}

int CountWatchedFolders() {
    return int(gWatches.size());
}
