// The object model, numbers, Booleans, data, dates, arrays and dictionaries.
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

CFRef<CFStringRef> U8(const char* s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// CFNumberCreate reads as many bytes from &v as the type calls for, so T must have that size and
// format. Num(kCFNumberDoubleType, 3) would read eight bytes from a four-byte int; write 3.0.
template <typename T> CFRef<CFNumberRef> Num(CFNumberType type, T v) {
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, type, &v));
}

TEST(CFObjects, RetainCountsAndTypeIds) {
    CFRef<CFStringRef> s = U8("x");
    // A count of 1 shows that CFRef took over the reference from the create call without adding
    // its own.
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRetain(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s); // by hand: the count each call leaves is what is checked
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    CFTypeID ids[] = {CFStringGetTypeID(),     CFNumberGetTypeID(), CFBooleanGetTypeID(),
                      CFDataGetTypeID(),       CFDateGetTypeID(),   CFArrayGetTypeID(),
                      CFDictionaryGetTypeID(), CFURLGetTypeID(),    CFNullGetTypeID(),
                      CFErrorGetTypeID()};
    // Starting j at i + 1 compares each pair once: ten ids make 45 comparisons.
    for (size_t i = 0; i < std::size(ids); ++i)
        for (size_t j = i + 1; j < std::size(ids); ++j)
            EXPECT_NE(ids[i], ids[j]);
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    CFRelease(kCFBooleanTrue); // singletons ignore release
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
}

// Dictionary lookup depends on this rule: two keys that compare equal but hash differently could
// miss each other. The pairs differ in how each value is stored: mutable and constant text,
// integer and real, copied and borrowed bytes.
TEST(CFObjects, EqualValuesHashAlike) {
    CFRef<CFMutableStringRef> m(CFStringCreateMutableCopy(nullptr, 0, CFSTR("key")));
    // The pointers are borrowed, so the CFRefs above must stay alive while the pairs are used.
    struct Pair {
        CFTypeRef a, b;
    };
    CFRef<CFNumberRef> i3 = Num(kCFNumberIntType, 3), d3 = Num(kCFNumberDoubleType, 3.0),
                       c3 = Num(kCFNumberCharType, char(3)), d35 = Num(kCFNumberDoubleType, 3.5);
    CFRef<CFDataRef> da(CFDataCreate(nullptr, (const UInt8*)"ab", 2));
    CFRef<CFDataRef> db(
        CFDataCreateWithBytesNoCopy(nullptr, (const UInt8*)"ab", 2, kCFAllocatorNull));
    CFRef<CFDateRef> t1(CFDateCreate(nullptr, 100.5)), t2(CFDateCreate(nullptr, 100.5));
    Pair equal[] = {{m.get(), CFSTR("key")},
                    {i3.get(), d3.get()},
                    {i3.get(), c3.get()},
                    {da.get(), db.get()},
                    {t1.get(), t2.get()}};
    for (const Pair& p : equal) {
        EXPECT_TRUE(CFEqual(p.a, p.b));
        EXPECT_EQ(CFHash(p.a), CFHash(p.b));
    }
    EXPECT_FALSE(CFEqual(i3, d35));
    EXPECT_FALSE(CFEqual(i3, CFSTR("3")));
    // The Boolean true and the number 1 are of different types and therefore unequal, though both
    // could be read as 1.
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, Num(kCFNumberIntType, 1)));
    CFRef<CFStringRef> d(CFCopyDescription(d35));
    EXPECT_STREQ(CFStringGetCStringPtr(d, kCFStringEncodingUTF8), "3.5");
}

// CFNumberGetType reports a fixed-width type, not the name used at creation. Long, CFIndex,
// NSInteger and long long all come back as SInt64 here, which relies on a platform with 64-bit
// long.
TEST(CFNumbers, CanonicalTypes) {
    struct Case {
        CFRef<CFNumberRef> n;
        CFNumberType type;
        bool isFloat;
    } cases[] = {
        {Num(kCFNumberCharType, char(1)), kCFNumberSInt8Type, false},
        {Num(kCFNumberShortType, short(1)), kCFNumberSInt16Type, false},
        {Num(kCFNumberIntType, 1), kCFNumberSInt32Type, false},
        {Num(kCFNumberLongType, 1L), kCFNumberSInt64Type, false},
        {Num(kCFNumberCFIndexType, CFIndex(1)), kCFNumberSInt64Type, false},
        {Num(kCFNumberNSIntegerType, 1L), kCFNumberSInt64Type, false},
        {Num(kCFNumberLongLongType, 1LL), kCFNumberSInt64Type, false},
        {Num(kCFNumberFloatType, 1.0f), kCFNumberFloat32Type, true},
        {Num(kCFNumberDoubleType, 1.0), kCFNumberFloat64Type, true},
        {Num(kCFNumberCGFloatType, 1.0), kCFNumberFloat64Type, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFNumberGetType(c.n), c.type);
        EXPECT_EQ(CFNumberIsFloatType(c.n), c.isFloat);
    }
}

// False means that the target type cannot hold the exact value, not that the output was left
// untouched: several checks below read what was written after a false result.
TEST(CFNumbers, ConversionsReportLoss) {
    SInt8 i8;
    SInt16 i16;
    SInt32 i32;
    SInt64 i64;
    float f;
    double d;
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberIntType, 100), kCFNumberSInt8Type, &i8));
    EXPECT_EQ(i8, 100);
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberIntType, 300), kCFNumberSInt8Type, &i8));
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberIntType, -40000), kCFNumberSInt16Type, &i16));
    // The fraction is lost, so the call reports false but still stores -2. Rounding down would
    // have given -3. The whole number -2.0 further on converts without loss.
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberDoubleType, -2.75), kCFNumberIntType, &i32));
    EXPECT_EQ(i32, -2); // toward zero
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberDoubleType, -2.0), kCFNumberIntType, &i32));
    EXPECT_EQ(i32, -2);
    // 1e20 is beyond the SInt64 maximum of about 9.2e18, and the NaN below has no integer form at
    // all.
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberDoubleType, 1e20), kCFNumberSInt64Type, &i64));
    EXPECT_FALSE(
        CFNumberGetValue(Num(kCFNumberDoubleType, double(NAN)), kCFNumberSInt32Type, &i32));
    SInt64 big = std::numeric_limits<SInt64>::max();
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberSInt64Type, big), kCFNumberSInt32Type, &i32));
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberSInt64Type, big), kCFNumberSInt64Type, &i64));
    EXPECT_EQ(i64, big);
    // The largest SInt64 is 2^63 - 1, which needs 63 significant bits. A double has 53 and would
    // round it to 2^63, so this counts as loss although the range is sufficient.
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberSInt64Type, big), kCFNumberFloat64Type, &d));
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberIntType, 7), kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 7.0);
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberFloatType, 0.1f), kCFNumberFloat32Type, &f));
    EXPECT_EQ(f, 0.1f);
    // Widening a float is exact. The expected value is double(0.1f), not 0.1, because the digits
    // lost when the float was made do not come back.
    EXPECT_TRUE(CFNumberGetValue(Num(kCFNumberFloatType, 0.1f), kCFNumberFloat64Type, &d));
    EXPECT_EQ(d, double(0.1f));
    // The double nearest to 0.1 has more significant bits than a float can keep, so narrowing it
    // is a loss.
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberDoubleType, 0.1), kCFNumberFloat32Type, &f));
    // A value beyond the float range is clamped to the largest finite float of the same sign and
    // does not become infinity.
    EXPECT_FALSE(CFNumberGetValue(Num(kCFNumberDoubleType, -1e300), kCFNumberFloat32Type, &f));
    EXPECT_EQ(f, -std::numeric_limits<float>::max());
    EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberIntType, &i32));
}

// Mixed kinds must be compared by exact value. Cutting 2.5 to an integer would make it equal 2,
// and turning 2^62 + 1 into a double would round it to 2^62 and make the last pair equal.
TEST(CFNumbers, CompareAcrossKinds) {
    struct Case {
        CFRef<CFNumberRef> a, b;
        CFComparisonResult r;
    } cases[] = {
        {Num(kCFNumberIntType, 2), Num(kCFNumberDoubleType, 2.5), kCFCompareLessThan},
        {Num(kCFNumberDoubleType, -0.5), Num(kCFNumberSInt8Type, SInt8(-1)), kCFCompareGreaterThan},
        {Num(kCFNumberFloatType, 4.0f), Num(kCFNumberLongLongType, 4LL), kCFCompareEqualTo},
        {Num(kCFNumberSInt64Type, (SInt64(1) << 62) + 1), Num(kCFNumberDoubleType, 0x1p62),
         kCFCompareGreaterThan},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFNumberCompare(c.a, c.b, nullptr), c.r);
        // Swapping the operands must mirror the answer. Negation works because less, equal and
        // greater are -1, 0 and 1.
        EXPECT_EQ(CFNumberCompare(c.b, c.a, nullptr), -c.r);
    }
}

TEST(CFData, PlainNoCopyAndMutable) {
    const UInt8 bytes[] = {1, 2, 3, 4};
    // kCFAllocatorNull as the deallocator means the bytes stay the caller's and are not freed. The
    // data points straight at the array, which must outlive it.
    CFRef<CFDataRef> nocopy(CFDataCreateWithBytesNoCopy(nullptr, bytes, 4, kCFAllocatorNull));
    EXPECT_EQ(CFDataGetBytePtr(nocopy), bytes);
    auto* owned = static_cast<UInt8*>(std::malloc(3));
    std::memcpy(owned, "abc", 3);
    // Here the data takes ownership and frees the buffer through the default allocator, so the
    // buffer comes from malloc and the test must not free it.
    CFRef<CFDataRef> adopted(CFDataCreateWithBytesNoCopy(nullptr, owned, 3, kCFAllocatorDefault));
    EXPECT_EQ(CFDataGetLength(adopted), 3); // freed with the data (the leak check proves it)

    // The capacity 0 sets no limit. The edits give, in turn: 1 2 3 4 1 2 after the append, 1 x y z
    // 4 1 2 after two bytes are replaced by three, x y z 4 1 2 after the delete, and a zero at the
    // end from the added length.
    CFRef<CFMutableDataRef> m(CFDataCreateMutableCopy(nullptr, 0, nocopy));
    CFDataAppendBytes(m, bytes, 2);
    CFDataReplaceBytes(m, CFRangeMake(1, 2), (const UInt8*)"xyz", 3);
    CFDataDeleteBytes(m, CFRangeMake(0, 1));
    CFDataIncreaseLength(m, 1);
    const UInt8 expected[] = {'x', 'y', 'z', 4, 1, 2, 0};
    // The length must match before memcmp reads that many bytes, so this check ends the test on
    // failure.
    ASSERT_EQ(CFDataGetLength(m), CFIndex(sizeof expected));
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(m), expected, sizeof expected), 0);
    // The range would end at 14 in data of 7 bytes. The whole call is dropped, not cut down to the
    // part that fits.
    CFDataReplaceBytes(m, CFRangeMake(5, 9), bytes, 1); // out of range: ignored
    EXPECT_EQ(CFDataGetLength(m), CFIndex(sizeof expected));
    CFDataSetLength(m, 2);
    UInt8 two[2];
    CFDataGetBytes(m, CFRangeMake(0, 2), two);
    EXPECT_EQ(two[1], 'y');
}

TEST(CFDates, AbsoluteTimeCountsFrom2001) {
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    // time() gives whole seconds and is read a moment after the first clock, so the two may differ
    // by a second or so; the tolerance of 2 covers that.
    EXPECT_NEAR(now + kCFAbsoluteTimeIntervalSince1970, double(time(nullptr)), 2.0);
    // Time 0 is the start of 2001 in UTC, and the description prints it in UTC whatever the local
    // zone.
    CFRef<CFDateRef> a(CFDateCreate(nullptr, 0)), b(CFDateCreate(nullptr, 1));
    EXPECT_EQ(CFDateCompare(a, b, nullptr), kCFCompareLessThan);
    CFRef<CFStringRef> text(CFCopyDescription(a));
    EXPECT_STREQ(CFStringGetCStringPtr(text, kCFStringEncodingUTF8), "2001-01-01 00:00:00 +0000");
}

// Matches the comparator signature that CFArraySortValues wants. The casts are unchecked, so the
// array may hold only numbers; the context is unused.
CFComparisonResult CompareNumbers(const void* a, const void* b, void*) {
    return CFNumberCompare((CFNumberRef)a, (CFNumberRef)b, nullptr);
}

// Applied to one element at a time. ctx must point to an int that the caller has set to its
// starting value, since the sum is added to it.
void Sum(const void* v, void* ctx) {
    int i = 0;
    CFNumberGetValue((CFNumberRef)v, kCFNumberIntType, &i);
    *static_cast<int*>(ctx) += i;
}

TEST(CFArrays, RetainEditSortAndSearch) {
    CFRef<CFMutableArrayRef> a(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // n5 is the one element also held outside the array, so its retain count shows what the arrays
    // do: 1 here, 2 once it is appended.
    CFRef<CFNumberRef> n5 = Num(kCFNumberIntType, 5);
    CFArrayAppendValue(a, n5);
    EXPECT_EQ(CFGetRetainCount(n5), 2);
    // Each temporary gives up its reference at the end of the statement; the array's own retain
    // keeps the number alive.
    for (int v : {3, 9, 1})
        CFArrayAppendValue(a, Num(kCFNumberIntType, v));
    CFArrayInsertValueAtIndex(a, 0, Num(kCFNumberIntType, 7));
    // The array is 7, 5, 3, 9, 1 at this point. The range covers all of it, so the order
    // afterwards is the full sorted one.
    CFArraySortValues(a, CFRangeMake(0, CFArrayGetCount(a)), CompareNumbers, nullptr);
    int sorted[5];
    for (int i = 0; i < 5; ++i)
        CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(a, i), kCFNumberIntType, &sorted[i]);
    EXPECT_EQ(std::vector<int>(sorted, sorted + 5), (std::vector<int>{1, 3, 5, 7, 9}));
    // The search uses the equality callback and not the pointer, so a real 7.0 finds the integer 7
    // at index 3.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 5), Num(kCFNumberDoubleType, 7.0)), 3);
    int total = 0;
    CFArrayApplyFunction(a, CFRangeMake(0, 5), Sum, &total);
    EXPECT_EQ(total, 25);
    CFRef<CFMutableArrayRef> copy(CFArrayCreateMutableCopy(nullptr, 0, a));
    EXPECT_TRUE(CFEqual(copy, a));
    // Index 2 holds the 5. The copy had raised the count of n5 to 3, and removing it brings the
    // count back to 2, with the original array unaffected.
    CFArrayRemoveValueAtIndex(copy, 2);
    EXPECT_FALSE(CFEqual(copy, a));
    EXPECT_EQ(CFGetRetainCount(n5), 2);
    // The copy is 1, 3, 7, 9. The exchange makes it 9, 3, 7, 1, the set puts "s" in place of the
    // 9, and the append adds 1 and 3, for six elements of mixed types.
    CFArrayExchangeValuesAtIndices(copy, 0, 3);
    CFArraySetValueAtIndex(copy, 0, CFSTR("s"));
    CFArrayAppendArray(copy, a, CFRangeMake(0, 2));
    EXPECT_EQ(CFArrayGetCount(copy), 6);
    // An index past the end gives null here and does not stop the program.
    EXPECT_EQ(CFArrayGetValueAtIndex(copy, 99), nullptr);
    CFArrayRemoveAllValues(a);
    // The 5 left the copy earlier and was not among the two values appended, so emptying a leaves
    // n5 as the sole holder.
    EXPECT_EQ(CFGetRetainCount(n5), 1);
}

// With null callbacks the array neither retains nor releases, which is what lets it hold addresses
// of ints on the stack. x and y have equal values on purpose, so only their addresses can tell
// them apart.
TEST(CFArrays, NullCallBacksHoldPlainPointers) {
    int x = 1, y = 1;
    CFRef<CFMutableArrayRef> a(CFArrayCreateMutable(nullptr, 0, nullptr));
    CFArrayAppendValue(a, &x);
    EXPECT_TRUE(CFArrayContainsValue(a, CFRangeMake(0, 1), &x));
    EXPECT_FALSE(CFArrayContainsValue(a, CFRangeMake(0, 1), &y)); // pointer equality only
    const void* values[] = {&x, &y};
    CFRef<CFArrayRef> fixed(CFArrayCreate(nullptr, values, 2, nullptr));
    CFRef<CFArrayRef> copy(CFArrayCreateCopy(nullptr, fixed));
    EXPECT_EQ(CFArrayGetValueAtIndex(copy, 1), &y);
}

// Returns the keys in the order the dictionary lists them. The vector must have room for the full
// count, because the call writes that many pointers; null skips the values. The keys are borrowed,
// so they are copied to strings at once, and they must be CFStrings.
std::vector<std::string> Keys(CFDictionaryRef d) {
    std::vector<const void*> keys(size_t(CFDictionaryGetCount(d)));
    CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
    std::vector<std::string> out;
    for (const void* k : keys)
        out.push_back(CFStringGetCStringPtr((CFStringRef)k, kCFStringEncodingUTF8));
    return out;
}

TEST(CFDictionaries, KeepInsertionOrder) {
    CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The key callbacks retain each temporary string, so it outlives its statement.
    for (const char* k : {"zeta", "alpha", "mid", "beta"})
        CFDictionarySetValue(d, U8(k), kCFBooleanTrue);
    CFDictionarySetValue(d, CFSTR("alpha"), kCFBooleanFalse); // keeps its place
    CFDictionaryRemoveValue(d, CFSTR("mid"));
    CFDictionaryAddValue(d, CFSTR("zeta"), kCFNull);      // present: no change
    CFDictionaryReplaceValue(d, CFSTR("gamma"), kCFNull); // absent: no change
    CFDictionarySetValue(d, CFSTR("mid"), kCFNull);       // back, at the end
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"zeta", "alpha", "beta", "mid"}));
    // Comparing pointers is enough because the Boolean values are singletons.
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("alpha")), kCFBooleanFalse);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("zeta")), kCFBooleanTrue);
    EXPECT_TRUE(CFDictionaryContainsValue(d, kCFNull));

    CFRef<CFDictionaryRef> copy(CFDictionaryCreateCopy(nullptr, d));
    EXPECT_EQ(Keys(copy), Keys(d));
    CFRef<CFMutableDictionaryRef> reordered(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The same pairs go in backwards. The hash must then come from the contents alone: a hash that
    // mixed in the position would differ for two dictionaries that compare equal.
    for (const char* k : {"mid", "beta", "alpha", "zeta"})
        CFDictionarySetValue(reordered, U8(k), CFDictionaryGetValue(d, U8(k)));
    EXPECT_TRUE(CFEqual(reordered, d)); // equality ignores order
    EXPECT_EQ(CFHash(reordered), CFHash(d));
}

TEST(CFDictionaries, ManyKeysWithRemovals) {
    CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        CFDictionarySetValue(d, Num(kCFNumberIntType, i), Num(kCFNumberIntType, i * 2));
    // Removal works because 3.0 and 3 are equal and hash alike. The keys 0, 3, ... 4998 go, which
    // is (5000 + 2) / 3 = 1667 of them, leaving 3333.
    for (int i = 0; i < n; i += 3) // an integral real finds the integer key
        CFDictionaryRemoveValue(d, Num(kCFNumberDoubleType, double(i)));
    EXPECT_EQ(CFDictionaryGetCount(d), n - (n + 2) / 3);
    std::vector<const void*> keys(size_t(CFDictionaryGetCount(d)));
    CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
    // Keys went in ascending, so a strictly rising list proves that removals kept the order and
    // produced no duplicates. -1 lies below every key used.
    int prev = -1;
    for (const void* k : keys) {
        int v = 0;
        CFNumberGetValue((CFNumberRef)k, kCFNumberIntType, &v);
        EXPECT_GT(v, prev);
        EXPECT_NE(v % 3, 0);
        prev = v;
    }
    int v = 0;
    // 4999 leaves a remainder of 1 when divided by 3 and survives with twice its value, 9998; 4998
    // is a multiple of 3 and is gone.
    CFNumberGetValue((CFNumberRef)CFDictionaryGetValue(d, Num(kCFNumberIntType, 4999)),
                     kCFNumberIntType, &v);
    EXPECT_EQ(v, 9998);
    EXPECT_EQ(CFDictionaryGetValue(d, Num(kCFNumberIntType, 4998)), nullptr);
}

// Short dictionaries are scanned, longer ones indexed: every size around the
// change, with removals and keys put back, against a plain model.
TEST(CFDictionaries, LookUpsAndOrderAtEverySizeAroundTheIndex) {
    for (int n : {1, 7, 8, 9, 10, 16, 17, 33, 100}) {
        CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        // The model lists the live entries in the order expected of the dictionary.
        std::vector<std::pair<std::string, int>> model;
        // Call this only for keys that are absent. For a present key the dictionary would keep the
        // old place, while the model would gain a second entry.
        auto put = [&](int i) {
            const std::string key = "key " + std::to_string(i);
            CFDictionarySetValue(d, U8(key.c_str()), Num(kCFNumberIntType, i));
            model.emplace_back(key, i);
        };
        for (int i = 0; i < n; ++i)
            put(i);
        for (int i = 0; i < n; ++i) {
            if (i % 4 == 0)
                continue; // three in four go: long dictionaries are compacted
            CFDictionaryRemoveValue(d, U8(("key " + std::to_string(i)).c_str()));
            std::erase_if(model, [i](const auto& entry) { return entry.second == i; });
        }
        // These indexes leave 1 when divided by 4, so all of them were removed above. With n = 10
        // the keys 0, 4 and 8 survive, 1 and 9 return, and the expected order is 0, 4, 8, 1, 9.
        for (int i = 1; i < n; i += 8)
            put(i); // back, at the end
        // The buffers below are sized from the model but filled by the dictionary's count, so a
        // mismatch must end the test before anything is written.
        ASSERT_EQ(CFDictionaryGetCount(d), CFIndex(model.size())) << n;
        std::vector<const void*> keys(model.size()), values(model.size());
        CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
        for (size_t at = 0; at < model.size(); ++at) {
            auto key = U8(model[at].first.c_str());
            EXPECT_TRUE(CFEqual(keys[at], key)) << n << " at " << at;
            // No entry has the value -1, so a lookup that finds nothing and leaves v alone fails
            // the comparison.
            int v = -1;
            CFNumberGetValue((CFNumberRef)CFDictionaryGetValue(d, key), kCFNumberIntType, &v);
            EXPECT_EQ(v, model[at].second) << n;
        }
        // Indexes 2, 6, 10 and so on were removed, and the loop that puts keys back only touches
        // 1, 9, 17 and so on.
        for (int i = 2; i < n; i += 4) // removed and not put back
            EXPECT_FALSE(CFDictionaryContainsKey(d, U8(("key " + std::to_string(i)).c_str())));
        EXPECT_FALSE(CFDictionaryContainsKey(d, CFSTR("key -1")));
    }
}

TEST(CFDictionaries, NullAndCopyStringCallBacks) {
    int a = 0, b = 0;
    // Without callbacks the keys and values are bare addresses. a and b are both 0, so finding &a
    // but not &b shows that the numbers behind them are not looked at.
    CFRef<CFMutableDictionaryRef> plain(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
    CFDictionarySetValue(plain, &a, &b);
    EXPECT_EQ(CFDictionaryGetValue(plain, &a), &b);
    EXPECT_EQ(CFDictionaryGetValue(plain, &b), nullptr);

    CFRef<CFMutableStringRef> key(CFStringCreateMutableCopy(nullptr, 0, CFSTR("name")));
    CFRef<CFMutableDictionaryRef> copying(CFDictionaryCreateMutable(
        nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(copying, key, kCFBooleanTrue);
    // The caller's string now reads "namechanged". Had the dictionary kept that same object, its
    // key would have changed under it and the lookup of "name" would fail.
    CFStringAppend(key, CFSTR("changed")); // the dictionary kept its own copy
    EXPECT_EQ(CFDictionaryGetValue(copying, CFSTR("name")), kCFBooleanTrue);
    // A count of 1 confirms that the dictionary holds no reference to the caller's mutable string.
    EXPECT_EQ(CFGetRetainCount(key), 1);
}

} // namespace
