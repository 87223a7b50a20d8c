// A slot's file path as text, and as one shell word that gives back exactly
// the path when a POSIX shell reads it.
#include "items/PXSlotFilePaths.h"
#include "model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The caller owns the returned string. Text is read up to its first zero byte, and bytes that are
// not valid UTF-8 give null.
CFStringRef S(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// What `sh -c 'printf %s WORD'` prints.
std::string ShellPrints(const std::string& word) {
    // The word goes in without added quotes, so the shell's own splitting is tested. An unquoted
    // "a b" would reach printf as two arguments and print as "ab".
    std::string command = "printf %s " + word;
    FILE* pipe = popen(command.c_str(), "r");
    // This text equals none of the tested paths, so a shell that can't be started shows up as a
    // failed comparison.
    if (!pipe)
        return "<no shell>";
    std::string out;
    char buffer[256];
    size_t n;
    // Reads raw bytes until the end, so newlines at the end of a path are kept and compared too.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HasControlBytes(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for less
        // than 0x20, making every accented letter a control byte. In UTF-8 the controls U+0080 to
        // U+009F are C2 followed by 80 to 9F, so C2 85 counts and C3 A9 doesn't.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0))
            return true;
    }
    return false;
}

TEST(ShellWord, EveryPathComesBackWholeAsOneWord) {
    const std::string paths[] = {
        "/home/a b/c (1)/d's \"e\"",
        "/tmp/$(touch pwned)`id`;rm -rf ~ & | < > * ? [x] {y} ~ ^ # % = !",
        "/tmp/back\\slash",
        "/tmp/line\nbreak",
        "/tmp/tab\there",
        "/tmp/ends with newlines\n\n",
        "/tmp/\x1b[31mred\x07\x01\x7f",
        "/tmp/\x1b\n",
        "/tmp/next line \xc2\x85 and caf\xc3\xa9",
        "/tmp/plain_name-1.2,3:4+5@6",
    };
    for (const std::string& path : paths) {
        CFRef<CFStringRef> in(S(path));
        CFRef<CFStringRef> word(CreateShellWordForPath(in));
        ASSERT_TRUE(word) << path;
        std::string text = PXStringUTF8(word);
        EXPECT_EQ(path, ShellPrints(text)) << "word: " << text;
        // For a path ending in a newline, the last quoted piece is cut off from its opening quote.
        // In abc'(newline)' the quotes are at 3 and 5, the second search starts at 4 and finds 3,
        // and abc is left.
        std::string withoutEnd = text;
        if (path.back() == '\n')
            withoutEnd = text.substr(0, text.rfind('\'', text.rfind('\'') - 1));
        EXPECT_FALSE(HasControlBytes(withoutEnd))
            << "only a newline that ends the path stays raw, quoted: " << text;
    }
    EXPECT_EQ(nullptr, CreateShellWordForPath(nullptr));
}

class SlotFilePathTest : public ModelTest {};

TEST_F(SlotFilePathTest, PathOfTheSlotsURLPlainOrEscaped) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "file");
    Fill(dock, 0, 1, 1, "no url");
    Slot(dock, 0, 0, 1)->url = S("file:///tmp/My%20Folder/a%20(b)_c-d.txt");
    const SlotPosition filePosition = MakeSlotPosition(0, 0);

    CFStringRef path = nullptr;
    ASSERT_EQ(noErr, CopySlotFilePath(dock, filePosition, 1, &path, false));
    CFRef<CFStringRef> plain(path);
    EXPECT_EQ("/tmp/My Folder/a (b)_c-d.txt", PXStringUTF8(plain));

    path = nullptr;
    ASSERT_EQ(noErr, CopySlotFilePath(dock, filePosition, 1, &path, true));
    CFRef<CFStringRef> escaped(path);
    EXPECT_EQ("/tmp/My\\ Folder/a\\ \\(b\\)_c-d.txt", PXStringUTF8(escaped));

    // Colon-style paths do not exist here: nothing is written.
    gPrefs.UseSlashesInsteadOfColons = false;
    // A known pointer put in the output beforehand, so that comparing pointers shows whether the
    // call wrote to it. The call returns noErr even when it writes nothing.
    CFStringRef untouched = CFSTR("before");
    path = untouched;
    EXPECT_EQ(noErr, CopySlotFilePath(dock, filePosition, 1, &path, true));
    EXPECT_EQ(untouched, path);
    // Switched back before the next check, which would otherwise pass because of this setting and
    // not because the URL is absent.
    gPrefs.UseSlashesInsteadOfColons = true;

    EXPECT_EQ(noErr, CopySlotFilePath(dock, MakeSlotPosition(0, 1), 1, &path, true));
    EXPECT_EQ(untouched, path) << "a slot without a URL leaves the output as it was";
    // One past the end each time: the dock has columns 0 and 1 and a single layer.
    EXPECT_EQ(paramErr, CopySlotFilePath(dock, MakeSlotPosition(0, 2), 1, &path, true));
    EXPECT_EQ(paramErr, CopySlotFilePath(dock, filePosition, 2, &path, true));
}

} // namespace
