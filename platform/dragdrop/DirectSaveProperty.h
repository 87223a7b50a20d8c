// The direct-save property (XdndDirectSave) on a drag's source window: the
// name the file is offered under, then the place the drop target asks for,
// then, once written, where the source put it. Read and written by the
// toolkit code of both sides of a drag.
#pragma once

#include <gtk/gtk.h>

#include <string>

// The property's text; empty when there is none (or it is not 8-bit text).
std::string PXReadDirectSaveProperty(GdkDragContext* context);
void PXWriteDirectSaveProperty(GdkDragContext* context, const std::string& text);
void PXDeleteDirectSaveProperty(GdkDragContext* context);
