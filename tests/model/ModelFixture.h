// Docks made directly from their records (no window), kept in the dock list
// and disposed again after each test.
#pragma once

#include "foundation/PXHandles.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ModelTest : public ::testing::Test {
protected:
    // Reported errors come up as alerts: they are counted and answered with
    // their cancel button (never the one that quits).
    void SetUp() override {
        alerts_ = 0;
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                // The error dialog has no cancel item: its item 2 continues.
                if (request.kind == kPXDialogRequest)
                    return request.cancelItem ? request.cancelItem : 2;
                return 2;
            },
            &alerts_);
    }

    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        for (DockHandle dock : loose_)
            DisposeDock(dock);
        loose_.clear();
        EXPECT_EQ(DisposeAllDocks(), noErr);
        EXPECT_EQ(CountDocks(), 0);
    }

    // A dock of the given grid, in the list, as a new dock would be made
    // before its window.
    DockHandle MakeDock(SInt16 columns, SInt16 rows, SInt16 layers, bool inList = true) {
        Handle block = NewHandleClear(DockHandleSize(long(columns) * rows * layers));
        DockHandle dock = reinterpret_cast<DockHandle>(block);
        EXPECT_EQ(InitDockRecord(dock, kOrdinaryDockType, columns, rows, layers), noErr);
        if (inList)
            EXPECT_EQ(AddDockToList(dock), noErr);
        else
            loose_.push_back(dock);
        return dock;
    }

    // Gives the slot an item with a name, an icon and a kind of its own.
    static void Fill(DockHandle dock, SInt16 row, SInt16 column, SInt16 layer, const char* name) {
        SInt16 index = 0;
        ASSERT_TRUE(GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index));
        SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        slot->kind = CFStringCreateWithCString(nullptr, "kind", kCFStringEncodingUTF8);
        const UInt8 family[16] = {'i', 'c', 'n', 's', 0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8};
        GetIconRefFromIconFamilyPtr(family, sizeof family, &slot->icon);
    }

    static SlotRecord* Slot(DockHandle dock, SInt16 row, SInt16 column, SInt16 layer) {
        return GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
    }

    // The dictionary of a file item that has only its codes and its alias, so
    // that the reader completes everything else from the file at path.
    static CFMutableDictionaryRef FileItemDictionary(const std::string& path, CFStringRef creator,
                                                     CFStringRef type) {
        FSRef file;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr),
                  noErr);
        AliasHandle alias = nullptr;
        EXPECT_EQ(FSNewAliasMinimal(&file, &alias), noErr);
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDictionarySetValue(d, CFSTR("CreatorType"), creator);
        CFDictionarySetValue(d, CFSTR("FileType"), type);
        CFDictionarySetValue(
            d, CFSTR("Alias"),
            CFRef<CFDataRef>(CopyCFDataFromHandle(reinterpret_cast<Handle>(alias))));
        DisposeHandle(reinterpret_cast<Handle>(alias));
        return d;
    }

    static std::string NameOf(const SlotRecord* slot) {
        if (!slot || !slot->name)
            return "";
        char text[256] = {};
        CFStringGetCString(slot->name, text, sizeof text, kCFStringEncodingUTF8);
        return text;
    }

    int alerts_ = 0;
    // Docks outside the list that the test has not disposed itself.
    std::vector<DockHandle> loose_;
};
