// Menu records and the menu-item helpers: hiding, separators at the end,
// command keys and their removal, item properties as text, the small menu
// font; and a menu popped up on the display and chosen from with the keys,
// and one whose item shows its icon.
#include "foundation/PXMenuHelpers.h"
#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/ColourIcons.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>

// Handed to posix_spawnp so that the key-sending program inherits this process's environment,
// including the DISPLAY it has to connect to.
extern char** environ;

namespace {

// The caller owns the returned string and must release it; Add does so by putting it in a CFRef.
CFStringRef Str(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

class Menus : public ::testing::Test {
protected:
    // The menu's ID, 200, comes back in the upper half of PopUpMenuSelect's result.
    void SetUp() override { ASSERT_EQ(CreateNewMenu(200, 0, &menu_), noErr); }
    void TearDown() override { ReleaseMenu(menu_); }
    // Returns the new item's index, counted from 1. It stays 0, which is no item, if the append
    // fails.
    MenuItemIndex Add(const char* text, MenuItemAttributes attributes = 0, MenuCommand id = 0) {
        CFRef<CFStringRef> s(Str(text));
        MenuItemIndex item = 0;
        EXPECT_EQ(AppendMenuItemTextWithCFString(menu_, s, attributes, id, &item), noErr);
        return item;
    }
    MenuRef menu_ = nullptr;
};

} // namespace

TEST_F(Menus, HidingAndShowingKeepOtherAttributes) {
    MenuItemIndex item = Add("Open", kMenuItemAttrIgnoreMeta);
    EXPECT_EQ(HideMenuItem(menu_, item), noErr);
    MenuItemAttributes a = 0;
    GetMenuItemAttributes(menu_, item, &a);
    // Hiding must add its bit to the attributes already there and showing must clear that bit
    // alone; writing a whole new value would lose the first attribute.
    EXPECT_EQ(a, kMenuItemAttrIgnoreMeta | kMenuItemAttrHidden);
    EXPECT_EQ(ShowMenuItem(menu_, item), noErr);
    GetMenuItemAttributes(menu_, item, &a);
    EXPECT_EQ(a, kMenuItemAttrIgnoreMeta);
    EXPECT_EQ(HideMenuItem(menu_, 9), menuItemNotFoundErr);
    EXPECT_EQ(ShowMenuItem(nullptr, 1), paramErr);
}

TEST_F(Menus, LastItemSeparator) {
    // An empty menu counts as ending in a separator, so code that adds one only when the answer is
    // false never puts a separator at the top.
    EXPECT_TRUE(IsLastMenuItemSeparator(menu_)) << "an empty menu";
    Add("Open");
    EXPECT_FALSE(IsLastMenuItemSeparator(menu_));
    Add("-", kMenuItemAttrSeparator);
    EXPECT_TRUE(IsLastMenuItemSeparator(menu_));
    Add("Close");
    EXPECT_FALSE(IsLastMenuItemSeparator(menu_));
}

TEST_F(Menus, CommandKeysFoundAndRemoved) {
    MenuItemIndex plain = Add("Plain");
    MenuItemIndex character = Add("Copy");
    SetItemCmd(menu_, character, 'C');
    MenuItemIndex virtualKey = Add("Delete");
    // With true the number is a virtual key code, not a character. The glyph is set as well so
    // that the removal below has one to clear.
    SetMenuItemCommandKey(menu_, virtualKey, true, 51);
    SetMenuItemKeyGlyph(menu_, virtualKey, 0x17);
    // A stored code of 0 is a real key here, so a check that takes zero to mean no command key
    // would miss this item.
    MenuItemIndex virtualZero = Add("A");
    SetMenuItemCommandKey(menu_, virtualZero, true, 0); // the A key's code is 0

    const struct {
        MenuItemIndex item;
        Boolean has;
    } cases[] = {
        {plain, false}, {character, true}, {virtualKey, true}, {virtualZero, true}, {99, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MenuItemHasCommandKey(menu_, c.item), c.has) << c.item;

    for (MenuItemIndex item : {character, virtualKey, virtualZero}) {
        EXPECT_EQ(RemoveMenuItemCommandKey(menu_, item), noErr);
        EXPECT_FALSE(MenuItemHasCommandKey(menu_, item)) << item;
        // Starts at -1 so that the 0 expected below can only have been written by the call.
        SInt16 glyph = -1;
        GetMenuItemKeyGlyph(menu_, item, &glyph);
        EXPECT_EQ(glyph, 0);
    }
    EXPECT_EQ(RemoveMenuItemCommandKey(menu_, 99), menuItemNotFoundErr);
}

TEST_F(Menus, PropertiesReadAsText) {
    MenuItemIndex item = Add("Item");
    // The property holds raw UTF-16 units: sizeof text is 10 bytes, which must read back as 5
    // characters.
    const UniChar text[] = {'h', 0xE9, 'l', 'l', 'o'};
    ASSERT_EQ(SetMenuItemProperty(menu_, item, FourCC("Dock"), FourCC("name"), sizeof text, text),
              noErr);
    // Three bytes hold one whole two-byte unit and one byte over, hence the length of 1 expected
    // below.
    const UInt8 odd[3] = {'a', 0, 'b'};
    SetMenuItemProperty(menu_, item, FourCC("Dock"), FourCC("odd "), 3, odd);

    CFRef<CFStringRef> s;
    ASSERT_EQ(
        CopyMenuItemPropertyAsCFString(menu_, item, FourCC("Dock"), FourCC("name"), s.adopt()),
        noErr);
    CFRef<CFStringRef> expected(CFStringCreateWithCharacters(nullptr, text, 5));
    EXPECT_EQ(CFStringCompare(s, expected, 0), kCFCompareEqualTo);
    ASSERT_EQ(
        CopyMenuItemPropertyAsCFString(menu_, item, FourCC("Dock"), FourCC("odd "), s.adopt()),
        noErr);
    EXPECT_EQ(CFStringGetLength(s), 1) << "a trailing odd byte is no character";

    // Every failure is -50 with no string.
    const struct {
        // One case asks an existing item for a tag it lacks, the other asks for an item that does
        // not exist.
        MenuItemIndex item;
        PropertyTag tag;
    } failures[] = {{item, FourCC("none")}, {7, FourCC("name")}};
    for (const auto& f : failures) {
        // The output starts non-null, so the call has to clear it itself on failure. A plain
        // pointer is used because a CFRef would try to release the marker.
        CFStringRef cleared = reinterpret_cast<CFStringRef>(1); // a marker, never released
        EXPECT_EQ(CopyMenuItemPropertyAsCFString(menu_, f.item, FourCC("Dock"), f.tag, &cleared),
                  paramErr);
        EXPECT_EQ(cleared, nullptr);
    }
}

TEST_F(Menus, SmallFontIsTheDesktopFontSmaller) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_EQ(SetSmallMenuFont(menu_), noErr);
    SInt16 id = 0;
    UInt16 size = 0;
    GetMenuFont(menu_, &id, &size);
    EXPECT_NE(id, 0);
    EXPECT_GE(size, 9);
    // These are Pascal strings, with the length in byte 0 and the text from byte 1, which is why
    // the names are cut out by pointer below. The menu's font is known only by ID, so it is turned
    // into a name before it is compared with the theme's small font.
    Str255 system, small;
    SInt16 systemSize = 0, smallSize = 0;
    Style style;
    ASSERT_EQ(GetThemeFont(kThemeSystemFont, 0, system, &systemSize, &style), noErr);
    ASSERT_EQ(GetThemeFont(kThemeSmallSystemFont, 0, small, &smallSize, &style), noErr);
    EXPECT_EQ(smallSize, size);
    EXPECT_LT(smallSize, systemSize);
    Str255 name;
    GetFontName(id, name);
    EXPECT_EQ(std::string(name + 1, name + 1 + name[0]),
              std::string(small + 1, small + 1 + small[0]));
}

namespace {

// Runs as a timer callback while the menu is open. The wait holds up the event loop until the keys
// have been sent; they queue on the display connection and the menu handles them once this
// returns.
void PressKeysLater(EventLoopTimerRef, void*) {
    const char* argv[] = {"xdotool", "key", "--delay", "80", "Down", "Down", "Return", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
}

} // namespace

TEST_F(Menus, PoppedUpMenuSkipsHiddenAndDisabledItems) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    Add("First");
    MenuItemIndex hidden = Add("Hidden");
    HideMenuItem(menu_, hidden);
    MenuItemIndex off = Add("Off");
    DisableMenuItem(menu_, off);
    Add("-", kMenuItemAttrSeparator);
    MenuItemIndex last = Add("Last");
    EventLoopTimerRef timer = nullptr;
    // PopUpMenuSelect returns only when the menu closes, so the keys must be arranged beforehand.
    // The interval of 0 makes the timer fire once, 0.3 seconds from now.
    InstallEventLoopTimer(GetMainEventLoop(), 0.3, 0, PressKeysLater, nullptr, &timer);
    SInt32 chosen = PopUpMenuSelect(menu_, 200, 200, 0);
    // Down selects the first item, the second Down skips the hidden, the
    // disabled item and the separator.
    EXPECT_EQ(chosen, (200 << 16) | last);
    RemoveEventLoopTimer(timer);
}

namespace {

// How many pixels of the screen's row y, from x0 to x1, have the icon's
// colour.
int BluePixelsInRow(int x0, int x1, int y) {
    // Reads the screen itself through a connection of its own, so it counts what is really
    // visible. An empty range, a failed connection or a failed capture gives 0.
    Display* display = PXTestOpenDisplay();
    if (!display)
        return 0;
    int blue = 0;
    XImage* image = x1 > x0 ? XGetImage(display, DefaultRootWindow(display), x0, y,
                                        unsigned(x1 - x0), 1, AllPlanes, ZPixmap)
                            : nullptr;
    if (image) {
        for (int x = 0; x < x1 - x0; ++x) {
            // The shifts assume pixels laid out as 0xRRGGBB. The icon's colour (0, 0.5, 1) is
            // about (0, 128, 255), and the limits allow roughly 16 steps of rounding in each
            // channel.
            const unsigned long p = XGetPixel(image, x, 0);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            blue += r < 16 && g >= 112 && g <= 144 && b >= 240;
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return blue;
}

// The shown pop-up menu's window size.
GtkRequisition ShownMenuSize() {
    // Remains 0 by 0 if no menu is shown. GTK puts a menu inside a top-level window of its own,
    // and such a window can outlive its menu's closing, so only mapped ones are measured.
    GtkRequisition size = {};
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            size = {gtk_widget_get_allocated_width(GTK_WIDGET(w->data)),
                    gtk_widget_get_allocated_height(GTK_WIDGET(w->data))};
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(windows);
    return size;
}

} // namespace

TEST_F(Menus, AnItemsIconIsDrawnBeforeItsTextAndTheMenuHasTheSizeMeasured) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    IconRef icon = PXTestNewColourIcon(0, 0.5, 1);
    ASSERT_TRUE(icon);
    const MenuItemIndex coloured = Add("Coloured");
    Add("Plain");
    ASSERT_EQ(SetMenuItemIconRef(menu_, coloured, icon), noErr);
    EXPECT_EQ(PXGetIconRefCount(icon), 2) << "the item holds the icon";
    // The count of 2 was the test's reference and the item's. After this the item's reference
    // alone keeps the icon alive, which the calls below that still use it depend on.
    ReleaseIconRef(icon);
    IconRef held = nullptr;
    EXPECT_EQ(GetMenuItemIconRef(menu_, coloured, &held), noErr);
    EXPECT_EQ(held, icon);
    EXPECT_EQ(SetMenuItemIconRef(menu_, 9, icon), menuItemNotFoundErr);
    SInt16 width = 0, height = 0;
    // Measured before the menu is shown, then compared with the real window's size at the end.
    ASSERT_EQ(PXGetPopUpMenuSize(menu_, &width, &height), noErr);
    EXPECT_GT(height, 0);

    const int kMenuLeft = 200;
    // Starts at -1 so that the expected 0 proves the plain row was actually examined.
    int colouredBlue = 0, plainBlue = -1;
    GtkRequisition shown = {};
    // Registered before the menu opens, because PopUpMenuSelect blocks. The locals captured by
    // reference are still alive when this runs, as that call is made from this same function.
    PXTestWhenMenuShown([&] {
        int x = 0, y = 0, plainX = 0, plainY = 0;
        if (PXTestShownMenuItemCentre("Coloured", &x, &y) &&
            PXTestShownMenuItemCentre("Plain", &plainX, &plainY)) {
            // The icon's 16 pixels, not more: it is drawn once, at the menus' size.
            PXTestWaitFor([&] { return (colouredBlue = BluePixelsInRow(kMenuLeft, x, y)) >= 14; });
            // Read only after the wait for the icon in the other row, so a count of 0 does not
            // merely mean that the menu was not painted yet.
            plainBlue = BluePixelsInRow(kMenuLeft, plainX, plainY);
            shown = ShownMenuSize();
        }
        // Outside the condition on purpose: the menu has to close even if the items were not
        // found, or PopUpMenuSelect would go on waiting. Closing without a choice gives its result
        // of 0.
        PXTestDismissShownMenus();
    });
    EXPECT_EQ(PopUpMenuSelect(menu_, 200, kMenuLeft, 0), 0);
    // Sixteen pixels are expected, with two either way for blended edges; an icon drawn twice or
    // at a larger size would exceed 18.
    EXPECT_GE(colouredBlue, 14);
    EXPECT_LE(colouredBlue, 18);
    EXPECT_EQ(plainBlue, 0);
    EXPECT_EQ(shown.width, width);
    EXPECT_EQ(shown.height, height);
}
