// The dock dictionary in dock files: what the program writes (checked by
// Python's plistlib, an independent reader), files written elsewhere with
// unknown, missing and wrong-typed keys, negative coordinates and compressed
// icons, and the fix-ups for files of older versions and systems.
#include "ModelFixture.h"

#include "app/DockApp.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPlistFiles.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A null string reads as empty, so the two can't be told apart in a comparison. The text has to
// fit the buffer as UTF-8, terminator included.
std::string Text(CFStringRef s) {
    if (!s)
        return "";
    char buffer[2048] = {};
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// Runs a shell command and returns its standard output. An exit status other than zero fails the
// test but the output is still returned; errors are part of it only when the command redirects
// them.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // pclose waits for the command to end and gives its status, so files the command wrote are
        // complete when this function returns.
        EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    }
    return out;
}

// One line per top-level key: "key type", then the layer grid line.
const char* kDescribeScript = R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
def kind(v):
    if isinstance(v, list) and len(v) == 2 and all(type(x) is int for x in v): return 'point'
    return type(v).__name__
for k, v in d.items(): print(k, kind(v))
print('#grid', ' '.join('%dx%d' % (len(l['Slots']), len(l['Slots'][0]) if l['Slots'] else 0)
      for l in d['Layers']))
print('#values', d['Version'], d['OSVersion'], d['Endianness'])
)PY";

// Keeps the dock files, scripts and icon data of a test in one temporary folder, and puts back the
// global system version that some tests change.
class DockDictionaryTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        char pattern[] = "/tmp/pelorix-dockdict.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        folder_ = Ref(dir_);
        // The version is a global that outlives the test; without the copy, a test that pretends
        // to run on an older system would change the results of those after it.
        savedSystem_ = gSystemVersion;
    }
    void TearDown() override {
        gSystemVersion = savedSystem_;
        gPrefs.CompressIconResources = 0;
        ModelTest::TearDown();
        EXPECT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }

    // The script goes through a file because its own quotes would clash with those of the shell.
    // Its errors are joined to the output, so a traceback shows up in the failed comparison. Each
    // call overwrites the script before.
    std::string Python(const std::string& script, const std::string& argument) {
        const std::string file = Path("script.py");
        // The unnamed stream is closed at the end of this statement, so the script is fully on
        // disk before Python starts.
        std::ofstream(file) << script;
        return RunCommand("python3 '" + file + "' '" + argument + "' 2>&1");
    }

    // Reads a dock file as the opening does: a record sized from the
    // dictionary, then the dictionary applied to it.
    DockHandle ReadDock(const std::string& path) {
        FSRef file = Ref(path);
        CFRef<CFPropertyListRef> list;
        EXPECT_EQ(ReadPropertyListFile(&file, list.adopt(), kCFPropertyListImmutable), noErr);
        if (!list)
            return nullptr;
        // Borrowed from the list above, which is released when this function returns; the dock has
        // to keep its own hold on whatever it needs from the dictionary.
        CFDictionaryRef dictionary = CFDictionaryRef(list.get());
        // These sizes stay at one when the file lacks the key or has a value of another type
        // there.
        SInt16 columns = 1, rows = 1, layers = 1;
        // Changes the value only if the key holds a number, so the default set before the call
        // survives a missing or wrong-typed entry.
        auto number = [&](const char* key, SInt16* value) {
            const CFRef<CFStringRef> k(
                CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
            CFTypeRef v = CFDictionaryGetValue(dictionary, k);
            if (v && CFGetTypeID(v) == CFNumberGetTypeID())
                CFNumberGetValue(CFNumberRef(v), kCFNumberSInt16Type, value);
        };
        number("HorizontalSlots", &columns);
        number("VerticalSlots", &rows);
        // The layer count has no number key of its own here; it is the length of the layer list. A
        // file with two entries in the list gets a two-layer record even if one of them has no
        // slots.
        CFTypeRef layerList = CFDictionaryGetValue(dictionary, CFSTR("Layers"));
        if (layerList && CFGetTypeID(layerList) == CFArrayGetTypeID())
            layers = SInt16(CFArrayGetCount(CFArrayRef(layerList)));
        DockHandle dock = MakeDock(columns, rows, layers);
        EXPECT_EQ(ReadDockFromDictionary(dock, dictionary, false, 0), noErr);
        return dock;
    }

    std::string dir_;
    FSRef folder_{};
    UInt32 savedSystem_ = 0;
};

// Translates a property type to the name the describing script prints for it. An enumerator is
// stored as text and so reads as a str, and a point is a list of two whole numbers, which the
// script reports under its own name.
std::string PythonKind(OSType kind) {
    switch (kind) {
    case kPXTypeBoolean:
        return "bool";
    case kPXTypeSInt32:
        return "int";
    case kPXTypeDouble:
        return "float";
    case kPXTypeEnum:
    case kPXTypeText:
        return "str";
    case kPXTypeCFValue:
        return "list";
    case kPXTypePoint:
        return "point";
    case kPXTypeHotKey:
        return "dict";
    case kPXTypeIconData:
        return "bytes";
    default:
        // The script prints no such kind, so a property of a type not listed here fails the
        // comparison instead of passing unnoticed.
        return "?";
    }
}

TEST_F(DockDictionaryTest, WrittenFileIsReadByPlistlibInOrderWithRightTypes) {
    DockHandle dock = MakeDock(3, 2, 2);
    // The field takes over a reference, so the constant string is retained before it is handed in.
    CFResetField((*dock)->name, CFStringRef(CFRetain(CFSTR("Written"))));
    Fill(dock, 0, 0, 1, "first");
    Fill(dock, 1, 2, 2, "last");
    (*dock)->position = Point{-20, -300};
    const UInt8 family[] = {'i', 'c', 'n', 's', 0, 0, 0, 12, 9, 9, 9, 9};
    // The same bytes are compared at the end of the test, after a trip through the dock, the file
    // and a second dock.
    Handle icon = NewHandle(sizeof family);
    std::memcpy(*icon, family, sizeof family);
    ASSERT_EQ(SetDockIconFromIconFamily(dock, icon), noErr);
    // The handle is disposed before the dock is saved, so the dock must already have its own copy
    // of the icon.
    DisposeHandle(icon);

    FSRef file;
    ASSERT_EQ(SaveDockToNewFile(dock, &folder_, CFSTR("Written.px5d"), false, false, &file), noErr);
    const std::string out = Python(kDescribeScript, Path("Written.px5d"));

    // The expected order: the property keys that have a value, then the
    // icon, the layers and the three header keys.
    std::istringstream lines(out);
    std::string line;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string grid, values;
    while (std::getline(lines, line)) {
        // Lines that begin with a hash carry the summary; the rest are split at their first space
        // into key and kind.
        if (line.rfind("#grid ", 0) == 0)
            grid = line.substr(6);
        else if (line.rfind("#values ", 0) == 0)
            values = line.substr(8);
        else if (auto space = line.find(' '); space != std::string::npos)
            keys.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    // A cursor into the keys of the file, advanced only when a key matches the code at hand. A key
    // out of order would leave it standing, and the codes that follow would then be reported as
    // missing unless they are texts.
    size_t at = 0;
    int properties = 0;
    for (size_t i = 0; i < kDockDictionaryCodeCount; i++) {
        const OSType code = kDockDictionaryCodes[i];
        const std::string key = Text(KeyForPropertyCode(code));
        if (at < keys.size() && keys[at].first == key) {
            EXPECT_EQ(keys[at].second, PythonKind(DockPropertyType(code))) << key;
            at++;
            properties++;
        } else {
            // Only a text without a value may be left out.
            EXPECT_EQ(DockPropertyType(code), kPXTypeText) << key << " is missing or out of order";
        }
    }
    // A lower bound, because texts without a value are left out of the file. It catches a file
    // that lost many of them, which the loop above would accept.
    EXPECT_GE(properties, 108);
    const std::vector<std::pair<std::string, std::string>> tail = {{"Icon", "bytes"},
                                                                   {"Layers", "list"},
                                                                   {"Version", "str"},
                                                                   {"OSVersion", "str"},
                                                                   {"Endianness", "str"}};
    // Comparing the sizes first catches a key the code table does not know, and keeps the loop
    // below from reading past the end.
    ASSERT_EQ(keys.size(), at + tail.size()) << out;
    for (size_t i = 0; i < tail.size(); i++)
        EXPECT_EQ(keys[at + i], tail[i]);
    // The script prints rows by columns, so a dock of 3 columns, 2 rows and 2 layers gives 2x3
    // twice.
    EXPECT_EQ(grid, "2x3 2x3");
    EXPECT_EQ(values, "5.9.6 10.6.8 BigEndian");
    EXPECT_EQ(out.find("DockType"), std::string::npos);

    // Read back, the dock is the same.
    DockHandle again = ReadDock(Path("Written.px5d"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text((*again)->name), "Written");
    // Both coordinates are negative, as for a dock beyond the top left of the main screen; their
    // signs must survive the file.
    EXPECT_EQ((*again)->position, (Point{-20, -300}));
    // Of our own keys, only the two header keys that are no property are kept.
    ASSERT_NE((*again)->unknownKeys, nullptr);
    // Each kept entry is a pair with the key first, and the pairs stand in the order of the file.
    // Version is not among them, since it is read as a property.
    ASSERT_EQ(CFArrayGetCount((*again)->unknownKeys), 2);
    for (CFIndex i = 0; i < 2; i++) {
        CFArrayRef pair = CFArrayRef(CFArrayGetValueAtIndex((*again)->unknownKeys, i));
        EXPECT_EQ(Text(CFStringRef(CFArrayGetValueAtIndex(pair, 0))),
                  i == 0 ? "OSVersion" : "Endianness");
    }
    // This is the far corner of the last layer. In a grid that is not square, an exchange of row
    // and column would miss it.
    EXPECT_EQ(NameOf(Slot(again, 1, 2, 2)), "last");
    // The copy goes into a handle the caller supplies, so it starts empty and grows to the size of
    // the icon. The size is checked before the bytes, or the comparison could run past the end.
    Handle back = NewHandle(0);
    ASSERT_EQ(CopyDockIconFamily(again, back), noErr);
    ASSERT_EQ(GetHandleSize(back), Size(sizeof family));
    EXPECT_EQ(std::memcmp(*back, family, sizeof family), 0);
    DisposeHandle(back);
}

TEST_F(DockDictionaryTest, BinaryFilesAreTypedAndExportsAreUntypedXML) {
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef binary, xml;
    // The colon in the name comes out as a hyphen on disk, which is why the file is opened below
    // as a-b.px5d.
    ASSERT_EQ(SaveDockToNewFile(dock, &folder_, CFSTR("a:b.px5d"), false, false, &binary), noErr);
    // The last flag chooses the export: XML text instead of the binary form, and without the dock
    // file's type and creator.
    ASSERT_EQ(SaveDockToNewFile(dock, &folder_, CFSTR("Export.xml"), false, true, &xml), noErr);
    std::ifstream b(Path("a-b.px5d"), std::ios::binary), x(Path("Export.xml"));
    // The string is given its length beforehand because read fills existing characters and does
    // not extend it.
    std::string head(8, '\0');
    b.read(head.data(), 8);
    EXPECT_EQ(head, "bplist00");
    std::string xmlHead(5, '\0');
    x.read(xmlHead.data(), 5);
    EXPECT_EQ(xmlHead, "<?xml");
    EXPECT_TRUE(IsDockFile(&binary));
    EXPECT_TRUE(IsXMLFile(&xml));
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&xml, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
              noErr);
    FileInfo finder;
    // The catalog info holds the Finder data as plain bytes, so they are copied into a proper
    // structure instead of being read through a cast.
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    EXPECT_NE(finder.fileType, kDockFileType);
    EXPECT_NE(finder.fileCreator, kDockFileCreator);
    // The export is still a complete dock dictionary: the same script finds the layers and header
    // keys in it.
    EXPECT_NE(Python(kDescribeScript, Path("Export.xml")).find("#values 5.9.6"), std::string::npos);

    // An existing name is never overwritten.
    const std::string before = RunCommand("md5sum '" + Path("Export.xml") + "'");
    EXPECT_EQ(SaveDockToNewFile(dock, &folder_, CFSTR("Export.xml"), false, true, &xml), dupFNErr);
    EXPECT_EQ(RunCommand("md5sum '" + Path("Export.xml") + "'"), before);
}

// A dock file made by hand: unknown keys at each level, keys missing, values
// of the wrong type, an unknown value name, negative coordinates, a
// compressed icon, a top-level item key and more layers than the dock has.
std::string ForeignDockXML(const std::string& compressedIconBase64, const std::string& itemKey) {
    // The raw string is broken off twice to put in the item key and the icon data. Points are
    // written horizontal first, so the Offset of -40 and -7 has to arrive as a vertical -7 and a
    // horizontal -40. Locked is a number instead of a boolean and Position has three numbers, so
    // neither should be taken.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>FutureSetting</key><dict><key>depth</key><array><integer>-5</integer><real>2.5</real></array></dict>
  <key>Name</key><string>Foreign</string>
  <key>HorizontalSlots</key><integer>2</integer>
  <key>VerticalSlots</key><integer>1</integer>
  <key>IconSize</key><string>big</string>
  <key>Locked</key><integer>1</integer>
  <key>Hidden</key><true/>
  <key>TabAlignment</key><string>Sideways</string>
  <key>Position</key><array><integer>1</integer><integer>2</integer><integer>3</integer></array>
  <key>Offset</key><array><integer>-40</integer><integer>-7</integer></array>
  <key>MinimisedPosition</key><array><integer>-1200</integer><integer>300</integer></array>
  <key>DrawerOffset</key><integer>-15</integer>
  <key>)" + itemKey +
           R"(</key><string>not a dock property</string>
  <key>Icon</key><data>)" +
           compressedIconBase64 + R"(</data>
  <key>Layers</key><array>
    <dict><key>LayerFuture</key><string>kept</string>
      <key>Slots</key><array><array>
        <dict><key>CreatorType</key><string>ABCD</string><key>FileType</key><string>APPL</string>
              <key>Name</key><string>Thing</string><key>SlotFuture</key><integer>7</integer></dict>
        <dict/></array></array></dict>
    <dict><key>Slots</key><array/></dict>
  </array>
  <key>Version</key><string>5.9.6</string>
  <key>OSVersion</key><string>10.6.8</string>
  <key>Endianness</key><string>BigEndian</string>
</dict></plist>
)";
}

TEST_F(DockDictionaryTest, ForeignFilesLoadWhatIsGoodAndKeepWhatIsUnknown) {
    // An item property key at the top level is known but not a dock's.
    std::string itemKey;
    // Looks for the first item code that has a key in files but no type as a dock property. Taking
    // it from the schema keeps the test valid when properties are added or renamed.
    for (size_t i = 0; i < kPXItemSchemaCount && itemKey.empty(); i++) {
        const OSType code = kPXItemSchema[i].code;
        if (KeyForPropertyCode(code) && DockPropertyType(code) == kPXTypeNull)
            itemKey = Text(KeyForPropertyCode(code));
    }
    ASSERT_FALSE(itemKey.empty());
    // The icon, compressed the way the program compresses data.
    const UInt8 family[] = {'i', 'c', 'n', 's', 0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8};
    Handle plain = NewHandle(sizeof family);
    std::memcpy(*plain, family, sizeof family);
    // Compressing gives a second handle and leaves the first one alive, so both are disposed once
    // the packed bytes are written.
    Handle packed = CompressHandle(plain);
    ASSERT_NE(packed, nullptr);
    std::ofstream(Path("icon.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(*packed), GetHandleSize(packed));
    DisposeHandle(plain);
    DisposeHandle(packed);
    // Without line wrapping the encoded data is one line with no line break at its end, ready to
    // be placed in the XML.
    std::string base64 = RunCommand("base64 -w0 '" + Path("icon.bin") + "'");

    std::ofstream(Path("Foreign.xml")) << ForeignDockXML(base64, itemKey);
    // The same content in binary form, made by an independent writer.
    RunCommand("python3 -c \"import plistlib,sys; plistlib.dump(plistlib.load(open(sys.argv[1],"
               "'rb')), open(sys.argv[2],'wb'), fmt=plistlib.FMT_BINARY, sort_keys=False)\" '" +
               Path("Foreign.xml") + "' '" + Path("Foreign.px5d") + "'");

    // Both forms carry the same content, so the same expectations apply to each, and the trace
    // names the form that failed.
    for (const char* name : {"Foreign.xml", "Foreign.px5d"}) {
        SCOPED_TRACE(name);
        // A dock nothing is read into. It shows what the record held at first, so the checks below
        // need not know the default values.
        DockHandle fresh = MakeDock(2, 1, 1);
        DockHandle dock = ReadDock(Path(name));
        ASSERT_NE(dock, nullptr);
        // The count comes from the length of the layer list; the second layer has an empty slot
        // list and still counts.
        ASSERT_EQ((*dock)->layerCount, 2);
        EXPECT_EQ(Text((*dock)->name), "Foreign");
        EXPECT_TRUE((*dock)->hidden);
        // Wrong types, an unknown value name and a three-number point keep
        // what the record had.
        EXPECT_EQ((*dock)->iconSize, (*fresh)->iconSize);
        EXPECT_EQ((*dock)->locked, (*fresh)->locked);
        EXPECT_EQ((*dock)->tabAlignment, (*fresh)->tabAlignment);
        EXPECT_EQ((*dock)->position, (*fresh)->position);
        EXPECT_EQ((*dock)->offset, (Point{-7, -40})) << "[horizontal, vertical]";
        // The file has [-1200, 300], horizontal first, while a Point begins with the vertical
        // value, so the numbers change places.
        EXPECT_EQ((*dock)->minimisedPosition, (Point{300, -1200}));
        EXPECT_EQ((*dock)->drawerOffset, -15);
        Handle icon = NewHandle(0);
        ASSERT_EQ(CopyDockIconFamily(dock, icon), noErr);
        ASSERT_EQ(GetHandleSize(icon), Size(sizeof family)) << "the icon was inflated";
        EXPECT_EQ(std::memcmp(*icon, family, sizeof family), 0);
        DisposeHandle(icon);
        EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "Thing");

        // Written back: the unknown keys come back with their values, the
        // item key does not, and the good values stay.
        FSRef out;
        // The name differs from the source file's, since saving under an existing name is refused.
        // Both rounds write the binary form, even the one whose name ends in xml; plistlib
        // recognises the format by itself.
        const std::string back = std::string("Back ") + name;
        CFRef<CFStringRef> backName(
            CFStringCreateWithCString(nullptr, back.c_str(), kCFStringEncodingUTF8));
        ASSERT_EQ(SaveDockToNewFile(dock, &folder_, backName, false, false, &out), noErr);
        backName.reset(); // the dock keeps what it needs of the name
        // Checks the kept keys at three levels: the top one, the layer and the slot. The type test
        // on 2.5 shows that a real number stays real after being read and written again.
        const std::string check = R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
print(d['FutureSetting'] == {'depth': [-5, 2.5]}, type(d['FutureSetting']['depth'][1]) is float)
print(d['Offset'], d['MinimisedPosition'], d['Name'], d['Hidden'])
print(d['Layers'][0].get('LayerFuture'), d['Layers'][0]['Slots'][0][0].get('SlotFuture'))
print(')PY" + itemKey + R"PY(' in d, 'Icon' in d, len(d['Layers']))
)PY";
        // In the last line the item key must be absent, while the icon and both layers are
        // present.
        EXPECT_EQ(Python(check, Path(back)),
                  "True True\n[-40, -7] [-1200, 300] Foreign True\nkept 7\nFalse True 2\n");
        // Both docks belong to this round of the loop and are disposed before the next one makes
        // its own.
        DisposeDock(dock);
        DisposeDock(fresh);
    }
}

TEST_F(DockDictionaryTest, FixUpsByFileVersionAndSystem) {
    // A row gives the versions in the file, the system it is read on and the stored Exposé
    // setting, then the six values expected. A file of 5.6.9 or without a version gets the older
    // fix-ups, and one of 5.7.3 does not.
    struct Case {
        const char* what;
        const char* version;   // null: absent
        const char* osVersion; // null: absent
        UInt32 system;
        bool storedIgnoreExpose;
        UInt8 layerTransition;
        double tabFloatAlignment;
        bool ignoreExpose;
        UInt8 windowExpose, desktopExpose, minimisedTranslucency;
    } cases[] = {
        {"5.6.9 file", "5.6.9", "10.6.8", 0x1068, false, 0, 1.0, false, 0, 0, 200},
        {"5.7.3 file", "5.7.3", "10.6.8", 0x1068, false, 3, 0.25, false, 0, 0, 90},
        {"no version", nullptr, "10.6", 0x1068, true, 0, 1.0, true, 0, 0, 200},
        {"from 10.5.8", "5.9.6", "10.5.8", 0x1068, false, 3, 0.25, true, 0, 0, 90},
        {"no system version", "5.9.6", nullptr, 0x1068, false, 3, 0.25, true, 0, 0, 90},
        {"read on 10.5", "5.9.6", "10.5.8", 0x1058, true, 3, 0.25, false, 2, 0, 90},
        {"read on 10.4.9", "5.9.6", "10.4.9", 0x1049, true, 3, 0.25, false, 2, 2, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fix-ups depend on the system the program runs on as well as on the one named in the
        // file, so the global is set before the dictionary is read.
        gSystemVersion = c.system;
        DockHandle dock = MakeDock(1, 1, 1);
        const CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        // A null value leaves the key out, which is how the rows without a version are made.
        auto text = [&](CFStringRef key, const char* value) {
            if (value)
                CFDictionarySetValue(d, key,
                                     CFRef<CFStringRef>(CFStringCreateWithCString(
                                         nullptr, value, kCFStringEncodingUTF8)));
        };
        text(CFSTR("Version"), c.version);
        text(CFSTR("OSVersion"), c.osVersion);
        // The setting is stored in every row, so a different result comes from a fix-up. A file
        // from 10.5.8 read on 10.6.8 stores false and ends up true; one read on 10.5 stores true
        // and ends up false.
        CFDictionarySetValue(d, CFSTR("IgnoreExpose"),
                             c.storedIgnoreExpose ? kCFBooleanTrue : kCFBooleanFalse);
        // For an old file this name decides the numeric alignment: End becomes 1.0. Files from
        // 5.7.3 on keep the 0.25 that is set in the record below.
        CFDictionarySetValue(d, CFSTR("TabAlignment"), CFSTR("End"));
        (*dock)->layerTransition = 3;
        (*dock)->tabFloatAlignment = 0.25;
        (*dock)->windowExposeBehaviour = 2;
        (*dock)->desktopExposeBehaviour = 2;
        (*dock)->windowTranslucency = 200;
        (*dock)->minimisedWindowTranslucency = 90;
        // The dictionary has no keys for the values just set in the record, so whatever differs
        // afterwards was changed by a fix-up and not by a stored value.
        ASSERT_EQ(ReadDockFromDictionary(dock, d, false, 0), noErr);
        EXPECT_EQ((*dock)->layerTransition, c.layerTransition);
        EXPECT_DOUBLE_EQ((*dock)->tabFloatAlignment, c.tabFloatAlignment);
        EXPECT_EQ(bool((*dock)->ignoreExpose), c.ignoreExpose);
        EXPECT_EQ((*dock)->windowExposeBehaviour, c.windowExpose);
        // The two Exposé behaviours part ways by system: 10.4.9 keeps both, 10.5 keeps the one for
        // windows, and 10.6.8 resets both to 0.
        EXPECT_EQ((*dock)->desktopExposeBehaviour, c.desktopExpose);
        // An old file takes over the ordinary window translucency, 200, for the minimised window
        // as well; a newer one keeps its own 90.
        EXPECT_EQ((*dock)->minimisedWindowTranslucency, c.minimisedTranslucency);
        // The two header keys each read keeps are the only unknown ones.
        CFIndex kept = (*dock)->unknownKeys ? CFArrayGetCount((*dock)->unknownKeys) : 0;
        // OSVersion is the one key that can be kept here: the dictionary has no Endianness, and
        // Version does not count as unknown.
        EXPECT_EQ(kept, c.osVersion ? 1 : 0);
    }
}

TEST_F(DockDictionaryTest, StartUpStateAndIconEdges) {
    // A drawer starts minimised if it opens on the mouse; for an ordinary dock that setting has no
    // effect. An ordinary dock starts minimised if it minimises in the background, unless it also
    // maximises in the foreground.
    struct Case {
        bool drawer, maximiseOnMouse, minimiseInBackground, maximiseInForeground, minimised;
    } cases[] = {
        {true, true, false, false, true},   {true, false, false, false, false},
        {false, true, false, false, false}, {false, false, true, false, true},
        {false, false, true, true, false},
    };
    for (const Case& c : cases) {
        DockHandle dock = MakeDock(1, 1, 1);
        (*dock)->minimised = 0;
        const CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        // Flags that are off are stored as false too, so no result rests on a default of the
        // record.
        auto flag = [&](CFStringRef key, bool on) {
            CFDictionarySetValue(d, key, on ? kCFBooleanTrue : kCFBooleanFalse);
        };
        flag(CFSTR("IsDrawer"), c.drawer);
        flag(CFSTR("MaximiseOnMouse"), c.maximiseOnMouse);
        flag(CFSTR("MinimiseInBackground"), c.minimiseInBackground);
        flag(CFSTR("MaximiseInForeground"), c.maximiseInForeground);
        ASSERT_EQ(ReadDockFromDictionary(dock, d, false, 0), noErr);
        EXPECT_EQ(bool((*dock)->minimised), c.minimised);
    }

    // The default icon is never written; icon data that makes no icon (8
    // bytes beginning with 'zlib' are taken as they stand, too short for an
    // icon; a damaged compressed stream is refused) keeps the dock's icon; a
    // dictionary without "Icon" keeps it as well.
    DockHandle dock = MakeDock(1, 1, 1);
    const CFRef<CFMutableDictionaryRef> written(WriteDockToDictionary(dock, false));
    ASSERT_NE(written, nullptr);
    EXPECT_FALSE(CFDictionaryContainsKey(written, CFSTR("Icon")));
    EXPECT_FALSE(CFDictionaryContainsKey(written, CFSTR("DockType")));
    const IconRef original = (*dock)->icon;
    ASSERT_NE(original, nullptr);
    // The count before the reads is the baseline: a refused icon must neither release the dock's
    // hold on the old one nor add another.
    const UInt16 holds = PXGetIconRefCount(original);
    // The lengths are given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    const std::string bad[] = {std::string("zlib\0\0\0\4", 8),
                               std::string("zlib\0\0\0\x40garbage!", 16)};
    for (const std::string& bytes : bad) {
        // The dictionary written above is used again with just its icon exchanged, so the rest of
        // the read is an ordinary one. It retains the data, and the temporary reference is dropped
        // at the end of the statement.
        CFDictionarySetValue(
            written, CFSTR("Icon"),
            CFRef<CFDataRef>(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                          CFIndex(bytes.size()))));
        ASSERT_EQ(ReadDockFromDictionary(dock, written, false, 0), noErr);
        EXPECT_EQ((*dock)->icon, original);
        EXPECT_EQ(PXGetIconRefCount(original), holds) << "no acquisition gained or lost";
    }
    CFDictionaryRemoveValue(written, CFSTR("Icon"));
    ASSERT_EQ(ReadDockFromDictionary(dock, written, false, 0), noErr);
    EXPECT_EQ((*dock)->icon, original);

    // "DockType" is never written, but read it makes the kind.
    const CFRef<CFMutableDictionaryRef> typed(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The kind is stored by name, and this one key is enough to turn an ordinary dock into a
    // process dock.
    CFDictionarySetValue(typed, CFSTR("DockType"), CFSTR("ProcessType"));
    DockHandle process = MakeDock(1, 1, 1);
    ASSERT_EQ(ReadDockFromDictionary(process, typed, false, 0), noErr);
    EXPECT_EQ((*process)->kind, kProcessDockType);
    (*process)->kind = kOrdinaryDockType;
    // Without a dock to fill, the call reports a parameter error even though the dictionary is a
    // valid one.
    EXPECT_EQ(ReadDockFromDictionary(nullptr, typed, false, 0), paramErr);
}

} // namespace
