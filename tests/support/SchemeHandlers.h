// Stand-ins for the desktop's handlers of URL schemes: a script that writes
// the address it was given to a file, registered as the default handler of
// the scheme in the test's private XDG folders. Install them before anything
// asks the desktop for applications, since the list is read once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The handler of scheme, named by the desktop-file id, writing to output.
inline bool PXTestInstallSchemeHandler(const std::string& scheme, const std::string& id,
                                       const std::filesystem::path& output) {
    namespace fs = std::filesystem;
    const char* data = getenv("XDG_DATA_HOME");
    const char* config = getenv("XDG_CONFIG_HOME");
    if (!data || !config)
        return false;
    const fs::path dir = fs::path(data) / "applications";
    fs::create_directories(dir);
    const fs::path script = fs::path(data) / (id + ".sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << output.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(dir / (id + ".desktop")) << "[Desktop Entry]\nType=Application\nName=Test "
                                           << scheme << " handler\nExec=" << script.string()
                                           << " %u\nMimeType=x-scheme-handler/" << scheme << ";\n";
    const fs::path defaults = fs::path(config) / "mimeapps.list";
    const bool fresh = !fs::exists(defaults);
    std::ofstream list(defaults, std::ios::app);
    if (fresh)
        list << "[Default Applications]\n";
    list << "x-scheme-handler/" << scheme << "=" << id << ".desktop\n";
    return bool(list);
}
