#include "app/PXTrashCommands.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

namespace {

// Texts of string list 131.
constexpr SInt16 kStrCancel = 3;
constexpr SInt16 kStrEmpty = 16;
constexpr SInt16 kStrEmptyVolumeOne = 31;
constexpr SInt16 kStrEmptyOne = 32;
constexpr SInt16 kStrCannotUndo = 33;
constexpr SInt16 kStrEmptyVolumeMany = 34;
constexpr SInt16 kStrEmptyMany = 35;
constexpr SInt16 kFirstButton = 1;

bool AskToEmpty(UInt32 count) {
    ComeToFrontForAlert();
    if (count < 2)
        return ShowStandardAlert(kAlertNoteAlert, kStrEmptyOne, kStrCannotUndo, kStrEmpty,
                                 kStrCancel, 0, true, nullptr, true) == kFirstButton;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    return number && ShowStandardAlert(kAlertNoteAlert, kStrEmptyMany, kStrCannotUndo, kStrEmpty,
                                       kStrCancel, 0, true, number, true) == kFirstButton;
}

// Each counted volume's trash, emptied; the first failure.
OSStatus EmptyEveryTrash() {
    OSStatus first = noErr;
    FSVolumeRefNum volume = 0;
    for (UInt32 index = 1;
         FSGetVolumeInfo(0, index, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr) == noErr;
         index++) {
        if (CountFilesInVolumeTrashFolder(volume, false) == 0)
            continue;
        OSStatus err = EmptyVolumeTrashFolder(volume);
        if (err != noErr && err != userCanceledErr) {
            ReportVolumeTrashError(volume, err);
            if (first == noErr)
                first = err;
        }
    }
    return first;
}

} // namespace

OSStatus EmptyTrash(Boolean, Boolean noWarning) {
    if (gPrefs.ShowTrashWarning && !noWarning) {
        const UInt32 count =
            gPrefs.ShowNumberOfItemsInDesktopTrash ? gTrashItemCount : CountFilesInTrash();
        if (!AskToEmpty(count))
            return noErr;
    }
    return EmptyEveryTrash();
}

OSStatus EmptyVolumeTrash(FSVolumeRefNum volume) {
    ComeToFrontForAlert();
    if (gPrefs.ShowTrashWarning) {
        FSRef root;
        if (FSGetVolumeFSRef(volume, &root) != noErr)
            return noErr;
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&root, true));
        if (!name)
            return noErr;
        const UInt32 count = CountFilesInVolumeTrashFolder(volume, true);
        CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
        SInt16 answer =
            count < 2 ? ShowStandardAlert(kAlertNoteAlert, kStrEmptyVolumeOne, kStrCannotUndo,
                                          kStrEmpty, kStrCancel, 0, true, name, true)
            : number
                ? ShowStandardAlertWithParams(kAlertNoteAlert, kStrEmptyVolumeMany, kStrCannotUndo,
                                              kStrEmpty, kStrCancel, 0, true, number, name, true)
                : 0;
        if (answer != kFirstButton)
            return noErr;
    }
    return ReportVolumeTrashError(volume, EmptyVolumeTrashFolder(volume));
}
