/*
 * Runs the single preferences window on top of the general settings window, with a toolbar for its
 * pages and no dock behind it. A toolbar click stores the page as a preference; the change returns
 * through PropertyChanged, which switches the page and the title. Other changes are broadcast to
 * the panels. The window tells its own placing from a user's drag, so that only the drag reaches
 * the stored position. OpenPrefsWindowFromLayout registers the panels, makes the window and opens
 * it, and AttemptClose deletes it.
 */
#include "settingsui/PXPrefsWindow.h"

#include "app/DockApp.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXPrefsPanels.h"
#include "windows/PelorixCustomWindow.h"

#include <algorithm>

#define REPORT(err) ReportError((err), "PrefsWindow", __LINE__)

namespace {

constexpr ResIDT kPrefsWindowLayout = 131;
constexpr SInt16 kPageNames = 140; // string list: the pages' names
constexpr SInt16 kDebugTitle = 18; // of string list 128
constexpr OSType kPaneCode = FourCC("pPAN");
constexpr OSType kScriptClass = FourCC("cPRF");

// The pages' icons, in page order; the trash page shows the desktop's own
// trash icon.
const char* const kPageIcons[kPrefsPageCount] = {
    "General.icns", "Appearance.icns", "Dock.icns", "Items.icns",  "Colours.icns", "Textures.icns",
    "Sound.icns",   "HotKey.icns",     nullptr,     "Update.icns", "Advanced.icns"};
constexpr const char* kTrashIconName = "user-trash";

// Set by the constructor and cleared by the destructor; it owns nothing, as the window deletes
// itself on closing.
TPrefsWindow* gPrefsWindow = nullptr;

} // namespace

TPrefsWindow::TPrefsWindow(const PXLayoutObject& object) : TSettingsWindow(object) {
    gPrefsWindow = this;
}

TPrefsWindow::~TPrefsWindow() {
    // Cleared only when it still points here, so the end of one window cannot wipe out the entry
    // of one constructed after it.
    if (gPrefsWindow == this)
        gPrefsWindow = nullptr;
}

TPrefsWindow* TPrefsWindow::Get() {
    return gPrefsWindow;
}

void TPrefsWindow::FinishCreateSelf() {
    // The items must exist before SelectPanel sets the toolbar's value to the stored page. The
    // inherited FinishCreateSelf is not called, since its title and lock controls belong to a
    // dock.
    BuildToolbar();
    SelectPanel();
    // Option, command and control held while the window is made turn the
    // debug mode over.
    if (gOptionKeyDown && gCommandKeyDown && gControlKeyDown)
        SetDebugMode(!gDebugMode);
    // Comes after the possible change of debug mode, because the title depends on that mode.
    UpdatePrefsTitle();
    SetWindowScriptRole(GetMacWindow(), GetScriptRole());
    SetWindowModified(GetMacWindow(), false);
}

void TPrefsWindow::BuildToolbar() {
    auto* toolbar = dynamic_cast<TToolbarControl*>(FindPaneByID(msg_PanelButton));
    if (!toolbar)
        return;
    // Emptied first, so that building the toolbar again does not double its buttons.
    toolbar->RemoveAllItems();
    for (SInt16 page = 1; page <= kPrefsPageCount; ++page) {
        CFRef<CFStringRef> name(CopyIndStringAsCFString(kPageNames, page));
        if (!name)
            continue;
        // Pages count from 1 and the icon table from 0: page 9 reads entry 8, which is null, and
        // so takes the system's trash icon.
        if (kPageIcons[page - 1])
            toolbar->AddItemWithIconFile(name, kPageIcons[page - 1]);
        else
            toolbar->AddItemWithSystemIcon(name, kTrashIconName);
    }
}

void TPrefsWindow::UpdatePrefsTitle() {
    CFRef<CFStringRef> title(gDebugMode
                                 ? CopyIndStringAsCFString(128, kDebugTitle)
                                 : CopyIndStringAsCFString(kPageNames, SInt16(GetStoredPane())));
    if (title)
        SetCFDescriptor(title);
}

void TPrefsWindow::PropertyChanged(OSType code) {
    // The themes code goes out as a broadcast without parameter instead of a property change, so
    // it must return before the inherited method sees it.
    if (code == msg_PrefsThemesChanged) {
        ThemesChanged();
        return;
    }
    // For the page code this switches the panel, so the title set below already belongs to the new
    // page.
    TSettingsWindow::PropertyChanged(code);
    // A changed 'pSUP' reschedules the version check, which tells the
    // window itself ('SUpH').
    if (code == kPaneCode)
        UpdatePrefsTitle();
}

void TPrefsWindow::ColoursChanged() {
    // No parameter goes along, here and in the three methods below; a panel recognises the
    // window's broadcasts by exactly that.
    BroadcastMessage(msg_PrefsColoursChanged);
}

void TPrefsWindow::TexturesChanged() {
    BroadcastMessage(msg_PrefsTexturesChanged);
}

void TPrefsWindow::ThemesChanged() {
    BroadcastMessage(msg_PrefsThemesChanged);
}

void TPrefsWindow::VersionCheckStatusChanged() {
    BroadcastMessage(msg_PrefsVersionCheckChanged);
}

// The toolbar turns the page through the preference (no undo), which
// shows the page and retitles the window.
void TPrefsWindow::ListenToMessage(MessageT message, void* ioParam) {
    // The value is the number of the page clicked. Nothing else is handled: with no neighbours and
    // no dock, stepping and locking have no meaning here.
    if (message == msg_PanelButton && ioParam)
        REPORT(StorePane(*static_cast<SInt32*>(ioParam)));
}

TSettingsWindow* TPrefsWindow::GetBackPointer() const {
    return gPrefsWindow;
}

SInt32 TPrefsWindow::GetStoredPane() const {
    // A value outside 1 to 11 falls back to the first page, so 0 and 12 both give 1 while 11
    // stays. Callers can use the result as a page index without a check.
    return gPrefsPane >= 1 && gPrefsPane <= kPrefsPageCount ? SInt32(gPrefsPane)
                                                            : SInt32(kPrefsGeneralPage);
}

OSStatus TPrefsWindow::StorePane(SInt32 pane) {
    return SetLongPref(kPaneCode, pane, true);
}

Point TPrefsWindow::GetStoredPosition() const {
    return gPrefs.PrefsWindowPosition;
}

void TPrefsWindow::StorePosition(Point topLeft) {
    gPrefs.PrefsWindowPosition = topLeft; // no setter: no record, no undo
}

OSStatus TPrefsWindow::RecordOpening() const {
    return RecordWindowOpened(kScriptClass);
}

OSStatus TPrefsWindow::RecordClosing() const {
    return RecordWindowClosed(kScriptClass);
}

PXWindowScriptRole TPrefsWindow::GetScriptRole() const {
    PXWindowScriptRole role;
    role.windowClass = kScriptClass;
    return role;
}

// The window manager's own report of a place the program gave the window
// is no move of the user's.
void TPrefsWindow::KeepPlace() {
    // The cached bounds are refreshed first, otherwise the comparison below would use the place
    // before the move.
    ResyncGlobalBounds();
    const Point topLeft = GetGlobalTopLeft();
    // The flag covers reports that arrive while the program moves the window, mPlacedAt those that
    // arrive later. Placed at 100, 80, a late report of 100, 80 stores nothing, while a drag to
    // 140, 80 is stored.
    if (!mPlacing && IsVisible() && (topLeft.h != mPlacedAt.h || topLeft.v != mPlacedAt.v))
        StorePosition(topLeft);
}

// Centred across the main screen, a third of the free height down.
void TPrefsWindow::PlaceAtAlertPosition(Boolean keep) {
    Rect area, content;
    mPlacing = true;
    if (GetMainScreenArea(&area) &&
        GetWindowBounds(GetMacWindow(), kWindowContentRgn, &content) == noErr) {
        const int width = content.right - content.left, height = content.bottom - content.top;
        // With an area from 0 to 1600 across and 40 to 940 down, a window of 600 by 600 gets left
        // 500 and top 40 + 300 / 3 = 140. The max keeps a window taller than the area from
        // starting above its top.
        MoveWindowTo(SInt16(area.left + (area.right - area.left - width) / 2),
                     SInt16(area.top + std::max(0, area.bottom - area.top - height) / 3));
    } else {
        PXPlaceAtAlertPosition(this);
    }
    ResyncGlobalBounds();
    // Read back from the window instead of taken from the sums above, so the later comparison uses
    // the place it really got.
    mPlacedAt = GetGlobalTopLeft();
    mPlacing = false;
    if (keep)
        StorePosition(mPlacedAt);
}

void TPrefsWindow::PlaceOnScreenIfOff() {
    // A hidden window is left alone.
    if (IsVisible() && !IsWindowOnScreen(GetMacWindow()))
        PlaceAtAlertPosition(false);
}

void TPrefsWindow::Open() {
    const Point stored = GetStoredPosition();
    // The size has to be final before placing, as the alert position is worked out from the
    // window's bounds.
    FitToContent();
    mPlacing = true;
    // A position of 0, 0 stands for "none kept". One that lies on no screen, as after a display
    // was removed, is not used either.
    if ((stored.h != 0 || stored.v != 0) && IsOnSomeScreen(stored)) {
        MoveWindowTo(stored.h, stored.v);
        mPlacedAt = stored;
    } else {
        PlaceAtAlertPosition(false);
        // PlaceAtAlertPosition cleared the flag on its way out; it is needed again until the
        // window has been shown and selected.
        mPlacing = true;
    }
    PlayProgramWindowSound(FourCC("wopn"));
    Show();
    // Calls the base directly, past the settings window's Select, which could record a selection
    // besides the opening.
    LWindow::Select();
    mPlacing = false;
    REPORT(RecordOpening());
}

void TPrefsWindow::AttemptClose() {
    Hide();
    PlayProgramWindowSound(FourCC("wcls"));
    // Recorded while the object still exists. Nothing may touch the window after the delete that
    // follows.
    REPORT(RecordClosing());
    delete this;
}

TPrefsWindow* OpenPrefsWindowFromLayout(ResIDT layoutID) {
    // An open window is brought forward whatever layout was asked for; layoutID counts only when a
    // window is made.
    if (TPrefsWindow* open = TPrefsWindow::Get()) {
        open->Show();
        open->Select();
        return open;
    }
    RegisterPreferencePanels();
    // The empty object leaves the window without a dock, which turns off the dock-related steps it
    // inherits.
    TPrefsWindow* window = MakeSettingsWindowOf<TPrefsWindow>(PXEditedObject(), layoutID);
    if (window)
        window->Open();
    return window;
}

TPrefsWindow* OpenPrefsWindow() {
    return OpenPrefsWindowFromLayout(kPrefsWindowLayout);
}

Boolean IsPrefsWindow(WindowRef window) {
    // The null check on the argument comes first, so a null window never passes for the
    // preferences window.
    return window && gPrefsWindow && gPrefsWindow->GetMacWindow() == window;
}
