#include "companions/trash/Trash.h"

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

// The settings the dock gives with 'Init' and 'Pref'.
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
} gSettings;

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
} gState;

struct BooleanSetting {
    OSType code;
    Boolean* field;
};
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
const ByteSetting kBytes[] = {
    {FourCC("pTRS"), &gSettings.iconSize},
    {FourCC("pTNP"), &gSettings.namePosition},
    {FourCC("pDOT"), &gSettings.offsetType},
    {FourCC("pCMD"), &gSettings.holdTicks},
};

// ---- Telling the dock ----

OSStatus FillPosition(AppleEvent* event, const void*) {
    OSStatus err = AEPutParamLong(event, FourCC("pDOT"), gSettings.offsetType);
    if (err == noErr)
        err = AEPutParamPoint(event, FourCC("pDTO"), gSettings.offset);
    return err == noErr ? AEPutParamPoint(event, FourCC("pTRP"), gSettings.position) : err;
}

OSStatus FillEmpty(AppleEvent* event, const void* data) {
    const Boolean noWarning = *static_cast<const Boolean*>(data);
    OSStatus err = AEPutParamBoolean(event, keyEmptySecurely, false);
    return err == noErr ? AEPutParamBoolean(event, keyEmptyWithoutWarning, noWarning) : err;
}

OSStatus TellPelorixAboutPositionChange() {
    return companion::SendToPelorix(kTrashEventClass, kTrashPositionChanged, FillPosition, nullptr);
}

OSStatus TellPelorixEmptyTrash(Boolean noWarning) {
    return companion::SendToPelorix(kTrashEventClass, kTrashEmpty, FillEmpty, &noWarning);
}

OSStatus FillVolume(AppleEvent* event, const void* data) {
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = FSRefToDesc(static_cast<const FSRef*>(data), false, &desc);
    if (err == noErr)
        err = AEPutParamDesc(event, keyTrashVolume, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSStatus TellPelorixEmptyVolumeTrash(FSVolumeRefNum volume) {
    FSRef root;
    OSStatus err = FSGetVolumeFSRef(volume, &root);
    return err == noErr
               ? companion::SendToPelorix(kTrashEventClass, kTrashEmptyVolume, FillVolume, &root)
               : err;
}

OSStatus TellPelorixOpenTrashPreferences() {
    return companion::SendToPelorix(kTrashEventClass, kTrashOpenPreferences, nullptr, nullptr);
}

// ---- Size and place ----

void CalculateTextSizes() {
    HIThemeTextInfo info;
    float w = 0, h = 0, baseline = 0;
    gState.nameHeight = gState.nameWidth = 0;
    if (CFStringGetLength(gSettings.name) == 0 ||
        HIThemeGetTextDimensions(gSettings.name, 0, &info, &w, &h, &baseline) != noErr)
        return;
    const float scale = gSettings.textSize > 0 ? gSettings.textSize / 12.0f : 1.0f;
    w *= scale;
    h *= scale;
    const bool sideways = gSettings.namePosition == 1 || gSettings.namePosition == 3;
    gState.nameHeight = TextExtentAsCoordinate(std::ceil(h));
    gState.nameWidth = TextExtentAsCoordinate(
        sideways ? w + h / 2 : w + float(TextExtentAsCoordinate(h) & ~1) + 6);
}

TrashLayout Layout() {
    return ComputeTrashLayout(gSettings.iconSize, gSettings.showName, gSettings.namePosition,
                              gState.nameHeight, gState.nameWidth);
}

// The screens as the dock sees them, the main one first, less its menu-bar
// strip.
std::vector<Rect> Screens() {
    std::vector<Rect> screens;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        screens.push_back((*device)->gdRect);
    if (screens.empty())
        screens.push_back(PXGetScreenBounds(0));
    screens.front().top = SInt16(screens.front().top + GetMBarHeight());
    return screens;
}

void MoveInside(Rect* r, const Rect& screen) {
    const SInt16 h = SInt16(r->right - r->left), v = SInt16(r->bottom - r->top);
    SInt16 left = std::max(screen.left, std::min(r->left, SInt16(screen.right - h)));
    SInt16 top = std::max(screen.top, std::min(r->top, SInt16(screen.bottom - v)));
    *r = {top, left, SInt16(top + v), SInt16(left + h)};
}

void RepositionTrashWindow() {
    if (!gState.window)
        return;
    const TrashLayout layout = Layout();
    Point corner = gSettings.position;
    Rect best = {0, 0, 0, 0};
    if (gSettings.offsetType != 0) {
        long bestDistance = -1;
        for (const Rect& screen : Screens()) {
            Point p = CornerPlacement(gSettings.offsetType, gSettings.offset, screen, layout.height,
                                      layout.width);
            long dv = p.v - gSettings.position.v, dh = p.h - gSettings.position.h;
            long distance = dv * dv + dh * dh;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                corner = p;
                best = screen;
            }
        }
        if (!gSettings.locked)
            gSettings.position = corner;
    }
    if (best.right <= best.left)
        best = Screens().front();
    Rect r = {corner.v, corner.h, SInt16(corner.v + layout.height),
              SInt16(corner.h + layout.width)};
    Rect inside = r;
    MoveInside(&inside, best);
    if ((inside.top != r.top || inside.left != r.left) && !gSettings.locked)
        gSettings.position = {inside.top, inside.left};
    SetWindowBounds(gState.window, kWindowContentRgn, &inside);
}

// Records the window's place as a corner offset and tells the dock.
OSStatus SaveTrashWindowPosition() {
    if (gSettings.locked || !gState.window)
        return noErr;
    Rect window;
    GetWindowBounds(gState.window, kWindowContentRgn, &window);
    const std::vector<Rect> screens = Screens();
    Rect screen = screens.front();
    for (const Rect& s : screens) {
        Point centre = {SInt16((window.top + window.bottom) / 2),
                        SInt16((window.left + window.right) / 2)};
        if (centre.h >= s.left && centre.h < s.right && centre.v >= s.top && centre.v < s.bottom)
            screen = s;
    }
    SavedPlacement(window, screen, &gSettings.offsetType, &gSettings.offset);
    gSettings.position = {window.top, window.left};
    return TellPelorixAboutPositionChange();
}

// ---- Drawing ----

// The window's name says what the trash shows, for screen readers and for
// the window lists of the desktop: its name, and its number of items while
// the count shows, else whether it is full or empty.
void UpdateAccessibleName() {
    CFRef<CFStringRef> unit(
        CopyIndStringAsCFString(kMenuStrings, gState.count == 1 ? kStrItem : kStrItems));
    CFRef<CFStringRef> title(
        gState.full && gState.count > 0
            ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%d%@)"), gSettings.name.get(),
                                       int(gState.count), unit ? unit.get() : CFSTR(""))
            : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), gSettings.name.get(),
                                       gState.full ? CFSTR("full") : CFSTR("empty")));
    if (title)
        SetWindowTitleWithCFString(gState.window, title);
}

void DrawTrashWindow() {
    if (!gState.window || !gState.emptyIcon)
        return;
    CGrafPtr port = GetWindowPort(gState.window);
    CGContextRef c = nullptr;
    if (!port || QDBeginCGContext(port, &c) != noErr)
        return;
    const TrashLayout layout = Layout();
    const CGFloat H = layout.height, W = layout.width, s = layout.iconSize, m = layout.margin;
    CGContextClearRect(c, CGRectMake(0, 0, W, H));
    if (gSettings.darkBackground) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.66);
        CGContextFillRoundedRect(c, CGRectMake(0, 0, W, H), m);
    }
    // Core Graphics space: y grows upwards from the window's bottom.
    CGFloat iconTop = m, iconLeft = m;
    if (gSettings.showName) {
        switch (gSettings.namePosition) {
        case 1:
            iconLeft = m;
            iconTop = (H - s) / 2;
            break;
        case 2:
            iconLeft = (W - s) / 2;
            iconTop = H - m - s;
            break;
        case 3:
            iconLeft = W - m - s;
            iconTop = (H - s) / 2;
            break;
        default:
            iconLeft = std::floor((W - s) / 2);
            iconTop = m;
            break;
        }
    }
    CGRect icon = CGRectMake(iconLeft, H - iconTop - s, s, s);
    if (gState.selected) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.3);
        CGContextFillRoundedRect(c, CGRectInset(icon, -(m - 1), -(m - 1)), m);
    }
    PlotIconRefInContext(c, &icon, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                         gState.ejectable && gState.ejectIcon ? gState.ejectIcon
                         : gState.full && gState.fullIcon     ? gState.fullIcon
                                                              : gState.emptyIcon);
    if (gSettings.showCount && gState.count > 0)
        CGContextDrawNumberOnIcon(c, icon, gState.count, gSettings.darkBackground, true, false,
                                  kTransformNone, false, nullptr, false);
    if (gSettings.showName && gState.nameWidth > 0) {
        const CGFloat nh = gState.nameHeight, nw = gState.nameWidth;
        CGRect box;
        switch (gSettings.namePosition) {
        case 1:
            box = CGRectMake(icon.origin.x + s + m, (H - nh) / 2, nw, nh);
            break;
        case 2:
            box = CGRectMake((W - nw) / 2, icon.origin.y + s + m + 1, nw, nh);
            break;
        case 3:
            box = CGRectMake(icon.origin.x - m - nw, (H - nh) / 2, nw, nh);
            break;
        default:
            box = CGRectMake(std::floor((W - nw) / 2), icon.origin.y - m - 1 - nh, nw, nh);
        }
        HIThemeTextInfo info;
        info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
        info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        HIThemeDrawTextBox(gSettings.name, &box, &info, c, kHIThemeOrientationNormal);
    }
    QDEndCGContext(port, &c);
    Rect all = {0, 0, SInt16(H), SInt16(W)};
    QDAddRectToDirtyRegion(port, &all);
    UpdateAccessibleName();
}

void ResizeAndRedrawTrashWindow() {
    CalculateTextSizes();
    RepositionTrashWindow();
    DrawTrashWindow();
}

void ApplyLevel() {
    if (!gState.window)
        return;
    SetWindowGroup(gState.window, gSettings.floating ? GetWindowGroupOfClass(kUtilityWindowClass)
                                                     : gState.desktopGroup);
    HIWindowChangeAvailability(gState.window,
                               gSettings.allSpaces ? UInt32(kHIWindowVisibleInAllSpaces) : 0u,
                               gSettings.allSpaces ? 0u : UInt32(kHIWindowVisibleInAllSpaces));
}

// ---- The file manager ----

OSStatus OpenTrash() {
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
    return err == appIsDaemon ? noErr : err;
}

// ---- The menu ----

void SetSelected(Boolean selected) {
    if (gState.selected == selected)
        return;
    gState.selected = selected;
    DrawTrashWindow();
}

void AppendItem(MenuRef menu, SInt16 text, MenuCommand command, MenuItemAttributes attributes) {
    CFRef<CFStringRef> title(CopyIndStringAsCFString(kMenuStrings, text));
    AppendMenuItemTextWithCFString(menu, title ? title.get() : CFSTR(""),
                                   attributes | kMenuItemAttrIgnoreMeta, command, nullptr);
}

void AppendSeparator(MenuRef menu) {
    AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
}

void AppendEmptyItems(MenuRef menu, const TrashMenuState& state) {
    if (!state.warning) {
        AppendItem(menu, kStrEmptyTrash, kCmdEmpty, 0);
        return;
    }
    // The asking entry, and while option is held the one that does not ask.
    AppendItem(menu, kStrEmptyTrashAsking, kCmdEmpty, kMenuItemAttrDynamic);
    AppendItem(menu, kStrEmptyTrash, kCmdEmptyNoWarning, kMenuItemAttrDynamic);
    SetMenuItemModifiers(menu, CountMenuItems(menu), kMenuOptionModifier | kMenuNoCommandModifier);
}

Rect WindowRect() {
    Rect window = {0, 0, 0, 0};
    GetWindowBounds(gState.window, kWindowContentRgn, &window);
    return window;
}

// The menu placed by the window's screen halves; 0 for nothing chosen, else
// the chosen menu's ID in the high word and the item in the low one.
SInt32 TrashContextualMenuSelect(const Rect& window, MenuRef menu) {
    SInt16 width = 0, height = 0;
    PXGetPopUpMenuSize(menu, &width, &height);
    const Rect at = TrashContextualMenuRect(window, width, height);
    SetThemeCursor(kThemeArrowCursor);
    return PopUpMenuSelect(menu, at.top, at.left, 0);
}

OSStatus RunMenuChoice(MenuRef menu, MenuRef volumeMenu, SInt32 chosen) {
    const MenuItemIndex item = MenuItemIndex(chosen & 0xFFFF);
    if (volumeMenu && MenuID(chosen >> 16) == kVolumeTrashMenuID) {
        FSVolumeRefNum volume = 0;
        return GetVolumeTrashMenuItemVolume(volumeMenu, item, &volume)
                   ? TellPelorixEmptyVolumeTrash(volume)
                   : noErr;
    }
    MenuCommand command = 0;
    if (GetMenuItemCommandID(menu, item, &command) != noErr)
        return noErr;
    switch (command) {
    case kCmdEmpty:
        return TellPelorixEmptyTrash(false);
    case kCmdEmptyNoWarning:
        return TellPelorixEmptyTrash(true);
    case kCmdOpen: {
        OSStatus err = OpenTrash();
        return err == noErr ? SwitchToFinder() : err;
    }
    case kCmdPreferences:
        return TellPelorixOpenTrashPreferences();
    default:
        return noErr;
    }
}

OSStatus DoTrashContextualMenu(const Rect& window) {
    MenuRef volumeMenu = nullptr;
    if (gState.full && gSettings.separateVolumes)
        volumeMenu = SetupEmptyDiskTrashMenu(VolumesWithTrash(gSettings.iconsInMenus),
                                             gSettings.iconsInMenus);
    const UInt32 count = gSettings.showCount ? UInt32(gState.count) : CountFilesInTrash();
    MenuRef menu = BuildTrashMenu(
        {gState.full, count, gSettings.warning, gSettings.classroom, gSettings.separateVolumes},
        volumeMenu);
    OSStatus err = menu ? noErr : OSStatus(memFullErr);
    if (menu && gSettings.smallMenuFont) {
        SetSmallMenuFont(menu);
        if (volumeMenu)
            SetSmallMenuFont(volumeMenu);
    }
    if (menu) {
        const SInt32 chosen = TrashContextualMenuSelect(window, menu);
        err = chosen ? RunMenuChoice(menu, volumeMenu, chosen) : noErr;
        DisposeMenu(menu);
    }
    if (volumeMenu)
        DisposeMenu(volumeMenu);
    return err == procNotFound ? noErr : err;
}

OSStatus DoContextualMenu() {
    SetSelected(true);
    OSStatus err = DoTrashContextualMenu(WindowRect());
    SetSelected(false);
    return err;
}

// ---- Mouse ----

void StopHoldTimer() {
    if (gState.holdTimer)
        RemoveEventLoopTimer(gState.holdTimer);
    gState.holdTimer = nullptr;
}

// A press ends by handing the focus to the file manager.
OSStatus EndClick(OSStatus err) {
    SetSelected(false);
    const OSStatus switched = SwitchToFinder();
    return err != noErr ? err : switched;
}

// The press was held still long enough: the contextual menu.
void HoldTimerFired(EventLoopTimerRef, void*) {
    StopHoldTimer(); // a timer that fired once is still to be freed
    if (!gState.pressed || gState.dragging)
        return;
    gState.pressed = false;
    EndClick(DoContextualMenu());
}

// A click opens the trash when single clicks do ('pSCT') or on a double
// click; control-command (without shift and option) empties a full trash.
OSStatus ClickAction() {
    if (!gSettings.singleClick && gState.clickCount != 2)
        return noErr;
    const UInt16 m = gState.pressModifiers;
    if ((m & controlKey) && (m & cmdKey) && !(m & (shiftKey | optionKey)))
        return gState.full ? TellPelorixEmptyTrash(false) : noErr;
    return OpenTrash();
}

bool BeyondSlop(Point where) {
    return std::abs(where.h - gState.pressAt.h) >= kDragSlop ||
           std::abs(where.v - gState.pressAt.v) >= kDragSlop;
}

void MouseDown(const PXWindowInput& input) {
    const bool contextual = input.button == kSecondaryButton ||
                            (input.modifiers & controlKey && !(input.modifiers & cmdKey));
    StopHoldTimer();
    if (contextual) {
        gState.pressed = false;
        EndClick(DoContextualMenu());
        return;
    }
    SetSelected(true);
    gState.pressed = gState.inside = true;
    gState.dragging = false;
    gState.clickCount = input.clickCount;
    gState.pressAt = input.where;
    gState.pressModifiers = input.modifiers;
    const Rect window = WindowRect();
    gState.windowAtPress = {window.top, window.left};
    if (gSettings.holdForMenu)
        InstallEventLoopTimer(GetMainEventLoop(), gSettings.holdTicks / kTicksPerSecond, 0,
                              HoldTimerFired, nullptr, &gState.holdTimer);
}

void MouseMoved(const PXWindowInput& input) {
    if (!gState.pressed)
        return;
    if (!gState.dragging && !BeyondSlop(input.where))
        return;
    StopHoldTimer();
    if (gSettings.locked) {
        // Like a button: selected while the pointer is over the window.
        const Rect window = WindowRect();
        gState.inside = PtInRect(input.where, &window);
        SetSelected(gState.inside);
        return;
    }
    if (!gState.dragging && !gSettings.floating)
        SetWindowGroup(gState.window, GetWindowGroupOfClass(kUtilityWindowClass));
    gState.dragging = true;
    MoveWindow(gState.window, SInt16(gState.windowAtPress.h + input.where.h - gState.pressAt.h),
               SInt16(gState.windowAtPress.v + input.where.v - gState.pressAt.v), false);
}

void MouseUp() {
    StopHoldTimer();
    if (!gState.pressed) {
        SetSelected(false);
        return;
    }
    gState.pressed = false;
    OSStatus err = noErr;
    if (gState.dragging) {
        gState.dragging = false;
        ApplyLevel();
        err = SaveTrashWindowPosition();
        RepositionTrashWindow();
    } else if (gState.inside) {
        err = ClickAction();
    }
    EndClick(err);
}

void WindowInput(WindowRef window, const PXWindowInput& input) {
    if (window != gState.window)
        return;
    switch (input.kind) {
    case kPXInputMouseDown:
        MouseDown(input);
        break;
    case kPXInputMouseMoved:
        MouseMoved(input);
        break;
    case kPXInputMouseUp:
        MouseUp();
        break;
    default:
        break;
    }
}

// ---- Drops ----

// The dropped item itself: a link is trashed, never what it points to.
bool ResolveDropped(const std::string& path, FSRef* item) {
    return FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(path.c_str()),
                                    kFSPathMakeRefDoNotFollowLeafSymlink, item, nullptr) == noErr;
}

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

// ---- The window ----

OSStatus TrashEventHandler(EventHandlerCallRef, EventRef event, void*) {
    if (GetEventKind(event) == kEventWindowDrawContent) {
        DrawTrashWindow();
        return noErr;
    }
    return noErr; // constrain: the window keeps its place when screens change
}

// The icons the dock may give in place of the system's.
struct IconSetting {
    OSType code;
    OSType systemKind;
    IconRef* icon;
};
const IconSetting kIcons[] = {
    {FourCC("pETI"), FourCC("trsh"), &gState.emptyIcon},
    {FourCC("pFTI"), FourCC("ftrh"), &gState.fullIcon},
    {FourCC("pEJI"), FourCC("ejec"), &gState.ejectIcon},
};

// The system's icon of the setting's kind.
OSErr SystemIcon(const IconSetting& setting, IconRef* icon) {
    return GetIconRef(kOnSystemDisk, FourCC("macs"), setting.systemKind, icon);
}

OSStatus CreateTrashWindow() {
    if (gState.window)
        return noErr;
    WindowDefSpec def = {kWindowDefProcPtr, companion::WholeWindowDefProc, nullptr};
    Rect bounds = {0, 0, kDefaultWindowSize, kDefaultWindowSize};
    OSStatus err = CreateCustomWindow(&def, kUtilityWindowClass,
                                      kWindowNoShadowAttribute | kWindowStandardHandlerAttribute,
                                      &bounds, &gState.window);
    if (err != noErr)
        return err;
    PXDropHandlers drops = {TrackDrop, LeaveDrop, ReceiveDrop, nullptr, true};
    PXInstallDropTarget(gState.window, &drops);
    for (const IconSetting& setting : kIcons)
        if (err == noErr && !*setting.icon)
            err = SystemIcon(setting, setting.icon);
    if (err != noErr)
        return err;
    CalculateTextSizes();
    static const EventTypeSpec kEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                            {kEventClassWindow, kEventWindowConstrain}};
    InstallWindowEventHandler(gState.window, TrashEventHandler, 2, kEvents, nullptr, nullptr);
    RepositionTrashWindow();
    if (!gSettings.everDisplayed) {
        SaveTrashWindowPosition();
        gSettings.everDisplayed = true;
    }
    ApplyLevel();
    ShowWindow(gState.window);
    DrawTrashWindow();
    return noErr;
}

// ---- Reading the dock's settings ----

// Icon-family bytes, or none for the system icon; bytes that make no icon
// change nothing.
bool ReadIcon(const AppleEvent* event, AEKeyword key, const IconSetting& setting) {
    AEDesc desc = {typeNull, nullptr};
    if (AEGetParamDesc(event, key, typeWildCard, &desc) != noErr)
        return false;
    std::vector<char> bytes(size_t(AEGetDescDataSize(&desc)));
    OSErr err = bytes.empty() ? noErr : AEGetDescData(&desc, bytes.data(), Size(bytes.size()));
    AEDisposeDesc(&desc);
    IconRef made = nullptr;
    if (err == noErr)
        err = bytes.empty() ? SystemIcon(setting, &made)
                            : GetIconRefFromIconFamilyPtr(bytes.data(), Size(bytes.size()), &made);
    if (err != noErr || !made)
        return false;
    if (*setting.icon)
        ReleaseIconRef(*setting.icon);
    *setting.icon = made;
    return true;
}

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
        if (name)
            gSettings.name.reset(name);
        return true;
    }
    return false;
}

void ReadState(const AppleEvent* event) {
    SInt32 count;
    if (AEGetParamLong(event, keyTrashCount, &count) == noErr)
        gState.count = count;
    AEGetParamBoolean(event, keyTrashFull, &gState.full);
}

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
    default:
        break;
    }
}

void ReadPlacement(const AppleEvent* event) {
    for (OSType code : {FourCC("pDOT"), FourCC("pDTO"), FourCC("pTRP")})
        ReadSetting(event, code, code);
}

} // namespace

TrashLayout ComputeTrashLayout(UInt8 iconSizeSetting, Boolean showName, UInt8 namePosition,
                               SInt16 nameHeight, SInt16 nameWidth) {
    TrashLayout l;
    l.iconSize = iconSizeSetting == 0                  ? kDefaultIconSize
                 : iconSizeSetting < kSmallestIconSize ? kSmallestIconSize
                                                       : iconSizeSetting;
    l.margin = SInt16(l.iconSize / 16 + 1);
    l.base = SInt16(l.iconSize + 2 * l.margin);
    l.height = l.width = l.base;
    if (!showName)
        return l;
    if (namePosition == 1 || namePosition == 3) {
        l.height = std::max(l.base, nameHeight);
        l.width = SInt16(l.base + nameWidth + 1);
    } else {
        l.height = SInt16(l.base + nameHeight + 2);
        l.width = std::max(l.base, nameWidth);
    }
    return l;
}

Point CornerPlacement(UInt8 offsetType, Point offset, const Rect& screen, SInt16 height,
                      SInt16 width) {
    const bool bottom = offsetType == 3 || offsetType == 4;
    const bool right = offsetType == 2 || offsetType == 4;
    Point p;
    p.v = SInt16(bottom ? screen.bottom + offset.v - height : screen.top + offset.v);
    p.h = SInt16((right ? screen.right : screen.left) + offset.h - width / 2);
    return p;
}

void SavedPlacement(const Rect& window, const Rect& screen, UInt8* offsetType, Point* offset) {
    const SInt16 leftGap = SInt16(window.left - screen.left);
    const SInt16 rightGap = SInt16(window.right - screen.right);
    const SInt16 topGap = SInt16(window.top - screen.top);
    const SInt16 bottomGap = SInt16(window.bottom - screen.bottom);
    const SInt16 halfWidth = SInt16((window.right - window.left) / 2);
    const bool right = std::abs(leftGap) >= std::abs(rightGap);
    const bool bottom = std::abs(topGap) >= std::abs(bottomGap);
    offset->h = SInt16(right ? rightGap - halfWidth : leftGap + halfWidth);
    offset->v = bottom ? bottomGap : topGap;
    *offsetType = UInt8(bottom ? (right ? 4 : 3) : (right ? 2 : 1));
}

TrashMenuSides TrashContextualMenuSides(const Rect& window, const Rect& screen) {
    return {window.left >= screen.left + (screen.right - screen.left) / 2,
            window.top >= screen.top + (screen.bottom - screen.top) / 2};
}

Rect TrashContextualMenuRect(const Rect& window, SInt16 menuWidth, SInt16 menuHeight) {
    Rect screen = window;
    GetDominantScreenRect(&window, &screen, true);
    const TrashMenuSides sides = TrashContextualMenuSides(window, screen);
    const SInt16 left = sides.rightAligned ? SInt16(window.right - menuWidth) : window.left;
    const SInt16 top = sides.above ? SInt16(window.top - menuHeight) : window.bottom;
    Rect menu;
    SetRect(&menu, left, top, SInt16(left + menuWidth), SInt16(top + menuHeight));
    FixMenuRectForAppleDock(&menu);
    return menu;
}

MenuRef SetupEmptyDiskTrashMenu(const std::vector<VolumeTrash>& volumes, Boolean drawIcons) {
    return NewVolumeTrashMenu(volumes, drawIcons, true);
}

MenuRef BuildTrashMenu(const TrashMenuState& state, MenuRef volumeMenu) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(kTrashMenuID, 0, &menu) != noErr)
        return nullptr;
    if (state.full) {
        AppendEmptyItems(menu, state);
        if (state.separateVolumes && volumeMenu && CountMenuItems(volumeMenu) > 1) {
            AppendItem(menu, kStrEmptyVolumeTrash, 0, 0);
            SetMenuItemHierarchicalMenu(menu, CountMenuItems(menu), volumeMenu);
        }
        CFRef<CFStringRef> line(CopyTrashCountText(state.count));
        if (line)
            AppendMenuItemTextWithCFString(
                menu, line, kMenuItemAttrIgnoreMeta | kMenuItemAttrDisabled, 0, nullptr);
    }
    if (CountMenuItems(menu) > 0)
        AppendSeparator(menu);
    AppendItem(menu, kStrOpen, kCmdOpen, 0);
    if (!state.classroom) {
        AppendSeparator(menu);
        AppendItem(menu, kStrPreferences, kCmdPreferences, 0);
    }
    return menu;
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
        AEDisposeDesc(&desc);
        if (read && ReadSetting(event, keyTrashValue, code))
            ReactToPreference(code);
        return noErr;
    }
    case kTrashState:
        ReadState(event);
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

OSStatus Initialize() {
    OSStatus err = companion::ConnectToPelorix(QuitApplicationEventLoop);
    if (err != noErr)
        return err;
    // Texts and icons come from the dock's bundle.
    FSRef pelorix;
    UInt8 path[4096];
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
    if (err == noErr)
        err = SetWindowGroupLevel(gState.desktopGroup,
                                  CGWindowLevelForKey(kCGDesktopIconWindowLevelKey) + 7);
    PXSetWindowInputProc(WindowInput);
    return err;
}

int Main() {
    if (Initialize() == noErr)
        RunApplicationEventLoop();
    return 0;
}

} // namespace trash
