// Scripting speed: 10,000 "get name of item i of layer 1 of dock 1" round
// trips through the event socket (target: 2 s in all), and a whose test over
// the 4,000 items of one layer (target: 20 ms).
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/Memory.h"
#include "scripting/PXScriptNotation.h"
#include "scripting/PXScriptingTables.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The product, 4,000, is repeated as a literal in the round trips' item numbers and in the name
// "item 3999" of the whose test, so a change here must be carried there too.
constexpr SInt16 kColumns = 80, kRows = 50; // 4,000 items on one layer
constexpr int kRoundTrips = 10000;

// Names run from "item 0" to "item 3999", each used once, which lets a search by name find exactly
// one item.
void MakeFullDock() {
    DockHandle dock = PXBenchNewDock(kColumns, kRows);
    for (SInt16 index = 0; index < kColumns * kRows; index++) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        const std::string name = "item " + std::to_string(index);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    }
}

void SetUpScripting() {
    // The library may enter a benchmark function more than once while it settles the iteration
    // count; the flag keeps later entries from building a second dock.
    static bool done = false;
    if (done)
        return;
    done = true;
    PXBenchSetUp();
    MakeFullDock();
    if (InstallAppleEventHandlers() != noErr)
        std::exit(1);
}

// The event of a readable command, addressed to the socket's program.
AppleEvent MakeEvent(const std::string& command) {
    AEEventClass cls;
    AEEventID id;
    // The caller owns the returned event and disposes of it. The target stays a null descriptor
    // here; the whose test puts its own address in afterwards.
    AERecord params = {typeNull, nullptr};
    AppleEvent event = {typeNull, nullptr};
    AEAddressDesc target = {typeNull, nullptr};
    std::string error;
    if (PXParseScriptCommand(command, &cls, &id, &params, &error) != noErr ||
        AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event))
        std::exit(1);
    long count = 0;
    AECountItems(&params, &count);
    // Descriptor lists count from 1. Each parameter is copied into the event under its own
    // keyword, so the fetched value is disposed of in every pass.
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc value = {typeNull, nullptr};
        AEGetNthDesc(&params, i, typeWildCard, &key, &value);
        AEPutParamDesc(&event, key, &value);
        AEDisposeDesc(&value);
    }
    AEDisposeDesc(&params);
    return event;
}

// A reply without an error number counts as success, as does one whose number is 0.
bool ReplyFailed(const AppleEvent* reply) {
    SInt32 number = 0;
    return AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number,
                         nullptr) == noErr &&
           number != 0;
}

// The program side runs in a child of its own, which answers until it is ended.
pid_t StartServer(std::string* socket) {
    // The path is made before the fork, so parent and child hold the same one, with the parent's
    // process ID in it.
    std::string path = "/tmp/pelorix-scripting-bench-" + std::to_string(getpid());
    pid_t child = fork();
    if (child == 0) {
        PXAEStartListening(path.c_str());
        SetUpScripting();
        for (;;)
            PXAEPumpEvents(60);
    }
    *socket = path;
    // Waits at most 500 x 10 ms, about 5 seconds, for the socket's file to appear. Running out of
    // time is not reported here.
    for (int i = 0; i < 500 && access(path.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    return child;
}

void BM_GetRoundTrips(benchmark::State& state) {
    std::string socket;
    pid_t server = StartServer(&socket);
    std::vector<AppleEvent> events;
    // The commands are parsed before the timed loop. Item numbers wrap: i = 3999 asks for item
    // 4000 and i = 4000 for item 1 again.
    for (int i = 0; i < kRoundTrips; ++i)
        events.push_back(MakeEvent("get name of item " + std::to_string(i % 4000 + 1) +
                                   " of layer 1 of dock 1"));
    for (auto _ : state) {
        // One iteration is all 10,000 trips, so the reported time compares directly with the 2 s
        // target.
        for (const AppleEvent& event : events) {
            AppleEvent reply = {typeNull, nullptr};
            OSErr err = PXAESendToSocket(socket.c_str(), &event, &reply, kAEWaitReply, 600);
            if (err != noErr || ReplyFailed(&reply)) {
                state.SkipWithError("a round trip failed");
                AEDisposeDesc(&reply);
                break;
            }
            AEDisposeDesc(&reply);
        }
    }
    for (AppleEvent& event : events)
        AEDisposeDesc(&event);
    // The child's loop has no exit, so it is killed, then reaped; the parent removes the socket's
    // file because a killed child cannot.
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    unlink(socket.c_str());
    state.counters["round_trips"] = kRoundTrips;
}
BENCHMARK(BM_GetRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WhoseOverFourThousandItems(benchmark::State& state) {
    SetUpScripting();
    // The event is addressed to this very process, so neither the socket nor a child takes part in
    // the time.
    ProcessSerialNumber self = {0, kCurrentProcess};
    AppleEvent event = MakeEvent("get items of layer 1 of dock 1 whose name is \"item 3999\"");
    AEAddressDesc target = {typeNull, nullptr};
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    AEPutAttributeDesc(&event, keyAddressAttr, &target);
    for (auto _ : state) {
        AppleEvent reply = {typeNull, nullptr};
        OSErr err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr);
        AEDescList found = {typeNull, nullptr};
        long count = 0;
        // The tests run in order, so the items are counted only once a list was fetched.
        if (err != noErr || ReplyFailed(&reply) ||
            AEGetParamDesc(&reply, keyDirectObject, typeAEList, &found) != noErr ||
            AECountItems(&found, &count) != noErr || count != 1)
            state.SkipWithError("the whose test did not find its one item");
        AEDisposeDesc(&found);
        AEDisposeDesc(&reply);
    }
    AEDisposeDesc(&target);
    AEDisposeDesc(&event);
}
BENCHMARK(BM_WhoseOverFourThousandItems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
