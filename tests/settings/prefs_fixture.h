// Shared set-up of the preferences tests: a private configuration folder and
// machine-wide folder per test, the built bundle, and Python's plistlib as an
// independent reader and writer of the stored domain.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "settings/PXColourSets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class PrefsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelorix-prefs-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        config_ = root_ + "/config";
        machine_ = root_ + "/machine";
        mkdir(config_.c_str(), 0700);
        mkdir(machine_.c_str(), 0755);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("PELORIX_SYSTEM_PREFERENCES_DIR", machine_.c_str(), 1);
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXPreferencesForgetCache();
        alerts_ = 0;
        PXSetAlertResponder(CountAlert, &alerts_);
    }
    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        PXPreferencesForgetCache();
        std::string command = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string UserDomainPath() const {
        return config_ + "/pelorix/example.orrinworks.pelorix.plist";
    }
    std::string MachineDomainPath() const { return machine_ + "/example.orrinworks.pelorix.plist"; }

    // Runs a Python program with the path as sys.argv[1]; its standard output.
    static std::string Python(const std::string& program, const std::string& path) {
        // One script per test process: tests run in parallel.
        std::string script = "/tmp/pelorix-prefs-test-script-" + std::to_string(getpid()) + ".py";
        FILE* f = fopen(script.c_str(), "w");
        if (!f)
            return "<no script>";
        fputs(program.c_str(), f);
        fclose(f);
        std::string command = "python3 " + script + " '" + path + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return "<no python>";
        std::string out;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
        unlink(script.c_str());
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    static DialogItemIndex CountAlert(const PXAlertRequest&, void* context) {
        ++*static_cast<int*>(context);
        return 1;
    }

    // Reported errors come up as the error dialog: answered with the item
    // that continues, never the one that quits; every alert is counted.
    void ContinueAfterErrors() { PXSetAlertResponder(ContinueAlert, &alerts_); }
    static DialogItemIndex ContinueAlert(const PXAlertRequest& request, void* context) {
        ++*static_cast<int*>(context);
        return request.kind == kPXDialogRequest && request.cancelItem ? request.cancelItem : 2;
    }

    std::string root_, config_, machine_;
    int alerts_ = 0; // alerts shown (and answered) during the test
};

// The same with the built-in colour sets and textures loaded.
class ColourSetsFolders : public PrefsFolders {
protected:
    void SetUp() override {
        PrefsFolders::SetUp();
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        ASSERT_EQ(LoadDefaultTextures(), noErr);
    }
    void TearDown() override {
        DisposeTextures();
        PXReleaseColourSetNames();
        PrefsFolders::TearDown();
    }
};
