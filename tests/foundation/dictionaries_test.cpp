// Typed dictionary and array access: wrong types read as absent, numbers
// from text, the fixed point, pair and colour forms.
#include "foundation/PXDictionaries.h"

#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CFRef<CFMutableDictionaryRef> NewDict() {
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

CFRef<CFNumberRef> Num(CFNumberType type, double v) {
    SInt64 i = SInt64(v);
    if (type == kCFNumberDoubleType || type == kCFNumberFloat64Type)
        return CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberDoubleType, &v));
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberSInt64Type, &i));
}

CFRef<CFArrayRef> Array(std::initializer_list<CFTypeRef> values) {
    std::vector<const void*> v(values.begin(), values.end());
    return CFRef<CFArrayRef>(
        CFArrayCreate(nullptr, v.data(), CFIndex(v.size()), &kCFTypeArrayCallBacks));
}

} // namespace

// Every typed getter on every kind of value: only the expected type is seen.
TEST(Dictionaries, GettersSeeOnlyTheirType) {
    auto dict = NewDict();
    auto number = Num(kCFNumberSInt32Type, 1);
    CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("x"), 1));
    auto array = Array({CFSTR("a")});
    auto inner = NewDict();
    CFDictionarySetValue(dict, CFSTR("string"), CFSTR("text"));
    CFDictionarySetValue(dict, CFSTR("number"), number);
    CFDictionarySetValue(dict, CFSTR("data"), data);
    CFDictionarySetValue(dict, CFSTR("array"), array);
    CFDictionarySetValue(dict, CFSTR("dict"), inner);
    CFDictionarySetValue(dict, CFSTR("bool"), kCFBooleanTrue);

    const char* keys[] = {"string", "number", "data", "array", "dict", "bool", "missing"};
    for (const char* k : keys) {
        CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, k, kCFStringEncodingUTF8));
        std::string name = k;
        EXPECT_EQ(GetDictionaryString(dict, key) != nullptr, name == "string") << k;
        EXPECT_EQ(GetDictionaryData(dict, key) != nullptr, name == "data") << k;
        EXPECT_EQ(GetDictionaryArray(dict, key) != nullptr, name == "array") << k;
        EXPECT_EQ(GetDictionaryDictionary(dict, key) != nullptr, name == "dict") << k;
        EXPECT_EQ(bool(GetDictionaryBoolean(dict, key)), name == "bool") << k;

        CFStringRef s = CFSTR("untouched");
        EXPECT_EQ(bool(GetDictionaryStringIfPresent(dict, key, &s)), name == "string") << k;
        if (name != "string") {
            EXPECT_TRUE(CFEqual(s, CFSTR("untouched")));
        }
        CFDataRef d = nullptr;
        EXPECT_EQ(bool(GetDictionaryDataIfPresent(dict, key, &d)), name == "data") << k;
        CFArrayRef a = nullptr;
        EXPECT_EQ(bool(GetDictionaryArrayIfPresent(dict, key, &a)), name == "array") << k;
        CFDictionaryRef di = nullptr;
        EXPECT_EQ(bool(GetDictionaryDictionaryIfPresent(dict, key, &di)), name == "dict") << k;
        Boolean b = 7;
        EXPECT_EQ(bool(GetDictionaryBooleanIfPresent(dict, key, &b)), name == "bool") << k;
        EXPECT_EQ(b, name == "bool" ? 1 : 7) << k;
    }
    EXPECT_EQ(GetDictionaryString(nullptr, CFSTR("string")), nullptr);

    auto values = Array({CFSTR("s"), number, data, array, inner, kCFBooleanTrue});
    EXPECT_TRUE(GetArrayStringAtIndex(values, 0));
    EXPECT_FALSE(GetArrayStringAtIndex(values, 1));
    EXPECT_TRUE(GetArrayDataAtIndex(values, 2));
    EXPECT_TRUE(GetArrayArrayAtIndex(values, 3));
    EXPECT_TRUE(GetArrayDictionaryAtIndex(values, 4));
    EXPECT_FALSE(GetArrayDictionaryAtIndex(values, 3));
    EXPECT_TRUE(GetArrayBooleanAtIndex(values, 5));
    EXPECT_FALSE(GetArrayBooleanAtIndex(values, 1));      // the number 1 is not a Boolean
    EXPECT_EQ(GetArrayStringAtIndex(values, 6), nullptr); // outside the array
    EXPECT_EQ(GetArrayStringAtIndex(values, -1), nullptr);
}

// A bundle or an image is given only where one is held: any other value in
// its place reads as absent, never as a bundle or image to use.
TEST(Dictionaries, BundlesAndImagesOnlyOfTheirOwnType) {
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(PX_BUNDLE_DIR), CFIndex(strlen(PX_BUNDLE_DIR)),
        true));
    CFRef<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
    ASSERT_TRUE(bundle);
    auto values = Array({bundle.get(), CFSTR("Pelorix.app"), NewDict().get()});
    EXPECT_EQ(GetArrayBundleAtIndex(values, 0), bundle.get());
    EXPECT_EQ(GetArrayBundleAtIndex(values, 1), nullptr);
    EXPECT_EQ(GetArrayBundleAtIndex(values, 2), nullptr);
    EXPECT_EQ(GetArrayBundleAtIndex(values, 3), nullptr);
    EXPECT_EQ(GetArrayBundleAtIndex(nullptr, 0), nullptr);

    auto dict = NewDict();
    CFDictionarySetValue(dict, CFSTR("Image"), bundle.get());
    CFDictionarySetValue(dict, CFSTR("Text"), CFSTR("image.png"));
    for (CFStringRef key : {CFSTR("Image"), CFSTR("Text"), CFSTR("Missing")})
        EXPECT_EQ(GetDictionaryImage(dict, key), nullptr);
}

TEST(Dictionaries, NumbersFromNumbersAndText) {
    auto dict = NewDict();
    CFDictionarySetValue(dict, CFSTR("digits"), CFSTR("42abc"));
    CFDictionarySetValue(dict, CFSTR("letters"), CFSTR("abc"));
    CFDictionarySetValue(dict, CFSTR("real"), Num(kCFNumberDoubleType, 3.7));
    CFDictionarySetValue(dict, CFSTR("big"), Num(kCFNumberSInt64Type, 300));
    CFDictionarySetValue(dict, CFSTR("textreal"), CFSTR("2.5"));
    CFDictionarySetValue(dict, CFSTR("bool"), kCFBooleanTrue);

    SInt32 i = -9;
    EXPECT_TRUE(GetDictionaryNumberIfPresent(dict, CFSTR("digits"), kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(GetDictionaryNumberIfPresent(dict, CFSTR("letters"), kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 0);
    SInt16 s = -9;
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("digits"), kCFNumberSInt16Type, &s));
    EXPECT_EQ(s, -9);
    // A lossy conversion writes the value and answers false.
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("real"), kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 3);
    SInt8 b = 0;
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("big"), kCFNumberSInt8Type, &b));
    double d = 0;
    EXPECT_TRUE(GetDictionaryNumberIfPresent(dict, CFSTR("textreal"), kCFNumberDoubleType, &d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    float f = 0;
    EXPECT_TRUE(GetDictionaryNumberIfPresent(dict, CFSTR("textreal"), kCFNumberFloatType, &f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("textreal"), kCFNumberFloat64Type, &d));
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("bool"), kCFNumberSInt32Type, &i));
    EXPECT_FALSE(GetDictionaryNumberIfPresent(dict, CFSTR("missing"), kCFNumberSInt32Type, &i));
}

// A colour written and read back is the same colour, so saving and reading
// the preferences again and again never moves it.
TEST(Dictionaries, ColoursRoundTripExactly) {
    struct Case {
        UInt16 in;
        UInt16 back;
    } cases[] = {{65535, 65535}, {0, 0}, {1, 1}, {32768, 32768}, {34368, 34368}};
    for (const Case& c : cases) {
        CFRef<CFMutableDictionaryRef> colour(CreateColourDictionary(RGBColor{c.in, c.in, c.in}));
        auto holder = NewDict();
        CFDictionarySetValue(holder, CFSTR("C"), colour);
        RGBColor out{7, 7, 7};
        ASSERT_TRUE(GetDictionaryColourIfPresent(holder, CFSTR("C"), &out));
        EXPECT_EQ(out.red, c.back) << c.in;
        CFNumberRef red = CFNumberRef(CFDictionaryGetValue(colour, CFSTR("Red")));
        EXPECT_EQ(CFNumberGetType(red), kCFNumberFloat32Type);
    }
    int moved = 0;
    for (UInt32 v = 0; v <= 65535; ++v) {
        CFRef<CFMutableDictionaryRef> colour(
            CreateColourDictionary(RGBColor{UInt16(v), UInt16(v), UInt16(v)}));
        auto holder = NewDict();
        CFDictionarySetValue(holder, CFSTR("C"), colour);
        RGBColor out{};
        if (!GetDictionaryColourIfPresent(holder, CFSTR("C"), &out) || out.red != v)
            ++moved;
    }
    EXPECT_EQ(moved, 0);

    // Text components, missing components and out-of-range values.
    auto holder = NewDict();
    auto text = NewDict();
    CFDictionarySetValue(text, CFSTR("Red"), CFSTR("1.0"));
    CFDictionarySetValue(text, CFSTR("Green"), Num(kCFNumberDoubleType, 1));
    CFDictionarySetValue(text, CFSTR("Blue"), Num(kCFNumberDoubleType, 1));
    CFDictionarySetValue(holder, CFSTR("text"), text);
    auto partial = NewDict();
    CFDictionarySetValue(partial, CFSTR("Red"), Num(kCFNumberDoubleType, 1));
    CFDictionarySetValue(holder, CFSTR("partial"), partial);
    auto wild = NewDict();
    CFDictionarySetValue(wild, CFSTR("Red"), Num(kCFNumberDoubleType, 1e300));
    CFDictionarySetValue(wild, CFSTR("Green"), Num(kCFNumberDoubleType, -3));
    CFDictionarySetValue(wild, CFSTR("Blue"), Num(kCFNumberDoubleType, 0.5));
    CFDictionarySetValue(holder, CFSTR("wild"), wild);
    CFDictionarySetValue(holder, CFSTR("string"), CFSTR("red"));
    RGBColor out{7, 7, 7};
    EXPECT_FALSE(GetDictionaryColourIfPresent(holder, CFSTR("text"), &out));
    EXPECT_FALSE(GetDictionaryColourIfPresent(holder, CFSTR("partial"), &out));
    EXPECT_FALSE(GetDictionaryColourIfPresent(holder, CFSTR("string"), &out));
    EXPECT_EQ(out, (RGBColor{7, 7, 7}));
    ASSERT_TRUE(GetDictionaryColourIfPresent(holder, CFSTR("wild"), &out));
    EXPECT_EQ(out, (RGBColor{65535, 0, 32768}));
}

TEST(Dictionaries, PointsAndPairs) {
    auto dict = NewDict();
    SetDictionaryPoint(dict, CFSTR("P"), Point{20, 10}); // v 20, h 10
    SetDictionaryLongPair(dict, CFSTR("L"), -1, 70000);
    CFArrayRef p = GetDictionaryArray(dict, CFSTR("P"));
    ASSERT_TRUE(p);
    EXPECT_EQ(CFNumberGetType(CFNumberRef(CFArrayGetValueAtIndex(p, 0))), kCFNumberSInt16Type);
    Point pt{0, 0};
    ASSERT_TRUE(GetPointFromArray(p, &pt));
    EXPECT_EQ(pt.h, 10);
    EXPECT_EQ(pt.v, 20);
    SInt32 a = 0, b = 0;
    ASSERT_TRUE(GetLongPairFromArray(GetDictionaryArray(dict, CFSTR("L")), &a, &b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 70000);

    Point untouched{5, 5};
    auto three = Array(
        {Num(kCFNumberSInt32Type, 1), Num(kCFNumberSInt32Type, 2), Num(kCFNumberSInt32Type, 3)});
    auto withText = Array({Num(kCFNumberSInt32Type, 1), CFSTR("2")});
    auto tooBig = Array({Num(kCFNumberSInt32Type, 1), Num(kCFNumberSInt32Type, 70000)});
    EXPECT_FALSE(GetPointFromArray(three, &untouched));
    EXPECT_FALSE(GetPointFromArray(withText, &untouched));
    EXPECT_FALSE(GetPointFromArray(tooBig, &untouched));
    EXPECT_FALSE(GetPointFromArray(nullptr, &untouched));
    EXPECT_EQ(untouched, (Point{5, 5}));
    EXPECT_TRUE(GetLongPairFromArray(tooBig, &a, &b));
}

TEST(Dictionaries, SettersAndPairs) {
    auto dict = NewDict();
    SetDictionaryBoolean(dict, CFSTR("B"), 2);
    SetDictionarySInt32(dict, CFSTR("I"), -1);
    SetDictionarySInt64(dict, CFSTR("W"), SInt64(1) << 40);
    SetDictionaryDouble(dict, CFSTR("D"), 0.25);
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("B")), kCFBooleanTrue);
    SInt64 w = 0;
    CFNumberGetValue(CFNumberRef(CFDictionaryGetValue(dict, CFSTR("W"))), kCFNumberSInt64Type, &w);
    EXPECT_EQ(w, SInt64(1) << 40);
    SInt32 i = 0;
    EXPECT_TRUE(GetDictionaryNumberIfPresent(dict, CFSTR("I"), kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(CFNumberIsFloatType(CFNumberRef(CFDictionaryGetValue(dict, CFSTR("D")))));

    auto target = NewDict();
    auto pairs = Array({Array({CFSTR("k1"), CFSTR("v1")}), Array({CFSTR("lonely")}), CFSTR("plain"),
                        Array({CFSTR("k2"), kCFBooleanFalse}),
                        Array({CFSTR("k3"), CFSTR("v"), CFSTR("extra")})});
    SetDictionaryValuesFromPairs(target, pairs);
    EXPECT_EQ(CFDictionaryGetCount(target), 2);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(target, CFSTR("k1")), CFSTR("v1")));
    EXPECT_EQ(CFDictionaryGetValue(target, CFSTR("k2")), kCFBooleanFalse);
    SetDictionaryValuesFromPairs(target, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(target), 2);
}

TEST(Dictionaries, DataFromPointers) {
    Ptr p = NewPtr(5);
    memcpy(p, "hello", 5);
    CFRef<CFDataRef> data(CreateCFDataFromPtr(p));
    CFRef<CFMutableDataRef> mutableData(CreateMutableCFDataFromPtr(p));
    ASSERT_TRUE(data && mutableData);
    EXPECT_EQ(CFDataGetLength(data), 5);
    EXPECT_EQ(memcmp(CFDataGetBytePtr(mutableData), "hello", 5), 0);
    DisposePtr(p);
    EXPECT_EQ(CreateCFDataFromPtr(nullptr), nullptr);
    EXPECT_EQ(CreateMutableCFDataFromPtr(nullptr), nullptr);
}
