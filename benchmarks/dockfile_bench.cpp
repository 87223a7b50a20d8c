// Loading and saving a large dock (10 layers of 20 x 20 slots, each an item
// with an alias, a name and an icon), measured against what libplist alone
// needs to parse, and to write, the same file. The program ends by printing
// both ratios; each is to stay at or below 2.
#include "foundation/PXPlistFiles.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr SInt16 kColumns = 20, kRows = 20, kLayers = 10;
constexpr size_t kIconBytes = 1024;
constexpr int kAliasTargets = 20;

FSRef RefOf(const std::string& path) {
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) {
        std::fprintf(stderr, "no such item: %s\n", path.c_str());
        std::exit(1);
    }
    return ref;
}

// An icon family of its own for every slot, so that nothing can be shared.
IconRef MakeIcon(int seed) {
    return PXBenchMakeNoiseIcon(seed, kIconBytes);
}

struct Shared {
    std::string dir;
    FSRef folder{};
    DockHandle dock = nullptr;
    FSRef file{};
    std::string bytes;
    plist_t tree = nullptr;

    Shared() {
        PXBenchSetUp();
        char pattern[] = "/tmp/pelorix-bench.XXXXXX";
        if (!mkdtemp(pattern))
            std::exit(1);
        dir = pattern;
        folder = RefOf(dir);
        MakeDock();
        FSRef written;
        if (SaveDockToNewFile(dock, &folder, CFSTR("Benchmark.px5d"), false, false, &written) ||
            SetDockFile(dock, &written)) {
            std::fprintf(stderr, "the dock could not be saved\n");
            std::exit(1);
        }
        file = written;
        std::ifstream in(dir + "/Benchmark.px5d", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
        plist_from_bin(bytes.data(), uint32_t(bytes.size()), &tree);
        if (!tree)
            std::exit(1);
    }
    ~Shared() {
        plist_free(tree);
        DisposeDock(dock);
        std::string command = "rm -rf '" + dir + "'";
        if (system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }

    void MakeDock() {
        std::vector<AliasHandle> aliases;
        for (int i = 0; i < kAliasTargets; i++) {
            const std::string target = dir + "/Document " + std::to_string(i) + ".txt";
            std::ofstream(target) << "text";
            FSRef ref = RefOf(target);
            AliasHandle alias = nullptr;
            FSNewAliasMinimal(&ref, &alias);
            aliases.push_back(alias);
        }
        const long slots = long(kColumns) * kRows * kLayers;
        dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(slots)));
        InitDockRecord(dock, kOrdinaryDockType, kColumns, kRows, kLayers);
        (*dock)->name = CFStringCreateWithCString(nullptr, "Benchmark", kCFStringEncodingUTF8);
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
            SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            slot->creator = FourCC("ttxt");
            slot->fileType = FourCC("TEXT");
            const std::string name = "Item " + std::to_string(i);
            slot->name = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
            slot->icon = MakeIcon(i);
            Handle copy = reinterpret_cast<Handle>(aliases[size_t(i % kAliasTargets)]);
            HandToHand(&copy);
            slot->alias = reinterpret_cast<AliasHandle>(copy);
        }
        for (AliasHandle alias : aliases)
            DisposeHandle(reinterpret_cast<Handle>(alias));
    }
};

Shared& State() {
    static Shared shared;
    return shared;
}

// The shared dock file read as a property list into *list; a failure ends
// the benchmark with its reason.
bool ReadSharedFile(benchmark::State& state, CFRef<CFPropertyListRef>* list) {
    if (ReadPropertyListFile(&State().file, list->adopt(), kCFPropertyListImmutable) == noErr)
        return true;
    state.SkipWithError("the dock file could not be read");
    return false;
}

SInt16 NumberFrom(CFDictionaryRef dictionary, CFStringRef key) {
    SInt16 value = 1;
    CFTypeRef number = CFDictionaryGetValue(dictionary, key);
    if (number && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(number), kCFNumberSInt16Type, &value);
    return value;
}

// What opening a dock file does before the dock gets its window: the file
// read as a property list, a record sized from it and the dictionary read
// into the record.
void BM_LoadDockFile(benchmark::State& state) {
    Shared& shared = State();
    for (auto _ : state) {
        CFRef<CFPropertyListRef> list;
        if (!ReadSharedFile(state, &list))
            break;
        CFDictionaryRef dictionary = CFDictionaryRef(list.get());
        const SInt16 columns = NumberFrom(dictionary, CFSTR("HorizontalSlots"));
        const SInt16 rows = NumberFrom(dictionary, CFSTR("VerticalSlots"));
        CFArrayRef layers = CFArrayRef(CFDictionaryGetValue(dictionary, CFSTR("Layers")));
        const SInt16 layerCount = layers ? SInt16(CFArrayGetCount(layers)) : 1;
        DockHandle dock = reinterpret_cast<DockHandle>(
            NewHandleClear(DockHandleSize(long(columns) * rows * layerCount)));
        InitDockRecord(dock, kOrdinaryDockType, columns, rows, layerCount);
        ReadDockFromDictionary(dock, dictionary, false, 0);
        state.PauseTiming();
        DisposeDock(dock);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(shared.bytes.size()));
}

// Only the property list of the dock file, read and released: the part of a
// load that the dock reader itself cannot make faster.
void BM_ReadDockPropertyList(benchmark::State& state) {
    Shared& shared = State();
    for (auto _ : state) {
        CFRef<CFPropertyListRef> list;
        if (!ReadSharedFile(state, &list))
            break;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(shared.bytes.size()));
}

void BM_LibplistParse(benchmark::State& state) {
    Shared& shared = State();
    for (auto _ : state) {
        plist_t tree = nullptr;
        plist_from_bin(shared.bytes.data(), uint32_t(shared.bytes.size()), &tree);
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        plist_free(tree);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(shared.bytes.size()));
}

// The whole safe save of a changed dock: the dictionary, the binary list, a
// new synced file beside the old one, the exchange and the removal.
void BM_SaveDock(benchmark::State& state) {
    Shared& shared = State();
    for (auto _ : state) {
        (*shared.dock)->dirty = true;
        Boolean saved = false;
        SaveDock(shared.dock, &saved);
        if (!saved) {
            state.SkipWithError("the dock was not saved");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(shared.bytes.size()));
}

void BM_LibplistWrite(benchmark::State& state) {
    Shared& shared = State();
    for (auto _ : state) {
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(shared.tree, &out, &length);
        benchmark::DoNotOptimize(out);
        plist_to_bin_free(out);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(shared.bytes.size()));
}

BENCHMARK(BM_LoadDockFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDockPropertyList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibplistParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveDock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibplistWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's time per iteration so that the ratios can be told.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* what, const std::string& ours, const std::string& theirs) {
        auto a = times_.find(ours), b = times_.find(theirs);
        if (a == times_.end() || b == times_.end() || b->second <= 0)
            return;
        std::printf("%s: %.2f times libplist (at most 2)\n", what, a->second / b->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return PXBenchRun(
        argc, argv, [] { State(); },
        [&] {
            std::printf("dock file: %zu bytes\n", State().bytes.size());
            reporter.PrintRatio("load", "BM_LoadDockFile/real_time", "BM_LibplistParse/real_time");
            reporter.PrintRatio("save", "BM_SaveDock/real_time", "BM_LibplistWrite/real_time");
        },
        &reporter);
}
