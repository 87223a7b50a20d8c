// Which folder is the trash of a volume other than the home folder's: the
// user's folder in the volume's shared .Trash, else .Trash-UID at its root,
// never reached through a link; and which folder is watched for it while it
// is missing or unusable. Made on /dev/shm, a mount root the user may
// write to on another device than the home folder.
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Expected results are written relative to this path, and SetUp compares it with the mount path
// the layer reports, so it has to be spelled as the mount root itself.
const fs::path kMount = "/dev/shm";

class VolumeTrash : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat mount, home;
        ASSERT_EQ(stat(kMount.c_str(), &mount), 0) << "no " << kMount;
        ASSERT_EQ(stat(getenv("HOME"), &home), 0);
        ASSERT_NE(mount.st_dev, home.st_dev) << "the home folder lies on " << kMount;
        FSRef root;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(kMount.c_str()), &root, nullptr),
                  noErr);
        FSCatalogInfo info;
        ASSERT_EQ(FSGetCatalogInfo(&root, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr),
                  noErr);
        volume_ = info.volume;
        char path[PATH_MAX];
        // Asking for the mount path shows that the volume really starts at kMount. Were it a plain
        // folder of a larger volume, the trash folders made below would not lie at the volume's
        // root.
        ASSERT_EQ(PXVolumeGetMountPath(volume_, path, sizeof path), noErr);
        ASSERT_EQ(fs::path(path), kMount) << kMount << " is no mount root here";
        // The test removes only what it made: a trash already there belongs
        // to the user.
        for (const std::string& name : {shared_, own_, std::string("px-elsewhere")})
            ASSERT_FALSE(fs::exists(fs::symlink_status(kMount / name)))
                << kMount / name << " exists already";
        // Set last because a failed assertion leaves SetUp early while TearDown still runs. With
        // the flag still false, TearDown then deletes nothing, so a trash found by the loop above
        // survives.
        made_ = true;
    }
    void TearDown() override {
        if (made_)
            Clear();
    }
    // remove_all deletes a link itself and not what it points to, so the link target px-elsewhere
    // needs its own call. Names that do not exist are no error.
    void Clear() {
        std::error_code ignored;
        fs::remove_all(kMount / shared_, ignored);
        fs::remove_all(kMount / own_, ignored);
        fs::remove_all(kMount / "px-elsewhere", ignored);
    }
    // The volume's trash as the layer finds it (not made); empty for none.
    std::string Found() {
        FSRef trash;
        UInt8 path[PATH_MAX];
        if (FSFindFolder(volume_, kTrashFolderType, kDontCreateFolder, &trash) != noErr ||
            FSRefMakePath(&trash, path, sizeof path) != noErr)
            return std::string();
        // The path is shortened as text, without resolving links: /dev/shm/.Trash-1000/files gives
        // .Trash-1000/files.
        return fs::path(reinterpret_cast<const char*>(path)).lexically_relative(kMount).string();
    }
    // The folder watched for the volume's trash, from the volume's root.
    std::string Watched() {
        char path[PATH_MAX];
        // The failure text differs from every expected value, and so from the volume's root, which
        // comes out as "." and not as an empty string.
        if (PXTrashWatchFolder(volume_, path, sizeof path) != noErr)
            return "(none)";
        return fs::path(path).lexically_relative(kMount).string();
    }

    FSVolumeRefNum volume_ = 0;
    bool made_ = false;
    const std::string uid_ = std::to_string(getuid());
    const std::string shared_ = ".Trash", own_ = ".Trash-" + std::to_string(getuid());
};

} // namespace

TEST_F(VolumeTrash, TheSharedTrashOrTheUsersOwnAndNeverThroughALinkAndWhatIsWatchedForIt) {
    // For user 1000 these are .Trash-1000/files and .Trash/1000/files.
    const std::string own = own_ + "/files", sharedOwn = shared_ + "/" + uid_ + "/files";
    const fs::path elsewhere = kMount / "px-elsewhere";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture and get all they need as
        // arguments. They spell the trash names out again, and these must match shared_ and own_
        // or Clear would leave folders behind.
        void (*make)(const fs::path& mount, const std::string& uid, const fs::path& elsewhere);
        std::string found;
        std::string watched;
    };
    const Case cases[] = {
        {"no trash yet: its coming is seen from the root",
         [](const fs::path&, const std::string&, const fs::path&) {}, "", "."},
        {"own trash without its files folder yet",
         [](const fs::path& m, const std::string& uid, const fs::path&) {
             // Nothing is found without the files folder, but the watch already moves from the
             // root down to the user's own trash.
             fs::create_directories(m / (".Trash-" + uid));
         },
         "", ".Trash-" + std::to_string(getuid())},
        {"own trash",
         [](const fs::path& m, const std::string& uid, const fs::path&) {
             fs::create_directories(m / (".Trash-" + uid) / "files");
         },
         own, own},
        {"shared trash with the sticky bit",
         [](const fs::path& m, const std::string& uid, const fs::path&) {
             fs::create_directories(m / ".Trash" / uid / "files");
             // The mode is set in a separate step because create_directories does not give the
             // sticky bit. The user's own trash is made as well, to show that the shared one wins
             // when both are usable.
             chmod((m / ".Trash").c_str(), 01777);
             fs::create_directories(m / (".Trash-" + uid) / "files");
         },
         sharedOwn, sharedOwn},
        {"shared trash without the sticky bit is passed over",
         [](const fs::path& m, const std::string& uid, const fs::path&) {
             fs::create_directories(m / ".Trash" / uid / "files");
             // Only the sticky bit differs from the case before, so the change of result comes
             // from it alone.
             chmod((m / ".Trash").c_str(), 0777);
             fs::create_directories(m / (".Trash-" + uid) / "files");
         },
         own, own},
        {"shared trash that is a link is passed over",
         [](const fs::path& m, const std::string& uid, const fs::path& e) {
             fs::create_directories(e / uid / "files");
             // The link's target gets the sticky bit, which leaves the link as the only reason to
             // pass it over.
             chmod(e.c_str(), 01777);
             fs::create_directory_symlink(e, m / ".Trash");
             fs::create_directories(m / (".Trash-" + uid) / "files");
         },
         own, own},
        {"the user's folder in the shared trash as a link is passed over",
         [](const fs::path& m, const std::string& uid, const fs::path& e) {
             // The target stands in for the user's folder itself, so files lies directly in it,
             // with no folder named after the user between.
             fs::create_directories(e / "files");
             fs::create_directories(m / ".Trash");
             chmod((m / ".Trash").c_str(), 01777);
             fs::create_directory_symlink(e, m / ".Trash" / uid);
             fs::create_directories(m / (".Trash-" + uid) / "files");
         },
         own, own},
        {"own trash as a link: none",
         [](const fs::path& m, const std::string& uid, const fs::path& e) {
             fs::create_directories(e / "files");
             fs::create_directory_symlink(e, m / (".Trash-" + uid));
         },
         "", "."},
        {"own trash's files folder as a link: none",
         [](const fs::path& m, const std::string& uid, const fs::path& e) {
             fs::create_directories(e);
             // The user's own trash is a real folder here, yet the root is watched, unlike in the
             // case where files is merely missing.
             fs::create_directories(m / (".Trash-" + uid));
             fs::create_directory_symlink(e, m / (".Trash-" + uid) / "files");
         },
         "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same names, so each starts from an empty root; making a link where
        // an earlier case left a folder would throw. TearDown removes what the last case made.
        Clear();
        c.make(kMount, uid_, elsewhere);
        EXPECT_EQ(Found(), c.found);
        EXPECT_EQ(Watched(), c.watched);
    }
}
