// A second local disk that the desktop lists, for the tests of what the
// program does with other disks: an ext2 image mounted under /media. The test
// runs as root and keeps the mount to a mount namespace of its own (its main
// thread's, which the programs it starts share and nothing else on the
// machine sees); /media is a fresh folder there.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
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
    explicit PXTestDisk(const std::filesystem::path& image) : image_(image) {}
    ~PXTestDisk() {
        Unmount();
        if (outer_ >= 0) {
            setns(outer_, CLONE_NEWNS);
            close(outer_);
        }
    }
    // Enters the namespace (before a program is started, so that it is in
    // it) and makes the disk's image.
    testing::AssertionResult Enter() {
        outer_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (outer_ < 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/media", "tmpfs", 0, "size=64k") != 0)
            return testing::AssertionFailure() << "no mount namespace: " << strerror(errno);
        std::error_code ec;
        std::filesystem::create_directory(kRoot, ec);
        if (ec)
            return testing::AssertionFailure() << ec.message();
        int status = -1;
        const std::string out =
            PXTestRunCommand({"mkfs.ext2", "-q", "-F", image_.string(), "1024"}, {}, &status);
        if (status != 0)
            return testing::AssertionFailure() << "mkfs.ext2: " << out;
        return testing::AssertionSuccess();
    }
    testing::AssertionResult Mount() {
        int status = -1;
        const std::string out =
            PXTestRunCommand({"mount", "-o", "loop", image_.string(), kRoot}, {}, &status);
        mounted_ = status == 0;
        return mounted_ ? testing::AssertionSuccess()
                        : testing::AssertionFailure() << "mount: " << out;
    }
    void Unmount() {
        if (mounted_)
            umount2(kRoot, MNT_DETACH);
        mounted_ = false;
    }
    // Whether the disk is still mounted (by anyone) in the namespace.
    static bool Mounted() {
        std::ifstream mounts("/proc/self/mounts");
        std::string line;
        while (std::getline(mounts, line))
            if (line.find(std::string(" ") + kRoot + " ") != std::string::npos)
                return true;
        return false;
    }
    static std::filesystem::path Root() { return kRoot; }
    static std::filesystem::path Trash() {
        return std::filesystem::path(kRoot) / (".Trash-" + std::to_string(getuid()));
    }

private:
    static constexpr char kRoot[] = "/media/PelorixDisk";
    std::filesystem::path image_;
    int outer_ = -1;
    bool mounted_ = false;
};

// Puts a file in a trash folder as the freedesktop layout keeps it.
inline void PXTestPutInTrash(const std::filesystem::path& trash, const std::string& name) {
    std::filesystem::create_directories(trash / "files");
    std::filesystem::create_directories(trash / "info");
    std::ofstream(trash / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/tmp/" << name << "\nDeletionDate=2026-01-01T00:00:00\n";
    std::ofstream(trash / "files" / name) << "gone";
}
