// Inside the desktop trash: the settings the dock gives, the program's
// state, and the calls its parts make of each other (the window, its menu,
// drops on it, the dock's settings and the program itself).
#pragma once

#include "companions/trash/Trash.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/ui/Windows.h"

namespace trash {

constexpr AEEventID kQuitEvent = FourCC("quit");
constexpr SInt16 kDefaultWindowSize = 128;
constexpr UInt8 kDefaultIconSize = 48;
constexpr UInt8 kSmallestIconSize = 16;
// Texts of string list 136.
constexpr SInt16 kStrEmptyTrash = 3;
constexpr SInt16 kStrOpen = 10;
constexpr SInt16 kStrItem = 28;
constexpr SInt16 kStrItems = 29;
constexpr SInt16 kStrEmptyVolumeTrash = 32;
constexpr SInt16 kStrPreferences = 38;
constexpr SInt16 kStrEmptyTrashAsking = 49;
// Menu commands.
constexpr MenuCommand kCmdEmpty = FourCC("ETra");
constexpr MenuCommand kCmdEmptyNoWarning = FourCC("ETrN");
constexpr MenuCommand kCmdOpen = 3;
constexpr MenuCommand kCmdPreferences = 27;
constexpr MenuID kTrashMenuID = 175;
constexpr double kTicksPerSecond = 60.0;
// The pointer moves this far before a press becomes a drag of the window.
constexpr SInt16 kDragSlop = 3;
constexpr UInt8 kSecondaryButton = 3;

struct Settings {
    Boolean showName = true;            // 'pDTN'
    Boolean darkBackground = false;     // 'pDTB'
    Boolean showCount = true;           // 'pDTC'
    Boolean singleClick = false;        // 'pSCT'
    Boolean floating = false;           // 'pFDT'
    Boolean locked = false;             // 'pDTL'
    Boolean everDisplayed = false;      // 'pDDT'
    Boolean warning = true;             // 'pSTW'
    Boolean classroom = false;          // 'pCRM'
    Boolean allSpaces = true;           // 'pDTA'
    Boolean separateVolumes = false;    // 'pDTM'
    Boolean smallMenuFont = false;      // 'pSCM'
    Boolean holdForMenu = false;        // 'pCMC'
    Boolean iconsInMenus = true;        // 'pDIM'
    UInt8 holdTicks = 30;               // 'pCMD' (its low byte)
    UInt8 iconSize = kDefaultIconSize;  // 'pTRS'
    SInt16 textSize = 12;               // 'pDTS'
    UInt8 namePosition = 0;             // 'pTNP'
    UInt8 offsetType = 4;               // 'pDOT'
    Point offset = {-10, -80};          // 'pDTO'
    Point position = {768, 1024};       // 'pTRP'
    CFRef<CFStringRef> name{CFSTR("")}; // 'pCTN'
};
extern Settings gSettings;

struct State {
    Boolean full = false;
    SInt32 count = 0;
    Boolean selected = false;
    SInt16 nameHeight = 0, nameWidth = 0;
    WindowRef window = nullptr;
    WindowGroupRef desktopGroup = nullptr;
    IconRef emptyIcon = nullptr, fullIcon = nullptr;
    IconRef ejectIcon = nullptr;
    // A drag over the window that would eject what it holds, judged once
    // for each drag that comes over.
    DragEjectCheck ejectCheck;
    bool ejectable = false;
    // A press on the window: where it began, whether it became a drag of
    // the window, and whether the pointer is inside (a locked window tracks
    // the press like a button).
    bool pressed = false, dragging = false, inside = false;
    Point pressAt = {0, 0}, windowAtPress = {0, 0};
    UInt16 pressModifiers = 0;
    UInt8 clickCount = 0; // the press's place in a run of clicks
    // Runs only while a press waits to become the contextual menu.
    EventLoopTimerRef holdTimer = nullptr;
};
extern State gState;

// The icons the dock may give in place of the system's.
struct IconSetting {
    OSType code;
    OSType systemKind;
    IconRef* icon;
};
inline const IconSetting kIcons[] = {
    {FourCC("pETI"), FourCC("trsh"), &gState.emptyIcon},
    {FourCC("pFTI"), FourCC("ftrh"), &gState.fullIcon},
    {FourCC("pEJI"), FourCC("ejec"), &gState.ejectIcon},
};
// The system's icon of the setting's kind.
OSErr SystemIcon(const IconSetting& setting, IconRef* icon);

// Telling the dock (Trash.cpp).
OSStatus TellPelorixAboutPositionChange();
OSStatus TellPelorixEmptyTrash(Boolean noWarning);
OSStatus TellPelorixEmptyVolumeTrash(FSVolumeRefNum volume);
OSStatus TellPelorixOpenTrashPreferences();
// The trash in the file manager, and the focus handed back to it.
OSStatus OpenTrash();
OSStatus SwitchToFinder();

// The window (TrashWindow.cpp).
OSStatus CreateTrashWindow();
void RepositionTrashWindow();
// Records the window's place as a corner offset and tells the dock.
OSStatus SaveTrashWindowPosition();
void DrawTrashWindow();
void ResizeAndRedrawTrashWindow();
void ApplyLevel();
void WindowInput(WindowRef window, const PXWindowInput& input);

// The contextual menu (TrashMenu.cpp).
void SetSelected(Boolean selected);
Rect WindowRect();
OSStatus DoContextualMenu();

// Drops on the window (TrashDrops.cpp).
Boolean TrackDrop(WindowRef window, Point, UInt16, void*);
void LeaveDrop(WindowRef, void*);
OSStatus ReceiveDrop(WindowRef, const PXDropData& data, Point, UInt16, void*);

// The dock's events: settings, state, placement and quitting
// (TrashSettings.cpp).
OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent*, SRefCon refcon);

} // namespace trash
