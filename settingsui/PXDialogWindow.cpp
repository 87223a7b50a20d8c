/*
 * Keeps a list of the open dialog windows, the last activated first, and carries each from
 * creation to its own deletion. The constructor enters a window in gOpen; Open then builds, fills,
 * places and shows the dialog, whose callbacks find the object again through the context pointer.
 * Close keeps the place, records the closing and deletes the object, and the destructor takes it
 * off the list and disposes of the dialog. Menu bar commands look up the active window in the same
 * list and go to its virtual methods. The free functions for sounds, zooming and screen areas work
 * without that list.
 */
#include "settingsui/PXDialogWindow.h"

#include "app/PXMenuBar.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Windows.h"
#include "platform/ui/ZoomRects.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#include <algorithm>

namespace {

// The open windows, the one last made active first.
std::vector<TDialogWindow*> gOpen;

constexpr SInt16 kCloseText = 55;         // of string list 128
constexpr SInt16 kCommandKeyLetters = 28; // of string list 128
// Counted from 0, so the string needs at least seven letters before Close gets a key.
constexpr CFIndex kCloseKeyLetter = 6;    // its letter for Close

void MoveToFront(TDialogWindow* window) {
    auto found = std::find(gOpen.begin(), gOpen.end(), window);
    // The rotation puts the found window first and keeps the order of the others: A B C with C
    // activated becomes C A B.
    if (found != gOpen.end())
        std::rotate(gOpen.begin(), found, found + 1);
}

// The menu's Close item takes its command key while one of these windows
// asks, unless the user switched command keys off.
void GiveCloseItemItsKey() {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    CFRef<CFStringRef> letters(CopyIndStringAsCFString(128, kCommandKeyLetters));
    if (CommandKeysDisabled() || !FindMenuCommand(cmd_Close, &menu, &item) || !letters ||
        CFStringGetLength(letters) <= kCloseKeyLetter)
        return;
    SetItemCmd(menu, item, CFStringGetCharacterAtIndex(letters, kCloseKeyLetter));
}

} // namespace

void PlayProgramWindowSound(ThemeSoundKind kind) {
    if (gPrefs.UseSounds == kThemeSounds)
        PlayThemeSound(kind);
}

void ZoomProgramWindow(WindowRef window, const Rect& origin, Boolean opening) {
    constexpr SInt16 kZoomSteps = 10;
    Rect frame;
    if (gPrefs.DontUseZoomRects || GetWindowBounds(window, kWindowStructureRgn, &frame) != noErr)
        return;
    if (opening)
        ZoomRects(&origin, &frame, kZoomSteps, kZoomAccelerate);
    else
        ZoomRects(&frame, &origin, kZoomSteps, kZoomDecelerate);
}

Boolean GetSlotIconOnScreen(DockHandle dock, SlotPosition position, Rect* icon) {
    LWindow* dockWindow = dock && *dock ? (*dock)->window : nullptr;
    Rect content{};
    if (!dockWindow ||
        GetWindowBounds(dockWindow->GetMacWindow(), kWindowContentRgn, &content) != noErr ||
        GetSlotIconRect(dock, position, icon) != noErr)
        return false;
    // The icon is relative to the window's content: at left 10 in content that starts at 300 it
    // lies at 310 on the screen.
    OffsetRect(icon, content.left, content.top);
    return true;
}

Boolean IsOnSomeScreen(Point topLeft) {
    for (int i = 0; i < PXGetScreenCount(); ++i) {
        const Rect screen = PXGetScreenBounds(i);
        // PtInRect leaves out the right and bottom edges: on a screen from 0 to 1024, h 1023 is
        // inside and 1024 is not.
        if (PtInRect(topLeft, &screen))
            return true;
    }
    return false;
}

TDialogWindow::TDialogWindow(OSType scriptClass, OSType kind, Point* position)
    : mScriptClass(scriptClass), mKind(kind), mPosition(position) {
    // The window is listed before Open has made its dialog, so searches can meet an entry whose
    // mDialog is still null.
    gOpen.push_back(this);
}

TDialogWindow::~TDialogWindow() {
    gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), this), gOpen.end());
    if (mDialog)
        DisposeDialog(mDialog);
}

void TDialogWindow::PlaceAtKeptPosition() {
    // A place of exactly 0,0 counts as none kept; 0,40 is used if it lies on a screen.
    if (mPosition && (mPosition->h != 0 || mPosition->v != 0) && IsOnSomeScreen(*mPosition))
        PXMoveDialog(mDialog, *mPosition);
    else
        PXPositionDialogAsAlert(mDialog, nullptr);
}

OSStatus TDialogWindow::Open(SInt16 dialogID) {
    mDialog = GetNewDialog(dialogID, nullptr, nullptr);
    if (!mDialog) {
        // The object must come from new, and the caller must not touch it after this error.
        delete this;
        return memFullErr;
    }
    FillDialog();
    ComeToFrontForAlert();
    PlaceAtKeptPosition();
    PlayProgramWindowSound(FourCC("wopn"));
    // A recording that fails is told; the window is open either way.
    ReportError(RecordWindowOpened(mScriptClass), "PXDialogWindow", __LINE__);
    // Last: under a test responder the responder may close the window here.
    const PXModelessDialogProcs procs = {ItemHitProc, ActivatedProc, this};
    return PXShowModelessDialog(mDialog, &procs);
}

void TDialogWindow::Select() {
    // Asked before selecting, because afterwards the dialog would be active and no selection would
    // be recorded.
    if (!PXDialogIsActive(mDialog)) {
        PXWindowScriptRole role;
        role.windowClass = mScriptClass;
        ReportError(RecordWindowSelected(role), "PXDialogWindow", __LINE__);
    }
    MoveToFront(this);
    PXSelectDialog(mDialog);
}

void TDialogWindow::Close() {
    Point topLeft;
    // Read while the dialog still exists; if the read fails, the place kept earlier stays.
    if (mPosition && PXGetDialogPosition(mDialog, &topLeft))
        *mPosition = topLeft; // kept for the next opening, without undo
    PlayProgramWindowSound(FourCC("wcls"));
    ReportError(RecordWindowClosed(mScriptClass), "PXDialogWindow", __LINE__);
    // No member may be used after this, which is why ObeyCommand returns a constant after calling
    // Close.
    delete this;
}

Boolean TDialogWindow::ObeyCommand(CommandT command) {
    if (command != cmd_Close)
        return false;
    Close();
    return true;
}

Boolean TDialogWindow::FindCommandStatus(CommandT command, PXCommandStatus* status) {
    if (command != cmd_Close)
        return false;
    SetCloseCommandStatus(status);
    return true;
}

void SetCloseCommandStatus(PXCommandStatus* status) {
    status->enabled = true;
    status->name.reset(CopyIndStringAsCFString(128, kCloseText));
    // Asking for the status therefore also changes the menu item itself.
    GiveCloseItemItsKey();
}

Boolean TDialogWindow::IsOnScreen() const {
    Rect bounds;
    return PXGetDialogBounds(mDialog, &bounds) && IsRectOnScreen(&bounds);
}

Boolean GetMainScreenArea(Rect* area) {
    GDHandle main = GetMainDevice();
    if (!main)
        return false;
    // The fallback is the whole screen, including the part under the menu bar.
    if (GetAvailableWindowPositioningBounds(main, area) != noErr)
        *area = (*main)->gdRect;
    return true;
}

void TDialogWindow::PlaceAtAlertPosition() {
    Rect area;
    if (GetMainScreenArea(&area))
        PXPositionDialogAsAlertIn(mDialog, &area);
}

TDialogWindow* TDialogWindow::FindByDialog(DialogRef dialog) {
    // The null test keeps a null argument from matching a window that has no dialog yet.
    for (TDialogWindow* window : gOpen)
        if (dialog && window->mDialog == dialog)
            return window;
    return nullptr;
}

TDialogWindow* TDialogWindow::Find(OSType scriptClass) {
    for (TDialogWindow* window : gOpen)
        if (window->mScriptClass == scriptClass)
            return window;
    return nullptr;
}

TDialogWindow* TDialogWindow::GetActive() {
    for (TDialogWindow* window : gOpen)
        if (PXDialogIsActive(window->mDialog))
            return window;
    return nullptr;
}

const std::vector<TDialogWindow*>& TDialogWindow::GetOpenWindows() {
    // This is the live list: closing a window changes it, so a caller that closes windows in a
    // loop needs a copy.
    return gOpen;
}

void TDialogWindow::ItemHitProc(DialogRef, DialogItemIndex item, void* context) {
    // The item may close the window and delete the object, so nothing follows this call.
    static_cast<TDialogWindow*>(context)->ItemHit(item);
}

void TDialogWindow::ActivatedProc(DialogRef, Boolean active, void* context) {
    auto* window = static_cast<TDialogWindow*>(context);
    // Losing activation changes nothing; a window stays first until another is activated.
    if (active)
        MoveToFront(window);
}

Boolean ObeyDialogWindowCommand(CommandT command) {
    TDialogWindow* window = TDialogWindow::GetActive();
    return window && window->ObeyCommand(command);
}

Boolean FindDialogWindowCommandStatus(CommandT command, PXCommandStatus* status) {
    TDialogWindow* window = TDialogWindow::GetActive();
    return window && window->FindCommandStatus(command, status);
}
