// For the layer's own menu bar: toolkit menus filled from the program's menu
// records, whose choices are handed on at once.
#pragma once

#include "platform/menus/Menus.h"

#include <functional>

typedef struct _GtkWidget GtkWidget;

struct PXMenuRun;
// chosen gets the menu id in the high 16 bits and the item in the low ones.
PXMenuRun* PXNewMenuRun(std::function<void(SInt32 chosen)> chosen);
void PXDeleteMenuRun(PXMenuRun* run);
// Empties the toolkit menu and fills it again from the records.
void PXFillGtkMenu(GtkWidget* gtkMenu, MenuRef menu, PXMenuRun* run);
