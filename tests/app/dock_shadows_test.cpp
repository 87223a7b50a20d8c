// Dock shadows: the refresh asked for by drawing is done once and the
// request cleared, for every kind of dock, with or without a window.
#include "model/ModelFixture.h"

#include "app/PXDockShadows.h"

TEST_F(ModelTest, ShadowRequestsAreClearedForEveryKindOfDock) {
    struct Case {
        const char* what;
        bool titlebar, drawer, translucent;
    } cases[] = {
        {"plain window with a title bar", true, false, false},
        {"no title bar", false, false, false},
        {"drawer", true, true, false},
        {"translucent", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeDock(1, 1, 1);
        (*dock)->titlebar = c.titlebar;
        (*dock)->isDrawer = c.drawer;
        (*dock)->useTranslucency = c.translucent;
        (*dock)->shadowNeedsRefresh = true;
        EXPECT_EQ(UpdateAllDockShadows(), noErr);
        EXPECT_FALSE((*dock)->shadowNeedsRefresh);
        EXPECT_EQ(UpdateDockShadow(dock), noErr) << "nothing asked: nothing done";
    }
    EXPECT_EQ(UpdateDockShadow(nullptr), noErr);
}
