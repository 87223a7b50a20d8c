// Menus as the program's own records: items with their text, command id,
// enabling, mark, command key (a character, or a virtual key), modifiers,
// key glyph, attributes, font, and properties kept by creator and tag.
// Menus are shown as toolkit (GTK) pop-up menus where the program pops them
// up; the program's menu bar is built on the same records.
//
// Items are numbered from 1. A call on an item that does not exist answers
// menuItemNotFoundErr (-5620); on a null menu, paramErr.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/icons/Icons.h"
#include "platform/ui/HIObject.h"

typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef UInt32 MenuItemDataFlags;
typedef SInt16 FontID;

constexpr OSStatus menuPropertyInvalidErr = -5603;
constexpr OSStatus menuPropertyNotFoundErr = -5604;
constexpr OSStatus menuNotFoundErr = -5615;
constexpr OSStatus menuItemNotFoundErr = -5620;

enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1u << 0,
    kMenuItemAttrIconDisabled = 1u << 1,
    kMenuItemAttrSubmenuParentChoosable = 1u << 2,
    kMenuItemAttrDynamic = 1u << 3,
    kMenuItemAttrNotPreviousAlternate = 1u << 4,
    kMenuItemAttrHidden = 1u << 5,
    kMenuItemAttrSeparator = 1u << 6,
    kMenuItemAttrSectionHeader = 1u << 7,
    kMenuItemAttrIgnoreMeta = 1u << 8,
    kMenuItemAttrAutoRepeat = 1u << 9,
    kMenuItemAttrUseVirtualKey = 1u << 10,
    kMenuItemAttrCustomDraw = 1u << 11,
    kMenuItemAttrIncludeInCmdKeyMatching = 1u << 12,
    kMenuItemAttrAutoDisable = 1u << 13,
    kMenuItemAttrUpdateSingleItem = 1u << 14
};

// Command-key modifiers of an item: Command is implied unless kMenuNoCommandModifier.
enum : UInt8 {
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1u << 0,
    kMenuOptionModifier = 1u << 1,
    kMenuControlModifier = 1u << 2,
    kMenuNoCommandModifier = 1u << 3
};

// Marks.
enum : UInt16 { noMark = 0, checkMark = 0x12, diamondMark = 0x13 };

// ---- Menus --------------------------------------------------------------

// A new empty menu with the id (the caller releases it).
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
MenuRef NewMenu(MenuID menuID, ConstStr255Param title);
void DisposeMenu(MenuRef menu);
OSStatus RetainMenu(MenuRef menu);
OSStatus ReleaseMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
// The title, retained (the caller releases it).
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);
UInt16 CountMenuItems(MenuRef menu);

// The menu's font (0 and size 0: the system font).
OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize);
OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize);

// ---- Items --------------------------------------------------------------

// Appends an item; its index is given back when asked.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                        MenuItemAttributes attributes, MenuCommand commandID,
                                        MenuItemIndex* outNewItem);
// Inserts after item afterItem (0: at the top).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, UInt32 numItems);

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);

// Enabling: item 0 is the whole menu.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

void SetItemMark(MenuRef menu, MenuItemIndex item, UInt16 markChar);
void GetItemMark(MenuRef menu, MenuItemIndex item, UInt16* markChar);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);

// The command character (0 for none).
void SetItemCmd(MenuRef menu, MenuItemIndex item, UInt16 cmdChar);
void GetItemCmd(MenuRef menu, MenuItemIndex item, UInt16* cmdChar);
// The command key: a character, or with virtualKey true a virtual key code
// (the item then carries kMenuItemAttrUseVirtualKey). Reading gives the
// character or the virtual key asked for, 0 when the item has none.
OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean virtualKey, UInt16 key);
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey,
                               UInt16* outKey);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers);
OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph);
OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph);

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// The index-th item (from 1) with the command id, in this menu and then its
// submenus; menuItemNotFoundErr when there is none.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item,
                                  MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, UInt32 refCon);
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, UInt32* outRefCon);
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);

// Properties: bytes kept by creator and tag (the item's own copy).
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                             PropertyTag tag, UInt32 size, const void* data);
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                 PropertyTag tag, UInt32* outSize);
// menuPropertyInvalidErr when bufferSize differs from the property's size.
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                             PropertyTag tag, UInt32 bufferSize, UInt32* outActualSize,
                             void* outBuffer);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                PropertyTag tag);

// An item's icon, drawn before its text in the pop-up and given to the
// global menu as a picture (null: none). The item acquires the icon and
// releases it when the icon is replaced or the item goes.
OSStatus SetMenuItemIconRef(MenuRef menu, MenuItemIndex item, IconRef icon);
// The item's icon, not acquired for the caller; null when it has none.
OSStatus GetMenuItemIconRef(MenuRef menu, MenuItemIndex item, IconRef* outIcon);

// A picture the item shows in place of its text, at one point a pixel (null:
// none). The item retains the image; a pop-up showing the item shows the
// new picture at once.
OSStatus PXSetMenuItemImage(MenuRef menu, MenuItemIndex item, CGImageRef image);

// ---- Fonts --------------------------------------------------------------

typedef UInt16 ThemeFontID;
enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeMenuItemFont = 100
};
typedef UInt8 Style;
// The desktop's font for the theme font: family name (Pascal, Mac Roman),
// size in points and style. The small system font is the desktop's font two
// points smaller (at least 9). unimpErr when the desktop's font cannot be
// read.
OSStatus GetThemeFont(ThemeFontID themeFontID, SInt16 scriptCode, Str255 outFontName,
                      SInt16* outFontSize, Style* outStyle);
// A number for the font family (the same for the same name in one run; 0 is
// the system font).
void GetFNum(ConstStr255Param name, SInt16* familyID);
// The family name of a number from GetFNum (empty when unknown).
void GetFontName(SInt16 familyID, Str255 name);

// ---- Showing ------------------------------------------------------------

// Shows the menu as a pop-up menu with its top-left at (top, left) (global)
// and runs it until an item is chosen or the menu is dismissed. The result is
// the menu id in the high 16 bits and the item in the low 16 bits; 0 when
// nothing was chosen or there is no display. Hidden items are left out,
// separators are separators, disabled items cannot be chosen.
//
// Alternates: a dynamic item (kMenuItemAttrDynamic) without
// kMenuItemAttrNotPreviousAlternate belongs to the group of the item before
// it; of a group, the item whose shift, option and control modifiers are the
// ones held is shown, and the shown item changes while the menu is open as
// those keys are pressed and released.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem);

// Whether one of the program's pop-up menus is being shown now.
Boolean PXPopUpMenuShown();

// Dismisses every pop-up menu being shown, with nothing chosen, so that the
// code that showed it goes on (a quit request must not wait for the user to
// close a menu).
void PXCancelOpenPopUps();

// The size the menu takes on the screen when popped up with its items as
// they are now (submenus not opened); 0 x 0 when there is no display.
OSStatus PXGetPopUpMenuSize(MenuRef menu, SInt16* outWidth, SInt16* outHeight);

// The same, placed beside the rectangle (global) of what it belongs to:
// beside it for a sideways (vertical) owner, else under it; on the other side
// (left of it, or above it) when the owner lies in the right, or lower, half
// of its screen.
SInt32 PXPopUpMenuBeside(MenuRef menu, const Rect& owner, Boolean sideways, Boolean rightHalf,
                         Boolean lowerHalf);

// Called when a submenu is about to be shown the first time in a pop-up, so
// that it can be filled only when needed; the items it appends are shown.
typedef void (*PXMenuOpeningProc)(MenuRef menu, void* context);
OSStatus PXSetMenuOpeningProc(MenuRef menu, PXMenuOpeningProc proc, void* context);

// Called each time a submenu's pop-up shows (shown true) and hides, while
// a pop-up menu runs.
typedef void (*PXMenuShowingProc)(MenuRef menu, Boolean shown, void* context);
OSStatus PXSetMenuShowingProc(MenuRef menu, PXMenuShowingProc proc, void* context);

// Draws behind the content (icon and text) of the menu's custom-drawn items
// (kMenuItemAttrCustomDraw) each time the pop-up draws one: the context
// covers the item, its origin at the item's bottom left, bounds being the
// item's size in points; highlighted while the pointer or the keys select
// the item.
typedef void (*PXMenuItemDrawProc)(MenuRef menu, MenuItemIndex item, CGContextRef context,
                                   CGRect bounds, Boolean highlighted, void* refCon);
OSStatus PXSetMenuItemDrawProc(MenuRef menu, PXMenuItemDrawProc proc, void* refCon);

// ---- Views in items ---------------------------------------------------------

// An item may show a view of parts side by side (the label picker): the
// view's title as a row of its own, then one entry per part, each showing
// the part's region of the view, named for screen readers and tooltips by
// the view, then, when the view names a note part, a row showing that
// part's region, which nothing chooses (the picker's name of the swatch
// under the pointer), named as the view names it each time it is redrawn.
// The view is asked through its data (GetControlData):
constexpr OSType kPXMenuViewPartCountTag = FourCC("pcnt"); // part 0: UInt16
constexpr OSType kPXMenuViewTitleTag = FourCC("titl");     // part 0: CFStringRef
constexpr OSType kPXMenuViewPartNameTag = FourCC("pnam");  // each part: CFStringRef
constexpr OSType kPXMenuViewNotePartTag = FourCC("note");  // part 0: ControlPartCode
// The view hears where the pointer is over its entries: ('mous' 5) with
// kEventParamMouseLocation (typeHIPoint, the view's coordinates) as the
// pointer moves over an entry, the centre of the part when keys select an
// entry, and a point outside the view when no entry is selected.
// An entry chosen by the pointer's button or a key is first offered to the
// view while the menu still shows: ('cntl' 2, simulate hit) with the part
// (kEventParamControlPart); a view that handles it shows the pick and clicks
// itself. Otherwise, and for a choice made another way (a screen reader's
// action), the view is clicked at the centre of that part. Then the pop-up
// ends with the item as the choice.
// Inserts an item showing the view after afterItem; the item holds a
// reference to the view while it lives.
OSStatus PXInsertMenuItemView(MenuRef menu, MenuItemIndex afterItem, HIViewRef view);
// The view the item shows; null for an item without one.
HIViewRef PXGetMenuItemView(MenuRef menu, MenuItemIndex item);
