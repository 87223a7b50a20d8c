// A slot as scripts see it: one place of a layer's grid, empty or holding
// an item, with its five item hot keys and the item settings as properties.
#include "app/PXSounds.h"
#include "autodocks/PXAutomaticDockRemoval.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXAutomaticDockLists.h"
#include "items/PXClippingShowing.h"
#include "items/PXClippingWindow.h"
#include "items/PXItemDescriptions.h"
#include "items/PXOpening.h"
#include "items/PXSlotClippings.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXApplicationLists.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXPropertyRecording.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXSettingsWindows.h"

#include <iterator>

namespace {

constexpr OSType kSlotHotKeys[] = {FourCC("pOHK"), FourCC("pOFK"), FourCC("pPHK"), FourCC("pC2K"),
                                   FourCC("p2CK")};
constexpr SInt32 kSlotHotKeyCount = 5;
constexpr OSType kSlotLocation = FourCC("pLCT");
constexpr SInt16 kInformationMode = 1, kRevealMode = 2;

// The dock of a slot token (or a property token of a slot) whose position
// lies inside the dock's grid.
OSStatus SlotOfToken(const ScriptToken* token, DockHandle* dock) {
    if (token->objectClass != kScriptSlotClass)
        return errAEEventNotHandled;
    OSStatus err = TokenDock(token, dock);
    SInt16 index;
    if (err == noErr && !GetSlotIndex(*dock, token->slotPosition, token->layer, &index))
        err = errAENoSuchObject;
    return err;
}

OSStatus SlotOfElement(const ScriptToken* token, DockHandle* dock, bool classroom) {
    return ElementDock(token, kScriptSlotClass, classroom, SlotOfToken, dock);
}

OSStatus GetSlotPropertyValue(DockHandle dock, SInt16 layer, SlotPosition p, OSType code,
                              AEDesc* value) {
    OSStatus err = noErr;
    OSType type = ItemPropertyType(code);
    switch (type) {
    case kPXTypeBoolean: {
        Boolean b;
        return (err = GetSlotBooleanProperty(dock, p, layer, code, &b)) != noErr
                   ? err
                   : BooleanToDesc(b, value);
    }
    case kPXTypeSInt32: {
        SInt32 n;
        return (err = GetSlotLongProperty(dock, p, layer, code, &n)) != noErr
                   ? err
                   : LongToDesc(n, value);
    }
    case kPXTypeOSType:
    case kPXTypeEnum: {
        OSType c;
        err = type == kPXTypeEnum ? GetSlotEnumProperty(dock, p, layer, code, &c)
                                  : GetSlotOSTypeProperty(dock, p, layer, code, &c);
        return err != noErr ? err : AECreateDesc(type, &c, 4, value);
    }
    case kPXTypeSInt64: {
        UTCDateTime date;
        return (err = GetSlotDateProperty(dock, p, layer, code, &date)) != noErr
                   ? err
                   : AECreateDesc(typeSInt64, &date, sizeof date, value);
    }
    case kPXTypeAbsoluteTime: {
        double t;
        return (err = GetSlotTimeProperty(dock, p, layer, code, &t)) != noErr
                   ? err
                   : AECreateDesc(kPXTypeAbsoluteTime, &t, sizeof t, value);
    }
    case kPXTypePoint: {
        Point pt;
        return (err = GetSlotPointProperty(dock, p, layer, code, &pt)) != noErr
                   ? err
                   : PointToDesc(pt, value);
    }
    case kPXTypeText: {
        CFStringRef s = nullptr;
        err = CopySlotStringProperty(dock, p, layer, code, &s);
        return CopiedStringToDesc(err, s, value);
    }
    case kPXTypeIconData: {
        Handle family = nullptr;
        err = CopySlotIconProperty(dock, p, layer, code, &family);
        return CopiedIconToDesc(err, family, value);
    }
    case kPXTypeAlias: {
        AliasHandle alias = nullptr;
        err = CopySlotAliasProperty(dock, p, layer, code, &alias);
        if (err == noErr)
            err = AliasToDesc(Handle(alias), value);
        if (alias)
            DisposeHandle(Handle(alias));
        return err;
    }
    case kPXTypeCFValue: {
        CFTypeRef v = nullptr;
        err = CopySlotCFProperty(dock, p, layer, code, &v);
        CFRef<CFTypeRef> held(v);
        return err != noErr ? err : CFValueToDesc(held, value);
    }
    case kPXTypeHotKey:
        return TokenToDesc(MakeSlotHotKeyToken((*dock)->serialNumber, p, layer, code), value);
    default:
        return errAEEventNotHandled;
    }
}

// The item becomes a description of the file; when that fails the slot is emptied.
OSStatus SetSlotLocation(DockHandle dock, SInt16 layer, SlotPosition p, const AEDesc* data) {
    FSRef file;
    OSStatus err = DescToFSRef(data, &file);
    if (err != noErr)
        return err;
    err = ReplaceSlotWithDescription(dock, p, layer, &file, true);
    if (err != noErr) {
        RemoveSlot(dock, p, layer, false, true);
        return err;
    }
    err = RedrawSlot(dock, p, layer);
    return err != noErr ? err : SetLayerNeedsArranging(dock, layer, true);
}

OSStatus SetSlotPropertyValue(DockHandle dock, SInt16 layer, SlotPosition p, OSType code,
                              const AEDesc* data) {
    if (code == kSlotLocation)
        return SetSlotLocation(dock, layer, p, data);
    switch (ItemPropertyType(code)) {
    case kPXTypeBoolean:
        return ApplyDesc(DescToBoolean, data, [&](Boolean v) {
            return SetSlotBooleanProperty(dock, p, layer, code, v, true);
        });
    case kPXTypeSInt32:
        return ApplyDesc(DescToLong, data, [&](SInt32 v) {
            return SetSlotLongProperty(dock, p, layer, code, v, true, false);
        });
    case kPXTypeHotKey:
        return ApplyDesc(DescToHotKey, data, [&](HotKeyChord v) {
            return SetSlotHotKeyProperty(dock, p, layer, code, &v, true, false);
        });
    case kPXTypeEnum:
        return ApplyDesc(DescToEnum, data, [&](OSType v) {
            return SetSlotEnumProperty(dock, p, layer, code, v, true, false);
        });
    case kPXTypeCFValue:
        return ApplyDescArray(data, [&](CFArrayRef v) {
            return SetSlotClippingProperty(dock, p, layer, code, v, true);
        });
    case kPXTypeIconData:
        return ApplyDescIconFamily(
            data, [&](Handle v) { return SetSlotIconProperty(dock, p, layer, code, v, true); });
    case kPXTypeText:
        return ApplyDescString(data, [&](CFStringRef v) {
            return SetSlotStringProperty(dock, p, layer, code, v, true, true);
        });
    default:
        return errAEEventNotHandled;
    }
}

OSStatus SlotExists(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    OSType code = token->propertyCode;
    if (token->kind == kScriptPropertyKind &&
        (code == kScriptOptionsWindowProperty || code == kScriptClippingWindowProperty)) {
        DockHandle dock;
        SlotRecord* slot = SlotOfToken(token, &dock) == noErr
                               ? GetSlotRecord(dock, token->slotPosition, token->layer)
                               : nullptr;
        bool open =
            slot && (code == kScriptOptionsWindowProperty ? slot->itemOptionsWindow != nullptr
                                                          : slot->clippingWindow != nullptr);
        return BooleanToDesc(open, result);
    }
    return GenericExistsHandler(token, event, result);
}

OSStatus SlotOpen(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfToken(token, &dock);
    if (err != noErr)
        return err;
    SInt16 layer = token->layer;
    SlotPosition p = token->slotPosition;
    if (token->kind != kScriptPropertyKind)
        return OpenSlot(dock, p, layer, false);
    switch (token->propertyCode) {
    case FourCC("cINF"):
        return ShowSlotInFileManager(dock, p, layer, kInformationMode);
    case kScriptOptionsWindowProperty:
        if (ScriptChangesLocked())
            return permErr;
        err = ShowSlotOptionsWindow(dock, p, layer);
        return WindowOpened(err, GetSlotRecord(dock, p, layer)->itemOptionsWindow != nullptr);
    case kScriptClippingWindowProperty:
        err = ShowClippingWindow(dock, p, layer);
        return WindowOpened(err, GetSlotRecord(dock, p, layer)->clippingWindow != nullptr);
    default:
        return errAENoSuchObject;
    }
}

OSStatus SlotPrint(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, false);
    return err != noErr ? err : OpenSlot(dock, token->slotPosition, token->layer, true);
}

// Only the two window properties name something to close or bring forward,
// and no such window is open unless the slot record holds it.
OSStatus SlotWindowProperty(const ScriptToken* token) {
    DockHandle dock;
    OSStatus err = SlotOfToken(token, &dock);
    if (err != noErr)
        return err;
    SlotRecord* slot = GetSlotRecord(dock, token->slotPosition, token->layer);
    if (token->propertyCode == kScriptOptionsWindowProperty && slot->itemOptionsWindow)
        return noErr;
    if (token->propertyCode == kScriptClippingWindowProperty && slot->clippingWindow)
        return noErr;
    return errAENoSuchObject;
}

// Closes the named window as its close box does, or brings it to the front.
OSStatus ActOnSlotWindow(const ScriptToken* token, bool close) {
    OSStatus err = SlotWindowProperty(token);
    if (err != noErr)
        return err;
    DockHandle dock;
    SlotOfToken(token, &dock);
    SlotRecord* slot = GetSlotRecord(dock, token->slotPosition, token->layer);
    if (token->propertyCode == kScriptClippingWindowProperty)
        close ? CloseClippingWindow(slot->clippingWindow)
              : SelectClippingWindow(slot->clippingWindow);
    else
        close ? CloseItemOptionsWindow(slot->itemOptionsWindow)
              : SelectItemOptionsWindow(slot->itemOptionsWindow);
    return noErr;
}

OSStatus SlotClose(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    if (token->kind != kScriptPropertyKind)
        return errAEEventNotHandled;
    return ActOnSlotWindow(token, true);
}

OSStatus SlotSelect(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    if (token->kind == kScriptPropertyKind)
        return ActOnSlotWindow(token, false);
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, false);
    return err != noErr ? err
                        : SelectSlot(dock, token->slotPosition, token->layer, false, false, false);
}

OSStatus SlotReveal(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, false);
    return err != noErr
               ? err
               : ShowSlotInFileManager(dock, token->slotPosition, token->layer, kRevealMode);
}

OSStatus SlotHide(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, true);
    return err != noErr ? err : ExcludeSlotApplication(dock, token->slotPosition, token->layer);
}

OSStatus SlotCopy(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, false);
    if (err == noErr && !IsClippingSlot(dock, token->slotPosition, token->layer))
        err = paramErr;
    CFArrayRef flavors = nullptr;
    if (err == noErr)
        err = GetSlotClipping(dock, token->slotPosition, token->layer, &flavors);
    AEDesc value = {typeNull, nullptr};
    if (err == noErr)
        err = CFValueToDesc(flavors, &value);
    if (err == noErr)
        err = SetClipboardFromDesc(&value);
    AEDisposeDesc(&value);
    return err;
}

// The slot's clipping pasted into the front application, or with 'Into'
// into the process that names; any other 'Into' is refused.
OSStatus SlotPaste(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, false);
    if (err != noErr)
        return err;
    AEDesc into = {typeNull, nullptr};
    if (AEGetParamDesc(event, FourCC("Into"), typeWildCard, &into) != noErr)
        return PasteClippingIntoFrontApp(dock, token->slotPosition, token->layer);
    ProcessSerialNumber process{};
    err = into.descriptorType == typeProcessSerialNumber &&
                  AEGetDescDataSize(&into) == Size(sizeof process)
              ? AEGetDescData(&into, &process, sizeof process)
              : paramErr;
    AEDisposeDesc(&into);
    return err != noErr
               ? err
               : PasteClippingIntoProcess(dock, token->slotPosition, token->layer, &process);
}

// The slot an 'insh' names.
OSStatus TargetSlot(const AppleEvent* event, DockHandle* dock, ScriptToken* slot) {
    AEDesc target = {typeNull, nullptr};
    OSStatus err = ResolveInsertionTarget(event, &target);
    if (err == noErr && (target.descriptorType != kScriptSlotClass ||
                         DescToToken(&target, slot) != noErr || SlotOfToken(slot, dock) != noErr))
        err = paramErr;
    AEDisposeDesc(&target);
    return err;
}

OSStatus MoveSlotHandler(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock, targetDock;
    ScriptToken target;
    OSStatus err = SlotOfElement(token, &dock, true);
    if (err == noErr)
        err = TargetSlot(event, &targetDock, &target);
    if (err == noErr && (IsSpecialDock(dock) || IsSpecialDock(targetDock)))
        err = paramErr;
    SlotPosition a = token->slotPosition, b = target.slotPosition;
    if (err == noErr)
        err = SwapSlots(dock, SlotPositionColumn(a), SlotPositionRow(a), token->layer, targetDock,
                        SlotPositionColumn(b), SlotPositionRow(b), target.layer, false, true);
    if (err == noErr)
        err = RedrawSlot(dock, a, token->layer);
    if (err == noErr)
        err = RedrawSlot(targetDock, b, target.layer);
    return err;
}

OSStatus SlotDuplicate(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    DockHandle dock, targetDock;
    ScriptToken target;
    OSStatus err = SlotOfElement(token, &dock, true);
    if (err == noErr)
        err = TargetSlot(event, &targetDock, &target);
    if (err == noErr)
        err = CopySlotIntoDock(dock, token->slotPosition, token->layer, targetDock,
                               target.slotPosition, target.layer);
    if (err == noErr)
        err = RedrawSlot(targetDock, target.slotPosition, target.layer);
    if (err == noErr)
        err = CreateSlotSpecifier(targetDock, target.layer, target.slotPosition, result);
    return err;
}

OSStatus SlotDelete(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = SlotOfElement(token, &dock, true);
    if (err != noErr)
        return err;
    SlotPosition p = token->slotPosition;
    SInt16 layer = token->layer;
    if (IsSpecialDock(dock))
        return DeleteFromAutomaticDock(dock, p, layer, true);
    err = RemoveSlot(dock, p, layer, true, true);
    if (err == noErr)
        err = RedrawSlot(dock, p, layer);
    if (err == noErr)
        err = SetLayerNeedsArranging(dock, layer, true);
    // A sound that cannot play does not undo the removal.
    if (err == noErr && gPrefs.UseSounds == 1)
        PlaySoundForEvent(FourCC("pSIR"));
    return err;
}

} // namespace

namespace {

ScriptToken NthSlotHotKey(const ScriptToken* token, SInt32 index) {
    return MakeSlotHotKeyToken(token->dock, token->slotPosition, token->layer,
                               HotKeyAt(kSlotHotKeys, index));
}

const ScriptElementKind kSlotElements[] = {
    {kScriptHotKeyClass, CountAlways<kSlotHotKeyCount>, NthSlotHotKey, errAENoSuchObject}};
} // namespace

const ScriptElementKinds kSlotOwner = {kScriptSlotClass, kSlotElements, std::size(kSlotElements)};

OSStatus SlotClassGetProperty(const ScriptToken* token, AEDesc* value) {
    return GetElementProperty(token, value, SlotOfToken, [&](DockHandle dock) {
        return GetSlotPropertyValue(dock, token->layer, token->slotPosition, token->propertyCode,
                                    value);
    });
}

OSStatus SlotClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus err;
    if (!MaySetProperty(token, data, &err))
        return err;
    if (token->kind != kScriptPropertyKind || token->objectClass != kScriptSlotClass)
        return noErr;
    DockHandle dock;
    err = SlotOfToken(token, &dock);
    if (err != noErr)
        return err == errAENoSuchObject ? err : OSStatus(errAEEventNotHandled);
    return SetSlotPropertyValue(dock, token->layer, token->slotPosition, token->propertyCode, data);
}

const ScriptClassHandler kSlotHandlers[kScriptEventRowCount] = {GenericCountHandler,
                                                                SlotExists,
                                                                GenericGetDataHandler,
                                                                GenericSetDataHandler,
                                                                SlotClose,
                                                                nullptr,
                                                                nullptr,
                                                                SlotSelect,
                                                                SlotDelete,
                                                                MoveSlotHandler,
                                                                SlotDuplicate,
                                                                SlotOpen,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                SlotPrint,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                SlotHide,
                                                                SlotReveal,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                SlotCopy,
                                                                SlotPaste};
