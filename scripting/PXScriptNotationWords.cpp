/*
 * Looks up codes for words and words for codes. The property and enumerator maps are built on
 * first use and keyed by lower-case text, so a word has to go through Lower before a lookup.
 * PropertyWord goes the other way, and returns a settings key only when the map leads from it back
 * to the same code.
 */
#include "scripting/PXScriptNotationWords.h"

#include "settings/PXPropertyCodes.h"

#include <cctype>
#include <cstdlib>

namespace pxnotation {

namespace {

struct SpecialProperty {
    const char* word;
    OSType code;
};
const SpecialProperty kSpecialProperties[] = {{"name", pName},
                                              {"id", pID},
                                              {"index", FourCC("pidx")},
                                              {"class", pClass},
                                              {"selection", FourCC("sele")},
                                              {"clipboard", FourCC("pcli")},
                                              {"OptionsWindow", kScriptOptionsWindowProperty},
                                              {"ClippingWindow", kScriptClippingWindowProperty},
                                              {"InformationWindow", FourCC("cINF")}};

} // namespace

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

OSType TextCode(const std::string& text) {
    // "ab" becomes "ab" and two spaces, and "abcdef" is cut to "abcd", so the four reads below
    // stay in range.
    std::string padded = (text + "    ").substr(0, 4);
    return OSType(UInt8(padded[0])) << 24 | OSType(UInt8(padded[1])) << 16 |
           OSType(UInt8(padded[2])) << 8 | OSType(UInt8(padded[3]));
}

std::string CodeText(OSType code) {
    char s[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return s;
}

const ClassWord* ClassWordFor(OSType code) {
    // The first match wins, so kScriptSlotClass gives "item" and not "slot", and the order of
    // kClassWords decides which word is written.
    for (const ClassWord& w : kClassWords)
        if (w.code == code)
            return &w;
    return nullptr;
}

bool IsPlainWord(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string FromCF(CFStringRef s) {
    char buffer[256];
    // A null string gives empty text, and so does one whose UTF-8 form doesn't fit in 255 bytes
    // and its closing zero.
    return s && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

const std::map<std::string, OSType>& PropertyWords() {
    static const std::map<std::string, OSType> words = [] {
        std::map<std::string, OSType> m;
        for (size_t i = 0; i < kPXPropertyKeyCount; ++i)
            m.emplace(Lower(kPXPropertyKeys[i].key), kPXPropertyKeys[i].code);
        // Assigned, not emplaced: a special property replaces a settings key with the same word,
        // while among the settings keys the first one stays.
        for (const SpecialProperty& p : kSpecialProperties)
            m[Lower(p.word)] = p.code;
        return m;
    }();
    return words;
}

const std::map<std::string, OSType>& EnumWords() {
    static const std::map<std::string, OSType> words = [] {
        std::map<std::string, OSType> m;
        for (size_t i = 0; i < kPXEnumValueCount; ++i)
            m.emplace(Lower(kPXEnumValues[i].name), kPXEnumValues[i].code);
        return m;
    }();
    return words;
}

std::string PropertyWord(OSType code) {
    for (const SpecialProperty& p : kSpecialProperties)
        if (p.code == code)
            return p.word;
    std::string key = FromCF(KeyForPropertyCode(code));
    // A key that a special property has taken over leads to another code here, and is then written
    // as a quoted code instead.
    if (IsPlainWord(key) && PropertyWords().count(Lower(key)) &&
        PropertyWords().at(Lower(key)) == code)
        return key;
    return "'" + CodeText(code) + "'";
}

std::string PathOfURL(const std::string& url) {
    std::string path;
    size_t start = url.rfind("file://", 0) == 0 ? 7 : 0;
    for (size_t i = start; i < url.size(); ++i) {
        // "%20" becomes a space. A percent sign without two characters after it is copied as it
        // stands.
        if (url[i] == '%' && i + 2 < url.size()) {
            path += char(std::strtol(url.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            path += url[i];
        }
    }
    // The size test keeps the root path "/" from becoming empty.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back(); // a folder is named like any other item
    return path;
}

} // namespace pxnotation
