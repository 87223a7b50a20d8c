#include "support/Privileges.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Failed(const std::string& step) {
    return step + ": " + strerror(errno);
}

// Writes the text to the file at once and closes it; false when either failed.
bool WriteWhole(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    return close(fd) == 0 && written;
}

constexpr const char* kGroupList = "/etc/group";
const char* const kAdministratorGroups[] = {"sudo", "admin", "wheel"};

bool IsAdministratorGroup(const std::string& line) {
    for (const char* name : kAdministratorGroups)
        if (line.rfind(std::string(name) + ":", 0) == 0)
            return true;
    return false;
}

// A group that this process is not in.
gid_t GroupNotHeld() {
    std::vector<gid_t> held(size_t(std::max(getgroups(0, nullptr), 0)));
    held.resize(size_t(std::max(getgroups(int(held.size()), held.data()), 0)));
    held.push_back(getegid());
    gid_t gid = 60000;
    while (std::find(held.begin(), held.end(), gid) != held.end())
        --gid;
    return gid;
}

// The system's group list without its administrators' groups, read before
// the list of this process's own is laid over it.
const std::string& OtherGroups() {
    static const std::string lines = [] {
        std::ifstream in(kGroupList);
        std::string all;
        for (std::string line; std::getline(in, line);)
            if (!IsAdministratorGroup(line))
                all += line + "\n";
        return all;
    }();
    return lines;
}

// The first subordinate id of this process's user in the list (/etc/subuid
// or /etc/subgid), "" when it has none.
std::string FirstSubordinateId(const char* list) {
    const passwd* user = getpwuid(geteuid());
    const std::string name = user ? user->pw_name : "", uid = std::to_string(geteuid());
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':'), second = line.find(':', colon + 1);
        if (colon == std::string::npos || second == std::string::npos)
            continue;
        const std::string owner = line.substr(0, colon);
        if (owner == name || owner == uid)
            return line.substr(colon + 1, second - colon - 1);
    }
    return "";
}

// Lays a file of this process's own over the group list, once.
std::string LayOwnGroupList() {
    static bool laid = false;
    if (laid)
        return "";
    OtherGroups();
    char own[] = "/tmp/pelorix-groups.XXXXXX";
    const int fd = mkstemp(own);
    if (fd < 0)
        return Failed("mkstemp");
    close(fd);
    chmod(own, 0644);
    const bool mounted = mount(own, kGroupList, nullptr, MS_BIND, nullptr) == 0;
    const std::string failure =
        mounted ? "" : Failed("lay a group list over " + std::string(kGroupList));
    unlink(own); // the mount keeps the file
    laid = mounted;
    return failure;
}

} // namespace

testing::AssertionResult PXTestRunInChild(const std::function<void()>& body) {
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return testing::AssertionFailure() << Failed("fork");
    if (child == 0) {
        body();
        fflush(nullptr);
        // _exit: the parent's test is still running, and its exit handlers
        // would take the child's end for the end of the test.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return testing::AssertionFailure() << Failed("waitpid");
    if (!WIFEXITED(status))
        return testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << "a check in the child failed (above)";
    return testing::AssertionSuccess();
}

std::string PXTestBecomeOrdinaryUser(const std::string& folder) {
    if (geteuid() != 0)
        return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (lchown(it->path().c_str(), kPXTestOrdinaryUser, kPXTestOrdinaryUser) != 0)
            return Failed("lchown " + it->path().string());
    if (ec)
        return "list " + folder + ": " + ec.message();
    if (chown(folder.c_str(), kPXTestOrdinaryUser, kPXTestOrdinaryUser) != 0)
        return Failed("chown " + folder);
    if (setgroups(0, nullptr) != 0 || setgid(kPXTestOrdinaryUser) != 0 ||
        setuid(kPXTestOrdinaryUser) != 0)
        return Failed("become the ordinary user");
    return "";
}

std::string PXTestOwnMountNamespace() {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return Failed("unshare");
    } else {
        const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return Failed("unshare");
        // In this order: the kernel takes a group map from an ordinary user
        // only once the groups may no longer be set.
        if (!WriteWhole("/proc/self/setgroups", "deny") ||
            !WriteWhole("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !WriteWhole("/proc/self/gid_map", gid + " " + gid + " 1"))
            return Failed("map the user");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failed("make the mounts private");
    return "";
}

std::string PXTestBeAdministrator(bool administrator) {
    if (std::string failure = LayOwnGroupList(); !failure.empty())
        return failure;
    const gid_t gid = administrator ? getegid() : GroupNotHeld();
    std::ofstream out(kGroupList, std::ios::trunc);
    for (const char* name : kAdministratorGroups)
        out << name << ":x:" << gid << ":\n";
    out << OtherGroups();
    out.close();
    return out ? "" : Failed("write the group list");
}

std::string PXTestTakeSecondUser(uid_t* second) {
    if (geteuid() == 0) {
        *second = kPXTestOrdinaryUser;
        return "";
    }
    const std::string firstUser = FirstSubordinateId("/etc/subuid"),
                      firstGroup = FirstSubordinateId("/etc/subgid");
    if (firstUser.empty() || firstGroup.empty())
        return "no subordinate ids for this user in /etc/subuid and /etc/subgid";
    // newuidmap and newgidmap write the maps from outside the namespace: a
    // process forked before it, told when the namespace is there. This
    // process is root there, and user and group 1 are the first subordinate
    // ids.
    int go[2];
    if (pipe(go) != 0)
        return Failed("pipe");
    const std::string self = std::to_string(getpid()), uid = std::to_string(geteuid()),
                      gid = std::to_string(getegid());
    const pid_t mapper = fork();
    if (mapper < 0)
        return Failed("fork");
    if (mapper == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) == 1)
            execlp("sh", "sh", "-c",
                   "newuidmap \"$1\" 0 \"$2\" 1 1 \"$3\" 1 && "
                   "newgidmap \"$1\" 0 \"$4\" 1 1 \"$5\" 1",
                   "sh", self.c_str(), uid.c_str(), firstUser.c_str(), gid.c_str(),
                   firstGroup.c_str(), nullptr);
        _exit(127);
    }
    close(go[0]);
    const bool shared = unshare(CLONE_NEWUSER) == 0;
    const std::string failure = shared ? "" : Failed("unshare");
    if (shared && write(go[1], "x", 1) != 1)
        return Failed("start the mapping");
    close(go[1]);
    int status = 0;
    waitpid(mapper, &status, 0);
    if (!failure.empty())
        return failure;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "newuidmap or newgidmap did not map the second user (status " +
               std::to_string(status) + ")";
    *second = 1;
    return "";
}

std::string PXTestBecomeSecondUser() {
    const bool root = geteuid() == 0;
    uid_t second = 0;
    if (std::string failure = PXTestTakeSecondUser(&second); !failure.empty())
        return failure;
    // Root leaves its groups for the second user's; in an ordinary user's
    // namespace the groups are not the process's to set.
    if (root && (setgroups(0, nullptr) != 0 || setgid(second) != 0))
        return Failed("leave root's groups");
    return setuid(second) == 0 ? "" : Failed("become the second user");
}

testing::AssertionResult PXTestGiveToSecondUser(const std::string& path) {
    return PXTestRunInChild([&] {
        uid_t second = 0;
        ASSERT_EQ(PXTestTakeSecondUser(&second), "");
        ASSERT_EQ(lchown(path.c_str(), second, gid_t(-1)), 0) << path << ": " << strerror(errno);
    });
}
