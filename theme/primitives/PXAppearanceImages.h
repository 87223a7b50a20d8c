// The desktop's own drawn elements (brush patterns, tabs, buttons, tab
// panes) as images and drawn into Core Graphics contexts. Each is drawn
// offscreen at the exact pixel size of its target, so it is never scaled.
// Images follow the create rule; null means the element could not be drawn
// (no display, an unknown brush, an empty or too large size).
#pragma once

#include "platform/appearance/Appearance.h"
#include "platform/graphics/Graphics.h"

// The brush's pattern phased as it lies at (originLeft, originTop) of a
// window.
CGImageRef CreateThemeBrushImage(int width, int height, int originLeft, int originTop,
                                 ThemeBrush brush);
// Fills rect with the brush, its pattern laid out from alignRect.
void DrawThemeBrushInRect(CGContextRef c, CGRect rect, CGRect alignRect, ThemeBrush brush);

// The desktop's pop-up menu background, and one menu item's background in
// its state, drawn over rect.
void DrawThemeMenuBackgroundInRect(CGContextRef c, CGRect rect);
void DrawThemeMenuItemInRect(CGContextRef c, CGRect rect, ThemeMenuState state);

CGImageRef CreateThemeTabImage(int width, int height, ThemeTabStyle style,
                               ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                               URefCon userData);
void DrawThemeTabInRect(CGContextRef c, CGRect rect, ThemeTabStyle style,
                        ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                        URefCon userData);

// A tab of a segmented row: the desktop's tab with its place in the row
// (first, middle, last or the only one) and, between tabs, a separator line
// at its trailing end.
enum : UInt32 {
    kHIThemeTabPositionFirst = 0,
    kHIThemeTabPositionMiddle = 1,
    kHIThemeTabPositionLast = 2,
    kHIThemeTabPositionOnly = 3,
};
enum : UInt32 { kHIThemeTabAdornmentNone = 0, kHIThemeTabAdornmentTrailingSeparator = 1 << 4 };
enum : UInt32 { kHIThemeTabSizeNormal = 0, kHIThemeTabKindNormal = 0 };
struct HIThemeTabDrawInfo {
    UInt32 version;
    ThemeTabStyle style;
    ThemeTabDirection direction;
    UInt32 size;
    UInt32 adornment;
    UInt32 kind;
    UInt32 position;
};
// Draws the tab into rect of a context whose y axis points up (normal
// orientation) or down (inverted); labelRect, when given, receives where
// its label goes. paramErr for missing arguments.
OSStatus HIThemeDrawTab(const CGRect* rect, const HIThemeTabDrawInfo* info, CGContextRef c,
                        UInt32 orientation, CGRect* labelRect);

CGImageRef CreateThemeButtonImage(int width, int height, ThemeButtonKind kind,
                                  const ThemeButtonDrawInfo* newInfo,
                                  const ThemeButtonDrawInfo* previousInfo, ThemeEraseUPP eraseProc,
                                  ThemeButtonDrawUPP labelProc, URefCon userData);
void DrawThemeButtonInRect(CGContextRef c, CGRect rect, ThemeButtonKind kind,
                           const ThemeButtonDrawInfo* newInfo,
                           const ThemeButtonDrawInfo* previousInfo, ThemeEraseUPP eraseProc,
                           ThemeButtonDrawUPP labelProc, URefCon userData);

// A tab pane on the active modeless-dialog background.
CGImageRef CreateThemeTabPaneImage(int width, int height, ThemeDrawState state);
// The tab pane turned for the side its tabs are on: rotation 0 as drawn, 1
// a half turn, 2 a quarter turn, 3 three quarter turns; any other rotation
// draws nothing.
void DrawRotatedThemeTabPane(CGContextRef c, CGRect rect, int rotation, ThemeDrawState state);
