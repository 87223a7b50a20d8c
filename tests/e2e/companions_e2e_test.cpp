// The companions as the user meets them, run by the real program under the
// test display: the desktop trash showing the trash's state and emptying it
// through its menu, the helper's badge scripts, its relaunching of the
// program, and the refusal of events from anyone but the companions' own
// partner.
#include "support/ProgramHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(30);

const std::string kPXEvent =
    std::string(PX_BUNDLE_DIR).substr(0, std::string(PX_BUNDLE_DIR).rfind('/')) + "/bin/pxevent";

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Runs a command with extra environment entries; its standard output.
std::string RunCommand(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(fds[0]);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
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

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The visible window whose name matches the pattern; empty when none shows
// within the bound.
std::string WaitWindow(const std::string& pattern) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        std::string id = FirstLine(RunCommand({"xdotool", "search", "--onlyvisible", "--name", pattern}));
        if (!id.empty())
            return id;
        Pause();
    }
    return "";
}

std::string WindowName(const std::string& id) {
    return FirstLine(RunCommand({"xdotool", "getwindowname", id}));
}

bool WaitWindowName(const std::string& id, const std::string& name) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        if (WindowName(id) == name)
            return true;
        Pause();
    }
    return false;
}

// The pids of the processes running the executable.
std::vector<pid_t> ProcessesOf(const std::string& executable) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::error_code ec;
        fs::path exe = fs::read_symlink(e.path() / "exe", ec);
        if (ec || exe.string() != executable)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string pid, name, state;
        if (stat >> pid >> name >> state && state != "Z")
            pids.push_back(pid_t(std::stoi(e.path().filename().string())));
    }
    return pids;
}

// Gone or only waiting to be reaped by someone else.
bool WaitGone(pid_t pid) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidField, name, state;
        if (!(stat >> pidField >> name >> state) || state == "Z")
            return true;
        Pause();
    }
    return false;
}

const std::string kTrashExecutable = std::string(PX_BUNDLE_DIR) +
                                     "/Contents/Resources/Pelorix Trash.app/Contents/MacOS/"
                                     "Pelorix Trash";

class CompanionsE2ETest : public ::testing::Test {
protected:
    explicit CompanionsE2ETest(const char* name = "companions") : home_(name) {}

    void StartProgram(const std::string& extraPrefs = "") {
        home_.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                         "<key>AskedAboutVersionChecking</key><true/>" +
                         extraPrefs);
        program_ = home_.Start();
        ASSERT_TRUE(home_.WaitReady(program_));
    }
    fs::path TrashFiles() const { return home_.Data() / "Trash" / "files"; }
    // The trash companion started by the program (a child of nobody here).
    pid_t TrashCompanion() const {
        for (pid_t pid : ProcessesOf(kTrashExecutable)) {
            std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
            std::string all((std::istreambuf_iterator<char>(environ)), {});
            if (all.find("XDG_DATA_HOME=" + home_.Data().string()) != std::string::npos)
                return pid;
        }
        return 0;
    }

    ProgramHome home_;
    pid_t program_ = 0;
};

// Puts a file in the home trash as the freedesktop layout keeps it.
void PutInTrash(const fs::path& trash, const std::string& name) {
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    std::ofstream(trash / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/tmp/" << name << "\nDeletionDate=2026-01-01T00:00:00\n";
    std::ofstream(trash / "files" / name) << "gone";
}

} // namespace

TEST_F(CompanionsE2ETest, DesktopTrashShowsTheTrashAndEmptiesItThroughItsMenu) {
    StartProgram();
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";

    PutInTrash(home_.Data() / "Trash", "letter.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (1 item)"));

    // Its menu's first item asks the program to empty the trash; the
    // program asks first, and its default button empties.
    RunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "click", "3"});
    std::string menu = WaitWindow("^$");
    RunCommand({"xdotool", "key", "Down", "Return"});
    std::string alert = WaitWindow("Pelorix|Trash");
    RunCommand({"xdotool", "key", "Return"});
    EXPECT_TRUE(WaitWindowName(window, "Trash (empty)"));
    EXPECT_TRUE(fs::is_empty(TrashFiles()));
}
