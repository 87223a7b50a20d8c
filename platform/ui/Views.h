// The class library's window, view and commander classes, as the program's
// windows use them: commanders in a chain of super commanders, panes and
// views with a frame, windows that own a platform window and cache their
// global bounds, a big-endian stream for window-layout records, and the
// registrar and reanimator that build windows from window layouts by class
// id.
//
// Window layouts are GtkBuilder-style files in the bundle's
// Resources/Windows/<id>.ui: an object of class "PXWindowLayout" (the
// window's class id, 'WIND' id, layer, class-library attributes, minimum,
// maximum and standard sizes, user constant) and an object of class
// "PXWindowResource" (bounds "top left bottom right" and title) with the
// same id as the file.
#pragma once

#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Broadcasters.h"
#include "platform/ui/Windows.h"

#include <string>
#include <vector>

typedef FourCharCode ClassIDT;
typedef SInt16 ResIDT;
typedef SInt32 MessageT;
typedef SInt32 CommandT;
// A pane's ID: a four-character code, unique within its window (0: none).
typedef SInt32 PaneIDT;
constexpr PaneIDT PaneIDT_Undefined = 0;

struct SDimension16 {
    SInt16 width;
    SInt16 height;
};

// Thrown by the class library and the program's classes: an OS status or a
// four-character code such as 'nilP'.
typedef SInt32 ExceptionCode;
constexpr ExceptionCode err_NilPointer = FourCC("nilP");

// ---- Streams --------------------------------------------------------------

// Reads big-endian values from bytes it holds.
class LStream {
public:
    LStream() = default;
    LStream(const void* data, size_t size);
    // Copies n bytes out; throws eofErr when fewer remain.
    void ReadBlock(void* out, size_t n);
    SInt16 ReadSInt16();
    UInt16 ReadUInt16();
    SInt32 ReadSInt32();
    UInt32 ReadUInt32();
    size_t GetMarker() const { return mMarker; }
    size_t GetLength() const { return mBytes.size(); }
    LStream& operator>>(SInt16& v) {
        v = ReadSInt16();
        return *this;
    }
    LStream& operator>>(SInt32& v) {
        v = ReadSInt32();
        return *this;
    }
    LStream& operator>>(UInt32& v) {
        v = ReadUInt32();
        return *this;
    }

private:
    std::vector<UInt8> mBytes;
    size_t mMarker = 0;
};

// ---- Commanders -----------------------------------------------------------

// The class library's close command (the File menu's Close).
constexpr CommandT cmd_Close = 4;

class LCommander {
public:
    LCommander();
    explicit LCommander(LCommander* super);
    virtual ~LCommander();
    LCommander(const LCommander&) = delete;
    LCommander& operator=(const LCommander&) = delete;

    // ---- Keys and commands: the target and the chain of super commanders

    // A key typed while this commander is the target: the default passes it
    // to the super commander; false when no one took it.
    virtual Boolean HandleKeyPress(const EventRecord& keyEvent);
    // A command (a menu item's or one sent by code): the default passes it
    // to the super commander; false when no one obeyed it.
    virtual Boolean ObeyCommand(CommandT command, void* param);
    // Whether the command is enabled, marked and named now: the default asks
    // the super commander; at the top, everything is disabled.
    virtual void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark,
                                   UInt16& mark, Str255 name);
    // Obeys the command through the target and its super commanders.
    static Boolean ProcessCommand(CommandT command, void* param = nullptr);
    Boolean IsSuperCommanderOf(const LCommander* other) const;

    // The target: the commander that receives keys and commands first.
    static LCommander* GetTarget() { return sTarget; }
    // Makes newTarget the target when the current one lets go and the new
    // one accepts; the old target is told first (DontBeTarget), the new one
    // last (BeTarget). False when either refused.
    static Boolean SwitchTarget(LCommander* newTarget);
    Boolean IsTarget() const { return sTarget == this; }
    virtual Boolean AllowSubRemoval(LCommander*) { return true; }
    virtual Boolean AllowBeTarget(LCommander*) { return true; }
    virtual Boolean AllowDontBeTarget(LCommander*) { return true; }
    virtual void BeTarget() {}
    virtual void DontBeTarget() {}
    // Menus ask every command's status again at the next chance after this.
    static void SetUpdateCommandStatus(Boolean update) { sUpdateCommandStatus = update; }
    static Boolean GetUpdateCommandStatus() { return sUpdateCommandStatus; }

    LCommander* GetSuperCommander() const { return mSuperCommander; }
    void SetSuperCommander(LCommander* super);
    const std::vector<LCommander*>& GetSubCommanders() const { return mSubCommanders; }

    // The commander new windows attach to when none is given.
    static LCommander* GetDefaultCommander() { return sDefaultCommander; }
    static void SetDefaultCommander(LCommander* commander) { sDefaultCommander = commander; }
    // The root of the chain (the application); null until one is made.
    static LCommander* GetTopCommander() { return sTopCommander; }
    static void SetTopCommander(LCommander* commander) { sTopCommander = commander; }

private:
    LCommander* mSuperCommander = nullptr;
    std::vector<LCommander*> mSubCommanders;
    static LCommander* sDefaultCommander;
    static LCommander* sTopCommander;
    static LCommander* sTarget;
    static Boolean sUpdateCommandStatus;
};

// Attachables: only the default-attachable slot that window creation clears.
class LAttachable {
public:
    static LAttachable* GetDefaultAttachable() { return sDefaultAttachable; }
    static void SetDefaultAttachable(LAttachable* a) { sDefaultAttachable = a; }

private:
    static LAttachable* sDefaultAttachable;
};

// ---- Panes and views ------------------------------------------------------

// States that follow the enclosing pane: off, on, or on while the enclosure
// is (latent).
enum ETriState : UInt8 { triState_Off, triState_Latent, triState_On };

// A mouse-down as the class library hands it to the pane that was clicked:
// the point in port and in local coordinates, and the event record.
struct SMouseDownEvent {
    Point wherePort;
    Point whereLocal;
    EventRecord macEvent;
    Boolean delaySelect; // the window is selected after the click, not before
};

class LView;

class LPane {
public:
    virtual ~LPane();

    // ---- Identity, place in the view tree, value and text

    PaneIDT GetPaneID() const { return mPaneID; }
    void SetPaneID(PaneIDT id) { mPaneID = id; }
    // The view that holds (and owns) this pane; null at the top.
    LView* GetSuperView() const { return mSuperView; }
    // This pane when it has the ID; a view also searches its subpanes.
    virtual LPane* FindPaneByID(PaneIDT id);
    // The pane's value and text; a pane without them answers 0 and "".
    virtual SInt32 GetValue() const { return 0; }
    virtual void SetValue(SInt32) {}
    // The text as a new string the caller releases (null: the pane has none).
    virtual CFStringRef CopyCFDescriptor() const { return nullptr; }
    virtual void SetCFDescriptor(CFStringRef) {}
    // The same text as a Mac Roman length-prefixed string (cut at 255).
    void GetDescriptor(Str255 text) const;
    void SetDescriptor(ConstStr255Param text);
    // What tells listeners of this pane's changes (the control itself, or
    // the text field's control); null for a pane that tells nothing.
    virtual LBroadcaster* GetValueBroadcaster();
    // Called once the whole tree of the pane's layout is built, so that a
    // pane can find its neighbours.
    virtual void FinishCreateSelf() {}

    // Enabled panes take input; hidden panes are not shown. A view passes
    // the state to its subpanes through the toolkit.
    virtual void Enable();
    virtual void Disable();
    virtual void Show();
    virtual void Hide();

    // A mouse-down in the pane: the default calls ClickSelf.
    virtual void Click(SMouseDownEvent& mouseDown);
    virtual void ClickSelf(const SMouseDownEvent&) {}
    // The mouse-up that ends a click begun in this pane.
    virtual void EventMouseUp(const EventRecord&) {}
    // The pointer over the pane: set the cursor, and, when a region is
    // given, the area (local) where that cursor stays right.
    virtual void AdjustMouseSelf(Point, const EventRecord&, RgnHandle) {}
    // The pointer entered the pane, moved inside it (port point), left it.
    virtual void MouseEnter(Point, const EventRecord&) {}
    virtual void MouseWithin(Point, const EventRecord&) {}
    virtual void MouseLeave() {}
    // The pane the last mouse-down went to (null once it is deleted).
    static LPane* GetLastPaneClicked() { return sLastPaneClicked; }
    static void SetLastPaneClicked(LPane* pane) { sLastPaneClicked = pane; }
    void GetFrameSize(SDimension16& size) const { size = mFrameSize; }
    virtual void ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh);
    // Visible and enabled only while the enclosing views are too.
    Boolean IsVisible() const;
    Boolean IsActive() const { return mActive == triState_On; }
    Boolean IsEnabled() const;
    // Makes this pane the drawing focus (its port current); false when it
    // cannot draw.
    virtual Boolean FocusDraw(LPane* subPane = nullptr);
    // No pane has the drawing focus after this.
    static void OutOfFocus(LPane* pane);
    static LPane* GetFocus() { return sFocus; }

    // The toolkit's widget that shows the pane (a GtkWidget, held by the
    // pane); null for a pane without one.
    void* GetWidget() const { return mWidget; }
    // Takes the widget: held until the pane goes, its signals to the pane
    // cut then. Enabled and visible follow the pane's state.
    void AdoptWidget(void* widget);

protected:
    // The toolkit side of a state change (the widget made sensitive or
    // shown).
    virtual void EnabledChanged();
    virtual void VisibleChanged();

    void* mWidget = nullptr;

    SDimension16 mFrameSize = {0, 0};
    ETriState mVisible = triState_Off, mActive = triState_Off, mEnabled = triState_Off;
    static LPane* sFocus;
    static LPane* sLastPaneClicked;

private:
    friend class LView;
    PaneIDT mPaneID = PaneIDT_Undefined;
    LView* mSuperView = nullptr;
};

class LView : public LPane {
public:
    ~LView() override;
    void ResizeImageTo(SInt32 width, SInt32 height, Boolean refresh);
    void GetImageSize(SDimension16& size) const { size = mImageSize; }

    // Takes the pane as the last subpane (owned from now on).
    virtual void AddSubPane(LPane* pane);
    const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
    // This view or its first subpane, depth first, with the ID; null when
    // none has it (callers skip what a layout left out).
    LPane* FindPaneByID(PaneIDT id) override;
    // Sets the pane's value or text only when it differs from what the pane
    // shows, so that a refresh of a control already showing the value
    // broadcasts nothing. A missing pane is skipped.
    virtual void SetValueForPaneID(PaneIDT id, SInt32 value);
    virtual void SetDescriptorForPaneID(PaneIDT id, ConstStr255Param text);
    void SetCFDescriptorForPaneID(PaneIDT id, CFStringRef text);
    // FinishCreateSelf of every pane of the tree, subpanes first.
    void FinishCreateTree();

protected:
    // Deletes the subpanes, the last first (later panes may listen to
    // earlier ones).
    void DeleteSubPanes();

    SDimension16 mImageSize = {0, 0};

private:
    std::vector<LPane*> mSubPanes;
};

// Makes the listener a listener of each pane of the list found in the view
// (the class library's 'RidL' linking): the panes that tell nothing, and
// the IDs the layout lacks, are skipped.
void LinkListenerToBroadcasters(LListener* listener, LView* view,
                                const std::vector<PaneIDT>& paneIDs);

// ---- Windows ----------------------------------------------------------------

// Class-library window attributes.
enum : UInt32 {
    windAttr_Modal = 0x80000000,
    windAttr_Floating = 0x40000000,
    windAttr_Regular = 0x20000000,
    windAttr_ShowNew = 0x00800000,
    windAttr_Enabled = 0x00400000
};

// The window-info record of a window layout (24 bytes, big-endian).
struct SWindowInfo {
    ResIDT WINDid;
    SInt16 layer; // 0 modal, 1 floating, other regular
    UInt32 attributes;
    SInt16 minimumWidth, minimumHeight;
    SInt16 maximumWidth, maximumHeight;
    SInt16 standardWidth, standardHeight;
    SInt32 userCon;
};
// Reads the record from the stream (throws eofErr when it is short).
SWindowInfo ReadWindowInfo(LStream& stream);

class LWindow : public LView, public LCommander {
public:
    // A window without a platform window yet: subclasses make it.
    LWindow();
    // The class library's own window from a layout stream: a document,
    // floating or movable-modal window by the record's layer.
    explicit LWindow(LStream* stream);
    ~LWindow() override;

    WindowRef GetMacWindow() const { return mMacWindowP; }
    CGrafPtr GetMacPort() const;
    Boolean HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }
    UInt32 GetAttributes() const { return mAttributes; }
    SInt32 GetUserCon() const { return mUserCon; }
    void GetMinMaxSize(Rect& minMax) const { minMax = mMinMaxSize; }
    void GetStandardSize(SDimension16& size) const { size = mStandardSize; }
    FourCharCode GetModelKind() const { return mModelKind; }
    Boolean UsesSubModelList() const { return mUseSubModelList; }

    // Calls FinishCreateSelf once.
    void FinishCreate();
    void FinishCreateSelf() override {}
    void Show() override;
    void Hide() override;
    virtual void Select();
    virtual void Activate();
    virtual void Deactivate();
    virtual void ActivateSelf() {}
    virtual void DeactivateSelf() {}
    // A mouse-down on the window, by the part of the window it hit: the drag
    // region to ClickInDrag, a frame widget to its own call, else to the
    // content through Click.
    virtual void HandleClick(const EventRecord& event, SInt16 part);
    virtual void ClickInDrag(const EventRecord&) {}
    // The close widget: when the press ends on it, the window obeys the
    // close command (passing it up its chain when it is not its own).
    virtual void ClickInGoAway(const EventRecord& event);
    // The zoom widget (part wInZoomIn or wInZoomOut): the window's class
    // decides what zooming is; the class library's windows have no zoom.
    virtual void ClickInZoom(const EventRecord&, SInt16) {}
    // The collapse widget: when the press ends on it, the window collapses.
    virtual void ClickInCollapse(const EventRecord& event);
    // A key typed in the window, with all it typed in UTF-16 and whether it
    // went down, repeats or came up, before the target hears of it as a key
    // record; true when the window took it.
    virtual Boolean HandleUnicodeForKey(const PXWindowInput&) { return false; }
    // Focuses, then DrawSelf; the region is the part to draw (null: all).
    virtual void Draw(RgnHandle region);
    virtual void DrawSelf() {}
    Boolean FocusDraw(LPane* subPane = nullptr) override;

    // The content's global bounds as last cached.
    void GetGlobalBounds(Rect& bounds) const { bounds = mGlobalBounds; }
    Point GetGlobalTopLeft() const { return Point{mGlobalBounds.top, mGlobalBounds.left}; }
    // Moves the content's top-left to the global point.
    virtual void DoSetPosition(Point topLeft);
    void MoveWindowTo(SInt16 h, SInt16 v) { DoSetPosition(Point{v, h}); }
    // Moves and sizes the content to the global rectangle.
    virtual void DoSetBounds(const Rect& bounds);
    void ResizeWindowTo(SInt16 width, SInt16 height);
    // Reads the bounds back from the platform window after an outside change.
    void ResyncGlobalBounds();

    // A global point in the window's port coordinates (the current port is
    // kept).
    Point GlobalToPortPoint(Point global);
    // The window object of a platform window in the window list, or null.
    static LWindow* FetchWindowObject(WindowRef window);
    static const std::vector<LWindow*>& GetWindowList();

protected:
    // Applies a window-info record: attributes with the layer bit, sizes,
    // user constant.
    void ApplyWindowInfo(const SWindowInfo& info);
    // Takes the platform window: sets the port, registers it, stores this
    // object in its reference constant, sizes frame and image to the port
    // and caches the bounds; visible, active and enabled start off (enabled
    // on with windAttr_Enabled).
    void AdoptMacWindow(WindowRef window);
    void SetModelKind(FourCharCode kind, Boolean useSubModelList) {
        mModelKind = kind;
        mUseSubModelList = useSubModelList;
    }

    WindowRef mMacWindowP = nullptr;
    UInt32 mAttributes = 0;
    Rect mMinMaxSize = {0, 0, 16000, 16000}; // top/left minimum, bottom/right maximum
    SDimension16 mStandardSize = {32767, 32767};
    SInt32 mUserCon = 0;
    Rect mGlobalBounds = {0, 0, 0, 0};
    RGBColor mForeColor = {0, 0, 0}, mBackColor = {65535, 65535, 65535};
    FourCharCode mModelKind = 0;
    Boolean mUseSubModelList = false;
};

// ---- Window layouts, registrar and reanimator -----------------------------

struct PXWindowLayout {
    ClassIDT classID = 0;
    std::vector<UInt8> record; // the 24-byte window-info record
};
// The window layout with this id; false when it is missing or malformed.
bool PXLoadWindowLayout(ResIDT id, PXWindowLayout* layout);
// The 'WIND' resource: bounds and title; false when missing or malformed.
bool PXLoadWindowResource(ResIDT id, Rect* bounds, std::string* title);

typedef void* (*ClassCreatorFunc)(LStream* stream);
class URegistrar {
public:
    static void RegisterClass(ClassIDT id, ClassCreatorFunc creator);
    static ClassCreatorFunc Lookup(ClassIDT id);
};
template <typename T> void RegisterClass_() {
    URegistrar::RegisterClass(T::class_ID,
                              [](LStream* s) -> void* { return static_cast<LWindow*>(new T(s)); });
}

class UReanimator {
public:
    // Makes the window of the layout through its registered class; null when
    // the layout is missing or its class is not registered. Exceptions of
    // the constructor pass on.
    static LWindow* ReanimateWindow(ResIDT layoutID);
};
