// Inside the accessibility layer: how the elements of the program's own
// windows reach their handlers, and how the toolkit bridge learns of them.
// Nothing outside platform/ includes this.
#pragma once

#include "platform/accessibility/HIAccessibility.h"

// The element-level calls of Accessibility.h for the program's own elements.
AXError PXOwnElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                       CFTypeRef* value);
AXError PXOwnElementCopyAttributeNames(AXUIElementRef element, CFArrayRef* names);
AXError PXOwnElementCopyActionNames(AXUIElementRef element, CFArrayRef* names);
AXError PXOwnElementPerformAction(AXUIElementRef element, CFStringRef action);

// The toolkit bridge (AccessibleWindows.cpp).
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_region cairo_region_t;
// The toolkit window of one of the program's windows, whose accessible
// object answers from the window's accessibility handler.
GtkWidget* PXNewAccessibleWindowWidget(WindowRef window, bool popup);
// The window's pixels in the area (widget coordinates) were put to the
// screen without the toolkit's drawing: its accessible children under the
// area are read again, as after a drawing.
void PXAccessibleWindowRedrawn(WindowRef window, GtkWidget* widget, const cairo_region_t* area);
// A notification posted about an element of that window.
void PXAccessibleWindowNotify(WindowRef window, CFStringRef notification, UInt64 identifier);
