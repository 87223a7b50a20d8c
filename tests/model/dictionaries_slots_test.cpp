// Slot and layer dictionaries: every item and layer property through its
// dictionary form, whole slots and layers written and read back, kept
// unknown keys, repairs of older and swapped data, clippings' byte order,
// completion from files, and dictionaries from outside that carry wrong
// types or name live objects.
#include "ModelFixture.h"

#include "foundation/PXBundles.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerDictionaries.h"
#include "model/PXLayerInfo.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXPropertySetters.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The most significant byte becomes the first character, so the code made from "ABCD" prints as
// "ABCD" on any byte order. A zero byte inside a code would end the returned string early.
std::string CodeText(OSType code) {
    const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return text;
}

// FourCC takes a string literal, that is, a reference to five chars; the cast lets the tables
// below pass a plain pointer. The text must therefore hold four characters and its terminator,
// since a shorter one would be read past its end.
OSType Code(const char* s) {
    return FourCC(*reinterpret_cast<const char(*)[5]>(s));
}

// The caller owns the result. Most calls hand it straight to Put or Array, which release it;
// elsewhere it goes into a CFRef or into a record field.
CFStringRef Text(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// CFDataCreate copies the bytes, so stack buffers and literals may go away afterwards. The caller
// owns the result.
CFDataRef Bytes(const void* bytes, size_t size) {
    return CFDataCreate(nullptr, static_cast<const UInt8*>(bytes), CFIndex(size));
}

// The CFType callbacks make the dictionary retain what it holds and let CFEqual compare two
// dictionaries by content, on which the round-trip checks rest. A capacity of 0 sets no limit.
CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// The dictionary takes its own reference and the CFRef then drops the caller's, so freshly created
// values can be passed inline without a leak. A borrowed value must be retained first, as with
// CFRetain(item) in the layer tests. An existing entry under the same key is replaced.
void Put(CFMutableDictionaryRef d, const char* key, CFTypeRef value) {
    const CFRef<CFTypeRef> held(value); // the value is handed over
    CFDictionarySetValue(d, CFRef<CFStringRef>(Text(key)), held);
}

// The result is borrowed from the dictionary and is valid only while the dictionary keeps it; null
// means the key is absent.
CFTypeRef Get(CFDictionaryRef d, const char* key) {
    return CFDictionaryGetValue(d, CFRef<CFStringRef>(Text(key)));
}

// Takes over one reference to each value and returns an array the caller owns. Nested calls such
// as Array({Array({...})}) therefore balance by themselves, while a value that is still needed
// elsewhere has to be passed through CFRetain.
CFArrayRef Array(std::initializer_list<CFTypeRef> values) {
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef v : values) // each value is handed over
        CFArrayAppendValue(a, CFRef<CFTypeRef>(v));
    return a;
}

CFNumberRef Number(SInt32 n) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
}

// One flavour of a clipping: its type as text and its raw data. The size is passed separately
// because UTF-16 text and style data contain zero bytes, which would stop any length taken from a
// terminator.
CFDictionaryRef Flavor(const char* type, const void* bytes, size_t size) {
    CFMutableDictionaryRef d = NewDictionary();
    Put(d, "Type", Text(type));
    Put(d, "Data", Bytes(bytes, size));
    return d;
}

// The result of fclose counts because buffered text may reach the disk only at that point, so a
// failed flush is reported as false.
bool WriteFile(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
}

// Icon data for the samples, also used as alias data for items. The tests compare it byte for byte
// after a round trip, so its exact contents matter only in that they must come back unchanged.
const UInt8 kFamily[16] = {'i', 'c', 'n', 's', 0, 0, 0, 16, 9, 8, 7, 6, 5, 4, 3, 2};

// Supplies one sample value per property kind and the context for applying it to a slot. The
// samples are put into a dictionary through the property setters, so they have the same stored
// form that the written dictionary is compared with.
class DictionariesTest : public ModelTest {
protected:
    // The preferences are global and two tests switch one on. Resetting them here rather than at
    // the end of those tests also covers a test that a failed ASSERT leaves early.
    void TearDown() override {
        gPrefs.CompressIconResources = 0;
        gPrefs.CheckForMissingItemsAtStartup = 0;
        ModelTest::TearDown();
    }

    // Sample dictionary values of the item properties, by the stored form of
    // each kind.
    static void PutItemSample(CFMutableDictionaryRef d, OSType code, OSType type) {
        // Pairs a property code with one of its enumerators. An enumerated item property without a
        // row here gets no sample, and the count check in the round-trip test then stops with "no
        // sample"; a new one needs a row.
        static const struct {
            const char* code;
            const char* enumerator;
        } enums[] = {{"pCLR", "Col7"}, {"pSTY", "StG3"}, {"pTXT", "Txt3"},
                     {"pTXM", "TxBL"}, {"pCDE", "LEnd"}, {"pOPM", "OPNE"},
                     {"pFMS", "SKin"}, {"pARC", "IArc"}, {"p64B", "I64B"}};
        // The braces zero every other field, so the chord holds just command, shift and key code
        // 12 and compares the same on each run.
        HotKeyChord specRec{};
        specRec.command = 1;
        specRec.shift = 1;
        specRec.keyCode = 12;
        switch (type) {
        case kPXTypeBoolean:
            SetPropertyBoolean(d, code, true);
            break;
        case kPXTypeSInt32:
            SetPropertySInt32(d, code, 3);
            break;
        case kPXTypeSInt64:
            // The four 16-bit parts are 1, 2, 3 and 4, all different, so a lost upper half or a
            // swapped word would change the value.
            SetPropertySInt64(d, code, 0x0001000200030004LL);
            break;
        case kPXTypeAbsoluteTime:
            // A fraction of one half is exact in binary, so the value can be compared for equality
            // after the round trip.
            SetPropertyDouble(d, code, 12345.5);
            break;
        case kPXTypeOSType:
            SetPropertyOSType(d, code, FourCC("WXYZ"));
            break;
        case kPXTypePoint:
            // The two coordinates differ, so exchanging them on the way in or out would show.
            SetPropertyPoint(d, code, Point{7, 9});
            break;
        case kPXTypeHotKey:
            SetPropertyHotKey(d, code, specRec);
            break;
        case kPXTypeText: {
            // "pOPW" needs a URL as its text; the other text properties get a string with a
            // non-ASCII letter, which would come back changed if the encoding were mishandled.
            const CFRef<CFStringRef> text(code == FourCC("pOPW") ? CopyOpenWithURL()
                                                                 : Text("Söme text"));
            SetPropertyString(d, code, text);
            break;
        }
        case kPXTypeEnum:
            for (const auto& e : enums)
                if (Code(e.code) == code)
                    SetPropertyEnum(d, code, Code(e.enumerator));
            break;
        case kPXTypeIconData:
        case kPXTypeAlias: {
            SetPropertyCFValue(d, code, CFRef<CFDataRef>(Bytes(kFamily, sizeof kFamily)));
            break;
        }
        case kPXTypeCFValue:
            // CFSample returns a borrowed, cached object, so unlike the icon bytes above it must
            // not be wrapped in a CFRef here.
            SetPropertyCFValue(d, code, CFSample(code));
            break;
        // A kind not handled above leaves the dictionary empty, which the caller's count check
        // reports.
        default:
            break;
        }
    }

    // The caller owns the string. The path is put in as it stands, without percent escapes.
    static CFStringRef CopyOpenWithURL() {
        std::string url = std::string("file://") + PX_SOURCE_DIR + "/CMakeLists.txt";
        return Text(url.c_str());
    }

    // Owned by the test's lifetime through a static cache.
    static CFTypeRef CFSample(OSType code) {
        // Built on the first call and kept until the process ends. The same objects are returned
        // every time, so callers neither release nor change them.
        static CFTypeRef samples[4] = {};
        if (!samples[0]) {
            samples[0] = Bytes("PNG", 3);
            const char text[] = {0, 'h', 0, 'i'};
            samples[1] = Array({Array({Flavor("utxt", text, 4)})});
            CFMutableDictionaryRef reference = NewDictionary();
            Put(reference, "URL", CopyOpenWithURL());
            // The dictionary has two holders: Array consumes the reference added by CFRetain, and
            // the one from its creation stays with samples[3] below. Without the CFRetain the
            // cache would hold one reference too few.
            samples[2] = Array({CFRetain(reference)});
            samples[3] = reference;
        }
        switch (code) {
        case FourCC("pQLI"):
            return samples[0];
        case FourCC("pCLP"):
            return samples[1];
        case FourCC("pRCI"):
            return samples[2];
        default:
            return samples[3];
        }
    }

    // The context goes to CFDictionaryApplyFunction by address, as its untyped argument, so it has
    // to be a local that outlives the call. Row comes before column, the reverse of MakeDock,
    // which takes columns first.
    static SlotReadContext Context(DockHandle dock, SInt16 row, SInt16 column, SInt16 layer) {
        return SlotReadContext{dock, MakeSlotPosition(row, column), layer, nullptr};
    }
};

// Item codes that have no dictionary form of their own, and why.
const std::set<OSType> kItemCodesWithoutRoundTrip = {
    FourCC("pEMP"), FourCC("pMIS"), FourCC("kSKD"), // derived or read-only state
    FourCC("pLCT"),                                 // written from the alias, read as "Alias"
    FourCC("IcnR"), FourCC("pUIE"),                 // live objects: never from a dictionary
    FourCC("pPSN"),                                 // only for a process the program knows
    FourCC("pPAN"),                                 // no getter: the options window's own
};

// Each schema row is tested alone: empty the slot, give it a creator, apply a dictionary with one
// sample, write that one property back and compare the two dictionaries. Rows without a key, live
// objects and the codes listed above are passed over.
TEST_F(DictionariesTest, EveryItemPropertyRoundTripsThroughItsDictionaryForm) {
    DockHandle dock = MakeDock(1, 1, 1);
    int checked = 0;
    for (size_t i = 0; i < kPXItemSchemaCount; i++) {
        const PXSchemaRow& row = kPXItemSchema[i];
        CFStringRef key = KeyForPropertyCode(row.code);
        if (!key || row.type == kPXTypeObject || kItemCodesWithoutRoundTrip.count(row.code))
            continue;
        SCOPED_TRACE(CodeText(row.code));
        // Starting from an emptied slot keeps a value read for an earlier property from
        // influencing this one.
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        SlotReadContext context = Context(dock, 0, 0, 1);
        const CFRef<CFMutableDictionaryRef> sample(NewDictionary());
        // The creator goes in through a pass of its own, so it is in place before the sample is
        // applied. For the creator property itself the sample "WXYZ" then replaces "ABCD".
        SetPropertyOSType(sample, FourCC("pCRE"), FourCC("ABCD"));
        CFDictionaryApplyFunction(sample, ApplySlotDictionaryEntry, &context);
        // Without this the creator would stay in the sample and the comparison would expect two
        // keys where one property is written.
        CFDictionaryRemoveAllValues(sample);
        PutItemSample(sample, row.code, row.type);
        // Guards the comparison below: with no sample, an empty dictionary would equal an empty
        // written one and the property would pass untested.
        ASSERT_EQ(CFDictionaryGetCount(sample), 1) << "no sample";
        CFDictionaryApplyFunction(sample, ApplySlotDictionaryEntry, &context);
        const CFRef<CFMutableDictionaryRef> written(NewDictionary());
        CopySlotPropertyValue(written, row.code, dock, MakeSlotPosition(0, 0), 1);
        // Comparing whole dictionaries also catches a property that writes an additional key
        // beside its own.
        EXPECT_TRUE(CFEqual(written, sample));
        checked++;
    }
    // Fixes how many properties were really tested, so a row that starts being skipped fails here.
    // Adding a schema row with a key, or changing the exclusion list, means adjusting this number.
    EXPECT_EQ(checked, 59);
}

// The same check for layers, but on one layer that is not reset between rows. Earlier values stay
// in it, and that does no harm because CopyLayerPropertyValue is asked for a single property each
// time.
TEST_F(DictionariesTest, EveryLayerPropertyRoundTripsThroughItsDictionaryForm) {
    DockHandle dock = MakeDock(1, 1, 1);
    // No two rows share an enumerator. LayerReadingSkipsWhatDoesNotFit shows that a name bar
    // colour equal to the layer's own colour is read as no override, so a shared value could leave
    // nothing to write back.
    static const struct {
        const char* code;
        const char* enumerator;
    } enums[] = {{"pCLR", "Col7"}, {"pSTY", "StG3"}, {"pTXT", "Txt3"},
                 {"pTXM", "TxBL"}, {"pNBC", "Co12"}, {"pNBS", "StyF"},
                 {"pNBT", "Txt9"}, {"pNTM", "TxFL"}, {"pARK", "ArrC"}};
    int checked = 0;
    for (size_t i = 0; i < kPXLayerSchemaCount; i++) {
        const PXSchemaRow& row = kPXLayerSchema[i];
        if (!KeyForPropertyCode(row.code) || row.type == kPXTypeSInt32 || row.type == kPXTypeObject)
            continue; // the pane, the identifiers and the window are never stored
        SCOPED_TRACE(CodeText(row.code));
        const CFRef<CFMutableDictionaryRef> sample(NewDictionary());
        if (row.type == kPXTypeBoolean)
            SetPropertyBoolean(sample, row.code, true);
        else if (row.type == kPXTypeText)
            SetPropertyString(sample, row.code, CFSTR("Tools"));
        else if (row.type == kPXTypePoint)
            SetPropertyPoint(sample, row.code, Point{-4, 300});
        else if (row.type == kPXTypeIconData)
            Put(sample, "Icon", Bytes(kFamily, sizeof kFamily));
        // Enumerated rows match none of the branches above and get their sample here; for the
        // others the loop finds no code and changes nothing.
        for (const auto& e : enums)
            if (Code(e.code) == row.code)
                SetPropertyEnum(sample, row.code, Code(e.enumerator));
        ASSERT_EQ(CFDictionaryGetCount(sample), 1) << "no sample";
        LayerReadContext context{dock, 1, nullptr};
        CFDictionaryApplyFunction(sample, ApplyLayerDictionaryEntry, &context);
        const CFRef<CFMutableDictionaryRef> written(NewDictionary());
        CopyLayerPropertyValue(written, row.code, dock, 1);
        EXPECT_TRUE(CFEqual(written, sample));
        checked++;
    }
    // Goes with the schema like the count in the item test: a layer property that is added or
    // newly skipped changes it.
    EXPECT_EQ(checked, 17);
}

// A rich item written, read into another dock and written again gives the
// same dictionary; keys of later versions travel with it unchanged.
TEST_F(DictionariesTest, WholeSlotsRoundTripWithTheirUnknownKeys) {
    // MakeDock takes columns, rows and layers, whereas Fill, Slot and MakeSlotPosition take the
    // row first. Both docks are thus one row of two slots, and the item sits in the second slot of
    // the first dock.
    DockHandle from = MakeDock(2, 1, 1);
    DockHandle to = MakeDock(2, 1, 1);
    Fill(from, 0, 1, 1, "Editor");
    SlotRecord* slot = Slot(from, 0, 1, 1);
    slot->note = Text("note");
    slot->version = Text("2.1");
    slot->url = Text("");
    slot->lastParentPath = Text("/opt");
    slot->identifier = Text("org.example.Editor");
    slot->architecture = 2;
    slot->native64BitStatus = 2;
    // The flag makes the colour the slot's own. The appearance-only dictionary at the end contains
    // Colour and nothing else, although a label and many other fields are set.
    slot->ownColour = 1;
    slot->colour = 12;
    slot->label = 4;
    slot->folderMenuSorting = FourCC("SNam");
    slot->openMode = FourCC("PERA");
    slot->hotKeys[kPasteHotKey].enabled = 1;
    slot->hotKeys[kPasteHotKey].key[4] = 33;
    slot->hotKeys[kPasteHotKey].key[kHotKeyNoneByte] = 0;
    CFRef<CFMutableDictionaryRef> later(NewDictionary());
    Put(later, "Depth", Number(3));
    // Unknown keys are held as an array of pairs, each a key followed by its value. The slot owns
    // this array; the CFRetain gives it a reference to the nested dictionary apart from the one in
    // the CFRef.
    slot->unknownKeys =
        Array({Array({Text("FutureKey"), CFRetain(later)}), Array({Text("Other"), Text("x")})});
    later.reset(); // the slot's unknown keys keep their own reference

    const CFRef<CFDictionaryRef> first(
        CopySlotDictionary(from, MakeSlotPosition(0, 1), 1, false, false));
    ASSERT_NE(first, nullptr);
    // The sorting was set to "SNam" and yet is not written. The slot read from this dictionary
    // holds "SNam" all the same, as checked below, so leaving the key out loses nothing.
    EXPECT_EQ(Get(first, "FolderMenuSorting"), nullptr);
    EXPECT_NE(Get(first, "OpenMode"), nullptr);
    EXPECT_NE(Get(first, "Architecture"), nullptr);
    // Built afresh because the test has given up its reference to the first one; CFEqual compares
    // the contents, not the addresses.
    const CFRef<CFMutableDictionaryRef> expected(NewDictionary());
    Put(expected, "Depth", Number(3));
    EXPECT_TRUE(CFEqual(Get(first, "FutureKey"), expected));
    EXPECT_TRUE(CFEqual(Get(first, "Other"), CFSTR("x")));
    // The target slot differs from the source slot, which shows that the position comes from the
    // argument and not from the dictionary.
    ASSERT_EQ(SetSlotFromDictionary(to, MakeSlotPosition(0, 0), 1, first, false, false,
                                    kCurrentSlotDataVersion),
              noErr);
    const CFRef<CFDictionaryRef> second(
        CopySlotDictionary(to, MakeSlotPosition(0, 0), 1, false, false));
    EXPECT_TRUE(CFEqual(first, second));
    EXPECT_EQ(NameOf(Slot(to, 0, 0, 1)), "Editor");
    EXPECT_EQ(Slot(to, 0, 0, 1)->folderMenuSorting, FourCC("SNam"));

    // Appearance only: just the slot's own values.
    const CFRef<CFDictionaryRef> own(
        CopySlotDictionary(from, MakeSlotPosition(0, 1), 1, true, false));
    EXPECT_EQ(CFDictionaryGetCount(own), 1);
    EXPECT_NE(Get(own, "Colour"), nullptr);
    // Row 3 does not exist in a dock of one row. The result is an empty dictionary rather than
    // null, so callers can read from it without a check.
    const CFRef<CFDictionaryRef> outside(
        CopySlotDictionary(from, MakeSlotPosition(3, 0), 1, false, false));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(outside), 0);
}

// Three keys take three ways: HorizontalSlots belongs to a dock and is dropped, Name is an item
// key and is loaded, and SomethingNew is known to no object and is kept. Without a CreatorType the
// creator stays at the empty code, even though the name was read.
TEST_F(DictionariesTest, KeysOfOtherObjectsAreDroppedAndAnItemNeedsItsCreator) {
    DockHandle dock = MakeDock(1, 1, 1);
    const CFRef<CFMutableDictionaryRef> d(NewDictionary());
    Put(d, "HorizontalSlots", Number(9));
    Put(d, "Name", Text("No creator"));
    Put(d, "SomethingNew", Number(1));
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
              noErr);
    const SlotRecord* slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(slot->creator, kEmptySlotCode);
    EXPECT_EQ(NameOf(slot), "No creator");
    ASSERT_NE(slot->unknownKeys, nullptr);
    // One entry, for SomethingNew; a count of 2 would mean the dock key had been kept as unknown
    // as well.
    ASSERT_EQ(CFArrayGetCount(slot->unknownKeys), 1);
    EXPECT_EQ((*dock)->columns, 1);
}

// Wrong types, hostile keys and damaged data load what is good and nothing
// else, without a crash or a leak (the sanitizer build runs this too).
TEST_F(DictionariesTest, DictionariesFromOutsideLoadOnlyWhatIsGood) {
    DockHandle dock = MakeDock(2, 1, 1);
    // Every item key with a value of a type it does not take.
    CFRef<CFMutableDictionaryRef> wrong(NewDictionary());
    for (size_t i = 0; i < kPXItemSchemaCount; i++) {
        CFStringRef key = KeyForPropertyCode(kPXItemSchema[i].code);
        if (!key)
            continue;
        // Numeric properties get the text "12" and all others the number 12, so every value is a
        // valid CF object of the wrong type for its key.
        const bool numeric = kPXItemSchema[i].type == kPXTypeSInt32 ||
                             kPXItemSchema[i].type == kPXTypeSInt64 ||
                             kPXItemSchema[i].type == kPXTypeAbsoluteTime;
        CFRef<CFTypeRef> value(numeric ? CFTypeRef(Text("12")) : CFTypeRef(Number(12)));
        if (kPXItemSchema[i].type == kPXTypeCFValue)
            value.reset(Number(12));
        CFDictionarySetValue(wrong, key, value);
    }
    // A copy of the whole record, pointers included. The memcmp after reading therefore fails if
    // any field was changed or any owned object was replaced, even by an equal one.
    const SlotRecord before = *Slot(dock, 0, 0, 1);
    // Reading still reports noErr: values of the wrong type are skipped one by one and do not make
    // the whole dictionary fail.
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, wrong, true, true, 0x596),
              noErr);
    EXPECT_EQ(std::memcmp(&before, Slot(dock, 0, 0, 1), sizeof(SlotRecord)), 0);
    wrong.reset();

    // Good keys next to live-object keys and damaged data.
    CFRef<CFMutableDictionaryRef> hostile(NewDictionary());
    Put(hostile, "CreatorType", Text("ABCD"));
    Put(hostile, "Name", Text("Kept"));
    // The next keys name live objects. A number or text from a file must not end up as a reference
    // or a process number in the record, where it would later be used as a real one.
    Put(hostile, "IconRef", Number(0x41414141));
    Put(hostile, "UIElementRef", Text("not an element"));
    Put(hostile, "ProcessSerialNumber", Array({Number(1), Number(2)}));
    // Begins with "zlib" as compressed icon data does, but what follows is not a compressed
    // stream. The length of 17 counts the literal's final zero byte. The slot has to end up with
    // its default icon.
    Put(hostile, "Icon", Bytes("zlib\xff\xff\xff\xff garbage", 17));
    Put(hostile, "Alias", Number(5));
    Put(hostile, "QuickLookImage", Text("not data"));
    Put(hostile, "OpenWith", Number(7));
    Put(hostile, "OptionsWindowPosition", Array({Number(1)}));
    Put(hostile, "ClippingDataEndianness", Text("NoSuchEndian"));
    // Three bytes are one and a half UTF-16 units, so a swap by pairs must stop before the last
    // byte. The style data below is just a count, 5 or 1280 depending on byte order, with no runs
    // behind it. A number among the flavours and a text among the items are of the wrong type as
    // well.
    const char utxt[] = {'h', 0, 'i'};
    Put(hostile, "Clipping",
        Array({Array({Number(42), Flavor("utxt", utxt, 3), Flavor("styl", "\x05\x00", 2)}),
               Text("x")}));
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 1), 1, hostile, false, true, 0x596),
              noErr);
    hostile.reset(); // what the slot kept must not lean on the dictionary
    const SlotRecord* slot = Slot(dock, 0, 1, 1);
    EXPECT_EQ(slot->creator, FourCC("ABCD"));
    EXPECT_EQ(NameOf(slot), "Kept");
    EXPECT_EQ(slot->windowElement, nullptr);
    EXPECT_EQ(slot->processSerialNumber[0], 0u);
    EXPECT_EQ(slot->processSerialNumber[1], 0u);
    EXPECT_EQ(slot->alias, nullptr);
    EXPECT_EQ(slot->previewData, nullptr);
    EXPECT_EQ(slot->openWith, nullptr);
    EXPECT_EQ(slot->clippingItem, 1);
    EXPECT_EQ(slot->clippingEndianness, 1); // converted what could be, marked big-endian
    ASSERT_NE(slot->icon, nullptr);         // the default icon of its codes
    // Keys the program knows are not kept as unknown keys when their values are bad; they are
    // dropped.
    EXPECT_EQ(slot->unknownKeys, nullptr);
    // A null dictionary is refused with paramErr, unlike a dictionary full of unusable values,
    // which gives noErr.
    EXPECT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 1), 1, nullptr, false, false, 0),
              paramErr);
}

// Each case feeds a type, a creator and the same two architecture texts through
// SetSlotFromDictionary with a given data version, then looks at the repaired fields.
TEST_F(DictionariesTest, CodesFromOlderAndSwappedDataAreRepaired) {
    // "LPPA" with "kcoD" is "APPL" with "Dock", each reversed, and both are turned round. "RDNF"
    // is turned round beside "SCAM" but stays beside "ABCD", so the type alone does not decide. By
    // version, 0x571 drops both architecture values, 0x593 keeps the architecture but not the
    // 64-bit status, and 0x594 keeps both.
    struct Case {
        const char* type;
        const char* creator;
        UInt32 version;
        const char* typeAfter;
        const char* creatorAfter;
        UInt8 architecture, native64;
    } cases[] = {
        {"LPPA", "kcoD", 0x596, "APPL", "Dock", 2, 2},
        {"RDNF", "SCAM", 0x596, "FNDR", "MACS", 2, 2},
        {"RDNF", "ABCD", 0x596, "RDNF", "ABCD", 2, 2},
        {"TEXT", "ABCD", 0x571, "TEXT", "ABCD", 0, 0},
        {"TEXT", "ABCD", 0x593, "TEXT", "ABCD", 2, 0},
        {"TEXT", "ABCD", 0x594, "TEXT", "ABCD", 2, 2},
    };
    DockHandle dock = MakeDock(1, 1, 1);
    for (const Case& c : cases) {
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        Put(d, "FileType", Text(c.type));
        Put(d, "CreatorType", Text(c.creator));
        Put(d, "Architecture", Text("IntelNative"));
        Put(d, "64BitNativeStatus", Text("Is64BitNative"));
        ASSERT_EQ(
            SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, c.version),
            noErr);
        // Dropping the dictionary before the checks makes sure the slot does not lean on objects
        // that only the dictionary kept alive.
        d.reset();
        const SlotRecord* slot = Slot(dock, 0, 0, 1);
        EXPECT_EQ(CodeText(slot->fileType), c.typeAfter) << c.type << "/" << c.creator;
        EXPECT_EQ(CodeText(slot->creator), c.creatorAfter) << c.type << "/" << c.creator;
        EXPECT_EQ(slot->architecture, c.architecture) << std::hex << c.version;
        EXPECT_EQ(slot->native64BitStatus, c.native64) << std::hex << c.version;
    }
}

// Text flavours come to big-endian order once, by the stored order or, when
// unknown, by what the text shows.
TEST_F(DictionariesTest, ClippingTextIsBroughtToBigEndianOrderOnce) {
    // The same text "hi" as UTF-16 in both orders. The cases point at these arrays, and the
    // expected result is later chosen by comparing those addresses.
    const char little[] = {'h', 0, 'i', 0};
    const char big[] = {0, 'h', 0, 'i'};
    // One style run: count 1, start 0x01020304, height 12, ascent 9, font 3,
    // face 1, filler, size 14, colour 1, 2, 3 - all in little-endian order.
    const UInt8 styleLittle[22] = {1, 0, 4, 3,  2, 1, 12, 0, 9, 0, 3,
                                   0, 1, 0, 14, 0, 1, 0,  2, 0, 3, 0};
    // The same fields in big-endian order: the four-byte start 4, 3, 2, 1 becomes 1, 2, 3, 4 and
    // each two-byte value is turned round, but the face is a single byte, so it and its filler
    // read 1, 0 in both arrays.
    const UInt8 styleBig[22] = {0, 1, 1, 2, 3, 4, 0, 12, 0, 9, 0, 3, 1, 0, 0, 14, 0, 1, 0, 2, 0, 3};
    // A stored order decides by itself: with "BigEndian" even little-endian bytes stay as they
    // are. Without one, a 'TEXT' flavour of the same clipping serves for comparison.
    struct Case {
        const char* order; // null: not stored
        const void* utxt;
        bool withText;
        bool converted;
    } cases[] = {
        {"LittleEndian", little, false, true}, {"BigEndian", little, false, false},
        {nullptr, little, true, true},   // swapped text equals its 'TEXT' witness
        {nullptr, big, true, false},     // reads correctly: only marked
        {nullptr, little, false, false}, // no witness: left as it is
    };
    DockHandle dock = MakeDock(1, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order ? c.order : "unknown");
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        Put(d, "CreatorType", Text("drag"));
        if (c.order)
            Put(d, "ClippingDataEndianness", Text(c.order));
        // With a 'TEXT' flavour the second entry is the plain "hi"; otherwise it is the style
        // data, which the check at index 1 below relies on. Array consumes the list when it is put
        // into the dictionary.
        CFArrayRef list = c.withText ? Array({Flavor("utxt", c.utxt, 4), Flavor("TEXT", "hi", 2)})
                                     : Array({Flavor("utxt", c.utxt, 4),
                                              Flavor("styl", styleLittle, sizeof styleLittle)});
        Put(d, "Clipping", Array({list}));
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
                  noErr);
        d.reset();
        const CFRef<CFDictionaryRef> written(
            CopySlotDictionary(dock, MakeSlotPosition(0, 0), 1, false, false));
        // The mark is written in all five cases, also where nothing was converted, and it is what
        // keeps the second read from swapping again.
        EXPECT_TRUE(CFEqual(Get(written, "ClippingDataEndianness"), CFSTR("BigEndian")));
        // Borrowed from the written dictionary, like the flavours and data taken from it below; it
        // stays usable for the last comparison because that dictionary lives to the end of the
        // loop body.
        CFArrayRef clipping = static_cast<CFArrayRef>(Get(written, "Clipping"));
        CFArrayRef flavors = GetArrayArrayAtIndex(clipping, 0);
        CFDataRef text = GetDictionaryData(GetArrayDictionaryAtIndex(flavors, 0), CFSTR("Data"));
        // A converted text must equal the other array: little in the table means big is expected.
        // An unconverted one must equal its own input.
        const void* expected = c.converted ? (c.utxt == little ? big : little) : c.utxt;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::memcmp(CFDataGetBytePtr(text), expected, 4), 0);
        if (!c.withText) {
            CFDataRef style =
                GetDictionaryData(GetArrayDictionaryAtIndex(flavors, 1), CFSTR("Data"));
            // The style data follows the same decision as the text beside it, so both flavours are
            // either converted or left alone.
            EXPECT_EQ(std::memcmp(CFDataGetBytePtr(style), c.converted ? styleBig : styleLittle,
                                  sizeof styleBig),
                      0);
        }
        // Reading the written dictionary again converts nothing.
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        ASSERT_EQ(
            SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, written, false, false, 0x596),
            noErr);
        const CFRef<CFDictionaryRef> again(
            CopySlotDictionary(dock, MakeSlotPosition(0, 0), 1, false, false));
        EXPECT_TRUE(CFEqual(Get(again, "Clipping"), clipping));
    }
}

// The plain and the compressed form of one icon are read in turn, and each must give the same
// plain family. Which form is written depends on CompressIconResources and not on the form that
// was read.
TEST_F(DictionariesTest, IconDataIsReadCompressedOrNotAndWrittenByThePreference) {
    DockHandle dock = MakeDock(2, 1, 1);
    Handle family = NewHandle(sizeof kFamily);
    std::memcpy(*family, kFamily, sizeof kFamily);
    Handle packed = CompressHandle(family);
    ASSERT_NE(packed, nullptr);
    for (Handle form : {family, packed}) {
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        Put(d, "CreatorType", Text("ABCD"));
        Put(d, "Icon", CopyCFDataFromHandle(form));
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
                  noErr);
        d.reset();
        // CopySlotIconFamily hands over a new handle, so each pass of the loop disposes of it
        // after the comparison.
        Handle read = nullptr;
        ASSERT_EQ(CopySlotIconFamily(dock, MakeSlotPosition(0, 0), 1, &read), noErr);
        EXPECT_TRUE(EqualHandles(read, family));
        DisposeHandle(read);
    }
    // The slot now holds the icon from the second pass. With the preference on, the written data
    // has to begin with "zlib"; TearDown switches the preference off again.
    gPrefs.CompressIconResources = 1;
    const CFRef<CFDictionaryRef> written(
        CopySlotDictionary(dock, MakeSlotPosition(0, 0), 1, false, false));
    CFDataRef icon = static_cast<CFDataRef>(Get(written, "Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(icon), "zlib", 4), 0);
    DisposeHandle(family);
    DisposeHandle(packed);
}

// The icon of a URL item and the type of a URL's item description are the
// same internet-location type, by the class of the URL's scheme.
TEST_F(DictionariesTest, URLItemsTakeTheIconOfTheirSchemeClass) {
    // Several schemes share a class: gopher takes the icon of ftp, and both telnet and the made-up
    // scheme "at" fall back to "ilge", with or without slashes after the colon.
    struct Case {
        const char* url;
        const char* icon;
    } cases[] = {{"http://example.org/", "ilht"},   {"ftp://example.org/", "ilft"},
                 {"gopher://example.org/", "ilft"}, {"mailto:someone@example.org", "ilma"},
                 {"news:comp.lang.c", "ilnw"},      {"afp://server/share", "ilaf"},
                 {"file:///tmp/notes.txt", "ilfi"}, {"telnet://example.org", "ilge"},
                 {"at:somewhere", "ilge"}};
    DockHandle dock = MakeDock(1, 1, 1);
    for (const Case& c : cases) {
        ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        Put(d, "CreatorType", Text("drag"));
        Put(d, "URL", Text(c.url));
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
                  noErr);
        d.reset();
        const SlotRecord* slot = Slot(dock, 0, 0, 1);
        EXPECT_EQ(slot->urlItem, 1) << c.url;
        IconRef expected = nullptr;
        // Fetches the system's own icon for the expected code and compares references, not
        // pictures. GetIconRef gives the test a reference, hence the release after the check.
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, Code(c.icon), &expected);
        EXPECT_EQ(slot->icon, expected) << c.url;
        ReleaseIconRef(expected);
        const CFRef<CFStringRef> url(Text(c.url));
        const CFRef<CFDictionaryRef> description(CopyURLItemDescription(url));
        ASSERT_NE(description, nullptr);
        CFStringRef type = static_cast<CFStringRef>(Get(description, "FileType"));
        ASSERT_NE(type, nullptr) << c.url;
        // The description's file type is "Durl" in every row; just the slot's icon varies with the
        // scheme.
        EXPECT_EQ(OSTypeFromCFString(type), FourCC("Durl")) << c.url;
    }
}

// A file item without a name or parent path is completed from its file;
// with the load-time check on, a file that is gone marks the item missing.
TEST_F(DictionariesTest, FileItemsAreCompletedFromTheirFiles) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/pxdictXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Notes.txt";
    ASSERT_TRUE(WriteFile(path, "notes"));
    const CFRef<CFMutableDictionaryRef> d(FileItemDictionary(path, CFSTR("ttxt"), CFSTR("TEXT")));
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
              noErr);
    const SlotRecord* slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(NameOf(slot), "Notes.txt");
    ASSERT_NE(slot->lastParentPath, nullptr);
    char parent[512] = {};
    CFStringGetCString(slot->lastParentPath, parent, sizeof parent, kCFStringEncodingUTF8);
    // The parent path comes without a trailing slash, exactly as mkdtemp returned the folder.
    EXPECT_EQ(std::string(parent), folder);
    EXPECT_EQ(slot->missing, 0);
    // Completing the item changed the dock beyond what was stored, so it is marked as needing to
    // be saved.
    EXPECT_EQ((*dock)->dirty, 1);

    // The dictionary still names the file after it is deleted. Reading it again into the second
    // slot, now with the preference on, is what produces the missing mark.
    unlink(path.c_str());
    rmdir(folder);
    gPrefs.CheckForMissingItemsAtStartup = 1;
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 1), 1, d, false, false, 0x596),
              noErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->missing, 1);
}

// An application read without its identifier gets it from the application
// itself, and the dock is marked as changed.
TEST_F(DictionariesTest, ApplicationsWithoutIdentifierTakeItFromTheApplication) {
    char folder[] = "/tmp/pxappXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/org.example.Tool.desktop";
    ASSERT_TRUE(WriteFile(path, "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n"));
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr), noErr);
    CFRef<CFMutableDictionaryRef> d(FileItemDictionary(path, CFSTR("TOOL"), CFSTR("APPL")));
    // The name, version and both architecture values are supplied, which leaves the identifier as
    // the value this test expects to be taken from the application.
    Put(d, "Name", Text("Tool"));
    Put(d, "Version", Text("1.0"));
    Put(d, "Architecture", Text("IntelNative"));
    Put(d, "64BitNativeStatus", Text("Is64BitNative"));
    DockHandle dock = MakeDock(1, 1, 1);
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, d, false, false, 0x596),
              noErr);
    d.reset();
    const SlotRecord* slot = Slot(dock, 0, 0, 1);
    // The expected identifier comes from the same file through the program's own lookup, before
    // the file is deleted. The null checks matter, since they keep a failed lookup on both sides
    // from reaching the comparison.
    const CFRef<CFStringRef> expected(CopyFSRefBundleIdentifier(&file));
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(slot->identifier, nullptr);
    EXPECT_TRUE(CFEqual(slot->identifier, expected));
    EXPECT_EQ((*dock)->dirty, 1);
    unlink(path.c_str());
    rmdir(folder);
}

// ---- Layers ----

TEST_F(DictionariesTest, WholeLayersRoundTripWithTheirSlotsAndUnknownKeys) {
    DockHandle from = MakeDock(3, 2, 2);
    Fill(from, 1, 2, 2, "Bottom right");
    Fill(from, 0, 0, 2, "Top left");
    for (SlotRecord* item : {Slot(from, 1, 2, 2), Slot(from, 0, 0, 2)}) {
        item->url = Text(""); // as every item read once has them
        item->lastParentPath = Text("");
    }
    LayerRecord* layer = GetLayerRecord(from, 2);
    layer->colour = 9;
    // This flag makes the name bar style an override, so NameBarStyle is written. The name bar
    // colour has no such flag set, and its key must be absent below.
    layer->ownNameBarStyle = 1;
    layer->nameBarStyle = 3;
    layer->arrangeKind = 2;
    layer->sortByColumn = 1;
    layer->unknownKeys = Array({Array({Text("AaLaterKey"), Number(5)})});
    // A default icon is not stored: the dictionary is expected to have no Icon key, and reading it
    // must lead to an equal layer again.
    ASSERT_EQ(SetLayerIconFromFamily(from, 2, nullptr, false), noErr); // the default icon
    const CFRef<CFMutableDictionaryRef> first(CopyLayerDictionary(from, 2, false));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get(first, "Icon"), nullptr);
    EXPECT_EQ(Get(first, "NameBarColour"), nullptr);
    EXPECT_NE(Get(first, "NameBarStyle"), nullptr);
    EXPECT_EQ(Get(first, "Pane"), nullptr);
    CFArrayRef rows = static_cast<CFArrayRef>(Get(first, "Slots"));
    ASSERT_NE(rows, nullptr);
    // Slots is an array of rows, each an array of columns. The item in the last row and last
    // column makes the full two by three grid necessary.
    ASSERT_EQ(CFArrayGetCount(rows), 2);
    EXPECT_EQ(CFArrayGetCount(GetArrayArrayAtIndex(rows, 1)), 3);
    // The unknown key comes first.
    std::vector<const void*> keys(size_t(CFDictionaryGetCount(first)));
    CFDictionaryGetKeysAndValues(first, keys.data(), nullptr);
    EXPECT_TRUE(CFEqual(keys[0], CFSTR("AaLaterKey")));

    // Layer 2 is read into layer 1 of a dock with one layer; the comparison holds because the
    // dictionary does not carry the layer's number.
    DockHandle to = MakeDock(3, 2, 1);
    ASSERT_EQ(ReadLayerFromDictionary(to, 1, first, false, 0, false, 0x596), noErr);
    const CFRef<CFMutableDictionaryRef> second(CopyLayerDictionary(to, 1, false));
    EXPECT_TRUE(CFEqual(first, second));
    EXPECT_EQ(NameOf(Slot(to, 1, 2, 1)), "Bottom right");
}

// Each entry is either usable or to be skipped on its own: wrong kinds, an unknown enumerator, a
// foreign key and slots beyond the grid must not keep the rest from loading.
TEST_F(DictionariesTest, LayerReadingSkipsWhatDoesNotFit) {
    DockHandle dock = MakeDock(2, 2, 1);
    Fill(dock, 1, 1, 1, "Untouched");
    const CFRef<CFMutableDictionaryRef> item(NewDictionary());
    Put(item, "CreatorType", Text("ABCD"));
    Put(item, "Name", Text("Read"));
    const CFRef<CFMutableDictionaryRef> d(NewDictionary());
    Put(d, "Pane", Number(3));
    Put(d, "ReverseArrangeSortingOrder", Number(1)); // wrong kind
    Put(d, "ArrangeKind", Text("NoSuchKind"));
    Put(d, "Colour", Text("Colour3"));
    Put(d, "NameBarColour", Text("Colour3")); // equal to the layer's: no override
    Put(d, "HorizontalSlots", Number(7));     // a dock key: not kept
    // The rows hold three, one and one items for a dock of two columns and two rows. The third
    // item of the first row and the whole third row have no slot, and the second row says nothing
    // about its second slot, which must keep "Untouched".
    Put(d, "Slots",
        Array({Array({CFRetain(item), CFRetain(item), CFRetain(item)}), Array({CFRetain(item)}),
               Array({CFRetain(item)})}));
    ASSERT_EQ(ReadLayerFromDictionary(dock, 1, d, false, 1, false, 0x596), noErr);
    const LayerRecord* layer = GetLayerRecord(dock, 1);
    EXPECT_EQ(layer->pane, 1);
    EXPECT_EQ(layer->reverseOrder, 0);
    EXPECT_EQ(layer->arrangeKind, 0);
    // The stored text "Colour3" is the value 2, as the names count from one and the field from
    // zero.
    EXPECT_EQ(layer->colour, 2);
    EXPECT_EQ(layer->ownNameBarColour, 0);
    EXPECT_EQ(layer->unknownKeys, nullptr);
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Read");
    EXPECT_EQ(NameOf(Slot(dock, 1, 0, 1)), "Read");
    EXPECT_EQ(NameOf(Slot(dock, 1, 1, 1)), "Untouched");
    // Skipping slots reads only the layer's own keys.
    Put(d, "Name", Text("Renamed"));
    // The slot is emptied first because the dictionary still holds Slots: if they were read
    // despite the skip, the creator checked below would be "ABCD" again.
    ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, true), noErr);
    ASSERT_EQ(ReadLayerFromDictionary(dock, 1, d, true, 0, false, 0x596), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->creator, kEmptySlotCode);
    // The dock has one layer, so layer 2 is refused with paramErr.
    EXPECT_EQ(ReadLayerFromDictionary(dock, 2, d, true, 0, false, 0x596), paramErr);
}

} // namespace
