// Icons of files, folders, desktop entries and bundles come from a test icon
// theme installed into the test's own data folder; each picture of the theme
// has a colour of its own, so the pixels say which name and size was drawn.
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/icons/Icons.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"
#include "support/TestEnvironment.h"
#include "tests/platform/graphics_pixels.h"
#include "theme/primitives/PXImageSources.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The position in this list is what PictureColour and the tests' expected colours go by, and
// InstallTestTheme singles out index 4 by number. Reordering the names or putting one in the
// middle breaks them.
const char* const kNames[] = {
    "folder",           "text-x-generic",        "text-plain",    "application-x-executable",
    "pelorix-test-app", "application-x-generic", "drive-harddisk"};
const int kSizes[] = {16, 48, 128};

// The colour of a theme picture: red the size, green the name's index.
UInt32 PictureColour(int nameIndex, int size) {
    // Opaque 0xAARRGGBB, the form the tests read back from an image. For index 2 at size 48, red
    // is 48 (0x30) and green is 40 + 80 = 120 (0x78), which gives 0xFF307820.
    return 0xFF000000u | (UInt32(size) << 16) | (UInt32(40 + nameIndex * 40) << 8) | 0x20u;
}

// Both emblems have blue 0xFF where the theme pictures have 0x20, so a mark can't be mistaken for
// the icon beneath it.
constexpr UInt32 kAliasEmblem = 0xFFFFFFFFu, kLockedEmblem = 0xFF0000FFu;

// The function returns void because ASSERT_TRUE needs that. A failed save ends only this function:
// the caller goes on, with the test marked as failed.
void WritePNG(const std::string& path, int side, UInt32 colour) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    // GdkPixbuf wants 0xRRGGBBAA, so the shift pushes the alpha out at the top and 0xFF goes in as
    // the new one: 0xFF123456 becomes 0x123456FF. Whatever alpha is passed in, the picture is
    // opaque.
    gdk_pixbuf_fill(pb, (colour << 8) | 0xFF);
    ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pb);
}

std::string DataHome() {
    // XDG_DATA_HOME must be set before this runs, since a std::string can't be built from the null
    // that getenv returns for an unset variable.
    return std::getenv("XDG_DATA_HOME");
}

void InstallTestTheme() {
    std::string root = DataHome() + "/icons/PelorixTest";
    std::string dirs;
    for (int size : kSizes) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size) + "/all";
        g_mkdir_with_parents((root + "/" + dir).c_str(), 0755);
        // Grows into "16x16/all,48x48/all,128x128/all". These entries have to match the section
        // names written to index.theme below, or the theme lookup passes the directories over.
        dirs += (dirs.empty() ? "" : ",") + dir;
        for (int i = 0; i < int(std::size(kNames)); ++i)
            if (i != 4 || size == 48) // the application's icon comes at 48 only
                WritePNG(root + "/" + dir + "/" + kNames[i] + ".png", size, PictureColour(i, size));
    }
    // The emblems of the system's marks, one colour each, at 16 and 48.
    for (int size : {16, 48}) {
        // These are directories the loop above has already made, so this loop has to come second.
        // The theme has no emblem at 128.
        std::string dir = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/all/";
        WritePNG(dir + "emblem-symbolic-link.png", size, kAliasEmblem);
        WritePNG(dir + "emblem-readonly.png", size, kLockedEmblem);
    }
    // The stream is flushed and closed when the function returns, so the index is complete on disk
    // before SetUpTestSuite names the theme to GTK.
    std::ofstream index(root + "/index.theme");
    index << "[Icon Theme]\nName=PelorixTest\nComment=test\nDirectories=" << dirs << "\n";
    for (int size : kSizes)
        index << "\n[" << size << "x" << size << "/all]\nSize=" << size << "\nType=Fixed\n";
}

class Icons : public testing::Test {
protected:
    // Runs once for the suite, and its order matters: the theme must be on disk before GTK is told
    // its name, and the icon images are flushed last so that none from the earlier theme is left
    // for the tests to find.
    static void SetUpTestSuite() {
        ASSERT_TRUE(PXTestDisplayIsThere());
        InstallTestTheme();
        g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", "PelorixTest", nullptr);
        // The condition can't come true, so the wait runs its full time; its result is of no
        // interest.
        PXTestWaitFor([] { return false; }, 0.2); // the setting's own notices pass
        PXFlushIconImages();
    }
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. The fresh folder keeps tests that use the same file name, such as
        // notes.txt, apart.
        char pattern[] = "/tmp/pelorix-icons-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        // The path comes from the pattern in SetUp and holds no quote, so single quotes are
        // enough. The read-only file of the marks test goes too, as removing a file needs write
        // permission on its folder, not on the file.
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The caller releases the icon. The checks are EXPECT because ASSERT can't be used in a
    // function that returns a value, so after a failure the caller may get null.
    IconRef IconOf(const std::string& path) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
            << path;
        IconRef icon = nullptr;
        EXPECT_EQ(GetIconRefFromFileInfo(&ref, &icon), noErr) << path;
        return icon;
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = folder + "/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. The text is written by its length, which keeps zero bytes such as
        // the one in data.pxzz.
        std::ofstream(path) << text;
        return path;
    }
    std::string folder;
};

// The top-left pixel of the image, and its side.
struct Picked {
    // Either an icon name of the theme, such as "folder", or the full path when the picture came
    // from a file.
    std::string source;
    size_t side = 0;
    UInt32 pixel = 0;
};
// Without an image the defaults come back (empty source, side 0, pixel 0), so the caller's
// comparisons fail instead of a null image being read. The pixel is copied out before the CGRef
// lets the image go.
Picked Pick(IconRef icon, int side) {
    Picked p;
    CGRef<CGImageRef> image(PXIconRefCopyImage(icon, side));
    if (!image)
        return p;
    p.source = PXIconRefSourceName(icon, side);
    p.side = CGImageGetWidth(image);
    p.pixel = *static_cast<const UInt32*>(PXCGImageGetPixels(image));
    return p;
}

TEST_F(Icons, SizesAreChosenFromTheThemesOwn) {
    IconRef icon = IconOf(folder);
    ASSERT_TRUE(icon);
    // The smallest size at least as large, else the largest there is.
    struct Case {
        int asked, chosen;
    } cases[] = {{16, 16}, {17, 48}, {40, 48}, {48, 48}, {64, 128}, {128, 128}, {300, 128}};
    for (const Case& c : cases) {
        Picked p = Pick(icon, c.asked);
        EXPECT_EQ(p.source, "folder") << c.asked;
        // The image has the side of the theme's picture and is not scaled to the side asked for:
        // asking 17 gives 48, since 16 is too small, and asking 300 gives 128.
        EXPECT_EQ(p.side, size_t(c.chosen)) << c.asked;
        EXPECT_EQ(p.pixel, PictureColour(0, c.chosen)) << c.asked;
    }
    ReleaseIconRef(icon);
}

TEST_F(Icons, FilesDocumentsAndApplicationsGetTheirOwnIcons) {
    std::string app = Write("viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                              "Exec=true\nIcon=pelorix-test-app\n");
    // The entry is valid but its icon name is in no theme directory, so the generic application
    // icon is expected.
    std::string missing = Write("other.desktop", "[Desktop Entry]\nType=Application\nName=O\n"
                                                 "Exec=true\nIcon=no-such-icon-name\n");
    std::string picture = folder + "/own-icon.png";
    // Neither this blue (0x56) nor this side (64) occurs in the theme, so the pixel proves that
    // the file named by the absolute path was drawn.
    WritePNG(picture, 64, 0xFF123456u);
    std::string absolute = Write("abs.desktop", "[Desktop Entry]\nType=Application\nName=A\n"
                                                "Exec=true\nIcon=" +
                                                    picture + "\n");
    struct Case {
        std::string path;
        std::string source;
        UInt32 pixel;
    } cases[] = {
        {Write("notes.txt", "plain words\n"), "text-plain", PictureColour(2, 48)},
        // No icon of its own type in the theme: the generic one of its kind.
        {Write("data.pxzz", std::string("\x01\x02\x03\x00\xff", 5)), "application-x-generic",
         PictureColour(5, 48)},
        {app, "pelorix-test-app", PictureColour(4, 48)},
        {missing, "application-x-executable", PictureColour(3, 48)},
        {absolute, picture, 0xFF123456u},
        // A volume's root shows its volume's icon, a folder on it a folder's.
        {"/", "drive-harddisk", PictureColour(6, 48)},
        {folder, "folder", PictureColour(0, 48)},
    };
    for (const Case& c : cases) {
        IconRef icon = IconOf(c.path);
        ASSERT_TRUE(icon) << c.path;
        // 48 is the one size at which the theme has a picture for every name, the application's
        // own included.
        Picked p = Pick(icon, 48);
        EXPECT_EQ(p.source, c.source) << c.path;
        EXPECT_EQ(p.pixel, c.pixel) << c.path;
        ReleaseIconRef(icon);
    }
}

TEST_F(Icons, ABundleShowsTheIconItsInfoNames) {
    // Info.plist names the icon as "Tool", without an extension; the test expects
    // Resources/Tool.icns to be found from it.
    std::string bundle = folder + "/Tool.app/Contents";
    g_mkdir_with_parents((bundle + "/Resources").c_str(), 0755);
    std::ofstream(bundle + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIconFile</key><string>Tool</string></dict></plist>\n";
    PXTestCanvas drawn(128, 128);
    CGContextSetRGBFillColor(drawn.ctx, 0, 0.5, 1, 1);
    CGContextFillRect(drawn.ctx, CGRect{{0, 0}, {128, 128}});
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(drawn.ctx));
    // The same family bytes are used twice: straight from memory through
    // GetIconRefFromIconFamilyPtr, then as the bundle's icon file.
    CFRef<CFDataRef> family(PXIconFamilyDataCreateFromImage(image));
    ASSERT_TRUE(family);
    std::ofstream(bundle + "/Resources/Tool.icns", std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(family)), CFDataGetLength(family));
    IconRef fromFamily = nullptr;
    ASSERT_EQ(
        GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &fromFamily),
        noErr);
    CGRef<CGImageRef> plotted(CreateImageFromIconRef(fromFamily));
    ASSERT_TRUE(plotted);
    EXPECT_EQ(CGImageGetWidth(plotted), 128u) << "the family's own largest size";
    ReleaseIconRef(fromFamily);
    IconRef icon = IconOf(folder + "/Tool.app");
    Picked p = Pick(icon, 128);
    EXPECT_EQ(p.source, bundle + "/Resources/Tool.icns");
    EXPECT_EQ(p.side, 128u);
    // Green alone is compared. It was filled at 0.5, and 0.5 * 255 = 127.5 rounds up to 128, which
    // is 0x80.
    EXPECT_EQ((p.pixel >> 8) & 0xFF, 0x80u);
    ReleaseIconRef(icon);
}

TEST_F(Icons, ADamagedIconShowsTheGenericOneAndIsNotReadAgain) {
    // The text opens with the PNG signature, so the file looks like a picture by its first bytes
    // but can't be decoded.
    std::string damaged = Write("damaged.png", "\x89PNG\r\n\x1a\n not a picture at all");
    std::string app = Write("broken.desktop", "[Desktop Entry]\nType=Application\nName=B\n"
                                              "Exec=true\nIcon=" +
                                                  damaged + "\n");
    IconRef icon = IconOf(app);
    // This first drawing has to come before the file is mended, as it is the one that meets the
    // damage.
    Picked first = Pick(icon, 48);
    EXPECT_EQ(first.source, "application-x-executable");
    // The picture is mended on disk: the icon keeps what it found, it does
    // not read the file again at each drawing.
    WritePNG(damaged, 48, 0xFF00FF00u);
    // The file is now a good picture of exactly the side asked for, so a second read would show up
    // as its path in the source.
    EXPECT_EQ(Pick(icon, 48).source, "application-x-executable");
    ReleaseIconRef(icon);
}

TEST_F(Icons, CalendarApplicationsAreKnownByTheirCategories) {
    EXPECT_TRUE(PXDesktopEntryIsCalendar(
        Write("cal.desktop", "[Desktop Entry]\nType=Application\nName=C\nExec=true\n"
                             "Categories=Office;Calendar;\n")
            .c_str()));
    // "CalendarLike" begins with the wanted word, so this fails if categories are searched as
    // plain text and not compared entry by entry.
    EXPECT_FALSE(PXDesktopEntryIsCalendar(
        Write("ed.desktop", "[Desktop Entry]\nType=Application\nName=E\nExec=true\n"
                            "Categories=Office;CalendarLike;\n")
            .c_str()));
    EXPECT_FALSE(PXDesktopEntryIsCalendar(Write("x.desktop", "not a desktop entry").c_str()));
}

TEST_F(Icons, SelectedIsDarkerAndDisabledIsFainterThanNormal) {
    IconRef icon = IconOf(folder);
    // The rectangle has the side of a theme picture, so it is drawn without scaling and the centre
    // pixel can be compared exactly.
    CGRect rect = {{0, 0}, {48, 48}};
    PXTestCanvas normal(48, 48), selected(48, 48), disabled(48, 48);
    ASSERT_EQ(PlotIconRefInContext(normal.ctx, &rect, kAlignNone, kTransformNone, nullptr, 0, icon),
              noErr);
    ASSERT_EQ(
        PlotIconRefInContext(selected.ctx, &rect, kAlignNone, kTransformSelected, nullptr, 0, icon),
        noErr);
    ASSERT_EQ(
        PlotIconRefInContext(disabled.ctx, &rect, kAlignNone, kTransformDisabled, nullptr, 0, icon),
        noErr);
    EXPECT_EQ(normal.At(24, 24), PictureColour(0, 48));
    EXPECT_EQ(selected.Alpha(24, 24), 255);
    // The normal icon has red 48 and green 40 here, so the selected one must stay below 36 and 30.
    EXPECT_LT(selected.Red(24, 24), normal.Red(24, 24) * 3 / 4);
    EXPECT_LT(selected.Green(24, 24), normal.Green(24, 24) * 3 / 4);
    EXPECT_NEAR(disabled.Alpha(24, 24), 128, 2);
    ReleaseIconRef(icon);
}

// The image's pixel at x, y (row 0 at the top).
UInt32 ImagePixel(CGImageRef image, size_t x, size_t y) {
    // Rows are stepped in bytes, since a row may be longer than its pixels; only then is x counted
    // in 32-bit pixels. Neither x nor y is checked against the image's size.
    auto* row =
        static_cast<const UInt8*>(PXCGImageGetPixels(image)) + y * CGImageGetBytesPerRow(image);
    return reinterpret_cast<const UInt32*>(row)[x];
}

TEST_F(Icons, AliasesAndLockedItemsShowTheSystemsMarks) {
    std::string plain = Write("notes.txt", "plain words\n");
    std::string link = folder + "/link.txt";
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    std::string locked = Write("kept.txt", "keep\n");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    struct Case {
        std::string path;
        UInt32 bottomLeft, bottomRight;
    } cases[] = {
        {plain, PictureColour(2, 48), PictureColour(2, 48)},
        {link, kAliasEmblem, PictureColour(2, 48)},
        {locked, PictureColour(2, 48), kLockedEmblem},
    };
    for (const Case& c : cases) {
        FSRef ref;
        // The reference must name the link itself. If the link were followed, the item would be
        // notes.txt and would have no alias mark to show.
        ASSERT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(c.path.c_str()),
                                           kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr),
                  noErr);
        IconRef icon = nullptr;
        ASSERT_EQ(GetIconRefFromFileInfo(&ref, &icon), noErr) << c.path;
        CGRef<CGImageRef> image(PXIconRefCopyImage(icon, 48));
        ASSERT_TRUE(image);
        ASSERT_EQ(CGImageGetWidth(image), 48u);
        // Each mark fills its bottom corner at half the side; the top stays
        // the icon's own.
        EXPECT_EQ(ImagePixel(image, 4, 44), c.bottomLeft) << c.path;
        // At side 48 a mark is 24 across, so the left one covers x 0 to 23 and y 24 to 47. This
        // point lies near its inner corner, while the points at y 20 below lie just above the
        // marks.
        EXPECT_EQ(ImagePixel(image, 20, 28), c.bottomLeft) << c.path;
        EXPECT_EQ(ImagePixel(image, 44, 44), c.bottomRight) << c.path;
        EXPECT_EQ(ImagePixel(image, 4, 20), PictureColour(2, 48)) << c.path;
        EXPECT_EQ(ImagePixel(image, 44, 20), PictureColour(2, 48)) << c.path;
        ReleaseIconRef(icon);
    }
}

TEST_F(Icons, AThemedIconGivesAFamilyOfTheSizesItHas) {
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(0, FourCC("macs"), FourCC("fldr"), &icon), noErr);
    Handle family = nullptr;
    ASSERT_EQ(IconRefToIconFamily(icon, 0xFFFFFFFF, &family), noErr);
    ASSERT_TRUE(family);
    // This points into the handle's own block, so the handle is disposed of only after the last
    // use of the bytes.
    const void* bytes = *family;
    size_t length = size_t(GetHandleSize(family));
    // Each element drawn from the theme's own picture for that side; the
    // theme goes no larger than 128, so the family does not either.
    struct Element {
        OSType type;
        // Red tells which size an element was drawn from. The il32 element is 32 across and the
        // theme has no 32, so the 48 picture is expected, reduced.
        UInt32 colour;
    } elements[] = {{FourCC("is32"), PictureColour(0, 16)},
                    {FourCC("il32"), PictureColour(0, 48)},
                    {FourCC("ih32"), PictureColour(0, 48)},
                    {FourCC("it32"), PictureColour(0, 128)}};
    for (const Element& e : elements) {
        CGRef<CGImageRef> image(PXIconFamilyCopyElementImage(bytes, length, e.type));
        ASSERT_TRUE(image) << e.type;
        EXPECT_EQ(ImagePixel(image, 3, 3), e.colour) << e.type;
    }
    // This element would be 256 across, more than the theme's largest picture, so the family must
    // leave it out.
    EXPECT_FALSE(PXIconFamilyCopyElementImage(bytes, length, FourCC("ic08")));
    // Back to an icon: the family draws as the theme did.
    IconRef copy = nullptr;
    ASSERT_EQ(GetIconRefFromIconFamilyPtr(bytes, Size(length), &copy), noErr);
    Picked p = Pick(copy, 128);
    EXPECT_EQ(p.side, 128u);
    EXPECT_EQ(p.pixel, PictureColour(0, 128));
    EXPECT_EQ(Pick(copy, 16).pixel, PictureColour(0, 128)) << "a family shows its largest, reduced";
    ReleaseIconRef(copy);
    DisposeHandle(family);
    ReleaseIconRef(icon);
}

TEST_F(Icons, AnIconThemeChangeDropsThePicturesAndAsksForARedraw) {
    IconRef icon = IconOf(folder);
    // Drawing once fills the image cache; without it the check for an empty cache after the change
    // would prove nothing.
    ASSERT_EQ(Pick(icon, 48).source, "folder");
    ASSERT_GT(PXIconImageCacheBytes(), 0u);
    // Static, because the handler is a lambda without captures and could not reach an ordinary
    // local variable.
    static int redraws = 0;
    PXSetIconThemeChangedHandler([] { ++redraws; });
    g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", "hicolor", nullptr);
    EXPECT_TRUE(PXTestWaitFor([] { return redraws > 0; }));
    EXPECT_EQ(PXIconImageCacheBytes(), 0u);
    // The theme is set once for the whole suite, so it has to be put back for the tests that
    // follow. Waiting for a second redraw makes sure the change has arrived before the same icon
    // is drawn again.
    g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", "PelorixTest", nullptr);
    EXPECT_TRUE(PXTestWaitFor([] { return redraws > 1; }));
    EXPECT_EQ(Pick(icon, 48).source, "folder");
    PXSetIconThemeChangedHandler(nullptr);
    ReleaseIconRef(icon);
}

} // namespace
