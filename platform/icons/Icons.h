// Icon Services in place of the old platform's: reference-counted icons
// (IconRef) of files, of desktop applications, of application bundles, of
// type and creator codes, and of icon-family data, drawn into Core
// Graphics-style contexts at any size.
//
// Icons of files and codes come from the desktop's current icon theme: a
// file's icon is the one GIO gives it (its custom icon, else the icon of its
// content type; a volume's root shows the desktop's icon of that volume, its
// drive's or its kind's), a desktop entry's is its Icon= key (a themed name or an
// absolute path), a bundle's is the icon file its Info.plist names. At each
// size the image is taken from the theme's own sizes: the smallest at least
// that large, else the largest; scalable icons are drawn at the size asked.
// Images are kept per icon name and size until the icon theme changes. An
// icon whose data cannot be read shows the generic icon of its kind; the
// failure is remembered, not retried at each drawing.
//
// A file's icon carries the system's marks, drawn from the theme's emblems
// in its bottom corners at half its side: an alias (a symbolic link) at the
// left, a locked item (immutable, or made read-only by its own user) at the
// right.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <memory>

typedef struct OpaqueIconRef* IconRef;

// How an image sits in a rectangle it does not fill: it keeps its shape and
// is centred unless these bits move it to an edge.
typedef SInt16 IconAlignmentType;
enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignAbsoluteCenter = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignLeft = 0x08,
    kAlignRight = 0x0C,
};

// Transforms: the state an icon is drawn in. Label transforms put the label
// number (1 to 7) in bits 8 to 10.
typedef SInt16 IconTransformType;
enum : IconTransformType {
    kTransformNone = 0x0000,
    kTransformDisabled = 0x0001,
    kTransformOffline = 0x0002,
    kTransformOpen = 0x0003,
    kTransformLabel1 = 0x0100,
    kTransformSelected = 0x4000,
};

typedef UInt32 PlotIconRefFlags;
enum : PlotIconRefFlags { kPlotIconRefNormalFlags = 0 };

enum : OSStatus {
    invalidIconRefErr = -2580,
    noSuchIconErr = -2581,
    noIconDataAvailableErr = -2582,
};

// ---- References -------------------------------------------------------------

// The icon registered for a type and creator, acquired for the caller. A
// registered icon stays registered when its last holder releases it.
OSErr GetIconRef(SInt16 volume, OSType creator, OSType iconType, IconRef* icon);
// A new icon (one acquisition) holding a copy of the family data.
OSErr GetIconRefFromIconFamilyPtr(const void* family, Size size, IconRef* icon);
// The icon of a file, folder, desktop entry or bundle, acquired for the
// caller; the file layer's error when the item cannot be read.
OSStatus GetIconRefFromFileInfo(const FSRef* ref, IconRef* icon);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);
// A new handle with the icon's family data: the data it was made from, or,
// for an icon of the theme or of an image file, its images drawn at 16, 32,
// 48 and 128 pixels and at 256 and 512 where the theme has them that large
// (or scalable). noIconDataAvailableErr when no image can be had.
OSErr IconRefToIconFamily(IconRef icon, UInt32 whichIcons, Handle* family);
// The number of acquisitions an icon holds.
UInt16 PXGetIconRefCount(IconRef icon);

// An owner of one acquisition of an icon, released when it goes:
//   PXIconRefHolder held(icon); // after GetIconRefFromFileInfo(&ref, &icon)
struct PXIconRefRelease {
    void operator()(IconRef icon) const { ReleaseIconRef(icon); }
};
using PXIconRefHolder = std::unique_ptr<OpaqueIconRef, PXIconRefRelease>;

// ---- Images and drawing -------------------------------------------------------

// The icon's image for a square of side pixels, from the size the rule
// above picks (not scaled to side); null when neither its own data nor the
// generic icon of its kind gives one.
CGImageRef PXIconRefCopyImage(IconRef icon, int side);
// The name of the theme icon the image came from ("folder",
// "text-x-generic" ...), or the path of its image file; empty for family
// data. For tests and diagnostics.
const char* PXIconRefSourceName(IconRef icon, int side);
// Draws the icon into rect, fitted and aligned, in the transform's state
// (selected darkened, disabled faded, open darkened) and, with a label
// colour, tinted. noIconDataAvailableErr when the icon has no image.
OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType alignment,
                              IconTransformType transform, const RGBColor* labelColour,
                              PlotIconRefFlags flags, IconRef icon);
// A new image of the image in the transform's state (disabled: half
// transparent; selected: darkened); null for a null image.
CGImageRef HICreateTransformedCGImage(CGImageRef image, IconTransformType transform);
// The rectangle an image of width x height takes in rect: proportions kept,
// enlarged or reduced to fit, placed by the alignment.
CGRect PXAlignImageRect(CGRect rect, double width, double height, IconAlignmentType alignment);

// ---- Desktop entries ------------------------------------------------------------

// Whether the desktop entry at path names "Calendar" among its Categories.
bool PXDesktopEntryIsCalendar(const char* path);

// ---- Cache and theme changes ------------------------------------------------------

// Drops every kept image and what was learnt of files (the next drawing
// looks them up and reads them again); icons still held stay valid.
void PXFlushIconImages();
// Bytes of pixels the kept images hold.
size_t PXIconImageCacheBytes();
// Called after the desktop's icon theme changed (GtkSettings
// gtk-icon-theme-name, or the theme's files), once the kept images are
// dropped; the program redraws its docks there. Null removes it.
void PXSetIconThemeChangedHandler(void (*handler)());
