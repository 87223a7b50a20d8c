#include "foundation/PXKeyNames.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "settings/PXHotKeyTexts.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// A bundle of our own, so the tests do not depend on the program's wording.
class KeyNames : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("keynames-" + std::to_string(getpid()));
        fs::path res = root_ / "Contents" / "Resources";
        fs::create_directories(res / "Strings");
        WritePlist(res / "Strings" / "128.plist",
                   {{"166", "Cmd"},     {"167", "Opt"},   {"168", "Shift"},
                    {"169", "Ctl"},     {"170", "-"},     {"173", "Tab"},
                    {"174", "Return"},  {"175", "Enter"}, {"176", "Backspace"},
                    {"177", "Up"},      {"179", "Left"},  {"181", "Escape"},
                    {"186", "F5"},      {"190", "F9"},    {"197", "Clear"},
                    {"198", "Page Up"}, {"200", "Home"},  {"203", "Forward Delete"},
                    {"204", "none"},    {"205", "F16"},   {"212", "F20"},
                    {"253", "Space"}});
        WritePlist(res / "Keys.strings", {{"kReturnKeyName", "Return"},
                                          {"kForwardDeleteKeyName", "Delete"},
                                          {"kEscapeKeyName", "Esc"},
                                          {"kF1KeyName", "F1"},
                                          {"kClearKeyName", "Clear"},
                                          {"kControlKeyGlyph", "^"},
                                          {"kOptionKeyGlyph", "~"},
                                          {"kCommandKeyGlyph", "#"}});
        PXSetBundlePath(root_.c_str());
        PXFlushStringLists();
        PXFlushLocalizedStrings();
        ASSERT_TRUE(PXUseKeyboardLayoutForTesting("us"));
    }
    void TearDown() override {
        PXUseKeyboardLayoutForTesting("");
        PXSetBundlePath(nullptr);
        PXFlushStringLists();
        PXFlushLocalizedStrings();
        fs::remove_all(root_);
    }
    static void WritePlist(const fs::path& path,
                           std::initializer_list<std::pair<const char*, const char*>> items) {
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        for (auto& [k, v] : items)
            out << "<key>" << k << "</key><string>" << v << "</string>";
        out << "</dict></plist>\n";
    }
    static std::string Name(UInt16 keyCode) {
        CFRef<CFStringRef> name(CopyKeyCodeName(keyCode));
        if (!name)
            return "(null)";
        char buf[64] = {};
        CFStringGetCString(name, buf, sizeof buf, kCFStringEncodingUTF8);
        return buf;
    }
    fs::path root_;
};

Boolean KeyForName(const char* name, UInt8* key) {
    Str255 p;
    p[0] = (unsigned char)strlen(name);
    memcpy(p + 1, name, p[0]);
    return GetKeyCodeFromName(p, key);
}

} // namespace

TEST_F(KeyNames, KeyCodesAreNamedOnAUSLayout) {
    struct Case {
        UInt16 keyCode;
        const char* name;
    };
    const Case cases[] = {
        {0, "A"},            // a letter, upper-cased
        {18, "1"},           // a digit
        {83, "1"},           // the keypad types digits too
        {36, "Return"},      // named through the character it types
        {117, "Delete"},     // forward delete, through character 127
        {53, "Esc"},         // named by its key code although it types 27
        {71, "Clear"},       // keypad clear types 27 and is named through it
        {122, "F1"},         // function keys by key code
        {48, "kTabKeyName"}, // no entry in the table: the key string itself
        {63, "(null)"},      // the fn key types nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.keyCode), c.name) << "key code " << c.keyCode;
}

TEST_F(KeyNames, NamesGiveKeyCodes) {
    struct Case {
        const char* name;
        bool found;
        UInt8 keyCode;
    };
    const Case cases[] = {
        {"f9", true, 101}, // a listed name in another letter case
        {"ESCAPE", true, 53},   {"Clear", true, 71},
        {"tab", true, 48},                       // a listed name for the key typing a character
        {"Space", true, 49},    {"q", true, 12}, // one character: the key that types it
        {"Q", false, 0},                         // nothing types a capital Q without Shift
        {"Nonsense", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        UInt8 key = 0xEE;
        EXPECT_EQ(bool(KeyForName(c.name, &key)), c.found) << c.name;
        EXPECT_EQ(key, c.found ? c.keyCode : 0xEE) << c.name; // untouched when not found
    }
}

TEST_F(KeyNames, CharactersAreFoundOnTheCurrentLayout) {
    UInt8 key = 0;
    ASSERT_TRUE(FindKeyCodeForCharacter('v', &key));
    EXPECT_EQ(key, 9);
    ASSERT_TRUE(PXUseKeyboardLayoutForTesting("fr"));
    ASSERT_TRUE(KeyForName("q", &key));
    EXPECT_EQ(key, 0); // AZERTY types q where a US keyboard has A
    ASSERT_TRUE(FindKeyCodeForCharacter('a', &key));
    EXPECT_EQ(key, 12);
}

TEST_F(KeyNames, CharacterNames) {
    CFRef<CFStringRef> space(CopyCharacterKeyName(32));
    EXPECT_EQ(CFStringCompare(space, CFSTR("kSpaceKeyName"), 0), kCFCompareEqualTo);
    CFRef<CFStringRef> eAcute(CopyCharacterKeyName(0x00E9));
    EXPECT_EQ(CFStringGetCharacterAtIndex(eAcute, 0), 0x00C9);
    EXPECT_EQ(UppercaseCharacter(0x00DF), 0x00DF); // sharp s has no one-letter capital
}

TEST(Keyboard, VirtualKeysMapToPhysicalPositions) {
    ASSERT_TRUE(PXUseKeyboardLayoutForTesting("us"));
    struct Case {
        UInt16 virtualKey;
        UInt32 xKeyCode; // evdev key code + 8
    };
    const Case cases[] = {{0, 38}, {12, 24}, {36, 36}, {53, 9}, {122, 67}, {76, 104}, {126, 111}};
    for (const Case& c : cases) {
        EXPECT_EQ(PXXKeyCodeForVirtualKey(c.virtualKey), c.xKeyCode) << c.virtualKey;
        UInt16 back = 0xFFFF;
        ASSERT_TRUE(PXVirtualKeyForXKeyCode(c.xKeyCode, &back));
        EXPECT_EQ(back, c.virtualKey);
    }
    EXPECT_EQ(PXXKeyCodeForVirtualKey(52), 0U); // no key at that code
    PXUseKeyboardLayoutForTesting("");
}

TEST(Keyboard, TheDisplaysOwnLayoutIsRead) {
    ASSERT_TRUE(PXUseKeyboardLayoutForTesting(""));
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_TRUE(PXKeyboardLayoutAvailable());
    EXPECT_EQ(PXTranslateVirtualKey(36), std::u16string(1, u'\r'));
    EXPECT_NE(PXXKeyCodeForVirtualKey(0), 0U);
}

// Hot keys described with the table's modifier glyphs: control, option,
// shift, command in that order, then the key; none gives its own word; a
// glyph the table lacks (shift here) is left out.
TEST_F(KeyNames, HotKeyGlyphDescriptions) {
    auto describe = [](HotKeyChord chord) {
        return PXStringUTF8(CFRef<CFStringRef>(CopyHotKeyDescription(chord, true)));
    };
    HotKeyChord chord{};
    chord.keyCode = 0; // A
    EXPECT_EQ(describe(chord), "A");
    chord.command = chord.option = chord.control = true;
    EXPECT_EQ(describe(chord), "^~#A");
    chord.shift = true;
    EXPECT_EQ(describe(chord), "^~#A");
    chord.none = true;
    EXPECT_EQ(describe(chord), "none");
}

// Hot keys in words: the special keys by the string list's own names, keys
// that type a control character or Space by that character's name, other
// keys by what they type; the modifiers in the order control, option,
// shift, command, each followed by the separator.
TEST_F(KeyNames, HotKeysInWords) {
    auto words = [](SInt8 keyCode, bool control, bool option, bool shift, bool command) {
        HotKeyChord chord{};
        chord.keyCode = keyCode;
        chord.control = control;
        chord.option = option;
        chord.shift = shift;
        chord.command = command;
        Str255 text;
        GetHotKeyText(chord, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    struct Case {
        SInt8 keyCode;
        bool control, option, shift, command;
        const char* text;
    } cases[] = {
        {53, false, false, false, false, "Escape"},
        {96, false, false, false, true, "Cmd-F5"},
        {106, false, false, false, false, "F16"},
        {90, true, false, false, false, "Ctl-F20"},
        {71, false, false, false, false, "Clear"}, // keypad clear, by its code
        {117, false, false, false, false, "Forward Delete"},
        {115, false, false, false, false, "Home"},
        {116, false, false, false, false, "Page Up"},
        {36, false, false, false, false, "Return"}, // through the character typed
        {76, false, false, false, false, "Enter"},  // the keypad's enter
        {48, false, true, false, false, "Opt-Tab"},
        {51, false, false, false, false, "Backspace"},
        {49, false, false, true, false, "Shift-Space"},
        {123, false, false, false, false, "Left"},
        {126, false, false, false, false, "Up"},
        {0, true, true, true, true, "Ctl-Opt-Shift-Cmd-A"}, // a letter, upper-cased
        {87, false, false, false, false, "5"},              // the keypad's 5
        {63, false, false, false, false, ""},               // fn types nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(words(c.keyCode, c.control, c.option, c.shift, c.command), c.text)
            << "key code " << int(c.keyCode);
    HotKeyChord none{};
    none.none = true;
    none.keyCode = 53;
    Str255 text;
    GetHotKeyText(none, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "none");
}
