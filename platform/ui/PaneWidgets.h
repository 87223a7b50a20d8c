// For the layer's own files: the toolkit widgets behind the class
// library's panes.
#pragma once

#include "platform/cf/CF.h"
#include "platform/graphics/Graphics.h"

// Cuts the widget's signals to the pane and lets go of the widget (the
// panes call it when they go). Panes connect their widgets' signals with
// their LPane pointer as the data, so that this finds them.
void PXReleasePaneWidget(void* widget, void* pane);
// The name a screen reader says for the widget (UTF-8 of the string).
void PXSetWidgetAccessibleName(void* widget, CFStringRef name);
// Shows the picture in a GtkImage (nothing for null) and keeps it in *held
// in place of the one held before (references counted).
void PXShowImageInWidget(void* image, CGImageRef picture, CGImageRef* held);
