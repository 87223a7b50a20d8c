// Docks with an undo history: the dock dictionary as bytes to compare the
// states before and after an edit, and items as a dock file gives them.
#pragma once

#include "ModelFixture.h"
#include "app/DockUndoer.h"
#include "model/PXDockDictionary.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"

#include <string>

class UndoTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gDockUndoer = &undoer_;
    }
    void TearDown() override {
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        ModelTest::TearDown();
    }

    // The dock's dictionary as binary property-list bytes. The selection is
    // left out: undo and redo select the items they make again on purpose;
    // so are the places of layer options windows: redoing a new layer opens
    // its window, which keeps its place.
    static std::string DockBytes(DockHandle dock) {
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) // every layer's
            GetSlotRecordAtIndex(dock, i)->selected = 0;
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
            GetLayerRecord(dock, layer)->optionsWindowPosition = Point{0, 0};
        CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, false));
        CFRef<CFDataRef> data(CFPropertyListCreateData(
            nullptr, dictionary.get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
        if (!data)
            return "";
        return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())),
                           size_t(CFDataGetLength(data.get())));
    }

    // An item as the dock holds it after reading its dictionary (as items
    // from dock files are).
    static void FillRead(DockHandle dock, SlotPosition at, SInt16 layer, const std::string& name) {
        Fill(dock, SlotPositionRow(at), SlotPositionColumn(at), layer, name.c_str());
        CFRef<CFDictionaryRef> dictionary(CopySlotDictionary(dock, at, layer, false, false));
        ASSERT_EQ(RemoveSlot(dock, at, layer, true, false), noErr);
        ASSERT_EQ(SetSlotFromDictionary(dock, at, layer, dictionary.get(), false, false,
                                        kCurrentSlotDataVersion),
                  noErr);
    }

    TDockUndoer undoer_;
};
