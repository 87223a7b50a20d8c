// Byte buffers: copied, borrowed (no-copy) or mutable.
#include "platform/cf/CFInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A null reference or an object of another type comes back as null, so the public functions below
// can be handed either and take their do-nothing or null path.
__CFData* Dat(CFDataRef d) {
    return PXAs<__CFData>(d, kPXTypeIDData);
}

__CFData* MutableDat(CFMutableDataRef d, const char* fn) {
    __CFData* m = Dat(d);
    // The null test comes first because the flag is read through m. The function name is passed on
    // so the check knows which call was refused.
    return m && PXCFCheckMutable(m->mutableData, fn) ? m : nullptr;
}

} // namespace

// Copied bytes go with the vector; an external buffer is freed here only if the object took it
// over at creation.
__CFData::~__CFData() {
    if (freeExternal)
        std::free(const_cast<UInt8*>(external));
}

bool __CFData::Equals(const PXCFObject& other) const {
    auto& o = static_cast<const __CFData&>(other);
    // The zero-length case is settled before memcmp, since an empty vector may hand out a null
    // pointer.
    return Length() == o.Length() && (Length() == 0 || !std::memcmp(Bytes(), o.Bytes(), Length()));
}

CFHashCode __CFData::Hash() const {
    UInt64 h = 1469598103934665603ULL;
    const UInt8* b = Bytes();
    // Only the first 80 bytes are read, which bounds the cost for large data. Equal data still
    // hash alike; data of one length that differ only after byte 80 collide, and Equals has to
    // tell them apart.
    for (CFIndex i = 0, n = std::min<CFIndex>(Length(), 80); i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ULL;
    }
    return CFHashCode(h ^ UInt64(Length()));
}

std::string __CFData::Describe() const {
    std::string out = "<";
    const UInt8* b = Bytes();
    for (CFIndex i = 0; i < Length(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", b[i]);
        out += hex;
        // A space follows each group of four bytes unless nothing comes after it: bytes 01 to 06
        // give <01020304 0506>, and exactly four bytes give no trailing space.
        if (i % 4 == 3 && i + 1 < Length())
            out += ' ';
    }
    return out + ">";
}

CFTypeID CFDataGetTypeID() {
    return kPXTypeIDData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    // A null pointer is accepted only together with length 0, which makes empty data.
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    auto* d = new __CFData();
    d->bytes.assign(bytes, bytes + length);
    return d;
}

// With kCFAllocatorNull the caller keeps the bytes; otherwise they were
// malloc'd and are freed with the data.
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    auto* d = new __CFData();
    d->external = bytes ? bytes : reinterpret_cast<const UInt8*>("");
    d->externalLength = length;
    d->freeExternal = bytes && bytesDeallocator != kCFAllocatorNull;
    return d;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef data) {
    __CFData* d = Dat(data);
    // The copy owns its bytes even when the source only borrows them, so it can outlive the
    // caller's buffer.
    return d ? CFDataCreate(nullptr, d->Bytes(), d->Length()) : nullptr;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) {
    auto* d = new __CFData();
    d->mutableData = true;
    return d;
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef data) {
    __CFData* src = Dat(data);
    auto* d = new __CFData();
    d->mutableData = true;
    // A null or foreign source yields empty mutable data rather than null, unlike
    // CFDataCreateCopy.
    if (src)
        d->bytes.assign(src->Bytes(), src->Bytes() + src->Length());
    return d;
}

CFIndex CFDataGetLength(CFDataRef data) {
    __CFData* d = Dat(data);
    return d ? d->Length() : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    __CFData* d = Dat(data);
    return d ? d->Bytes() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data) {
    __CFData* d = MutableDat(data, "CFDataGetMutableBytePtr");
    // The pointer goes straight into the vector, so a later call that grows or replaces the bytes
    // can leave it dangling.
    return d ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer) {
    __CFData* d = Dat(data);
    // A range that reaches past the end copies nothing at all; it is not clipped.
    if (d && buffer && PXRangeValid(range, size_t(d->Length())) && range.length)
        std::memcpy(buffer, d->Bytes() + range.location, size_t(range.length));
}

void CFDataSetLength(CFMutableDataRef data, CFIndex length) {
    // Shrinking drops the tail and growing fills with zeros. A negative length is ignored.
    if (__CFData* d = MutableDat(data, "CFDataSetLength"); d && length >= 0)
        d->bytes.resize(size_t(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef data, CFIndex extraLength) {
    if (__CFData* d = MutableDat(data, "CFDataIncreaseLength"); d && extraLength >= 0)
        d->bytes.resize(d->bytes.size() + size_t(extraLength), 0);
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length) {
    __CFData* d = MutableDat(data, "CFDataAppendBytes");
    if (d && bytes && length > 0)
        d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

// Replaces range with newLength bytes, and the two lengths may differ: in 5 bytes, replacing {1,
// 2} with 3 bytes gives 6. An empty range inserts, and at location == length it appends.
void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) {
    __CFData* d = MutableDat(data, "CFDataReplaceBytes");
    if (!d || !PXRangeValid(range, size_t(d->Length())) || newLength < 0 ||
        (newLength && !newBytes))
        return;
    std::vector<UInt8> with; // a copy: newBytes may point into the data itself
    if (newLength)
        with.assign(newBytes, newBytes + newLength);
    auto at = d->bytes.begin() + range.location;
    d->bytes.erase(at, at + range.length);
    // The position is worked out again because erase invalidated the iterator at.
    d->bytes.insert(d->bytes.begin() + range.location, with.begin(), with.end());
}

void CFDataDeleteBytes(CFMutableDataRef data, CFRange range) {
    CFDataReplaceBytes(data, range, nullptr, 0);
}
