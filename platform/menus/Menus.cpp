/*
 * Keeps menus as reference-counted records, each with a vector of item records, and answers calls
 * that build, change and read them. Calls on an item go through one bounds-checked lookup by its
 * number, and most report a null menu and a missing item as different errors. An item owns its
 * submenu, icon and image through bare handles, so deleting items and the last release of a menu
 * both give these back by hand before the records go. The pop-up hooks are only stored here. A
 * separate table, shared by all menus, gives font families numbers that stay fixed during a run.
 */
#include "platform/menus/Menus.h"
#include "platform/menus/MenuRecords.h"
#include "platform/menus/MenusInternal.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns a number counted from 1 into a record, with null for a null menu, item 0 or a number past
// the end. With 3 items, 3 gives items[2] and 4 gives null. The pointer goes into the vector, so
// it must not be kept across an insertion or deletion in the same menu.
MenuItemRecord* Item(MenuRef menu, MenuItemIndex item) {
    if (!menu || item < 1 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1u];
}

// Splits the two failures that Item reports alike: a null menu is paramErr, a missing item
// menuItemNotFoundErr. Item 0 counts as missing here, so calls that take 0 for the whole menu must
// handle it themselves.
OSStatus Check(MenuRef menu, MenuItemIndex item) {
    if (!menu)
        return paramErr;
    return Item(menu, item) ? OSStatus(noErr) : menuItemNotFoundErr;
}

// Sets one field of an existing item.
template <typename T>
OSStatus SetField(MenuRef menu, MenuItemIndex item, T MenuItemRecord::*field, T value) {
    // The value is assigned as it is, with no retaining, so this suits plain values only. Submenu,
    // icon and image have setters of their own that keep the reference counts right.
    OSStatus err = Check(menu, item);
    if (!err)
        Item(menu, item)->*field = value;
    return err;
}

// Reads one field of an existing item (a null out is allowed).
template <typename T>
OSStatus GetField(MenuRef menu, MenuItemIndex item, T MenuItemRecord::*field, T* out) {
    // On an error the caller's variable is left untouched. A handle read this way is borrowed: the
    // item keeps its reference and the caller gets none.
    OSStatus err = Check(menu, item);
    if (!err && out)
        *out = Item(menu, item)->*field;
    return err;
}

// Gives back what the item owns. The submenu, icon and image are bare handles that the record's
// destructor does not release, so this must run before a record is erased or its menu deleted.
// Releasing the submenu may free it and, through ReleaseMenu, its own items in turn.
void ReleaseItem(MenuItemRecord& item) {
    item.text.reset();
    if (item.submenu)
        ReleaseMenu(item.submenu);
    item.submenu = nullptr;
    item.view.reset();
    if (item.icon)
        ReleaseIconRef(item.icon);
    item.icon = nullptr;
    CGImageRelease(item.image);
    item.image = nullptr;
}

MenuItemRecord NewItem(CFStringRef text, MenuItemAttributes attributes, MenuCommand command) {
    MenuItemRecord r;
    // The text is copied, so a caller who later changes a mutable string does not change the item.
    // A null text still gets a string object, because CopyMenuItemTextAsCFString retains the text
    // without checking for null.
    r.text.reset(text ? CFStringCreateCopy(nullptr, text)
                      : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
    r.attributes = attributes;
    r.command = command;
    return r;
}

} // namespace

// ---- Menus ------------------------------------------------------------------

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu) {
    // Nothing is made without a place to return it, since nobody could then release the record.
    // The new record's count starts at 1, and that reference is the caller's.
    if (!outMenu)
        return paramErr;
    *outMenu = new OpaqueMenuRef;
    (*outMenu)->id = menuID;
    (*outMenu)->attributes = attributes;
    (*outMenu)->title.reset(CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
    return noErr;
}

MenuRef NewMenu(MenuID menuID, ConstStr255Param title) {
    MenuRef menu = nullptr;
    CreateNewMenu(menuID, 0, &menu);
    // A null title keeps the one CreateNewMenu set. The converted string is only needed until
    // SetMenuTitleWithCFString has copied it, and it is released at the end of this block.
    if (title) {
        CFRef<CFStringRef> t(
            CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman));
        SetMenuTitleWithCFString(menu, t);
    }
    return menu;
}

// Drops one reference only: a menu that is still an item's submenu, or was retained elsewhere,
// lives on.
void DisposeMenu(MenuRef menu) {
    ReleaseMenu(menu);
}

OSStatus RetainMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    menu->refCount++;
    return noErr;
}

OSStatus ReleaseMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    // Only the last reference goes further. A menu made by its owner and attached as a submenu has
    // count 2, so the owner's release leaves 1 and the parent's item then keeps it alive.
    if (--menu->refCount > 0)
        return noErr;
    // The items' handles must go back before the delete, which would destroy the records without
    // releasing them.
    for (MenuItemRecord& item : menu->items)
        ReleaseItem(item);
    delete menu;
    return noErr;
}

MenuID GetMenuID(MenuRef menu) {
    return menu ? menu->id : 0;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
    // Refusing a null title keeps the stored one present, which CopyMenuTitleAsCFString relies on
    // when it retains it.
    if (!menu || !title)
        return paramErr;
    menu->title.reset(CFStringCreateCopy(nullptr, title));
    return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
    if (!menu || !outTitle)
        return paramErr;
    *outTitle = static_cast<CFStringRef>(CFRetain(menu->title));
    return noErr;
}

UInt16 CountMenuItems(MenuRef menu) {
    // The cast loses nothing, because appending and inserting both stop at 0xFFFF items.
    return menu ? UInt16(menu->items.size()) : 0;
}

OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize) {
    if (!menu)
        return paramErr;
    menu->fontID = inFontID;
    menu->fontSize = inFontSize;
    return noErr;
}

OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize) {
    if (!menu)
        return paramErr;
    if (outFontID)
        *outFontID = menu->fontID;
    if (outFontSize)
        *outFontSize = menu->fontSize;
    return noErr;
}

// ---- Items ------------------------------------------------------------------

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                        MenuItemAttributes attributes, MenuCommand commandID,
                                        MenuItemIndex* outNewItem) {
    if (!menu)
        return paramErr;
    // 0xFFFF (65535) is the highest number a MenuItemIndex can hold. One item more would have no
    // number and would make the count wrap to 0.
    if (menu->items.size() >= 0xFFFF)
        return paramErr;
    menu->items.push_back(NewItem(text, attributes, commandID));
    if (outNewItem)
        *outNewItem = MenuItemIndex(menu->items.size());
    return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID) {
    if (!menu || menu->items.size() >= 0xFFFF)
        return paramErr;
    // A number past the end is cut to the count, so the item goes last: with 3 items, afterItem 9
    // gives position 3, and 0 gives the top. The items behind the new one each move up by one
    // number.
    size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + long(at), NewItem(text, attributes, commandID));
    return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    DeleteMenuItems(menu, item, 1);
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, UInt32 numItems) {
    OSStatus err = Check(menu, firstItem);
    if (err)
        return err;
    // The range is cut at the end of the menu. With 5 items, firstItem 4 and numItems 10 give
    // first 3 and end 5, so items 4 and 5 go. A numItems of 0 deletes nothing and still succeeds,
    // provided firstItem exists.
    size_t first = firstItem - 1u;
    size_t end = std::min<size_t>(first + numItems, menu->items.size());
    // Handles are released before the erase, which only destroys or moves the records.
    for (size_t i = first; i < end; i++)
        ReleaseItem(menu->items[i]);
    menu->items.erase(menu->items.begin() + long(first), menu->items.begin() + long(end));
    return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
    OSStatus err = Check(menu, item);
    // A missing menu or item is reported ahead of a null text, and either way the old text stays.
    if (err || !text)
        return err ? err : paramErr;
    MenuItemRecord* r = Item(menu, item);
    r->text.reset(CFStringCreateCopy(nullptr, text));
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
    OSStatus err = Check(menu, item);
    if (err || !outText)
        return err ? err : paramErr;
    *outText = static_cast<CFStringRef>(CFRetain(Item(menu, item)->text));
    return noErr;
}

// Item 0 sets the menu's own flag and leaves the items' attributes alone, so enabling the menu
// again brings back each item's earlier state. A null menu falls through to Item, which finds
// nothing.
void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0)
        menu->enabled = true;
    else if (MenuItemRecord* r = Item(menu, item))
        r->attributes &= ~kMenuItemAttrDisabled;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0)
        menu->enabled = false;
    else if (MenuItemRecord* r = Item(menu, item))
        r->attributes |= kMenuItemAttrDisabled;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (!menu)
        return false;
    if (item == 0)
        return menu->enabled;
    MenuItemRecord* r = Item(menu, item);
    // An item is enabled only when both it and its menu are. After DisableMenuItem(menu, 0) item 3
    // answers false here, though its attributes do not carry kMenuItemAttrDisabled.
    return r && menu->enabled && !(r->attributes & kMenuItemAttrDisabled);
}

void SetItemMark(MenuRef menu, MenuItemIndex item, UInt16 markChar) {
    if (MenuItemRecord* r = Item(menu, item))
        r->mark = markChar;
}

void GetItemMark(MenuRef menu, MenuItemIndex item, UInt16* markChar) {
    MenuItemRecord* r = Item(menu, item);
    // A missing item reads as 0, so the caller's variable is set in either case; GetItemCmd does
    // the same.
    if (markChar)
        *markChar = r ? r->mark : 0;
}

// Unchecking clears whatever mark the item has, a diamondMark included.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
    SetItemMark(menu, item, checked ? checkMark : noMark);
}

// Changes the character only. Unlike SetMenuItemCommandKey, it leaves kMenuItemAttrUseVirtualKey
// as it was.
void SetItemCmd(MenuRef menu, MenuItemIndex item, UInt16 cmdChar) {
    if (MenuItemRecord* r = Item(menu, item))
        r->commandChar = cmdChar;
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, UInt16* cmdChar) {
    MenuItemRecord* r = Item(menu, item);
    if (cmdChar)
        *cmdChar = r ? r->commandChar : 0;
}

OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean virtualKey, UInt16 key) {
    OSStatus err = Check(menu, item);
    if (err)
        return err;
    MenuItemRecord* r = Item(menu, item);
    // The two kinds of key have fields of their own, and the attribute tells which was set last.
    // Setting one does not erase the other: after a character and then a virtual key,
    // GetMenuItemCommandKey can still read the character.
    if (virtualKey) {
        r->virtualKey = key;
        r->attributes |= kMenuItemAttrUseVirtualKey;
    } else {
        r->commandChar = key;
        r->attributes &= ~kMenuItemAttrUseVirtualKey;
    }
    return noErr;
}

OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey,
                               UInt16* outKey) {
    OSStatus err = Check(menu, item);
    if (err || !outKey)
        return err ? err : paramErr;
    MenuItemRecord* r = Item(menu, item);
    *outKey = getVirtualKey ? r->virtualKey : r->commandChar;
    return noErr;
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers) {
    return SetField(menu, item, &MenuItemRecord::modifiers, modifiers);
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers) {
    return GetField(menu, item, &MenuItemRecord::modifiers, outModifiers);
}

OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph) {
    return SetField(menu, item, &MenuItemRecord::glyph, glyph);
}

OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph) {
    return GetField(menu, item, &MenuItemRecord::glyph, outGlyph);
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
    return SetField(menu, item, &MenuItemRecord::command, commandID);
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
    return GetField(menu, item, &MenuItemRecord::command, outCommandID);
}

namespace {

// Looks through all items of this menu before entering any submenu, then takes the submenus in
// order. The remaining count is shared by the whole search: with index 2, one match here lowers it
// from 2 to 1, and the first match in a submenu brings it to 0 and is the answer. The depth limit
// ends the recursion when menus contain each other in a ring, which the check in
// SetMenuItemHierarchicalMenu does not rule out.
bool FindCommand(MenuRef menu, MenuCommand command, UInt32* remaining, MenuRef* outMenu,
                 MenuItemIndex* outIndex, int depth) {
    if (!menu || depth > 16)
        return false;
    for (size_t i = 0; i < menu->items.size(); i++) {
        // The count is lowered only on a match, because && skips its right side otherwise.
        if (menu->items[i].command == command && --*remaining == 0) {
            if (outMenu)
                *outMenu = menu;
            if (outIndex)
                *outIndex = MenuItemIndex(i + 1);
            return true;
        }
    }
    for (MenuItemRecord& item : menu->items)
        if (FindCommand(item.submenu, command, remaining, outMenu, outIndex, depth + 1))
            return true;
    return false;
}

} // namespace

OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index,
                                     MenuRef* outMenu, MenuItemIndex* outIndex) {
    if (!menu)
        return paramErr;
    // Index 0 is taken as 1, the first match. Passed on as 0, the unsigned count would wrap at its
    // first decrement and find nothing.
    UInt32 remaining = index ? index : 1;
    return FindCommand(menu, commandID, &remaining, outMenu, outIndex, 0) ? OSStatus(noErr)
                                                                          : menuItemNotFoundErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item,
                               MenuItemAttributes* outAttributes) {
    return GetField(menu, item, &MenuItemRecord::attributes, outAttributes);
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item,
                                  MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes) {
    OSStatus err = Check(menu, item);
    if (!err) {
        MenuItemRecord* r = Item(menu, item);
        // Setting comes before clearing, so a bit named in both ends up clear: attributes 0x41
        // with set 0x02 and clear 0x42 become 0x43, then 0x01.
        r->attributes = (r->attributes | setTheseAttributes) & ~clearTheseAttributes;
    }
    return err;
}

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, UInt32 refCon) {
    return SetField(menu, item, &MenuItemRecord::refCon, refCon);
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, UInt32* outRefCon) {
    return GetField(menu, item, &MenuItemRecord::refCon, outRefCon);
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu) {
    OSStatus err = Check(menu, item);
    if (err)
        return err;
    // A menu that held a reference to itself would never reach a count of 0.
    if (submenu == menu)
        return paramErr;
    MenuItemRecord* r = Item(menu, item);
    // The new submenu is retained before the old one is released. When both are the same menu and
    // only this item holds it, the count goes 1, 2, 1; the other order would delete it first. A
    // null submenu just detaches the old one.
    if (submenu)
        RetainMenu(submenu);
    if (r->submenu)
        ReleaseMenu(r->submenu);
    r->submenu = submenu;
    return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu) {
    return GetField(menu, item, &MenuItemRecord::submenu, outSubmenu);
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                             PropertyTag tag, UInt32 size, const void* data) {
    OSStatus err = Check(menu, item);
    // Null data is allowed with size 0, which stores a property of no bytes. Such a property
    // exists, so reading its size succeeds with 0 and does not give menuPropertyNotFoundErr.
    if (err || (size && !data))
        return err ? err : paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    Item(menu, item)->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                 PropertyTag tag, UInt32* outSize) {
    OSStatus err = Check(menu, item);
    if (err)
        return err;
    auto& props = Item(menu, item)->properties;
    auto found = props.find({creator, tag});
    if (found == props.end())
        return menuPropertyNotFoundErr;
    if (outSize)
        *outSize = UInt32(found->second.size());
    return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                             PropertyTag tag, UInt32 bufferSize, UInt32* outActualSize,
                             void* outBuffer) {
    UInt32 size = 0;
    OSStatus err = GetMenuItemPropertySize(menu, item, creator, tag, &size);
    if (err)
        return err;
    // The size must match exactly, and a larger buffer is refused too: 8 bytes offered for a
    // 4-byte property give menuPropertyInvalidErr, with neither the buffer nor outActualSize
    // written.
    if (bufferSize != size || (size && !outBuffer))
        return menuPropertyInvalidErr;
    const std::vector<UInt8>& bytes = Item(menu, item)->properties[{creator, tag}];
    // An empty property may come with a null buffer, and memcpy must not be given null pointers
    // even for 0 bytes.
    if (size)
        std::memcpy(outBuffer, bytes.data(), size);
    if (outActualSize)
        *outActualSize = size;
    return noErr;
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                PropertyTag tag) {
    OSStatus err = Check(menu, item);
    if (err)
        return err;
    // The map's erase returns how many entries it removed, 0 or 1, which decides the answer.
    return Item(menu, item)->properties.erase({creator, tag}) ? OSStatus(noErr)
                                                              : menuPropertyNotFoundErr;
}

OSStatus SetMenuItemIconRef(MenuRef menu, MenuItemIndex item, IconRef icon) {
    OSStatus err = Check(menu, item);
    if (err)
        return err;
    // The new icon is acquired before the old one is released, so a failure leaves the item with
    // its old icon, and setting the same icon again cannot drop its last reference in between.
    if (icon && (err = AcquireIconRef(icon)) != noErr)
        return err;
    MenuItemRecord* r = Item(menu, item);
    if (r->icon)
        ReleaseIconRef(r->icon);
    r->icon = icon;
    return noErr;
}

OSStatus PXSetMenuItemImage(MenuRef menu, MenuItemIndex item, CGImageRef image) {
    if (OSStatus err = Check(menu, item))
        return err;
    MenuItemRecord* r = Item(menu, item);
    // Retaining first keeps the image alive when it is the one already set. Both calls accept
    // null, so no checks are needed here.
    CGImageRetain(image);
    CGImageRelease(r->image);
    r->image = image;
    // The record alone does not repaint an open pop-up, so the widget showing this item gets the
    // new surface directly. It is used without a further check, so the map must hold only widgets
    // that still exist.
    auto shown = menu->shownImages.find(item);
    if (shown != menu->shownImages.end() && image)
        gtk_image_set_from_surface(GTK_IMAGE(shown->second), PXCGImageGetSurface(image));
    return noErr;
}

OSStatus GetMenuItemIconRef(MenuRef menu, MenuItemIndex item, IconRef* outIcon) {
    return GetField(menu, item, &MenuItemRecord::icon, outIcon);
}

// ---- Fonts --------------------------------------------------------------------

namespace {

// Entries are only ever added at the end, so a number once given out keeps its family. 0 is left
// free for the system font.
std::vector<std::string> gFontFamilies; // number = index + 1

// The output takes 256 bytes: a length byte and up to 255 characters. A name that is too long, or
// that Mac Roman cannot express, comes out empty and not cut short.
void UTF8ToPascal(const std::string& utf8, Str255 out) {
    out[0] = 0;
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
    if (s && !CFStringGetPascalString(s, out, 256, kCFStringEncodingMacRoman))
        out[0] = 0;
}

} // namespace

OSStatus GetThemeFont(ThemeFontID themeFontID, SInt16, Str255 outFontName, SInt16* outFontSize,
                      Style* outStyle) {
    // The accepted numbers are 0 to 3 and 100; 4, for example, is refused.
    if (themeFontID > kThemeViewsFont && themeFontID != kThemeMenuItemFont)
        return paramErr;
    // The desktop's settings can be read only once the toolkit is running.
    if (!PXToolkitInit())
        return unimpErr;
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
    PangoFontDescription* desc = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    const char* family = pango_font_description_get_family(desc);
    // Pango counts sizes in units of PANGO_SCALE (1024) to the point, so 11264 gives 11. A
    // description that names no size gives 0, which is replaced by 10 below.
    int size = pango_font_description_get_size(desc) / PANGO_SCALE;
    if (size <= 0)
        size = 10;
    // Two points smaller but not under 9: 12 becomes 10, while 10 becomes 9.
    if (themeFontID == kThemeSmallSystemFont || themeFontID == kThemeSmallEmphasizedSystemFont)
        size = std::max(9, size - 2);
    if (outFontName)
        UTF8ToPascal(family ? family : "Sans", outFontName);
    if (outFontSize)
        *outFontSize = SInt16(size);
    if (outStyle)
        *outStyle = themeFontID == kThemeSmallEmphasizedSystemFont ? 1 : 0; // bold
    // The family name points into the description, so this must come after its last use.
    pango_font_description_free(desc);
    return noErr;
}

void GetFNum(ConstStr255Param name, SInt16* familyID) {
    if (!familyID)
        return;
    *familyID = 0;
    // No family's name holds a NUL, and the name given back for the number
    // would end there: such a name (from a damaged file) finds no family.
    if (!name || name[0] == 0 || std::memchr(name + 1, 0, name[0]))
        return;
    std::string family = PXStringUTF8(CFRef<CFStringRef>(
        CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman)));
    // Names are compared exactly, letter case included, so two spellings of a family get two
    // numbers.
    auto found = std::find(gFontFamilies.begin(), gFontFamilies.end(), family);
    if (found == gFontFamilies.end()) {
        // The limit keeps each number within SInt16, whose highest value is 32767. Once the table
        // is full, a new name gets 0 while known names are still found.
        if (gFontFamilies.size() >= 30000)
            return;
        gFontFamilies.push_back(family);
        // Adding may move the vector's storage, which makes the old iterator invalid, so it is
        // taken afresh.
        found = gFontFamilies.end() - 1;
    }
    *familyID = SInt16(found - gFontFamilies.begin() + 1);
}

void GetFontName(SInt16 familyID, Str255 name) {
    name[0] = 0;
    // The lower bound is tested first, because a negative number would become a huge one in the
    // cast to size_t.
    if (familyID >= 1 && size_t(familyID) <= gFontFamilies.size())
        UTF8ToPascal(gFontFamilies[size_t(familyID) - 1], name);
}

OSStatus PXSetMenuOpeningProc(MenuRef menu, PXMenuOpeningProc proc, void* context) {
    if (!menu)
        return paramErr;
    // The proc and its context are replaced together. The context is kept as a bare pointer, so it
    // must stay valid for as long as the proc can be called; this holds for the two setters below
    // as well.
    menu->opening = proc;
    menu->openingContext = context;
    return noErr;
}

OSStatus PXSetMenuShowingProc(MenuRef menu, PXMenuShowingProc proc, void* context) {
    if (!menu)
        return paramErr;
    menu->showing = proc;
    menu->showingContext = context;
    return noErr;
}

OSStatus PXSetMenuItemDrawProc(MenuRef menu, PXMenuItemDrawProc proc, void* refCon) {
    if (!menu)
        return paramErr;
    menu->itemDraw = proc;
    menu->itemDrawRefCon = refCon;
    return noErr;
}

OSStatus PXInsertMenuItemView(MenuRef menu, MenuItemIndex afterItem, HIViewRef view) {
    // The view is checked before the insertion, so a refused one leaves the menu unchanged.
    if (!GetControlEventTarget(view))
        return paramErr;
    OSStatus err = InsertMenuItemTextWithCFString(menu, nullptr, afterItem, 0, 0);
    if (err)
        return err;
    // Works out where the insertion put the item, using the same cut at the end. The menu now
    // holds one item more, so size - 1 is the old count: with 3 items before and afterItem 9,
    // min(9, 3) + 1 gives item 4.
    MenuItemRecord* r =
        Item(menu, MenuItemIndex(std::min<size_t>(afterItem, menu->items.size() - 1) + 1));
    // The item takes a reference of its own, which ReleaseItem drops again.
    r->view = CFRef<HIViewRef>::Retain(view);
    return noErr;
}

// The view is borrowed: a caller who needs it beyond the item's life must retain it.
HIViewRef PXGetMenuItemView(MenuRef menu, MenuItemIndex item) {
    MenuItemRecord* r = Item(menu, item);
    return r ? r->view.get() : nullptr;
}
