// What the appearance preferences and a dock's font and theme panel share:
// the theme pop-up over the installed theme bundles with the chosen theme's
// version, author and web address, the label style menu, the font scaling
// slider with its caption, and the font, size and appearance-font pop-ups.
// Each call works on the panel's pane of the given ID and does nothing when
// the panel lacks it.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/ui/Views.h"
#include "settingsui/PXSettingsPanels.h"

#include <vector>

// The theme preference and its pop-up.
constexpr OSType kThemeIDCode = FourCC("pTID");
constexpr PaneIDT kThemeMenuPane = PaneIDT(kThemeIDCode);

// One theme the pop-up offers.
struct ThemeMenuEntry {
    CFRef<CFStringRef> name;
    CFRef<CFStringRef> identifier;
};

// The installed themes the pop-up lists, sorted by name: of bundles with one
// identifier the first in search order; a bundle without an identifier or a
// name is left out.
std::vector<ThemeMenuEntry> GatherThemeMenuEntries();
// Fills the view's theme pop-up: the no-theme item, a separator, then the
// installed themes. Every item carries its theme's identifier.
void BuildThemeMenu(LView* view);
// The theme pop-up's item whose identifier is the one given (item 1, no
// theme, when none is), without telling anyone.
SInt32 ThemeMenuItemOf(LView* view, CFStringRef identifier);
// The identifier the item carries, new; null for none.
CFStringRef CopyThemeMenuItemIdentifier(LView* view, SInt32 item);
// Shows the version ('TVer'), author ('TAut') and web address ('TUrl') of the
// theme the identifier names; the program's own for no theme or a theme that
// is not installed, "-" for each value the theme lacks.
void UpdateThemeInfo(LView* view, CFStringRef identifier);

// Shows the preview picture of the theme the identifier names in the view's
// 'TPrv' picture, its corners rounded; nothing for no theme, a theme that is
// not installed or one without a readable preview.
void ShowThemePreview(LView* view, CFStringRef identifier);

// The style bits of a label font, and the style menu's items: 1 plain, 2
// bold, 3 italic, 4 underline, 5 condensed, 6 extended.
enum : UInt8 {
    kFontStyleBold = 0x01,
    kFontStyleItalic = 0x02,
    kFontStyleUnderline = 0x04,
    kFontStyleCondensed = 0x20,
    kFontStyleExtended = 0x40,
};
// Marks the style menu's items that the style has.
void ShowStyleMarks(LView* view, PaneIDT pane, UInt8 style);
// The style after the user chose the item: plain clears every bit; the
// others toggle theirs, condensed and extended each turning the other off.
UInt8 StyleAfterChoice(UInt8 style, SInt32 item);

// The font scaling slider (0 to 255 for the scales 0.5 to 2.0, 1.0 at 127)
// and its caption ("x 1.0").
SInt32 FontScalingSliderValue(double scale);
double FontScalingOfSliderValue(SInt32 value);
void ShowFontScaling(LView* view, PaneIDT slider, PaneIDT caption, double scale);

// The appearance-font pop-up: item 1 the system font, items 2 to 9 the
// stored values 1 to 8.
SInt32 AppearanceFontItem(UInt8 value);
OSType AppearanceFontEnumOfItem(SInt32 item);

// Fills a font pop-up with the desktop's font families.
void FillFontMenu(LView* view, PaneIDT pane);
// Chooses the first item of the pop-up whose text is the one given; without
// one the pop-up keeps its choice. True when an item matched.
Boolean ShowMenuItemWithText(LView* view, PaneIDT pane, CFStringRef text);
// A size pop-up: the item of the size written as a decimal number.
Boolean ShowSizeMenuItem(LView* view, PaneIDT pane, SInt32 size);
// The pop-up item's text, new; the item's text read as a number.
CFStringRef CopyMenuItemText(LView* view, PaneIDT pane, SInt32 item);
SInt32 MenuItemNumber(LView* view, PaneIDT pane, SInt32 item);
