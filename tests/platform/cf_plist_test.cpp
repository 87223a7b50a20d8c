// Property lists: type fidelity both ways in both formats, interchange with
// Python's plistlib, mutability options, and refusal of broken input.
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Value = CFRef<CFTypeRef>;

// The CFRef takes over the reference from the Create call, as in the helpers below. The text ends
// at its first zero byte, so a string holding U+0000 has to be made from bytes and a length.
CFRef<CFStringRef> U8(const char* s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// The type constant must match T, because CFNumberCreate reads through the pointer as many bytes
// as the constant says. An int passed with kCFNumberSInt64Type would be read past its end.
template <typename T> CFRef<CFNumberRef> Num(CFNumberType type, T v) {
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, type, &v));
}

// These callbacks make the dictionary retain what it is given and compare keys by content. That is
// why the tests can pass temporaries, and why a freshly made string finds an entry stored under
// another one.
CFRef<CFMutableDictionaryRef> NewDict() {
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// Retains its elements as well, so a temporary can be appended and dropped at once.
CFRef<CFMutableArrayRef> NewArray() {
    return CFRef<CFMutableArrayRef>(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
}

// Takes a std::string for its explicit length: zero bytes are kept, and binary lists are full of
// them.
CFRef<CFDataRef> Data(const std::string& s) {
    return CFRef<CFDataRef>(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s.data()), CFIndex(s.size())));
}

// 2024-02-29T12:34:56Z, whole seconds so that XML holds it exactly.
constexpr CFAbsoluteTime kLeapDay = 730902896.0;

// The shared fixture; Python's side of it is kPythonValue below.
CFRef<CFDictionaryRef> Fixture() {
    // The keys are added out of alphabetical order on purpose, so a writer or reader that sorted
    // them would fail the order checks.
    auto d = NewDict();
    CFDictionarySetValue(d, CFSTR("zeta"), Num(kCFNumberIntType, 1));
    CFDictionarySetValue(d, CFSTR("negative"), Num(kCFNumberIntType, -42));
    // 2^40 + 5 is 1099511627781, which needs more than 32 bits.
    CFDictionarySetValue(d, CFSTR("wide"), Num(kCFNumberSInt64Type, (SInt64(1) << 40) + 5));
    CFDictionarySetValue(d, CFSTR("min64"),
                         Num(kCFNumberSInt64Type, std::numeric_limits<SInt64>::min()));
    // A whole number stored as a real. It has to come back as a real and not shrink to the integer
    // 1.
    CFDictionarySetValue(d, CFSTR("real"), Num(kCFNumberDoubleType, 1.0));
    CFDictionarySetValue(d, CFSTR("fraction"), Num(kCFNumberDoubleType, -0.1));
    // 0.5 is exact in single precision, so it equals Python's double without rounding.
    CFDictionarySetValue(d, CFSTR("single"), Num(kCFNumberFloatType, 0.5f));
    CFDictionarySetValue(d, CFSTR("yes"), kCFBooleanTrue);
    CFDictionarySetValue(d, CFSTR("no"), kCFBooleanFalse);
    CFDictionarySetValue(d, CFSTR("date"), CFRef<CFDateRef>(CFDateCreate(nullptr, kLeapDay)));
    // The length of 5 is needed because the first byte is zero and would end a plain C string.
    CFDictionarySetValue(d, CFSTR("data"), Data(std::string("\0\xff<&>", 5)));
    // The literal is split before the e because a hexadecimal escape takes all the hex digits that
    // follow it, and that e would be read as part of \x9F.
    CFDictionarySetValue(d, CFSTR("text"),
                         U8("Gr\xC3\xBC\xC3\x9F"
                            "e <&> \xE2\x9C\x93 \xF0\x9F\x98\x80"));
    CFDictionarySetValue(d, U8("k\xC3\xA9y"), CFSTR(""));
    auto inner = NewDict();
    auto list = NewArray();
    CFArrayAppendValue(list, Num(kCFNumberIntType, 0));
    CFArrayAppendValue(list, CFSTR("x"));
    CFDictionarySetValue(inner, CFSTR("b"), list);
    CFDictionarySetValue(inner, CFSTR("a"), NewArray());
    CFDictionarySetValue(inner, CFSTR("empty"), NewDict());
    auto nested = NewArray();
    CFArrayAppendValue(nested, inner);
    CFDictionarySetValue(d, CFSTR("nested"), nested);
    // Hands the one reference on under the immutable type. The object is still the same
    // dictionary, with no copy made.
    return CFRef<CFDictionaryRef>(d.release());
}

// Lists the keys in the order in which Fixture adds them, since the comparison script checks order
// as well as values. A change to one side needs the same change on the other.
const char* kPythonValue = R"PY(
import datetime
EXPECTED = {
    'zeta': 1, 'negative': -42, 'wide': (1 << 40) + 5, 'min64': -(1 << 63),
    'real': 1.0, 'fraction': -0.1, 'single': 0.5, 'yes': True, 'no': False,
    'date': datetime.datetime(2024, 2, 29, 12, 34, 56),
    'data': b'\x00\xff<&>', 'text': 'Gr\u00fc\u00dfe <&> \u2713 \U0001F600', 'k\u00e9y': '',
    'nested': [{'b': [0, 'x'], 'a': [], 'empty': {}}],
}
)PY";

// Compares with types (bool, int and float kept apart) and key order.
const char* kPythonCompare = R"PY(
import plistlib, sys
def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a.keys()) == list(b.keys()) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b
mode, path, fmt = sys.argv[1], sys.argv[2], sys.argv[3]
value = EXPECTED
if mode == 'write':
    value = dict(EXPECTED, big=(1 << 64) - 1)
    kind = plistlib.FMT_BINARY if fmt == 'binary' else plistlib.FMT_XML
    with open(path, 'wb') as f:
        plistlib.dump(value, f, fmt=kind, sort_keys=False)
    sys.exit(0)
with open(path, 'rb') as f:
    got = plistlib.load(f)
if mode == 'check-big':
    value = dict(EXPECTED, big=(1 << 64) - 1)
if not same(got, value):
    print('plistlib read', got, file=sys.stderr)
    sys.exit(1)
)PY";

// Each test gets a folder of its own with the Python script in it. The script writes a file with
// plistlib, or checks one against the shared value; the -big variants add 2^64 - 1, which Fixture
// does not contain.
class PListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
        char tmpl[] = "/tmp/cf-plist-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete on disk before Python is started.
        std::ofstream(dir_ / "check.py") << kPythonValue << kPythonCompare;
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Python(const std::string& mode, const fs::path& file, const std::string& fmt) {
        // The paths are wrapped in single quotes for the shell, so they must not contain one
        // themselves; the folder and file names used here do not.
        std::string cmd = "python3 '" + (dir_ / "check.py").string() + "' " + mode + " '" +
                          file.string() + "' " + fmt;
        int status = std::system(cmd.c_str());
        // system returns a wait status and not the exit code itself. A shell that cannot find
        // python3 exits with 127, so a missing interpreter fails the test and does not pass
        // unnoticed.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Save(const fs::path& file, CFDataRef data) {
        // Written in binary mode and closed at the end of the statement, so Python can open the
        // file straight after.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
    }

    CFRef<CFDataRef> Load(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Data(bytes);
    }

    fs::path dir_;
};

std::vector<std::string> KeysOf(CFDictionaryRef d) {
    // Sized from the count first, because the call below fills the array without knowing its
    // length. The null in that call says the values are not wanted.
    std::vector<const void*> keys(size_t(CFDictionaryGetCount(d)));
    CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
    // The names come in the dictionary's own order and are not sorted here, as the order is what
    // the callers compare. The keys are borrowed, so none is released.
    std::vector<std::string> out;
    for (const void* k : keys)
        out.push_back(CFStringGetCStringPtr((CFStringRef)k, kCFStringEncodingUTF8));
    return out;
}

// The name does three jobs: it labels failures, ends the file names and is the argument by which
// the Python script picks its format.
struct Format {
    CFPropertyListFormat format;
    const char* name;
};
const Format kFormats[] = {{kCFPropertyListXMLFormat_v1_0, "xml"},
                           {kCFPropertyListBinaryFormat_v1_0, "binary"}};

// Every value keeps its kind: integers stay integers, reals stay reals (even 1.0).
void ExpectFixtureTypes(CFDictionaryRef d) {
    // The key made here lives for the lookup only. The value returned is borrowed from the
    // dictionary.
    auto get = [&](const char* k) { return CFDictionaryGetValue(d, U8(k)); };
    for (const char* k : {"zeta", "negative", "wide", "min64"})
        EXPECT_FALSE(CFNumberIsFloatType((CFNumberRef)get(k))) << k;
    for (const char* k : {"real", "fraction", "single"})
        EXPECT_TRUE(CFNumberIsFloatType((CFNumberRef)get(k))) << k;
    // Compared by pointer, since there is one true and one false object. A number 1 in its place
    // would not pass.
    EXPECT_EQ(get("yes"), kCFBooleanTrue);
    EXPECT_EQ(get("no"), kCFBooleanFalse);
    SInt64 v = 0;
    // CFNumberGetValue returns true only if the conversion loses nothing, so the result is checked
    // along with the value.
    EXPECT_TRUE(CFNumberGetValue((CFNumberRef)get("min64"), kCFNumberSInt64Type, &v));
    EXPECT_EQ(v, std::numeric_limits<SInt64>::min());
}

TEST_F(PListFiles, RoundTripKeepsTypesAndOrder) {
    CFRef<CFDictionaryRef> value = Fixture();
    for (const Format& f : kFormats) {
        CFRef<CFErrorRef> error;
        // adopt lends the empty holder's address to the call, which stores an error there if it
        // fails. The holder then owns it. The same holder serves the read below and must still be
        // empty after both.
        CFRef<CFDataRef> data(CFPropertyListCreateData(nullptr, value, f.format, 0, error.adopt()));
        ASSERT_TRUE(data) << f.name;
        CFPropertyListFormat seen{};
        Value back(CFPropertyListCreateWithData(nullptr, data, 0, &seen, error.adopt()));
        ASSERT_TRUE(back) << f.name;
        EXPECT_EQ(error.get(), nullptr);
        EXPECT_EQ(seen, f.format);
        EXPECT_TRUE(CFEqual(back, value)) << f.name;
        // Key order gets its own check, because two dictionaries with the same entries are equal
        // whatever their order.
        EXPECT_EQ(KeysOf((CFDictionaryRef)back.get()), KeysOf(value)) << f.name;
        ExpectFixtureTypes((CFDictionaryRef)back.get());
    }
}

TEST_F(PListFiles, PlistlibReadsWhatWeWrite) {
    CFRef<CFDictionaryRef> value = Fixture();
    for (const Format& f : kFormats) {
        CFRef<CFDataRef> data(CFPropertyListCreateData(nullptr, value, f.format, 0, nullptr));
        fs::path file = dir_ / (std::string("ours.") + f.name);
        Save(file, data);
        // The script loads the file and compares types and key order too, so an integer read as a
        // float counts as a difference.
        EXPECT_EQ(Python("check", file, f.name), 0) << f.name;
    }
}

TEST_F(PListFiles, WeReadWhatPlistlibWritesAndWriteItBack) {
    for (const Format& f : kFormats) {
        fs::path file = dir_ / (std::string("theirs.") + f.name);
        // This mode writes the shared value with one more entry, 'big', at the end.
        ASSERT_EQ(Python("write", file, f.name), 0);
        CFRef<CFErrorRef> error;
        Value got(CFPropertyListCreateWithData(nullptr, Load(file), 0, nullptr, error.adopt()));
        ASSERT_TRUE(got) << f.name;
        auto d = (CFDictionaryRef)got.get();
        ExpectFixtureTypes(d);
        std::vector<std::string> keys = KeysOf(Fixture());
        // Matches where Python added it: behind all the fixture's keys.
        keys.push_back("big");
        EXPECT_EQ(KeysOf(d), keys) << f.name;
        // The list as read is immutable, so the extra entry is taken out of a mutable copy before
        // the comparison with the fixture.
        CFRef<CFMutableDictionaryRef> withoutBig(CFDictionaryCreateMutableCopy(nullptr, 0, d));
        CFDictionaryRemoveValue(withoutBig, CFSTR("big"));
        EXPECT_TRUE(CFEqual(withoutBig, Fixture())) << f.name;
        // 2^64-1 is beyond every signed type, yet written back unchanged.
        SInt64 v = 0;
        EXPECT_FALSE(CFNumberGetValue((CFNumberRef)CFDictionaryGetValue(d, CFSTR("big")),
                                      kCFNumberSInt64Type, &v));
        // Both input formats are written in both output formats, which makes four trips. The
        // output name depends on the target format alone, so the second round overwrites the files
        // of the first.
        for (const Format& out : kFormats) {
            CFRef<CFDataRef> again(CFPropertyListCreateData(nullptr, got, out.format, 0, nullptr));
            fs::path back = dir_ / (std::string("back.") + out.name);
            Save(back, again);
            EXPECT_EQ(Python("check-big", back, out.name), 0) << f.name << " -> " << out.name;
        }
    }
}

TEST(PList, MutabilityOptions) {
    // One set of bytes serves the three cases, so what differs between them is the option alone.
    CFRef<CFDataRef> data(
        CFPropertyListCreateData(nullptr, Fixture(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    struct Case {
        CFOptionFlags options;
        bool containers, leaves;
    } cases[] = {{kCFPropertyListImmutable, false, false},
                 {kCFPropertyListMutableContainers, true, false},
                 {kCFPropertyListMutableContainersAndLeaves, true, true}};
    for (const Case& c : cases) {
        Value v(CFPropertyListCreateWithData(nullptr, data, c.options, nullptr, nullptr));
        // The cast changes the type and not the object. On an immutable dictionary the call below
        // has to leave it as it was, and the test tells the two apart by whether the entry
        // appears.
        auto d = (CFMutableDictionaryRef)v.get();
        CFDictionarySetValue(d, CFSTR("added"), kCFBooleanTrue);
        EXPECT_EQ(CFDictionaryContainsKey(d, CFSTR("added")), c.containers);
        auto text = (CFMutableStringRef)CFDictionaryGetValue(d, CFSTR("text"));
        CFIndex before = CFStringGetLength(text);
        CFStringAppend(text, CFSTR("!"));
        // The length grows by one just when the leaves are mutable. With mutable containers alone
        // the text must stay as it was.
        EXPECT_EQ(CFStringGetLength(text) == before + 1, c.leaves);

        Value copy(CFPropertyListCreateDeepCopy(nullptr, v, c.options));
        auto nested =
            (CFMutableArrayRef)CFDictionaryGetValue((CFDictionaryRef)copy.get(), CFSTR("nested"));
        CFArrayAppendValue(nested, kCFBooleanFalse);
        // The fixture's 'nested' array has one element, so a count of 2 means the append took
        // effect on the copy.
        EXPECT_EQ(CFArrayGetCount(nested) == 2, c.containers);
        // Even with the immutable option the outer container is a new object.
        EXPECT_NE(copy.get(), v.get());
    }
}

// A copy made to be edited shares the leaves nobody can change and copies
// every other: a later change to the original (an edited text, a buffer lent
// to no-copy data and written over) never shows in the copy.
TEST(PList, DeepCopiesShareOnlyLeavesNoOneCanChange) {
    // The no-copy data below reads straight from this buffer, and kCFAllocatorNull keeps it from
    // freeing the memory. A write to the buffer therefore shows in that data at once.
    UInt8 lent[] = {'l', 'e', 'n', 't'};
    CFRef<CFMutableStringRef> editable(CFStringCreateMutable(nullptr, 0));
    CFStringAppend(editable, CFSTR("edit"));
    CFRef<CFMutableDataRef> growing(CFDataCreateMutable(nullptr, 0));
    CFDataAppendBytes(growing, lent, 4);
    // Each value carries one reference of its own, which is why the shared objects are retained in
    // the table. The loop below drops that reference once the list holds the leaf.
    struct Leaf {
        const char* what;
        CFTypeRef value;
        bool shared; // by the copies whose leaves stay immutable
    } leaves[] = {
        {"immutable text", U8("fixed").release(), true},
        {"immutable data", Data("fixed").release(), true},
        {"mutable text", CFRetain(editable), false},
        {"mutable data", CFRetain(growing), false},
        {"no-copy data", CFDataCreateWithBytesNoCopy(nullptr, lent, 4, kCFAllocatorNull), false},
    };
    auto list = NewArray();
    for (const Leaf& leaf : leaves) {
        CFArrayAppendValue(list, leaf.value);
        CFRelease(leaf.value);
    }
    for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                  kCFPropertyListMutableContainersAndLeaves}) {
        Value copy(CFPropertyListCreateDeepCopy(nullptr, list, options));
        ASSERT_TRUE(copy) << options;
        auto copied = (CFArrayRef)copy.get();
        // The indexes follow the table above: 2 is the mutable text, 3 the mutable data, 4 the
        // no-copy data. The checks further down rely on that order.
        for (CFIndex i = 0; i < CFIndex(std::size(leaves)); ++i) {
            // Mutable leaves must be new objects even where the source cannot change, or an edit
            // of the copy would reach the original.
            const bool shared =
                leaves[i].shared && options != kCFPropertyListMutableContainersAndLeaves;
            // Compares pointers: the very same object must be in both lists if the leaf may be
            // shared, and a different one otherwise. Equality of content is checked separately.
            EXPECT_EQ(CFArrayGetValueAtIndex(copied, i) == CFArrayGetValueAtIndex(list, i), shared)
                << leaves[i].what << " " << options;
            EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(copied, i), CFArrayGetValueAtIndex(list, i)))
                << leaves[i].what << " " << options;
        }
        // The originals change after the copy was made: the text becomes "edited", the data grows
        // to five bytes, and the first lent byte turns into a capital. The copy must still show
        // "edit", a length of 4 and a small l.
        CFStringAppend(editable, CFSTR("ed"));
        CFDataAppendBytes(growing, lent, 1);
        lent[0] = 'L';
        EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(copied, 2), CFSTR("edit"))) << options;
        EXPECT_EQ(CFDataGetLength((CFDataRef)CFArrayGetValueAtIndex(copied, 3)), 4) << options;
        EXPECT_EQ(CFDataGetBytePtr((CFDataRef)CFArrayGetValueAtIndex(copied, 4))[0], 'l')
            << options;
        // Back as they were for the next copy.
        CFStringDelete(editable, CFRangeMake(4, CFStringGetLength(editable) - 4));
        CFDataSetLength(growing, 4);
        lent[0] = 'l';
    }
}

// The binary form stores equal leaves once. Read back, they may be one value
// only while nobody can change it.
TEST(PList, LeavesStoredOnceAreOneValueOnlyWhileImmutable) {
    // The loop makes the list same, bytes, same, bytes from four separate objects, so elements 0
    // and 2 are equal, as are 1 and 3.
    auto list = NewArray();
    for (int i = 0; i < 2; ++i) {
        CFArrayAppendValue(list, U8("same"));
        CFArrayAppendValue(list, Data("bytes"));
    }
    CFRef<CFDataRef> data(
        CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                  kCFPropertyListMutableContainersAndLeaves}) {
        Value v(CFPropertyListCreateWithData(nullptr, data, options, nullptr, nullptr));
        ASSERT_TRUE(v) << options;
        auto read = (CFArrayRef)v.get();
        ASSERT_EQ(CFArrayGetCount(read), 4);
        EXPECT_TRUE(CFEqual(read, list));
        // The edits below need mutable leaves; for the other options reading back an equal list is
        // enough.
        if (options != kCFPropertyListMutableContainersAndLeaves)
            continue;
        // Changes the first of each pair. If the reader had handed out one object for both places,
        // the second of the pair would show the extra character too.
        CFStringAppend((CFMutableStringRef)CFArrayGetValueAtIndex(read, 0), CFSTR("!"));
        CFDataAppendBytes((CFMutableDataRef)CFArrayGetValueAtIndex(read, 1),
                          reinterpret_cast<const UInt8*>("!"), 1);
        EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(read, 2), CFSTR("same")));
        // "bytes" has five characters, so the twin of the changed data did not grow.
        EXPECT_EQ(CFDataGetLength((CFDataRef)CFArrayGetValueAtIndex(read, 3)), 5);
    }
}

TEST(PList, ValidityAndWriteErrors) {
    auto d = NewDict();
    CFDictionarySetValue(d, CFSTR("ok"), CFSTR("yes"));
    EXPECT_TRUE(CFPropertyListIsValid(d, kCFPropertyListXMLFormat_v1_0));
    // A null object is no property list type, so one such value makes the whole dictionary
    // invalid. It is removed again so that the next check fails for the key alone.
    CFDictionarySetValue(d, CFSTR("null"), kCFNull);
    EXPECT_FALSE(CFPropertyListIsValid(d, kCFPropertyListBinaryFormat_v1_0));
    CFDictionaryRemoveValue(d, CFSTR("null"));
    // The dictionary itself accepts a number as a key, but a property list requires strings.
    CFDictionarySetValue(d, Num(kCFNumberIntType, 1), CFSTR("number key"));
    EXPECT_FALSE(CFPropertyListIsValid(d, kCFPropertyListXMLFormat_v1_0));
    for (const Format& f : kFormats) {
        CFRef<CFErrorRef> error;
        EXPECT_EQ(CFPropertyListCreateData(nullptr, d, f.format, 0, error.adopt()), nullptr);
        // A value that cannot be written is reported as a write error, distinct from the code for
        // corrupt input.
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError);
        EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, kCFNull, 0), nullptr);
    }
    // U+0000 has no form in XML at all (the reader never gives one either).
    CFRef<CFStringRef> nul(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>("a\0b"),
                                                   3, kCFStringEncodingUTF8, false));
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, nul), nullptr);
    // The same character in a key, since keys and values both have to be checked by the writer.
    auto keyed = NewDict();
    CFDictionarySetValue(keyed, nul, CFSTR("v"));
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, keyed), nullptr);
    CFRef<CFDataRef> bin(
        CFPropertyListCreateData(nullptr, nul, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    EXPECT_TRUE(bin); // binary holds every character
}

// A binary list of `levels` arrays, each holding the next.
std::string NestedBinary(size_t levels) {
    // Each level is one object. For two levels, object 0 is A1 00 01 at offset 8, an array of one
    // holding object 1, and object 1 is A0 at offset 11, an empty array. The offset table starts
    // at 12 with 00 08 00 0B, and the trailer follows at 16.
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < levels; ++i) {
        offsets.push_back(out.size());
        bool last = i + 1 == levels;
        out.push_back(char(last ? 0xA0 : 0xA1));
        if (!last) {
            // References take two bytes, high byte first, so the number of levels has to stay
            // below 65536. The offsets below have the same width.
            out.push_back(char((i + 1) >> 8));
            out.push_back(char((i + 1) & 0xFF));
        }
    }
    size_t table = out.size();
    for (size_t off : offsets) {
        out.push_back(char(off >> 8));
        out.push_back(char(off & 0xFF));
    }
    std::string trailer(32, '\0');
    // Byte 6 is the width of an offset and byte 7 that of a reference, two bytes each.
    trailer[6] = 2;
    trailer[7] = 2;
    // Writes two 64-bit big-endian numbers, the object count in bytes 8 to 15 and the table's
    // position in bytes 24 to 31. The first step shifts by 56 bits, the last by 0. Bytes 16 to 23
    // stay zero and name object 0 as the top.
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = char((UInt64(levels) >> (56 - 8 * i)) & 0xFF);
        trailer[24 + i] = char((UInt64(table) >> (56 - 8 * i)) & 0xFF);
    }
    return out + trailer;
}

std::string NestedXML(size_t levels) {
    // The same shape as the binary helper, one array per level with the innermost empty, so both
    // formats can be tested at the same depth.
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (size_t i = 0; i < levels; ++i)
        s += "<array>";
    for (size_t i = 0; i < levels; ++i)
        s += "</array>";
    return s + "</plist>";
}

// A binary list holding the one object given.
std::string Single(const std::string& object) {
    std::string out = "bplist00" + object;
    size_t table = out.size();
    // The object starts right after the eight header bytes, so the one offset in the table is 8.
    out.push_back(8);
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    // The table's position is stored in the last byte alone, so header and object together must
    // stay below 256 bytes. A ten-byte object puts the table at 18.
    trailer[31] = char(table);
    return out + trailer;
}

// A refusal has three parts: no value, the code for corrupt input, and a description that is not
// empty. Whatever is wrong with the bytes, the code is the same, so the label tells the cases
// apart.
void ExpectRefused(const std::string& bytes, const std::string& label) {
    CFRef<CFErrorRef> error;
    Value v(CFPropertyListCreateWithData(nullptr, Data(bytes), 0, nullptr, error.adopt()));
    EXPECT_FALSE(v) << label;
    EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError) << label;
    CFRef<CFStringRef> text(CFErrorCopyDescription(error));
    EXPECT_GT(CFStringGetLength(text), 0) << label;
}

TEST(PList, DepthIsBounded) {
    // Exactly the limit still has to be read in both formats; the next checks go one level
    // further.
    for (size_t levels : {size_t(kPXPropertyListMaxDepth)}) {
        for (const std::string& bytes : {NestedBinary(levels), NestedXML(levels)}) {
            Value v(CFPropertyListCreateWithData(nullptr, Data(bytes), 0, nullptr, nullptr));
            EXPECT_TRUE(v);
        }
    }
    ExpectRefused(NestedBinary(kPXPropertyListMaxDepth + 1), "binary too deep");
    ExpectRefused(NestedXML(kPXPropertyListMaxDepth + 1), "xml too deep");
    // A reader that recursed without a limit would run out of stack here. XML is used because the
    // binary helper's two-byte references cannot count this far.
    ExpectRefused(NestedXML(200000), "xml far too deep");
    // Writing refuses what reading would refuse.
    auto top = NewArray();
    // Points to the innermost array without owning it. The array around it retains the new one
    // before the local reference ends, so the pointer stays good.
    CFMutableArrayRef at = top;
    // The top array and one more for each step make one level above the limit.
    for (int i = 0; i < kPXPropertyListMaxDepth; ++i) {
        auto next = NewArray();
        CFArrayAppendValue(at, next);
        at = next;
    }
    EXPECT_EQ(CFPropertyListCreateData(nullptr, top, kCFPropertyListBinaryFormat_v1_0, 0, nullptr),
              nullptr);
    EXPECT_FALSE(CFPropertyListIsValid(top, kCFPropertyListXMLFormat_v1_0));
}

TEST(PList, MalformedBinaryIsRefused) {
    std::string good = NestedBinary(2); // [[]]
    // Overwrites as many bytes as it is given and leaves the length alone, so each case differs
    // from a good list in one field. The lengths passed with the strings keep their zero bytes.
    auto patched = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The trailer is the last 32 bytes; for this list it starts at 16 of 48.
    size_t trailer = good.size() - 32;
    // Writing zeros at 9 turns the reference to object 1 into one to object 0, so the array
    // contains itself. At trailer - 2 the second table entry becomes 0xFFF0, far past the 48
    // bytes. The long counts aim at arithmetic: the wide string claims 2^62 characters of two
    // bytes, and 2^63 is just beyond a signed 64-bit number. Marker 15 declares an integer of 2^5
    // = 32 bytes.
    struct Case {
        std::string bytes;
        const char* label;
    } cases[] = {
        {"", "empty"},
        {"bplist00", "header only"},
        {"hello there, not a plist", "garbage"},
        {patched(trailer + 6, std::string("\x09", 1)), "offset size 9"},
        {patched(trailer + 7, std::string("\0", 1)), "reference size 0"},
        {patched(trailer + 8, std::string("\x7f\0\0\0\0\0\0\0", 8)), "huge object count"},
        {patched(trailer + 16, std::string("\0\0\0\0\0\0\0\x05", 8)), "top object out of range"},
        {patched(trailer + 24, std::string("\0\0\0\0\0\0\xff\xff", 8)), "table past the end"},
        {patched(trailer - 2, std::string("\xff\xf0", 2)), "object offset past the table"},
        {patched(9, std::string("\0\0", 2)), "array holds itself"},
        {Single(std::string("\xAF\x13\x3f\xff\xff\xff\xff\xff\xff\xff", 10)),
         "huge declared count"},
        {Single(std::string("\x4F\x13\x7f\xff\xff\xff\xff\xff\xff\xff", 10)), "huge data length"},
        {Single(std::string("\x5F\x10\xff", 3)), "string past the end"},
        {Single(std::string("\x6F\x13\x40\0\0\0\0\0\0\0", 10)), "wide string overflow"},
        {Single(std::string("\x13\x01", 2)), "integer past the end"},
        {Single(std::string("\x15\x01", 2)), "integer of 32 bytes"},
        {Single(std::string("\x00", 1)), "null marker"},
        {Single(std::string("\x80", 1)), "UID"},
        {Single(std::string("\x33\x7f\xf8\0\0\0\0\0\0", 9)), "date that is no number"},
        {Single(std::string("\x33\x7f\xf0\0\0\0\0\0\0", 9)), "date at infinity"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.bytes, c.label);

    // A dictionary whose key is a number.
    std::string dict = "bplist00";
    // D1 is a dictionary of one pair whose key is object 1 and whose value is object 2. These are
    // 10 05 and 10 06, the integers 5 and 6.
    dict += std::string("\xD1\x01\x02\x10\x05\x10\x06", 7);
    // The objects start at 8, 11 and 13. Their seven bytes end at 15, which is where the table
    // begins and what the trailer's last byte says.
    dict += std::string("\x08\x0b\x0d", 3);
    std::string t(32, '\0');
    t[6] = 1;
    t[7] = 1;
    t[15] = 3;
    t[31] = 15;
    ExpectRefused(dict + t, "number key");
}

TEST(PList, EveryTruncationAndByteFlipIsHandled) {
    for (const Format& f : kFormats) {
        CFRef<CFDataRef> data(CFPropertyListCreateData(nullptr, Fixture(), f.format, 0, nullptr));
        std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                          size_t(CFDataGetLength(data)));
        for (size_t n = 0; n < bytes.size(); ++n) {
            CFRef<CFErrorRef> error;
            Value v(CFPropertyListCreateWithData(nullptr, Data(bytes.substr(0, n)), 0, nullptr,
                                                 error.adopt()));
            // A binary list ends with its trailer, so each shortened one must fail. A shortened
            // XML list may still be whole, for example when just its last line break is missing.
            EXPECT_TRUE(!v || f.format == kCFPropertyListXMLFormat_v1_0) << n;
            // A failed read must come with an error and a successful one without.
            EXPECT_EQ(!v, error.get() != nullptr) << n;
        }
        for (size_t i = 0; i < bytes.size(); ++i) { // must not crash, hang or leak
            std::string flipped = bytes;
            // Exclusive-or with a constant other than zero changes the byte whatever it was.
            flipped[i] = char(flipped[i] ^ 0xA5);
            // The result is not checked, since a changed byte inside a text or a number can still
            // give a proper list. What counts is that the reader returns.
            Value v(CFPropertyListCreateWithData(nullptr, Data(flipped), 0, nullptr, nullptr));
        }
    }
}

TEST(PList, MalformedXMLIsRefused) {
    const char* head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // ExpectRefused adds no closing tag, so the loop below appends it. In "unclosed" that tag
    // arrives while the array is still open, and in "open comment" it is swallowed by the comment.
    // The small integer is one below -2^63, and the byte C3 announces a second byte that does not
    // follow.
    struct Case {
        std::string body;
        const char* label;
    } cases[] = {
        {"<dict><integer>1</integer><string>x</string></dict>", "number key"},
        {"<dict><key>a</key></dict>", "key without value"},
        {"<integer>12abc</integer>", "bad integer"},
        {"<integer>99999999999999999999999</integer>", "integer too large"},
        {"<integer>-9223372036854775809</integer>", "integer too small"},
        {"<real>one</real>", "bad real"},
        {"<date>yesterday</date>", "bad date"},
        {"<data>!!!</data>", "bad data"},
        {"<array><string>x</string>", "unclosed"},
        {"<string>\xC3</string>", "not UTF-8"},
        {"<!-- unterminated", "open comment"},
    };
    for (const Case& c : cases)
        ExpectRefused(std::string(head) + c.body + "</plist>", c.label);
}

TEST(PList, XMLValuesReadExactly) {
    // The integers are the two extremes, -2^63 and 2^64 - 1. The real is written without a decimal
    // point, so its kind can come from the tag alone.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                      "<key>n</key><integer>-9223372036854775808</integer>"
                      "<key>u</key><integer>18446744073709551615</integer>"
                      "<key>r</key><real>2</real>"
                      "<key>late</key><date>2100-06-01T00:00:00Z</date>"
                      "<key>early</key><date>1900-01-01T00:00:00Z</date>"
                      "<key>s</key><string>&lt;&#x263A;&amp;</string>"
                      "<!-- <integer>5</integer> is a comment --></dict></plist>";
    Value v(CFPropertyListCreateFromXMLData(nullptr, Data(xml), 0, nullptr));
    ASSERT_TRUE(v);
    auto d = (CFDictionaryRef)v.get();
    EXPECT_TRUE(CFNumberIsFloatType((CFNumberRef)CFDictionaryGetValue(d, CFSTR("r"))));
    // Seconds from the start of 2001. From there to June 2100 it is 36310 days, 24 leap days among
    // them, and times 86400 that is 3137184000.
    EXPECT_EQ(CFDateGetAbsoluteTime((CFDateRef)CFDictionaryGetValue(d, CFSTR("late"))),
              3137184000.0);
    // From 1900 to 2001 it is 36890 days, with 25 leap days because 1900 had none, and the count
    // runs backwards from 2001.
    EXPECT_EQ(CFDateGetAbsoluteTime((CFDateRef)CFDictionaryGetValue(d, CFSTR("early"))),
              -3187296000.0);
    // The character reference 263A is the three bytes E2 98 BA in UTF-8.
    CFRef<CFStringRef> s = U8("<\xE2\x98\xBA&");
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, CFSTR("s")), s));
    // Sends the same values through both writers, so the extremes and the far dates have to
    // survive there as well.
    for (const Format& f : kFormats) {
        CFRef<CFDataRef> out(CFPropertyListCreateData(nullptr, v, f.format, 0, nullptr));
        Value back(CFPropertyListCreateWithData(nullptr, out, 0, nullptr, nullptr));
        EXPECT_TRUE(CFEqual(back, v)) << f.name;
    }
    Value marked(CFPropertyListCreateWithData(
        nullptr, Data("\xEF\xBB\xBF<plist><string>x</string></plist>"), 0, nullptr, nullptr));
    EXPECT_TRUE(CFEqual(marked, CFSTR("x"))); // a UTF-8 byte-order mark is allowed
    CFRef<CFStringRef> why;
    // This call reports its failure as a string and not as an error object. The holder takes
    // ownership of it.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, Data("nonsense"), 0, why.adopt()), nullptr);
    EXPECT_TRUE(why);
}

// A date the XML stamp can hold is written and read back; one it cannot (outside
// the years -999 to 9999, or not a number) makes the XML writer fail, never write a
// stamp the reader refuses. Binary holds every date.
TEST(PList, DatesXMLCannotStampAreRefusedNotWrittenUnreadable) {
    // Seconds from the start of 2001 to the start of the years -999 and 10000. The first is the
    // earliest moment a stamp can hold, the second is the first moment too late.
    constexpr double kYearMinus999 = -94670899200.0, kYear10000 = 252423993600.0;
    // The limits are tested from both sides, one second apart: the start of year -999 and the last
    // second of 9999 are written, the second before and the second after are not.
    const struct {
        double at;
        bool xml;
    } cases[] = {
        {kYearMinus999, true},
        {kYear10000 - 1, true},
        {kYearMinus999 - 1, false},
        {kYear10000, false},
        {-6.4e13, false}, // a year near -2,000,000
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        auto d = NewDict();
        CFDictionarySetValue(d, CFSTR("when"), CFRef<CFDateRef>(CFDateCreate(nullptr, c.at)));
        CFRef<CFErrorRef> error;
        CFRef<CFDataRef> xml(
            CFPropertyListCreateData(nullptr, d, kCFPropertyListXMLFormat_v1_0, 0, error.adopt()));
        EXPECT_EQ(bool(xml), c.xml) << c.at;
        if (xml) {
            // A stamp that was written must read back as the same moment.
            Value back(CFPropertyListCreateWithData(nullptr, xml, 0, nullptr, nullptr));
            EXPECT_TRUE(CFEqual(back, d)) << c.at;
        } else {
            EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError) << c.at;
        }
        CFRef<CFDataRef> bin(
            CFPropertyListCreateData(nullptr, d, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
        EXPECT_TRUE(bin) << c.at;
    }
}

// What the XML reader accepts in strings and keys, the XML writer writes back
// so that it reads the same: control characters as character references.
TEST(PList, XMLControlCharactersRoundTrip) {
    // Ends inside an open key, after a k. The loop adds the case's text there and again after a v
    // in the string, so keys and values go through the same checks and neither is empty.
    const char* head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k";
    // The pair a, CR, LF, b must keep its carriage return, so the reader does not fold line ends
    // into one line feed. A CR written as a reference has to survive for the same reason.
    struct Case {
        std::string text; // as the file holds it, in a key and in a string
        std::string value;
    } cases[] = {
        {"\x01", "\x01"},
        {"&#1;", "\x01"},
        {"bell \x07", "bell \x07"},
        {"&#x1F;&#x1b;", "\x1f\x1b"},
        {"&#13;", "\r"},
        {"a\r\nb", "a\r\nb"},
        {"tab\tline\n", "tab\tline\n"},
        {"\x02&amp;&lt;\x03&gt;", "\x02&<\x03>"},
        {"\x7f", "\x7f"},
    };
    for (const Case& c : cases) {
        std::string xml = head + c.text + "</key><string>v" + c.text + "</string></dict></plist>";
        Value read(CFPropertyListCreateWithData(nullptr, Data(xml), 0, nullptr, nullptr));
        ASSERT_TRUE(read) << c.value;
        // Going through a C string is enough here, as no case has a zero byte. Those are handled
        // separately below.
        CFRef<CFStringRef> key = U8(("k" + c.value).c_str());
        CFRef<CFStringRef> value = U8(("v" + c.value).c_str());
        EXPECT_TRUE(CFEqual(CFDictionaryGetValue((CFDictionaryRef)read.get(), key), value))
            << c.value;
        for (const Format& f : kFormats) {
            CFRef<CFDataRef> written(CFPropertyListCreateData(nullptr, read, f.format, 0, nullptr));
            ASSERT_TRUE(written) << f.name << " " << c.value;
            Value back(CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr));
            EXPECT_TRUE(back && CFEqual(back, read)) << f.name << " " << c.value;
        }
    }
    // U+0000 has no form in XML, neither as a reference nor as a raw byte:
    // a file that holds one is damaged, as the writer could never make it.
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length; without it the string would stop at the zero
    // byte and the case would test nothing. Each text starts inside the open key, so it has to
    // close the key itself.
    const struct {
        std::string text;
        const char* where;
    } nuls[] = {
        {"&#0;</key><string/>", "reference in a key"},
        {"</key><string>a&#0;b</string>", "reference in a string"},
        {"a\0b</key><string/>"s, "byte in a key"},
        {"</key><string>a\0b</string>"s, "byte in a string"},
        {"</key><string><![CDATA[a\0b]]></string>"s, "byte in CDATA"},
        {"</key><string>ab</string>\0"s, "byte after a value"},
    };
    for (const auto& c : nuls)
        ExpectRefused(std::string(head) + c.text + "</dict></plist>", c.where);
}

// A binary list of the objects given, the first at the top; one-byte
// references and offsets.
std::string BinaryList(const std::vector<std::string>& objects) {
    // Unlike Single, this takes several objects that can refer to each other by their index in the
    // list.
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    size_t table = out.size();
    // One byte per offset, so header and objects together must stay below 256 bytes. The table's
    // position in the trailer has the same limit.
    for (size_t off : offsets)
        out.push_back(char(off));
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[31] = char(table);
    return out + trailer;
}

// A key given twice in one dictionary: the later entry wins, in both formats.
TEST(PList, RepeatedKeysTakeTheLastValue) {
    // Put in front of the XML inputs and of the expected values, which are kept without it.
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // In binary, a dictionary lists all its key references before its value references. D2 01 01
    // 02 03 uses key object 1 twice, with the values in objects 2 and 3, which are the integers 1
    // and 3, so 3 wins. The D3 case reaches the same text through two separate key objects, 1 and
    // 3. The literals are split after \x51 because the letter behind it could be read as another
    // hex digit.
    struct Case {
        std::string bytes;
        std::string expected; // the same value written as XML
        const char* label;
    } cases[] = {
        {head + "<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                "<key>a</key><integer>3</integer></dict></plist>",
         "<dict><key>a</key><integer>3</integer><key>b</key><integer>2</integer></dict>",
         "integers"},
        {head + "<dict><key>a</key><real>1.5</real><key>d</key><date>2001-01-02T00:00:00Z</date>"
                "<key>a</key><string>x</string><key>a</key><real>2.5</real></dict></plist>",
         "<dict><key>a</key><real>2.5</real><key>d</key><date>2001-01-02T00:00:00Z</date></dict>",
         "three times, values of other kinds between"},
        {head + "<dict><key>a</key><dict><key>x</key><integer>1</integer><key>x</key>"
                "<integer>9</integer></dict><key>b</key><data>AQI=</data><key>a</key>"
                "<array><integer>5</integer><true/></array></dict></plist>",
         "<dict><key>a</key><array><integer>5</integer><true/></array>"
         "<key>b</key><data>AQI=</data></dict>",
         "a container replaced, with repeats of its own"},
        {head + "<array><dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer>"
                "</dict><dict><key>k</key><integer>3</integer></dict></array></plist>",
         "<array><dict><key>k</key><integer>2</integer></dict>"
         "<dict><key>k</key><integer>3</integer></dict></array>",
         "dictionaries side by side keep their own keys"},
        {head + "<dict><key>a&amp;b</key><integer>1</integer><key>a&#38;b</key>"
                "<integer>2</integer><key/><false/><key></key><true/></dict></plist>",
         "<dict><key>a&amp;b</key><integer>2</integer><key></key><true/></dict>",
         "the same key spelt two ways; the empty key"},
        {BinaryList({std::string("\xD2\x01\x01\x02\x03", 5),
                     "\x51"
                     "a",
                     std::string("\x10\x01", 2), std::string("\x10\x03", 2)}),
         "<dict><key>a</key><integer>3</integer></dict>", "binary, one key object twice"},
        {BinaryList({std::string("\xD3\x01\x02\x03\x04\x05\x06", 7),
                     "\x51"
                     "a",
                     "\x51"
                     "b",
                     "\x51"
                     "a",
                     std::string("\x10\x01", 2), std::string("\x10\x02", 2),
                     std::string("\x10\x03", 2)}),
         "<dict><key>a</key><integer>3</integer><key>b</key><integer>2</integer></dict>",
         "binary, two key objects of one text"},
    };
    for (const Case& c : cases) {
        CFRef<CFErrorRef> error;
        Value read(CFPropertyListCreateWithData(nullptr, Data(c.bytes), 0, nullptr, error.adopt()));
        ASSERT_TRUE(read) << c.label;
        // The expected text names each key once, so reading it does not depend on the rule under
        // test.
        Value expected(CFPropertyListCreateWithData(nullptr, Data(head + c.expected + "</plist>"),
                                                    0, nullptr, nullptr));
        ASSERT_TRUE(expected) << c.label;
        // Dictionaries are equal only if their counts agree, so a repeated key kept as a second
        // entry would fail here too.
        EXPECT_TRUE(CFEqual(read, expected)) << c.label;
    }
}

} // namespace
