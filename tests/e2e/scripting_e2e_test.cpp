// The running program driven only through pxevent, as a user scripts it:
// a dock made, filled, changed, rearranged and saved, the saved file read
// back by another program; scripts' mistakes answered with their error
// numbers; and a recording client printing the user's action as the command
// that repeats it.
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kClient =
    std::string(PX_BUNDLE_DIR).substr(0, std::string(PX_BUNDLE_DIR).rfind('/')) + "/bin/pxevent";

const char* kFirstRunDone = "<key>HaveImportedAppleDock</key><true/>"
                            "<key>AskedAboutVersionChecking</key><true/>";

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
        pid_ = home_.Start();
        ASSERT_TRUE(home_.WaitReady(pid_)) << "the program did not finish loading";
        std::ifstream lock(home_.Lock());
        std::string pidLine;
        std::getline(lock, pidLine);
        std::getline(lock, socket_);
        ASSERT_FALSE(socket_.empty()) << "the lock names the program's event socket";
        // Clients run in the program's session: its runtime folder holds the
        // sockets they listen on when they record.
        setenv("XDG_RUNTIME_DIR", home_.Lock().parent_path().parent_path().c_str(), 1);
        files_ = home_.Data() / "files";
        fs::create_directories(files_);
    }
    void TearDown() override { EXPECT_EQ(StopWith(pid_, SIGTERM), 0); }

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
         -1700},                                                 // an index that is no number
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
    EXPECT_EQ(Ask("get HorizontalSlots of dock \"Work\""), "3") << "the program still answers";
}

namespace {

// A pxevent client recording until it has printed one command.
struct Recorder {
    pid_t pid = 0;
    int out = -1, err = -1;

    bool Start(const std::string& socket) {
        int o[2], e[2];
        if (pipe(o) != 0 || pipe(e) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(o[1], 1);
            dup2(e[1], 2);
            execl(kClient.c_str(), kClient.c_str(), "--socket", socket.c_str(), "--record",
                  "--count", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(o[1]);
        close(e[1]);
        out = o[0];
        err = e[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
        fcntl(err, F_SETFL, O_NONBLOCK);
        std::string said;
        return PXTestWaitFor(
            [&] { return ReadSome(err, &said) && said.find("recording") != std::string::npos; });
    }
    static bool ReadSome(int fd, std::string* s) {
        char buf[1024];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            s->append(buf, size_t(n));
        return true;
    }
    std::string Line() {
        std::string s;
        PXTestWaitFor([&] { return ReadSome(out, &s) && s.find('\n') != std::string::npos; });
        return Trimmed(s);
    }
    ~Recorder() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        if (err >= 0)
            close(err);
    }
};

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
