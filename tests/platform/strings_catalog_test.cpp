// The program's string lists as the build puts them into the bundle: every
// list file is a dictionary of item numbers and texts that the reader takes
// whole, texts that callers fill in carry their "^0"/"^1" where the caller
// substitutes and nowhere else, and the texts that name keys, folders and
// file extensions can do that job.
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Utf8(CFStringRef text) {
    if (!text)
        return "<null>";
    CFIndex length = CFStringGetLength(text);
    std::string out(size_t(length) * 4 + 1, '\0');
    if (!CFStringGetCString(text, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8))
        return "<unconvertible>";
    out.resize(strlen(out.c_str()));
    return out;
}

// An item number as the lists write it: decimal digits, no sign, no leading
// zero, 1 to 32767.
bool IsItemNumber(const std::string& key, int* number) {
    if (key.empty() || key.size() > 5 || key[0] == '0')
        return false;
    for (char c : key)
        if (c < '0' || c > '9')
            return false;
    *number = std::stoi(key);
    return *number <= 32767;
}

typedef std::map<int, std::string> List;

class StringsCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushStringLists();
    }
    void TearDown() override { PXFlushStringLists(); }

    static fs::path Folder() {
        return fs::path(PX_BUNDLE_DIR) / "Contents" / "Resources" / "Strings";
    }

    // The text of an item through the program's reader; "" when missing.
    static std::string Text(int list, int item) {
        CFRef<CFStringRef> text(PXCopyIndString(SInt16(list), SInt16(item)));
        return text ? Utf8(text) : "";
    }

    // Every list of the bundle, read straight from its file and checked item
    // by item against the program's reader.
    static std::map<int, List> ReadAll() {
        std::map<int, List> lists;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
            std::string name = entry.path().filename().string();
            int id = 0;
            EXPECT_EQ(".plist", entry.path().extension().string()) << name;
            EXPECT_TRUE(IsItemNumber(entry.path().stem().string(), &id))
                << name << ": a list file is named by its list id";
            if (id > 0)
                lists[id] = ReadList(entry.path(), id);
        }
        return lists;
    }

    static List ReadList(const fs::path& path, int id) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                           CFIndex(bytes.size())));
        CFRef<CFPropertyListRef> root(CFPropertyListCreateWithData(
            nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
        List list;
        if (!root || CFGetTypeID(root) != CFDictionaryGetTypeID()) {
            ADD_FAILURE() << path << " is not a dictionary";
            return list;
        }
        CFDictionaryRef dict = CFDictionaryRef(root.get());
        std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dict)));
        std::vector<const void*> values(keys.size());
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string key = Utf8(CFStringRef(keys[i]));
            int item = 0;
            if (!IsItemNumber(key, &item)) {
                ADD_FAILURE() << "list " << id << ": key \"" << key << "\" is no item number";
                continue;
            }
            if (CFGetTypeID(values[i]) != CFStringGetTypeID()) {
                ADD_FAILURE() << "list " << id << " item " << item << " is not a string";
                continue;
            }
            std::string text = Utf8(CFStringRef(values[i]));
            EXPECT_FALSE(text.empty()) << "list " << id << " item " << item;
            EXPECT_EQ(text, Text(id, item)) << "list " << id << " item " << item;
            list[item] = text;
        }
        return list;
    }
};

// The placeholders of a text, in the order they appear ("^0^1", "^0", "").
std::string Placeholders(const std::string& text, std::string* stray) {
    std::string found;
    for (size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 1)) {
        char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == '0' || next == '1')
            found += std::string("^") + next;
        else
            *stray += text.substr(at, 2);
    }
    return found;
}

TEST_F(StringsCatalog, EveryListIsReadWholeAndFitsTheShortForm) {
    std::map<int, List> lists = ReadAll();
    // The lists the program reads by id.
    for (int id :
         {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 150, 151})
        EXPECT_FALSE(lists[id].empty()) << "list " << id << " is missing";
    for (const auto& [id, list] : lists)
        for (const auto& [item, text] : list) {
            // Short-string readers take the text in Mac Roman, at most 255 bytes.
            CFRef<CFStringRef> cf(PXCopyIndString(SInt16(id), SInt16(item)));
            ASSERT_TRUE(cf);
            CFIndex length = CFStringGetLength(cf), used = 0;
            CFIndex converted = CFStringGetBytes(
                cf, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false, nullptr, 0, &used);
            EXPECT_EQ(length, converted) << "list " << id << " item " << item << ": " << text;
            EXPECT_LE(used, 255) << "list " << id << " item " << item;
        }
}

// Texts that a caller fills in, with the placeholders it substitutes; every
// other text carries none, since an unfilled "^0" would be shown as it is.
TEST_F(StringsCatalog, PlaceholdersStandWhereCallersSubstitute) {
    const std::map<std::pair<int, int>, std::string> kFilled = {
        // Names, counts and prompts of list 128.
        {{128, 26}, "^0"},
        {{128, 47}, "^0^1"},
        {{128, 51}, "^0"},
        {{128, 156}, "^0^1"},
        {{128, 157}, "^0^1"},
        {{128, 158}, "^0"},
        {{128, 240}, "^0"},
        {{128, 241}, "^0"},
        {{128, 242}, "^0"},
        {{128, 243}, "^0"},
        {{128, 244}, "^0"},
        {{128, 249}, "^0"},
        // Alerts: the name, count, error number or reason the caller passes.
        {{131, 5}, "^0"},
        {{131, 6}, "^0"},
        {{131, 7}, "^0^1"},
        {{131, 8}, "^0"},
        {{131, 10}, "^0"},
        {{131, 15}, "^0"},
        {{131, 17}, "^0"},
        {{131, 19}, "^0"},
        {{131, 23}, "^0"},
        {{131, 24}, "^0"},
        {{131, 27}, "^0"},
        {{131, 28}, "^0"},
        {{131, 29}, "^0^1"},
        {{131, 30}, "^0"},
        {{131, 31}, "^0"},
        {{131, 34}, "^0^1"},
        {{131, 35}, "^0"},
        {{131, 36}, "^0"},
        {{131, 37}, "^0^1"},
        {{131, 38}, "^0"},
        {{131, 40}, "^0^1"},
        {{131, 43}, "^0"},
        {{131, 45}, "^0"},
        {{131, 46}, "^0"},
        {{131, 47}, "^0"},
        {{131, 49}, "^0"},
        {{131, 50}, "^0"},
        {{131, 54}, "^0^1"},
        {{131, 60}, "^0"},
        {{131, 69}, "^0^1"},
        {{131, 70}, "^0"},
        {{131, 71}, "^0"},
        {{131, 74}, "^0"},
        {{131, 75}, "^0^1"},
        {{131, 76}, "^0"},
        {{131, 77}, "^0^1"},
        {{131, 78}, "^0^1"},
        {{131, 79}, "^0"},
        {{131, 80}, "^0"},
        {{131, 87}, "^0"},
        {{131, 97}, "^1^0"},
        {{131, 98}, "^1^0"},
        {{131, 104}, "^0"},
        {{131, 117}, "^0"},
        {{131, 127}, "^0"},
        {{131, 128}, "^0"},
        {{131, 134}, "^0"},
        {{131, 149}, "^0"},
        {{131, 153}, "^0"},
        {{131, 157}, "^0"},
        {{131, 158}, "^0"},
        {{131, 162}, "^0"},
        {{131, 165}, "^0"},
        {{131, 167}, "^0"},
        {{131, 170}, "^0"},
        {{131, 173}, "^0"},
        {{131, 175}, "^0"},
        {{131, 187}, "^0"},
        {{131, 194}, "^0"},
        {{131, 197}, "^0"},
        {{131, 199}, "^0"},
        {{131, 230}, "^0"},
        {{131, 235}, "^0"},
        {{131, 260}, "^0"},
        {{131, 261}, "^0^1"},
        {{131, 280}, "^0"},
        {{131, 283}, "^0"},
        // Menu items that name the application, and the unknown data type.
        {{136, 39}, "^0"},
        {{136, 40}, "^0"},
        {{136, 41}, "^0"},
        {{141, 1}, "^0"},
    };
    std::map<int, List> lists = ReadAll();
    for (const auto& [where, expected] : kFilled)
        EXPECT_TRUE(lists[where.first].count(where.second))
            << "list " << where.first << " item " << where.second << " is missing";
    for (const auto& [id, list] : lists)
        for (const auto& [item, text] : list) {
            std::string stray;
            auto filled = kFilled.find({id, item});
            EXPECT_EQ(filled == kFilled.end() ? "" : filled->second, Placeholders(text, &stray))
                << "list " << id << " item " << item << ": " << text;
            EXPECT_EQ("", stray) << "list " << id << " item " << item;
        }
}

TEST_F(StringsCatalog, NumberedTablesHaveEveryEntry) {
    const struct {
        int list, first, last;
    } kTables[] = {
        {128, 173, 205}, // key names, no key
        {128, 209, 212}, // F17 to F20
        {128, 166, 170}, // modifier words and their separator
        {129, 1, 10},    // file extensions
        {130, 1, 14},    // folder and file names
        {131, 156, 182}, // launch failures, classroom mode
        {132, 1, 28},    // redo texts
        {133, 1, 28},    // undo texts
        {134, 1, 16},    // colour sets
        {135, 1, 16},    // textures
        {137, 1, 37},    // slot styles
        {138, 1, 5},     // paint tools
        {139, 1, 8},     // options window pages
        {140, 1, 11},    // preferences pages
        {141, 1, 19},    // data types
        {142, 1, 12},    // months
        {143, 1, 8},     // accessibility roles
    };
    for (const auto& t : kTables)
        for (int item = t.first; item <= t.last; ++item)
            EXPECT_NE("", Text(t.list, item)) << "list " << t.list << " item " << item;
    // One description index gives both the undo and the redo text.
    std::map<int, List> lists = ReadAll();
    std::set<int> undo, redo;
    for (const auto& [item, text] : lists[133])
        undo.insert(item);
    for (const auto& [item, text] : lists[132])
        redo.insert(item);
    EXPECT_EQ(undo, redo);
}

// A typed key name is compared with the names in a fixed order and the first
// equal one wins, letter case aside: two equal names would make a key
// unreachable.
TEST_F(StringsCatalog, KeyNamesAndCommandKeysAreDistinct) {
    std::vector<int> items;
    for (int item = 173; item <= 205; ++item)
        items.push_back(item);
    for (int item : {209, 210, 211, 212, 253})
        items.push_back(item);
    std::map<std::string, int> seen;
    for (int item : items) {
        CFRef<CFStringRef> name(PXCopyIndString(128, SInt16(item)));
        ASSERT_TRUE(name) << "item " << item;
        CFRef<CFMutableStringRef> folded(CFStringCreateMutableCopy(nullptr, 0, name));
        CFStringLowercase(folded, nullptr);
        auto [at, fresh] = seen.emplace(Utf8(folded), item);
        EXPECT_TRUE(fresh) << "items " << at->second << " and " << item << " are both \""
                           << Utf8(name) << "\"";
    }
    std::set<std::string> modifiers;
    for (int item = 166; item <= 169; ++item)
        modifiers.insert(Text(128, item));
    EXPECT_EQ(4u, modifiers.size()) << "command, option, shift and control read alike";

    // Quit, Redo, the front application, Close, New and Hide take their keys
    // from these places of one string; no two may share a key.
    std::string keys = Text(128, 28);
    ASSERT_GE(keys.size(), 25u);
    std::set<char> used;
    for (size_t place : {1, 3, 6, 7, 9, 25}) {
        char key = keys[place - 1];
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(key))) << "place " << place;
        EXPECT_TRUE(used.insert(key).second) << "place " << place << " repeats " << key;
    }
}

// Folder names, extensions and name suffixes end up in paths: each must be
// one plain, visible name.
TEST_F(StringsCatalog, NamesThatBecomePathsAreSingleVisibleNames) {
    auto check = [](const std::string& name, const std::string& what) {
        EXPECT_FALSE(name.empty()) << what;
        EXPECT_EQ(std::string::npos, name.find('/')) << what << ": " << name;
        EXPECT_NE('.', name.empty() ? 'x' : name[0]) << what << ": " << name;
        EXPECT_LE(name.size(), 255u) << what;
    };
    std::map<int, List> lists = ReadAll();
    for (const auto& [item, name] : lists[130])
        check(name, "folder name " + std::to_string(item));
    check(Text(128, 155), "the program's folder");
    check(Text(128, 149), "the old preferences link");
    for (int item : {12, 270, 305})
        check(Text(128, item), "default file name " + std::to_string(item));
    for (int item : {31, 145}) {
        std::string suffix = Text(128, item);
        check("Name" + suffix, "suffix " + std::to_string(item));
        EXPECT_EQ(' ', suffix.empty() ? 'x' : suffix[0]) << "a suffix starts with a space";
    }
    for (const auto& [item, extension] : lists[129]) {
        check(extension, "extension " + std::to_string(item));
        EXPECT_EQ(std::string::npos, extension.find('.')) << "without the dot: " << extension;
    }
    EXPECT_EQ("px5d", Text(129, 1)) << "dock files must carry the extension the reader knows";
    EXPECT_EQ("xml", Text(129, 2));
}

} // namespace
