// Application lists: which entries match an application, and which do not.
#include "autodocks/PXAppListMatching.h"
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Returns a string the caller owns; Entry and List take that reference over, and the test loop
// puts it in a CFRef.
CFStringRef S(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// An entry of strings; a null element stands for a number (not a string).
CFArrayRef Entry(std::initializer_list<const char*> elements) {
    // Built by appending, so the elements may be mixed or absent; Entry({}) gives an empty array.
    // The caller owns the result.
    CFMutableArrayRef entry = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const char* e : elements) {
        SInt32 seven = 7;
        // Both branches are cast to CFTypeRef to give the conditional one type. The CFRef drops
        // the creation reference after each pass, leaving the array as the holder.
        CFRef<CFTypeRef> value(e ? CFTypeRef(S(e))
                                 : CFTypeRef(CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven)));
        CFArrayAppendValue(entry, value);
    }
    return entry;
}

// Takes over the reference to each entry, so the results of Entry and S can be written directly in
// the table without leaking.
CFRef<CFArrayRef> List(std::initializer_list<CFTypeRef> entries) {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef e : entries) // each entry is handed over
        CFArrayAppendValue(list, CFRef<CFTypeRef>(e));
    return CFRef<CFArrayRef>(list);
}

// One application and the list it is looked up in. A null identifier or name means the application
// has none, and index is -1 where no entry matches.
struct Case {
    const char* what;
    OSType type, creator;
    const char* identifier;
    const char* name;
    CFRef<CFArrayRef> list;
    bool matches;
    SInt32 index;
};

// The rows also fix which rule wins: with identifiers on both sides these decide alone, so equal
// codes do not rescue a different identifier, and an unknown creator does not spoil an equal one.
TEST(AppListMatching, EntriesMatchByNameCodesOrIdentifier) {
    const OSType appl = FourCC("APPL"), unknown = FourCC("????");
    Case cases[] = {
        {"a name entry by the display name", appl, unknown, nullptr, "Mail",
         List({Entry({"Other"}), Entry({"Mail"})}), true, 1},
        {"names compare with case", appl, unknown, nullptr, "mail", List({Entry({"Mail"})}), false,
         -1},
        {"a name entry never matches without a name", appl, FourCC("ABCD"), nullptr, nullptr,
         List({Entry({"Mail"})}), false, -1},
        {"another identifier never matches, even with the same codes", appl, FourCC("ABCD"),
         "org.example.one", "One", List({Entry({"APPL", "ABCD", "org.example.two"})}), false, -1},
        {"the same identifier matches", appl, unknown, "org.example.one", nullptr,
         List({Entry({"APPL", "????", "org.example.one"})}), true, 0},
        {"a two-element entry matches an identified application by codes", appl, FourCC("ABCD"),
         "org.example.one", nullptr, List({Entry({"APPL", "ABCD"})}), true, 0},
        {"an unknown creator never matches by codes", appl, unknown, nullptr, "One",
         List({Entry({"APPL", "????"})}), false, -1},
        {"the type must agree too", FourCC("TEXT"), FourCC("ABCD"), nullptr, nullptr,
         List({Entry({"APPL", "ABCD"})}), false, -1},
        {"a string in place of an entry is passed over", appl, unknown, nullptr, "Mail",
         List({S("Mail"), Entry({"Mail"})}), true, 1},
        {"an entry whose codes are no strings is passed over", appl, FourCC("ABCD"), nullptr,
         nullptr, List({Entry({nullptr, "ABCD"}), Entry({"APPL", "ABCD"})}), true, 1},
        {"an empty entry never matches", appl, unknown, nullptr, "Mail", List({Entry({})}), false,
         -1},
        {"a fourth element is not read", appl, FourCC("ABCD"), nullptr, nullptr,
         List({Entry({"APPL", "ABCD", "org.example.one", "extra"})}), true, 0},
    };
    for (const Case& c : cases) {
        // A null text becomes an empty CFRef, so the function receives a null reference, not an
        // empty string.
        CFRef<CFStringRef> identifier(c.identifier ? S(c.identifier) : nullptr);
        CFRef<CFStringRef> name(c.name ? S(c.name) : nullptr);
        // Set anew for each row, so a remaining -1 shows that a failed match wrote nothing.
        SInt32 index = -1;
        EXPECT_EQ(c.matches,
                  bool(IsApplicationInList(c.type, c.creator, identifier, name, c.list, &index)))
            << c.what;
        EXPECT_EQ(c.index, index) << c.what << ": the first matching entry, else untouched";
    }
    // A null list matches nothing, and the index pointer may be null as well.
    EXPECT_FALSE(IsApplicationInList(appl, unknown, nullptr, CFSTR("Mail"), nullptr, nullptr));
}

} // namespace
