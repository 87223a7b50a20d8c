// The preferences record: the raw accessors' widths and enumerations, the
// defaults, a save read back whole (also by Python), a damaged stored domain,
// and the migrations of older versions and systems.
#include "prefs_fixture.h"

#include "app/DockApp.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "platform/memory/Memory.h"
#include "settings/PXColourSets.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsLoad.h"
#include "settings/PXPrefsSave.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace {

// The parameter is a reference to an array of exactly five characters, four plus the terminating
// null, so a code of another length does not compile.
OSType C(const char (&s)[5]) {
    return FourCC(s);
}

// Each test starts from default preferences on system 0x1068, which is 10.6.8, and may then change
// the globals freely. TearDown undoes what outlives a test.
class Prefs : public PrefsFolders {
protected:
    void SetUp() override {
        PrefsFolders::SetUp();
        // The system version has to be set before the defaults are made, because the default theme
        // is chosen from it (see DefaultsMatchAFreshStart).
        gSystemVersion = 0x1068;
        ASSERT_EQ(SetDefaultPreferences(), noErr);
    }
    void TearDown() override {
        // Several tests leave another system version behind, so it is put back before the record
        // is released and the folders are taken down.
        gSystemVersion = 0x1068;
        ReleasePreferences();
        PrefsFolders::TearDown();
    }
};

// Every stored value of the record, read through the accessors, as text.
std::map<OSType, std::string> Snapshot() {
    // Turning every value into text lets one map hold all types, so two states of the record can
    // be compared with a plain string or map comparison. The result is keyed by property code.
    std::map<OSType, std::string> values;
    for (size_t i = 0; i < kPXApplicationSchemaCount; ++i) {
        OSType code = kPXApplicationSchema[i].code;
        char text[256] = "";
        switch (kPXApplicationSchema[i].type) {
        case kPXTypeBoolean:
            // A Boolean is read through both accessors. A field the schema calls Boolean can still
            // be refused by the Boolean store, as pDPD is, so the number is recorded beside it.
            snprintf(text, sizeof text, "b%d l%d", GetBoolPrefField(code),
                     int(GetLongPrefField(code)));
            break;
        case kPXTypeSInt32:
            snprintf(text, sizeof text, "%d", int(GetLongPrefField(code)));
            break;
        case kPXTypeDouble:
            // Seventeen significant digits are enough to tell any two doubles apart, so a value
            // that changed in its last bit on the way through the file would show.
            snprintf(text, sizeof text, "%.17g", GetDoublePrefField(code));
            break;
        case kPXTypeEnum:
            snprintf(text, sizeof text, "%08x", unsigned(GetEnumPrefField(code)));
            break;
        case kPXTypeOSType:
            snprintf(text, sizeof text, "%08x", unsigned(GetTypePrefField(code)));
            break;
        case kPXTypePoint: {
            Point p;
            GetPointPrefField(code, &p);
            snprintf(text, sizeof text, "%d,%d", p.v, p.h);
            break;
        }
        case kPXTypeHotKey: {
            PrefsHotKey k;
            GetHotKeyPrefField(code, &k);
            snprintf(text, sizeof text, "%d%d%d%d %d %d", k.option, k.control, k.command, k.shift,
                     k.keyCode, k.none);
            break;
        }
        case kPXTypeText:
        case kPXTypeCFValue: {
            // Both copy accessors hand over a reference, which CFRef releases at the end of the
            // case. A null value has no description and leaves the text empty.
            CFRef<CFTypeRef> value(kPXApplicationSchema[i].type == kPXTypeText
                                       ? CFTypeRef(CopyTextPrefField(code))
                                       : CFTypeRef(CopyArrayPrefField(code)));
            CFRef<CFStringRef> description(value ? CFCopyDescription(value) : nullptr);
            if (description)
                CFStringGetCString(description, text, sizeof text, kCFStringEncodingUTF8);
            break;
        }
        default:
            // This continues the loop, not the switch: a type without a case gets no entry in the
            // map, and so is not compared.
            continue;
        }
        values[code] = text;
    }
    return values;
}

// Every stored field moved away from its default, by type.
void ChangeEveryField() {
    // Driven by the schema table like Snapshot, so both walk the same codes. A type without a case
    // here keeps its value unless it is stored by name after the loop.
    for (size_t i = 0; i < kPXApplicationSchemaCount; ++i) {
        OSType code = kPXApplicationSchema[i].code;
        switch (kPXApplicationSchema[i].type) {
        case kPXTypeBoolean:
            // A Boolean field that refuses the Boolean store is flipped through the long accessor
            // instead, between 0 and 1.
            if (StoreBoolPrefField(code, !GetBoolPrefField(code)) != noErr)
                StoreLongPrefField(code, GetLongPrefField(code) ? 0 : 1);
            break;
        case kPXTypeSInt32:
            // The mask keeps the result within 0 to 127, which fits a signed byte and anything
            // wider, so no store is cut short. It also never equals the old value: 60 becomes 63,
            // 126 becomes 1 and 256 becomes 3.
            StoreLongPrefField(code, (GetLongPrefField(code) + 3) & 0x7F);
            break;
        case kPXTypeDouble:
            StoreDoublePrefField(code, GetDoublePrefField(code) + 0.25);
            break;
        case kPXTypeEnum:
            // A code outside a field's row stores the row's default value, which need not be the
            // preference's own default: pASV starts at the hourly value 2 and takes 0 here. A
            // field at BotR goes to TopL instead.
            StoreEnumPrefField(code, GetEnumPrefField(code) == C("BotR") ? C("TopL") : 0);
            break;
        case kPXTypePoint:
            // The numbers depend on the index, so each point is different: index 0 gives v -7 and
            // h 11, index 10 gives -17 and 21. The coordinates also differ in sign, so a mix-up of
            // two fields or of v and h would show.
            StorePointPrefField(code, Point{SInt16(-7 - int(i)), SInt16(11 + int(i))});
            break;
        case kPXTypeHotKey:
            // The remainder keeps the number within 0 to 99, which an SInt8 can hold, while
            // neighbouring fields still get different keys.
            StoreHotKeyPrefField(code, PrefsHotKey{1, 0, 1, 0, SInt8(i % 100), 0, {0, 0}});
            break;
        default:
            break;
        }
    }
    // Enumerated fields whose default is 0 took 0 above: give them value 1.
    StoreEnumPrefField(C("pVDS"), C("SNam"));
    StoreEnumPrefField(C("pASV"), C("1Day"));
    StoreEnumPrefField(C("pHTL"), C("HSHD"));
    StoreTypePrefField(C("pGIS"), C("Dock"));
    StoreTextPrefField(C("pFNT"), CFSTR("Monospace"));
    StoreTextPrefField(C("pTID"), CFSTR("example.orrinworks.pelorix.theme.other"));
    StoreTextPrefField(C("pSST"), CFSTR("Pop"));
    StoreTextPrefField(C("pCTN"), CFSTR("Bin"));
    const void* items[] = {CFSTR("file:///usr/bin/one")};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    StoreArrayPrefField(C("pRCI"), list);
    StoreArrayPrefField(C("pDHL"), list);
}

// The caller owns the dictionary. The standard callbacks retain what is put in, so a test may
// release its own reference to a value while the dictionary still holds it.
CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

} // namespace

TEST_F(Prefs, FieldAccessKeepsEachFieldsWidth) {
    // A store keeps only the low bits that fit the field, and reports no error. 300 is 0x12C and
    // leaves 0x2C, or 44, in a byte; 70000 less 65536 leaves 4464 in 16 bits. Reading back follows
    // the field's sign: -1 stays -1 in pSIZ but becomes 255 in the unsigned byte of pNRI.
    struct Case {
        OSType code;
        SInt32 stored, readBack;
    } cases[] = {
        {C("pCMD"), 300, 44},
        {C("pSIZ"), 70000, 4464},
        {C("pSIZ"), -1, -1},
        {C("pNRI"), -1, 255},
        {C("pUSE"), 2147483647, 2147483647},
        {C("pLCV"), -5, -5},
        {C("pPAN"), 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreLongPrefField(c.code, c.stored), noErr);
        EXPECT_EQ(GetLongPrefField(c.code), c.readBack) << c.stored;
    }
    // The last case went to a global of its own, outside the gPrefs record, though through the
    // same accessor.
    EXPECT_EQ(gPrefsPane, 3);
    EXPECT_EQ(StoreBoolPrefField(C("pDPD"), 1), paramErr); // a first-display flag
    // The long accessor takes the field that the Boolean one has just refused; ChangeEveryField
    // depends on this.
    EXPECT_EQ(StoreLongPrefField(C("pDPD"), 0), noErr);
    EXPECT_EQ(gPrefs.HaveEverDisplayedProcessDock, 0);
    // Nonzero values are planted directly in the record first, so that the zeros read below cannot
    // simply be its starting state.
    gPrefs.DockIconHidden = 1;
    gPrefs.HotCorner = 3;
    EXPECT_EQ(GetBoolPrefField(C("pHDI")), 0);
    EXPECT_EQ(GetBoolPrefField(C("pHCN")), 0);
    EXPECT_EQ(StoreLongPrefField(C("pHSL"), 1), paramErr);
    // The structure starts uninitialised, so the checks below need the accessor to fill it in even
    // when there is no key to give.
    PrefsHotKey none;
    GetHotKeyPrefField(C("pHSL"), &none);
    EXPECT_EQ(none.none, 1);
    EXPECT_EQ(none.keyCode, 0);
}

TEST_F(Prefs, EnumeratedFieldsTranslateBothWays) {
    struct Case {
        OSType code;
        OSType stored;
        // Points at the raw byte in the record. Checking the number as well as the code read back
        // catches a wrong translation that the reverse translation would cancel out.
        const UInt8* field;
        UInt8 value;
        OSType readBack;
    } stores[] = {
        // Not in its row: the row's default value.
        {C("pASV"), C("TopL"), &gPrefs.SaveAutomatically, 0, C("Neve")},
        {C("pASV"), C("1Day"), &gPrefs.SaveAutomatically, 3, C("1Day")},
        {C("pDOT"), C("TopR"), &gPrefs.DesktopTrashOffsetType, 2, C("TopR")},
        {C("pDOT"), C("Left"), &gPrefs.DesktopTrashOffsetType, 4, C("BotR")},
        {C("pWDS"), C("SRAp"), &gPrefs.WindowDockSorted, 9, C("SRAp")},
        {C("pCUM"), C("C1dy"), &gPrefs.UpdateApplicationIcons, 10, C("C1dy")},
    };
    for (const Case& c : stores) {
        EXPECT_EQ(StoreEnumPrefField(c.code, c.stored), noErr);
        EXPECT_EQ(*c.field, c.value);
        EXPECT_EQ(GetEnumPrefField(c.code), c.readBack);
    }
    EXPECT_EQ(StoreEnumPrefField(C("pHCN"), C("TopL")), paramErr);
    // Stored values outside the row read as the row's "other" enumerator.
    gPrefs.UseSounds = 7;
    EXPECT_EQ(GetEnumPrefField(C("pUSN")), C("SApp"));
    // Zero is not a valid value for every enumerated field. Here it reads as BotR, the code that
    // belongs to 4 in the table above.
    gPrefs.DesktopTrashOffsetType = 0;
    EXPECT_EQ(GetEnumPrefField(C("pDOT")), C("BotR"));
    gPrefs.TabStyle = 200;
    EXPECT_EQ(GetEnumPrefField(C("pTBS")), C("TAqu"));
    EXPECT_EQ(GetEnumPrefField(C("pHCN")), 0u);
}

TEST_F(Prefs, TextsAndListsAreCopiesOwnedByTheCaller) {
    CFRef<CFMutableStringRef> sound(CopyTextPrefField(C("pSHK")));
    ASSERT_TRUE(sound); // an unset sound is the empty string, not null
    EXPECT_EQ(CFStringGetLength(sound), 0);
    CFRef<CFMutableStringRef> version(CopyTextPrefField(C("vers")));
    EXPECT_TRUE(CFEqual(version, CFSTR("5.9.6")));
    EXPECT_EQ(StoreTextPrefField(C("vers"), CFSTR("1")), paramErr);
    // The font is kept as a family number, not as text, so the store succeeds either way and the
    // number tells what happened: -1 for a name that matches no family, 0 for one that cannot be
    // converted to Mac Roman.
    EXPECT_EQ(StoreTextPrefField(C("pFNT"), CFSTR("No Such Font")), noErr);
    EXPECT_EQ(gPrefs.DockFontFamily, -1);
    EXPECT_EQ(StoreTextPrefField(C("pFNT"), CFSTR("\u4e2d\u6587")), noErr); // not Mac Roman
    EXPECT_EQ(gPrefs.DockFontFamily, 0);

    CFRef<CFArrayRef> own(CopyArrayPrefField(C("pPDX")));
    ASSERT_TRUE(own);
    EXPECT_EQ(CFArrayGetCount(own), 1); // the program itself
    // The live list grows after the copy was taken. Had the accessor handed out the list itself,
    // the count below would be 2.
    CFArrayAppendValue(gProcessDockExclusionList, CFSTR("later"));
    EXPECT_EQ(CFArrayGetCount(own), 1);
    // pTID holds a text, so the array accessor refuses it whatever the array contains.
    EXPECT_EQ(StoreArrayPrefField(C("pTID"), own), paramErr);
}

TEST_F(Prefs, DefaultsMatchAFreshStart) {
    EXPECT_TRUE(gPrefs.ProcessDockVisible);
    EXPECT_FALSE(gPrefs.VolumeDockVisible);
    EXPECT_FALSE(gPrefs.WindowDockVisible);
    EXPECT_FALSE(gPrefs.UseHotKeys);
    EXPECT_FALSE(gPrefs.AutomaticallyCheckForNewVersions);
    EXPECT_TRUE(gPrefs.ShowTrashOnDesktop);
    EXPECT_EQ(gPrefs.UseSounds, 0);
    EXPECT_EQ(GetEnumPrefField(C("pPDS")), C("SNam"));
    EXPECT_EQ(GetEnumPrefField(C("pWDS")), C("SApl"));
    EXPECT_EQ(GetEnumPrefField(C("pASV")), C("1Hr "));
    EXPECT_EQ(gPrefs.SpringLoadedFolderDelay, 128);
    // A Point is written v first, then h, so this is 768 down and 1024 across.
    EXPECT_EQ(gPrefs.DesktopTrashPosition, (Point{768, 1024}));
    EXPECT_EQ(gPrefs.DesktopTrashOffset, (Point{-10, -80}));
    EXPECT_DOUBLE_EQ(gPrefs.ToolTipScaling, 1.1);
    EXPECT_EQ(gPrefs.GetInfoAppSignature, C(")DF%"));
    EXPECT_EQ(gPrefs.HaveEverDisplayedWindowDock, 1);
    PrefsHotKey hide = gPrefs.HideHotKey;
    EXPECT_TRUE(hide.control && hide.command && !hide.option && !hide.none);
    EXPECT_EQ(hide.keyCode, 2);
    EXPECT_EQ(gPrefs.SwitchBackwardsHotKey.shift, 1);
    EXPECT_EQ(gPrefs.QuitAllApplicationsHotKey.none, 1);
    EXPECT_TRUE(CFEqual(gPrefs.ThemeID, CFSTR(kPXThemeMarble)));
    EXPECT_TRUE(CFEqual(gPrefs.ClippingWindowFontName, CFSTR("Lucida Grande")));
    EXPECT_EQ(CFArrayGetCount(gPrefs.RecentItems), 0);
    for (CFArrayRef list : {CFArrayRef(gDontHideList), CFArrayRef(gDontHideOthersList),
                            CFArrayRef(gWindowExclusionList)})
        EXPECT_EQ(CFArrayGetCount(list), 1);
    struct {
        UInt32 system;
        const char* theme;
    } themes[] = {{0x1049, kPXThemeNone}, {0x1058, kPXThemePantherLite}, {0x1062, kPXThemeMarble}};
    // The default theme follows the running system: none on 10.4.9, Panther Lite on 10.5.8 and
    // Marble on 10.6.2. The version is therefore set before the defaults are made again in each
    // turn.
    for (auto& t : themes) {
        gSystemVersion = t.system;
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        CFRef<CFStringRef> expected(
            CFStringCreateWithCString(nullptr, t.theme, kCFStringEncodingUTF8));
        EXPECT_TRUE(CFEqual(gPrefs.ThemeID, expected)) << t.theme;
    }
}

TEST_F(Prefs, SaveThenLoadGivesBackEveryField) {
    // The first pass saves untouched defaults and the second a record with its fields moved. The
    // first alone would pass even if loading did nothing, since the defaults are put back before
    // the load.
    for (bool changed : {false, true}) {
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        if (changed)
            ChangeEveryField();
        std::map<OSType, std::string> before = Snapshot();
        ASSERT_EQ(SavePreferences(), noErr);
        // Without this the load could be answered from the remembered domain instead of the file.
        // Resetting the record next makes sure that a field the load misses shows its default and
        // not the value saved.
        PXPreferencesForgetCache();
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        ASSERT_EQ(LoadPreferences(), noErr);
        std::map<OSType, std::string> after = Snapshot();
        // A code missing from the second snapshot is created as an empty text by the lookup, and
        // so fails the comparison unless the saved text was empty too.
        for (const auto& [code, text] : before)
            EXPECT_EQ(after[code], text) << std::hex << code << (changed ? " changed" : " default");
    }
    // Still set from the changed pass, which ran last: the trash name and the first sound live
    // outside the gPrefs record and have to come back as well.
    EXPECT_TRUE(CFEqual(gDesktopTrashName, CFSTR("Bin")));
    EXPECT_TRUE(CFEqual(GetSoundName(0), CFSTR("Pop")));
}

TEST_F(Prefs, PythonReadsTheSavedDomain) {
    // Both values differ from the defaults, 9 and 1, so the script cannot print the right answer
    // from a domain that holds defaults. The negative size also shows that the sign survives.
    gPrefs.DockFontSize = -3;
    gPrefs.HaveEverDisplayedWindowDock = 0;
    ASSERT_EQ(SavePreferences(), noErr);
    // A separate property list reader checks the key names and value types, which a save and load
    // by the same code could get wrong in the same way. The last list names keys to look for and
    // prints those present.
    std::string out = Python(
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "print(d['Version'], d['OSVersion'], d['Endianness'], d['DockFontSize'],\n"
        "      d['HaveEverDisplayedWindowDock'], d['DesktopTrashPosition'],\n"
        "      sorted(d['HideHotKey'].items()), d['QuitAllApplicationsHotKey'],\n"
        "      d['SaveAutomatically'], d['GetInfoAppSignature'], len(d['Colours']),\n"
        "      len(d['Textures']), 'Texture' in d['Textures'][0], len(d['Sounds']),\n"
        "      [k for k in ('HotCorner','UseHotCorner','HorizontalSlots','FullTrashIcon',\n"
        "       'EmptyTrashIcon','EjectIcon','DesktopTrashName','Pane','Usage') if k in d])\n",
        UserDomainPath());
    // Points are stored h first, so Point{768, 1024} comes out as [1024, 768]. A hot key that is
    // not set is an empty dictionary, and an enumerated field is a name rather than a number. Of
    // the keys looked for, only Usage is written.
    EXPECT_EQ(out, "5.9.6 10.6.8 BigEndian -3 False [1024, 768] [('Command', True), "
                   "('Control', True), ('Key', 2), ('Option', False), ('Shift', False)] {} "
                   "SaveAutomaticallyHour )DF% 16 16 False 32 ['Usage']");
}

// Saving has to delete keys as well as write them: a key left over from the first save would bring
// the old icon or name back at the next load.
TEST_F(Prefs, UndoneTrashCustomisationsAreRemovedFromTheDomain) {
    Handle icon = nullptr;
    // Ten bytes are the whole text without its terminating null.
    ASSERT_EQ(PtrToHand("icns-bytes", &icon, 10), noErr);
    ASSERT_EQ(SetTrashIconData(C("pETI"), icon), noErr);
    StoreTextPrefField(C("pCTN"), CFSTR("Bin"));
    // With compression on, the stored icon data begins with the marker zlib, which the script
    // prints in place of the first bytes of the icon.
    gPrefs.CompressIconResources = 1;
    ASSERT_EQ(SavePreferences(), noErr);
    EXPECT_EQ(Python("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                     "print(d['EmptyTrashIcon'][:4], d['DesktopTrashName'])",
                     UserDomainPath()),
              "b'zlib' Bin");
    // A null handle takes the custom icon away, and the name Trash counts as no custom name, so
    // neither key has a reason to stay in the domain.
    SetTrashIconData(C("pETI"), nullptr);
    StoreTextPrefField(C("pCTN"), CFSTR("Trash"));
    ASSERT_EQ(SavePreferences(), noErr);
    EXPECT_EQ(Python("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                     "print('EmptyTrashIcon' in d, 'DesktopTrashName' in d)",
                     UserDomainPath()),
              "False False");
    // The handle remains the test's own throughout, and is freed only after both saves.
    DisposeHandle(icon);
}

TEST_F(Prefs, ADamagedDomainLoadsWhatIsGoodAndKeepsTheRest) {
    // Most entries are spoiled in one way: out of range, of the wrong type, of the wrong length or
    // with an unknown name. Good entries stand among them, to show that one bad value does not
    // stop the load. The lists are off too: the third of 16 colour sets is bad, there are 15
    // textures instead of 16, and 40 sounds where 32 are kept.
    std::string write = R"(import plistlib,sys
c={'Red':0.5,'Green':0.5,'Blue':0.5}
good={'Name':'Mine','HighlightColour':c,'MainColour':{'Red':1.0,'Green':0.5,'Blue':0},'ShadowColour':c,'TextColour':c}
d={'ShowToolTips': False, 'DockFontSize': 70000, 'ContextualMenuShowDelay': 300,
   'PreviewSize': 'big', 'ProcessDockVisible': 1, 'HorizontalSlots': 5, 'NoSuchKey': [1,2],
   'SaveAutomatically': 'BottomRight', 'TabStyle': 'NoSuchValue', 'GetInfoAppSignature': 'TooLong',
   'AppearanceFontScaling': -2.0, 'ToolTipScaling': 1.5, 'DesktopTrashPosition': [1,2,3],
   'AboutWindowPosition': [10, 20], 'HideHotKey': 'none', 'FloatHotKey': {},
   'Usage': 2**40, 'NumberOfRecentItems': 12, 'ThemeID': 5, 'RecentItems': 'x',
   'Colours': [good]*2+['bad']+[good]*13, 'Textures': [{}]*15,
   'Sounds': ['S%d'%i for i in range(40)], 'ProcessDock': 'not a dictionary',
   'Version': '5.9.6', 'OSVersion': '10.6.8'}
plistlib.dump(d, open(sys.argv[1],'wb'), fmt=plistlib.FMT_BINARY)
print('ok'))";
    // No save has run yet to create the folder, and the script can only create the file inside an
    // existing one.
    mkdir((config_ + "/pelorix").c_str(), 0700);
    ASSERT_EQ(Python(write, UserDomainPath()), "ok");
    // The pointer is kept to compare identity later: a ProcessDock entry of the wrong type must
    // leave the present settings object in place, not replace it with an equal one.
    CFDictionaryRef dockDefaults = gProcessDockSettings;
    ASSERT_EQ(LoadPreferences(), noErr);

    EXPECT_FALSE(gPrefs.ShowToolTips);            // good
    EXPECT_EQ(gPrefs.NumberOfRecentItems, 12);    // good
    EXPECT_DOUBLE_EQ(gPrefs.ToolTipScaling, 1.5); // good
    // The stored pair is h then v, so [10, 20] becomes v 20 and h 10.
    EXPECT_EQ(gPrefs.AboutWindowPosition, (Point{20, 10}));
    EXPECT_EQ(gPrefs.FloatHotKey.none, 1);         // an empty dictionary is no key
    EXPECT_EQ(gPrefs.DockFontSize, 9);             // does not fit 16 bits
    EXPECT_EQ(gPrefs.ContextualMenuShowDelay, 60); // does not fit a byte
    EXPECT_EQ(gPrefs.PreviewSize, 256);            // wrong type
    EXPECT_TRUE(gPrefs.ProcessDockVisible);        // a number is not a Boolean
    EXPECT_EQ(gPrefs.SaveAutomatically, 2);        // another field's value name
    EXPECT_EQ(gPrefs.TabStyle, 1);
    EXPECT_EQ(gPrefs.GetInfoAppSignature, C(")DF%"));
    EXPECT_DOUBLE_EQ(gPrefs.AppearanceFontScaling, 1.0);
    EXPECT_EQ(gPrefs.DesktopTrashPosition, (Point{768, 1024}));
    // The text 'none' is the wrong type for a hot key and leaves the default key standing. Only an
    // empty dictionary, as for FloatHotKey above, takes a key away.
    EXPECT_FALSE(gPrefs.HideHotKey.none);
    EXPECT_EQ(gPrefs.Usage, 0);
    EXPECT_TRUE(CFEqual(gPrefs.ThemeID, CFSTR(kPXThemeMarble)));
    EXPECT_EQ(CFArrayGetCount(gPrefs.RecentItems), 0);
    EXPECT_EQ(gProcessDockSettings, dockDefaults);
    // Colour sets 1, 2 and 4 to 16 applied, the third left alone.
    CFStringRef name = nullptr;
    // Colour sets are counted from 1, so 16 is the last; sounds are counted from 0, so 31 is the
    // last of 32.
    ASSERT_EQ(GetColourSetName(1, &name), noErr);
    EXPECT_TRUE(CFEqual(name, CFSTR("Mine")));
    ASSERT_EQ(GetColourSetName(3, &name), noErr);
    EXPECT_FALSE(CFEqual(name, CFSTR("Mine")));
    RGBColor main;
    GetColourSet(16, nullptr, &main, nullptr, nullptr);
    // Components are scaled from 0 to 1 up to 65535 and rounded: 0.5 gives 32767.5, which becomes
    // 32768. Cutting off the fraction would give 32767.
    EXPECT_EQ(main, (RGBColor{65535, 32768, 0}));
    // The first 32 sounds.
    EXPECT_TRUE(CFEqual(GetSoundName(31), CFSTR("S31")));

    // A truncated domain file loads nothing and keeps every default.
    std::string truncate = "import sys\nb=open(sys.argv[1],'rb').read()\n"
                           "open(sys.argv[1],'wb').write(b[:len(b)//2])\nprint('ok')";
    // A binary property list ends with the trailer that a reader needs to find its objects, so
    // half a file cannot be read even in part.
    ASSERT_EQ(Python(truncate, UserDomainPath()), "ok");
    // The domain from the first load is still remembered, and would hide the damage done to the
    // file.
    PXPreferencesForgetCache();
    ASSERT_EQ(SetDefaultPreferences(), noErr);
    std::map<OSType, std::string> defaults = Snapshot();
    ASSERT_EQ(LoadPreferences(), noErr);
    EXPECT_EQ(Snapshot(), defaults);
}

TEST_F(Prefs, VersionMigrations) {
    // Step numbers: 1 reopen event and disk updates, 2 sounds, 3 daily save,
    // 4 about window, 5 trash and Exposé on 10.6, 6 mouse wheel.
    struct Case {
        // The version that wrote the domain. Each step applies to domains older than a certain
        // version, so the expected digits drop off from the left as this rises: 5.7.1 still needs
        // 2 to 6, 5.9.4 only 6 and 5.9.5 none. A missing or unreadable version runs no step.
        const char* version; // null: no "Version"
        UInt32 system;
        const char* steps;
    } cases[] = {
        {"5.6.9", 0x1068, "123456"}, {"5.6.9", 0x1058, "12346"}, {"5.7.1", 0x1068, "23456"},
        {"5.7.2", 0x1068, "3456"},   {"5.8", 0x1068, "456"},     {"5.9", 0x1068, "56"},
        {"5.9.3", 0x1068, "56"},     {"5.9.4", 0x1068, "6"},     {"5.9.5", 0x1068, ""},
        {"5.9.6", 0x1068, ""},       {nullptr, 0x1068, ""},      {"five", 0x1068, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        gSystemVersion = c.system;
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        // Each field starts at the opposite of what its step leaves behind, so a step that ran can
        // be told from the record alone. Daily saving, for one, is stored as 3 and becomes hourly,
        // 2.
        CFDictionarySetValue(d, CFSTR("ProcessDockSendsReopenAppleEvent"), kCFBooleanFalse);
        CFDictionarySetValue(d, CFSTR("UpdateDockItemInformationFromDisk"), kCFBooleanTrue);
        CFDictionarySetValue(d, CFSTR("UseQuickTimeForSounds"), kCFBooleanFalse);
        CFDictionarySetValue(d, CFSTR("SaveAutomatically"), EnumValueForCode(C("1Day")));
        CFDictionarySetValue(d, CFSTR("DesktopTrashIgnoreExpose"), kCFBooleanFalse);
        CFDictionarySetValue(d, CFSTR("MarkClassicApps"), kCFBooleanTrue);
        CFDictionarySetValue(d, CFSTR("SwitchLayerWithMouseWheel"), kCFBooleanTrue);
        SInt32 fiveValue = 5;
        CFRef<CFNumberRef> five(CFNumberCreate(nullptr, kCFNumberSInt32Type, &fiveValue));
        // The about window starts at {5, 5}, so that {0, 0} afterwards can only come from step 4.
        const void* about[2] = {five.get(), five.get()};
        CFRef<CFArrayRef> point(CFArrayCreate(nullptr, about, 2, &kCFTypeArrayCallBacks));
        CFDictionarySetValue(d, CFSTR("AboutWindowPosition"), point);
        // A domain without a system version counts as coming from an older system, and on 10.6
        // that alone changes the trash and Classic fields. Step 5 would then show up in cases that
        // do not expect it.
        CFDictionarySetValue(d, CFSTR("OSVersion"), CFSTR("10.6.8"));
        if (c.version) {
            CFRef<CFStringRef> v(
                CFStringCreateWithCString(nullptr, c.version, kCFStringEncodingUTF8));
            CFDictionarySetValue(d, CFSTR("Version"), v);
        }
        ASSERT_EQ(ApplyPreferencesDictionary(d), noErr);
        std::string steps;
        // A step that sets two fields gets its digit only when both have changed, so a half-done
        // step fails the comparison. Step 5 below is read the same way.
        if (gPrefs.ProcessDockSendsReopenAppleEvent && !gPrefs.UpdateDockItemInformationFromDisk)
            steps += '1';
        if (gPrefs.UseQuickTimeForSounds)
            steps += '2';
        if (gPrefs.SaveAutomatically == 2)
            steps += '3';
        if (gPrefs.AboutWindowPosition == (Point{0, 0}))
            steps += '4';
        if (gPrefs.DesktopTrashIgnoreExpose && !gPrefs.MarkClassicApps)
            steps += '5';
        if (!gPrefs.SwitchLayerWithMouseWheel)
            steps += '6';
        EXPECT_EQ(steps, c.steps) << (c.version ? c.version : "(none)") << std::hex << " on "
                                  << c.system;
    }
}

TEST_F(Prefs, SystemMigrations) {
    struct Case {
        const char* osVersion; // null: no "OSVersion"
        UInt32 system;
        const char* themeBefore;
        const char* themeAfter;
        // True when both the trash and the Classic field are expected to change, which happens
        // when a domain from before 10.6 arrives on 10.6. A missing or unreadable system version
        // counts as older; going from 10.6.1 to 10.6.2 changes nothing.
        bool trashAndClassicChanged;
    } cases[] = {
        {"10.4.11", 0x1058, kPXThemeNone, kPXThemePantherLite, false},
        {"10.4.11", 0x1062, kPXThemeNone, kPXThemeMarble, true},
        {"10.6.1", 0x1062, kPXThemeNone, kPXThemeNone, false},
        {"10.6.8", 0x1068, kPXThemeNone, kPXThemeNone, false},
        {"10.5.8", 0x1068, kPXThemeNone, kPXThemeMarble, true},
        {nullptr, 0x1068, kPXThemeNone, kPXThemeMarble, true},
        {"ten", 0x1068, kPXThemeNone, kPXThemeMarble, true},
        {nullptr, 0x1058, kPXThemeNone, kPXThemePantherLite, false},
        {"10.4.11", 0x1062, "example.orrinworks.pelorix.theme.other",
         "example.orrinworks.pelorix.theme.other", true},
        {"10.4.11", 0x1049, kPXThemeNone, kPXThemeNone, false},
        {"10.6.8", 0x1068, kPXThemeNoneSwapped, kPXThemeNone, false},
    };
    // A stored theme of none gives way to the running system's default when the domain comes from
    // an older system: Panther Lite on 10.5.8, Marble on 10.6, still none on 10.4.9. Another theme
    // is kept even when the other fields change. The swapped form of none is turned into the usual
    // one without any change of system.
    for (const Case& c : cases) {
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        gSystemVersion = c.system;
        CFRef<CFMutableDictionaryRef> d(NewDictionary());
        CFRef<CFStringRef> before(
            CFStringCreateWithCString(nullptr, c.themeBefore, kCFStringEncodingUTF8));
        CFDictionarySetValue(d, CFSTR("ThemeID"), before);
        // This version needs no version steps, as VersionMigrations shows, so any change below
        // comes from the system migration.
        CFDictionarySetValue(d, CFSTR("Version"), CFSTR("5.9.6"));
        CFDictionarySetValue(d, CFSTR("DesktopTrashIgnoreExpose"), kCFBooleanFalse);
        CFDictionarySetValue(d, CFSTR("MarkClassicApps"), kCFBooleanTrue);
        if (c.osVersion) {
            CFRef<CFStringRef> v(
                CFStringCreateWithCString(nullptr, c.osVersion, kCFStringEncodingUTF8));
            CFDictionarySetValue(d, CFSTR("OSVersion"), v);
        }
        ASSERT_EQ(ApplyPreferencesDictionary(d), noErr);
        CFRef<CFStringRef> after(
            CFStringCreateWithCString(nullptr, c.themeAfter, kCFStringEncodingUTF8));
        const char* label = c.osVersion ? c.osVersion : "(none)";
        EXPECT_TRUE(CFEqual(gPrefs.ThemeID, after)) << label << " on " << std::hex << c.system;
        // One field changed without the other reads as false here, so a half-done migration fails
        // the cases that expect true.
        EXPECT_EQ(gPrefs.DesktopTrashIgnoreExpose && !gPrefs.MarkClassicApps,
                  c.trashAndClassicChanged)
            << label << " on " << std::hex << c.system;
    }
}

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stored domain that cannot be read is told of once, by the file-read
// alert naming the file; the saves that follow leave it untouched, and the
// first save after it can be read again writes the changes made meanwhile.
TEST_F(Prefs, AStoredFileThatCannotBeReadIsToldOnceAndKept) {
    ASSERT_EQ(SavePreferences(), noErr);
    const std::string good = FileBytes(UserDomainPath());
    const std::string damaged = good.substr(0, good.size() - 40);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before anything reads it.
    std::ofstream(UserDomainPath(), std::ios::binary) << damaged;
    std::vector<std::string> told;
    // The responder captures nothing, which lets it be passed as a plain function. The list of
    // messages reaches it through the context pointer instead, and the 1 it returns answers the
    // alert without a user.
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
            static_cast<std::vector<std::string>*>(context)->push_back(request.message);
            return 1;
        },
        &told);

    PXPreferencesForgetCache();
    ASSERT_EQ(SetDefaultPreferences(), noErr);
    EXPECT_EQ(LoadPreferences(), noErr); // the defaults stand
    // Changed while the file is unreadable. Both saves below fail, so for now this value exists
    // only in memory.
    gPrefs.DockFontSize = 17;
    EXPECT_EQ(SavePreferences(), ioErr);
    EXPECT_EQ(SavePreferences(), ioErr);
    // This check ends the test on failure, because the next one reads the first message and would
    // run past an empty list.
    ASSERT_EQ(told.size(), 1u) << "told once";
    EXPECT_NE(told[0].find("example.orrinworks.pelorix"), std::string::npos) << told[0];
    EXPECT_EQ(FileBytes(UserDomainPath()), damaged);

    // The file is restored from outside, without telling the program. The next save has to notice
    // by itself that the domain can be read again, and raises no further alert.
    std::ofstream(UserDomainPath(), std::ios::binary) << good;
    EXPECT_EQ(SavePreferences(), noErr);
    EXPECT_EQ(told.size(), 1u);
    PXPreferencesForgetCache();
    ASSERT_EQ(SetDefaultPreferences(), noErr);
    ASSERT_EQ(LoadPreferences(), noErr);
    EXPECT_EQ(gPrefs.DockFontSize, 17);
    // The responder holds a pointer to the local list, which is about to go away, so the fixture's
    // own counting responder is put back first.
    PXSetAlertResponder(CountAlert, &alerts_);
}

TEST_F(Prefs, AFailedSaveIsReported) {
    // The configuration folder's place is taken by a file: nothing can be written.
    std::string blocker = config_ + "/pelorix";
    // An ordinary file with the folder's name keeps the folder from being created, which makes the
    // save fail without relying on file permissions.
    FILE* f = fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    gDebugMode = true; // reported as a debug message rather than an error dialog
    EXPECT_EQ(SavePreferences(), fnfErr);
    // The flag is global and would otherwise stay on for the tests that follow.
    gDebugMode = false;
    EXPECT_EQ(WritePreferences(), fnfErr);
}
