#include "scripting/PXPropertyRecording.h"

Boolean IsScriptRecordingOn() {
    return false;
}

OSStatus RecordSlotStringProperty(DockHandle, SlotPosition, SInt16, OSType, CFStringRef) {
    return noErr;
}
OSStatus RecordSlotBooleanProperty(DockHandle, SlotPosition, SInt16, OSType, Boolean) {
    return noErr;
}
OSStatus RecordSlotEnumProperty(DockHandle, SlotPosition, SInt16, OSType, OSType) {
    return noErr;
}
OSStatus RecordSlotLongProperty(DockHandle, SlotPosition, SInt16, OSType, SInt32) {
    return noErr;
}
OSStatus RecordSlotHotKeyProperty(DockHandle, SlotPosition, SInt16, OSType, const HotKeyChord*) {
    return noErr;
}
OSStatus RecordSlotIconProperty(DockHandle, SlotPosition, SInt16, OSType, Handle) {
    return noErr;
}
OSStatus RecordSlotClippingProperty(DockHandle, SlotPosition, SInt16, OSType, CFArrayRef) {
    return noErr;
}
OSStatus RecordLayerEnumProperty(DockHandle, SInt16, OSType, OSType) {
    return noErr;
}
OSStatus RecordLayerBooleanProperty(DockHandle, SInt16, OSType, Boolean) {
    return noErr;
}
OSStatus RecordLayerNameProperty(DockHandle, SInt16, OSType, CFStringRef) {
    return noErr;
}
OSStatus RecordLayerIconProperty(DockHandle, SInt16, OSType, Handle) {
    return noErr;
}
OSStatus RecordLayerLongProperty(DockHandle, SInt16, OSType, SInt32) {
    return noErr;
}
OSStatus RecordDockArrayProperty(DockHandle, OSType, CFArrayRef) {
    return noErr;
}

