// Clipping files and Internet-location files: telling them apart from other
// files, and reading the flavour lists they hold. A clipping file is the
// program's own property list of flavour lists (an array of lists of
// {"Type", "Data"} pairs, as a clipping item stores them). A location file
// is the program's own property list {"URL": address} (as a web location
// file is written), a desktop entry of Type=Link, or an Internet shortcut
// (.url); its one flavour list holds the address as 'TEXT' and 'url '.
// Also the kind of a clipping and the icons made of pictures: 128 x 128
// icon families ('it32' with its 't8mk' mask).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"

// Creator 'drag' or 'MACS' with type 'clpp', 'clpt', 'clps' or 'clpu'.
Boolean IsClippingFile(OSType type, OSType creator);
// True for Internet-location files: the extensions ".webloc", ".inetloc",
// ".url", ".fileloc", ".mailloc", ".newsloc", ".ftploc", ".afploc" and
// ".desktop" files of Type=Link.
Boolean IsInternetLocationFile(const FSRef* file);
// False for a folder or an unreadable item; true for a clipping file by its
// codes, a location file, or a name ending (in any case) in ".pictclipping",
// ".textclipping", ".sndclipping" or ".clipping".
Boolean IsClippingOrLocationFile(const FSRef* file);

// The flavour lists the file holds (lists without a usable flavour left
// out); file-reference flavours ('phfs', 'fssP', 'hfs ') only when asked
// for. Null for a null file, a damaged or foreign file, and a file that holds
// no flavour.
CFArrayRef CopyFlavorListsFromClippingFile(const FSRef* file, Boolean includeFileReferences);

// 'clps' with a sound flavour, else 'clpp' with a picture, else 'clpt' with
// text, else 'clpu' (also for null).
OSType GetClippingTypeForFlavors(CFArrayRef flavorLists);
// A new icon family of the image fitted into 128 x 128 pixels keeping its
// proportions, centred, enlarged when smaller; null for a null image or when
// the family cannot be made.
Handle CreateIconFamilyFromCGImage(CGImageRef image);
// A new icon family of the clipping's picture on a page (the bundle's
// "Clipping Back" and "Clipping Front" images, where it has them), the
// picture enlarged to fill the page however small it is; null when the
// flavours hold no picture (text and sound clippings get none) or the family
// cannot be made.
Handle CreateClippingThumbnailIconFamily(CFArrayRef flavorLists);
