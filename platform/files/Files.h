// The file layer: references to files (FSRef), catalogue information, names,
// creating, renaming, moving, deleting and exchanging items, reading and
// writing forks, folder iteration, volumes, our own alias records and their
// resolver, the well-known folders of the desktop, and file URLs.
//
// An FSRef is a fixed-size value (records copy it byte for byte) naming a file
// by device, inode and an interned absolute path; it stays valid while the
// item at that path has that identity. An exchange, a rename or a move gives
// the caller a new FSRef for the item at its new place.
//
// Linux has no Finder information. Type and creator come from the item's
// content type (applications, that is .desktop files and executables, are
// 'APPL'; unknown is '????'); the invisible flag comes from a leading dot; a
// symbolic link is an alias file. Finder information that is set explicitly
// (type, creator, flags with the colour label and stationery bit, location)
// is kept in the extended attribute "user.pelorix.FinderInfo" where the file
// system holds extended attributes.
//
// Names are UTF-16 (HFSUniStr255) at this interface and UTF-8 on disk. A name
// containing "/" or NUL, or equal to "." or "..", is refused (bdNamErr); a
// name longer than 255 bytes in UTF-8 is cut on a character boundary.
#pragma once

#include <vector>

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// ---- Status codes of this layer ----
enum : OSStatus {
    diffVolErr = -1303,
    notAFileErr = -1302,
    errFSRefsDifferent = -1420,
    errFSForkExists = -1421,
    errFSNoMoreItems = -1417,
    errFSBadFSRef = -1401,
    errFSBadItemCount = -1410,
    errFSNotAFolder = -1407,
    errFSForkNotFound = -1409,
    errFSNameTooLong = -1406,
    errFSMissingName = -1411,
    errFSBadPosMode = -1408,
    errFSBadAllocFlags = -1415,
    errFSBadForkRef = -1402,
    errFSBadIteratorFlags = -1404,
    errFSIteratorNotFound = -1414,
    errFSBadBuffer = -1403,
    errFSQuotaExceeded = -1425,
    posErr = -40,
    badMovErr = -122,
    afpObjectTypeErr = -5025,
    fsDataTooBigErr = -1310,
    kPXFolderIntoItselfErr = -1234,
};

// ---- Basic types ----
typedef SInt16 FSVolumeRefNum;
typedef SInt32 FSIORefNum;
typedef UInt32 TextEncoding;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 FSVolumeInfoBitmap;
typedef UInt16 FSPathMakeRefOptions;

constexpr TextEncoding kTextEncodingUnknown = 0xFFFF;
constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;

// The item's identity: 80 bytes, copied byte for byte. Its fields are the
// layer's own; other code only copies, compares and passes it.
struct FSRef {
    UInt8 hidden[80];
};
typedef FSRef* FSRefPtr;
static_assert(sizeof(FSRef) == 80, "FSRef is 80 bytes");

// A Unicode name of at most 255 UTF-16 code units.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
typedef const HFSUniStr255* ConstHFSUniStr255Param;

// The older way to name a file: volume, parent directory ID and a
// length-prefixed name (UTF-8 bytes, at most 63).
struct FSSpec {
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    Str63 name;
};
typedef FSSpec* FSSpecPtr;

// Seconds since 1 January 1904 UTC (48 bits) and a 1/65536 s fraction.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};
inline bool operator==(const UTCDateTime& a, const UTCDateTime& b) {
    return a.highSeconds == b.highSeconds && a.lowSeconds == b.lowSeconds &&
           a.fraction == b.fraction;
}

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* in, CFAbsoluteTime* out);
OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime in, UTCDateTime* out);
// Seconds since 1 January 1904 in local time <-> UTC.
OSStatus ConvertLocalTimeToUTC(UInt32 localSeconds, UInt32* utcSeconds);
OSStatus ConvertUTCToLocalTime(UInt32 utcSeconds, UInt32* localSeconds);

// ---- Finder information (16 bytes each, as stored) ----
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
struct FolderInfo {
    Rect windowBounds;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
struct ExtendedFileInfo {
    SInt16 reserved1[4];
    UInt16 extendedFinderFlags;
    SInt16 reserved2;
    SInt32 putAwayFolderID;
};
static_assert(sizeof(FileInfo) == 16 && sizeof(FolderInfo) == 16 && sizeof(ExtendedFileInfo) == 16,
              "Finder information is 16 bytes");

// Finder flags.
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kColor = 0x000E,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// Node flags.
enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeResOpenMask = 0x0004,
    kFSNodeDataOpenMask = 0x0008,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeForkOpenMask = 0x0080,
    kFSNodeHardLinkMask = 0x0100,
};

// Owner, group and mode, as the catalogue reports them.
struct FSPermissionInfo {
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess;
    UInt16 mode;
    void* fileSec; // always null here
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    FSPermissionInfo permissions;
    UInt8 finderInfo[16];    // FileInfo or FolderInfo
    UInt8 extFinderInfo[16]; // ExtendedFileInfo
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence; // number of items in a folder
    TextEncoding textEncodingHint;
};
typedef FSCatalogInfo* FSCatalogInfoPtr;

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0x00000000,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoUserAccess = 0x00080000,
    kFSCatInfoAllDates = 0x000003E0,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3,
};

// Directory IDs of a volume's root and of the root's parent.
enum : UInt32 { fsRtParID = 1, fsRtDirID = 2 };

// ---- References from paths and names ----
enum : FSPathMakeRefOptions {
    kFSPathMakeRefDefaultOptions = 0,
    kFSPathMakeRefDoNotFollowLeafSymlink = 1
};

// A reference to the item at a UTF-8 path (the last symbolic link followed).
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSPathMakeRefWithOptions(const UInt8* path, FSPathMakeRefOptions options, FSRef* ref,
                                  Boolean* isDirectory);
// The item's absolute UTF-8 path; -2110 (buffer too small) as pathBufferTooSmall.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// True while the item at the reference's path still has its identity.
Boolean FSIsFSRefValid(const FSRef* ref);
// noErr for the same item; diffVolErr on different volumes; errFSRefsDifferent otherwise.
OSStatus FSCompareFSRefs(const FSRef* a, const FSRef* b);
// The item named name inside the folder parent (a symbolic link is not followed).
OSStatus FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                            TextEncoding textEncodingHint, FSRef* newRef);
OSStatus FSpMakeFSRef(const FSSpec* specRec, FSRef* ref);
// An FSSpec from volume, directory and a length-prefixed UTF-8 name.
OSStatus FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* specRec);

enum : OSStatus { pathBufferTooSmall = -2110 };

// ---- Check batches ----
// While a batch is open (batches nest), each path's identity and status are
// read from the disk once, however many references check it: reading a dock
// of thousands of items that name a few files costs one look at each file.
// Every change this layer makes to the disk forgets what was seen; changes
// made by other programs meanwhile are seen once the batch ends.
void PXBeginFileCheckBatch();
void PXEndFileCheckBatch();

class PXFileCheckBatch {
public:
    PXFileCheckBatch() { PXBeginFileCheckBatch(); }
    ~PXFileCheckBatch() { PXEndFileCheckBatch(); }
    PXFileCheckBatch(const PXFileCheckBatch&) = delete;
    PXFileCheckBatch& operator=(const PXFileCheckBatch&) = delete;
};

// ---- Catalogue information ----
// Any out parameter may be null.
OSStatus FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                          HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the modification and access dates (a creation date cannot be set on
// Linux and is left as it is), permissions (mode, owner and group; an owner
// or group the user has no right to give is refused with permErr after the
// mode was set), the locked flag (the immutable attribute, which needs the
// right to change it) and Finder information.
OSStatus FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                          const FSCatalogInfo* info);

// ---- Creating, renaming, moving, deleting ----
// Created exclusively: an existing item of that name gives dupFNErr.
OSStatus FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                             FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                             FSRef* newRef, FSSpec* newSpec);
OSStatus FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                                  FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                                  FSRef* newRef, FSSpec* newSpec, UInt32* newDirID);
// An alias file: a symbolic link named name in parent holding the absolute
// path of target. Never replaces an existing item (dupFNErr).
OSStatus PXCreateSymbolicLinkUnicode(const FSRef* parent, UniCharCount nameLength,
                                     const UniChar* name, const FSRef* target, FSRef* newRef);
// Never replaces an existing item (dupFNErr).
OSStatus FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// A file, or an empty folder (fBsyErr for a folder with items).
OSStatus FSDeleteObject(const FSRef* ref);
// Into another folder of the same volume (diffVolErr otherwise); never replaces.
OSStatus FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
// Swaps the two files' contents atomically (renameat2 with RENAME_EXCHANGE):
// each path now holds the other's data. Because an FSRef names an identity,
// the callers use the new references: newRefA names the file now at a's path.
OSStatus FSExchangeObjectsWithRefs(const FSRef* a, const FSRef* b, FSRef* newRefA, FSRef* newRefB);
OSStatus FSExchangeObjects(const FSRef* a, const FSRef* b);

// ---- Forks ----
// The data fork is the file; the resource fork is read from an AppleDouble
// "._name" file beside it where one holds a resource fork.
enum : SInt8 {
    fsCurPerm = 0x00,
    fsRdPerm = 0x01,
    fsWrPerm = 0x02,
    fsRdWrPerm = 0x03,
    fsRdWrShPerm = 0x04,
};
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
    noCacheMask = 0x0020,
    forceReadMask = 0x0040,
};
enum : UInt16 {
    kFSAllocDefaultFlags = 0,
    kFSAllocAllOrNothingMask = 1,
    kFSAllocContiguousMask = 2,
    kFSAllocNoRoundUpMask = 4
};

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum);
// The data fork always exists; a resource fork is made as an AppleDouble file.
OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName);
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 UInt32 requestCount, void* buffer, UInt32* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  UInt32 requestCount, const void* buffer, UInt32* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSAllocateFork(FSIORefNum forkRefNum, UInt16 flags, UInt16 positionMode,
                     SInt64 positionOffset, UInt64 requestCount, UInt64* actualCount);
// Writes the fork's data to the disk (fsync).
OSErr FSFlushFork(FSIORefNum forkRefNum);
// Starts writing the fork's data to the disk without waiting
// (sync_file_range), so that a later FSFlushFork of many files written one
// after the other finds their data on its way and commits them together.
OSErr PXStartForkWriteback(FSIORefNum forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);

// Forks of an item, one per call: the data fork, then the resource fork when
// there is one; errFSNoMoreItems at the end. Start with a zeroed iterator.
struct CatPositionRec {
    SInt32 initialize;
    SInt16 priv[6];
};
OSErr FSIterateForks(const FSRef* ref, CatPositionRec* forkIterator, HFSUniStr255* forkName,
                     SInt64* forkSize, UInt64* forkPhysicalSize);

// ---- Folder iteration ----
typedef struct OpaqueFSIterator* FSIterator;
enum : UInt32 { kFSIterateFlat = 0, kFSIterateSubtree = 1, kFSIterateDelete = 2 };
// Items are listed in name order; kFSIterateDelete lets the caller delete the
// items as it goes (each call starts again from the first remaining item).
OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Any of the out arrays may be null; errFSNoMoreItems when nothing is left.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, UInt32 maximumObjects, UInt32* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specRecs,
                           HFSUniStr255* names);

// ---- Volumes ----
// A volume is a mounted file system; its number is stable for the run.
struct FSVolumeInfo {
    UTCDateTime createDate;
    UTCDateTime modifyDate;
    UTCDateTime backupDate;
    UTCDateTime checkedDate;
    UInt32 fileCount;
    UInt32 folderCount;
    UInt64 totalBytes;
    UInt64 freeBytes;
    UInt32 blockSize;
    UInt32 totalBlocks;
    UInt32 freeBlocks;
    UInt32 nextAllocation;
    UInt32 rsrcClumpSize;
    UInt32 dataClumpSize;
    UInt32 nextCatalogID;
    UInt8 finderInfo[32];
    UInt16 flags;
    UInt16 filesystemID;
    UInt16 signature;
    UInt16 driveNumber;
    SInt16 driverRefNum;
};
enum : FSVolumeInfoBitmap {
    kFSVolInfoNone = 0,
    kFSVolInfoCreateDate = 0x0001,
    kFSVolInfoModDate = 0x0002,
    kFSVolInfoBackupDate = 0x0004,
    kFSVolInfoCheckedDate = 0x0008,
    kFSVolInfoFileCount = 0x0010,
    kFSVolInfoDirCount = 0x0020,
    kFSVolInfoSizes = 0x0040,
    kFSVolInfoBlocks = 0x0080,
    kFSVolInfoNextAlloc = 0x0100,
    kFSVolInfoRsrcClump = 0x0200,
    kFSVolInfoDataClump = 0x0400,
    kFSVolInfoNextID = 0x0800,
    kFSVolInfoFinderInfo = 0x1000,
    kFSVolInfoFlags = 0x2000,
    kFSVolInfoFSInfo = 0x4000,
    kFSVolInfoDriveInfo = 0x8000,
    kFSVolInfoGettableInfo = 0xFFFF,
};
// Volume flags.
enum : UInt16 {
    kFSVolFlagDefaultVolumeMask = 0x0020,
    kFSVolFlagFilesOpenMask = 0x0040,
    kFSVolFlagHardwareLockedMask = 0x0080,
    kFSVolFlagSoftwareLockedMask = 0x8000
};

// volumeIndex 0: the volume named by volume; otherwise the index-th mounted
// volume the user sees (the root file system first), nsvErr past the last.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, UInt32 volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);

// Volume parameters (version 4).
struct GetVolParmsInfoBuffer {
    SInt16 vMVersion;
    SInt32 vMAttrib;
    Handle vMLocalHand;
    SInt32 vMServerAdr; // non-zero for a network volume
    SInt32 vMVolumeGrade;
    SInt16 vMForeignPrivID;
    SInt32 vMExtendedAttributes;
    void* vMDeviceID;
    UInt32 vMMaxNameLength;
};
enum : SInt32 {
    bHasCopyFile = 1 << 14,
    bNoRootTimes = 1 << 5,
    bSupportsFSExchangeObjects = 1 << 3,
    bIsEjectable = 1 << 0,
};
// actualSize may be null.
OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, UInt32 bufferSize,
                       UInt32* actualSize);
// The mount point path of a volume (UTF-8), for the layer's neighbours.
OSErr PXVolumeGetMountPath(FSVolumeRefNum volume, char* path, UInt32 maxPathSize);
// The first item named name inside folder (symbolic links are not followed
// and no other volume is entered), leaving out the subtree of skip when one
// is given, that test accepts (any, for a null test); fnfErr when there is
// none.
typedef bool (*PXItemSearchTest)(const FSRef* item, void* context);
OSErr PXSearchFolderByName(const FSRef* folder, const HFSUniStr255* name, PXItemSearchTest test,
                           void* context, const FSRef* skip, FSRef* found);
// Runs a saved search as the desktop's file manager writes one (an XML
// query: <text> the words, <location> the folder's URI, <recursive> whether
// below it, <mimetypes> the content types wanted): the items under the
// folder (links not followed, no other volume entered, hidden items left
// out) whose names hold the words, ignoring case, and whose content type,
// guessed from the name, is one wanted (any when none is named); at most
// `most`, in the order found. A search whose file cannot be read or holds
// no folder finds nothing (fnfErr; paramErr for a damaged query).
OSErr PXRunSavedSearch(const FSRef* search, UInt32 most, std::vector<FSRef>* found);

// ---- Aliases (our own record) ----
// The flattened record: a header, then the target's path, device, inode,
// volume identity and display name. It lives in a Handle and is stored as
// data ("Alias" of a file reference).
struct AliasRecord {
    OSType userType;
    UInt16 aliasSize;
};
typedef AliasRecord* AliasPtr;
typedef AliasPtr* AliasHandle;

typedef UInt32 FSAliasInfoBitmap;
enum : FSAliasInfoBitmap {
    kFSAliasInfoNone = 0,
    kFSAliasInfoVolumeCreateDate = 0x01,
    kFSAliasInfoTargetCreateDate = 0x02,
    kFSAliasInfoFinderInfo = 0x04,
    kFSAliasInfoIsDirectory = 0x08,
    kFSAliasInfoIDs = 0x10,
    kFSAliasInfoFSInfo = 0x20,
    kFSAliasInfoVolumeFlags = 0x40,
};
struct FSAliasInfo {
    UTCDateTime volumeCreateDate;
    UTCDateTime targetCreateDate;
    OSType fileType;
    OSType fileCreator;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt16 filesystemID;
    UInt16 signature;
    Boolean volumeIsBootVolume;
    Boolean volumeIsAutomounted;
    Boolean volumeIsEjectable;
    Boolean volumeHasPersistentFileIDs;
    Boolean isDirectory;
};

// Mount and resolve flags: resolving never asks the user here.
enum : UInt32 { kResolveAliasFileNoUI = 0x00000001, kResolveAliasTryFileIDFirst = 0x00000002 };

// An alias of target; fromFile (relative-to) is accepted and not used.
OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias);
OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias);
// Path first; then identity: the old folder's other names, then a bounded
// search of the home folder. wasChanged tells that the record no longer
// matches the target's path (the record itself is left as it is).
OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged);
OSErr FSResolveAliasWithMountFlags(const FSRef* fromFile, AliasHandle inAlias, FSRef* target,
                                   Boolean* wasChanged, UInt32 mountFlags);
// Brings the record up to date with target.
OSErr FSUpdateAlias(const FSRef* fromFile, const FSRef* target, AliasHandle alias,
                    Boolean* wasChanged);
// An alias file (a symbolic link) is replaced by its target; other items stay.
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains,
                                       Boolean* targetIsFolder, Boolean* wasAliased,
                                       UInt32 mountFlags);
// The stored names and facts; any out parameter may be null. pathString is
// the stored POSIX path (the caller releases it).
OSStatus FSCopyAliasInfo(AliasHandle inAlias, HFSUniStr255* targetName, HFSUniStr255* volumeName,
                         CFStringRef* pathString, FSAliasInfoBitmap* whichInfo, FSAliasInfo* info);
// Checks a flattened record read from outside; false for anything malformed.
Boolean PXAliasDataIsValid(const void* bytes, Size length);

// ---- Well-known folders ----
enum : SInt16 {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
    kClassicDomain = -32762,
};
enum : OSType {
    kPreferencesFolderType = FourCC("pref"),
    kApplicationSupportFolderType = FourCC("asup"),
    kTemporaryFolderType = FourCC("temp"),
    kChewableItemsFolderType = FourCC("flnt"),
    kTrashFolderType = FourCC("trsh"),
    kDesktopFolderType = FourCC("desk"),
    kDocumentsFolderType = FourCC("docs"),
    kCurrentUserFolderType = FourCC("cusr"),
    kApplicationsFolderType = FourCC("apps"),
    kMusicDocumentsFolderType = FourCC("\xB5"
                                       "doc"),
    kPictureDocumentsFolderType = FourCC("pdoc"),
    kMovieDocumentsFolderType = FourCC("mdoc"),
    kDownloadsFolderType = FourCC("down"),
    kStartupItemsFolderType = FourCC("strt"),
    kShutdownItemsFolderType = FourCC("shdf"),
    kFontsFolderType = FourCC("font"),
    kVolumeRootFolderType = FourCC("root"),
    kUsersFolderType = FourCC("usrs"),
};
enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

// vRefNum is a domain (or a volume for the trash); createFolder makes a
// missing folder. fnfErr where Linux has no such folder.
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
// The folder to watch for the trash of a volume (the home trash on the home
// folder's volume): the folder that holds its items, or while that is
// missing the nearest real folder on the way down to it from the volume's
// root, so that the trash's coming is seen. Nothing is made and no link is
// followed; nsvErr when the volume is not mounted.
OSErr PXTrashWatchFolder(FSVolumeRefNum volume, char* path, UInt32 maxPathSize);

// ---- File URLs ----
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* ref);
// This desktop has no per-file setting that hides a name's extension: file
// names always show it. unimpErr, which callers ignore.
OSStatus LSSetExtensionHiddenForRef(const FSRef* ref, Boolean hide);
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);

// ---- Launch Services facts about a file ----
// The name to show: a .desktop application's Name, otherwise the file's name
// as the desktop shows it.
OSStatus LSCopyDisplayNameForRef(const FSRef* ref, CFStringRef* displayName);
typedef UInt32 LSRequestedInfo;
enum : LSRequestedInfo {
    kLSRequestExtension = 0x01,
    kLSRequestTypeCreator = 0x02,
    kLSRequestBasicFlagsOnly = 0x04,
    kLSRequestAppTypeFlags = 0x08,
    kLSRequestAllFlags = 0x10,
    kLSRequestIconAndKind = 0x20,
    kLSRequestExtensionFlagsOnly = 0x40,
    kLSRequestAllInfo = 0xFFFFFFFF,
};
enum : UInt32 {
    kLSItemInfoIsPlainFile = 0x01,
    kLSItemInfoIsPackage = 0x02,
    kLSItemInfoIsApplication = 0x04,
    kLSItemInfoIsContainer = 0x08,
    kLSItemInfoIsAliasFile = 0x10,
    kLSItemInfoIsSymlink = 0x20,
    kLSItemInfoIsInvisible = 0x40,
    kLSItemInfoIsNativeApp = 0x80,
    kLSItemInfoIsVolume = 0x1000,
    kLSItemInfoExtensionIsHidden = 0x100000,
};
struct LSItemInfoRecord {
    UInt32 flags;
    OSType filetype;
    OSType creator;
    CFStringRef extension; // the caller releases it when asked for
};
OSStatus LSCopyItemInfoForRef(const FSRef* ref, LSRequestedInfo whichInfo,
                              LSItemInfoRecord* outItemInfo);
// The content type's description ("Plain text document"), as the desktop names it.
OSStatus LSCopyKindStringForRef(const FSRef* ref, CFStringRef* kindString);
// Gives GIO's MIME database reader its folders before anything of GIO reads
// the database, so that it is read and mapped once; a program calls it as it
// starts, before its first content type or launch, and each guess below
// makes sure of it. Cheap: nothing is read until a content type is asked for.
void PXSetMimeDatabaseFolders();
// The content type GIO guesses from a file name alone (g_content_type_guess
// without data; the caller frees it with g_free), its database read once.
char* PXGuessContentType(const char* name, int* uncertain = nullptr);

// ---- Extended attributes and the trash ----
// Copies the user's extended attributes (labels, Finder information, tags)
// from one item to another; none is an error where the file system has none.
OSStatus PXCopyExtendedAttributes(const FSRef* from, const FSRef* to);
// Moves the item to the desktop's trash (GIO); the item is gone from its place
// on success.
OSStatus PXMoveToTrash(const FSRef* ref);
// Removes the trash records (info/NAME.trashinfo beside the trash's files
// folder) whose item is no longer in files; 0 when there is nothing to do.
OSStatus PXRemoveStaleTrashRecords(const FSRef* trashFiles);

// ---- Test-only fault injection ----
// Makes the next system call of the given step fail once with errnoValue, so
// that tests can prove that a failure at each step leaves the old file whole.
enum PXFileFaultStep : int {
    kPXFaultNone = 0,
    kPXFaultCreate,     // creating a file or folder
    kPXFaultOpen,       // opening a fork
    kPXFaultWrite,      // writing a fork
    kPXFaultRead,       // reading a fork
    kPXFaultSync,       // fsync of a file
    kPXFaultSyncFolder, // fsync of a folder
    kPXFaultRename,     // rename or exchange
    kPXFaultSetInfo,    // setting mode, dates or attributes
    kPXFaultDelete,     // unlink or rmdir
    kPXFaultSetOwner,   // giving an item another owner or group
    kPXFaultWatch,      // watching a folder for changes
};
void PXFilesInjectFault(PXFileFaultStep step, int errnoValue, int skip = 0);
void PXFilesClearFaults();
// Keeps the locks this process sets in the process instead of in the
// immutable attribute, for a test without the right to change that attribute
// (CAP_LINUX_IMMUTABLE): a kept lock reads as locked and refuses deleting and
// renaming its item with EPERM, as the attribute does. Off forgets them.
void PXFilesKeepLocksInProcess(bool on);

// Maps an errno value to the status this layer reports for it.
OSStatus PXErrnoToOSStatus(int err);
