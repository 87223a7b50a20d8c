// Hot keys described with the "Keys" table's modifier glyphs: the modifiers
// held in the order control, option, shift, command, then the key; none
// gives its own word; a glyph the table lacks is left out.
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "settings/PXHotKeyTexts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr SInt8 kKeyA = 0; // the virtual key code of A

class HotKeyDescriptions : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("hotkeys-" + std::to_string(getpid()));
        fs::path res = root_ / "Contents" / "Resources";
        fs::create_directories(res / "Strings");
        std::ofstream(res / "Strings" / "128.plist")
            << Plist("<key>204</key><string>none</string>");
        std::ofstream(res / "Keys.strings")
            << Plist("<key>kControlKeyGlyph</key><string>^</string>"
                     "<key>kOptionKeyGlyph</key><string>~</string>"
                     "<key>kCommandKeyGlyph</key><string>#</string>");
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
    static std::string Plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
               "</dict></plist>\n";
    }
    static std::string Describe(HotKeyChord chord) {
        return PXStringUTF8(CFRef<CFStringRef>(CopyHotKeyDescription(chord, true)));
    }

    fs::path root_;
};

TEST_F(HotKeyDescriptions, GlyphsInTheirOrderThenTheKey) {
    HotKeyChord chord{};
    chord.keyCode = kKeyA;
    EXPECT_EQ(Describe(chord), "A");
    chord.command = chord.option = chord.control = true;
    EXPECT_EQ(Describe(chord), "^~#A");
    chord.shift = true; // the table has no shift glyph: left out
    EXPECT_EQ(Describe(chord), "^~#A");
    chord.none = true;
    EXPECT_EQ(Describe(chord), "none");
}

} // namespace
