/*
 * Translates between virtual key codes and key names in both directions, using fixed tables first
 * and the current keyboard layout for the rest. Display names come from the localized "Keys"
 * table, while the names accepted from a user or script, and the item numbers handed back, come
 * from string list 128. Keys whose code has a fixed name are settled by code; other keys are
 * identified by the character they type, which means translating the key or searching the layout
 * for it. Layout results are not kept here, so each call asks again.
 */
#include "foundation/PXKeyNames.h"

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/resources/StringLists.h"

#include <cstring>

namespace {

constexpr SInt16 kKeyNamesList = 128;

// Keys named by their key code, whatever character they type.
struct NamedKey {
    UInt16 keyCode;
    const char* tableKey;
};

// CopyKeyCodeName searches this table before it asks the layout. Escape has to be caught here by
// its code 53, because character 27 is named kClearKeyName in the character table below.
const NamedKey kNamedKeys[] = {
    {53, "kEscapeKeyName"}, {122, "kF1KeyName"},       {120, "kF2KeyName"},
    {99, "kF3KeyName"},     {118, "kF4KeyName"},       {96, "kF5KeyName"},
    {97, "kF6KeyName"},     {98, "kF7KeyName"},        {100, "kF8KeyName"},
    {101, "kF9KeyName"},    {109, "kF10KeyName"},      {103, "kF11KeyName"},
    {111, "kF12KeyName"},   {105, "kF13KeyName"},      {107, "kF14KeyName"},
    {113, "kF15KeyName"},   {106, "kF16KeyName"},      {64, "kF17KeyName"},
    {79, "kF18KeyName"},    {80, "kF19KeyName"},       {90, "kF20KeyName"},
    {114, "kHelpKeyName"},  {115, "kHomeKeyName"},     {116, "kPageUpKeyName"},
    {119, "kEndKeyName"},   {121, "kPageDownKeyName"},
};

// Characters named through the "Keys" table.
struct NamedCharacter {
    UniChar ch;
    const char* tableKey;
};

const NamedCharacter kNamedCharacters[] = {
    {1, "kHomeKeyName"},       {3, "kEnterKeyName"},       {4, "kEndKeyName"},
    {8, "kDeleteKeyName"},     {9, "kTabKeyName"},         {11, "kPageUpKeyName"},
    {12, "kPageDownKeyName"},  {13, "kReturnKeyName"},     {27, "kClearKeyName"},
    {28, "kLeftArrowKeyName"}, {29, "kRightArrowKeyName"}, {30, "kUpArrowKeyName"},
    {31, "kDownArrowKeyName"}, {32, "kSpaceKeyName"},      {127, "kForwardDeleteKeyName"},
};

// Names in the string list that give a key code directly, in the order they
// are tried.
struct ListedKey {
    SInt16 item;
    UInt8 keyCode;
};

// Read in both directions: GetKeyCodeFromName goes from item to code and GetListedKeyNameItem from
// code to item. Items and codes therefore each appear once; a repeated code would make the later
// item unreachable in the reverse direction.
const ListedKey kListedKeys[] = {
    {181, 53},  {182, 122}, {183, 120}, {184, 99},  {185, 118}, {186, 96},  {187, 97},
    {188, 98},  {189, 100}, {190, 101}, {191, 109}, {192, 103}, {193, 111}, {194, 105},
    {195, 107}, {196, 113}, {205, 106}, {209, 64},  {210, 79},  {211, 80},  {212, 90},
    {197, 71},  {198, 116}, {199, 121}, {200, 115}, {201, 119}, {202, 114}, {203, 117},
};

// Names in the string list that give the key typing a character.
struct ListedCharacter {
    SInt16 item;
    unsigned char ch;
};

const ListedCharacter kListedCharacters[] = {
    {173, 9}, {174, 13}, {175, 3}, {176, 8}, {177, 30}, {178, 31}, {179, 28}, {180, 29}, {253, 32},
};

// The caller owns the result. The key doubles as the default value, so a name missing from the
// table shows as its key, such as "kTabKeyName".
CFStringRef CopyTableName(const char* tableKey) {
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, tableKey, kCFStringEncodingASCII));
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("Keys"));
}

// The one character the key types, or false when it types none or several.
bool SingleCharacterOfKey(UInt16 keyCode, UniChar* ch) {
    std::u16string chars = PXTranslateVirtualKey(keyCode);
    // The size counts UTF-16 units, so a character that needs a surrogate pair is refused as well.
    if (chars.size() != 1)
        return false;
    *ch = chars[0];
    return true;
}

// The name as the user typed it equals the list item, letter case aside.
bool NameEqualsItem(CFStringRef name, SInt16 item) {
    CFRef<CFStringRef> text(PXCopyIndString(kKeyNamesList, item));
    // A missing or empty list item matches nothing, not even an empty name.
    return text && CFStringGetLength(text) > 0 &&
           CFStringCompare(name, text, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

} // namespace

OSStatus GetModifierKeys(Boolean* option, Boolean* command, Boolean* control, Boolean* shift) {
    UInt32 mods = GetCurrentKeyModifiers();
    *option = (mods & optionKey) != 0;
    *command = (mods & cmdKey) != 0;
    *control = (mods & controlKey) != 0;
    *shift = (mods & shiftKey) != 0;
    return noErr;
}

Boolean FindKeyCodeForCharacter(unsigned char c, UInt8* keyCode) {
    if (!PXKeyboardLayoutAvailable())
        return false;
    // Keys are tried upwards from 0, so when two keys type the same character the lower code wins.
    for (UInt16 key = 0; key < 128; ++key) {
        std::u16string chars = PXTranslateVirtualKey(key);
        if (chars.empty())
            continue;
        CFRef<CFStringRef> text(CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(chars.data()), CFIndex(chars.size())));
        Str255 p;
        // The character sought is a MacRoman byte, so the key's text is converted before
        // comparing; a key whose text has no MacRoman form is passed over.
        if (!text || !CFStringGetPascalString(text, p, sizeof p, kCFStringEncodingMacRoman))
            continue;
        if (p[0] == 1 && SInt8(p[1]) == SInt8(c)) {
            *keyCode = UInt8(key);
            return true;
        }
    }
    return false;
}

Boolean GetKeyCodeFromName(ConstStr255Param name, UInt8* keyCode) {
    if (!name)
        return false;
    CFRef<CFStringRef> text(
        CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman));
    if (!text)
        return false;
    for (const ListedKey& k : kListedKeys)
        if (NameEqualsItem(text, k.item)) {
            *keyCode = k.keyCode;
            return true;
        }
    // When the layout has no key for a listed character, the search goes on instead of failing at
    // once.
    for (const ListedCharacter& k : kListedCharacters)
        if (NameEqualsItem(text, k.item) && FindKeyCodeForCharacter(k.ch, keyCode))
            return true;
    // Byte 0 is the Pascal length. An empty name matches nothing above and ends as false.
    if (name[0] == 1)
        return FindKeyCodeForCharacter(name[1], keyCode);
    return false;
}

UniChar UppercaseCharacter(UniChar ch) {
    CFRef<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
    if (!s)
        return ch;
    CFStringAppendCharacters(s, &ch, 1);
    CFStringUppercase(s, nullptr);
    // A character whose capital is several characters (German sharp s) stays as it is.
    return CFStringGetLength(s) == 1 ? CFStringGetCharacterAtIndex(s, 0) : ch;
}

CFStringRef CopyCharacterKeyName(UniChar ch) {
    // The named characters all lie below 128, so others skip the table. Character 9 gives the Tab
    // name, while "a" falls through and becomes "A".
    if (ch < 128)
        for (const NamedCharacter& n : kNamedCharacters)
            if (n.ch == ch)
                return CopyTableName(n.tableKey);
    UniChar upper = UppercaseCharacter(ch);
    return CFStringCreateWithCharacters(nullptr, &upper, 1);
}

SInt16 GetListedKeyNameItem(UInt16 keyCode) {
    // Fixed codes come first, so code 53 gives item 181 without consulting the layout; a key
    // typing character 9 gets item 173 from the second table.
    for (const ListedKey& k : kListedKeys)
        if (k.keyCode == keyCode)
            return k.item;
    UniChar ch;
    if (SingleCharacterOfKey(keyCode, &ch))
        for (const ListedCharacter& k : kListedCharacters)
            if (k.ch == ch)
                return k.item;
    return 0;
}

// The caller releases the result.
CFStringRef CopyKeyCodeName(UInt16 keyCode) {
    for (const NamedKey& k : kNamedKeys)
        if (k.keyCode == keyCode)
            return CopyTableName(k.tableKey);
    UniChar ch;
    if (!SingleCharacterOfKey(keyCode, &ch))
        return nullptr;
    return CopyCharacterKeyName(ch);
}
