#include "app/LayerAction.h"

#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySchemas.h"

#define THROW_IF(err) ThrowIfActionFailed((err), "LayerAction", __LINE__)

TLayerAction::TLayerAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                           CFTypeRef newValue, Boolean done)
    : TValuePairAction(kUndoLayerProperty, oldValue, newValue, done), mCode(code), mDock(dock),
      mLayer(layer) {}

void TLayerAction::Apply(CFTypeRef value) {
    if (!mDock)
        return;
    const OSType kind = LayerPropertyType(mCode);
    const SInt32 number = NumberOf(value);
    OSStatus err = noErr;
    if (kind == FourCC("enum")) {
        err = SetLayerEnumProperty(mDock, mLayer, mCode, OSType(number), true, false, true);
    } else if (kind == FourCC("bool")) {
        err = SetLayerBooleanProperty(mDock, mLayer, mCode, Boolean(number), true);
    } else if (kind == FourCC("icns")) {
        Handle family = NewHandleOf(value);
        err = SetLayerIconProperty(mDock, mLayer, mCode, family, true);
        if (family)
            DisposeHandle(family);
    } else {
        err = SetLayerNameProperty(mDock, mLayer, mCode, static_cast<CFStringRef>(value), true);
    }
    THROW_IF(err);
}

OSStatus PostLayerPropertyAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                                 CFTypeRef newValue) {
    return PostUndoAction(new TLayerAction(dock, layer, code, oldValue, newValue, true));
}

void TMoveLayerAction::RedoSelf() {
    if (mSourceDock && mTargetDock)
        THROW_IF(MoveLayer(mSourceDock, mSourceLayer, mTargetDock, mTargetLayer, true, true));
}

void TMoveLayerAction::UndoSelf() {
    if (!mSourceDock || !mTargetDock)
        return;
    THROW_IF(MoveLayer(mTargetDock, mTargetLayer, mSourceDock, mSourceLayer, true, true));
    if (mSourceShown >= 1 && mSourceShown <= (*mSourceDock)->layerCount)
        (*mSourceDock)->currentLayer = mSourceShown;
}
