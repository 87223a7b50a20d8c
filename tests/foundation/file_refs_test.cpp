// File references (made, resolved after moves, compared, named) and flavour
// lists (queried, reduced, described, named as clippings).
#include "file_fixture.h"

#include "foundation/PXFileRefs.h"
#include "foundation/PXFolders.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "settings/PXPropertyCodes.h"
#include "support/FlavorLists.h"

#include <initializer_list>
#include <utility>

namespace {

class FileRefs : public FileFixture {
protected:
    std::string Resolved(FileReference r) {
        FSRef out;
        return ResolveFileReference(r, &out) ? PathOf(out) : std::string("<none>");
    }
};

TEST_F(FileRefs, AReferenceFollowsItsFileAndReportsWhenItIsGone) {
    Write("doc.txt", "doc");
    FSRef doc = Ref("doc.txt");
    CFRef<CFMutableDictionaryRef> ref(CreateFileReference(&doc));
    ASSERT_TRUE(ref);
    EXPECT_TRUE(CFDictionaryContainsKey(ref, kPXFileRefURLKey));
    EXPECT_TRUE(CFDictionaryContainsKey(ref, kPXFileRefAliasKey));
    EXPECT_EQ(Resolved(ref.get()), Path("doc.txt"));

    ASSERT_EQ(rename(Path("doc.txt").c_str(), Path("renamed.txt").c_str()), 0);
    EXPECT_EQ(Resolved(ref.get()), Path("renamed.txt"));

    std::string home = std::getenv("HOME");
    std::string elsewhere = home + "/Other place";
    mkdir(elsewhere.c_str(), 0755);
    ASSERT_EQ(rename(Path("renamed.txt").c_str(), (elsewhere + "/moved.txt").c_str()), 0);
    EXPECT_EQ(Resolved(ref.get()), elsewhere + "/moved.txt");

    unlink((elsewhere + "/moved.txt").c_str());
    rmdir(elsewhere.c_str());
    EXPECT_EQ(Resolved(ref.get()), "<none>");
    CFDataRef alias = static_cast<CFDataRef>(CFDictionaryGetValue(ref, kPXFileRefAliasKey));
    Handle h = CopyHandleFromCFData(alias);
    FSRef target;
    Boolean changed;
    EXPECT_EQ(FSResolveAlias(nullptr, reinterpret_cast<AliasHandle>(h), &target, &changed), fnfErr);
    DisposeHandle(h);
}

TEST_F(FileRefs, ResolvingTakesTheURLFirstThenTheAliasAndChecksTypes) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    FSRef a = Ref("a.txt"), b = Ref("b.txt");
    CFRef<CFMutableDictionaryRef> ra(CreateFileReference(&a)), rb(CreateFileReference(&b));
    CFStringRef urlA = static_cast<CFStringRef>(CFDictionaryGetValue(ra, kPXFileRefURLKey));
    EXPECT_EQ(Resolved(urlA), Path("a.txt")) << "a bare URL string";

    // A URL naming a deleted file with an alias to the file's new place.
    CFRef<CFMutableDictionaryRef> mixed(CFDictionaryCreateMutableCopy(nullptr, 0, rb));
    ASSERT_EQ(rename(Path("b.txt").c_str(), Path("b moved.txt").c_str()), 0);
    EXPECT_EQ(Resolved(mixed.get()), Path("b moved.txt"));

    SInt32 n = 3;
    CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
    CFRef<CFMutableDictionaryRef> bad(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(bad, kPXFileRefURLKey, number.get());
    EXPECT_EQ(Resolved(bad.get()), "<none>") << "a URL that is not a string, no alias";
    CFDictionarySetValue(bad, kPXFileRefAliasKey, CFSTR("not data"));
    EXPECT_EQ(Resolved(bad.get()), "<none>");
    CFRef<CFDataRef> junk(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("junk alias"), 10));
    CFDictionarySetValue(bad, kPXFileRefAliasKey, junk.get());
    EXPECT_EQ(Resolved(bad.get()), "<none>");
    EXPECT_EQ(Resolved(number.get()), "<none>");
    EXPECT_EQ(Resolved(CFSTR("https://example.org/a.txt")), "<none>");
    EXPECT_EQ(Resolved(nullptr), "<none>");
}

TEST_F(FileRefs, EqualityAndNames) {
    Write("Mail.app", "app");
    Write("other", "x");
    FSRef mail = Ref("Mail.app"), other = Ref("other");
    CFRef<CFMutableDictionaryRef> r1(CreateFileReference(&mail)), r2(CreateFileReference(&mail)),
        r3(CreateFileReference(&other));
    CFStringRef url = static_cast<CFStringRef>(CFDictionaryGetValue(r1, kPXFileRefURLKey));
    EXPECT_TRUE(EqualFileReferences(url, r1.get()));
    EXPECT_FALSE(EqualFileReferences(r1.get(), r3.get()));
    EXPECT_FALSE(EqualFileReferences(r1.get(), nullptr));

    // Different URL strings, equal alias data.
    CFRef<CFMutableDictionaryRef> different(CFDictionaryCreateMutableCopy(nullptr, 0, r2));
    CFDictionarySetValue(different, kPXFileRefURLKey, CFSTR("file:///somewhere/else"));
    EXPECT_TRUE(EqualFileReferences(r1.get(), different.get()));

    CFRef<CFStringRef> name(CopyFileReferenceName(r1.get()));
    EXPECT_EQ(Text(name), "Mail");
    EXPECT_EQ(CopyFileReferenceName(url), nullptr);

    // Item descriptions compare through their URL and alias entries.
    CFStringRef urlKey = KeyForPropertyCode(FourCC("pURL"));
    ASSERT_NE(urlKey, nullptr);
    CFRef<CFMutableDictionaryRef> d1(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFRef<CFMutableDictionaryRef> d2(CFDictionaryCreateMutableCopy(nullptr, 0, d1));
    EXPECT_EQ(CopyFileRefDictFromDescription(d1), nullptr);
    EXPECT_FALSE(IsSameItemDescription(d1, d2)) << "no reference can be made";
    CFDictionarySetValue(d1, urlKey, url);
    CFDictionarySetValue(d2, urlKey, url);
    EXPECT_TRUE(IsSameItemDescription(d1, d2));
    CFDictionarySetValue(d2, urlKey, CFStringRef(CFDictionaryGetValue(r3, kPXFileRefURLKey)));
    EXPECT_FALSE(IsSameItemDescription(d1, d2));
}

std::string Utf16(const char16_t* s) {
    return std::string(reinterpret_cast<const char*>(s), std::char_traits<char16_t>::length(s) * 2);
}

TEST_F(FileRefs, FlavourQueries) {
    auto lists =
        Lists({{"utxt", ""}, {"TEXT", "plain text"}, {"PNGf", "png!"}, {"snd ", "<none>"}});
    EXPECT_EQ(GetFlavorListDataSize(lists), 14u);
    Boolean unicode = true;
    CFRef<CFStringRef> text(CopyTextFromFlavorLists(lists, &unicode));
    EXPECT_EQ(Text(text), "plain text") << "an empty 'utxt' gives way to 'TEXT'";
    EXPECT_FALSE(unicode);
    EXPECT_TRUE(FlavorListHasImage(lists));
    EXPECT_FALSE(FlavorListHasSound(lists)) << "a flavour without data does not count";
    EXPECT_FALSE(FlavorListHasMovie(lists));
    EXPECT_TRUE(FlavorListHasTextAndOtherFlavors(lists));
    CFRef<CFMutableArrayRef> textOnly(CopyTextOnlyFlavorLists(lists));
    ASSERT_EQ(CFArrayGetCount(textOnly), 1);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(textOnly, 0))), 2);
    CFRef<CFMutableArrayRef> none(CopyTextOnlyFlavorLists(nullptr));
    EXPECT_EQ(CFArrayGetCount(none), 0);

    auto unicodeText = Lists({{"utxt", Utf16(u"h\u00E9")}});
    text.reset(CopyTextFromFlavorLists(unicodeText, &unicode));
    EXPECT_EQ(Text(text), "h\xC3\xA9");
    EXPECT_TRUE(unicode);

    EXPECT_TRUE(
        FlavorListContainsURL(Lists({{"TEXT", "just words"}, {"url ", "https://example.org"}})));
    EXPECT_FALSE(FlavorListContainsURL(Lists({{"TEXT", "just words"}, {"PNGf", "http://x.y"}})));
    EXPECT_EQ(GetFlavorListDataSize(
                  CFRef<CFArrayRef>(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks))),
              0u);
}

TEST_F(FileRefs, TypeDescriptionsAndClippingNames) {
    CFRef<CFStringRef> utxt(CopyFlavorTypeDisplayName(FourCC("utxt")));
    CFRef<CFStringRef> png(CopyFlavorTypeDisplayName(FourCC("PNGf")));
    EXPECT_NE(Text(png).find("PNGf"), std::string::npos) << "no display name of its own: item 1";
    CFRef<CFMutableStringRef> desc(
        CopyFlavorTypesDescription(Lists({{"utxt", "a"}, {"PNGf", "b"}})));
    EXPECT_EQ(Text(desc), Text(utxt) + ", " + Text(png));
    CFRef<CFMutableStringRef> empty(CopyFlavorTypesDescription(Lists({})));
    CFRef<CFStringRef> item17(
        PXCopyStringOrDefault(kPXFlavorNamesStringList, kPXStrFlavorListEmpty, "No data"));
    EXPECT_EQ(Text(empty), Text(item17));

    struct Case {
        std::string text;
        std::string name;
    };
    const Case cases[] = {
        {"   first\n\n  second", "first second"},
        {"\t\x7f word  ", "word "},
        {std::string(40, 'x'), std::string(31, 'x')},
    };
    for (const Case& c : cases) {
        CFRef<CFStringRef> name(CopyClippingNameFromFlavors(Lists({{"TEXT", c.text}})));
        EXPECT_EQ(Text(name), c.name);
    }
    CFRef<CFStringRef> titled(
        CopyClippingNameFromFlavors(Lists({{"urln", "Example page"}, {"TEXT", "x"}})));
    EXPECT_EQ(Text(titled), "Example page");
    CFRef<CFStringRef> urld(CopyClippingNameFromFlavors(Lists({{"URLD", "https://e.org\rTitle"}})));
    EXPECT_EQ(Text(urld), "Title");
    CFRef<CFStringRef> movie(CopyClippingNameFromFlavors(Lists({{"moov", "m"}, {"PNGf", "p"}})));
    CFRef<CFStringRef> movieText(
        PXCopyStringOrDefault(kPXMainStringList, kPXStrMovieClipping, "Movie clipping"));
    EXPECT_EQ(Text(movie), Text(movieText));
    CFRef<CFStringRef> other(CopyClippingNameFromFlavors(Lists({{"ABCD", "?"}})));
    CFRef<CFStringRef> otherText(
        PXCopyStringOrDefault(kPXMainStringList, kPXStrOtherClipping, "Clipping"));
    EXPECT_EQ(Text(other), Text(otherText));

    Handle alias = CopyAliasFromFlavors(Lists({{"TEXT", "t"}, {"alis", "abcd"}}));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(GetHandleSize(alias), 4);
    DisposeHandle(alias);
}

} // namespace
