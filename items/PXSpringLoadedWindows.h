// Spring-loaded folders: while files are dragged over a dock and rest on a
// folder item, the item springs open into a small list of the folder beside
// it. Resting on a folder row opens that folder's list beside the row, and
// so on, so that one drag can walk down a folder tree and drop the files
// into any folder on the way, or onto an application there that opens them.
// The whole chain closes when a new item springs open, the layer changes,
// Escape is pressed or the drag is over.
#pragma once

#include "app/EventLoopTimer.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropData.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"
#include "platform/text/ThemeText.h"
#include "windows/WindowFader.h"

#include "platform/dragdrop/DropTargets.h"
#include <string>

#include <vector>

constexpr ResIDT kSpringLoadedWindowLayoutID = 172;

// One row: a file of the folder, or a message.
struct SpringItem {
    std::string path;
    CFRef<CFStringRef> name;
    PXIconRefHolder icon; // null when menus draw no icons or it has none
    UInt16 label = 0;     // the Finder label, 0 to 7
    Boolean isMessage = false;
    Boolean isFolder = false;
    Boolean isApplication = false;
    Boolean enabled = false; // the row takes the drag itself
};

// A list longer than the screen shows as many rows as fit; the first row
// then stands for the items above (an up arrow) when there are any, and the
// last row for those below. The drag resting on an arrow row, or at the
// window's top or bottom edge, scrolls the list.
class TSpringLoadedWindow : public TCustomWindowFader, public TEventLoopTimer {
public:
    static constexpr ClassIDT class_ID = FourCC("Spri");
    explicit TSpringLoadedWindow(LStream* stream);
    // Closes the child first; leaves the list of open windows.
    ~TSpringLoadedWindow() override;
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}
    void DrawSelf() override;

    const std::string& GetFolder() const { return mFolder; }
    // The listed items, in order (rows show them from the scroll offset on).
    const std::vector<SpringItem>& GetRows() const { return mRows; }
    TSpringLoadedWindow* GetChild() const { return mChild; }
    SInt32 GetHighlightedRow() const { return mHighlighted; }
    // Whether the window shows that the drag is over it: a ring in the
    // desktop's drag-highlight colour along its edge.
    Boolean IsDropTargetHighlighted() const { return mDropTarget; }
    // The row the drag is over (1-based); 0 for none.
    SInt32 GetRowUnder() const { return mRowUnder; }
    // The row (1-based) under the global point; 0 for none.
    SInt32 HitTestRows(Point global) const;
    // The row's rectangle, global.
    Rect GetRowRect(SInt32 row) const;
    SInt32 GetVisibleRowCount() const { return mVisible; }
    SInt32 GetScrollOffset() const { return mOffset; }
    // The item (1-based) the row shows; 0 for an arrow row or no row.
    SInt32 RowToItemIndex(SInt32 row) const;
    // Scrolls by rows (down when positive), within the list; redraws when
    // the offset changed.
    void Scroll(SInt32 rows);

    // The drag over the window: resting on a folder row opens its list
    // beside it; another row closes it, unless the drag heads for that list:
    // a move from its row toward it faster than 512 pixels a second keeps it
    // open across other rows for at most a second, or until the drag comes
    // back after leaving the window.
    void TrackAt(Point global, UInt32 now);
    // The drag left the window.
    void DragLeft();
    // The action a drop onto the row (0: no row, the window's folder) would
    // take with the keys held, as the drag's source shows it: onto a
    // folder, or onto a row that stands for the window's folder, a move, a
    // copy or an alias as the keys and the file systems choose (a copy for
    // dragged content that is no file); onto an application or an arrow
    // row, the source's own; a window without a folder takes nothing.
    // Kept for GetDropAction.
    void UpdateDropCursor(SInt32 row, UInt16 modifiers);
    // The last action UpdateDropCursor chose; whether a drop is taken.
    PXDropAction GetDropAction() const { return mDropAction; }
    Boolean TakesDrop() const { return !mFolder.empty(); }
    // A drop: onto an enabled row, that item; anywhere else, the folder.
    OSStatus ReceiveAt(Point global, const PXDropData& data, UInt16 modifiers);
    // One scrolling step (every 1/30 s while the drag rests where the list
    // scrolls): two rows in an edge zone; one row on an arrow row rested on
    // for more than 1/6 s.
    void ScrollStep(UInt32 now);
    // The scrolling steps follow the pointer only while it rests in a zone
    // or on an arrow row; nothing runs otherwise.
    void TimerFired() override;

private:
    enum Zone { kNoZone, kUpZone, kDownZone };
    const SpringItem* ItemAt(SInt32 row) const;
    bool CanScrollUp() const;
    bool CanScrollDown() const;
    bool IsArrowRow(SInt32 row) const;
    Zone ZoneAt(Point global) const;
    bool ScrollsAt(SInt32 row) const;
    void FollowZone(Point global, SInt32 row);
    void ListFolder();
    void AddRow(SpringItem row);
    void PlaceWindow();
    void SetHighlightedRow(SInt32 row);
    void SetDropTarget(Boolean on);
    SInt16 RowHeight() const;
    // The names' font: the small one when menus use it.
    static ThemeFontID RowFont();
    void DrawRow(CGContextRef c, SInt32 r, CGRect box) const;
    void CloseChild();
    bool KeepsHeading(Point global, SInt32 row, UInt32 now);

    std::string mFolder;
    Rect mAnchor{0, 0, 0, 0};
    SInt32 mVerticalMode = 0, mHorizontalMode = 0;
    Boolean mIsChild = false, mGrowsRight = true;
    std::vector<std::string> mDragged;
    std::vector<SpringItem> mRows;
    SInt32 mRowUnder = 0, mHighlighted = 0, mChildRow = 0;
    UInt32 mHoverTick = 0;
    Point mLastPoint{0, 0};
    UInt32 mLastTick = 0;
    Boolean mHeading = false, mLeftWhileHeading = false;
    Boolean mShowsIcons = false, mDropTarget = false;
    UInt32 mHeadingTick = 0;
    SInt16 mWidth = 0;
    SInt32 mVisible = 0, mOffset = 0;
    Zone mZone = kNoZone;
    TSpringLoadedWindow* mChild = nullptr;
    PXDropAction mDropAction = kPXDropSuggested;
};

// Opens the list of the folder beside the anchor (global), placed by the
// modes (vertical: 0 top at the anchor's top, 1 top at its bottom, 2 bottom
// at its top, 3 bottom at its bottom; horizontal: 0 left at its left, 1 left
// at its right, 2 right at its left, 3 right at its right), carrying the
// dragged files. Null when it cannot be made.
TSpringLoadedWindow* OpenSpringLoadedWindow(const std::string& folder, const Rect& anchor,
                                            SInt32 verticalMode, SInt32 horizontalMode,
                                            Boolean isChild, Boolean growsRight,
                                            const std::vector<std::string>& dragged);
// The same window showing only that the item cannot be found.
TSpringLoadedWindow* OpenSpringLoadedMessageWindow(const Rect& anchor, SInt32 verticalMode,
                                                   SInt32 horizontalMode);
// Closes every spring-loaded window and takes the highlight off the item
// that opened them. Always 0.
OSStatus CloseAllSpringLoadedWindows();
// The open top-level windows, first opened first.
const std::vector<TSpringLoadedWindow*>& GetSpringLoadedWindows();
// The slot that opened them; false when none is open.
Boolean GetSpringOpenedSlot(DockHandle* dock, SlotPosition* position, SInt16* layer);

// Springs the slot open during a drag: a folder or disk item opens its list
// beside the slot (a message when it cannot be found), an application item
// is opened by the idle task. opened tells whether a window opened. -50 for
// a null dock, a bad position or an empty slot.
OSStatus SpringOpenSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                        const std::vector<std::string>& dragged, Boolean* opened);

// What a drop onto an item of a spring-loaded window (or its folder) does:
// dock items and layers are refused with the alert sound; files are queued
// for the item (moved, copied or aliased into a folder, opened by an
// application) and handled by the idle task. 0 also when nothing is taken.
OSStatus DropOnFolderWindowItem(const std::string& item, Boolean isFolder, Boolean isApplication,
                                const PXDropData& data, UInt16 modifiers);

// The idle task's part: once the mouse button is up and no drag runs, the
// chain closes.
void ServeSpringLoadedWindows();
