/*
 * Takes the dock's Apple events and turns their parameters into the trash window's settings and
 * state. Tables tie a four-character code to a field of gSettings or to an icon, and ReadSetting
 * uses them to store a value that arrives under a given key. The init event fills the settings and
 * state first and creates the window last, because creation measures and draws from them. A later
 * preference event changes one setting and then does only the work on the window which that
 * setting calls for. Both files of the window share gSettings and gState.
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

namespace {

struct BooleanSetting {
    OSType code;
    Boolean* field;
};
// The table points straight into gSettings, so reading a parameter through an entry changes the
// live setting at once. A new on/off setting needs an entry here, and one in ReactToPreference if
// the window must follow it immediately.
const BooleanSetting kBooleans[] = {
    {FourCC("pDTN"), &gSettings.showName},        {FourCC("pDTB"), &gSettings.darkBackground},
    {FourCC("pDTC"), &gSettings.showCount},       {FourCC("pSCT"), &gSettings.singleClick},
    {FourCC("pFDT"), &gSettings.floating},        {FourCC("pDTL"), &gSettings.locked},
    {FourCC("pDDT"), &gSettings.everDisplayed},   {FourCC("pSTW"), &gSettings.warning},
    {FourCC("pCRM"), &gSettings.classroom},       {FourCC("pDTA"), &gSettings.allSpaces},
    {FourCC("pDTM"), &gSettings.separateVolumes}, {FourCC("pSCM"), &gSettings.smallMenuFont},
    {FourCC("pCMC"), &gSettings.holdForMenu},     {FourCC("pDIM"), &gSettings.iconsInMenus},
};
struct ByteSetting {
    OSType code;
    UInt8* field;
};
// These values arrive as long integers and are cut to eight bits, so a sender has to stay within 0
// to 255: 300 would be stored as 44.
const ByteSetting kBytes[] = {
    {FourCC("pTRS"), &gSettings.iconSize},
    {FourCC("pTNP"), &gSettings.namePosition},
    {FourCC("pDOT"), &gSettings.offsetType},
    {FourCC("pCMD"), &gSettings.holdTicks},
};

// Icon-family bytes, or none for the system icon; bytes that make no icon
// change nothing.
bool ReadIcon(const AppleEvent* event, AEKeyword key, const IconSetting& setting) {
    AEDesc desc = {typeNull, nullptr};
    if (AEGetParamDesc(event, key, typeWildCard, &desc) != noErr)
        return false;
    std::vector<char> bytes(size_t(AEGetDescDataSize(&desc)));
    // A parameter with no data is a valid request for the system icon, so it skips the copy and
    // counts as success.
    OSErr err = bytes.empty() ? noErr : AEGetDescData(&desc, bytes.data(), Size(bytes.size()));
    AEDisposeDesc(&desc);
    IconRef made = nullptr;
    if (err == noErr)
        err = bytes.empty() ? SystemIcon(setting, &made)
                            : GetIconRefFromIconFamilyPtr(bytes.data(), Size(bytes.size()), &made);
    if (err != noErr || !made)
        return false;
    // The old icon is released only once its replacement exists, so a failed read leaves a usable
    // icon in place. The setting owns the one reference it holds.
    if (*setting.icon)
        ReleaseIconRef(*setting.icon);
    *setting.icon = made;
    return true;
}

// The key says where the value lies in the event, the code which setting it is for. At init both
// are the same; a preference event carries its value under keyTrashValue instead. False means that
// the code is unknown or its value could not be read, and the caller then leaves the window alone.
bool ReadSetting(const AppleEvent* event, AEKeyword key, OSType code) {
    for (const IconSetting& i : kIcons)
        if (i.code == code)
            return ReadIcon(event, key, i);
    for (const BooleanSetting& b : kBooleans)
        if (b.code == code)
            return AEGetParamBoolean(event, key, b.field) == noErr;
    SInt32 value;
    for (const ByteSetting& b : kBytes)
        if (b.code == code) {
            if (AEGetParamLong(event, key, &value) != noErr)
                return false;
            *b.field = UInt8(value);
            return true;
        }
    if (code == FourCC("pDTS")) {
        if (AEGetParamLong(event, key, &value) != noErr)
            return false;
        gSettings.textSize = SInt16(value);
        return true;
    }
    if (code == FourCC("pDTO"))
        return AEGetParamPoint(event, key, &gSettings.offset) == noErr;
    if (code == FourCC("pTRP"))
        return AEGetParamPoint(event, key, &gSettings.position) == noErr;
    if (code == FourCC("pCTN")) {
        AEDesc desc = {typeNull, nullptr};
        CFStringRef name = nullptr;
        if (AEGetParamDesc(event, key, typeWildCard, &desc) == noErr)
            DescToCFString(&desc, &name);
        AEDisposeDesc(&desc);
        // The name setting takes over the new string. When none could be made the old name stays,
        // yet the answer is still true.
        if (name)
            gSettings.name.reset(name);
        return true;
    }
    return false;
}

// The count goes through a local, so an event without one keeps the last known number.
void ReadState(const AppleEvent* event) {
    SInt32 count;
    if (AEGetParamLong(event, keyTrashCount, &count) == noErr)
        gState.count = count;
    AEGetParamBoolean(event, keyTrashFull, &gState.full);
}

// Settings that enter the layout need measuring, resizing and drawing; those that change only
// pixels need just a drawing.
void ReactToPreference(OSType code) {
    switch (code) {
    case FourCC("pDTN"):
    case FourCC("pTRS"):
    case FourCC("pDTS"):
    case FourCC("pTNP"):
    case FourCC("pCTN"):
        ResizeAndRedrawTrashWindow();
        break;
    case FourCC("pDTB"):
    case FourCC("pDTC"):
    case FourCC("pETI"):
    case FourCC("pFTI"):
    case FourCC("pEJI"):
        DrawTrashWindow();
        break;
    case FourCC("pDTA"):
    case FourCC("pFDT"):
        ApplyLevel();
        break;
    case FourCC("pDOT"):
        RepositionTrashWindow();
        break;
    // Other settings wait until they are used: the single-click choice is looked up at the next
    // click. A new offset or position alone does not move the window either.
    default:
        break;
    }
}

// The three values belong together: type and offset give one candidate place on each screen, and
// the position picks among them. They are therefore read before the window is moved.
void ReadPlacement(const AppleEvent* event) {
    for (OSType code : {FourCC("pDOT"), FourCC("pDTO"), FourCC("pTRP")})
        ReadSetting(event, code, code);
}

} // namespace

// The event's ID comes in through the refcon, so one handler can serve several events.
OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    switch (AEEventID(refcon)) {
    case kTrashInit:
        for (const BooleanSetting& b : kBooleans)
            AEGetParamBoolean(event, b.code, b.field);
        for (OSType code :
             {FourCC("pTRS"), FourCC("pTNP"), FourCC("pDOT"), FourCC("pDTS"), FourCC("pDTO"),
              FourCC("pTRP"), FourCC("pCTN"), FourCC("pETI"), FourCC("pFTI"), FourCC("pEJI")})
            ReadSetting(event, code, code);
        ReadState(event);
        return OSErr(CreateTrashWindow());
    case kTrashPreference: {
        OSType code = 0;
        AEDesc desc = {typeNull, nullptr};
        bool read = AEGetParamDesc(event, keyTrashPreference, typeType, &desc) == noErr &&
                    DescToType(&desc, &code) == noErr;
        // Disposed of whether or not the read succeeded; the descriptor starts as typeNull so that
        // this holds on failure too.
        AEDisposeDesc(&desc);
        if (read && ReadSetting(event, keyTrashValue, code))
            ReactToPreference(code);
        return noErr;
    }
    case kTrashState:
        ReadState(event);
        // A new count or fullness never changes the window's size, so drawing is enough.
        DrawTrashWindow();
        return noErr;
    case kTrashReposition:
        // Sent when the screens changed: they are read again.
        PXRefreshScreens();
        ReadPlacement(event);
        RepositionTrashWindow();
        return noErr;
    case kTrashSavePosition:
        return OSErr(SaveTrashWindowPosition());
    case kQuitEvent:
        QuitApplicationEventLoop();
        return noErr;
    default:
        return noErr;
    }
}

} // namespace trash
