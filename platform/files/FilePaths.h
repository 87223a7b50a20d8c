// Small questions and steps on items named by path, for the code above this
// layer that works with path strings (theme folders and bundles, package
// contents, the last try of a removal). Steps answer 0 or the errno of the
// failure, which PXErrnoToOSStatus turns into this layer's status.
#pragma once

#include <string>
#include <vector>

enum class PXPathKind { none, file, folder, other };

// What path names, links followed; none when nothing is there.
PXPathKind PXKindOfPath(const std::string& path);
// Whether the name is taken, by a dangling link as well.
bool PXPathNameTaken(const std::string& path);
// Whether two paths name the same item (links followed).
bool PXSamePathItem(const std::string& a, const std::string& b);
// Whether two paths lie on the same file system (links followed).
bool PXSameFileSystemPath(const std::string& a, const std::string& b);
// The real path (links resolved); empty when the item does not exist.
std::string PXRealPath(const std::string& path);
// The names in folder, "." and ".." left out, in the order the folder gives
// them; empty when it cannot be read.
std::vector<std::string> PXFolderEntryNames(const std::string& folder);

// Makes one folder (mode less the umask).
int PXMakeFolder(const std::string& path, unsigned mode);
// Makes a new folder of a unique name: *pattern ends in "XXXXXX", which is
// replaced by the name made.
int PXMakeUniqueFolder(std::string* pattern);
// Moves from to to, never over an item already there; with exchange, the two
// items change places instead.
int PXMovePath(const std::string& from, const std::string& to, bool exchange);
// Removes the name of a file (never a folder).
int PXUnlinkPath(const std::string& path);
