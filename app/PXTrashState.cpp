#include "app/PXTrashState.h"

#include "app/PXItemRefresh.h"
#include "app/PXSounds.h"
#include "foundation/PXErrors.h"
#include "foundation/PXTrash.h"
#include "model/PXDocks.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/files/FolderWatch.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#define REPORT(err) ReportError((err), "PXTrashState", __LINE__)

namespace {

// The trash is counted at most this often however fast it changes.
constexpr UInt32 kTrashPollTicks = 65;

// The trash of every volume that counts is watched: the folder of its items,
// or while a volume has no trash yet the folder on the way to it, so that
// the trash's coming is seen too.
struct TrashWatch {
    std::string folder;
    PXFolderWatchRef watch = nullptr;
    bool failed = false; // told once; tried again when the folder changes
};
std::map<FSVolumeRefNum, TrashWatch> gTrashWatches;
Boolean gFollowingTrash = false;
// The trash changed since the last poll (the first poll is due at once).
Boolean gTrashChanged = false;
UInt32 gLastTrashPoll = 0;
EventLoopTimerRef gTrashPollWake = nullptr;

void TrashChanged(const char*, void*) {
    gTrashChanged = true;
    PXWakeEventLoop();
}

void Unwatch(TrashWatch& entry) {
    if (entry.watch)
        PXFolderWatchDispose(entry.watch);
    entry = TrashWatch{};
}

std::string TrashWatchFolder(FSVolumeRefNum volume) {
    char path[4096];
    return PXTrashWatchFolder(volume, path, sizeof path) == noErr ? path : std::string();
}

// A folder made between finding the way to the trash and watching it would
// go unseen, so the way is looked at again once the watch is in place.
void WatchVolumeTrash(FSVolumeRefNum volume) {
    constexpr int kTries = 3;
    TrashWatch& entry = gTrashWatches[volume];
    for (int i = 0; i < kTries; ++i) {
        const std::string folder = TrashWatchFolder(volume);
        if (folder == entry.folder && (entry.watch || entry.failed || folder.empty()))
            return;
        Unwatch(entry);
        entry.folder = folder;
        if (folder.empty())
            continue;
        entry.watch = PXFolderWatchCreate(folder.c_str(), TrashChanged, nullptr);
        entry.failed = !entry.watch;
        if (entry.failed) // the trash is then seen only when something else wakes a poll
            REPORT(ioErr);
    }
}

// Follows the volumes as they come and go and each trash as it is made or
// removed; a watch whose folder is still the right one is kept.
void RefreshTrashWatches() {
    const std::vector<FSVolumeRefNum> volumes = TrashVolumes();
    for (auto it = gTrashWatches.begin(); it != gTrashWatches.end();) {
        if (std::find(volumes.begin(), volumes.end(), it->first) != volumes.end()) {
            ++it;
            continue;
        }
        Unwatch(it->second);
        it = gTrashWatches.erase(it);
    }
    for (FSVolumeRefNum volume : volumes)
        WatchVolumeTrash(volume);
}

// The home trash is made at once, as every program that trashes a file
// would make it; other volumes' trashes only when a file goes there.
void StartFollowingTrash() {
    FSRef trash;
    REPORT(FSFindFolder(kUserDomain, kTrashFolderType, kCreateFolder, &trash));
    gFollowingTrash = true;
    gTrashChanged = true;
}

void WakeForPoll(EventLoopTimerRef, void*) {
    PXWakeEventLoop();
}

// A change seen too soon after the last poll is looked at when the wait is
// over; the one-shot timer is the only wake-up, and only after a change.
OSStatus WakeWhenDue(UInt32 ticksLeft) {
    const EventTimerInterval seconds = ticksLeft / 60.0;
    if (gTrashPollWake)
        return REPORT(SetEventLoopTimerNextFireTime(gTrashPollWake, seconds));
    return REPORT(InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, WakeForPoll, nullptr,
                                        &gTrashPollWake));
}

OSStatus TellTrashChange(OSType sound) {
    OSStatus err = RefreshTrashSlotIcons();
    if (err == noErr && gPrefs.ShowTrashOnDesktop)
        err = REPORT(SendTrashState());
    if (err == noErr && sound && gPrefs.UseSounds == 1)
        PlaySoundForEvent(sound);
    return err;
}

} // namespace

OSStatus PollTrashState() {
    UInt32 count = 0;
    Boolean full = false;
    if (gPrefs.ShowNumberOfItemsInDesktopTrash) {
        count = CountFilesInTrash();
        full = count > 0;
    } else {
        full = TrashHasFiles();
    }
    const Boolean wasFull = gTrashHasFiles;
    if (full == wasFull && (!full || count == gTrashItemCount))
        return noErr;
    gTrashHasFiles = full;
    gTrashItemCount = count;
    if (full != wasFull)
        return TellTrashChange(full ? FourCC("pSTF") : FourCC("pSTE"));
    return TellTrashChange(0);
}

OSStatus ServeTrashState(UInt32 now) {
    if (!gNeedTrashState) {
        StopFollowingTrash();
        return noErr;
    }
    if (!gFollowingTrash)
        StartFollowingTrash();
    if (!gTrashChanged)
        return noErr;
    const UInt32 since = now - gLastTrashPoll;
    if (gLastTrashPoll != 0 && since < kTrashPollTicks)
        return WakeWhenDue(kTrashPollTicks - since);
    gTrashChanged = false;
    gLastTrashPoll = now;
    RefreshTrashWatches();
    return PollTrashState();
}

void TrashVolumesChanged() {
    if (!gFollowingTrash)
        return;
    gTrashChanged = true;
    PXWakeEventLoop();
}

void StopFollowingTrash() {
    for (auto& [volume, entry] : gTrashWatches)
        Unwatch(entry);
    gTrashWatches.clear();
    gFollowingTrash = false;
    if (gTrashPollWake)
        RemoveEventLoopTimer(gTrashPollWake);
    gTrashPollWake = nullptr;
    gLastTrashPoll = 0;
}
