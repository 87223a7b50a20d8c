// Typed dock, item and layer properties: every code of the schemas by its
// kind, the enumeration encodings, the line heights and the setters' effects.
#include "ModelFixture.h"

#include "app/PXHotKeys.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXHandles.h"
#include "model/PXDockInfo.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXRecordIcons.h"
#include "platform/cf/CFRef.h"
#include "platform/fonts/Fonts.h"
#include "platform/menus/Menus.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXDockFont.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// Splits a code into its four characters, highest byte first, for the messages of failed checks
// and for comparing codes as text.
std::string CodeText(OSType code) {
    const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return text;
}

CFStringRef Text(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

class PropertiesTest : public ModelTest {};

// FourCC takes an array of five characters, so a plain pointer is viewed as one. The string has to
// be four characters and its terminator; shorter codes are therefore padded with spaces, as in
// "Top ".
OSType Code(const char* s) {
    return FourCC(*reinterpret_cast<const char(*)[5]>(s));
}

// The byte behind each one-byte enumerated dock property.
UInt8* EnumField(DockHandle dock, OSType code) {
    // Maps a code to its member, so that the tests can write bytes straight into the record, past
    // the store functions. The kind of the dock isn't listed, since its field holds the
    // four-character code itself.
    static const struct {
        const char* code;
        UInt8 DockRecord::*field;
    } fields[] = {
        {"pSFP", &DockRecord::showForApplication},
        {"pAPF", &DockRecord::appearanceFont},
        {"pATF", &DockRecord::tabAppearanceFont},
        {"pDRM", &DockRecord::drawerMode},
        {"pDPM", &DockRecord::drawerWindowPositioningMode},
        {"pDFM", &DockRecord::dockFloatingMode},
        {"pMOT", &DockRecord::minimisedOffsetType},
        {"pMWP", &DockRecord::minimisedWindowPositioningMode},
        {"pOFT", &DockRecord::offsetType},
        {"pWPM", &DockRecord::windowPositioningMode},
        {"pDOF", &DockRecord::drawerOffsetType},
        {"pLTP", &DockRecord::layerTabPosition},
        {"pLBD", &DockRecord::showLayersModeBeforeDrawer},
        {"pNBP", &DockRecord::currentItemNamePosition},
        {"pSNM", &DockRecord::showNameMode},
        {"pDTF", &DockRecord::tabAlignment},
        {"pWEB", &DockRecord::windowExposeBehaviour},
        {"pDEB", &DockRecord::desktopExposeBehaviour},
        {"pOAC", &DockRecord::itemOpenAction},
        {"pLTR", &DockRecord::layerTransition},
        {"pTRD", &DockRecord::transitionDirection},
        {"pTRQ", &DockRecord::transitionQuality},
        {"pWTP", &DockRecord::titlebarPosition},
    };
    // The result points into the dock's block and holds good only until that block moves, so it is
    // used right away and fetched again for each write.
    for (const auto& f : fields)
        if (Code(f.code) == code)
            return &((*dock)->*f.field);
    return nullptr;
}

// ---- Dock properties ----

// Every code of the dock schema answers -50 from the getters of the other
// kinds and a value from its own kind's getter.
TEST_F(PropertiesTest, DockGettersAnswerExactlyTheirKinds) {
    DockHandle dock = MakeDock(2, 2, 1);
    ASSERT_EQ(StoreDockStringProperty(dock, FourCC("pnam"), CFRef<CFStringRef>(Text("Dock"))),
              noErr);
    std::set<OSType> codes;
    for (size_t i = 0; i < kPXDockSchemaCount; i++) {
        const PXSchemaRow& row = kPXDockSchema[i];
        if (!codes.insert(row.code).second)
            continue; // 'pTID' is listed twice
        Boolean flag = 0;
        SInt32 number = 0;
        double real = 0;
        OSType enumerator = 0;
        Point point{};
        CFRef<CFStringRef> string;
        CFRef<CFArrayRef> array;
        // Each getter is called for the code, whether it fits or not. The order here must match
        // that of kinds below, as the two arrays are compared by index.
        const OSStatus results[] = {
            GetDockBooleanProperty(dock, row.code, &flag),
            GetDockLongProperty(dock, row.code, &number),
            GetDockDoubleProperty(dock, row.code, &real),
            GetDockEnumProperty(dock, row.code, &enumerator),
            CopyDockStringProperty(dock, row.code, string.adopt()),
            CopyDockArrayProperty(dock, row.code, array.adopt()),
            GetDockPointProperty(dock, row.code, &point),
        };
        const OSType kinds[] = {kPXTypeBoolean, kPXTypeSInt32,  kPXTypeDouble, kPXTypeEnum,
                                kPXTypeText,    kPXTypeCFValue, kPXTypePoint};
        // For a Boolean row the first getter alone may succeed and the other six must give
        // paramErr. A row of a type not among the seven has to be refused by them all.
        for (size_t k = 0; k < std::size(kinds); k++)
            EXPECT_EQ(results[k], row.type == kinds[k] ? noErr : paramErr)
                << CodeText(row.code) << " kind " << CodeText(kinds[k]);
    }
    // Counts distinct codes, so the repeated 'pTID' row adds nothing. A new code in the schema
    // means a new number here.
    EXPECT_EQ(codes.size(), 117u);
}

// The raw stores of reals and points take exactly the codes of their kind,
// and the getters read back what they stored.
TEST_F(PropertiesTest, RealAndPointStoresTakeExactlyTheirKinds) {
    DockHandle dock = MakeDock(2, 2, 1);
    for (size_t i = 0; i < kPXDockSchemaCount; i++) {
        const PXSchemaRow& row = kPXDockSchema[i];
        const bool real = row.type == kPXTypeDouble, point = row.type == kPXTypePoint;
        // Both stores are tried on each row, so a row of one kind also shows that the other store
        // refuses it. 0.25 has an exact binary form and can be compared without a tolerance.
        EXPECT_EQ(StoreDockDoubleProperty(dock, row.code, 0.25), real ? noErr : paramErr)
            << CodeText(row.code);
        // Point lists v before h, so -3 is the vertical part and 7 the horizontal one. Two
        // different values would show up swapped fields.
        EXPECT_EQ(StoreDockPointProperty(dock, row.code, Point{-3, 7}), point ? noErr : paramErr)
            << CodeText(row.code);
        double storedReal = 0;
        Point storedPoint{};
        if (real) {
            ASSERT_EQ(GetDockDoubleProperty(dock, row.code, &storedReal), noErr);
            EXPECT_EQ(storedReal, 0.25) << CodeText(row.code);
        }
        if (point) {
            ASSERT_EQ(GetDockPointProperty(dock, row.code, &storedPoint), noErr);
            EXPECT_EQ(storedPoint.v, -3) << CodeText(row.code);
            EXPECT_EQ(storedPoint.h, 7) << CodeText(row.code);
        }
    }
    EXPECT_EQ(StoreDockDoubleProperty(nullptr, FourCC("pAFS"), 1.0), paramErr);
    EXPECT_EQ(StoreDockPointProperty(nullptr, FourCC("pPOS"), Point{}), paramErr);
}

// Each stored dock value travels through its dictionary form (the stored
// form of its kind) into a second dock and reads back the same.
TEST_F(PropertiesTest, EveryDockPropertyRoundTripsThroughItsDictionaryForm) {
    DockHandle from = MakeDock(3, 2, 1);
    DockHandle to = MakeDock(3, 2, 1);
    // Counts the properties that went all the way through a branch, so that the bound at the end
    // notices rows being skipped in bulk.
    int checked = 0;
    for (size_t i = 0; i < kPXDockSchemaCount; i++) {
        const PXSchemaRow& row = kPXDockSchema[i];
        CFStringRef key = KeyForPropertyCode(row.code);
        if (!key || row.code == FourCC("pHSL") || row.code == FourCC("pVSL"))
            continue; // the grid size is set by resizing, never by storing
        SCOPED_TRACE(CodeText(row.code));
        const CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        if (row.type == kPXTypeBoolean) {
            // The value is flipped first, because both docks are made alike and an unchanged value
            // would also pass if the stores did nothing.
            Boolean old = 0, out = 0;
            GetDockBooleanProperty(from, row.code, &old);
            ASSERT_EQ(StoreDockBooleanProperty(from, row.code, !old), noErr);
            SetDictionaryBoolean(d, key, !old);
            ASSERT_EQ(StoreDockBooleanProperty(to, row.code, GetDictionaryBoolean(d, key)), noErr);
            ASSERT_EQ(GetDockBooleanProperty(to, row.code, &out), noErr);
            EXPECT_EQ(out, Boolean(!old));
        } else if (row.type == kPXTypeSInt32 && !row.readOnly) {
            SInt32 value = 0, out = 0;
            // 200 fits an unsigned byte, so it comes through whole in the narrow fields too;
            // larger numbers can be cut, as 300 becomes 44 in 'pTRN'.
            ASSERT_EQ(StoreDockLongProperty(from, row.code, 200), noErr);
            GetDockLongProperty(from, row.code, &value);
            SetDictionarySInt32(d, key, value);
            SInt32 read = 0;
            ASSERT_TRUE(GetDictionaryNumberIfPresent(d, key, kCFNumberSInt32Type, &read));
            ASSERT_EQ(StoreDockLongProperty(to, row.code, read), noErr);
            ASSERT_EQ(GetDockLongProperty(to, row.code, &out), noErr);
            EXPECT_EQ(out, 200);
        } else if (row.type == kPXTypeEnum) {
            // Every stored value reads as an enumerator that stores back the
            // same reading.
            for (UInt8 stored = 0; stored < 30; stored++) {
                OSType e = 0, again = 0;
                if (UInt8* field = EnumField(from, row.code))
                    *field = stored;
                ASSERT_EQ(GetDockEnumProperty(from, row.code, &e), noErr);
                // An enumerator with a text name is turned into that name and back; one without a
                // name is passed on as the bare code.
                CFStringRef valueName = EnumValueForCode(e);
                OSType back = e;
                if (valueName) {
                    ASSERT_TRUE(EnumCodeForValue(valueName, &back));
                }
                ASSERT_EQ(StoreDockEnumProperty(to, row.code, back), noErr);
                ASSERT_EQ(GetDockEnumProperty(to, row.code, &again), noErr);
                EXPECT_EQ(again, e) << int(stored);
            }
        } else if (row.type == kPXTypeText) {
            // The ü takes more than one byte in UTF-8, so a loss of encoding on the way would
            // change the text.
            CFRef<CFStringRef> value(Text("Zürich 12")), out;
            ASSERT_EQ(StoreDockStringProperty(from, row.code, value), noErr);
            ASSERT_EQ(CopyDockStringProperty(from, row.code, value.adopt()), noErr);
            CFDictionarySetValue(d, key, value);
            value.reset(); // the dictionary keeps its own
            ASSERT_EQ(StoreDockStringProperty(to, row.code, GetDictionaryString(d, key)), noErr);
            ASSERT_EQ(CopyDockStringProperty(to, row.code, out.adopt()), noErr);
            EXPECT_TRUE(CFEqual(out, GetDictionaryString(d, key)));
        } else if (row.type == kPXTypeCFValue) {
            CFRef<CFStringRef> entry(Text("entry"));
            CFTypeRef entries[] = {entry.get()};
            const CFRef<CFArrayRef> value(
                CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks));
            entry.reset(); // the array keeps its own
            ASSERT_EQ(StoreDockArrayProperty(from, row.code, value), noErr);
            CFRef<CFArrayRef> copy, out;
            ASSERT_EQ(CopyDockArrayProperty(from, row.code, copy.adopt()), noErr);
            CFDictionarySetValue(d, key, copy);
            ASSERT_EQ(StoreDockArrayProperty(to, row.code, GetDictionaryArray(d, key)), noErr);
            ASSERT_EQ(CopyDockArrayProperty(to, row.code, out.adopt()), noErr);
            EXPECT_TRUE(CFEqual(out, value));
        } else if (row.type == kPXTypePoint) {
            // A point is kept as an array in the dictionary. Here and for the reals below only the
            // dictionary form is tested, without a store into the second dock; the test above
            // covers those stores.
            Point point{}, out{};
            ASSERT_EQ(GetDockPointProperty(from, row.code, &point), noErr);
            SetDictionaryPoint(d, key, point);
            ASSERT_TRUE(GetPointFromArray(GetDictionaryArray(d, key), &out));
            EXPECT_EQ(out.h, point.h);
            EXPECT_EQ(out.v, point.v);
        } else if (row.type == kPXTypeDouble) {
            double value = 0, out = 0;
            ASSERT_EQ(GetDockDoubleProperty(from, row.code, &value), noErr);
            SetDictionaryDouble(d, key, value);
            ASSERT_TRUE(GetDictionaryNumberIfPresent(d, key, kCFNumberDoubleType, &out));
            EXPECT_EQ(out, value);
        } else {
            // Read-only numbers end up here as well, since the branch for SInt32 takes only rows
            // that can be stored. They aren't counted.
            continue; // hot keys and the icon are read from the header by their writer
        }
        checked++;
    }
    EXPECT_GE(checked, 105);
}

TEST_F(PropertiesTest, GridSizeIsNeverStoredPastTheBlock) {
    DockHandle dock = MakeDock(3, 2, 1);
    // The block has room for 3 x 2 = 6 slots. With 50 columns written into the record, the slots
    // would number 100 and run past its end.
    EXPECT_EQ(StoreDockLongProperty(dock, FourCC("pHSL"), 50), paramErr);
    EXPECT_EQ(StoreDockLongProperty(dock, FourCC("pVSL"), 50), paramErr);
    // The number of columns already in force is accepted, so storing back a value just read
    // doesn't fail.
    EXPECT_EQ(StoreDockLongProperty(dock, FourCC("pHSL"), 3), noErr);
    EXPECT_TRUE(CheckDockHandle(dock));
}

TEST_F(PropertiesTest, DockValuesAreCutToTheirFieldsAndWidenedBack) {
    DockHandle dock = MakeDock(1, 1, 1);
    // The last column is what is left after the value is cut to the field and widened again: 70000
    // - 65536 = 4464, 300 - 256 = 44, and 40000 turns into -25536, because bit 15 is the sign of
    // that field.
    struct Case {
        const char* code;
        SInt32 stored, read;
    } cases[] = {
        {"pISZ", 0, 0},                 // no coupling with "ShowName" in a raw store
        {"pISZ", 70000, 70000 - 65536}, // u16
        {"pTRN", 300, 44},              // u8
        {"pSIZ", -5, -5},               // i16 sign-extended
        {"pDRF", 40000, 40000 - 65536},
    };
    for (const Case& c : cases) {
        SInt32 out = 0;
        ASSERT_EQ(StoreDockLongProperty(dock, Code(c.code), c.stored), noErr);
        GetDockLongProperty(dock, Code(c.code), &out);
        EXPECT_EQ(out, c.read) << c.code;
    }
    Boolean flag = 0;
    // 'pPRC' and 'pUWP' are two codes for one value: what is stored through either is read through
    // the other.
    ASSERT_EQ(StoreDockBooleanProperty(dock, FourCC("pPRC"), 1), noErr);
    GetDockBooleanProperty(dock, FourCC("pUWP"), &flag);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(StoreDockBooleanProperty(dock, FourCC("pUWP"), 0), noErr);
    GetDockBooleanProperty(dock, FourCC("pPRC"), &flag);
    EXPECT_EQ(flag, 0);
    SInt32 id = 0, index = 0;
    // The serial number can be read but not set. The getter fills a signed number, hence the cast
    // below before it is compared with serialNumber.
    EXPECT_EQ(StoreDockLongProperty(dock, FourCC("ID  "), 5), paramErr);
    EXPECT_EQ(GetDockLongProperty(dock, FourCC("ID  "), &id), noErr);
    EXPECT_EQ(UInt32(id), (*dock)->serialNumber);
    EXPECT_EQ(GetDockLongProperty(dock, FourCC("pidx"), &index), noErr);
    EXPECT_EQ(index, GetDockIndex(dock));
}

// The encodings differ from family to family.
TEST_F(PropertiesTest, DockEnumerationsFollowEachFamilysEncoding) {
    DockHandle dock = MakeDock(1, 1, 1);
    // The same byte means different things: 0 is Botm for 'pDRM' but Top for 'pLTP', and BotR is 4
    // for 'pOFT' but 2 for 'pWPM'. Bytes past the range, such as 40 for 'pWPM', read as a default.
    struct Read {
        const char* code;
        UInt8 stored;
        const char* enumerator;
    } reads[] = {
        {"pDRM", 0, "Botm"},  {"pDRM", 3, "Rigt"}, {"pLTP", 0, "Top "},  {"pLBD", 9, "Top "},
        {"pLTP", 4, "Rigt"},  {"pNBP", 0, "Botm"}, {"pNBP", 2, "Top "},  {"pDFM", 0, "pFDI"},
        {"pDFM", 7, "pFAL"},  {"pDOF", 0, "pBeg"}, {"pDOF", 3, "pMid"},  {"pOFT", 0, "TopL"},
        {"pOFT", 3, "BotL"},  {"pOFT", 4, "BotR"}, {"pWPM", 2, "BotR"},  {"pWPM", 3, "BotL"},
        {"pWPM", 40, "TopL"}, {"pMOT", 9, "pMid"}, {"pMWP", 8, "pMid"},  {"pSFP", 9, "pShA"},
        {"pSFP", 4, "pShX"},  {"pAPF", 8, "DocF"}, {"pATF", 99, "SysF"}, {"pLTR", 11, "TRdW"},
        {"pLTR", 24, "TNon"}, {"pSNM", 3, "Rigt"}, {"pDTF", 2, "pMid"},  {"pDPM", 1, "pEnd"},
        {"pWEB", 3, "EDoM"},  {"pDEB", 1, "NDoM"}, {"pOAC", 2, "OAHd"},  {"pTRD", 2, "BakD"},
        {"pTRQ", 5, "GooQ"},  {"pWTP", 0, "Top "}, {"pWTP", 2, "Left"},
    };
    for (const Read& r : reads) {
        // The byte is written directly, so the getter is tested apart from the store and also with
        // bytes out of range.
        UInt8* field = EnumField(dock, Code(r.code));
        ASSERT_NE(field, nullptr) << r.code;
        *field = r.stored;
        OSType e = 0;
        ASSERT_EQ(GetDockEnumProperty(dock, Code(r.code), &e), noErr);
        EXPECT_EQ(CodeText(e), r.enumerator) << r.code << " " << int(r.stored);
    }
    struct Store {
        const char* code;
        const char* enumerator;
        UInt8 DockRecord::*field;
        UInt8 value;
    } stores[] = {
        {"pDRM", "Botm", &DockRecord::drawerMode, 1},
        {"pDRM", "????", &DockRecord::drawerMode, 1},
        {"pOFT", "????", &DockRecord::offsetType, 1},
        {"pOFT", "BotR", &DockRecord::offsetType, 4},
        {"pWPM", "????", &DockRecord::windowPositioningMode, 0},
        {"pWPM", "BotR", &DockRecord::windowPositioningMode, 2},
        {"pDOF", "pBeg", &DockRecord::drawerOffsetType, 1},
        {"pDOF", "????", &DockRecord::drawerOffsetType, 1},
        {"pDFM", "pFAL", &DockRecord::dockFloatingMode, 1},
        {"pDFM", "????", &DockRecord::dockFloatingMode, 0},
        {"pNBP", "????", &DockRecord::currentItemNamePosition, 1},
        {"pLTP", "Rigt", &DockRecord::layerTabPosition, 4},
        {"pSFP", "????", &DockRecord::showForApplication, 0},
        {"pWTP", "Left", &DockRecord::titlebarPosition, 1},
        {"pWTP", "Top ", &DockRecord::titlebarPosition, 0},
        {"pAPF", "LabF", &DockRecord::appearanceFont, 6},
    };
    // The field is set to 77 first. No case expects that value, so a store that writes nothing
    // can't pass by chance.
    for (const Store& s : stores) {
        (*dock)->*s.field = 77;
        ASSERT_EQ(StoreDockEnumProperty(dock, Code(s.code), Code(s.enumerator)), noErr);
        EXPECT_EQ((*dock)->*s.field, s.value) << s.code << " " << s.enumerator;
    }
    OSType kind = 0;
    (*dock)->kind = kWindowDockType;
    EXPECT_EQ(GetDockEnumProperty(dock, FourCC("kDKD"), &kind), noErr);
    EXPECT_EQ(kind, kWindowDockType);
    EXPECT_EQ(StoreDockEnumProperty(dock, FourCC("kDKD"), kOrdinaryDockType), noErr);
    EXPECT_EQ((*dock)->kind, kOrdinaryDockType);
}

TEST_F(PropertiesTest, FontNamesSetTheirNumbersAndHeightsFollowTheFonts) {
    DockHandle dock = MakeDock(1, 1, 1);
    CFRef<CFStringRef> font(Text("Monospace"));
    // Storing a font name also looks up its number. The same name for the label and the tabs has
    // to give the same number.
    ASSERT_EQ(StoreDockStringProperty(dock, FourCC("pFNT"), font), noErr);
    ASSERT_EQ(StoreDockStringProperty(dock, FourCC("pTFN"), font), noErr);
    font.reset(); // the dock keeps its own
    EXPECT_NE((*dock)->labelFontNumber, 0);
    EXPECT_EQ((*dock)->labelFontNumber, (*dock)->tabFontNumber);
    // A custom label font at 20 points: exactly ascent + descent.
    (*dock)->useCustomDockFont = 1;
    (*dock)->useAppearanceFont = 0;
    (*dock)->dockFontSize = 20;
    (*dock)->dockFontStyle = 0;
    // The fields above were written straight into the record, so the heights stay old until this
    // call works them out.
    ASSERT_EQ(CalcDockFontLineHeights(dock), noErr);
    FontInfo info{};
    ASSERT_EQ(FetchFontInfo((*dock)->labelFontNumber, 20, 0, &info), noErr);
    // No leading is added to the sum, which still has to exceed the font size of 20.
    EXPECT_EQ((*dock)->labelLineHeight, info.ascent + info.descent);
    EXPECT_GT((*dock)->labelLineHeight, 20);
    // An appearance tab font scaled by 1.5: truncated toward zero.
    Str255 name{};
    SInt16 size = 0;
    Style style = 0;
    // Where the theme can't give the font for appearance value 1, the test falls back to the
    // system font. The height checked below assumes that the dock makes the same choice.
    if (GetThemeFont(ThemeFontForAppearanceFont(1, false), 0, name, &size, &style) != noErr) {
        ASSERT_EQ(GetThemeFont(kThemeSystemFont, 0, name, &size, &style), noErr);
    }
    SInt16 number = 0;
    GetFNum(name, &number);
    ASSERT_EQ(FetchFontInfo(number, size, style, &info), noErr);
    (*dock)->useCustomTabFont = 1;
    (*dock)->useTabAppearanceFont = 1;
    (*dock)->tabAppearanceFont = 1;
    // The factor 1.0 gives the plain height. With 1.5 an odd sum ends in a half, as 15 x 1.5 =
    // 22.5, and must come out as 22.
    for (double scaling : {1.0, 1.5}) {
        (*dock)->tabAppearanceFontScaling = scaling;
        ASSERT_EQ(CalcDockFontLineHeights(dock), noErr);
        EXPECT_EQ((*dock)->tabLineHeight,
                  SInt16(std::trunc((info.ascent + info.descent) * scaling)));
    }
}

TEST_F(PropertiesTest, FontMetricsGrowWithSizeAndRefuseBadArguments) {
    FontInfo small{}, large{};
    ASSERT_EQ(FetchFontInfo(0, 9, 0, &small), noErr);
    ASSERT_EQ(FetchFontInfo(0, 36, 1, &large), noErr);
    // Only the direction is checked, since the exact numbers depend on the fonts of the machine.
    EXPECT_GT(large.ascent + large.descent, small.ascent + small.descent);
    EXPECT_EQ(FetchFontInfo(0, 0, 0, &small), paramErr);
    EXPECT_EQ(FetchFontInfo(0, 12, 0, nullptr), paramErr);
}

// ---- Item properties ----

class ItemPropertiesTest : public ModelTest {
protected:
    // Two layers of three columns and two rows, with one item in the first slot of layer 1. The
    // base set-up comes first, and dirty is cleared last because filling the slot may set it; the
    // tests then see just their own changes.
    void SetUp() override {
        ModelTest::SetUp();
        dock = MakeDock(3, 2, 2);
        Fill(dock, 0, 0, 1, "Item");
        (*dock)->dirty = 0;
    }
    // Looked up anew on each call, because a pointer kept across a setter would be stale if the
    // slot block moved.
    SlotRecord* First() { return Slot(dock, 0, 0, 1); }
    DockHandle dock = nullptr;
    const SlotPosition first = MakeSlotPosition(0, 0);
    // Row 1, column 2 is the last slot of the layer and stays empty until a test fills it.
    const SlotPosition emptyPosition = MakeSlotPosition(1, 2);
};

TEST_F(ItemPropertiesTest, GettersAndStoresRefuseOtherKindsAndPlacesOutsideTheGrid) {
    const SlotPosition outside = MakeSlotPosition(5, 0);
    Boolean flag = 0;
    SInt32 number = 0;
    OSType type = 0;
    EXPECT_EQ(GetSlotBooleanProperty(dock, outside, 1, FourCC("pSEL"), &flag), paramErr);
    EXPECT_EQ(GetSlotBooleanProperty(dock, first, 3, FourCC("pSEL"), &flag), paramErr);
    EXPECT_EQ(GetSlotBooleanProperty(dock, first, 1, FourCC("pLBL"), &flag), paramErr);
    EXPECT_EQ(GetSlotLongProperty(dock, first, 1, FourCC("pSEL"), &number), paramErr);
    EXPECT_EQ(GetSlotOSTypeProperty(dock, first, 1, FourCC("pnam"), &type), paramErr);
    // 'pEMP' follows from the slot's content: it can be read, as below, but not stored.
    EXPECT_EQ(StoreSlotBooleanProperty(dock, first, 1, FourCC("pEMP"), 1), paramErr);
    EXPECT_EQ(StoreSlotBooleanProperty(dock, first, 1, FourCC("pMIS"), 1), paramErr);
    EXPECT_EQ(StoreSlotLongProperty(dock, outside, 1, FourCC("pLBL"), 1), paramErr);
    // For the same place outside the grid the store just above answers paramErr, while the setter
    // answers errAENoSuchObject. The setters give that answer below for codes they don't take as
    // well.
    EXPECT_EQ(SetSlotLongProperty(dock, outside, 1, FourCC("pLBL"), 1, true, true),
              errAENoSuchObject);
    EXPECT_EQ(SetSlotLongProperty(dock, first, 1, FourCC("pUSE"), 1, true, true),
              errAENoSuchObject);
    EXPECT_EQ(SetSlotBooleanProperty(dock, first, 1, FourCC("pCSI"), 1, true), errAENoSuchObject);
    // Empty slots: the creator marks them, the kind refuses them.
    EXPECT_EQ(GetSlotBooleanProperty(dock, emptyPosition, 1, FourCC("pEMP"), &flag), noErr);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(GetSlotOSTypeProperty(dock, emptyPosition, 1, FourCC("pCRE"), &type), noErr);
    EXPECT_EQ(type, kEmptySlotCode);
    EXPECT_EQ(GetSlotEnumProperty(dock, emptyPosition, 1, FourCC("kSKD"), &type), paramErr);
    EXPECT_EQ(GetSlotEnumProperty(dock, first, 1, FourCC("kSKD"), &type), noErr);
    EXPECT_EQ(type, FourCC("Slot"));
    // The index counts from 1 along the rows: row 1 x 3 columns + column 2 + 1 = 6.
    EXPECT_EQ(GetSlotLongProperty(dock, MakeSlotPosition(1, 2), 1, FourCC("pidx"), &number), noErr);
    EXPECT_EQ(number, 1 * 3 + 2 + 1);
}

// An in-memory icon is never handed out as a number, nor taken from one.
TEST_F(ItemPropertiesTest, IconReferencesHaveNoNumberForm) {
    SInt32 number = 0;
    IconRef icon = First()->icon;
    EXPECT_EQ(GetSlotLongProperty(dock, first, 1, FourCC("IcnR"), &number), paramErr);
    EXPECT_EQ(StoreSlotLongProperty(dock, first, 1, FourCC("IcnR"), 0x1234), paramErr);
    // A number written here would later be used as an icon reference, so the refused store must
    // leave the field alone.
    EXPECT_EQ(First()->icon, icon);
}

TEST_F(ItemPropertiesTest, SettersGivenTheCurrentValueChangeNothingButTheAlwaysChangingOnes) {
    struct Case {
        const char* what;
        std::function<OSStatus()> set;
        bool dirty;
    };
    // The text of the item's name in a new string: the name case still has to set dirty, though
    // nothing differs.
    const CFRef<CFStringRef> same(Text("Item"));
    First()->url = Text("http://example.org/");
    const Case cases[] = {
        {"label",
         [&] { return SetSlotLongProperty(dock, first, 1, FourCC("pLBL"), 0, false, false); },
         false},
        {"use open hot key",
         [&] { return SetSlotBooleanProperty(dock, first, 1, FourCC("pUOK"), 0, false); }, false},
        {"open mode",
         [&] {
             return SetSlotEnumProperty(dock, first, 1, FourCC("pOPM"), First()->openMode, false,
                                        false);
         },
         false},
        {"colour",
         [&] {
             // Colour codes count from one and the fields from zero, so Col5 is colour 4. Dirty
             // stays 0 here because the slot already shows that colour.
             return SetSlotEnumProperty(dock, first, 1, FourCC("pCLR"), FourCC("Col5"), false,
                                        false);
         },
         false},
        {"pane",
         [&] { return SetSlotLongProperty(dock, first, 1, FourCC("pPAN"), 4, false, false); },
         false},
        {"name",
         [&] { return SetSlotStringProperty(dock, first, 1, FourCC("pnam"), same, false, false); },
         true},
        {"note",
         [&] { return SetSlotStringProperty(dock, first, 1, FourCC("pNOT"), same, false, false); },
         true},
        {"version",
         [&] { return SetSlotStringProperty(dock, first, 1, FourCC("vers"), same, false, false); },
         true},
        {"tried preview",
         [&] { return SetSlotBooleanProperty(dock, first, 1, FourCC("pTQL"), 0, false); }, true},
        {"read-only clipping",
         [&] { return SetSlotBooleanProperty(dock, first, 1, FourCC("pROC"), 0, false); }, true},
    };
    // The cases run one after the other on the same dock; only dirty is reset between them, as the
    // flag would otherwise stay on from an earlier case.
    for (const Case& c : cases) {
        (*dock)->dirty = 0;
        EXPECT_EQ(c.set(), noErr) << c.what;
        EXPECT_EQ((*dock)->dirty, c.dirty) << c.what;
    }
    // The pane was taken over even though its case expects dirty to stay 0: a change of pane
    // doesn't count as a change of the dock.
    EXPECT_EQ(First()->pane, 4);
}

TEST_F(ItemPropertiesTest, LabelNeedsAnItemAndAURLMakesOne) {
    EXPECT_EQ(SetSlotLongProperty(dock, emptyPosition, 1, FourCC("pLBL"), 2, true, true), paramErr);
    // Only the low byte of 0x102 is kept, which gives label 2.
    ASSERT_EQ(SetSlotLongProperty(dock, first, 1, FourCC("pLBL"), 0x102, true, true), noErr);
    EXPECT_EQ(First()->label, 2);
    EXPECT_EQ((*dock)->dirty, 1);
    // Cleared so that the mark checked below can come only from the item made by the URL.
    GetLayerRecord(dock, 1)->needsArranging = 0;
    CFRef<CFStringRef> url(Text("telnet://example.org"));
    // Unlike the label, which the empty slot refused above, a URL turns that slot into an item.
    ASSERT_EQ(SetSlotStringProperty(dock, emptyPosition, 1, FourCC("pURL"), url, true, false),
              noErr);
    url.reset(); // the item keeps its own
    SlotRecord* made = Slot(dock, 1, 2, 1);
    EXPECT_NE(made->creator, kEmptySlotCode);
    EXPECT_EQ(made->urlItem, 1);
    EXPECT_EQ(GetLayerRecord(dock, 1)->needsArranging, 1);
    // The item's icon holds the pictures of the generic Internet location.
    IconRef generic = nullptr;
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, FourCC("ilge"), &generic);
    Handle madeFamily = nullptr, genericFamily = nullptr;
    // The pictures are compared as families, because two references can differ and still hold the
    // same icon. The sizes come first, since memcmp with the full length would read past a shorter
    // block.
    ASSERT_EQ(IconRefToIconFamily(made->icon, 0xFFFFFFFF, &madeFamily), noErr);
    ASSERT_EQ(IconRefToIconFamily(generic, 0xFFFFFFFF, &genericFamily), noErr);
    ASSERT_EQ(GetHandleSize(madeFamily), GetHandleSize(genericFamily));
    EXPECT_EQ(std::memcmp(*madeFamily, *genericFamily, size_t(GetHandleSize(genericFamily))), 0);
    DisposeHandle(madeFamily);
    DisposeHandle(genericFamily);
    ReleaseIconRef(generic);
}

TEST_F(ItemPropertiesTest, SelectingSelectsWhateverTheValueAfterRestoringAndSwitching) {
    (*dock)->minimised = 1;
    // This item is on layer 2 while layer 1 is shown and the dock is minimised, so the setter has
    // to restore and switch as well as select.
    Fill(dock, 0, 1, 2, "Other");
    // The value passed is 0, and the slot ends up selected all the same.
    ASSERT_EQ(SetSlotBooleanProperty(dock, MakeSlotPosition(0, 1), 2, FourCC("pSEL"), 0, false),
              noErr);
    EXPECT_EQ((*dock)->minimised, 0);
    EXPECT_EQ((*dock)->currentLayer, 2);
    EXPECT_EQ(Slot(dock, 0, 1, 2)->selected, 1);
    EXPECT_EQ((*dock)->dirty, 0);
    EXPECT_EQ(SetSlotBooleanProperty(dock, emptyPosition, 1, FourCC("pSEL"), 1, false), paramErr);
}

TEST_F(ItemPropertiesTest, IconFamiliesChangeOnlyWhenTheirBytesDiffer) {
    Handle same = nullptr;
    ASSERT_EQ(CopySlotIconProperty(dock, first, 1, FourCC("Icon"), &same), noErr);
    // The same bytes given back count as no change: the item doesn't turn into one with a custom
    // icon.
    ASSERT_EQ(SetSlotIconProperty(dock, first, 1, FourCC("Icon"), same, false), noErr);
    EXPECT_EQ((*dock)->dirty, 0);
    EXPECT_EQ(First()->customIcon, 0);
    (*same)[12] ^= char(0xFF);
    // One inverted byte at offset 12 is enough to make the family a different one.
    ASSERT_EQ(SetSlotIconProperty(dock, first, 1, FourCC("Icon"), same, false), noErr);
    EXPECT_EQ((*dock)->dirty, 1);
    EXPECT_EQ(First()->customIcon, 1);
    Handle now = nullptr;
    ASSERT_EQ(CopySlotIconProperty(dock, first, 1, FourCC("Icon"), &now), noErr);
    EXPECT_TRUE(EqualHandles(now, same));
    DisposeHandle(same);
    DisposeHandle(now);
}

TEST_F(ItemPropertiesTest, HotKeysRegisterUnlessTheCallerWillAndDrawWhereShown) {
    HotKeyChord specRec{};
    specRec.command = 1;
    specRec.keyCode = 12;
    UInt32 rebuilds = CountHotKeyRebuilds();
    (*dock)->showHotKeysInItemNames = 1;
    // With hot keys shown in the names, a new key changes the text to lay out, so the setter has
    // to drop the cached layout.
    First()->nameLayoutCached = 1;
    // This call leaves the registering to its caller, so the count stays. The Boolean setter
    // further down registers by itself and raises it by one.
    ASSERT_EQ(SetSlotHotKeyProperty(dock, first, 1, FourCC("pOFK"), &specRec, false, true), noErr);
    EXPECT_EQ(CountHotKeyRebuilds(), rebuilds);
    EXPECT_EQ(First()->nameLayoutCached, 0);
    HotKeyChord read{};
    ASSERT_EQ(GetSlotHotKeyProperty(dock, first, 1, FourCC("pOFK"), &read), noErr);
    EXPECT_TRUE(EqualHotKeyChords(read, specRec));
    ASSERT_EQ(SetSlotBooleanProperty(dock, first, 1, FourCC("pUOF"), 1, false), noErr);
    EXPECT_EQ(CountHotKeyRebuilds(), rebuilds + 1);
    EXPECT_EQ(First()->hotKeys[kOpenFinderSelectionHotKey].enabled, 1);
}

// The one slot that still differed takes the colour that the name bar and
// every other slot share: the colour moves to the layer.
TEST_F(ItemPropertiesTest, ASharedColourMovesToTheLayer) {
    DockHandle small = MakeDock(2, 1, 1);
    LayerRecord* layer = GetLayerRecord(small, 1);
    layer->ownNameBarColour = 1;
    layer->nameBarColour = 9;
    Slot(small, 0, 0, 1)->ownColour = 1;
    Slot(small, 0, 0, 1)->colour = 9;
    Fill(small, 0, 1, 1, "Last");
    // Co10 is colour 9, as codes count from one. With it both slots and the name bar agree, so 9
    // becomes the layer's colour and the overrides are dropped.
    ASSERT_EQ(SetSlotEnumProperty(small, MakeSlotPosition(0, 1), 1, FourCC("pCLR"), FourCC("Co10"),
                                  false, false),
              noErr);
    layer = GetLayerRecord(small, 1);
    EXPECT_EQ(layer->colour, 9);
    EXPECT_EQ(layer->ownNameBarColour, 0);
    EXPECT_EQ(Slot(small, 0, 0, 1)->ownColour, 0);
    EXPECT_EQ(Slot(small, 0, 1, 1)->ownColour, 0);
    OSType e = 0;
    // The slot has no colour of its own now, so the getter answers with the layer's.
    GetSlotEnumProperty(small, MakeSlotPosition(0, 1), 1, FourCC("pCLR"), &e);
    EXPECT_EQ(e, FourCC("Co10"));
    EXPECT_EQ((*small)->dirty, 1);
}

TEST_F(ItemPropertiesTest, ClippingsReplaceTheirFlavoursOrTurnAnItemIntoOne) {
    // A clipping is an array of arrays of flavours, each flavour a dictionary with Type and Data.
    // The containers retain what is added, so each CFRef can release its own reference at the end.
    const CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    const CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    const CFRef<CFMutableDictionaryRef> flavor(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const CFRef<CFStringRef> type(Text("TEXT"));
    const CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("hi"), 2));
    CFDictionarySetValue(flavor, CFSTR("Type"), type);
    CFDictionarySetValue(flavor, CFSTR("Data"), data);
    CFArrayAppendValue(list, flavor);
    CFArrayAppendValue(lists, list);
    ASSERT_EQ(SetSlotClippingProperty(dock, first, 1, FourCC("pCLP"), lists, false), noErr);
    EXPECT_EQ(First()->clippingItem, 1);
    ASSERT_NE(First()->clipping, nullptr);
    EXPECT_TRUE(CFEqual(First()->clipping, lists));
    EXPECT_EQ(First()->clippingEndianness, 1);
    (*dock)->dirty = 0;
    // Null is accepted and sets dirty, but the old clipping stays.
    ASSERT_EQ(SetSlotClippingProperty(dock, first, 1, FourCC("pCLP"), nullptr, false), noErr);
    EXPECT_EQ((*dock)->dirty, 1);
    EXPECT_TRUE(CFEqual(First()->clipping, lists));
    EXPECT_EQ(SetSlotClippingProperty(dock, first, 1, FourCC("pURL"), lists, false),
              errAENoSuchObject);
}

// ---- Layer properties ----

class LayerPropertiesTest : public ModelTest {};

TEST_F(LayerPropertiesTest, NameBarValueEqualToTheLayersClearsTheOverride) {
    DockHandle dock = MakeDock(2, 1, 1);
    LayerRecord* layer = GetLayerRecord(dock, 1);
    layer->ownNameBarColour = 1;
    layer->nameBarColour = 2;
    // A name bar in the layer's own colour needs no override, so the setter has to clear the flag.
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pNBC"), ColourIndexToEnum(layer->colour), false,
                                   true, true),
              noErr);
    EXPECT_EQ(GetLayerRecord(dock, 1)->ownNameBarColour, 0);
    EXPECT_EQ((*dock)->dirty, 1);
}

TEST_F(LayerPropertiesTest, NameBarTextureSharedByEverySlotFoldsIntoTheLayer) {
    DockHandle dock = MakeDock(2, 2, 1);
    for (SInt16 row = 0; row < 2; row++)
        for (SInt16 column = 0; column < 2; column++) {
            Slot(dock, row, column, 1)->ownTexture = 1;
            Slot(dock, row, column, 1)->texture = 3;
        }
    ASSERT_EQ(GetLayerRecord(dock, 1)->texture, 0);
    // Texture codes carry the number itself, Txt3 being 3, unlike the colour codes, where Col2 is
    // 1. The name bar now matches the four slots, so 3 moves into the layer.
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pNBT"), FourCC("Txt3"), false, true, true),
              noErr);
    const LayerRecord* layer = GetLayerRecord(dock, 1);
    EXPECT_EQ(layer->texture, 3);
    EXPECT_EQ(layer->ownNameBarTexture, 0);
    // The slots' own flags have to go too, or a later texture of the layer wouldn't reach them.
    EXPECT_FALSE(LayerHasTextureOverrides(dock, 1));
}

TEST_F(LayerPropertiesTest, SameLayerColourWithoutKeepingClearsItemColours) {
    DockHandle dock = MakeDock(2, 1, 1);
    Slot(dock, 0, 1, 1)->ownColour = 1;
    Slot(dock, 0, 1, 1)->colour = 11;
    // The layer's present colour is chosen on purpose: the setter may not stop early on an equal
    // value, since the item colours still have to be cleared. The last argument, false in this
    // call, says that overrides aren't kept.
    const OSType current = ColourIndexToEnum(GetLayerRecord(dock, 1)->colour);
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pCLR"), current, false, true, false), noErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->ownColour, 0);
    EXPECT_EQ((*dock)->dirty, 1);
    // Keeping overrides keeps those that differ.
    Slot(dock, 0, 1, 1)->ownColour = 1;
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pCLR"), FourCC("Col2"), false, true, true),
              noErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->ownColour, 1);
    EXPECT_EQ(GetLayerRecord(dock, 1)->colour, 1);
}

TEST_F(LayerPropertiesTest, ArrangingSettingsMarkOrdinaryLayersOnly) {
    DockHandle dock = MakeDock(2, 1, 1);
    gLayerArrangePending = false;
    // Storing the setting isn't enough: the layer's mark and the global pending flag must be
    // raised as well.
    ASSERT_EQ(SetLayerBooleanProperty(dock, 1, FourCC("pSOV"), 1, false), noErr);
    EXPECT_EQ(GetLayerRecord(dock, 1)->sortByColumn, 1);
    EXPECT_EQ(GetLayerRecord(dock, 1)->needsArranging, 1);
    EXPECT_TRUE(gLayerArrangePending);
    // An unknown arranging code is refused, whereas the dock enumerations above store a default
    // for one.
    EXPECT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pARK"), FourCC("Arr?"), false, true, true),
              paramErr);
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pARK"), FourCC("ArrK"), false, true, true),
              noErr);
    EXPECT_EQ(GetLayerRecord(dock, 1)->arrangeKind, 5);
    DockHandle special = MakeDock(2, 1, 1);
    // The dock in gProcessDock takes no automatic arranging: the call reports success but changes
    // neither the layer nor dirty.
    gProcessDock = special;
    (*special)->dirty = 0;
    // These checks are EXPECT and not ASSERT, so a failure still reaches the line that sets the
    // global back to null.
    EXPECT_EQ(SetLayerBooleanProperty(special, 1, FourCC("pARA"), 1, false), noErr);
    EXPECT_EQ(GetLayerRecord(special, 1)->arrangeAutomatically, 0);
    EXPECT_EQ((*special)->dirty, 0);
    gProcessDock = nullptr;
    EXPECT_EQ(SetLayerBooleanProperty(dock, 1, FourCC("pCLR"), 1, false), errAENoSuchObject);
    EXPECT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pDTI"), 0, false, true, true),
              errAENoSuchObject);
}

TEST_F(LayerPropertiesTest, PaneIsNeverDirtyAndNamesCompareAsEquivalent) {
    DockHandle dock = MakeDock(1, 1, 1);
    ASSERT_EQ(SetLayerPaneProperty(dock, 1, FourCC("pPAN"), 3), noErr);
    EXPECT_EQ(GetLayerRecord(dock, 1)->pane, 3);
    EXPECT_EQ((*dock)->dirty, 0);
    const CFRef<CFStringRef> name(Text("Tools"));
    ASSERT_EQ(SetLayerNameProperty(dock, 1, FourCC("pnam"), name, false), noErr);
    EXPECT_EQ((*dock)->dirty, 1);
    (*dock)->dirty = 0;
    // The second store of an equal name changes nothing. An item's name behaves differently and
    // sets dirty even then.
    ASSERT_EQ(SetLayerNameProperty(dock, 1, FourCC("pnam"), name, false), noErr);
    EXPECT_EQ((*dock)->dirty, 0);
    CFRef<CFStringRef> read;
    ASSERT_EQ(GetLayerTextProperty(dock, 1, FourCC("pnam"), read.adopt()), noErr);
    EXPECT_TRUE(CFEqual(read, name));
}

} // namespace
