// What property changes ask of scripting: recording each change as a
// set-data event while script recording is on, and the count badges the
// helper reports for applications.
//
// Least form until scripting is built: script recording cannot be switched
// on yet, so every recorder sends nothing and answers 0, and no badge count
// is known.
#pragma once

#include "app/PXHotKeys.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// Least form until scripting is built: false.
Boolean IsScriptRecordingOn();

// Least form until scripting is built: nothing is recorded (0).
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
OSStatus RecordDockArrayProperty(DockHandle dock, OSType code, CFArrayRef value);

