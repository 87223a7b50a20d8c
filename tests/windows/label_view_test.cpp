// The label picker as a view: the item it makes in its menu, its swatches'
// places and hit testing, a pick through the view's click, its drawing with
// the bundle's pictures, the name of the swatch under the pointer, the flash
// of a pick, and the picker shown in a pop-up menu on the test display, read
// and chosen as a screen reader does and worked with the pointer and keys.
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

// Each test gets a fresh menu with the ID 139 and the items Open and Close. The tests hold plain
// pointers to the picker's view, which they may use while the menu, or the item in it, still
// exists.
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
        // Inserting after item 1 makes the picker item 2 and moves Close to item 3. ASSERT macros
        // cannot be used in a function that returns a value, so a failed lookup comes back as null
        // and the callers assert on it.
        EXPECT_EQ(PXInsertLabelPickerMenuItem(menu_, 1, value), noErr);
        HILabelView* picker = HILabelView::FromMenuItem(menu_, 2);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return nullptr;
        Rect best = {};
        EXPECT_EQ(GetBestControlRect(picker->GetViewRef(), &best, nullptr), noErr);
        // The frame starts at 0, 0 and takes just the size of the best rectangle.
        HIRect frame = CGRectMake(0, 0, best.right - best.left, best.bottom - best.top);
        HIViewSetFrame(picker->GetViewRef(), &frame);
        return picker;
    }

    // Counts the picker's drawings into draws.
    static bool CountDraws(HILabelView* picker, int* draws);

    static HIPoint Centre(const HIRect& r) {
        return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    }

    MenuRef menu_ = nullptr;
};

// Counts the events the handler is given, passing them on.
OSStatus CountEvents(ApplicationEventCallRef, ApplicationEventRef, void* count) {
    ++*static_cast<int*>(count);
    // Reporting the event as not handled lets it go on to the view's own handler, so counting does
    // not change what the picker does.
    return eventNotHandledErr;
}

// Defined after the class because it needs CountEvents. The handler keeps the address in draws, so
// that integer must stay alive as long as the picker can draw.
bool LabelView::CountDraws(HILabelView* picker, int* draws) {
    const EventTypeSpec drawn = {kEventClassControl, kEventControlDraw};
    return InstallEventHandler(GetControlEventTarget(picker->GetViewRef()), CountEvents, 1, &drawn,
                               draws, nullptr) == noErr;
}

} // namespace

TEST(LabelPickerValues, BitsFollowTheSwatchOrder) {
    // none, red, orange, yellow, green, blue, purple, grey hold the Finder
    // labels 0, 6, 7, 5, 2, 4, 3, 1.
    const UInt8 labelOfSwatch[] = {0, 6, 7, 5, 2, 4, 3, 1};
    // Starts at 2 because swatch 1 stands for no label and has no bit of its own in this mapping.
    // For example, swatch 3 holds label 7, so label 7 gives 1 << 2 = 0x4 and 0x4 gives 7 back.
    for (UInt32 swatch = 2; swatch <= 8; swatch++) {
        UInt8 label = labelOfSwatch[swatch - 1];
        EXPECT_EQ(LabelPickerBitOfLabel(label), 1u << (swatch - 1)) << int(label);
        EXPECT_EQ(LabelOfLabelPickerValue(1u << (swatch - 1)), label);
    }
    EXPECT_EQ(LabelPickerBitOfLabel(0), 0u);
    EXPECT_EQ(LabelOfLabelPickerValue(0), 0);
    EXPECT_EQ(LabelOfLabelPickerValue(0x1), 0) << "the \"none\" swatch is no label";
    EXPECT_EQ(LabelOfLabelPickerValue(0x6), 0) << "two swatches name no one label";
}

TEST_F(LabelView, ThePickerIsAnItemOfItsMenuThatNamesItsView) {
    // 0x4 is the bit of swatch 3, orange.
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
    // Written through the menu call and read back through the view's control data, which shows
    // that both reach the same value. 0x80 is 1 << 7, the bit of swatch 8.
    EXPECT_EQ(PXSetLabelPickerValue(menu_, 2, 0x80), noErr);
    EXPECT_EQ(GetControlData(view, 0, kHILabelViewSelectedTag, sizeof value, &value, nullptr),
              noErr);
    EXPECT_EQ(value, 0x80u) << "the owner's mask is the view's data";
    // Items 1 and 3 are the text items around the picker, and 9 lies past the end of the
    // three-item menu; all three are refused in the same way.
    for (MenuItemIndex plain : {1, 3, 9})
        EXPECT_EQ(PXGetLabelPickerValue(menu_, plain, &value), paramErr) << plain;

    // A second picker, made by the view's own call at the top of the menu.
    CFRef<HIViewRef> second;
    // The new picker takes position 1, so Open moves to 2 and the first picker from 2 to 3.
    ASSERT_EQ(HILabelView::Create(menu_, 1, 139, nullptr, true, second.adopt()), noErr);
    EXPECT_EQ(PXGetMenuItemView(menu_, 1), second);
    EXPECT_EQ(HILabelView::FromMenuItem(menu_, 3), picker) << "the first moved down one";
    second.reset(); // the menu item keeps its own
    // Removing the second picker brings the menu back to Open, the first picker and Close.
    DeleteMenuItem(menu_, 1);
    EXPECT_EQ(CountMenuItems(menu_), 3);
}

// The title's height is measured when first needed: a picker asked where
// its swatches lie before anything laid it out already puts them below the
// title, where its layout puts them.
TEST_F(LabelView, SwatchesLieBelowTheTitleBeforeAnyLayout) {
    // Inserts the item directly instead of calling Picker, which would ask for the best size and
    // so measure the title before the first SwatchRect call.
    ASSERT_EQ(PXInsertLabelPickerMenuItem(menu_, 1, 0), noErr);
    HILabelView* picker = HILabelView::FromMenuItem(menu_, 2);
    ASSERT_TRUE(picker);
    const HIRect early = picker->SwatchRect(1);
    EXPECT_GT(CGRectGetMinY(early), 0) << "the title lies above the swatches";
    Rect best = {};
    ASSERT_EQ(GetBestControlRect(picker->GetViewRef(), &best, nullptr), noErr);
    // The layout must not move a swatch that was asked for earlier, or hit tests made before and
    // after it would disagree.
    EXPECT_TRUE(CGRectEqualToRect(early, picker->SwatchRect(1)));
    EXPECT_GE(best.bottom - best.top, CGRectGetMaxY(early));
}

TEST_F(LabelView, SwatchesAreHitWhereTheyLieAndOnlyWhileEnabled) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    HIViewRef view = picker->GetViewRef();
    // Swatches count from 1, and the same number serves as the control part code in hit tests,
    // clicks and regions.
    HIRect none = picker->SwatchRect(1), red = picker->SwatchRect(2);
    HIRect grey = picker->SwatchRect(kPXLabelSwatchCount);
    // The gap has to be wider than 4 for the case below that probes 2 to the right of "none" to
    // land clear of both neighbours.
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
    // Probes the same point that gave part 2 above, so the 0 can come only from the disabled
    // state.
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
    // The swatches lie in one row, so the union of the first and the last spans them all. It is
    // converted to integer QuickDraw coordinates to match the region's bounds. Comparing bounds
    // alone says nothing about the gap after "none".
    Rect all = TView::ToQDRect(CGRectUnion(none, grey));
    EXPECT_EQ((std::vector<int>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<int>{all.left, all.top, all.right, all.bottom}));
    ASSERT_EQ(HIViewCopyPartRegion(view, 2, region), noErr);
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.left, TView::ToQDRect(red).left);
    // Part 0 means no part, so the view leaves the request unhandled instead of returning an empty
    // region.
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
    // A pick replaces the whole mask: swatch 8 over 0x6 leaves just 0x80, and swatch 1 leaves 0,
    // not 0x1. Picking the current label again still sends the value-changed event, so an owner
    // hears of every row here, but that row asks for no redraw.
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
        // Setting the mask may itself ask for display, so the flag is cleared after it; what is
        // read after the click then comes from the click.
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
    // A y of 1 is inside the title, above the row of swatches.
    HIPoint title = CGPointMake(CGRectGetMidX(picker->SwatchRect(4)), 1);
    int changesBefore = changes;
    ASSERT_EQ(HIViewClick(view, &title, 0, nullptr), noErr);
    EXPECT_EQ(picker->GetSelectedMask(), 0x2u);
    EXPECT_EQ(changes, changesBefore);

    // Activation, hilite and enabling ask for display; a value set by the
    // owner does too.
    for (UInt32 kind :
         {kEventControlActivate, kEventControlHiliteChanged, kEventControlEnabledStateChanged}) {
        // Cleared before every event, so that each kind has to raise the flag by itself and cannot
        // pass on the one before it.
        HIViewSetNeedsDisplay(view, false);
        ApplicationEventRef event = nullptr;
        CreateEvent(kEventClassControl, kind, 0, &event);
        SendEventToEventTarget(event, GetControlEventTarget(view));
        ReleaseEvent(event);
        EXPECT_TRUE(HIViewGetNeedsDisplay(view)) << kind;
    }
}

namespace {

// The pictures' colours: each swatch's middle, and the edges of the frames
// behind a current swatch and a pressed or hovered one.
constexpr UInt32 kSwatchColours[] = {0xFFFFFF, 0xFD7A77, 0xF9BA66, 0xF5EA6E,
                                     0xC3E26E, 0x7EB9FE, 0xCEA2DF, 0xB9B9B9};
constexpr UInt32 kItemFrameEdge = 0x707070;
constexpr UInt32 kPressedFrameEdge = 0x303030;

// Compares the three colour bytes with a tolerance of 3 and demands full opacity in the top byte.
// 0xFF737070 matches 0x707070, while 0xFF747070 does not. An untouched pixel of 0 matches no
// colour, not even a dark one.
bool Near(UInt32 pixel, UInt32 rgb) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 3)
            return false;
    return (pixel >> 24) == 0xFF;
}

// The picker drawn as a host draws it (y down from its top left), as pixels.
struct Drawn {
    size_t width;
    // Rows are packed without padding, the top one first, so a point is found at y * width + x.
    std::vector<UInt32> pixels;
    // Fractions are cut off and nothing checks the range, so the point must lie inside the drawn
    // view.
    UInt32 At(double x, double y) const { return pixels[size_t(y) * width + size_t(x)]; }
    // The left edge of the swatch's cell, where only a frame draws.
    UInt32 FrameEdge(HILabelView* picker, UInt16 swatch) const {
        // The swatch's own picture does not reach this edge, so a transparent pixel here means no
        // frame and an opaque one gives the frame's colour.
        HIRect cell = picker->SwatchRect(swatch);
        return At(CGRectGetMinX(cell), CGRectGetMidY(cell));
    }
    // Whether anything is drawn in the rectangle.
    bool Inked(const HIRect& r) const {
        // Visits the rectangle in steps of one pixel and stops at the first one that is not fully
        // transparent.
        for (double y = CGRectGetMinY(r); y < CGRectGetMaxY(r); y++)
            for (double x = CGRectGetMinX(r); x < CGRectGetMaxX(r); x++)
                if (At(x, y) >> 24)
                    return true;
        return false;
    }
};

// Sends the view a draw event with a bitmap context as its parameter, so the drawing goes through
// the picker's own handler. It shows the state at the moment of the call, which lets the flash
// test call it between the stages of a pick.
Drawn Draw(HILabelView* picker) {
    HIRect bounds = picker->Bounds();
    size_t width = size_t(bounds.size.width), height = size_t(bounds.size.height);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    // A bitmap context has its origin at the bottom left with y going up. Moving by the height and
    // negating y puts the origin at the top left, as the view expects.
    CGContextTranslateCTM(context, 0, CGFloat(height));
    CGContextScaleCTM(context, 1, -1);
    ApplicationEventRef event = nullptr;
    CreateEvent(kEventClassControl, kEventControlDraw, 0, &event);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(picker->GetViewRef())), noErr);
    ReleaseEvent(event);
    const UInt8* data = static_cast<const UInt8*>(CGBitmapContextGetData(context));
    size_t row = CGBitmapContextGetBytesPerRow(context);
    Drawn drawn{width, std::vector<UInt32>(width * height)};
    // The context was created with a row length of 0, which leaves the choice to the graphics
    // library. Rows may therefore be padded, and each one is copied on its own to its packed
    // place.
    for (size_t y = 0; y < height; y++)
        memcpy(&drawn.pixels[y * width], data + y * row, width * 4);
    CGContextRelease(context);
    return drawn;
}

// The host telling the picker where the pointer is, in the view.
void PointerAt(HILabelView* picker, HIPoint where) {
    ApplicationEventRef event = nullptr;
    CreateEvent(kEventClassMouse, kEventMouseMoved, 0, &event);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SendEventToEventTarget(event, GetControlEventTarget(picker->GetViewRef()));
    ReleaseEvent(event);
}

// Reads the name through control data, not from the picker object. The "?" for a null name keeps
// that case apart from an empty string, which the tests expect when there is no name to show.
std::string HoverName(HILabelView* picker) {
    CFStringRef name = nullptr;
    GetControlData(picker->GetViewRef(), kHILabelViewHoverNamePart, kPXMenuViewPartNameTag,
                   sizeof name, &name, nullptr);
    return name ? PXStringUTF8(name) : "?";
}

} // namespace

TEST_F(LabelView, EachSwatchShowsItsPictureInTheFrameOfItsState) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    // Made visible by hand, because this test draws the picker without opening a pop-up.
    HIViewSetVisible(picker->GetViewRef(), true);
    Drawn plain = Draw(picker);
    // "none" is left out because it carries a cross; it is checked below at one point beside the
    // cross and one on it.
    for (UInt16 n = 2; n <= kPXLabelSwatchCount; n++) {
        HIPoint c = Centre(picker->SwatchRect(n));
        EXPECT_TRUE(Near(plain.At(c.x, c.y), kSwatchColours[n - 1]))
            << n << ": " << std::hex << plain.At(c.x, c.y);
        EXPECT_EQ(plain.FrameEdge(picker, n) >> 24, 0u) << n << ": no frame";
    }
    HIRect none = picker->SwatchRect(1);
    EXPECT_TRUE(Near(plain.At(CGRectGetMinX(none) + 5, CGRectGetMinY(none) + 5), 0xFFFFFF))
        << "\"none\" is white away from its cross";
    EXPECT_FALSE(Near(plain.At(CGRectGetMinX(none) + 8, CGRectGetMinY(none) + 9), 0xFFFFFF))
        << "\"none\" is crossed";
    EXPECT_TRUE(plain.Inked(CGRectMake(0, 0, plain.width, CGRectGetMinY(none))))
        << "the title is drawn above the swatches";
    EXPECT_FALSE(plain.Inked(picker->HoverNameRect())) << "nothing is under the pointer";

    // A current label sits in the plain frame, the swatch under the pointer
    // in the pressed one, and its name shows below.
    picker->SetSelectedMask(0x4 | 0x10);
    // Red is not in the mask, so its pressed frame can come only from the pointer.
    PointerAt(picker, Centre(picker->SwatchRect(2)));
    Drawn marked = Draw(picker);
    EXPECT_TRUE(Near(marked.FrameEdge(picker, 3), kItemFrameEdge));
    EXPECT_TRUE(Near(marked.FrameEdge(picker, 5), kItemFrameEdge));
    EXPECT_TRUE(Near(marked.FrameEdge(picker, 2), kPressedFrameEdge));
    EXPECT_EQ(marked.FrameEdge(picker, 4) >> 24, 0u);
    EXPECT_TRUE(marked.Inked(picker->HoverNameRect()));
    EXPECT_EQ(HoverName(picker), "\u201cRed\u201d");

    // A disabled picker shows only the swatches, and no name.
    PXSetControlEnabled(picker->GetViewRef(), false);
    Drawn disabled = Draw(picker);
    for (UInt16 n : {2, 3, 5})
        EXPECT_EQ(disabled.FrameEdge(picker, n) >> 24, 0u) << n;
    HIPoint red = Centre(picker->SwatchRect(2));
    EXPECT_TRUE(Near(disabled.At(red.x, red.y), kSwatchColours[1]));
    EXPECT_FALSE(disabled.Inked(picker->HoverNameRect()));
    EXPECT_EQ(HoverName(picker), "");
}

TEST_F(LabelView, TheHoverNameFollowsThePointerAndWaitsAMomentBetweenColours) {
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    HIViewSetVisible(picker->GetViewRef(), true);
    HIRect red = picker->SwatchRect(2), orange = picker->SwatchRect(3);
    const double middle = CGRectGetMidY(red);
    // The steps run in order, and each starts from where the one before it settled. Moving from
    // orange into the space beside red keeps swatch 3 hovered at first and gives 0 a moment later,
    // while leaving the row at its right end gives 0 at once. "none" counts as hovered, swatch 1,
    // but has an empty name.
    struct Step {
        const char* what;
        HIPoint where;
        UInt16 hoveredAtOnce; // 0xFFFF: the last one stays for a moment
        UInt16 hoveredLater;
        const char* name;
    } steps[] = {
        {"on orange", Centre(orange), 3, 3, "\u201cOrange\u201d"},
        {"between orange and red", CGPointMake(CGRectGetMaxX(red) + 0.5, middle), 0xFFFF, 0, ""},
        {"on red", Centre(red), 2, 2, "\u201cRed\u201d"},
        {"on none", Centre(picker->SwatchRect(1)), 1, 1, ""},
        {"on grey", Centre(picker->SwatchRect(8)), 8, 8, "\u201cGrey\u201d"},
        {"right of the row", CGPointMake(CGRectGetMaxX(picker->SwatchRect(8)) + 2, middle), 0, 0,
         ""},
        {"on blue", Centre(picker->SwatchRect(6)), 6, 6, "\u201cBlue\u201d"},
        {"below the row", CGPointMake(CGRectGetMidX(orange), CGRectGetMaxY(orange) + 4), 0xFFFF, 0,
         ""},
    };
    // Holds the swatch on which the last step settled, which is what a 0xFFFF step must still
    // report directly after the move.
    UInt16 before = 0;
    for (const Step& step : steps) {
        PointerAt(picker, step.where);
        EXPECT_EQ(picker->GetHoveredSwatch(),
                  step.hoveredAtOnce == 0xFFFF ? before : step.hoveredAtOnce)
            << step.what;
        // Waits because the hover may be cleared with a delay. The name is read after this, once
        // the hover has settled.
        EXPECT_TRUE(PXTestWaitFor([&] { return picker->GetHoveredSwatch() == step.hoveredLater; }))
            << step.what;
        EXPECT_EQ(HoverName(picker), step.name) << step.what;
        before = step.hoveredLater;
    }
}

// A pick shows the swatch flashing (off, on, off) and then as the current
// label, each drawn at once on the host, before the owner hears of it.
TEST_F(LabelView, APickFlashesTheSwatchThenShowsItCurrent) {
    HILabelView* picker = Picker(0x2);
    ASSERT_TRUE(picker);
    HIViewRef view = picker->GetViewRef();
    HIViewSetVisible(view, true);
    struct Seen {
        HILabelView* picker;
        std::vector<UInt32> orangeEdges, redEdges, masks;
    } seen{picker, {}, {}, {}};
    // The first callback does nothing. The second draws the picker into a bitmap each time it is
    // called and records the edges of orange and red with the mask, so one entry in seen stands
    // for one stage of the pick.
    PXSetViewDisplayProc(
        view, [](HIViewRef, void*) {}, &seen,
        [](HIViewRef, void* data) {
            Seen* s = static_cast<Seen*>(data);
            Drawn now = Draw(s->picker);
            s->orangeEdges.push_back(now.FrameEdge(s->picker, 3));
            s->redEdges.push_back(now.FrameEdge(s->picker, 2));
            s->masks.push_back(s->picker->GetSelectedMask());
        });
    int changes = 0;
    const EventTypeSpec valueChanged = {kEventClassControl, kEventControlValueFieldChanged};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(view), CountEvents, 1, &valueChanged,
                                  &changes, nullptr),
              noErr);
    // Sends a simulated hit for the given part straight to the view and hands back the result, so
    // that a refused pick can be told from an accepted one.
    auto pick = [&](UInt16 part) {
        ApplicationEventRef event = nullptr;
        CreateEvent(kEventClassControl, kEventControlSimulateHit, 0, &event);
        ControlPartCode code = ControlPartCode(part);
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof code, &code);
        OSStatus err = SendEventToEventTarget(event, GetControlEventTarget(view));
        ReleaseEvent(event);
        return err;
    };
    // Naming part 3 is not enough: the swatch must also be under the pointer. A refused pick draws
    // nothing either, so seen stays empty and the four entries counted below all belong to the
    // second pick.
    EXPECT_NE(pick(3), noErr) << "nothing under the pointer: no pick";
    EXPECT_TRUE(seen.masks.empty());

    PointerAt(picker, Centre(picker->SwatchRect(3)));
    ASSERT_EQ(pick(3), noErr);
    auto framed = [](UInt32 edge, UInt32 colour) { return Near(edge, colour); };
    ASSERT_EQ(seen.orangeEdges.size(), 4u);
    EXPECT_EQ(seen.orangeEdges[0] >> 24, 0u) << "off";
    EXPECT_TRUE(framed(seen.orangeEdges[1], kPressedFrameEdge)) << "on";
    EXPECT_EQ(seen.orangeEdges[2] >> 24, 0u) << "off";
    EXPECT_TRUE(framed(seen.orangeEdges[3], kItemFrameEdge)) << "current";
    // The mask keeps the old 0x2 through the three drawings of the flash and changes to 0x4 for
    // the last. Red therefore stays framed during the flash and loses its frame at the end.
    EXPECT_EQ(seen.masks, (std::vector<UInt32>{0x2, 0x2, 0x2, 0x4}));
    EXPECT_TRUE(framed(seen.redEdges[0], kItemFrameEdge));
    EXPECT_EQ(seen.redEdges[3] >> 24, 0u) << "red is no longer current";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(HoverName(picker), "\u201cOrange\u201d") << "the picked name stays shown";
    // The view lives until TearDown releases the menu, while seen ends with this function, so the
    // callbacks that point to it are taken off first.
    PXSetViewDisplayProc(view, nullptr, nullptr);
}

TEST_F(LabelView, APopUpShowsTheSwatchesByNameAndAChoicePicksOne) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    HILabelView* picker = Picker(0x2);
    ASSERT_TRUE(picker);
    int draws = 0;
    ASSERT_TRUE(CountDraws(picker, &draws));
    std::vector<PXShownMenuItem> shown;
    bool chose = false;
    // PopUpMenuSelect does not return until the menu has ended, so whatever needs the open menu
    // runs in this callback. The items are copied into shown and compared afterwards.
    PXTestWhenMenuShown([&] {
        shown = PXTestShownMenuItems();
        // Each swatch's entry draws its part of the view.
        EXPECT_TRUE(PXTestWaitFor([&] { return draws >= int(kPXLabelSwatchCount); }));
        chose = PXTestChooseShownMenuItem("Orange");
    });
    SInt32 chosen = PopUpMenuSelect(menu_, 200, 200, 0);
    ASSERT_TRUE(chose);
    // The result holds the menu ID in its high 16 bits and the item number in the low 16: 139 <<
    // 16 | 2 = 9109506. It is the same for whichever swatch was picked, so the label has to be
    // read from the mask.
    EXPECT_EQ(chosen, (139 << 16) | 2) << "the picker's item is the choice";
    EXPECT_EQ(picker->GetSelectedMask(), 0x4u);
    std::vector<std::string> names;
    for (const PXShownMenuItem& item : shown)
        names.push_back(item.name);
    // Three menu items appear as twelve entries, since the picker alone gives ten: its title,
    // eight swatches and the name line.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Open", "Label:", "No Label", "Red", "Orange", "Yellow",
                                        "Green", "Blue", "Purple", "Grey", "", "Close"}))
        << "the line under the swatches names nothing while no swatch is under the pointer";
    EXPECT_FALSE(HIViewIsVisible(picker->GetViewRef())) << "the view is hidden with its menu";
}

namespace {

// The name the line under the shown swatches gives a screen reader.
std::string ShownHoverLine() {
    std::vector<PXShownMenuItem> items = PXTestShownMenuItems();
    // The name line has no fixed name of its own, so it is found as the entry after "Grey", the
    // last swatch. Testing i + 1 keeps the lookup in range and also copes with an empty list,
    // where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < items.size(); i++)
        if (items[i].name == "Grey")
            return items[i + 1].name;
    return "?";
}

} // namespace

// On the shown picker the line under the swatches names the one under the
// pointer or selected by the keys (XTest); a click picks the swatch, which
// flashes before the pop-up ends with the picker's item as the choice.
TEST_F(LabelView, ThePointerAndKeysOverTheShownPickerNameAndPickASwatch) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    HILabelView* picker = Picker(0x2);
    ASSERT_TRUE(picker);
    int draws = 0;
    ASSERT_TRUE(CountDraws(picker, &draws));
    std::vector<std::string> lines;
    int drawsBeforeClick = 0;
    PXTestWhenMenuShown([&] {
        // Records the line whether or not the wait succeeded, so a name that fails to appear shows
        // up as a wrong entry in the comparison at the end.
        auto seen = [&](const char* line) {
            PXTestWaitFor([&] { return ShownHoverLine() == line; });
            lines.push_back(ShownHoverLine());
        };
        if (!PXTestPointAtShownMenuItem("Orange"))
            return;
        seen("\u201cOrange\u201d");
        // The key moves on from the swatch under the pointer, so Right goes from orange to yellow
        // while the pointer stays where it is.
        if (!PXTestTypeKeys("Right"))
            return;
        seen("\u201cYellow\u201d");
        if (!PXTestPointAtShownMenuItem("No Label"))
            return;
        seen("");
        if (!PXTestPointAtShownMenuItem("Green"))
            return;
        seen("\u201cGreen\u201d");
        // Taken after the line has settled on green, so that drawings caused by the earlier moves
        // do not count towards the flash.
        drawsBeforeClick = draws;
        PXTestClickShownMenuItem("Green");
    });
    SInt32 chosen = PopUpMenuSelect(menu_, 200, 200, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"\u201cOrange\u201d", "\u201cYellow\u201d", "",
                                               "\u201cGreen\u201d"}));
    EXPECT_EQ(chosen, (139 << 16) | 2);
    // Green is swatch 5, so its bit is 1 << 4 = 0x10, which replaces the initial 0x2.
    EXPECT_EQ(picker->GetSelectedMask(), 0x10u);
    // At least four, not exactly four, because a swatch shown in the menu may be drawn more often
    // than the flash asks for.
    EXPECT_GE(draws - drawsBeforeClick, 4) << "off, on, off and current are each drawn";
}

// Return picks the swatch the keys selected, with the same flash.
TEST_F(LabelView, ReturnPicksTheSelectedSwatchAfterItsFlash) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    HILabelView* picker = Picker();
    ASSERT_TRUE(picker);
    int draws = 0;
    ASSERT_TRUE(CountDraws(picker, &draws));
    // Stays at -1 if the callback gives up before pressing Return, which the assertion after the
    // pop-up uses to tell that case apart.
    int drawsBeforeReturn = -1;
    PXTestWhenMenuShown([&] {
        // The steps run in order and the first that fails dismisses the menu, so that
        // PopUpMenuSelect can return and the test can fail instead of waiting.
        if (!PXTestPointAtShownMenuItem("Blue") ||
            !PXTestWaitFor([] { return ShownHoverLine() == "\u201cBlue\u201d"; }) ||
            !PXTestTypeKeys("Right") ||
            !PXTestWaitFor([] { return ShownHoverLine() == "\u201cPurple\u201d"; }))
            return PXTestDismissShownMenus();
        drawsBeforeReturn = draws;
        PXTestTypeKeys("Return");
    });
    SInt32 chosen = PopUpMenuSelect(menu_, 200, 200, 0);
    ASSERT_GE(drawsBeforeReturn, 0) << "the keys did not reach the swatches";
    EXPECT_EQ(chosen, (139 << 16) | 2);
    // The pointer still rests on blue, whose bit is 0x20. Getting 0x40, the bit of swatch 7, shows
    // that Return takes the swatch the key selected and not the one under the pointer.
    EXPECT_EQ(picker->GetSelectedMask(), 0x40u);
    EXPECT_GE(draws - drawsBeforeReturn, 4) << "off, on, off and current are each drawn";
}
