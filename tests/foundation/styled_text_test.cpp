// Styled clipping text: style runs to the flattened stream and back, damaged
// streams refused, the clipping style and the plain-text test.
#include "foundation/PXStyledText.h"

#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Styling {
    const char* font = nullptr; // null: not set
    SInt32 points = 0;          // 0: not set
    bool coloured = false;
};

struct StyledRange {
    TXNOffset start, end;
    Styling styling;
};

struct StyleDeleter {
    void operator()(OpaqueATSUStyle* s) const { ATSUDisposeStyle(s); }
};
using StylePtr = std::unique_ptr<OpaqueATSUStyle, StyleDeleter>;
struct ObjectDeleter {
    void operator()(OpaqueTXNObject* o) const { TXNDeleteObject(o); }
};
using ObjectPtr = std::unique_ptr<OpaqueTXNObject, ObjectDeleter>;

ATSUFontID FontNamed(const char* name) {
    Str255 pascal;
    pascal[0] = UInt8(std::strlen(name));
    std::memcpy(pascal + 1, name, pascal[0]);
    SInt16 family = 0;
    GetFNum(pascal, &family);
    return ATSUFontID(family);
}

StylePtr MakeStyle(const Styling& styling) {
    ATSUStyle style = nullptr;
    EXPECT_EQ(ATSUCreateStyle(&style), noErr);
    ATSUFontID font = styling.font ? FontNamed(styling.font) : 0;
    Fixed size = styling.points << 16;
    ATSURGBAlphaColor colour{0.25f, 0.5f, 0.75f, 1.0f};
    ATSUAttributeTag tags[3];
    ByteCount sizes[3];
    ATSUAttributeValuePtr values[3];
    ItemCount n = 0;
    if (styling.font)
        tags[n] = kATSUFontTag, sizes[n] = sizeof font, values[n++] = &font;
    if (styling.points)
        tags[n] = kATSUSizeTag, sizes[n] = sizeof size, values[n++] = &size;
    if (styling.coloured)
        tags[n] = kATSURGBAlphaColorTag, sizes[n] = sizeof colour, values[n++] = &colour;
    EXPECT_EQ(ATSUSetAttributes(style, n, tags, sizes, values), noErr);
    return StylePtr(style);
}

ObjectPtr MakeText(const char* text) {
    TXNObject object = nullptr;
    CFRef<CFStringRef> string(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    EXPECT_EQ(TXNCreateTextObject(string, &object), noErr);
    return ObjectPtr(object);
}

void SetStyle(TXNObject object, const StyledRange& range) {
    StylePtr style = MakeStyle(range.styling);
    TXNTypeAttributes attribute{};
    attribute.tag = kTXNATSUIStyle;
    attribute.size = sizeof(ATSUStyle);
    attribute.data.atsuStyle = style.get();
    ASSERT_EQ(TXNSetTypeAttributes(object, 1, &attribute, range.start, range.end), noErr);
}

struct Run {
    TXNOffset start, end;
    StylePtr style;
};

std::vector<Run> RunsOf(TXNObject object) {
    ItemCount count = 0;
    EXPECT_EQ(TXNCountRunsInRange(object, kTXNStartOffset, kTXNEndOffset, &count), noErr);
    std::vector<Run> runs;
    for (ItemCount i = 0; i < count; ++i) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        Run run{};
        EXPECT_EQ(TXNGetIndexedRunInfoFromRange(object, i, kTXNStartOffset, kTXNEndOffset,
                                                &run.start, &run.end, nullptr, 1, &attribute),
                  noErr);
        run.style.reset(attribute.data.atsuStyle);
        runs.push_back(std::move(run));
    }
    return runs;
}

void ExpectSameRuns(TXNObject got, TXNObject want) {
    std::vector<Run> a = RunsOf(got), b = RunsOf(want);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].end, b[i].end);
        Boolean equal = false;
        EXPECT_EQ(ATSUStyleIsEqual(a[i].style.get(), b[i].style.get(), &equal), noErr);
        EXPECT_TRUE(equal);
    }
}

std::vector<UInt8> Bytes(CFDataRef data) {
    const UInt8* p = CFDataGetBytePtr(data);
    return std::vector<UInt8>(p, p + CFDataGetLength(data));
}

CFDataRef DataOf(const std::vector<UInt8>& bytes) {
    return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
}

} // namespace

TEST(StyledText, RunsRoundTripThroughTheStream) {
    const Styling courier12{"Courier", 12, false};
    const Styling sans14Blue{"DejaVu Sans", 14, true};
    struct Case {
        const char* name;
        const char* text;
        std::vector<StyledRange> ranges;
    } cases[] = {
        {"plain", "plain text", {}},
        {"one style over all", "abc", {{0, 3, courier12}}},
        {"several runs",
         "Hello, styled world",
         {{0, 5, courier12}, {7, 13, sans14Blue}, {13, 19, {nullptr, 30, false}}}},
        {"font only, size only, colour only",
         "abcdef",
         {{0, 2, {"Courier", 0, false}}, {2, 4, {nullptr, 9, false}}, {4, 6, {nullptr, 0, true}}}},
        {"a run at the end", "abcdef", {{4, 6, sans14Blue}}},
        {"a one-character run at the end", "abcdef", {{5, 6, courier12}}},
        {"neighbours of one style merge", "abcdef", {{0, 3, courier12}, {3, 6, courier12}}},
        {"non-BMP text", "a\xF0\x9F\x98\x80z", {{1, 3, courier12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectPtr source = MakeText(c.text), target = MakeText(c.text);
        for (const StyledRange& range : c.ranges)
            SetStyle(source.get(), range);
        CFRef<CFDataRef> data(CopyStyleRunsAsData(source.get()));
        ASSERT_TRUE(data);
        EXPECT_EQ(ApplyStyleRunsFromData(data, target.get()), noErr);
        ExpectSameRuns(target.get(), source.get());
        CFRef<CFDataRef> again(CopyStyleRunsAsData(target.get()));
        ASSERT_TRUE(again);
        EXPECT_EQ(Bytes(again), Bytes(data)); // byte for byte
    }
}

TEST(StyledText, EmptyTextHasNoStreamAndEmptyDataChangesNothing) {
    ObjectPtr empty = MakeText("");
    EXPECT_EQ(CopyStyleRunsAsData(empty.get()), nullptr);
    ObjectPtr text = MakeText("abc");
    CFRef<CFDataRef> none(CFDataCreate(nullptr, nullptr, 0));
    EXPECT_EQ(ApplyStyleRunsFromData(none, text.get()), noErr);
    EXPECT_EQ(ApplyStyleRunsFromData(nullptr, text.get()), noErr);
    EXPECT_EQ(RunsOf(text.get()).size(), 1u);
}

TEST(StyledText, StreamLayoutIsBigEndianBlocks) {
    StylePtr style = MakeStyle({nullptr, 12, false});
    ATSUStyle styles[] = {style.get()};
    ATSUStyleRunInfo runs[] = {{3, 0}};
    ByteCount size = 0;
    ASSERT_EQ(ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 1, runs, 1, styles,
                                           0, nullptr, &size),
              noErr);
    std::vector<UInt8> bytes(size);
    ASSERT_EQ(ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 1, runs, 1, styles,
                                           size, bytes.data(), &size),
              noErr);
    const std::vector<UInt8> want = {
        0, 0, 0, 2, 0, 0, 0, 0x34, 0, 0,    0, 0x10, 0, 0, 0, 0x1C, // header
        0, 0, 0, 1, 0, 0, 0, 3,    0, 0,    0, 0,                   // one run
        0, 0, 0, 1, 0, 0, 0, 0x14, 0, 0,    0, 1,                   // one style, one attribute
        0, 0, 1, 6, 0, 0, 0, 4,    0, 0x0C, 0, 0,                   // size 12 points
    };
    EXPECT_EQ(bytes, want);
    std::vector<UInt8> small(size - 1);
    EXPECT_EQ(ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 1, runs, 1, styles,
                                           small.size(), small.data(), &size),
              paramErr);
}

namespace {

void PutWord(std::vector<UInt8>& bytes, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
}

// Two runs, two styles (font, size and colour; size only).
std::vector<UInt8> GoodStream() {
    ObjectPtr text = MakeText("abcdef");
    SetStyle(text.get(), {0, 2, {"Courier", 12, true}});
    SetStyle(text.get(), {2, 6, {nullptr, 20, false}});
    CFRef<CFDataRef> data(CopyStyleRunsAsData(text.get()));
    return data ? Bytes(data) : std::vector<UInt8>();
}

constexpr size_t kRunsCountAt = 16, kStylesAt = 16 + 4 + 2 * 8; // the counts' words

} // namespace

TEST(StyledText, DamagedStreamsAreRefusedAndChangeNothing) {
    const std::vector<UInt8> good = GoodStream();
    ASSERT_EQ(good.size(), 120u);
    struct Case {
        const char* name;
        void (*damage)(std::vector<UInt8>&);
    } cases[] = {
        {"wrong version", [](auto& b) { PutWord(b, 0, 3); }},
        {"declared size differs", [](auto& b) { PutWord(b, 4, 96); }},
        {"trailing bytes",
         [](auto& b) {
             b.insert(b.end(), 4, 0);
             PutWord(b, 4, 124);
         }},
        {"runs block elsewhere", [](auto& b) { PutWord(b, 8, 20); }},
        {"styles before runs", [](auto& b) { PutWord(b, 12, 8); }},
        {"styles past the end", [](auto& b) { PutWord(b, 12, 0xFFFFFFF0); }},
        {"run count past the end", [](auto& b) { PutWord(b, kRunsCountAt, 3); }},
        {"huge run count", [](auto& b) { PutWord(b, kRunsCountAt, 0xFFFFFFFF); }},
        {"style count past the end", [](auto& b) { PutWord(b, kStylesAt, 3); }},
        {"huge style count", [](auto& b) { PutWord(b, kStylesAt, 0x7FFFFFFF); }},
        {"style entry past the end", [](auto& b) { PutWord(b, kStylesAt + 4, 0x1000); }},
        {"huge style entry", [](auto& b) { PutWord(b, kStylesAt + 4, 0xFFFFFFFF); }},
        {"style entry too short", [](auto& b) { PutWord(b, kStylesAt + 4, 4); }},
        {"huge attribute count", [](auto& b) { PutWord(b, kStylesAt + 8, 0xFFFFFFFF); }},
        {"padding not zero", [](auto& b) { b[kStylesAt + 27] = 1; }},
        {"a NUL in the font's name", [](auto& b) { b[kStylesAt + 23] = 0; }},
        {"the same attribute twice", [](auto& b) { PutWord(b, kStylesAt + 28, kATSUFontTag); }},
        {"unknown attribute", [](auto& b) { PutWord(b, kStylesAt + 12, 999); }},
        {"attribute past its entry", [](auto& b) { PutWord(b, kStylesAt + 16, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> bytes = good;
        c.damage(bytes);
        ItemCount runs = 0, styles = 0;
        EXPECT_EQ(ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0,
                                                   bytes.size(), bytes.data(), 0, 0, nullptr,
                                                   nullptr, &runs, &styles),
                  kATSUBadStreamErr);
        ObjectPtr text = MakeText("abcdef"), untouched = MakeText("abcdef");
        CFRef<CFDataRef> data(DataOf(bytes));
        EXPECT_EQ(ApplyStyleRunsFromData(data, text.get()), noErr);
        ExpectSameRuns(text.get(), untouched.get());
    }
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        ItemCount runs = 0, styles = 0;
        EXPECT_EQ(ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0, cut,
                                                   good.data(), 0, 0, nullptr, nullptr, &runs,
                                                   &styles),
                  kATSUBadStreamErr);
    }
}

TEST(StyledText, DamagedAttributeValuesAreRefused) {
    StylePtr style = MakeStyle({nullptr, 12, false});
    ATSUStyle styles[] = {style.get()};
    ATSUStyleRunInfo runs[] = {{3, 0}};
    std::vector<UInt8> bytes(52);
    ByteCount size = 0;
    ASSERT_EQ(ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 1, runs, 1, styles,
                                           bytes.size(), bytes.data(), &size),
              noErr);
    constexpr size_t kValueAt = 48, kValueSizeAt = 44;
    for (UInt32 points : {0u, 0x80000000u}) { // a size of 0 or below
        std::vector<UInt8> bad = bytes;
        PutWord(bad, kValueAt, points);
        EXPECT_EQ(ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0, bad.size(),
                                                   bad.data(), 0, 0, nullptr, nullptr, nullptr,
                                                   nullptr),
                  kATSUBadStreamErr);
    }
    std::vector<UInt8> wrongSize = bytes;
    PutWord(wrongSize, kValueSizeAt, 2);
    EXPECT_EQ(ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0,
                                               wrongSize.size(), wrongSize.data(), 0, 0, nullptr,
                                               nullptr, nullptr, nullptr),
              kATSUBadStreamErr);
}

TEST(StyledText, RunsWithoutAStyleAreSkippedAndRunsPastTheTextStop) {
    StylePtr courier = MakeStyle({"Courier", 12, false});
    ATSUStyle styles[] = {courier.get()};
    // The first run names no style but still moves the start on.
    ATSUStyleRunInfo runs[] = {{2, 7}, {2, 0}, {0xFFFFFFF0, 0}};
    ByteCount size = 0;
    ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 3, runs, 1, styles, 0,
                                 nullptr, &size);
    std::vector<UInt8> bytes(size);
    ASSERT_EQ(ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, 3, runs, 1, styles,
                                           size, bytes.data(), &size),
              noErr);
    ObjectPtr text = MakeText("abcd");
    CFRef<CFDataRef> data(DataOf(bytes));
    // The last run starts at the text's end: that change fails and is reported.
    EXPECT_EQ(ApplyStyleRunsFromData(data, text.get()), paramErr);
    ObjectPtr want = MakeText("abcd");
    SetStyle(want.get(), {2, 4, {"Courier", 12, false}});
    ExpectSameRuns(text.get(), want.get());
}

TEST(StyledText, ClippingStyleFollowsThePreferences) {
    CFStringRef savedName = gPrefs.ClippingWindowFontName;
    SInt16 savedSize = gPrefs.ClippingWindowFontSize;
    gPrefs.ClippingWindowFontName = CFSTR("Courier");
    gPrefs.ClippingWindowFontSize = 15;
    ATSUStyle made = nullptr;
    ASSERT_EQ(CreateClippingTextStyle(&made), noErr);
    StylePtr style(made);
    ATSUFontID font = 0;
    Fixed size = 0;
    EXPECT_EQ(ATSUGetAttribute(style.get(), kATSUFontTag, sizeof font, &font, nullptr), noErr);
    EXPECT_EQ(font, FontNamed("Courier"));
    EXPECT_EQ(ATSUGetAttribute(style.get(), kATSUSizeTag, sizeof size, &size, nullptr), noErr);
    EXPECT_EQ(size, 15 << 16);

    struct Case {
        const char* name;
        std::vector<StyledRange> ranges;
        const char* text;
        bool plain;
    } cases[] = {
        {"no runs", {}, "", true},
        {"one run in the clipping style", {{0, 3, {"Courier", 15, false}}}, "abc", true},
        {"one run in another size", {{0, 3, {"Courier", 14, false}}}, "abc", false},
        {"one run with a colour too", {{0, 3, {"Courier", 15, true}}}, "abc", false},
        {"two runs", {{0, 1, {"Courier", 15, false}}, {1, 3, {"Courier", 9, false}}}, "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectPtr text = MakeText(c.text);
        for (const StyledRange& range : c.ranges)
            SetStyle(text.get(), range);
        EXPECT_EQ(IsPlainClippingText(text.get()), c.plain);
    }

    gPrefs.ClippingWindowFontName = nullptr;
    ASSERT_EQ(CreateClippingTextStyle(&made), noErr);
    style.reset(made);
    EXPECT_EQ(ATSUGetAttribute(style.get(), kATSUFontTag, sizeof font, &font, nullptr),
              kATSUNotSetErr);
    EXPECT_EQ(ATSUGetAttribute(style.get(), kATSUSizeTag, sizeof size, &size, nullptr),
              kATSUNotSetErr);
    gPrefs.ClippingWindowFontName = savedName;
    gPrefs.ClippingWindowFontSize = savedSize;
}

namespace {

// One classic style scrap run: start, height, ascent, font (no font of this
// system), face, filler, size, colour.
std::vector<UInt8> ScrapRun(UInt32 start, UInt16 points, UInt16 red, UInt8 face = 0) {
    return std::vector<UInt8>{UInt8(start >> 24),
                              UInt8(start >> 16),
                              UInt8(start >> 8),
                              UInt8(start),
                              0,
                              12,
                              0,
                              10,
                              0x7F,
                              0x7E,
                              face,
                              0,
                              UInt8(points >> 8),
                              UInt8(points),
                              UInt8(red >> 8),
                              UInt8(red),
                              0,
                              0,
                              0,
                              0};
}

std::vector<UInt8> Scrap(UInt16 count, std::vector<std::vector<UInt8>> runs) {
    std::vector<UInt8> bytes{UInt8(count >> 8), UInt8(count)};
    for (const auto& r : runs)
        bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

} // namespace

// A classic style scrap: its runs' sizes and colours reach the text by the
// bytes they start at; a damaged scrap changes nothing.
TEST(StyledText, AClassicStyleScrapStylesTheTextAndADamagedOneNothing) {
    const std::string text = "abcdef";
    struct Case {
        const char* name;
        std::vector<UInt8> scrap;
        OSStatus status;
        std::vector<std::pair<TXNOffset, Fixed>> runs; // end and size of each
    } cases[] = {
        {"two runs",
         Scrap(2, {ScrapRun(0, 9, 0xFFFF), ScrapRun(4, 18, 0)}),
         noErr,
         {{4, 9 << 16}, {6, 18 << 16}}},
        {"a run past the text", Scrap(1, {ScrapRun(7, 9, 0)}), kATSUBadStreamErr, {{6, 0}}},
        {"runs out of order",
         Scrap(2, {ScrapRun(2, 9, 0), ScrapRun(1, 9, 0)}),
         kATSUBadStreamErr,
         {{6, 0}}},
        {"a count beyond the bytes", Scrap(3, {ScrapRun(0, 9, 0)}), kATSUBadStreamErr, {{6, 0}}},
        {"too short for a count", {0}, kATSUBadStreamErr, {{6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectPtr object = MakeText(text.c_str());
        CFRef<CFDataRef> bytes(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                            CFIndex(text.size())));
        CFRef<CFDataRef> style(DataOf(c.scrap));
        EXPECT_EQ(LoadStyledTextIntoTextObject(bytes, style, object.get()), c.status);
        auto runs = RunsOf(object.get());
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            Fixed size = 0;
            ATSUGetAttribute(runs[i].style.get(), kATSUSizeTag, sizeof size, &size, nullptr);
            EXPECT_EQ(runs[i].end, c.runs[i].first) << i;
            EXPECT_EQ(size, c.runs[i].second) << i;
        }
    }
    EXPECT_EQ(LoadStyledTextIntoTextObject(nullptr, nullptr, nullptr), paramErr);
}

// The scrap's face byte: bold, italic and underline reach the runs (faces
// the text cannot show are dropped), travel through the stream, and a
// Boolean attribute takes only 0 or 1.
TEST(StyledText, TheClassicFaceReachesTheRunsAndTravelsInTheStream) {
    constexpr UInt8 kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16;
    const std::string text = "abcdefg";
    ObjectPtr object = MakeText(text.c_str());
    CFRef<CFDataRef> bytes(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
    CFRef<CFDataRef> style(DataOf(
        Scrap(3, {ScrapRun(0, 12, 0, kBold), ScrapRun(3, 12, 0, kItalic | kUnderline | kOutline),
                  ScrapRun(5, 12, 0, kShadow)})));
    ASSERT_EQ(LoadStyledTextIntoTextObject(bytes, style, object.get()), noErr);
    const auto has = [](ATSUStyle s, ATSUAttributeTag tag) {
        Boolean on = false;
        return ATSUGetAttribute(s, tag, sizeof on, &on, nullptr) == noErr && on;
    };
    struct Want {
        TXNOffset end;
        bool bold, italic, underline;
    } want[] = {{3, true, false, false}, {5, false, true, true}, {7, false, false, false}};
    auto runs = RunsOf(object.get());
    ASSERT_EQ(runs.size(), std::size(want));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].end, want[i].end);
        EXPECT_EQ(has(runs[i].style.get(), kATSUQDBoldfaceTag), want[i].bold);
        EXPECT_EQ(has(runs[i].style.get(), kATSUQDItalicTag), want[i].italic);
        EXPECT_EQ(has(runs[i].style.get(), kATSUQDUnderlineTag), want[i].underline);
    }

    CFRef<CFDataRef> stream(CopyStyleRunsAsData(object.get()));
    ASSERT_TRUE(stream);
    ObjectPtr back = MakeText(text.c_str());
    EXPECT_EQ(ApplyStyleRunsFromData(stream, back.get()), noErr);
    ExpectSameRuns(back.get(), object.get());

    StylePtr plain = MakeStyle({});
    ATSUAttributeTag tag = kATSUQDItalicTag;
    ATSUAttributeValuePtr value = nullptr;
    for (UInt8 bad : {UInt8(2), UInt8(0xFF)}) {
        ByteCount size = 1;
        value = &bad;
        EXPECT_EQ(ATSUSetAttributes(plain.get(), 1, &tag, &size, &value),
                  kATSUInvalidAttributeValueErr);
    }
    // In the stream: the same value, and a Boolean of a word's size.
    const std::vector<UInt8> good = Bytes(stream);
    const UInt8 italic[] = {0, 0, 1, 1, 0, 0, 0, 1}; // tag 257, one byte
    const auto at =
        size_t(std::search(good.begin(), good.end(), italic, italic + 8) - good.begin());
    ASSERT_LT(at + 8, good.size()) << "the italic attribute is in the stream";
    std::vector<UInt8> twoValue = good, wordSize = good;
    twoValue[at + 8] = 2;
    wordSize[at + 7] = 4;
    for (const auto& bad : {twoValue, wordSize})
        EXPECT_EQ(ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0, bad.size(),
                                                   bad.data(), 0, 0, nullptr, nullptr, nullptr,
                                                   nullptr),
                  kATSUBadStreamErr);
}
