// The one colour space every offscreen bitmap and image shares, and every
// source of pictures turned into images: PNG and JPEG bytes, the bundle's PNG
// resources, image files, icon families (read and written), stored clipping
// pictures, flavour lists of drags and the clipboard, and file thumbnails.
// Images follow the create rule: the caller releases the result; null means
// no image. Nothing here reports an error.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/icons/Icons.h"

typedef Handle IconFamilyHandle;

// The shared colour space with a reference for the caller, built on first
// use; null only when it cannot be made.
CGColorSpaceRef CreateSystemColorSpace();
// Drops the shared colour space so that the next request builds it again
// (on a change of the display's colour profile); images made earlier keep
// their own references.
void ReleaseSystemColorSpace();

// A data provider over a nonrelocatable block that owns the block and
// disposes of it when released; null for a null block.
CGDataProviderRef CGDataProviderCreateWithPtrNoCopy(Ptr block);

CGImageRef CreateImageFromJPEGData(CFDataRef data);
CGImageRef CreateImageFromPNGData(CFDataRef data);
// The main bundle's resource name.png.
CGImageRef CopyImageFromBundle(CFStringRef name);
// The resource name.png of the bundle; null when it is missing or damaged.
CGImageRef CopyImageFromParticularBundle(CFBundleRef bundle, CFStringRef name);
// A regular file: names ending in ".png" are decoded as PNG only, names
// ending in ".jpg" as JPEG only (any case); every other name by whatever
// format the bytes hold.
CGImageRef CreateImageFromImageFile(const FSRef* file);

// Icon families, drawn at the largest size they hold data for (256 with
// 'ic08' data, 128 with a 't8mk' mask, 32 with an 'l8mk' mask or an 'ICN#'
// icon, else 16).
CGImageRef CreateImageFromIconFamily(IconFamilyHandle family);
// Data tagged as compressed is inflated first.
CGImageRef CreateImageFromIconFamilyData(CFDataRef data);
CGImageRef CreateImageFromIconFile(const FSRef* file);
// The icon plotted at the largest size it holds data for: its icon
// family's display side, or 128 for icons of the desktop's theme.
CGImageRef CreateImageFromIconRef(IconRef icon);
// The image as icon-family data, the form icons are stored in dock files;
// null when it cannot be made.
CFDataRef CreateIconFamilyDataFromImage(CGImageRef image);

// A stored QuickDraw picture on white: its bitmaps and embedded JPEG or PNG
// data are drawn; a picture with none of them gives the generic picture
// icon.
CGImageRef CreateImageFromPICTData(CFDataRef data);
// The first image a list of flavour lists gives, trying 'JPEG', 'PNGf',
// then only the first present of 'PDF ', 'TIFF', 'GIFf' ('EPS ' is refused),
// then 'icns' and 'PICT'.
CGImageRef CreateImageFromFlavorData(CFArrayRef flavorLists);

// The desktop's thumbnail of the file, fitted into maxSize; null while the
// desktop's thumbnailer has none (it is asked to make one, without
// waiting). Icon mode and the options change nothing here: thumbnails come
// plain.
CGImageRef CreateQuickLookThumbnail(CFAllocatorRef allocator, const FSRef* file, CGSize maxSize,
                                    Boolean iconMode);
CGImageRef CreateQuickLookThumbnailWithOptions(CFAllocatorRef allocator, const FSRef* file,
                                               CGSize maxSize, CFDictionaryRef options);
