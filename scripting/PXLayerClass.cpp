// A layer as scripts see it: a tab of its dock, numbered from 1, holding
// the slots of that layer row by row, with the layer settings as its
// properties.
#include "dockwindow/PXDockDrawing.h"
#include "model/PXDockSetters.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXSettingsWindows.h"

#include <iterator>

namespace {

// The dock of a layer token, or of a property token of a layer, whose layer
// number lies inside the dock.
OSStatus LayerOfToken(const ScriptToken* token, DockHandle* dock) {
    if (token->objectClass != kScriptLayerClass)
        return errAEEventNotHandled;
    OSStatus err = TokenDock(token, dock);
    if (err == noErr && (token->layer < 1 || token->layer > (**dock)->layerCount))
        err = errAENoSuchObject;
    return err;
}

OSStatus LayerOfElement(const ScriptToken* token, DockHandle* dock, bool classroom) {
    return ElementDock(token, kScriptLayerClass, classroom, LayerOfToken, dock);
}

template <typename Op> OSStatus OnLayer(const ScriptToken* token, Op op) {
    return OnElement(token, kScriptLayerClass, LayerOfToken, op);
}

OSStatus GetLayerPropertyValue(DockHandle dock, SInt16 layer, OSType code, AEDesc* value) {
    OSStatus err = noErr;
    switch (LayerPropertyType(code)) {
    case kPXTypeBoolean: {
        Boolean b;
        return (err = GetLayerBooleanProperty(dock, layer, code, &b)) != noErr
                   ? err
                   : BooleanToDesc(b, value);
    }
    case kPXTypeEnum: {
        OSType e;
        return (err = GetLayerEnumProperty(dock, layer, code, &e)) != noErr ? err
                                                                            : EnumToDesc(e, value);
    }
    case kPXTypeSInt32: {
        SInt32 n;
        return (err = GetLayerLongProperty(dock, layer, code, &n)) != noErr ? err
                                                                            : LongToDesc(n, value);
    }
    case kPXTypePoint: {
        Point p;
        return (err = GetLayerPointProperty(dock, layer, code, &p)) != noErr
                   ? err
                   : PointToDesc(p, value);
    }
    case kPXTypeText: {
        CFStringRef s = nullptr;
        err = GetLayerTextProperty(dock, layer, code, &s);
        return CopiedStringToDesc(err, s, value);
    }
    case kPXTypeIconData: {
        Handle family = nullptr;
        err = GetLayerIconProperty(dock, layer, code, &family);
        return CopiedIconToDesc(err, family, value);
    }
    default:
        return errAEEventNotHandled;
    }
}

// The layer's options window named by the token's property, closed or
// brought to the front; any other property is no object.
OSStatus LayerOptionsWindowProperty(const ScriptToken* token, DockHandle dock, bool close) {
    TLayerOptionsWindow* window = GetLayerRecord(dock, token->layer)->optionsWindow;
    if (token->propertyCode != kScriptOptionsWindowProperty || !window)
        return errAENoSuchObject;
    close ? CloseLayerOptionsWindow(window) : SelectLayerOptionsWindow(window);
    return noErr;
}

OSStatus LayerExists(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    DockHandle dock;
    if (token->kind == kScriptPropertyKind && token->propertyCode == kScriptOptionsWindowProperty &&
        LayerOfToken(token, &dock) == noErr)
        return BooleanToDesc(GetLayerRecord(dock, token->layer)->optionsWindow != nullptr, result);
    return GenericExistsHandler(token, event, result);
}

// Only the options window, named by its property, can be closed.
OSStatus LayerClose(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = LayerOfToken(token, &dock);
    if (err == noErr && token->kind != kScriptPropertyKind)
        err = errAEEventNotHandled;
    if (err != noErr)
        return err;
    return LayerOptionsWindowProperty(token, dock, true);
}

OSStatus LayerSelect(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = LayerOfToken(token, &dock);
    if (err != noErr)
        return err;
    if (token->kind == kScriptPropertyKind)
        return LayerOptionsWindowProperty(token, dock, false);
    if ((*dock)->currentLayer == token->layer)
        return noErr;
    return SetDockLongProperty(dock, FourCC("pLYR"), token->layer, true);
}

OSStatus LayerDelete(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = LayerOfElement(token, &dock, true);
    if (err == noErr && (*dock)->layerCount <= 1)
        err = paramErr; // a dock keeps its last layer
    return err != noErr ? err : DeleteLayer(dock, token->layer, true, false);
}

// The layer an 'insh' names, in its dock.
OSStatus TargetLayer(const AppleEvent* event, DockHandle* dock, SInt16* layer) {
    AEDesc target = {typeNull, nullptr};
    OSStatus err = ResolveInsertionTarget(event, &target);
    ScriptToken t;
    if (err == noErr && (target.descriptorType != kScriptLayerClass ||
                         DescToToken(&target, &t) != noErr || LayerOfToken(&t, dock) != noErr))
        err = paramErr;
    AEDisposeDesc(&target);
    if (err == noErr)
        *layer = t.layer;
    return err;
}

OSStatus LayerMove(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock, target;
    SInt16 targetLayer = 0;
    OSStatus err = LayerOfElement(token, &dock, true);
    if (err == noErr)
        err = TargetLayer(event, &target, &targetLayer);
    if (err == noErr)
        err = MoveLayer(dock, token->layer, target, targetLayer, false, false);
    if (err == noErr)
        err = DrawDockWindow(dock);
    if (err == noErr && target != dock)
        err = DrawDockWindow(target);
    return err;
}

// No layer is copied: a target that resolves names nothing this event can make.
OSStatus LayerDuplicate(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = LayerOfElement(token, &dock, true);
    AEDesc target = {typeNull, nullptr};
    if (err == noErr)
        err = ResolveInsertionTarget(event, &target);
    AEDisposeDesc(&target);
    return err != noErr ? err : OSStatus(errAENoSuchObject);
}

OSStatus LayerOpen(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return OpenOptionsWindowOf(
        token, LayerOfToken,
        [&](DockHandle dock) { return ShowLayerOptionsWindow(dock, token->layer); },
        [&](DockHandle dock) {
            return GetLayerRecord(dock, token->layer)->optionsWindow != nullptr;
        });
}

OSStatus LayerCleanUp(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return OnLayer(token, [&](DockHandle dock) { return CleanUpLayerAndDraw(dock, token->layer); });
}

OSStatus LayerSort(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    return OnLayer(token,
                   [&](DockHandle dock) { return SortLayerForEvent(dock, token->layer, event); });
}

} // namespace

namespace {

// A layer holds columns times rows slots, empty ones included.
OSStatus CountSlotElements(const ScriptToken* token, SInt32* count) {
    DockHandle dock;
    OSStatus err = TokenDock(token, &dock);
    if (err == noErr && (token->layer < 1 || token->layer > (*dock)->layerCount))
        err = paramErr;
    if (err == noErr)
        *count = SInt32((*dock)->columns) * (*dock)->rows;
    return err;
}
// Slots are numbered row by row, from 1.
SlotPosition SlotPositionOfNumber(SInt16 columns, SInt32 n) {
    return MakeSlotPosition(SInt16((n - 1) / columns), SInt16((n - 1) % columns));
}
ScriptToken NthSlot(const ScriptToken* token, SInt32 index) {
    const SInt16 columns = (*FindDockBySerialNumber(token->dock))->columns;
    return MakeSlotToken(token->dock, SlotPositionOfNumber(columns, index), token->layer);
}

const ScriptElementKind kLayerElements[] = {
    {kScriptSlotClass, CountSlotElements, NthSlot, paramErr}};
} // namespace

const ScriptElementKinds kLayerOwner = {kScriptLayerClass, kLayerElements,
                                        std::size(kLayerElements)};

OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position) {
    if (!dock || !*dock || !position)
        return paramErr;
    SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
    if (layer < 1 || layer > (*dock)->layerCount || n < 1 || columns < 1 || n > columns * rows)
        return paramErr;
    *position = SlotPositionOfNumber(columns, n);
    return noErr;
}

OSStatus LayerClassGetProperty(const ScriptToken* token, AEDesc* value) {
    return GetElementProperty(token, value, LayerOfToken, [&](DockHandle dock) {
        return GetLayerPropertyValue(dock, token->layer, token->propertyCode, value);
    });
}

OSStatus LayerClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus err;
    if (!MaySetProperty(token, data, &err))
        return err;
    DockHandle dock;
    if (token->kind != kScriptPropertyKind || token->objectClass != kScriptLayerClass)
        return errAEEventNotHandled;
    err = LayerOfToken(token, &dock);
    return err != noErr ? err
                        : SetLayerPropertyFromDesc(token->propertyCode, dock, token->layer, data);
}

const ScriptClassHandler kLayerHandlers[kScriptEventRowCount] = {GenericCountHandler,
                                                                 LayerExists,
                                                                 GenericGetDataHandler,
                                                                 GenericSetDataHandler,
                                                                 LayerClose,
                                                                 nullptr,
                                                                 nullptr,
                                                                 LayerSelect,
                                                                 LayerDelete,
                                                                 LayerMove,
                                                                 LayerDuplicate,
                                                                 LayerOpen,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 LayerCleanUp,
                                                                 LayerSort,
                                                                 LayerSort,
                                                                 LayerSort,
                                                                 LayerSort,
                                                                 LayerSort,
                                                                 LayerSort,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr};
