/*
 * Works out where alignment lines belong and shows each as a thin window across the desktop.
 * ShowAlignmentGuides collects positions from the screens and the other docks, dropping repeats,
 * and makes one TGridWindow for each. The windows enter themselves in gGuides when constructed and
 * leave it when destroyed, and HideAlignmentGuides uses that list to fade them out.
 */
#include "windows/AlignmentGuides.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>

namespace {

// Guides stand this far inside screen edges and outside dock edges.
constexpr SInt16 kGuideInset = 7;
// Drawers on these edges of their screen take only one kind of guide.
constexpr UInt8 kTopEdge = 1, kBottomEdge = 2, kRightEdge = 3, kLeftEdge = 4;
constexpr CGFloat kGuideAlpha = 0.33;
constexpr WindowAttributes kGuideAttributes =
    kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute;

// The list does not own the windows; the constructor and destructor of TGridWindow keep it in step
// with those that exist.
std::vector<TGridWindow*> gGuides;
// Handed from MakeGridWindow to the constructor.
bool gNextIsCentreLine = false;

// Edge lines lie just outside what they stand for, so a window aligned with
// that edge touches the line.
void AddEdges(std::vector<GuidePosition>& list, UInt8 axis, SInt16 low, SInt16 high, bool centre) {
    // A rectangle's right and bottom lie one past its last pixel, so high is already outside while
    // low needs the -1. Edges 0 and 1440 give lines at -1 and 1440, and a centre line at 720.
    AddGuidePosition(list, axis, SInt16(low - 1), 0);
    AddGuidePosition(list, axis, high, 0);
    if (centre)
        AddGuidePosition(list, axis, SInt16(low + (high - low) / 2), 1);
}

TGridWindow* MakeGridWindow(bool centre) {
    // The constructor receives only a stream, so the flag must be set before the window is made.
    gNextIsCentreLine = centre;
    return MakeCustomWindowOf<TGridWindow>(kGuideWindowLayoutID, nullptr, kOverlayWindowClass,
                                           kGuideAttributes);
}

Rect DesktopBounds() {
    Rect bounds = {0, 0, 0, 0};
    if (gDesktopRgn)
        GetRegionBounds(gDesktopRgn, &bounds);
    return bounds;
}

void ShowGuide(const GuidePosition& guide) {
    TGridWindow* window = MakeGridWindow(guide.centre != 0);
    Rect bounds = DesktopBounds();
    // Only the thin direction is replaced; the other keeps the desktop's full extent. A vertical
    // guide at 720 runs from 720 to 721.
    if (guide.axis == kHorizontalGuide)
        bounds.top = guide.position, bounds.bottom = SInt16(guide.position + 1);
    else
        bounds.left = guide.position, bounds.right = SInt16(guide.position + 1);
    window->DoSetBounds(bounds);
    window->SetAlphaNow(1);
    window->Show();
    window->DrawSelf();
}

// The moving dock is left out, since it would otherwise line up with its own old place.
bool TakesGuides(DockHandle dock, DockHandle moving) {
    if (!dock || dock == moving || !(*dock)->window)
        return false;
    WindowRef window = (*dock)->window->GetMacWindow();
    return window && IsWindowVisible(window);
}

} // namespace

void AddGuidePosition(std::vector<GuidePosition>& list, UInt8 axis, SInt16 position, UInt8 centre) {
    // The centre flag is part of the comparison, so a centre line and an edge line may share a
    // position.
    for (const GuidePosition& g : list)
        if (g.axis == axis && g.position == position && g.centre == centre)
            return;
    list.push_back(GuidePosition{position, axis, centre});
}

void AddScreenGuides(std::vector<GuidePosition>& list, Rect r) {
    AddEdges(list, kVerticalGuide, r.left, r.right, true);
    AddEdges(list, kHorizontalGuide, r.top, r.bottom, true);
    // The inset changes only the local copy. A screen from 0 to 1440 becomes 7 to 1433, with lines
    // at 6 and 1433.
    InsetRect(&r, kGuideInset, kGuideInset);
    AddEdges(list, kVerticalGuide, r.left, r.right, false);
    AddEdges(list, kHorizontalGuide, r.top, r.bottom, false);
}

void AddDockGuides(std::vector<GuidePosition>& list, Rect r, Boolean drawer, UInt8 edge) {
    const bool vertical = !drawer || edge == kTopEdge || edge == kBottomEdge;
    const bool horizontal = !drawer || edge == kRightEdge || edge == kLeftEdge;
    // The first pass takes the bounds as they are, the second grows them by the inset. The centre
    // does not move, so it is added only once. Bounds from 100 to 200 give 99, 200 and 150, then
    // 92 and 207.
    for (bool outset : {false, true}) {
        if (outset)
            InsetRect(&r, -kGuideInset, -kGuideInset);
        if (vertical)
            AddEdges(list, kVerticalGuide, r.left, r.right, !outset);
        if (horizontal)
            AddEdges(list, kHorizontalGuide, r.top, r.bottom, !outset);
    }
}

std::vector<GuidePosition> BuildGuidePositions(DockHandle moving) {
    std::vector<GuidePosition> list;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        if (PXIsActiveScreen(device))
            AddScreenGuides(list, PXUsableScreenRect(device));
    // Docks are counted from 1. One whose bounds cannot be read adds no guides.
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle dock = GetIndDock(n);
        if (!TakesGuides(dock, moving))
            continue;
        Rect bounds;
        if (GetWindowBounds((*dock)->window->GetMacWindow(), kWindowStructureRgn, &bounds) == noErr)
            AddDockGuides(list, bounds, (*dock)->isDrawer, (*dock)->drawerMode);
    }
    return list;
}

TGridWindow::TGridWindow(LStream* stream)
    : TCustomWindowFader(stream), mCentreLine(gNextIsCentreLine) {
    gGuides.push_back(this);
}

TGridWindow::~TGridWindow() {
    gGuides.erase(std::remove(gGuides.begin(), gGuides.end(), this), gGuides.end());
}

void TGridWindow::DrawSelf() {
    DrawInWindow([this](CGContextRef c, CGRect r) {
        ClearToShow(c, r);
        CGContextSetRGBFillColor(c, mCentreLine ? 1 : 0, 0, mCentreLine ? 0 : 1, kGuideAlpha);
        CGContextFillRect(c, CGRectInset(r, -1, -1));
    });
}

const std::vector<TGridWindow*>& TGridWindow::GetGuideList() {
    return gGuides;
}

// Guides already on screen are not removed, so a second call without HideAlignmentGuides adds
// another set.
void ShowAlignmentGuides(DockHandle moving) {
    ScreenUpdatesHeld held;
    for (const GuidePosition& guide : BuildGuidePositions(moving))
        ShowGuide(guide);
}

void HideAlignmentGuides() {
    // The loop runs over a copy because a guide that is destroyed erases itself from gGuides,
    // which would upset a loop over the list itself.
    std::vector<TGridWindow*> guides = gGuides;
    for (TGridWindow* guide : guides)
        guide->FadeOut(true);
}
