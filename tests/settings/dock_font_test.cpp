// The dock font's line height: from the dock font, or from the theme font of
// the appearance-font choice scaled and truncated, keeping the old height
// when the font cannot be read.
#include "platform/fonts/Fonts.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Alerts.h"
#include "settings/PXDockFont.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

TEST(DockFont, AppearanceChoicesNameTheirThemeFonts) {
    struct Case {
        UInt8 choice;
        bool fallback;
        UInt16 font;
    } cases[] = {{7, false, 1000}, {7, true, 2},  {8, false, 1002},
                 {8, true, 0},     {3, false, 3}, {0, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ThemeFontForAppearanceFont(c.choice, c.fallback), c.font) << int(c.choice);
}

TEST(DockFont, HeightIsTheScaledThemeFontOrTheDockFontAndSurvivesAFailure) {
    int alerts = 0;
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* count) -> DialogItemIndex {
            ++*static_cast<int*>(count);
            return request.kind == kPXDialogRequest && request.cancelItem ? request.cancelItem : 2;
        },
        &alerts);
    Str255 name = {0};
    SInt16 size = 0;
    Style style = 0;
    ASSERT_EQ(GetThemeFont(ThemeFontForAppearanceFont(1, false), 0, name, &size, &style), noErr);
    SInt16 number = 0;
    GetFNum(name, &number);
    FontInfo info{};
    ASSERT_EQ(FetchFontInfo(number, size, style, &info), noErr);
    const int sum = info.ascent + info.descent;

    gPrefs.UseAppearanceFont = true;
    gPrefs.AppearanceFont = 1;
    for (double scaling : {1.0, 1.5, 0.7}) {
        gPrefs.AppearanceFontScaling = scaling;
        ASSERT_EQ(UpdateDockFontHeight(), noErr);
        EXPECT_EQ(gPrefs.DockFontHeight, UInt16(int(sum * scaling))) << scaling;
    }

    // The appearance font's update does the same while it is in use, and
    // nothing once the dock font is.
    gPrefs.AppearanceFontScaling = 2.0;
    ASSERT_EQ(UpdateAppearanceFont(), noErr);
    EXPECT_EQ(gPrefs.DockFontHeight, UInt16(2 * sum));

    gPrefs.UseAppearanceFont = false;
    gPrefs.DockFontFamily = number;
    gPrefs.DockFontSize = 0; // no font has it
    const UInt16 before = gPrefs.DockFontHeight;
    EXPECT_EQ(UpdateAppearanceFont(), noErr);
    EXPECT_EQ(alerts, 0) << "the dock font is not measured by it";
    EXPECT_NE(UpdateDockFontHeight(), noErr);
    EXPECT_EQ(gPrefs.DockFontHeight, before);
    EXPECT_EQ(alerts, 1);
    PXSetAlertResponder(nullptr, nullptr);
}
