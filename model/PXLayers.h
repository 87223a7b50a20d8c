// Layer records and layer operations. A dock shows one page of its slot grid
// at a time; the pages are its layers, numbered from 1, at least one per dock.
// The layer records of a dock live one after the other in one relocatable
// handle held by the dock header. This area creates, adds, deletes, swaps and
// moves layers, switches the shown layer, renames layers and changes their
// icons, and offers the layer's appearance and arranging values.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

#include <type_traits>

struct DockRecord;
typedef DockRecord** DockHandle;

struct LayerRecord {
    UInt32 layerID;
    CFStringRef name;
    IconRef icon;
    TLayerOptionsWindow* optionsWindow; // not owned
    CFArrayRef unknownKeys;
    AXUIElementRef tabElement;
    Boolean arrangeAutomatically;
    Boolean drawIconInTab;
    Boolean translucentLabels;
    Boolean ownNameBarColour;
    Boolean ownNameBarStyle;
    Boolean ownNameBarTexture;
    Boolean ownNameBarTextureMode;
    Boolean tabLabelSizeValid;
    Boolean needsArranging;
    Boolean reverseOrder;
    Boolean sortByColumn;
    UInt8 colour;
    UInt8 slotStyle;
    UInt8 texture;
    UInt8 textureMode;
    UInt8 nameBarColour;
    UInt8 nameBarStyle;
    UInt8 nameBarTexture;
    UInt8 nameBarTextureMode;
    Point optionsWindowPosition;
    UInt8 pane;
    SInt16 tabLabelWidth;
    SInt16 tabLabelHeight;
    UInt8 arrangeKind;
};
static_assert(std::is_trivially_copyable_v<LayerRecord>);
static_assert(std::is_standard_layout_v<LayerRecord>);

constexpr UInt8 kDefaultLayerColour = 4;
constexpr UInt8 kDefaultLayerSlotStyle = 17;
constexpr UInt8 kArrangeByMostFrequentUse = 4;

// The layer-id counter (0 before the first layer of a run) and the flag for
// the arranging pass (not yet polled: that pass is not built yet).
extern UInt32 gLayerIDCounter;
extern Boolean gLayerArrangePending;

// The record of a layer, or null; valid only until the layer handle is resized.
LayerRecord* GetLayerRecord(DockHandle dock, SInt16 layer);

OSStatus InitLayerRecord(LayerRecord* record);
// Releases the record's name, unknown keys and icon, and empties those fields.
void ReleaseLayerReferences(LayerRecord* record);
OSStatus NewLayerRecords(DockHandle dock, Handle* layers);
OSStatus AddLayerToDock(DockHandle dock, CFStringRef name);
OSStatus DeleteLayer(DockHandle dock, SInt16 layer, Boolean redraw, Boolean keepUndoHistory);
// The user's delete command: a locked dock is refused with its alert; a layer
// with items is deleted only when the user agrees (or saves its items in a
// folder first). The deletion is undoable; fromUndo keeps the history while
// deleting. -50 for a bad layer or the only layer; 0 when the user declined.
OSStatus ConfirmAndDeleteLayer(DockHandle dock, SInt16 layer, Boolean fromUndo);
OSStatus SwapLayers(DockHandle dock, SInt16 layerA, SInt16 layerB, Boolean keepUndoHistory);
OSStatus MoveLayer(DockHandle sourceDock, SInt16 sourceLayer, DockHandle targetDock,
                   SInt16 targetLayer, Boolean redraw, Boolean keepUndoHistory);
OSStatus SwitchToLayer(DockHandle dock, SInt16 layer, Boolean adjustCursor, Boolean noTransition);

OSStatus CopyLayerName(DockHandle dock, SInt16 layer, CFStringRef* name);
// The name a new layer gets; an empty string when the program's texts are
// missing, so that a layer always has a name.
CFStringRef CopyDefaultLayerName();
OSStatus SetLayerName(DockHandle dock, SInt16 layer, CFStringRef name, Boolean redraw);
OSStatus GetLayerIcon(DockHandle dock, SInt16 layer, IconRef* icon);
OSStatus CopyLayerIconFamily(DockHandle dock, SInt16 layer, Handle* family);
OSStatus SetLayerIconFromFamily(DockHandle dock, SInt16 layer, Handle family, Boolean redraw);
OSStatus SetLayerIconFromIconRef(DockHandle dock, SInt16 layer, IconRef icon, Boolean redraw);
OSStatus GetLayerID(DockHandle dock, SInt16 layer, UInt32* layerID);

OSStatus GetLayerColour(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetLayerSlotStyle(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetLayerTexture(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetLayerTextureMode(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetNameBarColour(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetNameBarStyle(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetNameBarTexture(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetNameBarTextureMode(DockHandle dock, SInt16 layer, UInt8* value);
OSStatus GetLayerArrangeSettings(DockHandle dock, SInt16 layer, Boolean* arrangeAutomatically,
                                 UInt8* arrangeKind, Boolean* reverse, Boolean* sortByColumn);
Boolean LayerHasTranslucentLabels(DockHandle dock, SInt16 layer);
Boolean DockHasLayerTabIcons(DockHandle dock);
OSStatus GetLayerOptionsWindowPosition(DockHandle dock, SInt16 layer, Point* position);
OSStatus SetLayerOptionsWindowPosition(DockHandle dock, SInt16 layer, Point position);
// Width in h, height in v.
OSStatus GetLayerTabTextSize(DockHandle dock, SInt16 layer, Point* size);
OSStatus SetLayerNeedsArranging(DockHandle dock, SInt16 layer, Boolean flag);
OSStatus SetAllLayersNeedArranging(DockHandle dock, Boolean flag);
// Brings the program forward and the layer's options window with it, opening
// one when the layer has none; the layer record keeps what opened (null when
// no window could be made, so that a later call tries again).
OSStatus ShowLayerOptionsWindow(DockHandle dock, SInt16 layer);
OSStatus NotifyDockFocusChanged(DockHandle dock);

// Value <-> enumerator tables of the layer appearance values.
OSType SlotStyleToEnum(UInt8 style);
UInt8 EnumToSlotStyle(OSType code);
OSType TextureModeToEnum(UInt8 mode);
UInt8 EnumToTextureMode(OSType code);
SInt16 SlotStyleToMenuItem(UInt8 style);
UInt8 MenuItemToSlotStyle(SInt16 item);
