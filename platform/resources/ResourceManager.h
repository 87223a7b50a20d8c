// The Resource Manager for old resource files: open, create, read and write
// resource forks held in an AppleDouble file ("._name" beside the file) or in
// a file that is itself a raw fork. Handles returned by the Get calls belong
// to the open file until they are detached or released; every call sets the
// error that ResError() returns afterwards.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <vector>

typedef SInt16 ResFileRefNum;

// Resource attributes (the byte stored with each resource).
enum : UInt8 {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2
};

OSErr ResError();
// The Resource Manager's own results beside those of Core.h.
enum : OSErr {
    rmvResFailed = -196, // RemoveResource of no resource, or in a read-only file
    resAttrErr = -198,   // a changed resource cannot be detached or released
};

// Where a new resource fork is kept.
enum PXResForkPlace { kPXForkInAppleDouble = 0, kPXForkRaw = 1 };

// Creates the file (empty data fork) with an empty resource fork: in "._name"
// beside it, or as the file itself for a raw fork. dupFNErr when the fork
// already exists. Sets ResError and returns it.
OSErr PXCreateResFileAtPath(const char* path, PXResForkPlace place);
// Opens the resource fork of the file at path (its AppleDouble file when one
// holds a fork, else the file itself as a raw fork) and makes it the current
// resource file. -1 on failure (ResError: fnfErr, mapReadErr, ...). Opening a
// file that is already open returns the same reference number.
ResFileRefNum PXOpenResFileAtPath(const char* path, SInt8 permission);
// Reads the raw bytes of the file's resource fork (its AppleDouble file's
// fork entry, else the file itself as a raw fork) without opening it as a
// resource file, so that a caller can check the layout first. fnfErr for no
// file, eofErr for a file without a fork, mapReadErr for an AppleDouble file
// that is damaged or a fork larger than any valid one.
OSErr PXReadResourceForkBytes(const char* path, std::vector<UInt8>& fork);

ResFileRefNum CurResFile();
void UseResFile(ResFileRefNum refNum);
// Writes a changed map and changed resources, then closes the file and
// disposes of its resource handles.
void CloseResFile(ResFileRefNum refNum);
// Writes the file's fork to disk when anything changed (safely: a new file is
// written and renamed over the old one).
void UpdateResFile(ResFileRefNum refNum);

// Counts and indexed access in the current file only.
SInt16 Count1Types();
void Get1IndType(ResType* type, SInt16 index);
SInt16 Count1Resources(ResType type);
Handle Get1IndResource(ResType type, SInt16 index);
Handle Get1Resource(ResType type, SInt16 id);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
// Searches the current file and then the files opened before it.
Handle GetResource(ResType type, SInt16 id);

void GetResInfo(Handle resource, SInt16* id, ResType* type, Str255 name);
SInt16 GetResAttrs(Handle resource);
void SetResAttrs(Handle resource, SInt16 attrs);
// Makes a handle a resource of the current file (written at the next update).
// addResFailed when the handle is already a resource, the file is read-only,
// or the fork cannot hold it.
void AddResource(Handle data, ResType type, SInt16 id, ConstStr255Param name);
void ChangedResource(Handle resource);
void WriteResource(Handle resource);
// Removes the resource from its file; the handle becomes the caller's.
void RemoveResource(Handle resource);
// The handle stops being a resource and becomes the caller's.
void DetachResource(Handle resource);
// Disposes of a resource handle that has not been changed.
void ReleaseResource(Handle resource);
void LoadResource(Handle resource);

// The same by file reference. The new file's resource fork is made in its
// AppleDouble file when forkName is the resource fork's name, or as the file
// itself when it is the data fork's name (errFSForkNotFound otherwise).
OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef,
                           FSSpec* newSpec);
ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission);
