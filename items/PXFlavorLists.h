// Flavour lists: the one form in which clipboard contents, drag contents and
// the data of clipping items are held (an array of lists of {"Type", "Data"}
// flavours, one list per item). Made here from what the clipboard or a drag
// offers, from a text object and from a URL with its title; read here for a
// file, a URL title, media and a dragged clipping's name.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropData.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/StyledText.h"

// 'phfs', 'fssP' and 'hfs ': flavours naming files, left out of lists
// unless asked for.
Boolean IsFileReferenceFlavor(OSType type);
// What a paste or drop offered, as flavour lists: one list per file (its
// 'furl'), then the lists of other content; null when it holds neither.
// File-reference flavours ('phfs', 'fssP', 'hfs ') only when asked for.
CFArrayRef CopyPasteboardFlavorLists(const PXDropData& offered, Boolean includeFileReferences);
// The clipboard's contents as flavour lists; null when there is nothing
// readable (or the clipboard's offer was refused).
CFArrayRef CopyClipboardFlavorLists(Boolean includeFileReferences);
// The same for what a drag carries; null for a null drag.
CFArrayRef CopyDragFlavorLists(const PXDropData* drag, Boolean includeFileReferences);
// One list holding the object's text as 'utxt' and 'TEXT' (the part that
// converts to the application text encoding), and its style runs as 'ustl'
// when they can be flattened. The list is there even when the text cannot be
// read.
CFArrayRef CopyFlavorListsFromTextObject(TXNObject text);
// One list holding 'urln' (the title in UTF-8), 'url ' (the URL in UTF-8) and
// 'utxt' (the URL in UTF-16), each left out when its string is null.
CFArrayRef CopyFlavorListsForURL(CFStringRef url, CFStringRef title);
// One list holding the picture as 'TIFF' and as 'PNGf' (other programs take
// it as PNG), each left out when it cannot be written.
CFArrayRef CopyFlavorListsForImage(CGImageRef image);
// The file named by the first list's 'furl' flavour; false when there is
// none or it names no file.
Boolean GetFSRefFromFlavors(CFArrayRef flavorLists, FSRef* file);
// Whether the first list holds a picture, movie or sound flavour.
Boolean FlavorListHasMediaFlavor(CFArrayRef flavorLists);
// The title of a URL clipping: the first list's 'urln' flavour as UTF-8, else
// the text after the carriage return of its 'URLD' flavour (at most 255
// bytes, application text encoding); null when neither gives text.
CFStringRef CopyURLTitleFromFlavors(CFArrayRef flavorLists);
// The data of one flavour of one dragged item (index from 0); null when the
// item or the flavour is not there.
CFDataRef CopyDragFlavorData(const PXDropData* drag, CFIndex item, OSType type);
// The name a dragged clipping carries: of the first item that has one, the
// first of 'ucln', 'uclf' (UTF-16), 'clnm', 'clfn' (application encoding)
// it holds; null when none gives a name.
CFStringRef CopyDragClippingName(const PXDropData* drag);
