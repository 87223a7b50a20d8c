// An image held as a property-list-tree value: loaded theme trees keep their
// decoded images beside the keys that named them, so an image must be a CF
// value that dictionaries retain and release like any other.
#pragma once

#include "platform/cf/CF.h"
#include "platform/graphics/Graphics.h"

CFTypeID PXImageValueGetTypeID();
// A new value holding the image (retained); null for a null image.
CFTypeRef PXImageValueCreate(CGImageRef image);
// The image held by value, or null when value is not an image value. The
// image belongs to the value.
CGImageRef PXImageValueGetImage(CFTypeRef value);
