// Requests to the desktop's file manager: each goes to the file manager on the
// session bus with the item's URI; where none takes it (none there, or it
// refuses), the folder opens in the default application for folders; where
// that fails too, the failure is the answer. Only the file manager and the
// applications a test provides ever answer: none the machine has installed.
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/launch/Launch.h"
#include "support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pxdesk.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
        // A folder and a file whose names need escaping in a URI.
        fs::create_directories(dir_ + "/My Folder");
        std::ofstream(dir_ + "/My Folder/\xc3\xa9t\xc3\xa9.txt") << "summer";
        folder_ = dir_ + "/My Folder";
        file_ = folder_ + "/\xc3\xa9t\xc3\xa9.txt";
        folderURI_ = "file://" + dir_ + "/My%20Folder";
        fileURI_ = folderURI_ + "/%C3%A9t%C3%A9.txt";
        // The default application for folders writes each folder it is given
        // to a log, one a line.
        log_ = dir_ + "/opened.log";
        std::string recorder = dir_ + "/record";
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_ << "'\n";
        chmod(recorder.c_str(), 0755);
        SetDefaultFolderApplication(recorder + " %f");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The log once it holds count lines (waited for up to ten seconds).
    std::vector<std::string> Opened(size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 500; ++i) {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return lines;
    }

    std::string dir_, folder_, file_, folderURI_, fileURI_, log_;
};

struct Request {
    PXFileManagerRequest request;
    bool ofFolder;      // asked about the folder, else about the file
    const char* method; // what the file manager is asked
    bool opensItself;   // the fallback opens the item itself, else its folder
};
const Request kRequests[] = {
    {kPXShowItems, false, "ShowItems", false},
    {kPXShowFolders, true, "ShowFolders", true},
    {kPXShowItemProperties, false, "ShowItemProperties", false},
    {kPXShowItemProperties, true, "ShowItemProperties", false},
};

} // namespace

TEST_F(FileManagerTest, ARunningFileManagerGetsEachRequestWithTheItemsURI) {
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.Running());
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.method);
        size_t before = fileManager.Calls().size();
        EXPECT_EQ(noErr, PXAskFileManager(r.request, (r.ofFolder ? folder_ : file_).c_str()));
        std::vector<FakeFileManager::Call> calls = fileManager.Calls();
        ASSERT_EQ(before + 1, calls.size());
        EXPECT_EQ(r.method, calls.back().method);
        EXPECT_EQ(std::vector<std::string>{r.ofFolder ? folderURI_ : fileURI_}, calls.back().uris);
        EXPECT_EQ("", calls.back().startupId);
    }
}

// Without a file manager that takes the request, the folder opens: the one
// the item lies in, or for a folder request the folder itself.
TEST_F(FileManagerTest, WithoutAFileManagerTheFolderOpensInstead) {
    ASSERT_FALSE(FileManagerServiceAvailable()) << "the test session has no file manager";
    std::vector<std::string> expected;
    for (bool refusing : {false, true}) {
        std::unique_ptr<FakeFileManager> fileManager;
        if (refusing) {
            fileManager = std::make_unique<FakeFileManager>(true);
            ASSERT_TRUE(fileManager->Running());
        }
        for (const Request& r : kRequests) {
            SCOPED_TRACE(testing::Message() << r.method << (refusing ? " refused" : " absent"));
            std::string item = r.ofFolder ? folder_ : file_;
            EXPECT_EQ(noErr, PXAskFileManager(r.request, item.c_str()));
            expected.push_back(r.opensItself || !r.ofFolder ? folder_ : dir_);
            EXPECT_EQ(expected, Opened(expected.size()));
        }
        if (refusing) {
            EXPECT_EQ(std::size(kRequests), fileManager->Calls().size()) << "it was asked first";
        }
    }
}

TEST_F(FileManagerTest, AFolderThatCannotBeOpenedIsTheAnswer) {
    ASSERT_FALSE(FileManagerServiceAvailable()) << "the test session has no file manager";
    SetDefaultFolderApplication("/nonexistent/opener %f");
    for (const Request& r : kRequests) {
        EXPECT_EQ(kLSApplicationNotFoundErr,
                  PXAskFileManager(r.request, (r.ofFolder ? folder_ : file_).c_str()))
            << r.method;
    }
    EXPECT_EQ(paramErr, PXAskFileManager(kPXShowItems, nullptr));
    EXPECT_EQ(paramErr, PXAskFileManager(kPXShowItems, "relative/path"));
}

// The test session is the tests' own, whatever desktop the machine has
// installed: only applications a test installed in its own folders are
// offered for a folder, a document or a web address, and the session bus
// can start no installed service (a file manager above all), only the
// accessibility bus the tests read the program through.
TEST_F(FileManagerTest, TheTestSessionOffersOnlyWhatTheTestsInstall) {
    const std::string own = std::string(getenv("XDG_DATA_HOME")) + "/";
    const std::string web = "http://www.example.org/";
    for (const std::string& item : {folder_, file_, web}) {
        SCOPED_TRACE(item);
        CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, item.c_str(), kCFStringEncodingUTF8));
        CFRef<CFURLRef> url(item == web ? CFURLCreateWithString(nullptr, text, nullptr)
                                        : CFURLCreateWithFileSystemPath(
                                              nullptr, text, kCFURLPOSIXPathStyle, false));
        ASSERT_TRUE(url);
        CFRef<CFArrayRef> applications(LSCopyApplicationURLsForURL(url, kLSRolesAll));
        ASSERT_TRUE(applications);
        for (CFIndex i = 0; i < CFArrayGetCount(applications); ++i) {
            UInt8 path[PATH_MAX] = "";
            CFURLGetFileSystemRepresentation(
                static_cast<CFURLRef>(CFArrayGetValueAtIndex(applications, i)), true, path,
                sizeof path);
            const std::string entry = reinterpret_cast<const char*>(path);
            EXPECT_EQ(entry.rfind(own, 0), 0u) << entry << " is not the test's own";
        }
    }
    std::set<std::string> startable;
    for (const std::string& name : PXTestSessionBusNames("ListActivatableNames"))
        startable.insert(name);
    EXPECT_EQ(startable, (std::set<std::string>{"org.freedesktop.DBus", "org.a11y.Bus"}));
}
