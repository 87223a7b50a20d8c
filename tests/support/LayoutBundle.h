// A bundle of a test's own holding the test window layouts of
// tests/windows/layouts, the icons they name and the program's string lists
// (window titles, captions), and on request the program's own resources.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

class LayoutBundle {
public:
    LayoutBundle() {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/pelorix-layouts-XXXXXX";
        root = mkdtemp(tmpl);
        const fs::path resources = fs::path(root) / "Contents/Resources";
        fs::create_directories(resources / "Layouts");
        for (const auto& entry : fs::directory_iterator(PX_SOURCE_DIR "/tests/windows/layouts"))
            fs::copy_file(entry.path(), resources / "Layouts" / entry.path().filename());
        const fs::path bundle(PX_SOURCE_DIR "/resources/bundle");
        for (const char* icon : {"LeftArrow.icns", "RightArrow.icns", "NoWriteIcon.icns"})
            fs::copy_file(bundle / icon, resources / icon);
        fs::copy(bundle / "Strings", resources / "Strings", fs::copy_options::recursive);
    }
    // Puts the program's own resources (its layouts, dialogs, key names...)
    // beside the test's, as links; the test's own files stay.
    void LinkProgramResources() {
        namespace fs = std::filesystem;
        const fs::path resources = fs::path(root) / "Contents/Resources";
        const fs::path program = fs::path(PX_BUNDLE_DIR) / "Contents/Resources";
        for (const fs::path& folder : {program, program / "Layouts"})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const fs::path place = resources / fs::relative(entry.path(), program);
                if (!fs::exists(place))
                    fs::create_symlink(entry.path(), place);
            }
    }
    ~LayoutBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    LayoutBundle(const LayoutBundle&) = delete;
    LayoutBundle& operator=(const LayoutBundle&) = delete;

    std::string root;
};
