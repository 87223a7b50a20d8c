// For the layer's own menu bar: toolkit menus filled from the program's menu
// records, whose choices are handed on at once.
#pragma once

#include "platform/menus/Menus.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;

struct PXMenuRun;
// chosen gets the menu id in the high 16 bits and the item in the low ones.
PXMenuRun* PXNewMenuRun(std::function<void(SInt32 chosen)> chosen);
void PXDeleteMenuRun(PXMenuRun* run);
// Empties the toolkit menu and fills it again from the records.
void PXFillGtkMenu(GtkWidget* gtkMenu, MenuRef menu, PXMenuRun* run);

// A view shown in an item of a menu made elsewhere (the global menu): laid
// out at its best size in the item's state and shown; its title, parts and
// their names; each part's region as a PNG picture (empty when it has
// none); and a choice of a part, which clicks the view at its centre.
void PXLayOutMenuView(HIViewRef view, bool enabled);
std::string PXMenuViewTitle(HIViewRef view);
UInt16 PXMenuViewPartCount(HIViewRef view);
std::string PXMenuViewPartName(HIViewRef view, UInt16 part);
std::vector<UInt8> PXMenuViewPartPicture(HIViewRef view, UInt16 part);
void PXClickMenuViewPart(HIViewRef view, UInt16 part);

// An item's icon drawn at the menus' icon size times scale (the surface's
// device scale), for the caller to destroy; null when the icon gives no
// image. The same as a PNG picture for the global menu (empty when the item
// has no icon or it gives no image).
cairo_surface_t* PXNewMenuIconSurface(IconRef icon, int scale);
std::vector<UInt8> PXMenuItemIconPicture(MenuRef menu, MenuItemIndex item);
