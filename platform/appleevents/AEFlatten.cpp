// The flattened form of a descriptor, as it travels between processes. The
// reader trusts nothing: every length and count is checked against the bytes
// that remain before anything is allocated, and nesting is bounded.
#include "platform/appleevents/AEInternal.h"
#include "platform/core/ByteOrder.h"

#include <cstring>
#include <new>

namespace {

constexpr Size kMinItemSize = 4 + 1 + 4; // type, shape, length or count
constexpr UInt8 kMagic[4] = {'P', 'X', 'A', 'E'};

void Put32(std::vector<UInt8>* out, UInt32 v) {
    UInt8 b[4] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
    out->insert(out->end(), b, b + 4);
}

bool WriteDesc(const AEDesc* d, std::vector<UInt8>* out, int depth);

bool WriteItems(const std::vector<AEItem>& items, bool keyed, std::vector<UInt8>* out, int depth) {
    if (items.size() > 0xFFFFFFFFu)
        return false;
    Put32(out, UInt32(items.size()));
    for (const AEItem& item : items) {
        if (keyed)
            Put32(out, item.key);
        if (!WriteDesc(&item.desc, out, depth + 1))
            return false;
    }
    return true;
}

bool WriteDesc(const AEDesc* d, std::vector<UInt8>* out, int depth) {
    if (depth > kPXAEMaxNestingDepth)
        return false;
    Put32(out, d->descriptorType);
    AEShape shape = pxae::ShapeOf(d);
    out->push_back(UInt8(shape));
    switch (shape) {
    case AEShape::kData: {
        Size n = pxae::DataSize(d);
        if (n > kPXAEMaxFlatSize)
            return false;
        Put32(out, UInt32(n));
        if (n)
            out->insert(out->end(), pxae::DataPtr(d), pxae::DataPtr(d) + n);
        return true;
    }
    case AEShape::kList:
        return WriteItems(d->dataHandle->items, false, out, depth);
    case AEShape::kRecord:
        return WriteItems(d->dataHandle->items, true, out, depth);
    case AEShape::kEvent:
        return WriteItems(d->dataHandle->attrs, true, out, depth) &&
               WriteItems(d->dataHandle->items, true, out, depth);
    }
    return false;
}

} // namespace

namespace pxae {

bool HasFlatMagic(const UInt8* header) {
    return std::memcmp(header, kMagic, 4) == 0;
}

UInt32 FlatBodyLength(const UInt8* header) {
    return PXGetBig32(header + 8);
}

// Builds the whole flattened form, or fails when it would exceed the limits.
OSStatus FlattenToVector(const AEDesc* d, std::vector<UInt8>* out) {
    out->clear();
    try {
        out->insert(out->end(), kMagic, kMagic + 4);
        out->push_back(UInt8(kPXAEFlatVersion >> 8));
        out->push_back(UInt8(kPXAEFlatVersion));
        out->push_back(0);
        out->push_back(0);
        Put32(out, 0);
        if (!WriteDesc(d, out, 0))
            return errAECorruptData;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    Size body = Size(out->size()) - kFlatHeaderSize;
    if (Size(out->size()) > kPXAEMaxFlatSize)
        return errAECorruptData;
    (*out)[8] = UInt8(body >> 24);
    (*out)[9] = UInt8(body >> 16);
    (*out)[10] = UInt8(body >> 8);
    (*out)[11] = UInt8(body);
    return noErr;
}

} // namespace pxae

namespace {

struct Reader {
    const UInt8* p;
    Size left;

    bool Get32(UInt32* v) {
        if (left < 4)
            return false;
        *v = PXGetBig32(p);
        p += 4;
        left -= 4;
        return true;
    }
    bool Get8(UInt8* v) {
        if (left < 1)
            return false;
        *v = *p++;
        --left;
        return true;
    }
};

OSStatus ReadDesc(Reader* r, AEDesc* out, int depth);

OSStatus ReadItems(Reader* r, bool keyed, std::vector<AEItem>* items, int depth) {
    UInt32 count;
    if (!r->Get32(&count))
        return errAECorruptData;
    // Each item needs at least its header: a count larger than the bytes left is a lie.
    Size minimum = kMinItemSize + (keyed ? 4 : 0);
    if (Size(count) > r->left / minimum)
        return errAECorruptData;
    items->reserve(count);
    for (UInt32 i = 0; i < count; ++i) {
        AEItem item{0, {typeNull, nullptr}, false};
        if (keyed && !r->Get32(&item.key))
            return errAECorruptData;
        OSStatus err = ReadDesc(r, &item.desc, depth + 1);
        if (err != noErr) {
            AEDisposeDesc(&item.desc);
            return err;
        }
        items->push_back(item);
    }
    return noErr;
}

OSStatus ReadData(Reader* r, DescType type, AEDesc* out) {
    UInt32 length;
    if (!r->Get32(&length) || Size(length) > r->left)
        return errAECorruptData;
    OSStatus err = AECreateDesc(type, r->p, Size(length), out);
    r->p += length;
    r->left -= Size(length);
    return err;
}

OSStatus ReadDesc(Reader* r, AEDesc* out, int depth) {
    AEInitializeDesc(out);
    if (depth > kPXAEMaxNestingDepth)
        return errAECorruptData;
    UInt32 type;
    UInt8 shape;
    if (!r->Get32(&type) || !r->Get8(&shape))
        return errAECorruptData;
    if (shape == UInt8(AEShape::kData)) {
        OSStatus err = ReadData(r, type, out);
        if (err == noErr && type == typeNull && out->dataHandle) // null carries no data
            return errAECorruptData;
        return err;
    }
    if (shape > UInt8(AEShape::kEvent))
        return errAECorruptData;
    OSStatus err = pxae::MakeStorage(type, AEShape(shape), out);
    if (err != noErr)
        return err;
    OpaqueAEDataStorageType* s = out->dataHandle;
    try {
        if (shape == UInt8(AEShape::kEvent))
            err = ReadItems(r, true, &s->attrs, depth);
        if (err == noErr)
            err = ReadItems(r, shape != UInt8(AEShape::kList), &s->items, depth);
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    return err;
}

} // namespace

Size AESizeOfFlattenedDesc(const AEDesc* desc) {
    std::vector<UInt8> out;
    if (!desc || pxae::FlattenToVector(desc, &out) != noErr)
        return 0;
    return Size(out.size());
}

OSStatus AEFlattenDesc(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize) {
    if (!desc || !buffer)
        return paramErr;
    std::vector<UInt8> out;
    OSStatus err = pxae::FlattenToVector(desc, &out);
    if (err != noErr)
        return err;
    if (actualSize)
        *actualSize = Size(out.size());
    if (Size(out.size()) > bufferSize)
        return errAEBufferTooSmall;
    std::memcpy(buffer, out.data(), out.size());
    return noErr;
}

OSStatus AEUnflattenDesc(const void* buffer, Size bufferSize, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    if (!buffer || bufferSize < pxae::kFlatHeaderSize ||
        bufferSize > kPXAEMaxFlatSize + pxae::kFlatHeaderSize)
        return errAECorruptData;
    const UInt8* p = static_cast<const UInt8*>(buffer);
    if (!pxae::HasFlatMagic(p))
        return errAECorruptData;
    UInt16 version = UInt16((p[4] << 8) | p[5]);
    if (version > kPXAEFlatVersion)
        return errAENewerVersion;
    if (version == 0)
        return errAECorruptData;
    UInt32 body = pxae::FlatBodyLength(p);
    if (Size(body) != bufferSize - pxae::kFlatHeaderSize)
        return errAECorruptData;
    Reader r{p + pxae::kFlatHeaderSize, Size(body)};
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = ReadDesc(&r, &desc, 0);
    if (err == noErr && r.left != 0)
        err = errAECorruptData; // trailing bytes
    if (err != noErr) {
        AEDisposeDesc(&desc);
        return err;
    }
    *result = desc;
    return noErr;
}
