// Undo actions of layers: one property of a layer or the appearances a paint
// operation changed (TLayerAction), a layer added (TNewLayerAction), moved to
// another place or dock (TMoveLayerAction) and deleted (TRemoveLayerAction).
// They name their layer by the dock's handle and the layer number it had when
// made.
#pragma once

#include "app/DockAction.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

#include <vector>

enum : SInt16 {
    kUndoLayerProperty = 2,
    kUndoNewLayer = 13,
    kUndoLayerMoved = 21,
    kUndoFillLayer = 22,
    kUndoPaintItems = 23,
    kUndoErasePaint = 24,
    kUndoDeleteLayer = 28
};

// One appearance a paint operation changed: the layer's own (layer set), the
// dock's name bar (nameBar set), or else the item at the position on the
// action's layer. The values are indexes (colour set, slot style, texture,
// texture mode).
struct LayerAppearanceRecord {
    Boolean nameBar;
    Boolean layer;
    SlotPosition position;
    UInt8 colour;
    UInt8 style;
    UInt8 texture;
    UInt8 textureMode;
};
typedef std::vector<LayerAppearanceRecord> LayerAppearanceList;

// The four values of the record's place (its layer, name bar or position
// set beforehand) on the layer: the item's effective look (its own values
// where it has them, else the layer's).
OSStatus ReadLayerAppearance(DockHandle dock, SInt16 layer, LayerAppearanceRecord* record);
// Sets, without undo or redraw, each of the four values of the record's
// place that differs from the record's; changed tells whether one was set.
// The first failure ends it.
OSStatus ApplyLayerAppearance(DockHandle dock, SInt16 layer, const LayerAppearanceRecord& want,
                              Boolean* changed);

// One layer property, its old and new value in property-list form
// (enumerators and Booleans as numbers, names as strings, icons as data),
// put back through the layer setter of the property's kind.
class TLayerAction : public TValuePairAction {
public:
    TLayerAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue, CFTypeRef newValue,
                 Boolean done);
    // The appearances before and after a paint operation (index 22, 23 or
    // 24); only the values that differ are set again, each place redrawn
    // once.
    TLayerAction(SInt16 index, DockHandle dock, SInt16 layer, LayerAppearanceList oldRecords,
                 LayerAppearanceList newRecords, Boolean done);
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return dock == mDock && layer == mLayer;
    }

    size_t KeptBytes() const override;

protected:
    void RedoSelf() override;
    void UndoSelf() override;
    void Apply(CFTypeRef value) override;

private:
    void ApplyRecords(const LayerAppearanceList& records);

    OSType mCode = 0;
    DockHandle mDock;
    SInt16 mLayer;
    Boolean mHasRecords = false;
    LayerAppearanceList mRecords[2]; // old, new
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

// An action about one layer of one dock, named by the layer's number.
class TOneLayerAction : public LAction {
public:
    TOneLayerAction(SInt16 index, DockHandle dock, SInt16 layer, Boolean done)
        : LAction(index, done), mDock(dock), mLayer(layer) {}
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return dock == mDock && layer == mLayer;
    }

protected:
    DockHandle mDock;
    SInt16 mLayer;
};

// A layer added: undo deletes it as the user's delete command would (asking
// first when it holds items), redo adds a fresh layer and shows it.
class TNewLayerAction : public TOneLayerAction {
public:
    TNewLayerAction(DockHandle dock, SInt16 layer, Boolean done)
        : TOneLayerAction(kUndoNewLayer, dock, layer, done) {}

protected:
    void RedoSelf() override;
    void UndoSelf() override;
};

// A layer deleted, kept as its layer dictionary: undo brings it back at its
// old place with its items, redo deletes it again.
class TRemoveLayerAction : public TOneLayerAction {
public:
    // The dictionary is retained.
    TRemoveLayerAction(DockHandle dock, SInt16 layer, CFDictionaryRef dictionary, Boolean done)
        : TOneLayerAction(kUndoDeleteLayer, dock, layer, done),
          mDictionary(CFRef<CFDictionaryRef>::Retain(dictionary)) {}
    size_t KeptBytes() const override { return CFValueBytes(mDictionary.get()); }

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    CFRef<CFDictionaryRef> mDictionary;
};
