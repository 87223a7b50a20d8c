// File-name tests and the parts of a name.
#include "foundation/PXFileNames.h"
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>
#include <string>

namespace {

HFSUniStr255 Name(const std::u16string& text) {
    HFSUniStr255 name = {};
    name.length = UInt16(text.size());
    for (size_t i = 0; i < text.size() && i < 255; i++)
        name.unicode[i] = text[i];
    return name;
}

CFRef<CFStringRef> CF(const char* utf8) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

std::string UTF8(CFStringRef s) {
    if (!s)
        return "(null)";
    char buf[1024];
    CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

} // namespace

TEST(FileNames, ExtensionTests) {
    typedef Boolean (*Test)(const HFSUniStr255*);
    struct Case {
        const char* test;
        Test fn;
        const char16_t* name;
        bool expected;
    } cases[] = {
        {"raw", NameHasRawPhotoExtension, u".nef", false},
        {"raw", NameHasRawPhotoExtension, u"x.nef", true},
        {"raw", NameHasRawPhotoExtension, u"X.NEF", true},
        {"raw", NameHasRawPhotoExtension, u"x.NeF", true},
        {"raw", NameHasRawPhotoExtension, u"x.crw", true},
        {"app", NameHasAppExtension, u"a.APP", false},
        {"app", NameHasAppExtension, u"a.app", true},
        {"app", NameHasAppExtension, u".app", false},
        {"package", NameHasPackageExtension, u"a.APP", false},
        {"package", NameHasPackageExtension, u"a.app", true},
        {"package", NameHasPackageExtension, u"Safari.bundle", true},
        {"package", NameHasPackageExtension, u"x.KEXT", false},
        {"rtf", NameHasRTFExtension, u"a.rtf", true},
        {"rtf", NameHasRTFExtension, u"a.rtfd", true},
        {"rtf", NameHasRTFExtension, u"a.rtfdx", false},
        {"clipping", NameHasClippingExtension, u"a.textclipping", true},
        {"clipping", NameHasClippingExtension, u"a.clipping", true},
        {"clipping", NameHasClippingExtension, u"a.sndclippings", false},
        {"location", NameHasInternetLocationExtension, u"a.webloc", true},
        {"location", NameHasInternetLocationExtension, u"a.atloc", true},
        {"location", NameHasInternetLocationExtension, u"a.loc", false},
        {"text", NameHasPlainTextExtension, u"Makefile.c", true},
        {"text", NameHasPlainTextExtension, u".c", false},
        {"text", NameHasPlainTextExtension, u"notes.TXT", true},
        {"text", NameHasPlainTextExtension, u"x.cs", false},
        {"pdf", NameHasPDFExtension, u"Report.Pdf", true},
        {"icns", NameHasIcnsExtension, u"a.ICNS", true},
        {"png", NameHasPNGExtension, u"a.png.txt", false},
        {"jpg", NameHasJPGExtension, u"a.JPG", true},
        {"jpg", NameHasJPGExtension, u"a.jpeg", false},
        {"html", NameHasHTMLExtension, u"index.HTM", true},
        {"html", NameHasHTMLExtension, u"index.html", true},
        {"office", NameHasOfficeExtension, u"a.DOCX", true},
        {"office", NameHasOfficeExtension, u"a.xls", true},
        {"office", NameHasOfficeExtension, u"a.ppt", false},
        {"script bundle", NameHasScriptBundleExtension, u"Run.scptd", true},
        {"saved search", NameHasSavedSearchExtension, u"Recent.SavedSearch", true},
        // Only ASCII letters fold: a fullwidth or accented letter never matches.
        {"pdf", NameHasPDFExtension, u"a.\uFF50df", false},
        {"app", NameHasAppExtension, u"", false},
    };
    for (const Case& c : cases) {
        HFSUniStr255 name = Name(c.name);
        EXPECT_EQ(c.expected, bool(c.fn(&name))) << c.test << " of name index " << (&c - cases);
    }
    EXPECT_FALSE(NameHasPDFExtension(nullptr));
}

TEST(FileNames, ContainsPeriod) {
    for (auto [text, expected] :
         {std::pair{u".hidden", true}, {u"a.b", true}, {u"plain", false}, {u"", false}}) {
        HFSUniStr255 name = Name(text);
        EXPECT_EQ(expected, bool(NameContainsPeriod(&name)));
    }
}

TEST(FileNames, NameParts) {
    struct Case {
        const char16_t* name;
        const char* extension; // null: none
        const char* base;
    } cases[] = {
        {u"Report.pdf", "pdf", "Report"},
        {u"archive.tar.gz", "gz", "archive.tar"},
        {u"README", nullptr, "README"},
        {u".profile", nullptr, ".profile"},
        {u"trailing.", nullptr, "trailing."},
        {u"Read me.first draft", nullptr, "Read me.first draft"},
        {u"My File.txt", "txt", "My File"},
    };
    for (const Case& c : cases) {
        HFSUniStr255 name = Name(c.name);
        CFRef<CFStringRef> extension(CopyNameExtension(&name));
        EXPECT_EQ(c.extension ? c.extension : "(null)", UTF8(extension));
        CFRef<CFStringRef> whole(CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(c.name), name.length));
        CFRef<CFStringRef> base(CopyFileNameWithoutExtension(whole));
        EXPECT_EQ(c.base, UTF8(base));
    }
    EXPECT_EQ(nullptr, CopyFileNameWithoutExtension(nullptr));
    EXPECT_EQ(nullptr, CopyNameExtension(nullptr));
}

TEST(FileNames, RemoveDotApp) {
    for (auto [before, after] : {std::pair{"Mail.app", "Mail"},
                                 {"A.app", "A.app"},
                                 {"Mail.APP", "Mail.APP"},
                                 {"Ab.app", "Ab"},
                                 {"Notes", "Notes"}}) {
        CFStringRef s = CFStringCreateWithCString(nullptr, before, kCFStringEncodingUTF8);
        RemoveDotApp(&s); // lets go of what it replaces
        const CFRef<CFStringRef> held(s);
        EXPECT_EQ(after, UTF8(s));
    }
    CFStringRef none = nullptr;
    RemoveDotApp(&none);
    EXPECT_EQ(nullptr, none);
}

TEST(FileNames, AppendStringWithinLength) {
    struct Case {
        const char *base, *suffix;
        CFIndex maximum;
        const char* expected;
    } cases[] = {
        {"abcdefghij", "xyz", 10, "abcdefgxyz"},
        {"abc", "xyz", 10, "abcxyz"},
        {"abcdefg", "xyz", 10, "abcdefgxyz"},
        {"abcdefghij", "0123456789", 10, "abcdefghij"},
        {"abcdefghij", "0123456789AB", 10, "abcdefghij"},
        // A character outside the BMP is two units: never cut between them.
        {"a\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "xy", 5, "a\xF0\x9F\x98\x80xy"},
        {"ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "xy", 5, "abxy"},
    };
    for (const Case& c : cases) {
        CFRef<CFMutableStringRef> base(CFStringCreateMutableCopy(nullptr, 0, CF(c.base)));
        AppendStringWithinLength(base, CF(c.suffix), c.maximum);
        EXPECT_EQ(c.expected, UTF8(base));
    }
}
