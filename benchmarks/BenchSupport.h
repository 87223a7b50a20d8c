// What every benchmark program sets up first: the bundle's resources, and an
// alert responder that ends the run at the first alert (figures of a run
// that reported a failure mean nothing).
#pragma once

#include "app/PXProgramIcons.h"
#include "dockwindow/DockWindow.h"
#include "foundation/PXIconDrawing.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "settings/PXColourSets.h"
#include "theme/primitives/PXImageSources.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

inline void PXBenchSetUp() {
    PXSetBundlePath(PX_BUNDLE_DIR);
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void*) -> DialogItemIndex {
            std::fprintf(stderr, "alert: %s\n", request.message.c_str());
            std::exit(1);
        },
        nullptr);
}

// The whole run of a benchmark program: the command line checked, prepare()
// for what the benchmarks share, the benchmarks named on the command line
// (told to reporter when one is given), then tidy(); 1 for a wrong argument.
template <typename Prepare, typename Tidy>
int PXBenchRun(int argc, char** argv, Prepare prepare, Tidy tidy,
               benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    benchmark::RunSpecifiedBenchmarks(reporter);
    tidy();
    benchmark::Shutdown();
    return 0;
}

// What a benchmark that shows or draws docks needs besides: the toolkit, the
// colour sets and the program's own icons; false when any is missing.
inline bool PXBenchSetUpForDocks() {
    if (!PXToolkitInit())
        return false;
    PXBenchSetUp();
    return LoadDefaultColourSets() == noErr && LoadProgramIcons() == noErr;
}

// The whole run of a benchmark program that shows or draws docks: the set-up
// above, the benchmarks named on the command line, then tidy() for what the
// run leaves behind; 1 when the set-up fails.
template <typename Tidy> int PXBenchRunForDocks(int argc, char** argv, Tidy tidy) {
    if (!PXBenchSetUpForDocks())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tidy();
    benchmark::Shutdown();
    return 0;
}
inline int PXBenchRunForDocks(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv, [] {});
}

// A new ordinary dock of one layer with room for columns x rows items, in
// the dock list; the run ends when it cannot be made.
inline DockHandle PXBenchNewDock(SInt16 columns, SInt16 rows) {
    DockHandle dock =
        reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(long(columns) * rows)));
    if (InitDockRecord(dock, kOrdinaryDockType, columns, rows, 1) || AddDockToList(dock))
        std::exit(1);
    return dock;
}

// Shows the dock's window and runs the loop until the window is on screen
// (two seconds at most).
inline void PXBenchShowDockWindow(DockHandle dock) {
    (*dock)->window->Show();
    for (int i = 0; i < 100 && !IsWindowVisible((*dock)->window->GetMacWindow()); ++i)
        PXRunEventLoopFor(0.02);
}

// An icon family of its own for each seed (bytes long, a header and noise),
// so that no two items can share one; null when it cannot be made.
inline IconRef PXBenchMakeNoiseIcon(int seed, size_t bytes) {
    std::vector<UInt8> family(bytes);
    std::memcpy(family.data(), "icns", 4);
    for (int i = 0; i < 4; i++)
        family[size_t(4 + i)] = UInt8(UInt32(bytes) >> (24 - 8 * i));
    UInt32 state = UInt32(seed) * 2654435761u + 1;
    for (size_t i = 8; i < family.size(); i++) {
        state = state * 1103515245u + 12345u;
        family[i] = UInt8(state >> 16);
    }
    IconRef icon = nullptr;
    GetIconRefFromIconFamilyPtr(family.data(), Size(family.size()), &icon);
    return icon;
}

// An item's icon: a disc of the colour (red, 0.3, blue) on a transparent
// 64-pixel square; null when it cannot be made.
inline IconRef PXBenchMakeDiscIcon(CGFloat red, CGFloat blue) {
    CGRef<CGContextRef> bitmap(
        CGBitmapContextCreate(nullptr, 64, 64, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(bitmap, red, 0.3, blue, 1.0);
    CGContextFillEllipseInRect(bitmap, CGRectMake(0, 0, 64, 64));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(image));
    IconRef icon = nullptr;
    if (family)
        GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon);
    return icon;
}
