// The real program with its docks shown sleeps while nothing happens: its
// main thread does not wake (counted from the kernel's context switches),
// with hot spots configured too, until the pointer moves; a request raised
// while it sleeps (a quit signal) still runs at once.
//
// Each test runs the program on a display of its own, so that windows and
// pointer moves of other tests on the shared display cannot wake it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
extern char** environ;

namespace {

const std::string kProgram = std::string(PX_BUNDLE_DIR) + "/Contents/MacOS/Pelorix";
constexpr auto kBound = std::chrono::seconds(30);
// A quiet spell that shows the start-up work (first drawing, loading
// follow-ups) is over.
constexpr auto kQuietSpell = std::chrono::seconds(1);
// How long a sleeping program is watched.
constexpr auto kIdleWatch = std::chrono::seconds(3);

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Runs args with env; outFd, when given, becomes the child's descriptor
// toFd.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int outFd = -1, int toFd = 1) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0)
            dup2(outFd, toFd);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The environment with these variables set anew.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replaced) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool keep = true;
        for (const std::string& r : replaced)
            keep = keep && entry.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) != 0;
        if (keep)
            env.push_back(entry);
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

int WaitExit(pid_t pid) {
    auto end = Clock::now() + kBound;
    int status = 0;
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Pause();
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// An X server of the test's own (Xvfb tells its display number on a pipe).
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ =
            Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  EnvironmentWith({}), fds[1], 3);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The program started with a home of its own holding one dock of items and
// the given extra preferences.
class IdleProgram {
public:
    IdleProgram(const std::string& name, const std::string& display,
                const std::string& extraPrefs) {
        root_ = fs::path(getenv("HOME")) / name;
        fs::remove_all(root_);
        for (const char* d : {"home", "config/pelorix/Docks", "data", "cache", "runtime"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "runtime", fs::perms::owner_all);
        fs::path dock = root_ / "config/pelorix/Docks/Idle.px5d";
        std::ofstream(dock) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                               "version=\"1.0\"><dict><key>Name</key><string>Idle</string>"
                               "<key>HorizontalSlots</key><integer>2</integer>"
                               "<key>VerticalSlots</key><integer>1</integer><key>Layers</key>"
                               "<array><dict><key>Slots</key><array><array>"
                               "<dict><key>FileType</key><string>Durl</string>"
                               "<key>CreatorType</key><string>Dock</string>"
                               "<key>URL</key><string>https://example.org/</string>"
                               "<key>Name</key><string>Example</string></dict><dict/>"
                               "</array></array></dict></array></dict></plist>\n";
        std::ofstream(root_ / "config/pelorix/example.orrinworks.pelorix.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>HaveImportedAppleDock</key><true/>"
               "<key>AskedAboutVersionChecking</key><true/>"
            << extraPrefs << "<key>Docks</key><array><string>file://" << dock.string()
            << "</string></array></dict></plist>\n";
        env_ = EnvironmentWith({"DISPLAY=" + display, "HOME=" + (root_ / "home").string(),
                                "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                "XDG_DATA_HOME=" + (root_ / "data").string(),
                                "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                                "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
                                "GDK_BACKEND=x11", "GSETTINGS_BACKEND=memory"});
        pid_ = Spawn({kProgram}, env_);
    }
    ~IdleProgram() {
        if (pid_ > 0 && kill(pid_, 0) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Pid() const { return pid_; }

    // Its dock window is mapped, as the display itself says.
    bool WaitDockShown() const {
        auto end = Clock::now() + kBound;
        while (Clock::now() < end) {
            if (!Run({"xdotool", "search", "--onlyvisible", "--name", "^Idle$"}).empty())
                return true;
            if (kill(pid_, 0) != 0)
                return false;
            Pause();
        }
        return false;
    }

    // Moves the pointer onto the dock's one item (in the left half of its
    // window) and leaves it there.
    bool RestPointerOnTheItem() const {
        std::string window = Run({"xdotool", "search", "--onlyvisible", "--name", "^Idle$"});
        window = window.substr(0, window.find('\n'));
        if (window.empty())
            return false;
        const std::string shell = Run({"xdotool", "getwindowgeometry", "--shell", window});
        auto value = [&](const std::string& key) {
            const size_t at = shell.find(key + "=");
            return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
        };
        const int x = value("X"), y = value("Y"), width = value("WIDTH"), height = value("HEIGHT");
        if (width <= 0 || height <= 0)
            return false;
        Run({"xdotool", "mousemove", std::to_string(x + width / 4),
             std::to_string(y + height / 2)});
        return true;
    }

    // Times the main thread went to sleep and was woken since it started.
    long Wakeups() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                             "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stol(line.substr(line.find(':') + 1));
        return -1;
    }

    // Whether it still maps shared memory of the X server's image transfer:
    // a window's image and the spare kept after it are let go a few seconds
    // after the last drawing, the last follow-ups a drawing has.
    bool HoldsSharedImages() const {
        std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find("/SYSV") != std::string::npos)
                return true;
        return false;
    }

    // Waits until the program has let go of every image it drew and then has
    // not woken for a quiet spell; false when it never gets there.
    bool WaitQuiet() const {
        auto end = Clock::now() + kBound;
        while (Clock::now() < end) {
            long before = Wakeups();
            std::this_thread::sleep_for(kQuietSpell);
            if (before >= 0 && Wakeups() == before && !HoldsSharedImages())
                return true;
        }
        return false;
    }

    long WakeupsWhileIdle() const {
        long before = Wakeups();
        std::this_thread::sleep_for(kIdleWatch);
        return Wakeups() - before;
    }

    // The output of a tool run on the program's display.
    std::string Run(const std::vector<std::string>& args) const {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        pid_t pid = Spawn(args, env_, fds[1]);
        close(fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, size_t(n));
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return out;
    }

private:
    fs::path root_;
    std::vector<std::string> env_;
    pid_t pid_ = -1;
};

} // namespace

// Shown and idle, the program does not wake at all; with hot spots set it
// sleeps as well while the pointer rests, wakes when the pointer moves and
// sleeps again once the pointer has come to rest. With the pointer resting
// on an item, the program sleeps too once the delay of its label has run. A quit signal that comes
// while it sleeps ends it.
TEST(IdleE2ETest, AnIdleProgramDoesNotWakeAndARequestStillRunsAtOnce) {
    struct Case {
        const char* name;
        const char* prefs;
        bool hotSpots, hover;
    } cases[] = {
        {"idle-plain", "", false, false},
        {"idle-hotspots", "<key>TopLeftHotspotAction</key><string>HotspotHideAllDocks</string>",
         true, false},
        {"idle-hover",
         "<key>ShowToolTips</key><true/><key>OnlyShowToolTipWhenNameIsHidden</key><false/>"
         "<key>ShowToolTipDelay</key><integer>30</integer>",
         false, true},
    };
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "a display of the test's own could not be started";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleProgram program(c.name, display.Name(), c.prefs);
        ASSERT_TRUE(program.WaitDockShown()) << "the dock window was never mapped";
        ASSERT_TRUE(program.WaitQuiet()) << "the program never stopped waking";
        EXPECT_EQ(program.WakeupsWhileIdle(), 0);
        if (c.hotSpots) {
            long before = program.Wakeups();
            program.Run({"xdotool", "mousemove", "5", "5"});
            program.Run({"xdotool", "mousemove", "300", "200"});
            auto end = Clock::now() + kBound;
            while (program.Wakeups() == before && Clock::now() < end)
                Pause();
            EXPECT_GT(program.Wakeups(), before) << "the hot-spot watch heard the pointer move";
            ASSERT_TRUE(program.WaitQuiet()) << "the watch went on stepping a pointer at rest";
            EXPECT_EQ(program.WakeupsWhileIdle(), 0);
        }
        if (c.hover) {
            ASSERT_TRUE(program.RestPointerOnTheItem());
            ASSERT_TRUE(program.WaitQuiet()) << "the hover went on waking while the pointer rested";
            EXPECT_EQ(program.WakeupsWhileIdle(), 0);
        }
        kill(program.Pid(), SIGTERM);
        EXPECT_EQ(WaitExit(program.Pid()), 0) << "the quit request woke the sleeping loop";
    }
}
