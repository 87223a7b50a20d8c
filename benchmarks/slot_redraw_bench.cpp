// The redraw of one slot of a themed dock (the shipped Classic theme) whose
// items have 48-pixel icons, names and count badges, as a pointer moving
// over the dock asks for it: into a shown dock window (the window's
// background restored under the slot, the slot drawn, its rectangle marked
// for showing), and the same drawing into an offscreen port.
#include "BenchSupport.h"
#include "app/PXProgramIcons.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockWindowServices.h"
#include "items/PXSlotDrawing.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "settings/PXColourSets.h"
#include "theme/PXThemes.h"
#include "theme/primitives/PXImageSources.h"

#include <benchmark/benchmark.h>

namespace {

constexpr SInt16 kColumns = 5, kRows = 2, kIconSize = 48;
constexpr UInt32 kBadge = 12;

IconRef MakeIcon() {
    CGRef<CGContextRef> bitmap(
        CGBitmapContextCreate(nullptr, 64, 64, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(bitmap, 0.1, 0.3, 0.9, 1.0);
    CGContextFillEllipseInRect(bitmap, CGRectMake(0, 0, 64, 64));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(image));
    IconRef icon = nullptr;
    GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon);
    return icon;
}

// A shown, themed dock whose every slot is a running application with a
// badge; null when it cannot be made.
DockHandle MakeThemedDock() {
    DockHandle dock = nullptr;
    if (NewEmptyDock(&dock, CFSTR("Bench"), kColumns, kRows, 1) != noErr || !(*dock)->window)
        return nullptr;
    (*dock)->iconSize = kIconSize;
    (*dock)->showName = true;
    (*dock)->useCustomTheme = true;
    (*dock)->theme = CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
    for (SInt16 row = 0; row < kRows; ++row)
        for (SInt16 column = 0; column < kColumns; ++column) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            slot->name = CFStringCreateWithCString(nullptr, "Text Editor", kCFStringEncodingUTF8);
            slot->icon = MakeIcon();
            slot->processItem = 1;
            slot->badgeCount = kBadge;
        }
    (*dock)->window->Show();
    for (int i = 0; i < 100 && !IsWindowVisible((*dock)->window->GetMacWindow()); ++i)
        PXRunEventLoopFor(0.02);
    return (*dock)->theme ? dock : nullptr;
}

void BM_RedrawSlotInWindow(benchmark::State& state) {
    DockHandle dock = MakeThemedDock();
    if (!dock) {
        state.SkipWithError("no themed dock window");
        return;
    }
    const SlotPosition hovered = MakeSlotPosition(1, 2);
    for (auto _ : state) {
        if (RedrawSlot(dock, hovered, 1) != noErr) {
            state.SkipWithError("redraw failed");
            break;
        }
        QDFlushPortBuffer((*dock)->window->GetMacPort(), nullptr);
    }
    DisposeDock(dock);
}
BENCHMARK(BM_RedrawSlotInWindow)->Unit(benchmark::kMicrosecond);

void BM_DrawSlotOffscreen(benchmark::State& state) {
    DockHandle dock = MakeThemedDock();
    if (!dock) {
        state.SkipWithError("no themed dock");
        return;
    }
    Rect last{};
    GetSlotRect(dock, MakeSlotPosition(kRows - 1, kColumns - 1), &last);
    Rect bounds = {0, 0, SInt16(last.bottom + 8), SInt16(last.right + 8)};
    CGrafPtr port = PXCreatePixelPort(&bounds, nullptr, 0);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    CGContextRef context = nullptr;
    QDBeginCGContext(port, &context);
    DockDrawInfo info{};
    info.windowRect = info.portRect = info.contentRect = info.slotsRect =
        CGRectMake(0, 0, bounds.right, bounds.bottom);
    const SlotPosition hovered = MakeSlotPosition(1, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawSlot(dock, hovered, 1, context, info, true, false));
    QDEndCGContext(port, &context);
    SetPort(saved);
    PXDisposePort(port);
    DisposeDock(dock);
}
BENCHMARK(BM_DrawSlotOffscreen)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!PXToolkitInit())
        return 1;
    PXBenchSetUp();
    if (LoadDefaultColourSets() != noErr || LoadProgramIcons() != noErr)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
