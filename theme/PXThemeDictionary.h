// The loaded form of a theme: its "Theme.plist" read as a mutable tree in
// which every image slice also holds its decoded theme image under "Image",
// the loading of theme images (plain image files and nine-piece "px5image"
// bundles), the typed readers of theme values, and the readers of the
// theme-wide keys the dock code asks for.
//
// Everything read from a theme bundle is outside input: plist files are
// size-capped, image names are plain names that resolve inside the theme
// bundle's (or the program's) resources, only regular files are read, and
// the walk over the tree is bounded in depth and breadth.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>

// Limits on what a theme may hold.
constexpr size_t kThemePlistMaxBytes = 4u << 20;        // "Theme.plist"
constexpr size_t kThemeImagePlistMaxBytes = 256u << 10; // "ThemeImage.plist"
constexpr size_t kThemeImageFileMaxBytes = 64u << 20;   // one image file
constexpr int kThemeTreeMaxDepth = 32;                  // levels visited for images
constexpr CFIndex kThemeTreeMaxArray = 4096;            // elements visited in one array

// ---- Typed readers of theme values (a wrong type reads as absent) ----
// A property-list number held exactly in 16 bits (text is not accepted).
Boolean GetThemeSInt16(CFDictionaryRef dict, CFStringRef key, SInt16* value);
// A number held exactly in 32 bits, or numeric text.
Boolean GetThemeSInt32(CFDictionaryRef dict, CFStringRef key, SInt32* value);
// A number, or numeric text.
Boolean GetThemeFloat(CFDictionaryRef dict, CFStringRef key, float* value);
// A number only (colour components).
Boolean GetThemeNumber(CFDictionaryRef dict, CFStringRef key, float* value);
// A string of at least two characters ending in "%": the number before it.
Boolean GetThemePercentage(CFDictionaryRef dict, CFStringRef key, float* percent);
// A "Red", "Green", "Blue" dictionary of numbers; all three must be there.
Boolean GetThemeColourFloats(CFDictionaryRef dict, CFStringRef key, float* red, float* green,
                             float* blue);

// ---- Loading ----
// The bundle's "Theme.plist" (a regular file inside its resources, at most
// kThemePlistMaxBytes) read with options; null when it is missing or does
// not read. An unchanged file is parsed once: asking again costs a read and
// (for mutable options) a copy of the parsed tree.
CFPropertyListRef ReadThemePlist(CFBundleRef bundle, CFOptionFlags options);
// The theme bundle folder's tree with its images, or null when no bundle can
// be made, "Theme.plist" is missing, too large or does not read. Parts that
// cannot be loaded are left out; the first time a theme loads with such
// damage it is reported once for the run.
CFMutableDictionaryRef LoadThemeDictionary(const FSRef* bundleFolder);
// Fills in the images of the tree's image slices from the theme bundle (then
// the program's resources); the number of slices whose image could not be
// loaded, plus one for every depth or breadth limit met.
int LoadThemeImages(CFBundleRef theme, CFMutableDictionaryRef plist);
// A new theme image from an image file or image bundle; null when it does
// not load.
CFMutableDictionaryRef LoadThemeImage(const FSRef* file);
// Fills "Image" of the named piece of a "ThemeImage" dictionary from the
// image bundle's resources. "Graphite" pieces are never loaded: this desktop
// has no graphite appearance, so their images would never be chosen.
void LoadThemeImagePiece(CFMutableDictionaryRef themeImage, CFBundleRef imageBundle,
                         CFStringRef pieceName);
// The decoded image of a theme image piece ("Image"), or null.
CGImageRef GetThemePieceImage(CFDictionaryRef piece);

// How many image files theme loads have decoded in this run: a theme
// shared by several docks is decoded once, and drawing decodes nothing.
UInt32 CountThemeImageDecodes();

// Whether the theme identified so has loaded with damage this run (tests
// and the theme choosers ask).
Boolean ThemeWasReportedDamaged(CFStringRef identifier);
void PXForgetThemeDamageReports();

// ---- Theme-wide readers ----
CFDictionaryRef GetThemeRoot(CFDictionaryRef theme); // "Theme", or null
Boolean ThemeHasPart(CFDictionaryRef theme, CFStringRef partName);
Boolean ThemeSupportsColours(CFDictionaryRef theme);
Boolean ThemeHasNoWindowShadow(CFDictionaryRef theme);
Boolean ThemeHidesDrawerBorderWithTabs(CFDictionaryRef theme);
Boolean ThemeRedrawsWindowOnDockDraw(CFDictionaryRef theme);
Boolean ThemeUsesMinimisedHack(CFDictionaryRef theme);
Boolean ThemeSupportsInactiveState(CFDictionaryRef theme);
Boolean ThemeForcesNameBackgrounds(CFDictionaryRef theme);
Boolean ThemeTransitionsWholeContent(CFDictionaryRef theme);
SInt16 GetThemeTabOverlap(CFDictionaryRef theme);
SInt16 GetThemeDrawerSize(CFDictionaryRef theme);
Boolean GetThemeIconColour(CFDictionaryRef theme, float* red, float* green, float* blue);
