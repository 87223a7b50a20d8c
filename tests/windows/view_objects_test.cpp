// Objects and views written as classes: the object's life through its
// construct, initialize, destruct and debug events, the view's events each
// reaching its operation with the parameters unpacked and the answers packed
// back, the defaults a view answers with, and the display requests that
// follow its changes.
#include "windows/TView.h"

#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// MakeView puts this parameter into the initialization event and RecordingView::Initialize reads
// it back, so its value in the log shows that the creator's event reached the instance.
constexpr EventParamName kTestParam = FourCC("tst1");
constexpr ControlKind kRecordingKind = {FourCC("PXts"), FourCC("Rec ")};

// Every operation notes its name (and what it was given) in the log.
std::string gLog;
// Counts RecordingView instances alone: up in the constructor, down in the destructor. It runs on
// across tests, so a test compares it with the value it read at its start and not with zero.
int gLiving = 0;
class RecordingView;
// HIObjectCreate hands back an object reference and not the C++ instance, so tests take the
// instance from here right after MakeView. The destructor doesn't clear it: the pointer holds good
// only while the view made last is alive.
RecordingView* gLastMade = nullptr;

// Overrides the operations with versions that log through Note and give fixed answers. The answers
// differ from what the tests send in, so an answer packed back into an event can't be mistaken for
// a parameter left as it was.
class RecordingView : public TView {
public:
    explicit RecordingView(HIViewRef view) : TView(view) {
        gLiving++;
        gLastMade = this;
    }
    ~RecordingView() override { gLiving--; }
    // The factory given to TObject::RegisterSubclass. It runs before Initialize, which is why an
    // instance exists, and must be deleted again, even when the initialization of the base fails.
    static TObject* Construct(HIObjectRef object) { return new RecordingView(object); }

    OSStatus Initialize(TCarbonEvent& event) override {
        // Starts at zero and the result of GetParameter goes unchecked, since MakeView leaves the
        // parameter out for a plain creation; the log then reads "Initialize 0".
        UInt32 value = 0;
        event.GetParameter(kTestParam, &value);
        Note("Initialize " + std::to_string(value));
        return noErr;
    }
    OSStatus GetKind(ControlKind* outKind) override {
        *outKind = kRecordingKind;
        return noErr;
    }
    // The comma operator logs first and then yields 0x77, the value the tests look for in
    // kEventParamControlFeatures after the control's initialize event.
    UInt32 GetBehaviors() override { return Note("GetBehaviors"), 0x77; }
    void ActivateStateChanged() override { Note("ActivateStateChanged"); }
    // Logs the two widths cut to whole numbers, previous before current, so swapped rectangles
    // would show: widths 5 and 90 give "BoundsChanged 5 90".
    void BoundsChanged(UInt32, const HIRect& previous, const HIRect& current) override {
        Note("BoundsChanged " + std::to_string(int(previous.size.width)) + " " +
             std::to_string(int(current.size.width)));
    }
    void EnabledStateChanged() override { Note("EnabledStateChanged"); }
    void HiliteChanged(ControlPartCode previous, ControlPartCode current) override {
        Note("HiliteChanged " + std::to_string(previous) + " " + std::to_string(current));
    }
    void OwningWindowChanged(WindowRef, WindowRef) override { Note("OwningWindowChanged"); }
    void VisibilityChanged() override { Note("VisibilityChanged"); }
    void TitleChanged() override { Note("TitleChanged"); }
    void ValueChanged() override { Note("ValueChanged"); }
    OSStatus Hit(ControlPartCode part, UInt32 modifiers) override {
        Note("Hit " + std::to_string(part) + " " + std::to_string(modifiers));
        return noErr;
    }
    // Tests the two arguments for null and never uses them, as the draw case sends a region handle
    // that is already disposed of.
    void Draw(RgnHandle region, CGContextRef context) override {
        Note(std::string("Draw") + (region ? " region" : "") + (context ? " context" : ""));
    }
    OSStatus GetRegion(ControlPartCode part, RgnHandle) override {
        Note("GetRegion " + std::to_string(part));
        return noErr;
    }
    // The answer 5 is unrelated to the point, so finding it in the event afterwards proves that
    // the return value was packed back.
    ControlPartCode HitTest(const HIPoint& where) override {
        Note("HitTest " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return 5;
    }
    // The tag and the data pointer are left out of the log, so the test can send the event with
    // just a part and a size.
    OSStatus SetData(OSType, ControlPartCode part, Size size, const void*) override {
        Note("SetData " + std::to_string(part) + " " + std::to_string(size));
        return noErr;
    }
    // Answers 2 where the tests ask for part 1: reading 2 from the event shows that the actual
    // part replaced the desired one in the same parameter.
    OSStatus SetFocusPart(ControlPartCode desired, Boolean, ControlPartCode* actual) override {
        Note("SetFocusPart " + std::to_string(desired));
        *actual = 2;
        return noErr;
    }
    OSStatus TextInput(TCarbonEvent&) override { return Note("TextInput"), noErr; }
    // The part goes both in and out through one pointer, so it has to be logged before 3
    // overwrites it.
    OSStatus Track(TCarbonEvent&, ControlPartCode* part) override {
        Note("Track " + std::to_string(*part));
        *part = 3;
        return noErr;
    }
    // Four different numbers, so that a swap of width and height or of minimum and maximum would
    // change what the test reads back.
    OSStatus GetSizeConstraints(HISize* minimum, HISize* maximum) override {
        Note("GetSizeConstraints");
        *minimum = CGSizeMake(10, 11);
        *maximum = CGSizeMake(20, 21);
        return noErr;
    }
    // With the view's origin at 100, 50 this size of 40 by 30 becomes the rectangle from 100, 50
    // to 140, 80 in GetBestControlRect, with 12 as its baseline.
    OSStatus GetOptimalSize(HISize* size, float* baseline) override {
        Note("GetOptimalSize");
        *size = CGSizeMake(40, 30);
        *baseline = 12;
        return noErr;
    }
    // Logs before it answers, so a refused drag is noted as well. The answer decides whether the
    // sender sees noErr or eventNotHandledErr.
    Boolean DragEnter(DragRef) override { return Note("DragEnter"), acceptsDrag; }
    void DragWithin(DragRef) override { Note("DragWithin"); }
    void DragLeave(DragRef) override { Note("DragLeave"); }
    OSStatus DragReceive(DragRef) override { return Note("DragReceive"), noErr; }
    OSStatus HandleCommandEvent(const HICommand& command) override {
        Note("HandleCommandEvent " + std::to_string(command.commandID));
        return noErr;
    }
    OSStatus UpdateCommandStatus(const HICommand& command) override {
        Note("UpdateCommandStatus " + std::to_string(command.commandID));
        return noErr;
    }

    // Tests change this through gLastMade to see both outcomes of a drag entering the same view.
    Boolean acceptsDrag = true;

private:
    // Joins the notes with "; " and puts no separator before the first, so "DragWithin" followed
    // by "DragLeave" reads "DragWithin; DragLeave". One string comparison thus checks which
    // operations ran, how often and in what order.
    static void Note(const std::string& what) { gLog += (gLog.empty() ? "" : "; ") + what; }
};

// A view that keeps every default.
class PlainView;
// The counterpart of gLastMade for PlainView, with the same limit: valid only while the view made
// last is alive.
PlainView* gLastPlain = nullptr;
class PlainView : public TView {
public:
    explicit PlainView(HIViewRef view) : TView(view) { gLastPlain = this; }
    static TObject* Construct(HIObjectRef object) { return new PlainView(object); }
    // The one operation overridden here. It gives the kind tag test a known signature and kind to
    // compare with, while the rest of the view answers as TView does.
    OSStatus GetKind(ControlKind* outKind) override {
        *outKind = kRecordingKind;
        return noErr;
    }
};

#define kRecordingClass CFSTR("test.pelorix.RecordingView")
#define kPlainClass CFSTR("test.pelorix.PlainView")
// The refusing base stands between the system view class and kRefusedClass, so creating a refused
// view initializes a base that fails before the turn of RecordingView comes.
#define kRefusingBase CFSTR("test.pelorix.RefusingBase")
#define kRefusedClass CFSTR("test.pelorix.RefusedView")
// Any nonzero status would stop the initialization; the test expects this very number back from
// HIObjectCreate.
constexpr OSStatus kRefusal = -50;

// A base class whose initialization fails.
OSStatus RefusingHandler(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    // Installed for the initialize event alone through kInit in RegisterClassesOnce, so the noErr
    // branch is there for completeness.
    return GetEventKind(event) == kEventHIObjectInitialize ? kRefusal : OSStatus(noErr);
}

// Class registrations last for the whole process and a second one for the same name is answered
// with hiObjectClassExistsErr, so the tests share a single round of them.
void RegisterClassesOnce() {
    // The initializer of a static local runs on the first call only; later calls find it set and
    // register nothing. The expectations inside are therefore reported by whichever test comes
    // here first.
    static bool done = [] {
        static const EventTypeSpec kInit[] = {{kEventClassHIObject, kEventHIObjectInitialize}};
        EXPECT_EQ(
            TObject::RegisterSubclass(kRecordingClass, kHIViewClassID, RecordingView::Construct),
            noErr);
        EXPECT_EQ(TObject::RegisterSubclass(kPlainClass, kHIViewClassID, PlainView::Construct),
                  noErr);
        // Registered with the plain HIObject call and not through TObject, because this base has
        // no C++ instance: a bare handler is all it needs to refuse.
        EXPECT_EQ(HIObjectRegisterSubclass(kRefusingBase, kHIViewClassID, 0, RefusingHandler, 1,
                                           kInit, nullptr, nullptr),
                  noErr);
        // Has to come after kRefusingBase, since registering on an unknown base fails with
        // paramErr. It uses RecordingView's factory, so gLiving and gLog show what happens to an
        // instance whose base refuses.
        EXPECT_EQ(TObject::RegisterSubclass(kRefusedClass, kRefusingBase, RecordingView::Construct),
                  noErr);
        return true;
    }();
    (void)done;
}

// Creates a view of the class and returns it in a CFRef that holds the reference from the
// creation. Letting go of the result lets go of the view, unless something else has retained it.
CFRef<HIViewRef> MakeView(CFStringRef classID, UInt32 param = 0) {
    RegisterClassesOnce();
    ApplicationEventRef init = TObject::CreateInitializationEvent();
    EXPECT_NE(init, nullptr);
    // Zero stands for "send no parameter", so a test can't use this function to pass an actual
    // zero.
    if (param)
        SetEventParameter(init, kTestParam, typeUInt32, sizeof param, &param);
    HIObjectRef object = nullptr;
    EXPECT_EQ(HIObjectCreate(classID, init, &object), noErr);
    // The creation doesn't take over the event; the caller made it and releases it, whether or not
    // the object came about.
    ReleaseEvent(init);
    // Takes over the creation's reference without adding one. A further retain here would keep the
    // instance alive and break the tests that compare gLiving at their end.
    return CFRef<HIViewRef>(object);
}

// Sends an event of the class and kind to the view, with fill setting its
// parameters and read looking at them afterwards.
OSStatus Send(
    HIViewRef view, UInt32 eventClass, UInt32 kind,
    const std::function<void(ApplicationEventRef)>& fill = [](ApplicationEventRef) {},
    const std::function<void(ApplicationEventRef)>& read = [](ApplicationEventRef) {}) {
    // Order matters here: fill before sending, read after sending and before the release, because
    // the answers live in the event itself. The read function runs even when the event was not
    // handled, which lets a test check that no answer was written.
    ApplicationEventRef event = nullptr;
    EXPECT_EQ(CreateEvent(eventClass, kind, 0, &event), noErr);
    fill(event);
    OSStatus result = SendEventToEventTarget(event, GetControlEventTarget(view));
    read(event);
    ReleaseEvent(event);
    return result;
}

// Returns a function that puts one parameter into an event, fit for the fill argument of Send or
// for a table of cases. The type T sets the size of the parameter, which is why callers write
// ControlPartCode(4) and not a bare 4, which would go in as an int.
template <typename T>
std::function<void(ApplicationEventRef)> Param(EventParamName name, EventParamType type, T value) {
    // Captures by copy: the function outlives this call, and a reference to value or name would
    // dangle by the time Send runs it.
    return [=](ApplicationEventRef event) {
        SetEventParameter(event, name, type, sizeof value, &value);
    };
}

// Reads one parameter out of an event. If it is missing, the expectation fails with the four bytes
// of the name in its message, and the caller gets the zeroed value in place of an uninitialized
// one.
template <typename T> T Read(ApplicationEventRef event, EventParamName name, EventParamType type) {
    T value{};
    EXPECT_EQ(GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value), noErr)
        << std::string(reinterpret_cast<const char*>(&name), 4);
    return value;
}

// Clears the log and nothing else. Making a RecordingView logs its Initialize, so tests that
// compare the log for later events clear it again after MakeView.
class ViewObjects : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
};

} // namespace

TEST_F(ViewObjects, AnObjectIsMadeInitializedAfterItsBasesAndDeletedWithItsLastReference) {
    int before = gLiving;
    {
        // The inner block bounds the life of the CFRef: at its closing brace the last reference
        // goes, and the count is compared after that.
        CFRef<HIViewRef> view = MakeView(kRecordingClass, 42);
        ASSERT_TRUE(view);
        EXPECT_EQ(gLiving, before + 1);
        EXPECT_EQ(gLog, "Initialize 42") << "the creator's parameters reach Initialize";
        EXPECT_TRUE(HIObjectIsOfClass(view.get(), kRecordingClass));
        EXPECT_TRUE(HIObjectIsOfClass(view.get(), kHIViewClassID));
        EXPECT_FALSE(HIObjectIsOfClass(view.get(), kPlainClass));

        testing::internal::CaptureStdout();
        EXPECT_EQ(HIObjectPrintDebugInfo(view.get()), noErr);
        // TView's line comes before that of its base TObject. RecordingView overrides nothing for
        // the debug event and so has no line of its own.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "TView\nTObject\n");
    }
    EXPECT_EQ(gLiving, before) << "the destruct event deletes the instance";
}

TEST_F(ViewObjects, AnInitializationWhoseBaseFailsNeverReachesInitialize) {
    RegisterClassesOnce();
    int before = gLiving;
    ApplicationEventRef init = TObject::CreateInitializationEvent();
    // Were Initialize to run in spite of the failure, the log would read "Initialize 7" and not
    // stay empty.
    UInt32 param = 7;
    SetEventParameter(init, kTestParam, typeUInt32, sizeof param, &param);
    HIObjectRef object = nullptr;
    // The status of the failing base has to come back unchanged, and object has to stay null so
    // that the caller has nothing to release.
    EXPECT_EQ(HIObjectCreate(kRefusedClass, init, &object), kRefusal);
    ReleaseEvent(init);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(gLog, "") << "Initialize ran after its base failed";
    EXPECT_EQ(gLiving, before) << "the instance made for the failed object is deleted";
}

TEST_F(ViewObjects, ClassesAreRegisteredOnceOnAKnownBase) {
    RegisterClassesOnce();
    // Uses another factory than the first registration did: the class name alone makes it a
    // duplicate.
    EXPECT_EQ(TObject::RegisterSubclass(kRecordingClass, kHIViewClassID, PlainView::Construct),
              hiObjectClassExistsErr);
    EXPECT_EQ(TObject::RegisterSubclass(CFSTR("test.pelorix.Orphan"), CFSTR("test.pelorix.None"),
                                        PlainView::Construct),
              paramErr);
    HIObjectRef object = nullptr;
    // The class was never registered, so the creation fails on its name, before an initialization
    // event would matter; null is enough for it.
    EXPECT_EQ(HIObjectCreate(CFSTR("test.pelorix.None"), nullptr, &object), paramErr);
}

TEST_F(ViewObjects, GetDataOfTheKindTagAnswersEightBytes) {
    CFRef<HIViewRef> view = MakeView(kPlainClass);
    // The kind tag's answer is one ControlKind, two four-byte codes and so eight bytes. A null
    // buffer asks for the size alone; with a buffer, the size has to match exactly, and both 4 and
    // 16 are refused.
    struct Case {
        const char* what;
        OSType tag;
        bool buffer;
        Size size;
        OSStatus status;
    } cases[] = {
        {"size asked with a null buffer", FourCC("kind"), false, 0, noErr},
        {"the right size", FourCC("kind"), true, 8, noErr},
        {"a smaller buffer", FourCC("kind"), true, 4, errDataSizeMismatch},
        {"a larger buffer", FourCC("kind"), true, 16, errDataSizeMismatch},
        {"another tag", FourCC("valu"), true, 8, eventNotHandledErr},
    };
    for (const Case& c : cases) {
        // Two elements make 16 bytes, so the case with the larger buffer names memory that is
        // really there. Zeroed, so that an untouched buffer can be told from a filled one.
        ControlKind kind[2] = {};
        // A value no size can have, so a call that succeeds without reporting the size is noticed.
        Size actual = -1;
        EXPECT_EQ(GetControlData(view.get(), 0, c.tag, c.size, c.buffer ? kind : nullptr, &actual),
                  c.status)
            << c.what;
        if (c.status == noErr) {
            EXPECT_EQ(actual, 8) << c.what;
            // In the null buffer case the local array was never passed on and must still be zero.
            EXPECT_EQ(kind[0].kind, c.buffer ? kRecordingKind.kind : 0u) << c.what;
            EXPECT_EQ(kind[0].signature, c.buffer ? kRecordingKind.signature : 0u) << c.what;
        }
    }
}

TEST_F(ViewObjects, EachEventReachesItsOperationWithItsParameters) {
    CFRef<HIViewRef> view = MakeView(kRecordingClass);
    // FourCC("abcd") is 0x61626364, which is 1633837924 in decimal, the number the two command
    // cases expect in the log.
    HICommand command = {0, FourCC("abcd"), {nullptr, 0}};
    HIRect wide = CGRectMake(0, 0, 90, 10);
    auto none = [](ApplicationEventRef) {};
    // Each row is one event, the parameters put into it and the exact log it must leave.
    // Parameters a row leaves out reach the operation as defaults: the hit row sends no modifiers
    // and expects 0 for them.
    struct Case {
        UInt32 eventClass, kind;
        std::function<void(ApplicationEventRef)> fill;
        const char* operation;
    } cases[] = {
        {kEventClassControl, kEventControlDraw,
         [](ApplicationEventRef e) {
             RgnHandle region = NewRgn();
             SetEventParameter(e, kEventParamRgnHandle, typeQDRgnHandle, sizeof region, &region);
             DisposeRgn(region); // only its presence is looked at
         },
         "Draw region"},
        {kEventClassControl, kEventControlHitTest,
         Param(kEventParamMouseLocation, typeHIPoint, CGPointMake(7, 9)), "HitTest 7,9"},
        {kEventClassControl, kEventControlHit,
         Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(4)), "Hit 4 0"},
        {kEventClassControl, kEventControlTrack,
         Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(6)), "Track 6"},
        {kEventClassControl, kEventControlGetPartRegion,
         Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(-4)), "GetRegion -4"},
        {kEventClassControl, kEventControlSetData,
         [](ApplicationEventRef e) {
             // Param returns a function; calling it at once on the event is how one row sets more
             // than one parameter.
             Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(1))(e);
             Param(kEventParamControlDataBufferSize, typeSInt32, SInt32(4))(e);
         },
         "SetData 1 4"},
        {kEventClassControl, kEventControlGetSizeConstraints, none, "GetSizeConstraints"},
        {kEventClassControl, kEventControlGetOptimalBounds, none, "GetOptimalSize"},
        {kEventClassControl, kEventControlInitialize, none, "GetBehaviors"},
        {kEventClassControl, kEventControlActivate, none, "ActivateStateChanged"},
        {kEventClassControl, kEventControlDeactivate, none, "ActivateStateChanged"},
        {kEventClassControl, kEventControlValueFieldChanged, none, "ValueChanged"},
        {kEventClassControl, kEventControlBoundsChanged,
         [&](ApplicationEventRef e) {
             // The original bounds are 5 wide and the current ones 90, so the log has to read 5
             // before 90.
             Param(kEventParamOriginalBounds, typeHIRect, CGRectMake(0, 0, 5, 5))(e);
             Param(kEventParamCurrentBounds, typeHIRect, wide)(e);
         },
         "BoundsChanged 5 90"},
        {kEventClassControl, kEventControlVisibilityChanged, none, "VisibilityChanged"},
        {kEventClassControl, kEventControlTitleChanged, none, "TitleChanged"},
        {kEventClassControl, kEventControlOwningWindowChanged, none, "OwningWindowChanged"},
        {kEventClassControl, kEventControlHiliteChanged,
         [](ApplicationEventRef e) {
             Param(kEventParamControlPreviousPart, typeControlPartCode, ControlPartCode(1))(e);
             Param(kEventParamControlCurrentPart, typeControlPartCode, ControlPartCode(8))(e);
         },
         "HiliteChanged 1 8"},
        {kEventClassControl, kEventControlEnabledStateChanged, none, "EnabledStateChanged"},
        {kEventClassCommand, kEventCommandProcess,
         Param(kEventParamDirectObject, typeHICommand, command), "HandleCommandEvent 1633837924"},
        {kEventClassCommand, kEventCommandUpdateStatus,
         Param(kEventParamDirectObject, typeHICommand, command), "UpdateCommandStatus 1633837924"},
    };
    for (const Case& c : cases) {
        // Needed for each row, as the log is compared whole: without it the note from creation or
        // from the row before would be in the way.
        gLog.clear();
        EXPECT_EQ(Send(view.get(), c.eventClass, c.kind, c.fill), noErr) << c.operation;
        EXPECT_EQ(gLog, c.operation);
    }

    // The answers packed back into the events.
    Send(view.get(), kEventClassControl, kEventControlHitTest, none, [](ApplicationEventRef e) {
        EXPECT_EQ(Read<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode), 5);
    });
    // Sent without a part: the answer 3 is expected in the event even though no such parameter was
    // there to begin with.
    Send(view.get(), kEventClassControl, kEventControlTrack, none, [](ApplicationEventRef e) {
        EXPECT_EQ(Read<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode), 3);
    });
    Send(view.get(), kEventClassControl, kEventControlInitialize, none, [](ApplicationEventRef e) {
        EXPECT_EQ(Read<UInt32>(e, kEventParamControlFeatures, typeUInt32), 0x77u);
    });
    Send(view.get(), kEventClassControl, kEventControlGetSizeConstraints, none,
         [](ApplicationEventRef e) {
             // One member from each size is enough to tell minimum from maximum, since 10 and 21
             // occur in no other place of the answer.
             EXPECT_EQ(Read<HISize>(e, kEventParamMinimumSize, typeHISize).width, 10);
             EXPECT_EQ(Read<HISize>(e, kEventParamMaximumSize, typeHISize).height, 21);
         });
    // The frame gives just the origin; its size of 1 by 1 must not show in the result. Top 50 plus
    // height 30 makes bottom 80, left 100 plus width 40 makes right 140.
    HIRect frame = CGRectMake(100, 50, 1, 1);
    HIViewSetFrame(view.get(), &frame);
    Rect best = {};
    SInt16 baseline = 0;
    EXPECT_EQ(GetBestControlRect(view.get(), &best, &baseline), noErr);
    // Compared as vectors so that a failure prints all five numbers at once.
    EXPECT_EQ((std::vector<int>{best.top, best.left, best.bottom, best.right, baseline}),
              (std::vector<int>{50, 100, 80, 140, 12}));
    EXPECT_EQ(Send(view.get(), kEventClassCommand, kEventCommandProcess), eventParameterNotFoundErr)
        << "a command event without its command";
    // A kind the view has no operation for must come back unhandled and not as an error or a
    // success.
    EXPECT_EQ(Send(view.get(), kEventClassControl, 9999), eventNotHandledErr);
}

TEST_F(ViewObjects, TheInterfacesAddTheirEventsAndDragEnterAnswersAsTheViewDoes) {
    CFRef<HIViewRef> view = MakeView(kRecordingClass);
    auto focus = Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(1));
    // Before the interfaces are active the view does not take their events.
    gLog.clear();
    EXPECT_EQ(Send(view.get(), kEventClassControl, kEventControlDragEnter), eventNotHandledErr);
    EXPECT_EQ(Send(view.get(), kEventClassControl, kEventControlSetFocusPart, focus),
              eventNotHandledErr);
    EXPECT_EQ(Send(view.get(), kEventClassTextInput, kEventTextInputUnicodeForKeyEvent),
              eventNotHandledErr);
    EXPECT_EQ(gLog, "");

    // The interfaces are activated on the C++ instance, which MakeView doesn't return.
    RecordingView* instance = gLastMade;
    EXPECT_EQ(instance->ActivateInterface(TView::kDragAndDropInterface), noErr);
    EXPECT_EQ(instance->ActivateInterface(TView::kKeyboardFocusInterface), noErr);
    EXPECT_EQ(instance->ActivateInterface(3), noErr) << "an unknown interface adds nothing";

    EXPECT_EQ(Send(
                  view.get(), kEventClassControl, kEventControlDragEnter,
                  [](ApplicationEventRef) {},
                  [](ApplicationEventRef e) {
                      // An accepted drag is answered twice, by the noErr result and by this
                      // parameter; a refused one below has neither.
                      EXPECT_EQ(Read<Boolean>(e, kEventParamControlLikesDrag, typeBoolean), true);
                  }),
              noErr);
    instance->acceptsDrag = false;
    EXPECT_EQ(Send(
                  view.get(), kEventClassControl, kEventControlDragEnter,
                  [](ApplicationEventRef) {},
                  [](ApplicationEventRef e) {
                      // A null buffer of size 0 asks whether the parameter exists without reading
                      // it. Read can't be used here, as it fails the test when the parameter is
                      // missing.
                      EXPECT_EQ(GetEventParameter(e, kEventParamControlLikesDrag, typeBoolean,
                                                  nullptr, 0, nullptr, nullptr),
                                eventParameterNotFoundErr);
                  }),
              eventNotHandledErr)
        << "a view that refuses the drag leaves the event unhandled";
    // Drops the two DragEnter notes, so that the comparison below covers the events from here on.
    gLog.clear();
    for (UInt32 kind : {kEventControlDragWithin, kEventControlDragLeave, kEventControlDragReceive})
        EXPECT_EQ(Send(view.get(), kEventClassControl, kind), noErr);
    EXPECT_EQ(Send(view.get(), kEventClassControl, kEventControlSetFocusPart, focus,
                   [](ApplicationEventRef e) {
                       EXPECT_EQ(
                           Read<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode),
                           2);
                   }),
              noErr);
    EXPECT_EQ(Send(view.get(), kEventClassTextInput, kEventTextInputUnicodeForKeyEvent), noErr);
    EXPECT_EQ(gLog, "DragWithin; DragLeave; DragReceive; SetFocusPart 1; TextInput");
    // Comes after the log comparison: an event that lacks its part reports the missing parameter,
    // as the command event does.
    EXPECT_EQ(Send(view.get(), kEventClassControl, kEventControlSetFocusPart),
              eventParameterNotFoundErr)
        << "a focus request without its part";
}

TEST_F(ViewObjects, AViewWithoutOperationsOfItsOwnAnswersTheDefaults) {
    CFRef<HIViewRef> view = MakeView(kPlainClass);
    // Done first, because without the interfaces the drag, focus and text events don't reach the
    // view at all, and their rows would then test the missing registration and not the defaults.
    ASSERT_EQ(gLastPlain->ActivateInterface(TView::kDragAndDropInterface), noErr);
    ASSERT_EQ(gLastPlain->ActivateInterface(TView::kKeyboardFocusInterface), noErr);
    HICommand command = {0, FourCC("abcd"), {nullptr, 0}};
    auto none = [](ApplicationEventRef) {};
    // The command and the part have to be present: without them the answer is
    // eventParameterNotFoundErr, which would hide the default behind it.
    auto withCommand = Param(kEventParamDirectObject, typeHICommand, command);
    auto withPart = Param(kEventParamControlPart, typeControlPartCode, ControlPartCode(1));
    // The defaults fall into three groups: notifications, drawing and hit testing succeed and do
    // nothing visible, operations that need a real answer stay unhandled, and a drop is refused
    // with dragNotAcceptedErr.
    struct Case {
        const char* what;
        UInt32 eventClass, kind;
        std::function<void(ApplicationEventRef)> fill;
        OSStatus status;
    } cases[] = {
        {"hit", kEventClassControl, kEventControlHit, withPart, eventNotHandledErr},
        {"hit test", kEventClassControl, kEventControlHitTest, none, noErr},
        {"draw", kEventClassControl, kEventControlDraw, none, noErr},
        {"part region", kEventClassControl, kEventControlGetPartRegion, withPart,
         eventNotHandledErr},
        {"set data", kEventClassControl, kEventControlSetData, withPart, eventNotHandledErr},
        {"track", kEventClassControl, kEventControlTrack, withPart, eventNotHandledErr},
        {"size constraints", kEventClassControl, kEventControlGetSizeConstraints, none,
         eventNotHandledErr},
        {"optimal bounds", kEventClassControl, kEventControlGetOptimalBounds, none,
         eventNotHandledErr},
        {"command", kEventClassCommand, kEventCommandProcess, withCommand, eventNotHandledErr},
        {"command status", kEventClassCommand, kEventCommandUpdateStatus, withCommand,
         eventNotHandledErr},
        {"value changed", kEventClassControl, kEventControlValueFieldChanged, none, noErr},
        {"drag enter", kEventClassControl, kEventControlDragEnter, none, eventNotHandledErr},
        {"drag within", kEventClassControl, kEventControlDragWithin, none, noErr},
        {"drag leave", kEventClassControl, kEventControlDragLeave, none, noErr},
        {"drop", kEventClassControl, kEventControlDragReceive, none, dragNotAcceptedErr},
        {"focus", kEventClassControl, kEventControlSetFocusPart, withPart, eventNotHandledErr},
        {"text", kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, none, eventNotHandledErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(view.get(), c.eventClass, c.kind, c.fill), c.status) << c.what;
    // The hit test row above checks just the status; here the default answer itself is read, part
    // 0.
    Send(view.get(), kEventClassControl, kEventControlHitTest, none, [](ApplicationEventRef e) {
        EXPECT_EQ(Read<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode), 0);
    });
    Send(view.get(), kEventClassControl, kEventControlInitialize, none, [](ApplicationEventRef e) {
        // The default has two bits set, 0x20000 and 0x40. A change to the behaviors TView starts
        // with has to be made here too.
        EXPECT_EQ(Read<UInt32>(e, kEventParamControlFeatures, typeUInt32), 0x20040u);
    });
}

TEST_F(ViewObjects, AutoInvalidateFlagsAskForDisplayAfterTheirChange) {
    CFRef<HIViewRef> view = MakeView(kRecordingClass);
    RecordingView* instance = gLastMade;
    // Pairs each flag with an event that it governs. Activation has two rows, since one flag
    // covers both directions.
    struct Case {
        UInt32 flag, kind;
    } cases[] = {
        {TView::kAutoInvalidateOnActivate, kEventControlActivate},
        {TView::kAutoInvalidateOnActivate, kEventControlDeactivate},
        {TView::kAutoInvalidateOnHilite, kEventControlHiliteChanged},
        {TView::kAutoInvalidateOnEnable, kEventControlEnabledStateChanged},
        {TView::kAutoInvalidateOnValueChange, kEventControlValueFieldChanged},
        {TView::kAutoInvalidateOnTitleChange, kEventControlTitleChanged},
    };
    for (const Case& c : cases) {
        // Every other flag set: only the matching one asks.
        instance->ChangeAutoInvalidateFlags(0xFFFFFFFF, c.flag);
        // Starts from a clean state, so a true value afterwards can come only from the event sent
        // next.
        HIViewSetNeedsDisplay(view.get(), false);
        Send(view.get(), kEventClassControl, c.kind);
        EXPECT_FALSE(HIViewGetNeedsDisplay(view.get())) << c.kind;
        // Adds the flag to those already set; nothing else changes between the two sends, so the
        // difference in the result is due to this flag.
        instance->ChangeAutoInvalidateFlags(c.flag, 0);
        Send(view.get(), kEventClassControl, c.kind);
        EXPECT_TRUE(HIViewGetNeedsDisplay(view.get())) << c.kind;
    }
    // Bits named in both arguments end up cleared: 0x3 is set and then taken away with the rest,
    // which leaves 0. The loop above relies on the same rule when it sets all flags and clears one
    // in a single call.
    instance->ChangeAutoInvalidateFlags(0x3, 0xFFFFFFFF);
    EXPECT_EQ(instance->GetAutoInvalidateFlags(), 0u) << "clear wins over set";
    HIViewSetNeedsDisplay(view.get(), false);
    Send(view.get(), kEventClassControl, kEventControlVisibilityChanged);
    Send(view.get(), kEventClassControl, kEventControlBoundsChanged);
    EXPECT_FALSE(HIViewGetNeedsDisplay(view.get())) << "no flag follows these changes";
}

TEST(ViewRects, QuickDrawRectanglesTakeTheTruncatedEdges) {
    // Rect lists top, left, bottom, right, while CGRectMake takes x, y, width, height. The edges
    // are cut after the addition: 10.9 + 5.5 = 16.4 gives right 16, where adding the truncated
    // numbers would give 15. With width -20 the edges 50 and 30 change places, so left is 30 and
    // right 50.
    struct Case {
        HIRect rect;
        Rect expected;
    } cases[] = {
        {CGRectMake(10, 20, 30, 40), {20, 10, 60, 40}},
        {CGRectMake(10.9, 20.9, 5.5, 5.5), {20, 10, 26, 16}},
        {CGRectMake(50, 60, -20, -30), {30, 30, 60, 50}}, // negative sizes: min and max edges
    };
    for (const Case& c : cases) {
        Rect r = TView::ToQDRect(c.rect);
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
                  (std::vector<int>{c.expected.top, c.expected.left, c.expected.bottom,
                                    c.expected.right}));
    }
}

namespace {
// Gives up the reference it is handed, as an owner that deletes the item
// holding a view does while the view's event runs; passes the event on.
OSStatus ReleaseTheView(ApplicationEventCallRef, ApplicationEventRef, void* view) {
    // By hand: this release during the event is what the test makes happen.
    CFRelease(static_cast<HIViewRef>(view));
    // Unhandled lets the dispatch go on to the next handler, the view's own, so the test can see
    // that it is not called once the view is gone.
    return eventNotHandledErr;
}
} // namespace

TEST_F(ViewObjects, AViewReleasedWhileItsEventRunsGoesOnceTheEventEnds) {
    int before = gLiving;
    // release() takes the reference out of the CFRef without dropping it. It is then the only one,
    // and ReleaseTheView gives it up; a CFRef still holding it would release the view a second
    // time.
    HIViewRef view = MakeView(kRecordingClass).release();
    ApplicationEventTargetRef target = GetControlEventTarget(view);
    const EventTypeSpec changed = {kEventClassControl, kEventControlValueFieldChanged};
    // The handler installed last is called first, so the release happens before the view's own
    // handler gets its turn. The view is passed as user data, as the handler has no other way to
    // know it.
    ASSERT_EQ(InstallEventHandler(target, ReleaseTheView, 1, &changed, view, nullptr), noErr);
    gLog.clear();
    ApplicationEventRef event = nullptr;
    ASSERT_EQ(CreateEvent(kEventClassControl, kEventControlValueFieldChanged, 0, &event), noErr);
    EXPECT_EQ(SendEventToEventTarget(event, target), eventNotHandledErr)
        << "the handlers of a view that went are not called";
    ReleaseEvent(event);
    // ValueChanged would have been logged if the event had still reached the instance.
    EXPECT_EQ(gLog, "");
    // The instance is gone once the sending has ended, so the view must not be touched from here
    // on.
    EXPECT_EQ(gLiving, before);
}
