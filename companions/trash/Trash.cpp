/*
 * Starts the desktop trash program and carries its requests to other processes. Main calls
 * Initialize, which connects to the program first, because the handlers and sends that follow rely
 * on that connection, and runs the event loop only if the whole start succeeded. The Tell
 * functions go through companion::SendToPelorix, with fillers that take their parameters from
 * gSettings or from data the caller holds. OpenTrash and SwitchToFinder deal with the file manager
 * instead.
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

Settings gSettings;
State gState;

namespace {

// ---- Telling the dock ----

OSStatus FillPosition(AppleEvent* event, const void*) {
    // The offset can only be read together with its corner type, so both travel in one event with
    // the position. The first failure stops the rest and is returned.
    OSStatus err = AEPutParamLong(event, FourCC("pDOT"), gSettings.offsetType);
    if (err == noErr)
        err = AEPutParamPoint(event, FourCC("pDTO"), gSettings.offset);
    return err == noErr ? AEPutParamPoint(event, FourCC("pTRP"), gSettings.position) : err;
}

OSStatus FillEmpty(AppleEvent* event, const void* data) {
    // data points to the noWarning parameter of TellPelorixEmptyTrash and is valid only until that
    // call returns.
    const Boolean noWarning = *static_cast<const Boolean*>(data);
    OSStatus err = AEPutParamBoolean(event, keyEmptySecurely, false);
    return err == noErr ? AEPutParamBoolean(event, keyEmptyWithoutWarning, noWarning) : err;
}

OSStatus FillVolume(AppleEvent* event, const void* data) {
    // The descriptor starts out null so that disposing of it below is harmless even when
    // FSRefToDesc fails. AEPutParamDesc copies it into the event, so it is disposed of here in
    // either case.
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = FSRefToDesc(static_cast<const FSRef*>(data), false, &desc);
    if (err == noErr)
        err = AEPutParamDesc(event, keyTrashVolume, &desc);
    AEDisposeDesc(&desc);
    return err;
}

} // namespace

OSStatus TellPelorixAboutPositionChange() {
    return companion::SendToPelorix(kTrashEventClass, kTrashPositionChanged, FillPosition, nullptr);
}

OSStatus TellPelorixEmptyTrash(Boolean noWarning) {
    return companion::SendToPelorix(kTrashEventClass, kTrashEmpty, FillEmpty, &noWarning);
}

OSStatus TellPelorixEmptyVolumeTrash(FSVolumeRefNum volume) {
    FSRef root;
    // The volume is sent as a reference to its root folder, not as its number. If the root cannot
    // be found, nothing is sent and that error is returned.
    OSStatus err = FSGetVolumeFSRef(volume, &root);
    return err == noErr
               ? companion::SendToPelorix(kTrashEventClass, kTrashEmptyVolume, FillVolume, &root)
               : err;
}

OSStatus TellPelorixOpenTrashPreferences() {
    return companion::SendToPelorix(kTrashEventClass, kTrashOpenPreferences, nullptr, nullptr);
}

OSStatus OpenTrash() {
    // Only when the address cannot be opened is the user's trash folder looked up, and created if
    // missing. A failed lookup and a failed URL both leave url null and come back as fnfErr.
    if (PXOpenURIWithDefaultApplication("trash:///") == noErr)
        return noErr;
    FSRef folder;
    OSStatus err = FSFindFolder(kUserDomain, kTrashFolderType, kCreateFolder, &folder);
    CFRef<CFURLRef> url(err == noErr ? CFURLCreateFromFSRef(nullptr, &folder) : nullptr);
    return url ? LSOpenCFURLRef(url, nullptr) : OSStatus(fnfErr);
}

// The trash is a background program: each click and menu choice hands the
// focus back to the file manager (only its front window). -600 when no file
// manager runs.
OSStatus SwitchToFinder() {
    ProcessSerialNumber psn;
    OSStatus err = PXGetFileManagerProcess(&psn);
    if (err != noErr)
        return err;
    err = SetFrontProcessWithOptions(&psn, kSetFrontProcessFrontWindowOnly);
    // appIsDaemon, the answer for a process that runs only in the background, counts as success.
    return err == appIsDaemon ? noErr : err;
}

OSStatus Initialize() {
    // The callback quits the event loop, so the end of the program also ends this one through
    // Main.
    OSStatus err = companion::ConnectToPelorix(QuitApplicationEventLoop);
    if (err != noErr)
        return err;
    // Texts and icons come from the dock's bundle.
    FSRef pelorix;
    UInt8 path[4096];
    // A bundle or path that cannot be found does not fail the start; the bundle path is then left
    // unset.
    if (companion::DoesPelorixExist(&pelorix) &&
        FSRefMakePath(&pelorix, path, sizeof path) == noErr)
        PXSetBundlePath(reinterpret_cast<const char*>(path));
    static const AEEventID kTrashEvents[] = {kTrashInit, kTrashPreference, kTrashState,
                                             kTrashReposition, kTrashSavePosition};
    static const AEEventID kQuit[] = {kQuitEvent};
    err = companion::InstallPelorixHandlers(kTrashEventClass, kTrashEvents,
                                            int(std::size(kTrashEvents)), AppAppleEventHandler);
    if (err == noErr)
        err = companion::InstallPelorixHandlers(FourCC("aevt"), kQuit, 1, AppAppleEventHandler);
    if (err == noErr)
        err = CreateWindowGroup(0, &gState.desktopGroup);
    // The group lies seven levels above the desktop's icons, so its windows are drawn over them.
    if (err == noErr)
        err = SetWindowGroupLevel(gState.desktopGroup,
                                  CGWindowLevelForKey(kCGDesktopIconWindowLevelKey) + 7);
    // This is reached even after a failed step above; the error returned then keeps Main out of
    // the event loop.
    PXSetWindowInputProc(WindowInput);
    return err;
}

int Main() {
    if (Initialize() == noErr)
        RunApplicationEventLoop();
    return 0;
}

} // namespace trash
