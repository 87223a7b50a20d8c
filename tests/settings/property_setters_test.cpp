// Setters by property code: each value type to its stored property-list form.
#include "settings/PXPropertySetters.h"

#include "foundation/PXHandles.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

CFRef<CFMutableDictionaryRef> NewDict() {
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

template <typename T> CFRef<CFTypeRef> Num(CFNumberType type, T v) {
    return CFRef<CFTypeRef>(CFNumberCreate(nullptr, type, &v));
}

CFRef<CFTypeRef> Str(const char* s) {
    return CFRef<CFTypeRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

CFRef<CFTypeRef> Arr(std::vector<CFRef<CFTypeRef>> values) {
    std::vector<const void*> v;
    for (auto& x : values)
        v.push_back(x.get());
    return CFRef<CFTypeRef>(
        CFArrayCreate(nullptr, v.data(), CFIndex(v.size()), &kCFTypeArrayCallBacks));
}

CFRef<CFTypeRef> Dict(std::vector<std::pair<const char*, CFTypeRef>> entries) {
    auto d = NewDict();
    for (auto& e : entries)
        CFDictionarySetValue(d, Str(e.first), e.second);
    return CFRef<CFTypeRef>(CFRetain(d.get()));
}

CFRef<CFTypeRef> Data(const std::string& bytes) {
    return CFRef<CFTypeRef>(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
}

Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The compressed form of bytes, as the compressed-handle code makes it.
CFRef<CFTypeRef> CompressedData(const std::string& bytes) {
    Handle h = HandleOf(bytes);
    Handle z = CompressHandle(h);
    CFRef<CFTypeRef> d(CopyCFDataFromHandle(z));
    DisposeHandle(h);
    DisposeHandle(z);
    return d;
}

// Equal values, and numbers of the same stored type at every level.
bool SameStoredForm(CFTypeRef a, CFTypeRef b) {
    if (!CFEqual(a, b) || CFGetTypeID(a) != CFGetTypeID(b))
        return false;
    if (CFGetTypeID(a) == CFNumberGetTypeID())
        return CFNumberGetType(CFNumberRef(a)) == CFNumberGetType(CFNumberRef(b));
    if (CFGetTypeID(a) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(a)); ++i)
            if (!SameStoredForm(CFArrayGetValueAtIndex(CFArrayRef(a), i),
                                CFArrayGetValueAtIndex(CFArrayRef(b), i)))
                return false;
    return true;
}

const HotKeyChord kNoKey = {0, 0, 0, 0, 0, 1, {0, 0}};
const HotKeyChord kOptionCommand12 = {1, 0, 1, 0, 12, 0, {0, 0}};
const HotKeyChord kNegativeKey = {0, 1, 0, 1, -3, 0, {0, 0}};
const std::string kIcon = "icon bytes icon bytes icon bytes";

typedef std::function<OSStatus(CFMutableDictionaryRef, OSType)> Setter;

struct Case {
    const char* what;
    OSType code; // a code with a key
    bool compress;
    Setter set;
    OSStatus result;
    CFRef<CFTypeRef> stored; // null: nothing stored
};

std::vector<Case> Cases() {
    // Kept for the run: the setters must not consume them.
    static Handle icon = HandleOf(kIcon);
    static Handle empty = HandleOf("");
    auto recent = Arr({Str("a"), Num(kCFNumberSInt32Type, 1)});
    auto yes = CFRef<CFTypeRef>::Retain(kCFBooleanTrue);
    auto no = CFRef<CFTypeRef>::Retain(kCFBooleanFalse);
    return {
        {"bool 2", FourCC("pDBG"), false,
         [](auto d, auto c) { return SetPropertyBoolean(d, c, 2); }, 0, yes},
        {"bool 0", FourCC("pDBG"), false,
         [](auto d, auto c) { return SetPropertyBoolean(d, c, 0); }, 0, no},
        {"long -1", FourCC("pHSL"), false,
         [](auto d, auto c) { return SetPropertySInt32(d, c, -1); }, 0,
         Num(kCFNumberSInt32Type, SInt32(-1))},
        {"comp", FourCC("pICd"), false,
         [](auto d, auto c) { return SetPropertySInt64(d, c, -(SInt64(1) << 40)); }, 0,
         Num(kCFNumberSInt64Type, -(SInt64(1) << 40))},
        {"doub", FourCC("pAFS"), false,
         [](auto d, auto c) { return SetPropertyDouble(d, c, 1.25); }, 0,
         Num(kCFNumberFloat64Type, 1.25)},
        {"cfat", FourCC("pIOd"), false,
         [](auto d, auto c) { return SetPropertyAbsoluteTime(d, c, 221022245.5); }, 0,
         Num(kCFNumberFloat64Type, 221022245.5)},
        {"psn", FourCC("pPSN"), false,
         [](auto d, auto c) { return SetPropertyLongPair(d, c, 1, -2); }, 0,
         Arr({Num(kCFNumberSInt32Type, SInt32(1)), Num(kCFNumberSInt32Type, SInt32(-2))})},
        {"type Dock", FourCC("pCRE"), false,
         [](auto d, auto c) { return SetPropertyOSType(d, c, FourCC("Dock")); }, 0, Str("Dock")},
        {"type ????", FourCC("pTYP"), false,
         [](auto d, auto c) { return SetPropertyOSType(d, c, FourCC("????")); }, 0, Str("????")},
        {"icns plain", FourCC("Icon"), false,
         [](auto d, auto c) { return SetPropertyHandleData(d, c, icon); }, 0, Data(kIcon)},
        {"icns compressed", FourCC("Icon"), true,
         [](auto d, auto c) { return SetPropertyHandleData(d, c, icon); }, 0,
         CompressedData(kIcon)},
        {"icns empty plain", FourCC("pEJI"), false,
         [](auto d, auto c) { return SetPropertyHandleData(d, c, empty); }, 0, Data("")},
        {"icns empty compressed",
         FourCC("pEJI"),
         true,
         [](auto d, auto c) { return SetPropertyHandleData(d, c, empty); },
         paramErr,
         {}},
        {"alis null",
         FourCC("pALI"),
         false,
         [](auto d, auto c) { return SetPropertyHandleData(d, c, nullptr); },
         paramErr,
         {}},
        {"enum", FourCC("pARK"), false,
         [](auto d, auto c) { return SetPropertyEnum(d, c, FourCC("ArrN")); }, 0,
         Str("ArrangeByName")},
        {"enum with blank", FourCC("pTNP"), false,
         [](auto d, auto c) { return SetPropertyEnum(d, c, FourCC("Top ")); }, 0, Str("Top")},
        {"enum unknown",
         FourCC("pARK"),
         false,
         [](auto d, auto c) { return SetPropertyEnum(d, c, 0x546F7000); },
         paramErr,
         {}},
        {"itxt", FourCC("pnam"), false,
         [](auto d, auto c) { return SetPropertyString(d, c, CFSTR("Dock 1")); }, 0, Str("Dock 1")},
        {"itxt null",
         FourCC("pnam"),
         false,
         [](auto d, auto c) { return SetPropertyString(d, c, nullptr); },
         0,
         {}},
        {"CFTy", FourCC("pRCI"), false,
         [recent](auto d, auto c) { return SetPropertyCFValue(d, c, recent.get()); }, 0, recent},
        {"CFTy null",
         FourCC("pRCI"),
         false,
         [](auto d, auto c) { return SetPropertyCFValue(d, c, nullptr); },
         0,
         {}},
        {"QDpt", FourCC("pPOS"), false,
         [](auto d, auto c) {
             return SetPropertyPoint(d, c, Point{40, 10});
         },
         0, Arr({Num(kCFNumberSInt16Type, SInt16(10)), Num(kCFNumberSInt16Type, SInt16(40))})},
        {"HotK none", FourCC("pBHK"), false,
         [](auto d, auto c) { return SetPropertyHotKey(d, c, kNoKey); }, 0, Dict({})},
        {"HotK option command 12", FourCC("pBHK"), false,
         [](auto d, auto c) { return SetPropertyHotKey(d, c, kOptionCommand12); }, 0,
         Dict({{"Option", kCFBooleanTrue},
               {"Control", kCFBooleanFalse},
               {"Command", kCFBooleanTrue},
               {"Shift", kCFBooleanFalse},
               {"Key", Num(kCFNumberSInt32Type, SInt32(12)).get()}})},
        {"HotK negative key", FourCC("pHHK"), false,
         [](auto d, auto c) { return SetPropertyHotKey(d, c, kNegativeKey); }, 0,
         Dict({{"Option", kCFBooleanFalse},
               {"Control", kCFBooleanTrue},
               {"Command", kCFBooleanFalse},
               {"Shift", kCFBooleanTrue},
               {"Key", Num(kCFNumberSInt32Type, SInt32(-3)).get()}})},
    };
}

struct CompressSetting {
    explicit CompressSetting(bool on) : saved(gPrefs.CompressIconResources) {
        gPrefs.CompressIconResources = on;
    }
    ~CompressSetting() { gPrefs.CompressIconResources = saved; }
    Boolean saved;
};

} // namespace

TEST(PropertySetters, EachTypeHasItsStoredForm) {
    for (const Case& c : Cases()) {
        CompressSetting setting(c.compress);
        auto dict = NewDict();
        CFDictionarySetValue(dict, CFSTR("Other"), CFSTR("kept"));
        ASSERT_EQ(c.set(dict, c.code), c.result) << c.what;
        CFStringRef key = KeyForPropertyCode(c.code);
        CFTypeRef stored = CFDictionaryGetValue(dict, key);
        if (!c.stored) {
            EXPECT_EQ(stored, nullptr) << c.what;
            EXPECT_EQ(CFDictionaryGetCount(dict), 1) << c.what;
            continue;
        }
        ASSERT_NE(stored, nullptr) << c.what;
        EXPECT_TRUE(SameStoredForm(stored, c.stored)) << c.what;
        EXPECT_EQ(CFDictionaryGetCount(dict), 2) << c.what;
        // Storing again replaces the value rather than adding one.
        ASSERT_EQ(c.set(dict, c.code), c.result) << c.what;
        EXPECT_EQ(CFDictionaryGetCount(dict), 2) << c.what;
    }
}

TEST(PropertySetters, CodesWithoutKeysChangeNothing) {
    for (const Case& c : Cases()) {
        CompressSetting setting(c.compress);
        for (OSType code : {FourCC("pidx"), FourCC("cOPT"), OSType(0), FourCC("pHSl")}) {
            auto dict = NewDict();
            CFDictionarySetValue(dict, CFSTR("Other"), CFSTR("kept"));
            EXPECT_EQ(c.set(dict, code), paramErr) << c.what;
            EXPECT_EQ(CFDictionaryGetCount(dict), 1) << c.what;
        }
    }
}

TEST(PropertySetters, HandleDataLeavesTheHandleWithTheCaller) {
    Handle h = HandleOf(kIcon);
    auto dict = NewDict();
    {
        CompressSetting on(true);
        ASSERT_EQ(SetPropertyHandleData(dict, FourCC("Icon"), h), noErr);
    }
    CFDataRef compressed = CFDataRef(CFDictionaryGetValue(dict, CFSTR("Icon")));
    ASSERT_GE(CFDataGetLength(compressed), 8);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(compressed), "zlib\0\0\0\x20", 8), 0);
    // Readers accept it: it inflates back to the caller's bytes.
    Handle back = CopyHandleFromCFData(compressed);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(*back, size_t(GetHandleSize(back))), kIcon);
    DisposeHandle(back);
    EXPECT_FALSE(IsHandleLocked(h));
    EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), kIcon);
    // A caller's lock is kept.
    HLock(h);
    ASSERT_EQ(SetPropertyHandleData(dict, FourCC("Icon"), h), noErr);
    EXPECT_TRUE(IsHandleLocked(h));
    DisposeHandle(h);
}

TEST(PropertySetters, VersionKeys) {
    auto dict = NewDict();
    SetVersionKey(dict);
    SetOSVersionKey(dict);
    SetEndiannessKey(dict);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("Version")), CFSTR("5.9.6")));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("OSVersion")), CFSTR("10.6.8")));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("Endianness")), CFSTR("BigEndian")));
}

TEST(HotKeyChords, DictionaryFormRoundTrips) {
    for (HotKeyChord specRec : {kNoKey, kOptionCommand12, kNegativeKey}) {
        CFRef<CFMutableDictionaryRef> d(HotKeySpecToDictionary(specRec));
        HotKeyChord back = {1, 1, 1, 1, 99, 0, {0, 0}};
        EXPECT_EQ(HotKeySpecFromDictionary(d, &back), noErr);
        EXPECT_TRUE(EqualHotKeyChords(back, specRec));
    }
    // A key that does not fit a signed byte, or given as text, means no key.
    auto big = Dict({{"Key", Num(kCFNumberSInt32Type, SInt32(300)).get()}});
    auto text = Dict({{"Key", CFSTR("12")}, {"Option", kCFBooleanTrue}});
    for (CFTypeRef d : {big.get(), text.get()}) {
        HotKeyChord back = kOptionCommand12;
        HotKeySpecFromDictionary(CFDictionaryRef(d), &back);
        EXPECT_TRUE(back.none);
        EXPECT_FALSE(back.option);
    }
    EXPECT_FALSE(EqualHotKeyChords(kNoKey, kOptionCommand12));
    HotKeyChord otherNone = {1, 1, 0, 0, 5, 1, {0, 0}};
    EXPECT_TRUE(EqualHotKeyChords(kNoKey, otherNone));
}
