// Item labels and layer-tab titles in the font a dock has chosen: drawn
// (embossed, translucent, turned a quarter turn, or as a bitmap in the label
// fonts of file views and docks) and measured; theme text boxes drawn scaled
// or turned; and the snapping of size settings to the values the settings
// windows offer.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/appearance/Appearance.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/ThemeText.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Which of a dock's font settings apply.
enum : UInt8 { kPXTextTargetLabels = 0, kPXTextTargetTabs = 1 };

// Draws text in rect with the dock's font for target: transparency 0 is
// opaque and 255 draws nothing; an emboss copy offset by one unit in the
// orientation's direction (1 for ordinary labels) unless noEmboss or the
// "DontEmbossText" preference says otherwise.
void DrawLabelText(DockHandle dock, CFStringRef text, CGRect rect, Boolean truncate,
                   SInt16 truncation, CGContextRef context, UInt8 target, Boolean drawAsBitmap,
                   UInt8 transparency, Boolean emboss, Boolean noEmboss, float red, float green,
                   float blue, SInt8 orientation);
// The same turned a quarter turn (three quarters with otherWay) about the
// rectangle's centre.
void DrawRotatedLabelText(DockHandle dock, CFStringRef text, CGRect rect, Boolean truncate,
                          SInt16 truncation, CGContextRef context, UInt8 target,
                          Boolean drawAsBitmap, UInt8 transparency, Boolean emboss,
                          Boolean noEmboss, Boolean otherWay, float red, float green, float blue);
// The text's size in the dock's font for target (v height, h width); 1 x 1
// for a null text; a text that cannot be measured is measured as "!?".
void GetDockTextDimensions(DockHandle dock, CFStringRef text, Point* size, UInt8 target);
// A text's measured extent in pixels as a point's coordinate, truncated: a
// text wider than any coordinate (a name of many thousand characters) is cut
// to the widest one.
SInt16 TextExtentAsCoordinate(float extent);

OSStatus HIThemeDrawTextBoxScaled(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                                  CGContextRef context, HIThemeOrientation orientation,
                                  float scale);
// -50 for a null context.
OSStatus HIThemeDrawTextBoxRotated(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                                   CGContextRef context, HIThemeOrientation orientation,
                                   Boolean turnBack);

// The desktop's text colour for a kind of control as floats (0..1); its
// error is returned unchanged and leaves the outputs untouched.
OSStatus GetThemeTextColorFloats(ThemeTextColor color, SInt16 depth, Boolean isColorDevice,
                                 float* red, float* green, float* blue);
// A theme tab without a title, then titleProc (may be null) called with the
// tab's title rectangle: the tab's bounds nudged towards the tab's outer
// edge the way the desktop draws a tab's title off its centre (2 pixels up
// for a north or south tab thinner than a large tab, else 1; 1 to the right
// for an east tab, 1 to the left for a west one). DrawThemeTab's error is
// returned at once, before the callback.
OSStatus DrawThemeTabWithTitle(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                               ThemeTabTitleDrawUPP titleProc, URefCon userData);
// Settings brought to the values the settings windows offer.
double SnapTabAlignment(double value);
double SnapFontScaling(double value);
SInt16 SnapIconSize(SInt16 value);
SInt16 SnapTextSize(SInt16 value);
SInt16 ConstrainFontSize(SInt16 value);
// A pop-up setting on its way into and out of its control: the stored value
// and the control's value are the same number, and every pop-up passes
// through these so that a setting that needs mapping has one place for it.
SInt32 SettingToControlValue(SInt32 value);
SInt32 ControlValueToSetting(SInt32 value);
