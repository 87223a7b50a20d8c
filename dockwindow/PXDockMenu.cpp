/*
 * Shows a dock's contextual menu and carries out the choice later, outside the menu call.
 * BuildDockMenu hit-tests the click, loads and marks the menus, pops them up and leaves the result
 * in gPendingMenuChoice. PerformPendingDockMenuChoice picks it up, and HandleDockMenuChoice routes
 * it by menu ID, along one path for the automatic docks and another for the ordinary ones. Closing
 * and removing a dock wait one step more, in gRequests, until ServeDockMenuRequests runs. Both
 * later steps look the dock up again first, since it may have gone in between.
 */
#include "dockwindow/PXDockMenu.h"

#include "app/DockAction.h"
#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/PXMenuBar.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXNewURLItems.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Alerts.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/PXThemeDictionary.h"

#include <map>

#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

namespace {

// string list 128
enum : SInt16 {
    kDeleteLayerText = 21,
    kDeleteLayerAskingText = 22,
    kCloseText = 24,
    kCloseAskingText = 25,
    kMaximiseText = 38,
    kMinimiseText = 39,
    kShowNameText = 49,
    kHideNameText = 50,
    kDeleteRowAskingText = 79,
    kDeleteRowText = 80,
    kDeleteColumnAskingText = 81,
    kDeleteColumnText = 82,
    kRemoveDockAskingText = 83,
    kRemoveDockText = 84,
};
// string list 131: the alerts before deleting a line that holds items
enum : SInt16 {
    kDeleteColumnMessage = 140,
    kDeleteColumnExplanation = 141,
    kDeleteRowMessage = 142,
    kDeleteRowExplanation = 143,
    kDeleteButton = 9,
};

constexpr SInt16 kColourSetCount = 16;
// Textures count from 0, so they fill items 1 to 17; colour sets count from 1 to 16 when their
// names are fetched.
constexpr SInt16 kTextureCount = 17;

// Items of the main menus (140 ordinary, 144 automatic).
enum : MenuItemIndex {
    kSlotStyleItem = 2,
    kColourItem = 3,
    kTextureItem = 4,
    kLayersItem = 8,
    kCleanUpItem = 9,
    kRotateItem = 10,
    kMinimiseItem = 11,
    kNewFileItem = 13,
    kNewURLItem = 14,
    kNewTrashItem = 15,
    kNewClippingItem = 16,
    kPasteItem = 17,
    kPasteClippingItem = 18,
    kNewItemsSeparator = 19,
    kCloseItem = 20,
    kHideItem = 21,
    kRemoveItem = 22,
    // These three must stay consecutive and in this order: HandleMainChoice passes the distance
    // from the first to ShowWindowInFront, so 25 - 24 = 1 opens the dock options.
    kLayerOptionsItem = 24,
    kDockOptionsItem = 25,
    kPreferencesItem = 26,
};
enum : MenuItemIndex {
    kAutoRotateItem = 6,
    kAutoMinimiseItem = 7,
    kAutoCloseItem = 9,
    kAutoHideItem = 10,
    // The same run of three as in the ordinary menu, counted from 12 here.
    kAutoLayerOptionsItem = 12,
    kAutoDockOptionsItem = 13,
    kAutoPreferencesItem = 14,
};
// Menu 148.
enum : MenuItemIndex {
    // The first four items less one index kIconSizeOfItem, so item 3 sets size 64.
    kSmallIconsItem = 1,
    kMediumIconsItem = 2,
    kLargeIconsItem = 3,
    kNamesOnlyItem = 4,
    kWindowItem = 6,
    kDrawerItem = 7,
    kNameSeparator = 8,
    kShowNameItem = 9,
};
// Menu 160.
enum : MenuItemIndex {
    kLastCriterionItem = 6,
    kArrangeAutomaticallyItem = 8,
    kReverseOrderItem = 9,
    kByColumnItem = 10,
};
// Menu 186.
enum : MenuItemIndex {
    kInsertRowItem = 1,
    kDeleteRowItem = 2,
    kInsertColumnItem = 4,
    kDeleteColumnItem = 5,
    // Items up to this one work on the clicked row or column; SetUpGrid hides them as a block when
    // no slot was clicked.
    kLastLineItem = 6,
    kNewLayerItem = 7,
    kDeleteLayerItem = 8,
};
// Icon sizes of the view items; 0 shows names only.
constexpr SInt32 kIconSizeOfItem[] = {16, 32, 64, 0};
constexpr UInt16 kLargestMediumIcon = 32;

// The arrange criteria of menu 160 in item order, as stored arrange kinds
// and as the one-time sort criteria.
constexpr OSType kArrangeKindOfItem[] = {FourCC("ArrN"), FourCC("ArrT"), FourCC("ArrC"),
                                         FourCC("ArrK"), FourCC("ArrL"), FourCC("ArrF")};
// Runs parallel to kArrangeKindOfItem: item 4 stores 'ArrK' while arranging is automatic and sorts
// once by criterion 18 while it is not. A new criterion needs an entry in both.
constexpr SInt16 kSortCriterionOfItem[] = {0, 1, 2, 18, 3, 17};
// The item of a stored arrange kind (name, type, creator, label, use, kind).
constexpr MenuItemIndex kItemOfArrangeKind[] = {1, 2, 3, 5, 6, 4};

// Decides both which main menu is shown and which handler gets the choice, so BuildDockMenu and
// HandleDockMenuChoice must agree on it.
bool IsAutomatic(DockHandle dock) {
    return dock == gProcessDock || dock == gVolumeDock || dock == gWindowDock;
}

CFStringRef CopyText(SInt16 index) {
    return CopyIndStringAsCFString(128, index);
}

// When the string cannot be had, the item keeps the text it already has.
void SetItemText(MenuRef menu, MenuItemIndex item, SInt16 index) {
    CFRef<CFStringRef> text(CopyText(index));
    if (text)
        SetMenuItemTextWithCFString(menu, item, text);
}

// The menus of one showing, released at the end.
struct DockMenus {
    // Holds the references that the destructor releases, so the struct has to be passed by
    // reference: a copy would release each menu twice.
    std::map<MenuID, MenuRef> byID;
    ~DockMenus() {
        for (auto& [id, menu] : byID)
            ReleaseMenu(menu);
    }
    MenuRef operator[](MenuID id) const {
        auto found = byID.find(id);
        return found == byID.end() ? nullptr : found->second;
    }
    // The lookup hands GetMenuResource the submenus loaded so far, so a submenu must be loaded
    // before the menu it hangs from. Load each ID once: a second load would replace the entry
    // without releasing the first menu.
    OSStatus Load(MenuID id) {
        MenuRef menu = nullptr;
        OSStatus err = GetMenuResource(
            id, [this](MenuID sub) { return (*this)[sub]; }, &menu);
        if (err)
            return err;
        byID[id] = menu;
        if (gPrefs.UseSmallContextualMenuFont)
            SetSmallMenuFont(menu);
        return noErr;
    }
};

// Where the click was: the slot under it and the half of the slot.
struct ClickedSlot {
    // The other fields mean something only when this is true. A click beside the slots is no
    // error: the menu still comes up, without the items that need a slot.
    bool hit = false;
    SlotPosition position = 0;
    bool above = false, left = false;
};

// The slot under where, tested as if every slot were a button.
OSStatus HitTestClick(DockHandle dock, Point where, ClickedSlot* clicked) {
    if (!(*dock)->window)
        return paramErr;
    DockRecord* d = *dock;
    const Boolean fullSlotClicking = d->fullSlotClicking, buttons = d->slotsAreButtons;
    // Both flags belong to the dock itself and are changed only for the length of the test. They
    // are put back before the error is looked at, so a failed test leaves the dock as it was.
    d->fullSlotClicking = d->slotsAreButtons = true;
    SInt16 layer = 0;
    Boolean hit = false;
    OSStatus err = HitTestSlots((*dock)->window->GetMacWindow(), where, false, &clicked->position,
                                &layer, &hit);
    (*dock)->fullSlotClicking = fullSlotClicking;
    (*dock)->slotsAreButtons = buttons;
    if (err || !hit)
        return err;
    Rect r;
    if ((err = GetSlotRect(dock, clicked->position, &r)))
        return err;
    // The slot's rectangle is relative to the port while the click is global, so the rectangle is
    // moved by the port's origin before the two are compared.
    Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
    OffsetRect(&r, origin.h, origin.v);
    clicked->hit = true;
    // A slot from 100 to 148 has its centre at 124: a click at 123 is in the left half, one at 124
    // is not.
    clicked->left = where.h < (r.left + r.right) / 2;
    clicked->above = where.v < (r.top + r.bottom) / 2;
    return noErr;
}

OSStatus FillColourSets(MenuRef menu) {
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    for (SInt16 n = 1; n <= kColourSetCount; n++) {
        RGBColor highlight, main, shadow, text;
        // Only the error matters here; the four colours are not used.
        if (OSStatus err = GetColourSet(n, &highlight, &main, &shadow, &text))
            return err;
        CFStringRef name = nullptr;
        GetColourSetName(n, &name);
        // A set without a name still gets an item, an empty one. Skipping it would shift the later
        // items, and both the check mark and the choice rely on an item's number being the colour
        // index plus one.
        AppendMenuItemTextWithCFString(menu, name ? name : CFSTR(""), kMenuItemAttrIgnoreMeta, 0,
                                       nullptr);
    }
    return noErr;
}

// Renames the items already in the menu, texture 0 being item 1. A texture whose name cannot be
// had keeps its present text.
void NameTextures(MenuRef menu) {
    for (SInt16 k = 0; k < kTextureCount; k++) {
        CFStringRef name = nullptr;
        if (GetTextureName(k, &name) == noErr && name)
            SetMenuItemTextWithCFString(menu, MenuItemIndex(k + 1), name);
    }
}

void MarkAppearance(const DockMenus& m, DockHandle dock, SInt16 layer) {
    const LayerRecord* l = GetLayerRecord(dock, layer);
    if (l) {
        CheckMenuItem(m[kDockSlotStylesMenuID], SlotStyleToMenuItem(l->slotStyle), true);
        // Colour and texture are stored from 0 and items count from 1: colour 4 checks item 5, and
        // ChooseAppearance takes the one off again.
        CheckMenuItem(m[kDockColourSetsMenuID], MenuItemIndex(l->colour + 1), true);
        CheckMenuItem(m[kDockTexturesMenuID], MenuItemIndex(l->texture + 1), true);
    }
    MenuRef view = m[kDockViewMenuID];
    const UInt16 size = (*dock)->iconSize;
    if (size == 0) {
        CheckMenuItem(view, kNamesOnlyItem, true);
        // Deleted from the bottom up: taking the separator out first would turn item 9 into item
        // 8, and the second call would miss.
        DeleteMenuItem(view, kShowNameItem);
        DeleteMenuItem(view, kNameSeparator);
    } else {
        // Sizes between the menu's own are marked too: 24 checks the small item, 48 the large one.
        CheckMenuItem(view,
                      size < kLargestMediumIcon    ? kSmallIconsItem
                      : size == kLargestMediumIcon ? kMediumIconsItem
                                                   : kLargeIconsItem,
                      true);
        // The text says what choosing the item will do, not the present state.
        SetItemText(view, kShowNameItem, (*dock)->showName ? kHideNameText : kShowNameText);
    }
    CheckMenuItem(view, (*dock)->isDrawer ? kDrawerItem : kWindowItem, true);
}

// Themes draw their own slots: no slot style or texture, and colours only
// where the theme takes them; without a theme the system styles take no
// colour or texture either.
void ApplyThemeRule(MenuRef main, DockHandle dock, SInt16 layer) {
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (theme) {
        // Hidden rather than deleted, so the items below keep the numbers that the choice handlers
        // compare with.
        HideMenuItem(main, kSlotStyleItem);
        HideMenuItem(main, kTextureItem);
        if (!ThemeSupportsColours(theme))
            HideMenuItem(main, kColourItem);
        return;
    }
    const LayerRecord* l = GetLayerRecord(dock, layer);
    if (l && IsSystemSlotStyle(l->slotStyle)) {
        HideMenuItem(main, kColourItem);
        HideMenuItem(main, kTextureItem);
    }
}

void MarkArranging(MenuRef arrange, DockHandle dock, SInt16 layer) {
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    if (GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn) != noErr)
        return;
    // A criterion is checked only while the layer arranges itself; otherwise the criteria are
    // one-time sorts with nothing to mark. Reverse and by column are marked in both cases, as the
    // one-time sort uses them too.
    if (automatic) {
        // The stored kind runs in another order than the menu: kind 3 checks item 5. A kind beyond
        // the table gets no check mark.
        if (kind < std::size(kItemOfArrangeKind))
            CheckMenuItem(arrange, kItemOfArrangeKind[kind], true);
        CheckMenuItem(arrange, kArrangeAutomaticallyItem, true);
    }
    CheckMenuItem(arrange, kReverseOrderItem, reverse);
    CheckMenuItem(arrange, kByColumnItem, byColumn);
}

OSStatus FillLayers(MenuRef layers, DockHandle dock, SInt16 current) {
    // Rebuilt so that item n is layer n; HandleOrdinaryChoice passes the item number on as the
    // layer number.
    DeleteMenuItems(layers, 1, CountMenuItems(layers));
    for (SInt16 n = 1; n <= (*dock)->layerCount; n++) {
        CFRef<CFStringRef> name;
        if (OSStatus err = CopyLayerName(dock, n, name.adopt()))
            return err;
        // A layer without a name fails the whole menu, unlike a colour set without one.
        if (!name)
            return paramErr;
        AppendMenuItemTextWithCFString(layers, name, kMenuItemAttrIgnoreMeta, 0, nullptr);
    }
    CheckMenuItem(layers, MenuItemIndex(current), true);
    return noErr;
}

// Whether the row (or column) holds an item on any layer.
bool LineHoldsItems(DockHandle dock, SInt16 line, bool row) {
    // Rows and columns belong to the dock and so run through all its layers, which is why an item
    // on a layer not shown counts too. Lines count from 0, layers from 1.
    const SInt16 across = row ? (*dock)->columns : (*dock)->rows;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        for (SInt16 i = 0; i < across; i++)
            if (!IsSlotEmpty(dock, row ? MakeSlotPosition(line, i) : MakeSlotPosition(i, line),
                             layer))
                return true;
    return false;
}

void SetUpGrid(MenuRef grid, DockHandle dock, SInt16 layer, const ClickedSlot& clicked) {
    const bool locked = IsDockReadOnly(dock);
    // The asking texts stand where the choice will not simply go through: on a locked dock, or
    // where items would be lost.
    SetItemText(grid, kDeleteLayerItem,
                locked || !IsLayerEmpty(dock, layer) ? kDeleteLayerAskingText : kDeleteLayerText);
    if (!clicked.hit) {
        for (MenuItemIndex item = 1; item <= kLastLineItem; item++)
            HideMenuItem(grid, item);
        return;
    }
    const SInt16 row = SlotPositionRow(clicked.position);
    const SInt16 column = SlotPositionColumn(clicked.position);
    // A dock keeps at least one row and one column, so the last one offers no deletion;
    // DeleteLineAtClick holds to the same limit.
    if ((*dock)->rows < 2)
        HideMenuItem(grid, kDeleteRowItem);
    else
        SetItemText(grid, kDeleteRowItem,
                    !locked && !LineHoldsItems(dock, row, true) ? kDeleteRowText
                                                                : kDeleteRowAskingText);
    if ((*dock)->columns < 2)
        HideMenuItem(grid, kDeleteColumnItem);
    else
        SetItemText(grid, kDeleteColumnItem,
                    !locked && !LineHoldsItems(dock, column, false) ? kDeleteColumnText
                                                                    : kDeleteColumnAskingText);
}

void SetUpNewItems(MenuRef main, DockHandle dock, SInt16 layer) {
    // An empty clipboard hides only the two paste items; a full layer hides the whole group.
    const bool full = IsLayerFull(dock, layer);
    if (full || IsClipboardEmpty()) {
        HideMenuItem(main, kPasteItem);
        HideMenuItem(main, kPasteClippingItem);
    } else {
        // Paste, with Paste as Clipping in its place while Alt is held.
        ChangeMenuItemAttributes(main, kPasteItem,
                                 kMenuItemAttrDynamic | kMenuItemAttrNotPreviousAlternate, 0);
        ChangeMenuItemAttributes(main, kPasteClippingItem, kMenuItemAttrDynamic, 0);
        SetMenuItemModifiers(main, kPasteClippingItem, kMenuOptionModifier);
    }
    // The separator goes with the group, so no two separators end up next to each other.
    if (full)
        for (MenuItemIndex item :
             {kNewFileItem, kNewURLItem, kNewTrashItem, kNewClippingItem, kNewItemsSeparator})
            HideMenuItem(main, item);
}

OSStatus SetUpOrdinaryMenu(DockMenus& m, DockHandle dock, SInt16 layer,
                           const ClickedSlot& clicked) {
    MarkArranging(m[kDockArrangeMenuID], dock, layer);
    // The order matters: the main menu comes last so that Load's lookup can find the layers menu,
    // as well as the submenus PrepareDockMenus loaded before.
    for (MenuID id : {kDockLayersMenuID, kDockMainMenuID})
        if (OSStatus err = m.Load(id))
            return err;
    MenuRef main = m[kDockMainMenuID];
    if (OSStatus err = FillLayers(m[kDockLayersMenuID], dock, layer))
        return err;
    SetUpGrid(m[kDockGridMenuID], dock, layer, clicked);
    if ((*dock)->layerCount < 2) {
        HideMenuItem(m[kDockGridMenuID], kDeleteLayerItem);
        HideMenuItem(main, kLayersItem);
    }
    SetUpNewItems(main, dock, layer);
    SetItemText(main, kMinimiseItem, (*dock)->minimised ? kMaximiseText : kMinimiseText);
    ApplyThemeRule(main, dock, layer);
    const bool empty = IsDockEmpty(dock);
    // The asking text needs all three: unsaved changes, a file that can be written and at least
    // one item. An empty dock with unsaved changes shows the plain text.
    SetItemText(main, kCloseItem,
                DockNeedsSaving(dock) && !IsDockFileReadOnly(dock) && !empty ? kCloseAskingText
                                                                             : kCloseText);
    SetItemText(main, kRemoveItem, empty ? kRemoveDockText : kRemoveDockAskingText);
    return noErr;
}

OSStatus SetUpAutomaticMenu(DockMenus& m, DockHandle dock, SInt16 layer) {
    if (OSStatus err = m.Load(kAutomaticDockMenuID))
        return err;
    MenuRef main = m[kAutomaticDockMenuID];
    SetItemText(main, kAutoMinimiseItem, (*dock)->minimised ? kMaximiseText : kMinimiseText);
    ApplyThemeRule(main, dock, layer);
    return noErr;
}

OSStatus PrepareDockMenus(DockMenus& m, DockHandle dock, const ClickedSlot& clicked) {
    // Submenus for both kinds of dock, loaded ahead of either main menu. The colour and texture
    // names must be in place before the dock is shown.
    for (MenuID id : {kDockViewMenuID, kDockGridMenuID, kDockArrangeMenuID, kDockColourSetsMenuID,
                      kDockTexturesMenuID, kDockSlotStylesMenuID})
        if (OSStatus err = m.Load(id))
            return err;
    if (OSStatus err = FillColourSets(m[kDockColourSetsMenuID]))
        return err;
    NameTextures(m[kDockTexturesMenuID]);
    const SInt16 layer = (*dock)->currentLayer;
    MarkAppearance(m, dock, layer);
    return IsAutomatic(dock) ? SetUpAutomaticMenu(m, dock, layer)
                             : SetUpOrdinaryMenu(m, dock, layer, clicked);
}

void KeepChoice(DockHandle dock, SInt32 choice, const ClickedSlot& clicked) {
    PendingMenuChoice& p = gPendingMenuChoice;
    p.dock = dock;
    // A zero choice means the menu was dismissed. It is still stored as pending, but its kind of 0
    // makes HandleDockMenuChoice return without doing anything.
    p.selectionKind = choice ? 1 : 0;
    // The menu ID is in the high half and the item in the low half: 0x008C0014 is menu 140, item
    // 20, which closes the dock.
    p.menu = SInt16(choice >> 16);
    p.item = UInt16(choice & 0xFFFF);
    // For an automatic dock the slot fields keep their earlier values, which does no harm since
    // HandleAutomaticChoice is not given them.
    if (!IsAutomatic(dock)) {
        p.dockMenuFlags[0] = clicked.hit;
        p.dockMenuFlags[1] = clicked.left;
        p.dockMenuFlags[2] = clicked.above;
        p.position = clicked.hit ? clicked.position : UInt32(-1);
    }
    p.dockMenuPending = true;
    PXWakeEventLoop();
}

// ---- Choices ----

// What the idle task does after the menu has gone.
struct DockMenuRequests {
    // One dock of each sort can wait; a further request before the next ServeDockMenuRequests
    // replaces the earlier one.
    DockHandle close = nullptr;
    DockHandle remove = nullptr;
};
DockMenuRequests gRequests;

void RequestClose(DockHandle dock) {
    gRequests.close = dock;
    PXWakeEventLoop();
}

OSStatus ShowWindowInFront(UInt16 which, DockHandle dock) {
    ComeToFrontForAlert();
    switch (which) {
    case 0:
        return ShowLayerOptionsWindow(dock, (*dock)->currentLayer);
    case 1:
        return ShowDockOptionsWindow(dock);
    default:
        return ShowPreferencesWindow();
    }
}

// The appearance choices both kinds of dock share; handled false for others.
OSStatus ChooseAppearance(DockHandle dock, SInt16 layer, SInt16 menu, UInt16 item, bool* handled) {
    *handled = true;
    switch (menu) {
    case kDockViewMenuID:
        if (item >= kSmallIconsItem && item <= kNamesOnlyItem)
            return SetDockLongProperty(dock, FourCC("pISZ"), kIconSizeOfItem[item - 1], false);
        // Flips the value the dock has now, when the choice is carried out.
        if (item == kShowNameItem)
            return SetDockBooleanProperty(dock, FourCC("pSHN"), !(*dock)->showName, false);
        if (item == kWindowItem || item == kDrawerItem)
            return SetDockBooleanProperty(dock, FourCC("pDRW"), item == kDrawerItem, false);
        return noErr;
    case kDockColourSetsMenuID:
        return SetLayerEnumProperty(dock, layer, FourCC("pCLR"), ColourIndexToEnum(UInt8(item - 1)),
                                    false, false, false);
    case kDockTexturesMenuID:
        return SetLayerEnumProperty(dock, layer, FourCC("pTXT"),
                                    TextureIndexToEnum(UInt8(item - 1)), false, false, false);
    case kDockSlotStylesMenuID:
        return SetLayerEnumProperty(dock, layer, FourCC("pSTY"),
                                    SlotStyleToEnum(MenuItemToSlotStyle(SInt16(item))), false,
                                    false, false);
    // Tells HandleAutomaticChoice that the choice is not an appearance one, so that it goes on to
    // its own main menu.
    default:
        *handled = false;
        return noErr;
    }
}

OSStatus Rotate(DockHandle dock) {
    OSStatus err = RotateDock(dock);
    // The undo action is posted only after a rotation that succeeded, so there is never an undo
    // for something that did not happen.
    return err ? err : PostUndoAction(new TDockRotateAction(dock, true));
}

OSStatus ToggleMinimised(DockHandle dock) {
    return SetDockBooleanProperty(dock, FourCC("pMIN"), !(*dock)->minimised, false);
}

OSStatus HandleAutomaticChoice(DockHandle dock, SInt16 menu, UInt16 item) {
    bool handled = false;
    // Appearance choices for these docks go to layer 1, whichever layer is current.
    OSStatus err = ChooseAppearance(dock, 1, menu, item, &handled);
    if (handled || menu != kAutomaticDockMenuID)
        return err;
    switch (item) {
    case kAutoRotateItem:
        return Rotate(dock);
    case kAutoMinimiseItem:
        return ToggleMinimised(dock);
    case kAutoCloseItem:
        RequestClose(dock);
        return noErr;
    case kAutoHideItem:
        return SetDockBooleanProperty(dock, FourCC("pHID"), true, false);
    case kAutoLayerOptionsItem:
    case kAutoDockOptionsItem:
    case kAutoPreferencesItem:
        return ShowWindowInFront(UInt16(item - kAutoLayerOptionsItem), dock);
    default:
        return noErr;
    }
}

OSStatus ChooseArranging(DockHandle dock, SInt16 layer, UInt16 item) {
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    // The settings are read afresh when the choice is carried out, as the toggles below invert
    // them. If they cannot be read, the choice is dropped without an error.
    if (GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn) != noErr)
        return noErr;
    switch (item) {
    case kArrangeAutomaticallyItem:
        return SetLayerBooleanProperty(dock, layer, FourCC("pARA"), !automatic, false);
    case kReverseOrderItem:
        return SetLayerBooleanProperty(dock, layer, FourCC("pRAR"), !reverse, false);
    case kByColumnItem:
        return SetLayerBooleanProperty(dock, layer, FourCC("pSOV"), !byColumn, false);
    default:
        break;
    }
    const bool criterion = item >= 1 && item <= kLastCriterionItem;
    // While arranging is automatic a criterion becomes the layer's stored setting; otherwise it
    // sorts the slots once, below. An item that is no criterion falls back to 'ArrN' here, but
    // does nothing in the one-time case.
    if (automatic)
        return SetLayerEnumProperty(dock, layer, FourCC("pARK"),
                                    criterion ? kArrangeKindOfItem[item - 1] : FourCC("ArrN"),
                                    false, false, false);
    if (!criterion)
        return noErr;
    SetWatchCursor();
    OSStatus err =
        SortDockSlots(dock, layer, kSortCriterionOfItem[item - 1], reverse, byColumn, true);
    // Each step runs only if the one before succeeded, while the cursor call at the end is reached
    // in every case, so the watch does not stay after a failure.
    if (err == noErr)
        err = SetDockDirty(dock, true);
    if (err == noErr)
        err = DrawDockWindow(dock);
    AdjustCursorNow();
    return err;
}

// Inserting a line beside the clicked slot: after it unless the click was in
// its upper (left) half.
OSStatus InsertLineAtClick(DockHandle dock, bool row, SlotPosition position, bool before) {
    // The number becomes that of the new line: a click in the upper half of row 2 inserts at 2,
    // one in the lower half at 3.
    SInt16 line = row ? SlotPositionRow(position) : SlotPositionColumn(position);
    if (!before)
        line++;
    OSStatus err = row ? InsertDockRow(dock, line) : InsertDockColumn(dock, line);
    return err ? err : PostUndoAction(new TDockAddLineAction(dock, line, row, true));
}

OSStatus DeleteLineAtClick(DockHandle dock, bool row, SlotPosition position) {
    if (IsDockReadOnly(dock)) {
        ShowDockLockedAlert(dock);
        return noErr;
    }
    // Checked again although the menu hides the item, because the dock may have changed between
    // showing the menu and carrying out the choice.
    if ((row ? (*dock)->rows : (*dock)->columns) < 2)
        return noErr;
    const SInt16 line = row ? SlotPositionRow(position) : SlotPositionColumn(position);
    // A line with no items goes without a question. For one that holds items, any answer but the
    // OK button keeps it.
    if (LineHoldsItems(dock, line, row) &&
        ShowStandardAlert(kAlertCautionAlert, row ? kDeleteRowMessage : kDeleteColumnMessage,
                          row ? kDeleteRowExplanation : kDeleteColumnExplanation, kDeleteButton,
                          kCancelButton, 0, true, nullptr, true) != kAlertStdAlertOKButton)
        return noErr;
    // The deletion reports its own failure.
    if (row)
        DeleteDockRow(dock, line);
    else
        DeleteDockColumn(dock, line);
    return noErr;
}

OSStatus ChooseGrid(DockHandle dock, UInt16 item, const ClickedSlot& clicked) {
    switch (item) {
    case kInsertRowItem:
    case kInsertColumnItem:
        if (!clicked.hit)
            return noErr;
        if (IsDockReadOnly(dock))
            return ShowDockLockedAlert(dock);
        return item == kInsertRowItem
                   ? InsertLineAtClick(dock, true, clicked.position, clicked.above)
                   : InsertLineAtClick(dock, false, clicked.position, clicked.left);
    case kDeleteRowItem:
    case kDeleteColumnItem:
        return clicked.hit ? DeleteLineAtClick(dock, item == kDeleteRowItem, clicked.position)
                           : noErr;
    case kNewLayerItem:
        // Refused on a locked dock by the window's own command.
        return ProcessDockWindowCommand(dock, FourCC("ALyr"));
    case kDeleteLayerItem:
        // The last layer stays, by the same limit that hides the item when the menu is built.
        return (*dock)->layerCount < 2 ? noErr
                                       : ConfirmAndDeleteLayer(dock, (*dock)->currentLayer, false);
    default:
        return noErr;
    }
}

// The new-item choices: into the clicked empty slot, else into the first
// empty slot of the shown layer.
OSStatus ChooseNewItem(DockHandle dock, SInt16 layer, UInt16 item, const ClickedSlot& clicked) {
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    // Paste is given only the dock, so it leaves before a slot is looked for; the items below each
    // need an empty one.
    if (item == kPasteItem)
        return PasteClipboardIntoDock(dock);
    SlotPosition position = clicked.position;
    // A filled slot is never the target, even when it was clicked: the search then starts at row
    // 0, column 0. With no empty slot left the choice ends without an error.
    if (!clicked.hit || !IsSlotEmpty(dock, position, layer))
        if (FindEmptySlot(dock, MakeSlotPosition(0, 0), layer, &position) != noErr)
            return noErr;
    switch (item) {
    case kPasteClippingItem:
        return PasteClipboardAsClipping(dock, position, layer);
    case kNewFileItem:
        return RequestFileForEmptySlot(dock, position, layer);
    case kNewURLItem:
        return NewURLItem(dock, position, layer);
    case kNewTrashItem:
        return AddTrashItemToSlot(dock, position, layer);
    // New clipping arrives here: HandleMainChoice sends on only the new-item and paste choices,
    // and the others have cases of their own.
    default:
        return AddNewClippingToSlot(dock, position, layer);
    }
}

OSStatus HandleMainChoice(DockHandle dock, SInt16 layer, UInt16 item, const ClickedSlot& clicked) {
    switch (item) {
    case kCleanUpItem: {
        if (IsDockReadOnly(dock))
            return ShowDockLockedAlert(dock);
        SetWatchCursor();
        OSStatus err = CleanUpLayer(dock, layer);
        if (err == noErr)
            err = DrawDockWindow(dock);
        AdjustCursorNow();
        return err;
    }
    case kRotateItem:
        return Rotate(dock);
    case kMinimiseItem:
        return ToggleMinimised(dock);
    case kNewFileItem:
    case kNewURLItem:
    case kNewTrashItem:
    case kNewClippingItem:
    case kPasteItem:
    case kPasteClippingItem:
        return ChooseNewItem(dock, layer, item, clicked);
    case kCloseItem:
        RequestClose(dock);
        return noErr;
    case kHideItem:
        return SetDockBooleanProperty(dock, FourCC("pHID"), true, false);
    case kRemoveItem:
        // The lock is tested before the request is stored, so the user hears of it at once and
        // nothing is left waiting.
        if (IsDockReadOnly(dock))
            return ShowDockLockedAlert(dock);
        gRequests.remove = dock;
        PXWakeEventLoop();
        return noErr;
    case kLayerOptionsItem:
    case kDockOptionsItem:
    case kPreferencesItem:
        return ShowWindowInFront(UInt16(item - kLayerOptionsItem), dock);
    default:
        return noErr;
    }
}

OSStatus HandleOrdinaryChoice(DockHandle dock, SInt16 menu, UInt16 item,
                              const ClickedSlot& clicked) {
    // The layer shown now, which need not be the one the menu was built for.
    const SInt16 layer = (*dock)->currentLayer;
    switch (menu) {
    case kDockViewMenuID:
    case kDockColourSetsMenuID:
    case kDockTexturesMenuID:
    case kDockSlotStylesMenuID: {
        // One check covers all four appearance menus. Switching layers below has none, as it
        // changes only what is shown; the grid menu checks item by item.
        if (IsDockReadOnly(dock))
            return ShowDockLockedAlert(dock);
        bool handled = false;
        return ChooseAppearance(dock, layer, menu, item, &handled);
    }
    case kDockLayersMenuID:
        return SetDockLongProperty(dock, FourCC("pLYR"), item, false);
    case kDockArrangeMenuID:
        if (IsDockReadOnly(dock))
            return ShowDockLockedAlert(dock);
        return ChooseArranging(dock, layer, item);
    case kDockGridMenuID:
        return ChooseGrid(dock, item, clicked);
    case kDockMainMenuID:
        return HandleMainChoice(dock, layer, item, clicked);
    default:
        return noErr;
    }
}

} // namespace

OSStatus BuildDockMenu(DockHandle dock, Point where) {
    if (!dock || !*dock)
        return paramErr;
    // Ends quietly, with no menu shown and no choice stored.
    if (gPrefs.ClassroomLockInForce)
        return noErr;
    ClickedSlot clicked;
    OSStatus err = HitTestClick(dock, where, &clicked);
    if (REPORT(err))
        return err;
    // Must live until the popup has returned, since its destructor releases the menus on every way
    // out of the function.
    DockMenus menus;
    err = PrepareDockMenus(menus, dock, clicked);
    if (REPORT(err))
        return err;
    InitCursor();
    MenuRef main = menus[IsAutomatic(dock) ? kAutomaticDockMenuID : kDockMainMenuID];
    SInt32 choice = 0;
    {
        // The inner block limits the hold to the time the menu is up; it ends before the choice is
        // stored.
        HoverLabelMenuHold hold;
        // The point goes in as top, then left, hence v before h.
        choice = PopUpMenuSelect(main, where.v, where.h, 0);
    }
    KeepChoice(dock, choice, clicked);
    GetCurrentKeyModifiers();
    AdjustCursorNow();
    return noErr;
}

OSStatus PerformPendingDockMenuChoice() {
    if (!gPendingMenuChoice.dockMenuPending)
        return noErr;
    // Cleared before the choice is carried out, so a second call made while it is still running
    // finds nothing pending and does not repeat it.
    gPendingMenuChoice.dockMenuPending = false;
    const PendingMenuChoice& p = gPendingMenuChoice;
    // The flags are stored as hit, left, above but passed as hit, above, left, so their indexes
    // run 0, 2, 1. All are passed by value, so a new choice stored meanwhile does not alter this
    // one.
    return HandleDockMenuChoice(p.dock, p.selectionKind, p.menu, p.item, p.dockMenuFlags[0],
                                p.position, p.dockMenuFlags[2], p.dockMenuFlags[1]);
}

OSStatus HandleDockMenuChoice(DockHandle dock, SInt32 selectionKind, SInt16 menu, UInt16 item,
                              Boolean slotHit, SlotPosition position, Boolean aboveCentre,
                              Boolean leftOfCentre) {
    if (selectionKind != 1)
        return noErr;
    if (!dock || GetDockIndex(dock) == 0)
        return noErr; // the dock went away while the choice waited
    // The values follow the field order of ClickedSlot. Above and left are both bool, so swapping
    // them would compile and insert lines on the wrong side.
    ClickedSlot clicked{bool(slotHit), position, bool(aboveCentre), bool(leftOfCentre)};
    OSStatus err = IsAutomatic(dock) ? HandleAutomaticChoice(dock, menu, item)
                                     : HandleOrdinaryChoice(dock, menu, item, clicked);
    return REPORT(err);
}

void ServeDockMenuRequests() {
    DockMenuRequests requests = gRequests;
    // Emptied before the commands run, so a request made while they run is kept for the next call
    // instead of being wiped afterwards.
    gRequests = DockMenuRequests{};
    if (requests.close && GetDockIndex(requests.close) != 0) {
        ComeToFrontForAlert();
        ReportError(ProcessDockWindowCommand(requests.close, kDockWindowCloseCommand), "PXIdle",
                    __LINE__);
    }
    // The dock is looked up after the close has run: if both requests name the same dock and
    // closing took it away, the removal is skipped.
    if (requests.remove && GetDockIndex(requests.remove) != 0)
        ReportError(ProcessDockWindowCommand(requests.remove, FourCC("Remo")), "PXIdle", __LINE__);
}
