// The real program under openbox shows a dock file made by the test at the
// size its grid and item names need. Its middle slot holds a desktop entry
// with an icon of the test's own icon theme; the dock window's pixels, read
// back from the X server, show that icon's two colours where the dock's
// geometry puts the slot's icon, and nowhere else.
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXHandles.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Offscreen.h"
#include "platform/memory/Memory.h"
#include "settings/PXDockFont.h"
#include "settings/PXPrefs.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr SInt16 kColumns = 3, kRows = 1, kIconSide = 48;
constexpr SlotPosition kIconSlot = 1; // row 0, column 1
const char* const kDockName = "Beacon dock";
const char* const kIconName = "pelorix-test-beacon";

// The icon: its left half magenta, its right half teal, colours no dock
// draws of its own.
constexpr UInt32 kLeftColour = 0xFFE010C8u, kRightColour = 0xFF10C8B4u;
constexpr int kColourTolerance = 24;

bool Near(unsigned long pixel, UInt32 colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 255) - int((colour >> shift) & 255)) > kColourTolerance)
            return false;
    return true;
}

void WriteBytes(const fs::path& path, const void* bytes, size_t length) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), long(length));
}

void WriteIcon(const fs::path& path) {
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, kIconSide, kIconSide, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst));
    auto* data = static_cast<UInt8*>(CGBitmapContextGetData(c));
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x)
            reinterpret_cast<UInt32*>(data + size_t(y) * CGBitmapContextGetBytesPerRow(c))[x] =
                x < kIconSide / 2 ? kLeftColour : kRightColour;
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> png(PXCopyImagePNGData(image));
    ASSERT_TRUE(png);
    WriteBytes(path, CFDataGetBytePtr(png), size_t(CFDataGetLength(png)));
}

CFStringRef Text(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

CFNumberRef Number(SInt32 n) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
}

CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

CFMutableArrayRef NewArray() {
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

void Put(CFMutableDictionaryRef d, const char* key, CFTypeRef value) {
    const CFRef<CFTypeRef> held(value); // the value is handed over
    CFDictionarySetValue(d, CFRef<CFStringRef>(Text(key)), held);
}

// The item of the desktop entry, as a saved dock holds it: its codes and
// an alias of the file; the program completes the rest from the file.
CFMutableDictionaryRef EntryItem(const fs::path& entry) {
    FSRef file{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(entry.c_str()), &file, nullptr), noErr);
    AliasHandle alias = nullptr;
    EXPECT_EQ(FSNewAliasMinimal(&file, &alias), noErr);
    CFMutableDictionaryRef item = NewDictionary();
    Put(item, "CreatorType", Text("????"));
    Put(item, "FileType", Text("APPL"));
    Put(item, "Name", Text("Beacon"));
    if (alias) {
        Handle h = reinterpret_cast<Handle>(alias);
        Put(item, "Alias",
            CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(*h), GetHandleSize(h)));
        DisposeHandle(h);
    }
    return item;
}

// A dock of 3 x 1 slots without a title bar, its middle slot holding item.
CFMutableDictionaryRef DockDictionary(CFMutableDictionaryRef item) {
    CFMutableDictionaryRef dock = NewDictionary();
    Put(dock, "Name", Text(kDockName));
    Put(dock, "HorizontalSlots", Number(kColumns));
    Put(dock, "VerticalSlots", Number(kRows));
    Put(dock, "IconSize", Number(kIconSide));
    Put(dock, "Titlebar", CFRetain(kCFBooleanFalse));
    const CFRef<CFMutableArrayRef> row(NewArray());
    for (SInt16 column = 0; column < kColumns; ++column) {
        if (column == kIconSlot) {
            CFArrayAppendValue(row, item);
        } else {
            CFRef<CFMutableDictionaryRef> empty(NewDictionary());
            CFArrayAppendValue(row, empty);
        }
    }
    CFMutableArrayRef rows = NewArray();
    CFArrayAppendValue(rows, row);
    const CFRef<CFMutableDictionaryRef> layer(NewDictionary());
    Put(layer, "Slots", rows);
    CFMutableArrayRef layers = NewArray();
    CFArrayAppendValue(layers, layer);
    Put(dock, "Layers", layers);
    return dock;
}

void WritePropertyList(const fs::path& path, CFPropertyListRef list) {
    CFRef<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, list));
    ASSERT_TRUE(xml);
    WriteBytes(path, CFDataGetBytePtr(xml), size_t(CFDataGetLength(xml)));
}

// The dock's window size and where its geometry puts the slot's icon in
// the window, worked out by the program's own code from the same dock
// dictionary, with the dock font measured as start-up measures it.
struct DockLayout {
    SInt16 width = 0, height = 0;
    Rect icon{};
};

DockLayout LayoutOf(CFDictionaryRef dictionary) {
    DockLayout layout;
    EXPECT_EQ(UpdateDockFontHeight(), noErr);
    DockHandle dock = nullptr;
    EXPECT_EQ(MakeDockRecordForPropertyList(dictionary, &dock), noErr);
    if (!dock)
        return layout;
    (*dock)->iconSize = kIconSide;
    (*dock)->titlebar = false;
    EXPECT_EQ(CalcDockWindowSize(dock, &layout.height, &layout.width), noErr);
    EXPECT_EQ(GetSlotIconRect(dock, kIconSlot, &layout.icon), noErr);
    EXPECT_EQ(DisposeDock(dock), noErr);
    return layout;
}

// The window's size as the X server has it.
bool WindowSize(unsigned long window, int* width, int* height) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display, window, &attributes);
    XCloseDisplay(display);
    *width = attributes.width;
    *height = attributes.height;
    return known;
}

// Counts of the icon's colours inside and outside a rectangle of a window.
struct IconPixels {
    int leftInside = 0, rightInside = 0, outside = 0;
    long leftColumns = 0, rightColumns = 0; // sums of the columns, for their means
};

bool ReadIconPixels(unsigned long window, const Rect& place, IconPixels* found) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                          unsigned(attributes.height), AllPlanes, ZPixmap);
    *found = IconPixels{};
    if (image) {
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const bool left = Near(pixel, kLeftColour), right = Near(pixel, kRightColour);
                if (!left && !right)
                    continue;
                const bool inside =
                    x >= place.left && x < place.right && y >= place.top && y < place.bottom;
                if (!inside) {
                    ++found->outside;
                    continue;
                }
                (left ? found->leftInside : found->rightInside)++;
                (left ? found->leftColumns : found->rightColumns) += x;
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

} // namespace

TEST(DockIconPixelsE2ETest, TheSlotsIconIsOnScreenWhereTheGeometryPutsIt) {
    PXTestWindowManager windowManager;
    ASSERT_TRUE(windowManager.Start());
    ProgramHome home("icon-pixels");
    // The icon in the icon theme of the program's data folder, and a desktop
    // entry that names it.
    WriteIcon(home.Data() / "icons" / "hicolor" / "48x48" / "apps" /
              (std::string(kIconName) + ".png"));
    const fs::path entry = home.Data() / "applications" / "pelorix-test-beacon.desktop";
    const std::string entryText = "[Desktop Entry]\nType=Application\nName=Beacon\nExec=true\n"
                                  "Icon=" +
                                  std::string(kIconName) + "\n";
    WriteBytes(entry, entryText.data(), entryText.size());

    CFRef<CFMutableDictionaryRef> item(EntryItem(entry));
    CFRef<CFMutableDictionaryRef> dock(DockDictionary(item));
    const fs::path dockFile = home.Config() / "pelorix" / "Docks" / "Beacon.px5d";
    WritePropertyList(dockFile, dock);
    // The plain look, which the layout below is worked out for: no theme,
    // chosen on this system (preferences from before it get the default
    // theme in place of none).
    home.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                    "<key>AskedAboutVersionChecking</key><true/>"
                    "<key>ThemeID</key><string>" kPXThemeNone "</string>"
                    "<key>OSVersion</key><string>10.6.8</string>"
                    "<key>Docks</key><array><string>file://" +
                    dockFile.string() + "</string></array>");
    const DockLayout layout = LayoutOf(dock);
    const Rect& place = layout.icon;
    ASSERT_EQ(place.right - place.left, kIconSide);
    ASSERT_EQ(place.bottom - place.top, kIconSide);

    pid_t pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";
    unsigned long window = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (window = PXTestFindShownWindow(pid, kDockName)); }))
        << "the dock window is mapped";
    // The window has the size the dock's grid and item names need.
    int width = 0, height = 0;
    EXPECT_TRUE(PXTestWaitFor([&] {
        return WindowSize(window, &width, &height) && width == layout.width &&
               height == layout.height;
    })) << width
        << " x " << height << " shown for " << layout.width << " x " << layout.height;
    // The window is drawn once it is mapped; wait until the icon is there.
    IconPixels pixels;
    // The icon is as large as the place, each colour covering its half but
    // for a few edge pixels.
    const int half = (place.right - place.left) * (place.bottom - place.top) / 2;
    const int mostOfHalf = half * 9 / 10;
    const bool drawn = PXTestWaitFor([&] {
        return ReadIconPixels(window, place, &pixels) && pixels.leftInside >= mostOfHalf &&
               pixels.rightInside >= mostOfHalf;
    });
    EXPECT_TRUE(drawn) << "icon place " << place.top << "," << place.left << "," << place.bottom
                       << "," << place.right << ": " << pixels.leftInside << " left and "
                       << pixels.rightInside << " right pixels inside, " << pixels.outside
                       << " outside";
    EXPECT_EQ(pixels.outside, 0) << "the icon's colours appear outside its slot";
    if (pixels.leftInside && pixels.rightInside) {
        EXPECT_LT(pixels.leftColumns / pixels.leftInside, pixels.rightColumns / pixels.rightInside)
            << "the icon is drawn the right way round";
    }
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}
