// A second local disk that the desktop lists, for the tests of what the
// program does with other disks: an ext2 image mounted through FUSE
// (fuse2fs) at a folder of the home that the desktop shows, so that root and
// an ordinary user run the same disk. The file system's server is a child of
// the test that dies with it, and its mount goes with the server.
#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a command with extra environment entries; its standard output (and
// with status given, its standard error too, and its exit status).
inline std::string PXTestRunCommand(const std::vector<std::string>& args,
                                    const std::vector<std::string>& env = {},
                                    int* status = nullptr) {
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        if (status) {
            dup2(fds[1], 2);
        } else {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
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
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (status)
        *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return out;
}

class PXTestDisk {
public:
    // The disk's name, which is its mount folder's.
    static constexpr char kName[] = "PelorixDisk";

    // The disk is made at image and mounted in home (the home of the program
    // that should list it).
    explicit PXTestDisk(const std::filesystem::path& image,
                        const std::filesystem::path& home = getenv("HOME"))
        : image_(image), root_(home / kName) {}
    ~PXTestDisk() { Unmount(); }
    // Makes the disk's image, its root folder owned by the test's user, and
    // the folder it is mounted at.
    testing::AssertionResult Make() {
        std::error_code ec;
        std::filesystem::create_directories(root_, ec);
        if (ec)
            return testing::AssertionFailure() << root_ << ": " << ec.message();
        int status = -1;
        const std::string out = PXTestRunCommand(
            {"mkfs.ext2", "-q", "-F", "-E", "root_owner", image_.string(), "1024"}, {}, &status);
        if (status != 0)
            return testing::AssertionFailure() << "mkfs.ext2: " << out;
        return testing::AssertionSuccess();
    }
    testing::AssertionResult Mount() {
        const std::filesystem::path log = image_.string() + ".log";
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execlp("fuse2fs", "fuse2fs", image_.c_str(), root_.c_str(), "-f", "-o", "auto_unmount",
                   nullptr);
            _exit(127);
        }
        if (server_ < 0)
            return testing::AssertionFailure() << "fork: " << strerror(errno);
        if (PXTestWaitFor([this] { return Mounted() || ServerEnded(); }) && Mounted())
            return testing::AssertionSuccess();
        std::ifstream text(log);
        return testing::AssertionFailure() << "fuse2fs did not mount the disk: " << text.rdbuf();
    }
    // Unmounts the disk if it is still mounted, and waits for its server.
    void Unmount() {
        if (server_ <= 0)
            return;
        if (Mounted())
            PXTestRunCommand({"fusermount3", "-u", "-z", root_.string()});
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }
    // Whether the disk is still mounted (by anyone).
    bool Mounted() const {
        std::ifstream mounts("/proc/self/mounts");
        std::string line;
        while (std::getline(mounts, line))
            if (line.find(" " + root_.string() + " ") != std::string::npos)
                return true;
        return false;
    }
    std::filesystem::path Root() const { return root_; }
    std::filesystem::path Trash() const { return root_ / (".Trash-" + std::to_string(getuid())); }

private:
    bool ServerEnded() {
        int status = 0;
        if (waitpid(server_, &status, WNOHANG) != server_)
            return false;
        server_ = -1;
        return true;
    }

    std::filesystem::path image_;
    std::filesystem::path root_;
    pid_t server_ = -1;
};

// Puts a file in a trash folder as the freedesktop layout keeps it.
inline void PXTestPutInTrash(const std::filesystem::path& trash, const std::string& name) {
    std::filesystem::create_directories(trash / "files");
    std::filesystem::create_directories(trash / "info");
    std::ofstream(trash / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/tmp/" << name << "\nDeletionDate=2026-01-01T00:00:00\n";
    std::ofstream(trash / "files" / name) << "gone";
}
