// A folder whose copy is held up for as long as the test wants: it lives on
// another file system than the test's own (so that a move of it is a copy
// too), and the test holds a lease on its second file, so that whoever
// opens that file waits until the test lets go of the lease.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class PXHeldUpFolder {
public:
    const std::string bytes = std::string(1 << 20, 'p');

    // A new folder "Photos" with a.bin (bytes) and b.bin ("slow", held).
    testing::AssertionResult Make(const std::filesystem::path& testFolder) {
        // The lease's holder hears of the opening through this signal.
        signal(SIGIO, SIG_IGN);
        struct stat there {
        }, here{};
        std::filesystem::create_directories(other_);
        if (stat(other_.c_str(), &there) != 0 || stat(testFolder.c_str(), &here) != 0 ||
            there.st_dev == here.st_dev)
            return testing::AssertionFailure() << "the source needs another file system";
        std::filesystem::create_directories(Photos());
        std::ofstream(Photos() / "a.bin", std::ios::binary) << bytes;
        std::ofstream(Photos() / "b.bin") << "slow";
        // The lease is the test's alone: a program the test starts must not
        // inherit it, or letting go would not end it.
        held_ = open((Photos() / "b.bin").c_str(), O_RDONLY | O_CLOEXEC);
        if (held_ < 0 || fcntl(held_, F_SETLEASE, F_WRLCK) != 0)
            return testing::AssertionFailure() << "no lease: " << strerror(errno);
        return testing::AssertionSuccess();
    }
    std::filesystem::path Photos() const { return other_ / "Photos"; }
    void LetGo() {
        if (held_ >= 0)
            close(held_);
        held_ = -1;
    }
    ~PXHeldUpFolder() {
        LetGo();
        std::filesystem::remove_all(other_);
    }

private:
    const std::filesystem::path other_ =
        std::filesystem::path("/dev/shm") / ("pelorix-transfer-" + std::to_string(getpid()));
    int held_ = -1;
};

// The names in the folder other than those given.
inline std::vector<std::string> PXTestOtherNames(const std::filesystem::path& folder,
                                                 std::vector<std::string> known) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (std::find(known.begin(), known.end(), entry.path().filename()) == known.end())
            names.push_back(entry.path().filename());
    return names;
}
