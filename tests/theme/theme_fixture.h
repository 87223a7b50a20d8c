// Theme bundles made by the test: a private user data folder, two system
// data folders ($XDG_DATA_DIRS) and a program bundle of its own, each with a
// Themes folder, and short ways to write theme bundles, images and image
// bundles into them. Alerts are answered by a responder that records them.
#pragma once

#include "foundation/PXDictionaries.h"
#include "model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "settings/PXGlobalTheme.h"
#include "settings/PXPrefs.h"
#include "support/FileText.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A 2 by 3 red PNG.
inline const std::string kTinyPNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x03\x08\x06\x00\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\xf0\x1f\x84\x19\x30\x18\x00\xa1\x79\x0b\xf5\x4d\xc4\x9a\x07\x00\x00\x00\x00\x49\x45\x4e"
    "\x44\xae\x42\x60\x82",
    74);

class ThemeTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
                auto* self = static_cast<ThemeTest*>(context);
                self->alerts.push_back(request);
                return self->answer;
            },
            this);
        std::string templ = std::string(std::getenv("HOME")) + "/themes.XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = templ;
        savedDataHome = std::getenv("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The test's two folders come first; the run's own system folders
        // stay after them, as they hold the MIME database without which no
        // picture can be read (a program started under this fixture, and
        // libwnck's stand-in icon for a window without one, need it).
        const char* systemDirs = std::getenv("XDG_DATA_DIRS");
        savedDataDirs = systemDirs ? systemDirs : "";
        std::string dirs = root + "/sys1:" + root + "/sys2";
        if (!savedDataDirs.empty())
            dirs += ":" + savedDataDirs;
        setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
        std::filesystem::create_directories(root + "/Prog.app/Contents/Resources/Themes");
        // The program's own strings and dialogs, with a Themes folder of the test's.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(PX_BUNDLE_DIR) +
                                                                     "/Contents/Resources"))
            if (entry.path().filename() != "Themes")
                std::filesystem::create_symlink(entry.path(), root +
                                                                  "/Prog.app/Contents/Resources/" +
                                                                  entry.path().filename().string());
        PXSetBundlePath((root + "/Prog.app").c_str());
        PXForgetThemeDamageReports();
    }
    void TearDown() override {
        ReleaseThemes();
        PXSetBundlePath(nullptr);
        setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        if (savedDataDirs.empty())
            unsetenv("XDG_DATA_DIRS");
        else
            setenv("XDG_DATA_DIRS", savedDataDirs.c_str(), 1);
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
        ModelTest::TearDown();
    }

    // Puts the preferences record back as a test saved it, keeping the
    // global theme loaded since, which ReleaseThemes releases.
    static void RestorePrefsKeepingTheme(const PrefsRecord& saved) {
        const CFDictionaryRef theme = gPrefs.GlobalTheme;
        gPrefs = saved;
        gPrefs.GlobalTheme = theme;
    }

    void ReleaseThemes() {
        CFResetField(gPrefs.GlobalTheme);
        StoreTextPrefField(FourCC("pTID"), nullptr);
    }

    // Makes the program's own Themes folder the one the build made, so the
    // shipped themes load through the real loader.
    void UseShippedThemes() {
        std::filesystem::remove(Themes("program"));
        std::filesystem::create_symlink(std::string(PX_BUNDLE_DIR) + "/Contents/Resources/Themes",
                                        Themes("program"));
    }

    // The Themes folder of a domain: "user", "sys1", "sys2" or "program".
    std::string Themes(const std::string& domain) const {
        if (domain == "program")
            return root + "/Prog.app/Contents/Resources/Themes";
        return root + "/" + (domain == "user" ? std::string("data") : domain) + "/pelorix/Themes";
    }

    static void Write(const std::string& path, const std::string& bytes) {
        PXTestWriteFile(path, bytes);
    }

    static std::string Read(const std::string& path) { return PXTestReadFile(path); }

    static std::string InfoPlist(const std::string& id, const std::string& name,
                                 const std::string& required) {
        std::string body = "<key>CFBundleIdentifier</key><string>" + id + "</string>";
        if (!name.empty())
            body += "<key>CFBundleName</key><string>" + name + "</string>";
        if (!required.empty())
            body += "<key>PXThemeRequiredVersion</key><string>" + required + "</string>";
        return Plist(body);
    }

    static std::string Plist(const std::string& dictBody) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
               dictBody + "</dict></plist>\n";
    }

    // A theme bundle at folder/name.px5skin; theme is the body of the
    // "Theme" dictionary (none: no Theme.plist at all).
    std::string MakeTheme(const std::string& folder, const std::string& name, const std::string& id,
                          const char* theme = "", const std::string& required = "",
                          bool named = true) {
        std::string bundle = folder + "/" + name + ".px5skin";
        Write(bundle + "/Contents/Info.plist", InfoPlist(id, named ? name : "", required));
        if (theme)
            Write(bundle + "/Contents/Resources/Theme.plist",
                  Plist("<key>Theme</key><dict>" + std::string(theme) + "</dict>"));
        return bundle;
    }

    static std::string Resources(const std::string& bundle) {
        return bundle + "/Contents/Resources";
    }

    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(path.c_str()),
                                           kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr),
                  noErr)
            << path;
        return ref;
    }

    static CFStringRef Str(const std::string& s) {
        return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
    }

    CFRef<CFMutableDictionaryRef> Load(const std::string& bundle) {
        FSRef ref = Ref(bundle);
        return CFRef<CFMutableDictionaryRef>(LoadThemeDictionary(&ref));
    }

    std::string root, savedDataHome, savedDataDirs;
    std::vector<PXAlertRequest> alerts;
    DialogItemIndex answer = 1;
};
