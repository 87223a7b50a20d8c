// The helper's rules for badge scripts and relaunching: which scripts it
// trusts, how it runs them, what it takes as a count, which application a
// script belongs to, and how many relaunches a minute it allows.
#include "companions/helper/Helper.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Companions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ScriptFolder : public ::testing::Test {
protected:
    ScriptFolder() {
        root_ = fs::path(getenv("HOME")) / "badge-scripts";
        fs::remove_all(root_);
        fs::create_directories(root_);
        chmod(root_.c_str(), 0755);
    }
    std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        fs::path p = root_ / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        chmod(p.c_str(), mode);
        return p.string();
    }
    fs::path root_;
};

} // namespace

TEST_F(ScriptFolder, OnlyProgramsNobodyElseMayChangeAreTrusted) {
    std::string good = Script("org.example.Mail", "echo 3");
    Script("group-writable", "echo 1", 0775);
    Script("others-writable", "echo 1", 0757);
    Script("not-executable", "echo 1", 0644);
    Script(".hidden", "echo 1");
    fs::create_symlink(good, root_ / "link-to-good");
    fs::create_directory(root_ / "folder");
    EXPECT_EQ(PXTrustedProgramsInFolder(root_.c_str()), std::vector<std::string>{good});

    // A folder others may write into, or a link to a folder, is not read.
    chmod(root_.c_str(), 0777);
    EXPECT_TRUE(PXTrustedProgramsInFolder(root_.c_str()).empty());
    chmod(root_.c_str(), 0755);
    fs::path link = root_.parent_path() / "badge-scripts-link";
    fs::remove(link);
    fs::create_directory_symlink(root_, link);
    EXPECT_TRUE(PXTrustedProgramsInFolder(link.c_str()).empty());
    EXPECT_TRUE(PXTrustedProgramsInFolder((root_ / "missing").c_str()).empty());
}

TEST_F(ScriptFolder, ScriptsRunWithATimeLimitAndBoundedOutput) {
    PXCountRun run;
    ASSERT_EQ(PXRunCountingProgram(Script("count", "echo ' 42 '").c_str(), 5000, 64, &run), noErr);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, " 42 \n");

    ASSERT_EQ(PXRunCountingProgram(Script("fails", "exit 3").c_str(), 5000, 64, &run), noErr);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 3);

    ASSERT_EQ(PXRunCountingProgram(Script("hangs", "exec sleep 30").c_str(), 300, 64, &run), noErr);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.exited);

    // A script that keeps its output open in a child still ends at the limit.
    ASSERT_EQ(PXRunCountingProgram(Script("child", "sleep 30 &\necho 1").c_str(), 300, 64, &run),
              noErr);
    EXPECT_FALSE(run.exited);

    ASSERT_EQ(PXRunCountingProgram(Script("floods", "yes 1").c_str(), 5000, 64, &run), noErr);
    EXPECT_TRUE(run.truncated);
    EXPECT_EQ(run.output.size(), 64u);
    EXPECT_FALSE(run.exited);

    EXPECT_EQ(PXRunCountingProgram((root_ / "missing").c_str(), 300, 64, &run), kLSNoExecutableErr);
}

// A companion is started apart: it gets the extra variables, reads nothing
// of ours, holds none of our descriptors and leaves no zombie once it ends.
TEST_F(ScriptFolder, AProgramStartedApartHoldsNoneOfOurDescriptorsAndIsReaped) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0); // open across exec unless the start closes it
    constexpr int kMarked = 100;
    ASSERT_EQ(dup2(ends[0], kMarked), kMarked);
    const fs::path out = root_ / "seen";
    const std::string path =
        Script("apart", "{ echo \"$PX_TEST_WORD\"; readlink /proc/$$/fd/0\n"
                        "  [ -e /proc/$$/fd/100 ] && echo held || echo none; } > \"$PX_OUT.part\"\n"
                        "mv \"$PX_OUT.part\" \"$PX_OUT\"");
    SInt32 pid = 0;
    ASSERT_EQ(PXStartDetachedProgram(path.c_str(), {"PX_TEST_WORD=apart", "PX_OUT=" + out.string()},
                                     &pid),
              noErr);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
    std::ifstream seen(out);
    std::string word, input, marked;
    std::getline(seen, word);
    std::getline(seen, input);
    std::getline(seen, marked);
    EXPECT_EQ(word, "apart");
    EXPECT_EQ(input, "/dev/null");
    EXPECT_EQ(marked, "none");
    // Reaped: not even a zombie keeps its number.
    EXPECT_TRUE(PXTestWaitFor([&] { return kill(pid, 0) != 0 && errno == ESRCH; }));
    close(kMarked);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(PXStartDetachedProgram((root_ / "missing").c_str(), {}, &pid), fnfErr);
}

TEST(HelperCounts, OnlyPlainNonNegativeNumbersAreCounts) {
    const struct {
        const char* text;
        bool isCount;
        SInt32 count;
    } cases[] = {
        {"0", true, 0},
        {"7\n", true, 7},
        {"  12 \n", true, 12},
        {"2147483647", true, 0x7FFFFFFF},
        {"2147483648", false, 0},
        {"-1", false, 0},
        {"", false, 0},
        {"\n", false, 0},
        {"3 4", false, 0},
        {"1e3", false, 0},
        {"+5", false, 0},
        {"five", false, 0},
        {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        SInt32 count = -5;
        EXPECT_EQ(helper::ParseCount(c.text, &count), c.isCount) << '"' << c.text << '"';
        if (c.isCount) {
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

TEST(HelperCounts, AScriptNamesItsApplicationByCreatorOrIdentifier) {
    const struct {
        const char* file;
        OSType creator;
        const char* identifier;
    } cases[] = {
        {"MACS", FourCC("MACS"), nullptr},
        {"emal.sh", FourCC("emal"), nullptr},
        {"org.gnome.Evolution", 0, "org.gnome.Evolution"},
        {"org.gnome.Evolution.py", 0, "org.gnome.Evolution"},
        {"thunderbird.desktop", 0, "thunderbird.desktop"},
    };
    for (const auto& c : cases) {
        OSType creator = 1;
        CFStringRef identifier = nullptr;
        helper::ApplicationOfScript(c.file, &creator, &identifier);
        CFRef<CFStringRef> kept(identifier);
        EXPECT_EQ(creator, c.creator) << c.file;
        if (c.identifier) {
            CFRef<CFStringRef> expected(
                CFStringCreateWithCString(nullptr, c.identifier, kCFStringEncodingUTF8));
            EXPECT_TRUE(identifier && CFEqual(identifier, expected)) << c.file;
        } else {
            EXPECT_EQ(identifier, nullptr) << c.file;
        }
    }
}

TEST(HelperRelaunch, AtMostThreeRelaunchesWithinAMinute) {
    std::vector<double> times;
    EXPECT_TRUE(helper::MayRelaunch(&times, 1000));
    EXPECT_TRUE(helper::MayRelaunch(&times, 1010));
    EXPECT_TRUE(helper::MayRelaunch(&times, 1020));
    EXPECT_FALSE(helper::MayRelaunch(&times, 1030)) << "a fourth within the minute";
    EXPECT_EQ(times.size(), 3u);
    // Once the first has left the minute there is room again.
    EXPECT_TRUE(helper::MayRelaunch(&times, 1061));
    EXPECT_EQ(times, (std::vector<double>{1010, 1020, 1061}));

    // The times travel through the environment as text, read bounded.
    EXPECT_EQ(helper::ParseRelaunchTimes(helper::FormatRelaunchTimes(times).c_str()), times);
    EXPECT_TRUE(helper::ParseRelaunchTimes(nullptr).empty());
    EXPECT_TRUE(helper::ParseRelaunchTimes("garbage").empty());
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "5,";
    EXPECT_LE(helper::ParseRelaunchTimes(many.c_str()).size(), 12u);
    // Times from the future (another boot's clock) do not count.
    std::vector<double> future = {5000, 5001, 5002};
    EXPECT_TRUE(helper::MayRelaunch(&future, 100));
}
