// The running program driven only through pxevent, as a user scripts it:
// a dock made, filled, changed, rearranged and saved, the saved file read
// back by another program; scripts' mistakes answered with their error
// numbers; and a recording client printing the user's action as the command
// that repeats it.
#include "settings/PXPrefs.h"
#include "support/AccessibleWindows.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/PointerDrags.h"
#include "support/ProgramHome.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <atspi/atspi.h>

// After the X headers: it undoes their macros.
#include "support/ClientWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kClient = PXTestEventClientPath();

// The title of the menu strip's window.
const char* const kStripTitle = "Pelorix";

// The first run is behind it, and the plain look is chosen on this system
// (without OSVersion the default theme replaces "none"): the places the
// tests work out are those of docks without a theme's frame.
const char* kFirstRunDone = "<key>HaveImportedAppleDock</key><true/>"
                            "<key>AskedAboutVersionChecking</key><true/>"
                            "<key>ThemeID</key><string>" kPXThemeNone "</string>"
                            "<key>OSVersion</key><string>10.6.8</string>";

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Slurp(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, size_t(n));
    close(fd);
    return s;
}

// Runs a program with the argument vector; its status and output.
Outcome RunProgram(const std::vector<std::string>& argv) {
    int out[2], err[2];
    Outcome o;
    if (pipe(out) != 0 || pipe(err) != 0)
        return o;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    o.out = Slurp(out[0]);
    o.err = Slurp(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

class ScriptingE2E : public ::testing::Test {
protected:
    void SetUp() override {
        home_.WritePrefs(kFirstRunDone);
        InstallAddressCatcher();
        setenv("NO_AT_BRIDGE", "0", 1); // the pointer test finds a tab as a screen reader does
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        // Clients run in the program's session: its runtime folder holds the
        // sockets they listen on when they record.
        setenv("XDG_RUNTIME_DIR", home_.Lock().parent_path().parent_path().c_str(), 1);
        files_ = home_.Data() / "files";
        fs::create_directories(files_);
    }
    void TearDown() override { EXPECT_EQ(StopWith(pid_, SIGTERM), 0); }

    // Starts the program and reads its event socket from its lock.
    void StartProgram() {
        pid_ = home_.Start();
        ASSERT_TRUE(home_.WaitReady(pid_)) << "the program did not finish loading";
        std::ifstream lock(home_.Lock());
        std::string pidLine;
        std::getline(lock, pidLine);
        std::getline(lock, socket_);
        ASSERT_FALSE(socket_.empty()) << "the lock names the program's event socket";
    }

    // One command; its printed answer (the test fails on an error).
    std::string Ask(const std::string& command) {
        Outcome o = RunProgram({kClient, "--socket", socket_, command});
        EXPECT_EQ(o.status, 0) << command << ": " << o.err;
        return Trimmed(o.out);
    }
    Outcome Try(const std::string& command) {
        return RunProgram({kClient, "--socket", socket_, command});
    }
    std::string File(const std::string& name) {
        fs::path p = files_ / name;
        std::ofstream(p) << name;
        return p.string();
    }

    // The desktop's handler of "pxcatch:" addresses in the program's own
    // folders: a program that writes the address it was given to a file.
    void InstallAddressCatcher() {
        const fs::path applications = home_.Data() / "applications";
        fs::create_directories(applications);
        fs::create_directories(home_.Config());
        const fs::path catcher = home_.Data() / "catch-address";
        std::ofstream(catcher) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << Caught().string()
                               << ".part\" && mv \"" << Caught().string() << ".part\" \""
                               << Caught().string() << "\"\n";
        fs::permissions(catcher, fs::perms::owner_all);
        std::ofstream(applications / "pxcatch.desktop")
            << "[Desktop Entry]\nType=Application\nName=Address Catcher\nExec=" << catcher.string()
            << " %u\nMimeType=x-scheme-handler/pxcatch;\nNoDisplay=true\n";
        std::ofstream(home_.Config() / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/pxcatch=pxcatch.desktop\n";
    }
    fs::path Caught() const { return home_.Data() / "caught-address"; }

    // A dock "Work" of two slots, made with the extra properties, whose
    // first item (alpha.txt) is shown: its window's X id, and the item's
    // place on the screen.
    unsigned long ShowOneItemDock(const std::string& extraProperties, AtspiRect* item);

    ProgramHome home_{"scripting"};
    pid_t pid_ = 0;
    std::string socket_;
    fs::path files_;
};

} // namespace

TEST_F(ScriptingE2E, AScriptBuildsADockAndTheSavedFileHoldsWhatItMade) {
    std::string made = Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 3, "
                           "VerticalSlots: 2}");
    EXPECT_EQ(made, Ask("get dock \"Work\""));
    EXPECT_EQ(made.rfind("dock id ", 0), 0u) << "scripts see docks by ID: " << made;
    const char* names[] = {"alpha.txt", "beta.txt", "gamma.txt"};
    for (int i = 0; i < 3; ++i)
        Ask("set SlotLocation of item " + std::to_string(i + 1) +
            " of layer 1 of dock \"Work\" to file \"" + File(names[i]) + "\"");
    EXPECT_EQ(Ask("get name of item 2 of layer 1 of dock \"Work\""), "\"beta.txt\"");
    EXPECT_EQ(Ask("count items of layer 1 of dock \"Work\""), "6")
        << "three by two, empty included";

    Ask("set Hidden of dock \"Work\" to true");
    EXPECT_EQ(Ask("get Hidden of dock \"Work\""), "true");
    Ask("set Hidden of dock \"Work\" to false");
    Ask("set name of item 3 of layer 1 of dock \"Work\" to \"Third\"");
    EXPECT_EQ(Ask("get name of item 3 of layer 1 of dock \"Work\""), "\"Third\"");

    Ask("make new layer at dock \"Work\" with properties {name: \"Tools\"}");
    // A dock's single layer is named with it.
    EXPECT_EQ(Ask("get name of every layer of dock \"Work\""), "[\"Work\", \"Tools\"]");
    Ask("move layer 2 of dock \"Work\" to layer 1 of dock \"Work\"");
    EXPECT_EQ(Ask("get name of every layer of dock \"Work\""), "[\"Tools\", \"Work\"]");
    EXPECT_EQ(Ask("get every item of layer 2 of dock \"Work\" whose name begins with \"be\""),
              "[" + Ask("get item 2 of layer 2 of dock \"Work\"") + "]")
        << "empty slots have no name and are passed over";

    Ask("delete item 1 of layer 2 of dock \"Work\"");
    EXPECT_EQ(Ask("get IsEmpty of item 1 of layer 2 of dock \"Work\""), "true");

    fs::path saved = files_ / "Work.px5d";
    Ask("save dock \"Work\" in file \"" + saved.string() + "\"");
    ASSERT_TRUE(fs::exists(saved));
    // Another reader of property lists sees what the script made.
    Outcome read =
        RunProgram({"/usr/bin/python3", "-c",
                    "import plistlib, sys\n"
                    "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                    "print(d['Name'], d['HorizontalSlots'], d['VerticalSlots'], d['Hidden'])\n"
                    "print(','.join(l['Name'] for l in d['Layers']))\n"
                    "print(','.join(s.get('Name', '-') for row in d['Layers'][1]['Slots']"
                    " for s in row))\n",
                    saved.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "Work 3 2 False\nTools,Work\n-,beta.txt,Third,-,-,-\n");
}

// A whose test in the readable words filters the elements it follows, under
// count and under a property as in a plain get, and the program answers
// as it does to the raw notation of the same request.
TEST_F(ScriptingE2E, WhoseTestsCountAndReadOnlyTheElementsThatPass) {
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 3, VerticalSlots: 2}");
    Ask("make new layer at dock \"Work\" with properties {name: \"Tools\"}");
    Ask("set SlotLocation of item 1 of layer 2 of dock \"Work\" to file \"" + File("x.txt") + "\"");
    const char* names[] = {"alpha.txt", "beta.txt", "gamma.txt"};
    for (int i = 0; i < 3; ++i)
        Ask("set SlotLocation of item " + std::to_string(2 * i + 1) +
            " of layer 1 of dock \"Work\" to file \"" + File(names[i]) + "\"");
    struct Case {
        const char* command;
        const char* answer;
    } cases[] = {
        {"count items of layer 1 of dock \"Work\" whose IsEmpty is false", "3"},
        {"count items of layer 2 of dock \"Work\" whose IsEmpty is false", "1"},
        {"count items in layer 1 of dock \"Work\" whose name contains \"ta\"", "1"},
        {"get name of items of layer 1 of dock \"Work\" whose IsEmpty is false",
         "[\"alpha.txt\", \"beta.txt\", \"gamma.txt\"]"},
        {"get name of every item of layer 1 of dock \"Work\" whose name ends with \"a.txt\"",
         "[\"alpha.txt\", \"beta.txt\", \"gamma.txt\"]"},
        {"count items of layer 1 of dock \"Work\"", "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.command), c.answer) << c.command;
}

// Each mistake a script can make is answered with its own error number,
// never a crash: the program goes on answering afterwards.
TEST_F(ScriptingE2E, AScriptsMistakesGetTheirErrorNumbers) {
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 3, VerticalSlots: 2}");
    const std::string missing = files_ / "no such folder" / "x.px5d";
    struct Case {
        std::string command;
        int error;
    } cases[] = {
        {"get name of dock 7", -1728},                               // no such dock
        {"get name of dock \"Nowhere\"", -1728},                     // no dock of that name
        {"get name of layer 9 of dock \"Work\"", -1728},             // no such layer
        {"get name of item 7 of layer 1 of dock \"Work\"", -50},     // outside the 3 x 2 layer
        {"get hot key 4 of dock \"Work\"", -1728},                   // a dock has three
        {"get hot key 18", -1728},                                   // the program has seventeen
        {"get name of colour set 17", -50},                          // sixteen colour sets
        {"set HorizontalSlots of dock \"Work\" to \"many\"", -1700}, // wrong type
        {"set id of dock \"Work\" to 3", -10003},                    // read-only
        {"set class of dock \"Work\" to 3", -10003},                 // read-only everywhere
        {"count textures of dock \"Work\"", 5305},                   // docks hold no textures
        {"delete layer 1 of dock \"Work\"", -50},                    // a dock keeps its last layer
        {"make new window", -1728},                 // only docks and layers are made
        {"raw core getd", 5300},                    // get needs an object
        {"raw aevt quit {----: 1}", 5301},          // quit takes none
        {"raw core getd {----: cDCK($00)}", -1703}, // tokens never come from outside
        {"raw core getd {----: obj {want: type(cDCK), from: null, form: enum(zzzz), seld: 1}}",
         -10002}, // a key form that does not exist
        {"raw core getd {----: obj {want: type(cDCK), from: null, form: enum(indx), seld: \"x\"}}",
         -1700},                                        // an index that is no number
        {"open OptionsWindow of dock \"None\"", -1728}, // no such dock to show
        {"select 'cPRF'", -1728},                       // a window that is not open
        {"get 'cPRF'", -1708},                          // a window has no value
        {"set 'cPRF' to 1", -10003},
        {"save dock \"Work\" in file \"" + missing + "\"", -43}, // the folder is not there
        {"save dock \"Work\" in file \"" + files_.string() + "/..\"", -37}, // no such name
    };
    for (const Case& c : cases) {
        Outcome o = Try(c.command);
        EXPECT_EQ(o.status, 1) << c.command << ": " << o.out << o.err;
        EXPECT_EQ(o.err.rfind("error " + std::to_string(c.error), 0), 0u)
            << c.command << ": " << o.err;
    }
    EXPECT_NE(Try("raw core getd").err.find("kMOSLDirectObjectRequiredErr"), std::string::npos);
    EXPECT_EQ(Try("get Bogus of dock 1").status, 2) << "a command that cannot be read";
    EXPECT_EQ(Ask("exists dock \"Nowhere\""), "false") << "asking is no mistake";
    EXPECT_EQ(Ask("exists 'cPRF'"), "false") << "the preferences window is not open";
    EXPECT_EQ(Try("close 'cPRF'").status, 0) << "closing a window that is not open is no mistake";
    EXPECT_EQ(Try("open OptionsWindow of layer 1 of dock \"Work\"").status, 0)
        << "a layer's options window can be made";
    // The options windows of a dock, a layer and an item come forward and
    // close when a script names them; one that is not open is no object.
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("note.txt") +
        "\"");
    for (const char* owner :
         {"dock \"Work\"", "layer 1 of dock \"Work\"", "item 1 of layer 1 of dock \"Work\""}) {
        const std::string window = std::string("OptionsWindow of ") + owner;
        Ask("open " + window);
        EXPECT_EQ(Ask("exists " + window), "true") << owner;
        EXPECT_EQ(Try("select " + window).status, 0) << owner;
        EXPECT_EQ(Try("close " + window).status, 0) << owner;
        EXPECT_EQ(Ask("exists " + window), "false") << owner;
        EXPECT_EQ(Try("close " + window).err.rfind("error -1728", 0), 0u) << owner;
    }
    EXPECT_EQ(Try("open OptionsWindow of dock \"Work\"").status, 0)
        << "a dock's options window can be made";
    EXPECT_EQ(Ask("exists OptionsWindow of dock \"Work\""), "true");
    EXPECT_EQ(Ask("get HorizontalSlots of dock \"Work\""), "3") << "the program still answers";
}

// The front dock's selection is copied and pasted, as the Edit menu does:
// into the first empty slot of a dock's shown layer or of any layer named
// (shown or not), or into one slot named, whose item it replaces; a dock
// with no empty slot left takes nothing.
TEST_F(ScriptingE2E, ACopiedItemIsPastedIntoTheDockLayerOrSlotNamed) {
    Ask("make new dock with properties {name: \"Other\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("make new layer at dock \"Other\" with properties {name: \"Back\"}");
    Ask("set CurrentLayer of dock \"Other\" to 1");
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 2 of layer 1 of dock \"Work\" to file \"" + File("alpha.txt") +
        "\"");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("beta.txt") +
        "\"");
    EXPECT_EQ(Try("copy").err.rfind("error -1708", 0), 0u)
        << "the front dock has nothing selected to copy";
    Ask("set selection to item 2 of layer 1 of dock \"Work\"");
    Ask("copy");
    Ask("paste into dock \"Other\"");
    EXPECT_EQ(Ask("get name of item 1 of layer 1 of dock \"Other\""), "\"alpha.txt\"");
    EXPECT_EQ(Ask("get name of item 2 of layer 1 of dock \"Work\""), "\"alpha.txt\"")
        << "a copy leaves the item where it was";
    Ask("paste into layer 2 of dock \"Other\"");
    EXPECT_EQ(Ask("get name of item 1 of layer 2 of dock \"Other\""), "\"alpha.txt\"")
        << "a layer that is not shown takes the paste";
    EXPECT_EQ(Ask("get CurrentLayer of dock \"Other\""), "1") << "and stays hidden";
    Ask("paste into item 1 of layer 1 of dock \"Work\"");
    EXPECT_EQ(Ask("get name of item 1 of layer 1 of dock \"Work\""), "\"alpha.txt\"")
        << "the slot's item was replaced";
    Ask("paste into layer 1 of dock \"Other\"");
    EXPECT_EQ(Ask("get name of item 2 of layer 1 of dock \"Other\""), "\"alpha.txt\"");
    EXPECT_EQ(Try("paste into dock \"Other\"").err.rfind("error -1708", 0), 0u)
        << "a full dock takes nothing";
    EXPECT_EQ(Try("paste into dock 9").err.rfind("error -1728", 0), 0u) << "no such dock";
    EXPECT_EQ(Try("paste into layer 2 of dock \"Work\"").err.rfind("error -1728", 0), 0u);
}

// Deleting the selection reaches the automatic docks too: the process dock's
// trash item, selected and deleted, switches the trash off there rather than
// being passed over, while an ordinary dock's selected item is removed.
TEST_F(ScriptingE2E, DeletingTheSelectionSwitchesTheProcessDocksTrashOff) {
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("alpha.txt") +
        "\"");
    Ask("set ProcessDockVisible to true");
    Ask("set ProcessDockIncludesTrash to true");
    std::string trash;
    ASSERT_TRUE(PXTestWaitFor([&] {
        const int docks = std::stoi(Ask("count docks"));
        for (int d = 1; d <= docks && trash.empty(); ++d) {
            std::string found = Ask("get every item of layer 1 of dock " + std::to_string(d) +
                                    " whose IsTrash is true");
            if (found.size() > 2)
                trash = found.substr(1, found.size() - 2);
        }
        return !trash.empty();
    })) << "the process dock shows the trash";
    Ask("set selection to [" + trash + ", item 1 of layer 1 of dock \"Work\"]");
    Ask("delete selection");
    EXPECT_EQ(Ask("get ProcessDockIncludesTrash"), "false");
    EXPECT_EQ(Ask("get IsEmpty of item 1 of layer 1 of dock \"Work\""), "true");
}

namespace {

// The screen rectangle of the named child of the program's window of that
// name, as the accessibility bus tells it; false while there is none.
// The accessible's rectangle on the screen; false when it has none.
bool ExtentsOnScreen(AtspiAccessible* accessible, AtspiRect* box) {
    AtspiComponent* component =
        accessible ? atspi_accessible_get_component_iface(accessible) : nullptr;
    AtspiRect* r = component
                       ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                       : nullptr;
    const bool found = r && r->width > 0 && r->height > 0;
    if (found)
        *box = *r;
    g_free(r);
    if (component)
        g_object_unref(component);
    return found;
}

bool FindOnScreen(pid_t pid, const std::string& window, const std::string& child, AtspiRect* box) {
    AtspiAccessible* frame = FindWindow(pid, window.c_str());
    AtspiAccessible* item = FindNamed(frame, child, 0);
    const bool found = ExtentsOnScreen(item, box);
    for (void* held : {static_cast<void*>(item), static_cast<void*>(frame)})
        if (held)
            g_object_unref(held);
    return found;
}

// A click of the button (the first unless told) at a point of the screen,
// as a person makes it.
void ClickAt(int x, int y, unsigned button = 1) {
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, 50);
    XSync(display, False);
    XCloseDisplay(display);
}

// Whether the program shows a window of that name.
bool ShowsWindow(pid_t pid, const std::string& name) {
    AtspiAccessible* window = FindWindow(pid, name.c_str());
    if (window)
        g_object_unref(window);
    return window != nullptr;
}

// Presses the named button of the program's window (up to depth levels
// below it) as a screen reader does.
bool PressButton(pid_t pid, const std::string& window, const std::string& button, int depth = 6) {
    AtspiAccessible* frame = FindWindow(pid, window.c_str());
    AtspiAccessible* item = FindNamed(frame, button, depth);
    AtspiAction* action = item ? atspi_accessible_get_action_iface(item) : nullptr;
    const bool pressed = action && atspi_action_do_action(action, 0, nullptr);
    for (void* held :
         {static_cast<void*>(action), static_cast<void*>(item), static_cast<void*>(frame)})
        if (held)
            g_object_unref(held);
    return pressed;
}

// Hands the text field of the program's window to use, as a screen reader
// finds it; use's answer, or false when there is no such field.
template <typename Use> bool WithTextField(pid_t pid, const std::string& window, Use use) {
    AtspiAccessible* frame = FindWindow(pid, window.c_str());
    AtspiAccessible* item = FindBelow(frame, 6, [](AtspiAccessible* a) {
        AtspiEditableText* text = atspi_accessible_get_editable_text_iface(a);
        if (text)
            g_object_unref(text);
        return text != nullptr;
    });
    const bool used = item && use(item);
    for (void* held : {static_cast<void*>(item), static_cast<void*>(frame)})
        if (held)
            g_object_unref(held);
    return used;
}

// Types into the text field of the program's window as a screen reader does.
bool SetFieldText(pid_t pid, const std::string& window, const std::string& text) {
    return WithTextField(pid, window, [&](AtspiAccessible* item) {
        AtspiEditableText* field = atspi_accessible_get_editable_text_iface(item);
        const bool set =
            field && atspi_editable_text_set_text_contents(field, text.c_str(), nullptr);
        if (field)
            g_object_unref(field);
        return set;
    });
}

// The text of that field, as a screen reader reads it.
std::string FieldText(pid_t pid, const std::string& window) {
    std::string text;
    WithTextField(pid, window, [&](AtspiAccessible* item) {
        AtspiText* field = atspi_accessible_get_text_iface(item);
        if (field) {
            text = Owned(atspi_text_get_text(field, 0, -1, nullptr));
            g_object_unref(field);
        }
        return field != nullptr;
    });
    return text;
}

} // namespace

// The user opens a folder with the program (here handed over by an event,
// and opened by the program's own idle work, as a file manager's request
// is): the recording client prints the command, and running that command
// does it again.
TEST_F(ScriptingE2E, ARecordingClientPrintsTheUsersActionAsACommandThatRepeatsIt) {
    fs::path folder = files_ / "Some Folder";
    fs::create_directories(folder);
    std::ofstream(folder / "inside.txt") << "x";
    int before = std::stoi(Ask("count docks"));
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
    Ask("open file \"" + folder.string() + "\"");
    std::string line = recorder.Line();
    EXPECT_EQ(line, "open [file \"" + folder.string() + "\"]");
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask("count docks") == std::to_string(before + 1); }));
    EXPECT_TRUE(PXTestWaitFor([&] {
        return waitpid(recorder.pid, nullptr, WNOHANG) == recorder.pid;
    })) << "it stops after one command";
    recorder.pid = 0;
    Ask(line);
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask("count docks") == std::to_string(before + 2); }))
        << "the printed command opened the folder again";
}

// A click on a layer tab, made with the pointer: the recording client prints
// it as the command that switches to that layer, and running the command
// switches there again.
TEST_F(ScriptingE2E, AClickOnALayerTabIsPrintedAsTheCommandThatRepeatsIt) {
    Ask("make new dock with properties {name: \"Tabs\", HorizontalSlots: 2, VerticalSlots: 1, "
        "LayerTabs: true}");
    Ask("make new layer at dock \"Tabs\" with properties {name: \"Second\"}");
    Ask("set CurrentLayer of dock \"Tabs\" to 1"); // a new layer is shown when made
    ASSERT_GE(atspi_init(), 0);
    AtspiRect tab{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Tabs", "Second", &tab); }))
        << "the second layer's tab is on screen";
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
    ClickAt(tab.x + tab.width / 2, tab.y + tab.height / 2);
    const std::string line = recorder.Line();
    const size_t to = line.rfind(" to ");
    ASSERT_EQ(line.rfind("set ", 0), 0u) << line;
    ASSERT_NE(to, std::string::npos) << line;
    EXPECT_EQ(line.substr(to), " to 2") << line;
    const std::string property = line.substr(4, to - 4); // "<name> of dock ..."
    EXPECT_NE(property.find("dock"), std::string::npos) << line;
    EXPECT_EQ(Ask("get " + property), "2") << "the click switched the layer";
    Ask("set " + property + " to 1");
    ASSERT_EQ(Ask("get " + property), "1");
    Ask(line);
    EXPECT_EQ(Ask("get " + property), "2") << "the printed command switched it again";
}

// About and Open Location stay beside the docks: the program answers
// scripts while they are open, scripts see them as windows of their kinds,
// bring them forward and close them, and a second opening brings the open
// window forward rather than making another.
TEST_F(ScriptingE2E, TheAboutAndOpenLocationWindowsAreWindowsScriptsSeeSelectAndClose) {
    ASSERT_GE(atspi_init(), 0);
    EXPECT_EQ(Ask("exists 'cABT'"), "false");
    Ask("open 'cABT'");
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "About Pelorix"); }))
        << "the about window is on the accessibility bus";
    EXPECT_EQ(Ask("exists 'cABT'"), "true") << "the program answers while it is open";
    EXPECT_EQ(Ask("exists 'cLOC'"), "false");
    const int windows = std::stoi(Ask("count windows"));
    Ask("open 'cLOC'");
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "Open Location"); }));
    EXPECT_EQ(Ask("count windows"), std::to_string(windows + 1));
    const std::string location = Ask("get 'wTyp' of window 1");
    const std::string about = Ask("get 'wTyp' of window 2");
    EXPECT_EQ(location, "enum(Loca)");
    EXPECT_EQ(about, "enum(Abou)");
    EXPECT_EQ(Ask("get name of window 2"), "\"About Pelorix\"");
    Ask("select 'cABT'");
    EXPECT_EQ(Ask("get 'wTyp' of window 1"), about) << "the about window came forward";
    ASSERT_TRUE(SetFieldText(pid_, "Open Location", "www.example.org"));
    Ask("open 'cLOC'");
    EXPECT_EQ(Ask("get 'wTyp' of window 1"), location) << "brought forward, not made again";
    EXPECT_EQ(FieldText(pid_, "Open Location"), "www.example.org") << "with its text";
    EXPECT_EQ(Ask("count windows"), std::to_string(windows + 1));

    Ask("close 'cABT'");
    EXPECT_EQ(Ask("exists 'cABT'"), "false");
    EXPECT_TRUE(PXTestWaitFor([&] { return !ShowsWindow(pid_, "About Pelorix"); }));
    EXPECT_EQ(Try("select 'cABT'").err.rfind("error -1728", 0), 0u) << "a window not open";
    ASSERT_TRUE(PressButton(pid_, "Open Location", "Cancel"));
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask("exists 'cLOC'") == "false"; }));
}

// The preferences window is one window that scripts open, see and close;
// the page a script turns it to lasts while the program runs, and the next
// launch starts on the first page again.
TEST_F(ScriptingE2E, ThePreferencesOpenByScriptAndEveryLaunchStartsOnTheFirstPage) {
    ASSERT_GE(atspi_init(), 0);
    EXPECT_EQ(Ask("exists 'cPRF'"), "false");
    Ask("open 'cPRF'");
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "General"); }))
        << "the preferences window is on the accessibility bus on its first page";
    EXPECT_EQ(Ask("exists 'cPRF'"), "true");
    Ask("set 'pPAN' to 6");
    EXPECT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "Textures"); }));
    Ask("close 'cPRF'");
    EXPECT_EQ(Ask("exists 'cPRF'"), "false");
    Ask("open 'cPRF'");
    EXPECT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "Textures"); }))
        << "the page lasts while the program runs";

    ASSERT_EQ(StopWith(pid_, SIGTERM), 0);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Ask("open 'cPRF'");
    EXPECT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "General"); }))
        << "a new launch starts on the first page";
}

// An address typed into Open Location is opened by the desktop's handler
// for its scheme, and the window closes; the program records the opening.
TEST_F(ScriptingE2E, OpenLocationHandsTheTypedAddressToItsHandler) {
    ASSERT_GE(atspi_init(), 0);
    Ask("open 'cLOC'");
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, "Open Location"); }));
    ASSERT_TRUE(SetFieldText(pid_, "Open Location", "pxcatch:some/where?x=1"));
    ASSERT_TRUE(PressButton(pid_, "Open Location", "Open"));
    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(Caught()); }))
        << "the handler was not started";
    std::ifstream caught(Caught());
    std::string address;
    std::getline(caught, address);
    EXPECT_EQ(address, "pxcatch:some/where?x=1");
    EXPECT_TRUE(PXTestWaitFor([&] { return !ShowsWindow(pid_, "Open Location"); }))
        << "the window closes once its address is opened";
    EXPECT_EQ(Ask("exists 'cLOC'"), "false");
}

// The paint palette is a window scripts open, find, bring forward and
// close; its window is on the display while it is open.
TEST_F(ScriptingE2E, AScriptOpensAndClosesThePaintPalette) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    EXPECT_EQ(Ask("exists 'cDPW'"), "false");
    Ask("open 'cDPW'");
    EXPECT_EQ(Ask("exists 'cDPW'"), "true");
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid_, "Paint Palette"); }));
    Ask("select 'cDPW'");
    Ask("close 'cDPW'");
    EXPECT_EQ(Ask("exists 'cDPW'"), "false");
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowShown(pid_, "Paint Palette"); }));
}

// The items selected when the program goes to the back are deselected: a
// recording client prints that as the command that deselects them, and
// running it deselects them again.
TEST_F(ScriptingE2E, TheDeselectionOnGoingToTheBackIsRecordedAsACommandThatRepeatsIt) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("alpha.txt") +
        "\"");
    const std::string item = "item 1 of layer 1 of dock \"Work\"";
    Ask("set selection to " + item);
    const std::string selected = Ask("get selection");
    ASSERT_NE(selected, "[]");
    Ask("open 'cABT'"); // the program comes to the front with its window
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    unsigned long about = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        about = PXTestFindShownWindow(pid_, "About Pelorix");
        return about && x.Active(about);
    })) << "the about window did not become the active window";
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
    PXTestHelperWindow other("Another program");
    ASSERT_GT(other.pid, 0);
    const std::string line = recorder.Line();
    EXPECT_EQ(line, "set selection to []");
    EXPECT_EQ(Ask("get selection"), "[]") << "going to the back deselected the item";
    Ask("set selection to " + item);
    ASSERT_EQ(Ask("get selection"), selected);
    Ask(line);
    EXPECT_EQ(Ask("get selection"), "[]") << "the printed command deselected it again";
}

// The menu strip at the top of the screen is the program's only while the
// program is in front: shown while its window is the active one, gone once
// another program's window is.
TEST_F(ScriptingE2E, TheMenuStripShowsOnlyWhileTheProgramIsInFront) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    Ask("open 'cABT'"); // the program comes to the front with its window
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    ASSERT_TRUE(PXTestWaitFor([&] {
        const unsigned long about = PXTestFindShownWindow(pid_, "About Pelorix");
        return about && x.Active(about);
    })) << "the about window did not become the active window";
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid_, kStripTitle); }))
        << "no strip while the program is in front";
    PXTestHelperWindow other("Another program");
    ASSERT_GT(other.pid, 0);
    ASSERT_TRUE(PXTestWaitFor([&] {
        const unsigned long window = x.Of(other.pid);
        return window && x.Active(window);
    })) << "the other program's window did not become the active window";
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowShown(pid_, kStripTitle); }))
        << "the strip stays over another program";
}

// A dock at the top edge of the screen stays above the menu strip: a click
// where both are reaches the dock's item.
TEST_F(ScriptingE2E, ADockAtTheTopEdgeStaysAboveTheMenuStripAndTakesItsClicks) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    Ask("make new dock with properties {name: \"Top\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Top\" to file \"" + File("alpha.txt") +
        "\"");
    Ask("set Position of dock \"Top\" to [300, 0]");
    Ask("open 'cABT'"); // the program comes to the front with its window
    unsigned long strip = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (strip = PXTestFindShownWindow(pid_, kStripTitle)); }))
        << "no strip while the program is in front";
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    XWindowAttributes stripPlace{};
    Window child = None;
    ASSERT_TRUE(XGetWindowAttributes(x.display, strip, &stripPlace));
    ASSERT_TRUE(XTranslateCoordinates(x.display, strip, DefaultRootWindow(x.display), 0, 0,
                                      &stripPlace.x, &stripPlace.y, &child));
    ASSERT_GE(atspi_init(), 0);
    AtspiRect box{};
    ASSERT_TRUE(PXTestWaitFor([&] {
        return FindOnScreen(pid_, "Top", "alpha.txt", &box) &&
               box.y + 2 < stripPlace.y + stripPlace.height;
    })) << "the item is not under the strip's rows: item at "
        << box.y << ", strip " << stripPlace.y << "+" << stripPlace.height;
    ASSERT_EQ(Ask("get selection"), "[]");
    // Midway down the rows that both the item and the strip take.
    ClickAt(box.x + box.width / 2,
            (std::max(box.y, stripPlace.y) +
             std::min(box.y + box.height, stripPlace.y + stripPlace.height)) /
                2);
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask("get selection") != "[]"; }))
        << "the click did not reach the dock's item";
}

// A click that selects an item is printed by a recording client as the
// command that selects it, and running that command selects it again.
TEST_F(ScriptingE2E, AClickThatSelectsAnItemIsPrintedAsTheCommandThatRepeatsIt) {
    Ask("make new dock with properties {name: \"Picks\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 2 of layer 1 of dock \"Picks\" to file \"" + File("alpha.txt") +
        "\"");
    ASSERT_GE(atspi_init(), 0);
    AtspiRect box{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Picks", "alpha.txt", &box); }))
        << "the item is on screen";
    ASSERT_EQ(Ask("get selection"), "[]");
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
    ClickAt(box.x + box.width / 2, box.y + box.height / 2);
    const std::string line = recorder.Line();
    ASSERT_EQ(line.rfind("set selection to [", 0), 0u) << line;
    const std::string selected = Ask("get selection");
    EXPECT_NE(selected, "[]") << "the click selected the item";
    EXPECT_EQ(line, "set selection to " + selected);
    Ask("set selection to []");
    ASSERT_EQ(Ask("get selection"), "[]");
    Ask(line);
    EXPECT_EQ(Ask("get selection"), selected) << "the printed command selected it again";
}

// The place of the program's shown window of that title on the screen, as
// the X server has it.
struct ShownPlace {
    int x = 0, y = 0, width = 0, height = 0;
};
bool PlaceOfShown(PXClientWindows& x, pid_t pid, const std::string& title, ShownPlace* place) {
    const unsigned long window = PXTestFindShownWindow(pid, title);
    XWindowAttributes attributes{};
    Window child = None;
    if (!window || !XGetWindowAttributes(x.display, window, &attributes) ||
        !XTranslateCoordinates(x.display, window, DefaultRootWindow(x.display), 0, 0, &place->x,
                               &place->y, &child))
        return false;
    place->width = attributes.width;
    place->height = attributes.height;
    return true;
}

// A dock near the top edge made a drawer goes to that edge closed, at the
// same place along it: the anchor nearest to where the dock was (the middle
// of the edge, 28 pixels right of it) is kept for the open and the closed
// drawer alike.
TEST_F(ScriptingE2E, ADockMadeADrawerClosesAtItsNearestEdgeWhereItStood) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    Ask("make new dock with properties {name: \"Drawer\", HorizontalSlots: 4, VerticalSlots: 1}");
    ShownPlace shown;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, pid_, "Drawer", &shown); }));
    const int screenWidth = DisplayWidth(x.display, DefaultScreen(x.display));
    const int left = screenWidth / 2 - shown.width / 2 + 28, top = 40;
    Ask("set Position of dock \"Drawer\" to [" + std::to_string(left) + ", " + std::to_string(top) +
        "]");
    ASSERT_TRUE(PXTestWaitFor([&] {
        return PlaceOfShown(x, pid_, "Drawer", &shown) && shown.x == left && shown.y == top;
    })) << "the dock stands at "
        << shown.x << "," << shown.y;

    Ask("set IsDrawer of dock \"Drawer\" to true");
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PlaceOfShown(x, pid_, "Drawer", &shown) && shown.x == left && shown.y < 0 &&
               shown.y + shown.height < shown.height / 2;
    })) << "the drawer is not closed at the top edge where the dock stood: "
        << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    const char* const drawer = " of dock \"Drawer\"";
    EXPECT_EQ(Ask(std::string("get Minimised") + drawer), "true");
    EXPECT_EQ(Ask(std::string("get DrawerMode") + drawer), "Top");
    EXPECT_EQ(Ask(std::string("get DrawerOffsetType") + drawer), "Middle");
    EXPECT_EQ(Ask(std::string("get DrawerOffset") + drawer), "28");

    Ask(std::string("set Minimised") + drawer + " to false");
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PlaceOfShown(x, pid_, "Drawer", &shown) && shown.x == left && shown.y == 0;
    })) << "the open drawer is not where the closed one was: "
        << shown.x << "," << shown.y;
}

// A drawer that shows layer tabs and closes completely off the screen opens
// when the pointer rests at the screen edge in front of its tabs (the full
// edge does not open it), on the layer whose tab is there.
TEST_F(ScriptingE2E, ADrawerWithLayerTabsOpensFromItsEdgeOnTheTabInFrontOfThePointer) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    ASSERT_GE(atspi_init(), 0);
    const char* const drawer = " of dock \"Tabbed\"";
    Ask("make new dock with properties {name: \"Tabbed\", HorizontalSlots: 6, VerticalSlots: 1, "
        "LayerTabs: true, MaximiseOnMouse: true, SwitchDrawerLayerOnMaximise: true, "
        "maximiseOnFullEdgeOfOffscreenDrawer: false}");
    Ask("make new layer at dock \"Tabbed\" with properties {name: \"Second\"}");
    Ask(std::string("set CurrentLayer") + drawer + " to 1");
    Ask(std::string("set IsDrawer") + drawer + " to true");
    // A drawer goes to the edge opposite its tabs: the left one here.
    ASSERT_EQ(Ask(std::string("get DrawerMode") + drawer), "Left");
    // The closed drawer's tabs stand out of the edge: the second one's place
    // along it.
    AtspiRect tab{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Tabbed", "Second", &tab); }))
        << "the closed drawer's second tab is on screen";
    Ask(std::string("set MoveDrawerCompletelyOffscreenWhenMinimised") + drawer + " to true");
    ShownPlace shown;
    ASSERT_TRUE(PXTestWaitFor([&] {
        return PlaceOfShown(x, pid_, "Tabbed", &shown) && shown.x + shown.width <= 0;
    })) << "the drawer did not go off the screen";
    ASSERT_EQ(Ask(std::string("get Minimised") + drawer), "true");

    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, 0, tab.y + tab.height / 2, 0);
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_TRUE(PXTestWaitFor([&] {
        return Ask(std::string("get Minimised") + drawer) == "false";
    })) << "the pointer at the edge in front of the tabs did not open the drawer";
    EXPECT_EQ(Ask(std::string("get CurrentLayer") + drawer), "2")
        << "the drawer did not open on the tab in front of the pointer";
}

// A link dragged from a browser, offered as browsers offer it (their own
// targets, which carry the page's title, beside the plain address list and
// text), becomes an item named after the title.
TEST_F(ScriptingE2E, ALinkDroppedFromABrowserIsNamedAfterItsTitle) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    const std::string url = "https://example.org/docs/start", title = "Example Docs";
    std::u16string wide;
    for (char c : url + "\n" + title)
        wide.push_back(char16_t(c));
    const std::string offers[] = {
        std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)),
        url + "\n" + title, url + "\r\n", url};
    const fs::path offer = home_.Data() / "offer", report = home_.Data() / "drag.out";
    fs::create_directories(offer);
    for (size_t i = 0; i < std::size(offers); ++i)
        std::ofstream(offer / std::to_string(i), std::ios::binary) << offers[i];
    const char* const kSource = "link source";
    const pid_t source = PXSpawnQuietly(
        {PXTestExecutable()},
        {std::string(PXHelperWindowVariable()) + "=" + kSource,
         "PX_HELPER_DRAG_TARGETS=text/x-moz-url,_NETSCAPE_URL,text/uri-list,UTF8_STRING",
         "PX_HELPER_DRAG_DATA=" + offer.string(), "PX_HELPER_DRAG_OUT=" + report.string()});
    ASSERT_GT(source, 0);
    ShownPlace from;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, source, kSource, &from); }))
        << "the drag source did not appear";

    Ask("make new dock with properties {name: \"Links\", HorizontalSlots: 3, VerticalSlots: 1}");
    const int left = from.x < DisplayWidth(x.display, DefaultScreen(x.display)) / 2 ? 800 : 100;
    Ask("set Position of dock \"Links\" to [" + std::to_string(left) + ", 400]");
    ShownPlace to;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, pid_, "Links", &to) && to.x == left; }))
        << "the dock did not move clear of the source";
    EXPECT_TRUE(PXTestDragBetween(x.display, PXTestFindShownWindow(source, kSource),
                                  PXTestFindShownWindow(pid_, "Links"), report));

    const std::string filled = " of items of layer 1 of dock \"Links\" whose IsEmpty is false";
    std::string names;
    EXPECT_TRUE(PXTestWaitFor([&] {
        names = Trimmed(Try("get name" + filled).out);
        return names != "[]" && !names.empty();
    })) << "nothing was dropped";
    EXPECT_EQ(names, "[\"" + title + "\"]");
    EXPECT_EQ(Ask("get URL" + filled), "[\"" + url + "\"]");
    kill(source, SIGTERM);
    waitpid(source, nullptr, 0);
}

// A point as the program answers it: its vertical, then its horizontal
// coordinate, each two bytes in the machine's order.
std::string PointAnswer(SInt16 v, SInt16 h) {
    std::string out = "QDpt($";
    char hex[3];
    for (SInt16 c : {v, h})
        for (size_t i = 0; i < sizeof c; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", reinterpret_cast<const UInt8*>(&c)[i]);
            out += hex;
        }
    return out + ")";
}

// A dock without a title bar keeps its place from the corner it stands
// nearest: moved near the bottom-right corner, it is anchored there with
// its distances from that corner.
TEST_F(ScriptingE2E, ADockWithoutATitleBarIsAnchoredAtTheCornerItStandsNearest) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    Ask("make new dock with properties {name: \"Bare\", HorizontalSlots: 4, VerticalSlots: 1}");
    Ask("set Titlebar of dock \"Bare\" to false");
    ShownPlace shown;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, pid_, "Bare", &shown); }));
    const int right = 44, bottom = 51;
    const int left = DisplayWidth(x.display, DefaultScreen(x.display)) - shown.width - right;
    const int top = DisplayHeight(x.display, DefaultScreen(x.display)) - shown.height - bottom;
    Ask("set Position of dock \"Bare\" to [" + std::to_string(left) + ", " + std::to_string(top) +
        "]");
    ASSERT_TRUE(PXTestWaitFor([&] {
        return PlaceOfShown(x, pid_, "Bare", &shown) && shown.x == left && shown.y == top;
    })) << "the dock stands at "
        << shown.x << "," << shown.y;
    EXPECT_EQ(Ask("get OffsetType of dock \"Bare\""), "BottomRight");
    EXPECT_EQ(Ask("get Offset of dock \"Bare\""), PointAnswer(-bottom, -right));
}

namespace {

// The screen rectangle of the program's window of that name, as the
// accessibility bus tells it; false while there is none.
bool WindowOnScreen(pid_t pid, const std::string& window, AtspiRect* box) {
    AtspiAccessible* frame = FindWindow(pid, window.c_str());
    const bool found = ExtentsOnScreen(frame, box);
    if (frame)
        g_object_unref(frame);
    return found;
}

} // namespace

namespace {

unsigned long ScriptingE2E::ShowOneItemDock(const std::string& extraProperties, AtspiRect* item) {
    Ask("make new dock with properties {name: \"Work\", HorizontalSlots: 2, VerticalSlots: 1" +
        extraProperties + "}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("alpha.txt") +
        "\"");
    if (atspi_init() < 0 ||
        !PXTestWaitFor([&] { return FindOnScreen(pid_, "Work", "alpha.txt", item); }))
        return 0;
    return PXTestFindShownWindow(pid_, "Work");
}

} // namespace

// A new dock opens clear of the docks already open: a second new dock 8
// pixels down and right of the first, and a drawer made from another's
// description (a duplicate) 8 pixels along their screen edge.
TEST_F(ScriptingE2E, NewDocksOpenEightPixelsClearOfTheDocksAlreadyOpen) {
    ASSERT_GE(atspi_init(), 0);
    struct Case {
        std::string name;       // of the first dock, and of the second as it is made
        std::string makeSecond; // the command that makes the second
        int h, v;               // how far the second's window lies from the first's
    } cases[] = {
        {"Plain", "make new dock with properties {name: \"Plain\", HorizontalSlots: 2}", 8, 8},
        {"Edge",
         "raw core clon {----: obj {want: type(cDCK), from: null, form: enum(name), seld: "
         "\"Edge\"}}",
         8, 0},
    };
    Ask("make new dock with properties {name: \"Plain\", HorizontalSlots: 2}");
    Ask("make new dock with properties {name: \"Edge\", HorizontalSlots: 2, IsDrawer: true}");
    Ask("set DrawerMode of dock \"Edge\" to enum(Botm)");
    Ask("set DrawerPosition of dock \"Edge\" to 100");
    for (const Case& c : cases) {
        Ask(c.makeSecond);
        const std::string both = Ask("get every dock whose name is \"" + c.name + "\"");
        const size_t last = both.rfind(", ");
        ASSERT_NE(last, std::string::npos) << both;
        const std::string made = both.substr(last + 2, both.size() - last - 3);
        Ask("set name of " + made + " to \"" + c.name + " two\"");
        // The window manager moves the windows in its own time.
        AtspiRect first{}, second{};
        EXPECT_TRUE(PXTestWaitFor([&] {
            return WindowOnScreen(pid_, c.name, &first) &&
                   WindowOnScreen(pid_, c.name + " two", &second) && second.x - first.x == c.h &&
                   second.y - first.y == c.v;
        })) << c.name
            << ": the second lies " << second.x - first.x << ", " << second.y - first.y
            << " from the first";
    }
}

// Export as Folder, by its key in the dock's window, asks where the folder
// goes and writes the dock's items into it.
TEST_F(ScriptingE2E, ExportAsFolderWritesTheDocksItemsIntoTheFolderNamed) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    AtspiRect box{};
    const unsigned long dock = ShowOneItemDock("", &box);
    ASSERT_NE(dock, 0u);
    ClickAt(box.x + box.width / 2, box.y + box.height / 2);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(dock); }))
        << "the click gave the dock's window the keys";
    ASSERT_TRUE(PXTestTypeKeys("ctrl+alt+e"));
    const std::string dialog = "Save the items of “Work” in a folder named:";
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, dialog); }))
        << "no dialog asks where the folder goes";
    const fs::path folder = files_ / "Exported";
    ASSERT_TRUE(SetFieldText(pid_, dialog, folder.string()));
    ASSERT_TRUE(PressButton(pid_, dialog, "Save"));
    EXPECT_TRUE(PXTestWaitFor([&] {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        return !error && entries != fs::directory_iterator() &&
               entries->path().filename().string().rfind("alpha.txt", 0) == 0 &&
               ++entries == fs::directory_iterator();
    })) << "the folder holds the dock's one item";
}

namespace {

// The pixels of a window of the program as the display shows them; empty
// when the window cannot be read.
std::vector<char> WindowPixels(unsigned long xid) {
    PXClientWindows x;
    XWindowAttributes attributes{};
    if (!x.display || !XGetWindowAttributes(x.display, xid, &attributes))
        return {};
    XImage* image = XGetImage(x.display, xid, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return pixels;
}

} // namespace

// Choosing a dock's layer transition shows it: a dock of one layer runs it
// from its picture to itself, so the window's pixels move while it runs and
// are as before when it ends.
TEST_F(ScriptingE2E, AOneLayerDockShowsItsTransitionWhenOneIsChosen) {
    AtspiRect box{};
    const unsigned long dock = ShowOneItemDock(", TransitionSpeed: 0", &box);
    ASSERT_NE(dock, 0u);
    std::vector<char> still;
    ASSERT_TRUE(PXTestWaitFor([&] {
        std::vector<char> now = WindowPixels(dock);
        const bool settled = !now.empty() && now == still;
        still = now;
        return settled;
    })) << "the dock's picture settles";
    Ask("set LayerTransition of dock \"Work\" to enum(THPs)");
    EXPECT_TRUE(PXTestWaitFor([&] { return WindowPixels(dock) != still; }))
        << "the transition moved the dock's picture";
    EXPECT_TRUE(PXTestWaitFor([&] { return WindowPixels(dock) == still; }))
        << "the picture is as before once the transition ends";
    EXPECT_EQ(Ask("get CurrentLayer of dock \"Work\""), "1");
}

namespace {

bool Showing(AtspiAccessible* a) {
    AtspiStateSet* states = atspi_accessible_get_state_set(a);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

// Performs the click of the entry of the program's shown pop-up menus, as a
// screen reader's user does; false while no shown menu offers it.
bool ChooseShownMenuEntry(pid_t pid, const std::string& entry) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return false;
    atspi_accessible_clear_cache(app);
    AtspiAccessible* item = FindBelow(app, 6, [&](AtspiAccessible* a) {
        const AtspiRole role = atspi_accessible_get_role(a, nullptr);
        return (role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_MENU) && Showing(a) &&
               Owned(atspi_accessible_get_name(a, nullptr)) == entry;
    });
    AtspiAction* action = item ? atspi_accessible_get_action_iface(item) : nullptr;
    const bool chosen = action && atspi_action_do_action(action, 0, nullptr);
    for (void* held :
         {static_cast<void*>(action), static_cast<void*>(item), static_cast<void*>(app)})
        if (held)
            g_object_unref(held);
    return chosen;
}

// Whether any pop-up menu of the program is shown.
bool MenuShown(pid_t pid) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return false;
    atspi_accessible_clear_cache(app);
    // The titles of the menu strip, shown while the program is in front, are
    // menus too: only a menu that popped up counts.
    AtspiAccessible* menu = FindBelow(app, 6, [](AtspiAccessible* a) {
        if (atspi_accessible_get_role(a, nullptr) != ATSPI_ROLE_MENU || !Showing(a))
            return false;
        AtspiAccessible* parent = atspi_accessible_get_parent(a, nullptr);
        const bool inStrip =
            parent && atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_MENU_BAR;
        if (parent)
            g_object_unref(parent);
        return !inStrip;
    });
    for (void* held : {static_cast<void*>(menu), static_cast<void*>(app)})
        if (held)
            g_object_unref(held);
    return menu != nullptr;
}

constexpr unsigned kRightButton = 3;

// Whether no program holds the pointer (a menu that tracks it does).
bool PointerFree() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    const bool free = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (free)
        XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return free;
}

} // namespace

// A right click on an item of a dock that always floats, while another
// program is in front, selects the item for the menu it opens: the commands
// of that menu act on the selection.
TEST_F(ScriptingE2E, ARightClickOnAFloatingDocksItemBehindAnotherProgramSelectsItForItsMenu) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    Ask("make new dock with properties {name: \"Floats\", HorizontalSlots: 3, VerticalSlots: 1}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"Floats\" to file \"" + File("alpha.txt") +
        "\"");
    Ask("set FloatDockWindow of dock \"Floats\" to true");
    Ask("set DockFloatingMode of dock \"Floats\" to AlwaysFloat");
    ASSERT_GE(atspi_init(), 0);
    AtspiRect item{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Floats", "alpha.txt", &item); }));
    PXTestHelperWindow other("Another program");
    ASSERT_GT(other.pid, 0);
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    ASSERT_TRUE(PXTestWaitFor([&] {
        const unsigned long window = x.Of(other.pid);
        return window && x.Active(window);
    })) << "the other program is not in front";
    ASSERT_EQ(Ask("get selection"), "[]");
    ClickAt(item.x + item.width / 2, item.y + item.height / 2, kRightButton);
    ASSERT_TRUE(PXTestWaitFor([&] { return MenuShown(pid_); })) << "no menu";
    const std::string selected = Ask("get selection");
    ASSERT_TRUE(PXTestTypeKeys("Escape"));
    EXPECT_TRUE(PXTestWaitFor([&] { return !MenuShown(pid_) && PointerFree(); }));
    EXPECT_NE(selected.find("item id"), std::string::npos)
        << "the menu opened with the selection " << selected;
    // Once the menu has closed, the program is behind the other one, and an
    // item of a dock in the back is deselected.
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask("get selection") == "[]"; }));
}

// A user sorts and deletes items, cleans up and rotates a dock, makes a new
// dock and saves, with the mouse, the dock menu and the keys, and brings the
// first dock forward again with a click, while a client records: each action
// is printed as its command, and the printed commands do it again, also in a
// fresh program, which saves the same dock file.
TEST_F(ScriptingE2E, EachActionOfARecordedSessionIsPrintedAsTheCommandThatRepeatsIt) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    const std::vector<std::string> setup = {
        // Its tabs are shown from the start, so a layer made later leaves
        // the slots where they are.
        "make new dock with properties {name: \"Work\", HorizontalSlots: 4, VerticalSlots: 1, "
        "LayerTabs: true}",
        "set SlotLocation of item 1 of layer 1 of dock \"Work\" to file \"" + File("gamma.txt") +
            "\"",
        "set SlotLocation of item 2 of layer 1 of dock \"Work\" to file \"" + File("beta.txt") +
            "\"",
        "set SlotLocation of item 3 of layer 1 of dock \"Work\" to file \"" + File("alpha.txt") +
            "\"",
    };
    // The recording is replayed into a fresh program below, where it must
    // name the same items: no automatic dock gives ids to slots of its own
    // as other programs come and go.
    const std::string quietStart =
        std::string(kFirstRunDone) + "<key>ProcessDockVisible</key><false/>";
    ASSERT_EQ(StopWith(pid_, SIGTERM), 0);
    home_.WritePrefs(quietStart);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    for (const std::string& command : setup)
        Ask(command);
    ASSERT_GE(atspi_init(), 0);
    AtspiRect gammaBox{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Work", "gamma.txt", &gammaBox); }));
    const unsigned long dock = PXTestFindShownWindow(pid_, "Work");
    ASSERT_NE(dock, 0u);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_, "100")) << "the recorder says it records";
    // The empty slot right of the last item, where the dock menu opens: at
    // its middle, clear of the menu strip, which comes over the dock's top
    // edge while a window of the program is in front.
    const int emptyX = gammaBox.x + gammaBox.width * 7 / 2,
              emptyY = gammaBox.y + gammaBox.height / 2;
    const auto fromDockMenu = [&](std::vector<std::string> path, const std::string& recorded) {
        ClickAt(emptyX, emptyY, kRightButton);
        for (const std::string& entry : path)
            ASSERT_TRUE(PXTestWaitFor([&] { return ChooseShownMenuEntry(pid_, entry); })) << entry;
        ASSERT_TRUE(recorder.WaitForLine(recorded)) << recorder.printed;
        ASSERT_TRUE(PXTestWaitFor([&] { return !MenuShown(pid_) && PointerFree(); }))
            << "the menu closes and lets go of the pointer";
    };

    fromDockMenu({"Arrange", "By Name"}, "clean up layer");
    // Sorted by name: alpha.txt, beta.txt, gamma.txt.
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Work", "gamma.txt", &gammaBox); }));
    ClickAt(gammaBox.x + gammaBox.width / 2, gammaBox.y + gammaBox.height / 2);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(dock); }));
    ASSERT_TRUE(PXTestTypeKeys("BackSpace"));
    ASSERT_TRUE(recorder.WaitForLine("delete selection")) << recorder.printed;
    fromDockMenu({"Grid", "New Layer"}, "make new layer");
    ASSERT_EQ(Ask("get CurrentLayer of dock \"Work\""), "2") << "the new layer is shown";
    // The new layer's options window opens with it, in front; Return closes it.
    ASSERT_TRUE(recorder.WaitForLine("open ")) << recorder.printed;
    ASSERT_TRUE(PXTestTypeKeys("Return"));
    ASSERT_TRUE(recorder.WaitForLine("close ")) << recorder.printed;
    fromDockMenu({"Grid", "Delete Layer"}, "delete layer");
    ASSERT_EQ(Ask("count layers of dock \"Work\""), "1");
    fromDockMenu({"Clean Up"}, "clean up layer");
    ASSERT_TRUE(PXTestTypeKeys("ctrl+shift+t"));
    ASSERT_TRUE(recorder.WaitForLine("rotate dock")) << recorder.printed;
    ASSERT_TRUE(PXTestTypeKeys("ctrl+n"));
    ASSERT_TRUE(recorder.WaitForLine("make new dock")) << recorder.printed;
    ASSERT_TRUE(PXTestTypeKeys("ctrl+alt+s"));
    ASSERT_TRUE(recorder.WaitForLine("save")) << recorder.printed;
    const fs::path docks = home_.Config() / "pelorix" / "Docks";
    EXPECT_TRUE(fs::exists(docks / "Work.px5d"));
    const std::string savedSession = recorder.printed;
    const std::string savedWork = PXTestReadFile((docks / "Work.px5d").string());
    // A click on the Work dock brings it in front of the new dock: printed
    // as the command that selects it.
    const std::string work = Ask("get dock \"Work\"");
    Ask("set Position of dock \"Dock\" to QDpt($2c012c01)"); // out of Work's way, unrecorded
    AtspiRect alphaBox{};
    ASSERT_TRUE(PXTestWaitFor([&] { return FindOnScreen(pid_, "Work", "alpha.txt", &alphaBox); }));
    ClickAt(alphaBox.x + alphaBox.width / 2, alphaBox.y + alphaBox.height / 2);
    ASSERT_TRUE(recorder.WaitForLine("select " + work)) << recorder.printed;
    // The printed commands do it again: the rotation turns the dock back.
    const std::string columns = Ask("get HorizontalSlots of " + work);
    const std::string rows = Ask("get VerticalSlots of " + work);
    ASSERT_EQ(columns, "1") << "the user's rotation made the row a column";
    std::istringstream lines(recorder.printed);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("rotate ", 0) == 0 || line.rfind("clean up ", 0) == 0)
            Ask(line);
    EXPECT_EQ(Ask("get HorizontalSlots of " + work), rows);
    EXPECT_EQ(Ask("get VerticalSlots of " + work), columns);
    EXPECT_EQ(Ask("get name of item 1 of layer 1 of " + work), "\"alpha.txt\"");
    EXPECT_EQ(Ask("get name of item 2 of layer 1 of " + work), "\"beta.txt\"");

    // The whole recording up to the save, replayed into a fresh program after
    // the same set-up, saves the same dock file: the ids of docks, layers
    // and items come from counters that start again with each run, so the
    // recorded ids name the same objects there.
    ASSERT_EQ(StopWith(pid_, SIGTERM), 0);
    fs::remove_all(docks);
    home_.WritePrefs(quietStart);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    for (const std::string& command : setup)
        Ask(command);
    std::istringstream session(savedSession);
    for (std::string line; std::getline(session, line);)
        Ask(line);
    ASSERT_TRUE(fs::exists(docks / "Work.px5d"));
    EXPECT_EQ(PXTestReadFile((docks / "Work.px5d").string()), savedWork);
}

namespace {

// Whether a window no window manager placed (the insertion marker) covers
// the point and is at least as wide as the dock it marks.
bool MarkerShownAt(Display* display, int x, int y, int widest) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        found = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.width >= widest && x >= a.x && x < a.x + a.width &&
                y >= a.y && y < a.y + a.height;
    }
    XFree(children);
    return found;
}

// The first command a recorder printed: a drop also records the selection
// it leaves, which may follow before the recorder stops.
std::string FirstLine(const std::string& printed) {
    return printed.substr(0, printed.find('\n'));
}

// Whether some program offers a drag (owns the drag selection).
bool DragUnderWay() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, "XdndSelection", False));
    XCloseDisplay(display);
    return owned;
}

// A drag with the first button as a person makes it: pressed at one point
// (with the modifier key held from the press, when asked), moved there in
// steps, kept moving a pixel either way at the goal, once the drag is under
// way, until ready, then let go. With a key to change the drop, the key is pressed once the drag is
// ready; keys are held until done says the drop was taken, as the dock
// reads them when the drop arrives.
testing::AssertionResult DragWithPointer(int x0, int y0, int x1, int y1,
                                         const std::function<bool()>& ready,
                                         const std::function<bool()>& done,
                                         const char* heldFromPress = nullptr,
                                         const char* pressedOnTheWay = nullptr) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return testing::AssertionFailure() << "no display";
    auto code = [&](const char* key) { return XKeysymToKeycode(display, XStringToKeysym(key)); };
    constexpr int kSteps = 20;
    // The source tells a new place only once the last one was answered: a
    // few moves at the goal make sure the dock has heard of it.
    constexpr int kGoalMoves = 8;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    if (heldFromPress)
        XTestFakeKeyEvent(display, code(heldFromPress), True, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    int step = 0, atGoal = 0;
    bool pressed = false;
    const bool readied = PXTestWaitFor([&] {
        if (step < kSteps) {
            ++step;
            XTestFakeMotionEvent(display, -1, x0 + (x1 - x0) * step / kSteps,
                                 y0 + (y1 - y0) * step / kSteps, 0);
        } else {
            // Moves made before the dock has started its drag never reach a
            // drop target: only those made with the drag under way count.
            const bool counts = DragUnderWay();
            XTestFakeMotionEvent(display, -1, x1 + (atGoal % 2 ? 1 : 0), y1, 0);
            atGoal += counts ? 1 : 0;
        }
        XSync(display, False);
        if (atGoal < kGoalMoves || !ready())
            return false;
        if (pressedOnTheWay && !pressed) {
            XTestFakeKeyEvent(display, code(pressedOnTheWay), True, 0);
            pressed = true;
            atGoal = 0; // the drag hears of the key with the next moves
            return false;
        }
        return true;
    });
    XTestFakeMotionEvent(display, -1, x1, y1, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    const bool taken = readied && PXTestWaitFor(done);
    for (const char* key : {pressedOnTheWay, heldFromPress})
        if (key)
            XTestFakeKeyEvent(display, code(key), False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    if (!readied)
        return testing::AssertionFailure() << "the drag never got ready over its goal";
    if (!taken)
        return testing::AssertionFailure() << "the drop did nothing";
    return testing::AssertionSuccess();
}

} // namespace

// Items moved and copied by dragging them within a dock are printed by a
// recording client as the commands that repeat them: with the dock put
// back as it was, each command leaves the dock saved as the drag left it.
TEST_F(ScriptingE2E, ADraggedItemsMoveAndCopyArePrintedAsCommandsThatRepeatThem) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    ASSERT_GE(atspi_init(), 0);
    const std::string dock = " of layer 1 of dock \"Carried\"";
    Ask("make new dock with properties {name: \"Carried\", HorizontalSlots: 3, VerticalSlots: 1}");
    Ask("set Position of dock \"Carried\" to [200, 300]");
    Ask("set SlotLocation of item 1" + dock + " to file \"" + File("alpha.txt") + "\"");
    Ask("set SlotLocation of item 3" + dock + " to file \"" + File("beta.txt") + "\"");
    AtspiRect first{}, last{};
    ASSERT_TRUE(PXTestWaitFor([&] {
        return FindOnScreen(pid_, "Carried", "alpha.txt", &first) &&
               FindOnScreen(pid_, "Carried", "beta.txt", &last) && last.x > first.x;
    })) << "the items are on screen";
    Ask("delete item 3" + dock);
    ShownPlace shown;
    ASSERT_TRUE(PlaceOfShown(x, pid_, "Carried", &shown));
    auto saved = [&](const std::string& name) {
        const fs::path file = home_.Data() / (name + ".dock");
        Ask("save dock \"Carried\" in file \"" + file.string() + "\"");
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    struct Case {
        const char* what;
        const char* key;      // pressed during the drag
        const char* expected; // the printed command's verb
        const char* putBack;  // the command that puts the dock back as it was
    };
    const Case cases[] = {
        {"a move", nullptr, "move ", "move item 3 of layer 1 of dock \"Carried\" to item 1"},
        {"a copy", "Alt_L", "duplicate ", "delete item 3 of layer 1 of dock \"Carried\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected already, the item's press records nothing of its own.
        Ask("set selection to [item 1" + dock + "]");
        const std::string before = saved("before");
        Recorder recorder;
        ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
        EXPECT_TRUE(DragWithPointer(
            first.x + first.width / 2, first.y + first.height / 2, last.x + last.width / 2,
            last.y + last.height / 2,
            [&] { return MarkerShownAt(x.display, last.x + last.width / 2, last.y, shown.width); },
            [&] { return Ask("get IsEmpty of item 3" + dock) == "false"; }, nullptr, c.key));
        const std::string line = FirstLine(recorder.Line());
        ASSERT_EQ(line.rfind(c.expected, 0), 0u) << line;
        const std::string after = saved("after");
        ASSERT_NE(after, before) << "the drag changed nothing";
        std::string putBack = c.putBack;
        if (putBack.rfind("move ", 0) == 0)
            putBack += dock;
        Ask(putBack);
        ASSERT_EQ(saved("put-back"), before) << "the dock is as it was before the drag";
        Ask(line);
        EXPECT_EQ(saved("replayed"), after) << "the printed command did what the drag did";
        Ask(putBack);
    }
}

// A layer moved by dragging its tab (Option held at the press, as the
// dock asks; no window manager takes the Option press for itself here) is
// printed as the command that moves it, and that command repeats it.
TEST_F(ScriptingE2E, ALayerMovedByItsTabIsPrintedAsTheCommandThatRepeatsIt) {
    Ask("make new dock with properties {name: \"Tabs\", HorizontalSlots: 2, VerticalSlots: 1, "
        "LayerTabs: true}");
    Ask("set name of layer 1 of dock \"Tabs\" to \"First\"");
    Ask("make new layer at dock \"Tabs\" with properties {name: \"Second\"}");
    Ask("make new layer at dock \"Tabs\" with properties {name: \"Third\"}");
    // The press shows the layer it is on: shown already, nothing but the
    // move is recorded.
    Ask("set CurrentLayer of dock \"Tabs\" to 3");
    ASSERT_GE(atspi_init(), 0);
    AtspiRect from{}, to{};
    ASSERT_TRUE(PXTestWaitFor([&] {
        return FindOnScreen(pid_, "Tabs", "Third", &from) &&
               FindOnScreen(pid_, "Tabs", "First", &to);
    })) << "the tabs are on screen";
    const std::string names = "get name of layers of dock \"Tabs\"";
    const std::string before = Ask(names);
    ASSERT_EQ(before, "[\"First\", \"Second\", \"Third\"]");
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket_)) << "the recorder says it records";
    std::string after;
    // The drop goes where the drag last was: a few moves at the goal do.
    EXPECT_TRUE(DragWithPointer(
        from.x + from.width / 2, from.y + from.height / 2, to.x + 2, to.y + to.height / 2,
        [&] { return DragUnderWay(); }, [&] { return (after = Ask(names)) != before; }, "Alt_L"));
    const std::string line = FirstLine(recorder.Line());
    ASSERT_EQ(line.rfind("move layer ", 0), 0u) << line;
    EXPECT_NE(after.find("\"Third\"]"), after.size() - 8) << "the third layer moved: " << after;
    Ask("move layer \"Third\" of dock \"Tabs\" to layer 3 of dock \"Tabs\"");
    ASSERT_EQ(Ask(names), before) << "the layers are back in their order";
    Ask(line);
    EXPECT_EQ(Ask(names), after) << "the printed command moved the layer again: " << line;
}

namespace {

// The window of the root that holds the window (its frame under a window
// manager), and its place in the stacking order from the bottom; -1 when
// it is not there.
int StackingPlace(Display* display, ::Window window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (window && XQueryTree(display, window, &root, &parent, &children, &count)) {
        XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int place = -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == window)
            place = int(i);
    XFree(children);
    return place;
}

// A helper program in front, offering an address to drag, and its window.
struct DragSource {
    pid_t pid = 0;
    unsigned long window = 0;
    fs::path report;

    bool Start(const fs::path& folder, PXClientWindows& x, ShownPlace* place) {
        const fs::path offer = folder / "offer";
        fs::create_directories(offer);
        std::ofstream(offer / "0") << "https://example.org/dragged\r\n";
        report = folder / "drag.out";
        const char* const kTitle = "address source";
        pid = PXSpawnQuietly({PXTestExecutable()},
                             {std::string(PXHelperWindowVariable()) + "=" + kTitle,
                              "PX_HELPER_DRAG_TARGETS=text/uri-list",
                              "PX_HELPER_DRAG_DATA=" + offer.string(),
                              "PX_HELPER_DRAG_OUT=" + report.string()});
        return pid > 0 && PXTestWaitFor([&] {
                   return PlaceOfShown(x, pid, kTitle, place) &&
                          (window = PXTestFindShownWindow(pid, kTitle));
               });
    }
    // Moves the source's window; the window manager puts its frame there,
    // so the window itself stands within the frame's border of the place.
    bool MoveTo(PXClientWindows& x, int left, int top, ShownPlace* place) {
        constexpr int kFrameBorder = 40;
        XMoveWindow(x.display, window, left, top);
        XSync(x.display, False);
        return PXTestWaitFor([&] {
            return PlaceOfShown(x, pid, "address source", place) &&
                   std::abs(place->x - left) < kFrameBorder &&
                   std::abs(place->y - top) < kFrameBorder;
        });
    }
    bool Accepted() const {
        std::ifstream in(report);
        return std::string((std::istreambuf_iterator<char>(in)), {}) == "accepted";
    }
    ~DragSource() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

// A minimised dock that a drag rests on opens for the drop, and closes
// again once the drag is over.
TEST_F(ScriptingE2E, ADockOpenedByADragClosesAgainAfterIt) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    Ask("make new dock with properties {name: \"Opens\", HorizontalSlots: 3, VerticalSlots: 1}");
    ShownPlace open;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, pid_, "Opens", &open); }));
    DragSource source;
    ShownPlace from;
    ASSERT_TRUE(source.Start(home_.Data(), x, &from)) << "the drag source did not appear";
    ASSERT_TRUE(source.MoveTo(x, open.x, open.y + open.height + 100, &from))
        << "the source did not move clear of the dock";
    const std::string minimised = "get Minimised of dock \"Opens\"";
    Ask("set Minimised of dock \"Opens\" to true");
    ShownPlace closed;
    ASSERT_TRUE(PXTestWaitFor([&] {
        return Ask(minimised) == "true" && PlaceOfShown(x, pid_, "Opens", &closed) &&
               closed.height < open.height;
    })) << "the dock did not close";
    EXPECT_TRUE(DragWithPointer(
        from.x + from.width / 2, from.y + from.height / 2, closed.x + closed.width / 2,
        closed.y + closed.height / 2, [&] { return Ask(minimised) == "false"; },
        [&] { return source.Accepted(); }))
        << "the drag did not open the dock";
    EXPECT_TRUE(PXTestWaitFor([&] { return Ask(minimised) == "true"; }))
        << "the dock stayed open after the drag";
}

// A dock that floats only while something is dragged into it comes above
// the application in front while a drag rests on it, and goes back behind
// that application once the drag is over.
TEST_F(ScriptingE2E, ADockFloatingForDragsIsRaisedAboveTheFrontApplicationOnlyDuringTheDrag) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    Ask("make new dock with properties {name: \"Floats\", HorizontalSlots: 4, VerticalSlots: 1}");
    Ask("set FloatDockWindow of dock \"Floats\" to true");
    ShownPlace dock;
    ASSERT_TRUE(PXTestWaitFor([&] { return PlaceOfShown(x, pid_, "Floats", &dock); }));
    DragSource source;
    ShownPlace from;
    ASSERT_TRUE(source.Start(home_.Data(), x, &from)) << "the drag source did not appear";
    // The source covers the dock's left end; the rest of the dock is free.
    ASSERT_TRUE(source.MoveTo(x, dock.x + 30 - from.width,
                              dock.y + dock.height / 2 - from.height / 2, &from))
        << "the source did not move over the dock";
    const unsigned long dockWindow = PXTestFindShownWindow(pid_, "Floats");
    auto dockAbove = [&] {
        return StackingPlace(x.display, dockWindow) > StackingPlace(x.display, source.window);
    };
    // A click in the source brings it to the front, over the dock.
    ClickAt(from.x + 10, from.y + from.height / 2);
    ASSERT_TRUE(PXTestWaitFor([&] { return !dockAbove(); })) << "the source is not in front";
    EXPECT_TRUE(DragWithPointer(from.x + from.width / 2, from.y + from.height / 2,
                                dock.x + dock.width - 20, dock.y + dock.height / 2, dockAbove,
                                [&] { return source.Accepted(); }))
        << "the dock was not raised above the source during the drag";
    EXPECT_TRUE(PXTestWaitFor([&] { return !dockAbove(); }))
        << "the dock stayed above the front application after the drag";
}

// A script opening an item that cannot open, here a launcher from outside
// the application folders that the user may not run, is answered at once
// with the reason, not held until someone closes an alert.
TEST_F(ScriptingE2E, AScriptOpeningALauncherThatMayNotRunIsAnsweredWithTheRefusal) {
    const fs::path entry = files_ / "outside.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Outside\nExec=true\n";
    Ask("make new dock with properties {name: \"L\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("set SlotLocation of item 1 of layer 1 of dock \"L\" to file \"" + entry.string() + "\"");
    Ask("set selection to [item 1 of layer 1 of dock \"L\"]");
    const Outcome o = Try("open selection");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("-10840"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("-1712"), std::string::npos) << o.err;
}

namespace {

// How deep the controls of a settings window's panels stand below it.
constexpr int kPanelDepth = 16;

// The roles of the named accessibles of the program's window (the first of
// each name), in one walk down to kPanelDepth levels.
std::map<std::string, AtspiRole> RolesIn(pid_t pid, const std::string& window) {
    std::map<std::string, AtspiRole> roles;
    AtspiAccessible* frame = FindWindow(pid, window.c_str());
    if (!frame)
        return roles;
    atspi_accessible_clear_cache(frame);
    // The walk's match never matches: it only looks at every accessible.
    FindBelow(frame, kPanelDepth, [&](AtspiAccessible* a) {
        roles.emplace(Owned(atspi_accessible_get_name(a, nullptr)),
                      atspi_accessible_get_role(a, nullptr));
        return false;
    });
    g_object_unref(frame);
    return roles;
}

} // namespace

// A script opens a dock's options window; a screen reader finds the general
// page's controls, turns to the advanced page, reads its controls and ticks
// one of them, and the dock takes the change.
TEST_F(ScriptingE2E, ADocksOptionsWindowIsReadAndChangedAsAScreenReaderDoes) {
    Ask("make new dock with properties {name: \"Opts\", HorizontalSlots: 2, VerticalSlots: 1}");
    Ask("open OptionsWindow of dock \"Opts\"");
    ASSERT_GE(atspi_init(), 0);
    const std::string title = "\u201COpts\u201D Options";
    ASSERT_TRUE(PXTestWaitFor([&] { return ShowsWindow(pid_, title); }));
    const struct {
        const char* name;
        AtspiRole role;
    } general[] = {{"General", ATSPI_ROLE_TOGGLE_BUTTON},
                   {"Dock name", ATSPI_ROLE_TEXT},
                   {"Float above other windows", ATSPI_ROLE_CHECK_BOX},
                   {"Always", ATSPI_ROLE_RADIO_BUTTON},
                   {"When dragging into the dock", ATSPI_ROLE_RADIO_BUTTON},
                   {"Show a title bar", ATSPI_ROLE_CHECK_BOX},
                   {"At the top", ATSPI_ROLE_RADIO_BUTTON},
                   {"At the left", ATSPI_ROLE_RADIO_BUTTON},
                   {"Show layer tabs", ATSPI_ROLE_CHECK_BOX},
                   {"Bottom", ATSPI_ROLE_RADIO_BUTTON},
                   {"Alignment", ATSPI_ROLE_SLIDER},
                   {"Show the current item\u2019s name", ATSPI_ROLE_CHECK_BOX},
                   {"Below", ATSPI_ROLE_RADIO_BUTTON},
                   {"Above", ATSPI_ROLE_RADIO_BUTTON},
                   {"Show item names", ATSPI_ROLE_CHECK_BOX},
                   {"Icon size", ATSPI_ROLE_SLIDER},
                   {"Text size", ATSPI_ROLE_SLIDER},
                   {"Icon border", ATSPI_ROLE_SLIDER},
                   {"Previous Dock", ATSPI_ROLE_PUSH_BUTTON},
                   {"Next Dock", ATSPI_ROLE_PUSH_BUTTON},
                   {"Lock", ATSPI_ROLE_PUSH_BUTTON}},
      advanced[] = {{"Show full paths in item names", ATSPI_ROLE_CHECK_BOX},
                    {"Show the name in the title bar", ATSPI_ROLE_CHECK_BOX},
                    {"Items act as buttons", ATSPI_ROLE_CHECK_BOX},
                    {"Open items with a single click", ATSPI_ROLE_CHECK_BOX},
                    {"Click anywhere in a slot", ATSPI_ROLE_CHECK_BOX},
                    {"Minimise in the background", ATSPI_ROLE_CHECK_BOX},
                    {"Maximise in the foreground", ATSPI_ROLE_CHECK_BOX},
                    {"Draw the dock icon when minimised", ATSPI_ROLE_CHECK_BOX},
                    {"No shadow", ATSPI_ROLE_CHECK_BOX},
                    {"Allow clicks on transparent areas", ATSPI_ROLE_CHECK_BOX},
                    {"Show versions in item names", ATSPI_ROLE_CHECK_BOX},
                    {"Show hot keys in item names", ATSPI_ROLE_CHECK_BOX},
                    {"Show counts in item names", ATSPI_ROLE_CHECK_BOX},
                    {"Lock the dock\u2019s position", ATSPI_ROLE_CHECK_BOX},
                    {"Show versions on item icons", ATSPI_ROLE_CHECK_BOX},
                    {"Show hot keys on item icons", ATSPI_ROLE_CHECK_BOX},
                    {"Show icon previews", ATSPI_ROLE_CHECK_BOX},
                    {"After opening an item", ATSPI_ROLE_COMBO_BOX},
                    {"Layer transition", ATSPI_ROLE_COMBO_BOX},
                    {"Direction", ATSPI_ROLE_COMBO_BOX},
                    {"Quality", ATSPI_ROLE_COMBO_BOX},
                    {"Transition speed", ATSPI_ROLE_SLIDER}};
    const auto readAll = [&](const auto& controls) {
        std::map<std::string, AtspiRole> roles;
        PXTestWaitFor([&] {
            roles = RolesIn(pid_, title);
            return std::all_of(std::begin(controls), std::end(controls),
                               [&](const auto& c) { return roles.count(c.name) != 0; });
        });
        for (const auto& control : controls)
            EXPECT_EQ(roles.count(control.name) ? roles[control.name] : ATSPI_ROLE_INVALID,
                      control.role)
                << control.name;
    };
    readAll(general);
    ASSERT_TRUE(PressButton(pid_, title, "Advanced", kPanelDepth));
    readAll(advanced);
    ASSERT_EQ(Ask("get SlotsAreButtons of dock \"Opts\""), "false");
    ASSERT_TRUE(PressButton(pid_, title, "Items act as buttons", kPanelDepth));
    EXPECT_TRUE(
        PXTestWaitFor([&] { return Ask("get SlotsAreButtons of dock \"Opts\"") == "true"; }));
    EXPECT_EQ(Ask("get Pane of dock \"Opts\""), "7") << "the page shown is kept in the dock";
    // The dock closed by a script takes its options window along.
    Ask("close dock \"Opts\"");
    EXPECT_TRUE(PXTestWaitFor([&] { return !ShowsWindow(pid_, title); }));
}
