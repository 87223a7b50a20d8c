/*
 * Runs a family of windows that each edit one stored list, some with a switch as well. A table row
 * supplies what sets a window apart, TListWindow does the shared work, and its two subclasses
 * convert between the stored array and their kind of list. Stored values reach the panes through
 * RefreshPref, when a window is made and when TellListWindowsPrefChanged passes on a code. Edits
 * come back as messages carrying the same codes and go to the preference setters. The public
 * functions find open windows through gOpenLists, and ShowListWindowOfClass registers the window
 * classes before it makes a window from a layout.
 */
#include "settingsui/PXListWindows.h"

#include "app/DockApp.h"
#include "autodocks/PXAppListDataBrowser.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXItemListDataBrowsers.h"
#include "windows/PelorixCustomWindow.h"

#include <algorithm>
#include <vector>

namespace {

constexpr PaneIDT kAddButton = FourCC("Add ");
constexpr PaneIDT kRemoveButton = FourCC("Remo");
constexpr CommandT kClearListCommand = 15;
constexpr UniChar kDeleteKey = 8;
constexpr UniChar kReturnKey = 13;
constexpr UniChar kEnterKey = 3;
constexpr SInt16 kListWidth = 538;
constexpr SInt16 kAppListHeight = 295;
constexpr SInt16 kPermanentItemsHeight = 266;
constexpr SInt16 kChooseApplicationToLeaveOut = 247; // of string list 128
constexpr SInt16 kChooseApplicationToShow = 248;
constexpr SInt16 kChooseApplicationOfWindows = 254;
constexpr SInt16 kChooseItemToKeep = 257;

// What tells one list window from another.
struct ListWindowKind {
    ClassIDT classID;
    OSType scriptClass;
    ResIDT layoutID;
    // One code does three jobs: it names the stored preference, it is the pane ID by which GetList
    // finds the list, and it is the message that makes ListenToMessage store an edit. The switch
    // code is used in the same three ways.
    OSType listCode;
    OSType switchCode; // 0: the window has no switch
    // Points into gPrefs, so KeepPlace changes the preference itself. A position of 0, 0 means
    // that none is kept.
    Point* position;
    Point* size; // v height, h width; both 0 or less: none kept
    SInt16 height;
    SInt16 chooseMessage;
};

// Each window class registered below needs a row here with its class ID, because the TListWindow
// constructor takes its row without a null check. The script class must be unique too, since the
// lookups stop at the first match.
const ListWindowKind kListWindowKinds[] = {
    {FourCC("Excl"), FourCC("cXCL"), 230, FourCC("pPDX"), FourCC("pDSP"),
     &gPrefs.ExclusionListWindowPosition, &gPrefs.ExclusionListWindowSize, kAppListHeight,
     kChooseApplicationToLeaveOut},
    {FourCC("Hide"), FourCC("cHID"), 231, FourCC("pDHL"), FourCC("pDHP"),
     &gPrefs.HideListWindowPosition, &gPrefs.HideListWindowSize, kAppListHeight,
     kChooseApplicationToShow},
    {FourCC("WExc"), FourCC("cWXL"), 232, FourCC("pWPD"), FourCC("pWDX"),
     &gPrefs.WindowExclusionListWindowPosition, &gPrefs.WindowExclusionListWindowSize,
     kAppListHeight, kChooseApplicationOfWindows},
    {FourCC("HidO"), FourCC("cHOD"), 233, FourCC("pDHO"), FourCC("pDHW"),
     &gPrefs.HideOthersListWindowPosition, &gPrefs.HideOthersListWindowSize, kAppListHeight,
     kChooseApplicationToShow},
    {FourCC("PPer"), FourCC("cPPW"), 234, FourCC("pPPR"), 0,
     &gPrefs.ProcessDockPermanentItemsWindowPosition, &gPrefs.ProcessDockPermanentItemsWindowSize,
     kPermanentItemsHeight, kChooseItemToKeep},
    {FourCC("VPer"), FourCC("cVPW"), 235, FourCC("pVPR"), 0,
     &gPrefs.VolumeDockPermanentItemsWindowPosition, &gPrefs.VolumeDockPermanentItemsWindowSize,
     kPermanentItemsHeight, kChooseItemToKeep},
    {FourCC("WPer"), FourCC("cWPW"), 236, FourCC("pWPR"), 0,
     &gPrefs.WindowDockPermanentItemsWindowPosition, &gPrefs.WindowDockPermanentItemsWindowSize,
     kPermanentItemsHeight, kChooseItemToKeep},
};

const ListWindowKind* KindOfScriptClass(OSType scriptClass) {
    for (const ListWindowKind& kind : kListWindowKinds)
        if (kind.scriptClass == scriptClass)
            return &kind;
    return nullptr;
}

const ListWindowKind* KindOfWindowClass(ClassIDT classID) {
    for (const ListWindowKind& kind : kListWindowKinds)
        if (kind.classID == classID)
            return &kind;
    return nullptr;
}

// Applications only, unless the user holds Option.
bool IsApplicationFile(const FSRef* item) {
    LSItemInfoRecord info{};
    // An item that Launch Services cannot describe is treated as no application.
    return LSCopyItemInfoForRef(item, kLSRequestAllFlags, &info) == noErr &&
           (info.flags & kLSItemInfoIsApplication);
}

class TListWindow;
// Windows enter in the constructor and leave in the destructor. The list does not own them.
std::vector<TListWindow*> gOpenLists;

// ---- The window ------------------------------------------------------------

class TListWindow : public LLayoutWindow {
public:
    // mKind refers to the table row itself, which outlives the window, so it can be kept as a
    // reference.
    explicit TListWindow(const PXLayoutObject& object)
        : LLayoutWindow(object), mKind(*KindOfWindowClass(object.classID)) {
        gOpenLists.push_back(this);
        PXWindowScriptRole role;
        role.windowClass = mKind.scriptClass;
        ReportError(SetWindowScriptRole(GetMacWindow(), role), "PXListWindows", __LINE__);
    }
    ~TListWindow() override {
        gOpenLists.erase(std::remove(gOpenLists.begin(), gOpenLists.end(), this), gOpenLists.end());
    }

    const ListWindowKind& GetKind() const { return mKind; }
    void OpenOnScreen();
    void Show() override;
    void Select() override;
    void AttemptClose() override;
    void ResetSize() { ResizeWindowTo(kListWidth, mKind.height); }
    // The standard size at the alert position.
    void ResetPlace() {
        // The size is set first, so that the window is placed with the size it will have.
        ResetSize();
        PXPlaceAtAlertPosition(this);
    }
    // The list or switch of code shows its stored value; other codes are
    // ignored.
    void RefreshPref(OSType code);
    void ListenToMessage(MessageT message, void* ioParam) override;
    Boolean HandleUnicodeForKey(const PXWindowInput& key) override;
    Boolean ObeyMenuCommand(CommandT command);
    Boolean FindMenuCommandStatus(CommandT command, PXCommandStatus* status);

protected:
    // The stored values are filled in here and not in the constructor, because RefreshPref looks
    // up panes by ID and calls ShowStoredList, which is pure virtual until the subclass has been
    // constructed.
    void FinishCreateSelf() override {
        // A list of codes cannot name 'Add ' (it ends in a blank).
        if (auto* add = dynamic_cast<LControl*>(FindPaneByID(kAddButton)))
            add->AddListener(this);
        if (mKind.switchCode)
            RefreshPref(mKind.switchCode);
        RefreshPref(mKind.listCode);
        // The list is the window's body: no frame of its own.
        if (TSettingsListDataBrowser* list = GetList())
            list->SetIncludesFrameAndFocus(false);
    }
    TSettingsListDataBrowser* GetList() const {
        // The result is null when the pane is absent or of another class, and callers have to
        // allow for that. The const_cast is there because the lookup is made from a const method.
        return dynamic_cast<TSettingsListDataBrowser*>(
            const_cast<TListWindow*>(this)->FindPaneByID(PaneIDT(mKind.listCode)));
    }
    // The list shows the stored one.
    virtual void ShowStoredList(CFArrayRef stored) = 0;
    // A new copy of what the list shows, in its order.
    virtual CFMutableArrayRef CopyShownList() const = 0;
    // Adds the chosen file to the list (which then tells its value message).
    virtual void AddChosen(const FSRef& chosen) = 0;
    virtual Boolean ChoosesApplications() const = 0;

private:
    // Where the user leaves the window, its place and size are kept for
    // the next opening.
    void KeepPlace() {
        // The user may have dragged or resized the window, so its bounds are brought up to date
        // before they are read.
        ResyncGlobalBounds();
        Rect bounds;
        // The size is stored as height, then width: bounds with top 100, left 200, bottom 395 and
        // right 738 give v 295 and h 538.
        GetGlobalBounds(bounds);
        *mKind.position = GetGlobalTopLeft();
        *mKind.size = Point{SInt16(bounds.bottom - bounds.top), SInt16(bounds.right - bounds.left)};
    }
    void ApplyKeptSize();
    void StoreEditedList();
    void ChooseAndAdd();
    void ClickButton(PaneIDT button) {
        if (auto* pushButton = dynamic_cast<LPushButton*>(FindPaneByID(button)))
            pushButton->SimulateClick();
    }

    const ListWindowKind& mKind;
};

void TListWindow::ApplyKeptSize() {
    const Point kept = *mKind.size;
    if (kept.v <= 0 && kept.h <= 0) {
        ResetSize();
        return;
    }
    // The kept size, no larger than the screen the window goes to.
    const Point at = *mKind.position;
    // The limit comes from the screen that holds the kept position. Without a kept position, or
    // when no screen is found for it, screen 0 is used.
    Rect screen;
    if ((at.h == 0 && at.v == 0) || GetScreenRectForPoint(at, &screen) != noErr)
        screen = PXGetScreenBounds(0);
    // A kept width of 1600 on a screen 1440 wide becomes 1440, while a smaller one stays as it is.
    // The type is spelled out for std::min because the differences are int and the kept values
    // SInt16.
    ResizeWindowTo(std::min<SInt16>(kept.h, screen.right - screen.left),
                   std::min<SInt16>(kept.v, screen.bottom - screen.top));
}

void TListWindow::Show() {
    // At its own size, never at the size its panes ask for.
    ShowPanes();
    LWindow::Show();
}

void TListWindow::OpenOnScreen() {
    ApplyKeptSize();
    const Point at = *mKind.position;
    // One coordinate other than 0 is enough to count as a kept position, so a window left at h 0,
    // v 40 goes back there.
    if (at.h != 0 || at.v != 0)
        MoveWindowTo(at.h, at.v);
    // A kept position can lie on a screen that is no longer attached; the window then goes to the
    // alert position instead of opening out of sight.
    if ((at.h == 0 && at.v == 0) || !IsOnSomeScreen(at))
        PXPlaceAtAlertPosition(this);
    PlayProgramWindowSound(FourCC("wopn"));
    Show();
    // LWindow's method is called by name because this class's own Select may record a selection,
    // and this step is to be recorded only as an opening.
    LWindow::Select();
    ReportError(RecordWindowOpened(mKind.scriptClass), "PXListWindows", __LINE__);
}

void TListWindow::Select() {
    // A visible window that is already the front one of its class is selected without being
    // recorded.
    if (IsVisible() && IsWindowFrontOfItsClass(this)) {
        LWindow::Select();
        return;
    }
    ReportError(RecordWindowSelected(GetMacWindow()), "PXListWindows", __LINE__);
    LLayoutWindow::Select();
}

void TListWindow::AttemptClose() {
    // The place is read first, while the window is still showing and before anything of it is torn
    // down.
    KeepPlace();
    Hide();
    UpdatePendingWindows();
    PlayProgramWindowSound(FourCC("wcls"));
    ReportError(RecordWindowClosed(mKind.scriptClass), "PXListWindows", __LINE__);
    // The destructor also takes the window out of gOpenLists. Callers must not use their pointer
    // after AttemptClose.
    delete this;
}

void TListWindow::RefreshPref(OSType code) {
    // Windows without a switch have switchCode 0, so a code of 0 has to be kept from matching
    // them.
    if (code == mKind.switchCode && code != 0) {
        SetValueForPaneID(code, GetBoolPrefField(code) ? 1 : 0);
    } else if (code == mKind.listCode) {
        // The copy is released at the end of this block, after the list has been filled from it.
        CFRef<CFArrayRef> stored(CopyArrayPrefField(code));
        ShowStoredList(stored.get());
    }
}

// Each edit in the list replaces the stored list whole; the setter applies
// it to the dock, records it and makes it undoable.
void TListWindow::StoreEditedList() {
    CFRef<CFMutableArrayRef> shown(CopyShownList());
    // Without a copy the stored list stays as it was; going on would hand the setter a null array.
    if (!shown) {
        ReportError(memFullErr, "PXListWindows", __LINE__);
        return;
    }
    ReportError(SetAppListPref(mKind.listCode, shown.get(), false), "PXListWindows", __LINE__);
}

void TListWindow::ChooseAndAdd() {
    ComeToFrontForAlert();
    CFRef<CFStringRef> prompt(CopyIndStringAsCFString(128, mKind.chooseMessage));
    // The request holds only a pointer to this text, so the string must live until the dialog has
    // finished. A prompt that cannot be loaded leaves the message empty.
    const std::string message = prompt ? PXStringUTF8(prompt) : std::string();
    PXChooseRequest request;
    request.message = message.c_str();
    // The request keeps a pointer to this too, so it is declared outside the condition. If the
    // folder is not found, no start folder is set.
    FSRef applications;
    if (FSFindFolder(kLocalDomain, kApplicationsFolderType, false, &applications) == noErr)
        request.startFolder = &applications;
    // Holding Option lets any file be chosen.
    if (ChoosesApplications() && !gOptionKeyDown)
        request.filter = IsApplicationFile;
    // The permanent item lists take folders as well as files; the application lists do not.
    request.orFolder = !ChoosesApplications();
    FSRef chosen;
    // The chosen file is used only on noErr. Cancelling changes nothing and is not reported as an
    // error.
    const OSStatus err = RunFileDialog([&] { return PXRunChooseFileDialog(request, &chosen); });
    if (err == noErr)
        AddChosen(chosen);
    else if (err != userCanceledErr)
        ReportError(err, "PXListWindows", __LINE__);
}

void TListWindow::ListenToMessage(MessageT message, void* ioParam) {
    if (message == kAddButton) {
        ChooseAndAdd();
    } else if (message == kRemoveButton) {
        // The button takes the same path as the menu command, so both act on the selection under
        // the same conditions.
        ObeyMenuCommand(kClearListCommand);
    } else if (message == MessageT(mKind.listCode)) {
        // Files added by ChooseAndAdd are stored by this route as well: the list reports its new
        // value, and the whole list is written back.
        StoreEditedList();
    } else if (message == MessageT(mKind.switchCode) && mKind.switchCode != 0 && ioParam) {
        // The parameter points to the control's new value, where 1 means on and any other value
        // off.
        ReportError(SetBoolPref(mKind.switchCode, *static_cast<SInt32*>(ioParam) == 1, false),
                    "PXListWindows", __LINE__);
    }
}

Boolean TListWindow::HandleUnicodeForKey(const PXWindowInput& key) {
    // Keys that yield no character, or several, are left to others.
    if (key.textLength != 1)
        return false;
    const UniChar typed = key.text[0];
    if (typed != kDeleteKey && typed != kReturnKey && typed != kEnterKey)
        return false;
    // Repeats of these keys do nothing.
    if (key.kind == kPXInputKeyDown)
        ClickButton(typed == kDeleteKey ? kRemoveButton : kAddButton);
    // Repeats count as handled too, although they click nothing.
    return true;
}

Boolean TListWindow::ObeyMenuCommand(CommandT command) {
    if (command == cmd_Close) {
        // This deletes the window, so no member may be touched between here and the return.
        AttemptClose();
        return true;
    }
    if (command != kClearListCommand)
        return false;
    // With nothing selected the command does nothing but still counts as handled.
    if (TSettingsListDataBrowser* list = GetList(); list && list->GetSelectionAnchor())
        list->RemoveSelectedItems();
    return true;
}

Boolean TListWindow::FindMenuCommandStatus(CommandT command, PXCommandStatus* status) {
    if (command == cmd_Close) {
        SetCloseCommandStatus(status);
        return true;
    }
    if (command != kClearListCommand)
        return false;
    TSettingsListDataBrowser* list = GetList();
    // This is the test that ObeyMenuCommand makes, so the item is enabled just when the command
    // would remove something.
    status->enabled = list && list->GetSelectionAnchor() != nullptr;
    return true;
}

// One window class of the family: its class ID, for the layouts, on the
// base of its kind of list.
template <ClassIDT ID, typename Base> class TListWindowOf : public Base {
public:
    // Each ID makes a separate type, which lets IsListWindowOf tell apart windows that share a
    // base and behave alike.
    static constexpr ClassIDT class_ID = ID;
    using Base::Base;
};

// ---- The application lists --------------------------------------------------

class TAppListWindow : public TListWindow {
public:
    using TListWindow::TListWindow;

protected:
    TAppListDataBrowser* GetAppList() const {
        return dynamic_cast<TAppListDataBrowser*>(GetList());
    }
    void ShowStoredList(CFArrayRef stored) override {
        if (TAppListDataBrowser* list = GetAppList())
            list->SetAppList(stored);
    }
    CFMutableArrayRef CopyShownList() const override {
        // The copy passes to the caller, and StoreEditedList releases it. Null means that there is
        // no list pane of the expected class.
        TAppListDataBrowser* list = GetAppList();
        return list ? list->CopyAppList() : nullptr;
    }
    void AddChosen(const FSRef& chosen) override {
        // FSRefMakePath fails when the path does not fit in this buffer, and then nothing is
        // added.
        UInt8 path[1024];
        if (TAppListDataBrowser* list = GetAppList();
            list && FSRefMakePath(&chosen, path, sizeof path) == noErr)
            list->AddApplicationFile(reinterpret_cast<const char*>(path));
    }
    Boolean ChoosesApplications() const override { return true; }
};

using TExclusionListWindow = TListWindowOf<FourCC("Excl"), TAppListWindow>;
using THideListWindow = TListWindowOf<FourCC("Hide"), TAppListWindow>;
using TWindowExclusionListWindow = TListWindowOf<FourCC("WExc"), TAppListWindow>;
using THideOthersListWindow = TListWindowOf<FourCC("HidO"), TAppListWindow>;

// ---- The permanent items ----------------------------------------------------

class TPermanentItemsWindow : public TListWindow {
public:
    using TListWindow::TListWindow;

protected:
    TSlotDataListDataBrowser* GetItemList() const {
        return dynamic_cast<TSlotDataListDataBrowser*>(GetList());
    }
    void ShowStoredList(CFArrayRef stored) override {
        // Declared outside the condition so that the substitute array lives until the list has
        // read it. A preference with no stored array is thus shown as an empty list.
        CFRef<CFArrayRef> empty;
        if (!stored) {
            empty.reset(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
            stored = empty.get();
        }
        if (TSlotDataListDataBrowser* list = GetItemList())
            list->SetItemsFromArray(stored);
    }
    CFMutableArrayRef CopyShownList() const override {
        TSlotDataListDataBrowser* list = GetItemList();
        return list ? list->CopyItemsAsArray() : nullptr;
    }
    void AddChosen(const FSRef& chosen) override {
        if (TSlotDataListDataBrowser* list = GetItemList())
            list->AddFile(chosen);
    }
    Boolean ChoosesApplications() const override { return false; }
};

using TProcessDockPermanentItemsWindow = TListWindowOf<FourCC("PPer"), TPermanentItemsWindow>;
using TVolumeDockPermanentItemsWindow = TListWindowOf<FourCC("VPer"), TPermanentItemsWindow>;
using TWindowDockPermanentItemsWindow = TListWindowOf<FourCC("WPer"), TPermanentItemsWindow>;

void RegisterListWindowClasses() {
    // The static initialiser runs the registrations once, at the first call; later calls find it
    // done. The list panes are registered along with the windows, since the layouts need both.
    static const bool registered = [] {
        RegisterAppListDataBrowser();
        RegisterItemListDataBrowsers();
        PXRegisterPaneClass_<TExclusionListWindow>();
        PXRegisterPaneClass_<THideListWindow>();
        PXRegisterPaneClass_<TWindowExclusionListWindow>();
        PXRegisterPaneClass_<THideOthersListWindow>();
        PXRegisterPaneClass_<TProcessDockPermanentItemsWindow>();
        PXRegisterPaneClass_<TVolumeDockPermanentItemsWindow>();
        PXRegisterPaneClass_<TWindowDockPermanentItemsWindow>();
        return true;
    }();
    (void)registered;
}

TListWindow* FindOpenList(OSType scriptClass) {
    // The first match is enough, because ShowListWindowOfClass brings an open window forward
    // instead of making a second one of its class.
    for (TListWindow* window : gOpenLists)
        if (window->GetKind().scriptClass == scriptClass)
            return window;
    return nullptr;
}

template <typename Window> Boolean IsListWindowOf(WindowRef window) {
    // The cast asks for the exact window class, so an exclusion list does not pass for a hide list
    // although both are TAppListWindow. A null window gives false.
    return window && dynamic_cast<Window*>(LWindow::FetchWindowObject(window)) != nullptr;
}

TListWindow* ActiveList() {
    for (TListWindow* window : gOpenLists)
        if (IsWindowActive(window->GetMacWindow()))
            return window;
    return nullptr;
}

} // namespace

OSStatus ShowListWindowOfClass(OSType scriptClass) {
    const ListWindowKind* kind = KindOfScriptClass(scriptClass);
    if (!kind)
        return unimpErr;
    // An open window only comes forward; its panes are not filled again, as RefreshPref keeps them
    // current.
    if (TListWindow* open = FindOpenList(scriptClass)) {
        open->Select();
        return noErr;
    }
    RegisterListWindowClasses();
    std::string error;
    LLayoutWindow* made = PXMakeLayoutWindow(kind->layoutID, &error);
    auto* window = dynamic_cast<TListWindow*>(made);
    if (!window) {
        // The layout may have produced a window of some other class, which is discarded here. If
        // nothing was made, deleting null has no effect.
        delete made;
        return memFullErr;
    }
    window->OpenOnScreen();
    return noErr;
}

OSStatus ShowExclusionListWindow() {
    return ShowListWindowOfClass(FourCC("cXCL"));
}
OSStatus ShowWindowExclusionListWindow() {
    return ShowListWindowOfClass(FourCC("cWXL"));
}
OSStatus ShowHideListWindow() {
    return ShowListWindowOfClass(FourCC("cHID"));
}
OSStatus ShowHideOthersListWindow() {
    return ShowListWindowOfClass(FourCC("cHOD"));
}
OSStatus ShowProcessDockPermanentItemsWindow() {
    return ShowListWindowOfClass(FourCC("cPPW"));
}
OSStatus ShowVolumeDockPermanentItemsWindow() {
    return ShowListWindowOfClass(FourCC("cVPW"));
}
OSStatus ShowWindowDockPermanentItemsWindow() {
    return ShowListWindowOfClass(FourCC("cWPW"));
}

Boolean IsExclusionListWindow(WindowRef window) {
    return IsListWindowOf<TExclusionListWindow>(window);
}
Boolean IsWindowExclusionListWindow(WindowRef window) {
    return IsListWindowOf<TWindowExclusionListWindow>(window);
}
Boolean IsHideListWindow(WindowRef window) {
    return IsListWindowOf<THideListWindow>(window);
}
Boolean IsHideOthersListWindow(WindowRef window) {
    return IsListWindowOf<THideOthersListWindow>(window);
}
Boolean IsProcessDockPermanentItemsWindow(WindowRef window) {
    return IsListWindowOf<TProcessDockPermanentItemsWindow>(window);
}
Boolean IsVolumeDockPermanentItemsWindow(WindowRef window) {
    return IsListWindowOf<TVolumeDockPermanentItemsWindow>(window);
}
Boolean IsWindowDockPermanentItemsWindow(WindowRef window) {
    return IsListWindowOf<TWindowDockPermanentItemsWindow>(window);
}

Boolean IsListWindowClass(OSType scriptClass) {
    // Answered from the table alone, whether or not such a window is open.
    return KindOfScriptClass(scriptClass) != nullptr;
}

Boolean IsListWindowOpen(OSType scriptClass) {
    return FindOpenList(scriptClass) != nullptr;
}

Boolean SelectListWindowOfClass(OSType scriptClass) {
    TListWindow* window = FindOpenList(scriptClass);
    // Unlike ShowListWindowOfClass, this does not open a window that is missing; the result tells
    // whether there was one.
    if (window)
        window->Select();
    return window != nullptr;
}

void CloseListWindowOfClass(OSType scriptClass) {
    if (TListWindow* window = FindOpenList(scriptClass))
        window->AttemptClose();
}

// Every open window is offered the code, and RefreshPref ignores those that are not its own, so
// the caller need not know which window shows the preference.
void TellListWindowsPrefChanged(OSType code) {
    // A copy: a refresh may not open or close windows, but stay safe.
    const std::vector<TListWindow*> open = gOpenLists;
    for (TListWindow* window : open)
        window->RefreshPref(code);
}

void ResetListWindowPlaces() {
    // Only open windows move. Their new place reaches the preferences when each is closed and
    // KeepPlace runs.
    for (TListWindow* window : gOpenLists)
        window->ResetPlace();
}

Boolean ObeyListWindowCommand(CommandT command) {
    TListWindow* window = ActiveList();
    // False when no list window is active or the window does not know the command, so the caller
    // can tell that it was not handled. A close command deletes the window, which is therefore not
    // used again here.
    return window && window->ObeyMenuCommand(command);
}

Boolean FindListWindowCommandStatus(CommandT command, PXCommandStatus* status) {
    TListWindow* window = ActiveList();
    // The status is left untouched when no list window is active.
    return window && window->FindMenuCommandStatus(command, status);
}
