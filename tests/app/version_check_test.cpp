// The version check against a local HTTPS server with a certificate made for
// the test: each reply ends in its status and stored version, a newer one is
// offered once, and what is not a reply (not a dictionary, a number for the
// version, too large, no answer in time, a redirect to plain HTTP, a plain
// HTTP address) fails without harm. The user agent names the language.
#include "app/PXInit.h"
#include "app/PXVersionCheck.h"
#include "platform/network/Downloads.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Runs the version check and the download code beneath it against a Python HTTPS server on the
// loopback address. The suite creates a certificate and starts the server once; PointAt then
// builds a bundle whose string list carries the address to test. Check starts a check, waits for
// the transfer to finish and calls ServeVersionCheck, which acts on the result. Outcomes are read
// from gPrefs, the version check globals and the count of alerts that Answer receives. These are
// process-wide, so each test saves and restores them.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The server, its certificate and a bundle whose version address points at it.
class TestServer {
public:
    // Returns true only once the server has printed its port on standard output; a port of 0
    // stands for a failed start.
    bool Start(const fs::path& folder) {
        cert_ = folder / "cert.pem";
        const fs::path key = folder / "key.pem";
        // The addresses under test hold a bare IP, so the certificate names it as an IP
        // alternative name, which is what clients compare it with.
        std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                           "-nodes -days 1 -subj /CN=127.0.0.1"
                           " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                           key.string() + "' -out '" + cert_.string() + "' 2>/dev/null";
        if (system(make.c_str()) != 0)
            return false;
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child reads its standard input from one pipe and writes its standard output to the
        // other.
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        const std::string script = PX_SOURCE_DIR "/tests/support/https_test_server.py";
        // These pointers borrow from script, cert_ and key, which live past the spawn call.
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(cert_.c_str()), const_cast<char*>(key.c_str()), nullptr};
        int failed = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child's ends are closed here. If the write end stayed open in this process, a server
        // that died early would give no end of file and the fscanf below would wait for good.
        close(toServer[0]);
        close(fromServer[1]);
        // Stays open while the server is in use; Stop closes it before it sends the signal.
        input_ = toServer[1];
        FILE* out = fdopen(fromServer[0], "r");
        if (failed || !out || fscanf(out, "%d", &port_) != 1)
            port_ = 0;
        if (out)
            fclose(out);
        return port_ > 0;
    }
    // Does nothing for a server that was not started, and resets its fields so that a second call
    // is harmless. The waitpid collects the child, which would otherwise remain as a zombie.
    void Stop() {
        if (input_ >= 0)
            close(input_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = 0, input_ = -1;
    }
    std::string Address(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    const fs::path& Certificate() const { return cert_; }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int port_ = 0;
    fs::path cert_;
};

TestServer gServer;
fs::path gFolder;

struct Offered {
    int count = 0;
    std::string message;
    DialogItemIndex answer = 2;
};

DialogItemIndex Answer(const PXAlertRequest& request, void* context) {
    auto* offered = static_cast<Offered*>(context);
    ++offered->count;
    offered->message = request.message;
    return offered->answer;
}

class VersionCheck : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/pelorix-version.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gFolder = pattern;
        ASSERT_TRUE(gServer.Start(gFolder)) << "the HTTPS test server did not start";
        // The certificate is self-signed, so the usual authorities would not vouch for the server.
        PXSetDownloadTestAuthority(gServer.Certificate());
    }
    static void TearDownTestSuite() {
        gServer.Stop();
        PXSetDownloadTestAuthority("");
        fs::remove_all(gFolder);
        // The bundle path may still point into the folder just removed; the flush drops strings
        // that were read from there.
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushStringLists();
    }
    void SetUp() override {
        saved_ = {gPrefs.AutomaticallyCheckForNewVersions, gPrefs.LastVersionCheckStatus,
                  gPrefs.LastNewVersionFound, gPrefs.LastCheckedForNewVersionTime};
        gVersionCheckAvailable = true;
        PXSetAlertResponder(Answer, &offered_);
    }
    void TearDown() override {
        // Comes before the flags and preferences are reset, because a test may end with a check
        // still under way, as the one for a due check does when the host can be reached.
        DisposeVersionCheck();
        ScheduleVersionCheckAt(false, 0);
        gVersionCheckBusy = gVersionCheckFinished = gNewerVersionFound = false;
        gVersionCheckAvailable = false;
        PXSetAlertResponder(nullptr, nullptr);
        gPrefs.AutomaticallyCheckForNewVersions = saved_.automatic;
        gPrefs.LastVersionCheckStatus = saved_.status;
        gPrefs.LastNewVersionFound = saved_.found;
        gPrefs.LastCheckedForNewVersionTime = saved_.checked;
    }

    // A bundle like the program's whose version address is the given one.
    void PointAt(const std::string& address) {
        const fs::path strings = gFolder / "Bundle" / "Contents" / "Resources" / "Strings";
        // Starts from nothing each time, since create_symlink fails on a name that exists.
        fs::remove_all(gFolder / "Bundle");
        fs::create_directories(strings);
        for (const auto& entry :
             fs::directory_iterator(fs::path(PX_BUNDLE_DIR) / "Contents/Resources/Strings"))
            if (entry.path().filename() != "128.plist")
                fs::create_symlink(entry.path(), strings / entry.path().filename());
        std::ofstream(strings / "128.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>85</key><string>"
            << address << "</string></dict></plist>\n";
        PXSetBundlePath((gFolder / "Bundle").c_str());
        // Without this the lists already loaded from the previous bundle could go on supplying the
        // old address.
        PXFlushStringLists();
    }

    // Starts a check of the address and serves it as the idle pass would.
    void Check(const std::string& address) {
        PointAt(address);
        ASSERT_EQ(StartVersionCheck(), noErr);
        ASSERT_TRUE(gVersionCheckBusy);
        ASSERT_TRUE(PXTestWaitFor([] { return gVersionCheckFinished; }, 60));
        // The finished transfer is acted on only here, so the status, the stored version and any
        // offer are to be checked after this call.
        ServeVersionCheck(TickCount());
        EXPECT_FALSE(gVersionCheckBusy);
        EXPECT_FALSE(gVersionCheckFinished);
    }

    struct {
        Boolean automatic;
        UInt8 status;
        UInt32 found, checked;
    } saved_ = {};
    Offered offered_;
};

TEST_F(VersionCheck, EachReplyEndsInItsStatusAndOnlyANewerVersionIsOffered) {
    struct Case {
        const char* path;
        UInt8 status;
        // Versions are stored as hexadecimal digits: 5.9.7 is 0x0597. Compared as numbers, 0x0600
        // is thus newer than 0x0596.
        UInt32 stored; // 'pLNV' after the check (1 = left as it was)
        bool offered;
    } cases[] = {
        {"/same", kVersionCheckUpToDate, 0x0596, false},
        {"/new", kVersionCheckNewerFound, 0x0597, true},
        {"/six", kVersionCheckNewerFound, 0x0600, true},
        {"/array", kVersionCheckFailed, 1, false},
        {"/number", kVersionCheckFailed, 1, false},
        {"/garbage", kVersionCheckFailed, 1, false},
        {"/huge", kVersionCheckFailed, 1, false},
        {"/to-http", kVersionCheckFailed, 1, false},
        {"/missing", kVersionCheckFailed, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Neither preset is an expected result of a completed check, so a value left over from the
        // previous case cannot pass.
        gPrefs.LastNewVersionFound = 1;
        gPrefs.LastVersionCheckStatus = kVersionCheckChecking;
        // Assigned in place, because the alert responder holds the address of offered_.
        offered_ = Offered{};
        Check(gServer.Address(c.path));
        EXPECT_EQ(gPrefs.LastVersionCheckStatus, c.status);
        EXPECT_EQ(gPrefs.LastNewVersionFound, c.stored);
        EXPECT_EQ(offered_.count, c.offered ? 1 : 0);
    }
}

TEST_F(VersionCheck, TheOfferNamesTheVersionAndCanStopTheChecks) {
    gPrefs.AutomaticallyCheckForNewVersions = true;
    // At 60 ticks a second this is 604800 seconds, seven days ahead, so the schedule itself does
    // not come due during the test.
    ScheduleVersionCheckAt(true, TickCount() + 36288000);
    offered_.answer = 3; // "Stop Checking"
    Check(gServer.Address("/new"));
    EXPECT_EQ(offered_.count, 1);
    EXPECT_NE(offered_.message.find("5.9.7"), std::string::npos) << offered_.message;
    EXPECT_FALSE(gPrefs.AutomaticallyCheckForNewVersions);
    EXPECT_FALSE(gVersionCheckScheduled);
    // Serves once more with nothing pending, to show that the offer is not repeated.
    ServeVersionCheck(TickCount());
    EXPECT_EQ(offered_.count, 1) << "offered once";
}

TEST_F(VersionCheck, AnAddressThatIsNotHTTPSIsNeverAsked) {
    gPrefs.LastVersionCheckStatus = kVersionCheckUpToDate;
    PointAt("http://127.0.0.1:1/version.plist");
    // The refusal is reported through the status and not the result, which stays noErr; the status
    // was preset to another value to show that it is written.
    EXPECT_EQ(StartVersionCheck(), noErr);
    EXPECT_FALSE(gVersionCheckBusy);
    EXPECT_EQ(gPrefs.LastVersionCheckStatus, kVersionCheckFailed);
}

TEST_F(VersionCheck, ADueCheckStartsOrWaitsAnHourWithoutANetwork) {
    PointAt(gServer.Address("/same"));
    // One reading serves for both the due time and the expected next time, so the next tick can be
    // compared exactly.
    const UInt32 now = TickCount();
    ScheduleVersionCheckAt(true, now - 1);
    ServeVersionCheck(now);
    EXPECT_NE(gPrefs.LastCheckedForNewVersionTime, 0u);
    // Which branch runs depends on the machine's network. A check that starts is followed by the
    // next in seven days; an unreachable host is tried again after 216000 ticks, which is 3600
    // seconds.
    if (IsUpdateHostReachable()) {
        EXPECT_TRUE(gVersionCheckBusy);
        EXPECT_EQ(gNextVersionCheckTick, now + 36288000);
    } else {
        EXPECT_FALSE(gVersionCheckBusy);
        EXPECT_EQ(gPrefs.LastVersionCheckStatus, kVersionCheckHostUnreachable);
        EXPECT_EQ(gNextVersionCheckTick, now + 216000);
    }
    EXPECT_TRUE(gVersionCheckScheduled);
}

// The transfer itself: no answer in time, and an abort, end as failed, told
// from the loop.
TEST_F(VersionCheck, ASlowAnswerTimesOutAndAnAbortEndsTheTransfer) {
    struct Heard {
        int failed = 0, completed = 0;
    };
    auto notifier = [](void* context, PXDownloadEvent event, const UInt8*, size_t) {
        auto* heard = static_cast<Heard*>(context);
        // The comparison adds 1 or 0, so repeated notifications would show in the counts.
        heard->failed += event == kPXDownloadFailed;
        heard->completed += event == kPXDownloadCompleted;
    };
    PXDownloadOptions options;
    options.url = gServer.Address("/slow");
    options.timeoutSeconds = 1;
    Heard timedOut, aborted;
    PXDownloadRef first = nullptr, second = nullptr;
    ASSERT_EQ(PXStartDownload(options, notifier, &timedOut, &first), noErr);
    // Longer than the 30 allowed by the wait below, so the second transfer can end in time only
    // through the abort.
    options.timeoutSeconds = 60;
    ASSERT_EQ(PXStartDownload(options, notifier, &aborted, &second), noErr);
    PXAbortDownload(second);
    EXPECT_EQ(aborted.failed, 0) << "told from the loop, not inside the call";
    EXPECT_TRUE(PXTestWaitFor([&] { return timedOut.failed == 1 && aborted.failed == 1; }, 30));
    EXPECT_EQ(timedOut.completed + aborted.completed, 0);
    // Disposed of only after both have reported. The notifier writes to timedOut and aborted, so
    // these locals must live as long as the transfers.
    PXDisposeDownload(first);
    PXDisposeDownload(second);
    options.url = "http://127.0.0.1/";
    EXPECT_EQ(PXStartDownload(options, notifier, &aborted, &first), paramErr);
}

TEST_F(VersionCheck, TheUserAgentNamesProgramSystemAndLanguage) {
    const char* old = getenv("LC_ALL");
    // Copied at once, because setenv may invalidate the pointer from getenv; afterwards old only
    // tells whether the variable was set.
    const std::string kept = old ? old : "";
    struct Case {
        const char* locale;
        const char* ending;
    } cases[] = {{"C", "; EN)"},
                 {"fr_FR.UTF-8", "; FR)"},
                 {"ja_JP.UTF-8", "; JP)"},
                 {"lt_LT.UTF-8", "; 24)"},
                 {"nb_NO.UTF-8", "; NO)"}};
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        Str255 agent;
        BuildVersionCheckUserAgent(agent);
        // A Str255 keeps its length in byte 0 and its text from byte 1, without relying on a
        // closing zero.
        std::string text(reinterpret_cast<const char*>(agent + 1), agent[0]);
        EXPECT_EQ(text.rfind("Pelorix 5.9.6 (", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - strlen(c.ending)), c.ending) << text;
    }
    if (old)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

} // namespace
