// The program's scripting classes: the application, docks, layers, slots,
// windows, colour sets, textures and hot keys, as rows of the class table
// that the object-support layer dispatches on, with the object specifiers
// scripts see for them. Every change a script makes goes through the same
// setters as the user's own edits, with no undo.
#pragma once

#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXObjectSupport.h"

enum : OSType {
    kScriptDockClass = FourCC("cDCK"),
    kScriptLayerClass = FourCC("cLYR"),
    kScriptSlotClass = FourCC("cSLT"),
    kScriptColourSetClass = FourCC("cCOL"),
    kScriptTextureClass = FourCC("cTXT"),
    kScriptWindowClass = FourCC("cwin"),
    kScriptOptionsWindowProperty = FourCC("cOPT"),
    kScriptClippingWindowProperty = FourCC("cCLP"),
    kScriptPasteIntoParameter = FourCC("Into"), // what a paste goes into
};

// The rows of the event table, by the event they stand for.
enum : SInt32 {
    kRowCount = 0,
    kRowExists,
    kRowGetData,
    kRowSetData,
    kRowClose,
    kRowMake,
    kRowSave,
    kRowSelect,
    kRowDelete,
    kRowMove,
    kRowDuplicate,
    kRowOpen,
    kRowOpenApplication,
    kRowReopen,
    kRowQuit,
    kRowShowPreferences,
    kRowPrint,
    kRowConfigure,
    kRowRecordingOn,
    kRowRecordingOff,
    kRowRotate,
    kRowCleanUp,
    kRowCleanUpByName,
    kRowCleanUpByType,
    kRowCleanUpByCreator,
    kRowCleanUpByKind,
    kRowCleanUpByLabel,
    kRowCleanUpByFrequency,
    kRowHide,
    kRowReveal,
    kRowOpenURL,
    kRowAppearanceChanged,
    kRowCut,
    kRowCopy,
    kRowPaste,
    kScriptEventRowCount
};

extern const ScriptEventEntry kScriptEventTable[kScriptEventRowCount];

// The class table's rows; the property lists of the first four are filled
// from the property schemas by InstallAppleEventHandlers.
enum : SInt32 {
    kApplicationRow = 0,
    kDockRow,
    kLayerRow,
    kSlotRow,
    kColourSetRow,
    kTextureRow,
    kWindowRow,
    kHotKeyRow,
    kScriptClassRowCount
};
extern ScriptClassEntry gScriptClassTable[kScriptClassRowCount];

// ---- Shared by the class handlers ----
// Marks that an event is being handled, so that its changes are not recorded.
void BeginScriptEvent();
// The classroom lock of the preferences record.
Boolean ScriptChangesLocked();
// The dock a token's serial number names, or null.
DockHandle FindDockBySerialNumber(UInt32 serial);
// The dock of a token of a dock, layer, slot or their hot keys; -1728 when it is gone.
OSStatus TokenDock(const ScriptToken* token, DockHandle* dock);
// Reads the 'insh' parameter and resolves it into a token.
OSStatus ResolveInsertionTarget(const AppleEvent* event, AEDesc* target);
// Sorts a layer by a clean-up event's criterion and redraws the dock.
OSStatus SortLayerForEvent(DockHandle dock, SInt16 layer, const AppleEvent* event);
OSStatus CleanUpLayerAndDraw(DockHandle dock, SInt16 layer);

// ---- Elements ----
// One class of element a container holds: how many there are, and the token
// of the n-th. An index outside 1 to the count gives outOfRange; where that
// is noErr any index gives a token, which the element's own operations test.
struct ScriptElementKind {
    OSType elementClass;
    OSStatus (*count)(const ScriptToken* container, SInt32* count);
    ScriptToken (*nth)(const ScriptToken* container, SInt32 index);
    OSStatus outOfRange;
};
// The element kinds of one class of container.
struct ScriptElementKinds {
    OSType containerClass;
    const ScriptElementKind* kinds;
    size_t kindCount;
};
// The count and n-th element operations every class row shares: -50 for a
// missing argument or a token that is no element of the container's class,
// 5305 for an element class the container does not hold.
OSStatus CountElementsOf(const ScriptElementKinds& owner, const ScriptToken* token, OSType cls,
                         SInt32* count);
OSStatus GetNthElementOf(const ScriptElementKinds& owner, const ScriptToken* token, OSType cls,
                         SInt32 index, ScriptToken* element);
// The element kinds of the classes that hold elements.
extern const ScriptElementKinds kApplicationOwner, kDockOwner, kLayerOwner, kSlotOwner;
// The count and n-th element operations of such a class's row.
template <const ScriptElementKinds& Owner>
OSStatus CountElementsOfClass(const ScriptToken* token, OSType cls, SInt32* count) {
    return CountElementsOf(Owner, token, cls, count);
}
template <const ScriptElementKinds& Owner>
OSStatus NthElementOfClass(const ScriptToken* token, OSType cls, SInt32 index,
                           ScriptToken* element) {
    return GetNthElementOf(Owner, token, cls, index, element);
}
// The position of the n-th (1-based) slot of the layer, row by row, as a
// layer's slot elements are numbered; -50 when n lies outside the layer or
// the dock or layer is bad.
OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position);
// A count that never changes.
template <SInt32 N> OSStatus CountAlways(const ScriptToken*, SInt32* count) {
    *count = N;
    return noErr;
}
// The property codes of a fixed hot-key table, counted from 1.
template <size_t N> OSType HotKeyAt(const OSType (&codes)[N], SInt32 index) {
    return codes[index - 1];
}

// The answer to opening a window: one the program could not make (the
// settings windows are not part of it yet) is no object, never a success;
// any other failure of the shower is its own.
OSStatus WindowOpened(OSStatus shown, bool open);

// ---- Starting a set-property operation ----
// The start every set-property operation shares: null arguments refused and
// classroom mode locked. True when the operation goes on; the refusal's
// status is in *status otherwise.
bool MaySetProperty(const ScriptToken* token, const AEDesc* data, OSStatus* status);

// ---- Values between descriptors and setters ----
// Reads the descriptor as one value and hands it to set; a failed read is
// returned and sets nothing.
template <typename T, typename Set>
OSStatus ApplyDesc(OSStatus (*read)(const AEDesc*, T*), const AEDesc* data, Set set) {
    T value;
    OSStatus err = read(data, &value);
    return err != noErr ? err : set(value);
}
// A text (none at all: -1700).
template <typename Set> OSStatus ApplyDescString(const AEDesc* data, Set set) {
    CFStringRef s = nullptr;
    OSStatus err = DescToCFString(data, &s);
    CFRef<CFStringRef> text(s);
    if (err == noErr && !text)
        err = errAECoercionFail;
    return err != noErr ? err : set(CFStringRef(text));
}
// Icon-family data, disposed afterwards.
template <typename Set> OSStatus ApplyDescIconFamily(const AEDesc* data, Set set) {
    Handle family = nullptr;
    OSStatus err = DescToIconFamily(data, &family);
    if (err == noErr)
        err = set(family);
    if (family)
        DisposeHandle(family);
    return err;
}
// A list (anything else: -1700).
template <typename Set> OSStatus ApplyDescArray(const AEDesc* data, Set set) {
    CFRef<CFPropertyListRef> value(CopyDescAsCFValue(data));
    if (!value || CFGetTypeID(value) != CFArrayGetTypeID())
        return errAECoercionFail;
    return set(CFArrayRef(CFPropertyListRef(value)));
}
OSStatus EnumToDesc(OSType value, AEDesc* desc);
OSStatus DoubleToDesc(double value, AEDesc* desc);
// A string read by copy (released here) as 'utxt'.
OSStatus CopiedStringToDesc(OSStatus copied, CFStringRef string, AEDesc* desc);
// An icon family read into a new handle (disposed here) as 'icns'.
OSStatus CopiedIconToDesc(OSStatus copied, Handle family, AEDesc* desc);

// The start every get-property operation shares: null arguments refused and
// the value emptied; an element token (no property) answers its specifier.
// True when that already answered, with the status in *status.
bool AnswerUnlessProperty(const ScriptToken* token, AEDesc* value, OSStatus* status);
// The dock of an element token of class cls (not of one of its properties),
// found by find; with classroom set, classroom mode refuses (-54).
template <typename Find>
OSStatus ElementDock(const ScriptToken* token, OSType cls, bool classroom, Find find,
                     DockHandle* dock) {
    if (token->kind != cls)
        return errAEEventNotHandled;
    if (classroom && ScriptChangesLocked())
        return permErr;
    return find(token, dock);
}
// A changing handler's start: the dock of an element token of class cls,
// refused in classroom mode, handed to op.
template <typename Find, typename Op>
OSStatus OnElement(const ScriptToken* token, OSType cls, Find find, Op op) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = ElementDock(token, cls, true, find, &dock);
    return err != noErr ? err : op(dock);
}
// An 'open' of an element's options window property: the dock found by find,
// refused for any other property and in classroom mode, the window shown by
// show and answered as opened when shown says it is there.
template <typename Find, typename Show, typename Shown>
OSStatus OpenOptionsWindowOf(const ScriptToken* token, Find find, Show show, Shown shown) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = find(token, &dock);
    if (err != noErr)
        return err;
    if (token->kind != kScriptPropertyKind)
        return errAEEventNotHandled;
    if (token->propertyCode != kScriptOptionsWindowProperty)
        return errAENoSuchObject;
    if (ScriptChangesLocked())
        return permErr;
    err = show(dock);
    return WindowOpened(err, shown(dock));
}
// The get-property operation of a dock, layer or slot: after the start every
// get-property operation shares, find gives the token's dock (or the
// status to answer) and read answers the value.
template <typename Find, typename Read>
OSStatus GetElementProperty(const ScriptToken* token, AEDesc* value, Find find, Read read) {
    OSStatus err;
    if (AnswerUnlessProperty(token, value, &err))
        return err;
    DockHandle dock;
    err = find(token, &dock);
    return err != noErr ? err : read(dock);
}

// ---- Object specifiers ----
OSStatus CreateDockSpecifier(DockHandle dock, AEDesc* specifier);
OSStatus CreateLayerSpecifier(DockHandle dock, SInt16 layer, AEDesc* specifier);
OSStatus CreateSlotSpecifier(DockHandle dock, SInt16 layer, SlotPosition position,
                             AEDesc* specifier);
OSStatus CreateWindowSpecifier(WindowRef window, AEDesc* specifier);
// The window at this place of the visible windows, counted from the front.
OSStatus CreateWindowIndexSpecifier(SInt32 index, AEDesc* specifier);
OSStatus CreateColourSetSpecifier(SInt16 index, AEDesc* specifier);
OSStatus CreateTextureSpecifier(SInt16 index, AEDesc* specifier);
// A property of the container (consumed): class 'prop', form 'prop', key the code.
OSStatus CreatePropertySpecifier(AEDesc* container, OSType code, AEDesc* specifier);
OSStatus CreateDockPropertySpecifier(DockHandle dock, OSType code, AEDesc* specifier);
OSStatus CreateLayerPropertySpecifier(DockHandle dock, SInt16 layer, OSType code,
                                      AEDesc* specifier);
OSStatus CreateSlotPropertySpecifier(DockHandle dock, SlotPosition position, SInt16 layer,
                                     OSType code, AEDesc* specifier);
// The specifier of any token of the table.
OSStatus CreateTokenSpecifier(const ScriptToken* token, AEDesc* specifier);

// ---- Typed property setters from descriptors (no undo) ----
OSStatus SetDockPropertyFromDesc(OSType code, DockHandle dock, const AEDesc* data);
OSStatus SetLayerPropertyFromDesc(OSType code, DockHandle dock, SInt16 layer, const AEDesc* data);

// The selection: the specifiers of every selected filled slot, docks in
// list order, slots in index order (an empty list when none is selected).
OSStatus CopySelectionAsDesc(AEDesc* list);

// ---- Windows ----
class TDialogWindow;
// A window of the scripts' window list: one of the program's dialog windows,
// or any other of its windows; neither when there is no such window.
struct ScriptWindow {
    WindowRef window = nullptr;
    TDialogWindow* dialog = nullptr;
};
SInt32 CountVisibleWindows();
ScriptWindow GetVisibleWindow(SInt32 index);
// 1-based from the front; 0 when the window is not among the visible ones.
SInt32 GetVisibleWindowIndex(WindowRef window);
ScriptWindow WindowFromID(UInt32 id);
UInt32 WindowID(WindowRef window);
// The structure bounds of every shown dock window as a list of 'qdrt'.
OSStatus CopyDockWindowBoundsAsDesc(AEDesc* list);

// ---- The class rows' operations ----
OSStatus ApplicationClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus ApplicationClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus DockClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus DockClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus LayerClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus LayerClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus SlotClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus SlotClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus WindowClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus WindowClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus ColourSetClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus ColourSetClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus TextureClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus TextureClassSetProperty(const ScriptToken*, const AEDesc*);
OSStatus HotKeyClassGetProperty(const ScriptToken*, AEDesc*);
OSStatus HotKeyClassSetProperty(const ScriptToken*, const AEDesc*);

// The handler tables of the classes (one entry per event row).
extern const ScriptClassHandler kApplicationHandlers[kScriptEventRowCount];
extern const ScriptClassHandler kDockHandlers[kScriptEventRowCount];
extern const ScriptClassHandler kLayerHandlers[kScriptEventRowCount];
extern const ScriptClassHandler kSlotHandlers[kScriptEventRowCount];
extern const ScriptClassHandler kGenericOnlyHandlers[kScriptEventRowCount];
extern const ScriptClassHandler kWindowHandlers[kScriptEventRowCount];

// The open-URL event, installed ahead of the class dispatch.
OSErr OpenURLEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// The failed open of a URL whose sender waited for no answer (0 when none),
// taken so that it is told once.
OSStatus TakeDeferredOpenURLError();

// The dock save event: in place, or to a new file (binary or XML, or as a copy),
// or as a folder of the dock's items.
OSStatus HandleDockSaveEvent(const ScriptToken* token, const AppleEvent* event, AEDesc* result);
