/*
 * Draws and answers for a dock window frame with a horizontal title bar at the top, holding close,
 * collapse and zoom widgets at the left and the title beside them. Window messages enter through
 * the window definition and go to the shared dispatcher, which calls back through a message table.
 * Drawing, hit tests and regions read the same facts afresh from the window and the same widget
 * table, so geometry stays consistent between them. Pressed and rollover looks live in the
 * per-window record, while the images are shared by all windows. Registration has to succeed
 * first, since it loads those images and publishes the class.
 */
#include "dockwindow/PXUnifiedTitleBarFrame.h"

#include "platform/cf/CFRef.h"
#include "platform/text/ThemeText.h"
#include "theme/primitives/PXMetalBackgrounds.h"

#include <algorithm>

namespace {

// The order is used for arithmetic. The first eighteen run in threes (close, minimise, zoom):
// normal, rollover and pressed, then the same three groups again in graphite, nine places further
// on. The last six are outside that pattern and are picked by name.
enum UnifiedImage {
    kLargeClose,
    kLargeMinimise,
    kLargeZoom,
    kLargeCloseRollover,
    kLargeMinimiseRollover,
    kLargeZoomRollover,
    kLargeClosePressed,
    kLargeMinimisePressed,
    kLargeZoomPressed,
    kLargeCloseGraphite,
    kLargeMinimiseGraphite,
    kLargeZoomGraphite,
    kLargeCloseRolloverGraphite,
    kLargeMinimiseRolloverGraphite,
    kLargeZoomRolloverGraphite,
    kLargeClosePressedGraphite,
    kLargeMinimisePressedGraphite,
    kLargeZoomPressedGraphite,
    kLargeInactive,
    kLargeInactiveDirtyClose,
    kLargeDirtyClose,
    kLargeDirtyClosePressed,
    kLargeDirtyCloseGraphite,
    kLargeDirtyClosePressedGraphite,
    kUnifiedImageCount
};
// Indexed by UnifiedImage, so an entry added or moved in one list must be moved in the other, or
// widgets show the wrong picture.
const char* const kUnifiedImageNames[kUnifiedImageCount] = {"LargeClose",
                                                            "LargeMinimise",
                                                            "LargeZoom",
                                                            "LargeCloseRollover",
                                                            "LargeMinimiseRollover",
                                                            "LargeZoomRollover",
                                                            "LargeClosePressed",
                                                            "LargeMinimisePressed",
                                                            "LargeZoomPressed",
                                                            "LargeCloseGraphite",
                                                            "LargeMinimiseGraphite",
                                                            "LargeZoomGraphite",
                                                            "LargeCloseRolloverGraphite",
                                                            "LargeMinimiseRolloverGraphite",
                                                            "LargeZoomRolloverGraphite",
                                                            "LargeClosePressedGraphite",
                                                            "LargeMinimisePressedGraphite",
                                                            "LargeZoomPressedGraphite",
                                                            "LargeInactive",
                                                            "LargeInactiveDirtyClose",
                                                            "LargeDirtyClose",
                                                            "LargeDirtyClosePressed",
                                                            "LargeDirtyCloseGraphite",
                                                            "LargeDirtyClosePressedGraphite"};
// Entries are null until registration loads them; a widget drawn with a null image shows just the
// bar's gradient.
CGImageRef gUnifiedImages[kUnifiedImageCount] = {};

// Static because gUnifiedWindowFrameClass points at it for the rest of the run.
const WindowDefSpec kUnifiedWindowClass = {kWindowDefProcPtr, UnifiedWindowDefProc, nullptr};
constexpr OSType kUnifiedTrackingID = FourCC("PXUW");

// One widget of the bar: where it sits (left and right from the frame's
// left), the title-bar length it needs, its attribute, pressed byte and its
// first image (the rollover, pressed and graphite images
// follow the enumeration's pattern).
struct UnifiedWidget {
    // Right is exclusive: each widget is 14 pixels wide with 7 between neighbours (22 to 29, 43 to
    // 50).
    SInt16 left, right;
    // Compared with the frame's width less 8, and it must be exceeded: 32 needs a frame at least
    // 41 pixels wide.
    SInt16 threshold;
    // A mask: one matching bit is enough, so a window that zooms in a single direction still has
    // the zoom widget.
    WindowAttributes attribute;
    // A member pointer, so the same code can read or flip the right byte of whichever record it is
    // given.
    Boolean FrameWidgetState::*pressed;
    int image; // kLargeClose, kLargeMinimise or kLargeZoom
};

// In FrameWidget order.
const UnifiedWidget kUnifiedWidgets[kFrameWidgetCount] = {
    {8, 22, 8, kWindowCloseBoxAttribute, &FrameWidgetState::closePressed, kLargeClose},
    {29, 43, 32, kWindowCollapseBoxAttribute, &FrameWidgetState::collapsePressed, kLargeMinimise},
    {50, 64, 32, kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
     &FrameWidgetState::zoomPressed, kLargeZoom}};
// The title needs a frame at least 53 pixels wide, since 53 - 8 = 45 is the first length above 44.
constexpr SInt16 kTitleThreshold = 44;

// Rect lists top, left, bottom, right. For a frame starting at 0, 0 the collapse widget is {4, 29,
// 19, 43}, 15 pixels high.
Rect WidgetRect(const Rect& frame, const UnifiedWidget& w) {
    return Rect{SInt16(frame.top + 4), SInt16(frame.left + w.left), SInt16(frame.top + 19),
                SInt16(frame.left + w.right)};
}

// Measures the window's port again on each call. A window without a port has length 0 and passes
// no threshold in use here.
bool Passes(WindowRef window, SInt16 threshold) {
    return GetUnifiedTitlebarLength(window) > threshold;
}

// A snapshot of the window taken at the start of one operation and not kept afterwards, so it
// can't go stale between messages.
struct UnifiedFacts {
    WindowRef window = nullptr;
    WindowAttributes attributes = 0;
    Rect frame = {0, 0, 0, 0};
    Boolean active = false, modified = false;
};

// On false the window field stays null and the facts must not be used. The frame comes from the
// structure port, so its coordinates are port-local.
bool ReadUnifiedFacts(WindowRef window, UnifiedFacts* f) {
    if (!window || GetWindowAttributes(window, &f->attributes) != noErr)
        return false;
    f->window = window;
    GetPortBounds(GetWindowStructurePort(window), &f->frame);
    f->active = IsWindowHilited(window);
    f->modified = IsWindowModified(window);
    return true;
}

// Stricter than the test for painting: a widget without its attribute is still painted, in the
// inactive look, but takes no hits and has no region.
bool Counts(const UnifiedFacts& f, const UnifiedWidget& w) {
    return (f.attributes & w.attribute) && Passes(f.window, w.threshold);
}

// Null for a part that names no widget, such as content or drag.
const UnifiedWidget* UnifiedWidgetForPart(SInt32 part) {
    const int w = FrameWidgetForPart(part);
    return w < 0 ? nullptr : &kUnifiedWidgets[w];
}

// The image of a widget in its look: pressed, rollover, normal (enabled) or
// inactive; graphite images in place of all but the inactive ones; the
// close widget's own images while the window is modified.
int UnifiedImageFor(int base, Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                    Boolean modified) {
    // The modified close widget has no rollover picture of its own, so rollover shares the normal
    // one. This branch must return in every case, as the offsets below don't fit these images.
    if (base == kLargeClose && modified) {
        if (pressed)
            return graphite ? kLargeDirtyClosePressedGraphite : kLargeDirtyClosePressed;
        if (rollover || enabled)
            return graphite ? kLargeDirtyCloseGraphite : kLargeDirtyClose;
        return kLargeInactiveDirtyClose;
    }
    // Pressed wins over rollover, and rollover over normal. A pressed graphite zoom widget gives 2
    // + 6 + 9 = 17, which is kLargeZoomPressedGraphite.
    const int graphiteShift = graphite ? kLargeCloseGraphite - kLargeClose : 0;
    if (pressed)
        return base + (kLargeClosePressed - kLargeClose) + graphiteShift;
    if (rollover)
        return base + (kLargeCloseRollover - kLargeClose) + graphiteShift;
    if (enabled)
        return base + graphiteShift;
    return kLargeInactive;
}

void DrawUnifiedWidget(CGContextRef c, int base, CGRect widget, CGRect frame, Boolean enabled,
                       Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                       Boolean modified) {
    // The clip keeps the repaint inside the widget, and restoring the state is what lifts it again
    // for the next widget.
    CGContextSaveGState(c);
    CGContextClipToRect(c, widget);
    // Covers the widget's previous look. The gradient is given the whole frame, not the widget, so
    // that it lines up with the bar around it.
    DrawUnifiedGradient(c, frame, active, true);
    DrawFrameWidgetImage(
        c, widget,
        gUnifiedImages[UnifiedImageFor(base, enabled, pressed, graphite, rollover, modified)]);
    CGContextRestoreGState(c);
}

// Paints every widget whose width test passes; pressed bytes from the
// record when asked.
void PaintUnifiedWidgets(CGContextRef c, const UnifiedFacts& f, bool usePressed, bool markDirty) {
    const FrameWidgetState* state = GetFrameWidgetState(f.window);
    // Stands in for a missing record, so the widgets are still drawn, neither pressed nor rolled
    // over. It has to outlive the loop, which reads it through state.
    const FrameWidgetState none{};
    if (!state)
        state = &none;
    for (const UnifiedWidget& w : kUnifiedWidgets) {
        if (!Passes(f.window, w.threshold))
            continue;
        // Without the attribute, enabled, pressed and rollover all become false and the inactive
        // image results. Rollover doesn't depend on the window being active, so widgets in an
        // inactive window light up under the mouse too.
        const bool has = (f.attributes & w.attribute) != 0;
        const Rect r = WidgetRect(f.frame, w);
        DrawUnifiedWidget(c, w.image, FrameCGRect(r), FrameCGRect(f.frame), has && f.active,
                          usePressed && has && state->*w.pressed, IsGraphiteAppearance(),
                          has && state->mouseInWidgets, f.active, f.modified);
        if (markDirty)
            QDAddRectToDirtyRegion(GetWindowStructurePort(f.window), &r);
    }
}

// Takes one of the port-local rectangle functions and moves its result to global coordinates.
// Without a structure port the answer is empty, which the union of the tracking rectangle skips.
Rect GlobalOf(WindowRef window, Rect (*rect)(const Rect&)) {
    if (!GetWindowStructurePort(window))
        return Rect{0, 0, 0, 0};
    Rect frame;
    GetPortBounds(GetWindowStructurePort(window), &frame);
    return WindowLocalToGlobalRect(window, rect(frame));
}

} // namespace

const WindowDefSpec* gUnifiedWindowFrameClass = nullptr;

OSStatus RegisterUnifiedWindowClass() {
    if (gUnifiedWindowFrameClass)
        return noErr;
    // The class is published only once every image is there. After a failure the pointer stays
    // null, so a later call tries again and keeps the images already loaded.
    OSStatus err = LoadFrameImages(kUnifiedImageNames, kUnifiedImageCount, gUnifiedImages);
    if (err)
        return err;
    gUnifiedWindowFrameClass = &kUnifiedWindowClass;
    return noErr;
}

SInt16 GetUnifiedTitlebarLength(WindowRef window) {
    if (!GetWindowStructurePort(window))
        return 0;
    Rect bounds;
    GetPortBounds(GetWindowStructurePort(window), &bounds);
    // A frame 100 pixels wide gives 92; the thresholds are written against this reduced length.
    return SInt16(bounds.right - bounds.left - 8);
}

Rect GetUnifiedCloseRect(const Rect& frame) {
    // The fixed indices 0, 1 and 2 here and in the next two functions rely on the table being in
    // FrameWidget order.
    return WidgetRect(frame, kUnifiedWidgets[0]);
}
Rect GetUnifiedCollapseRect(const Rect& frame) {
    return WidgetRect(frame, kUnifiedWidgets[1]);
}
Rect GetUnifiedZoomRect(const Rect& frame) {
    return WidgetRect(frame, kUnifiedWidgets[2]);
}
// Starts 8 pixels past the zoom widget's right edge (64) and stops 4 short of the frame's. It
// keeps this place even when the window lacks some of the widgets.
Rect GetUnifiedTitleTextRect(const Rect& frame) {
    return Rect{frame.top, SInt16(frame.left + 72), SInt16(frame.top + kUnifiedTitleBarHeight),
                SInt16(frame.right - 4)};
}

Rect GetUnifiedCloseGlobalRect(WindowRef window) {
    return GlobalOf(window, GetUnifiedCloseRect);
}
Rect GetUnifiedCollapseGlobalRect(WindowRef window) {
    return GlobalOf(window, GetUnifiedCollapseRect);
}
Rect GetUnifiedZoomGlobalRect(WindowRef window) {
    return GlobalOf(window, GetUnifiedZoomRect);
}
Rect GetUnifiedTitleTextGlobalRect(WindowRef window) {
    return GlobalOf(window, GetUnifiedTitleTextRect);
}

// Ignores attributes and thresholds, so the rollover area also spans widgets that take no hits. It
// covers the gaps between them as well, and all three light up together.
Rect GetUnifiedWidgetTrackingRect(WindowRef window) {
    const Rect rects[3] = {GetUnifiedCloseGlobalRect(window), GetUnifiedCollapseGlobalRect(window),
                           GetUnifiedZoomGlobalRect(window)};
    return UnionOfNonEmptyRects(rects, 3);
}

namespace {

// The content: the frame below the title bar.
Rect UnifiedContentRect(const Rect& frame) {
    return Rect{SInt16(frame.top + kUnifiedTitleBarHeight), frame.left, frame.bottom, frame.right};
}

// The bar and the content below it; the title and each widget once the bar
// is long enough for it, a widget also only with its attribute.
Boolean UnifiedRegionAnswers(WindowRef window, FrameRegionAnswers* a) {
    UnifiedFacts f;
    if (!ReadUnifiedFacts(window, &f))
        return false;
    a->content = UnifiedContentRect(f.frame);
    a->structure = a->content;
    // Adding the bar back above the content gives the full frame again.
    a->structure.top = SInt16(a->structure.top - kUnifiedTitleBarHeight);
    a->title = {GetUnifiedTitleTextRect(f.frame), Passes(window, kTitleThreshold)};
    for (int w = 0; w < kFrameWidgetCount; w++)
        a->widgets[w] = {WidgetRect(f.frame, kUnifiedWidgets[w]), Counts(f, kUnifiedWidgets[w])};
    return true;
}

// Filled by position, so the order must follow FrameMessageTable. The true asks for a repaint when
// the modified state changes, because the close widget's image depends on it.
const FrameMessageTable kUnifiedMessages = {UnifiedWindowDrawFrame,       UnifiedRegionAnswers,
                                            GetUnifiedWidgetTrackingRect, kUnifiedTrackingID,
                                            RedrawUnifiedWidgets,         true,
                                            UnifiedWindowDrawPart};
} // namespace

SInt32 UnifiedWindowDefProc(SInt16, WindowRef window, SInt16 message, void* param) {
    return DispatchFrameMessage(kUnifiedMessages, window, message, param);
}

// Enabled and active are separate: enabled chooses the image, active only the gradient behind it.
// This file's own painting passes enabled as true only for an active window that has the
// attribute.
void DrawUnifiedCloseWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean enabled,
                            Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                            Boolean modified) {
    DrawUnifiedWidget(c, kLargeClose, widget, frame, enabled, pressed, graphite, rollover, active,
                      modified);
}

void DrawUnifiedCollapseWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean enabled,
                               Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                               Boolean modified) {
    DrawUnifiedWidget(c, kLargeMinimise, widget, frame, enabled, pressed, graphite, rollover,
                      active, modified);
}

void DrawUnifiedZoomWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean enabled,
                           Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                           Boolean modified) {
    DrawUnifiedWidget(c, kLargeZoom, widget, frame, enabled, pressed, graphite, rollover, active,
                      modified);
}

void DrawUnifiedTitle(CGContextRef c, CFStringRef title, CGRect titleRect, CGRect frame,
                      Boolean active) {
    if (!title)
        return;
    CGContextSaveGState(c);
    CGContextClipToRect(c, titleRect);
    HIThemeTextInfo info;
    // The state stays active for inactive windows too; their dimmer look comes from the fill
    // colour set below.
    info.state = kThemeStateActive;
    info.fontID = kThemeSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    float width = 0, height = 0, baseline = 0;
    if (HIThemeGetTextDimensions(title, float(titleRect.size.width), &info, &width, &height,
                                 &baseline) == noErr) {
        HIRect box = titleRect;
        // A title that fits is centred on the whole frame, then pushed right if it would run under
        // the widgets. In a frame 300 wide with the title area from 72 to 296, a text 100 wide
        // starts at 100, while one 200 wide would start at 50 and is moved to 72. A longer title
        // keeps the full area and is truncated at its end.
        if (width < titleRect.size.width) {
            box.size.width = width;
            box.origin.x =
                std::max(frame.origin.x + (frame.size.width - width) / 2, titleRect.origin.x);
        }
        CGContextSetShouldSmoothFonts(c, false);
        if (active) {
            HIRect emboss = box;
            // Y grows upwards here, so the half-transparent white copy lies one pixel below the
            // text. It is drawn first so that the black text covers it.
            emboss.origin.y -= 1;
            CGContextSetRGBFillColor(c, 1, 1, 1, 0.5);
            HIThemeDrawTextBox(title, &emboss, &info, c, kHIThemeOrientationNormal);
            CGContextSetRGBFillColor(c, 0, 0, 0, 1);
        } else {
            CGContextSetRGBFillColor(c, 0, 0, 0, 0.65);
        }
        HIThemeDrawTextBox(title, &box, &info, c, kHIThemeOrientationNormal);
    }
    CGContextRestoreGState(c);
}

OSStatus UnifiedWindowDrawFrame(WindowRef window) {
    // When no context can be made, get() is null and the drawing call returns at once; the message
    // still answers noErr.
    FramePortContext context(GetWindowStructurePort(window));
    DrawUnifiedFrame(context.get(), window);
    return noErr;
}

void DrawUnifiedFrame(CGContextRef c, WindowRef window) {
    UnifiedFacts f;
    if (!c || !ReadUnifiedFacts(window, &f))
        return;
    // Must come before the FrameCGRect calls, which convert against the current port.
    FramePortScope scope(window);
    const CGRect frame = FrameCGRect(f.frame);
    // Core Graphics y grows upwards, so the bar at the top of the window has the highest y. The
    // bar meets the frame's top edge only while the 22 and kUnifiedTitleBarHeight agree.
    const CGRect bar = CGRectMake(frame.origin.x, frame.origin.y + frame.size.height - 22,
                                  frame.size.width, kUnifiedTitleBarHeight);
    CGContextSaveGState(c);
    CGContextClearRect(c, bar);
    // The gradient is drawn for the full frame, and this clip keeps it off the content.
    CGContextClipToRect(c, bar);
    DrawUnifiedGradient(c, frame, f.active, true);
    // A full redraw shows no pressed looks, and it leaves the marking of dirty areas to the region
    // built below.
    PaintUnifiedWidgets(c, f, false, false);
    if (Passes(window, kTitleThreshold)) {
        CFStringRef raw = nullptr;
        if (CopyWindowTitleAsCFString(window, &raw) == noErr) {
            // Takes over the copied title and releases it at the end of the block.
            CFRef<CFStringRef> title(raw);
            if (title && CFStringGetLength(title) > 0)
                DrawUnifiedTitle(c, title, FrameCGRect(GetUnifiedTitleTextRect(f.frame)), frame,
                                 f.active);
        }
    }
    CGContextRestoreGState(c);
    // The dirty area: the frame less its inside below the bar.
    RgnHandle dirty = NewRgn(), inside = NewRgn();
    RectRgn(dirty, &f.frame);
    Rect inner = f.frame;
    // The dirty region is the bar plus a 4-pixel edge around the content. For a frame 200 wide and
    // 100 high the part left out runs from 4 to 196 across and ends at 96.
    InsetRect(&inner, 4, 4);
    inner.top = SInt16(inner.top + kUnifiedTitleBarHeight);
    RectRgn(inside, &inner);
    DiffRgn(dirty, inside, dirty);
    // Goes to the window's own port, whichever context was drawn into.
    QDAddRegionToDirtyRegion(scope.port(), dirty);
    DisposeRgn(inside);
    DisposeRgn(dirty);
}

OSStatus UnifiedWindowDrawPart(WindowRef window, SInt32 part) {
    UnifiedFacts f;
    const UnifiedWidget* w = UnifiedWidgetForPart(part);
    if (!ReadUnifiedFacts(window, &f) || !w)
        return eventNotHandledErr;
    FrameWidgetState* state = GetFrameWidgetState(window);
    if (!state || !Passes(window, w->threshold))
        return eventNotHandledErr;
    FramePortScope scope(window);
    FramePortContext context(scope.port());
    if (!context.get())
        return eventNotHandledErr;
    // Flipped only after every early return, so a press that can't be drawn leaves the record as
    // it was. The byte is toggled, not set, so calls have to come in pairs: one to show the press,
    // one to take it back.
    state->*w->pressed = !(state->*w->pressed);
    const bool has = (f.attributes & w->attribute) != 0;
    const Rect r = WidgetRect(f.frame, *w);
    DrawUnifiedWidget(context.get(), w->image, FrameCGRect(r), FrameCGRect(f.frame),
                      has && f.active, has && state->*w->pressed, IsGraphiteAppearance(),
                      has && state->mouseInWidgets, f.active, f.modified);
    QDAddRectToDirtyRegion(scope.port(), &r);
    // The same answer as on failure, so callers can't tell from it whether the widget was redrawn.
    return eventNotHandledErr;
}

void RedrawUnifiedWidgets(WindowRef window) {
    UnifiedFacts f;
    // Unlike a full redraw, this does nothing without a record.
    if (!ReadUnifiedFacts(window, &f) || !GetFrameWidgetState(window))
        return;
    // The context is declared after the scope and is therefore released before the previous port
    // comes back.
    FramePortScope scope(window);
    FramePortContext context(scope.port());
    if (context.get())
        PaintUnifiedWidgets(context.get(), f, true, true);
}
