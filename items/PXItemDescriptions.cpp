/*
 * Builds the dictionaries that describe a dock item, made from a file, an alias, a URL, dragged or
 * copied data, a process or a window. The clipboard, a drag and a clipping file are first turned
 * into flavour lists, from which CopyItemDescriptionFromFlavors makes a file, URL or clipping
 * description. CopyItemDescriptionForFile does the work for items found on disk, and may itself go
 * back to the flavour route for a clipping file. Callers own the dictionary they get, and null
 * means that none could be made. The last functions reduce a description or a slot to its URL and
 * alias.
 */
#include "items/PXItemDescriptions.h"

#include "autodocks/PXProcessLookups.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXURLs.h"
#include "items/PXClippingFiles.h"
#include "items/PXFlavorLists.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySetters.h"
#include "settings/PXStowlineItems.h"

#include <cstring>
#include <strings.h>

namespace {

// Texts of string list 128.
constexpr SInt16 kURLKindText = 17;
constexpr SInt16 kClippingKindText = 19;
constexpr SInt16 kURLWithoutHostName = 90;
constexpr SInt16 kUnnamedClipping = 307;

// Every icon element an icon family can hold.
constexpr UInt32 kAllIconElements = 0xFFFFFFFF;

// The flavours that carry a file or a URL.

CFMutableDictionaryRef NewDescription() {
    // The CFType callbacks make the dictionary retain what is set in it, so a caller can release
    // its own reference to a value after CFDictionarySetValue.
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

void SetStringFromList(CFMutableDictionaryRef d, OSType code, SInt16 index) {
    CFRef<CFStringRef> text(CopyIndStringAsCFString(kMainStrings, index));
    SetPropertyString(d, code, text);
}

// The icon's family under "Icon" (nothing when it has no family data).
void StoreIconFamily(CFMutableDictionaryRef d, IconRef icon) {
    Handle family = nullptr;
    if (IconRefToIconFamily(icon, kAllIconElements, &family) == noErr && family)
        SetPropertyHandleData(d, FourCC("Icon"), family);
    // The family handle belongs to this function once it is made, so it is disposed of whether or
    // not it was stored.
    if (family)
        DisposeHandle(family);
}

// What one look at the catalogue says about an item.
struct CatalogFacts {
    Boolean folder = false, bundleBit = false, package = false;
    FileInfo finder{};
    UInt32 parentDirID = 0;
    bool haveDates = false;
    UTCDateTime created{}, modified{};
};

// One catalogue read; folders are asked in addition whether they are
// packages and whether they are a volume's root.
OSStatus ReadCatalogFacts(const FSRef* item, CatalogFacts* facts) {
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(item,
                                    kFSCatInfoNodeFlags | kFSCatInfoFinderInfo |
                                        kFSCatInfoCreateDate | kFSCatInfoContentMod,
                                    &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    static_assert(sizeof facts->finder == sizeof info.finderInfo);
    // finderInfo holds a FileInfo for a file but a FolderInfo for a folder. Both keep finderFlags
    // at the same offset, so the flags can be read for either, but type and creator mean something
    // for files only: a folder has its window bounds in those bytes.
    std::memcpy(&facts->finder, info.finderInfo, sizeof facts->finder);
    facts->haveDates = true;
    facts->created = info.createDate;
    facts->modified = info.contentModDate;
    facts->folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // Files stop here with package and bundleBit false, so a single file whose bundle bit is set
    // is not taken for a bundle folder.
    if (!facts->folder)
        return noErr;
    LSItemInfoRecord li{};
    facts->package = LSCopyItemInfoForRef(item, kLSRequestBasicFlagsOnly, &li) == noErr &&
                     (li.flags & kLSItemInfoIsPackage);
    // A package has its own way to its codes, so the bundle bit counts only for folders that
    // Launch Services does not call packages. If that query fails, package is false and the bit
    // decides.
    facts->bundleBit = !facts->package && (facts->finder.finderFlags & kHasBundle);
    // ChooseTypeAndCreator compares this with fsRtParID, the parent ID that a volume's root
    // directory has, to tell a disk from a folder.
    facts->parentDirID = FSGetParentDirID(item);
    return noErr;
}

// A saved search is named so, in any case.
bool HasSavedSearchName(const FSRef* item) {
    static const char kSuffix[] = ".savedsearch";
    char path[4096];
    // A path that cannot be made or does not fit the buffer counts as no saved search, and the
    // file then keeps its own type.
    if (FSRefMakePath(item, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return false;
    const size_t length = std::strlen(path), suffix = sizeof kSuffix - 1;
    return length > suffix && strcasecmp(path + length - suffix, kSuffix) == 0;
}

// Type and creator, in the order package, folder with the bundle bit (the
// codes of the first alias target inside it, 0 when unreadable), folder or
// volume root, saved search, other file. iconSource becomes the alias target
// of a bundle-bit folder.
void ChooseTypeAndCreator(const FSRef* item, CatalogFacts* facts, OSType* type, OSType* creator,
                          FSRef* iconSource) {
    FSRef target;
    if (facts->bundleBit && ResolveFirstAliasInFolder(item, &target) == noErr) {
        // From here the icon comes from the alias target while alias, name, URL and dates still
        // describe the folder itself. When the alias cannot be resolved, the function goes on and
        // the item ends up as an ordinary folder or disk.
        FileInfo info{};
        *type = *creator = 0;
        if (FSGetCatFInfo(&target, &info) == noErr)
            *type = info.fileType, *creator = info.fileCreator;
        *iconSource = target;
        return;
    }
    // A package whose codes cannot be read falls through to the folder case below, so it gets the
    // codes of a folder instead of zeros.
    if (facts->package && GetPackageTypeAndCreator(item, type, creator) == noErr)
        return;
    // The order matters: a folder is settled before the file tests. For files, the cheap look at
    // the name comes first, so FSIsSavedSearch is asked only about names with the right ending.
    if (facts->folder) {
        *type = facts->parentDirID == fsRtParID ? FourCC("disk") : FourCC("fold");
        *creator = FourCC("MACS");
    } else if (HasSavedSearchName(item) && FSIsSavedSearch(item)) {
        *type = FourCC("SFld"), *creator = FourCC("MACS");
    } else {
        *type = facts->finder.fileType, *creator = facts->finder.fileCreator;
        // Only the type is replaced; a script keeps the creator found in its Finder information.
        if (IsAppleScriptFile(item))
            *type = FourCC("osas");
    }
}

Boolean IsUserTrashFolder(const FSRef* item) {
    FSRef trash;
    return FindUserFolder(kTrashFolderType, &trash, false) == noErr && IsEqualFSRef(item, &trash);
}

void StoreAlias(CFMutableDictionaryRef d, const FSRef* item, const CatalogFacts& facts) {
    AliasHandle alias = nullptr;
    // With no file to start from, the alias is an absolute one and does not depend on where some
    // other file lies.
    if (FSNewAlias(nullptr, item, &alias) == noErr && alias)
        SetPropertyHandleData(d, FourCC("pALI"), reinterpret_cast<Handle>(alias));
    if (alias)
        DisposeHandle(reinterpret_cast<Handle>(alias));
    // The trash mark is set here and not with the file facts, so a caller that passes noAlias gets
    // no pITR for the trash folder either.
    if (facts.folder && IsUserTrashFolder(item))
        SetPropertyBoolean(d, FourCC("pITR"), true);
}

// Identifier, version, and whether the program runs natively here.
void StoreApplicationFacts(CFMutableDictionaryRef d, const FSRef* item) {
    CFStringRef identifier = nullptr, version = nullptr;
    CopyBundleIdentifierAndVersion(item, &identifier, &version);
    // Both strings come back owned and either may stay null; the holders release them when the
    // function ends.
    CFRef<CFStringRef> heldIdentifier(identifier), heldVersion(version);
    SetPropertyString(d, FourCC("pIDE"), identifier);
    SetPropertyString(d, FourCC("vers"), version);
    Boolean is64 = false;
    // is64 is filled in by this call, so it has to come before the p64B entry is written.
    const bool intel = ApplicationRunsOnIntel(item, &is64);
    SetPropertyEnum(d, FourCC("pARC"), intel ? FourCC("IArc") : FourCC("NArc"));
    SetPropertyEnum(d, FourCC("p64B"), is64 ? FourCC("I64B") : FourCC("N64B"));
}

// Each fact stands alone: a kind, flags or URL that cannot be had just leaves out its entry, and
// the description is still made.
void StoreFileFacts(CFMutableDictionaryRef d, const FSRef* item, const CatalogFacts& facts) {
    CFRef<CFStringRef> kind;
    if (LSCopyKindStringForRef(item, kind.adopt()) == noErr && kind)
        SetPropertyString(d, FourCC("pKIN"), kind);
    LSItemInfoRecord info{};
    // The flags are unsigned bits stored as a signed number, so a reader should test single bits
    // and not compare sizes.
    if (LSCopyItemInfoForRef(item, kLSRequestAllFlags, &info) == noErr)
        SetPropertySInt32(d, FourCC("pITI"), SInt32(info.flags));
    if (facts.haveDates) {
        SetPropertySInt64(d, FourCC("pICd"), DateAsNumber(facts.created));
        SetPropertySInt64(d, FourCC("pIMd"), DateAsNumber(facts.modified));
    }
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, item));
    if (url)
        SetPropertyString(d, FourCC("pURL"), CFURLGetString(url));
    CFRef<CFStringRef> parent(CopyParentFolderPath(item));
    SetPropertyString(d, FourCC("pLPP"), parent);
}

// The label and the icon: the label unless noLabel; the icon's family with
// iconAsFamily (an icon reference itself never travels in a dictionary).
void StoreIconAndLabel(CFMutableDictionaryRef d, const FSRef* source, Boolean noLabel,
                       Boolean iconAsFamily) {
    IconRef icon = nullptr;
    // -1 stands for not known. If the call fails before it sets a label, no pLBL is stored,
    // whereas a label of 0 is stored like any other.
    SInt16 label = -1;
    GetIconRefFromFSRef(source, &icon, &label);
    if (!noLabel && label >= 0)
        SetPropertySInt32(d, FourCC("pLBL"), label);
    if (!icon)
        return;
    if (iconAsFamily)
        StoreIconFamily(d, icon);
    // The icon reference is acquired even when no family is wanted, because the same call delivers
    // the label; it has to be released on that path too.
    ReleaseIconRef(icon);
}

// The label sits in bits 1 to 3 of the Finder flags (kColor, 0x000E), so shifting by 1 gives 0 to
// 7. Flags of 0x000C give label 6.
constexpr UInt16 kLabelShift = 1;

} // namespace

// Describes one file, with the no... switches leaving out single parts. When the file is a
// clipping or location file and its contents can be described, that description is returned as it
// is and the switches have no effect on it. asFile shuts off this route, which also keeps the
// folder and process callers from entering it.
CFMutableDictionaryRef CopyItemDescriptionForFile(const FSRef* given, Boolean noAlias,
                                                  Boolean noIcon, Boolean noName, Boolean noLabel,
                                                  Boolean asFile, Boolean iconAsFamily,
                                                  Boolean resolveAliasFile) {
    if (!given)
        return nullptr;
    FSRef item = *given;
    if (resolveAliasFile) {
        Boolean folder = false, aliased = false;
        // Resolving writes into item, so after a failure the given file is put back and the alias
        // file itself is described.
        if (FSResolveAliasFile(&item, true, &folder, &aliased) != noErr)
            item = *given;
    }
    // A clipping or location file stands for what it holds; one that holds
    // nothing readable stays a document.
    if (!asFile && !gPrefs.AddClippingsAsDocuments && IsClippingOrLocationFile(&item))
        if (CFMutableDictionaryRef contents =
                CopyItemDescriptionFromClippingFile(&item, false, false))
            return contents;
    CatalogFacts facts;
    // A file the catalogue cannot read gives no description at all; the steps further down merely
    // leave out what they cannot find.
    if (ReadCatalogFacts(&item, &facts) != noErr)
        return nullptr;
    CFRef<CFMutableDictionaryRef> d(NewDescription());
    if (!d)
        return nullptr;
    OSType type = 0, creator = 0;
    // Starts as the item itself, and differs from it only for a bundle-bit folder.
    FSRef iconSource = item;
    ChooseTypeAndCreator(&item, &facts, &type, &creator, &iconSource);
    SetPropertyOSType(d, FourCC("pTYP"), type);
    SetPropertyOSType(d, FourCC("pCRE"), creator);
    if (!noAlias)
        StoreAlias(d, &item, facts);
    // This tests the type chosen above, not the raw Finder type, so a package and a bundle-bit
    // folder are judged by the codes found for them.
    if (IsApplicationFileType(type))
        StoreApplicationFacts(d, &item);
    StoreFileFacts(d, &item, facts);
    if (!noName) {
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&item, true));
        SetPropertyString(d, FourCC("pnam"), name);
    }
    // The label has two sources. With an icon wanted it comes from iconSource together with the
    // icon; without one it is taken from the item's own Finder flags, which saves the icon lookup.
    // For a bundle-bit folder the first is the alias target's label and the second the folder's.
    if (!noIcon)
        StoreIconAndLabel(d, &iconSource, noLabel, iconAsFamily);
    else if (!noLabel)
        SetPropertySInt32(d, FourCC("pLBL"), (facts.finder.finderFlags & kColor) >> kLabelShift);
    // Gives up the holder's reference, so the caller becomes the owner; the early return above
    // lets the holder clean up.
    return d.release();
}

// Describes the alias's target when it can be found, and otherwise only what the alias itself has
// recorded. On this second route there is no label, no dates and no URL, and noLabel and asFile
// have no effect.
CFMutableDictionaryRef CopyItemDescriptionForAlias(AliasHandle alias, Boolean noAlias,
                                                   Boolean noIcon, Boolean noName, Boolean noLabel,
                                                   Boolean asFile, Boolean iconAsFamily) {
    if (!alias)
        return nullptr;
    FSRef target;
    Boolean changed = false;
    // Resolving must not bring up any dialog. Once a target is found its answer is final, even
    // when it is null, and a target that is itself an alias file is not followed further.
    if (FSResolveAliasWithMountFlags(nullptr, alias, &target, &changed, kResolveAliasFileNoUI) ==
        noErr)
        return CopyItemDescriptionForFile(&target, noAlias, noIcon, noName, noLabel, asFile,
                                          iconAsFamily, false);
    HFSUniStr255 name{};
    FSAliasInfoBitmap which = 0;
    FSAliasInfo info{};
    if (FSCopyAliasInfo(alias, &name, nullptr, nullptr, &which, &info) != noErr)
        return nullptr;
    CFRef<CFMutableDictionaryRef> d(NewDescription());
    if (!d)
        return nullptr;
    // The bitmap tells which fields of info were really recorded. A field whose bit is off holds
    // just the zero it was set to above, so isDirectory and the codes are used only after their
    // bits are tested.
    const bool folder = (which & kFSAliasInfoIsDirectory) && info.isDirectory;
    const bool recorded = which & kFSAliasInfoFinderInfo;
    OSType type = recorded ? info.fileType : kPXTypeUnknown;
    OSType creator = recorded ? info.fileCreator : kPXTypeUnknown;
    if (folder)
        type = kPXTypeFolder, creator = kPXCreatorFinder;
    SetPropertyOSType(d, FourCC("pTYP"), type);
    SetPropertyOSType(d, FourCC("pCRE"), creator);
    // The given alias is stored unchanged, so the item can still find its target when that becomes
    // reachable later.
    if (!noAlias)
        SetPropertyHandleData(d, FourCC("pALI"), reinterpret_cast<Handle>(alias));
    if (!noName) {
        CFRef<CFStringRef> full(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
        CFRef<CFStringRef> bare(full ? CopyFileNameWithoutExtension(full) : nullptr);
        SetPropertyString(d, FourCC("pnam"), bare);
    }
    IconRef icon = nullptr;
    // The missing target cannot show its own icon, so the system is asked for one by type and
    // creator, or for the generic folder icon.
    if (!noIcon && iconAsFamily &&
        GetIconRef(kOnSystemDisk, folder ? kSystemIconsCreator : creator,
                   folder ? kGenericFolderIcon : type, &icon) == noErr &&
        icon) {
        StoreIconFamily(d, icon);
        ReleaseIconRef(icon);
    }
    return d.release();
}

// The answer is a file type of an internet location. CopyURLItemDescription uses it to ask the
// system for the matching icon, and schemes without a class of their own share the general one.
OSType GetInternetLocationType(CFStringRef url) {
    switch (ClassifyURLScheme(url)) {
    case kURLClassHTTP:
        return FourCC("ilht");
    case kURLClassFTP:
    case kURLClassGopher:
        return FourCC("ilft");
    case kURLClassMail:
        return FourCC("ilma");
    case kURLClassNews:
        return FourCC("ilnw");
    case kURLClassAFP:
        return FourCC("ilaf");
    case kURLClassFile:
        return FourCC("ilfi");
    default:
        return FourCC("ilge");
    }
}

CFMutableDictionaryRef CopyURLItemDescription(CFStringRef url) {
    if (!url)
        return nullptr;
    CFRef<CFMutableDictionaryRef> d(NewDescription());
    if (!d)
        return nullptr;
    SetPropertyOSType(d, FourCC("pTYP"), FourCC("Durl"));
    SetPropertyOSType(d, FourCC("pCRE"), FourCC("Dock"));
    SetPropertyString(d, FourCC("pURL"), url);
    // The host serves as the name; a URL that has none gets a fixed text, so the item is not left
    // without a name here.
    CFRef<CFStringRef> host(CopyURLHostName(url));
    if (host && CFStringGetLength(host) > 0)
        SetPropertyString(d, FourCC("pnam"), host);
    else
        SetStringFromList(d, FourCC("pnam"), kURLWithoutHostName);
    SetStringFromList(d, FourCC("pKIN"), kURLKindText);
    IconRef icon = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, GetInternetLocationType(url), &icon) ==
            noErr &&
        icon) {
        StoreIconFamily(d, icon);
        ReleaseIconRef(icon);
    }
    return d.release();
}

namespace {

// A legacy item is tried by its alias first, because its own name can then replace the file's. If
// there is no alias, or it gives no description, the item goes the same way as ordinary data,
// through a file reference.
CFMutableDictionaryRef DescribeFileFlavors(CFArrayRef lists, Boolean legacyItem) {
    if (legacyItem) {
        Handle alias = CopyAliasFromFlavors(lists);
        if (alias) {
            CFMutableDictionaryRef d = CopyItemDescriptionForAlias(
                reinterpret_cast<AliasHandle>(alias), false, false, false, false, false, false);
            // The alias has to live until the description is made, since
            // CopyItemDescriptionForAlias reads from it; it is disposed of on success and failure
            // alike.
            DisposeHandle(alias);
            if (d) {
                CFRef<CFStringRef> name(CopyStowlineItemName(lists));
                SetPropertyString(d, FourCC("pnam"), name);
                return d;
            }
        }
    }
    FSRef file;
    if (!GetFSRefFromFlavors(lists, &file))
        return nullptr;
    // asFile is off, so a dragged clipping file can become what it holds. No icon family is asked
    // for here.
    return CopyItemDescriptionForFile(&file, false, false, false, false, false, false, false);
}

// Whether the route through URLs may be taken, and its answer: false when
// the flavours hold no URL (go on to the clipping); true with *d null when
// a URL was there but its description could not be made.
bool DescribeURLFlavors(CFArrayRef lists, CFMutableDictionaryRef* d) {
    *d = nullptr;
    CFRef<CFStringRef> url(CopyURLStringFromFlavors(lists));
    if (!url)
        return false;
    *d = CopyURLItemDescription(url);
    // True with a null description makes the caller give up. It does not fall back to a clipping
    // once a URL has been found.
    if (!*d)
        return true;
    CFRef<CFStringRef> title(CopyURLTitleFromFlavors(lists));
    if (!title)
        title.reset(CopyURLHostName(url));
    // A title sent along with the URL wins over the host name. If both are missing or empty, the
    // name that CopyURLItemDescription chose stays.
    if (title && CFStringGetLength(title) > 0)
        SetPropertyString(*d, FourCC("pnam"), title);
    return true;
}

// The earlier product's drawer items keep their name in a flavour of their
// own, which is left out of the stored clipping with its other private ones.
CFMutableDictionaryRef DescribeClipping(CFArrayRef lists, Boolean legacyItem) {
    CFMutableDictionaryRef d = NewDescription();
    if (!d)
        return nullptr;
    // stored must own one reference in either case: the filtered list is a new one, while the
    // given list is retained so that releasing it at the end does not take the caller's reference.
    CFRef<CFArrayRef> stored(legacyItem ? CopyFlavorListWithoutStowlineFlavors(lists)
                                        : CFRef<CFArrayRef>::Retain(lists).release());
    SetPropertyCFValue(d, FourCC("pCLP"), stored);
    SetPropertyOSType(d, FourCC("pTYP"), FourCC("Clip"));
    SetPropertyOSType(d, FourCC("pCRE"), FourCC("MACS"));
    // Pasteboard data is held in the order the program writes.
    SetPropertyEnum(d, FourCC("pCDE"), FourCC("BEnd"));
    SetStringFromList(d, FourCC("pKIN"), kClippingKindText);
    // An earlier drawer item's own name comes first; only without one is a name made from the
    // data.
    CFRef<CFStringRef> name(legacyItem ? CopyStowlineItemName(lists) : nullptr);
    if (!name)
        name.reset(CopyClippingNameFromFlavors(lists));
    SetPropertyString(d, FourCC("pnam"), name);
    // Icon and pCSI are set together, so pCSI tells that the icon was drawn from the clipping's
    // contents. Without a thumbnail neither is present.
    if (gPrefs.CreateThumbnailsForClippings) {
        Handle family = CreateClippingThumbnailIconFamily(lists);
        if (family) {
            SetPropertyHandleData(d, FourCC("Icon"), family);
            SetPropertyBoolean(d, FourCC("pCSI"), true);
            DisposeHandle(family);
        }
    }
    return d;
}

} // namespace

// Gives the text of flavours that hold a URL, without white space around it, so a line break
// copied along with an address does not end up in the item. The caller owns the string. Text made
// up of white space alone gives an empty string, not null.
CFStringRef CopyURLStringFromFlavors(CFArrayRef lists) {
    if (!FlavorListContainsURL(lists))
        return nullptr;
    Boolean unicode = false;
    CFRef<CFStringRef> text(CopyTextFromFlavorLists(lists, &unicode));
    if (!text)
        return nullptr;
    CFMutableStringRef trimmed = CFStringCreateMutableCopy(nullptr, 0, text);
    if (trimmed)
        CFStringTrimWhitespace(trimmed);
    return trimmed;
}

CFMutableDictionaryRef CopyItemDescriptionFromFlavors(CFArrayRef flavorLists, Boolean noFile,
                                                      Boolean preferURL, Boolean legacyItem) {
    // The type is checked before the count, because counting something that is not an array would
    // crash.
    if (!flavorLists || CFGetTypeID(flavorLists) != CFArrayGetTypeID() ||
        CFArrayGetCount(flavorLists) == 0)
        return nullptr;
    // The order is file, URL, clipping. Either switch skips the file step, but preferURL still
    // tries the URL even when noFile is set.
    if (!noFile && !preferURL) {
        CFMutableDictionaryRef d = DescribeFileFlavors(flavorLists, legacyItem);
        if (d)
            return d;
    }
    // Without preferURL, data that also has a media flavour is not turned into a URL item, so a
    // picture that brings its address along stays a picture clipping. With noFile alone, the data
    // goes straight to a clipping.
    const bool tryURL = preferURL || (!noFile && !FlavorListHasMediaFlavor(flavorLists));
    CFMutableDictionaryRef d = nullptr;
    if (tryURL && DescribeURLFlavors(flavorLists, &d))
        return d;
    return DescribeClipping(flavorLists, legacyItem);
}

CFMutableDictionaryRef CopyClipboardItemDescription(Boolean noFile, Boolean preferURL) {
    CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
    return lists ? CopyItemDescriptionFromFlavors(lists, noFile, preferURL, false) : nullptr;
}

CFMutableDictionaryRef CopyDragItemDescription(const PXDropData* drag, Boolean noFile,
                                               Boolean preferURL) {
    CFRef<CFArrayRef> lists(CopyDragFlavorLists(drag, false));
    CFMutableDictionaryRef d =
        lists ? CopyItemDescriptionFromFlavors(lists, noFile, preferURL, false) : nullptr;
    // The drag's own name, when it has one, replaces the name chosen so far, whether the item
    // became a file, a URL or a clipping.
    CFRef<CFStringRef> name(d ? CopyDragClippingName(drag) : nullptr);
    if (name)
        SetPropertyString(d, FourCC("pnam"), name);
    return d;
}

CFMutableDictionaryRef CopyItemDescriptionFromClippingFile(const FSRef* file, Boolean noFile,
                                                           Boolean preferURL) {
    CFRef<CFArrayRef> lists(CopyFlavorListsFromClippingFile(file, false));
    if (!lists)
        return nullptr;
    CFMutableDictionaryRef d = CopyItemDescriptionFromFlavors(lists, noFile, preferURL, false);
    if (!d)
        return nullptr;
    CFRef<CFStringRef> full(CopyFSRefNameAsCFString(file, false));
    CFRef<CFStringRef> name(full ? CopyFileNameWithoutExtension(full) : nullptr);
    // The file's name without its extension replaces whatever name the contents suggested. When
    // nothing is left of it, the item gets the text that ItemDescriptionWantsName recognises as no
    // real name.
    if (name && CFStringGetLength(name) > 0)
        SetPropertyString(d, FourCC("pnam"), name);
    else
        SetStringFromList(d, FourCC("pnam"), kUnnamedClipping);
    return d;
}

namespace {

// Shared by the home, desktop, network and volume items. The folder is described as a file with
// its alias, and flag then marks which special folder it is.
CFMutableDictionaryRef DescribeFolder(const FSRef* folder, OSType flag) {
    CFMutableDictionaryRef d =
        CopyItemDescriptionForFile(folder, false, false, false, false, true, false, false);
    if (d)
        SetPropertyBoolean(d, flag, true);
    return d;
}

} // namespace

CFMutableDictionaryRef CopyHomeItemDescription() {
    FSRef home;
    if (FSFindFolder(kUserDomain, kCurrentUserFolderType, kCreateFolder, &home) != noErr)
        return nullptr;
    return DescribeFolder(&home, FourCC("pIHM"));
}

CFMutableDictionaryRef CopyDesktopItemDescription() {
    FSRef desktop;
    if (FSFindFolder(kUserDomain, kDesktopFolderType, kCreateFolder, &desktop) != noErr)
        return nullptr;
    return DescribeFolder(&desktop, FourCC("pIDT"));
}

CFMutableDictionaryRef CopyVolumeItemDescription(FSVolumeRefNum volume) {
    FSRef root;
    // Index 0 makes the call go by the volume reference and not by position in the list of
    // volumes. The root it gives has fsRtParID as its parent, so the item's type becomes disk.
    if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root) != noErr)
        return nullptr;
    CFMutableDictionaryRef d = DescribeFolder(&root, FourCC("pIMD"));
    // A volume reference number holds only while the volume is mounted; the alias stored with the
    // folder is what can find it again later.
    if (d)
        SetPropertySInt32(d, FourCC("pVRN"), volume);
    return d;
}

CFMutableDictionaryRef CopyNetworkItemDescription() {
    FSRef network;
    if (FSFindFolder(kNetworkDomain, kDesktopFolderType, kCreateFolder, &network) != noErr)
        return nullptr;
    return DescribeFolder(&network, FourCC("pINW"));
}

// Built by hand, without a file: the item has a trash mark, codes, name, kind and icon, but no
// alias, URL or dates.
CFMutableDictionaryRef CopyTrashItemDescription() {
    constexpr SInt16 kTrashKindText = 297;
    CFMutableDictionaryRef d = NewDescription();
    if (!d)
        return nullptr;
    SetPropertyBoolean(d, FourCC("pITR"), true);
    SetPropertyOSType(d, FourCC("pTYP"), FourCC("fold"));
    SetPropertyOSType(d, FourCC("pCRE"), FourCC("MACS"));
    CFRef<CFStringRef> name(CopyDesktopTrashName());
    if (name)
        SetPropertyString(d, FourCC("pnam"), name);
    SetStringFromList(d, FourCC("pKIN"), kTrashKindText);
    IconRef icon = nullptr;
    // The full or empty icon is picked from gTrashHasFiles at this moment; the stored family does
    // not follow later changes of the trash.
    if (AcquireTrashIcon(gTrashHasFiles ? FourCC("pFTI") : FourCC("pETI"), &icon) == noErr &&
        icon) {
        StoreIconFamily(d, icon);
        ReleaseIconRef(icon);
    }
    return d;
}

CFMutableDictionaryRef CopyProcessItemDescription(const ProcessSerialNumber* process) {
    FSRef application;
    if (!process || PXGetProcessBundleLocation(process, &application) != noErr)
        return nullptr;
    const Boolean longNames = gPrefs.ProcessDockDisplaysLongNames;
    // The file name is left out when short names are wanted, since the process's display name is
    // put in below. asFile is on, so the program's bundle is described as it is.
    CFMutableDictionaryRef d = CopyItemDescriptionForFile(&application, false, false, !longNames,
                                                          false, true, false, false);
    if (!d)
        return nullptr;
    SetPropertyBoolean(d, FourCC("pIRP"), true);
    // The process serial number is stored as its high and low halves, in that order. It is valid
    // only for this run of the program.
    SetPropertyLongPair(d, FourCC("pPSN"), SInt32(process->highLongOfPSN),
                        SInt32(process->lowLongOfPSN));
    CFRef<CFStringRef> name;
    // If the display name cannot be had in this mode, the description goes back without a name.
    if (!longNames && CopyProcessDisplayName(process, name.adopt()) == noErr && name)
        SetPropertyString(d, FourCC("pnam"), name);
    return d;
}

CFMutableDictionaryRef CopyWindowItemDescription(AXUIElementRef window,
                                                 const ProcessSerialNumber* owner) {
    constexpr SInt16 kWindowKindText = 23;
    constexpr SInt16 kUntitledWindowText = 309;
    // A missing window or owner takes the same way out as a failed allocation, so nothing below
    // has to test either again.
    CFMutableDictionaryRef d = window && owner ? NewDescription() : nullptr;
    if (!d)
        return nullptr;
    SetPropertyBoolean(d, FourCC("pIWN"), true);
    SetPropertyLongPair(d, FourCC("pPSN"), SInt32(owner->highLongOfPSN),
                        SInt32(owner->lowLongOfPSN));
    CFRef<CFTypeRef> title;
    // An accessibility value can be of any type, so it is checked to be a string before the cast.
    // A failed call or another type gives the untitled text, but an empty title is kept as it is.
    if (AXUIElementCopyAttributeValue(window, CFSTR("AXTitle"), title.adopt()) == kAXErrorSuccess &&
        title && CFGetTypeID(title) == CFStringGetTypeID())
        SetPropertyString(d, FourCC("pnam"), static_cast<CFStringRef>(title.get()));
    else
        SetStringFromList(d, FourCC("pnam"), kUntitledWindowText);
    SetPropertyOSType(d, FourCC("pTYP"), FourCC("Wind"));
    SetPropertyOSType(d, FourCC("pCRE"), FourCC("MACS"));
    FSRef application;
    IconRef icon = nullptr;
    SInt16 label = 0;
    // The window borrows its application's icon. The label is fetched only because the call
    // delivers it, and is not stored.
    if (PXGetProcessBundleLocation(owner, &application) == noErr &&
        GetIconRefFromFSRef(&application, &icon, &label) == noErr && icon) {
        StoreIconFamily(d, icon);
        ReleaseIconRef(icon);
    }
    SetStringFromList(d, FourCC("pKIN"), kWindowKindText);
    return d;
}

// Tells whether the item still lacks a real name: none, one that is not a string, an empty one, or
// the text for unnamed clippings. The dictionary itself must not be null.
Boolean ItemDescriptionWantsName(CFDictionaryRef item) {
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("Name")));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID() || CFStringGetLength(name) == 0)
        return true;
    CFRef<CFStringRef> unnamed(CopyIndStringAsCFString(kPXMainStringList, kUnnamedClipping));
    // If the comparison text cannot be loaded, the answer is true for any name.
    return !unnamed || CFStringCompare(name, unnamed.get(), 0) == kCFCompareEqualTo;
}

// Makes a clipping with nothing in it yet: one item with a Unicode and a plain text flavour, both
// of zero length.
CFMutableDictionaryRef CopyEmptyClippingDescription() {
    const void* none = nullptr;
    CFRef<CFDataRef> empty(CFDataCreate(nullptr, static_cast<const UInt8*>(none), 0));
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!empty || !list)
        return nullptr;
    for (CFStringRef type : {CFSTR("utxt"), CFSTR("TEXT")}) {
        const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
        const void* values[] = {type, empty.get()};
        CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                         &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks));
        // The array keeps its own reference, so the holder can let go of the flavour at the end of
        // each round.
        CFArrayAppendValue(list, flavor);
    }
    const void* lists[] = {list.get()};
    CFRef<CFArrayRef> array(CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks));
    // noFile without preferURL leads directly to the clipping step, so the empty text is not
    // searched for a file or URL.
    CFMutableDictionaryRef d = CopyItemDescriptionFromFlavors(array, true, false, false);
    if (d)
        SetPropertyBoolean(d, FourCC("pROC"), false);
    return d;
}

namespace {

// {"URL", "Alias"} of the values given; null when neither is.
CFMutableDictionaryRef NewFileRefDict(CFTypeRef url, CFTypeRef alias) {
    if (!url && !alias)
        return nullptr;
    CFMutableDictionaryRef ref = NewDescription();
    if (!ref)
        return nullptr;
    // Both values are only borrowed: the dictionary retains them and the caller keeps whatever
    // references it had.
    if (url)
        CFDictionarySetValue(ref, kPXFileRefURLKey, url);
    if (alias)
        CFDictionarySetValue(ref, kPXFileRefAliasKey, alias);
    return ref;
}

} // namespace

CFMutableDictionaryRef CopyFileRefDictFromDescription(CFDictionaryRef description) {
    if (!description || CFGetTypeID(description) != CFDictionaryGetTypeID())
        return nullptr;
    CFStringRef urlKey = KeyForPropertyCode(FourCC("pURL"));
    CFStringRef aliasKey = KeyForPropertyCode(FourCC("pALI"));
    CFTypeRef url = urlKey ? CFDictionaryGetValue(description, urlKey) : nullptr;
    CFTypeRef alias = aliasKey ? CFDictionaryGetValue(description, aliasKey) : nullptr;
    // A value of the wrong type is treated as absent. A description with a usable alias but a
    // damaged URL still gives a reference, and null results only when neither is usable.
    if (url && CFGetTypeID(url) != CFStringGetTypeID())
        url = nullptr;
    if (alias && CFGetTypeID(alias) != CFDataGetTypeID())
        alias = nullptr;
    return NewFileRefDict(url, alias);
}

CFMutableDictionaryRef CopySlotFileRefDict(DockHandle dock, SlotPosition position, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || slot->creator == kEmptySlotCode)
        return nullptr;
    // The slot's alias handle is copied into a data object, which the holder releases after the
    // dictionary has retained it.
    CFRef<CFDataRef> alias(slot->alias ? CopyCFDataFromHandle(reinterpret_cast<Handle>(slot->alias))
                                       : nullptr);
    // An empty URL counts as none, so a slot with an empty URL and no alias gives null instead of
    // a useless reference.
    CFStringRef url = slot->url && CFStringGetLength(slot->url) > 0 ? slot->url : nullptr;
    return NewFileRefDict(url, alias);
}

// References hold absolute paths without "." or "..", so the parent is the
// file's path up to its last "/": one look at the file in place of three.
CFStringRef CopyParentFolderPath(const FSRef* file) {
    constexpr size_t kParentLimit = 4096; // the parent's path with its NUL
    char path[kParentLimit + 256];        // room for one more name of 255 bytes
    if (FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof(path)) != noErr)
        return nullptr;
    char* slash = std::strrchr(path, '/');
    // The root has no parent, so "/" gives null.
    if (!slash || (slash == path && path[1] == '\0'))
        return nullptr;
    // Cuts the path at its last slash, but keeps that slash when it is the first character. "/a/b"
    // becomes "/a", while "/a" becomes "/" and not an empty string.
    slash[slash == path ? 1 : 0] = '\0';
    // The buffer has room for a longer path than the limit, so a parent is judged by its own
    // length and not by the name that followed it: 4095 bytes of parent, a slash, 255 bytes of
    // name and the NUL make exactly 4352.
    if (std::strlen(path) >= kParentLimit)
        return nullptr;
    return CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
}
