/*
 * Describes changes and commands in the program as Apple events and sends them to the one process
 * that is recording. A property change becomes a specifier and a value, built by RecordProperty
 * and sent as a set-data event through SendSetDataEvent; other commands go through SendEvent with
 * an optional direct object and extra parameters. Both routes end in SendRecordedEvent, which
 * finds the recorder's socket and switches recording off when delivery fails. The shared state is
 * gRecorder and the pause count, plain variables without a lock, so the calls belong on one
 * thread. Descriptors are costly to build, so ShouldRecord is asked first and nothing is made
 * while recording is off.
 */
#include "scripting/PXPropertyRecording.h"

#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "model/PXDockInfo.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXScriptClasses.h"

#include <vector>

namespace {

// A default-made Recorder is the off state; assigning one is how recording ends.
struct Recorder {
    bool on = false;
    // Has meaning only while on is true.
    ProcessSerialNumber psn = {0, 0};
};
Recorder gRecorder;

// How long a recorder may take to take an event before it counts as gone.
constexpr long kRecorderTimeoutTicks = 120;

// A count rather than a flag, so that pauses can nest: recording resumes when the outermost one
// ends.
int gPauses = 0;

// The gate for sending. Besides the switch and the pauses it looks at gHandlingAppleEvent, so
// changes made while that is set are not passed to the recorder.
bool ShouldRecord() {
    return gRecorder.on && gPauses == 0 && !gHandlingAppleEvent;
}

// Parameters of a recorded event besides its direct object, disposed with it.
class EventParams {
public:
    EventParams() = default;
    // A copy would hold the same descriptors, and both destructors would dispose them.
    EventParams(const EventParams&) = delete;
    EventParams& operator=(const EventParams&) = delete;
    // The event holds its own copies of the parameters, so these are disposed whether or not it
    // was built or sent.
    ~EventParams() {
        for (Param& p : params_)
            AEDisposeDesc(&p.desc);
    }
    // Takes the descriptor; false (nothing kept) when it could not be made.
    OSStatus Add(AEKeyword key, OSStatus made, AEDesc* desc) {
        // The stored AEDesc shares the caller's data, so ownership passes here and the caller must
        // not dispose it. It may reuse the same variable for the next parameter, because a failed
        // descriptor is disposed here as well.
        if (made == noErr)
            params_.push_back({key, *desc});
        else
            AEDisposeDesc(desc);
        // Hands back the status it was given, so a caller can build, add and test in one
        // expression.
        return made;
    }
    // Stops adding at the first error and returns it. AEPutParamDesc copies the data, so the
    // descriptors stay owned by this object.
    OSStatus PutInto(AppleEvent* event) const {
        OSStatus err = noErr;
        for (const Param& p : params_)
            if (err == noErr)
                err = AEPutParamDesc(event, p.key, &p.desc);
        return err;
    }

private:
    struct Param {
        AEKeyword key;
        AEDesc desc;
    };
    std::vector<Param> params_;
};

// Builds an event of the class and ID with the direct object (consumed; a
// null descriptor for none) and the other parameters, and sends it to the
// recorder.
OSStatus SendEvent(AEEventClass cls, AEEventID id, AEDesc* direct,
                   const EventParams* params = nullptr) {
    // Both start as null descriptors so that the disposal at the end holds on each path, including
    // one where creation failed.
    AppleEvent event = {typeNull, nullptr};
    AEAddressDesc self = {typeNull, nullptr};
    // The event is addressed to this process, because it describes something done here. Where it
    // is really delivered is settled in SendRecordedEvent, by socket path.
    ProcessSerialNumber psn = {0, kCurrentProcess};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self);
    if (err == noErr)
        err = AECreateAppleEvent(cls, id, &self, kAutoGenerateReturnID, kAnyTransactionID, &event);
    // An event without a direct object gets no such parameter at all, rather than an empty one.
    if (err == noErr && direct->descriptorType != typeNull)
        err = AEPutParamDesc(&event, keyDirectObject, direct);
    if (err == noErr && params)
        err = params->PutInto(&event);
    if (err == noErr)
        err = SendRecordedEvent(&event);
    AEDisposeDesc(&event);
    AEDisposeDesc(&self);
    // The direct object is disposed on failure too, so a caller must not touch it once it has
    // called SendEvent.
    AEDisposeDesc(direct);
    return err;
}

// The specifier and value (both consumed) as a set-data event.
OSStatus SendProperty(OSStatus made, AEDesc* specifier, AEDesc* value) {
    // Takes the status of making the two descriptors, so that a failure there skips the sending
    // but still reaches the disposal below.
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
    // With recording off neither callable runs, so bad arguments that only they would notice, such
    // as a null hot key, yield noErr here.
    if (!ShouldRecord())
        return noErr;
    // Either may never be filled in; as null descriptors they can still be handed to SendProperty
    // and disposed.
    AEDesc specifier = {typeNull, nullptr}, value = {typeNull, nullptr};
    // The value comes first, so a value that cannot be made saves building the specifier.
    OSStatus err = make(&value);
    if (err == noErr)
        err = specify(&specifier);
    return SendProperty(err, &specifier, &value);
}

template <typename MakeValue>
OSStatus RecordSlot(DockHandle dock, SlotPosition p, SInt16 layer, OSType code, MakeValue make) {
    // The lambda runs before RecordProperty returns, which is why capturing the parameters by
    // reference is enough.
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

// A property of colour set or texture n (an index from the application).
template <typename MakeValue>
OSStatus RecordIndexed(OSStatus (*container)(SInt16, AEDesc*), SInt16 n, OSType code,
                       MakeValue make) {
    return RecordProperty(
        [&](AEDesc* s) {
            // The container function is CreateColourSetSpecifier or CreateTextureSpecifier; when
            // it fails, the property specifier is not attempted and its error becomes the result.
            AEDesc indexed = {typeNull, nullptr};
            OSStatus err = container(n, &indexed);
            return err != noErr ? err : CreatePropertySpecifier(&indexed, code, s);
        },
        make);
}

OSStatus HotKeyToDesc(const HotKeyChord* value, AEDesc* desc) {
    // A null chord becomes paramErr, which reaches the caller only while recording.
    return value ? AECreateDesc(typeHotKey, value, sizeof *value, desc) : OSStatus(paramErr);
}

} // namespace

Boolean IsScriptRecordingOn() {
    // Leaves out gHandlingAppleEvent, so this can answer true at a moment when ShouldRecord holds
    // events back.
    return gRecorder.on && gPauses == 0;
}

// Recording is held off for the lifetime of the object. With two alive the count is 2, and it must
// fall back to 0 before events flow again.
ScriptRecordingPause::ScriptRecordingPause() {
    ++gPauses;
}

ScriptRecordingPause::~ScriptRecordingPause() {
    --gPauses;
}

OSStatus StartScriptRecording(const AppleEvent* event) {
    // The transport writes who sent the event from the socket's credentials.
    ProcessSerialNumber psn = {0, 0};
    // Without a sender's serial number in the event, this process counts as the recorder.
    // SendRecordedEvent then drops the events, although IsScriptRecordingOn still reports true.
    if (AEGetAttributePtr(event, keyOriginalAddressAttr, typeProcessSerialNumber, nullptr, &psn,
                          sizeof psn, nullptr) != noErr)
        PXGetOwnProcessSerialNumber(&psn);
    // There is one recorder at a time: a second start replaces the first process and leaves any
    // pause in force.
    gRecorder.on = true;
    gRecorder.psn = psn;
    return noErr;
}

OSStatus StopScriptRecording(const AppleEvent*) {
    // Clears the switch and the serial number together. The pause count is left alone, because
    // live ScriptRecordingPause objects still have to lower it.
    gRecorder = Recorder{};
    return noErr;
}

OSStatus SendRecordedEvent(const AppleEvent* event) {
    // Repeats the check made by the helpers above, so an event built elsewhere passes the same
    // gate.
    if (!ShouldRecord())
        return noErr;
    if (PXIsOwnProcess(&gRecorder.psn))
        return noErr; // recording for nobody else: nothing to hand over
    char path[512];
    // The path is looked up for each event, so no connection is kept between events.
    OSStatus err = PXAEGetSocketPath(&gRecorder.psn, path, sizeof path);
    // No reply is asked for. At 60 ticks to the second, the limit of 120 ticks comes to about two
    // seconds.
    if (err == noErr)
        err = PXAESendToSocket(path, event, nullptr, kAENoReply, kRecorderTimeoutTicks);
    // A failed path lookup counts the same as a failed send. Later calls then stop at
    // ShouldRecord, so a recorder that has gone costs at most one such wait.
    if (err != noErr)
        gRecorder = Recorder{}; // the recorder has gone: recording ends
    // Delivery errors are not passed on, so the action being recorded does not appear to fail
    // because of its recorder.
    return noErr;
}

// Borrows both descriptors, unlike SendEvent, which consumes its direct object; here the caller
// still has to dispose them.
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
    // The direct object says which property is set, and the keyAEData parameter holds its new
    // value.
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
    // This and the similar functions below differ only in the lambda that makes the value; the
    // target's specifier comes from RecordSlot, RecordLayer, RecordDock or RecordApplication.
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return CFStringToDesc(value, v); });
}

OSStatus RecordSlotBooleanProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                   Boolean value) {
    return RecordSlot(dock, p, layer, code, [&](AEDesc* v) { return BooleanToDesc(value, v); });
}

OSStatus RecordSlotEnumProperty(DockHandle dock, SlotPosition p, SInt16 layer, OSType code,
                                OSType value) {
    // The value is already a four-character enumerator, so a stored number has to be mapped before
    // the call.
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
    // As for slots, this expects the enumerator and not the stored number.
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

OSStatus RecordDockTypeProperty(DockHandle dock, OSType code, const AEDesc* value) {
    // Duplicates the descriptor because RecordProperty disposes what the lambda produced, while
    // the caller keeps its own. A null descriptor gives paramErr, but only while recording.
    return RecordDock(dock, code, [&](AEDesc* v) {
        return value ? AEDuplicateDesc(value, v) : OSStatus(paramErr);
    });
}

OSStatus RecordDockArrayProperty(DockHandle dock, OSType code, CFArrayRef value) {
    if (!ShouldRecord())
        return noErr; // the list is converted only while recording
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = CFValueToDescWrapper(value, &desc);
    // The converted list is copied once more on the way, so the one made here is still ours to
    // dispose below.
    if (err == noErr)
        err = RecordDockTypeProperty(dock, code, &desc);
    AEDisposeDesc(&desc);
    return err;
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
    // The value is sent as a type descriptor holding the four bytes of the code, where the
    // enumerator variant above goes through EnumToDesc.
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
    // The conversion sits inside the lambda, so it is skipped while recording is off without a
    // check of its own as in RecordDockArrayProperty.
    return RecordApplication(code, [&](AEDesc* v) { return CFValueToDesc(value, v); });
}

OSStatus RecordColourSetColour(OSType code, SInt16 set, const RGBColor& colour) {
    // Sizeof applied to the reference gives the size of the RGBColor itself, so the whole colour
    // goes into the descriptor.
    return RecordIndexed(CreateColourSetSpecifier, set, code, [&](AEDesc* v) {
        return AECreateDesc(typeRGBColor, &colour, sizeof colour, v);
    });
}

OSStatus RecordColourSetName(SInt16 set, CFStringRef name) {
    // The set is reached by its number under the application, and 'pnam' is the standard code of
    // the name property.
    return RecordIndexed(CreateColourSetSpecifier, set, FourCC("pnam"),
                         [&](AEDesc* v) { return CFStringToDesc(name, v); });
}

OSStatus RecordTextureName(SInt16 texture, CFStringRef name) {
    return RecordIndexed(CreateTextureSpecifier, texture, FourCC("pnam"),
                         [&](AEDesc* v) { return CFStringToDesc(name, v); });
}

OSStatus RecordCloseDock(DockHandle dock) {
    // Tested before the recording check, so a missing dock gives paramErr even with recording off.
    // The specifier is built from the dock itself, so the call has to come while the dock still
    // exists.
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
    // The open-documents event takes a list as its direct object, so even a single file is wrapped
    // in one.
    AEDescList list = {typeNull, nullptr};
    AEDesc url = {typeNull, nullptr};
    OSStatus err = AECreateList(nullptr, 0, false, &list);
    if (err == noErr)
        err = FSRefToDesc(file, false, &url);
    // Index 0 appends to the list. The list receives a copy, which is why the URL is disposed
    // right after, on success as well.
    if (err == noErr)
        err = AEPutDesc(&list, 0, &url);
    AEDisposeDesc(&url);
    // Only the failure path disposes the list here; on success SendEvent consumes it.
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    return SendEvent(kCoreEventClass, kAEOpenDocuments, &list);
}

namespace {

// The direct object is a bare type code naming the kind of window, since there is no dock, layer
// or slot to build a specifier from.
OSStatus RecordWindowEvent(AEEventClass cls, AEEventID id, OSType windowClass) {
    if (!ShouldRecord())
        return noErr;
    AEDesc direct = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeType, &windowClass, sizeof windowClass, &direct);
    return err != noErr ? err : SendEvent(cls, id, &direct);
}

} // namespace

OSStatus RecordWindowOpened(OSType windowClass) {
    // Opening and closing lie in different event classes: open-documents belongs to the core event
    // class, close to the core suite used below.
    return RecordWindowEvent(kCoreEventClass, kAEOpenDocuments, windowClass);
}

OSStatus RecordWindowClosed(OSType windowClass) {
    return RecordWindowEvent(kAECoreSuite, kAEClose, windowClass);
}

OSStatus RecordOpenURL(CFStringRef url) {
    // As with docks, the argument is tested before the recording check, so a null URL is an error
    // in either state.
    if (!url)
        return paramErr;
    if (!ShouldRecord())
        return noErr;
    AEDesc direct = {typeNull, nullptr};
    OSStatus err = CFStringToDesc(url, &direct);
    return err != noErr ? err : SendEvent(kInternetEventClass, kAEGetURL, &direct);
}

OSStatus RecordSelection() {
    // Recorded as setting the application's selection property to the selection as it stands at
    // the call; the selection is read only while recording.
    return RecordApplication(kSelectionProperty, [](AEDesc* v) { return CopySelectionAsDesc(v); });
}

namespace {

// The line number expands where the macro is used, so each use passes its own line along with the
// error.
#define REPORT(err) ReportAndPass((err), "PXAppleEvents", __LINE__)

// An event whose direct object make builds, sent only while recording.
template <typename MakeDirect>
OSStatus RecordEvent(AEEventClass cls, AEEventID id, MakeDirect make,
                     const EventParams* params = nullptr) {
    // Here make runs only after the gate, so it may do costly work. It may also succeed and leave
    // the descriptor null, in which case the event has no direct object.
    if (!ShouldRecord())
        return noErr;
    AEDesc direct = {typeNull, nullptr};
    OSStatus err = make(&direct);
    // SendEvent is not reached on this path, so whatever make left behind has to be disposed here.
    if (err != noErr) {
        AEDisposeDesc(&direct);
        return err;
    }
    return SendEvent(cls, id, &direct, params);
}

// The application property ('sele': the selection) as a specifier.
OSStatus MakeApplicationProperty(OSType code, AEDesc* specifier) {
    AEDesc application = {typeNull, nullptr};
    return CreatePropertySpecifier(&application, code, specifier);
}

// A property ('cINF', 'cOPT') of the selection.
OSStatus MakeSelectionProperty(OSType code, AEDesc* specifier) {
    // Builds from the outside in: the application's selection first, then the property within it.
    AEDesc selection = {typeNull, nullptr};
    OSStatus err = MakeApplicationProperty(kSelectionProperty, &selection);
    return err != noErr ? err : CreatePropertySpecifier(&selection, code, specifier);
}

OSStatus RecordSelectionEvent(AEEventClass cls, AEEventID id) {
    // The direct object names the selection property itself and not the items in it, so no list of
    // items is built here.
    return REPORT(RecordEvent(
        cls, id, [](AEDesc* d) { return MakeApplicationProperty(kSelectionProperty, d); }));
}

OSStatus RecordSelectionPropertyOpened(OSType code) {
    return REPORT(RecordEvent(kCoreEventClass, kAEOpenDocuments,
                              [&](AEDesc* d) { return MakeSelectionProperty(code, d); }));
}

OSStatus RecordDockEvent(DockHandle dock, AEEventClass cls, AEEventID id,
                         const EventParams* params = nullptr) {
    // Tested ahead of RecordEvent, so a missing dock is paramErr even while recording is off.
    if (!dock || !*dock)
        return paramErr;
    return RecordEvent(
        cls, id, [&](AEDesc* d) { return CreateDockSpecifier(dock, d); }, params);
}

OSStatus RecordLayerEvent(DockHandle dock, SInt16 layer, AEEventClass cls, AEEventID id) {
    if (!dock || !*dock)
        return paramErr;
    return REPORT(
        RecordEvent(cls, id, [&](AEDesc* d) { return CreateLayerSpecifier(dock, layer, d); }));
}

// 'core'/'crel' of an element of the class, at the dock when one is given.
OSStatus RecordCreation(OSType elementClass, DockHandle at) {
    if (!ShouldRecord())
        return noErr;
    // Lives until after SendEvent has returned, which it must, since the event is filled from
    // these descriptors there.
    EventParams params;
    AEDesc desc = {typeNull, nullptr};
    // The argument that makes the descriptor is evaluated before Add begins, so Add sees the
    // finished one through the pointer.
    OSStatus err = params.Add(keyAEObjectClass, TypeToDesc(elementClass, &desc), &desc);
    // With no dock given the insertion place is left out, as RecordNewDock does. The variable can
    // be reused because Add has taken or disposed its former content.
    if (err == noErr && at)
        err = params.Add(keyAEInsertHere, CreateDockSpecifier(at, &desc), &desc);
    // A creation has no object to act on yet, so the direct object stays null and SendEvent omits
    // it.
    AEDesc none = {typeNull, nullptr};
    return err != noErr ? err : SendEvent(kAECoreSuite, kAECreateElement, &none, &params);
}

constexpr AEEventID kRevealEvent = FourCC("Reve");
constexpr AEEventClass kDockSuite = FourCC("Dock");

} // namespace

OSStatus RecordOpenSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock)
        return paramErr;
    // Note the order of arguments: this function takes the position before the layer, while
    // CreateSlotSpecifier takes the layer first.
    return RecordEvent(kCoreEventClass, kAEOpenDocuments,
                       [&](AEDesc* d) { return CreateSlotSpecifier(dock, layer, position, d); });
}

OSStatus RecordOpenApplicationProperty(OSType code) {
    return REPORT(RecordEvent(kCoreEventClass, kAEOpenDocuments,
                              [&](AEDesc* d) { return MakeApplicationProperty(code, d); }));
}

OSStatus RecordOpenSelectionInfo() {
    return RecordSelectionPropertyOpened(FourCC("cINF"));
}

OSStatus RecordOpenSelectionOptions() {
    return RecordSelectionPropertyOpened(FourCC("cOPT"));
}

OSStatus RecordPrintSelection() {
    return RecordSelectionEvent(kCoreEventClass, kAEPrintDocuments);
}

OSStatus RecordRevealSelection() {
    return RecordSelectionEvent(kDockSuite, kRevealEvent);
}

OSStatus RecordDeleteSelection() {
    return RecordSelectionEvent(kAECoreSuite, kAEDelete);
}

OSStatus RecordRotateDock(DockHandle dock) {
    return REPORT(RecordDockEvent(dock, kDockSuite, FourCC("Rota")));
}

OSStatus RecordCleanUpLayer(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("Clea"));
}

OSStatus RecordSortLayerByName(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleN"));
}

OSStatus RecordSortLayerByType(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleT"));
}

OSStatus RecordSortLayerByCreator(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleC"));
}

OSStatus RecordSortLayerByLabel(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleL"));
}

OSStatus RecordSortLayerByFrequency(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleF"));
}

OSStatus RecordSortLayerByKind(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kDockSuite, FourCC("CleK"));
}

// Picks the sender whose number equals the criterion: 17 leads to RecordSortLayerByFrequency and
// so to 'CleF'. The numbers are not consecutive, which is why the list is searched and not
// indexed.
OSStatus RecordSortLayer(DockHandle dock, SInt16 layer, SInt16 criterion) {
    struct Sender {
        SInt16 criterion;
        OSStatus (*send)(DockHandle, SInt16);
    };
    static const Sender kSenders[] = {
        {0, RecordSortLayerByName},       {1, RecordSortLayerByType},
        {2, RecordSortLayerByCreator},    {3, RecordSortLayerByLabel},
        {17, RecordSortLayerByFrequency}, {18, RecordSortLayerByKind}};
    for (const Sender& s : kSenders)
        if (s.criterion == criterion)
            return s.send(dock, layer);
    // A criterion without an entry, such as 4, records nothing and is not treated as an error.
    return noErr;
}

OSStatus RecordDeleteLayer(DockHandle dock, SInt16 layer) {
    return RecordLayerEvent(dock, layer, kAECoreSuite, kAEDelete);
}

OSStatus RecordNewDock() {
    return RecordCreation(FourCC("cDCK"), nullptr);
}

OSStatus RecordNewLayer(DockHandle dock) {
    // A null dock must be stopped here, because RecordCreation would take it to mean an element
    // without an insertion place.
    if (!dock || !*dock)
        return paramErr;
    return RecordCreation(FourCC("cLYR"), dock);
}

OSStatus RecordSaveAll() {
    // The lambda makes nothing and reports success, so the save event goes out without a direct
    // object. That is what sets it apart from saving one dock.
    return RecordEvent(kAECoreSuite, kAESave, [](AEDesc*) { return OSStatus(noErr); });
}

OSStatus RecordSaveDockInPlace(DockHandle dock) {
    return RecordDockEvent(dock, kAECoreSuite, kAESave);
}

OSStatus RecordSaveDock(DockHandle dock, const FSRef* file, Boolean xml, Boolean toFolder,
                        Boolean asCopy) {
    // The file is tested before the recording check, but the dock only in RecordDockEvent at the
    // end, so a null dock goes unnoticed while recording is off.
    if (!file)
        return paramErr;
    if (!ShouldRecord())
        return noErr;
    EventParams params;
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = params.Add(FourCC("kfil"), FSRefToDesc(file, false, &desc), &desc);
    const struct {
        AEKeyword key;
        Boolean set;
    } flags[] = {{FourCC("kXML"), xml}, {FourCC("kFLD"), toFolder}, {FourCC("kSAC"), asCopy}};
    // Only options that are set become parameters. With xml and asCopy true and toFolder false,
    // the event has 'kXML' and 'kSAC' and no 'kFLD'.
    for (const auto& flag : flags)
        if (err == noErr && flag.set)
            err = params.Add(flag.key, BooleanToDesc(true, &desc), &desc);
    return err != noErr ? err : RecordDockEvent(dock, kAECoreSuite, kAESave, &params);
}

namespace {

// A slot by its place in its layer: the empty slot an item goes to is known
// to a script only by where it is.
OSStatus CreateSlotPlaceSpecifier(DockHandle dock, SlotPosition position, SInt16 layer,
                                  AEDesc* specifier) {
    SInt32 index = 0;
    AEDesc container = {typeNull, nullptr};
    // Asks the slot for its 'pidx' property and uses the answer as its index within the layer, so
    // position itself never reaches the specifier.
    OSStatus err = GetSlotLongProperty(dock, position, layer, FourCC("pidx"), &index);
    if (err == noErr)
        err = CreateLayerSpecifier(dock, layer, &container);
    return err != noErr
               ? err
               : CreateIndexSpecifier(kScriptSlotClass, &container, index, true, specifier);
}

// A drag's move or copy of the source to the target place, both made
// (or not) by the caller and consumed here.
OSStatus SendCarried(AEEventID id, OSStatus made, AEDesc* source, AEDesc* target) {
    EventParams params;
    // Add takes the target or disposes it, according to the status passed in. Only the source is
    // left to handle on the error path.
    OSStatus err = params.Add(keyAEInsertHere, made, target);
    if (err != noErr) {
        AEDisposeDesc(source);
        return err;
    }
    // Consumes the source; the target is disposed with params when the function returns.
    return SendEvent(kAECoreSuite, id, source, &params);
}

// The item of one slot carried to another by a drag: moved or copied.
OSStatus RecordSlotCarried(AEEventID id, DockHandle dock, SlotPosition from, SInt16 layer,
                           DockHandle targetDock, SlotPosition to, SInt16 targetLayer) {
    // Neither dock is tested here; while recording, a bad one can surface only through the
    // specifier calls below.
    if (!ShouldRecord())
        return noErr;
    AEDesc source = {typeNull, nullptr}, target = {typeNull, nullptr};
    // The two ends are described differently: the source by the slot's own specifier, the target
    // by its index, since no item need be there yet.
    OSStatus err = CreateSlotSpecifier(dock, layer, from, &source);
    if (err == noErr)
        err = CreateSlotPlaceSpecifier(targetDock, to, targetLayer, &target);
    // Passes the status along instead of returning early, so that SendCarried disposes both
    // descriptors in one place.
    return SendCarried(id, err, &source, &target);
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
    // The else belongs to this test. The container is disposed here only when it is not handed to
    // CreateIndexSpecifier; if the layer specifier had already failed, it is still a null
    // descriptor.
    if (err == noErr)
        err = CreateIndexSpecifier(kScriptLayerClass, &container, targetLayer, true, &target);
    else
        AEDisposeDesc(&container);
    return SendCarried(kAEMove, err, &source, &target);
}

namespace {

// The window property that keeps a window's script role.
constexpr PropertyCreator kRoleCreator = FourCC("Dock");
// The creator and tag together form the key, so SetWindowScriptRole and RecordWindowSelected must
// use the same pair.
constexpr PropertyTag kRoleTag = FourCC("sRol");
constexpr OSType kClippingProperty = FourCC("cCLP");

// The 'cOPT' or 'cCLP' property of the role's dock, layer or slot.
OSStatus MakeObjectProperty(const PXWindowScriptRole& role, AEDesc* specifier) {
    // The dock is needed in all three cases below, so it is tested once before choosing.
    if (!role.dock || !*role.dock)
        return paramErr;
    // Has to come before the layer test, because a slot's role carries a layer number as well and
    // would otherwise be taken for the layer.
    if (role.ofSlot)
        return CreateSlotPropertySpecifier(role.dock, role.position, role.layer,
                                           role.objectProperty, specifier);
    // Layer 0 stands for the dock itself, so a role for dock 'cOPT' is made with layer 0 and
    // ofSlot false.
    if (role.layer != 0)
        return CreateLayerPropertySpecifier(role.dock, role.layer, role.objectProperty, specifier);
    return CreateDockPropertySpecifier(role.dock, role.objectProperty, specifier);
}

// The role's name: its window class as a 'type', else its object's property.
OSStatus MakeRoleDesc(const PXWindowScriptRole& role, AEDesc* desc) {
    // A window class takes precedence, and the role's dock and property are then not looked at.
    if (role.windowClass != 0)
        return AECreateDesc(typeType, &role.windowClass, sizeof role.windowClass, desc);
    return MakeObjectProperty(role, desc);
}

OSStatus RecordObjectWindowEvent(AEEventClass cls, AEEventID id, PXWindowScriptRole role) {
    // Uses the object's property directly, so a window class in the role plays no part in these
    // open and close events.
    return RecordEvent(cls, id, [&](AEDesc* d) { return MakeObjectProperty(role, d); });
}

PXWindowScriptRole OptionsRole(OSType property, DockHandle dock, SInt16 layer, Boolean ofSlot,
                               SlotPosition position) {
    // The window class is not set here; the events made from this role go through
    // MakeObjectProperty, which does not read it.
    PXWindowScriptRole role;
    role.objectProperty = property;
    role.dock = dock;
    role.layer = layer;
    role.ofSlot = ofSlot;
    role.position = position;
    return role;
}

OSStatus RecordOptions(bool open, PXWindowScriptRole role) {
    // Opening and closing send the same direct object and differ only in event class and ID.
    return open ? RecordObjectWindowEvent(kCoreEventClass, kAEOpenDocuments, role)
                : RecordObjectWindowEvent(kAECoreSuite, kAEClose, role);
}

} // namespace

OSStatus RecordOpenDockOptions(DockHandle dock) {
    // Layer 0 with ofSlot false selects the dock branch of MakeObjectProperty; the position is
    // then unused.
    return RecordOptions(true, OptionsRole(kScriptOptionsWindowProperty, dock, 0, false, 0));
}
OSStatus RecordCloseDockOptions(DockHandle dock) {
    return RecordOptions(false, OptionsRole(kScriptOptionsWindowProperty, dock, 0, false, 0));
}
OSStatus RecordOpenLayerOptions(DockHandle dock, SInt16 layer) {
    // The layer must not be 0, which would make MakeObjectProperty name the dock's options
    // instead.
    return RecordOptions(true, OptionsRole(kScriptOptionsWindowProperty, dock, layer, false, 0));
}
OSStatus RecordCloseLayerOptions(DockHandle dock, SInt16 layer) {
    return RecordOptions(false, OptionsRole(kScriptOptionsWindowProperty, dock, layer, false, 0));
}
OSStatus RecordOpenSlotOptions(DockHandle dock, SInt16 layer, SlotPosition position) {
    // With ofSlot true both layer and position are used. These functions take the layer before the
    // position, the reverse of RecordOpenSlot.
    return RecordOptions(true,
                         OptionsRole(kScriptOptionsWindowProperty, dock, layer, true, position));
}
OSStatus RecordCloseSlotOptions(DockHandle dock, SInt16 layer, SlotPosition position) {
    return RecordOptions(false,
                         OptionsRole(kScriptOptionsWindowProperty, dock, layer, true, position));
}
OSStatus RecordOpenClipping(DockHandle dock, SInt16 layer, SlotPosition position) {
    // Follows the same route as slot options, with 'cCLP' as the property in place of the options
    // window.
    return RecordOptions(true, OptionsRole(kClippingProperty, dock, layer, true, position));
}
OSStatus RecordCloseClipping(DockHandle dock, SInt16 layer, SlotPosition position) {
    return RecordOptions(false, OptionsRole(kClippingProperty, dock, layer, true, position));
}

OSStatus SetWindowScriptRole(WindowRef window, const PXWindowScriptRole& role) {
    // The window keeps a byte copy of the role, so the struct must stay plain data and the
    // caller's object may go away afterwards. Its size has to agree with the read in
    // RecordWindowSelected.
    return SetWindowProperty(window, kRoleCreator, kRoleTag, sizeof role, &role);
}

OSStatus RecordWindowSelected(const PXWindowScriptRole& role) {
    return RecordEvent(kAECoreSuite, kAESelect, [&](AEDesc* d) { return MakeRoleDesc(role, d); });
}

OSStatus RecordWindowSelected(WindowRef window) {
    // Tested first, so an invalid window gives paramErr even when nothing is being recorded.
    if (!IsValidWindowPtr(window))
        return paramErr;
    if (!ShouldRecord())
        return noErr;
    DockHandle dock = nullptr;
    // Tries the most specific name first: a dock's window is recorded as the dock itself, and any
    // role stored on it is not consulted.
    if (GetDockFromWindow(window, &dock) && dock)
        return RecordEvent(kAECoreSuite, kAESelect,
                           [&](AEDesc* d) { return CreateDockSpecifier(dock, d); });
    PXWindowScriptRole role;
    UInt32 size = 0;
    // Fails when no role was stored on the window, which leads on to the general case below.
    if (GetWindowProperty(window, kRoleCreator, kRoleTag, sizeof role, &size, &role) == noErr)
        return RecordWindowSelected(role);
    // The last resort is a specifier of the window itself, for windows with neither a dock nor a
    // role.
    return RecordEvent(kAECoreSuite, kAESelect,
                       [&](AEDesc* d) { return CreateWindowSpecifier(window, d); });
}
