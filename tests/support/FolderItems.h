// The names in a folder, for tests that check what a folder holds.
#pragma once

#include <dirent.h>

#include <set>
#include <string>

// Every name in the folder but "." and ".."; empty when it cannot be read.
inline std::set<std::string> FolderItems(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}
