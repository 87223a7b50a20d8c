// The class library's controls without a display: messages between
// broadcasters and listeners, a control's value kept in its range and told
// only when it changes, panes found and set by ID, listeners linked to the
// panes a list names, group views following a control, and layouts checked
// before anything is made from them.
#include "platform/ui/Controls.h"
#include "platform/ui/GroupViews.h"
#include "platform/ui/Layouts.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {

// A copy of one delivery. The number is read out during the call, so a test can check it after the
// broadcaster's variable has changed or gone.
struct Heard {
    MessageT message;
    SInt32 value;
};

// Notes each message with the value it points to (0 for none).
class NotingListener : public LListener {
public:
    void ListenToMessage(MessageT message, void* ioParam) override {
        // Any other non-null parameter is read as an SInt32, so a test using this listener must
        // broadcast a pointer to one or null. The parameter that comes with msg_BroadcasterDied is
        // not read as a number.
        const bool valued = ioParam && message != msg_BroadcasterDied;
        // Recorded before the hook runs, so the message is counted even if the hook changes the
        // links.
        heard.push_back({message, valued ? *static_cast<SInt32*>(ioParam) : 0});
        if (onHear)
            onHear();
    }
    std::vector<Heard> heard;
    // Runs inside the delivery, which lets a test alter the listener list while the broadcaster is
    // still going through it. Left empty, it is skipped.
    std::function<void()> onHear;
};

// A root for pane trees that is visible, enabled and active from the start. There is no window
// here to switch it on, and the tests read the enabled state of panes placed inside it.
class LiveView : public LView {
public:
    explicit LiveView(PaneIDT id = 0) {
        SetPaneID(id);
        mVisible = mEnabled = mActive = triState_On;
    }
};

// These serve both as pane IDs and as messages: a control made with kSize also broadcasts kSize,
// so the message a listener notes tells which control spoke.
constexpr PaneIDT kSize = FourCC("pISZ");
constexpr PaneIDT kLock = FourCC("pLCK");

TEST(Broadcasters, MessagesReachListenersInOrderWhileBothSidesAreOn) {
    LBroadcaster broadcaster;
    NotingListener first, second;
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    broadcaster.AddListener(&first); // once only
    SInt32 value = 7;
    broadcaster.BroadcastMessage(kSize, &value);
    ASSERT_EQ(first.heard.size(), 1u);
    ASSERT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(first.heard[0].value, 7);

    // Switching a listener off keeps its link. The first listener goes on to two messages while
    // the second stays at one.
    second.StopListening();
    broadcaster.BroadcastMessage(kSize, &value);
    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(second.heard.size(), 1u);
    // The second listener is switched on again first, so the silence that follows can come from
    // the broadcaster alone.
    second.StartListening();
    broadcaster.StopBroadcasting();
    broadcaster.BroadcastMessage(kSize, &value);
    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(second.heard.size(), 1u);
}

TEST(Broadcasters, ListenerRemovedDuringABroadcastIsNotCalled) {
    LBroadcaster broadcaster;
    NotingListener remover, removed;
    broadcaster.AddListener(&remover);
    broadcaster.AddListener(&removed);
    // The remover was added first, so it unlinks the other listener before that one's turn in the
    // same broadcast. A loop over a plain copy of the list would still call it.
    remover.onHear = [&] { broadcaster.RemoveListener(&removed); };
    broadcaster.BroadcastMessage(kSize, nullptr);
    EXPECT_EQ(remover.heard.size(), 1u);
    EXPECT_TRUE(removed.heard.empty());
    EXPECT_FALSE(removed.HasBroadcaster(&broadcaster));
}

TEST(Broadcasters, EitherSideGoingUnlinksTheOther) {
    NotingListener survivor;
    {
        // Nothing is broadcast in this block, so the single message found afterwards comes from
        // the destructor at its end.
        LBroadcaster dying;
        dying.AddListener(&survivor);
        EXPECT_TRUE(survivor.HasBroadcaster(&dying));
    }
    ASSERT_EQ(survivor.heard.size(), 1u);
    EXPECT_EQ(survivor.heard[0].message, msg_BroadcasterDied);

    LBroadcaster broadcaster;
    {
        // The listener goes first this time. Were its pointer left in the broadcaster's list, the
        // broadcast below would call a destroyed object.
        NotingListener gone;
        broadcaster.AddListener(&gone);
    }
    EXPECT_FALSE(broadcaster.HasListeners());
    broadcaster.BroadcastMessage(kSize, nullptr); // reaches nobody, touches nothing freed
}

TEST(Controls, ValueIsToldOnlyWhenItChangesAndNeverOutsideTheRange) {
    // What is shown and what is told are separate expectations. Setting 500 on a control at 10
    // with range 0 to 128 shows 128 either way, but listeners hear of it only if the user set it.
    // With the control already at 128, a user's 900 clamps to the same value, so nothing is told.
    struct Case {
        const char* name;
        SInt32 start;
        SInt32 set;
        bool byUser;
        SInt32 shown;
        size_t told;
    };
    const Case cases[] = {
        {"a change is told once", 10, 20, false, 20, 1},
        {"the same value tells nothing", 10, 10, false, 10, 0},
        {"a model value above the range is shown clamped, told to nobody", 10, 500, false, 128, 0},
        {"a model value below the range is shown clamped, told to nobody", 10, -3, false, 0, 0},
        {"a value the user drags above the range is clamped, then told", 10, 500, true, 128, 1},
        {"a value the user types below the range is clamped, then told", 10, -3, true, 0, 1},
        {"a user value clamped to what is shown tells nothing", 128, 900, true, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LControl control(kSize, c.start, 0, 128);
        NotingListener listener;
        control.AddListener(&listener);
        c.byUser ? control.SetValueFromUser(c.set) : control.SetValue(c.set);
        EXPECT_EQ(control.GetValue(), c.shown);
        ASSERT_EQ(listener.heard.size(), c.told);
        if (c.told) {
            EXPECT_EQ(listener.heard[0].message, kSize);
            // Listeners must get the clamped number, 128 for a dragged 500, not the one that was
            // asked for.
            EXPECT_EQ(listener.heard[0].value, c.shown);
        }
    }
}

TEST(Controls, NarrowingTheRangeClampsTheValueWithoutTellingIt) {
    LControl control(kSize, 100, 0, 128);
    NotingListener listener;
    control.AddListener(&listener);
    control.SetMaxValue(64);
    EXPECT_EQ(control.GetValue(), 64);
    EXPECT_TRUE(listener.heard.empty());
    // Going from 64 to 3 is a real change within the range, so only the missing message can
    // explain the silence.
    control.SetValueMessage(msg_Nothing);
    control.SetValue(3);
    EXPECT_TRUE(listener.heard.empty()) << "a control without a value message tells nobody";
}

TEST(Panes, SettingByIDComparesFirstAndSkipsPanesTheLayoutLacks) {
    LiveView view;
    auto* size = new LControl(kSize, 32, 16, 128);
    auto* caption = new LControl(FourCC("ISzD"), 0, 0, 0);
    view.AddSubPane(size);
    view.AddSubPane(caption);
    NotingListener listener;
    size->AddListener(&listener);
    caption->AddListener(&listener);

    view.SetValueForPaneID(kSize, 32); // already shown
    EXPECT_TRUE(listener.heard.empty());
    view.SetValueForPaneID(kSize, 48);
    EXPECT_EQ(listener.heard.size(), 1u);
    view.SetValueForPaneID(FourCC("none"), 5); // no such pane: nothing
    EXPECT_EQ(view.FindPaneByID(FourCC("none")), nullptr);

    // A Pascal string: a length byte of 2, then the characters. The literal is split because a hex
    // escape takes in every hex digit after it, and "\x0248" would be read as one character.
    const UInt8 text[] = "\x02"
                         "48";
    view.SetDescriptorForPaneID(FourCC("ISzD"), text);
    Str255 shown;
    caption->GetDescriptor(shown);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown + 1), shown[0]), "48");
    CFRef<CFStringRef> before(caption->CopyCFDescriptor());
    view.SetDescriptorForPaneID(FourCC("ISzD"), text);
    CFRef<CFStringRef> after(caption->CopyCFDescriptor());
    // Compares the string objects, not their characters: the same pointer shows that the second
    // call did not replace the text. The reference held in before keeps the old string alive, so a
    // new one could not reuse its address.
    EXPECT_EQ(before.get(), after.get()) << "the same text was set again";
}

TEST(Panes, LinkingMakesTheListenerHearExactlyTheListedPanes) {
    LiveView view;
    auto* size = new LControl(kSize, 0, 0, 10);
    auto* lock = new LControl(kLock, 0, 0, 1);
    auto* other = new LControl(FourCC("othr"), 0, 0, 10);
    view.AddSubPane(size);
    view.AddSubPane(lock);
    view.AddSubPane(other);
    NotingListener listener;
    // The list names one pane the view lacks, which must be passed over, and leaves out "othr",
    // which must stay unheard although its value changes too.
    LinkListenerToBroadcasters(&listener, &view, {kSize, kLock, FourCC("gone")});
    size->SetValue(1);
    lock->SetValue(1);
    other->SetValue(1);
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0].message, kSize);
    EXPECT_EQ(listener.heard[1].message, kLock);
}

TEST(GroupViews, FollowTheirControlAndActOnlyWhenTheConditionChanges) {
    struct Case {
        const char* name;
        bool disabling;
        SInt32 trigger;
        SInt32 start;
        bool enabledAtStart;
        SInt32 next;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"any non-zero value enables", false, kAnyNonZeroValue, 3, true, 0, false},
        {"a trigger value enables only when met", false, 2, 1, false, 2, true},
        {"a disabling group starts enabled off its trigger", true, 1, 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveView window;
        auto* lock = new LControl(kLock, c.start, 0, 5);
        window.AddSubPane(lock);
        // The casts give both branches one type; the conditional operator does not look for a
        // common base of two unrelated class pointers.
        CValueGroupView* group =
            c.disabling ? static_cast<CValueGroupView*>(new CDisableGroupView(0, kLock, c.trigger))
                        : static_cast<CValueGroupView*>(new CEnableGroupView(0, kLock, c.trigger));
        window.AddSubPane(group);
        // The checks read this pane, not the group, so they also show that the group's state
        // reaches what it holds.
        auto* inside = new LControl(kSize, 0, 0, 10);
        group->AddSubPane(inside);
        // Called once the control, the group and its content are all in the tree. The start state
        // is expected from here on, before any value changes: with trigger 2 and the control at 1,
        // the pane is already disabled.
        window.FinishCreateTree();
        EXPECT_EQ(inside->IsEnabled(), c.enabledAtStart);
        lock->SetValue(c.next);
        EXPECT_EQ(inside->IsEnabled(), c.enabledAfter);
    }
}

TEST(GroupViews, AViewWhoseControlIsMissingOrNoControlStaysAsMade) {
    LiveView window;
    auto* missing = new CEnableGroupView(0, FourCC("gone"), kAnyNonZeroValue);
    window.AddSubPane(missing);
    // This pane exists but is no control, so finding the ID is not enough for a group to follow
    // it.
    window.AddSubPane(new LiveView(FourCC("view")));
    auto* onAView = new CEnableGroupView(0, FourCC("view"), 1);
    window.AddSubPane(onAView);
    window.FinishCreateTree();
    for (CValueGroupView* group :
         {static_cast<CValueGroupView*>(missing), static_cast<CValueGroupView*>(onAView)}) {
        EXPECT_EQ(group->GetFollowedControl(), nullptr);
        // A missing control must not count as one with value 0, which would disable both groups.
        EXPECT_TRUE(group->IsEnabled());
    }
}

// A target that enables command 12 while it is told to.
class SwitchingTarget : public LCommander {
public:
    SwitchingTarget() : LCommander(nullptr) {}
    void FindCommandStatus(CommandT command, Boolean& enabled, Boolean&, UInt16&, Str255) override {
        // Written on each call, so a command other than 12 is reported as disabled.
        enabled = command == kCutCommand && cutEnabled;
    }
    static constexpr CommandT kCutCommand = 12;
    Boolean cutEnabled = false;
};

TEST(GroupViews, ACommandGroupFollowsTheTargetsCommandWhileTheStatusIsAskedAgain) {
    SwitchingTarget target;
    ASSERT_TRUE(LCommander::SwitchTarget(&target));
    LiveView window;
    auto* cut = new CCommandGroupView(0, SwitchingTarget::kCutCommand);
    auto* none = new CCommandGroupView(0, 0);
    window.AddSubPane(cut);
    window.AddSubPane(none);

    // The target already reports the command as disabled, so a group that is still enabled after
    // this update shows that the flag held the question back.
    LCommander::SetUpdateCommandStatus(false);
    CCommandGroupView::UpdateAll();
    EXPECT_TRUE(cut->IsEnabled()) << "nothing asked for the status again";
    LCommander::SetUpdateCommandStatus(true);
    CCommandGroupView::UpdateAll();
    EXPECT_FALSE(cut->IsEnabled());
    target.cutEnabled = true;
    CCommandGroupView::UpdateAll();
    EXPECT_TRUE(cut->IsEnabled());
    target.cutEnabled = false;
    CCommandGroupView::UpdateAll();
    EXPECT_FALSE(cut->IsEnabled());
    EXPECT_TRUE(none->IsEnabled()) << "a group without a command never changes";
    // The flag and the target are static state of LCommander and outlast this test. The target is
    // a local object, so it is unset before it is destroyed.
    LCommander::SetUpdateCommandStatus(false);
    LCommander::SwitchTarget(nullptr);
}

TEST(Layouts, AreRefusedWithTheReasonForAnUnknownClassOrATwiceUsedPaneID) {
    struct Case {
        const char* name;
        const char* text;
        OSStatus status;
        // Looked for as a part of the error text. An empty reason is found in any text, so those
        // cases check the status alone.
        const char* reason;
    };
    // Forty objects are opened and none closed, so the depth has to be noticed while reading,
    // before the end of the text shows that the tags are incomplete.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<object class=\"View\"><child>";
    // The good layout has two panes without an ID, which must not count as a repeated one. The
    // repeated ID sits at two different depths, so comparing siblings alone would miss it.
    const Case cases[] = {
        {"views nested past any window's need", deep.c_str(), kPXLayoutRefusedErr,
         "nested too deep"},
        {"a good layout",
         "<interface><object class=\"View\" id=\"root\"><child><object class=\"CBox\" "
         "id=\"pLCK\"/></child><child><object class=\"STxt\"/></child><child><object "
         "class=\"STxt\"/></child></object></interface>",
         noErr, ""},
        {"an unknown class",
         "<interface><object class=\"View\"><child><object class=\"Xyzw\" "
         "id=\"pISZ\"/></child></object></interface>",
         kPXLayoutRefusedErr, "unknown class 'Xyzw' (pane 'pISZ')"},
        {"a toolkit class name", "<interface><object class=\"GtkButton\" id=\"pISZ\"/></interface>",
         kPXLayoutRefusedErr, "unknown class \"GtkButton\""},
        {"a pane ID given twice",
         "<interface><object class=\"View\"><child><object class=\"CBox\" "
         "id=\"pLCK\"/></child><child><object class=\"View\"><child><object class=\"Slid\" "
         "id=\"pLCK\"/></child></object></child></object></interface>",
         kPXLayoutRefusedErr, "pane ID 'pLCK' is given to two panes"},
        {"a broken file", "<interface><object class=\"View\">", kPXLayoutRefusedErr, ""},
        {"no object", "<interface/>", kPXLayoutRefusedErr, "holds no object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so a reason left by one layout cannot satisfy the next.
        PXLayoutObject root;
        std::string error;
        EXPECT_EQ(PXParseLayout(c.text, &root, &error), c.status);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
