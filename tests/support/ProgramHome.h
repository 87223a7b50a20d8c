// The real program started from its bundle under the test display with a
// home of its own (configuration, data, cache and runtime folders), and the
// ways tests wait for it and stop it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

inline const std::string kPXProgram = std::string(PX_BUNDLE_DIR) + "/Contents/MacOS/Pelorix";
constexpr double kPXProgramStartSeconds = 30;

// True when the process is gone or only waiting to be reaped by someone else.
inline bool PXProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    return !(stat >> pidField >> name >> state) || state == "Z";
}

// A home of its own for each start of the program.
class ProgramHome {
public:
    explicit ProgramHome(const std::string& name) {
        root_ = std::filesystem::path(getenv("HOME")) / name;
        std::filesystem::remove_all(root_);
        for (const char* d : {"home", "config", "data", "cache", "runtime"})
            std::filesystem::create_directories(root_ / d);
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    }
    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path Config() const { return root_ / "config"; }
    std::filesystem::path Data() const { return root_ / "data"; }
    std::filesystem::path Prefs() const {
        return Config() / "pelorix" / "example.orrinworks.pelorix.plist";
    }
    std::filesystem::path Lock() const { return root_ / "runtime" / "pelorix" / "program.lock"; }

    // The environment of a program run in this home: the test's own, with
    // the home's folders.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            // A program started from a bundle finds that bundle itself. The
            // system folders stay the test run's private ones.
            if (!Replaced(entry))
                env.push_back(entry);
        }
        env.push_back("HOME=" + Home().string());
        env.push_back("XDG_CONFIG_HOME=" + Config().string());
        env.push_back("XDG_DATA_HOME=" + Data().string());
        env.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root_ / "runtime").string());
        env.push_back("GDK_BACKEND=x11");
        env.push_back("GSETTINGS_BACKEND=memory");
        AllowToolkitMenuRecords(&env);
        return env;
    }

    // A program driven through the accessibility bus has its menu entries
    // clicked there, and on an entry with a submenu the toolkit then loses a
    // small record of its own from functions without symbols. Only such a
    // program's leak check lets the toolkit's own allocations pass; every
    // other program, and every test process, is checked against the shared
    // list alone.
    void AllowToolkitMenuRecords(std::vector<std::string>* env) const {
        const char* bridge = getenv("NO_AT_BRIDGE");
        const char* options = getenv("LSAN_OPTIONS");
        const std::string key = "suppressions=";
        const std::string given = options ? options : "";
        const size_t at = given.find(key);
        if (!bridge || std::string(bridge) != "0" || at == std::string::npos)
            return;
        const size_t end = given.find(':', at);
        const std::string shared = given.substr(
            at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
        // Read when a process ends, which may be after this test process
        // and its folders are gone: a file of the machine's temporary folder
        // named by its contents, written whole under another name first, so
        // that runs beside this one share it safely.
        std::ifstream in(shared);
        std::stringstream text;
        text << in.rdbuf() << "\nleak:libgtk-3.so\n";
        const std::string contents = text.str();
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        const std::filesystem::path own =
            dir / ("pelorix-lsan-" + std::to_string(getuid()) + "-" +
                   std::to_string(std::hash<std::string>()(contents)) + ".supp");
        if (!std::filesystem::exists(own)) {
            const std::filesystem::path part =
                dir / (own.filename().string() + "." + std::to_string(getpid()));
            std::ofstream(part) << contents;
            std::filesystem::rename(part, own);
        }
        for (std::string& entry : *env)
            if (entry.rfind("LSAN_OPTIONS=", 0) == 0)
                entry = "LSAN_OPTIONS=" + given.substr(0, at) + key + own.string() +
                        (end == std::string::npos ? "" : given.substr(end));
    }

    // The program, or another program of its bundle (a companion), with this
    // home.
    pid_t Start(const std::string& program = kPXProgram) {
        std::vector<std::string> env = Environment();
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        started_.push_back(pid);
        return pid;
    }
    // A copy still running when its test has failed is ended, so that it
    // does not hold the test's output open.
    ~ProgramHome() {
        for (pid_t pid : started_)
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }

    // The pid of a copy that says in its lock that it has finished loading,
    // other than the one given; 0 when none does in time. For copies started
    // by others than the test.
    pid_t WaitOtherReady(pid_t other) const {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration<double>(kPXProgramStartSeconds);
        while (std::chrono::steady_clock::now() < end) {
            pid_t pid = ReadyPid();
            if (pid > 0 && pid != other)
                return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // The program says in its lock when loading has finished.
    bool WaitReady(pid_t pid) const {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration<double>(kPXProgramStartSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (ReadyPid() == pid)
                return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void WritePrefs(const std::string& xmlBody) const {
        std::filesystem::create_directories(Prefs().parent_path());
        std::ofstream(Prefs()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plist version=\"1.0\"><dict>"
                               << xmlBody << "</dict></plist>\n";
    }

private:
    // Whether Start gives the environment entry a value of the home's own.
    static bool Replaced(const std::string& entry) {
        for (const char* name :
             {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=",
              "GDK_BACKEND=", "GSETTINGS_BACKEND=", "PELORIX_BUNDLE="})
            if (entry.rfind(name, 0) == 0)
                return true;
        return false;
    }

    // The pid in the lock when it says loading has finished, else 0.
    pid_t ReadyPid() const {
        std::ifstream lock(Lock());
        std::string pidLine, socket, state;
        std::getline(lock, pidLine);
        std::getline(lock, socket);
        std::getline(lock, state);
        return state == "ready" ? pid_t(std::atoi(pidLine.c_str())) : 0;
    }

    std::filesystem::path root_;
    std::vector<pid_t> started_;
};

// The exit status after the signal; -1 when the program did not end in time
// (it is then killed).
inline int StopWith(pid_t pid, int signal, double seconds = 20) {
    kill(pid, signal);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline int WaitExit(pid_t pid, double seconds) {
    return StopWith(pid, 0, seconds);
}
