#include "settings/PXPropertyCodes.h"

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

const PXPropertyKeyRow kPXPropertyKeys[] = {
#define PX_KEY_ROW(code, key) {FourCC(code), key},
#define PX_ENUM_ROW(code, name)
#include "settings/PXPropertyCodes.inc"
#undef PX_KEY_ROW
#undef PX_ENUM_ROW
};
const size_t kPXPropertyKeyCount = sizeof kPXPropertyKeys / sizeof kPXPropertyKeys[0];

const PXEnumValueRow kPXEnumValues[] = {
#define PX_KEY_ROW(code, key)
#define PX_ENUM_ROW(code, name) {FourCC(code), name},
#include "settings/PXPropertyCodes.inc"
#undef PX_KEY_ROW
#undef PX_ENUM_ROW
};
const size_t kPXEnumValueCount = sizeof kPXEnumValues / sizeof kPXEnumValues[0];

namespace {

// Looked up by the characters of a CF string in place, without a copy.
struct UTF16Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const {
        return std::hash<std::u16string_view>{}(text);
    }
};

typedef std::unordered_map<OSType, CFStringRef> CodeToString;
typedef std::unordered_map<std::u16string, OSType, UTF16Hash, std::equal_to<>> StringToCode;

PXVocabularyMapBuilds gBuilds = {0, 0, 0, 0};

std::u16string UTF16Of(const char* ascii) {
    std::u16string s;
    for (; *ascii; ++ascii)
        s.push_back(char16_t(UInt8(*ascii)));
    return s;
}

// Builds a code-to-string map of a table; null when it cannot be made (the
// next lookup tries again).
template <typename Row>
CodeToString* BuildForwardMap(const Row* rows, size_t count, const char* Row::*text) {
    try {
        auto map = std::make_unique<CodeToString>(count);
        for (size_t i = 0; i < count; ++i)
            map->emplace(rows[i].code, __CFStringMakeConstantString(rows[i].*text));
        return map.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <typename Row>
StringToCode* BuildReverseMap(const Row* rows, size_t count, const char* Row::*text) {
    try {
        auto map = std::make_unique<StringToCode>(count);
        for (size_t i = 0; i < count; ++i)
            map->emplace(UTF16Of(rows[i].*text), rows[i].code);
        return map.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef LookUpCode(CodeToString* map, OSType code) {
    if (!map)
        return nullptr;
    auto found = map->find(code);
    return found == map->end() ? nullptr : found->second;
}

Boolean LookUpString(StringToCode* map, CFStringRef string, OSType* code) {
    if (!map || !string)
        return false;
    const UniChar* chars = CFStringGetCharactersPtr(string);
    if (!chars)
        return false;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(chars),
                                   size_t(CFStringGetLength(string)));
    auto found = map->find(text);
    if (found == map->end())
        return false;
    if (code)
        *code = found->second;
    return true;
}

} // namespace

// The maps live for the whole run; they are never freed.
CFStringRef KeyForPropertyCode(OSType code) {
    static CodeToString* map = nullptr;
    if (!map && (map = BuildForwardMap(kPXPropertyKeys, kPXPropertyKeyCount,
                                       &PXPropertyKeyRow::key)) != nullptr)
        ++gBuilds.keyForCode;
    return LookUpCode(map, code);
}

Boolean PropertyCodeForKey(CFStringRef key, OSType* code) {
    static StringToCode* map = nullptr;
    if (!map && (map = BuildReverseMap(kPXPropertyKeys, kPXPropertyKeyCount,
                                       &PXPropertyKeyRow::key)) != nullptr)
        ++gBuilds.codeForKey;
    return LookUpString(map, key, code);
}

CFStringRef EnumValueForCode(OSType code) {
    static CodeToString* map = nullptr;
    if (!map &&
        (map = BuildForwardMap(kPXEnumValues, kPXEnumValueCount, &PXEnumValueRow::name)) != nullptr)
        ++gBuilds.valueForCode;
    return LookUpCode(map, code);
}

Boolean EnumCodeForValue(CFStringRef name, OSType* code) {
    static StringToCode* map = nullptr;
    if (!map &&
        (map = BuildReverseMap(kPXEnumValues, kPXEnumValueCount, &PXEnumValueRow::name)) != nullptr)
        ++gBuilds.codeForValue;
    return LookUpString(map, name, code);
}

PXVocabularyMapBuilds PXGetVocabularyMapBuilds() {
    return gBuilds;
}
