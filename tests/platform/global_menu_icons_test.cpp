// An item's icon reaches the global menu as the item's picture: a PNG of the
// icon drawn at the menus' icon size. An item without an icon has none.
#include "platform/cf/CFRef.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/Menus.h"
#include "support/ColourIcons.h"
#include "support/ExportedMenus.h"
#include "support/FakeDesktop.h"
#include "support/TestEnvironment.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The picture's side and its centre pixel (0xRRGGBB); side 0 when the bytes
// are not a picture.
struct Picture {
    // A default-built Picture already means failure, so ReadPicture can hand back an untouched
    // one.
    int side = 0;
    unsigned centre = 0;
};
Picture ReadPicture(const std::vector<unsigned char>& bytes) {
    Picture p;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    // The steps stop at the first failure. A null loader or empty icon data therefore ends with
    // read false and side 0, not a crash.
    const bool read = loader &&
                      gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) &&
                      gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* image = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) {
        p.side = gdk_pixbuf_get_width(image);
        // The width serves for both directions, so the picture is taken to be square: at side 16
        // this is row 8, column 8. Stepping by the channel count works with or without an alpha
        // channel.
        const guchar* px = gdk_pixbuf_get_pixels(image) +
                           (p.side / 2) * gdk_pixbuf_get_rowstride(image) +
                           (p.side / 2) * gdk_pixbuf_get_n_channels(image);
        p.centre = (unsigned(px[0]) << 16) | (unsigned(px[1]) << 8) | px[2];
    }
    // The loader owns the pixbuf, so it is released after the pixel has been read.
    if (loader)
        g_object_unref(loader);
    return p;
}

} // namespace

TEST(GlobalMenu, AnItemsIconIsItsPicture) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    FakeMenuRegistrar registrar;
    ASSERT_TRUE(registrar.Running());
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    SetMenuTitleWithCFString(menu, CFSTR("Disks"));
    MenuItemIndex disk = 0;
    AppendMenuItemTextWithCFString(menu, CFSTR("Red disk"), 0, 1, &disk);
    AppendMenuItemTextWithCFString(menu, CFSTR("Plain"), 0, 2, nullptr);
    IconRef icon = PXTestNewColourIcon(1, 0, 0);
    ASSERT_TRUE(icon);
    ASSERT_EQ(SetMenuItemIconRef(menu, disk, icon), noErr);
    // The test's own reference goes before the menu is exported, so the export relies on the menu
    // keeping the icon.
    ReleaseIconRef(icon);
    ASSERT_EQ(PXSetMenuBar({menu}, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(PXGetMenuBarPlace(), kPXMenuBarGlobalMenu);

    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus);
    const std::string us = g_dbus_connection_get_unique_name(bus);
    // Declared outside the polling lambda because shown points into it after the wait. Each poll
    // reads the menu again, so shown is looked up afresh too.
    PXTestMenuEntry exported;
    const PXTestMenuEntry* shown = nullptr;
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXTestMenuEntry* disks =
            PXTestReadExportedMenu(bus, us, PXMenuBarObjectPath(), &exported)
                ? exported.Child("Disks")
                : nullptr;
        shown = disks ? disks->Child("Red disk") : nullptr;
        return shown && !shown->icon.empty();
    })) << "no picture for the item with an icon";
    // After a timeout shown may be null, and the failure is already reported above.
    if (shown) {
        const Picture p = ReadPicture(shown->icon);
        EXPECT_EQ(p.side, 16) << "drawn at the menus' icon size";
        EXPECT_EQ(p.centre, 0xFF0000u);
        // Disks needs no check here: shown was found through it in the same reading.
        const PXTestMenuEntry* plain = exported.Child("Disks")->Child("Plain");
        ASSERT_TRUE(plain);
        EXPECT_TRUE(plain->icon.empty());
    }
    g_object_unref(bus);
    // The menu bar lets go of the menu before the test releases it.
    PXClearMenuBar();
    ReleaseMenu(menu);
}
