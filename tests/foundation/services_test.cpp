// System services: symbols looked up by name and the neutral results of
// those this desktop lacks, the framework bundles, the administrator test and
// right, the display names of processes, resource sounds (broken ones
// refused, volume, stopping and releasing) and movies made from sound files.
#include "foundation/PXAdministrator.h"
#include "foundation/PXHandles.h"
#include "foundation/PXLateBoundSymbols.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXResourceSounds.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/ResourceManager.h"
#include "platform/security/Authority.h"
#include "platform/services/Services.h"
#include "platform/sound/Sound.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the services in a plain test process and builds the surroundings they need: TempDir holds
// scratch files, BundledProgram starts a real child process from a bundle laid out on disk, and
// SndBytes and WriteWAV compose sound data byte by byte. Many tests are a table of cases run
// through one loop. The sound tests share program-wide state such as gPrefs, gPlayingSound and
// gSoundPlaying, so the Sounds fixture sets it up before each test and stops playback before it
// disposes of the handles. Tests that wait for the end of a sound do so through RunUntil, which
// keeps calling MoviesTask.
extern char** environ;

namespace {

// The buffer starts as an empty text, so a null string gives "" rather than uninitialised bytes.
std::string Text(CFStringRef s) {
    char buf[512] = "";
    if (s)
        CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

// Owns a fresh directory for one test and deletes it with all it holds. Declare it before the
// objects that use its files, so that it is destroyed after them.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelorix-services-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

// ---- Late-bound symbols ----------------------------------------------------------

TEST(SystemServices, MissingFunctionsGiveTheirNeutralResults) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    // Known values: tags[0] must still be 1 after the failing calls in the table.
    CGSWindowTag tags[2] = {1, 2};
    // The calls run while the table is being initialised, and a braced list is evaluated from left
    // to right. The order of the rows is therefore the order of the calls, so disabling comes
    // after the attempts to turn auto-hide on have failed.
    const struct {
        const char* what;
        OSStatus got, expected;
    } statuses[] = {
        {"set Dock auto-hide", SetSystemDockAutoHide(true), cfragNoSymbolErr},
        {"enable Dock auto-hide", EnableSystemDockAutoHide(), cfragNoSymbolErr},
        {"disable Dock auto-hide (already off)", DisableSystemDockAutoHide(), noErr},
        {"window transform", SetWindowTransformCompat(nullptr, CGAffineTransformIdentity),
         cfragNoSymbolErr},
        {"clear tags", PXClearWindowTags(0, 0, tags, 2), cfragNoSymbolErr},
        {"set tags", PXSetWindowTags(0, 0, tags, 2), cfragNoSymbolErr},
        {"get tags", PXGetWindowTags(0, 0, tags, 2), cfragNoSymbolErr},
    };
    for (const auto& s : statuses)
        EXPECT_EQ(s.got, s.expected) << s.what;
    EXPECT_EQ(tags[0], 1u);
    // The table asked for true, yet the answer is false: a set that failed is not reported back as
    // if it had worked.
    EXPECT_FALSE(GetSystemDockAutoHide());
    EXPECT_EQ(PXGetDefaultConnection(), 0);
    EXPECT_EQ(GetNumberFormatterMaxFractionDigitsKey(), nullptr);
    EXPECT_EQ(GetNumberFormatterMinFractionDigitsKey(), nullptr);
    EXPECT_EQ(GetUTTagClassOSType(), nullptr);
    EXPECT_EQ(GetMDItemPathKey(), nullptr);
    EXPECT_EQ(GetCarbonFrameworkFunctionPtr(CFSTR("CoreDockSetAutoHideEnabled")), nullptr);
    EXPECT_EQ(GetCoreServicesData(CFSTR("kMDItemPath")), nullptr);
}

TEST(SystemServices, LookupByNameSearchesTheRunningProgram) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    // The C library is loaded in this process, so getpid can be found without a helper of our own.
    // Both framework lookups must then give the very same address.
    void* getpidAddress = PXLookUpSymbol("getpid");
    ASSERT_NE(getpidAddress, nullptr);
    EXPECT_EQ(GetCarbonFrameworkFunctionPtr(CFSTR("getpid")), getpidAddress);
    EXPECT_EQ(GetAppServicesFrameworkFunctionPtr(CFSTR("getpid")), getpidAddress);
    EXPECT_EQ(PXLookUpSymbol(""), nullptr);
    EXPECT_EQ(PXLookUpSymbol(nullptr), nullptr);
    EXPECT_EQ(GetCarbonFrameworkFunctionPtr(nullptr), nullptr);
}

TEST(SystemServices, FrameworkBundles) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    // The name alone does not decide: Carbon.framework loads as a public framework but is unknown
    // as a private one. The last row shows that the case of the letters counts.
    const struct {
        const char* name;
        bool privateFramework;
        OSStatus expected;
    } cases[] = {
        {"Carbon.framework", false, noErr},
        {"CoreServices.framework", false, noErr},
        {"Carbon.framework", true, coreFoundationUnknownErr},
        {"Nothing.framework", false, coreFoundationUnknownErr},
        {"carbon.framework", false, coreFoundationUnknownErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8));
        CFBundleRef bundle = reinterpret_cast<CFBundleRef>(1);
        EXPECT_EQ(LoadFrameworkBundle(name, c.privateFramework, &bundle), c.expected);
        EXPECT_EQ(bundle != nullptr, c.expected == noErr);
        // Held only now: the marker above shows that a failure clears the result.
        const CFRef<CFBundleRef> held(bundle);
    }
    // A null result pointer is a parameter error even for a framework that the table has just
    // loaded.
    EXPECT_EQ(LoadFrameworkBundle(CFSTR("Carbon.framework"), false, nullptr), paramErr);
}

// ---- Rights ------------------------------------------------------------------------

TEST(SystemServices, AdministratorGroups) {
    // The effective group is one the process belongs to whatever account runs the tests. A group
    // id without an entry in the group database ends the test at the assertion.
    group* own = getgrgid(getegid());
    ASSERT_TRUE(own);
    EXPECT_TRUE(PXProcessIsInGroup(own->gr_name));
    EXPECT_FALSE(PXProcessIsInGroup("no-such-group-here"));
    EXPECT_FALSE(PXProcessIsInGroup(nullptr));
    // The answer depends on the account running the tests, so it is compared with the three group
    // checks and not with a fixed value.
    EXPECT_EQ(IsAdminUser(), PXProcessIsInGroup("sudo") || PXProcessIsInGroup("admin") ||
                                 PXProcessIsInGroup("wheel"));
}

TEST(SystemServices, AdministratorRightIsNotGrantedWithoutAnAgent) {
    // The test session has no polkit agent and no policy for the right.
    EXPECT_FALSE(ObtainAdminAuthorization());
    // A missing name for the right is told apart from a refusal by its own error.
    EXPECT_EQ(PXCheckPolkitAuthorization(nullptr, nullptr), paramErr);
}

// The end of the session answers a request for the administrator right that
// waits for the user as dismissed, and stops the checker that waits: here a
// stand-in for polkit's checker that would grant the right after a minute.
// The end stays for the rest of the process, so it comes in a process of its
// own.
TEST(SystemServices, TheEndOfTheSessionDismissesARequestThatWaits) {
    // The threadsafe style starts the test program again for the child and runs this test from its
    // beginning. The child thus has a TempDir of its own, which it must remove itself, while the
    // destructor here removes the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    // Static, because the timer callback is a plain function pointer: a lambda that captured a
    // local could not be converted to one.
    static std::string mark;
    mark = dir.path() + "/asked";
    // The child puts this directory first in PATH, so a search for pkcheck meets this script
    // before an installed one.
    const std::string checker = dir.path() + "/pkcheck";
    // The mark is made before the waiting starts, so its presence proves that the checker runs.
    // Sleeping a second at a time means that a sleep left behind by a killed shell soon ends, and
    // the redirection keeps it from holding the test's output open.
    std::ofstream(checker) << "#!/bin/sh\ntouch '" << mark
                           << "'\ni=0; while [ $i -lt 60 ]; do sleep 1 >/dev/null 2>&1; "
                              "i=$((i+1)); done\nexit 0\n";
    // The temporary stream closed the file at the end of its statement, so the script is complete
    // by now. It needs the execute permission to be started.
    chmod(checker.c_str(), 0755);
    EXPECT_EXIT(
        {
            setenv("PATH", (dir.path() + ":" + getenv("PATH")).c_str(), 1);
            g_timeout_add(
                10,
                [](gpointer) -> gboolean {
                    // Tried every 10 ms until the script has left its mark; cancelling earlier
                    // would not test a request that is already waiting. The timer can fire only
                    // while something serves the main loop, so the waiting call has to do that.
                    if (access(mark.c_str(), F_OK) != 0)
                        return G_SOURCE_CONTINUE;
                    PXCancelModalDialogs();
                    return G_SOURCE_REMOVE;
                },
                nullptr);
            const OSStatus err = PXCheckPolkitAuthorization("example.test.right", nullptr);
            std::filesystem::remove_all(dir.path()); // the process ends without its destructors
            _exit(err == userCanceledErr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// ---- Display names of processes -----------------------------------------------------

namespace {

// A program inside a bundle whose information names it bundleName; runs
// until killed.
struct BundledProgram {
    // 0 stands for no process. Stop tests for it, since kill with pid 0 would signal the whole
    // process group of the test.
    pid_t pid = 0;
    // Lays out processName.app/Contents with an Info.plist and a copy of sleep under MacOS, then
    // starts the copy. The copy gives the process an executable path inside the bundle, which the
    // wait at the end compares with.
    BundledProgram(const std::string& root, const char* processName, const char* bundleName) {
        std::string app = root + "/" + processName + ".app/Contents";
        std::system(("mkdir -p '" + app + "/MacOS'").c_str());
        std::ofstream(app + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>CFBundleName</key><string>"
            << bundleName << "</string><key>CFBundleExecutable</key><string>" << processName
            << "</string></dict></plist>";
        std::string program = app + "/MacOS/" + processName;
        std::system(("cp /bin/sleep '" + program + "'").c_str());
        // Thirty seconds outlast the checks, and the program still ends by itself if the test dies
        // before Stop.
        const char* argv[] = {processName, "30", nullptr};
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
        // Wait until the process runs the copied program.
        EXPECT_TRUE(PXTestWaitFor([&] {
            // A valid pid is not enough: until the new program has been loaded, the child may
            // still show another executable.
            std::string exe;
            return PXCopyProcessExecutablePath(pid, &exe) && exe == program;
        })) << program
            << " never ran";
    }
    ~BundledProgram() { Stop(); }
    // May be called twice, as the test calls it and the destructor does so again. The wait is
    // needed because a killed child keeps its pid as a zombie until it is reaped, and the test
    // then expects the process to be gone.
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
};

} // namespace

TEST(SystemServices, ProcessDisplayNames) {
    TempDir dir;
    // The bundle name is shown when it is the shorter one: "Safari" has 6 characters against 18,
    // while "Electronic Mail" has 15 against 4 and loses to the process name.
    const struct {
        const char* processName;
        const char* bundleName;
        const char* shown;
    } cases[] = {
        {"Safari Web Browser", "Safari", "Safari"},
        {"Mail", "Electronic Mail", "Mail"}, // a longer bundle name is not used
        {"Preview", "", "Preview"},          // an empty bundle name is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processName);
        BundledProgram program(dir.path(), c.processName, c.bundleName);
        ProcessSerialNumber psn;
        // Taken while the program runs; the same number is used again after Stop to ask for a
        // process that has ended.
        ASSERT_EQ(PXGetProcessSerialNumberForPid(program.pid, &psn), noErr);
        CFRef<CFStringRef> name;
        ASSERT_EQ(CopyProcessDisplayName(&psn, name.adopt()), noErr);
        EXPECT_EQ(Text(name), c.shown);
        program.Stop();
        CFStringRef cleared = reinterpret_cast<CFStringRef>(1); // a marker, never released
        EXPECT_EQ(CopyProcessDisplayName(&psn, &cleared), procNotFound) << "the process is gone";
        EXPECT_EQ(cleared, nullptr);
    }
    ProcessSerialNumber own;
    ASSERT_EQ(PXGetOwnProcessSerialNumber(&own), noErr);
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyProcessDisplayName(&own, name.adopt()), noErr);
    // The test program is shown under the name of its executable, so renaming the test target
    // breaks this line.
    EXPECT_EQ(Text(name), "services_test");
}

// ---- Resource sounds ------------------------------------------------------------------

namespace {

// Appends the low 16 bits with the high byte first, the byte order of resource data: 0x8051
// becomes 80 51.
void Put16(std::vector<UInt8>& v, UInt32 x) {
    v.push_back(UInt8(x >> 8));
    v.push_back(UInt8(x));
}
void Put32(std::vector<UInt8>& v, UInt32 x) {
    Put16(v, x >> 16);
    Put16(v, x & 0xFFFF);
}

// A format-1 'snd ' with one buffer command and a standard sound header:
// 8-bit mono samples at rate.
std::vector<UInt8> SndBytes(UInt32 samples, UInt32 rate = 22050, UInt8 encode = 0) {
    // BrokenSoundsAreRefused changes bytes by position, so the layout must not shift: format at 0,
    // command count at 10, command at 12 with its offset at 16, header at 20, sample count at 24,
    // rate at 28, encoding at 40, samples from 42.
    std::vector<UInt8> v;
    Put16(v, 1);      // format
    Put16(v, 1);      // one data format
    Put16(v, 5);      // sampled synthesizer
    Put32(v, 0x80);   // init
    Put16(v, 1);      // one command
    Put16(v, 0x8051); // bufferCmd with a data offset
    Put16(v, 0);
    // The fields up to and including this one take 2+2+2+4+2+2+2+4 = 20 bytes, so the header
    // starts at 20.
    Put32(v, 20); // the header follows the command
    Put32(v, 0);  // samples follow the header
    Put32(v, samples);
    // The rate is a 16.16 fixed-point number: 22050 is written as 0x56220000.
    Put32(v, rate << 16);
    Put32(v, 0);
    Put32(v, 0);
    v.push_back(encode);
    v.push_back(60);
    // A square wave around the midpoint 128: 20 samples of 88, then 20 of 168, and so on.
    for (UInt32 i = 0; i < samples; i++)
        v.push_back(UInt8(128 + ((i / 20) % 2 ? 40 : -40)));
    return v;
}

// The caller owns the handle. An empty vector gives a handle of size 0 and skips the copy, as
// data() may then be null.
Handle HandleOf(const std::vector<UInt8>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty())
        memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Global because the channel takes a plain function. A test sets it to 0 before it counts.
int gCallbacks = 0;
void CountCallback(SndChannelPtr, SndCommand*) {
    gCallbacks++;
}

// Runs the sound tasks until done() holds or the test's wait is over.
bool RunUntil(bool (*done)()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 are
    // 32 ticks.
    UInt32 start = TickCount();
    while (!done() && TickCount() - start < kPXTestWaitTicks)
        MoviesTask(nullptr, 10);
    // Asked once more, so a condition met by the last round of tasks still counts.
    return done();
}

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        PXUseSilentSoundOutput(true);
        // Set for each test, since VolumeFollowsThePreference leaves another value behind.
        gPrefs.SoundVolume = 255;
    }
    void TearDown() override {
        // Playback stops before the handles go, as a sound still playing may be reading from them.
        PXStopResourceSound(nullptr);
        for (Handle h : handles_)
            DisposeHandle(h);
    }
    Handle Keep(Handle h) {
        handles_.push_back(h);
        return h;
    }
    std::vector<Handle> handles_;
};

} // namespace

TEST_F(Sounds, BrokenSoundsAreRefused) {
    SndChannelPtr chan = nullptr;
    ASSERT_EQ(SndNewChannel(&chan, sampledSynth, 0, nullptr), noErr);
    std::vector<UInt8> good = SndBytes(100);
    auto with = [&](size_t at, UInt8 value) {
        std::vector<UInt8> v = good;
        v[at] = value;
        return v;
    };
    // Each case breaks one thing in the good sound of 142 bytes. Byte 1 is the low half of the
    // format and byte 11 that of the command count; 0xF0 at byte 18 turns the header offset 20
    // into 0xF014, or 61460. Dropping the last byte leaves 99 samples where the header promises
    // 100.
    const struct {
        const char* name;
        std::vector<UInt8> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown format", with(1, 3)},
        {"no command", with(11, 0)},
        {"header beyond the end", with(18, 0xF0)},
        {"more samples than the data holds", std::vector<UInt8>(good.begin(), good.end() - 1)},
        {"compressed", SndBytes(100, 22050, 0xFE)},
        {"no sample rate", SndBytes(100, 0)},
        {"no samples", SndBytes(0)},
    };
    for (const auto& c : cases) {
        Handle h = HandleOf(c.bytes);
        EXPECT_EQ(SndPlay(chan, h, true), badFormat) << c.name;
        // A refused sound leaves the channel idle, so the one channel serves all the cases.
        EXPECT_FALSE(PXSndChannelBusy(chan));
        DisposeHandle(h);
    }
    EXPECT_EQ(SndPlay(nullptr, nullptr, true), badChannel);
    SndDisposeChannel(chan, true);
}

TEST_F(Sounds, CallbackFollowsTheSound) {
    SndChannelPtr chan = nullptr;
    ASSERT_EQ(SndNewChannel(&chan, sampledSynth, 0, CountCallback), noErr);
    gCallbacks = 0;
    Handle h = Keep(HandleOf(SndBytes(2205))); // a tenth of a second
    ASSERT_EQ(SndPlay(chan, h, true), noErr);
    EXPECT_TRUE(PXSndChannelBusy(chan));
    SndCommand callback = {callBackCmd, 0, 0};
    // The command queues behind the buffer, so the callback tells when the sound has ended.
    ASSERT_EQ(SndDoCommand(chan, &callback, false), noErr);
    EXPECT_EQ(gCallbacks, 0) << "not before the sound has played";
    EXPECT_TRUE(RunUntil([] { return gCallbacks > 0; }));
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_FALSE(PXSndChannelBusy(chan));
    SndDisposeChannel(chan, true);
}

TEST_F(Sounds, VolumeFollowsThePreference) {
    // The channel volume holds two 16-bit halves, one for each side, with 0x0100 as full volume. A
    // preference of 255 reaches that value, while 254 gives 0x00FE and 128 gives 0x0080.
    const struct {
        UInt8 preference;
        UInt32 channelVolume;
    } cases[] = {{128, 0x00800080}, {255, 0x01000100}, {0, 0}, {254, 0x00FE00FE}};
    for (const auto& c : cases) {
        gPrefs.SoundVolume = c.preference;
        EXPECT_EQ(PlaySoundResource(Keep(HandleOf(SndBytes(2205))), true), noErr);
        UInt32 volume = 0;
        ASSERT_EQ(SndGetChannelVolume(PXGetResourceSoundChannel(), &volume), noErr);
        EXPECT_EQ(volume, c.channelVolume) << int(c.preference);
    }
}

TEST_F(Sounds, NewSoundStopsAndReleasesTheOneBefore) {
    Handle first = Keep(HandleOf(SndBytes(44100))); // two seconds
    Handle second = Keep(HandleOf(SndBytes(2205)));
    PlaySoundResource(first, true);
    // The count is not reset for a test, so only the differences from this value mean anything.
    UInt32 released = PXCountReleasedResourceSounds();
    PlaySoundResource(second, true);
    EXPECT_EQ(PXCountReleasedResourceSounds(), released + 1) << "the first is released";
    EXPECT_EQ(gPlayingSound, second);
    PlaySoundResource(second, true);
    EXPECT_EQ(PXCountReleasedResourceSounds(), released + 1) << "the same sound is kept";
    EXPECT_TRUE(gSoundPlaying);

    // Once it has finished, the idle release frees it and clears the marks.
    EXPECT_TRUE(RunUntil([] { return bool(gSoundFinished); }));
    EXPECT_EQ(PXReleaseFinishedResourceSound(), noErr);
    // The two releases are that of the first sound, when it was replaced, and that of the second,
    // after it had finished.
    EXPECT_EQ(PXCountReleasedResourceSounds(), released + 2);
    EXPECT_FALSE(gSoundPlaying);
    EXPECT_FALSE(gSoundFinished);
    EXPECT_EQ(gPlayingSound, nullptr);
}

// A sound the channel cannot play is the answer, and nothing is left marked
// as playing for the idle release to wait on.
TEST_F(Sounds, ASoundThatCannotBePlayedSaysSo) {
    Handle damaged = Keep(HandleOf(std::vector<UInt8>{0, 9, 0}));
    EXPECT_EQ(PlaySoundResource(damaged, true), badFormat);
    EXPECT_FALSE(gSoundPlaying);
    EXPECT_EQ(gPlayingSound, nullptr);
    EXPECT_EQ(PlaySoundResource(nullptr, true), paramErr);
}

TEST_F(Sounds, NamedSoundResourceOfTheCurrentFile) {
    TempDir dir;
    std::string path = dir.path() + "/Sounds";
    ASSERT_EQ(PXCreateResFileAtPath(path.c_str(), kPXForkRaw), noErr);
    ResFileRefNum file = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GE(file, 0);
    // Not passed to Keep: once AddResource has taken it, the handle belongs to the resource file,
    // and CloseResFile disposes of it.
    Handle pop = HandleOf(SndBytes(2205));
    AddResource(pop, FourCC("snd "), 128, reinterpret_cast<ConstStr255Param>("\x03Pop"));
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(PlayNamedSoundResource(CFSTR("Pop"), true), noErr);
    EXPECT_EQ(gPlayingSound, pop);
    // Clears gPlayingSound, so the null check below can show that the failed calls set nothing. It
    // also ends the use of the handle before the file that owns it is closed.
    PXStopResourceSound(nullptr);
    EXPECT_EQ(PlayNamedSoundResource(CFSTR("Missing"), true), resNotFound);
    EXPECT_EQ(PlayNamedSoundResource(nullptr, true), paramErr);
    EXPECT_EQ(gPlayingSound, nullptr) << "nothing plays for a missing name";
    CloseResFile(file);
}

// ---- Movies from sound files -----------------------------------------------------------

namespace {

void WriteWAV(const std::string& path, UInt32 rate, UInt32 samples) {
    std::vector<UInt8> v;
    // Appends the n low bytes of x with the lowest first, the opposite order to Put16.
    auto le = [&](UInt32 x, int n) {
        for (int i = 0; i < n; i++)
            v.push_back(UInt8(x >> (8 * i)));
    };
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows it: 4 for WAVE, 24 for the format chunk and 8 for the header of
    // the data chunk make 36, plus the samples.
    le(36 + samples, 4);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Plain PCM with one channel of 8 bits. A sample takes one byte, so the byte rate equals the
    // sample rate.
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate, 4), le(1, 2), le(8, 2);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    le(samples, 4);
    // 128 is the midpoint of unsigned 8-bit samples, so the file is silent.
    v.resize(v.size() + samples, 128);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(v.data()), v.size());
}

FSRef Ref(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

} // namespace

TEST_F(Sounds, MoviesFromSoundFiles) {
    TempDir dir;
    std::string wav = dir.path() + "/two seconds.wav";
    // 16000 samples at 8000 a second last the two seconds checked below.
    WriteWAV(wav, 8000, 16000);
    FSRef ref = Ref(wav);
    Movie movie = NewMovieFromSoundFile(&ref, nullptr);
    ASSERT_NE(movie, nullptr);
    PrerollMovieAtCurrentTime(movie);
    EXPECT_EQ(GetMovieDurationInSeconds(movie), 2);
    DisposeMovie(movie);

    // A file that is no sound makes a movie that never plays.
    std::string text = dir.path() + "/notes.wav";
    std::ofstream(text) << "not a sound at all";
    ref = Ref(text);
    movie = NewMovieFromSoundFile(&ref, nullptr);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(PrerollMovie(movie, 0, 0x10000), badFormat);
    EXPECT_EQ(GetMovieDurationInSeconds(movie), 0);
    EXPECT_TRUE(IsMovieDone(movie));
    DisposeMovie(movie);
    // Without a file reference there is no movie at all, unlike the unreadable file above, which
    // still gives one.
    EXPECT_EQ(NewMovieFromSoundFile(nullptr, nullptr), nullptr);
}
