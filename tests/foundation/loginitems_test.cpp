// Login items as autostart entries in a private configuration folder: adding
// and removing touch no other entry, names never clash, the program's own
// items are found by exact identity (this copy, other copies, copies whose
// file is gone), and the started command is quoted whatever the path holds.
#include "foundation/PXBundles.h"
#include "foundation/PXLoginItems.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file that cannot be opened reads as an empty string, so in TearDown a deleted entry fails the
// comparison just as a changed one does: none of the texts kept in others_ is empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream is destroyed at the end of its statement, so the text is written out and the
// file closed before chmod runs. Setting the mode explicitly makes it independent of the umask;
// 0755 is what turns a file into a startable program.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// A failed conversion is recorded against the path, and the zeroed reference is still returned.
// Tests that need an item whose file is gone therefore add the item first and delete the file
// afterwards.
FSRef Ref(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    return ref;
}

class LoginItems : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/pelorix-login-XXXXXX";
        root_ = mkdtemp(pattern);
        // An unset variable is remembered as empty and later restored as empty, which the XDG base
        // directory rules treat like unset.
        savedConfig_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        autostart_ = root_ + "/config/autostart";
        std::system(("mkdir -p '" + autostart_ + "'").c_str());
        // Entries of other programs, which nothing here may change.
        others_ = {
            {"editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n"},
            {"broken.desktop", "this is not a key file \x01\x02"},
            {"disabled.desktop", "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n"},
        };
        for (auto& [name, text] : others_)
            WriteFile(autostart_ + "/" + name, text);
        // The bundle must be on disk before Ref can refer to it. From here on self_ plays the
        // running program, and the calls that add or remove the program's own item are checked
        // against it.
        self_ = MakeBundle("A");
        gApplicationFSRef = Ref(self_);
    }
    void TearDown() override {
        // Runs after each test and before the folder is deleted. A test that plants a further
        // foreign entry appends it to others_ to have it checked here as well.
        for (auto& [name, text] : others_)
            EXPECT_EQ(ReadFile(autostart_ + "/" + name), text) << name << " was touched";
        setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        std::system(("rm -rf '" + root_ + "'").c_str());
        gApplicationFSRef = FSRef{};
    }
    // A copy of the program (bundle identifier and executable) in folder.
    std::string MakeBundle(const std::string& folder, const char* identifier = nullptr) {
        // The bundle is named Pelorix.app whatever the folder, so two copies differ only in their
        // path and, if one is given, their identifier. A null identifier makes a copy of the
        // program itself.
        std::string app = root_ + "/" + folder + "/Pelorix.app";
        std::system(("mkdir -p '" + app + "/Contents/MacOS'").c_str());
        WriteFile(app + "/Contents/Info.plist",
                  std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                              "<dict><key>CFBundleIdentifier</key><string>") +
                      (identifier ? identifier : "example.orrinworks.pelorix") +
                      "</string><key>CFBundleExecutable</key><string>Pelorix</string>"
                      "<key>CFBundleName</key><string>Pelorix</string></dict></plist>");
        WriteFile(app + "/Contents/MacOS/Pelorix", "#!/bin/sh\n", 0755);
        return app;
    }
    std::string MakeProgram(const std::string& relative) {
        std::string path = root_ + "/" + relative;
        // Inside the single quotes the shell leaves spaces, double quotes, dollar signs and
        // backticks alone, which the quoting test relies on. A path with a single quote in it
        // would end the quoting early.
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        WriteFile(path, "#!/bin/sh\n", 0755);
        return path;
    }
    OSStatus Add(const std::string& path, bool hidden = false) {
        FSRef ref = Ref(path);
        return AddLoginItem(&ref, hidden);
    }
    // The listed items' paths, in order.
    std::vector<std::string> Listed() {
        CFRef<CFArrayRef> items;
        EXPECT_EQ(CopyLoginItems(items.adopt()), noErr);
        std::vector<std::string> paths;
        for (CFIndex i = 0; items && i < CFArrayGetCount(items); i++) {
            // The item and its URL are borrowed from the array: they are not released here and are
            // valid only while items holds it.
            auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
            auto url = static_cast<CFURLRef>(CFDictionaryGetValue(item, CFSTR("URL")));
            UInt8 buf[2048] = "";
            EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, buf, sizeof buf));
            paths.push_back(reinterpret_cast<char*>(buf));
        }
        return paths;
    }
    // The position counts from 0 and is what RemoveLoginItem takes. It holds only until the list
    // changes, because items are listed by entry name and not by the time they were added; look it
    // up again after an addition or removal.
    CFIndex IndexOf(const std::string& path) {
        std::vector<std::string> listed = Listed();
        for (size_t i = 0; i < listed.size(); i++)
            if (listed[i] == path)
                return CFIndex(i);
        return -1;
    }
    std::string root_, autostart_, savedConfig_, self_;
    // File name and exact contents of the entries that must survive the test byte for byte.
    std::vector<std::pair<std::string, std::string>> others_;
};

} // namespace

TEST_F(LoginItems, AddedAndRemovedWithoutTouchingOtherEntries) {
    EXPECT_EQ(Listed(), (std::vector<std::string>{autostart_ + "/editor.desktop"}))
        << "another program's entry is its own item; broken and disabled entries are not items";
    std::string tool = MakeProgram("bin/tool");
    ASSERT_EQ(Add(tool, true), noErr);
    // The position is looked up because the new entry may sort before or after editor.desktop.
    CFIndex at = IndexOf(tool);
    ASSERT_GE(at, 0);

    CFRef<CFArrayRef> items;
    ASSERT_EQ(CopyLoginItems(items.adopt()), noErr);
    auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, at));
    EXPECT_EQ(CFDictionaryGetValue(item, CFSTR("Hidden")), kCFBooleanTrue);
    // From here item dangles, as the array that owned it has been let go.
    items.reset();

    EXPECT_EQ(RemoveLoginItem(at), noErr);
    EXPECT_EQ(IndexOf(tool), -1);
    EXPECT_EQ(Listed().size(), 1u);
    // One item is left, at position 0, so 5 lies past the end and -1 before the start; both must
    // be refused without removing anything.
    EXPECT_EQ(RemoveLoginItem(5), errAENoSuchObject);
    EXPECT_EQ(RemoveLoginItem(-1), errAENoSuchObject);
}

TEST_F(LoginItems, ItemsThatCannotStartAreRefused) {
    WriteFile(root_ + "/notes.txt", "text");
    // The text file has mode 0644 and so cannot be executed; root_ is a plain folder and no
    // bundle. The count of 1 below, the editor's entry, shows that a refusal leaves no entry
    // behind.
    const std::string refused[] = {root_ + "/notes.txt", root_};
    for (const std::string& path : refused)
        EXPECT_EQ(Add(path), paramErr) << path;
    EXPECT_EQ(AddLoginItem(nullptr, false), paramErr);
    EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(LoginItems, EntriesNeverReplaceOneAnother) {
    // An entry of another program with the name the new one would take.
    others_.push_back({"tool.desktop", "[Desktop Entry]\nType=Application\nExec=mine\n"});
    WriteFile(autostart_ + "/tool.desktop", others_.back().second);
    // Both programs have the base name tool, so they compete with each other as well as with the
    // foreign tool.desktop. The four items are the editor, the foreign entry and these two.
    std::string first = MakeProgram("one/tool"), second = MakeProgram("two/tool");
    ASSERT_EQ(Add(first), noErr);
    ASSERT_EQ(Add(second), noErr);
    EXPECT_GE(IndexOf(first), 0);
    EXPECT_GE(IndexOf(second), 0);
    EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(LoginItems, StartedCommandIsOneQuotedArgument) {
    std::string odd = MakeProgram("odd dir/say \"hi\" $HOME `x`");
    ASSERT_EQ(Add(odd), noErr);
    // Reading the entries back yields the file name without guessing it, and the match on the path
    // shows that both layers of quoting are undone exactly.
    std::vector<PXAutostartEntry> entries;
    ASSERT_EQ(PXReadAutostartEntries(&entries), noErr);
    std::string file;
    for (const PXAutostartEntry& e : entries)
        if (e.path == odd)
            file = e.file;
    ASSERT_FALSE(file.empty());
    // Traced for one character: a double quote in the path becomes backslash and quote for the
    // command line, then the key file doubles the backslash, giving two backslashes and a quote.
    // The dollar sign and backtick go the same way.
    std::string text = ReadFile(autostart_ + "/" + file);
    // Quoted for the command line, then escaped for the key file.
    std::string expected =
        "Exec=\"" + root_ + "/odd dir/say \\\\\"hi\\\\\" \\\\$HOME \\\\`x\\\\`\"\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(LoginItems, OwnItemsFoundByIdentityNotByName) {
    std::string other = MakeBundle("B");
    std::string stale = MakeBundle("C");
    std::string notes = MakeProgram("Pelorix Notes");           // another program
    std::string goneNotes = MakeProgram("gone/Pelorix Helper"); // another program, gone
    std::string lookalike = MakeBundle("D", "example.someone.pelorix");
    for (const std::string& path : {self_, other, stale, notes, goneNotes, lookalike})
        ASSERT_EQ(Add(path), noErr) << path;
    // With the bundle in C deleted, its identifier can no longer be read from disk, yet its item
    // must still be told apart from the equally missing Pelorix Helper.
    std::system(("rm -rf '" + root_ + "/C' '" + root_ + "/gone'").c_str());
    EXPECT_GE(IndexOf(stale), 0) << "an item whose file is gone is still listed";

    EXPECT_EQ(AddSelfToLoginItems(), noErr);
    // The order is by byte value: '-' sorts before '.', and '.' before '_', so Pelorix-4.desktop
    // precedes Pelorix.desktop, and capitals come before the small e of editor.
    std::vector<std::string> listed = Listed();
    // In the order of the entries' names: Pelorix-4 (the look-alike),
    // Pelorix (this copy), Pelorix_Helper, Pelorix_Notes, editor.
    EXPECT_EQ(listed, (std::vector<std::string>{lookalike, self_, goneNotes, notes,
                                                autostart_ + "/editor.desktop"}))
        << "the other copy and the stale copy are gone; this copy is not added twice";

    Boolean found = false;
    EXPECT_EQ(RemoveSelfLoginItems(false, &found), noErr);
    EXPECT_TRUE(found);
    EXPECT_EQ(IndexOf(self_), -1);
    EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(LoginItems, AddSelfAddsThisCopyOnce) {
    // Starts as true so that a call which left it unset would be noticed.
    Boolean found = true;
    EXPECT_EQ(RemoveSelfLoginItems(true, &found), noErr);
    EXPECT_FALSE(found);
    EXPECT_EQ(AddSelfToLoginItems(), noErr);
    EXPECT_EQ(AddSelfToLoginItems(), noErr);
    std::vector<std::string> listed = Listed();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), self_), 1);
    EXPECT_EQ(listed.size(), 2u);

    // Where no item can be kept (a file stands where the folder of login
    // items belongs), the failure is the answer.
    std::system(("rm -rf '" + autostart_ + "'").c_str());
    WriteFile(autostart_, "not a folder");
    EXPECT_NE(AddSelfToLoginItems(), noErr);
    // The folder and the foreign entries are put back, since TearDown compares them after this
    // test too.
    std::system(("rm -f '" + autostart_ + "'; mkdir -p '" + autostart_ + "'").c_str());
    for (auto& [name, text] : others_)
        WriteFile(autostart_ + "/" + name, text);
}

// A list that cannot be read is no empty list: the removal says so.
TEST_F(LoginItems, AListThatCannotBeReadIsReportedNotTakenAsEmpty) {
    // The program's item really exists, so an answer of success with nothing found would be false.
    ASSERT_EQ(Add(self_), noErr);
    const std::string aside = root_ + "/aside";
    ASSERT_EQ(rename(autostart_.c_str(), aside.c_str()), 0);
    WriteFile(autostart_, "a file where the folder was");
    Boolean found = true;
    EXPECT_NE(RemoveSelfLoginItems(false, &found), noErr);
    EXPECT_FALSE(found);
    // The file has to go first: a folder cannot be renamed onto a regular file. The last check
    // then shows that the failed removal left the item in place.
    ASSERT_EQ(unlink(autostart_.c_str()), 0);
    ASSERT_EQ(rename(aside.c_str(), autostart_.c_str()), 0);
    EXPECT_GE(IndexOf(self_), 0);
}

TEST_F(LoginItems, EarlierProductRemovedByIdentityOnly) {
    struct Case {
        const char* what;
        std::string path;
        bool removed;
    };
    // The identifier ending in .helper begins with the earlier product's whole identifier, so a
    // match by prefix would remove it wrongly; the program and the folder named Stowline catch a
    // match by name.
    std::vector<Case> cases = {
        {"the earlier product", MakeBundle("S", "example.orrinworks.stowline"), true},
        {"the earlier product, gone", MakeBundle("G", "example.orrinworks.stowline"), true},
        {"a program named after it", MakeProgram("Stowline"), false},
        {"a look-alike identifier", MakeBundle("L", "example.orrinworks.stowline.helper"), false},
        {"a folder named after it", MakeBundle("Stowline Tools", "example.other.tools"), false},
        {"this program", self_, false},
    };
    for (const Case& c : cases)
        ASSERT_EQ(Add(c.path), noErr) << c.what;
    std::system(("rm -rf '" + root_ + "/G'").c_str());
    EXPECT_EQ(RemoveStowlineLoginItems(), noErr);
    for (const Case& c : cases)
        EXPECT_EQ(IndexOf(c.path) == -1, c.removed) << c.what;
    // Finding nothing counts as success here, unlike RemoveLoginItem with a position that does not
    // exist.
    EXPECT_EQ(RemoveStowlineLoginItems(), noErr); // nothing left to remove
}
