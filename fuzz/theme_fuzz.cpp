// Feeds arbitrary bytes to the theme reader as a bundle's "Theme.plist", then
// asks every reader of the loaded tree what the dock code asks of it and
// draws its parts at every position into a small bitmap.
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "theme/PXSliceBounds.h"
#include "theme/PXSlices.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Each input is written over the plist of a bundle that is made on the first call and kept for the
// process. If it loads as a theme, every part is tried at every position: 6 parts by 11 positions,
// with four drawings each, make 264 drawings. The readers that need neither name run once
// afterwards, and the tree is then walked for its bounds. No result is checked, so a finding is a
// crash or a sanitizer report.
const char* const kPositions[] = {"North",       "South",      "East",       "West",
                                  "Vertical",    "Horizontal", "NoTitlebar", "NorthDrawer",
                                  "SouthDrawer", "WestDrawer", "EastDrawer"};
const char* const kParts[] = {"Window", "Slot", "MinimisedDock", "Drawer", "SingleTab", "Label"};

// A theme bundle made once; each input replaces its Theme.plist.
std::string BundlePath() {
    static std::string path;
    if (path.empty()) {
        std::string templ = "/tmp/pelorix-theme-fuzz.XXXXXX";
        if (!mkdtemp(templ.data()))
            std::abort();
        // The exit handler captures nothing, so it needs a static to reach the folder. Being
        // constructed before the handler is registered, the string is still alive when the handler
        // runs.
        static std::string folder = templ;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        path = templ + "/Fuzz.px5skin";
        // The empty entry makes the bundle folder itself; mkdir makes one level at a time, so
        // parents come before children.
        for (const char* sub : {"", "/Contents", "/Contents/Resources"})
            mkdir((path + sub).c_str(), 0755);
        FILE* info = std::fopen((path + "/Contents/Info.plist").c_str(), "w");
        std::fputs("<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                   "<string>example.theme.fuzz</string></dict></plist>",
                   info);
        std::fclose(info);
    }
    return path;
}

// The caller owns the returned string and must release it.
CFStringRef Name(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// Every "Bounds" dictionary of the tree laid out in every orientation.
void LayOutBounds(CFTypeRef value, int depth) {
    // The depth limit bounds the recursion, and so the stack, however deeply the input nests.
    if (!value || depth > kThemeTreeMaxDepth)
        return;
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        CFIndex n = CFArrayGetCount(CFArrayRef(value));
        for (CFIndex i = 0; i < n && i < kThemeTreeMaxArray; ++i)
            LayOutBounds(CFArrayGetValueAtIndex(CFArrayRef(value), i), depth + 1);
        return;
    }
    if (CFGetTypeID(value) != CFDictionaryGetTypeID())
        return;
    auto dict = CFDictionaryRef(value);
    // The third orientation flag is set only when the second is clear, so values 6 and 7 repeat 2
    // and 3 and six distinct orientations remain.
    if (CFTypeRef bounds = CFDictionaryGetValue(dict, CFSTR("Bounds"));
        bounds && CFGetTypeID(bounds) == CFDictionaryGetTypeID())
        for (int flags = 0; flags < 8; ++flags)
            GetSliceBounds(
                CGRectMake(3, 4, 40, 100), CFDictionaryRef(bounds),
                {Boolean(flags & 1), Boolean(flags & 2), Boolean(!(flags & 2) && (flags & 4))},
                false);
    // The values are borrowed from the dictionary, which stays unchanged during the walk.
    std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(dict)));
    CFDictionaryGetKeysAndValues(dict, nullptr, values.data());
    for (const void* v : values)
        LayOutBounds(v, depth + 1);
}

// The part in both layers, active and selected or not.
void DrawPart(CGContextRef c, CFDictionaryRef theme, CFStringRef part, CFStringRef position) {
    DockDrawInfo info{};
    // The rectangles fit the 24 by 24 canvas: the content covers y 2 to 18 and the tab strip
    // continues from 18 to 24.
    info.windowRect = info.portRect = CGRectMake(0, 0, 24, 24);
    info.contentRect = info.slotsRect = CGRectMake(2, 2, 20, 16);
    info.tabStripRect = info.tabsRect = CGRectMake(2, 18, 20, 6);
    const RGBColor highlight = {65535, 0, 0}, main = {0, 65535, 0}, shadow = {0, 0, 65535};
    // Bit 0 drives three arguments, one of them inverted, and bit 1 drives the other, so the four
    // passes cover each pairing of the two bits.
    for (int flags = 0; flags < 4; ++flags)
        DrawThemePart(c, CGRectMake(4, 4, 16, 12), info, theme, part, position, flags & 1,
                      flags & 2, flags & 1, !(flags & 1), highlight, main, shadow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bundle = BundlePath();
    // Opening with "wb" truncates the file, so a short input keeps no tail of a longer one before
    // it.
    FILE* file = std::fopen((bundle + "/Contents/Resources/Theme.plist").c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(bundle.c_str()), &ref, nullptr) != noErr)
        return 0;
    CFRef<CFMutableDictionaryRef> theme(LoadThemeDictionary(&ref));
    if (!theme)
        return 0;
    // One canvas serves all the drawings, which pile up on it, as its pixels are never read.
    CGRef<CGContextRef> canvas(
        CGBitmapContextCreate(nullptr, 24, 24, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    CountBrokenThemeSlices(theme);
    for (const char* p : kParts) {
        CFRef<CFStringRef> part(Name(p));
        for (const char* k : kPositions) {
            CFRef<CFStringRef> position(Name(k));
            GetThemePartBorder(theme, part, position);
            ThemeTextAttributes text;
            // The first letter of the position sets the flags, so they vary along the loop: 'N'
            // covers North, NoTitlebar and NorthDrawer, while East, Vertical and Horizontal set
            // none of the three.
            GetThemeTextAttributes(theme, part, position, k[0] == 'N', k[0] == 'S', true,
                                   k[0] == 'W', RGBColor{1, 2, 3}, &text);
            SInt16 first, second;
            GetThemeSlotSpacing(theme, position, &first, &second);
            GetLargestThemeTabBorder(theme, position, true);
            DrawPart(canvas, theme, part, position);
        }
    }
    float r, g, b;
    GetThemeIconColour(theme, &r, &g, &b);
    GetThemeDrawerSize(theme);
    GetThemeTabOverlap(theme);
    LayOutBounds(GetThemeRoot(theme), 0);
    return 0;
}
