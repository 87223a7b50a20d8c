// The window dock and the windows in application menus reach other
// programs' windows through the accessibility interface, which this desktop
// offers over a display connection. Without one, turning either on is
// refused: the switch stays off and a note says why, whose first button
// opens the desktop's accessibility settings (an entry of the test's own
// stands in for the settings program); a script is refused without a note.
#include "foundation/PXGlobals.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asked {
    std::vector<std::string> messages;
    DialogItemIndex answer = 0;
};

// A settings entry that appends a line to mark when started.
void WriteSettingsEntry(const fs::path& applications, const std::string& id,
                        const std::string& categories, const fs::path& mark) {
    const fs::path program = applications / (id + ".sh");
    std::ofstream(program) << "#!/bin/sh\necho " << id << " >> '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    std::ofstream(applications / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << program.string()
        << "\nCategories=" << categories << "\nNoDisplay=true\n";
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(WindowDockAccessibility, TurningItOnWithoutAccessibilityIsRefusedWithANoteThatOpensSettings) {
    // Without a display connection the accessibility interface is off.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_FALSE(AXAPIEnabled());
    const char* data = getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data) << "run under scripts/with-test-env";
    const fs::path applications = fs::path(data) / "applications";
    fs::create_directories(applications);
    const fs::path mark = fs::path(data) / "settings-opened";
    // The display settings come first by name, but are not the topic's.
    WriteSettingsEntry(applications, "a-display", "Settings;DesktopSettings;", mark);
    WriteSettingsEntry(applications, "b-access", "Settings;Accessibility;", mark);

    Asked asked;
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
            auto* a = static_cast<Asked*>(context);
            a->messages.push_back(request.message);
            return a->answer;
        },
        &asked);
    const struct {
        const char* what;
        OSType code;
        Boolean script;
        DialogItemIndex answer;
        size_t notes;
    } cases[] = {
        {"the window dock, the note cancelled", FourCC("pWDV"), false, 2, 1},
        {"a script turning it on", FourCC("pWDV"), true, 1, 0},
        {"the windows in application menus", FourCC("pSWA"), false, 2, 1},
        {"the window dock, settings opened", FourCC("pWDV"), false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked = Asked{{}, c.answer};
        gHandlingAppleEvent = c.script;
        EXPECT_EQ(SetBoolPref(c.code, true, true), noErr);
        gHandlingAppleEvent = false;
        EXPECT_FALSE(GetBoolPrefField(c.code)) << "the switch was turned on";
        ASSERT_EQ(asked.messages.size(), c.notes);
        if (c.notes) {
            EXPECT_EQ(asked.messages[0],
                      "The window dock needs the desktop’s accessibility support.");
        }
    }
    PXSetAlertResponder(nullptr, nullptr);
    ASSERT_TRUE(PXTestWaitFor([&] { return !Lines(mark).empty(); }))
        << "the accessibility settings did not open";
    EXPECT_EQ(Lines(mark), std::vector<std::string>{"b-access"})
        << "only the accessibility settings open, and only when asked";
}

} // namespace
