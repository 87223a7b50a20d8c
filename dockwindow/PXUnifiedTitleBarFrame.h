// The frame of the settings windows: a 22-pixel title bar in the unified
// grey gradient above the content, with large close, collapse and zoom
// widgets (14 by 15 pixels) in their normal, rollover, pressed, graphite and
// inactive looks, a close widget that shows unsaved changes, and the title
// centred in the system font. No border and no side title bar; it knows
// nothing of docks or themes. As the dock frame, it is drawn into the
// window's own surface, whose top 22 pixels are the title bar.
#pragma once

#include "dockwindow/PXThemedWindowFrame.h"

constexpr SInt16 kUnifiedTitleBarHeight = 22;

// The 24 widget images, loaded once by name, then the class reference; -192
// at the first image that cannot be loaded (nothing is registered then).
OSStatus RegisterUnifiedWindowClass();
// The registered class as a window definition; null before registration.
extern const WindowDefSpec* gUnifiedWindowFrameClass;
SInt32 UnifiedWindowDefProc(SInt16 varCode, WindowRef window, SInt16 message, void* param);

// The structure's width less 8 (0 without a port).
SInt16 GetUnifiedTitlebarLength(WindowRef window);
// Port-local rectangles of the frame (fixed by the table of the frame).
Rect GetUnifiedCloseRect(const Rect& frame);
Rect GetUnifiedCollapseRect(const Rect& frame);
Rect GetUnifiedZoomRect(const Rect& frame);
Rect GetUnifiedTitleTextRect(const Rect& frame);
Rect GetUnifiedCloseGlobalRect(WindowRef window);
Rect GetUnifiedCollapseGlobalRect(WindowRef window);
Rect GetUnifiedZoomGlobalRect(WindowRef window);
Rect GetUnifiedTitleTextGlobalRect(WindowRef window);
Rect GetUnifiedWidgetTrackingRect(WindowRef window);

OSStatus UnifiedWindowDrawFrame(WindowRef window);
// The same drawing into any context of the port's size (an offscreen copy).
void DrawUnifiedFrame(CGContextRef context, WindowRef window);
OSStatus UnifiedWindowDrawPart(WindowRef window, SInt32 part);
void RedrawUnifiedWidgets(WindowRef window);

void DrawUnifiedCloseWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean enabled,
                            Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                            Boolean modified);
void DrawUnifiedCollapseWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean enabled,
                               Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                               Boolean modified);
void DrawUnifiedZoomWidget(CGContextRef context, CGRect widget, CGRect frame, Boolean enabled,
                           Boolean pressed, Boolean graphite, Boolean rollover, Boolean active,
                           Boolean modified);
void DrawUnifiedTitle(CGContextRef context, CFStringRef title, CGRect titleRect, CGRect frame,
                      Boolean active);
