// Inside the menus layer: the menu and item records that the menu calls
// keep and a pop-up's filling reads.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"

#include <map>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

struct MenuItemRecord {
    CFRef<CFStringRef> text;
    MenuCommand command = 0;
    MenuItemAttributes attributes = 0;
    UInt16 mark = 0;
    UInt16 commandChar = 0;
    UInt16 virtualKey = 0;
    UInt8 modifiers = kMenuNoModifiers;
    SInt16 glyph = 0;
    UInt32 refCon = 0;
    MenuRef submenu = nullptr;
    CFRef<HIViewRef> view;
    IconRef icon = nullptr;     // acquired
    CGImageRef image = nullptr; // retained
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
};

struct OpaqueMenuRef {
    int refCount = 1;
    MenuID id = 0;
    CFRef<CFStringRef> title;
    MenuAttributes attributes = 0;
    bool enabled = true;
    SInt16 fontID = 0;
    UInt16 fontSize = 0;
    std::vector<MenuItemRecord> items;
    PXMenuOpeningProc opening = nullptr;
    void* openingContext = nullptr;
    PXMenuItemDrawProc itemDraw = nullptr;
    void* itemDrawRefCon = nullptr;
    PXMenuShowingProc showing = nullptr;
    void* showingContext = nullptr;
    // The pictures of image items on the screen now, by item, so that a new
    // picture shows at once.
    std::map<MenuItemIndex, GtkWidget*> shownImages;
};
