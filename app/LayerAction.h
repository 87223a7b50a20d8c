// Undo actions of layers: one property of a layer (TLayerAction) and a
// layer moved to another place or dock (TMoveLayerAction). They name their
// layer by the dock's handle and the layer number it had when made.
#pragma once

#include "app/DockAction.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

enum : SInt16 { kUndoLayerProperty = 2, kUndoLayerMoved = 21 };

// One layer property, its old and new value in property-list form
// (enumerators and Booleans as numbers, names as strings, icons as data),
// put back through the layer setter of the property's kind.
class TLayerAction : public TValuePairAction {
public:
    TLayerAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue, CFTypeRef newValue,
                 Boolean done);
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return dock == mDock && layer == mLayer;
    }

protected:
    void Apply(CFTypeRef value) override;

private:
    OSType mCode;
    DockHandle mDock;
    SInt16 mLayer;
};

// Posts a TLayerAction made by a layer setter; the values stay the caller's.
OSStatus PostLayerPropertyAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                                 CFTypeRef newValue);

class TMoveLayerAction : public LAction {
public:
    // sourceShown is the layer the source dock showed before the move; undo
    // shows it again.
    TMoveLayerAction(DockHandle sourceDock, SInt16 sourceLayer, DockHandle targetDock,
                     SInt16 targetLayer, SInt16 sourceShown, Boolean done)
        : LAction(kUndoLayerMoved, done), mSourceDock(sourceDock), mSourceLayer(sourceLayer),
          mTargetDock(targetDock), mTargetLayer(targetLayer), mSourceShown(sourceShown) {}
    Boolean RefersToDock(DockHandle dock) const override {
        return dock == mSourceDock || dock == mTargetDock;
    }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return (dock == mSourceDock && layer == mSourceLayer) ||
               (dock == mTargetDock && layer == mTargetLayer);
    }

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    DockHandle mSourceDock;
    SInt16 mSourceLayer;
    DockHandle mTargetDock;
    SInt16 mTargetLayer;
    SInt16 mSourceShown;
};
