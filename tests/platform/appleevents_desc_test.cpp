// Descriptors, lists, records, events, coercions and the flattened form.
#include "platform/appleevents/AppleEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises descriptors from creation through lists, records, events and coercion to the flattened
// byte form, checking results against fixed values and error codes. The tests share no state: each
// builds its own descriptors, reads them back through the getters and disposes of them. The
// coercion table and the broken-input table run many cases through one loop, with the case name
// traced on failure. The flattening tests start from one sample event, turn it into bytes and
// either rebuild it or damage the bytes first. Several checks reuse an output descriptor without
// disposing of it after a failed call, which relies on failure leaving it as typeNull.
std::string TextOf(const AEDesc* d) {
    std::string s(size_t(AEGetDescDataSize(d)), '\0');
    AEGetDescData(d, s.data(), Size(s.size()));
    return s;
}

// Asks for the size first, allocates exactly that much, then requires the written count to match,
// so a size calculation that disagrees with the writer shows up here. The checks are EXPECT
// because ASSERT returns without a value and cannot be used in a function that returns a vector.
std::vector<UInt8> Flatten(const AEDesc* d) {
    std::vector<UInt8> buf(size_t(AESizeOfFlattenedDesc(d)));
    Size actual = 0;
    EXPECT_EQ(noErr,
              AEFlattenDesc(d, reinterpret_cast<Ptr>(buf.data()), Size(buf.size()), &actual));
    EXPECT_EQ(Size(buf.size()), actual);
    return buf;
}

TEST(AppleEventDescriptors, NullCreateDuplicateDispose) {
    AEDesc d;
    AEInitializeDesc(&d);
    EXPECT_EQ(typeNull, d.descriptorType);
    EXPECT_EQ(nullptr, d.dataHandle);

    SInt32 v = 42;
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &v, sizeof v, &d));
    // The copy is read after the original is disposed, so the value 42 can only come from storage
    // the copy owns itself.
    AEDesc copy;
    ASSERT_EQ(noErr, AEDuplicateDesc(&d, &copy));
    AEDisposeDesc(&d);
    EXPECT_EQ(typeNull, d.descriptorType);
    SInt32 out = 0;
    ASSERT_EQ(noErr, AEGetDescData(&copy, &out, sizeof out));
    EXPECT_EQ(42, out);
    AEDisposeDesc(&copy);
    // A null pointer with a non-zero size is a parameter error. The sample event below passes null
    // with size 0, for an empty value.
    EXPECT_EQ(paramErr, AECreateDesc(typeSInt32, nullptr, 4, &d));
}

TEST(AppleEventDescriptors, ListsAndRecords) {
    AEDescList list;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, &list));
    SInt32 a = 1, b = 2, c = 3;
    // Index 0 appends. After the three successful puts the list is {3, 2}: 1 goes in first, 2
    // lands at index 2 when the count is 1, then 3 overwrites index 1. Index 9 is refused because
    // it is more than one past the end.
    EXPECT_EQ(noErr, AEPutPtr(&list, 0, typeSInt32, &a, 4));
    EXPECT_EQ(noErr, AEPutPtr(&list, 2, typeSInt32, &b, 4)); // one past the end appends
    EXPECT_EQ(noErr, AEPutPtr(&list, 1, typeSInt32, &c, 4)); // replaces
    EXPECT_EQ(errAEIllegalIndex, AEPutPtr(&list, 9, typeSInt32, &c, 4));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(&list, &count));
    EXPECT_EQ(2, count);
    SInt16 first = 0;
    DescType type = 0;
    Size size = 0;
    // The stored SInt32 is coerced to the requested SInt16 on the way out, and the type reported
    // back is that of the delivered data, not of the stored item.
    ASSERT_EQ(noErr, AEGetNthPtr(&list, 1, typeSInt16, nullptr, &type, &first, 2, &size));
    EXPECT_EQ(3, first);
    EXPECT_EQ(typeSInt16, type);
    // Reading is one-based and strict: index 0, which appends on a put, is an error here, and so
    // is 3 when the list holds two items.
    EXPECT_EQ(errAEIllegalIndex,
              AEGetNthPtr(&list, 0, typeSInt32, nullptr, nullptr, &a, 4, nullptr));
    EXPECT_EQ(errAEIllegalIndex,
              AEGetNthPtr(&list, 3, typeSInt32, nullptr, nullptr, &a, 4, nullptr));
    EXPECT_EQ(noErr, AEDeleteItem(&list, 1));
    AECountItems(&list, &count);
    EXPECT_EQ(1, count);

    AERecord rec;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, &rec));
    EXPECT_EQ(noErr, AEPutKeyPtr(&rec, FourCC("pHSL"), typeSInt32, &a, 4));
    // The record takes its own copy of the list. The list is still used afterwards, and both are
    // disposed separately at the end.
    EXPECT_EQ(noErr, AEPutKeyDesc(&rec, FourCC("list"), &list));
    EXPECT_EQ(noErr, AEPutKeyPtr(&rec, FourCC("pHSL"), typeSInt32, &b, 4)); // replaces
    // Two keys remain, because the second put of 'pHSL' replaced the value 1 with 2 instead of
    // adding a duplicate.
    AECountItems(&rec, &count);
    EXPECT_EQ(2, count);
    SInt32 got = 0;
    EXPECT_EQ(noErr, AEGetKeyPtr(&rec, FourCC("pHSL"), typeSInt32, nullptr, &got, 4, nullptr));
    EXPECT_EQ(2, got);
    // Deliberately left uninitialised: the failed lookup itself must set it to typeNull, so
    // callers can dispose of it or ignore it.
    AEDesc missing;
    EXPECT_EQ(errAEDescNotFound, AEGetKeyDesc(&rec, FourCC("none"), typeWildCard, &missing));
    EXPECT_EQ(typeNull, missing.descriptorType);
    // A record accepts items by keyword only, so even the appending index 0 is refused.
    EXPECT_EQ(errAEWrongDataType, AEPutPtr(&rec, 0, typeSInt32, &a, 4));
    EXPECT_TRUE(AECheckIsRecord(&rec));
    EXPECT_FALSE(AECheckIsRecord(&list));
    AEDisposeDesc(&list);
    AEDisposeDesc(&rec);
}

TEST(AppleEventDescriptors, EventAttributesParametersAndMissedKeyword) {
    ProcessSerialNumber self = {0, kCurrentProcess};
    AEAddressDesc target;
    ASSERT_EQ(noErr, AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target));
    AppleEvent event;
    ASSERT_EQ(noErr, AECreateAppleEvent(FourCC("core"), FourCC("getd"), &target,
                                        kAutoGenerateReturnID, kAnyTransactionID, &event));
    // The event keeps its own copy of the address, which is read back below after the target has
    // gone.
    AEDisposeDesc(&target);
    AEEventClass cls = 0;
    EXPECT_EQ(noErr,
              AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr));
    EXPECT_EQ(FourCC("core"), cls);
    AEDesc addr;
    ASSERT_EQ(noErr, AEGetAttributeDesc(&event, keyAddressAttr, typeWildCard, &addr));
    EXPECT_EQ(typeProcessSerialNumber, addr.descriptorType);
    AEDisposeDesc(&addr);

    // 'miss' names the first parameter the handler has not read.
    AEDesc miss;
    EXPECT_EQ(errAEDescNotFound,
              AEGetAttributeDesc(&event, keyMissedKeywordAttr, typeWildCard, &miss));
    // The value is mere filler for both parameters; only which keywords have been read matters
    // here.
    SInt32 v = 7;
    AEPutParamPtr(&event, keyDirectObject, typeSInt32, &v, 4);
    AEPutParamPtr(&event, keyAERequestedType, typeType, &v, 4);
    SInt32 read = 0;
    // Reading the direct object marks it as read, so the missed keyword becomes the next
    // parameter, keyAERequestedType. The earlier lookup failed because the event had no parameters
    // yet.
    EXPECT_EQ(noErr,
              AEGetParamPtr(&event, keyDirectObject, typeSInt32, nullptr, &read, 4, nullptr));
    ASSERT_EQ(noErr, AEGetAttributeDesc(&event, keyMissedKeywordAttr, typeWildCard, &miss));
    AEKeyword missed = 0;
    AEGetDescData(&miss, &missed, 4);
    EXPECT_EQ(keyAERequestedType, missed);
    AEDisposeDesc(&miss);
    AEDesc rtyp;
    // Fetching a parameter as a descriptor counts as reading it too, just like the pointer form.
    // With both read, the attribute is absent again.
    AEGetParamDesc(&event, keyAERequestedType, typeWildCard, &rtyp);
    AEDisposeDesc(&rtyp);
    EXPECT_EQ(errAEDescNotFound,
              AEGetAttributeDesc(&event, keyMissedKeywordAttr, typeWildCard, &miss));
    // Attributes are only for events.
    AERecord rec;
    AECreateList(nullptr, 0, true, &rec);
    EXPECT_EQ(errAENotAppleEvent, AEPutAttributePtr(&rec, keyEventIDAttr, typeType, &v, 4));
    AEDisposeDesc(&rec);
    AEDisposeDesc(&event);
}

// Coercions between the types the program exchanges.
struct CoercionCase {
    const char* name;
    DescType from;
    // Raw bytes in host order, exactly as handed to the coercion. It may be empty, for types that
    // carry no data.
    std::vector<UInt8> data;
    DescType to;
    OSErr err;
    std::vector<UInt8> expected; // checked when err is noErr
};

// Copies the object representation, so T must be trivially copyable and the result is in host byte
// order. Table rows name T explicitly where a literal would otherwise deduce another size.
template <class T> std::vector<UInt8> Bytes(T v) {
    std::vector<UInt8> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
// The terminating NUL is left out, and text after an embedded NUL would be lost, so such data is
// written as a byte list instead.
std::vector<UInt8> Str(const char* s) {
    return std::vector<UInt8>(s, s + std::strlen(s));
}
// Two bytes per UTF-16 code unit in host order, with no byte order mark or terminator.
std::vector<UInt8> U16(std::u16string s) {
    std::vector<UInt8> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

TEST(AppleEventDescriptors, CoercionTable) {
    // Refusals matter as much as conversions: 1 << 40 does not fit 32 bits, -1 has no unsigned
    // form, and two bytes are too few for an SInt32. A Pascal string's first byte is its length,
    // so {2, 'h', 'i', 'x'} yields "hi" and ignores the rest, while {9, 'h'} claims more than it
    // has. The Euro sign literal is split before "b" because a hex escape would otherwise swallow
    // that letter as another digit.
    const CoercionCase cases[] = {
        {"short to long", typeSInt16, Bytes<SInt16>(-5), typeSInt32, noErr, Bytes<SInt32>(-5)},
        {"long to comp", typeSInt32, Bytes<SInt32>(-7), typeSInt64, noErr, Bytes<SInt64>(-7)},
        {"comp too big for long",
         typeSInt64,
         Bytes<SInt64>(1LL << 40),
         typeSInt32,
         errAECoercionFail,
         {}},
        {"negative to magn", typeSInt32, Bytes<SInt32>(-1), typeUInt32, errAECoercionFail, {}},
        {"double rounds to long", typeIEEE64BitFloatingPoint, Bytes(2.6), typeSInt32, noErr,
         Bytes<SInt32>(3)},
        {"long to double", typeSInt32, Bytes<SInt32>(3), typeIEEE64BitFloatingPoint, noErr,
         Bytes(3.0)},
        {"long to single", typeSInt32, Bytes<SInt32>(2), typeIEEE32BitFloatingPoint, noErr,
         Bytes(2.0f)},
        {"short data is refused", typeSInt32, {1, 2}, typeSInt16, errAECoercionFail, {}},
        {"text to long", typeChar, Str(" 42 "), typeSInt32, noErr, Bytes<SInt32>(42)},
        {"text to double", typeChar, Str("2.5"), typeIEEE64BitFloatingPoint, noErr, Bytes(2.5)},
        {"junk text to long", typeChar, Str("4x"), typeSInt32, errAECoercionFail, {}},
        {"long to text", typeSInt32, Bytes<SInt32>(-12), typeChar, noErr, Str("-12")},
        {"double to text", typeIEEE64BitFloatingPoint, Bytes(3.0), typeChar, noErr, Str("3.0")},
        {"bool to text", typeBoolean, {1}, typeChar, noErr, Str("true")},
        {"text to bool", typeChar, Str("False"), typeBoolean, noErr, {0}},
        {"long 1 to bool", typeSInt32, Bytes<SInt32>(1), typeBoolean, noErr, {1}},
        {"long 2 is no bool", typeSInt32, Bytes<SInt32>(2), typeBoolean, errAECoercionFail, {}},
        {"true type to bool", typeTrue, {}, typeBoolean, noErr, {1}},
        {"enum true to bool",
         typeEnumerated,
         Bytes<UInt32>(FourCC("true")),
         typeBoolean,
         noErr,
         {1}},
        {"bool to enum", typeBoolean, {0}, typeEnumerated, noErr, Bytes<UInt32>(FourCC("fals"))},
        {"enum to type", typeEnumerated, Bytes<UInt32>(FourCC("pHSL")), typeType, noErr,
         Bytes<UInt32>(FourCC("pHSL"))},
        {"UTF-8 to UTF-16", typeChar, Str("\xC3\xA9t\xC3\xA9"), typeUnicodeText, noErr,
         U16(u"\u00E9t\u00E9")},
        {"UTF-16 to UTF-8", typeUnicodeText, U16(u"a\u20ACb"), typeUTF8Text, noErr,
         Str("a\xE2\x82\xAC"
             "b")},
        {"lone surrogate is refused",
         typeUnicodeText,
         U16(u"\xD800"),
         typeChar,
         errAECoercionFail,
         {}},
        {"odd UTF-16 length", typeUnicodeText, {0x41}, typeChar, errAECoercionFail, {}},
        {"invalid UTF-8 is refused",
         typeChar,
         {0xFF, 0x41},
         typeUnicodeText,
         errAECoercionFail,
         {}},
        {"Roman intl text", typeIntlText, {0, 0, 0, 0, 0x8E}, typeChar, noErr, Str("\xC3\xA9")},
        {"text to C string", typeChar, Str("ab"), typeCString, noErr, {'a', 'b', 0}},
        {"pstr to text", typePString, {2, 'h', 'i', 'x'}, typeChar, noErr, Str("hi")},
        {"pstr lying about length", typePString, {9, 'h'}, typeChar, errAECoercionFail, {}},
        {"null to long", typeNull, {}, typeSInt32, errAECoercionFail, {}},
        {"anything to wildcard", typeSInt16, Bytes<SInt16>(9), typeWildCard, noErr,
         Bytes<SInt16>(9)},
    };
    for (const CoercionCase& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc out;
        OSErr err = AECoercePtr(c.from, c.data.data(), Size(c.data.size()), c.to, &out);
        EXPECT_EQ(c.err, err);
        // Both codes are tested so that an unexpected failure does not go on to read a result. Any
        // other combination goes to the else branch, where the output must be typeNull.
        if (c.err == noErr && err == noErr) {
            // A wildcard request keeps the source type, so an SInt16 stays an SInt16 with the same
            // bytes.
            EXPECT_EQ(c.to == typeWildCard ? c.from : c.to, out.descriptorType);
            std::vector<UInt8> got(size_t(AEGetDescDataSize(&out)));
            AEGetDescData(&out, got.data(), Size(got.size()));
            EXPECT_EQ(c.expected, got);
        } else {
            EXPECT_EQ(typeNull, out.descriptorType);
        }
        AEDisposeDesc(&out);
    }
}

TEST(AppleEventDescriptors, StructuredCoercions) {
    // A list of three integers is a colour, of two a point {h, v}; and back.
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    // The items are stored as SInt32 because 65535 and 32768 exceed the signed 16-bit range; they
    // must arrive in the unsigned colour channels unchanged.
    for (SInt32 v : {65535, 0, 32768})
        AEPutPtr(&list, 0, typeSInt32, &v, 4);
    RGBColor colour = {};
    AEDesc out;
    ASSERT_EQ(noErr, AECoerceDesc(&list, typeRGBColor, &out));
    AEGetDescData(&out, &colour, sizeof colour);
    EXPECT_EQ((RGBColor{65535, 0, 32768}), colour);
    AEDesc back;
    // The way back starts from the coerced colour, not from the original list, so the three items
    // must be produced from the RGBColor data.
    ASSERT_EQ(noErr, AECoerceDesc(&out, typeAEList, &back));
    long count = 0;
    AECountItems(&back, &count);
    EXPECT_EQ(3, count);
    AEDisposeDesc(&back);
    AEDisposeDesc(&out);
    AEDisposeDesc(&list);

    AECreateList(nullptr, 0, false, &list);
    for (SInt32 v : {10, 20})
        AEPutPtr(&list, 0, typeSInt32, &v, 4);
    ASSERT_EQ(noErr, AECoerceDesc(&list, typeQDPoint, &out));
    // The checks go through the field names: the first item, 10, must land in h and the second,
    // 20, in v, whatever order the struct stores them in.
    Point pt;
    AEGetDescData(&out, &pt, sizeof pt);
    EXPECT_EQ(10, pt.h);
    EXPECT_EQ(20, pt.v);
    AEDisposeDesc(&out);
    // Two items are not enough for a colour. The output was disposed just above, so it can be
    // reused.
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(&list, typeRGBColor, &out));
    AEDisposeDesc(&list);

    // A one-item list stands for its item; a value becomes a one-item list.
    SInt32 seven = 7;
    AECreateList(nullptr, 0, false, &list);
    AEPutPtr(&list, 0, typeSInt32, &seven, 4);
    // The single item is unwrapped and then coerced further, from the SInt32 7 to the text "7".
    ASSERT_EQ(noErr, AECoerceDesc(&list, typeChar, &out));
    EXPECT_EQ("7", TextOf(&out));
    AEDisposeDesc(&out);
    AEDisposeDesc(&list);

    // Records take any record type ('obj ', 'rang'), never a plain one.
    AERecord rec;
    AECreateList(nullptr, 0, true, &rec);
    AEPutKeyPtr(&rec, keyAEText, typeChar, "styled", 6);
    ASSERT_EQ(noErr, AECoerceDesc(&rec, typeObjectSpecifier, &out));
    EXPECT_TRUE(AECheckIsRecord(&out));
    AEDisposeDesc(&out);
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(&rec, typeSInt32, &out));
    // Only the type tag changes; the record's contents stay as they are. Under this tag the
    // coercion to text succeeds by using the keyAEText entry: "styled" has 6 characters, hence 12
    // bytes of UTF-16.
    rec.descriptorType = typeStyledText;
    ASSERT_EQ(noErr, AECoerceDesc(&rec, typeUnicodeText, &out));
    EXPECT_EQ(12, AEGetDescDataSize(&out));
    AEDisposeDesc(&out);
    AEDisposeDesc(&rec);
}

// An event with nested lists and records, for the flattened form.
void MakeSampleEvent(AppleEvent* event) {
    // Fixed return and transaction IDs replace the automatic ones, and there is no target address.
    // The caller owns the event and must dispose of it.
    AECreateAppleEvent(FourCC("Dock"), FourCC("Test"), nullptr, 12, 34, event);
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    AEPutPtr(&list, 0, typeChar, "one", 3);
    AERecord rec;
    AECreateList(nullptr, 0, true, &rec);
    double d = 1.5;
    AEPutKeyPtr(&rec, FourCC("doub"), typeIEEE64BitFloatingPoint, &d, 8);
    // The record is filled before it goes into the list, and the list before it goes into the
    // event, since each put copies what is there at that moment.
    AEPutDesc(&list, 0, &rec);
    AEPutParamDesc(event, keyDirectObject, &list);
    // A zero-length parameter makes the flattened form carry an item with no data bytes.
    AEPutParamPtr(event, FourCC("empt"), typeData, nullptr, 0);
    AEDisposeDesc(&rec);
    AEDisposeDesc(&list);
}

TEST(AppleEventFlattenedForm, RoundTripIsByteExact) {
    AppleEvent event;
    MakeSampleEvent(&event);
    std::vector<UInt8> flat = Flatten(&event);
    // Stops the test before the header is indexed below. The header takes 12 bytes: magic, version
    // and body length.
    ASSERT_GE(flat.size(), 12u);
    EXPECT_EQ(0, std::memcmp(flat.data(), "PXAE\0\x01\0\0", 8));
    // The length is big-endian, so the bytes 0, 0, 1, 44 mean 300. The first byte is widened to
    // unsigned before shifting by 24, as a value of 128 or more would not fit a signed int. The
    // length excludes the header itself.
    UInt32 body = (UInt32(flat[8]) << 24) | (flat[9] << 16) | (flat[10] << 8) | flat[11];
    EXPECT_EQ(flat.size() - 12, body);
    // The descriptor's type leads the body, big-endian.
    EXPECT_EQ(0, std::memcmp(flat.data() + 12, "aevt\x03", 5));

    AppleEvent back;
    ASSERT_EQ(noErr, AEUnflattenDesc(flat.data(), Size(flat.size()), &back));
    // Flattening the rebuilt event must give identical bytes, which covers order, types and empty
    // values without comparing each one by hand.
    EXPECT_EQ(flat, Flatten(&back));
    AEDesc list;
    ASSERT_EQ(noErr, AEGetParamDesc(&back, keyDirectObject, typeAEList, &list));
    double d = 0;
    AERecord rec;
    // The record is item 2, after the text "one", so this follows the nesting from event to list
    // to record to value.
    ASSERT_EQ(noErr, AEGetNthDesc(&list, 2, typeAERecord, nullptr, &rec));
    EXPECT_EQ(noErr, AEGetKeyPtr(&rec, FourCC("doub"), typeIEEE64BitFloatingPoint, nullptr, &d, 8,
                                 nullptr));
    EXPECT_EQ(1.5, d);
    AEDisposeDesc(&rec);
    AEDisposeDesc(&list);
    AEDisposeDesc(&back);
    AEDisposeDesc(&event);
}

TEST(AppleEventFlattenedForm, BrokenInputIsRefused) {
    AppleEvent event;
    MakeSampleEvent(&event);
    std::vector<UInt8> flat = Flatten(&event);
    AEDisposeDesc(&event);
    AEDesc out;

    // Every truncation, at every byte, is refused.
    for (size_t n = 0; n < flat.size(); ++n) {
        std::vector<UInt8> cut(flat.begin(), flat.begin() + long(n));
        EXPECT_EQ(errAECorruptData, AEUnflattenDesc(cut.data(), Size(cut.size()), &out)) << n;
        EXPECT_EQ(typeNull, out.descriptorType);
    }
    // Prepends a valid header with the true body length, so any refusal must come from the body. A
    // 9-byte list body gets the length bytes 0, 0, 0, 9.
    auto withBody = [](std::vector<UInt8> body) {
        const UInt32 n = UInt32(body.size());
        const UInt8 header[] = {
            'P',           'X',     'A', 'E', 0, 1, 0, 0, UInt8(n >> 24), UInt8(n >> 16),
            UInt8(n >> 8), UInt8(n)};
        body.insert(body.begin(), std::begin(header), std::end(header));
        return body;
    };
    struct Broken {
        const char* name;
        std::vector<UInt8> bytes;
        OSStatus err;
    };
    // The header still states the old length, so the extra byte lies outside the declared body.
    std::vector<UInt8> trailing = flat;
    trailing.push_back(0);
    std::vector<UInt8> badMagic = flat;
    badMagic[0] = 'Q';
    // Only the version changes, from 1 to 2. It has its own error code, so callers can tell newer
    // data from damaged data.
    std::vector<UInt8> newer = flat;
    newer[5] = 2;
    // A list claiming four billion items in a few bytes.
    std::vector<UInt8> hugeCount = withBody({'l', 'i', 's', 't', 1, 0xFF, 0xFF, 0xFF, 0xFF});
    // Data claiming more bytes than follow.
    std::vector<UInt8> hugeData = withBody({'T', 'E', 'X', 'T', 0, 0x7F, 0xFF, 0xFF, 0xFF, 'a'});
    // The byte after the type gives the shape: 0 for plain data, 1 for a list, 3 for the event
    // above. 9 is none of these.
    std::vector<UInt8> badShape = withBody({'l', 'i', 's', 't', 9, 0, 0, 0, 0});
    std::vector<UInt8> nullWithData = withBody({'n', 'u', 'l', 'l', 0, 0, 0, 0, 1, 'x'});
    // Lists nested far deeper than any event needs.
    std::vector<UInt8> deep;
    // Each step adds a 9-byte list header announcing one item, which is the next list; the final
    // empty list closes the chain. The structure is well formed, so depth alone is the reason to
    // refuse it.
    for (int i = 0; i < 200; ++i)
        deep.insert(deep.end(), {'l', 'i', 's', 't', 1, 0, 0, 0, 1});
    deep.insert(deep.end(), {'l', 'i', 's', 't', 1, 0, 0, 0, 0});
    std::vector<UInt8> tooDeep = withBody(deep);
    const Broken cases[] = {
        {"trailing byte", trailing, errAECorruptData},
        {"bad magic", badMagic, errAECorruptData},
        {"newer version", newer, errAENewerVersion},
        {"huge count", hugeCount, errAECorruptData},
        {"huge data length", hugeData, errAECorruptData},
        {"unknown shape", badShape, errAECorruptData},
        {"null with data", nullWithData, errAECorruptData},
        {"nesting too deep", tooDeep, errAECorruptData},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.err, AEUnflattenDesc(b.bytes.data(), Size(b.bytes.size()), &out));
        EXPECT_EQ(typeNull, out.descriptorType);
    }
    // Nesting within the limit is fine.
    std::vector<UInt8> ok;
    // This wraps kPXAEMaxNestingDepth lists around an empty one, so the accepted message holds one
    // list more than the constant. The outermost list does not count towards the depth, and a
    // change to the limit check must keep that boundary.
    for (int i = 0; i < kPXAEMaxNestingDepth; ++i)
        ok.insert(ok.end(), {'l', 'i', 's', 't', 1, 0, 0, 0, 1});
    ok.insert(ok.end(), {'l', 'i', 's', 't', 1, 0, 0, 0, 0});
    std::vector<UInt8> okMsg = withBody(ok);
    EXPECT_EQ(noErr, AEUnflattenDesc(okMsg.data(), Size(okMsg.size()), &out));
    AEDisposeDesc(&out);
}

} // namespace
