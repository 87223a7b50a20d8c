// Descriptor conversion: typed values, texts, files, handles and
// property-list values, both ways.
#include "foundation/PXStrings.h"
#include "platform/appleevents/AENotation.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropData.h"
#include "platform/memory/Memory.h"
#include "scripting/PXAppleEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

AEDesc Parse(const std::string& text) {
    AEDesc d;
    std::string why;
    EXPECT_EQ(noErr, PXAEParseDesc(text, &d, &why)) << why;
    return d;
}

std::string Utf8(CFStringRef s) {
    char buf[2048] = "";
    CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

TEST(DescriptorConversion, TypedReadersCoerceOrLeaveTheValue) {
    AEDesc shortDesc = Parse("shor(12)"), text = Parse("\"x\""), list = Parse("[1, 2, 3]");
    SInt32 v = 99;
    EXPECT_EQ(noErr, DescToLong(&shortDesc, &v));
    EXPECT_EQ(12, v);
    EXPECT_EQ(errAECoercionFail, DescToLong(&text, &v));
    EXPECT_EQ(12, v); // unchanged
    RGBColor colour = {};
    EXPECT_EQ(noErr, DescToRGBColor(&list, &colour));
    EXPECT_EQ((RGBColor{1, 2, 3}), colour);
    double d = 0;
    EXPECT_EQ(noErr, DescToDouble(&shortDesc, &d));
    EXPECT_EQ(12.0, d);
    Boolean b = false;
    AEDesc yes = Parse("enum(true)");
    EXPECT_EQ(noErr, DescToBoolean(&yes, &b));
    EXPECT_TRUE(b);
    HotKeyChord specRec = {1, 0, 1, 0, 12, 0, {0, 0}};
    AEDesc hot;
    AECreateDesc(typeHotKey, &specRec, sizeof specRec, &hot);
    HotKeyChord back = {};
    EXPECT_EQ(noErr, DescToHotKey(&hot, &back));
    EXPECT_TRUE(EqualHotKeyChords(specRec, back));
    EXPECT_EQ(errAECoercionFail, DescToHotKey(&text, &back));
    for (AEDesc* x : {&shortDesc, &text, &list, &yes, &hot})
        AEDisposeDesc(x);
}

TEST(DescriptorConversion, Texts) {
    // Plain text is cut at 255 bytes, on a character boundary; Unicode text is kept whole.
    std::string longText(299, 'a');
    longText += "\xC3\xA9"; // 301 bytes, the last character straddles nothing
    AEDesc plain, unicode;
    AECreateDesc(typeChar, longText.data(), Size(longText.size()), &plain);
    CFRef<CFStringRef> s;
    ASSERT_EQ(noErr, DescToCFString(&plain, s.adopt()));
    EXPECT_EQ(255, CFStringGetLength(s));
    std::string straddle(254, 'a');
    straddle += "\xC3\xA9"; // the 255th byte is the middle of a character
    AEDisposeDesc(&plain);
    AECreateDesc(typeChar, straddle.data(), Size(straddle.size()), &plain);
    ASSERT_EQ(noErr, DescToCFString(&plain, s.adopt()));
    EXPECT_EQ(254, CFStringGetLength(s));
    std::u16string units(300, u'\u00E9');
    AECreateDesc(typeUnicodeText, units.data(), Size(units.size() * 2), &unicode);
    ASSERT_EQ(noErr, DescToCFString(&unicode, s.adopt()));
    EXPECT_EQ(300, CFStringGetLength(s));

    // Styled and international text are read through their text.
    AEDesc styled = Parse("STXT{ktxt: TEXT(\"styled\"), ksty: tdta($00)}");
    ASSERT_EQ(noErr, DescToCFString(&styled, s.adopt()));
    EXPECT_EQ("styled", Utf8(s));
    AEDesc intl = Parse("itxt($000000004869)"); // Roman script: "Hi"
    ASSERT_EQ(noErr, DescToCFString(&intl, s.adopt()));
    EXPECT_EQ("Hi", Utf8(s));

    // A Pascal string is in the application's encoding, cut at the maximum.
    Str255 p;
    AEDesc e = Parse("\"caf\\u00e9 au lait\"");
    ASSERT_EQ(noErr, DescToPString(&e, p, 4));
    ASSERT_EQ(4, p[0]);
    const CFRef<CFStringRef> back(CFStringCreateWithPascalString(nullptr, p, GetAppTextEncoding()));
    EXPECT_EQ("caf\xC3\xA9", Utf8(back));

    // A null string is an empty 'utxt', not an error.
    AEDesc empty;
    ASSERT_EQ(noErr, CFStringToDesc(nullptr, &empty));
    EXPECT_EQ(typeUnicodeText, empty.descriptorType);
    EXPECT_EQ(0, AEGetDescDataSize(&empty));

    // A text handle in the application encoding becomes UTF-8 'TEXT'.
    Handle h = nullptr;
    const char roman[] = {'c', 'a', 'f', char(0x8E)};
    PtrToHand(roman, &h, 4);
    AEDesc fromHandle;
    ASSERT_EQ(noErr, TextHandleToDesc(h, &fromHandle));
    EXPECT_EQ("TEXT(\"caf\xC3\xA9\")", PXAEPrintDesc(&fromHandle));
    DisposeHandle(h);
    for (AEDesc* x : {&plain, &unicode, &styled, &intl, &e, &empty, &fromHandle})
        AEDisposeDesc(x);
}

TEST(DescriptorConversion, PropertyListValues) {
    struct Case {
        const char* name;
        const char* desc;
        OSStatus err;
        const char* back; // the value converted back, null when err
    } cases[] = {
        {"record by property code", "{pHSL: 5}", noErr, "{pHSL: 5}"},
        {"user label refused", "{usrf: [\"a\", 1]}", paramErr, nullptr},
        {"unknown keyword refused", "{zzzz: 1}", paramErr, nullptr},
        {"nested", "[1, 2.5, true, \"t\", tdta($0102), {pHSL: [comp(7)]}]", noErr,
         "[1, 2.5, true, \"t\", tdta($0102), {pHSL: [comp(7)]}]"},
        {"a type code is no value", "[type(cDCK)]", paramErr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc d = Parse(c.desc);
        CFPropertyListRef value = reinterpret_cast<CFPropertyListRef>(1);
        EXPECT_EQ(c.err, DescToCFValue(&d, &value));
        AEDisposeDesc(&d);
        if (c.err != noErr) {
            EXPECT_EQ(nullptr, value);
            continue;
        }
        // Held only now: the marker above shows that a refusal clears the result.
        const CFRef<CFPropertyListRef> held(value);
        AEDesc back;
        ASSERT_EQ(noErr, CFValueToDesc(held, &back));
        EXPECT_EQ(c.back, PXAEPrintDesc(&back));
        AEDisposeDesc(&back);
    }

    // A dictionary keeps only the keys that are property keys.
    const CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    SInt32 five = 5;
    const CFRef<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt32Type, &five));
    CFDictionarySetValue(dict, CFSTR("HorizontalSlots"), n);
    CFDictionarySetValue(dict, CFSTR("NoSuchKey"), n);
    AEDesc rec;
    ASSERT_EQ(noErr, CFValueToDescWrapper(dict, &rec));
    EXPECT_EQ("{pHSL: 5}", PXAEPrintDesc(&rec));
    const CFRef<CFPropertyListRef> round(CopyDescAsCFValue(&rec));
    ASSERT_NE(nullptr, round.get());
    EXPECT_TRUE(CFEqual(n, CFDictionaryGetValue(static_cast<CFDictionaryRef>(round.get()),
                                                CFSTR("HorizontalSlots"))));
    AEDisposeDesc(&rec);

    // Numbers keep their kind: a real, a 64-bit integer (even a small one), a 32-bit one.
    double three = 3.0;
    SInt64 small = 7;
    SInt32 seven = 7;
    struct {
        CFNumberType type;
        const void* value;
        const char* printed;
    } numbers[] = {{kCFNumberFloat64Type, &three, "3.0"},
                   {kCFNumberSInt64Type, &small, "comp(7)"},
                   {kCFNumberSInt32Type, &seven, "7"}};
    for (const auto& num : numbers) {
        const CFRef<CFNumberRef> number(CFNumberCreate(nullptr, num.type, num.value));
        AEDesc d;
        ASSERT_EQ(noErr, CFNumberToDesc(number, &d));
        EXPECT_EQ(num.printed, PXAEPrintDesc(&d));
        AEDisposeDesc(&d);
    }
    AEDesc d;
    EXPECT_EQ(paramErr, CFValueToDesc(nullptr, &d));
    AEDesc text = Parse("\"x\"");
    CFDataRef data = reinterpret_cast<CFDataRef>(1);
    EXPECT_EQ(paramErr, DescToCFData(&text, &data));
    EXPECT_EQ(nullptr, data);
    AEDisposeDesc(&text);

    // Nesting deeper than the limit is refused, not followed.
    AEDesc deep;
    AECreateList(nullptr, 0, false, &deep);
    for (int i = 0; i < kPXDescValueMaxDepth + 5; ++i) {
        AEDesc outer;
        AECreateList(nullptr, 0, false, &outer);
        AEPutDesc(&outer, 0, &deep);
        AEDisposeDesc(&deep);
        deep = outer;
    }
    CFPropertyListRef value = nullptr;
    EXPECT_EQ(errAECorruptData, DescToCFValue(&deep, &value));
    EXPECT_EQ(nullptr, value);
    AEDisposeDesc(&deep);
}

TEST(DescriptorConversion, FilesAndHandles) {
    char dir[] = "/tmp/pxconv-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string path = std::string(dir) + "/a file";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    FSRef ref, back;
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));

    AEDesc url, specRec, alias;
    ASSERT_EQ(noErr, FSRefToDesc(&ref, false, &url));
    EXPECT_EQ(typeFileURL, url.descriptorType);
    std::string urlText = PXAEPrintDesc(&url);
    EXPECT_NE(std::string::npos, urlText.find("a%20file")) << urlText;
    ASSERT_EQ(noErr, DescToFSRef(&url, &back));
    EXPECT_EQ(noErr, FSCompareFSRefs(&ref, &back));
    ASSERT_EQ(noErr, FSRefToDesc(&ref, true, &specRec));
    EXPECT_EQ(typeFSS, specRec.descriptorType);
    ASSERT_EQ(noErr, DescToFSRef(&specRec, &back));
    EXPECT_EQ(noErr, FSCompareFSRefs(&ref, &back));
    ASSERT_EQ(noErr, FSRefToAliasDesc(&ref, &alias));
    ASSERT_EQ(noErr, DescToFSRef(&alias, &back)); // through the coercion to 'fsrf'
    EXPECT_EQ(noErr, FSCompareFSRefs(&ref, &back));

    // Once the file is gone its URL names nothing, but an FSSpec record still does.
    unlink(path.c_str());
    EXPECT_EQ(errAECoercionFail, DescToFSRef(&url, &back));
    FSSpec s = {};
    EXPECT_EQ(noErr, DescToFSSpec(&specRec, &s));
    EXPECT_EQ(0, std::memcmp(s.name + 1, "a file", 6));
    for (AEDesc* x : {&url, &specRec, &alias})
        AEDisposeDesc(x);
    rmdir(dir);

    // Handles: copied both ways; a null handle is a missing argument.
    Handle icon = nullptr, read = nullptr;
    PtrToHand("icns-data", &icon, 9);
    AEDesc d;
    ASSERT_EQ(noErr, IconFamilyToDesc(icon, &d));
    ASSERT_EQ(noErr, DescToIconFamily(&d, &read));
    ASSERT_EQ(9, GetHandleSize(read));
    EXPECT_EQ(0, std::memcmp(*read, "icns-data", 9));
    EXPECT_EQ(paramErr, PictureToDesc(nullptr, &d));
    DisposeHandle(icon);
    DisposeHandle(read);
    AEDisposeDesc(&d);
}

TEST(DescriptorConversion, HotKeyPropertiesAndParameters) {
    HotKeyChord key = {1, 0, 1, 1, SInt8(-3), 0, {0, 0}};
    HotKeyChord none = key;
    none.none = 1;
    struct {
        OSType code;
        HotKeyChord specRec;
        const char* printed;
    } cases[] = {
        {FourCC("pHKO"), key, "true"},   {FourCC("pHKR"), key, "false"},
        {FourCC("pHKC"), key, "true"},   {FourCC("pHKS"), key, "true"},
        {FourCC("pHKD"), key, "-3"},     {FourCC("pHKV"), key, "true"},
        {FourCC("pHKV"), none, "false"},
    };
    for (const auto& c : cases) {
        AEDesc d;
        ASSERT_EQ(noErr, HotKeyPropertyToDesc(c.code, c.specRec, &d));
        EXPECT_EQ(c.printed, PXAEPrintDesc(&d));
        AEDisposeDesc(&d);
    }
    // Without a key, the key's name is the string list's text for none, whatever code is stored.
    AEDesc d;
    ASSERT_EQ(noErr, HotKeyPropertyToDesc(FourCC("pHKK"), none, &d));
    const CFRef<CFStringRef> expected(CopyIndStringAsCFString(128, 204));
    CFRef<CFStringRef> got;
    ASSERT_EQ(noErr, DescToCFString(&d, got.adopt()));
    EXPECT_EQ(expected ? Utf8(expected) : "", Utf8(got));
    AEDisposeDesc(&d);
    EXPECT_EQ(errAEEventNotHandled, HotKeyPropertyToDesc(FourCC("pXXX"), key, &d));

    // Parameter wrappers put and read back through the readers.
    AppleEvent event;
    AECreateAppleEvent(FourCC("test"), FourCC("test"), nullptr, 0, 0, &event);
    Point pt = {3, 4}, ptBack = {};
    EXPECT_EQ(noErr, AEPutParamPoint(&event, FourCC("pnt "), pt));
    EXPECT_EQ(noErr, AEPutParamLong(&event, FourCC("long"), -9));
    EXPECT_EQ(noErr, AEPutParamCFString(&event, FourCC("strg"), CFSTR("12")));
    SInt32 l = 0;
    EXPECT_EQ(noErr, AEGetParamPoint(&event, FourCC("pnt "), &ptBack));
    EXPECT_EQ(pt, ptBack);
    EXPECT_EQ(noErr, AEGetParamLong(&event, FourCC("strg"), &l)); // text "12" read as a number
    EXPECT_EQ(12, l);
    EXPECT_EQ(errAEDescNotFound, AEGetParamLong(&event, FourCC("none"), &l));
    AEDisposeDesc(&event);
}

TEST(DescriptorConversion, Clipboard) {
    // Anything but a list leaves the clipboard alone without an error.
    AEDesc text = Parse("\"not a list\"");
    EXPECT_EQ(noErr, SetClipboardFromDesc(&text));
    AEDisposeDesc(&text);
    // A list would replace the clipboard; one without a usable flavour writes
    // nothing, and that is reported, not hidden.
    AEDesc lists = Parse("[[{}]]");
    EXPECT_EQ(noTypeErr, SetClipboardFromDesc(&lists));
    AEDisposeDesc(&lists);
    AEDesc clip;
    ASSERT_EQ(noErr, CopyClipboardAsDesc(&clip));
    EXPECT_EQ(typeAEList, clip.descriptorType);
    AEDisposeDesc(&clip);
}

} // namespace
