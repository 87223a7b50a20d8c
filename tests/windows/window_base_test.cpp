// The window bases and the factory: creation context, window-info record,
// layouts (also broken ones), event handling, cascading and ports.
#include "foundation/PXGlobals.h"
#include "support/TestEnvironment.h"
#include "window_fixtures.h"
#include "windows/PelorixWindow.h"

#include <gtest/gtest.h>

namespace {

// Reset before each window is made, so the count belongs to a single creation.
int gDefMessages = 0;
// Counts the initialize message and answers 0 to all messages, which is enough to tell whether a
// window really uses the definition it was given.
SInt32 CountingDef(SInt16, WindowRef, SInt16 message, void*) {
    if (message == kWindowMsgInitialize)
        ++gDefMessages;
    return 0;
}

class PlainWindow : public TPelorixWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("TPln");
    explicit PlainWindow(LStream* s) : TPelorixWindow(s) {}
    // Counts before it throws, so a drawing that fails is included in draws.
    void DrawSelf() override {
        ++draws;
        if (throwInDraw)
            throw ExceptionCode(-1);
    }
    int draws = 0;
    bool throwInDraw = false;
};

class WindowBases : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so without a display no test
        // goes on to make windows.
        ASSERT_TRUE(PXTestDisplayIsThere());
        RegisterClass_<TestFader>();
        RegisterClass_<PlainWindow>();
        // Bounds are written top, left, bottom, right: this window starts at left 200, top 100 and
        // is 100 wide and 50 high. The tests below count on these numbers, the cascade among them.
        bundle.WriteLayout(900, "TFad", "100 200 150 300",
                           "<property name=\"max-width\">-1</property>"
                           "<property name=\"standard-height\">-1</property>"
                           "<property name=\"max-height\">500</property>"
                           "<property name=\"layer\">1</property>");
        bundle.WriteLayout(901, "TFad", "10 10 50 60",
                           "<property name=\"attributes\">0x00C00000</property>");
        bundle.WriteLayout(902, "TPln", "300 300 340 360");
        // No class is registered under this id here, so the layout can be read but no window can
        // be made from it.
        bundle.WriteLayout(903, "Nope", "10 10 50 60");
        // Written by hand to name a window resource, 999, that this fixture doesn't provide.
        bundle.Write(904, "<interface><object class=\"PXWindowLayout\" id=\"904\">"
                          "<property name=\"class-id\">TFad</property>"
                          "<property name=\"wind-id\">999</property></object></interface>");
    }
    PXTestBundle bundle;
};

// Returns the code that f threw, or 0 if it threw nothing, so 0 can't be told from a thrown 0.
// Exceptions of other types pass through and fail the test.
ExceptionCode ThrownBy(const std::function<void()>& f) {
    try {
        f();
    } catch (ExceptionCode e) {
        return e;
    }
    return 0;
}

} // namespace

TEST_F(WindowBases, FactoryUsesExactlyTheClassAttributesAndDefinition) {
    struct Case {
        bool withDef;
        WindowClass cls;
        WindowAttributes attrs;
    } cases[] = {{false, kUtilityWindowClass, kWindowNoShadowAttribute},
                 {true, kHelpWindowClass, kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute},
                 {true, kOverlayWindowClass, 0}};
    for (const Case& k : cases) {
        gDefMessages = 0;
        WindowDefSpec def = {kWindowDefProcPtr, CountingDef, nullptr};
        LWindow* w = MakeCustomWindow(900, k.withDef ? &def : nullptr, k.cls, k.attrs, nullptr);
        ASSERT_NE(w, nullptr);
        // The definition must see exactly one initialize message when it was given, and none when
        // the window was made without it.
        EXPECT_EQ(gDefMessages, k.withDef ? 1 : 0) << k.cls;
        WindowClass cls;
        WindowAttributes attrs;
        GetWindowClass(w->GetMacWindow(), &cls);
        GetWindowAttributes(w->GetMacWindow(), &attrs);
        EXPECT_EQ(cls, k.cls);
        // Compared for equality and not bit by bit, so an attribute added on the way would fail
        // the test.
        EXPECT_EQ(attrs, k.attrs);
        EXPECT_EQ(w->GetModelKind(), FourCC("cwin"));
        EXPECT_TRUE(w->UsesSubModelList());
        EXPECT_EQ(LWindow::FetchWindowObject(w->GetMacWindow()), w);
        delete w;
    }
}

TEST_F(WindowBases, WindowInfoRecordAndLayer) {
    LWindow* w = MakeCustomWindow(900, nullptr, kUtilityWindowClass, 0, nullptr);
    Rect minMax;
    SDimension16 standard;
    w->GetMinMaxSize(minMax);
    w->GetStandardSize(standard);
    EXPECT_EQ(minMax.right, 16000); // maximum width -1
    EXPECT_EQ(minMax.bottom, 500);
    EXPECT_EQ(standard.height, 32767); // standard height -1
    EXPECT_TRUE(w->HasAttribute(windAttr_Floating));
    EXPECT_FALSE(w->IsVisible()); // no show-when-created attribute
    EXPECT_FALSE(IsWindowVisible(w->GetMacWindow()));
    EXPECT_FALSE(w->IsEnabled());
    Rect b;
    w->GetGlobalBounds(b);
    EXPECT_EQ(b, (Rect{100, 200, 150, 300}));
    SDimension16 frame;
    w->GetFrameSize(frame);
    // Right 300 minus left 200 gives 100, and bottom 150 minus top 100 gives 50.
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(frame.height, 50);
    delete w;
    // Layout 901 differs by its attributes value: with it the window is visible and enabled from
    // the start, where the one made from 900 was neither.
    LWindow* shown = MakeCustomWindow(901, nullptr, kUtilityWindowClass, 0, nullptr);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_TRUE(shown->IsEnabled());
    EXPECT_TRUE(shown->HasAttribute(windAttr_Regular));
    delete shown;
}

TEST_F(WindowBases, NothingMadeThrowsNilPointer) {
    int live = TestFader::sLive;
    EXPECT_EQ(ThrownBy([] { MakeCustomWindow(777, nullptr, kUtilityWindowClass, 0, nullptr); }),
              err_NilPointer); // no layout
    EXPECT_EQ(ThrownBy([] { MakeCustomWindow(903, nullptr, kUtilityWindowClass, 0, nullptr); }),
              err_NilPointer); // class not registered
    EXPECT_EQ(ThrownBy([] { MakeCustomWindow(904, nullptr, kUtilityWindowClass, 0, nullptr); }),
              err_NilPointer); // 'WIND' missing
    // A static switch, so it holds for every TestFader made until it is turned off again below.
    // ThrownBy catches the exception, which makes sure that line is reached.
    TestFader::sThrowOnFinish = true;
    EXPECT_EQ(ThrownBy([] { MakeCustomWindow(900, nullptr, kUtilityWindowClass, 0, nullptr); }),
              FourCC("fail"));
    TestFader::sThrowOnFinish = false;
    EXPECT_EQ(TestFader::sLive, live); // the half-made window was deleted
    EXPECT_TRUE(TestFader::GetFaderList().empty());
}

TEST_F(WindowBases, BrokenLayoutsAreRefused) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"not markup", "<interface><object class=\"PXWindowLayout\" id=\"920\">"},
        {"class id too long",
         "<interface><object class=\"PXWindowLayout\" id=\"920\"><property "
         "name=\"class-id\">TFade</property><property name=\"wind-id\">1</property></object></"
         "interface>"},
        {"layer out of range",
         "<interface><object class=\"PXWindowLayout\" id=\"920\"><property "
         "name=\"class-id\">TFad</property><property name=\"wind-id\">1</property><property "
         "name=\"layer\">40000</property></object></interface>"},
        {"not a number",
         "<interface><object class=\"PXWindowLayout\" id=\"920\"><property "
         "name=\"class-id\">TFad</property><property name=\"wind-id\">1x</property></object></"
         "interface>"},
        {"no wind id", "<interface><object class=\"PXWindowLayout\" id=\"920\"><property "
                       "name=\"class-id\">TFad</property></object></interface>"},
        {"layout for another id",
         "<interface><object class=\"PXWindowLayout\" id=\"921\"><property "
         "name=\"class-id\">TFad</property><property name=\"wind-id\">1</property></object></"
         "interface>"},
        {"empty file", ""},
    };
    for (const Case& k : cases) {
        // All rows overwrite the same layout 920, so the row that names id 921 is one whose
        // content doesn't match the id it is loaded by.
        bundle.Write(920, k.text);
        PXWindowLayout layout;
        EXPECT_FALSE(PXLoadWindowLayout(920, &layout)) << k.name;
    }
    // In order: bottom above top, no numbers, too few, too many, and a number beyond the 16 bits
    // of a Rect's edge.
    const char* badBounds[] = {"10 10 5 60", "a b c d", "10 10 50", "10 10 50 60 70",
                               "0 0 40000 10"};
    for (const char* b : badBounds) {
        bundle.WriteLayout(921, "TFad", b);
        Rect r;
        std::string title;
        EXPECT_FALSE(PXLoadWindowResource(921, &r, &title)) << b;
    }
    // A title longer than 255 bytes is cut on a character boundary.
    std::string longTitle;
    // Makes 400 bytes. The limit of 255 falls inside the 128th character, so 127 whole characters
    // remain, which is 254 bytes.
    for (int i = 0; i < 200; ++i)
        longTitle += "\xC3\xA9"; // é, two bytes each
    bundle.Write(922, "<interface><object class=\"PXWindowResource\" id=\"922\"><property "
                      "name=\"bounds\">0 0 10 10</property><property name=\"title\">" +
                          longTitle + "</property></object></interface>");
    Rect r;
    std::string title;
    ASSERT_TRUE(PXLoadWindowResource(922, &r, &title));
    EXPECT_EQ(title.size(), 254u);
}

TEST_F(WindowBases, WindowEventsReachTheClassLibrary) {
    auto* w =
        static_cast<PlainWindow*>(MakeCustomWindow(902, nullptr, kDocumentWindowClass, 0, nullptr));
    WindowRef mac = w->GetMacWindow();
    // A kind the window doesn't know must be passed on as unhandled.
    EXPECT_EQ(PXSendWindowEvent(mac, 1), eventNotHandledErr);
    EXPECT_EQ(PXSendWindowEvent(mac, kEventWindowActivated), noErr);
    EXPECT_TRUE(w->IsActive());
    EXPECT_EQ(PXSendWindowEvent(mac, kEventWindowDeactivated), noErr);
    EXPECT_FALSE(w->IsActive());
    EXPECT_EQ(PXSendWindowEvent(mac, kEventWindowDrawContent), noErr);
    EXPECT_EQ(w->draws, 1);
    w->throwInDraw = true;
    // The exception must not leave the event handler: it is turned into an unhandled event, and
    // the flag checked next must be false again even on this path.
    EXPECT_EQ(PXSendWindowEvent(mac, kEventWindowDrawContent), eventNotHandledErr);
    EXPECT_FALSE(gInEventHandler);
    // Showing asks the window to draw itself through the same handler.
    w->throwInDraw = false;
    w->Show();
    // The two drawings sent by hand count already, the throwing one included, so the third can
    // come only from Show. It may arrive later, hence the wait.
    EXPECT_TRUE(PXTestWaitFor([&] { return w->draws >= 3; }));
    delete w;
}

TEST_F(WindowBases, CascadeSkipsPositionsWithinFivePixels) {
    // dh and dv place the other window relative to 200, 100. At 5 in both directions the window
    // moves by 8 and 14, to 208, 114, which is 9 below the other's top and so free. At 6 in one
    // direction, or with the other window hidden, it stays.
    struct Case {
        int dh, dv;
        bool visible;
        int movedH, movedV;
    } cases[] = {{5, 5, true, 8, 14},
                 {-5, 5, true, 8, 14},
                 {6, 0, true, 0, 0},
                 {0, 6, true, 0, 0},
                 {5, 5, false, 0, 0}};
    for (const Case& k : cases) {
        LWindow* a = MakeCustomWindow(900, nullptr, kUtilityWindowClass, 0, nullptr);
        auto* other = static_cast<PlainWindow*>(
            MakeCustomWindow(902, nullptr, kDocumentWindowClass, 0, nullptr));
        other->MoveWindowTo(SInt16(200 + k.dh), SInt16(100 + k.dv));
        if (k.visible)
            other->Show();
        a->Show();
        static_cast<TPelorixCustomWindow*>(a)->MoveToFreeCascadePosition();
        Rect b;
        a->GetGlobalBounds(b);
        EXPECT_EQ(b.left, 200 + k.movedH) << k.dh << "," << k.dv;
        EXPECT_EQ(b.top, 100 + k.movedV) << k.dh << "," << k.dv;
        delete other;
        delete a;
    }
}

TEST_F(WindowBases, RestorePortOnlyToALiveDifferentPort) {
    Rect bounds = {0, 0, 10, 10};
    CGrafPtr a = PXCreatePixelPort(&bounds, nullptr, 0), b = PXCreatePixelPort(&bounds, nullptr, 0);
    // Makes b current first, so that restoring a has a real change to make.
    SetPort(b);
    RestorePort(a);
    GrafPtr now;
    GetPort(&now);
    EXPECT_EQ(now, a);
    RestorePort(a); // already current: nothing
    GetPort(&now);
    EXPECT_EQ(now, a);
    PXDisposePort(b);
    // The pointer still has its old value though the port is gone; the call has to find that out
    // and leave a current.
    RestorePort(b); // no longer valid: nothing
    GetPort(&now);
    EXPECT_EQ(now, a);
    RestorePort(nullptr);
    GetPort(&now);
    EXPECT_EQ(now, a);
    PXDisposePort(a);
}

TEST_F(WindowBases, FrontWindowOfItsClass) {
    auto* d1 =
        static_cast<PlainWindow*>(MakeCustomWindow(902, nullptr, kDocumentWindowClass, 0, nullptr));
    auto* d2 =
        static_cast<PlainWindow*>(MakeCustomWindow(902, nullptr, kDocumentWindowClass, 0, nullptr));
    EXPECT_EQ(FetchFrontDocumentWindow(), nullptr); // none visible
    d1->Show();
    d2->Show();
    // d2 was shown last, so selecting d1 makes sure that the answer follows the window order and
    // not the order of creation or showing.
    d1->Select();
    EXPECT_EQ(FetchFrontDocumentWindow(), d1);
    EXPECT_TRUE(IsWindowFrontOfItsClass(d1));
    EXPECT_FALSE(IsWindowFrontOfItsClass(d2));
    // The visible windows are all of the document class and must not be taken for movable modal
    // ones.
    EXPECT_EQ(FetchFrontMovableModalWindow(), nullptr);
    delete d1;
    delete d2;
}
