// Docks of one layer with items whose icon the test draws itself (a blue
// disc with transparent corners, so that shape and transparency can be
// seen), the colour sets and program icons loaded, and single slots drawn
// by the real slot drawing into a canvas that stands for the dock window.
#pragma once

#include "../platform/graphics_pixels.h"
#include "app/PXProgramIcons.h"
#include "items/PXSlotDrawing.h"
#include "items/PXSlotGeometry.h"
#include "model/ModelFixture.h"
#include "model/PXDockInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "settings/PXColourSets.h"
#include "settings/PXDockFont.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXImageSources.h"

#include <memory>

class SlotTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        saved_ = gPrefs;
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        ASSERT_EQ(LoadProgramIcons(), noErr);
        ASSERT_EQ(UpdateDockFontHeight(), noErr); // as start-up measures the dock font
    }
    void TearDown() override {
        ReleaseProgramIcons();
        gPrefs.HighlightRunningApplications = saved_.HighlightRunningApplications;
        gPrefs.DontUseRunningAppBadge = saved_.DontUseRunningAppBadge;
        gPrefs.UseSounds = saved_.UseSounds;
        gPrefs.DockFontHeight = saved_.DockFontHeight;
        ModelTest::TearDown();
    }

    // A dock of one layer with 48-pixel icons and names below them.
    DockHandle MakeSlotDock(SInt16 columns, SInt16 rows) {
        DockHandle dock = MakeDock(columns, rows, 1);
        (*dock)->iconSize = 48;
        (*dock)->showName = true;
        (*dock)->showNameMode = kNameBelow;
        EXPECT_EQ(CalcDockFontLineHeights(dock), noErr);
        return dock;
    }

    // An item named name with the test's disc icon.
    static SlotRecord* PutItem(DockHandle dock, SInt16 row, SInt16 column, const char* name) {
        Fill(dock, row, column, 1, name);
        SlotRecord* slot = Slot(dock, row, column, 1);
        ReleaseIconRef(slot->icon);
        slot->icon = MakeDiscIcon();
        return slot;
    }

    static IconRef MakeDiscIcon() {
        constexpr int kSide = 64;
        CGRef<CGContextRef> bitmap(CGBitmapContextCreate(nullptr, kSide, kSide, 8, 0, nullptr,
                                                         kCGImageAlphaPremultipliedFirst));
        CGContextSetRGBFillColor(bitmap, 0.1, 0.3, 0.9, 1.0);
        CGContextFillEllipseInRect(bitmap, CGRectMake(0, 0, kSide, kSide));
        CGContextSetRGBFillColor(bitmap, 1.0, 0.9, 0.2, 1.0);
        CGContextFillRect(bitmap, CGRectMake(24, 24, 16, 16));
        CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
        CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(image));
        IconRef icon = nullptr;
        EXPECT_EQ(
            GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon),
            noErr);
        return icon;
    }

    // The dock's window area up to the lower right corner of its last slot,
    // with a port of the same size current for the drawing's conversions.
    struct Window {
        std::unique_ptr<PXTestCanvas> canvas;
        CGrafPtr port = nullptr;
        GrafPtr saved = nullptr;
        DockDrawInfo info{};
        ~Window() {
            SetPort(saved);
            PXDisposePort(port);
        }
    };
    static std::unique_ptr<Window> WindowFor(DockHandle dock) {
        Rect last{};
        GetSlotRect(dock, MakeSlotPosition((*dock)->rows - 1, (*dock)->columns - 1), &last);
        auto w = std::make_unique<Window>();
        Rect bounds = {0, 0, SInt16(last.bottom + kMargin), SInt16(last.right + kMargin)};
        w->canvas = std::make_unique<PXTestCanvas>(bounds.right, bounds.bottom);
        w->port = PXCreatePixelPort(&bounds, nullptr, 0);
        GetPort(&w->saved);
        SetPort(w->port);
        CGRect all = CGRectMake(0, 0, bounds.right, bounds.bottom);
        w->info.windowRect = w->info.portRect = w->info.contentRect = w->info.slotsRect = all;
        return w;
    }

    // Every slot of the dock drawn as the whole-dock drawing draws them.
    static std::unique_ptr<Window> DrawDockSlots(DockHandle dock, bool active = true) {
        auto w = WindowFor(dock);
        for (SInt16 row = 0; row < (*dock)->rows; ++row)
            for (SInt16 column = 0; column < (*dock)->columns; ++column)
                EXPECT_EQ(DrawSlot(dock, MakeSlotPosition(row, column), 1, w->canvas->ctx, w->info,
                                   active, true),
                          noErr);
        return w;
    }

    enum : UInt8 { kNameAbove = 0, kNameLeft = 1, kNameBelow = 2, kNameRight = 3 };
    static constexpr int kMargin = 2;
    PrefsRecord saved_;
};
