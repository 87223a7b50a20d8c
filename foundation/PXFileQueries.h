// Questions the program asks about files, folders, applications, alias files
// and disks: catalogue information, names and paths, the desktop's
// classification of items (bundles, alias files, scripts, icon files, saved
// searches), the system names folder menus hide, picture previews, whole-file
// reads and the making of alias files.
//
// Queries that return a value give 0, false, null or a zero date on any error;
// those that return a status pass the file layer's code through.
#pragma once

#include "platform/cf/CF.h"
#include "platform/files/Files.h"

#include "platform/icons/Icons.h"

#include <string>

// ---- One-call catalogue queries ----
Boolean IsEqualFSRef(const FSRef* a, const FSRef* b);
Boolean FSNameStartsWithPeriod(const FSRef* ref);
OSStatus FSIsDirectory(const FSRef* ref, Boolean* isDirectory);
// True when ref is a folder; false when it is not or cannot be read.
Boolean FSIsFolder(const FSRef* ref);
// The item's path; empty when it has none.
std::string FSRefPathString(const FSRef* ref);
OSStatus FSGetCatFInfo(const FSRef* ref, FileInfo* info);
OSStatus FSSetCatFInfo(const FSRef* ref, const FileInfo* info);
OSStatus FSGetNumFiles(const FSRef* ref, UInt16* count);
UInt32 FSGetParentDirID(const FSRef* ref);
OSStatus FSGetParent(const FSRef* ref, FSRef* parent);
FSVolumeRefNum FSGetVolumeRefNum(const FSRef* ref);
UInt64 FSGetTotalLogicalSize(const FSRef* ref);
UTCDateTime FSGetContentModDate(const FSRef* ref);
// The item's icon (acquired for the caller) and its colour label (0 to 7).
OSStatus GetIconRefFromFSRef(const FSRef* ref, IconRef* icon, SInt16* label);
// The colour label (0 to 7) in catalog information read with its Finder
// information.
UInt16 LabelOfCatalogInfo(const FSCatalogInfo& info);
// The plain folder (not a package) an alias file stands for, its links
// followed without asking the user; false when the item is no alias or its
// target is no plain folder.
Boolean FSResolveAliasToPlainFolder(const FSRef* alias, FSRef* folder);
// -50 for null arguments.
OSStatus FSIsAliasOrFolder(const FSRef* ref, Boolean* isAlias, Boolean* isFolder);
Boolean FSIsSavedSearch(const FSRef* ref);
Boolean FSIsIcnsFile(const FSRef* ref);
Boolean IsAppleScriptFile(const FSRef* ref);
Boolean EqualUTCDateTimes(const UTCDateTime* a, const UTCDateTime* b);

// ---- Names, paths and creation ----
// With displayName, the name the desktop shows (without ".app"); otherwise the
// name on disk. Null when neither can be read.
CFStringRef CopyFSRefNameAsCFString(const FSRef* ref, Boolean displayName);
CFStringRef CopyFSRefPathAsCFString(const FSRef* ref, CFURLPathStyle style);
CFStringRef CopyFSRefPOSIXPathAsCFString(const FSRef* ref);
// ':' in the name becomes '-'; -43 when no such item exists.
OSStatus FSMakeFSRefFromCFString(CFStringRef name, const FSRef* parent, FSRef* ref);
OSStatus FSCreateDirectoryFromCFString(const FSRef* parent, CFStringRef name,
                                       FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                                       FSRef* newRef, FSSpec* newSpec, UInt32* newDirID);
// -50 for a null output.
OSStatus FindUserFolder(OSType folderType, FSRef* ref, Boolean create);
// The item at a 1-based index of the folder (items in name order).
OSStatus FSGetIndFile(const FSRef* folder, UInt16 index, FSRef* ref);
// EIO -36, EPERM/EACCES -54, ENOENT -43, ENOTDIR/ENAMETOOLONG -37, others -47.
OSStatus UnlinkFSRef(const FSRef* ref);
// Unlocks the item and gives the owner read and write permission.
OSStatus FSMakeWritableByOwner(const FSRef* ref);
// The status UnlinkFSRef gives for an errno value.
OSStatus UnlinkErrnoToOSStatus(int err);

// ---- Classification ----
OSStatus FSIsBundle(const FSRef* ref, UInt32* nodeID, Boolean* isFolder, Boolean* hasBundleBit,
                    Boolean* isPackage, FileInfo* finderInfo);
Boolean IsContainerAliasType(OSType fileType);
Boolean IsFinderContainerType(OSType fileType, OSType creator);
Boolean ShouldShowItemName(CFStringRef name, Boolean atVolumeRoot);
Boolean HasDocumentPreview(const FSRef* ref, const FSCatalogInfo* info, CFStringRef name);

// ---- Previews and contents ----
Boolean FSHasPICTPreview(const FSRef* ref);
Boolean CopyPICTPreviewHandle(const FSRef* ref, Handle* picture);
CFDataRef CopyFileContentsAsCFData(const FSRef* ref);
CFMutableDataRef CopyFileContentsAsMutableCFData(const FSRef* ref);

// ---- Alias files ----
// An alias file here is a symbolic link to the item's absolute path.
OSStatus ResolveFirstAliasInFolder(const FSRef* folder, FSRef* target);
OSStatus MakeAliasFile(const FSRef* item, const FSRef* folder, CFStringRef name);
OSStatus MakeAliasFileInFolder(const FSRef* item, const FSRef* folder);
// items: a list of FSRefs (80 bytes each), as a descriptor list gives them.
OSStatus MakeAliasFilesInFolder(const FSRef* items, SInt32 count, const FSRef* folder);
Boolean FindApplicationScriptsFolder(OSType creator, CFStringRef applicationName, FSRef* ref);

// Type and creator the layer gives an item; classification helpers use them.
enum : OSType {
    kPXTypeApplication = FourCC("APPL"),
    kPXTypeUnknown = FourCC("????"),
    kPXTypeFolder = FourCC("fold"),
    kPXTypeDisk = FourCC("disk"),
    kPXCreatorFinder = FourCC("MACS"),
};
