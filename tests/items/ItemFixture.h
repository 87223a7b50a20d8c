// Files made for the item tests in a private folder of the test home, and
// small readers of item descriptions.
#pragma once

#include "model/ModelFixture.h"
#include "platform/cf/CFRef.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ItemTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        const char* home = getenv("HOME");
        folder_ = std::string(home ? home : "/tmp") + "/pxitemsXXXXXX";
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }

    void TearDown() override {
        ModelTest::TearDown();
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    // A file under the test folder with the text and mode; its path.
    std::string MakeFile(const std::string& name, const std::string& text, mode_t mode = 0644) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
        return path;
    }

    std::string MakeFolder(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        mkdir(path.c_str(), 0755);
        return path;
    }

    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
            << path;
        return ref;
    }

    static std::string PathOf(const FSRef& ref) {
        UInt8 path[4096] = {};
        if (FSRefMakePath(&ref, path, sizeof path) != noErr)
            return "";
        return reinterpret_cast<const char*>(path);
    }

    // The text of a string value of the description; "" when absent.
    static std::string Text(CFDictionaryRef d, const char* key) {
        CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
        CFTypeRef value = d ? CFDictionaryGetValue(d, k) : nullptr;
        if (!value || CFGetTypeID(value) != CFStringGetTypeID())
            return "";
        return PXStringUTF8(static_cast<CFStringRef>(value));
    }

    static bool Has(CFDictionaryRef d, const char* key) {
        CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
        return d && CFDictionaryContainsKey(d, k);
    }

    std::string folder_;
};
