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

int gPauses = 0;

bool ShouldRecord() {
    return gRecorder.on && gPauses == 0 && !gHandlingAppleEvent;
}

// Builds an event of the class and ID with the direct object and, when
// given, the insertion place (both consumed) and sends it to the recorder.
OSStatus SendEvent(AEEventClass cls, AEEventID id, AEDesc* direct, AEDesc* place = nullptr) {
    AppleEvent event = {typeNull, nullptr};
    AEAddressDesc self = {typeNull, nullptr};
    ProcessSerialNumber psn = {0, kCurrentProcess};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self);
    if (err == noErr)
        err = AECreateAppleEvent(cls, id, &self, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err == noErr && direct->descriptorType != typeNull)
        err = AEPutParamDesc(&event, keyDirectObject, direct);
    if (err == noErr && place)
        err = AEPutParamDesc(&event, keyAEInsertHere, place);
    if (err == noErr)
        err = SendRecordedEvent(&event);
    AEDisposeDesc(&event);
    AEDisposeDesc(&self);
    AEDisposeDesc(direct);
    if (place)
        AEDisposeDesc(place);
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

// A property set to a value: both are made only while recording.
template <typename MakeSpecifier, typename MakeValue>
OSStatus RecordProperty(MakeSpecifier specify, MakeValue make) {
    if (!ShouldRecord())
        return noErr;
    AEDesc specifier = {typeNull, nullptr}, value = {typeNull, nullptr};
    OSStatus err = make(&value);
    if (err == noErr)
        err = specify(&specifier);
    return SendProperty(err, &specifier, &value);
}

template <typename MakeValue>
OSStatus RecordSlot(DockHandle dock, SlotPosition p, SInt16 layer, OSType code, MakeValue make) {
    return RecordProperty(
        [&](AEDesc* s) { return CreateSlotPropertySpecifier(dock, p, layer, code, s); }, make);
}

template <typename MakeValue>
OSStatus RecordLayer(DockHandle dock, SInt16 layer, OSType code, MakeValue make) {
    return RecordProperty(
        [&](AEDesc* s) { return CreateLayerPropertySpecifier(dock, layer, code, s); }, make);
}

template <typename MakeValue> OSStatus RecordDock(DockHandle dock, OSType code, MakeValue make) {
    return RecordProperty([&](AEDesc* s) { return CreateDockPropertySpecifier(dock, code, s); },
                          make);
}

// A property of the application: its container is the null descriptor.
template <typename MakeValue> OSStatus RecordApplication(OSType code, MakeValue make) {
    return RecordProperty(
        [&](AEDesc* s) {
            AEDesc application = {typeNull, nullptr};
            return CreatePropertySpecifier(&application, code, s);
        },
        make);
}

OSStatus HotKeyToDesc(const HotKeyChord* value, AEDesc* desc) {
    return value ? AECreateDesc(typeHotKey, value, sizeof *value, desc) : OSStatus(paramErr);
}

} // namespace

Boolean IsScriptRecordingOn() {
    return gRecorder.on && gPauses == 0;
}

ScriptRecordingPause::ScriptRecordingPause() {
    ++gPauses;
}

ScriptRecordingPause::~ScriptRecordingPause() {
    --gPauses;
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
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return CFStringToDesc(value, v); });
}

OSStatus RecordSlotBooleanProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                   Boolean value) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return BooleanToDesc(value, v); });
}

OSStatus RecordSlotEnumProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                OSType value) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return EnumToDesc(value, v); });
}

OSStatus RecordSlotLongProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                SInt32 value) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return LongToDesc(value, v); });
}

OSStatus RecordSlotHotKeyProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                  const HotKeyChord* value) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return HotKeyToDesc(value, v); });
}

OSStatus RecordSlotIconProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                Handle family) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return IconFamilyToDesc(family, v); });
}

OSStatus RecordSlotClippingProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                    CFArrayRef flavorLists) {
    return RecordSlot(dock, p, layer, code,
                      [&](AEDesc* v) { return CFValueToDesc(flavorLists, v); });
}

OSStatus RecordLayerEnumProperty(DockHandle dock, SInt16 layer, OSType code, OSType value) {
    return RecordLayer(dock, layer, code, [&](AEDesc* v) { return EnumToDesc(value, v); });
}

OSStatus RecordLayerBooleanProperty(DockHandle dock, SInt16 layer, OSType code, Boolean value) {
    return RecordLayer(dock, layer, code, [&](AEDesc* v) { return BooleanToDesc(value, v); });
}

OSStatus RecordLayerNameProperty(DockHandle dock, SInt16 layer, OSType code, CFStringRef value) {
    return RecordLayer(dock, layer, code, [&](AEDesc* v) { return CFStringToDesc(value, v); });
}

OSStatus RecordLayerIconProperty(DockHandle dock, SInt16 layer, OSType code, Handle family) {
    return RecordLayer(dock, layer, code, [&](AEDesc* v) { return IconFamilyToDesc(family, v); });
}

OSStatus RecordLayerLongProperty(DockHandle dock, SInt16 layer, OSType code, SInt32 value) {
    return RecordLayer(dock, layer, code, [&](AEDesc* v) { return LongToDesc(value, v); });
}

OSStatus RecordDockArrayProperty(DockHandle dock, OSType code, CFArrayRef value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return CFValueToDesc(value, v); });
}

OSStatus RecordDockBooleanProperty(DockHandle dock, OSType code, Boolean value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return BooleanToDesc(value, v); });
}

OSStatus RecordDockLongProperty(DockHandle dock, OSType code, SInt32 value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return LongToDesc(value, v); });
}

OSStatus RecordDockDoubleProperty(DockHandle dock, OSType code, double value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return DoubleToDesc(value, v); });
}

OSStatus RecordDockEnumProperty(DockHandle dock, OSType code, OSType value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return EnumToDesc(value, v); });
}

OSStatus RecordDockPointProperty(DockHandle dock, OSType code, Point value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return PointToDesc(value, v); });
}

OSStatus RecordDockStringProperty(DockHandle dock, OSType code, CFStringRef value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return CFStringToDesc(value, v); });
}

OSStatus RecordDockHotKeyProperty(DockHandle dock, OSType code, const HotKeyChord* value) {
    return RecordDock(dock, code, [&](AEDesc* v) { return HotKeyToDesc(value, v); });
}

OSStatus RecordDockIconProperty(DockHandle dock, OSType code, Handle family) {
    return RecordDock(dock, code, [&](AEDesc* v) { return IconFamilyToDesc(family, v); });
}

OSStatus RecordApplicationBooleanProperty(OSType code, Boolean value) {
    return RecordApplication(code, [&](AEDesc* v) { return BooleanToDesc(value, v); });
}

OSStatus RecordApplicationLongProperty(OSType code, SInt32 value) {
    return RecordApplication(code, [&](AEDesc* v) { return LongToDesc(value, v); });
}

OSStatus RecordApplicationEnumProperty(OSType code, OSType value) {
    return RecordApplication(code, [&](AEDesc* v) { return EnumToDesc(value, v); });
}

OSStatus RecordApplicationStringProperty(OSType code, CFStringRef value) {
    return RecordApplication(code, [&](AEDesc* v) { return CFStringToDesc(value, v); });
}

OSStatus RecordApplicationDoubleProperty(OSType code, double value) {
    return RecordApplication(code, [&](AEDesc* v) { return DoubleToDesc(value, v); });
}

OSStatus RecordApplicationTypeProperty(OSType code, OSType value) {
    return RecordApplication(
        code, [&](AEDesc* v) { return AECreateDesc(typeType, &value, sizeof value, v); });
}

OSStatus RecordApplicationHotKeyProperty(OSType code, const HotKeyChord* value) {
    return RecordApplication(code, [&](AEDesc* v) { return HotKeyToDesc(value, v); });
}

OSStatus RecordApplicationIconProperty(OSType code, Handle family) {
    return RecordApplication(code, [&](AEDesc* v) { return IconFamilyToDesc(family, v); });
}

OSStatus RecordApplicationArrayProperty(OSType code, CFArrayRef value) {
    return RecordApplication(code, [&](AEDesc* v) { return CFValueToDesc(value, v); });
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

namespace {

OSStatus RecordWindowEvent(AEEventClass cls, AEEventID id, OSType windowClass) {
    if (!ShouldRecord())
        return noErr;
    AEDesc direct = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeType, &windowClass, sizeof windowClass, &direct);
    return err != noErr ? err : SendEvent(cls, id, &direct);
}

} // namespace

OSStatus RecordWindowOpened(OSType windowClass) {
    return RecordWindowEvent(kCoreEventClass, kAEOpenDocuments, windowClass);
}

OSStatus RecordWindowClosed(OSType windowClass) {
    return RecordWindowEvent(kAECoreSuite, kAEClose, windowClass);
}

OSStatus RecordDialogWindowSelected(OSType windowClass) {
    return RecordWindowEvent(kAECoreSuite, kAESelect, windowClass);
}

OSStatus RecordOpenURL(CFStringRef url) {
    if (!url)
        return paramErr;
    if (!ShouldRecord())
        return noErr;
    AEDesc direct = {typeNull, nullptr};
    OSStatus err = CFStringToDesc(url, &direct);
    return err != noErr ? err : SendEvent(kInternetEventClass, kAEGetURL, &direct);
}

OSStatus RecordSelection() {
    return RecordApplication(FourCC("sele"), [](AEDesc* v) { return CopySelectionAsDesc(v); });
}

namespace {

// A slot by its place in its layer: the empty slot an item goes to is known
// to a script only by where it is.
OSStatus CreateSlotPlaceSpecifier(DockHandle dock, SlotPosition position, SInt16 layer,
                                  AEDesc* specifier) {
    SInt32 index = 0;
    AEDesc container = {typeNull, nullptr};
    OSStatus err = GetSlotLongProperty(dock, position, layer, FourCC("pidx"), &index);
    if (err == noErr)
        err = CreateLayerSpecifier(dock, layer, &container);
    return err != noErr
               ? err
               : CreateIndexSpecifier(kScriptSlotClass, &container, index, true, specifier);
}

// The item of one slot carried to another by a drag: moved or copied.
OSStatus RecordSlotCarried(AEEventID id, DockHandle dock, SlotPosition from, SInt16 layer,
                           DockHandle targetDock, SlotPosition to, SInt16 targetLayer) {
    if (!ShouldRecord())
        return noErr;
    AEDesc source = {typeNull, nullptr}, target = {typeNull, nullptr};
    OSStatus err = CreateSlotSpecifier(dock, layer, from, &source);
    if (err == noErr)
        err = CreateSlotPlaceSpecifier(targetDock, to, targetLayer, &target);
    if (err != noErr) {
        AEDisposeDesc(&source);
        AEDisposeDesc(&target);
        return err;
    }
    return SendEvent(kAECoreSuite, id, &source, &target);
}

} // namespace

OSStatus RecordDuplicateSlot(DockHandle dock, SlotPosition from, SInt16 layer,
                             DockHandle targetDock, SlotPosition to, SInt16 targetLayer) {
    return RecordSlotCarried(kAEClone, dock, from, layer, targetDock, to, targetLayer);
}

OSStatus RecordMoveSlot(DockHandle dock, SlotPosition from, SInt16 layer, DockHandle targetDock,
                        SlotPosition to, SInt16 targetLayer) {
    return RecordSlotCarried(kAEMove, dock, from, layer, targetDock, to, targetLayer);
}

OSStatus RecordMoveLayer(DockHandle dock, SInt16 layer, DockHandle targetDock, SInt16 targetLayer) {
    if (!ShouldRecord())
        return noErr;
    AEDesc source = {typeNull, nullptr}, target = {typeNull, nullptr},
           container = {typeNull, nullptr};
    OSStatus err = CreateLayerSpecifier(dock, layer, &source);
    if (err == noErr)
        err = CreateDockSpecifier(targetDock, &container);
    if (err == noErr)
        err = CreateIndexSpecifier(kScriptLayerClass, &container, targetLayer, true, &target);
    if (err != noErr) {
        AEDisposeDesc(&source);
        AEDisposeDesc(&container);
        return err;
    }
    return SendEvent(kAECoreSuite, kAEMove, &source, &target);
}
