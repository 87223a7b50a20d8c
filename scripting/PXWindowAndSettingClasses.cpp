// The four small scripting classes: windows on screen, the 16 colour sets,
// the 16 textures and hot keys (of the application, a dock or a slot).
#include "dockwindow/DockWindow.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXKeyNames.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXItemInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"

#include <cstring>

namespace {

// Colour sets and texture pictures are numbered from 1. The texture name checks pass 0 as the
// lower bound instead, because entry 0 of the texture names stands for "no texture".
constexpr SInt16 kFirstIndex = 1, kLastIndex = 16;

// ---- Windows ----

OSStatus GetWindowPropertyValue(WindowRef window, OSType code, AEDesc* value) {
    // Answers one property of a window from the FrontWindow list. Whether the window is a dock's
    // is settled first, since the name, kind and dock answers depend on it.
    DockHandle dock = nullptr;
    bool isDock = GetDockFromWindow(window, &dock);
    switch (code) {
    case pName: {
        CFStringRef s = nullptr;
        OSStatus err = isDock ? CopyDockName(dock, &s) : CopyWindowTitleAsCFString(window, &s);
        // The CFRef takes over the copied string before the error is tested, so the string is
        // released on both ways out.
        CFRef<CFStringRef> name(s);
        return err != noErr ? err : CFStringToDesc(name, value);
    }
    case FourCC("wTyp"): {
        OSType kind = isDock ? FourCC("Dock") : FourCC("????");
        return EnumToDesc(kind, value);
    }
    case FourCC("pDOb"):
        return isDock ? CreateDockSpecifier(dock, value) : OSStatus(errAENoSuchObject);
    case FourCC("pLOb"):
    case FourCC("pSOb"):
        return errAENoSuchObject; // only options and clipping windows belong to a layer or slot
    // The two errors differ: errAENoSuchObject means the property is known but this window has
    // nothing to give for it, errAEEventNotHandled that the code is not a window property here.
    default:
        return errAEEventNotHandled;
    }
}

// The program's own dialog windows belong to no dock, layer or slot.
OSStatus GetDialogWindowPropertyValue(const TDialogWindow* window, OSType code, AEDesc* value) {
    switch (code) {
    case pName: {
        // No title at all is answered with memFullErr, so a null string is not passed on to
        // CFStringToDesc.
        CFRef<CFStringRef> title(PXCopyDialogTitle(window->GetDialog()));
        return title ? CFStringToDesc(title, value) : OSStatus(memFullErr);
    }
    case FourCC("wTyp"):
        return EnumToDesc(window->GetKind(), value);
    case FourCC("pDOb"):
    case FourCC("pLOb"):
    case FourCC("pSOb"):
        return errAENoSuchObject;
    default:
        return errAEEventNotHandled;
    }
}

// Brings the token's window forward. Dialog windows go through their own Select and other windows
// through SelectWindow, because a ScriptWindow carries one pointer or the other. A token that is
// not of the window class is accepted and does nothing.
OSStatus WindowSelect(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    if (token->kind != kScriptWindowClass)
        return noErr;
    // The token holds a place, not a pointer, so the window is looked up again here. If that place
    // no longer exists, both pointers are null and the result is errAENoSuchObject.
    const ScriptWindow window = WindowFromID(token->window);
    if (window.dialog)
        window.dialog->Select();
    else if (window.window)
        SelectWindow(window.window);
    else
        return errAENoSuchObject;
    return noErr;
}

// ---- Colour sets and textures ----

OSStatus CheckIndex(SInt16 index, SInt16 first) {
    // The upper bound is 16 for colour sets and textures alike; the caller picks the lower one, 1
    // or 0.
    return index >= first && index <= kLastIndex ? OSStatus(noErr) : OSStatus(paramErr);
}

// Returns a pointer into the caller's set, so the same lookup serves for reading a colour and for
// overwriting it in place. The pointer lasts as long as that set. An unknown code gives null,
// which the callers turn into errAEEventNotHandled.
RGBColor* ColourOf(ColourSet* set, OSType code) {
    switch (code) {
    case FourCC("pHCL"):
        return &set->highlight;
    case FourCC("pMCL"):
        return &set->main;
    case FourCC("pSCL"):
        return &set->shadow;
    case FourCC("pTCL"):
        return &set->text;
    default:
        return nullptr;
    }
}

// ---- Hot keys ----

OSStatus ReadHotKey(const ScriptToken* token, HotKeyChord* chord) {
    // Fetches the whole chord that the token's owner holds. The dock variable is filled by
    // TokenDock in the dock and slot cases; the application case has no dock and leaves it unset.
    DockHandle dock;
    switch (token->hotKeyOwner) {
    case kScriptApplicationClass:
        GetHotKeyPrefField(token->hotKey, chord);
        return noErr;
    case kScriptDockClass: {
        OSStatus err = TokenDock(token, &dock);
        if (err != noErr)
            return err;
        // Points inside the dock record that the handle leads to, so the bytes are copied out at
        // once, before anything could resize or move that record.
        UInt8* bytes = token->hotKey == FourCC("pBHK")   ? (*dock)->bringToFrontHotKey
                       : token->hotKey == FourCC("pHHK") ? (*dock)->hideHotKey
                       : token->hotKey == FourCC("pMHK") ? (*dock)->minimiseHotKey
                                                         : nullptr;
        if (!bytes)
            return errAEEventNotHandled;
        // Copies as many bytes as a HotKeyChord has, so the three hot-key fields of the dock
        // record must keep the size and layout of that type.
        std::memcpy(chord, bytes, sizeof *chord);
        return noErr;
    }
    case kScriptSlotClass: {
        OSStatus err = TokenDock(token, &dock);
        // The slot is looked at once TokenDock has succeeded, since dock has no value before that.
        // An empty slot has no hot key and gives paramErr.
        if (err == noErr && IsSlotEmpty(dock, token->slotPosition, token->layer))
            err = paramErr;
        return err != noErr ? err
                            : GetSlotHotKeyProperty(dock, token->slotPosition, token->layer,
                                                    token->hotKey, chord);
    }
    default:
        return errAENoSuchObject;
    }
}

// Counterpart of ReadHotKey: stores a complete chord with the owner the token names.
OSStatus WriteHotKey(const ScriptToken* token, const HotKeyChord* chord) {
    DockHandle dock;
    // The application's hot keys belong to no dock, so TokenDock is skipped for them; the other
    // owners need a valid dock before the switch.
    OSStatus err =
        token->hotKeyOwner == kScriptApplicationClass ? OSStatus(noErr) : TokenDock(token, &dock);
    if (err != noErr)
        return err;
    switch (token->hotKeyOwner) {
    case kScriptApplicationClass:
        return SetHotKeyPref(token->hotKey, chord, true, false);
    case kScriptDockClass:
        return SetDockHotKeyProperty(dock, token->hotKey, chord, true, false);
    case kScriptSlotClass:
        return SetSlotHotKeyProperty(dock, token->slotPosition, token->layer, token->hotKey, chord,
                                     true, false);
    default:
        return errAENoSuchObject;
    }
}

// Changes one field of a chord that was read beforehand and leaves the others as they are. The
// four modifier flags are written straight into the chord; the remaining codes need a conversion
// and go through the switch.
OSStatus ChangeHotKeyField(OSType code, const AEDesc* data, HotKeyChord* chord) {
    Boolean flag = false;
    Boolean* field = code == FourCC("pHKO")   ? &chord->option
                     : code == FourCC("pHKR") ? &chord->control
                     : code == FourCC("pHKC") ? &chord->command
                     : code == FourCC("pHKS") ? &chord->shift
                                              : nullptr;
    OSStatus err = noErr;
    if (field)
        return DescToBoolean(data, field);
    switch (code) {
    case FourCC("pHKV"):
        err = DescToBoolean(data, &flag);
        // The script's flag is the opposite of the stored one: true stores none = false. If the
        // data cannot be read, the old value stays.
        chord->none = err == noErr ? !flag : chord->none;
        return err;
    case FourCC("pHKD"): {
        SInt32 code32 = 0;
        err = DescToLong(data, &code32);
        if (err == noErr) {
            // Keeps the low 8 bits: 300 (0x12C) is stored as 44 (0x2C). The result is signed, so
            // 200 is stored as -56.
            chord->keyCode = SInt8(code32 & 0xFF);
            // Giving a key code also clears none, so a script need not set that flag separately.
            // The key name case below does the same.
            chord->none = false;
        }
        return err;
    }
    case FourCC("pHKK"): {
        Str255 name;
        UInt8 keyCode = 0;
        // A Str255 has room for 255 characters after its length byte, hence the limit.
        err = DescToPString(data, name, 255);
        // A name that stands for no key gives paramErr, and the chord keeps its old key.
        if (err == noErr && !GetKeyCodeFromName(name, &keyCode))
            err = paramErr;
        if (err == noErr) {
            chord->keyCode = SInt8(keyCode);
            chord->none = false;
        }
        return err;
    }
    default:
        return errAEEventNotHandled;
    }
}

} // namespace

// ---- The visible windows, front to back ----

// The program's dialog windows come first: each is a window the user opened
// or brought forward last, above the dock windows of the normal level.
namespace {

// GetVisibleWindowIndex starts counting from this number, so the visibility test must stay the
// same as the one GetVisibleWindow uses for dialog windows.
SInt32 CountVisibleDialogWindows() {
    SInt32 n = 0;
    for (TDialogWindow* w : TDialogWindow::GetOpenWindows())
        n += w->IsVisible() ? 1 : 0;
    return n;
}

} // namespace

// The highest index that GetVisibleWindow can answer, as long as no window opens, closes or
// changes its visibility in between.
SInt32 CountVisibleWindows() {
    SInt32 n = CountVisibleDialogWindows();
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        n += IsWindowVisible(w) ? 1 : 0;
    return n;
}

// Finds a window by its 1-based place. With two visible dialog windows, index 3 is the first
// visible window of the FrontWindow list. An index of 0 or past the end gives a ScriptWindow with
// both pointers null.
ScriptWindow GetVisibleWindow(SInt32 index) {
    SInt32 n = 0;
    // The visibility test comes before ++n, so hidden windows do not use up a number.
    for (TDialogWindow* w : TDialogWindow::GetOpenWindows())
        if (w->IsVisible() && ++n == index)
            return ScriptWindow{nullptr, w};
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && ++n == index)
            return ScriptWindow{w, nullptr};
    return ScriptWindow{};
}

// The reverse of GetVisibleWindow for a WindowRef. A hidden or unlisted window gives 0, which
// GetVisibleWindow matches to nothing because its count starts at 1.
SInt32 GetVisibleWindowIndex(WindowRef window) {
    SInt32 n = CountVisibleDialogWindows();
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        // The window is counted before it is compared, so n already includes the window being
        // sought.
        n += IsWindowVisible(w) ? 1 : 0;
        if (w == window)
            return IsWindowVisible(w) ? n : 0;
    }
    return 0;
}

// A window token names its window by its place among the visible windows,
// which holds for the event that made it.
ScriptWindow WindowFromID(UInt32 id) {
    return GetVisibleWindow(SInt32(id));
}

// Makes the number that WindowFromID reads back. Opening, closing or reordering windows changes
// what it refers to, so it must not be kept for later.
UInt32 WindowID(WindowRef window) {
    return UInt32(GetVisibleWindowIndex(window));
}

// Lists the bounds of the visible dock windows in dock order. If the list cannot be made, the loop
// does not run and that error is returned.
OSStatus CopyDockWindowBoundsAsDesc(AEDesc* list) {
    OSStatus err = AECreateList(nullptr, 0, false, list);
    for (SInt16 i = 1; err == noErr && i <= CountDocks(); ++i) {
        DockHandle dock = GetIndDock(i);
        WindowRef window = (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
        Rect bounds;
        // A dock with no window, a hidden window or unreadable bounds is passed over, so the list
        // can be shorter than the number of docks and an item's place in it is not a dock number.
        if (!window || !IsWindowVisible(window) ||
            GetWindowBounds(window, kWindowStructureRgn, &bounds) != noErr)
            continue;
        // Index 0 appends to the list.
        err = AEPutPtr(list, 0, typeQDRectangle, &bounds, sizeof bounds);
    }
    return err;
}

// ---- The class rows ----

OSStatus WindowClassGetProperty(const ScriptToken* token, AEDesc* value) {
    OSStatus err;
    // True means that err already holds the complete answer. What follows deals with a property of
    // an existing kind of token; the other get functions below open the same way.
    if (AnswerUnlessProperty(token, value, &err))
        return err;
    const ScriptWindow window = WindowFromID(token->window);
    // The index is the token's own number, so it is answered here for both kinds of window, but
    // only after the lookup has shown that a window stands at that place.
    if (token->propertyCode == FourCC("pidx") && (window.window || window.dialog))
        return LongToDesc(SInt32(token->window), value);
    if (window.dialog)
        return GetDialogWindowPropertyValue(window.dialog, token->propertyCode, value);
    if (!window.window)
        return errAENoSuchObject;
    return GetWindowPropertyValue(window.window, token->propertyCode, value);
}

OSStatus WindowClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus status;
    // False means that status is already the result to return.
    if (!MaySetProperty(token, data, &status))
        return status;
    // No window property can be set, so a property token gives errAENoSuchObject; other tokens
    // that got past the check succeed with no change.
    return token->kind == kScriptPropertyKind ? OSStatus(errAENoSuchObject) : OSStatus(noErr);
}

OSStatus ColourSetClassGetProperty(const ScriptToken* token, AEDesc* value) {
    OSStatus err;
    if (AnswerUnlessProperty(token, value, &err))
        return err;
    SInt16 n = token->colourSet;
    err = CheckIndex(n, kFirstIndex);
    if (err != noErr)
        return err;
    if (token->propertyCode == pName) {
        // GetColourSetName lends the reference kept in the table, so it is not released here.
        CFStringRef name = nullptr;
        err = GetColourSetName(n, &name);
        return err != noErr ? err : CFStringToDesc(name, value);
    }
    ColourSet set;
    err = GetColourSet(n, &set.highlight, &set.main, &set.shadow, &set.text);
    // The set may be unfilled if GetColourSet failed, but only an address is taken here; the
    // colour is read once err and the pointer have both been tested.
    RGBColor* colour = ColourOf(&set, token->propertyCode);
    if (err == noErr && !colour)
        err = errAEEventNotHandled;
    return err != noErr ? err : AECreateDesc(typeRGBColor, colour, sizeof *colour, value);
}

// Setting one colour reads the whole set, changes that part and stores the set again, which keeps
// the other colours and also refreshes the windows and docks.
OSStatus ColourSetClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus status;
    if (!MaySetProperty(token, data, &status))
        return status;
    if (token->kind != kScriptPropertyKind)
        return noErr;
    SInt16 n = token->colourSet;
    OSStatus err = CheckIndex(n, kFirstIndex);
    if (err != noErr)
        return err;
    if (token->propertyCode == pName)
        return ApplyDescString(data, [n](CFStringRef name) { return SetColourSetName(n, name); });
    ColourSet set;
    err = GetColourSet(n, &set.highlight, &set.main, &set.shadow, &set.text);
    RGBColor* colour = ColourOf(&set, token->propertyCode);
    if (err == noErr && !colour)
        err = errAEEventNotHandled;
    if (err == noErr)
        err = DescToRGBColor(data, colour);
    // A new main colour also chooses the text colour: light on a very dark main colour, black
    // otherwise. This overwrites an earlier text colour, so a script that wants its own must set
    // pTCL after pMCL.
    if (err == noErr && token->propertyCode == FourCC("pMCL"))
        set.text = IsVeryDarkColor(&set.main)
                       ? RGBColor{kLightTextLevel, kLightTextLevel, kLightTextLevel}
                       : RGBColor{0, 0, 0};
    return err != noErr ? err : SetColourSet(n, set);
}

OSStatus TextureClassGetProperty(const ScriptToken* token, AEDesc* value) {
    OSStatus err;
    if (AnswerUnlessProperty(token, value, &err))
        return err;
    SInt16 n = token->texture;
    // The name is handled first because its range starts at 0, while the picture needs a number
    // from 1.
    if (token->propertyCode == pName) {
        CFStringRef name = nullptr;
        err = CheckIndex(n, 0);
        if (err == noErr)
            err = GetTextureName(n, &name);
        CFRef<CFStringRef> held(name);
        return err != noErr ? err : CFStringToDesc(name, value);
    }
    if (token->propertyCode != FourCC("pIMG"))
        return errAEEventNotHandled;
    err = CheckIndex(n, kFirstIndex);
    // The data is lent by the texture table and not released here. A valid number with no picture
    // gives resNotFound.
    CFDataRef picture = err == noErr ? PXGetTextureData(n) : nullptr;
    if (err == noErr && !picture)
        return resNotFound;
    return err != noErr ? err
                        : AECreateDesc(FourCC("PICT"), CFDataGetBytePtr(picture),
                                       CFDataGetLength(picture), value);
}

OSStatus TextureClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus status;
    if (!MaySetProperty(token, data, &status))
        return status;
    if (token->kind != kScriptPropertyKind)
        return noErr;
    SInt16 n = token->texture;
    if (token->propertyCode == pName) {
        // Number 0 passes this check, but SetTextureName takes numbers from 1 and answers paramErr
        // for it.
        OSStatus err = CheckIndex(n, 0);
        return err != noErr ? err : ApplyDescString(data, [n](CFStringRef name) {
            return SetTextureName(n, name);
        });
    }
    if (token->propertyCode != FourCC("pIMG"))
        return errAEEventNotHandled;
    Handle picture = nullptr;
    OSStatus err = CheckIndex(n, kFirstIndex);
    if (err == noErr)
        err = DescToPicture(data, &picture);
    if (err == noErr)
        err = SetTextureData(n, picture);
    // SetTextureData copies the bytes, so the handle still belongs to this function and is
    // disposed of whether or not storing worked.
    if (picture)
        DisposeHandle(picture);
    return err;
}

OSStatus HotKeyClassGetProperty(const ScriptToken* token, AEDesc* value) {
    OSStatus err;
    if (AnswerUnlessProperty(token, value, &err))
        return err;
    HotKeyChord chord;
    // Reads the complete chord; HotKeyPropertyToDesc then picks the part that the property code
    // asks for.
    err = ReadHotKey(token, &chord);
    return err != noErr ? err : HotKeyPropertyToDesc(token->propertyCode, chord, value);
}

OSStatus HotKeyClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus status;
    if (!MaySetProperty(token, data, &status))
        return status;
    if (token->kind != kScriptPropertyKind)
        return noErr;
    HotKeyChord chord;
    // The present chord is read first so that changing one field, such as shift, keeps the key and
    // the other modifiers. If reading or changing fails, nothing is written back.
    OSStatus err = ReadHotKey(token, &chord);
    if (err == noErr)
        err = ChangeHotKeyField(token->propertyCode, data, &chord);
    return err != noErr ? err : WriteHotKey(token, &chord);
}

// The order is count, exists, get data, set data. Rows not listed are null.
const ScriptClassHandler kGenericOnlyHandlers[kScriptEventRowCount] = {
    GenericCountHandler, GenericExistsHandler, GenericGetDataHandler, GenericSetDataHandler};

// The place in the array selects the event: the three nulls keep WindowSelect in the eighth row,
// so they must not be dropped.
const ScriptClassHandler kWindowHandlers[kScriptEventRowCount] = {GenericCountHandler,
                                                                  GenericExistsHandler,
                                                                  GenericGetDataHandler,
                                                                  GenericSetDataHandler,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  WindowSelect};
