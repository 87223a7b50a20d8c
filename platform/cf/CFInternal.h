// Inside the CF layer: the object header every value shares, the concrete
// value structs, and helpers the CF source files use among themselves.
// Nothing outside platform/cf includes this.
#pragma once

#include "platform/cf/CF.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum : CFTypeID {
    kPXTypeIDAllocator = 1,
    kPXTypeIDNull,
    kPXTypeIDBoolean,
    kPXTypeIDNumber,
    kPXTypeIDString,
    kPXTypeIDData,
    kPXTypeIDDate,
    kPXTypeIDArray,
    kPXTypeIDDictionary,
    kPXTypeIDURL,
    kPXTypeIDError,
};

// Every CF value starts with this header. Immortal values (constant strings,
// Booleans, kCFNull, allocators) ignore retain and release.
struct PXCFObject {
    explicit PXCFObject(CFTypeID t, bool forever = false) : typeID(t), immortal(forever) {}
    virtual ~PXCFObject() = default;
    PXCFObject(const PXCFObject&) = delete;
    PXCFObject& operator=(const PXCFObject&) = delete;

    // Called only with another object of the same type id.
    virtual bool Equals(const PXCFObject& other) const { return this == &other; }
    virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
    // Readable description in UTF-8.
    virtual std::string Describe() const = 0;

    const CFTypeID typeID;
    const bool immortal;
    std::atomic<CFIndex> refCount{1};
};

inline const PXCFObject* PXObj(CFTypeRef cf) {
    return static_cast<const PXCFObject*>(cf);
}

// The object behind cf when it has the given type id, else null.
template <typename T> T* PXAs(CFTypeRef cf, CFTypeID type) {
    if (!cf)
        return nullptr;
    const PXCFObject* o = PXObj(cf);
    if (o->typeID != type)
        return nullptr;
    return const_cast<T*>(static_cast<const T*>(o));
}

struct __CFAllocator : PXCFObject {
    __CFAllocator() : PXCFObject(kPXTypeIDAllocator, true) {}
    std::string Describe() const override { return "<CFAllocator>"; }
};

struct __CFString : PXCFObject {
    explicit __CFString(std::u16string s, bool isMutable = false, bool forever = false)
        : PXCFObject(kPXTypeIDString, forever), chars(std::move(s)), mutableString(isMutable) {}
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;
    void Changed() { utf8Valid = hashValid = false; }

    std::u16string chars;
    const bool mutableString;
    mutable std::string utf8; // cache for CFStringGetCStringPtr
    mutable bool utf8Valid = false;
    mutable bool hashValid = false; // strings are hashed again for every dictionary look-up
    mutable CFHashCode hash = 0;
};

struct __CFData : PXCFObject {
    __CFData() : PXCFObject(kPXTypeIDData) {}
    ~__CFData() override;
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;
    const UInt8* Bytes() const { return external ? external : bytes.data(); }
    CFIndex Length() const { return external ? externalLength : CFIndex(bytes.size()); }

    std::vector<UInt8> bytes;
    const UInt8* external = nullptr; // no-copy data
    CFIndex externalLength = 0;
    bool freeExternal = false;
    bool mutableData = false;
};

struct __CFDate : PXCFObject {
    explicit __CFDate(CFAbsoluteTime t) : PXCFObject(kPXTypeIDDate), at(t) {}
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;
    CFAbsoluteTime at;
};

struct __CFNumber : PXCFObject {
    enum Kind { kSigned, kUnsigned, kReal };
    __CFNumber() : PXCFObject(kPXTypeIDNumber) {}
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;

    CFNumberType type = kCFNumberSInt64Type; // canonical type
    Kind kind = kSigned;
    SInt64 s = 0;
    UInt64 u = 0; // kUnsigned: values above INT64_MAX from property lists
    double d = 0;
};

struct __CFArray : PXCFObject {
    __CFArray() : PXCFObject(kPXTypeIDArray) {}
    ~__CFArray() override;
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override { return values.size(); }
    std::string Describe() const override;

    std::vector<const void*> values;
    CFArrayCallBacks callBacks{};
    bool mutableArray = false;
};

struct __CFDictionary : PXCFObject {
    struct Entry {
        const void* key;
        const void* value;
        CFHashCode hash;
        bool live;
    };
    __CFDictionary() : PXCFObject(kPXTypeIDDictionary) {}
    ~__CFDictionary() override;
    bool Equals(const PXCFObject& other) const override;
    CFHashCode Hash() const override { return CFHashCode(count); }
    std::string Describe() const override;

    // Entries in insertion order; removed ones are dead until compacted.
    std::vector<Entry> entries;
    // Open-addressed positions of entries (position + 1, 0 for free), made
    // only once there are more entries than a short scan handles well.
    std::vector<UInt32> index;
    CFIndex count = 0;
    CFDictionaryKeyCallBacks keyCallBacks{};
    CFDictionaryValueCallBacks valueCallBacks{};
    bool mutableDict = false;

    template <typename F> void ForEach(F f) const {
        for (const Entry& e : entries)
            if (e.live)
                f(e.key, e.value);
    }
};

struct __CFURL;
struct __CFError;

// ---- Helpers shared by the CF source files ----
bool PXCFCheckMutable(bool isMutable, const char* function);

// Whether range lies inside [0, length).
inline bool PXRangeValid(CFRange r, size_t length) {
    return r.location >= 0 && r.length >= 0 && size_t(r.location) <= length &&
           size_t(r.length) <= length - size_t(r.location);
}

// The call-backs of collections that hold CF values: CFRetain, CFRelease, CFEqual.
const void* PXRetainCallBack(CFAllocatorRef, const void* value);
void PXReleaseCallBack(CFAllocatorRef, const void* value);
Boolean PXEqualCallBack(const void* a, const void* b);

// UTF-8 <-> UTF-16. Decoding fails (returns false) on malformed UTF-8.
bool PXDecodeUTF8(std::string_view in, std::u16string& out);
// Encodes UTF-16 as UTF-8; lone surrogates become U+FFFD.
std::string PXEncodeUTF8(std::u16string_view in);
// Appends one code point as UTF-8.
void PXAppendUTF8(std::string& out, char32_t cp);

CFStringRef PXStringCreate(std::u16string chars);
CFStringRef PXStringCreateUTF8(std::string_view utf8); // null on malformed UTF-8
const std::u16string& PXStringChars(CFStringRef str);  // empty for null
std::string PXStringUTF8(CFStringRef str);
// Description of any value (a string stands for itself).
std::string PXDescribe(CFTypeRef cf);

CFNumberRef PXNumberCreateSigned(SInt64 v);
CFNumberRef PXNumberCreateUnsigned(UInt64 v); // keeps values above INT64_MAX
CFNumberRef PXNumberCreateReal(double v);

CFErrorRef PXErrorCreate(CFIndex code, std::string_view description);
