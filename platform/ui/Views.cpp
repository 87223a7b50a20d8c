// The class library's commanders, panes, views and windows, and the window
// layouts they are made from (read with GLib's markup parser).
#include "platform/ui/Views.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/PaneWidgets.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <map>
#include <new>

LCommander* LCommander::sDefaultCommander = nullptr;
LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sTarget = nullptr;
Boolean LCommander::sUpdateCommandStatus = false;
LAttachable* LAttachable::sDefaultAttachable = nullptr;
LPane* LPane::sFocus = nullptr;
LPane* LPane::sLastPaneClicked = nullptr;

// ---- Streams ------------------------------------------------------------------

LStream::LStream(const void* data, size_t size)
    : mBytes(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size) {}

// Comparing the bytes left with n avoids a sum that could overflow. A read that does not fit
// throws before the marker moves, so it takes nothing from the stream.
void LStream::ReadBlock(void* out, size_t n) {
    if (mBytes.size() - mMarker < n)
        throw ExceptionCode(eofErr);
    std::memcpy(out, mBytes.data() + mMarker, n);
    mMarker += n;
}

// The stream is big-endian whatever the host's byte order: the bytes 0x01 0x02 give 0x0102, which
// is 258.
UInt16 LStream::ReadUInt16() {
    UInt8 b[2];
    ReadBlock(b, 2);
    return UInt16((b[0] << 8) | b[1]);
}
SInt16 LStream::ReadSInt16() {
    // The cast brings back the sign: the bytes 0xFF 0xFF read as 65535 and become -1.
    return SInt16(ReadUInt16());
}
UInt32 LStream::ReadUInt32() {
    UInt8 b[4];
    ReadBlock(b, 4);
    return (UInt32(b[0]) << 24) | (UInt32(b[1]) << 16) | (UInt32(b[2]) << 8) | b[3];
}
SInt32 LStream::ReadSInt32() {
    return SInt32(ReadUInt32());
}

// ---- Commanders -------------------------------------------------------------

LCommander::LCommander() : LCommander(sDefaultCommander) {}

LCommander::LCommander(LCommander* super) {
    SetSuperCommander(super);
}

// The target is checked first, while the links still stand, because IsSuperCommanderOf walks up
// them from the target. Sub commanders are detached, not deleted, and are left without a super
// commander.
LCommander::~LCommander() {
    // A target that goes hands the target to its super commander.
    if (sTarget && (sTarget == this || IsSuperCommanderOf(sTarget)))
        sTarget = mSuperCommander;
    // The loop runs over a copy because SetSuperCommander(nullptr) erases the sub commander from
    // mSubCommanders.
    for (LCommander* sub : std::vector<LCommander*>(mSubCommanders))
        sub->SetSuperCommander(nullptr);
    SetSuperCommander(nullptr);
    if (sDefaultCommander == this)
        sDefaultCommander = nullptr;
    if (sTopCommander == this)
        sTopCommander = nullptr;
}

// Leaving the old list before joining the new one keeps a commander in one list at a time, and
// only once even when super is unchanged. The chain has to end at null, for the walks up it stop
// only there.
void LCommander::SetSuperCommander(LCommander* super) {
    if (mSuperCommander) {
        auto& subs = mSuperCommander->mSubCommanders;
        subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
    }
    mSuperCommander = super;
    if (super)
        super->mSubCommanders.push_back(this);
}

Boolean LCommander::HandleKeyPress(const EventRecord& keyEvent) {
    return mSuperCommander && mSuperCommander->HandleKeyPress(keyEvent);
}

Boolean LCommander::ObeyCommand(CommandT command, void* param) {
    return mSuperCommander && mSuperCommander->ObeyCommand(command, param);
}

// The question climbs the chain until an override answers it. At the top the command counts as
// disabled and unmarked, while mark and name keep what the caller put in them.
void LCommander::FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark,
                                   UInt16& mark, Str255 name) {
    if (mSuperCommander) {
        mSuperCommander->FindCommandStatus(command, enabled, usesMark, mark, name);
        return;
    }
    enabled = false;
    usesMark = false;
}

// Commands start at the target, or at the top commander when there is no target, and climb from
// there through ObeyCommand. With neither set, the answer is false.
Boolean LCommander::ProcessCommand(CommandT command, void* param) {
    LCommander* first = sTarget ? sTarget : sTopCommander;
    return first && first->ObeyCommand(command, param);
}

Boolean LCommander::IsSuperCommanderOf(const LCommander* other) const {
    for (const LCommander* c = other ? other->mSuperCommander : nullptr; c; c = c->mSuperCommander)
        if (c == this)
            return true;
    return false;
}

// Both sides may refuse, and they are asked before anything changes, so a false return leaves the
// target as it was.
Boolean LCommander::SwitchTarget(LCommander* newTarget) {
    if (newTarget == sTarget)
        return true;
    if (sTarget && !sTarget->AllowDontBeTarget(newTarget))
        return false;
    if (newTarget && !newTarget->AllowBeTarget(newTarget))
        return false;
    LCommander* old = sTarget;
    sTarget = newTarget;
    if (old)
        old->DontBeTarget();
    // DontBeTarget runs with sTarget already changed and may itself switch the target again.
    // BeTarget is then skipped here, since newTarget no longer holds the target.
    if (newTarget && sTarget == newTarget)
        newTarget->BeTarget();
    return true;
}

// ---- Panes and views ----------------------------------------------------------

void LPane::Click(SMouseDownEvent& mouseDown) {
    sLastPaneClicked = this;
    ClickSelf(mouseDown);
}

// The static pointers outlive single events, so they must not keep a deleted pane. If the pane
// goes between press and release, DispatchWindowInput finds null and gives the release to the
// window.
LPane::~LPane() {
    PXReleasePaneWidget(mWidget, this);
    if (sFocus == this)
        sFocus = nullptr;
    if (sLastPaneClicked == this)
        sLastPaneClicked = nullptr;
}

void LPane::ResizeFrameTo(SInt16 width, SInt16 height, Boolean) {
    mFrameSize = SDimension16{width, height};
}

Boolean LPane::FocusDraw(LPane*) {
    sFocus = this;
    return true;
}

// Null gives up the focus whoever holds it; a pane gives up only its own.
void LPane::OutOfFocus(LPane* pane) {
    if (!pane || sFocus == pane)
        sFocus = nullptr;
}

void LView::ResizeImageTo(SInt32 width, SInt32 height, Boolean) {
    mImageSize = SDimension16{SInt16(width), SInt16(height)};
}

// A pane shows only when it and its chain of super views are all on, so hiding a view hides its
// contents without touching their own mVisible.
Boolean LPane::IsVisible() const {
    return mVisible == triState_On && (!mSuperView || mSuperView->IsVisible());
}

Boolean LPane::IsEnabled() const {
    return mEnabled == triState_On && (!mSuperView || mSuperView->IsEnabled());
}

LPane* LPane::FindPaneByID(PaneIDT id) {
    return id != PaneIDT_Undefined && id == mPaneID ? this : nullptr;
}

void LPane::GetDescriptor(Str255 text) const {
    PXStringGetMacRomanPString(CFRef<CFStringRef>(CopyCFDescriptor()), text);
}

void LPane::SetDescriptor(ConstStr255Param text) {
    CFRef<CFStringRef> s(
        CFStringCreateWithPascalString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman));
    if (s)
        SetCFDescriptor(s);
}

LBroadcaster* LPane::GetValueBroadcaster() {
    return dynamic_cast<LBroadcaster*>(this);
}

// EnabledChanged runs only when this pane's own state changes. Panes inside a view are not told
// here; they see the view's state when they ask IsEnabled.
void LPane::Enable() {
    if (mEnabled == triState_On)
        return;
    mEnabled = triState_On;
    EnabledChanged();
}

void LPane::Disable() {
    if (mEnabled == triState_Off)
        return;
    mEnabled = triState_Off;
    EnabledChanged();
}

void LPane::Show() {
    if (mVisible == triState_On)
        return;
    mVisible = triState_On;
    VisibleChanged();
}

void LPane::Hide() {
    if (mVisible == triState_Off)
        return;
    mVisible = triState_Off;
    VisibleChanged();
}

LView::~LView() {
    DeleteSubPanes();
}

void LView::DeleteSubPanes() {
    // Panes go last to first, and each leaves the list before its delete, so a search made from
    // its destructor cannot find it there. Testing the list anew each time also allows for
    // destructors that change it.
    while (!mSubPanes.empty()) {
        LPane* last = mSubPanes.back();
        mSubPanes.pop_back();
        delete last;
    }
}

// The view takes ownership: DeleteSubPanes deletes the pane, so it must come from new and belong
// to one view only.
void LView::AddSubPane(LPane* pane) {
    if (!pane)
        return;
    pane->mSuperView = this;
    mSubPanes.push_back(pane);
}

// The search is depth first, the view before its contents, and panes in the order they were added.
// When two panes share an ID, the first one met wins.
LPane* LView::FindPaneByID(PaneIDT id) {
    if (LPane* self = LPane::FindPaneByID(id))
        return self;
    for (LPane* pane : mSubPanes)
        if (LPane* found = pane->FindPaneByID(id))
            return found;
    return nullptr;
}

void LView::SetValueForPaneID(PaneIDT id, SInt32 value) {
    LPane* pane = FindPaneByID(id);
    if (pane && pane->GetValue() != value)
        pane->SetValue(value);
}

void LView::SetDescriptorForPaneID(PaneIDT id, ConstStr255Param text) {
    LPane* pane = FindPaneByID(id);
    if (!pane || !text)
        return;
    Str255 shown;
    pane->GetDescriptor(shown);
    // The length bytes are compared first, so the memcmp over text[0] bytes covers both strings
    // whole. Two empty strings compare zero bytes and count as equal.
    if (shown[0] != text[0] || std::memcmp(shown + 1, text + 1, text[0]) != 0)
        pane->SetDescriptor(text);
}

void LView::SetCFDescriptorForPaneID(PaneIDT id, CFStringRef text) {
    LPane* pane = FindPaneByID(id);
    if (!pane || !text)
        return;
    CFRef<CFStringRef> shown(pane->CopyCFDescriptor());
    // A pane without a descriptor is treated as different, because CFStringCompare needs two real
    // strings.
    if (!shown || CFStringCompare(shown, text, 0) != kCFCompareEqualTo)
        pane->SetCFDescriptor(text);
}

// Contents are finished before the view that holds them, so a view's FinishCreateSelf can use its
// finished panes. The loop runs over a copy because a FinishCreateSelf may add panes and so move
// the vector's storage; panes added to this view during the loop are not visited by it.
void LView::FinishCreateTree() {
    for (LPane* pane : std::vector<LPane*>(mSubPanes)) {
        if (auto* view = dynamic_cast<LView*>(pane))
            view->FinishCreateTree();
        else
            pane->FinishCreateSelf();
    }
    FinishCreateSelf();
}

// IDs that match no pane, or a pane without a broadcaster, are passed over silently. The panes
// must therefore be in the view before this is called.
void LinkListenerToBroadcasters(LListener* listener, LView* view,
                                const std::vector<PaneIDT>& paneIDs) {
    if (!listener || !view)
        return;
    for (PaneIDT id : paneIDs)
        if (LPane* pane = view->FindPaneByID(id))
            if (LBroadcaster* broadcaster = pane->GetValueBroadcaster())
                broadcaster->AddListener(listener);
}

// ---- Windows ----------------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so the list is ready even for code that runs
// during static initialisation.
std::vector<LWindow*>& WindowList() {
    static std::vector<LWindow*> list;
    return list;
}
} // namespace

// The order and widths must match what PXLoadWindowLayout writes: two 2-byte fields, 4 bytes of
// attributes, six 2-byte sizes and a 4-byte constant, 24 bytes together. A shorter record ends in
// the eofErr thrown by ReadBlock.
SWindowInfo ReadWindowInfo(LStream& s) {
    SWindowInfo i;
    i.WINDid = s.ReadSInt16();
    i.layer = s.ReadSInt16();
    i.attributes = s.ReadUInt32();
    i.minimumWidth = s.ReadSInt16();
    i.minimumHeight = s.ReadSInt16();
    i.maximumWidth = s.ReadSInt16();
    i.maximumHeight = s.ReadSInt16();
    i.standardWidth = s.ReadSInt16();
    i.standardHeight = s.ReadSInt16();
    i.userCon = s.ReadSInt32();
    return i;
}

LWindow::LWindow() = default;

LWindow::LWindow(LStream* stream) {
    if (!stream)
        throw err_NilPointer;
    SWindowInfo info = ReadWindowInfo(*stream);
    ApplyWindowInfo(info);
    Rect bounds;
    std::string title;
    // Bounds and title are not in the record. They come from the file named by WINDid, which need
    // not be the layout's own file.
    if (!PXLoadWindowResource(info.WINDid, &bounds, &title))
        throw err_NilPointer;
    WindowClass cls = info.layer == 0   ? kMovableModalWindowClass
                      : info.layer == 1 ? kFloatingWindowClass
                                        : kDocumentWindowClass;
    WindowRef w = nullptr;
    if (CreateNewWindow(cls, kWindowStandardHandlerAttribute, &bounds, &w) != noErr || !w)
        throw err_NilPointer;
    CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8));
    SetWindowTitleWithCFString(w, t);
    AdoptMacWindow(w);
}

// The window leaves the list before DisposeWindow, so input arriving during the disposal finds no
// window object and is dropped by DispatchWindowInput.
LWindow::~LWindow() {
    auto& list = WindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    OutOfFocus(this);
    if (mMacWindowP) {
        SetWRefCon(mMacWindowP, 0);
        DisposeWindow(mMacWindowP);
    }
}

CGrafPtr LWindow::GetMacPort() const {
    return mMacWindowP ? GetWindowPort(mMacWindowP) : nullptr;
}

void LWindow::ApplyWindowInfo(const SWindowInfo& info) {
    UInt32 layerBit = info.layer == 0   ? windAttr_Modal
                      : info.layer == 1 ? windAttr_Floating
                                        : windAttr_Regular;
    mAttributes = info.attributes | layerBit;
    // The rectangle holds limits, not a place: left and top are the smallest width and height,
    // right and bottom the largest. A negative maximum or standard size means none was given, so
    // the layout's default of -1 becomes 16000 for a maximum and 32767 for a standard size.
    mMinMaxSize.left = info.minimumWidth;
    mMinMaxSize.top = info.minimumHeight;
    mMinMaxSize.right = info.maximumWidth < 0 ? 16000 : info.maximumWidth;
    mMinMaxSize.bottom = info.maximumHeight < 0 ? 16000 : info.maximumHeight;
    mStandardSize.width = info.standardWidth < 0 ? 32767 : info.standardWidth;
    mStandardSize.height = info.standardHeight < 0 ? 32767 : info.standardHeight;
    mUserCon = info.userCon;
}

namespace {

EventKind RecordKind(PXWindowInputKind kind) {
    switch (kind) {
    case kPXInputMouseDown:
        return mouseDown;
    case kPXInputMouseUp:
        return mouseUp;
    case kPXInputKeyDown:
        return keyDown;
    case kPXInputKeyRepeat:
        return autoKey;
    case kPXInputKeyUp:
        return keyUp;
    // Wheel and pointer input has no record kind of its own here and travels as a null event;
    // DispatchWindowInput chooses by the input's kind instead.
    default:
        return nullEvent;
    }
}

// A key record's message: the character in the low byte (the first unit
// typed, when it fits), the virtual key code above it.
EventMessage KeyMessage(const PXWindowInput& in) {
    UInt32 character = in.textLength > 0 && in.text[0] < 0x100 ? in.text[0] : 0;
    // A key code of 0xFFFF is turned into 0, or the mask would leave 0xFF in the record. Code 0x24
    // with character 0x0D gives the message 0x240D.
    UInt32 code = in.keyCode == 0xFFFF ? 0 : in.keyCode;
    return EventMessage((code << 8) & keyCodeMask) | character;
}

constexpr UInt8 kPXSecondaryButton = 3;

EventRecord RecordOf(const PXWindowInput& in) {
    EventRecord e{};
    e.what = RecordKind(in.kind);
    e.when = in.when;
    e.where = in.where;
    e.modifiers = in.modifiers;
    // The secondary button is the contextual click, as Control-click is.
    if (in.button == kPXSecondaryButton && (e.what == mouseDown || e.what == mouseUp))
        e.modifiers |= controlKey;
    if (e.what == keyDown || e.what == autoKey || e.what == keyUp)
        e.message = KeyMessage(in);
    return e;
}

// Keys go to the target when it belongs to the window, else to the window.
void DispatchKey(LWindow* window, const PXWindowInput& in, const EventRecord& e) {
    // The window sees the typed text first; when it takes it, no key record is sent to a
    // commander.
    if (window->HandleUnicodeForKey(in))
        return;
    LCommander* target = LCommander::GetTarget();
    if (!target || (target != window && !window->IsSuperCommanderOf(target)))
        target = window;
    // Releases and repeats come through HandleKeyPress as well, so an override must look at the
    // record's what field to tell them from a first press.
    target->HandleKeyPress(e);
}

void DispatchWheel(const PXWindowInput& in) {
    ApplicationEventRef event = nullptr;
    if (CreateEvent(kEventClassMouse, kEventMouseWheelMoved, in.time, &event) != noErr)
        return;
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof in.where, &in.where);
    SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof in.wheelDelta,
                      &in.wheelDelta);
    // The wheel event goes to the application, not to this window, so a handler finds its pane
    // from the mouse location, which is the input's own where. The event made here is released
    // once it has been sent.
    SendEventToApplication(event);
    ReleaseEvent(event);
}

void DispatchPointer(LWindow* window, const PXWindowInput& in, const EventRecord& e) {
    const Point port = window->GlobalToPortPoint(in.where);
    if (in.kind == kPXInputMouseEntered)
        window->MouseEnter(port, e);
    else if (in.kind == kPXInputMouseExited)
        window->MouseLeave();
    else
        window->MouseWithin(port, e);
    if (in.kind != kPXInputMouseExited && LWindow::FetchWindowObject(window->GetMacWindow()))
        window->AdjustMouseSelf(port, e, nullptr);
}

// The class library's event dispatch: input for a window without a window
// object (one being closed) is dropped; an exception thrown by the program's
// code ends the event, never the loop.
void DispatchWindowInput(WindowRef macWindow, const PXWindowInput& in) {
    LWindow* window = LWindow::FetchWindowObject(macWindow);
    if (!window)
        return;
    const EventRecord e = RecordOf(in);
    try {
        switch (in.kind) {
        case kPXInputMouseDown:
            // Clicks in the title bar's parts may never reach LPane::Click, which records the
            // pane. Starting from the window keeps the release from going to a pane left over from
            // an earlier press.
            LPane::SetLastPaneClicked(window);
            window->HandleClick(e, SInt16(PXFindWindowPart(macWindow, in.where)));
            break;
        case kPXInputMouseUp:
            // The button's release belongs to the pane its press went to.
            if (LPane* pane = LPane::GetLastPaneClicked())
                pane->EventMouseUp(e);
            else
                window->EventMouseUp(e);
            break;
        case kPXInputKeyDown:
        case kPXInputKeyRepeat:
        case kPXInputKeyUp:
            DispatchKey(window, in, e);
            break;
        case kPXInputWheel:
            DispatchWheel(in);
            break;
        default:
            DispatchPointer(window, in, e);
            break;
        }
    } catch (ExceptionCode) {
        // Reported where it was thrown.
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

// From here on the object owns the window, and its destructor disposes of it. The list entry is
// what FetchWindowObject searches, so input reaches the object only once it has been added.
void LWindow::AdoptMacWindow(WindowRef w) {
    PXSetWindowInputProc(DispatchWindowInput);
    mMacWindowP = w;
    SetPort(GetWindowPort(w));
    WindowList().push_back(this);
    SetWRefCon(w, reinterpret_cast<long>(this));
    Rect port;
    GetWindowPortBounds(w, &port);
    ResizeFrameTo(SInt16(port.right - port.left), SInt16(port.bottom - port.top), false);
    ResizeImageTo(port.right - port.left, port.bottom - port.top, false);
    ResyncGlobalBounds();
    mVisible = mActive = triState_Off;
    // The enabled state follows the window's attributes, so ApplyWindowInfo has to run before the
    // adoption, as it does in the stream constructor.
    mEnabled = HasAttribute(windAttr_Enabled) ? triState_On : triState_Off;
}

void LWindow::FinishCreate() {
    FinishCreateSelf();
}

// Unlike LPane::Show, this calls ShowWindow even when mVisible is already on, and it does not call
// VisibleChanged.
void LWindow::Show() {
    if (!mMacWindowP)
        return;
    ShowWindow(mMacWindowP);
    mVisible = triState_On;
}

void LWindow::Hide() {
    if (!mMacWindowP)
        return;
    HideWindow(mMacWindowP);
    mVisible = triState_Off;
}

void LWindow::Select() {
    if (mMacWindowP)
        SelectWindow(mMacWindowP);
}

void LWindow::Activate() {
    mActive = triState_On;
    ActivateSelf();
}
void LWindow::Deactivate() {
    mActive = triState_Off;
    DeactivateSelf();
}

void LWindow::HandleClick(const EventRecord& event, SInt16 part) {
    switch (part) {
    case wInDrag:
        return ClickInDrag(event);
    case wInGoAway:
        return ClickInGoAway(event);
    case wInZoomIn:
    case wInZoomOut:
        return ClickInZoom(event, part);
    case wInCollapseBox:
        return ClickInCollapse(event);
    default:
        break;
    }
    // Both points start out global and turn local only if the window can take the focus, since
    // GlobalToLocal works on the current port. With the content's left edge at 100 and the port's
    // origin at 0, a click at horizontal 130 becomes 30. The caller's port is put back before
    // Click runs.
    SMouseDownEvent mouseDown{event.where, event.where, event, false};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (FocusDraw()) {
        GlobalToLocal(&mouseDown.wherePort);
        mouseDown.whereLocal = mouseDown.wherePort;
    }
    SetPort(saved);
    Click(mouseDown);
}

// The close box only sends cmd_Close up from the window through the commander chain. Nothing is
// disposed of here, so whoever obeys the command decides whether the window goes.
void LWindow::ClickInGoAway(const EventRecord& event) {
    if (TrackBox(mMacWindowP, event.where, wInGoAway))
        ObeyCommand(cmd_Close, nullptr);
}

void LWindow::ClickInCollapse(const EventRecord& event) {
    // A window the window manager will not minimise stays: the bell says so.
    if (TrackBox(mMacWindowP, event.where, wInCollapseBox) &&
        CollapseWindow(mMacWindowP, true) != noErr)
        AlertSoundPlay();
}

void LWindow::Draw(RgnHandle) {
    if (FocusDraw())
        DrawSelf();
}

// This changes the current port and leaves it changed. Callers that only want to convert a point,
// such as GlobalToPortPoint, save the port before and restore it after.
Boolean LWindow::FocusDraw(LPane* subPane) {
    if (!mMacWindowP)
        return false;
    SetPort(GetWindowPort(mMacWindowP));
    return LPane::FocusDraw(subPane);
}

void LWindow::DoSetPosition(Point topLeft) {
    if (!mMacWindowP)
        return;
    // MoveWindow takes the horizontal value first, the reverse of the order in a Point; the false
    // leaves the window's place in the stacking order alone.
    MoveWindow(mMacWindowP, topLeft.h, topLeft.v, false);
    ResyncGlobalBounds();
}

void LWindow::DoSetBounds(const Rect& bounds) {
    if (!mMacWindowP)
        return;
    SetWindowBounds(mMacWindowP, kWindowContentRgn, &bounds);
    ResizeFrameTo(SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top), false);
    ResizeImageTo(bounds.right - bounds.left, bounds.bottom - bounds.top, false);
    ResyncGlobalBounds();
}

void LWindow::ResizeWindowTo(SInt16 width, SInt16 height) {
    // The top left corner comes from the cached bounds, so they must be current: after a move made
    // elsewhere, ResyncGlobalBounds has to run first or the window goes back to its old place.
    Rect r = mGlobalBounds;
    r.right = SInt16(r.left + width);
    r.bottom = SInt16(r.top + height);
    DoSetBounds(r);
}

void LWindow::ResyncGlobalBounds() {
    if (mMacWindowP)
        GetWindowBounds(mMacWindowP, kWindowContentRgn, &mGlobalBounds);
}

Point LWindow::GlobalToPortPoint(Point global) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (FocusDraw())
        GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

// The reference is only compared, not followed, so one that belongs to no listed window simply
// gives null.
LWindow* LWindow::FetchWindowObject(WindowRef window) {
    if (!window)
        return nullptr;
    for (LWindow* w : WindowList())
        if (w->mMacWindowP == window)
            return w;
    return nullptr;
}

const std::vector<LWindow*>& LWindow::GetWindowList() {
    return WindowList();
}

// ---- Window layouts -----------------------------------------------------------------

namespace {

struct LayoutObject {
    std::string cls;
    std::map<std::string, std::string> props;
};

struct ParseState {
    std::vector<LayoutObject> objects;
    std::string id;        // of the wanted object
    bool inWanted = false; // inside an object with that id
    std::string property;  // name of the open property, empty when none
    std::string text;
};

void StartElement(GMarkupParseContext*, const gchar* name, const gchar** attrNames,
                  const gchar** attrValues, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    std::map<std::string, std::string> attrs;
    for (int i = 0; attrNames[i]; ++i)
        attrs[attrNames[i]] = attrValues[i];
    if (!std::strcmp(name, "object")) {
        // Layout objects are expected side by side, not nested: the flag follows the latest start
        // tag, and an object's end tag clears it. Several objects may share the wanted id, and
        // FindObject later picks one by class. An object without an id compares as an empty string
        // and is passed over.
        st->inWanted = attrs["id"] == st->id;
        if (st->inWanted)
            st->objects.push_back(LayoutObject{attrs["class"], {}});
    } else if (!std::strcmp(name, "property") && st->inWanted) {
        st->property = attrs["name"];
        st->text.clear();
    }
}

void EndElement(GMarkupParseContext*, const gchar* name, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    if (!std::strcmp(name, "property") && st->inWanted && !st->property.empty()) {
        st->objects.back().props[st->property] = st->text;
        st->property.clear();
    } else if (!std::strcmp(name, "object")) {
        st->inWanted = false;
    }
}

// The parser may hand over one property's text in pieces, so they are appended until the end tag
// stores the value. A piece that would take it past 4096 bytes is left out whole.
void Text(GMarkupParseContext*, const gchar* text, gsize len, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    if (!st->property.empty() && st->text.size() + len <= 4096)
        st->text.append(text, len);
}

// The objects of a layout file, or null when it cannot be read. The bundle's
// layouts do not change while the program runs, so each file is parsed once
// however many windows are made from it.
const std::vector<LayoutObject>* LayoutObjects(const std::string& path, ResIDT id) {
    // The path alone can be the key because FindObject builds it from the id. Pointers to entries
    // stay valid as others are added, since a std::map does not move its nodes. Failures are not
    // kept, so such a file is read again at the next request.
    static std::map<std::string, std::vector<LayoutObject>> parsed;
    if (auto it = parsed.find(path); it != parsed.end())
        return &it->second;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return nullptr;
    ParseState st;
    st.id = std::to_string(id);
    GMarkupParser parser = {StartElement, EndElement, Text, nullptr, nullptr};
    GMarkupParseContext* ctx =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &st, nullptr);
    // The shift binds before the comparison, so files of up to 1048576 bytes are parsed. The
    // end_parse call is needed to reject a file that stops with a tag still open.
    bool ok = length <= 1 << 20 &&
              g_markup_parse_context_parse(ctx, contents, gssize(length), nullptr) &&
              g_markup_parse_context_end_parse(ctx, nullptr);
    g_markup_parse_context_free(ctx);
    g_free(contents);
    if (!ok)
        return nullptr;
    return &(parsed[path] = std::move(st.objects));
}

// The object of the class in Windows/<id>.ui, or false.
bool FindObject(ResIDT id, const char* cls, std::map<std::string, std::string>* props) {
    std::string path = PXGetBundleResourcesPath();
    if (path.empty())
        return false;
    path += "/Windows/" + std::to_string(id) + ".ui";
    const std::vector<LayoutObject>* objects = LayoutObjects(path, id);
    if (!objects)
        return false;
    for (const LayoutObject& o : *objects)
        if (o.cls == cls) {
            *props = o.props;
            return true;
        }
    return false;
}

// A whole number in [lo, hi] (decimal or 0x hexadecimal, surrounding blanks
// allowed); def when absent.
bool Number(const std::map<std::string, std::string>& p, const char* key, long long lo,
            long long hi, long long def, long long* out) {
    auto it = p.find(key);
    if (it == p.end()) {
        *out = def;
        return true;
    }
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, and a leading zero means octal, so
    // "010" gives 8. errno is cleared beforehand because strtoll sets it on overflow but does not
    // reset it.
    long long v = std::strtoll(s, &end, 0);
    while (end && g_ascii_isspace(*end))
        ++end;
    if (errno || end == s || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Negative values pass through as their two's complement bits: -1 written in 2 bytes gives 0xFF
// 0xFF, which ReadSInt16 turns back into -1.
void PutBE(std::vector<UInt8>& out, UInt32 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(UInt8(v >> (8 * i)));
}

} // namespace

bool PXLoadWindowLayout(ResIDT id, PXWindowLayout* layout) {
    std::map<std::string, std::string> p;
    if (!layout || !FindObject(id, "PXWindowLayout", &p))
        return false;
    auto cls = p.find("class-id");
    if (cls == p.end() || cls->second.size() != 4)
        return false;
    const char* keys[] = {"wind-id",         "layer",        "attributes", "min-width",
                          "min-height",      "max-width",    "max-height", "standard-width",
                          "standard-height", "user-constant"};
    // These defaults run parallel to keys, so an entry added to one needs its partner in the
    // other, and the index tests below must follow. The -1 for wind-id is never used, as a layout
    // without that property is refused further down.
    const long long defs[] = {-1, 2, 0, 0, 0, -1, -1, -1, -1, 0};
    long long v[10];
    for (int i = 0; i < 10; ++i) {
        // Index 2, the attributes, is unsigned 32-bit and index 9, the user constant, signed
        // 32-bit. The rest must fit the 2 signed bytes they get in the record.
        long long lo = i == 2 ? 0 : i == 9 ? INT32_MIN : SHRT_MIN;
        long long hi = i == 2 ? UINT32_MAX : i == 9 ? INT32_MAX : SHRT_MAX;
        if (!Number(p, keys[i], lo, hi, defs[i], &v[i]))
            return false;
    }
    if (p.find("wind-id") == p.end())
        return false;
    const std::string& c = cls->second;
    // The UInt8 casts stop a byte above 0x7F from being sign-extended over the others. "ABCD"
    // becomes 0x41424344.
    layout->classID = (UInt32(UInt8(c[0])) << 24) | (UInt32(UInt8(c[1])) << 16) |
                      (UInt32(UInt8(c[2])) << 8) | UInt8(c[3]);
    // The checks are all done by now, so a false return leaves the caller's layout untouched.
    // ReadWindowInfo reads these fields back in the same order and widths; a change here needs the
    // same change there.
    layout->record.clear();
    PutBE(layout->record, UInt32(v[0]), 2);
    PutBE(layout->record, UInt32(v[1]), 2);
    PutBE(layout->record, UInt32(v[2]), 4);
    for (int i = 3; i < 9; ++i)
        PutBE(layout->record, UInt32(v[i]), 2);
    PutBE(layout->record, UInt32(v[9]), 4);
    return true;
}

bool PXLoadWindowResource(ResIDT id, Rect* bounds, std::string* title) {
    std::map<std::string, std::string> p;
    if (!bounds || !FindObject(id, "PXWindowResource", &p))
        return false;
    auto b = p.find("bounds");
    if (b == p.end())
        return false;
    long top, left, bottom, right;
    char extra;
    // The trailing %c catches anything after the four numbers: "10 20 300 400" converts 4 items
    // and passes, "10 20 300 400 5" converts 5 and is refused. The order is top, left, bottom,
    // right.
    if (std::sscanf(b->second.c_str(), "%ld %ld %ld %ld %c", &top, &left, &bottom, &right,
                    &extra) != 4)
        return false;
    for (long v : {top, left, bottom, right})
        if (v < SHRT_MIN || v > SHRT_MAX)
            return false;
    if (bottom < top || right < left)
        return false;
    *bounds = Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    if (title) {
        std::string t = p.count("title") ? p["title"] : "";
        t.resize(PXUTF8FitLength(t.data(), t.size(), 255)); // a title holds 255 bytes
        *title = t;
    }
    return true;
}

// ---- Registrar and reanimator -----------------------------------------------------

namespace {
std::map<ClassIDT, ClassCreatorFunc>& Registry() {
    static std::map<ClassIDT, ClassCreatorFunc> r;
    return r;
}
} // namespace

// Registering an ID again replaces its creator. A class must be registered before the first layout
// naming it is loaded, or ReanimateWindow returns null.
void URegistrar::RegisterClass(ClassIDT id, ClassCreatorFunc creator) {
    Registry()[id] = creator;
}

ClassCreatorFunc URegistrar::Lookup(ClassIDT id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

// The layout file gives a class ID and a packed record; the ID finds the creator, and the creator
// reads the record through a stream. Null means that the layout was unusable or its class
// unregistered, while an exception from the creator passes on to the caller.
LWindow* UReanimator::ReanimateWindow(ResIDT layoutID) {
    PXWindowLayout layout;
    if (!PXLoadWindowLayout(layoutID, &layout))
        return nullptr;
    ClassCreatorFunc make = URegistrar::Lookup(layout.classID);
    if (!make)
        return nullptr;
    // The stream lives only until this function returns, so the new window must read what it needs
    // during its creation and keep no pointer to it. The cast is unchecked: a class registered for
    // a window layout has to be an LWindow.
    LStream stream(layout.record.data(), layout.record.size());
    return static_cast<LWindow*>(make(&stream));
}
