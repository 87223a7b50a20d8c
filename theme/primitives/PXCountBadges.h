// Count badges over item icons (unread counts of applications, the number
// of items in the trash), the plain badge of a drag of several items, and
// the calendar page with today's date over the icons of calendar
// applications. Badges and pages are rendered at 128 x 128 and scaled to
// each icon; the last one of each kind is kept.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// Draws the badge for number over the icon rectangle: nothing for 0, for
// -10000 or less and for numbers above 99999.
void CGContextDrawNumberOnIcon(CGContextRef context, CGRect rect, long number,
                               Boolean darkBackground, Boolean trashStyle, Boolean bottomRight,
                               SInt16 transform, Boolean useLabelColour,
                               const RGBColor* labelColour, Boolean reflection);
// A new 128 x 128 badge picture, or null.
CGImageRef CreateIconNumberImage(long number, Boolean darkBackground, Boolean trashStyle,
                                 Boolean bottomRight, Boolean monochromeTrash,
                                 Boolean blackAndWhite, float highlightRed, float highlightGreen,
                                 float highlightBlue, Boolean useLabelColour, float labelRed,
                                 float labelGreen, float labelBlue);
// The plain badge with the number at the size of its picture, or null.
CGImageRef CreateDragCountBadgeImage(long number);
// The badge picture's name ("MailBadge1" to "MailBadge4") for a number.
const char* BadgePictureName(long number);

// Draws the calendar page of month (1..12) and day (1..31) into rect.
void DrawCalendarIcon(CGContextRef context, CGRect rect, UInt8 month, UInt8 day, SInt16 transform,
                      Boolean useColour, const RGBColor& colour, Boolean reflection, UInt8 style);
// A new 128 x 128 calendar page, or null.
CGImageRef CreateCalendarIconImage(UInt8 month, UInt8 day, Boolean useColour,
                                   const RGBColor& colour, UInt8 style);
// Today's month and day, and the date-change wake-up: the first call
// installs a one-shot timer for the next local midnight, which redraws the
// docks and installs the next one.
void GetCalendarToday(UInt8* month, UInt8* day);

// Let go of the kept badge or calendar picture (0); the next drawing
// renders it again.
OSStatus ReleaseBadgeImageCache();
OSStatus ReleaseCalendarImageCache();
// How many badge and calendar pictures have been rendered (for tests).
UInt32 PXRenderedBadgeImageCount();
