// The resource-fork format, the Resource Manager on files, string lists and
// the bundle's location.
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/Compression.h"
#include "platform/resources/ResourceFork.h"
#include "platform/resources/ResourceManager.h"
#include "platform/resources/StringLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Tests the resource code from single bytes up to whole files. Helpers lay out forks and
// AppleDouble files by hand in big-endian order, and the format tests compare the builders' output
// and the parsers' results with them. The Resource Manager tests work on real files in a temporary
// folder that is removed when a test ends. They share process-wide state: the open resource files,
// the current one among them, and the last error, so ResError is read right after the call it
// judges. The string list and bundle tests change the bundle path and the environment, and put the
// path back when they finish.
std::vector<UInt8> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Replaces the file's content, or creates it. The stream is closed when the function returns, so
// the bytes are on file before the next call of a test opens the path.
void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites four bytes in place, highest first, whatever the machine's own byte order. The vector
// must already reach to at + 4, as the index is not checked: Put32(f, 8, 0x7FFFFFFF) sets bytes 8
// to 11 to 7F FF FF FF.
void Put32(std::vector<UInt8>& v, size_t at, UInt32 x) {
    v[at] = UInt8(x >> 24);
    v[at + 1] = UInt8(x >> 16);
    v[at + 2] = UInt8(x >> 8);
    v[at + 3] = UInt8(x);
}

void Put16(std::vector<UInt8>& v, size_t at, UInt16 x) {
    v[at] = UInt8(x >> 8);
    v[at + 1] = UInt8(x);
}

// Each byte is widened to UInt32 before its shift, because a UInt8 would be promoted to a signed
// int and a high byte of 0x80 or more would not fit it after a shift by 24.
UInt32 Get32(const std::vector<UInt8>& v, size_t at) {
    return (UInt32(v[at]) << 24) | (UInt32(v[at + 1]) << 16) | (UInt32(v[at + 2]) << 8) | v[at + 3];
}

// The type is taken as an array of five chars, four letters and the closing zero, so a code of
// another length does not compile. Short codes are padded with a space, as in "STR ".
PXResourceEntry Entry(const char (&type)[5], SInt16 id, std::string data,
                      const char* name = nullptr, UInt8 attributes = 0) {
    PXResourceEntry e;
    e.type = FourCC(type);
    e.id = id;
    e.attributes = attributes;
    // Having no name is kept apart from having an empty one; the fork marks the former with a name
    // offset of 0xFFFF.
    e.hasName = name != nullptr;
    e.name = name ? name : "";
    e.data.assign(data.begin(), data.end());
    return e;
}

// Appends big-endian numbers and raw bytes, for the byte tables below.
struct Bytes {
    // Calls return the object itself, so a table can be written as one chain that reads in file
    // order. The larger widths are built from the smaller: U24(13) appends 00, then 00 0D.
    std::vector<UInt8> v;
    Bytes& U8(UInt8 x) {
        v.push_back(x);
        return *this;
    }
    Bytes& U16(UInt16 x) { return U8(UInt8(x >> 8)).U8(UInt8(x)); }
    Bytes& U24(UInt32 x) { return U8(UInt8(x >> 16)).U16(UInt16(x)); }
    Bytes& U32(UInt32 x) { return U16(UInt16(x >> 16)).U16(UInt16(x)); }
    // Appends the letters without the closing zero. A Pascal string therefore needs its length put
    // in front by the caller, as in U8(4).Text("Main").
    Bytes& Text(const char* s) {
        v.insert(v.end(), s, s + std::strlen(s));
        return *this;
    }
    Bytes& Zeros(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
};

// The entries of the sample fork: two types, a named resource, an empty one.
std::vector<PXResourceEntry> SampleEntries() {
    // The order matters: the hand-written fork lists its references and data in the same order,
    // and the two are compared byte for byte.
    return {Entry("Doct", 128, "dock data", "Main", resPurgeable), Entry("Doct", 129, ""),
            Entry("STR ", -16396, "hello")};
}

// The sample fork written out by hand from the format, so that a mistake
// shared by our reader and our writer cannot pass.
std::vector<UInt8> SampleFork() {
    Bytes b;
    // Header: data at 256, 26 bytes of it; map at 282, 87 bytes long.
    b.U32(256).U32(282).U32(26).U32(87);
    b.Zeros(240); // reserved for the system and the application
    // Data, each with its length first.
    b.U32(9).Text("dock data"); // Doct 128, at data offset 0
    b.U32(0);                   // Doct 129, at 13
    b.U32(5).Text("hello");     // STR -16396, at 17
    // Map: a copy of the header, the next map's handle, the file reference,
    // the map's attributes, the type list at 28 and the name list at 82.
    b.U32(256).U32(282).U32(26).U32(87);
    b.U32(0).U16(0).U16(0).U16(28).U16(82);
    // Type list: two types (less one); each with its count less one and its
    // reference list, from the start of the type list.
    b.U16(1);
    b.Text("Doct").U16(1).U16(18);
    b.Text("STR ").U16(0).U16(42);
    // References: ID, name offset (0xFFFF: none), attributes, data offset
    // (3 bytes), a handle's room.
    b.U16(128).U16(0).U8(resPurgeable).U24(0).U32(0);
    b.U16(129).U16(0xFFFF).U8(0).U24(13).U32(0);
    b.U16(UInt16(-16396)).U16(0xFFFF).U8(0).U24(17).U32(0);
    // Name list: "Main" as a Pascal string.
    b.U8(4).Text("Main");
    // 282 bytes before the map and 87 in it. EXPECT is used because the ASSERT macros return
    // without a value and so do not compile in a function that returns one.
    EXPECT_EQ(369u, b.v.size());
    return b.v;
}

// An AppleDouble file written out by hand: Finder information of 32 bytes of
// 7, then a resource fork of the bytes 1, 2, 3.
std::vector<UInt8> SampleAppleDouble() {
    // The fixed part takes 4 + 4 + 16 + 2 = 26 bytes and each of the two entries 12, so the first
    // content lies at 50 and the second at 50 + 32 = 82.
    Bytes b;
    b.U32(0x00051607).U32(0x00020000); // magic number, version 2
    b.Zeros(16);                       // filler
    b.U16(2);                          // entries
    b.U32(9).U32(50).U32(32);          // Finder information: ID 9, at 50, 32 bytes
    b.U32(2).U32(82).U32(3);           // resource fork: ID 2, at 82, 3 bytes
    b.v.insert(b.v.end(), 32, 7);
    b.U8(1).U8(2).U8(3);
    return b.v;
}

class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen letters over the six X's, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/pxresXXXXXX";
        path_ = mkdtemp(pattern);
    }
    // Runs on each way out of a test, also when a failed ASSERT returns early. The quotes keep the
    // path one word for the shell.
    ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The start of a program file: an ELF header, then zeros.
std::vector<UInt8> Program() {
    // Read as a fork header, the first four bytes would put the data at 0x7F454C46, far beyond
    // these 8192 bytes.
    std::vector<UInt8> bytes(8192, 0);
    const UInt8 elf[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(elf), std::end(elf), bytes.begin());
    return bytes;
}

} // namespace

// ---- The fork format ----

TEST(ResourceFork, ReadsAndWritesEveryField) {
    std::vector<UInt8> fork = SampleFork();
    std::vector<UInt8> written;
    // The builder is checked against the hand-written bytes first, and the parser then reads those
    // same bytes and not the builder's output.
    ASSERT_EQ(noErr, PXBuildResourceFork(SampleEntries(), 0, written));
    EXPECT_EQ(fork, written);
    std::vector<PXResourceEntry> read;
    ASSERT_EQ(noErr, PXParseResourceFork(fork.data(), fork.size(), read));
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(FourCC("Doct"), read[0].type);
    EXPECT_EQ(128, read[0].id);
    EXPECT_TRUE(read[0].hasName);
    EXPECT_EQ("Main", read[0].name);
    EXPECT_EQ(resPurgeable, read[0].attributes);
    EXPECT_EQ("dock data", std::string(read[0].data.begin(), read[0].data.end()));
    EXPECT_FALSE(read[1].hasName);
    EXPECT_TRUE(read[1].data.empty());
    EXPECT_EQ(-16396, read[2].id);
    EXPECT_EQ(FourCC("STR "), read[2].type);
}

TEST(ResourceFork, EmptyForkAndEmptyMapAreEmpty) {
    std::vector<PXResourceEntry> read;
    // A null pointer is accepted together with length 0: a fork of no bytes holds no resources and
    // is no error.
    EXPECT_EQ(noErr, PXParseResourceFork(nullptr, 0, read));
    std::vector<UInt8> empty;
    ASSERT_EQ(noErr, PXBuildResourceFork({}, 0, empty));
    EXPECT_EQ(noErr, PXParseResourceFork(empty.data(), empty.size(), read));
    EXPECT_TRUE(read.empty());
}

TEST(ResourceFork, BrokenForksAreRefused) {
    const std::vector<UInt8> good = SampleFork();
    // Offsets are worked out from the sample's own header: the map is at 282, its type list at 282
    // + 28 = 310 and the first reference at 310 + 18 = 328.
    const size_t mapOffset = Get32(good, 4);
    const size_t typeList = mapOffset + 28;
    const size_t firstRef = typeList + 2 + 2 * 8; // two types
    // A row cuts the fork short or changes one field, with the rest left valid, so that the
    // refusal can be put down to that field. In a type's eight bytes the count is at 4 and the
    // list offset at 6; in a reference the name offset is at 2 and the data offset at 5. Setting
    // byte 328 + 5 to 0x7F, for example, moves the data offset from 0 to 0x7F0000.
    struct Case {
        const char* what;
        void (*damage)(std::vector<UInt8>&, size_t mapOffset, size_t typeList, size_t firstRef);
    } cases[] = {
        {"shorter than a header", [](auto& f, size_t, size_t, size_t) { f.resize(10); }},
        {"cut inside the map", [](auto& f, size_t m, size_t, size_t) { f.resize(m + 20); }},
        {"data beyond the end", [](auto& f, size_t, size_t, size_t) { Put32(f, 8, 0x7FFFFFFF); }},
        {"map offset beyond the end",
         [](auto& f, size_t, size_t, size_t) { Put32(f, 4, UInt32(f.size())); }},
        {"map shorter than its header", [](auto& f, size_t, size_t, size_t) { Put32(f, 12, 12); }},
        {"type list outside the map",
         [](auto& f, size_t m, size_t, size_t) { Put16(f, m + 24, 0xFFF0); }},
        {"too many types", [](auto& f, size_t, size_t t, size_t) { Put16(f, t, 0x7FFF); }},
        {"too many resources of a type",
         [](auto& f, size_t, size_t t, size_t) { Put16(f, t + 2 + 4, 0x7FFF); }},
        {"reference list outside the map",
         [](auto& f, size_t, size_t t, size_t) { Put16(f, t + 2 + 6, 0xFFF0); }},
        {"name outside the map",
         [](auto& f, size_t, size_t, size_t r) { Put16(f, r + 2, 0x7000); }},
        {"data offset beyond the data", [](auto& f, size_t, size_t, size_t r) { f[r + 5] = 0x7F; }},
        {"data length beyond the data",
         [](auto& f, size_t, size_t, size_t) { Put32(f, 256, 0x00FFFFFF); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so the damage of one does not reach the next.
        std::vector<UInt8> fork = good;
        c.damage(fork, mapOffset, typeList, firstRef);
        std::vector<PXResourceEntry> read;
        EXPECT_EQ(mapReadErr, PXParseResourceFork(fork.data(), fork.size(), read)) << c.what;
        // A refusal must also leave nothing behind in the output: entries read before the bad
        // field was met are not handed out.
        EXPECT_TRUE(read.empty()) << c.what;
    }
}

TEST(ResourceFork, SharedDataCannotMultiplyWhatIsCopied) {
    // Many references to one large block would copy it once per reference: a
    // fork of a few kilobytes must not turn into gigabytes.
    std::vector<PXResourceEntry> entries;
    // Only the first entry has data, 4000 bytes; the others have a length field of 0. The fork
    // comes to about 20 KB, yet with the references redirected it would give 1000 * 4000 bytes,
    // about 4 MB.
    for (int i = 0; i < 1000; i++)
        entries.push_back(Entry("blob", SInt16(i), i == 0 ? std::string(4000, 'x') : ""));
    std::vector<UInt8> fork;
    ASSERT_EQ(noErr, PXBuildResourceFork(entries, 0, fork));
    // Skips the 28 bytes of the map's header, the type count and the single type's eight bytes, to
    // reach the first reference.
    size_t refs = Get32(fork, 4) + 28 + 2 + 8;
    for (int i = 1; i < 1000; i++) { // every reference now points at the first data
        size_t r = refs + size_t(i) * 12;
        // Bytes 5 to 7 of a reference are the data offset; zero is where the first resource's
        // block lies. Each reference is valid by itself, so only a limit on the sum can refuse
        // this fork.
        fork[r + 5] = fork[r + 6] = fork[r + 7] = 0;
    }
    std::vector<PXResourceEntry> read;
    EXPECT_EQ(mapReadErr, PXParseResourceFork(fork.data(), fork.size(), read));
}

TEST(ResourceFork, EveryTruncationAndByteFlipIsHandled) {
    const std::vector<UInt8> good = SampleFork();
    std::vector<PXResourceEntry> read;
    for (size_t n = 0; n < good.size(); n++)
        PXParseResourceFork(good.data(), n, read); // must neither crash nor overread
    for (size_t i = 0; i < good.size(); i++)
        for (UInt8 flip : {0x01, 0x80, 0xFF}) {
            // The three masks flip the lowest bit, the highest bit and the whole byte, which makes
            // 369 * 3 = 1107 damaged forks. Some stay readable, for instance when the byte belongs
            // to a name or to the data, so both outcomes are accepted.
            std::vector<UInt8> fork = good;
            fork[i] ^= flip;
            if (PXParseResourceFork(fork.data(), fork.size(), read) != noErr) {
                EXPECT_TRUE(read.empty());
                continue;
            }
            // Whatever a damaged map still says, it cannot yield more than it holds.
            size_t total = 0;
            for (const PXResourceEntry& e : read)
                total += e.data.size();
            EXPECT_LE(total, fork.size());
        }
}

TEST(ResourceFork, WhatTheFormatCannotHoldIsRefused) {
    std::vector<PXResourceEntry> entries;
    // 6000 references of 12 bytes take 72000 bytes. The name list comes after them and its offset
    // has 16 bits, so it could not be given: 65535 is the most it can hold.
    for (int i = 0; i < 6000; i++) // reference lists beyond 16-bit offsets
        entries.push_back(Entry("many", SInt16(i), ""));
    std::vector<UInt8> fork;
    EXPECT_EQ(addResFailed, PXBuildResourceFork(entries, 0, fork));
    // A lone resource sits at data offset 0, so it is the 33 MB of data that is refused here and
    // not an offset.
    std::vector<PXResourceEntry> big{Entry("big ", 1, std::string(33u << 20, 'b'))};
    EXPECT_EQ(addResFailed, PXBuildResourceFork(big, 0, fork));
}

TEST(AppleDouble, ReadsAndWritesAndRefusesBrokenFiles) {
    const std::vector<UInt8> bytes = SampleAppleDouble();
    std::vector<UInt8> written;
    // The builder is given only IDs and contents. It has to work out the offsets 50 and 82 by
    // itself for the bytes to match.
    PXBuildAppleDouble({{kPXAppleDoubleFinderInfo, std::vector<UInt8>(32, 7)},
                        {kPXAppleDoubleResourceFork, {1, 2, 3}}},
                       written);
    EXPECT_EQ(bytes, written);
    std::vector<PXAppleDoubleEntry> read;
    ASSERT_EQ(noErr, PXParseAppleDouble(bytes.data(), bytes.size(), read));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(kPXAppleDoubleFinderInfo, read[0].id);
    EXPECT_EQ(std::vector<UInt8>(32, 7), read[0].data);
    EXPECT_EQ(kPXAppleDoubleResourceFork, read[1].id);
    EXPECT_EQ(std::vector<UInt8>({1, 2, 3}), read[1].data);

    std::vector<UInt8> badMagic = bytes;
    // Turns the magic number 0x00051607 into 0x00051600, the one of the related AppleSingle
    // format.
    badMagic[3] = 0;
    std::vector<UInt8> entryOutside = bytes;
    // Past the fixed 26 bytes and the first entry's 12, the length is the third number of the
    // second entry. An entry from 82 with 1000 bytes ends far outside the 85 bytes of the file.
    Put32(entryOutside, 26 + 12 + 8, 1000); // the fork's length
    std::vector<UInt8> tooManyEntries = bytes;
    // 500 entries of 12 bytes would need 6000 bytes for the table alone. The last row below stops
    // at 20 bytes, before the entry count at 24 can be read.
    Put16(tooManyEntries, 24, 500);
    for (const auto& broken : {badMagic, entryOutside, tooManyEntries,
                               std::vector<UInt8>(bytes.begin(), bytes.begin() + 20)})
        EXPECT_EQ(mapReadErr, PXParseAppleDouble(broken.data(), broken.size(), read));
}

// ---- Resource files ----

TEST(ResourceManager, CreatesWritesAndReadsBackAnAppleDoubleFork) {
    TempFolder dir;
    std::string path = dir / "Settings";
    ASSERT_EQ(noErr, PXCreateResFileAtPath(path.c_str(), kPXForkInAppleDouble));
    // Creating is not repeatable: once the fork exists a second call reports a duplicate and does
    // not start an empty fork.
    EXPECT_EQ(dupFNErr, PXCreateResFileAtPath(path.c_str(), kPXForkInAppleDouble));
    ResFileRefNum file = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    EXPECT_EQ(file, CurResFile());

    Handle h = NewHandle(5);
    memcpy(*h, "abcde", 5);
    // A Pascal string, the length first and no closing zero. The comparison further down therefore
    // covers five bytes.
    static const UInt8 name[] = {4, 'M', 'a', 'i', 'n'};
    // On success the handle belongs to the open file, so the test does not dispose of it.
    AddResource(h, FourCC("Doct"), 128, name);
    ASSERT_EQ(noErr, ResError());
    Handle second = NewHandle(1);
    AddResource(second, FourCC("Doct"), 128, nullptr);
    EXPECT_EQ(addResFailed, ResError()) << "a second resource of the same type and id";
    DisposeHandle(second); // a refused handle stays the caller's
    UpdateResFile(file);
    ASSERT_EQ(noErr, ResError());
    CloseResFile(file);
    EXPECT_EQ(0, CurResFile());
    // The resources went to the AppleDouble file beside it, whose name has "._" in front.
    EXPECT_EQ(0u, ReadBytes(path).size()) << "the data fork stays empty";

    // Opened afresh, so what is read now comes from the file and not from the handles of the first
    // session.
    file = PXOpenResFileAtPath(path.c_str(), fsRdPerm);
    ASSERT_GT(file, 0);
    EXPECT_EQ(1, Count1Types());
    EXPECT_EQ(1, Count1Resources(FourCC("Doct")));
    Handle got = Get1Resource(FourCC("Doct"), 128);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(5, GetHandleSize(got));
    EXPECT_EQ(0, memcmp(*got, "abcde", 5));
    SInt16 id;
    ResType type;
    Str255 gotName;
    GetResInfo(got, &id, &type, gotName);
    EXPECT_EQ(128, id);
    EXPECT_EQ(0, memcmp(gotName, name, 5));
    EXPECT_EQ(nullptr, Get1Resource(FourCC("Doct"), 129));
    EXPECT_EQ(resNotFound, ResError());
    Handle refused = NewHandle(1);
    AddResource(refused, FourCC("Doct"), 130, nullptr);
    EXPECT_EQ(addResFailed, ResError()) << "read-only";
    DisposeHandle(refused);
    ReleaseResource(got);
    EXPECT_EQ(noErr, ResError());
    CloseResFile(file);
}

TEST(ResourceManager, KeepsTheOtherEntriesOfTheAppleDoubleFile) {
    TempFolder dir;
    std::string path = dir / "Prefs";
    WriteBytes(path, {});
    Bytes ad; // Finder information only, of 32 bytes of 0x5A
    // One entry only, so its content starts at 26 + 12 = 38.
    ad.U32(0x00051607).U32(0x00020000).Zeros(16).U16(1).U32(9).U32(38).U32(32);
    ad.v.insert(ad.v.end(), 32, 0x5A);
    WriteBytes(dir / "._Prefs", ad.v);
    // Both files exist already, but neither holds a resource fork, so this succeeds where a second
    // creation would give dupFNErr. The new entry is added behind the Finder information.
    ASSERT_EQ(noErr, PXCreateResFileAtPath(path.c_str(), kPXForkInAppleDouble));
    std::vector<UInt8> after = ReadBytes(dir / "._Prefs");
    std::vector<PXAppleDoubleEntry> entries;
    ASSERT_EQ(noErr, PXParseAppleDouble(after.data(), after.size(), entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(std::vector<UInt8>(32, 0x5A), entries[0].data);
    EXPECT_EQ(kPXAppleDoubleResourceFork, entries[1].id);
}

// An AppleDouble file that changed after it was opened into one too large
// to read, or a pipe, is never replaced by one holding only the fork.
TEST(ResourceManager, NeverReplacesAnAppleDoubleFileItCannotRead) {
    TempFolder dir;
    const off_t big = off_t(kPXMaxResourceForkSize + 65536 + 1);
    auto tooBig = [&](const std::string& ad) {
        // truncate needs an existing file; it then extends the empty one to its full length
        // without using that much disk space.
        WriteBytes(ad, {});
        ASSERT_EQ(0, truncate(ad.c_str(), big)); // sparse: nothing is written
    };
    // Opening a pipe for reading normally waits for a writer, and there is none here, so an
    // attempt to read it like a file would hang the test.
    auto piped = [](const std::string& ad) { ASSERT_EQ(0, mkfifo(ad.c_str(), 0600)); };
    for (const auto& replace : {std::function<void(const std::string&)>(tooBig),
                                std::function<void(const std::string&)>(piped)}) {
        const std::string path = dir / "Prefs", ad = dir / "._Prefs";
        // Clears what the first round left, as creating the files again would otherwise be
        // refused. On the first round there is nothing to remove and the result is ignored.
        unlink(ad.c_str());
        unlink(path.c_str());
        ASSERT_EQ(noErr, PXCreateResFileAtPath(path.c_str(), kPXForkInAppleDouble));
        ResFileRefNum file = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(file, 0);
        // Gives the file a change to write; the update below has to try to store it and fail.
        AddResource(NewHandle(1), FourCC("TEST"), 1, nullptr);
        ASSERT_EQ(noErr, unlink(ad.c_str()));
        replace(ad);
        struct stat before, after;
        ASSERT_EQ(0, lstat(ad.c_str(), &before));
        UpdateResFile(file);
        EXPECT_NE(noErr, ResError());
        ASSERT_EQ(0, lstat(ad.c_str(), &after));
        // The inode number tells whether it is still the same file. A new file renamed over the
        // path would have another one, even with the same size.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        CloseResFile(file);
    }
}

TEST(ResourceManager, OpensARawForkAndRefusesWhatIsNoFork) {
    TempFolder dir;
    // Here the fork is the content of the file itself, with no AppleDouble file beside it.
    WriteBytes(dir / "raw.rsrc", SampleFork());
    ResFileRefNum file = PXOpenResFileAtPath((dir / "raw.rsrc").c_str(), fsRdPerm);
    ASSERT_GT(file, 0);
    Handle str = Get1Resource(FourCC("STR "), -16396);
    ASSERT_NE(nullptr, str);
    EXPECT_EQ(5, GetHandleSize(str));
    CloseResFile(file);

    const std::vector<UInt8> sample = SampleFork();
    // An empty file has its own error, since there is nothing in it to be wrong; the others have
    // bytes that make no fork. The cut one ends at 300, inside the map that runs from 282 to 369.
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        OSErr expected;
    } cases[] = {
        {"empty", {}, eofErr},
        {"text", std::vector<UInt8>(100, 'a'), mapReadErr},
        {"cut fork", std::vector<UInt8>(sample.begin(), sample.begin() + 300), mapReadErr},
        {"shorter than a header", std::vector<UInt8>(10, 0), mapReadErr},
        {"program", Program(), mapReadErr},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        // A failed open returns -1 and not 0, and the reason is left in ResError.
        EXPECT_EQ(-1, PXOpenResFileAtPath((dir / c.name).c_str(), fsRdPerm)) << c.name;
        EXPECT_EQ(c.expected, ResError()) << c.name;
    }
    EXPECT_EQ(-1, PXOpenResFileAtPath((dir / "missing").c_str(), fsRdPerm));
    EXPECT_EQ(fnfErr, ResError());
    // A broken AppleDouble file is refused, and never overwritten.
    WriteBytes(dir / "doc", {});
    WriteBytes(dir / "._doc", std::vector<UInt8>(40, 0xEE));
    EXPECT_EQ(-1, PXOpenResFileAtPath((dir / "doc").c_str(), fsRdWrPerm));
    EXPECT_EQ(mapReadErr, ResError());
    EXPECT_EQ(mapReadErr, PXCreateResFileAtPath((dir / "doc").c_str(), kPXForkInAppleDouble));
    EXPECT_EQ(std::vector<UInt8>(40, 0xEE), ReadBytes(dir / "._doc"));
}

TEST(ResourceManager, SearchesFilesInOrderAndSwitchesTheCurrentOne) {
    TempFolder dir;
    std::string a = dir / "a", b = dir / "b";
    ASSERT_EQ(noErr, PXCreateResFileAtPath(a.c_str(), kPXForkRaw));
    ASSERT_EQ(noErr, PXCreateResFileAtPath(b.c_str(), kPXForkRaw));
    ResFileRefNum fa = PXOpenResFileAtPath(a.c_str(), fsRdWrPerm);
    // Goes to the current file, so it has to come before the second file is opened: opening makes
    // that one current.
    AddResource(NewHandle(3), FourCC("TEST"), 1, nullptr);
    ResFileRefNum fb = PXOpenResFileAtPath(b.c_str(), fsRdWrPerm);
    EXPECT_EQ(fb, CurResFile());
    EXPECT_EQ(nullptr, Get1Resource(FourCC("TEST"), 1)) << "only the current file";
    EXPECT_NE(nullptr, GetResource(FourCC("TEST"), 1)) << "and then the files before it";
    UseResFile(fa);
    EXPECT_EQ(fa, CurResFile());
    // A number that belongs to no open file is reported and not ignored.
    UseResFile(999);
    EXPECT_EQ(resFNotFound, ResError());
    CloseResFile(fb);
    CloseResFile(fa);
    // With both files closed there is no current file to search, which gives resFNotFound; a
    // search of an open file that lacks the resource gives resNotFound.
    EXPECT_EQ(nullptr, Get1Resource(FourCC("TEST"), 1));
    EXPECT_EQ(resFNotFound, ResError());
}

TEST(ResourceManager, CallsOnHandlesThatAreNoResourcesOrAreChanged) {
    TempFolder dir;
    std::string path = dir / "calls";
    ASSERT_EQ(noErr, PXCreateResFileAtPath(path.c_str(), kPXForkRaw));
    ResFileRefNum file = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    Handle added = NewHandle(2);
    AddResource(added, FourCC("TEST"), 1, nullptr); // changed until written
    ASSERT_EQ(noErr, ResError());
    // A valid handle that was never added to a file, so the calls below must look it up and find
    // no resource.
    Handle stranger = NewHandle(2);
    // The order of the rows counts: two of them are picked by index further down.
    struct Case {
        const char* call;
        void (*run)(Handle);
    } calls[] = {
        {"GetResInfo", [](Handle h) { GetResInfo(h, nullptr, nullptr, nullptr); }},
        {"GetResAttrs", [](Handle h) { GetResAttrs(h); }},
        {"SetResAttrs", [](Handle h) { SetResAttrs(h, 0); }},
        {"ChangedResource", [](Handle h) { ChangedResource(h); }},
        {"WriteResource", [](Handle h) { WriteResource(h); }},
        {"DetachResource", [](Handle h) { DetachResource(h); }},
        {"ReleaseResource", [](Handle h) { ReleaseResource(h); }},
        {"LoadResource", [](Handle h) { LoadResource(h); }},
    };
    for (const Case& c : calls) {
        c.run(stranger);
        EXPECT_EQ(resNotFound, ResError()) << c.call;
    }
    // A changed resource stays the file's until it is written.
    for (const Case& c : {calls[5], calls[6]}) {
        c.run(added);
        EXPECT_EQ(resAttrErr, ResError()) << c.call;
    }
    // Writing ends the changed state, so the same DetachResource that was refused above now
    // succeeds. From then on the test has to dispose of the handle itself.
    WriteResource(added);
    ASSERT_EQ(noErr, ResError());
    DetachResource(added);
    EXPECT_EQ(noErr, ResError());
    GetResAttrs(added);
    EXPECT_EQ(resNotFound, ResError()) << "a detached handle is the caller's";
    DisposeHandle(added);
    DisposeHandle(stranger);
    CloseResFile(file);
}

// Resource files are written beside the file layer: an open check batch of
// that layer sees them at once.
TEST(ResourceManager, AnOpenFileCheckBatchSeesWhatIsWritten) {
    TempFolder dir;
    std::string path = dir / "batched";
    const UInt8* bytes = reinterpret_cast<const UInt8*>(path.c_str());
    PXFileCheckBatch batch;
    FSRef ref;
    // Asked for inside the batch before the file exists. If the batch went on giving this answer,
    // the same question after the creation would fail.
    EXPECT_EQ(fnfErr, FSPathMakeRef(bytes, &ref, nullptr));
    ASSERT_EQ(noErr, PXCreateResFileAtPath(path.c_str(), kPXForkRaw));
    ASSERT_EQ(noErr, FSPathMakeRef(bytes, &ref, nullptr)) << "made by the Resource Manager";
    ResFileRefNum file = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    // Without a change there would be nothing for the close to write, and the reference made above
    // would stay valid.
    AddResource(NewHandle(1), FourCC("TEST"), 1, nullptr);
    CloseResFile(file); // a new file renamed over the old one
    ASSERT_EQ(noErr, ResError());
    EXPECT_FALSE(FSIsFSRefValid(&ref)) << "the path holds another file now";
}

// ---- Compression ----

TEST(Compression, RoundTripsAndRefusesDamagedStreams) {
    std::string text(10000, 'p');
    std::vector<UInt8> packed(text.size() + 64);
    // The length works both ways: the room in the buffer goes in, the number of bytes produced
    // comes out.
    UInt32 packedLength = UInt32(packed.size());
    ASSERT_EQ(noErr,
              PXZlibCompress(packed.data(), &packedLength,
                             reinterpret_cast<const UInt8*>(text.data()), UInt32(text.size())));
    std::vector<UInt8> out(text.size());
    UInt32 outLength = UInt32(out.size());
    ASSERT_EQ(noErr, PXZlibUncompress(out.data(), &outLength, packed.data(), packedLength));
    EXPECT_EQ(text.size(), outLength);
    // Set back to the full room before each call, as the call before may have changed it. Half a
    // stream must be an error and not a shorter text.
    outLength = UInt32(out.size());
    EXPECT_NE(noErr, PXZlibUncompress(out.data(), &outLength, packed.data(), packedLength / 2));
    // In a zlib stream the low four bits of the first byte must be 8; 0x42 has 2 there, so the
    // header is already wrong.
    std::vector<UInt8> garbage(64, 0x42);
    outLength = UInt32(out.size());
    EXPECT_NE(noErr, PXZlibUncompress(out.data(), &outLength, garbage.data(), 64));
}

// ---- String lists and the bundle ----

class StringListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each change of the path is followed by a flush, so that strings read from another bundle
        // cannot answer for this one.
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushStringLists();
    }
    void TearDown() override {
        // Runs after the test's own TempFolder is gone, so the path does not go on naming a
        // deleted folder in later tests.
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushStringLists();
    }
};

TEST_F(StringListsTest, ReadsItemsByListAndIndex) {
    CFRef<CFStringRef> quit(PXCopyIndString(131, 2));
    ASSERT_TRUE(quit);
    EXPECT_EQ(kCFCompareEqualTo, CFStringCompare(quit, CFSTR("Quit"), 0));
    Str255 text;
    GetIndString(text, 131, 16);
    // Byte 0 holds the length and the text starts at 1, without a closing zero, so the length has
    // to be passed on.
    EXPECT_EQ(std::string("OK"), std::string(reinterpret_cast<char*>(text + 1), text[0]));
    // Texts outside plain ASCII come out in Mac Roman.
    GetIndString(text, 131, 52); // "Save As…"
    ASSERT_GT(text[0], 0);
    // With the length in byte 0, the last character is at the index equal to the length. The
    // ellipsis is the single byte 0xC9 in Mac Roman.
    EXPECT_EQ(0xC9, text[text[0]]);
    // Indexes count from 1, so 0 is as unknown as one past the end, a negative one or a missing
    // list. The buffer still holds the text from above, so a length of 0 shows that a miss empties
    // it.
    for (auto [list, index] : {std::pair{131, 0}, {131, 9999}, {131, -3}, {4242, 1}}) {
        EXPECT_EQ(nullptr, PXCopyIndString(SInt16(list), SInt16(index)));
        GetIndString(text, SInt16(list), SInt16(index));
        EXPECT_EQ(0, text[0]);
    }
}

TEST_F(StringListsTest, BrokenListsReadAsMissing) {
    TempFolder dir;
    std::string strings = dir / "Pelorix.app/Contents/Resources/Strings";
    std::system(("mkdir -p '" + strings + "'").c_str());
    // Three kinds of damage: 131 breaks off in the middle of a string, 128 is sound XML with an
    // array where a dictionary belongs, and 130 has a key that is no number and a value that is no
    // text. Each temporary stream is closed at the end of its statement, so the files are complete
    // before they are read.
    std::ofstream(strings + "/131.plist") << "<plist><dict><key>2</key><string>Qu";
    std::ofstream(strings + "/128.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array>"
           "</plist>";
    std::ofstream(strings + "/130.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>x1</key><string>bad key"
           "</string><key>1</key><integer>5</integer><key>2</key><string>fine</string></dict>"
           "</plist>";
    PXSetBundlePath((dir / "Pelorix.app").c_str());
    PXFlushStringLists();
    EXPECT_EQ(nullptr, PXCopyIndString(131, 2));
    EXPECT_EQ(nullptr, PXCopyIndString(128, 1));
    EXPECT_EQ(nullptr, PXCopyIndString(130, 1)) << "not text";
    // One bad item does not spoil its list: the good entry beside the wrong ones is still found.
    CFRef<CFStringRef> fine(PXCopyIndString(130, 2));
    EXPECT_TRUE(fine);
}

TEST(Bundle, FoundBySetterThenEnvironmentElseNotAtAll) {
    TempFolder dir;
    std::system(("mkdir -p '" + (dir / "Env.app/Contents") + "'").c_str());
    PXSetBundlePath(PX_BUNDLE_DIR);
    EXPECT_EQ(std::string(PX_BUNDLE_DIR) + "/Contents/Resources", PXGetBundleResourcesPath());
    // Null takes back the path that was set, which lets the environment decide.
    PXSetBundlePath(nullptr);
    // The trailing slash is given on purpose; the path comes back without it.
    setenv("PELORIX_BUNDLE", (dir / "Env.app/").c_str(), 1);
    EXPECT_EQ(dir / "Env.app", PXGetBundlePath());
    // This folder was never made. A variable that names nothing usable gives an empty path, and
    // the resources path is then empty too, not "/Contents/Resources".
    setenv("PELORIX_BUNDLE", (dir / "Nothing.app").c_str(), 1);
    EXPECT_EQ("", PXGetBundlePath());
    EXPECT_EQ("", PXGetBundleResourcesPath());
    unsetenv("PELORIX_BUNDLE");
    // A test program is not inside a bundle.
    EXPECT_EQ("", PXGetBundlePath());
    // The path holds for the whole process, so it is put back for tests that run after this one.
    PXSetBundlePath(PX_BUNDLE_DIR);
}
