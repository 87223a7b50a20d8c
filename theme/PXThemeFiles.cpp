/*
 * Converts between URLs, paths and bundles for theme loading, and matches file-name extensions
 * without regard to case.
 */
#include "theme/PXThemeFiles.h"
#include "foundation/PXFileQueries.h"

#include "platform/cf/CFRef.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

std::string PXPathOfURL(CFURLRef url) {
    UInt8 buffer[PATH_MAX];
    // The URL is resolved against its base, so a relative one gives an absolute path; a path
    // longer than the buffer fails like a null URL.
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return std::string();
    return reinterpret_cast<const char*>(buffer);
}

CFBundleRef PXCreateBundleAtPath(const std::string& path) {
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true));
    return url ? CFBundleCreate(nullptr, url) : nullptr;
}

bool PXHasExtension(const std::string& name, const char* extension) {
    size_t n = std::strlen(extension);
    // Equal lengths fail too, so ".px5skin" alone does not count as having that extension.
    if (name.size() <= n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}
