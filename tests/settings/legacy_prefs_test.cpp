// The import of the old resource-file preferences: fixtures of every format
// version built byte by byte, the fork check against damaged files, the
// backup in place of a damaged file, and the search that only reads.
#include "legacy_fork_builder.h"
#include "plist_values.h"
#include "prefs_fixture.h"

#include "model/PXDocks.h"
#include "platform/files/Files.h"
#include "settings/PXLegacyPreferences.h"
#include "settings/PXLegacyResources.h"

#include <fstream>
#include <iterator>

using namespace legacytest;
using namespace plisttest;

namespace {

bool True(CFTypeRef value) {
    return value == kCFBooleanTrue;
}

// A file of the given format version: a settings record, one dock of two
// columns, one row and one layer (an item "Editor" and an empty slot) in the
// layout that version wrote, and the item's name resource.
std::vector<Resource> OldFile(uint32_t version) {
    bool newest = version >= 0x05018000;
    Bytes prefs(newest ? 640 : 300, 0);
    Put32(prefs, 0, Type("Dock"));
    Put32(prefs, 4, version);
    Put8(prefs, 0x22, 2);  // the process dock's old display style: small names
    Put8(prefs, 0x45, 10); // with a text size byte below what the style subtracts
    Put8(prefs, 0x0D, 0);  // "ConfirmQuittingApplications" is stored inverted

    size_t header, record;
    if (version < 0x01508000)
        header = 0x40, record = 32;
    else if (version < 0x04038000)
        header = 0x80, record = 32;
    else if (version < 0x04408000)
        header = 0x80, record = 72;
    else if (version < 0x04608000)
        header = 0xC0, record = 72;
    else
        header = 0x100, record = 136;
    Bytes dock(header + 2 * record, 0);
    Put16(dock, 0x0E, 1);
    Put16(dock, 0x10, 2);
    Put16(dock, 0x12, 2);
    Put16(dock, 0x14, 1);
    if (version < 0x04008000) {
        Put8(dock, 0x32, 3); // old display style 3: text size from byte 0x4B
        Put8(dock, 0x4B, 72);
    } else {
        Put8(dock, 0x70, 32);
        Put8(dock, 0x71, 1);
        Put8(dock, 0x73, 68);
    }
    Put32(dock, header + 0x00, Type("APPL"));
    Put32(dock, header + 0x04, Type("ABCD"));
    Put16(dock, header + 0x10, 200);
    if (version >= 0x04008000) {
        Put32(dock, header + record + 0x00, 0xADADADAD);
        Put32(dock, header + record + 0x04, 0xADADADAD);
    }
    std::vector<Resource> file = {
        {"Prfs", 128, prefs, ""}, {"Dock", 300, dock, "Tools"}, {"ItmN", 200, Text("Editor"), ""}};
    if (version >= 0x01508000) {
        Bytes layer(version >= 0x04608000 ? 104 : 64, 0);
        if (version < 0x04608000) {
            Put8(layer, 0, 4);
            for (size_t i = 0; i < 4; ++i)
                Put8(layer, 1 + i, uint8_t("Main"[i]));
        } else {
            file.push_back({"LyrN", 1024, Text("Main"), ""});
        }
        Put16(layer, 0x2C, 1024);
        file.push_back({"Layr", 300, layer, ""});
    }
    return file;
}

} // namespace

class LegacyPrefs : public PrefsFolders {
protected:
    void SetUp() override {
        PrefsFolders::SetUp();
        folder_ = root_ + "/old";
        mkdir(folder_.c_str(), 0700);
    }

    // Writes the fork as "name" in the folder: in "._name" beside an empty
    // file, or as the file itself.
    std::string Write(const std::string& name, const Bytes& fork, bool appleDouble,
                      const std::string& folder = {}) {
        std::string dir = folder.empty() ? folder_ : folder;
        std::string path = dir + "/" + name;
        if (appleDouble) {
            WriteAll(path, {});
            WriteAll(dir + "/._" + name, BuildAppleDouble(fork, Type("pref"), Type("Dock")));
        } else {
            WriteAll(path, fork);
        }
        return path;
    }
    OSStatus Import(const std::string& path) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ImportLegacyPreferences(&ref, prefs_.adopt(), docks_.adopt());
    }

    std::string folder_;
    CFRef<CFDictionaryRef> prefs_;
    CFRef<CFArrayRef> docks_;
};

TEST_F(LegacyPrefs, EveryFormatVersionImportsItsDockAndSettings) {
    const uint32_t kVersions[] = {0x01000000, 0x01508000, 0x02008000, 0x02508000,
                                  0x04008000, 0x04038000, 0x04408000, 0x04608000,
                                  0x05008000, 0x05017FFF, 0x05018000};
    for (uint32_t version : kVersions) {
        for (bool appleDouble : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << version << (appleDouble ? " AD" : " raw"));
            std::string path =
                Write("Pelorix Preferences", BuildFork(OldFile(version)), appleDouble);
            std::string forkPath = appleDouble ? folder_ + "/._Pelorix Preferences" : path;
            Bytes before = ReadAll(forkPath);
            ASSERT_EQ(Import(path), noErr);
            EXPECT_EQ(ReadAll(forkPath), before); // the user's file is only read

            EXPECT_EQ(Count(Get(prefs_, "Colours")), 16);
            EXPECT_EQ(Count(Get(prefs_, "Textures")), 16);
            EXPECT_EQ(Count(Get(prefs_, "Sounds")), 32);
            EXPECT_TRUE(True(Get(prefs_, "ConfirmQuittingApplications")));
            EXPECT_NE(Get(prefs_, "WindowDock"), nullptr);
            // 10 - 20 stops at 0 instead of wrapping to 246 (before 1.5 the
            // byte is first set to 128 by the 1.5 step).
            if (version >= 0x01508000 && version < 0x04008000) {
                EXPECT_EQ(Number(Get(Get(prefs_, "ProcessDock"), "TextSize")), 0);
            }

            ASSERT_EQ(Count(docks_), 1);
            CFTypeRef dock = At(docks_, 0);
            EXPECT_EQ(Str(Get(dock, "Name")), "Tools");
            EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), 2);
            EXPECT_EQ(Number(Get(dock, "VerticalSlots")), 1);
            EXPECT_EQ(Number(Get(dock, "TextSize")), 68);
            EXPECT_EQ(Count(Get(dock, "VisibilityList")) >= 0, true);
            ASSERT_EQ(Count(Get(dock, "Layers")), 1);
            CFTypeRef layer = At(Get(dock, "Layers"), 0);
            EXPECT_EQ(Str(Get(layer, "Name")), version < 0x01508000 ? "Layer" : "Main");
            CFTypeRef row = At(Get(layer, "Slots"), 0);
            ASSERT_EQ(Count(row), 2);
            EXPECT_EQ(Str(Get(At(row, 0), "Name")), "Editor");
            EXPECT_EQ(Str(Get(At(row, 0), "CreatorType")), "ABCD");
            EXPECT_EQ(Get(At(row, 1), "Name"), nullptr);

            // The dock dictionary makes a dock of that grid.
            DockHandle made = nullptr;
            ASSERT_EQ(MakeDockRecordForPropertyList(CFDictionaryRef(dock), &made), noErr);
            EXPECT_EQ((*made)->columns, 2);
            EXPECT_EQ((*made)->rows, 1);
            DisposeDock(made);

            prefs_.reset();
            docks_.reset();
            unlink(path.c_str());
            unlink((folder_ + "/._Pelorix Preferences").c_str());
        }
    }
    EXPECT_EQ(alerts_, 0);
}

TEST_F(LegacyPrefs, SlotsAreFoundByColumnRowAndLayer) {
    // 3 columns, 2 rows, 2 layers: column 1, row 1 of layer 2 is record 10.
    Bytes prefs(640, 0);
    Put32(prefs, 0, Type("Dock"));
    Put32(prefs, 4, 0x05018000);
    Bytes dock(0x100 + 12 * 136, 0);
    Put16(dock, 0x0E, 2);
    Put16(dock, 0x10, 12);
    Put16(dock, 0x12, 3);
    Put16(dock, 0x14, 2);
    for (int i = 0; i < 12; ++i)
        Put32(dock, 0x100 + 136 * i + 4, 0xADADADAD);
    size_t at = 0x100 + 136 * 10;
    Put32(dock, at + 4, Type("ABCD"));
    Put16(dock, at + 0x10, 77);
    Put8(dock, at + 0x7B, 1);              // a URL item without 'ItmU': its URL is in 'alis'
    Put8(dock, 0x100 + 136 * 2 + 0x80, 1); // an empty slot with its own colour
    Put8(dock, 0x100 + 136 * 2 + 0x81, 3);
    Bytes layers(2 * 104, 0);
    Put16(layers, 104 + 0x2C, 1030); // layer 2 has an id but no name
    Bytes alias = Text("\x14https://example.org/");
    Bytes fork = BuildFork({{"Prfs", 128, prefs, ""},
                            {"Dock", 5, dock, ""},
                            {"Layr", 5, layers, ""},
                            {"ItmN", 77, Text("Site"), ""},
                            {"alis", 77, alias, ""}});
    ASSERT_EQ(ImportLegacyPreferencesFork(fork, prefs_.adopt(), docks_.adopt()), noErr);
    CFTypeRef dockDict = At(docks_, 0);
    EXPECT_EQ(Str(Get(dockDict, "Name")), "Dock");
    CFTypeRef layer1 = At(Get(dockDict, "Layers"), 0);
    CFTypeRef layer2 = At(Get(dockDict, "Layers"), 1);
    EXPECT_EQ(Get(layer1, "Name"), nullptr); // no id, no name
    EXPECT_EQ(Str(Get(layer2, "Name")), "Layer");
    ASSERT_EQ(Count(Get(layer2, "Slots")), 2);
    CFTypeRef item = At(At(Get(layer2, "Slots"), 1), 1);
    EXPECT_EQ(Str(Get(item, "Name")), "Site");
    EXPECT_EQ(Str(Get(item, "URL")), "https://example.org/");
    CFTypeRef empty = At(At(Get(layer1, "Slots"), 0), 2);
    EXPECT_NE(Get(empty, "Colour"), nullptr);
    EXPECT_EQ(Get(empty, "Name"), nullptr);
}

TEST_F(LegacyPrefs, ALayerCountBeyondTheStoredLayersMakesOnlyTheStoredOnes) {
    // A damaged count of 32767 layers over one stored layer record, in a file
    // old enough to be upgraded through every layer step and in the newest.
    for (uint32_t version : {0x04508000u, 0x05018000u}) {
        SCOPED_TRACE(version);
        std::vector<Resource> file = OldFile(version);
        for (Resource& r : file)
            if (r.type == std::string("Dock"))
                Put16(r.data, 0x0E, 32767);
        Bytes fork = BuildFork(file);
        ASSERT_EQ(ImportLegacyPreferencesFork(fork, prefs_.adopt(), docks_.adopt()), noErr);
        CFTypeRef layers = Get(At(docks_, 0), "Layers");
        ASSERT_EQ(Count(layers), 1);
        EXPECT_EQ(Str(Get(At(layers, 0), "Name")), "Main");
        CFTypeRef rows = Get(At(layers, 0), "Slots");
        ASSERT_EQ(Count(rows), 1);
        EXPECT_EQ(Str(Get(At(At(rows, 0), 0), "Name")), "Editor");
        prefs_.reset();
        docks_.reset();
    }
}

TEST_F(LegacyPrefs, DamagedLayoutsAreRefused) {
    Bytes good = BuildFork(OldFile(0x05018000));
    ASSERT_TRUE(IsResourceForkLayoutSound(good.data(), good.size()));
    uint32_t mapAt = (uint32_t(good[4]) << 24) | (good[5] << 16) | (good[6] << 8) | good[7];
    struct Case {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
    };
    const Case kCases[] = {
        {"data offset past the fork", 0, 32, 0x01000000},
        {"map offset out of range", 4, 32, 0xFFFFFFF0},
        {"data length past the map", 8, 32, 0x00FFFFFF},
        {"map too short", 12, 32, 20},
        {"data overlapping the map", 8, 32, mapAt - 256 + 8},
        {"type list not at 28", mapAt + 24, 16, 30},
        {"odd name list", mapAt + 26, 16, 0x41},
        {"name list past the map", mapAt + 26, 16, 0xFFF0},
        {"huge type count", mapAt + 28, 16, 0xFFFE},
        {"huge resource count", mapAt + 28 + 2 + 4, 16, 0xFFFE},
        {"reference list odd", mapAt + 28 + 2 + 6, 16, 0x0B},
        {"reference list inside the type list", mapAt + 28 + 2 + 6, 16, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        if (c.width == 32)
            Put32(bad, c.at, c.value);
        else
            Put16(bad, c.at, int(c.value));
        EXPECT_FALSE(IsResourceForkLayoutSound(bad.data(), bad.size()));
        EXPECT_EQ(ImportLegacyPreferencesFork(bad, prefs_.adopt(), docks_.adopt()), paramErr);
        EXPECT_EQ(prefs_.get(), nullptr);
    }
}

// Every truncation, and a flipped byte at every offset of the header and the
// map, is refused or converted without reading out of bounds.
TEST_F(LegacyPrefs, EveryTruncationAndFlipIsSurvived) {
    for (uint32_t version : {0x04008000u, 0x05018000u}) {
        Bytes good = BuildFork(OldFile(version));
        size_t mapAt = (size_t(good[4]) << 24) | (good[5] << 16) | (good[6] << 8) | good[7];
        auto tryFork = [&](const Bytes& bytes) {
            CFRef<CFDictionaryRef> prefs;
            CFRef<CFArrayRef> docks;
            OSStatus err = ImportLegacyPreferencesFork(bytes, prefs.adopt(), docks.adopt());
            EXPECT_TRUE(err == noErr || err == paramErr);
        };
        for (size_t n = 0; n < good.size(); ++n)
            tryFork(Bytes(good.begin(), good.begin() + ptrdiff_t(n)));
        std::vector<size_t> offsets;
        for (size_t at = 0; at < 16; ++at)
            offsets.push_back(at);
        for (size_t at = mapAt; at < good.size(); ++at)
            offsets.push_back(at);
        for (size_t at : offsets)
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes bad = good;
                bad[at] ^= flip;
                tryFork(bad);
            }
    }
}

TEST_F(LegacyPrefs, DamagedFileFallsBackToItsBackupAndStaysAsItWas) {
    Bytes damaged = BuildFork(OldFile(0x05018000));
    damaged.resize(damaged.size() - 10); // the map runs past the end of the fork
    std::string main = Write("Pelorix Preferences", damaged, true);
    Write("Pelorix Preferences Backup", BuildFork(OldFile(0x04608000)), false);
    Bytes before = ReadAll(folder_ + "/._Pelorix Preferences");
    ASSERT_EQ(Import(main), noErr);
    ASSERT_NE(prefs_.get(), nullptr);
    EXPECT_EQ(Count(docks_), 1);
    EXPECT_EQ(ReadAll(folder_ + "/._Pelorix Preferences"), before); // never exchanged
    EXPECT_EQ(alerts_, 0);

    // Without a usable backup nothing is imported and the user is told.
    prefs_.reset();
    docks_.reset();
    unlink((folder_ + "/Pelorix Preferences Backup").c_str());
    ASSERT_EQ(Import(main), noErr);
    EXPECT_EQ(prefs_.get(), nullptr);
    EXPECT_EQ(docks_.get(), nullptr);
    EXPECT_EQ(alerts_, 1);
}

TEST_F(LegacyPrefs, FileWithoutOldPreferencesImportsNothingQuietly) {
    std::string plain = Write("Pelorix Preferences", {}, false);
    ASSERT_EQ(Import(plain), noErr);
    EXPECT_EQ(prefs_.get(), nullptr);
    Write("Other", BuildFork({{"TEXT", 128, Text("hello"), ""}}), true);
    ASSERT_EQ(Import(folder_ + "/Other"), noErr);
    EXPECT_EQ(prefs_.get(), nullptr);
    EXPECT_EQ(alerts_, 0);
}

TEST_F(LegacyPrefs, SearchFindsABackupWithoutRenamingIt) {
    FSRef found;
    EXPECT_FALSE(FindLegacyPreferencesFile(&found));
    std::string backup =
        Write("Pelorix Preferences Backup", BuildFork(OldFile(0x04008000)), false, config_);
    ASSERT_TRUE(FindLegacyPreferencesFile(&found));
    UInt8 path[1024];
    ASSERT_EQ(FSRefMakePath(&found, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), backup);
    EXPECT_EQ(access((config_ + "/Pelorix Preferences").c_str(), F_OK), -1);

    // The main name wins over the backup; a link is followed to its file.
    std::string main = Write("real", BuildFork(OldFile(0x05018000)), false, folder_);
    ASSERT_EQ(symlink(main.c_str(), (config_ + "/Pelorix Preferences").c_str()), 0);
    ASSERT_TRUE(FindLegacyPreferencesFile(&found));
    ASSERT_EQ(FSRefMakePath(&found, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), main);
}

// Details of the settings record's upgrade, read back through the
// conversion: the hot corner becomes one hot-spot action, short hot-key
// tables grow to sixteen keys, and the window dock is created hidden.
TEST_F(LegacyPrefs, OldSettingsBecomeTodaysSettings) {
    struct Case {
        uint8_t corner;  // 0x39, with 0x38 set
        const char* key; // the hot-spot action that becomes 1, or none
    };
    const Case kCases[] = {{0, "TopLeftHotspotAction"},
                           {1, "TopRightHotspotAction"},
                           {2, "BottomRightHotspotAction"},
                           {3, "BottomLeftHotspotAction"},
                           {4, "LeftHotspotAction"},
                           {5, "TopHotspotAction"},
                           {6, "RightHotspotAction"},
                           {7, "BottomHotspotAction"},
                           {9, nullptr}};
    const char* kActions[] = {"TopLeftHotspotAction",     "TopHotspotAction",
                              "TopRightHotspotAction",    "RightHotspotAction",
                              "BottomRightHotspotAction", "BottomHotspotAction",
                              "BottomLeftHotspotAction",  "LeftHotspotAction"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(int(c.corner));
        std::vector<Resource> file = OldFile(0x04608000);
        Put8(file[0].data, 0x38, 1);
        Put8(file[0].data, 0x39, c.corner);
        file.push_back({"HotK", 128, Bytes(56, 0), ""}); // seven keys of an old release
        ASSERT_EQ(ImportLegacyPreferencesFork(BuildFork(file), prefs_.adopt(), docks_.adopt()),
                  noErr);
        for (const char* action : kActions) {
            bool chosen = c.key && std::string(action) == c.key;
            EXPECT_EQ(Str(Get(prefs_, action)), chosen ? "HotspotBringToFront" : "HotspotDoNothing")
                << action;
        }
        // A hot-key table that is not sixteen keys long gives no global keys.
        EXPECT_EQ(Get(prefs_, "SwitchBetweenTheTwoFrontmostAppsHotKey"), nullptr);
        EXPECT_FALSE(True(Get(prefs_, "WindowDockVisible")));
        EXPECT_EQ(Count(Get(prefs_, "DontHideList")), 0);
        prefs_.reset();
        docks_.reset();
    }
}

TEST_F(LegacyPrefs, ShortHotKeyTablesOfOldReleasesGrowToSixteenKeys) {
    std::vector<Resource> file = OldFile(0x02008000);
    Bytes keys(56, 0);
    Put8(keys, 2, 1); // hide: Command
    Put8(keys, 4, 4); // key code 4
    file.push_back({"HotK", 128, keys, ""});
    ASSERT_EQ(ImportLegacyPreferencesFork(BuildFork(file), prefs_.adopt(), docks_.adopt()), noErr);
    EXPECT_TRUE(True(Get(Get(prefs_, "HideHotKey"), "Command")));
    EXPECT_EQ(Number(Get(Get(prefs_, "HideHotKey"), "Key")), 4);
    // The keys added by the upgrade are none: stored empty.
    CFTypeRef added = Get(prefs_, "SwitchBetweenTheTwoFrontmostAppsHotKey");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(CFDictionaryRef(added)), 0);
}
