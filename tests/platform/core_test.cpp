/*
 * Checks the platform layer's basics: four-character codes, rectangle arithmetic, cutting of UTF-8
 * text, the tick counter, the locale name and relocatable memory blocks. The table-driven tests
 * hold input and expected result side by side in a row, and a loop passes each row to the function
 * under test. The locale test changes variables of the whole process, so its fixture saves them
 * before the test and puts them back after it. The memory tests ask MemError directly after the
 * call they judge, before another call can change the answer.
 */
#include "platform/core/Core.h"
#include "platform/locale/Locale.h"
#include "platform/memory/Memory.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

TEST(Core, FourCharCodes) {
    // The first character lands in the highest byte: D is 0x44, o 0x6F, c 0x63 and k 0x6B.
    EXPECT_EQ(FourCC("Dock"), 0x446F636BU);
    // Where char is signed these bytes are negative. Widened without a cast to unsigned, their
    // sign bits would spill over the higher bytes and give 0xFFFFFFAD.
    EXPECT_EQ(FourCC("\xAD\xAD\xAD\xAD"), 0xADADADADU);
}

TEST(Core, RectangleRules) {
    struct Case {
        Rect a, b;
        bool intersects;
        Rect sect, uni;
    };
    // The fields run top, left, bottom, right. In the last row the shared part takes the larger
    // top and left, -5 and 0, and the smaller bottom and right, 0 and 5.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}}, // touching edges
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, true, {-5, 0, 0, 5}, {-10, -5, 5, 10}},
    };
    for (const Case& c : cases) {
        Rect r;
        EXPECT_EQ(bool(SectRect(&c.a, &c.b, &r)), c.intersects);
        // Compared for the row without an overlap too, so SectRect has to write the zero rectangle
        // even when it answers false.
        EXPECT_TRUE(EqualRect(&r, &c.sect));
        UnionRect(&c.a, &c.b, &r);
        EXPECT_TRUE(EqualRect(&r, &c.uni));
    }
    Rect r = {0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(Point{0, 0}, &r));
    EXPECT_FALSE(PtInRect(Point{10, 5}, &r)); // bottom edge is outside
    EXPECT_FALSE(PtInRect(Point{5, 10}, &r)); // right edge is outside
    // Taking 6 off both sides of a height and width of 10 leaves less than nothing, which has to
    // count as empty.
    InsetRect(&r, 6, 6);
    EXPECT_TRUE(EmptyRect(&r));
}

TEST(Core, UTF8TextIsCutOnlyBetweenCharacters) {
    struct Case {
        const char* text;
        size_t limit, fits;
    } cases[] = {
        {"abc", 5, 3},
        {"abcdef", 4, 4},
        {"ab\xC3\xA9", 3, 2}, // é would be cut in two
        {"ab\xC3\xA9", 4, 4},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3}, // two euro signs
        {"\xF0\x9F\x98\x80", 3, 0},
        {"", 0, 0},
    };
    // The euro sign takes three bytes, so a limit of 5 holds one and not two. The last character
    // in the table takes four, so a limit of 3 leaves nothing of it.
    for (const Case& c : cases)
        EXPECT_EQ(PXUTF8FitLength(c.text, std::strlen(c.text), c.limit), c.fits) << c.text;
}

// Ticks are sixtieths of a second of the monotonic clock: a tick count read
// between two readings of the clock lies between their sixtieths (give or
// take one for the rounding of the readings).
TEST(Core, TicksAdvanceAtSixtyHertz) {
    // The step through UInt64 lets the count wrap at 32 bits, as it does after about 828 days.
    // Converting a double too large for UInt32 directly is undefined.
    auto sixtieths = [](double seconds) { return UInt32(UInt64(seconds * 60)); };
    for (int i = 0; i < 3; ++i) {
        const UInt32 before = sixtieths(MonotonicSeconds()) - 1;
        const UInt32 ticks = TickCount();
        const UInt32 after = sixtieths(MonotonicSeconds()) + 1;
        // Subtracting the start from both sides keeps the comparison right across a wrap: from
        // 0xFFFFFFFE to 1 is 3 ticks.
        EXPECT_LE(UInt32(ticks - before), UInt32(after - before));
        // Again once the count has moved on.
        while (TickCount() == ticks)
            usleep(1000);
    }
}

// The variables are put back as they were, so other tests see the run's locale.
class LocaleVariables : public ::testing::Test {
protected:
    // TearDown pairs these with saved_ by index, so SetUp must save them in this order.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // The text is copied, since the pointer from getenv may not survive a later setenv. An
            // unset variable stays distinct from an empty one.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i)
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleVariables, NameFollowsThePOSIXVariablesInOrder) {
    struct Case {
        const char *all, *collate, *lang;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "sv_SE", "de_DE"}, // LC_ALL first
        {"", "fr_FR.UTF-8@euro", "sv_SE", "fr_FR"}, // an empty variable counts as unset
        {nullptr, nullptr, "sv_SE.ISO-8859-1", "sv_SE"},
        {nullptr, nullptr, "ca_ES@valencia", "ca_ES"},
        {"POSIX", "fr_FR", nullptr, "C"},
        {nullptr, "C.UTF-8", "sv_SE", "C"},
        {nullptr, nullptr, nullptr, "C"}, // nothing set
    };
    // The first variable that is set and not empty decides. Its name is cut at the dot or the at
    // sign, and POSIX becomes C.
    for (const Case& c : cases) {
        Set("LC_ALL", c.all);
        Set("LC_COLLATE", c.collate);
        Set("LANG", c.lang);
        EXPECT_EQ(PXPOSIXLocaleName("LC_COLLATE"), c.expected)
            << (c.all ? c.all : "-") << " " << (c.collate ? c.collate : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(Memory, HandlesAreClearedAndMoveWhenTheyGrow) {
    Handle h = NewHandle(16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((*h)[i], 0);
    memcpy(*h, "0123456789abcdef", 16);
    // The handle stays the same while its block may move, so the checks below read *h again and
    // keep no earlier pointer.
    SetHandleSize(h, 4096);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(memcmp(*h, "0123456789abcdef", 16), 0);
    EXPECT_EQ((*h)[4095], 0);
    SetHandleSize(h, 4);
    EXPECT_EQ(GetHandleSize(h), 4);

    Handle copy = h;
    // HandToHand replaces the handle it is given by that of the copy. It therefore works on a
    // second variable, and h still names the first block.
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(memcmp(*copy, "0123", 4), 0);
    DisposeHandle(copy);

    HLock(h);
    // A locked block may not move, so growing it from 4 bytes to 1,048,576 is refused and the old
    // size stays.
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memLockedErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    HUnlock(h);
    DisposeHandle(h);
}

TEST(Memory, MungerInsertsAndDeletes) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand("hello world", &h, 11), noErr);
    // With no search text, the 6 bytes from offset 5 are replaced by one: 11 - 6 + 1 = 6 bytes
    // remain. The answer is the offset after the insertion, 5 + 1 = 6.
    EXPECT_EQ(Munger(h, 5, nullptr, 6, "!", 1), 6);
    ASSERT_EQ(GetHandleSize(h), 6);
    EXPECT_EQ(memcmp(*h, "hello!", 6), 0);
    // Source and destination are one block here, so growing it may move the very bytes that are
    // still to be copied.
    ASSERT_EQ(HandAndHand(h, h), noErr);
    EXPECT_EQ(memcmp(*h, "hello!hello!", 12), 0);
    DisposeHandle(h);
}

TEST(Memory, FailuresAreReported) {
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    Ptr p = NewPtrClear(8);
    // Nothing could tell the holder of p that its block had moved, so a growth from 8 to 64 fails
    // and leaves the block as it was.
    SetPtrSize(p, 64);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetPtrSize(p), 8);
    DisposePtr(p);
}
