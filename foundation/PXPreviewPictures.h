// Preview pictures for folder menus and picture panes: the start of a text
// (a string or a text file) set in Courier, and an image at its own size or
// reduced to the "PreviewSize" preference. Each is a picture of pixels; the
// caller disposes it with KillPicture.
#pragma once

#include "platform/cf/CF.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"

// The first 2048 bytes of the file's data, read as text in the encoding its
// byte-order mark names (else the program's), in a PreviewSize square. Null
// when the file cannot be opened or read, is empty, or is not text in that
// encoding.
PicHandle CreateTextFilePreviewPicture(const FSRef* file);
// The first 2048 characters of the text in a PreviewSize square; null for
// no text.
PicHandle CreateTextPreviewPicture(CFStringRef text);
// The image at its own pixel size; null for no image or an empty one.
PicHandle CreatePictureFromCGImage(CGImageRef image);
// The image reduced to fit a PreviewSize square (never enlarged, at least
// one pixel a side); null for no image or an empty one.
PicHandle CreatePreviewPictureFromCGImage(CGImageRef image);

// The image reduced to fit a PreviewSize square, as above, as an image;
// null for no image or an empty one.
CGImageRef CreatePreviewImageFromCGImage(CGImageRef image);
// The preview as a menu shows it: inside a one-pixel frame of 50% grey,
// over a checkerboard where it is a picture whose pixels may be
// transparent. Null for no image.
CGImageRef CreateFramedPreviewImage(CGImageRef image, bool checkerboard);
