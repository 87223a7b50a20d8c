// A themed dock's frame: loading a theme bundle of 40 pictures (nine-piece
// bundles and plain pictures) from files whose pages were just dropped from
// the page cache (cold) or are in it (warm), and drawing every part of a
// 20 x 20 dock of 48-pixel slots (window, content, slot area, name bar, tab
// strip, four tabs and the 400 slot backgrounds, both layers) into an
// offscreen bitmap, for the dock that loaded the theme and for a second dock
// that shares it, and with the parts under the slots composed anew for
// each drawing (as after a change of theme, size or layer) instead of
// copied from the picture the dock keeps of them. The counters show what each drawing decoded and
// what the image-layer cache had to draw anew: a shared theme decodes nothing more.
#include "bench_artwork.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/images/Images.h"
#include "theme/PXSlices.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemeImageCache.h"
#include "theme/primitives/PXGradients.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSlotSide = 48, kSpacing = 4, kSlotsAcross = 20, kTabs = 4;
constexpr int kBorder = 12, kNameBar = 20, kTabStrip = 24, kTabWidth = 100;
constexpr int kImages = 40;
const char* const kPieceNames[] = {"TopLeft", "Top",        "TopRight", "Left",       "Main",
                                   "Right",   "BottomLeft", "Bottom",   "BottomRight"};

std::string PlistText(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody +
           "</dict></plist>\n";
}

// A nine-piece bundle of pictures with corners of side corner.
void WriteImageBundle(const std::string& path, int corner, std::vector<std::string>& files) {
    std::string resources = path + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    std::string pieces;
    for (int i = 0; i < 9; ++i) {
        std::string name = std::string(kPieceNames[i]) + ".png";
        bool middleX = i % 3 == 1, middleY = i / 3 == 1;
        WriteArtworkPNG(resources + "/" + name, middleX ? 8 : corner, middleY ? 8 : corner,
                        unsigned(files.size()) * 2654435761u);
        files.push_back(resources + "/" + name);
        pieces += "<key>" + std::string(kPieceNames[i]) + "</key><dict><key>Name</key><string>" +
                  name + "</string></dict>";
    }
    std::ofstream(resources + "/ThemeImage.plist")
        << PlistText("<key>ThemeImage</key><dict>" + pieces + "</dict>");
}

std::string Slice(const std::string& kind, const std::string& name, const std::string& keys = "") {
    return "<dict><key>Kind</key><string>" + kind + "</string><key>Name</key><string>" + name +
           "</string>" + keys + "</dict>";
}

// A part drawn at "North": background slices, and foreground slices when
// given, in the active state.
std::string Part(const std::string& name, const std::string& background,
                 const std::string& foreground = "") {
    auto layer = [](const char* key, const std::string& slices) {
        return "<key>" + std::string(key) +
               "</key><dict><key>Active</key><dict><key>Normal</key><dict><key>Slices</"
               "key><array>" +
               slices + "</array></dict></dict></dict>";
    };
    std::string layers = layer("Background", background);
    if (!foreground.empty())
        layers += layer("Foreground", foreground);
    return "<key>" + name + "</key><dict><key>North</key><dict>" + layers + "</dict></dict>";
}

struct BenchTheme {
    std::string bundle;
    std::vector<std::string> files;
};

// Four nine-piece bundles (window, slot area, tab, name bar) and four plain
// pictures (slot, empty slot, tab strip, selection): 40 pictures.
const BenchTheme& Theme() {
    static BenchTheme theme;
    if (!theme.bundle.empty())
        return theme;
    char dir[] = "/tmp/px-frame-bench-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    theme.bundle = std::string(dir) + "/Bench.px5skin";
    std::string resources = theme.bundle + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    std::ofstream(theme.bundle + "/Contents/Info.plist")
        << PlistText("<key>CFBundleIdentifier</key><string>example.theme.bench</string>");
    WriteImageBundle(resources + "/Window.px5image", 24, theme.files);
    WriteImageBundle(resources + "/Slots.px5image", 10, theme.files);
    WriteImageBundle(resources + "/Tab.px5image", 6, theme.files);
    WriteImageBundle(resources + "/NameBar.px5image", 4, theme.files);
    const char* plain[] = {"Slot.png", "EmptySlot.png", "TabStrip.png", "Selection.png"};
    for (const char* name : plain) {
        WriteArtworkPNG(resources + "/" + name, 48, 48, unsigned(theme.files.size()));
        theme.files.push_back(resources + "/" + name);
    }
    const std::string fillWindow = "<key>FillWindow</key><true/>";
    std::string parts =
        Part("Window", Slice("Image", "Window.px5image", fillWindow),
             Slice("Adornment", "FrameRoundRect",
                   fillWindow + "<key>Radius</key><integer>8</integer>")) +
        Part("Content", Slice("Fill", "Gradient", "<key>FillSlotsAndNameBar</key><true/>")) +
        Part("Slots", Slice("Image", "Slots.px5image", "<key>FillSlots</key><true/>"),
             Slice("Adornment", "RaisedBorder", "<key>FillSlots</key><true/>")) +
        Part("NameBar", Slice("Image", "NameBar.px5image")) +
        Part("TabsSurround", Slice("Image", "TabStrip.png", "<key>FillTabBar</key><true/>")) +
        Part("FirstTab",
             Slice("Image", "Tab.px5image", "<key>Mask</key><string>NorthTab</string>")) +
        Part("MiddleTab", Slice("Image", "Tab.px5image")) +
        Part("LastTab", Slice("Image", "Tab.px5image")) +
        Part("Slot", Slice("Image", "Slot.png") + Slice("Adornment", "FrameRect"),
             Slice("Image", "Selection.png", "<key>Alpha</key><real>0.25</real>")) +
        Part("EmptySlot", Slice("Image", "EmptySlot.png"));
    std::ofstream(resources + "/Theme.plist")
        << PlistText("<key>Theme</key><dict><key>SupportsColours</key><true/>" + parts + "</dict>");
    if (theme.files.size() != kImages)
        std::abort();
    return theme;
}

CFRef<CFMutableDictionaryRef> LoadTheme() {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(Theme().bundle.c_str()), &ref, nullptr) !=
        noErr)
        std::abort();
    return CFRef<CFMutableDictionaryRef>(LoadThemeDictionary(&ref));
}

void LoadThemeBundle(benchmark::State& state, bool cold) {
    const BenchTheme& theme = Theme();
    std::vector<std::string> all = theme.files;
    all.push_back(theme.bundle + "/Contents/Resources/Theme.plist");
    UInt32 decodes = CountThemeImageDecodes();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            DropFromPageCache(all);
            state.ResumeTiming();
        }
        auto loaded = LoadTheme();
        if (!loaded)
            state.SkipWithError("the theme did not load");
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["decodes/load"] =
        double(CountThemeImageDecodes() - decodes) /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_LoadThemeBundleCold(benchmark::State& state) {
    LoadThemeBundle(state, true);
}
void BM_LoadThemeBundleWarm(benchmark::State& state) {
    LoadThemeBundle(state, false);
}

// The rectangles of a 20 x 20 dock of 48-pixel slots with a name bar and a
// strip of four layer tabs above it.
struct Dock {
    DockDrawInfo info{};
    std::vector<CGRect> slots, tabs;
    int width = 0, height = 0;
    Dock() {
        int slotsSide = kSlotsAcross * (kSlotSide + kSpacing);
        width = slotsSide + 2 * kBorder;
        height = slotsSide + kNameBar + kTabStrip + 2 * kBorder;
        info.windowRect = info.portRect = CGRectMake(0, 0, CGFloat(width), CGFloat(height));
        info.slotsRect = CGRectMake(kBorder, kBorder, CGFloat(slotsSide), CGFloat(slotsSide));
        info.contentRect =
            CGRectMake(kBorder, kBorder, CGFloat(slotsSide), CGFloat(slotsSide + kNameBar));
        info.tabStripRect = CGRectMake(kBorder, CGFloat(kBorder + slotsSide + kNameBar),
                                       CGFloat(slotsSide), kTabStrip);
        info.tabsRect =
            CGRectMake(kBorder + 8, info.tabStripRect.origin.y, kTabs * kTabWidth, kTabStrip);
        for (int row = 0; row < kSlotsAcross; ++row)
            for (int column = 0; column < kSlotsAcross; ++column)
                slots.push_back(
                    CGRectMake(CGFloat(kBorder + column * (kSlotSide + kSpacing) + kSpacing / 2),
                               CGFloat(kBorder + row * (kSlotSide + kSpacing) + kSpacing / 2),
                               kSlotSide, kSlotSide));
        for (int i = 0; i < kTabs; ++i)
            tabs.push_back(CGRectMake(info.tabsRect.origin.x + CGFloat(i * kTabWidth),
                                      info.tabsRect.origin.y, kTabWidth, kTabStrip));
    }
};

void DrawPart(CGContextRef c, const Dock& dock, CFDictionaryRef theme, CFStringRef part,
              CGRect rect, bool background, bool selected = false) {
    const RGBColor highlight = {60000, 60000, 65535}, main = {30000, 36000, 50000},
                   shadow = {8000, 8000, 16000};
    DrawThemePart(c, rect, dock.info, theme, part, CFSTR("North"), true, background, selected,
                  false, highlight, main, shadow);
}

// The frame's parts under the slots.
std::vector<DockFramePart> FrameParts(const Dock& dock) {
    const CFStringRef north = CFSTR("North");
    return {{CFSTR("Window"), dock.info.windowRect, north, false},
            {CFSTR("Content"), dock.info.contentRect, north, false},
            {CFSTR("Slots"), dock.info.slotsRect, north, false},
            {CFSTR("TabsSurround"), dock.info.tabStripRect, north, false}};
}

// One whole redraw: underlays (from the kept picture of them while it
// serves), name bar, tabs, slot backgrounds, overlays.
void DrawDock(CGContextRef c, const Dock& dock, CFDictionaryRef theme) {
    const DockColours colours{
        {60000, 60000, 65535}, {30000, 36000, 50000}, {8000, 8000, 16000}, {0, 0, 0}};
    DrawKeptDockFrameParts(c, dock.info.portRect, dock.info, theme, FrameParts(dock), true, colours,
                           false, 1);
    CGRect nameBar = CGRectMake(dock.info.slotsRect.origin.x,
                                dock.info.slotsRect.origin.y + dock.info.slotsRect.size.height,
                                dock.info.slotsRect.size.width, kNameBar);
    DrawPart(c, dock, theme, CFSTR("NameBar"), nameBar, true);
    const CFStringRef tabParts[kTabs] = {CFSTR("FirstTab"), CFSTR("MiddleTab"), CFSTR("MiddleTab"),
                                         CFSTR("LastTab")};
    for (int i = 0; i < kTabs; ++i)
        DrawPart(c, dock, theme, tabParts[i], dock.tabs[size_t(i)], true, i == 0);
    for (size_t i = 0; i < dock.slots.size(); ++i)
        DrawPart(c, dock, theme, i % 7 ? CFSTR("Slot") : CFSTR("EmptySlot"), dock.slots[i], true);
    DrawPart(c, dock, theme, CFSTR("Window"), dock.info.windowRect, false);
    DrawPart(c, dock, theme, CFSTR("Slots"), dock.info.slotsRect, false);
    CGContextFlush(c);
}

CGRef<CGContextRef> Offscreen(const Dock& dock) {
    return CGRef<CGContextRef>(CGBitmapContextCreate(nullptr, size_t(dock.width),
                                                     size_t(dock.height), 8, 0, nullptr,
                                                     kCGImageAlphaPremultipliedFirst));
}

// Draws the dock again and again; the first dock's drawing before the loop
// fills the caches, as the first redraw of a real dock does. anew: the
// kept picture of the underlays is dropped before each drawing, as a change
// of theme, size, look or layer colours does.
void DrawFrames(benchmark::State& state, bool secondDock, bool anew = false) {
    InitThemeImageCache();
    InitGradientCache();
    auto theme = LoadTheme();
    Dock dock;
    auto first = Offscreen(dock);
    DrawDock(first, dock, theme);
    auto second = Offscreen(dock);
    CGContextRef target = secondDock ? second.get() : first.get();
    UInt32 decodes = CountThemeImageDecodes();
    ThemeImageCacheCounts before = GetThemeImageCacheCounts();
    const KeptDockFrameCounts kept = GetKeptDockFrameCounts();
    for (auto _ : state) {
        if (anew)
            FlushKeptDockFrames();
        DrawDock(target, dock, theme);
    }
    ThemeImageCacheCounts after = GetThemeImageCacheCounts();
    double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["decodes"] = double(CountThemeImageDecodes() - decodes);
    state.counters["layer misses/frame"] = double(after.misses - before.misses) / frames;
    state.counters["layer hits/frame"] = double(after.hits - before.hits) / frames;
    state.counters["frames composed"] = double(GetKeptDockFrameCounts().misses - kept.misses);
    FlushKeptDockFrames();
    FlushThemeImageCache();
    FlushGradientCache();
}

void BM_DrawDockFrame(benchmark::State& state) {
    DrawFrames(state, false);
}
void BM_DrawSecondDockSharingTheTheme(benchmark::State& state) {
    DrawFrames(state, true);
}
void BM_DrawDockFrameComposedAnew(benchmark::State& state) {
    DrawFrames(state, false, true);
}

} // namespace

BENCHMARK(BM_LoadThemeBundleCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadThemeBundleWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawDockFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSecondDockSharingTheTheme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDockFrameComposedAnew)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
