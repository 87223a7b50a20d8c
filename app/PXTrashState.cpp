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

#define REPORT(err) ReportError((err), "PXTrashState", __LINE__)

namespace {

// The trash is counted at most this often however fast it changes.
constexpr UInt32 kTrashPollTicks = 65;

PXFolderWatchRef gTrashWatch = nullptr;
// The trash changed since the last poll (the first poll is due at once).
Boolean gTrashChanged = false;
UInt32 gLastTrashPoll = 0;
EventLoopTimerRef gTrashPollWake = nullptr;

void TrashChanged(const char*, void*) {
    gTrashChanged = true;
    PXWakeEventLoop();
}

void WatchTrash() {
    FSRef trash;
    UInt8 path[4096];
    if (FSFindFolder(kUserDomain, kTrashFolderType, kCreateFolder, &trash) != noErr ||
        FSRefMakePath(&trash, path, sizeof path) != noErr)
        return;
    gTrashWatch = PXFolderWatchCreate(reinterpret_cast<const char*>(path), TrashChanged, nullptr);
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
    if (!gTrashWatch)
        WatchTrash();
    if (!gTrashChanged)
        return noErr;
    const UInt32 since = now - gLastTrashPoll;
    if (gLastTrashPoll != 0 && since < kTrashPollTicks)
        return WakeWhenDue(kTrashPollTicks - since);
    gTrashChanged = false;
    gLastTrashPoll = now;
    return PollTrashState();
}

void StopFollowingTrash() {
    if (gTrashWatch)
        PXFolderWatchDispose(gTrashWatch);
    gTrashWatch = nullptr;
    if (gTrashPollWake)
        RemoveEventLoopTimer(gTrashPollWake);
    gTrashPollWake = nullptr;
    gLastTrashPoll = 0;
}
