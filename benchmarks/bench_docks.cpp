// Writes a dock file for the start-up benchmark the way the program writes
// one: each item is described and put in its slot by the program's own model
// code (as a drop or a pasted address puts it there), and the dock is saved
// as the program saves it.
//
// Usage: bench_docks FOLDER NAME COLUMNS urls COUNT
//        bench_docks FOLDER NAME COLUMNS files PATH...
// "urls" fills COUNT slots with web addresses (https://example.org/NAME/i,
// spaces of NAME written %20);
// "files" fills one slot per path (an application's desktop entry makes an
// application item). The dock, NAME.px5d in FOLDER, has COLUMNS columns and
// as many rows as the items need. Exits with 1 on any failure.
#include "items/PXItemDescriptions.h"
#include "model/PXDockDictionary.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlots.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"

#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr SInt16 kBenchLayer = 1; // layers count from 1

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_docks: %s\n", what.c_str());
    std::exit(1);
}

FSRef RefOf(const std::string& path) {
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        Fail("no such item: " + path);
    return ref;
}

CFStringRef Text(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

DockHandle NewBenchDock(const std::string& name, SInt16 columns, long items) {
    const SInt16 rows = SInt16(std::max(1L, (items + columns - 1) / columns));
    if (!DockGridCountsAcceptable(columns, rows, 1))
        Fail("too many items for one dock");
    auto dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(long(columns) * rows)));
    if (!dock || InitDockRecord(dock, kOrdinaryDockType, columns, rows, 1) != noErr)
        Fail("no dock could be made");
    (*dock)->name = Text(name);
    return dock;
}

std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

SlotPosition PositionOf(SInt16 columns, long index) {
    return MakeSlotPosition(SInt16(index / columns), SInt16(index % columns));
}

void PutURL(DockHandle dock, SlotPosition position, const std::string& url) {
    CFRef<CFStringRef> text(Text(url));
    CFRef<CFMutableDictionaryRef> item(CopyURLItemDescription(text));
    if (!item || SetSlotFromDictionary(dock, position, kBenchLayer, item, false, false,
                                       kCurrentSlotDataVersion) != noErr)
        Fail("no item for " + url);
}

void PutFile(DockHandle dock, SlotPosition position, const std::string& path) {
    FSRef file = RefOf(path);
    OSStatus err = ReplaceSlotWithDescription(dock, position, kBenchLayer, &file, false);
    if (err != noErr)
        Fail("no item for " + path + " (error " + std::to_string(err) + ")");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6)
        Fail("usage: bench_docks FOLDER NAME COLUMNS urls COUNT | files PATH...");
    PXBenchSetUp();
    const std::string folder = argv[1], name = argv[2], kind = argv[4];
    const SInt16 columns = SInt16(std::atoi(argv[3]));
    if (columns < 1 || (kind != "urls" && kind != "files"))
        Fail("usage: bench_docks FOLDER NAME COLUMNS urls COUNT | files PATH...");
    const std::vector<std::string> paths(argv + 5, argv + argc);
    const long count = kind == "urls" ? std::atol(argv[5]) : long(paths.size());
    DockHandle dock = NewBenchDock(name, columns, count);
    for (long i = 0; i < count; ++i) {
        if (kind == "urls")
            PutURL(dock, PositionOf(columns, i),
                   "https://example.org/" + Escaped(name) + "/" + std::to_string(i));
        else
            PutFile(dock, PositionOf(columns, i), paths[size_t(i)]);
    }
    FSRef place = RefOf(folder), written{};
    CFRef<CFStringRef> fileName(Text(name + ".px5d"));
    if (SaveDockToNewFile(dock, &place, fileName, false, false, &written) != noErr)
        Fail("the dock could not be saved in " + folder);
    DisposeDock(dock);
    return 0;
}
