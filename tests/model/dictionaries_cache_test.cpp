// Completing file items when their files change between two reads of the same
// slot dictionary: whatever the first read looked up (kinds of content types,
// references and their checks, parent folders) must not leak into the second.
#include "ModelFixture.h"

#include "foundation/PXStrings.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "settings/PXPrefs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Utf8(CFStringRef s) {
    if (!s)
        return "<none>";
    char text[2048] = {};
    CFStringGetCString(s, text, sizeof text, kCFStringEncodingUTF8);
    return text;
}

void Write(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("notes", f);
    std::fclose(f);
}

// What the file layer says of the item at path now, from a new reference.
struct Expected {
    std::string kind, url, parent;
};

Expected FreshLook(const std::string& path) {
    Expected e;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return e;
    CFRef<CFStringRef> kind;
    if (LSCopyKindStringForRef(&ref, kind.adopt()) == noErr)
        e.kind = Utf8(kind);
    if (const CFRef<CFURLRef> url{CFURLCreateFromFSRef(nullptr, &ref)})
        e.url = Utf8(CFURLGetString(url));
    e.parent = path.substr(0, path.find_last_of('/'));
    return e;
}

class DictionariesCacheTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        char pattern[] = "/tmp/pxcacheXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        gPrefs.CheckForMissingItemsAtStartup = 0;
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        ModelTest::TearDown();
    }

    std::string folder_;
};

// Each row changes the file between the first and the second read; the
// second read must see the file as it is then, exactly as a new reference
// to it does, or notice that it is gone.
TEST_F(DictionariesCacheTest, ASecondReadSeesTheFileAsItIsNow) {
    enum Change { kNone, kRenamed, kMadeExecutable, kDeleted, kReplacedByNewFile };
    const struct {
        const char* what;
        Change change;
        const char* nowAt; // where the item is after the change; "" when gone
    } rows[] = {
        {"unchanged", kNone, "Notes.txt"},
        {"renamed to another type", kRenamed, "Notes.png"},
        {"made executable", kMadeExecutable, "Notes.txt"},
        {"deleted", kDeleted, ""},
        {"deleted and a new file made under its name", kReplacedByNewFile, "Notes.txt"},
    };
    gPrefs.CheckForMissingItemsAtStartup = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = folder_ + "/Notes.txt";
        Write(path);
        const CFRef<CFMutableDictionaryRef> d(
            FileItemDictionary(path, CFSTR("ttxt"), CFSTR("TEXT")));
        DockHandle dock = MakeDock(2, 1, 1, false);
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
                  noErr);
        const Expected before = FreshLook(path);
        EXPECT_EQ(Utf8(Slot(dock, 0, 0, 1)->kind), before.kind);

        const std::string moved = folder_ + "/Notes.png";
        switch (row.change) {
        case kNone:
            break;
        case kRenamed:
            ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
            break;
        case kMadeExecutable:
            ASSERT_EQ(chmod(path.c_str(), 0755), 0);
            break;
        case kDeleted:
            ASSERT_EQ(unlink(path.c_str()), 0);
            break;
        case kReplacedByNewFile:
            ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0); // keeps the old inode busy
            Write(path);
            ASSERT_EQ(chmod(path.c_str(), 0700), 0);
            break;
        }
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 1), 1, d, false, false, 0x596),
                  noErr);
        const SlotRecord* second = Slot(dock, 0, 1, 1);
        if (*row.nowAt) {
            const Expected now = FreshLook(folder_ + "/" + row.nowAt);
            ASSERT_FALSE(now.kind.empty());
            if (row.change == kRenamed || row.change == kMadeExecutable) {
                EXPECT_NE(now.kind, before.kind); // the row really changes what is looked up
            }
            EXPECT_EQ(second->missing, 0);
            EXPECT_EQ(Utf8(second->kind), now.kind);
            EXPECT_EQ(Utf8(second->url), now.url);
            EXPECT_EQ(Utf8(second->lastParentPath), now.parent);
            EXPECT_EQ(NameOf(second), row.nowAt);
        } else {
            const CFRef<CFStringRef> unknown(CopyIndStringAsCFString(128, 57));
            EXPECT_EQ(second->missing, 1);
            EXPECT_EQ(Utf8(second->kind), Utf8(unknown));
            EXPECT_EQ(Utf8(second->url), "");
        }
        std::string clear = "rm -f '" + folder_ + "'/*";
        ASSERT_EQ(std::system(clear.c_str()), 0);
    }
}

// The parent folder recorded for an item is its folder's own path, however
// deep the item lies.
TEST_F(DictionariesCacheTest, TheParentFolderIsTheItemsFolder) {
    const std::string nested = folder_ + "/Inner Folder";
    ASSERT_EQ(mkdir(nested.c_str(), 0755), 0);
    for (const std::string& path : {nested + "/Notes.txt", folder_ + "/Notes.txt"}) {
        SCOPED_TRACE(path);
        Write(path);
        const CFRef<CFMutableDictionaryRef> d(
            FileItemDictionary(path, CFSTR("ttxt"), CFSTR("TEXT")));
        DockHandle dock = MakeDock(1, 1, 1, false);
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
                  noErr);
        EXPECT_EQ(Utf8(Slot(dock, 0, 0, 1)->lastParentPath), path.substr(0, path.rfind('/')));
    }
}

} // namespace
