#include "platform/files/FilePaths.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ErrnoUnless(bool done) {
    return done ? 0 : errno;
}

} // namespace

PXPathKind PXKindOfPath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return PXPathKind::none;
    return S_ISREG(st.st_mode)   ? PXPathKind::file
           : S_ISDIR(st.st_mode) ? PXPathKind::folder
                                 : PXPathKind::other;
}

bool PXPathNameTaken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool PXSamePathItem(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool PXSameFileSystemPath(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

std::string PXRealPath(const std::string& path) {
    char* real = path.empty() ? nullptr : realpath(path.c_str(), nullptr);
    std::string result = real ? real : "";
    std::free(real);
    return result;
}

std::vector<std::string> PXFolderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

int PXMakeFolder(const std::string& path, unsigned mode) {
    return ErrnoUnless(mkdir(path.c_str(), mode_t(mode)) == 0);
}

int PXMakeUniqueFolder(std::string* pattern) {
    return ErrnoUnless(mkdtemp(pattern->data()) != nullptr);
}

int PXMovePath(const std::string& from, const std::string& to, bool exchange) {
    return ErrnoUnless(renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                                 exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0);
}

int PXUnlinkPath(const std::string& path) {
    return ErrnoUnless(unlink(path.c_str()) == 0);
}
