// Applications and bundles: whether an item is an application, its
// identifier, name, version, type and creator (also for folders, .desktop
// files and executables without any Finder information), whether it runs on
// this processor, the data it accepts, the program's own bundle resources,
// the running system's version, and the small cache of application names.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// The program's own application bundle, set at start-up.
extern FSRef gApplicationFSRef;

typedef struct OpaqueIconRef* IconRef;

Boolean IsApplicationFileType(OSType fileType);
// Classic applications do not exist here: the flag is always false; the
// status is that of reading the item.
OSStatus IsClassicApplication(const FSRef* ref, bool* isClassic);
CFStringRef CopyFSRefBundleIdentifier(const FSRef* ref);
CFStringRef CopyFSRefBundleName(const FSRef* ref);
// Always 0; unknown parts are '????'.
OSStatus GetPackageTypeAndCreator(const FSRef* ref, OSType* type, OSType* creator);
void CopyBundleIdentifierAndVersion(const FSRef* ref, CFStringRef* identifier,
                                    CFStringRef* version);
CFStringRef CopyBundleVersionString(const FSRef* ref);
// True when the application's executable runs on this machine's processor
// family (x86); is64 is set for 64-bit executables, scripts and Java bundles.
bool ApplicationRunsOnIntel(const FSRef* ref, Boolean* is64);
// The data types the application accepts, as content types.
CFMutableArrayRef CopyApplicationServiceSendTypes(const FSRef* application);

Boolean GetBundleResourceFSRef(CFStringRef name, FSRef* ref);
Boolean GetParticularBundleResourceFSRef(CFBundleRef bundle, CFStringRef name, FSRef* ref);
IconRef GetBundleResourceIconRef(CFStringRef name);
Boolean GetHelpFilesFolder(FSRef* ref);

CFStringRef CopySystemVersionString();
CFStringRef CopySystemBuildString();

constexpr int kApplicationNameCacheSize = 48;
struct ApplicationNameCacheEntry {
    OSType fileType;
    OSType creator;
    CFStringRef name;
};
void InitApplicationNameCache();
void CacheApplicationName(OSType fileType, OSType creator, CFStringRef name);
void ClearApplicationNameCache();
void ReleaseApplicationNameCache();
// The cached name of (type, creator), retained for the caller; null on a miss.
CFStringRef CopyCachedApplicationName(OSType fileType, OSType creator);
// For tests: the entry at index, and the count and round-robin index.
const ApplicationNameCacheEntry& PXApplicationNameCacheEntry(int index);
UInt16 PXApplicationNameCacheCount();
