// Docks of a few grids with an application, a folder and a web address in
// them, written as dock files are (binary) and exported (XML).
#include "fuzz/support/Seeds.h"

#include "model/PXDockDictionary.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"

namespace {

// The caller owns the new string; Fill stores it without releasing it, so the reference passes to
// the slot record.
CFStringRef Text(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Null when the dock has no slot at that position, so Fill can skip the item instead of writing
// outside the grid.
SlotRecord* Slot(DockHandle dock, SInt16 row, SInt16 column) {
    SInt16 index = 0;
    if (!GetSlotIndex(dock, MakeSlotPosition(row, column), 1, &index))
        return nullptr;
    return GetSlotRecordAtIndex(dock, index);
}

void Fill(DockHandle dock) {
    if (SlotRecord* app = Slot(dock, 1, 1)) {
        app->creator = FourCC("ABCD");
        app->fileType = FourCC("APPL");
        app->name = Text("Editor");
        app->kind = Text("Application");
        app->note = Text("a note");
    }
    if (SlotRecord* folder = Slot(dock, 1, 2)) {
        folder->creator = FourCC("MACS");
        folder->fileType = FourCC("fold");
        folder->name = Text("usr");
        FSRef ref;
        // When /usr cannot be turned into a reference, the slot keeps its name and codes and
        // simply gets no new alias.
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>("/usr"), &ref, nullptr) == noErr)
            FSNewAlias(nullptr, &ref, &folder->alias);
    }
    if (SlotRecord* web = Slot(dock, 2, 1)) {
        web->urlItem = 1;
        web->name = Text("Example");
        web->url = Text("https://example.org/");
    }
}

} // namespace

// Three docks, each written in two formats, give six seeds. An early return hands back an empty
// list, even after some docks were written, and WriteSeeds reports that as a failure.
PX_FUZZ_SEEDS(dock_file) {
    PXSeeds seeds;
    if (SetDefaultPreferences() != noErr)
        return seeds;
    const SInt16 grids[][3] = {{1, 1, 1}, {4, 2, 1}, {3, 3, 2}};
    for (const auto& grid : grids) {
        // The record is sized by its slot count: 1, 8 and 18 for these grids.
        long slots = long(grid[0]) * grid[1] * grid[2];
        DockHandle dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(slots)));
        if (!dock || InitDockRecord(dock, kOrdinaryDockType, grid[0], grid[1], grid[2]) != noErr)
            return {};
        // The single-slot dock stays empty, so the corpus also holds a dock without items.
        if (slots > 1)
            Fill(dock);
        CFRef<CFDictionaryRef> written(WriteDockToDictionary(dock, false));
        DisposeDock(dock);
        if (!written)
            return {};
        PXAddPropertyListSeeds(seeds, written);
    }
    return seeds;
}
