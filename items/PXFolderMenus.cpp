/*
 * Builds the pop-up menu of a folder's contents, with nested submenus for subfolders, file
 * previews, movies and applications, and turns the user's choice into an action code.
 * TFilePopupMenu resolves a dock slot to a folder, fills the root menu at once and adds the slot's
 * own commands; deeper submenus stay empty until their opening proc calls Fill. Entries carry
 * their FSRef as a menu item property, which is how ActionOf gets from a menu id and item number
 * back to a file. Submenu ids come from one shared counter that a new pop-up resets, so the ids
 * identify submenus within one pop-up at a time.
 */
#include "items/PXFolderMenus.h"

#include "app/PXItemRefresh.h"
#include "autodocks/PXFileManagerRequests.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXPreviewPictures.h"
#include "foundation/PXResourceSounds.h"
#include "foundation/PXStrings.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/primitives/PXGradients.h"
#include "windows/HILabelView.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr MenuID kFolderPopupMenuID = 143;
constexpr MenuID kFolderCommandsMenuID = 196;
// Ids for nested submenus run from 1024 to 9215 inclusive, 8192 in total, and stay clear of the
// fixed ids above. When they run out, entries are still listed but get no submenu.
constexpr MenuID kFirstEntrySubMenuID = 1024;
constexpr MenuID kLastEntrySubMenuID = 9215;
// Up to this many items, plain files are shown under their display names too. Above it they show
// their catalogue names, which saves a lookup per file.
constexpr UInt32 kSmallFolderEntries = 64;
constexpr PropertyCreator kDockCreator = FourCC("Dock");
constexpr PropertyTag kFileProperty = FourCC("fsrf");
constexpr PropertyTag kLabelProperty = FourCC("pLBL");
// Pictures larger than this (both forks) get no preview.
constexpr UInt64 kMostPreviewBytes = 0x7FFFFFF;
constexpr SInt16 kDimensionsText = 47; // string list 128
// The preview submenu's commands, each carrying its file.
constexpr MenuCommand kOpenFileCommand = FourCC("OFfM"), kFileInfoCommand = FourCC("IFfM"),
                      kRevealFileCommand = FourCC("RFfM"), kTrashFileCommand = FourCC("TFfM");

// string list 128
constexpr SInt16 kNotFoundText = 215;
constexpr SInt16 kEmptyFolderText = 216;

// The sorting orders by their item in the sorting submenu.
constexpr OSType kSortings[] = {FourCC("SNam"), FourCC("SCrD"), FourCC("SMdD"), FourCC("SKin")};
// Runs parallel to kSortings: the text at an index must name the sorting at the same index,
// because the menu is built from both and read back by position.
const char* const kSortingTexts[] = {"Name", "Date Created", "Date Modified", "Kind"};

// The next free submenu id, shared by the submenu classes here. It keeps growing while the user
// opens submenus, since they make their own children then.
MenuID gNextSubMenuID = kFirstEntrySubMenuID;

// Returns null when the menu cannot be created, so callers check before use. The reference belongs
// to the caller.
MenuRef NewEmptyMenu(MenuID id) {
    MenuRef menu = nullptr;
    CreateNewMenu(id, 0, &menu);
    if (menu && gPrefs.UseSmallContextualMenuFont)
        SetSmallMenuFont(menu);
    return menu;
}

void AppendText(MenuRef menu, SInt16 list, SInt16 index, MenuCommand command,
                MenuItemAttributes attributes = 0) {
    // A string that cannot be loaded adds no item. The ignore-meta attribute keeps characters such
    // as "(" or ";" in the text from being read as Menu Manager instructions.
    CFRef<CFStringRef> text(CopyIndStringAsCFString(list, index));
    if (text)
        AppendMenuItemTextWithCFString(menu, text, attributes | kMenuItemAttrIgnoreMeta, command,
                                       nullptr);
}

// Compares the three fields from the most to the least significant, giving -1, 0 or 1. Dates with
// equal highSeconds and lowSeconds are thus told apart by their fraction.
SInt32 CompareDates(const UTCDateTime& a, const UTCDateTime& b) {
    auto key = [](const UTCDateTime& d) {
        return std::make_tuple(d.highSeconds, d.lowSeconds, d.fraction);
    };
    return key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
}

// A null string sorts before a real one and two nulls are equal, so entries whose kind could not
// be read gather at the top of a listing by kind.
SInt32 CompareStrings(CFStringRef a, CFStringRef b) {
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return SInt32(CFStringCompareForSorting(a, b));
}

} // namespace

// One folder item on its way into a folder menu.
struct FolderMenuEntry {
    CFRef<CFStringRef> name;
    CFRef<CFStringRef> kind;
    PXIconRefHolder icon;
    FSCatalogInfo info{};
    FSRef file{};
    // A directory that is not a package; packages are treated as files and do not open as
    // submenus.
    bool folder = false;
    bool alias = false;
    bool search = false; // a saved search, listed as what it finds
};

namespace {

// Whether a goes before b in the order.
bool EntryGoesFirst(const FolderMenuEntry& a, const FolderMenuEntry& b, OSType sorting,
                    bool reverseDates) {
    // Stays 0 for sorting by name, and for an order not handled below, so the name comparison
    // further down then decides alone.
    SInt32 result = 0;
    bool dates = false;
    if (sorting == FourCC("SCrD")) {
        // The arguments are swapped to put the newest first: if b was created before a, the result
        // is -1 and a goes first.
        result = CompareDates(b.info.createDate, a.info.createDate);
        dates = true;
    } else if (sorting == FourCC("SMdD")) {
        result = CompareDates(b.info.contentModDate, a.info.contentModDate);
        dates = true;
    } else if (sorting == FourCC("SKin")) {
        result = CompareStrings(a.kind, b.kind);
    }
    // Ties in date or kind are settled by name, which keeps the listing in a stable, readable
    // order.
    if (result == 0)
        result = CompareStrings(a.name, b.name);
    // Reversing tests for 1 instead of -1, so it also reverses the names among equal dates. Equal
    // entries give false both ways round, as std::sort requires of its comparison.
    return dates && reverseDates ? result == 1 : result == -1;
}

bool IsDirectory(const FSCatalogInfo& info) {
    return info.nodeFlags & kFSNodeIsDirectoryMask;
}

// The catalogue info holds the Finder data as raw bytes, hence the copy into a struct. It serves
// folders as well, because FolderInfo keeps its flags at the same offset as FileInfo.
UInt16 FinderFlags(const FSCatalogInfo& info) {
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.finderFlags;
}

// Whether the item is listed, and its entry.
bool MakeEntry(const FSRef& file, const FSCatalogInfo& info, const HFSUniStr255& name,
               OSType sorting, bool small, FolderMenuEntry* entry) {
    // Items the Finder hides and names starting with a dot are left out. The caller drops the
    // entry on false, so nothing has to be filled in before this test.
    if ((FinderFlags(info) & kIsInvisible) || (name.length > 0 && name.unicode[0] == '.'))
        return false;
    bool directory = IsDirectory(info);
    // Either the bundle bit or a known package extension is enough to make a directory a package.
    bool package =
        directory && ((FinderFlags(info) & kHasBundle) || NameHasPackageExtension(&name));
    entry->folder = directory && !package;
    entry->alias = FinderFlags(info) & kIsAlias;
    entry->search = !directory && NameHasSavedSearchExtension(&name);
    IconRef icon = nullptr;
    // The entry's holder takes over the icon reference. Without an icon the entry is still listed,
    // with its name alone.
    if (gPrefs.DrawIconsInMenus && GetIconRefFromFileInfo(&file, &icon) == noErr)
        entry->icon.reset(icon);
    entry->info = info;
    entry->file = file;
    CFStringRef shown = nullptr;
    // In a folder of 64 items each one listed is asked for its display name; in one of 65 just the
    // folders and saved searches are, and the other files fall through to the catalogue name
    // below.
    if (small || entry->folder || entry->search)
        LSCopyDisplayNameForRef(&file, &shown);
    if (!shown)
        shown = CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
    entry->name.reset(shown);
    // The kind is looked up just for the order that compares it, as it costs another call per
    // file.
    if (sorting == FourCC("SKin")) {
        CFStringRef kind = nullptr;
        if (LSCopyKindStringForRef(&file, &kind) == noErr)
            entry->kind.reset(kind);
    }
    return entry->name != nullptr;
}

// What MakeEntry, the date orders, the labels and the local-disk test for previews read from an
// entry. Code that needs a further catalogue field must add it here, or it will not be fetched.
constexpr FSCatalogInfoBitmap kEntryInfo = kFSCatInfoNodeFlags | kFSCatInfoVolume |
                                           kFSCatInfoParentDirID | kFSCatInfoAllDates |
                                           kFSCatInfoFinderInfo;

// What a saved search finds, at most kFolderMenuMaxEntries, in its order.
std::vector<FolderMenuEntry> ReadSearchEntries(const FSRef* search, OSType sorting) {
    std::vector<FolderMenuEntry> entries;
    std::vector<FSRef> found;
    // A failed search gives an empty list, which the menu then shows as an empty folder.
    if (PXRunSavedSearch(search, kFolderMenuMaxEntries, &found) != noErr)
        return entries;
    for (const FSRef& ref : found) {
        FSCatalogInfo info{};
        HFSUniStr255 name{};
        FolderMenuEntry entry;
        // A found file whose catalogue info can't be read is skipped. The size test uses the
        // number found, before hidden items are dropped, so it is the same for the whole list.
        if (FSGetCatalogInfo(&ref, kEntryInfo, &info, &name, nullptr, nullptr) == noErr &&
            MakeEntry(ref, info, name, sorting, found.size() <= kSmallFolderEntries, &entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// At most kFolderMenuMaxEntries entries of the folder, in its listing order,
// or of what the saved search finds.
std::vector<FolderMenuEntry> ReadEntries(const FSRef* folder, OSType sorting) {
    // This comes first because a saved search is a file, which the folder iterator below could not
    // walk through.
    if (FSIsSavedSearch(folder))
        return ReadSearchEntries(folder, sorting);
    std::vector<FolderMenuEntry> entries;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(folder, kFSIterateFlat, &iterator) != noErr)
        return entries;
    // Three parallel buffers for a single bulk call: index i in each describes the same item. They
    // live on the heap because of their size.
    std::vector<FSCatalogInfo> infos(kFolderMenuMaxEntries);
    std::vector<FSRef> refs(kFolderMenuMaxEntries);
    std::vector<HFSUniStr255> names(kFolderMenuMaxEntries);
    UInt32 count = 0;
    // One call fetches the whole listing, far cheaper than asking file by file. A folder with more
    // items than the limit is cut off in catalogue order, before sorting, so the entries left out
    // aren't necessarily the last ones by name or date.
    OSErr err = FSGetCatalogInfoBulk(iterator, kFolderMenuMaxEntries, &count, nullptr, kEntryInfo,
                                     infos.data(), refs.data(), nullptr, names.data());
    FSCloseIterator(iterator);
    // errFSNoMoreItems is the normal result when the folder holds fewer items than were asked for;
    // the count items delivered with it are valid.
    if ((err != noErr && err != errFSNoMoreItems) || count == 0)
        return entries;
    entries.reserve(count);
    for (UInt32 i = 0; i < count; i++) {
        FolderMenuEntry entry;
        if (MakeEntry(refs[i], infos[i], names[i], sorting, count <= kSmallFolderEntries, &entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// The entry's Finder label (1 to 7) when labels are drawn in menus; 0 else.
UInt32 MenuLabelOf(const FolderMenuEntry& entry) {
    if (!gPrefs.DrawIconLabels || !gPrefs.DrawIconLabelsInMenus)
        return 0;
    return LabelOfCatalogInfo(entry.info);
}

// The folder an alias stands for, so that its entry opens like the folder
// itself; false when the entry is no alias of a plain folder.
bool FolderOfAlias(const FolderMenuEntry& entry, FSRef* folder) {
    // The preference is tested before the alias is resolved, as resolving can be slow.
    return entry.alias && gPrefs.FollowAliasesInFolderMenus &&
           FSResolveAliasToPlainFolder(&entry.file, folder);
}

// The icon tinted with the label's colour, for labels drawn on icons; null
// when it cannot be made.
IconRef NewLabelledIcon(IconRef icon, UInt32 label) {
    constexpr size_t kSide = 32;
    RGBColor colour{};
    GetLabelColour(SInt16(label), &colour, nullptr);
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, kSide, kSide, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst));
    const CGRect all = CGRectMake(0, 0, kSide, kSide);
    // The label colour is applied while the icon is plotted. The null test must come first, since
    // the context is used in the same condition.
    if (!c || PlotIconRefInContext(c, &all, kAlignAbsoluteCenter, kTransformNone, &colour,
                                   kPlotIconRefNormalFlags, icon) != noErr)
        return nullptr;
    // Menu items take an IconRef, so the drawn pixels go from context to image to icon family data
    // and from there to a new IconRef, which the caller must release.
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> family(image ? PXIconFamilyDataCreateFromImage(image) : nullptr);
    IconRef tinted = nullptr;
    if (!family || GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family),
                                               Size(CFDataGetLength(family)), &tinted) != noErr)
        return nullptr;
    return tinted;
}

// A labelled entry's label colour as a capsule behind its icon and name,
// shrunk to a square at its left end while the entry is highlighted, so that
// the highlight still shows.
void DrawEntryLabel(MenuRef menu, MenuItemIndex item, CGContextRef context, CGRect bounds,
                    Boolean highlighted, void*) {
    // An item without the label property, or with label 0, keeps its plain background. AppendEntry
    // sets the property just for labels that are drawn as capsules.
    UInt32 label = 0;
    if (gPrefs.DrawLabelsOnIcons ||
        GetMenuItemProperty(menu, item, kDockCreator, kLabelProperty, sizeof label, nullptr,
                            &label) != noErr ||
        label == 0)
        return;
    RGBColor colour{};
    GetLabelColour(SInt16(label), &colour, nullptr);
    // With bounds of 200 by 18 the capsule is 198 by 16, and 16 by 16 while the entry is
    // highlighted.
    CGRect capsule = CGRectInset(bounds, 1, 1);
    if (highlighted)
        capsule.size.width = capsule.size.height;
    // RGBColor channels run from 0 to 65535 and the gradient takes 0 to 1, so 65535 becomes 1.0.
    constexpr float kFull = 65535.0f;
    FillCapsuleGradient(context, capsule, colour.red / kFull, colour.green / kFull,
                        colour.blue / kFull, 1.0f);
}

} // namespace

// ---- Sorting ----

MenuRef NewFolderSortingMenu(const std::vector<OSType>& inUse) {
    // The caller owns the returned menu and releases it even after attaching it to an item.
    MenuRef menu = NewEmptyMenu(kFolderSortingMenuID);
    if (!menu)
        return nullptr;
    // True when the given orders differ from one another. With an empty list any_of finds nothing
    // and front() is not called.
    bool mixed =
        std::any_of(inUse.begin(), inUse.end(), [&](OSType s) { return s != inUse.front(); });
    for (size_t i = 0; i < std::size(kSortings); i++) {
        CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, kSortingTexts[i], kCFStringEncodingUTF8));
        MenuItemIndex item = 0;
        AppendMenuItemTextWithCFString(menu, text, kMenuItemAttrIgnoreMeta, 0, &item);
        // One shared order gets a check mark, differing ones get dashes: two slots sorted by name
        // and by kind put a dash at Name and at Kind.
        if (std::find(inUse.begin(), inUse.end(), kSortings[i]) != inUse.end())
            SetItemMark(menu, item, mixed ? UInt16('-') : UInt16(checkMark));
    }
    return menu;
}

// Menu items count from 1 and the table from 0, so item 3 gives the third order. Item 0 and items
// past the table give 0, which ActionOf takes as no choice.
OSType FolderSortingOfItem(MenuItemIndex item) {
    return item >= 1 && item <= std::size(kSortings) ? kSortings[item - 1] : 0;
}

// ---- TSubMenu ----

TSubMenu::TSubMenu(MenuID id, const FSRef* file)
    : mMenu(NewEmptyMenu(id)), mID(id), mHasFile(file != nullptr) {
    // The file is copied because callers pass references to local variables that are gone by the
    // time the menu opens.
    if (file)
        mFile = *file;
}

// The children go first, so that their destructors run while this menu still exists. ReleaseMenu
// gives up this object's own reference; a parent item may hold another.
TSubMenu::~TSubMenu() {
    mChildren.clear();
    if (mMenu)
        ReleaseMenu(mMenu);
}

// Searches this menu and then its children depth first, returning null for an unknown id. Submenus
// that have not been opened have no children of their own yet, so a menu the user could choose
// from has already been made.
TSubMenu* TSubMenu::FindSubMenu(MenuID id) {
    if (mID == id)
        return this;
    for (auto& child : mChildren)
        if (TSubMenu* found = child->FindSubMenu(id))
            return found;
    return nullptr;
}

// ---- TFileSubMenu ----

TFileSubMenu::TFileSubMenu(MenuID id, const FSRef* folder, SInt16 depth, OSType sorting,
                           Boolean reverseDates)
    : TSubMenu(id, folder), mDepth(depth), mSorting(sorting), mReverseDates(reverseDates) {
    // Draws the label capsules. It is installed here for the menu as a whole, while AppendEntry
    // marks the items that need custom drawing.
    if (mMenu)
        PXSetMenuItemDrawProc(mMenu, DrawEntryLabel, nullptr);
    // The root is filled at once because TFilePopupMenu places its commands relative to the
    // entries already there. Deeper folders wait until they open, so a large tree isn't read in
    // advance.
    if (depth == 1)
        Fill();
    else if (mMenu)
        PXSetMenuOpeningProc(mMenu, Opening, this);
}

// Stands in for a folder that could not be resolved: one disabled line, and marked as filled so
// that Fill leaves it alone.
TFileSubMenu::TFileSubMenu(MenuID id)
    : TSubMenu(id, nullptr), mDepth(0), mSorting(FourCC("SNam")), mReverseDates(false) {
    if (mMenu)
        AppendText(mMenu, 128, kNotFoundText, 0, kMenuItemAttrDisabled);
    mFilled = true;
}

void TFileSubMenu::Opening(MenuRef, void* self) {
    static_cast<TFileSubMenu*>(self)->Fill();
}

// Runs once per menu: later openings show the same entries again, even if the folder has changed
// meanwhile.
void TFileSubMenu::Fill() {
    if (mFilled || !mMenu)
        return;
    // Set before reading, so a folder that turns out empty or unreadable isn't read again at the
    // next opening.
    mFilled = true;
    const FSRef* folder = GetFile();
    std::vector<FolderMenuEntry> entries = ReadEntries(folder, mSorting);
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return EntryGoesFirst(a, b, mSorting, mReverseDates);
    });
    for (const FolderMenuEntry& entry : entries) {
        MenuItemIndex item = 0;
        // A nonzero status means the item was not added; item would then hold no valid index for
        // AppendEntry.
        if (AppendMenuItemTextWithCFString(mMenu, entry.name, kMenuItemAttrIgnoreMeta, 0, &item))
            continue;
        AppendEntry(entry, item);
    }
    // Tests what is left after filtering, so a folder with nothing but hidden files, or one that
    // can't be read, gets this line as well.
    if (entries.empty())
        AppendText(mMenu, 128, kEmptyFolderText, 0, kMenuItemAttrDisabled);
}

// Gives an item already in the menu its file, icon and label, then at most one submenu: a preview
// for a file, or a listing for whatever opens like a folder.
void TFileSubMenu::AppendEntry(const FolderMenuEntry& entry, MenuItemIndex item) {
    // ActionOf reads this property back to learn which file was chosen; an item without it counts
    // as no choice.
    SetMenuItemProperty(mMenu, item, kDockCreator, kFileProperty, sizeof(FSRef), &entry.file);
    const UInt32 label = MenuLabelOf(entry);
    // A tinted icon is made just when labels are drawn on icons. If that fails the entry falls
    // back to its plain icon.
    PXIconRefHolder tinted(label && gPrefs.DrawLabelsOnIcons && entry.icon
                               ? NewLabelledIcon(entry.icon.get(), label)
                               : nullptr);
    if (tinted || entry.icon)
        SetMenuItemIconRef(mMenu, item, tinted ? tinted.get() : entry.icon.get());
    // The other label style: DrawEntryLabel reads the label from the property, and the item needs
    // the custom draw attribute for the drawing proc to be called.
    if (label && !gPrefs.DrawLabelsOnIcons) {
        SetMenuItemProperty(mMenu, item, kDockCreator, kLabelProperty, sizeof label, &label);
        ChangeMenuItemAttributes(mMenu, item, kMenuItemAttrCustomDraw, 0);
    }
    // Begins as the entry's own file. For an alias to a folder FolderOfAlias puts the target here,
    // so the submenu lists the target while the item still carries the alias.
    FSRef folder = entry.file;
    const bool opens = entry.folder || FolderOfAlias(entry, &folder) ||
                       (entry.search && gPrefs.FollowSmartFoldersInFolderMenus);
    TSubMenu* preview = nullptr;
    // Files on other than local disks get no preview, since finding out whether one exists means
    // looking at the file itself.
    if (!opens && gPrefs.ShowPreviewInContextualMenus && IsVolumeLocalDisk(entry.info.volume) &&
        gNextSubMenuID <= kLastEntrySubMenuID)
        preview = NewPreviewSubMenu(gNextSubMenuID, &entry.file, true);
    if (preview) {
        // The id is used up after the preview exists; a file without one leaves the counter where
        // it was for the next entry.
        gNextSubMenuID++;
        AddChild(preview);
        SetMenuItemHierarchicalMenu(mMenu, item, preview->GetMenu());
        // Without this attribute an item with a submenu could not be chosen itself, and the file
        // could no longer be opened by picking its name.
        ChangeMenuItemAttributes(mMenu, item, kMenuItemAttrSubmenuParentChoosable, 0);
        return;
    }
    if (opens && gPrefs.ShowSubfoldersInFolderMenus && gNextSubMenuID <= kLastEntrySubMenuID) {
        // The child inherits the order but not the reversal of dates, which is meant for the root
        // menu. A depth above 1 makes it wait for its opening before it reads the folder.
        auto* sub =
            new TFileSubMenu(gNextSubMenuID++, &folder, SInt16(mDepth + 1), mSorting, false);
        AddChild(sub);
        SetMenuItemHierarchicalMenu(mMenu, item, sub->GetMenu());
        ChangeMenuItemAttributes(mMenu, item, kMenuItemAttrSubmenuParentChoosable, 0);
    }
}

// ---- TPreviewSubMenu ----

TSubMenu* NewPreviewSubMenu(MenuID id, const FSRef* file, Boolean hasCommands) {
    // Pictures, PDFs, icon files and texts are tried before movies, so a file both tests accept
    // gets the still preview. With neither, null tells AppendEntry to leave the item without a
    // submenu.
    if (TPreviewSubMenu::HasPreview(file))
        return new TPreviewSubMenu(id, file, hasCommands);
    if (TMovieSubMenu::HasMovie(file))
        return new TMovieSubMenu(id, file, hasCommands);
    return nullptr;
}

namespace {

// A new string of the UTF-8 text, for the caller to release.
CFStringRef CFTemp(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Gives an empty string when no path can be made, including one that does not fit into the 4096
// bytes.
std::string PathOf(const FSRef* file) {
    UInt8 path[4096];
    return FSRefMakePath(file, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

// The picture's pixels as an image, the picture disposed; null for none.
CGImageRef TakePictureImage(PicHandle picture) {
    // Null is accepted, so the result of a failed picture creation can be passed straight in. The
    // caller owns the image.
    if (!picture)
        return nullptr;
    CGImageRef image = PXImageCreateFromPICTData(*picture, size_t(GetHandleSize(picture)));
    KillPicture(picture);
    return image;
}

// The file's picture at its own size: the image, the PDF's first page or the
// icon family.
CGImageRef CreateFileImage(const std::string& path, bool pdf, bool iconFile) {
    // Ordinary images are read by path. PDFs and icon families are decoded from memory, after a
    // read limited to kPXMaxImageBytes.
    if (!pdf && !iconFile)
        return PXImageCreateFromFile(path.c_str(), nullptr);
    std::vector<UInt8> bytes;
    if (!PXReadRegularFile(path.c_str(), kPXMaxImageBytes, &bytes))
        return nullptr;
    return pdf ? PXImageCreateFromPDFData(bytes.data(), bytes.size())
               : PXImageCreateFromIconFamilyData(bytes.data(), bytes.size());
}

// An information line under a preview: disabled, shown as written.
void AppendInfoLine(MenuRef menu, CFStringRef text) {
    if (text)
        AppendMenuItemTextWithCFString(menu, text, kMenuItemAttrDisabled | kMenuItemAttrIgnoreMeta,
                                       0, nullptr);
}

// "640 × 480" as the main string list writes pixel sizes; null when it
// cannot be made.
CFStringRef CopyDimensionsText(SInt32 width, SInt32 height) {
    CFRef<CFStringRef> across(NumToCommaSeparatedCFString(width));
    CFRef<CFStringRef> down(NumToCommaSeparatedCFString(height));
    CFRef<CFStringRef> form(CopyIndStringAsCFString(kPXMainStringList, kDimensionsText));
    return form ? CreateStringWithTwoParams(across, down, form) : nullptr;
}

// A separator, then what can be done with the previewed file, each item
// carrying the file.
// The file's kind as the desktop names it, as the first line.
void AppendKindLine(MenuRef menu, const FSRef* file) {
    CFStringRef kindText = nullptr;
    if (LSCopyKindStringForRef(file, &kindText) == noErr) {
        // Takes ownership of the kind string, which is then released on leaving the block.
        CFRef<CFStringRef> held(kindText);
        AppendInfoLine(menu, kindText);
    }
}

} // namespace

TPreviewSubMenu::TPreviewSubMenu(MenuID id, const FSRef* file, Boolean hasCommands)
    : TSubMenu(id, file), mHasCommands(hasCommands) {
    // The file is read and decoded when the submenu opens, so listing a folder full of pictures
    // stays quick.
    if (mMenu)
        PXSetMenuOpeningProc(mMenu, Opening, this);
}

// Refuses directories, files with an empty data fork, HTML, and files whose forks together exceed
// 0x7FFFFFF bytes, one byte short of 128 MB. The rest is sorted out by extension first; just what
// remains is put to the image test, which needs the file's path.
TPreviewSubMenu::Kind TPreviewSubMenu::KindOf(const FSRef* file) {
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    if (FSGetCatalogInfo(file, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes,
                         &info, &name, nullptr, nullptr) != noErr ||
        IsDirectory(info) || info.dataLogicalSize == 0 ||
        info.dataLogicalSize + info.rsrcLogicalSize > kMostPreviewBytes ||
        NameHasHTMLExtension(&name))
        return kNoPreview;
    if (NameHasPDFExtension(&name))
        return kPDF;
    if (NameHasIcnsExtension(&name))
        return kIconFile;
    if (NameHasPlainTextExtension(&name))
        return kText;
    return PXFileIsImage(PathOf(file).c_str()) ? kImage : kNoPreview;
}

bool TPreviewSubMenu::HasPreview(const FSRef* file) {
    return KindOf(file) != kNoPreview;
}

void TPreviewSubMenu::Opening(MenuRef, void* self) {
    static_cast<TPreviewSubMenu*>(self)->Fill();
}

// Null adds no line, so callers can pass on the result of a conversion without testing it.
void TPreviewSubMenu::AddLine(CFStringRef text) {
    AppendInfoLine(mMenu, text);
}

void TPreviewSubMenu::Fill() {
    const FSRef* file = GetFile();
    // The preview is built at the first opening and kept. A missing menu or file leaves nothing to
    // build.
    if (mFilled || !mMenu || !file)
        return;
    mFilled = true;
    const std::string path = PathOf(file);
    const Kind kind = KindOf(file);
    // Zeroed beforehand, so a failed call leaves sizes of 0 rather than random values.
    FSCatalogInfo info{};
    FSGetCatalogInfo(file, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoContentMod, &info,
                     nullptr, nullptr, nullptr);
    // The picture is decoded even if a thumbnail will be shown, because the size line further down
    // needs the original's pixel dimensions.
    CGRef<CGImageRef> image(kind == kText ? nullptr
                                          : CreateFileImage(path, kind == kPDF, kind == kIconFile));
    // Keeps the side at 1 or more, so a preference of 0 or below does not ask for an empty
    // thumbnail.
    const CGFloat side = std::max<SInt16>(gPrefs.PreviewSize, 1);
    // The desktop's thumbnail when it keeps one, else the file's own picture
    // or text.
    CGRef<CGImageRef> shown(kind == kText ? nullptr
                                          : PXThumbnailCreateForFile(path.c_str(), side, side));
    // Texts have no thumbnail attempt and land here directly; other kinds do so when the thumbnail
    // is missing.
    if (!shown)
        shown.reset(kind == kText ? TakePictureImage(CreateTextFilePreviewPicture(file))
                                  : CreatePreviewImageFromCGImage(image));
    // A picture may be transparent: a checkerboard shows where.
    shown.reset(CreateFramedPreviewImage(shown, kind != kText));
    MenuItemIndex item = 0;
    // The picture needs an item to sit on, so one is added with a single space as its title. It is
    // disabled because it is there to be looked at, not chosen.
    if (shown &&
        AppendMenuItemTextWithCFString(mMenu, CFSTR(" "), kMenuItemAttrDisabled, 0, &item) == noErr)
        PXSetMenuItemImage(mMenu, item, shown);
    else
        AppendText(mMenu, kMenuStrings, kNoPreviewText, 0, kMenuItemAttrDisabled);
    AppendKindLine(mMenu, file);
    // Icon files and texts have no pixel size of their own to tell.
    AddSizeLine(info, kind == kImage || kind == kPDF ? image.get() : nullptr);
    PXImageMetadata metadata;
    // Metadata is read for plain images alone; for other kinds described stays false and metadata
    // keeps its defaults.
    const bool described = kind == kImage && PXReadImageMetadata(path.c_str(), &metadata);
    UTCDateTime taken{};
    CFRef<CFStringRef> original(CFTemp(metadata.dateTimeOriginal));
    CFRef<CFStringRef> digitized(CFTemp(metadata.dateTimeDigitized));
    // The date of taking wins over the date of digitizing, and the second is parsed just if the
    // first fails. When neither can be parsed, the line shows the file's modification date.
    const bool dated =
        described && (ParseExifDateTime(original, &taken) || ParseExifDateTime(digitized, &taken));
    CFRef<CFStringRef> date(CopyDateTimeAsCFString(dated ? &taken : &info.contentModDate));
    AddLine(date);
    if (described)
        AddImageInfo(metadata);
    if (mHasCommands)
        AddCommands();
}

// The size counts both forks. Without an image the line is the size alone; with one it reads like
// "12 KB, 640 × 480".
void TPreviewSubMenu::AddSizeLine(const FSCatalogInfo& info, CGImageRef image) {
    CFRef<CFStringRef> size(CopyByteSizeAsCFString(info.dataLogicalSize + info.rsrcLogicalSize));
    if (!image) {
        AddLine(size);
        return;
    }
    CFRef<CFStringRef> dimensions(
        CopyDimensionsText(SInt32(CGImageGetWidth(image)), SInt32(CGImageGetHeight(image))));
    if (size && dimensions) {
        CFRef<CFStringRef> line(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@, %@"),
                                                         size.get(), dimensions.get()));
        AddLine(line);
    }
}

// Lists the metadata in three groups: camera settings, colour, and authorship. Negative numbers
// and empty strings stand for values the file does not give, and become null so that their lines
// are left out.
void TPreviewSubMenu::AddImageInfo(const PXImageMetadata& m) {
    auto number = [](double v) { return v >= 0 ? CopyDoubleAsCFString(v) : nullptr; };
    auto text = [](const std::string& v) { return v.empty() ? nullptr : CFTemp(v); };
    // Times under a second are written as fractions and longer ones as decimals: 0.5 goes to the
    // fraction form, 2.5 to the decimal one.
    auto exposure = [](double v) {
        return v < 0 ? nullptr : v < 1 ? CopyDoubleAsFractionCFString(v) : CopyDoubleAsCFString(v);
    };
    // The strings in this table are created while it is built and are owned by nobody yet; the
    // loop below has to pass over each pair to release them.
    const std::vector<std::vector<std::pair<CFStringRef, CFStringRef>>> groups = {
        {{CFSTR("kImageCameraName"), text(m.cameraModel)},
         {CFSTR("kImageLensName"), text(m.lensModel)},
         {CFSTR("kImageAperture"), number(m.aperture)},
         {CFSTR("kImageFocalLength"), number(m.focalLength)},
         {CFSTR("kImageExposureTime"), exposure(m.exposureTime)},
         {CFSTR("kImageISOSpeed"), m.isoSpeed >= 0 ? NumToCFString(SInt32(m.isoSpeed)) : nullptr}},
        {{CFSTR("kImageModelName"), text(m.colorModel)},
         {CFSTR("kImageDepth"), m.depth >= 0 ? number(double(m.depth)) : nullptr},
         {CFSTR("kImageProfileName"), text(m.profileName)}},
        {{CFSTR("kImageArtistName"), text(m.artist)},
         {CFSTR("kImageCopyright"), text(m.copyright)}}};
    for (const auto& group : groups) {
        bool first = true;
        for (const auto& [key, made] : group) {
            // Takes over the string before the null test, so that it is released however this pass
            // of the loop ends.
            CFRef<CFStringRef> value(made);
            if (!value)
                continue;
            // The separator waits for the group's first value, so a group with no values leaves no
            // stray line behind.
            if (first)
                AppendMenuItemTextWithCFString(mMenu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
            first = false;
            // The key is looked up in the bundle for a translated pattern into which the value is
            // put. Passing the key as the default as well makes it the fallback when there is no
            // translation.
            CFRef<CFStringRef> form(
                CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr));
            CFRef<CFStringRef> line(form ? CreateStringWithParam(value, form) : nullptr);
            AddLine(line);
        }
    }
}

void TPreviewSubMenu::AddCommands() {
    AppendFileCommands();
}

// ---- TMovieSubMenu ----

namespace {

// Six pictures a second while a movie plays in the menu.
constexpr double kMovieStepSeconds = 1.0 / 6;
constexpr SInt16 kSoundOnlyWidth = 58, kSoundOnlyHeight = 36, kSoundIconSide = 32;
constexpr CGFloat kDimmed = 0.5;

// The program's sound icon, dimmed, centred in the sound-only preview's
// area; null when the bundle's icon cannot be read.
CGImageRef CreateSoundOnlyPreview() {
    // Each failure on the way gives null, and the caller then shows the "no preview" text. The
    // returned image belongs to the caller.
    CFRef<CFURLRef> url(
        CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("Sound"), CFSTR("icns"), nullptr));
    UInt8 path[4096];
    std::vector<UInt8> bytes;
    if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path) ||
        !PXReadRegularFile(reinterpret_cast<char*>(path), kPXMaxImageBytes, &bytes))
        return nullptr;
    CGRef<CGImageRef> icon(PXImageCreateFromIconFamilyData(bytes.data(), bytes.size()));
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, kSoundOnlyWidth, kSoundOnlyHeight, 8, 0,
                                                nullptr, kCGImageAlphaPremultipliedFirst));
    if (!icon || !c)
        return nullptr;
    // Set before drawing, as the alpha applies to what is drawn afterwards.
    CGContextSetAlpha(c, kDimmed);
    // Centred by halving the space left over: (58 - 32) / 2 = 13 from the side and (36 - 32) / 2 =
    // 2 from the bottom.
    CGContextDrawImage(c,
                       CGRectMake((kSoundOnlyWidth - kSoundIconSide) / 2,
                                  (kSoundOnlyHeight - kSoundIconSide) / 2, kSoundIconSide,
                                  kSoundIconSide),
                       icon);
    return CGBitmapContextCreateImage(c);
}

// "12 KB, 1:05" for a sound; with ", 640 × 480" for a movie.
CFStringRef CopyMovieLine(UInt64 bytes, Movie movie, const Rect& box) {
    // The finished string is returned to the caller, who releases it; the parts are released here.
    CFMutableStringRef line = CFStringCreateMutable(nullptr, 0);
    CFRef<CFStringRef> size(CopyByteSizeAsCFString(bytes));
    // Fractions of a second are cut off, so 65.9 seconds counts as 65.
    CFRef<CFStringRef> duration(CopyDurationAsCFString(UInt64(GetMovieDurationInSeconds(movie))));
    CFRef<CFStringRef> dimensions(
        box.right > box.left ? CopyDimensionsText(box.right - box.left, box.bottom - box.top)
                             : nullptr);
    for (CFStringRef part : {size.get(), duration.get(), dimensions.get()}) {
        if (!part)
            continue;
        // The comma goes in just when something is there already, so a missing part leaves no
        // doubled or leading comma.
        if (CFStringGetLength(line) > 0)
            CFStringAppend(line, CFSTR(", "));
        CFStringAppend(line, part);
    }
    return line;
}

} // namespace

TMovieSubMenu::TMovieSubMenu(MenuID id, const FSRef* file, Boolean hasCommands)
    : TSubMenu(id, file), mHasCommands(hasCommands) {
    if (mMenu) {
        // Opening builds the items and loads the movie; Showing then starts and stops it. Showing
        // does nothing while no movie is loaded.
        PXSetMenuOpeningProc(mMenu, Opening, this);
        PXSetMenuShowingProc(mMenu, Showing, this);
    }
}

TMovieSubMenu::~TMovieSubMenu() {
    // The timer is stopped first, because a late tick would draw a frame from the movie disposed
    // of below.
    Stop();
    if (mMenu) {
        // The menu may outlive this object while a pop-up still holds it.
        PXSetMenuOpeningProc(mMenu, nullptr, nullptr);
        PXSetMenuShowingProc(mMenu, nullptr, nullptr);
    }
    // Still set if the menu goes away while the movie is playing, hence the stop before the
    // disposal.
    if (mMovie) {
        StopMovie(mMovie);
        DisposeMovie(mMovie);
    }
}

bool TMovieSubMenu::HasMovie(const FSRef* file) {
    // The file type is tested last, after directories and files with an empty data fork have been
    // ruled out by the cheaper catalogue call.
    FSCatalogInfo info{};
    return FSGetCatalogInfo(file, kFSCatInfoNodeFlags | kFSCatInfoDataSizes, &info, nullptr,
                            nullptr, nullptr) == noErr &&
           !IsDirectory(info) && info.dataLogicalSize > 0 && PXFileIsMovie(PathOf(file).c_str());
}

void TMovieSubMenu::Opening(MenuRef, void* self) {
    static_cast<TMovieSubMenu*>(self)->Fill();
}

// Each showing plays the movie from its start; hiding stops it.
void TMovieSubMenu::Showing(MenuRef, Boolean shown, void* context) {
    auto* self = static_cast<TMovieSubMenu*>(context);
    if (!self->mMovie)
        return;
    // The movie is started before the timer, so the first tick already finds it running.
    if (shown) {
        if (self->mStarted) // prerolled at its start until it first plays
            GoToBeginningOfMovie(self->mMovie);
        self->mStarted = true;
        StartMovie(self->mMovie);
        self->mPlaying = true;
        // A sound has no frames to show, so it plays without the timer; the same goes for a movie
        // whose preview item could not be added.
        if (self->mPreviewItem && self->mBox.right > self->mBox.left)
            self->Start(kMovieStepSeconds);
    } else {
        // No tick should ask for a frame once the movie has stopped, so the timer ends first.
        self->Stop();
        StopMovie(self->mMovie);
        self->mPlaying = false;
    }
}

void TMovieSubMenu::TimerFired() {
    ShowFrame();
}

// Replaces the picture on the preview item with the movie's current frame, scaled and framed like
// the first one. If no framed picture can be made, the previous one stays.
void TMovieSubMenu::ShowFrame() {
    CGRef<CGImageRef> frame(PXCopyMovieFrame(mMovie));
    CGRef<CGImageRef> fitted(frame ? CreatePreviewImageFromCGImage(frame) : nullptr);
    CGRef<CGImageRef> framed(CreateFramedPreviewImage(fitted, false));
    if (framed)
        PXSetMenuItemImage(mMenu, mPreviewItem, framed);
}

void TMovieSubMenu::AddLine(CFStringRef text) {
    AppendInfoLine(mMenu, text);
}

// Needs mMovie and mBox to be set, and records mPreviewItem for ShowFrame. A movie whose box has
// no width or no height counts as sound and shows the sound icon.
void TMovieSubMenu::AddPreviewItem() {
    const bool soundOnly = mBox.right <= mBox.left || mBox.bottom <= mBox.top;
    CGRef<CGImageRef> still(soundOnly ? CreateSoundOnlyPreview() : nullptr);
    if (!soundOnly) {
        CGRef<CGImageRef> frame(PXCopyMovieFrame(mMovie));
        CGRef<CGImageRef> fitted(CreatePreviewImageFromCGImage(frame));
        still.reset(CreateFramedPreviewImage(fitted, false));
    }
    // mPreviewItem receives the index of the new item, which is where ShowFrame puts later frames.
    if (still && AppendMenuItemTextWithCFString(mMenu, CFSTR(" "), kMenuItemAttrDisabled, 0,
                                                &mPreviewItem) == noErr)
        PXSetMenuItemImage(mMenu, mPreviewItem, still);
    else
        AppendText(mMenu, kMenuStrings, kNoPreviewText, 0, kMenuItemAttrDisabled);
}

// Loads the movie at the first opening and keeps it for later showings. The kind, the date and the
// commands appear even if it cannot be loaded.
void TMovieSubMenu::Fill() {
    const FSRef* file = GetFile();
    if (mFilled || !mMenu || !file)
        return;
    mFilled = true;
    FSCatalogInfo info{};
    FSGetCatalogInfo(file, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoContentMod, &info,
                     nullptr, nullptr, nullptr);
    mMovie = PXNewMovieFromFilePath(PathOf(file).c_str());
    // Prerolling from time 0 at the movie's own rate lets it start without delay. A movie that
    // fails here is disposed of and cleared, so that Showing and the destructor treat it as
    // absent.
    if (mMovie && PrerollMovie(mMovie, 0, GetMoviePreferredRate(mMovie)) != noErr) {
        DisposeMovie(mMovie);
        mMovie = nullptr;
    }
    if (mMovie) {
        // Must come before AddPreviewItem, which decides from the box between picture and sound.
        GetMovieBox(mMovie, &mBox);
        AddPreviewItem();
    } else {
        AppendText(mMenu, kMenuStrings, kNoPreviewText, 0, kMenuItemAttrDisabled);
    }
    AppendKindLine(mMenu, file);
    if (mMovie) {
        CFRef<CFStringRef> line(
            CopyMovieLine(info.dataLogicalSize + info.rsrcLogicalSize, mMovie, mBox));
        AddLine(line);
    }
    CFRef<CFStringRef> date(CopyDateTimeAsCFString(&info.contentModDate));
    AddLine(date);
    if (mHasCommands)
        AppendFileCommands();
}

// Shared by the picture and movie previews. Each command item carries the file itself, so ActionOf
// handles it like a folder entry and tells the commands apart by their ids.
void TSubMenu::AppendFileCommands() {
    AppendMenuItemTextWithCFString(mMenu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    const std::pair<SInt16, MenuCommand> commands[] = {{kOpenText, kOpenFileCommand},
                                                       {kInfoText, kFileInfoCommand},
                                                       {kShowText, kRevealFileCommand},
                                                       {kMoveToTrashText, kTrashFileCommand}};
    for (const auto& [text, command] : commands) {
        AppendText(mMenu, kMenuStrings, text, command);
        // AppendText returns no index, so the item just added is addressed as the last one in the
        // menu.
        SetMenuItemProperty(mMenu, CountMenuItems(mMenu), kDockCreator, kFileProperty,
                            sizeof(FSRef), GetFile());
        // Puts Open With right below Open. It has to follow the property call above, because it
        // adds an item and so moves the end of the menu.
        if (command == kOpenFileCommand)
            AddOpenWith();
    }
}

// The applications that open the file, in a submenu of their own (while
// submenu ids last).
void TSubMenu::AddOpenWith() {
    if (gNextSubMenuID > kLastEntrySubMenuID)
        return;
    // The id is used up even if the submenu is not opened. Its list of applications is put
    // together when it opens.
    auto* openWith = new TOpenWithSubMenu(gNextSubMenuID++, GetFile());
    AddChild(openWith);
    // Carries neither a command nor a file, as it just leads to the submenu.
    AppendText(mMenu, kMenuStrings, kOpenWithText, 0);
    SetMenuItemHierarchicalMenu(mMenu, CountMenuItems(mMenu), openWith->GetMenu());
}

// ---- TOpenWithSubMenu ----

TOpenWithSubMenu::TOpenWithSubMenu(MenuID id, const FSRef* file) : TSubMenu(id, file) {
    if (mMenu)
        PXSetMenuOpeningProc(mMenu, Opening, this);
}

void TOpenWithSubMenu::Opening(MenuRef, void* self) {
    static_cast<TOpenWithSubMenu*>(self)->Fill();
}

// Looks up the applications once, at the first opening, so that files whose submenu stays closed
// don't cost that search.
void TOpenWithSubMenu::Fill() {
    const FSRef* file = GetFile();
    if (mFilled || !mMenu || !file)
        return;
    mFilled = true;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, file));
    AppendOpenWithItems(mMenu, OpenWithChoicesForURL(url, nullptr));
}

// Opens the file with the application stored on the chosen item, then does what the dock is set to
// do after opening an item. Cancelling the application dialog is not an error and gives noErr.
OSStatus TOpenWithSubMenu::Choose(DockHandle dock, MenuItemIndex item) {
    const FSRef* file = GetFile();
    FSRef application;
    if (!file)
        return noErr;
    // An item with no application stored is the one for choosing another, so the user is asked.
    // The program comes to the front first, so that the dialog can be seen.
    if (GetMenuItemProperty(mMenu, item, kDockCreator, kFileProperty, sizeof application, nullptr,
                            &application) != noErr) {
        ComeToFrontForAlert();
        if (!ChooseApplication(&application))
            return noErr;
    }
    const OSStatus err = OpenFileWithApplication(file, &application);
    if (err != noErr)
        return ReportOpenFailure(file, &application, err);
    return ApplyItemOpenAction(dock);
}

// Lists the given applications, a separator if there were any, and last the item for another
// application.
void AppendOpenWithItems(MenuRef menu, const std::vector<PXOpenWithChoice>& choices) {
    CFRef<CFStringRef> suffix(CopyIndStringAsCFString(kMenuStrings, kDefaultApplicationText));
    for (const PXOpenWithChoice& choice : choices) {
        // The default application's name gets a suffix; if that string can't be loaded the plain
        // name is used.
        CFRef<CFStringRef> shown(choice.isDefault && suffix
                                     ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"),
                                                                choice.name.get(), suffix.get())
                                     : CFStringCreateCopy(nullptr, choice.name));
        MenuItemIndex item = 0;
        if (shown && AppendMenuItemTextWithCFString(menu, shown, kMenuItemAttrIgnoreMeta, 0,
                                                    &item) == noErr) {
            // TOpenWithSubMenu::Choose reads the application from this property, so it must have
            // the same creator and tag there.
            SetMenuItemProperty(menu, item, kDockCreator, kFileProperty, sizeof choice.application,
                                &choice.application);
            SetMenuItemFileIcon(menu, item, &choice.application);
        }
    }
    if (!choices.empty())
        AppendMenuItemTextWithCFString(menu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    // Gets no application property on purpose: its absence is what makes Choose ask for one.
    CFRef<CFStringRef> other(CopyIndStringAsCFString(kMenuStrings, kOtherApplicationText));
    if (other)
        AppendMenuItemTextWithCFString(menu, other, kMenuItemAttrIgnoreMeta, 0, nullptr);
}

// Does nothing when icons in menus are turned off or no icon is found; the item then shows its
// text alone.
void SetMenuItemFileIcon(MenuRef menu, MenuItemIndex item, const FSRef* file) {
    IconRef icon = nullptr;
    if (!gPrefs.DrawIconsInMenus || GetIconRefFromFileInfo(file, &icon) != noErr)
        return;
    // Releases this function's reference to the icon on return.
    PXIconRefHolder held(icon);
    SetMenuItemIconRef(menu, item, icon);
}

// ---- TFilePopupMenu ----

TFilePopupMenu::TFilePopupMenu(DockHandle dock, SlotPosition position, SInt16 layer,
                               Boolean upperHalf, OSType sorting)
    : mSorting(sorting) {
    // Starts the ids afresh for this pop-up. A second one made while the first is still in use
    // would hand out the same ids again, and FindSubMenu tells menus apart by id alone.
    gNextSubMenuID = kFirstEntrySubMenuID;
    // This preference puts the commands at the end wherever the slot lies.
    if (gPrefs.MakeTamselHappy)
        upperHalf = false;
    mCommandsAtEnd = !upperHalf;
    FSRef folder;
    // The root is created either way: the folder's listing, or the single "not found" line. The
    // commands at the end also mean reversed dates, so the newest entries lie next to the
    // commands.
    if (ResolveSlotQuietly(dock, position, layer, &folder) == noErr)
        mRoot =
            std::make_unique<TFileSubMenu>(kFolderPopupMenuID, &folder, 1, sorting, mCommandsAtEnd);
    else
        mRoot = std::make_unique<TFileSubMenu>(kFolderPopupMenuID);
    // AddCommands uses the slot's record without testing it, so the test is made here.
    if (gPrefs.IncludeCommandsInFolderMenus && GetSlotRecord(dock, position, layer))
        AddCommands(dock, position, layer);
}

TFilePopupMenu::~TFilePopupMenu() {
    // Releases this object's reference to the sorting menu; there is none if AddCommands stopped
    // before making it.
    if (mSortMenu)
        ReleaseMenu(mSortMenu);
}

namespace {

// Inserts items one after another from a point of a menu.
struct Inserter {
    MenuRef menu;
    // The item to insert behind, 0 for the top of the menu. It moves on after a successful
    // insertion, so it then is the index of the item just added, and callers use it as such.
    MenuItemIndex after;

    void Text(SInt16 index, MenuCommand command) {
        CFRef<CFStringRef> text(CopyIndStringAsCFString(kMenuStrings, index));
        if (text && InsertMenuItemTextWithCFString(menu, text, after, kMenuItemAttrIgnoreMeta,
                                                   command) == noErr)
            after++;
    }
    void Separator() {
        if (InsertMenuItemTextWithCFString(menu, nullptr, after, kMenuItemAttrSeparator, 0) ==
            noErr)
            after++;
    }
};

} // namespace

// Adds the slot's commands to the root, or to a submenu of one item there. Commands that change
// the slot or its file come last, so that the early returns below can leave them out.
void TFilePopupMenu::AddCommands(DockHandle dock, SlotPosition position, SInt16 layer) {
    MenuRef root = mRoot->GetMenu();
    if (!root)
        return;
    // With 10 entries and the commands at the end, the separator becomes item 11 and commands
    // follow from 12. At the top, the separator becomes item 1 and stepping back to 0 makes the
    // commands push it down.
    Inserter at{root, MenuItemIndex(mCommandsAtEnd ? CountMenuItems(root) : 0)};
    at.Separator();
    if (!mCommandsAtEnd)
        at.after--; // the commands go before the separator, on the slot's side
    // Unless this preference is set, the commands go into their own submenu behind a single item,
    // and further insertions start at the top of that submenu.
    if (!gPrefs.MoreNoMore) {
        MenuRef own = NewEmptyMenu(kFolderCommandsMenuID);
        if (!own)
            return;
        at.Text(kMoreText, 0);
        SetMenuItemHierarchicalMenu(root, at.after, own);
        ReleaseMenu(own); // the item holds it
        at = Inserter{own, 0};
    }
    // Either the root or the separate submenu; ActionOf compares the chosen menu's id with this
    // one's. No reference is held here, because the root, or its item, keeps the menu alive.
    mCommands = at.menu;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot->diskItem) {
        at.Text(kEjectText, FourCC("Ejec"));
        at.Separator();
    }
    at.Text(kOpenText, 3);
    at.Text(kInfoText, FourCC("Info"));
    at.Text(kShowText, FourCC("Show"));
    // With the lock in force the list ends with the commands that open or show the item. A special
    // dock ends it at the same point.
    if (gPrefs.ClassroomLockInForce)
        return;
    if (IsSpecialDock(dock))
        return;
    at.Text(kMoveToTrashText, FourCC("Tras"));
    at.Separator();
    UInt8 label = 0;
    Boolean stationery = false;
    // The picker is left out if labels are turned off or the slot's label can't be read. The
    // separator after it depends on it too.
    if (gPrefs.DrawIconLabels &&
        GetSlotLabel(dock, position, layer, &label, &stationery) == noErr &&
        PXInsertLabelPickerMenuItem(at.menu, at.after, LabelPickerBitOfLabel(label)) == noErr) {
        // The label at opening time, kept so that ActionOf can tell a real change from picking the
        // same label again.
        mLabel = label;
        // The picker was inserted directly by its own function, so the inserter's position is
        // moved on by hand, which also gives the picker's index.
        mPickerItem = ++at.after;
        at.Separator();
    }
    // A list of one order, so the current sorting gets a check mark rather than a dash.
    mSortMenu = NewFolderSortingMenu({mSorting});
    at.Text(kSortText, 0);
    SetMenuItemHierarchicalMenu(at.menu, at.after, mSortMenu);
    at.Separator();
    at.Text(kItemOptionsText, FourCC("IOpt"));
}

// Shows the menu beside the slot, waits for the choice and returns the action for the caller to
// carry out. file and label are filled in when the choice involves them.
SInt32 TFilePopupMenu::PopUp(DockHandle dock, const Rect& slot, Boolean sideways, Boolean rightHalf,
                             Boolean lowerHalf, FSRef* file, UInt8* label) {
    if (!mRoot || !mRoot->GetMenu())
        return kFolderMenuNothing;
    SInt32 choice = 0;
    {
        // The inner block ends the hold as soon as the menu closes, before the choice is acted on.
        HoverLabelMenuHold hold;
        choice = PXPopUpMenuBeside(mRoot->GetMenu(), slot, sideways, rightHalf, lowerHalf);
    }
    return ActionOf(dock, choice, file, label);
}

// Tries the menus in turn: the sorting menu, the slot's commands, an Open With list, and last the
// entries and previews that carry a file.
SInt32 TFilePopupMenu::ActionOf(DockHandle dock, SInt32 choice, FSRef* file, UInt8* label) {
    if (choice == 0)
        return kFolderMenuNothing;
    // The menu id is in the upper 16 bits and the item in the lower: 0x04000003 means item 3 of
    // menu 1024.
    MenuID id = MenuID(choice >> 16);
    MenuItemIndex item = MenuItemIndex(choice & 0xFFFF);
    if (id == kFolderSortingMenuID) {
        OSType sorting = FolderSortingOfItem(item);
        // Counts on the action codes for sorting following each other in the order of kSortings:
        // item 3 gives kFolderMenuSortByName + 2.
        return sorting ? kFolderMenuSortByName + SInt32(item - 1) : kFolderMenuNothing;
    }
    MenuCommand command = 0;
    if (mCommands && id == GetMenuID(mCommands)) {
        // An mPickerItem of 0 means there is no picker, since items count from 1.
        if (mPickerItem && item == mPickerItem) {
            UInt32 value = 0;
            PXGetLabelPickerValue(mCommands, item, &value);
            if (label)
                *label = LabelOfLabelPickerValue(value);
            // Choosing the label the slot already has is reported as nothing, which spares the
            // caller a needless change.
            return value == LabelPickerBitOfLabel(mLabel) ? kFolderMenuNothing : kFolderMenuLabel;
        }
        // If the commands sit in the root itself, the folder's entries share its id. They were
        // added with command 0, so they fall through to the file handling below.
        GetMenuItemCommandID(mCommands, item, &command);
    }
    if (command) {
        switch (command) {
        case 3:
            return kFolderMenuOpenSlot;
        case FourCC("Show"):
            return kFolderMenuShowSlot;
        case FourCC("IOpt"):
            return kFolderMenuSlotOptions;
        case FourCC("Ejec"):
            return kFolderMenuEjectSlot;
        case FourCC("Info"):
            return kFolderMenuSlotInfo;
        case FourCC("Tras"):
            return kFolderMenuTrashSlot;
        case FourCC("RFmD"):
            return kFolderMenuRemoveFromDock;
        case FourCC("KInD"):
            return kFolderMenuKeepInDock;
        case FourCC("EFmD"):
            return kFolderMenuExcludeFromDock;
        default:
            return kFolderMenuNothing;
        }
    }
    TSubMenu* sub = mRoot->FindSubMenu(id);
    // Handled on the spot, because the action codes have no way to pass the chosen application to
    // the caller. An error is reported here and the caller gets nothing more to do.
    if (auto* openWith = dynamic_cast<TOpenWithSubMenu*>(sub)) {
        ReportError(openWith->Choose(dock, item), "FilePopupMenu", __LINE__);
        return kFolderMenuNothing; // done here
    }
    FSRef chosen;
    // Items with no file, such as the "not found" line, end here as no choice.
    if (!sub || GetMenuItemProperty(sub->GetMenu(), item, kDockCreator, kFileProperty,
                                    sizeof chosen, nullptr, &chosen) != noErr)
        return kFolderMenuNothing;
    if (file)
        *file = chosen;
    // Remains 0 for an ordinary entry, which then goes on to the modifier keys.
    MenuCommand fileCommand = 0;
    GetMenuItemCommandID(sub->GetMenu(), item, &fileCommand);
    switch (fileCommand) {
    case kOpenFileCommand:
        return kFolderMenuOpenPreviewed;
    case kFileInfoCommand:
        return kFolderMenuFileInfo;
    case kRevealFileCommand:
        return kFolderMenuRevealFile;
    case kTrashFileCommand:
        return kFolderMenuTrashFile;
    default:
        break;
    }
    // Just Command, Option and Shift are looked at, so Caps Lock has no effect. Option or Command
    // must be the lone one held: both together, like Shift, open the file as usual.
    switch (GetCurrentKeyModifiers() & (cmdKey | optionKey | shiftKey)) {
    case optionKey:
        return kFolderMenuFileInfo;
    case cmdKey:
        return kFolderMenuRevealFile;
    default:
        return kFolderMenuOpenFile;
    }
}
