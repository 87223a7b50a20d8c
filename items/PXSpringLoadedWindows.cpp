/*
 * Shows a folder's contents in a small menu-like window while a drag is under way, so that the
 * drag can go down through folders and drop on any enabled row. SpringOpenSlot closes the open
 * windows, resolves the slot and hands the path to a maker, which passes it to the window's
 * constructor through gCreation. After that the drop handlers drive the window: each move goes to
 * TrackAt, which settles the row, the scrolling and the child window, and a drop goes through
 * ReceiveAt to a queue. A timer repeats the tracking while the list scrolls. Top-level windows
 * stand in gOpenWindows, and each window owns at most one child, so deleting a top-level window
 * takes its whole chain along.
 */
#include "items/PXSpringLoadedWindows.h"

#include "app/PXItemRefresh.h"
#include "app/PXOpenQueue.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXDeferredDrops.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/services/EventQueue.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXAppearanceImages.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>

namespace {

constexpr UInt32 kMostListed = 512;
constexpr SInt16 kRowHeight = 22, kTextInset = 8, kLeastWidth = 120, kMostWidth = 320;
// Small-font rows: with icons, and without.
constexpr SInt16 kSmallIconRowHeight = 20, kSmallRowHeight = 16;
// A row's icon: its side, and where it and the name after it start.
constexpr SInt16 kIconSide = 16, kIconLeft = 21, kIconTextLeft = 41;
// The drop-target ring's width; the room a folder row keeps for its arrow.
constexpr CGFloat kRingWidth = 2, kFolderArrowRoom = 39;
constexpr float kFullColour = 65535.0f, kDisabledAlpha = 0.5f;

// Above the first row and below the last: the edge zones that scroll.
constexpr SInt16 kMargin = 4;
// The window keeps this far from the screen's edges.
constexpr SInt16 kScreenInset = 6;
// The drag this near the window's top or bottom edge scrolls the list.
constexpr SInt16 kZoneDepth = 5;
// Rows moved by one timer step. At 30 steps a second the edge zones scroll 60 rows a second and a
// resting drag on an arrow row 30.
constexpr SInt32 kZoneRowsPerStep = 2, kArrowRowsPerStep = 1;
constexpr double kScrollStepSeconds = 1.0 / 30;
constexpr UInt32 kChildOpenTicks = 10; // resting on a folder row opens it after 1/6 s
// Heading for an open child list: faster than this toward it (pixels a
// second) keeps it open for at most this long.
constexpr double kHeadingSpeed = 512;
// Sixty ticks are one second, the longest a drag may keep a child open without reaching it.
constexpr UInt32 kHeadingMostTicks = 60;
constexpr double kTicksPerSecond = 60;
constexpr SInt16 kStrCannotFind = 215, kStrEmptyFolder = 216;
constexpr WindowAttributes kSpringAttributes = kWindowNoActivatesAttribute;

// What the next window is made with: windows are made from their layout
// without arguments.
struct Creation {
    std::string folder;
    Rect anchor{0, 0, 0, 0};
    SInt32 verticalMode = 0, horizontalMode = 0;
    Boolean isChild = false, growsRight = true;
    std::vector<std::string> dragged;
};
// Filled by MakeWindow just before the window is made and read by the constructor. An empty folder
// here means a message window.
Creation gCreation;

// Top-level windows only. A child is left out because its parent deletes it, and listing it as
// well would delete it twice in CloseAllSpringLoadedWindows.
std::vector<TSpringLoadedWindow*> gOpenWindows;
struct SpringSlot {
    DockHandle dock = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
};
// The slot whose window is open. The dock stays null when the windows were opened without going
// through SpringOpenSlot.
SpringSlot gSpringSlot;

// Gives an empty string when no path can be made, which OpenSpringLoadedWindow turns into no
// window.
std::string PathOf(const FSRef& ref) {
    UInt8 path[4096];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

CFStringRef CopyName(const HFSUniStr255& name) {
    return CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
}

bool IsApplicationFile(const FSRef& ref) {
    FileInfo info{};
    return FSGetCatFInfo(&ref, &info) == noErr && IsApplicationFileType(info.fileType);
}

// TrackAt comes first because it works out the row under the drag, and the cursor is chosen for
// that row.
Boolean SpringTrack(WindowRef, Point global, UInt16 modifiers, void* ref) {
    auto* window = static_cast<TSpringLoadedWindow*>(ref);
    window->TrackAt(global, TickCount());
    window->UpdateDropCursor(window->GetRowUnder(), modifiers);
    return window->TakesDrop();
}

PXDropAction SpringAction(WindowRef, void* ref) {
    return static_cast<TSpringLoadedWindow*>(ref)->GetDropAction();
}

void SpringLeave(WindowRef, void* ref) {
    static_cast<TSpringLoadedWindow*>(ref)->DragLeft();
}

OSStatus SpringReceive(WindowRef, const PXDropData& data, Point global, UInt16 modifiers,
                       void* ref) {
    return static_cast<TSpringLoadedWindow*>(ref)->ReceiveAt(global, data, modifiers);
}

// The constructor runs inside the make call and lists the folder there, so gCreation has to be
// complete before it. It is emptied afterwards so that no later window takes over these values.
TSpringLoadedWindow* MakeWindow(Creation creation) {
    gCreation = std::move(creation);
    auto* window = TryMakeCustomWindowOf<TSpringLoadedWindow>(
        kSpringLoadedWindowLayoutID, nullptr, kUtilityWindowClass, kSpringAttributes);
    gCreation = Creation{};
    if (!window)
        return nullptr;
    window->Show();
    window->Select();
    return window;
}

} // namespace

// The rows are gathered before PlaceWindow, since the window's size comes from their number, their
// widest name and whether any of them has an icon.
TSpringLoadedWindow::TSpringLoadedWindow(LStream* stream)
    : TCustomWindowFader(stream), TEventLoopTimer() {
    mFolder = gCreation.folder;
    mAnchor = gCreation.anchor;
    mVerticalMode = gCreation.verticalMode;
    mHorizontalMode = gCreation.horizontalMode;
    mIsChild = gCreation.isChild;
    mGrowsRight = gCreation.growsRight;
    mDragged = gCreation.dragged;
    if (mFolder.empty()) {
        SpringItem message;
        message.isMessage = true;
        message.name.reset(CopyIndStringAsCFString(kPXMainStringList, kStrCannotFind));
        mRows.push_back(std::move(message));
    } else {
        ListFolder();
    }
    if (!mIsChild)
        gOpenWindows.push_back(this);
    const PXDropHandlers handlers{SpringTrack, SpringLeave, SpringReceive,
                                  this,        false,       SpringAction};
    PXInstallDropTarget(GetMacWindow(), &handlers);
    PlaceWindow();
}

// Stops the timer before anything is torn down, so that it cannot fire into a half-destroyed
// window. For a child the erase finds nothing and does no harm. For a top-level window it is what
// lets the loop in CloseAllSpringLoadedWindows come to an end.
TSpringLoadedWindow::~TSpringLoadedWindow() {
    Stop();
    CloseChild();
    PXRemoveDropTarget(GetMacWindow());
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this),
                       gOpenWindows.end());
}

// The folder's visible entries by name, at most the first 512; hidden ones
// and dot-names are left out.
void TSpringLoadedWindow::ListFolder() {
    FSRef folder;
    FSIterator iterator = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(mFolder.c_str()), &folder, nullptr) ||
        FSOpenIterator(&folder, kFSIterateFlat, &iterator))
        return;
    // Three arrays side by side: index i in each of them belongs to the same entry.
    std::vector<FSCatalogInfo> infos(kMostListed);
    std::vector<FSRef> refs(kMostListed);
    std::vector<HFSUniStr255> names(kMostListed);
    UInt32 count = 0;
    // One bulk call fetches everything. A folder with fewer entries than asked for gives
    // errFSNoMoreItems together with a valid count, so the loop below accepts that result like
    // noErr.
    const OSErr err = FSGetCatalogInfoBulk(iterator, kMostListed, &count, nullptr,
                                           kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, infos.data(),
                                           refs.data(), nullptr, names.data());
    FSCloseIterator(iterator);
    std::vector<SpringItem> rows;
    for (UInt32 i = 0; (err == noErr || err == errFSNoMoreItems) && i < count; ++i) {
        // Folders can be read as FileInfo too, because the Finder flags lie at the same offset in
        // both the file and the folder layout.
        const FileInfo* finder = reinterpret_cast<const FileInfo*>(infos[i].finderInfo);
        SpringItem row;
        row.name.reset(CopyName(names[i]));
        if (!row.name || (finder->finderFlags & kIsInvisible) ||
            (names[i].length > 0 && names[i].unicode[0] == '.'))
            continue;
        row.path = PathOf(refs[i]);
        row.isFolder = (infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0;
        row.isApplication = !row.isFolder && IsApplicationFile(refs[i]);
        row.label = LabelOfCatalogInfo(infos[i]);
        IconRef icon = nullptr;
        if (gPrefs.DrawIconsInMenus && GetIconRefFromFileInfo(&refs[i], &icon) == noErr)
            row.icon.reset(icon);
        FSRef target;
        // An alias to a folder behaves as that folder: drops and child windows use the target's
        // path. The name, label and icon remain those of the alias itself.
        if ((finder->finderFlags & kIsAlias) && gPrefs.FollowAliasesInFolderMenus &&
            FSResolveAliasToPlainFolder(&refs[i], &target)) {
            row.path = PathOf(target);
            row.isFolder = true;
            row.isApplication = false;
        }
        rows.push_back(std::move(row));
    }
    // Sorting has to come before AddRow, which appends to the list in the order it is given.
    std::stable_sort(rows.begin(), rows.end(), [](const SpringItem& a, const SpringItem& b) {
        return CFStringCompareForSorting(a.name.get(), b.name.get()) == kCFCompareLessThan;
    });
    for (SpringItem& row : rows)
        AddRow(std::move(row));
    // Tests mRows and not the local rows, so a folder whose entries were all filtered out by
    // AddRow shows the message as well. The message is pushed directly because AddRow would find
    // it neither folder nor application and could drop it.
    if (mRows.empty()) {
        SpringItem message;
        message.isMessage = true;
        message.name.reset(CopyIndStringAsCFString(kPXMainStringList, kStrEmptyFolder));
        mRows.push_back(std::move(message));
    }
}

// A folder takes the drag; an application does when it opens one of the
// dragged files (they are handed to it to open).
namespace {
bool OpensADraggedFile(const std::string& application, const std::vector<std::string>& dragged) {
    FSRef ref;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(application.c_str()), &ref, nullptr) ==
               noErr &&
           !FilesApplicationOpens(&ref, dragged, false, true).empty();
}
} // namespace

// Decides whether the row takes the drag, and so needs the row's final path and kind. The filter
// comes before the measuring, so a row left out neither widens the window nor makes room for
// icons.
void TSpringLoadedWindow::AddRow(SpringItem row) {
    row.enabled = row.isFolder || (row.isApplication && OpensADraggedFile(row.path, mDragged));
    if (!row.enabled && gPrefs.SpringLoadedFoldersOnlyShowAppropriateItems)
        return;
    // One icon is enough to indent the names of all rows and, in the small font, to make every row
    // higher.
    mShowsIcons = mShowsIcons || row.icon;
    HIThemeTextInfo info;
    info.fontID = RowFont();
    float width = 0;
    if (row.name &&
        HIThemeGetTextDimensions(row.name.get(), 0, &info, &width, nullptr, nullptr) == noErr)
        mWidth = std::max<SInt16>(mWidth, SInt16(width));
    mRows.push_back(std::move(row));
}

// Beside the anchor as the modes say, kept on the screen, with as many rows
// as the screen holds.
void TSpringLoadedWindow::PlaceWindow() {
    // Set before the screen is asked for, so that the row count is usable even if the method
    // leaves early.
    mVisible = SInt32(mRows.size());
    Rect screen{};
    if (GetDominantScreenRect(&mAnchor, &screen, false) != noErr)
        return;
    InsetRect(&screen, kScreenInset, kScreenInset);
    const SInt16 textLeft = mShowsIcons ? kIconTextLeft : kTextInset;
    const SInt16 width =
        std::clamp<SInt16>(SInt16(mWidth + textLeft + kTextInset), kLeastWidth, kMostWidth);
    // On a screen 768 high the insets leave 756 and the margins 748, which holds 34 rows of 22. At
    // least one row is always allowed.
    const SInt32 most =
        std::max<SInt32>((screen.bottom - screen.top - 2 * kMargin) / RowHeight(), 1);
    mVisible = std::min<SInt32>(SInt32(mRows.size()), most);
    const SInt16 height = SInt16(mVisible * RowHeight() + 2 * kMargin);
    const SInt16 anchorTop = mAnchor.top, anchorBottom = mAnchor.bottom;
    // Mode 0 lines up the tops, 1 puts the window below the anchor, 2 above it, and 3 lines up the
    // bottoms. The horizontal modes work the same way with left and right: 1 stands to the right
    // of the anchor, 2 to the left.
    const SInt16 top = mVerticalMode == 0   ? anchorTop
                       : mVerticalMode == 1 ? anchorBottom
                       : mVerticalMode == 2 ? SInt16(anchorTop - height)
                                            : SInt16(anchorBottom - height);
    const SInt16 left = mHorizontalMode == 0   ? mAnchor.left
                        : mHorizontalMode == 1 ? mAnchor.right
                        : mHorizontalMode == 2 ? SInt16(mAnchor.left - width)
                                               : SInt16(mAnchor.right - width);
    Rect bounds{top, left, SInt16(top + height), SInt16(left + width)};
    PinRectInRect(&bounds, &screen);
    DoSetBounds(bounds);
}

ThemeFontID TSpringLoadedWindow::RowFont() {
    return gPrefs.UseSmallContextualMenuFont ? kThemeSmallSystemFont : kThemeSystemFont;
}

// Rows in the small font are lower, the more so without icons.
SInt16 TSpringLoadedWindow::RowHeight() const {
    if (!gPrefs.UseSmallContextualMenuFont)
        return kRowHeight;
    return mShowsIcons ? kSmallIconRowHeight : kSmallRowHeight;
}

// Rows count from 1 at the top of the window, whatever the scroll offset. The result is in global
// coordinates, so it can serve as the anchor of a child window.
Rect TSpringLoadedWindow::GetRowRect(SInt32 row) const {
    Rect bounds{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
    const SInt16 top = SInt16(bounds.top + kMargin + (row - 1) * RowHeight());
    return Rect{top, bounds.left, SInt16(top + RowHeight()), bounds.right};
}

// Gives 0 for a point over no row. With rows of 22, a point 50 below the window's top is 46 into
// the list and lands in row 3.
SInt32 TSpringLoadedWindow::HitTestRows(Point global) const {
    Rect bounds{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
    // A negative value has to be turned away before the division, which rounds toward zero and
    // would count the top margin as row 1.
    const SInt32 v = global.v - bounds.top - kMargin;
    if (global.h < bounds.left || global.h >= bounds.right || v < 0)
        return 0;
    const SInt32 row = v / RowHeight() + 1;
    return row <= mVisible ? row : 0;
}

// The list scrolls when it holds more items than rows; the up arrow takes
// the place of one item, so the last offset shows the last item in the last
// row.
bool TSpringLoadedWindow::CanScrollUp() const {
    return SInt32(mRows.size()) > mVisible && mOffset >= 1;
}

bool TSpringLoadedWindow::CanScrollDown() const {
    // With 10 items in 4 rows the last offset is 7: row 1 is the up arrow and rows 2 to 4 show
    // items 8 to 10.
    return SInt32(mRows.size()) > mVisible && mOffset < SInt32(mRows.size()) - mVisible + 1;
}

bool TSpringLoadedWindow::IsArrowRow(SInt32 row) const {
    return (row == 1 && CanScrollUp()) || (row == mVisible && CanScrollDown());
}

// Turns a window row into an item number from 1, or 0 for an arrow row or a row outside the
// window. With 10 items, 4 rows and offset 3, row 2 shows item 2 + 3 - 1 = 4 and row 4 is the down
// arrow.
SInt32 TSpringLoadedWindow::RowToItemIndex(SInt32 row) const {
    if (row < 1 || row > mVisible || IsArrowRow(row))
        return 0;
    return row + mOffset - (CanScrollUp() ? 1 : 0);
}

const SpringItem* TSpringLoadedWindow::ItemAt(SInt32 row) const {
    const SInt32 item = RowToItemIndex(row);
    return item >= 1 && item <= SInt32(mRows.size()) ? &mRows[size_t(item - 1)] : nullptr;
}

// Takes a signed number of rows and holds the offset between 0 and its last value. A step that
// changes nothing draws nothing.
void TSpringLoadedWindow::Scroll(SInt32 rows) {
    const SInt32 most = std::max<SInt32>(SInt32(mRows.size()) - mVisible + 1, 0);
    const SInt32 offset = SInt32(mRows.size()) > mVisible ? std::clamp(mOffset + rows, 0, most) : 0;
    if (offset == mOffset)
        return;
    mOffset = offset;
    DrawSelf();
}

namespace {

// A small triangle in the middle of the row, pointing the way the list
// scrolls.
void DrawArrow(CGContextRef c, CGRect row, bool up) {
    constexpr CGFloat kHalf = 5, kHeight = 6;
    const CGFloat middle = row.size.width / 2,
                  base = row.origin.y + (row.size.height - kHeight) / 2;
    // The vertical axis runs upward here, so the tip of an up arrow has the greater y.
    const CGFloat tip = up ? base + kHeight : base, foot = up ? base : base + kHeight;
    CGContextSetRGBFillColor(c, 0.25, 0.25, 0.25, 1);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, middle - kHalf, foot);
    CGContextAddLineToPoint(c, middle + kHalf, foot);
    CGContextAddLineToPoint(c, middle, tip);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

// The label's colour as a capsule behind the row, shrunk to a square at its
// left end on the highlighted row; half see-through on a row that does not
// take the drag.
void DrawRowLabel(CGContextRef c, const SpringItem& item, CGRect row, bool highlighted) {
    // A label is shown in one of two ways: as this capsule, or as a tint on the icon in DrawRow.
    // DrawLabelsOnIcons picks the tint, so the capsule is left out then.
    if (!item.label || !gPrefs.DrawIconLabels || !gPrefs.DrawIconLabelsInMenus ||
        gPrefs.DrawLabelsOnIcons)
        return;
    RGBColor colour{};
    GetLabelColour(SInt16(item.label), &colour, nullptr);
    CGRect capsule = CGRectInset(row, 1, 1);
    if (item.isFolder)
        capsule.size.width -= kFolderArrowRoom;
    if (highlighted)
        capsule.size.width = capsule.size.height;
    FillCapsuleGradient(c, capsule, colour.red / kFullColour, colour.green / kFullColour,
                        colour.blue / kFullColour, item.enabled ? 1.0f : kDisabledAlpha);
}

// A ring along the window's edge in the desktop's drag-highlight colour.
void DrawDropTargetRing(CGContextRef c, CGRect frame) {
    const CGFloat w = frame.size.width, h = frame.size.height;
    for (const CGRect band :
         {CGRectMake(0, 0, kRingWidth, h), CGRectMake(w - kRingWidth, 0, kRingWidth, h),
          CGRectMake(0, 0, w, kRingWidth), CGRectMake(0, h - kRingWidth, w, kRingWidth)})
        DrawThemeBrushInRect(c, band, frame, kThemeBrushDragHilite);
}

} // namespace

void TSpringLoadedWindow::DrawRow(CGContextRef c, SInt32 r, CGRect box) const {
    const SpringItem* row = ItemAt(r);
    const bool highlighted = r == mHighlighted;
    // Messages and arrow rows take no drop, yet they get the active background so that they do not
    // look disabled.
    const bool enabled = row && (row->enabled || row->isMessage);
    DrawThemeMenuItemInRect(c, box,
                            highlighted                ? kThemeMenuSelected
                            : enabled || IsArrowRow(r) ? kThemeMenuActive
                                                       : kThemeMenuDisabled);
    if (IsArrowRow(r)) {
        DrawArrow(c, box, r == 1);
        return;
    }
    if (!row)
        return;
    DrawRowLabel(c, *row, box, highlighted);
    const CGFloat grey = highlighted ? 1 : row->enabled ? 0 : 0.5;
    CGContextSetRGBFillColor(c, grey, grey, grey, 1);
    HIThemeTextInfo info;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.fontID = RowFont();
    const CGFloat textLeft = mShowsIcons ? kIconTextLeft : kTextInset;
    const HIRect text =
        CGRectMake(textLeft, box.origin.y, box.size.width - textLeft - kTextInset, box.size.height);
    if (row->name)
        HIThemeDrawTextBox(row->name.get(), &text, &info, c, kHIThemeOrientationNormal);
    if (!row->icon)
        return;
    const CGRect icon = CGRectMake(kIconLeft, box.origin.y + (box.size.height - kIconSide) / 2,
                                   kIconSide, kIconSide);
    RGBColor colour{};
    const bool tinted = row->label && gPrefs.DrawIconLabels && gPrefs.DrawIconLabelsInMenus &&
                        gPrefs.DrawLabelsOnIcons;
    if (tinted)
        GetLabelColour(SInt16(row->label), &colour, nullptr);
    // All rows are drawn in the same context, so the half alpha of a disabled icon must be undone
    // before the next row.
    CGContextSaveGState(c);
    if (!row->enabled)
        CGContextSetAlpha(c, kDisabledAlpha);
    PlotIconRefInContext(c, &icon, kAlignNone, kTransformNone, tinted ? &colour : nullptr,
                         kPlotIconRefNormalFlags, row->icon.get());
    CGContextRestoreGState(c);
}

void TSpringLoadedWindow::DrawSelf() {
    DrawInWindow([this](CGContextRef c, CGRect all) {
        const CGFloat width = all.size.width, height = all.size.height;
        CGContextSetRGBFillColor(c, 0.96, 0.96, 0.96, 0.97);
        CGContextFillRect(c, all);
        DrawThemeMenuBackgroundInRect(c, all);
        // Row 1 gets the greatest y, because the drawing origin is at the bottom of the window
        // while rows count from the top.
        for (SInt32 r = 1; r <= mVisible; ++r)
            DrawRow(c, r,
                    CGRectMake(0, height - kMargin - CGFloat(r) * RowHeight(), width, RowHeight()));
        // Drawn after the rows, which span the full width and would otherwise cover the ring at
        // the sides.
        if (mDropTarget)
            DrawDropTargetRing(c, all);
        CGContextDirtyRect(c, all);
    });
}

void TSpringLoadedWindow::SetDropTarget(Boolean on) {
    if (on == mDropTarget)
        return;
    mDropTarget = on;
    DrawSelf();
}

// Tracking calls this on each move, so the test for a change keeps the window from being redrawn
// every time. Row 0 means no highlight.
void TSpringLoadedWindow::SetHighlightedRow(SInt32 row) {
    if (row == mHighlighted)
        return;
    mHighlighted = row;
    DrawSelf();
}

// The child's destructor closes its own child in turn, so the whole chain below this window goes.
// Without an open child it does nothing.
void TSpringLoadedWindow::CloseChild() {
    delete mChild;
    mChild = nullptr;
    mChildRow = 0;
}

// Whether the drag heads for the open child, which then stays open.
bool TSpringLoadedWindow::KeepsHeading(Point global, SInt32 row, UInt32 now) {
    if (mHeading) {
        if (now - mHeadingTick <= kHeadingMostTicks && !mLeftWhileHeading)
            return true;
        // Time is up, or the drag left the window and has come back. The speed is not tested again
        // in this call, so TrackAt goes on at once and closes the child if the drag is on another
        // row.
        mHeading = mLeftWhileHeading = false;
        return false;
    }
    // Heading can begin only in the move that takes the drag off the child's own row.
    if (!mChild || mRowUnder != mChildRow || row == mChildRow)
        return false;
    // Two moves can fall within the same tick, so at least one tick is counted to avoid dividing
    // by zero.
    const UInt32 ticks = std::max<UInt32>(now - mLastTick, 1);
    const double toward = mGrowsRight ? global.h - mLastPoint.h : mLastPoint.h - global.h;
    // Moving 20 pixels toward the child in 2 ticks is 600 pixels a second and keeps it open; 17
    // pixels in 2 ticks is 510 and does not.
    if (toward * kTicksPerSecond / ticks <= kHeadingSpeed)
        return false;
    mHeading = true;
    mLeftWhileHeading = false;
    mHeadingTick = now;
    return true;
}

// Called for each drag move and for each timer step. A call while heading changes neither the row,
// the highlight nor the child, so the state is still that of the child's row when heading ends.
void TSpringLoadedWindow::TrackAt(Point global, UInt32 now) {
    const SInt32 row = HitTestRows(global);
    if (!mFolder.empty())
        SetDropTarget(true);
    const bool heading = KeepsHeading(global, row, now);
    mLastPoint = global;
    mLastTick = now;
    if (heading)
        return;
    FollowZone(global, row);
    if (row != mRowUnder) {
        // The hover time restarts only when the row changes, so small moves within a row do not
        // put off the opening of its child.
        mRowUnder = row;
        mHoverTick = now;
        if (mChild && row != mChildRow)
            CloseChild();
    }
    const SpringItem* item = ItemAt(row);
    const bool enabled = item && item->enabled;
    SetHighlightedRow(enabled ? row : 0);
    // A child opens only when none is open yet and the drag has been on the enabled folder row for
    // more than 10 ticks.
    if (!enabled || mChild || !item->isFolder || now - mHoverTick <= kChildOpenTicks)
        return;
    // The child stands on the side this chain grows to, its first row level
    // with the row.
    mChild = OpenSpringLoadedWindow(item->path, GetRowRect(row), 0, mGrowsRight ? 1 : 2, true,
                                    mGrowsRight, mDragged);
    mChildRow = mChild ? row : 0;
}

void TSpringLoadedWindow::UpdateDropCursor(SInt32 row, UInt16 modifiers) {
    const SpringItem* item = ItemAt(row);
    // Set first, so that each early exit below leaves the suggested action and not the one from an
    // earlier row.
    mDropAction = kPXDropSuggested;
    if (IsArrowRow(row) || (item && item->enabled && !item->isFolder))
        return;
    // A row that does not take the drag stands for the window's folder.
    const std::string& folder = item && item->enabled ? item->path : mFolder;
    FSRef ref;
    if (folder.empty() ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr) != noErr)
        return;
    // Without dragged files there is nothing to move, so the action is a plain copy; such content
    // ends up as a clipping.
    mDropAction = mDragged.empty() ? kPXDropCopy : FolderDropAction(&ref, mDragged, modifiers);
}

// Over no row: the top and bottom edges, and anything above or below the
// window within its width, scroll it.
TSpringLoadedWindow::Zone TSpringLoadedWindow::ZoneAt(Point global) const {
    Rect bounds{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
    if (global.h < bounds.left || global.h >= bounds.right)
        return kNoZone;
    if (global.v < bounds.top + kZoneDepth)
        return kUpZone;
    if (global.v > bounds.bottom - kZoneDepth)
        return kDownZone;
    return kNoZone;
}

// Whether the drag in the zone, or over the row, scrolls the list further.
bool TSpringLoadedWindow::ScrollsAt(SInt32 row) const {
    return (mZone == kUpZone && CanScrollUp()) || (mZone == kDownZone && CanScrollDown()) ||
           IsArrowRow(row);
}

// The scrolling steps run only while the drag is where the list scrolls on.
void TSpringLoadedWindow::FollowZone(Point global, SInt32 row) {
    // A row wins over a zone, so where the 5-pixel zone reaches past the 4-pixel margin the row
    // still counts.
    mZone = row ? kNoZone : ZoneAt(global);
    const bool scrolls = ScrollsAt(row);
    // Start and Stop are called only on a change, so a running timer is not started anew with each
    // move.
    if (scrolls == IsRunning())
        return;
    try {
        if (scrolls)
            Start(kScrollStepSeconds);
        else
            Stop();
    } catch (...) {
        // A timer that cannot be had leaves the list where it is.
    }
}

// A zone scrolls at once, while an arrow row waits until the drag has rested on it for more than
// 10 ticks, so merely passing over it does not move the list.
void TSpringLoadedWindow::ScrollStep(UInt32 now) {
    if (mZone != kNoZone) {
        Scroll(mZone == kUpZone ? -kZoneRowsPerStep : kZoneRowsPerStep);
        return;
    }
    if (IsArrowRow(mRowUnder) && now - mHoverTick > kChildOpenTicks)
        Scroll(mRowUnder == 1 && CanScrollUp() ? -kArrowRowsPerStep : kArrowRowsPerStep);
}

// Tracks the mouse itself, so scrolling goes on while the drag stands still or is above or below
// the window. It stops when the button is up, the mouse position cannot be had, or the list has
// reached its end.
void TSpringLoadedWindow::TimerFired() {
    Point global{0, 0};
    if (!Button() || !PXGetGlobalMouse(&global)) {
        mZone = kNoZone;
        Stop();
        return;
    }
    const UInt32 now = TickCount();
    TrackAt(global, now);
    ScrollStep(now);
    if (!ScrollsAt(mRowUnder))
        Stop();
}

// Leaves the child and the timer alone: the drag may be on its way into the child, or scrolling
// from outside the window. The mark ends the heading the next time this window tracks the drag.
void TSpringLoadedWindow::DragLeft() {
    mLeftWhileHeading = mHeading;
    SetDropTarget(false);
}

OSStatus TSpringLoadedWindow::ReceiveAt(Point global, const PXDropData& data, UInt16 modifiers) {
    if (mFolder.empty())
        return noErr;
    // The list must not scroll between here and the lookup of the row, or the drop would go to
    // another item.
    Stop();
    mZone = kNoZone;
    // Looks the row up from the drop point and does not use the tracked row, which stands still
    // while the drag heads for a child. Arrow rows, margins and disabled rows give the window's
    // own folder, as in UpdateDropCursor.
    const SpringItem* item = ItemAt(HitTestRows(global));
    if (item && item->enabled)
        return DropOnFolderWindowItem(item->path, item->isFolder, item->isApplication, data,
                                      modifiers);
    return DropOnFolderWindowItem(mFolder, true, false, data, modifiers);
}

TSpringLoadedWindow* OpenSpringLoadedWindow(const std::string& folder, const Rect& anchor,
                                            SInt32 verticalMode, SInt32 horizontalMode,
                                            Boolean isChild, Boolean growsRight,
                                            const std::vector<std::string>& dragged) {
    // An empty path would make the constructor build a message window, so it is refused here.
    if (folder.empty())
        return nullptr;
    return MakeWindow(
        Creation{folder, anchor, verticalMode, horizontalMode, isChild, growsRight, dragged});
}

TSpringLoadedWindow* OpenSpringLoadedMessageWindow(const Rect& anchor, SInt32 verticalMode,
                                                   SInt32 horizontalMode) {
    return MakeWindow(Creation{"", anchor, verticalMode, horizontalMode, false, true, {}});
}

// Each delete takes the window off the list through its destructor, which is why the loop needs no
// erase of its own.
OSStatus CloseAllSpringLoadedWindows() {
    while (!gOpenWindows.empty())
        delete gOpenWindows.back();
    // The record is copied and cleared before the slot is deselected. The dock and the slot may
    // have gone since the window opened, so both are checked first.
    const SpringSlot slot = gSpringSlot;
    gSpringSlot = SpringSlot{};
    if (slot.dock && CheckDockHandle(slot.dock) &&
        GetSlotRecord(slot.dock, slot.position, slot.layer))
        DeselectSlot(slot.dock, slot.position, slot.layer, true, false);
    return noErr;
}

const std::vector<TSpringLoadedWindow*>& GetSpringLoadedWindows() {
    return gOpenWindows;
}

// Each out pointer may be null. Gives false, with nothing written, when no window is open or the
// open one did not come from a slot.
Boolean GetSpringOpenedSlot(DockHandle* dock, SlotPosition* position, SInt16* layer) {
    if (gOpenWindows.empty() || !gSpringSlot.dock)
        return false;
    if (dock)
        *dock = gSpringSlot.dock;
    if (position)
        *position = gSpringSlot.position;
    if (layer)
        *layer = gSpringSlot.layer;
    return true;
}

namespace {

// Placement beside the slot: toward the screen's larger half.
void ChooseModes(DockHandle dock, const Rect& slot, const Rect& screen, SInt32* vertical,
                 SInt32* horizontal) {
    // A slot in the upper left of the screen gives modes 1 and 0 in a horizontal dock (below, left
    // edges level) and modes 0 and 1 in a vertical one (to the right, tops level).
    const bool leftHalf = slot.left < screen.left + (screen.right - screen.left) / 2;
    const bool topHalf = slot.top < screen.top + (screen.bottom - screen.top) / 2;
    if (!IsDockVertical(dock)) {
        *vertical = topHalf ? 1 : 2;
        *horizontal = leftHalf ? 0 : 3;
    } else {
        *vertical = topHalf ? 0 : 3;
        *horizontal = leftHalf ? 1 : 2;
    }
}

} // namespace

// An application slot is queued to open and gets no window. noErr therefore does not mean that a
// window is up; only opened tells that.
OSStatus SpringOpenSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                        const std::vector<std::string>& dragged, Boolean* opened) {
    if (opened)
        *opened = false;
    const SlotRecord* record = dock && *dock ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!record || record->creator == kEmptySlotCode)
        return paramErr;
    // Also clears gSpringSlot and deselects the old slot, so it has to come before the new slot is
    // noted below.
    CloseAllSpringLoadedWindows();
    OSType creator = 0, type = 0;
    if (GetSlotTypeCreator(dock, position, layer, &creator, &type) == noErr &&
        IsApplicationFileType(type))
        return QueueSlotToOpen(dock, position, layer);
    Rect slot{}, window{}, screen{};
    if (GetSlotRect(dock, position, &slot) != noErr || !(*dock)->window)
        return noErr;
    GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &window);
    // The slot's rectangle is relative to the dock window; moving it by the window's corner makes
    // it global, as the screen lookup and the anchor need.
    OffsetRect(&slot, window.left, window.top);
    if (GetDominantScreenRect(&slot, &screen, false) != noErr)
        return noErr;
    SInt32 vertical = 0, horizontal = 0;
    ChooseModes(dock, slot, screen, &vertical, &horizontal);
    FSRef folder;
    Boolean changed = false;
    // A slot whose item cannot be found still gets a window, with the message in it. Resolving
    // without interaction keeps dialogs from coming up in the middle of a drag.
    TSpringLoadedWindow* made =
        ResolveSlotToFile(dock, position, layer, &folder, &changed, false) == noErr
            ? OpenSpringLoadedWindow(PathOf(folder), slot, vertical, horizontal, false, true,
                                     dragged)
            : OpenSpringLoadedMessageWindow(slot, vertical, horizontal);
    if (!made)
        return noErr;
    gSpringSlot = SpringSlot{dock, position, layer};
    if (opened)
        *opened = true;
    return noErr;
}

// Only queues the work, so the drop returns before any file is handled. Slots dragged from a dock
// are refused with a beep, and a target that no longer exists is passed over without an error.
OSStatus DropOnFolderWindowItem(const std::string& item, Boolean isFolder, Boolean isApplication,
                                const PXDropData& data, UInt16 modifiers) {
    if (data.hasSlots) {
        PlayAlertSound();
        return noErr;
    }
    FSRef target;
    if (!(isFolder || isApplication) ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(item.c_str()), &target, nullptr) != noErr)
        return noErr;
    // Files come first: a drag that carries both files and other content is treated as a file
    // drop, and no clipping is made.
    if (!data.files.empty())
        return QueuePendingFileDrop(data.files, &target, modifiers);
    // Other content becomes a clipping file in a folder.
    if (isFolder && data.flavorLists)
        return QueueClippingDrop(data.flavorLists.get(), &target);
    return noErr;
}

// A drop in ReceiveAt leaves the windows open; they go here, once the button is up and no drag is
// running any more.
void ServeSpringLoadedWindows() {
    if (!gOpenWindows.empty() && !Button() && !PXDragRunning())
        CloseAllSpringLoadedWindows();
}
