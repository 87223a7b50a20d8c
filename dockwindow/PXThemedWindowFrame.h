// The program's own frame of dock windows with a title bar and of docks
// whose theme draws a window frame: a thin rounded border with a 12-pixel
// title bar (at the top, or down the left side) in the look of the global
// "WindowStyle" preference, or the theme's "Window" part; the close,
// collapse and zoom widgets with their normal, pressed, rollover, inactive
// and graphite looks; and the window title.
//
// Dock windows are undecorated X windows, so the frame is drawn into the
// window's own surface: the window's port is the frame's structure port (its
// bounds start at 0, 0), and the content is that port inset by the frame's
// borders. The window definition (the class registered once at start-up)
// answers the window's messages: drawing, regions, hit tests, its start and
// end; the widgets' rollover follows a mouse-tracking region over them.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Windows.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// One per window with one of the program's two frames, kept in the window
// property ('Dock', 'WDat') as a pointer; all fields start cleared.
struct FrameWidgetState {
    Boolean closePressed;
    Boolean zoomPressed;
    Boolean collapsePressed;
    Boolean mouseInWidgets;          // rollover look
    MouseTrackingRef trackingRegion; // over the widgets, or null
};

constexpr PropertyCreator kFrameWidgetStateCreator = FourCC("Dock");
constexpr PropertyTag kFrameWidgetStateTag = FourCC("WDat");
// The record of the window, or null.
FrameWidgetState* GetFrameWidgetState(WindowRef window);

// Window parts a frame's hit test answers.
enum : SInt32 {
    kFramePartContent = 1,
    kFramePartDrag = 2,
    kFramePartClose = 4,
    kFramePartZoomIn = 5,
    kFramePartZoomOut = 6,
    kFramePartCollapse = 9
};
// Region codes a frame answers beside structure, content and opaque.
enum : WindowRegionCode {
    kFrameTitleTextRgn = 1,
    kFrameCloseBoxRgn = 2,
    kFrameZoomBoxRgn = 3,
    kFrameCollapseBoxRgn = 7
};

// The nine widget images, loaded once by name from the bundle's resources,
// then the class reference; -192 at the first image that cannot be loaded
// (nothing is registered then). Called again it reloads nothing.
OSStatus RegisterMetalWindowClass();
// The registered frame class as a window definition; null before
// RegisterMetalWindowClass succeeds. Dock windows that draw this frame are
// made with it.
extern const WindowDefSpec* gThemedWindowFrameClass;
// The class's window definition: every message the window sends. A hit test
// answers content, close, collapse, zoom out, else drag (never grow or no
// part); a region is given in global coordinates, eventNotHandledErr for a
// code the frame does not answer or a title or widget not shown.
SInt32 MetalWindowDefProc(SInt16 varCode, WindowRef window, SInt16 message, void* param);

// ---- Geometry (structure-port coordinates; empty when nothing applies) ----
Rect GetMetalCloseRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock);
Rect GetMetalCollapseRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock);
Rect GetMetalZoomRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock);
Rect GetMetalTitleTextRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock);
Boolean MetalCloseIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                          DockHandle dock);
Boolean MetalCollapseIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                             DockHandle dock);
Boolean MetalZoomIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                         DockHandle dock);
Boolean MetalTitleIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                          DockHandle dock);
// The title bar's length less 8, from the window's port (0 without one).
SInt16 GetMetalTitlebarLength(WindowRef window, Boolean vertical);
// The frame's borders around the content (top, left, bottom, right).
Rect GetMetalFrameBorders(Boolean vertical, Boolean hasDock, DockHandle dock);

// The same rectangles in global coordinates, from the window's own port.
Rect GetMetalCloseGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock);
Rect GetMetalCollapseGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                DockHandle dock);
Rect GetMetalZoomGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock);
Rect GetMetalTitleTextGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                 DockHandle dock);
// The bounding box of the non-empty widget rectangles (whether shown or not).
Rect GetMetalWidgetTrackingRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                DockHandle dock);

// ---- Messages ----
// Draws the whole frame into the window's port; always noErr.
OSStatus MetalWindowDrawFrame(WindowRef window);
// The same drawing into any context of the port's size (an offscreen copy).
void DrawMetalFrame(CGContextRef context, WindowRef window);
// Inverts the widget's pressed look (part 4 close, 5 or 6 zoom, 9
// collapse) and repaints it; eventNotHandledErr as the system's own
// handling follows.
OSStatus MetalWindowDrawPart(WindowRef window, SInt32 part);
// Repaints the three widgets in their current looks.
void RedrawMetalWidgets(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock);

// ---- Painters ----
void DrawWindowStyleBackground(CGContextRef context, CGRect rect);
// Each widget painter: widget and frame rectangles, active, enabled,
// pressed, graphite, rollover, the dock (if any), and whether the frame
// under it is already drawn.
void DrawMetalCloseWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean active,
                          Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                          Boolean hasDock, DockHandle dock, Boolean frameDrawn);
void DrawMetalCollapseWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean active,
                             Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                             Boolean hasDock, DockHandle dock, Boolean frameDrawn);
void DrawMetalZoomWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean active,
                         Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                         Boolean hasDock, DockHandle dock, Boolean frameDrawn);
void DrawMetalTitle(CGContextRef context, CFStringRef title, CGRect titleRect, CGRect frame,
                    Boolean active, Boolean vertical, Boolean hasDock, DockHandle dock);
// The drawing record of a framed dock, in its window port's coordinates.
void InitFrameDrawInfo(DockDrawInfo* info, DockHandle dock);

// ---- Shared by the program's two frames ----
// This desktop has no graphite appearance.
Boolean IsGraphiteAppearance();
// Attaches a cleared record to the window (none when it cannot be made),
// and frees it with its tracking region.
void AttachFrameWidgetState(WindowRef window);
void DetachFrameWidgetState(WindowRef window);
// Makes, reshapes or releases the record's tracking region over the global
// rectangle; a rectangle less than 1 pixel high or wide makes none.
void CreateFrameTrackingRegion(WindowRef window, FrameWidgetState* state, const Rect& global,
                               OSType id);
void ChangeFrameTrackingRegion(FrameWidgetState* state, const Rect& global);
void ReleaseFrameTrackingRegion(FrameWidgetState* state);
// Sets the rollover flag when the event is about the window's own region
// with the identifier; false when the event is to be ignored.
Boolean NoteFrameMouseCrossing(WindowRef window, MouseTrackingRef region, OSType id,
                               Boolean entered);
// The image scaled into the rectangle; nothing for a null image.
void DrawFrameWidgetImage(CGContextRef context, CGRect rect, CGImageRef image);
// Loads the images of the bundle's resources by name into images, keeping
// those already loaded; -192 at the first that cannot be loaded.
constexpr OSStatus kMissingFrameImageErr = -192;
OSStatus LoadFrameImages(const char* const* names, int count, CGImageRef* images);
// Every frame's widgets, in this order, with the part a hit test answers
// for each and its region code.
enum FrameWidget { kFrameWidgetClose, kFrameWidgetCollapse, kFrameWidgetZoom, kFrameWidgetCount };
struct FrameWidgetCodes {
    SInt32 part;
    WindowRegionCode region;
};
extern const FrameWidgetCodes kFrameWidgetCodes[kFrameWidgetCount];
// The widget a part names (zoom in and zoom out both the zoom widget), or
// -1.
int FrameWidgetForPart(SInt32 part);
// A rectangle of the frame (port-local) and whether it counts for hit tests
// and regions.
struct FramePlace {
    Rect rect;
    Boolean shown;
};
// What a frame answers about one window: its content and structure, the
// title and the widgets in FrameWidget order.
struct FrameRegionAnswers {
    Rect content, structure;
    FramePlace title;
    FramePlace widgets[kFrameWidgetCount];
};
// Fills the answers; false when the window cannot be read.
typedef Boolean (*FrameRegionAnswerer)(WindowRef window, FrameRegionAnswers* answers);
// The part under a global point: content, a widget that counts, else drag.
SInt32 FrameHitTest(FrameRegionAnswerer answer, WindowRef window, Point globalPoint);
// The region of the code in global coordinates (the opaque region is
// empty); eventNotHandledErr for a code the frame does not answer or a
// title or widget not shown.
OSStatus FrameGetRegion(FrameRegionAnswerer answer, WindowRef window, WindowRegionCode code,
                        RgnHandle region);
// What a frame class does for each message its windows send; the rest
// (the record's start and end, hit tests and regions from the answers, the
// tracking region's life) is shared.
struct FrameMessageTable {
    OSStatus (*drawFrame)(WindowRef window);
    FrameRegionAnswerer answer;
    Rect (*trackingRect)(WindowRef window); // global, over the widgets
    OSType trackingID;
    void (*redrawWidgets)(WindowRef window);
    Boolean modifiedRedraws; // the widgets show the window's modified mark
    OSStatus (*drawPart)(WindowRef window, SInt32 part); // a widget's pressed look turned over
};
SInt32 DispatchFrameMessage(const FrameMessageTable& table, WindowRef window, SInt16 message,
                            void* param);
// Bounding box of the non-empty rectangles, or empty.
Rect UnionOfNonEmptyRects(const Rect* rects, int count);
// A port-local rectangle in global coordinates.
Rect WindowLocalToGlobalRect(WindowRef window, const Rect& local);
// A port-local rectangle in Core Graphics form (the current port's).
CGRect FrameCGRect(const Rect& r);
// The window's structure port (or its content port) made current for the
// scope; the old one comes back.
class FramePortScope {
public:
    explicit FramePortScope(WindowRef window, bool structure = true);
    ~FramePortScope();
    FramePortScope(const FramePortScope&) = delete;
    FramePortScope& operator=(const FramePortScope&) = delete;
    CGrafPtr port() const { return port_; }

private:
    GrafPtr saved_ = nullptr;
    CGrafPtr port_ = nullptr;
};
// A Core Graphics context on the port for the scope; null when none can be
// made.
class FramePortContext {
public:
    explicit FramePortContext(CGrafPtr port);
    ~FramePortContext();
    FramePortContext(const FramePortContext&) = delete;
    FramePortContext& operator=(const FramePortContext&) = delete;
    CGContextRef get() const { return c_; }

private:
    CGrafPtr port_;
    CGContextRef c_ = nullptr;
};
