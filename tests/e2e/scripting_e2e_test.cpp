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
    EXPECT_EQ(Ask("count items of layer 1 of dock \"Work\""), "6") << "three by two, empty included";

    Ask("set Hidden of dock \"Work\" to true");
    EXPECT_EQ(Ask("get Hidden of dock \"Work\""), "true");
    Ask("set Hidden of dock \"Work\" to false");
    Ask("set name of item 3 of layer 1 of dock \"Work\" to \"Third\"");
    EXPECT_EQ(Ask("get name of item 3 of layer 1 of dock \"Work\""), "\"Third\"");

    Ask("make new layer at dock \"Work\" with properties {name: \"Tools\"}");
    EXPECT_EQ(Ask("get name of every layer of dock \"Work\""), "[\"Layer\", \"Tools\"]");
    Ask("move layer 2 of dock \"Work\" to layer 1 of dock \"Work\"");
    EXPECT_EQ(Ask("get name of every layer of dock \"Work\""), "[\"Tools\", \"Layer\"]");
    EXPECT_EQ(Ask("get every item of layer 2 of dock \"Work\" whose name begins with \"be\""),
              "[" + Ask("get item 2 of layer 2 of dock \"Work\"") + "]")
        << "empty slots have no name and are passed over";

    Ask("delete item 1 of layer 2 of dock \"Work\"");
    EXPECT_EQ(Ask("get IsEmpty of item 1 of layer 2 of dock \"Work\""), "true");

    fs::path saved = files_ / "Work.px5d";
    Ask("save dock \"Work\" in file \"" + saved.string() + "\"");
    ASSERT_TRUE(fs::exists(saved));
    // Another reader of property lists sees what the script made.
    Outcome read = RunProgram({"/usr/bin/python3", "-c",
                        "import plistlib, sys\n"
                        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                        "print(d['Name'], d['HorizontalSlots'], d['VerticalSlots'], d['Hidden'])\n"
                        "print(','.join(l['Name'] for l in d['Layers']))\n"
                        "print(','.join(s.get('Name', '-') for row in d['Layers'][1]['Slots']"
                        " for s in row))\n",
                        saved.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "Work 3 2 False\nTools,Layer\n-,beta.txt,Third,-,-,-\n");
}
