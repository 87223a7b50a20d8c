// The application as scripts see it: the root of every object specifier,
// the owner of the docks, windows, colour sets, textures and global hot
// keys, with the preferences as its properties; and the events that name no
// object (quit, preferences, recording, opening a URL).
#include "app/PXInit.h"
#include "app/PXSounds.h"
#include "autodocks/PXAutomaticDockRemoval.h"
#include "autodocks/PXFileManagerRequests.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFolders.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXOpening.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "model/PXApplicationLists.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"
#include "platform/memory/Memory.h"
#include "platform/resources/StringLists.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXPropertyRecording.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {
// Index in kMainStrings of the name MakeDock gives a dock that a script makes with a property
// record; a name in that record is applied afterwards.
constexpr SInt16 kUntitledDockString = 40;
// Names the first layer of a dock made from a record, and is the base of the numbered default name
// in MakeLayer.
constexpr SInt16 kLayerNameString = 73;
constexpr SInt32 kTextureCount = 16;
// Sizes the code table below and is the fixed count of hot key elements. A code added to the table
// without raising it does not compile; raising it without a code leaves a zero entry that an index
// can reach.
constexpr SInt32 kApplicationHotKeyCount = 17;
constexpr OSType kSelection = FourCC("sele");
constexpr OSType kClipboard = FourCC("pcli");

// The order matters: NthApplicationHotKey picks a code from here by index, so moving an entry
// changes which hot key a script's index names.
const OSType kApplicationHotKeys[kApplicationHotKeyCount] = {
    FourCC("pBWF"), FourCC("pBHK"), FourCC("pFHK"), FourCC("pHAK"), FourCC("pHHK"), FourCC("pHOK"),
    FourCC("pXHK"), FourCC("pMHK"), FourCC("pQAA"), FourCC("pSAK"), FourCC("pSBK"), FourCC("pSBT"),
    FourCC("pSFK"), FourCC("pTBA"), FourCC("pTGH"), FourCC("pWBK"), FourCC("pWFK")};

// Pairs a property code with the routine that fills in the folder's reference; the routine answers
// false when it has none to give.
struct FolderProperty {
    OSType code;
    Boolean (*find)(FSRef*);
};
// Reading a folder property, asking whether it exists and opening it all go through this table, so
// one new row serves the three.
const FolderProperty kFolders[] = {
    {FourCC("pDCF"), GetDocksFolder},          {FourCC("pTXF"), GetTexturesFolder},
    {FourCC("pSCR"), GetScriptsFolder},        {FourCC("pTEM"), GetStationeryFolder},
    {FourCC("pWSF"), GetWindowSettingsFolder}, {FourCC("pCST"), GetColourSetsFolder},
    {FourCC("pSNF"), GetSoundsFolder}};

// Serves as test and lookup in one: null means that the code names no folder. The result points
// into the constant table, so nobody frees it.
const FolderProperty* FindFolderProperty(OSType code) {
    for (const FolderProperty& f : kFolders)
        if (f.code == code)
            return &f;
    return nullptr;
}

// The program windows named by application properties.
constexpr OSType kAboutWindow = FourCC("cABT"), kOpenLocationWindow = FourCC("cLOC"),
                 kPreferencesWindow = FourCC("cPRF"), kPaintPaletteWindow = FourCC("cDPW");
// Codes that stand for windows and not for values: reading one is refused, while exists, close and
// open branch on this table. ApplicationSelect does not consult it and relies on the window
// lookups alone.
const OSType kWindowPropertyCodes[] = {kPreferencesWindow,  FourCC("cXCL"), FourCC("cWXL"),
                                       FourCC("cHID"),      FourCC("cHOD"), FourCC("cPPW"),
                                       FourCC("cVPW"),      FourCC("cWPW"), kOpenLocationWindow,
                                       kPaintPaletteWindow, kAboutWindow};

bool IsWindowProperty(OSType code) {
    for (OSType w : kWindowPropertyCodes)
        if (w == code)
            return true;
    return false;
}

// Every non-empty slot, docks in list order, slots in index order; the first
// failure of visit ends the walk.
template <typename Visit> OSStatus ForEachFilledSlot(Visit visit) {
    // The number of docks is asked for again on each pass, so a visit that adds or removes a dock
    // changes where the walk ends.
    for (SInt16 d = 1; d <= CountDocks(); ++d) {
        DockHandle dock = GetIndDock(d);
        // Slots of all layers share one run of indexes: 6 columns, 1 row and 2 layers give 12
        // slots, indexes 0 to 11. The product is taken once per dock, before its first visit, and
        // has to fit in 16 bits.
        SInt16 count = SInt16((*dock)->columns * (*dock)->rows * (*dock)->layerCount);
        for (SInt16 i = 0; i < count; ++i) {
            // Turns the running index back into a position and a layer; an index that has none
            // ends the whole walk with paramErr.
            SlotPosition position;
            SInt16 layer;
            if (!GetSlotPosition(dock, i, &position, &layer))
                return paramErr;
            // Visitors are never called for an empty slot, so they need no test of their own.
            if (IsSlotEmpty(dock, position, layer))
                continue;
            OSStatus err = visit(dock, position, layer);
            if (err != noErr)
                return err;
        }
    }
    return noErr;
}

// Narrows the walk to selected slots by answering noErr for the others, which keeps the walk
// going. Selection is tested when a slot is reached, not gathered beforehand, so a visit that
// changes the selection affects the slots still to come. Slots on layers that are not shown count
// too.
template <typename Visit> OSStatus ForEachSelectedSlot(Visit visit) {
    return ForEachFilledSlot([&](DockHandle dock, SlotPosition position, SInt16 layer) {
        return IsSlotSelected(dock, position, layer) ? visit(dock, position, layer)
                                                     : OSStatus(noErr);
    });
}

} // namespace

// Builds a list of slot specifiers in walk order. With nothing selected the result is an empty
// list, not a null descriptor. On success the caller disposes of the list; on failure it has been
// disposed of here.
OSStatus CopySelectionAsDesc(AEDesc* list) {
    OSStatus err = AECreateList(nullptr, 0, false, list);
    if (err == noErr)
        err = ForEachSelectedSlot([list](DockHandle dock, SlotPosition position, SInt16 layer) {
            // Starts as a null descriptor so that the disposal below is valid even when no
            // specifier could be made.
            AEDesc one = {typeNull, nullptr};
            OSStatus e = CreateSlotSpecifier(dock, layer, position, &one);
            // Index 0 appends, and the list keeps its own copy, so the specifier can be disposed
            // of straight away.
            if (e == noErr)
                e = AEPutDesc(list, 0, &one);
            AEDisposeDesc(&one);
            return e;
        });
    // A failure halfway leaves a list with some of the slots; it is dropped so that no partial
    // selection is returned.
    if (err != noErr)
        AEDisposeDesc(list);
    return err;
}

namespace {

// True when one of the specifiers resolves to this very slot.
bool SlotNamed(const AEDesc* specifiers, DockHandle dock, SInt16 layer, SlotPosition position) {
    // A single specifier is treated as a list of one. An empty list leaves nothing to compare, so
    // no slot is named, and setting the selection to it deselects everything.
    long count = 1;
    bool isList = specifiers->descriptorType == typeAEList;
    if (isList)
        AECountItems(specifiers, &count);
    for (long i = 1; i <= count; ++i) {
        // Fresh null descriptors for each item keep both disposals valid whichever step fails.
        AEDesc item = {typeNull, nullptr}, resolved = {typeNull, nullptr};
        if (isList)
            AEGetNthDesc(specifiers, i, typeWildCard, nullptr, &item);
        else
            AEDuplicateDesc(specifiers, &item);
        ScriptToken t;
        // The steps run left to right and stop at the first failure, so the token is read only
        // after it was filled in. A specifier that does not resolve, or that names something other
        // than a slot, just does not match. Docks are compared by serial number.
        bool same = AEResolve(&item, kAEIDoMinimum, &resolved) == noErr &&
                    resolved.descriptorType == kScriptSlotClass &&
                    DescToToken(&resolved, &t) == noErr && t.dock == (*dock)->serialNumber &&
                    t.layer == layer && t.slotPosition == position;
        // Both are disposed of before the early return, so a match leaks nothing.
        AEDisposeDesc(&resolved);
        AEDisposeDesc(&item);
        if (same)
            return true;
    }
    return false;
}

// Makes the selection equal to the slots named by comparing each filled slot of each dock with the
// data. If A and B are selected and the data names B and C, then A is deselected, B is left alone
// and C is selected. Specifiers that match no filled slot are passed over without an error. The
// first failure ends the walk and leaves earlier changes in place.
OSStatus SetSelectionFromDesc(const AEDesc* data) {
    return ForEachFilledSlot([data](DockHandle dock, SlotPosition position, SInt16 layer) {
        // Resolves the specifiers anew for each filled slot: 3 specifiers and 40 filled slots can
        // take up to 120 resolutions, so long lists are slow.
        bool named = SlotNamed(data, dock, layer, position);
        bool selected = IsSlotSelected(dock, position, layer);
        OSStatus err = noErr;
        if (named && !selected) {
            // A slot is selected only once its dock is open and its layer shown. Each step is
            // taken only when needed and only if the one before it succeeded.
            if ((*dock)->minimised)
                err = MaximiseDock(dock, false, false);
            if (err == noErr && (*dock)->currentLayer != layer)
                err = SwitchToLayer(dock, layer, false, true);
            if (err == noErr)
                err = SelectSlot(dock, position, layer, false, false, false);
        } else if (!named && selected) {
            err = DeselectSlot(dock, position, layer, true, false);
        }
        return err;
    });
}

// The type declared for the property picks both the getter and the form of the descriptor. A
// property whose type has no case here is left unhandled.
OSStatus GetPreferenceValue(OSType code, AEDesc* value) {
    switch (ApplicationPropertyType(code)) {
    case kPXTypeBoolean:
        return BooleanToDesc(GetBoolPrefField(code), value);
    case kPXTypeEnum:
        return EnumToDesc(GetEnumPrefField(code), value);
    case kPXTypeSInt32:
        return LongToDesc(GetLongPrefField(code), value);
    case kPXTypeDouble:
        return DoubleToDesc(GetDoublePrefField(code), value);
    case kPXTypeOSType:
        return TypeToDesc(GetTypePrefField(code), value);
    case kPXTypeText: {
        CFRef<CFMutableStringRef> text(CopyTextPrefField(code));
        // A text that is not there is no error: the value stays the null descriptor that
        // ApplicationClassGetProperty put in it. Icon and list values behave the same way.
        return text ? CFStringToDesc(text, value) : OSStatus(noErr);
    }
    case kPXTypeIconData: {
        CFRef<CFDataRef> data(CopyIconPrefField(code));
        if (!data)
            return noErr;
        // The descriptor gets its own copy of the bytes, which matters because the data is
        // released at the end of this block.
        return AECreateDesc(FourCC("icns"), CFDataGetBytePtr(data), CFDataGetLength(data), value);
    }
    case kPXTypeHotKey:
        // Reading answers with a token for the hot key as an object, not with its chord;
        // SetPreferenceValue takes a chord.
        return TokenToDesc(MakeApplicationHotKeyToken(code), value);
    case kPXTypeCFValue: {
        // This property is computed from the dock windows, so it has to be caught before the
        // lookup of stored lists.
        if (code == FourCC("pDkR"))
            return CopyDockWindowBoundsAsDesc(value);
        CFRef<CFArrayRef> list(CopyArrayPrefField(code));
        return list ? CFValueToDesc(list, value) : OSStatus(noErr);
    }
    default:
        return errAEEventNotHandled;
    }
}

// The codes with a meaning of their own are tried first; whatever is left is taken for a
// preference.
OSStatus GetApplicationPropertyValue(OSType code, AEDesc* value) {
    if (code == kSelection)
        return CopySelectionAsDesc(value);
    if (code == kClipboard)
        return CopyClipboardAsDesc(value);
    if (const FolderProperty* folder = FindFolderProperty(code)) {
        FSRef ref;
        // A folder that cannot be found is reported as a missing object, not as an empty value.
        return folder->find(&ref) ? FSRefToDesc(&ref, false, value) : errAENoSuchObject;
    }
    // A window has no value to read, and its code must not reach the preference lookup.
    if (IsWindowProperty(code))
        return errAEEventNotHandled;
    return GetPreferenceValue(code, value);
}

// Counterpart of GetPreferenceValue: the declared type chooses the conversion from the descriptor,
// and the lambda hands the converted value to the setter for that type. A property of any other
// type is no object here, whereas reading it answers that the event is not handled.
OSStatus SetPreferenceValue(OSType code, const AEDesc* data) {
    switch (ApplicationPropertyType(code)) {
    case kPXTypeBoolean:
        return ApplyDesc(DescToBoolean, data,
                         [&](Boolean v) { return SetBoolPref(code, v, true); });
    case kPXTypeEnum:
        return ApplyDesc(DescToEnum, data, [&](OSType v) { return SetEnumPref(code, v, true); });
    case kPXTypeSInt32:
        return ApplyDesc(DescToLong, data, [&](SInt32 v) { return SetLongPref(code, v, true); });
    case kPXTypeDouble:
        return ApplyDesc(DescToDouble, data,
                         [&](double v) { return SetDoublePref(code, v, true); });
    case kPXTypeOSType:
        return ApplyDesc(DescToType, data, [&](OSType v) { return SetTypePref(code, v, true); });
    case kPXTypeText:
        return ApplyDescString(data, [&](CFStringRef v) { return SetTextPref(code, v, true); });
    case kPXTypeIconData:
        return ApplyDescIconFamily(data, [&](Handle v) { return SetIconPref(code, v, true); });
    case kPXTypeHotKey:
        // The setter takes the chord by address; it points at the lambda's own parameter and is
        // valid only during the call.
        return ApplyDesc(DescToHotKey, data,
                         [&](HotKeyChord v) { return SetHotKeyPref(code, &v, true, false); });
    case kPXTypeCFValue:
        return ApplyDescArray(data, [&](CFArrayRef v) { return SetAppListPref(code, v, true); });
    default:
        return errAENoSuchObject;
    }
}

// ---- Handlers ----

OSStatus NeedsProperty(const ScriptToken* token) {
    // Turns away events aimed at the application itself, so handlers that start with this test can
    // read propertyCode without checking further.
    return token->kind == kScriptPropertyKind ? OSStatus(noErr) : OSStatus(errAEEventNotHandled);
}

// The handlers that act on the selected items alone: any other property is
// no object, and the changing ones refuse in classroom mode.
OSStatus NeedsSelection(const ScriptToken* token, bool changes) {
    // Begins the script event itself, so handlers that call this do not. The tests run in a fixed
    // order: in classroom mode a wrong property still gets errAENoSuchObject, and only a change to
    // the selection gets permErr.
    BeginScriptEvent();
    OSStatus err = NeedsProperty(token);
    if (err == noErr && token->propertyCode != kSelection)
        err = errAENoSuchObject;
    if (err == noErr && changes && ScriptChangesLocked())
        err = permErr;
    return err;
}

// The first test that fits the code decides, from the special windows down to the selection;
// everything else, the clipboard and the preferences included, goes to the generic handler.
OSStatus ApplicationExists(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    if (token->kind != kScriptPropertyKind)
        return GenericExistsHandler(token, event, result);
    OSType code = token->propertyCode;
    FSRef ref;
    // The palette is also in the table of window codes, so it has to be tested before
    // IsWindowProperty, whose branch looks only for dialogs and the preferences window.
    if (code == kPaintPaletteWindow)
        return BooleanToDesc(GetDockPaintWindow() != nullptr, result);
    if (IsListWindowClass(code))
        return BooleanToDesc(IsListWindowOpen(code), result);
    // The preferences window may be open as a TPrefsWindow and not as a dialog, so either one
    // counts.
    if (IsWindowProperty(code))
        return BooleanToDesc(TDialogWindow::Find(code) != nullptr ||
                                 (code == kPreferencesWindow && TPrefsWindow::Get()),
                             result);
    // Only the routine's answer is wanted; the reference it fills in is dropped.
    if (const FolderProperty* folder = FindFolderProperty(code))
        return BooleanToDesc(folder->find(&ref), result);
    if (code == kSelection)
        return BooleanToDesc(AnySlotSelected(), result);
    return GenericExistsHandler(token, event, result);
}

// Accepts window codes alone, then asks each kind of window in turn; the lookups that do not match
// simply do nothing.
OSStatus ApplicationClose(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    OSStatus err = NeedsProperty(token);
    if (err == noErr && !IsWindowProperty(token->propertyCode))
        err = errAENoSuchObject;
    if (err != noErr)
        return err;
    // A window that is not open is no error.
    CloseListWindowOfClass(token->propertyCode);
    // A dialog with this code takes precedence: the preferences window is tried only when no
    // dialog was found.
    if (TDialogWindow* window = TDialogWindow::Find(token->propertyCode))
        window->ObeyCommand(cmd_Close);
    else if (TPrefsWindow* prefs = TPrefsWindow::Get();
             prefs && token->propertyCode == kPreferencesWindow)
        prefs->AttemptClose();
    if (TDockPaintWindow* palette = GetDockPaintWindow();
        palette && token->propertyCode == kPaintPaletteWindow)
        palette->AttemptClose();
    return noErr;
}

// Unlike closing, selecting needs an open window. A property that names no window falls through
// the same lookups and ends with the same error.
OSStatus ApplicationSelect(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    OSStatus err = NeedsProperty(token);
    if (err != noErr)
        return err;
    if (TDockPaintWindow* palette = GetDockPaintWindow();
        palette && token->propertyCode == kPaintPaletteWindow) {
        palette->Select();
        return noErr;
    }
    if (SelectListWindowOfClass(token->propertyCode))
        return noErr;
    TDialogWindow* window = TDialogWindow::Find(token->propertyCode);
    // TPrefsWindow::Get takes no code, so it is asked only for the preferences property; otherwise
    // selecting some other, closed window would bring the preferences forward.
    TPrefsWindow* prefs = token->propertyCode == kPreferencesWindow ? TPrefsWindow::Get() : nullptr;
    if (!window && !prefs)
        return errAENoSuchObject; // no such window is open
    // The test above guarantees that one of the two is set; a dialog wins when both are.
    window ? window->Select() : prefs->Select();
    return noErr;
}

// Opens or prints the selected items in walk order; the first item that fails keeps the later ones
// from being tried.
OSStatus OpenSelection(Boolean print) {
    return ForEachSelectedSlot([print](DockHandle dock, SlotPosition position, SInt16 layer) {
        return OpenSlot(dock, position, layer, print);
    });
}

// In classroom mode the about window is the one program window a script may still open.
OSStatus OpenProgramWindow(OSType code) {
    if (code != kAboutWindow && ScriptChangesLocked())
        return permErr;
    if (code == kAboutWindow)
        return ShowAboutWindow();
    if (code == kOpenLocationWindow)
        return ShowOpenLocationWindow();
    // The palette routine gives no status of its own, so its failure is reported as lack of
    // memory.
    if (code == kPaintPaletteWindow)
        return ShowDockPaintWindow() ? noErr : memFullErr;
    if (IsListWindowClass(code))
        return ShowListWindowOfClass(code);
    // Here unimpErr can come from a code that no branch knows or from the preferences window
    // itself; the script sees a missing object in both cases.
    OSStatus err = code == kPreferencesWindow ? ShowPreferencesWindow() : OSStatus(unimpErr);
    return err == unimpErr ? OSStatus(errAENoSuchObject) : err;
}

OSStatus ApplicationOpen(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    OSStatus err = NeedsProperty(token);
    if (err != noErr)
        return err;
    OSType code = token->propertyCode;
    if (IsWindowProperty(code))
        return OpenProgramWindow(code);
    if (const FolderProperty* folder = FindFolderProperty(code)) {
        FSRef ref;
        if (!folder->find(&ref))
            return errAENoSuchObject;
        // The folder opens in the file manager, which is brought forward only if the opening
        // worked.
        err = OpenFileRef(&ref, false, false);
        return err != noErr ? err : ActivateFileManager();
    }
    if (code == kSelection)
        return OpenSelection(false);
    return errAENoSuchObject;
}

// Printing changes nothing in the docks, so it stays allowed in classroom mode.
OSStatus ApplicationPrint(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    OSStatus err = NeedsSelection(token, false);
    return err != noErr ? err : OpenSelection(true);
}

// Slots of automatic docks take their own removal path, while slots of ordinary docks are removed,
// redrawn and their layer marked for arranging. The walk stops at the first failure, and slots
// already removed stay removed.
OSStatus ApplicationDelete(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    OSStatus err = NeedsSelection(token, true);
    if (err != noErr)
        return err;
    // Set only by removals from ordinary docks, so deleting from automatic docks alone plays no
    // sound here.
    bool removed = false;
    err = ForEachSelectedSlot([&](DockHandle dock, SlotPosition position, SInt16 layer) {
        if (IsSpecialDock(dock))
            return DeleteFromAutomaticDock(dock, position, layer, false);
        // Each step runs only if the one before it worked. The removal is noted before the redraw,
        // so a failed redraw does not silence the sound for a slot that is gone.
        OSStatus e = RemoveSlot(dock, position, layer, true, true);
        removed = removed || e == noErr;
        if (e == noErr)
            e = RedrawSlot(dock, position, layer);
        return e != noErr ? e : SetLayerNeedsArranging(dock, layer, true);
    });
    // A sound that cannot play does not undo the removal.
    if (removed && gPrefs.UseSounds == 1)
        PlaySoundForEvent(FourCC("pSIR"));
    return err;
}

// Counts as a change, so classroom mode refuses it. ExcludeSlotApplication has the shape of a
// visitor and is passed on directly.
OSStatus ApplicationHide(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    OSStatus err = NeedsSelection(token, true);
    return err != noErr ? err : ForEachSelectedSlot(ExcludeSlotApplication);
}

// Showing items in the file manager alters nothing, so it is allowed in classroom mode.
OSStatus ApplicationReveal(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    OSStatus err = NeedsSelection(token, false);
    constexpr SInt16 kRevealMode = 2;
    return err != noErr ? err : ForEachSelectedSlot([](DockHandle d, SlotPosition p, SInt16 l) {
        return ShowSlotInFileManager(d, p, l, kRevealMode);
    });
}

// Ignores the token: whatever the event names, all docks are saved, then the preferences. The
// preferences are written only after every dock was saved, so a dock failure leaves them unsaved.
OSStatus ApplicationSave(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    if (ScriptChangesLocked())
        return permErr;
    Boolean allSaved = false;
    OSStatus err = SaveAllDocks(&allSaved);
    if (err == noErr && !allSaved)
        err = ioErr; // a dock that could not be saved is not success
    return err != noErr ? err : SavePreferences();
}

// The front dock window, the program's document window; none: -1728.
OSStatus FrontDockWindowDock(DockHandle* dock) {
    // Goes from front to back and passes over hidden windows and windows that belong to no dock.
    // With a settings window in front, the dock window behind it is the one found.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetDockFromWindow(w, dock))
            return noErr;
    return errAENoSuchObject;
}

// The front dock window's copy or paste command, when it is enabled there.
OSStatus FrontWindowCommand(UInt32 command) {
    // The status record is read only after the lookup filled it in, which the order of the two
    // tests ensures. A command that is unknown or disabled for the dock leaves the event unhandled
    // and is not run.
    DockHandle dock = nullptr;
    OSStatus err = FrontDockWindowDock(&dock);
    PXCommandStatus status;
    if (err == noErr && !(FindDockWindowCommandStatus(dock, command, &status) && status.enabled))
        err = errAEEventNotHandled;
    Boolean handled = false;
    return err != noErr ? err : ObeyDockWindowCommand(dock, command, &handled);
}

// The object named in the event plays no part; the front dock window alone decides what is copied.
OSStatus ApplicationCopy(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    return FrontWindowCommand(kDockWindowCopyCommand);
}

// The clipboard into the slot named, or into the first empty slot of the
// layer named (shown or not) or of the dock's shown layer.
OSStatus PasteInto(const AEDesc* target) {
    const DescType kind = target->descriptorType;
    ScriptToken t;
    DockHandle dock = nullptr;
    // The kind is checked first, then the token, then its dock, stopping at the first failure.
    // Past this point the token and the dock are both valid.
    if ((kind != kScriptDockClass && kind != kScriptLayerClass && kind != kScriptSlotClass) ||
        DescToToken(target, &t) != noErr || TokenDock(&t, &dock) != noErr)
        return errAENoSuchObject;
    // A dock token stands for the layer that the dock shows now; layer and slot tokens bring their
    // own layer number.
    const SInt16 layer = kind == kScriptDockClass ? (*dock)->currentLayer : t.layer;
    // Layers are numbered from 1: in a dock with 3 layers, 0 and 4 are refused before anything is
    // looked up with them.
    if (layer < 1 || layer > (*dock)->layerCount)
        return errAENoSuchObject;
    // Refused before the clipboard is touched, for a named slot as well as for a whole layer.
    if (IsDockReadOnly(dock) || IsSpecialDock(dock))
        return permErr;
    // A position without a slot record is not a slot of this dock and is reported as a missing
    // object.
    if (kind == kScriptSlotClass)
        return GetSlotRecord(dock, t.slotPosition, layer)
                   ? PasteClipboardIntoSlot(dock, t.slotPosition, layer, false, false)
                   : OSStatus(errAENoSuchObject);
    // The search only shows whether the layer has room; the position found is not passed on, and
    // the paste below chooses its own place. A full layer leaves the event unhandled.
    SlotPosition empty;
    if (FindEmptySlot(dock, MakeSlotPosition(0, 0), layer, &empty) != noErr)
        return errAEEventNotHandled;
    return PasteClipboardIntoLayer(dock, layer);
}

// Without a destination this acts as the paste command of the front dock window and depends on
// that command being enabled; with one, it pastes there whichever window is in front.
OSStatus ApplicationPaste(const ScriptToken*, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    if (ScriptChangesLocked())
        return permErr;
    // Both start null so that the disposals at the end hold on every path, even when nothing was
    // resolved.
    AEDesc into = {typeNull, nullptr}, target = {typeNull, nullptr};
    if (AEGetParamDesc(event, kScriptPasteIntoParameter, typeWildCard, &into) != noErr)
        return FrontWindowCommand(kDockWindowPasteCommand);
    // A process serial number addresses the program as a whole, which is no place for an item.
    // Only an object specifier goes on to be resolved.
    OSStatus err = into.descriptorType == typeProcessSerialNumber ? OSStatus(paramErr)
                   : into.descriptorType != typeObjectSpecifier   ? OSStatus(errAENoSuchObject)
                                                                  : OSStatus(noErr);
    if (err == noErr)
        err = AEResolve(&into, kAEIDoMinimum, &target);
    if (err == noErr)
        err = PasteInto(&target);
    AEDisposeDesc(&target);
    AEDisposeDesc(&into);
    return err;
}

// The first byte of a Pascal string is its length, so zero means that there is no text and gives
// null. Bytes that are not valid UTF-8 give null too. The caller releases the string.
CFStringRef CopyMessageString(SInt16 index) {
    Str255 text;
    GetIndString(text, kMainStrings, index);
    return text[0] ? CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingUTF8) : nullptr;
}

// Every field of a record, applied by the apply routine; fields that fail are skipped.
template <typename Apply> void ApplyRecordFields(const AEDesc* record, Apply apply) {
    // The result of the apply routine is dropped and noErr answered in its place, so that one bad
    // field does not end the walk over the record.
    ForEachDescItem(record, [&](AEKeyword key, const AEDesc* value) {
        apply(key, value);
        return OSStatus(noErr);
    });
}

// A made dock comes up in front, drawn before the script has its answer.
OSStatus ShowMadeDock(DockHandle dock) {
    // The window is looked up after the dock was shown, since a new dock may have none before
    // that. A dock that still has no window is not selected, which is no error.
    OSStatus err = ShowDockWindow(dock, true);
    WindowRef window = (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
    if (err == noErr && window)
        SelectWindow(window);
    return err != noErr ? err : UpdatePendingWindows();
}

// Works in two ways: without a property record the program's usual new dock is made; with one, an
// empty dock is built and the record's fields are applied to it.
OSStatus MakeDock(const AppleEvent* event, AEDesc* result) {
    AEDesc properties = {typeNull, nullptr};
    DockHandle dock = nullptr;
    OSStatus err = noErr;
    // A missing record and one that cannot be read as a record take the same path. Nothing was
    // stored in properties then, so this return has nothing to dispose of.
    if (AEGetParamDesc(event, keyAEPropData, typeAERecord, &properties) != noErr) {
        err = MakeNewDock(&dock);
        return err != noErr ? err : CreateDockSpecifier(dock, result);
    }
    CFRef<CFStringRef> name(CopyMessageString(kUntitledDockString));
    CFRef<CFStringRef> layerName(CopyMessageString(kLayerNameString));
    if (!name) {
        AEDisposeDesc(&properties);
        return noErr;
    }
    err = NewEmptyDock(&dock, name, 1, 6, 1);
    if (err == noErr && layerName)
        err = SetLayerName(dock, 1, layerName, false);
    // The dock is marked hidden while its fields are applied, so it is not treated as a shown dock
    // before it is complete. What the record asks for waits in this variable.
    Boolean hidden = false;
    if (err == noErr) {
        (*dock)->hidden = true;
        // The hidden field is kept back and written after the loop, so its place in the record
        // makes no difference: fields that follow it still meet a dock marked hidden.
        ApplyRecordFields(&properties, [&](AEKeyword key, const AEDesc* value) {
            if (key == FourCC("pHID"))
                DescToBoolean(value, &hidden);
            else
                SetDockPropertyFromDesc(key, dock, value);
        });
        (*dock)->hidden = hidden;
        // The window comes up only if neither this dock nor the docks as a whole are hidden; a
        // hidden dock is still made and its specifier returned.
        if (!hidden && !gPrefs.DocksHidden)
            err = ShowMadeDock(dock);
        if (err == noErr)
            err = CreateDockSpecifier(dock, result);
    }
    AEDisposeDesc(&properties);
    return err;
}

// Finds the dock, settles the name, adds the layer, applies the other fields and then shows the
// layer. Each stage runs only if those before it succeeded.
OSStatus MakeLayer(const AppleEvent* event, AEDesc* result) {
    AEDesc target = {typeNull, nullptr}, properties = {typeNull, nullptr};
    OSStatus err = ResolveInsertionTarget(event, &target);
    ScriptToken t;
    DockHandle dock = nullptr;
    // Only a dock can take a layer, so a target that resolves to a layer or a slot is refused.
    if (err == noErr && (target.descriptorType != kScriptDockClass ||
                         DescToToken(&target, &t) != noErr || TokenDock(&t, &dock) != noErr))
        err = errAENoSuchObject;
    // The token and the dock handle hold all that is needed, so the target goes before the early
    // return. The properties are still null there and need no disposal.
    AEDisposeDesc(&target);
    if (err == noErr && IsSpecialDock(dock))
        err = paramErr;
    if (err != noErr)
        return err;
    // The record is optional, so the result is not checked: without it no name is found below and
    // a default one is made.
    AEGetParamDesc(event, keyAEPropData, typeAERecord, &properties);
    CFStringRef given = nullptr;
    AEDesc nameDesc = {typeNull, nullptr};
    // The name is read ahead of the other fields because the layer cannot be added without one.
    // The wildcard accepts whatever text type the script sent.
    if (AEGetKeyDesc(&properties, pName, typeWildCard, &nameDesc) == noErr)
        DescToCFString(&nameDesc, &given);
    AEDisposeDesc(&nameDesc);
    // Takes over the string just read, so it is released on every path; it holds null when the
    // record gave no usable name.
    CFRef<CFStringRef> name(given);
    if (!name) {
        CFRef<CFStringRef> base(CopyMessageString(kLayerNameString));
        // The number is one more than the layers present before the addition: in a dock with 2
        // layers the name is the base text followed by 3.
        name.reset(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d"),
                                            base ? CFStringRef(base) : CFSTR(""),
                                            int((*dock)->layerCount + 1)));
    }
    err = AddLayerToDock(dock, name);
    // The new layer is the last one, so the count after the addition is its number. It is used
    // only if the addition succeeded.
    SInt16 layer = (*dock)->layerCount;
    if (err == noErr) {
        ApplyRecordFields(&properties, [&](AEKeyword key, const AEDesc* value) {
            // The name was already given to the layer when it was added.
            if (key != pName)
                SetLayerPropertyFromDesc(key, dock, layer, value);
        });
        // The old selection is cleared before the new layer becomes the current one, and the hover
        // state is dropped before drawing, so that nothing tied to the layer shown before is
        // carried over.
        DeselectAllSlots(dock, false, nullptr, false, false, false);
        (*dock)->currentLayer = layer;
        ClearHoverState();
        err = DrawDockWindow(dock);
    }
    if (err == noErr)
        err = CreateLayerSpecifier(dock, layer, result);
    AEDisposeDesc(&properties);
    return err;
}

OSStatus ApplicationMake(const ScriptToken*, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    if (ScriptChangesLocked())
        return permErr;
    OSType cls = 0;
    // An event without a class fails with the error of this read, before anything is made. Docks
    // and layers are the only classes that a script can make; the others end in errAENoSuchObject.
    OSStatus err =
        AEGetParamPtr(event, keyAEObjectClass, typeType, nullptr, &cls, sizeof cls, nullptr);
    if (err != noErr)
        return err;
    if (cls == kScriptDockClass)
        return MakeDock(event, result);
    if (cls == kScriptLayerClass)
        return MakeLayer(event, result);
    return errAENoSuchObject;
}

// ---- Events that name no object ----

// Whether the socket's peer (never the event's own address, which any sender
// may fill in) is the desktop's dock application.
bool PXIsDesktopDockSender(const AppleEvent* event) {
    SInt32 pid = 0;
    ProcessSerialNumber psn;
    // Goes from process id to serial number to process record. A failure anywhere answers false,
    // and QuitEvent then treats the request as an ordinary quit.
    if (AEGetAttributePtr(event, keySenderPIDAttr, typeSInt32, nullptr, &pid, sizeof pid,
                          nullptr) != noErr ||
        PXGetProcessSerialNumberForPid(pid, &psn) != noErr)
        return false;
    // The length has to be set before the call. The remaining fields are zero, so the call gets no
    // buffers for a name or a file location.
    ProcessInfoRec info = {};
    info.processInfoLength = sizeof info;
    // Type and signature must both match; neither alone identifies the dock application.
    return GetProcessInfo(&psn, &info) == noErr && info.processType == FourCC("APPL") &&
           info.processSignature == FourCC("dock");
}

// Stands in two rows of kApplicationHandlers, where it begins the script event and then declines
// it.
OSStatus NotHandledByProgram(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    return errAEEventNotHandled;
}

// In classroom mode a quit from the desktop's own dock is ignored. Who sent
// it is what the socket says, never what the event claims.
OSStatus QuitEvent(const ScriptToken*, const AppleEvent* event, AEDesc*) {
    // An accepted quit only sets a flag, so the event can finish and be answered before the
    // program ends. An ignored one also answers noErr, and the sender cannot tell the difference.
    BeginScriptEvent();
    if (ScriptChangesLocked() && PXIsDesktopDockSender(event))
        return noErr;
    gQuitRequested = true;
    return noErr;
}

// Leaves a request behind instead of opening the window while the event is being handled.
OSStatus ShowPreferencesEvent(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    gShowPreferencesRequested = true;
    return noErr;
}

// Accepts the event and does nothing more, so the sender gets no error.
OSStatus ConfigureEvent(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    return noErr;
}

OSStatus RecordingOnEvent(const ScriptToken*, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    return StartScriptRecording(event);
}

OSStatus RecordingOffEvent(const ScriptToken*, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    return StopScriptRecording(event);
}

OSStatus AppearanceChangedEvent(const ScriptToken*, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    // A dock that cannot be resized ends the loop, and the docks after it keep their old size.
    for (SInt16 i = 1; i <= CountDocks(); ++i) {
        OSStatus err = ResizeDockWindow(GetIndDock(i), true);
        if (err != noErr)
            return err;
    }
    return noErr;
}

} // namespace

// ---- The class row ----

namespace {

OSStatus CountDockElements(const ScriptToken*, SInt32* count) {
    *count = CountDocks();
    return noErr;
}
// The index runs from 1 to CountDocks; the handle is dereferenced unchecked, so the caller must
// stay in that range. The token holds the serial number and not the index, so it still names the
// same dock after the list changes order.
ScriptToken NthDock(const ScriptToken*, SInt32 index) {
    return MakeDockToken((*GetIndDock(SInt16(index)))->serialNumber);
}
OSStatus CountWindowElements(const ScriptToken*, SInt32* count) {
    *count = CountVisibleWindows();
    return noErr;
}
// Made from the index itself, unlike a dock's token, which carries a serial number.
ScriptToken NthWindow(const ScriptToken*, SInt32 index) {
    return MakeWindowToken(UInt32(index));
}
ScriptToken NthColourSet(const ScriptToken*, SInt32 index) {
    return MakeColourSetToken(SInt16(index));
}
ScriptToken NthTexture(const ScriptToken*, SInt32 index) {
    return MakeTextureToken(SInt16(index));
}
ScriptToken NthApplicationHotKey(const ScriptToken*, SInt32 index) {
    return MakeApplicationHotKeyToken(HotKeyAt(kApplicationHotKeys, index));
}

// Each row gives an element class, its counter and the routine that turns an index into a token.
// Docks and windows are counted when asked; colour sets, textures and hot keys have fixed numbers.
const ScriptElementKind kApplicationElements[] = {
    {kScriptDockClass, CountDockElements, NthDock, errAENoSuchObject},
    {kScriptWindowClass, CountWindowElements, NthWindow, errAENoSuchObject},
    {kScriptColourSetClass, CountAlways<kColourSetCount>, NthColourSet, noErr},
    {kScriptTextureClass, CountAlways<kTextureCount>, NthTexture, noErr},
    {kScriptHotKeyClass, CountAlways<kApplicationHotKeyCount>, NthApplicationHotKey,
     errAENoSuchObject}};
} // namespace

// The length is taken from the table, so a new row needs no second edit here.
const ScriptElementKinds kApplicationOwner = {kScriptApplicationClass, kApplicationElements,
                                              std::size(kApplicationElements)};

OSStatus ApplicationClassGetProperty(const ScriptToken* token, AEDesc* value) {
    BeginScriptEvent();
    if (!token || !value)
        return paramErr;
    // Getters that find no value answer noErr without touching the descriptor. Clearing it first
    // makes that a null descriptor instead of leftover memory.
    AEInitializeDesc(value);
    if (token->kind != kScriptPropertyKind)
        return noErr; // the application's specifier is the null descriptor
    return GetApplicationPropertyValue(token->propertyCode, value);
}

// MaySetProperty decides first and fills in the error when it refuses; the error holds nothing
// until then. Setting the application itself is accepted and changes nothing.
OSStatus ApplicationClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus err;
    if (!MaySetProperty(token, data, &err))
        return err;
    if (token->kind != kScriptPropertyKind)
        return noErr;
    if (token->propertyCode == kSelection)
        return SetSelectionFromDesc(data);
    if (token->propertyCode == kClipboard)
        return SetClipboardFromDesc(data);
    return SetPreferenceValue(token->propertyCode, data);
}

// Handlers are found by position: each place belongs to one event row, so an entry inserted or
// removed shifts all that follow. Null marks rows for which the application has no handler.
const ScriptClassHandler kApplicationHandlers[kScriptEventRowCount] = {GenericCountHandler,
                                                                       ApplicationExists,
                                                                       GenericGetDataHandler,
                                                                       GenericSetDataHandler,
                                                                       ApplicationClose,
                                                                       ApplicationMake,
                                                                       ApplicationSave,
                                                                       ApplicationSelect,
                                                                       ApplicationDelete,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ApplicationOpen,
                                                                       NotHandledByProgram,
                                                                       NotHandledByProgram,
                                                                       QuitEvent,
                                                                       ShowPreferencesEvent,
                                                                       ApplicationPrint,
                                                                       ConfigureEvent,
                                                                       RecordingOnEvent,
                                                                       RecordingOffEvent,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ApplicationHide,
                                                                       ApplicationReveal,
                                                                       nullptr,
                                                                       AppearanceChangedEvent,
                                                                       nullptr,
                                                                       ApplicationCopy,
                                                                       ApplicationPaste};

// ---- Opening a URL ----

namespace {

// The failed open of a URL whose sender waited for no answer, until told.
SInt16 gDeferredOpenURLError = noErr;

} // namespace

// The URL's text goes to the desktop's handler of its scheme; text that is
// no URL fails the event (errAECoercionFail). The event is
// answered here, before any class dispatch: its direct object is a text, no
// object of the program, and would otherwise never reach a handler. The
// open's status travels as the answer's value; a sender that waits for no
// answer has a failure reported to the user instead.
OSErr OpenURLEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    BeginScriptEvent();
    AEDesc text = {typeNull, nullptr};
    OSStatus err = AEGetParamDesc(event, keyDirectObject, typeUnicodeText, &text);
    // The text becomes an owned string, and its owner is set up before the error check, so it is
    // released on every return.
    CFStringRef s = nullptr;
    if (err == noErr)
        err = DescToCFString(&text, &s);
    AEDisposeDesc(&text);
    CFRef<CFStringRef> string(s);
    if (err != noErr)
        return OSErr(err);
    // Text that makes no absolute address (no URL, or one without a scheme)
    // has nothing to open: the event fails, no open is tried.
    CFRef<CFURLRef> url(string ? CFURLCreateWithString(nullptr, string, nullptr) : nullptr);
    // One test on the scheme covers both refusals. Text that is no URL gives no URL to ask, and a
    // relative one such as readme.html parses but has no scheme.
    CFRef<CFStringRef> scheme(url ? CFURLCopyScheme(url) : nullptr);
    if (!scheme)
        return errAECoercionFail;
    // The answer carries the status as a 16-bit number, which system result codes such as -10814
    // fit.
    SInt16 status = SInt16(LSOpenCFURLRef(url, nullptr));
    // Stays false when the attribute is absent, so such a sender counts as one that waits for no
    // answer.
    Boolean wantsReply = false;
    AEGetAttributePtr(event, FourCC("repq"), typeBoolean, nullptr, &wantsReply, 1, nullptr);
    // A null reply cannot hold a parameter, so it counts as no reply. When the status is sent, the
    // handler returns only whether the sending worked: a failed open then shows in the answer's
    // value, not as a failed event.
    if (wantsReply && reply && reply->descriptorType != typeNull)
        return AEPutParamPtr(reply, keyDirectObject, typeSInt16, &status, sizeof status);
    // Nobody waits for the answer: the failure is told by the next idle
    // pass, since no alert interrupts the handling of an event.
    if (status != noErr)
        gDeferredOpenURLError = status;
    return noErr;
}

// Reading clears the stored error, so each failure is told once. There is room for one: a later
// failure replaces an untold one, while a later success leaves it standing. noErr means that there
// is nothing to tell.
OSStatus TakeDeferredOpenURLError() {
    const OSStatus err = gDeferredOpenURLError;
    gDeferredOpenURLError = noErr;
    return err;
}

// ---- Layer and dock values from descriptors ----

OSStatus SetLayerPropertyFromDesc(OSType code, DockHandle dock, SInt16 layer, const AEDesc* data) {
    // Works as SetPreferenceValue does, for one layer of one dock: the property's type picks the
    // conversion and the setter. MakeLayer calls it for each field of a record except the name and
    // ignores the result.
    switch (LayerPropertyType(code)) {
    case kPXTypeBoolean:
        return ApplyDesc(DescToBoolean, data, [&](Boolean v) {
            return SetLayerBooleanProperty(dock, layer, code, v, true);
        });
    case kPXTypeEnum:
        return ApplyDesc(DescToEnum, data, [&](OSType v) {
            return SetLayerEnumProperty(dock, layer, code, v, true, false, false);
        });
    case kPXTypeSInt32:
        return ApplyDesc(DescToLong, data,
                         [&](SInt32 v) { return SetLayerPaneProperty(dock, layer, code, v); });
    case kPXTypeText:
        return ApplyDescString(
            data, [&](CFStringRef v) { return SetLayerNameProperty(dock, layer, code, v, true); });
    case kPXTypeIconData:
        return ApplyDescIconFamily(
            data, [&](Handle v) { return SetLayerIconProperty(dock, layer, code, v, true); });
    default:
        // Types without a case above, and codes that are no layer property, end here with nothing
        // changed.
        return errAEEventNotHandled;
    }
}
