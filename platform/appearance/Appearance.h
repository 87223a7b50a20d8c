// Appearance Manager elements drawn into the current QuickDraw port: the
// theme pen (brush patterns such as the dialog background), tabs, buttons
// and tab panes. They are drawn by the desktop's GTK theme, so Pelorix's
// system-drawn pieces look like the other programs on the same desktop.
//
// Every call draws into the current port (an offscreen pixel port or a
// window's port) in its QuickDraw coordinates. Without a display the GTK
// theme cannot be read: the calls then draw nothing and answer unimpErr.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/QuickDraw.h"

typedef SInt16 ThemeBrush;
enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3,
    kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushModelessDialogBackgroundActive = 5,
    kThemeBrushModelessDialogBackgroundInactive = 6,
    kThemeBrushUtilityWindowBackgroundActive = 7,
    kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushDragHilite = 14,
    kThemeBrushDocumentWindowBackground = 15,
    kThemeBrushFinderWindowBackground = 16,
};

typedef UInt16 ThemeTabStyle;
enum : ThemeTabStyle {
    kThemeTabNonFront = 0,
    kThemeTabNonFrontPressed = 1,
    kThemeTabNonFrontInactive = 2,
    kThemeTabFront = 3,
    kThemeTabFrontInactive = 4,
    kThemeTabNonFrontUnavailable = 5,
    kThemeTabFrontUnavailable = 6,
};

// The side of the pane the tab sits on.
typedef UInt16 ThemeTabDirection;
enum : ThemeTabDirection {
    kThemeTabNorth = 0,
    kThemeTabSouth = 1,
    kThemeTabEast = 2,
    kThemeTabWest = 3,
};

typedef UInt32 ThemeDrawState;
enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
    kThemeStateUnavailable = 7,
    kThemeStateUnavailableInactive = 8,
};

typedef UInt16 ThemeButtonKind;
enum : ThemeButtonKind {
    kThemePushButton = 0,
    kThemeCheckBox = 1,
    kThemeRadioButton = 2,
    kThemeBevelButton = 3,
    kThemeSmallBevelButton = 8,
    kThemeLargeBevelButton = 9,
    kThemeRoundButton = 11,
    kThemeLargeRoundButton = 12,
    kThemeSmallCheckBox = 13,
    kThemeSmallRadioButton = 14,
    kThemeRoundedBevelButton = 15,
};

typedef UInt16 ThemeButtonValue;
enum : ThemeButtonValue { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };

typedef UInt16 ThemeButtonAdornment;
enum : ThemeButtonAdornment { kThemeAdornmentNone = 0, kThemeAdornmentDefault = 1 << 0 };

struct ThemeButtonDrawInfo {
    ThemeDrawState state;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
};

typedef void* URefCon;

// Procedures a caller may hand in: each is called with the current port
// still set to the one drawn into, at depth 32 on a colour device.
typedef void (*ThemeTabTitleDrawProcPtr)(const Rect* bounds, ThemeTabStyle style,
                                         ThemeTabDirection direction, SInt16 depth,
                                         Boolean isColorDev, URefCon userData);
typedef void (*ThemeEraseProcPtr)(const Rect* bounds, URefCon eraseData, SInt16 depth,
                                  Boolean isColorDev);
typedef void (*ThemeButtonDrawProcPtr)(const Rect* bounds, ThemeButtonKind kind,
                                       const ThemeButtonDrawInfo* info, URefCon userData,
                                       SInt16 depth, Boolean isColorDev);
typedef ThemeTabTitleDrawProcPtr ThemeTabTitleDrawUPP;
typedef ThemeEraseProcPtr ThemeEraseUPP;
typedef ThemeButtonDrawProcPtr ThemeButtonDrawUPP;

constexpr OSStatus appearanceBadBrushIndexErr = -30560;

// The current port's pen becomes the brush's pattern: later PaintRect calls
// on that port paint it, phased from the port's coordinate origin (the
// window's top left), as the brush would lie in a window. A brush this
// layer does not know answers appearanceBadBrushIndexErr and leaves the pen;
// without a display the answer is unimpErr.
OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// Paints the rectangle with the current port's pen (black when no theme pen
// was set on it).
void PaintRect(const Rect* r);

// A tab of the style on the given side of its pane, its label drawn by
// labelProc (may be null) over it.
OSStatus DrawThemeTab(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                      ThemeTabTitleDrawUPP labelProc, URefCon userData);
// The outline of the tab DrawThemeTab draws in bounds: the bounds less the
// tab's margins in the desktop's theme. paramErr for an empty rectangle or
// no region; unimpErr when the theme cannot be read (no display).
OSStatus GetThemeTabRegion(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                           RgnHandle region);
// A button of the kind in the state of newInfo (previousInfo, the state it
// is drawn from, changes nothing: there is no transition here). eraseProc
// (may be null) clears the bounds first; labelProc (may be null) draws the
// label over it.
OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind,
                         const ThemeButtonDrawInfo* newInfo,
                         const ThemeButtonDrawInfo* previousInfo, ThemeEraseUPP eraseProc,
                         ThemeButtonDrawUPP labelProc, URefCon userData);
// The pane that tabs sit on: its background and frame.
OSStatus DrawThemeTabPane(const Rect* bounds, ThemeDrawState state);

// The desktop's pop-up menus: the menu's background and frame, and one
// item's background in its state (selected: the item the pointer is on).
typedef UInt16 ThemeMenuState;
enum : ThemeMenuState { kThemeMenuActive = 0, kThemeMenuSelected = 1, kThemeMenuDisabled = 3 };
OSStatus DrawThemeMenuBackground(const Rect* bounds);
OSStatus DrawThemeMenuItemBackground(const Rect* bounds, ThemeMenuState state);

// The text colours of the desktop's controls, read from its GTK theme: a
// bevel button's label (active, inactive, pressed) and the text of a
// dialog or modeless window (active, inactive), and a front tab's label.
// paramErr for a null out or a colour not among them; unimpErr without a
// display.
typedef SInt16 ThemeTextColor;
enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1,
    kThemeTextColorDialogInactive = 2,
    kThemeTextColorModelessDialogActive = 5,
    kThemeTextColorModelessDialogInactive = 6,
    kThemeTextColorBevelButtonActive = 15,
    kThemeTextColorBevelButtonInactive = 16,
    kThemeTextColorBevelButtonPressed = 17,
    kThemeTextColorTabFrontActive = 39,
};
OSStatus GetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice,
                           RGBColor* outColor);
