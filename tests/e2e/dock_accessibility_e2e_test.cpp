// The real program as a screen reader sees it through the accessibility bus
// (at-spi2-core's bus and registry, which scripts/with-test-env starts): its
// dock window lists every item of the shown layer by name as a push button
// and each layer tab as a page tab, all showing; pressing an item opens it as
// a click does (a script item writes a file), and pressing the other tab
// shows that layer, which the bus is told of (children changed) and which
// the window's children then list.
#include "../model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "support/AccessibleWindows.h"
#include "support/ProgramDocks.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <atspi/atspi.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDockName = "Spoken dock";

// Presses the child of that name by its "press" action.
testing::AssertionResult Press(AtspiAccessible* frame, const std::string& name) {
    const gint count = atspi_accessible_get_child_count(frame, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(frame, i, nullptr);
        if (!child)
            continue;
        bool pressed = false, named = Owned(atspi_accessible_get_name(child, nullptr)) == name;
        if (named) {
            AtspiAction* action = atspi_accessible_get_action_iface(child);
            pressed = action && atspi_action_get_n_actions(action, nullptr) == 1 &&
                      Owned(atspi_action_get_action_name(action, 0, nullptr)) == "press" &&
                      atspi_action_do_action(action, 0, nullptr);
            if (action)
                g_object_unref(action);
        }
        g_object_unref(child);
        if (named)
            return pressed ? testing::AssertionSuccess()
                           : testing::AssertionFailure() << name << " has no press action";
    }
    return testing::AssertionFailure() << "no child named " << name;
}

// Children-changed events of the dock window.
int gChildrenChanged = 0;

void OnChildrenChanged(const AtspiEvent* event) {
    if (event->source && Owned(atspi_accessible_get_name(event->source, nullptr)) == kDockName)
        ++gChildrenChanged;
    g_boxed_free(ATSPI_TYPE_EVENT, const_cast<AtspiEvent*>(event));
}

class DockAccessibilityE2ETest : public ModelTest {};

TEST_F(DockAccessibilityE2ETest, AScreenReaderFindsEveryItemByNameAndPressesThem) {
    // The accessibility bus and its registry must be there.
    ASSERT_GE(atspi_init(), 0);
    {
        GError* error = nullptr;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        ASSERT_NE(desktop, nullptr) << "no accessibility registry";
        EXPECT_GE(atspi_accessible_get_child_count(desktop, &error), 0);
        ASSERT_EQ(error, nullptr) << "the accessibility registry does not answer: "
                                  << error->message;
        g_object_unref(desktop);
    }

    ProgramHome home("accessibility");
    const fs::path items = home.Data() / "items";
    const fs::path pressed = items / "pressed";
    WriteText(items / "Marker", "#!/bin/sh\nprintf pressed > '" + pressed.string() + "'\n");
    chmod((items / "Marker").c_str(), 0755);
    WriteText(items / "Notes", "notes\n");
    WriteText(items / "Second", "second\n");

    CFRef<CFMutableDictionaryRef> dock(NewDictionary());
    Put(dock, "Name", Text(kDockName));
    const SInt32 columns = 2, rows = 1;
    Put(dock, "HorizontalSlots", CFNumberCreate(nullptr, kCFNumberSInt32Type, &columns));
    Put(dock, "VerticalSlots", CFNumberCreate(nullptr, kCFNumberSInt32Type, &rows));
    Put(dock, "LayerTabs", CFRetain(kCFBooleanTrue));
    CFMutableArrayRef layers = NewArray();
    for (CFMutableDictionaryRef layer :
         {Layer("Front",
                {FileItemDictionary((items / "Marker").string(), CFSTR("????"), CFSTR("APPL")),
                 FileItemDictionary((items / "Notes").string(), CFSTR("????"), CFSTR("TEXT"))}),
          Layer("Back",
                {FileItemDictionary((items / "Second").string(), CFSTR("????"), CFSTR("TEXT"))})}) {
        CFArrayAppendValue(layers, CFRef<CFMutableDictionaryRef>(layer)); // handed over
    }
    Put(dock, "Layers", layers);
    ASSERT_TRUE(WriteDockOpenedAtStart(home, dock, "Spoken.px5d"));

    // The program joins the accessibility bus, as on a desktop.
    setenv("NO_AT_BRIDGE", "0", 1);
    pid_t pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";

    AtspiAccessible* frame = nullptr;
    ASSERT_TRUE(PXTestWaitFor([&] { return (frame = FindWindow(pid, kDockName)); }))
        << "the dock window is not on the accessibility bus";
    std::vector<Seen> seen;
    const std::vector<std::string> front{"Front", "Back", "Marker", "Notes"};
    EXPECT_TRUE(PXTestWaitFor([&] { return NamesOf(seen = SeeChildren(frame)) == front; }))
        << ::testing::PrintToString(NamesOf(seen));
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        const bool tab = s.name == "Front" || s.name == "Back";
        EXPECT_EQ(s.role, tab ? ATSPI_ROLE_PAGE_TAB : ATSPI_ROLE_PUSH_BUTTON);
        EXPECT_TRUE(s.showing);
    }

    // Pressing the script item runs it.
    ASSERT_TRUE(Press(frame, "Marker"));
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(pressed); })) << "the item did not open";

    // Pressing the other tab shows its layer; the bus hears of the change.
    AtspiEventListener* listener = atspi_event_listener_new_simple(OnChildrenChanged, nullptr);
    ASSERT_TRUE(atspi_event_listener_register(listener, "object:children-changed", nullptr));
    gChildrenChanged = 0;
    ASSERT_TRUE(Press(frame, "Back"));
    EXPECT_TRUE(PXTestWaitFor([] { return gChildrenChanged > 0; }))
        << "no children-changed event from the dock window";
    const std::vector<std::string> back{"Front", "Back", "Second"};
    EXPECT_TRUE(PXTestWaitFor([&] { return NamesOf(seen = SeeChildren(frame)) == back; }))
        << ::testing::PrintToString(NamesOf(seen));
    atspi_event_listener_deregister(listener, "object:children-changed", nullptr);
    g_object_unref(listener);
    g_object_unref(frame);

    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

} // namespace
