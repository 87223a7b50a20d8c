#include "scripting/PXPropertyRecording.h"

#include "foundation/PXGlobals.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXScriptClasses.h"

namespace {

struct Recorder {
    bool on = false;
    ProcessSerialNumber psn = {0, 0};
};
Recorder gRecorder;

// How long a recorder may take to take an event before it counts as gone.
constexpr long kRecorderTimeoutTicks = 120;

bool ShouldRecord() {
    return gRecorder.on && !gHandlingAppleEvent;
}

// Builds an event of the class and ID with the direct object (consumed) and
// sends it to the recorder.
OSStatus SendEvent(AEEventClass cls, AEEventID id, AEDesc* direct) {
    AppleEvent event = {typeNull, nullptr};
    AEAddressDesc self = {typeNull, nullptr};
    ProcessSerialNumber psn = {0, kCurrentProcess};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self);
    if (err == noErr)
        err = AECreateAppleEvent(cls, id, &self, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err == noErr && direct->descriptorType != typeNull)
        err = AEPutParamDesc(&event, keyDirectObject, direct);
    if (err == noErr)
        err = SendRecordedEvent(&event);
    AEDisposeDesc(&event);
    AEDisposeDesc(&self);
    AEDisposeDesc(direct);
    return err;
}

// The specifier and value (both consumed) as a set-data event.
OSStatus SendProperty(OSStatus made, AEDesc* specifier, AEDesc* value) {
    OSStatus err = made;
    if (err == noErr)
        err = SendSetDataEvent(specifier, value);
    AEDisposeDesc(specifier);
    AEDisposeDesc(value);
    return err;
}

OSStatus RecordSlot(DockHandle dock, SlotPosition p, SInt16 layer, OSType code, OSStatus madeValue,
                    AEDesc* value) {
    if (!ShouldRecord()) {
        AEDisposeDesc(value);
        return noErr;
    }
    AEDesc specifier = {typeNull, nullptr};
    OSStatus err = madeValue;
    if (err == noErr)
        err = CreateSlotPropertySpecifier(dock, p, layer, code, &specifier);
    return SendProperty(err, &specifier, value);
}

OSStatus RecordLayer(DockHandle dock, SInt16 layer, OSType code, OSStatus madeValue,
                     AEDesc* value) {
    if (!ShouldRecord()) {
        AEDisposeDesc(value);
        return noErr;
    }
    AEDesc specifier = {typeNull, nullptr};
    OSStatus err = madeValue;
    if (err == noErr)
        err = CreateLayerPropertySpecifier(dock, layer, code, &specifier);
    return SendProperty(err, &specifier, value);
}

OSStatus EnumToDesc(OSType value, AEDesc* desc) {
    return AECreateDesc(typeEnumerated, &value, sizeof value, desc);
}

} // namespace

Boolean IsScriptRecordingOn() {
    return gRecorder.on;
}

OSStatus StartScriptRecording(const AppleEvent* event) {
    // The transport writes who sent the event from the socket's credentials.
    ProcessSerialNumber psn = {0, 0};
    if (AEGetAttributePtr(event, keyOriginalAddressAttr, typeProcessSerialNumber, nullptr, &psn,
                          sizeof psn, nullptr) != noErr)
        PXGetOwnProcessSerialNumber(&psn);
    gRecorder.on = true;
    gRecorder.psn = psn;
    return noErr;
}

OSStatus StopScriptRecording(const AppleEvent*) {
    gRecorder = Recorder{};
    return noErr;
}

OSStatus SendRecordedEvent(const AppleEvent* event) {
    if (!ShouldRecord())
        return noErr;
    if (PXIsOwnProcess(&gRecorder.psn))
        return noErr; // recording for nobody else: nothing to hand over
    char path[512];
    OSStatus err = PXAEGetSocketPath(&gRecorder.psn, path, sizeof path);
    if (err == noErr)
        err = PXAESendToSocket(path, event, nullptr, kAENoReply, kRecorderTimeoutTicks);
    if (err != noErr)
        gRecorder = Recorder{}; // the recorder has gone: recording ends
    return noErr;
}

OSStatus SendSetDataEvent(const AEDesc* specifier, const AEDesc* value) {
    if (!ShouldRecord())
        return noErr;
    AppleEvent event = {typeNull, nullptr};
    AEAddressDesc self = {typeNull, nullptr};
    ProcessSerialNumber psn = {0, kCurrentProcess};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self);
    if (err == noErr)
        err = AECreateAppleEvent(kAECoreSuite, kAESetData, &self, kAutoGenerateReturnID,
                                 kAnyTransactionID, &event);
    if (err == noErr)
        err = AEPutParamDesc(&event, keyDirectObject, specifier);
    if (err == noErr)
        err = AEPutParamDesc(&event, keyAEData, value);
    if (err == noErr)
        err = SendRecordedEvent(&event);
    AEDisposeDesc(&event);
    AEDisposeDesc(&self);
    return err;
}

OSStatus RecordSlotStringProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                  CFStringRef value) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? CFStringToDesc(value, &v) : 0, &v);
}

OSStatus RecordSlotBooleanProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                   Boolean value) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? BooleanToDesc(value, &v) : 0, &v);
}

OSStatus RecordSlotEnumProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                OSType value) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? EnumToDesc(value, &v) : 0, &v);
}

OSStatus RecordSlotLongProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                SInt32 value) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? LongToDesc(value, &v) : 0, &v);
}

OSStatus RecordSlotHotKeyProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                  const HotKeyChord* value) {
    AEDesc v = {typeNull, nullptr};
    OSStatus made = ShouldRecord() && value ? AECreateDesc(typeHotKey, value, sizeof *value, &v)
                                            : OSStatus(noErr);
    return RecordSlot(dock, p, layer, code, made, &v);
}

OSStatus RecordSlotIconProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                Handle family) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? IconFamilyToDesc(family, &v) : 0, &v);
}

OSStatus RecordSlotClippingProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                    CFArrayRef flavorLists) {
    AEDesc v = {typeNull, nullptr};
    return RecordSlot(dock, p, layer, code, ShouldRecord() ? CFValueToDesc(flavorLists, &v) : 0,
                      &v);
}

OSStatus RecordLayerEnumProperty(DockHandle dock, SInt16 layer, OSType code, OSType value) {
    AEDesc v = {typeNull, nullptr};
    return RecordLayer(dock, layer, code, ShouldRecord() ? EnumToDesc(value, &v) : 0, &v);
}

OSStatus RecordLayerBooleanProperty(DockHandle dock, SInt16 layer, OSType code, Boolean value) {
    AEDesc v = {typeNull, nullptr};
    return RecordLayer(dock, layer, code, ShouldRecord() ? BooleanToDesc(value, &v) : 0, &v);
}

OSStatus RecordLayerNameProperty(DockHandle dock, SInt16 layer, OSType code, CFStringRef value) {
    AEDesc v = {typeNull, nullptr};
    return RecordLayer(dock, layer, code, ShouldRecord() ? CFStringToDesc(value, &v) : 0, &v);
}

OSStatus RecordLayerIconProperty(DockHandle dock, SInt16 layer, OSType code, Handle family) {
    AEDesc v = {typeNull, nullptr};
    return RecordLayer(dock, layer, code, ShouldRecord() ? IconFamilyToDesc(family, &v) : 0, &v);
}

OSStatus RecordLayerLongProperty(DockHandle dock, SInt16 layer, OSType code, SInt32 value) {
    AEDesc v = {typeNull, nullptr};
    return RecordLayer(dock, layer, code, ShouldRecord() ? LongToDesc(value, &v) : 0, &v);
}

OSStatus RecordDockArrayProperty(DockHandle dock, OSType code, CFArrayRef value) {
    if (!ShouldRecord())
        return noErr;
    AEDesc specifier = {typeNull, nullptr}, v = {typeNull, nullptr};
    OSStatus err = CFValueToDesc(value, &v);
    if (err == noErr)
        err = CreateDockPropertySpecifier(dock, code, &specifier);
    return SendProperty(err, &specifier, &v);
}

OSStatus RecordCloseDock(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!ShouldRecord())
        return noErr;
    AEDesc specifier = {typeNull, nullptr};
    OSStatus err = CreateDockSpecifier(dock, &specifier);
    return err != noErr ? err : SendEvent(kAECoreSuite, kAEClose, &specifier);
}

OSStatus RecordOpenFile(const FSRef* file) {
    if (!ShouldRecord())
        return noErr;
    AEDescList list = {typeNull, nullptr};
    AEDesc url = {typeNull, nullptr};
    OSStatus err = AECreateList(nullptr, 0, false, &list);
    if (err == noErr)
        err = FSRefToDesc(file, false, &url);
    if (err == noErr)
        err = AEPutDesc(&list, 0, &url);
    AEDisposeDesc(&url);
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    return SendEvent(kCoreEventClass, kAEOpenDocuments, &list);
}

UInt32 LookupBadgeCount(OSType, CFStringRef) {
    return 0;
}
