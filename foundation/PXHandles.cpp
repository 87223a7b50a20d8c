#include "foundation/PXHandles.h"

#include "foundation/PXResourceSounds.h"

#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/core/ByteOrder.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Compression.h"
#include "platform/resources/ResourceManager.h"
#include "platform/ui/Alerts.h"

#include <cstring>

namespace {

void DebugAllocationFailure(const char* text, OSErr err) {
    Str255 message, number;
    CStringToPString(text, message);
    NumToString(err, number);
    AppendPascalString(message, number, message);
    DebugStr(message);
}

bool HasCompressedTag(Handle h, Size size) {
    return size >= kCompressedHandleHeaderSize &&
           PXGetBig32(reinterpret_cast<const UInt8*>(*h)) == kCompressedHandleTag;
}

} // namespace

// ---- Allocation and handles ----

Ptr SafeNewPtr(Size size) {
    Ptr p = NewPtrClear(size);
    OSErr err = MemError();
    if (gDebugMode && (!p || err != noErr))
        DebugAllocationFailure("Pelorix failed in SafeNewPtr!; error #", err);
    return p;
}

Handle SafeNewHandle(Size size) {
    Handle h = NewHandleClear(size);
    OSErr err = MemError();
    if (gDebugMode && (!h || err != noErr))
        DebugAllocationFailure("Pelorix failed in SafeNewHandle!; error #", err);
    return h;
}

OSErr SafeDisposeHandle(Handle h) {
    if (!h || !*h)
        return paramErr;
    DisposeHandle(h);
    return MemError();
}

Boolean EqualHandles(Handle a, Handle b) {
    if (!a || !b)
        return !a && !b;
    Size size = GetHandleSize(a);
    if (size != GetHandleSize(b))
        return false;
    if (size == 0)
        return true;
    return std::memcmp(*a, *b, size_t(size)) == 0;
}

// ---- Handles and CF data ----

CFDataRef CopyCFDataFromHandle(Handle h) {
    if (!h)
        return nullptr;
    Size size = GetHandleSize(h);
    SInt8 state = HGetState(h);
    HLock(h);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault,
                                  size > 0 ? reinterpret_cast<const UInt8*>(*h) : nullptr, size);
    HSetState(h, state);
    return data;
}

Handle CopyHandleFromCFData(CFDataRef data) {
    CFIndex length = data ? CFDataGetLength(data) : 0;
    if (length < 1)
        return nullptr;
    Handle h = SafeNewHandle(length);
    if (!h)
        return nullptr;
    HLock(h);
    std::memcpy(*h, CFDataGetBytePtr(data), size_t(length));
    HUnlock(h);
    // Stored values may be plain or compressed; a damaged compressed value is
    // refused rather than handed on as raw bytes.
    if (length > kCompressedHandleHeaderSize && HasCompressedTag(h, length)) {
        Handle inflated = DecompressHandle(h);
        DisposeHandle(h);
        return inflated;
    }
    return h;
}

// ---- Compression ----

Handle CompressHandle(Handle h) {
    if (!h || !*h)
        return nullptr;
    Size size = GetHandleSize(h);
    if (size <= 0 || UInt64(size) > 0xFFFFFFFFull)
        return nullptr;
    UInt32 bound = UInt32(double(size) * 1.001 + 12.0);
    Handle out = NewHandle(Size(bound) + kCompressedHandleHeaderSize);
    if (!out)
        return nullptr;
    HLockHi(h);
    HLockHi(out);
    UInt32 compressedLength = bound;
    bool ok = PXZlibCompress(reinterpret_cast<UInt8*>(*out) + kCompressedHandleHeaderSize,
                             &compressedLength, reinterpret_cast<const UInt8*>(*h),
                             UInt32(size)) == noErr;
    if (ok) {
        PXPutBig32(reinterpret_cast<UInt8*>(*out), kCompressedHandleTag);
        PXPutBig32(reinterpret_cast<UInt8*>(*out) + 4, UInt32(size));
    }
    HUnlock(h);
    HUnlock(out);
    if (ok && compressedLength < bound) {
        SetHandleSize(out, Size(compressedLength) + kCompressedHandleHeaderSize);
        ok = MemError() == noErr;
    }
    if (!ok) {
        DisposeHandle(out);
        return nullptr;
    }
    return out;
}

Handle DecompressHandle(Handle h) {
    if (!h || !*h)
        return nullptr;
    Size size = GetHandleSize(h);
    if (size < kCompressedHandleHeaderSize + 1 || !HasCompressedTag(h, size))
        return nullptr;
    UInt32 length = PXGetBig32(reinterpret_cast<const UInt8*>(*h) + 4);
    // A declared length is outside input: refuse 0 and anything beyond the
    // bound before allocating for it.
    if (length == 0 || length > kMaxDecompressedLength)
        return nullptr;
    Handle out = NewHandle(Size(length));
    if (!out)
        return nullptr;
    HLock(h);
    HLock(out);
    UInt32 produced = length;
    OSErr err = PXZlibUncompress(reinterpret_cast<UInt8*>(*out), &produced,
                                 reinterpret_cast<const UInt8*>(*h) + kCompressedHandleHeaderSize,
                                 UInt32(size - kCompressedHandleHeaderSize));
    HUnlock(h);
    HUnlock(out);
    if (err != noErr || produced != length) {
        DisposeHandle(out);
        return nullptr;
    }
    return out;
}

Handle GetDecompressedResource(ResType type, SInt16 id) {
    Handle resource = Get1Resource(type, id);
    if (!resource)
        return nullptr;
    Handle inflated = DecompressHandle(resource);
    ReleaseResource(resource);
    return inflated;
}

// ---- Resources ----

OSErr SafeAddResource(Handle data, ResType type, SInt16 id, ConstStr255Param name) {
    SInt32 count = 0;
    SInt16 types = Count1Types();
    for (SInt16 i = 1; i <= types; i++) {
        ResType each;
        Get1IndType(&each, i);
        count += Count1Resources(each);
    }
    if (count > kMaxResourcesPerFile - 1)
        return addResFailed;
    AddResource(data, type, id, name);
    OSErr err = ResError();
    if (err == eofErr) {
        UpdateResFile(CurResFile());
        AddResource(data, type, id, name);
        err = ResError();
    }
    return err;
}

OSErr CreateResourceFileWithName(const FSRef* parent, CFStringRef name,
                                 FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                                 FSRef* outRef, FSSpec* outSpec) {
    if (!parent || !name)
        return paramErr;
    HFSUniStr255 uniName, forkName;
    OSErr err = OSErr(CFStringToHFSUniStr255(name, &uniName, true)); // ':' becomes '-'
    if (err == noErr)
        err = FSGetResourceForkName(&forkName);
    if (err == noErr)
        err = FSCreateResourceFile(parent, uniName.length, uniName.unicode, whichInfo, info,
                                   forkName.length, forkName.unicode, outRef, outSpec);
    return err;
}

CFStringRef CopyResourceAsCFString(ResType type, SInt16 id, CFStringEncoding encoding) {
    Handle resource = Get1Resource(type, id);
    if (!resource)
        return nullptr;
    CFStringRef text = nullptr;
    if (const CFRef<CFDataRef> data{CopyCFDataFromHandle(resource)})
        text = CFStringCreateFromExternalRepresentation(kCFAllocatorDefault, data, encoding);
    ReleaseResource(resource);
    return text;
}

Handle CreateHandleDataReference(Handle data, ConstStr255Param fileName, OSType fileType) {
    Handle ref = NewHandle(sizeof(Handle));
    if (!ref)
        return nullptr;
    std::memcpy(*ref, &data, sizeof(Handle));
    if (fileType == 0)
        return ref;
    static const UInt8 kEmptyName[1] = {0};
    ConstStr255Param name = fileName ? fileName : kEmptyName;
    UInt8 atom[12];
    PXPutBig32(atom, 12);
    PXPutBig32(atom + 4, FourCC("ftyp"));
    PXPutBig32(atom + 8, fileType);
    if (PtrAndHand(name, ref, 1 + name[0]) != noErr || PtrAndHand(atom, ref, 12) != noErr) {
        DisposeHandle(ref);
        return nullptr;
    }
    return ref;
}

// ---- Sounds ----

// Frees a resource sound soon after it has finished playing.
OSErr ReleaseFinishedSound() {
    return PXReleaseFinishedResourceSound();
}
