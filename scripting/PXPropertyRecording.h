// Recording the user's own changes as the events a script would send to
// make them. A client that asks to record (the recording-started event from
// a pxevent client) becomes the recorder: while it records, every change the
// user makes through the program's own interface is sent to it as an event
// it can print and send back later. Changes made while an event is being
// handled (a script's own) are never recorded.
//
// Also the count badges the helper reports for applications.
#pragma once

#include "app/PXHotKeys.h"
#include "model/PXSlots.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/ui/Windows.h"

// True while a recorder is recording (and no pause holds).
Boolean IsScriptRecordingOn();

// Switches recording off while it lives, for changes the program makes by
// itself (a show rule hiding a dock): they are neither recorded nor
// undoable. Pauses nest; recording is as before once the last one ends.
class ScriptRecordingPause {
public:
    ScriptRecordingPause();
    ~ScriptRecordingPause();
    ScriptRecordingPause(const ScriptRecordingPause&) = delete;
    ScriptRecordingPause& operator=(const ScriptRecordingPause&) = delete;
};

// The handlers of the recording-started and recording-stopped events: the
// sender (as the socket tells it) becomes the recorder, or stops being it.
OSStatus StartScriptRecording(const AppleEvent* event);
OSStatus StopScriptRecording(const AppleEvent* event);

// Sends the event to the recorder when recording is on and no event is being
// handled; 0 otherwise. A recorder that can no longer be reached ends the
// recording (0: the user's change goes on).
OSStatus SendRecordedEvent(const AppleEvent* event);
// 'core'/'setd' of the specifier to the value (both kept by the caller).
OSStatus SendSetDataEvent(const AEDesc* specifier, const AEDesc* value);

OSStatus RecordSlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                  CFStringRef value);
OSStatus RecordSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer,
                                   OSType code, Boolean value);
OSStatus RecordSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                OSType value);
OSStatus RecordSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                SInt32 value);
OSStatus RecordSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                  const HotKeyChord* value);
OSStatus RecordSlotIconProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                Handle family);
OSStatus RecordSlotClippingProperty(DockHandle dock, SlotPosition position, SInt16 layer,
                                    OSType code, CFArrayRef flavorLists);
OSStatus RecordLayerEnumProperty(DockHandle dock, SInt16 layer, OSType code, OSType value);
OSStatus RecordLayerBooleanProperty(DockHandle dock, SInt16 layer, OSType code, Boolean value);
OSStatus RecordLayerNameProperty(DockHandle dock, SInt16 layer, OSType code, CFStringRef value);
OSStatus RecordLayerIconProperty(DockHandle dock, SInt16 layer, OSType code, Handle family);
OSStatus RecordLayerLongProperty(DockHandle dock, SInt16 layer, OSType code, SInt32 value);
// A dock property given as a descriptor the caller made (kept by the caller).
OSStatus RecordDockTypeProperty(DockHandle dock, OSType code, const AEDesc* value);
// A dock's list property ('pVPL'), converted to a descriptor while recording
// and recorded through RecordDockTypeProperty.
OSStatus RecordDockArrayProperty(DockHandle dock, OSType code, CFArrayRef value);
OSStatus RecordDockBooleanProperty(DockHandle dock, OSType code, Boolean value);
// Also what the dock window sends when the user switches layers ('pLYR').
OSStatus RecordDockLongProperty(DockHandle dock, OSType code, SInt32 value);
OSStatus RecordDockDoubleProperty(DockHandle dock, OSType code, double value);
OSStatus RecordDockEnumProperty(DockHandle dock, OSType code, OSType value);
OSStatus RecordDockPointProperty(DockHandle dock, OSType code, Point value);
OSStatus RecordDockStringProperty(DockHandle dock, OSType code, CFStringRef value);
OSStatus RecordDockHotKeyProperty(DockHandle dock, OSType code, const HotKeyChord* value);
OSStatus RecordDockIconProperty(DockHandle dock, OSType code, Handle family);
OSStatus RecordApplicationBooleanProperty(OSType code, Boolean value);
OSStatus RecordApplicationLongProperty(OSType code, SInt32 value);
OSStatus RecordApplicationEnumProperty(OSType code, OSType value);
OSStatus RecordApplicationStringProperty(OSType code, CFStringRef value);
OSStatus RecordApplicationDoubleProperty(OSType code, double value);
OSStatus RecordApplicationTypeProperty(OSType code, OSType value);
OSStatus RecordApplicationHotKeyProperty(OSType code, const HotKeyChord* value);
OSStatus RecordApplicationIconProperty(OSType code, Handle family);
OSStatus RecordApplicationArrayProperty(OSType code, CFArrayRef value);
// A colour of colour set n ('pHCL', 'pMCL', 'pSCL' or 'pTCL'), the set's
// name, and the name of texture n, as a script would set them.
OSStatus RecordColourSetColour(OSType code, SInt16 set, const RGBColor& colour);
OSStatus RecordColourSetName(SInt16 set, CFStringRef name);
OSStatus RecordTextureName(SInt16 texture, CFStringRef name);
// 'core'/'clos' of the dock.
OSStatus RecordCloseDock(DockHandle dock);
// 'aevt'/'odoc' of a list holding the file as a file URL.
OSStatus RecordOpenFile(const FSRef* file);
// 'aevt'/'odoc' of the slot, when a queued opening of an item is carried out.
OSStatus RecordOpenSlot(DockHandle dock, SlotPosition position, SInt16 layer);
// The application property that stands for the selected items.
constexpr OSType kSelectionProperty = FourCC("sele");
// 'aevt'/'odoc' of an application property ('sele': the selected items).
OSStatus RecordOpenApplicationProperty(OSType code);
// What is done to the selected items as a whole: their information or
// options windows opened ('aevt'/'odoc' of 'cINF' or 'cOPT' of the
// selection), printed ('aevt'/'pdoc'), revealed ('Dock'/'Reve') or deleted
// ('core'/'delo').
OSStatus RecordOpenSelectionInfo();
OSStatus RecordOpenSelectionOptions();
OSStatus RecordPrintSelection();
OSStatus RecordRevealSelection();
OSStatus RecordDeleteSelection();
// 'Dock'/'Rota' of the dock; 'Dock'/'Clea' of the layer.
OSStatus RecordRotateDock(DockHandle dock);
OSStatus RecordCleanUpLayer(DockHandle dock, SInt16 layer);
// The layer sorted: 'Dock'/'CleN', 'CleT', 'CleC', 'CleL', 'CleF' and 'CleK'.
OSStatus RecordSortLayerByName(DockHandle dock, SInt16 layer);
OSStatus RecordSortLayerByType(DockHandle dock, SInt16 layer);
OSStatus RecordSortLayerByCreator(DockHandle dock, SInt16 layer);
OSStatus RecordSortLayerByLabel(DockHandle dock, SInt16 layer);
OSStatus RecordSortLayerByFrequency(DockHandle dock, SInt16 layer);
OSStatus RecordSortLayerByKind(DockHandle dock, SInt16 layer);
// The sender of the sort criterion (0 name, 1 type, 2 creator, 3 label, 17
// most frequently used, 18 kind); other criteria record nothing.
OSStatus RecordSortLayer(DockHandle dock, SInt16 layer, SInt16 criterion);
// 'core'/'delo' of the layer.
OSStatus RecordDeleteLayer(DockHandle dock, SInt16 layer);
// 'core'/'crel' of a new dock; of a new layer at the dock.
OSStatus RecordNewDock();
OSStatus RecordNewLayer(DockHandle dock);
// 'core'/'save': of everything; of the dock into its own file; of the dock
// into a chosen file, flagged as XML, as a folder or as a copy when it was.
OSStatus RecordSaveAll();
OSStatus RecordSaveDockInPlace(DockHandle dock);
OSStatus RecordSaveDock(DockHandle dock, const FSRef* file, Boolean xml, Boolean toFolder,
                        Boolean asCopy);
// One of the program's own windows named by an application property
// ('cABT', 'cLOC' ...) opened ('aevt'/'odoc'), closed ('core'/'clos') or
// brought to the front ('core'/'slct'), the property as a 'type'.
OSStatus RecordWindowOpened(OSType windowClass);
OSStatus RecordWindowClosed(OSType windowClass);
// The options window ('cOPT') of a dock, a layer or an item, and the
// clipping window ('cCLP') of an item: opened ('aevt'/'odoc') or closed
// ('core'/'clos'), named as that property of its object.
OSStatus RecordOpenDockOptions(DockHandle dock);
OSStatus RecordCloseDockOptions(DockHandle dock);
OSStatus RecordOpenLayerOptions(DockHandle dock, SInt16 layer);
OSStatus RecordCloseLayerOptions(DockHandle dock, SInt16 layer);
OSStatus RecordOpenSlotOptions(DockHandle dock, SInt16 layer, SlotPosition position);
OSStatus RecordCloseSlotOptions(DockHandle dock, SInt16 layer, SlotPosition position);
OSStatus RecordOpenClipping(DockHandle dock, SInt16 layer, SlotPosition position);
OSStatus RecordCloseClipping(DockHandle dock, SInt16 layer, SlotPosition position);

// What a program window stands for in scripts, which names it when it is
// brought to the front: one of the application's own windows by its class
// ('cABT', 'cPRF' ...), or the options ('cOPT') or clipping ('cCLP') window
// of a dock, a layer (layer not 0) or an item (ofSlot).
struct PXWindowScriptRole {
    OSType windowClass = 0;
    OSType objectProperty = 0;
    DockHandle dock = nullptr;
    SInt16 layer = 0;
    Boolean ofSlot = false;
    SlotPosition position = 0;
};
// Keeps the role with the window, for RecordWindowSelected.
OSStatus SetWindowScriptRole(WindowRef window, const PXWindowScriptRole& role);
// 'core'/'slct' of a program window brought to the front, named, in this
// order: a dock window by its dock; a window with a role by that role; any
// other window by its place among the visible windows.
OSStatus RecordWindowSelected(WindowRef window);
// The same for a window known only by its role (the dialog windows).
OSStatus RecordWindowSelected(const PXWindowScriptRole& role);
// 'GURL'/'GURL' of the address as text.
OSStatus RecordOpenURL(CFStringRef url);
// An item carried by a drag from one slot to another: copied
// ('core'/'clon') or moved ('core'/'move'), the source slot as the direct
// object and the destination slot, named by its place, as 'insh'.
OSStatus RecordDuplicateSlot(DockHandle dock, SlotPosition from, SInt16 layer,
                             DockHandle targetDock, SlotPosition to, SInt16 targetLayer);
OSStatus RecordMoveSlot(DockHandle dock, SlotPosition from, SInt16 layer, DockHandle targetDock,
                        SlotPosition to, SInt16 targetLayer);
// A layer moved by dragging its tab ('core'/'move'): the layer, and as
// 'insh' the place it goes to among the target dock's layers.
OSStatus RecordMoveLayer(DockHandle dock, SInt16 layer, DockHandle targetDock, SInt16 targetLayer);
// The selection ('sele') set to the items now selected. A selection that
// became empty is recorded as the empty list, so that a script repeats the
// deselection too.
OSStatus RecordSelection();
