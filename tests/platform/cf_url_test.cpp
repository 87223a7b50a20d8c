// URLs (file paths with escapes, other schemes, components, resolution,
// percent escapes) and errors.
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Str = CFRef<CFStringRef>;
using Url = CFRef<CFURLRef>;

// The create call returns a reference the caller owns and CFRef takes it over, so the string is
// released when the last holder goes. Used as a temporary argument, it lives until the end of the
// whole statement.
Str U8(const char* s) {
    return Str(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// Copies the characters out, so the result outlives the CFString. A null string becomes "<null>",
// which lets a test compare a missing component as ordinary text.
std::string Text(CFStringRef s) {
    if (!s)
        return "<null>";
    return CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
}

// Text copies the characters before held releases the string on return. Pass only references the
// caller owns: the result of a Get function would be released once too often.
std::string Taken(CFStringRef s) { // for Copy results
    const CFRef<CFStringRef> held(s);
    return Text(s);
}

Url FromPath(const char* path, bool dir) {
    return Url(CFURLCreateWithFileSystemPath(nullptr, U8(path), kCFURLPOSIXPathStyle, dir));
}

TEST(CFURLs, FilePathsRoundTripWithEscapes) {
    // The path is plain text and url its escaped form. In "/a/100%#?;.txt" the characters %, #, ?
    // and ; would be read as URL syntax if left bare, so they become %25, %23, %3F and %3B. The
    // two UTF-8 bytes of the accented letter are escaped one by one.
    struct Case {
        const char* path;
        bool dir;
        const char* url;
        const char* last;
    } cases[] = {
        {"/tmp/My Dock", false, "file:///tmp/My%20Dock", "My Dock"},
        {"/home/u/Docs", true, "file:///home/u/Docs/", "Docs"},
        {"/a/100%#?;.txt", false, "file:///a/100%25%23%3F%3B.txt", "100%#?;.txt"},
        {"/caf\xC3\xA9", false, "file:///caf%C3%A9", "caf\xC3\xA9"},
        {"/", true, "file:///", "/"},
    };
    for (const Case& c : cases) {
        Url u = FromPath(c.path, c.dir);
        ASSERT_TRUE(u) << c.path;
        EXPECT_EQ(Text(CFURLGetString(u)), c.url);
        EXPECT_EQ(Taken(CFURLCopyFileSystemPath(u, kCFURLPOSIXPathStyle)), c.path);
        EXPECT_EQ(Taken(CFURLCopyLastPathComponent(u)), c.last);
        EXPECT_EQ(CFURLHasDirectoryPath(u), c.dir);
        UInt8 buf[64];
        EXPECT_TRUE(CFURLGetFileSystemRepresentation(u, true, buf, sizeof buf));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), c.path);
        // One byte is too short even for "/", which needs a second one for the terminating zero.
        EXPECT_FALSE(CFURLGetFileSystemRepresentation(u, true, buf, 1)); // too small
    }
    // Any bytes of a Linux path survive, UTF-8 or not.
    const UInt8 raw[] = {'/', 't', 'm', 'p', '/', 0xFF, 'x'};
    // 0xFF cannot occur in UTF-8, so this path cannot be made through U8; the byte-based call is
    // the way in. raw has no terminator, hence the explicit length here and in the comparison
    // below.
    Url u(CFURLCreateFromFileSystemRepresentation(nullptr, raw, sizeof raw, false));
    UInt8 back[16] = {};
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(u, true, back, sizeof back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)),
              std::string(reinterpret_cast<const char*>(raw), sizeof raw));
    // HFS-style paths, with colons as separators, are refused with null, so there is no reference
    // to release.
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, U8("Disk:Folder"), kCFURLHFSPathStyle, false),
              nullptr);
}

TEST(CFURLs, ComponentsOfOtherSchemes) {
    Url u(CFURLCreateWithString(
        nullptr, CFSTR("https://user@www.example.org:8080/a/b/file.tar.gz?q=1#top"), nullptr));
    ASSERT_TRUE(u);
    EXPECT_EQ(Taken(CFURLCopyScheme(u)), "https");
    // The host comes without the user name before it or the port after it, and the path below
    // stops before the query.
    EXPECT_EQ(Taken(CFURLCopyHostName(u)), "www.example.org");
    EXPECT_EQ(Taken(CFURLCopyPath(u)), "/a/b/file.tar.gz");
    EXPECT_EQ(Taken(CFURLCopyLastPathComponent(u)), "file.tar.gz");
    // Only the part after the last dot counts as the extension, so "file.tar.gz" gives "gz" and
    // not "tar.gz".
    EXPECT_EQ(Taken(CFURLCopyPathExtension(u)), "gz");
    UInt8 buf[64];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(u, true, buf, sizeof buf)); // not a file
    Url mail(CFURLCreateWithString(nullptr, CFSTR("mailto:someone@example.org"), nullptr));
    EXPECT_EQ(Taken(CFURLCopyScheme(mail)), "mailto");
    // A mailto URL has no "//" part and so no host. The result is null, not an empty string.
    EXPECT_EQ(CFURLCopyHostName(mail), nullptr);
    // Creation is strict and does not escape for the caller: a bare space, a percent sign without
    // two hex digits and angle brackets each give null.
    for (const char* bad : {"http://a b/", "http://x/%zz", "http://x/<tag>"})
        EXPECT_EQ(CFURLCreateWithString(nullptr, U8(bad), nullptr), nullptr) << bad;
    // A leading dot marks a hidden file and does not start an extension, so there is none to copy.
    EXPECT_EQ(Taken(CFURLCopyPathExtension(FromPath("/home/u/.hidden", false))), "<null>");
}

TEST(CFURLs, EditingPathsAndResolving) {
    Url folder = FromPath("/home/u/Docks", true);
    // The component is given as plain text and escaped while it is added.
    Url file(CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("My Dock"), false));
    EXPECT_EQ(Text(CFURLGetString(file)), "file:///home/u/Docks/My%20Dock");
    Url withExt(CFURLCreateCopyAppendingPathExtension(nullptr, file, CFSTR("dock")));
    EXPECT_EQ(Text(CFURLGetString(withExt)), "file:///home/u/Docks/My%20Dock.dock");
    Url noExt(CFURLCreateCopyDeletingPathExtension(nullptr, withExt));
    EXPECT_TRUE(CFEqual(noExt, file));
    // Removing the last component leaves a directory URL, ending in a slash. The next step starts
    // from that slash and must still remove "Docks", not an empty name after it.
    Url up(CFURLCreateCopyDeletingLastPathComponent(nullptr, file));
    EXPECT_EQ(Text(CFURLGetString(up)), "file:///home/u/Docks/");
    Url up2(CFURLCreateCopyDeletingLastPathComponent(nullptr, up));
    EXPECT_EQ(Text(CFURLGetString(up2)), "file:///home/u/");

    // The base ends in a file name and a query. "d" replaces "c?x", "../d" also drops "b", and
    // "?y" keeps the path but swaps the query. "//g/p" keeps only the scheme, and a full URL
    // ignores the base.
    Url base(CFURLCreateWithString(nullptr, CFSTR("http://h/a/b/c?x"), nullptr));
    struct Case {
        const char* rel;
        const char* absolute;
    } cases[] = {{"d", "http://h/a/b/d"},         {"../d", "http://h/a/d"},
                 {"/d/./e/../f", "http://h/d/f"}, {"?y", "http://h/a/b/c?y"},
                 {"//g/p", "http://g/p"},         {"ftp://o/p", "ftp://o/p"}};
    for (const Case& c : cases) {
        Url rel(CFURLCreateWithString(nullptr, U8(c.rel), base));
        Url abs(CFURLCopyAbsoluteURL(rel));
        EXPECT_EQ(Text(CFURLGetString(abs)), c.absolute) << c.rel;
    }
    Url rel(CFURLCreateWithString(nullptr, CFSTR("d"), base));
    // The relative URL holds the very base object it was given, which is why pointers are
    // compared. Its own string stays "d" until CFURLCopyAbsoluteURL resolves it.
    EXPECT_EQ(CFURLGetBaseURL(rel), base.get());
    EXPECT_EQ(Text(CFURLGetString(rel)), "d");
}

TEST(CFURLs, PercentEscapes) {
    // The third argument lists characters to leave alone, the fourth legal ones to escape as well.
    // So & becomes %26 while / stays, and % itself becomes %25, which makes the text recoverable
    // below.
    Str escaped(CFURLCreateStringByAddingPercentEscapes(nullptr, U8("a b&c/\xC3\xA9%"), nullptr,
                                                        CFSTR("&"), kCFStringEncodingUTF8));
    EXPECT_EQ(Text(escaped), "a%20b%26c/%C3%A9%25");
    Str kept(CFURLCreateStringByAddingPercentEscapes(nullptr, CFSTR("a b"), CFSTR(" "), nullptr,
                                                     kCFStringEncodingUTF8));
    EXPECT_EQ(Text(kept), "a b");
    Str plain(CFURLCreateStringByReplacingPercentEscapes(nullptr, escaped, CFSTR("")));
    EXPECT_EQ(Text(plain), "a b&c/\xC3\xA9%");
    // Characters in the list keep their escapes: %2F would yield the listed slash and stays, while
    // %20 becomes a space.
    Str partial(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("%2F%20"), CFSTR("/")));
    EXPECT_EQ(Text(partial), "%2F ");
    // A null list means that nothing is decoded.
    Str none(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("%20"), nullptr));
    EXPECT_EQ(Text(none), "%20");
    // One bad escape fails the whole call. %FF has valid hex digits, but a lone 0xFF byte does not
    // decode as UTF-8.
    for (const char* bad : {"%2", "%zz", "%FF"}) // malformed, or not UTF-8
        EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, U8(bad), CFSTR("")), nullptr)
            << bad;
}

TEST(CFErrors, CodeDomainAndDescription) {
    CFRef<CFErrorRef> plain(CFErrorCreate(nullptr, kCFErrorDomainOSStatus, -43, nullptr));
    EXPECT_EQ(CFErrorGetCode(plain), -43);
    EXPECT_TRUE(CFEqual(CFErrorGetDomain(plain), kCFErrorDomainOSStatus));
    // Without user info the description is put together from the error itself. Only the presence
    // of the code is checked, so the wording may change.
    std::string text = Taken(CFErrorCopyDescription(plain));
    EXPECT_NE(text.find("-43"), std::string::npos) << text;
    EXPECT_EQ(Taken(CFCopyDescription(plain)), text);

    const void* keys[] = {kCFErrorLocalizedDescriptionKey};
    const void* values[] = {CFSTR("The dock file is damaged.")};
    CFRef<CFDictionaryRef> info(CFDictionaryCreate(nullptr, keys, values, 1,
                                                   &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks));
    // A localized description in the user info is returned word for word, without the code 3840
    // being added.
    CFRef<CFErrorRef> described(CFErrorCreate(nullptr, kCFErrorDomainCocoa, 3840, info));
    EXPECT_EQ(Taken(CFErrorCopyDescription(described)), "The dock file is damaged.");
    CFRef<CFDictionaryRef> copied(CFErrorCopyUserInfo(described));
    EXPECT_TRUE(CFEqual(copied, info));
}

} // namespace
