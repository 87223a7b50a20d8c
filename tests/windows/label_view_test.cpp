// The label picker as a view: the item it makes in its menu, its swatches'
// places and hit testing, a pick through the view's click, its drawing, and
// the picker shown in a pop-up menu on the test display, read and chosen as
// a screen reader does.
#include "windows/HILabelView.h"

#include "platform/cf/CFRef.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class LabelView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateNewMenu(139, 0, &menu_), noErr);
        for (const char* text : {"Open", "Close"}) {
            CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
            ASSERT_EQ(AppendMenuItemTextWithCFString(menu_, s, 0, 0, nullptr), noErr);
        }
    }
    void TearDown() override { ReleaseMenu(menu_); }

    // A picker as item 2, laid out at its best size as a host lays it out.
    HILabelView* Picker(UInt32 value = 0) {
        EXPECT_EQ(PXInsertLabelPickerMenuItem(menu_, 1, value), noErr);
        HILabelView* picker = HILabelView::FromMenuItem(menu_, 2);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return nullptr;
        Rect best = {};
        EXPECT_EQ(GetBestControlRect(picker->GetViewRef(), &best, nullptr), noErr);
        HIRect frame = CGRectMake(0, 0, best.right - best.left, best.bottom - best.top);
        HIViewSetFrame(picker->GetViewRef(), &frame);
        return picker;
    }

    static HIPoint Centre(const HIRect& r) {
        return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    }

    MenuRef menu_ = nullptr;
};

// Counts the events the handler is given, passing them on.
OSStatus CountEvents(ApplicationEventCallRef, ApplicationEventRef, void* count) {
    ++*static_cast<int*>(count);
    return eventNotHandledErr;
}

} // namespace

TEST_F(LabelView, ThePickerIsAnItemOfItsMenuThatNamesItsView) {
    HILabelView* picker = Picker(0x4);
    ASSERT_TRUE(picker);
    EXPECT_EQ(CountMenuItems(menu_), 3);
    HIViewRef view = PXGetMenuItemView(menu_, 2);
    EXPECT_EQ(view, picker->GetViewRef());
    EXPECT_TRUE(HIObjectIsOfClass(view, kHILabelViewClassID));
    ControlKind kind = {};
    EXPECT_EQ(GetControlData(view, 0, FourCC("kind"), sizeof kind, &kind, nullptr), noErr);
    EXPECT_EQ(kind.signature, FourCC("LblI"));
    EXPECT_EQ(kind.kind, FourCC("LblI"));

    UInt32 value = 0;
    EXPECT_EQ(PXGetLabelPickerValue(menu_, 2, &value), noErr);
    EXPECT_EQ(value, 0x4u);
    EXPECT_EQ(PXSetLabelPickerValue(menu_, 2, 0x80), noErr);
    EXPECT_EQ(GetControlData(view, 0, kHILabelViewSelectedTag, sizeof value, &value, nullptr),
              noErr);
    EXPECT_EQ(value, 0x80u) << "the owner's mask is the view's data";
    for (MenuItemIndex plain : {1, 3, 9})
        EXPECT_EQ(PXGetLabelPickerValue(menu_, plain, &value), paramErr) << plain;

    // A second picker, made by the view's own call at the top of the menu.
    HIViewRef second = nullptr;
    ASSERT_EQ(HILabelView::Create(menu_, 1, 139, nullptr, true, &second), noErr);
    EXPECT_EQ(PXGetMenuItemView(menu_, 1), second);
    EXPECT_EQ(HILabelView::FromMenuItem(menu_, 3), picker) << "the first moved down one";
    CFRelease(second);
    DeleteMenuItem(menu_, 1);
    EXPECT_EQ(CountMenuItems(menu_), 3);
}

TEST_F(LabelView, SwatchesAreHitWhereTheyLieAndOnlyWhileEnabled) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    HIViewRef view = picker->GetViewRef();
    HIRect none = picker->SwatchRect(1), red = picker->SwatchRect(2);
    HIRect grey = picker->SwatchRect(kPXLabelSwatchCount);
    EXPECT_GT(CGRectGetMinX(red) - CGRectGetMaxX(none), 4) << "a gap sets \"none\" apart";
    EXPECT_GT(CGRectGetMinY(none), 0) << "the title lies above the swatches";
    struct Case {
        const char* what;
        HIPoint where;
        ControlPartCode part;
    } cases[] = {
        {"none", Centre(none), 1},
        {"red", Centre(red), 2},
        {"yellow", Centre(picker->SwatchRect(4)), 4},
        {"grey", Centre(grey), 8},
        {"the gap after none", CGPointMake(CGRectGetMaxX(none) + 2, CGRectGetMidY(none)), 0},
        {"the title", CGPointMake(CGRectGetMidX(red), 1), 0},
        {"below the swatches", CGPointMake(CGRectGetMidX(red), CGRectGetMaxY(red) + 3), 0},
        {"outside the view", CGPointMake(-5, CGRectGetMidY(red)), 0},
    };
    for (const Case& c : cases) {
        ControlPartCode part = -1;
        EXPECT_EQ(HIViewGetPartHit(view, &c.where, &part), noErr) << c.what;
        EXPECT_EQ(part, c.part) << c.what;
    }
    PXSetControlEnabled(view, false);
    ControlPartCode part = -1;
    HIPoint centre = Centre(red);
    EXPECT_EQ(HIViewGetPartHit(view, &centre, &part), noErr);
    EXPECT_EQ(part, 0) << "a disabled picker has no parts";

    // The clickable region is the swatches together; each swatch has its own.
    RgnHandle region = NewRgn();
    Rect bounds = {};
    ASSERT_EQ(HIViewCopyPartRegion(view, -4, region), noErr);
    GetRegionBounds(region, &bounds);
    Rect all = TView::ToQDRect(CGRectUnion(none, grey));
    EXPECT_EQ((std::vector<int>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<int>{all.left, all.top, all.right, all.bottom}));
    ASSERT_EQ(HIViewCopyPartRegion(view, 2, region), noErr);
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.left, TView::ToQDRect(red).left);
    EXPECT_EQ(HIViewCopyPartRegion(view, 0, region), eventNotHandledErr);
    DisposeRgn(region);
}

TEST_F(LabelView, AClickOnASwatchPicksItsLabelAndSaysTheValueChanged) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    HIViewRef view = picker->GetViewRef();
    int changes = 0;
    const EventTypeSpec valueChanged = {kEventClassControl, kEventControlValueFieldChanged};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(view), CountEvents, 1, &valueChanged,
                                  &changes, nullptr),
              noErr);
    struct Case {
        UInt16 swatch;
        UInt32 before, after;
        bool redrawn;
    } cases[] = {
        {2, 0, 0x2, true},
        {8, 0x6, 0x80, true},
        {1, 0x4, 0, true},
        {3, 0x4, 0x4, false}, // picking the current label changes nothing
    };
    for (const Case& c : cases) {
        picker->SetSelectedMask(c.before);
        HIViewSetNeedsDisplay(view, false);
        int changesBefore = changes;
        HIPoint centre = Centre(picker->SwatchRect(c.swatch));
        ControlPartCode part = 0;
        ASSERT_EQ(HIViewClick(view, &centre, 0, &part), noErr) << c.swatch;
        EXPECT_EQ(part, ControlPartCode(c.swatch));
        EXPECT_EQ(picker->GetSelectedMask(), c.after) << c.swatch;
        EXPECT_EQ(changes, changesBefore + 1) << c.swatch;
        EXPECT_EQ(HIViewGetNeedsDisplay(view), c.redrawn) << c.swatch;
    }

    // A click beside the swatches picks nothing.
    picker->SetSelectedMask(0x2);
    HIPoint title = CGPointMake(CGRectGetMidX(picker->SwatchRect(4)), 1);
    int changesBefore = changes;
    ASSERT_EQ(HIViewClick(view, &title, 0, nullptr), noErr);
    EXPECT_EQ(picker->GetSelectedMask(), 0x2u);
    EXPECT_EQ(changes, changesBefore);

    // Activation, hilite and enabling ask for display; a value set by the
    // owner does too.
    for (UInt32 kind :
         {kEventControlActivate, kEventControlHiliteChanged, kEventControlEnabledStateChanged}) {
        HIViewSetNeedsDisplay(view, false);
        ApplicationEventRef event = nullptr;
        CreateEvent(kEventClassControl, kind, 0, &event);
        SendEventToEventTarget(event, GetControlEventTarget(view));
        ReleaseEvent(event);
        EXPECT_TRUE(HIViewGetNeedsDisplay(view)) << kind;
    }
}

TEST_F(LabelView, EachSwatchIsDrawnInItsColourAndTheCurrentOnesOutlined) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    HIRect bounds = picker->Bounds();
    size_t width = size_t(bounds.size.width), height = size_t(bounds.size.height);
    auto draw = [&](UInt32 mask) {
        picker->SetSelectedMask(mask);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                     kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        // As a host draws a view: y down from its top left.
        CGContextTranslateCTM(context, 0, CGFloat(height));
        CGContextScaleCTM(context, 1, -1);
        ApplicationEventRef event = nullptr;
        CreateEvent(kEventClassControl, kEventControlDraw, 0, &event);
        SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context,
                          &context);
        EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(picker->GetViewRef())),
                  noErr);
        ReleaseEvent(event);
        const UInt8* data = static_cast<const UInt8*>(CGBitmapContextGetData(context));
        size_t row = CGBitmapContextGetBytesPerRow(context);
        std::vector<UInt32> pixels(width * height);
        for (size_t y = 0; y < height; y++)
            memcpy(&pixels[y * width], data + y * row, width * 4);
        CGContextRelease(context);
        return pixels;
    };
    auto at = [&](const std::vector<UInt32>& pixels, double x, double y) {
        return pixels[size_t(y) * width + size_t(x)];
    };
    auto near = [](UInt32 pixel, UInt32 rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 3)
                return false;
        return (pixel >> 24) == 0xFF;
    };
    std::vector<UInt32> plain = draw(0);
    const UInt32 colours[] = {0,        0xFA5C57, 0xF7A640, 0xF5DB4D,
                              0xB0DB54, 0x66A8FA, 0xC485DB, 0xA8A8A8};
    for (UInt16 n = 2; n <= kPXLabelSwatchCount; n++) {
        HIPoint c = Centre(picker->SwatchRect(n));
        EXPECT_TRUE(near(at(plain, c.x, c.y), colours[n - 1]))
            << n << ": " << std::hex << at(plain, c.x, c.y);
    }
    HIRect none = picker->SwatchRect(1);
    EXPECT_TRUE(near(at(plain, CGRectGetMinX(none) + 5, CGRectGetMinY(none) + 5), 0xFFFFFF))
        << "\"none\" is white away from its cross";
    EXPECT_FALSE(near(at(plain, CGRectGetMidX(none), CGRectGetMidY(none)), 0xFFFFFF))
        << "\"none\" is crossed";
    EXPECT_EQ(at(plain, 1, 1) >> 24, 0u) << "nothing is drawn around the swatches";

    // The current label's outline is heavier: its edge is darker.
    std::vector<UInt32> current = draw(0x4);
    HIRect orange = picker->SwatchRect(3);
    double edgeX = CGRectGetMinX(orange) + 2, edgeY = CGRectGetMidY(orange);
    auto green = [](UInt32 pixel) { return int((pixel >> 8) & 0xFF); };
    EXPECT_LT(green(at(current, edgeX, edgeY)) + 20, green(at(plain, edgeX, edgeY)));
    double redEdgeX = CGRectGetMinX(picker->SwatchRect(2)) + 2;
    EXPECT_EQ(at(current, redEdgeX, edgeY), at(plain, redEdgeX, edgeY))
        << "the others keep their outline";
}

TEST_F(LabelView, APopUpShowsTheSwatchesByNameAndAChoicePicksOne) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    HILabelView* picker = Picker(0x2);
    ASSERT_TRUE(picker);
    int draws = 0;
    const EventTypeSpec drawn = {kEventClassControl, kEventControlDraw};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(picker->GetViewRef()), CountEvents, 1,
                                  &drawn, &draws, nullptr),
              noErr);
    std::vector<PXShownMenuItem> shown;
    bool chose = false;
    PXTestWhenMenuShown([&] {
        shown = PXTestShownMenuItems();
        // Each swatch's entry draws its part of the view.
        EXPECT_TRUE(PXTestWaitFor([&] { return draws >= int(kPXLabelSwatchCount); }));
        chose = PXTestChooseShownMenuItem("Orange");
    });
    SInt32 chosen = PopUpMenuSelect(menu_, 200, 200, 0);
    ASSERT_TRUE(chose);
    EXPECT_EQ(chosen, (139 << 16) | 2) << "the picker's item is the choice";
    EXPECT_EQ(picker->GetSelectedMask(), 0x4u);
    std::vector<std::string> names;
    for (const PXShownMenuItem& item : shown)
        names.push_back(item.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Open", "Label:", "No Label", "Red", "Orange", "Yellow",
                                        "Green", "Blue", "Purple", "Grey", "Close"}));
    EXPECT_FALSE(HIViewIsVisible(picker->GetViewRef())) << "the view is hidden with its menu";
}
