// Property-list files read and written whole.
#include "foundation/PXPlistFiles.h"

#include "foundation/PXFileOps.h"
#include "foundation/PXGlobals.h"
#include "platform/cf/CFRef.h"

#include <cerrno>
#include <vector>

namespace {

// A property-list file larger than this is not read.
constexpr UInt64 kMaxPlistFileSize = UInt64(64) << 20;

// The file layer's statuses come from errno values; map them as the errno
// values they stand for. A read-only file or disk counts as a refused write
// only when writing.
OSStatus MapFileStatus(OSStatus err, bool writing) {
    switch (err) {
    case noErr:
    case dskFulErr:
    case fnfErr:
        return err;
    case permErr:
    case afpAccessDenied:
        return wrPermErr;
    case wPrErr:
    case wrPermErr:
    case vLckdErr:
        return writing ? wrPermErr : ioErr;
    default:
        return ioErr;
    }
}

OSStatus ReadWholeFile(const FSRef* file, std::vector<UInt8>* bytes) {
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(file, kFSCatInfoDataSizes | kFSCatInfoNodeFlags, &info, nullptr,
                                    nullptr, nullptr);
    if (err)
        return err;
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) || info.dataLogicalSize > kMaxPlistFileSize)
        return ioErr;
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum refNum;
    if ((err = FSOpenFork(file, fork.length, fork.unicode, fsRdPerm, &refNum)) != noErr)
        return err;
    bytes->resize(size_t(info.dataLogicalSize));
    UInt32 got = 0;
    if (!bytes->empty())
        err = FSReadFork(refNum, fsFromStart, 0, UInt32(bytes->size()), bytes->data(), &got);
    FSCloseFork(refNum);
    return err;
}

} // namespace

OSStatus PlistWriteErrnoToOSStatus(int err) {
    return err == 0 ? OSStatus(ioErr) : MapFileStatus(PXErrnoToOSStatus(err), true);
}

OSStatus PlistReadErrnoToOSStatus(int err) {
    // A descriptor that went away under the read is the file gone, not a
    // fault of the disk.
    return err == EBADF ? OSStatus(fnfErr) : MapFileStatus(PXErrnoToOSStatus(err), false);
}

namespace {

CFDataRef CreateListData(CFPropertyListRef list, Boolean xml) {
    CFRef<CFDataRef> data(CFPropertyListCreateData(
        kCFAllocatorDefault, list,
        xml ? kCFPropertyListXMLFormat_v1_0 : kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    if (data && CFDataGetLength(data) == 0)
        return nullptr;
    return data.release();
}

OSStatus WriteResult(OSStatus err) {
    if (err && gDebugMode)
        CFShow(CFSTR("  Error from CFWriteStreamGetError (Posix)"));
    return MapFileStatus(err, true);
}

} // namespace

OSStatus WritePropertyListToFile(CFPropertyListRef list, const FSRef* file, Boolean xml,
                                 FSRef* newRef) {
    if (!list || !file || !FSIsFSRefValid(file))
        return ioErr;
    CFRef<CFDataRef> data(CreateListData(list, xml));
    if (!data)
        return ioErr;
    // A safe save: the old file stays whole until the new one is complete.
    return WriteResult(
        SafeSaveFileData(file, CFDataGetBytePtr(data), CFDataGetLength(data), newRef));
}

OSStatus WritePropertyListToSaveTemporary(CFPropertyListRef list, const FSRef* folder, Boolean xml,
                                          PXSaveLocks* locks, FSRef* temporary) {
    if (!list || !folder || !locks || !temporary)
        return ioErr;
    CFRef<CFDataRef> data(CreateListData(list, xml));
    if (!data)
        return ioErr;
    return WriteResult(WriteSaveTemporary(folder, CFDataGetBytePtr(data), CFDataGetLength(data),
                                          locks, temporary));
}

OSStatus ReadPropertyListFile(const FSRef* file, CFPropertyListRef* list, CFOptionFlags option) {
    if (!list)
        return paramErr;
    *list = nullptr;
    if (!file)
        return ioErr;
    std::vector<UInt8> bytes;
    OSStatus err = ReadWholeFile(file, &bytes);
    if (err)
        return MapFileStatus(err, false);
    if (bytes.empty())
        return ioErr;
    // The values read copy what they hold, so the bytes are lent, not copied.
    CFRef<CFDataRef> data(CFDataCreateWithBytesNoCopy(kCFAllocatorDefault, bytes.data(),
                                                      CFIndex(bytes.size()), kCFAllocatorNull));
    if (!data)
        return ioErr;
    CFPropertyListRef result =
        CFPropertyListCreateWithData(kCFAllocatorDefault, data, option, nullptr, nullptr);
    if (!result)
        return ioErr; // not a property list
    *list = result;
    return noErr;
}
