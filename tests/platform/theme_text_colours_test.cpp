// The text colours of the desktop's controls come from its GTK theme: a
// button's label reads against its face, pressed or not, and a window's text
// against its background; colours it does not know are refused.
#include "foundation/PXLabelText.h"
#include "platform/appearance/Appearance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

double Lightness(const RGBColor& c) {
    return (0.299 * c.red + 0.587 * c.green + 0.114 * c.blue) / 65535.0;
}

TEST(ThemeTextColours, ControlTextIsTheThemesAndReadable) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    // The test display runs the default theme: dark text on light faces.
    for (ThemeTextColor which :
         {kThemeTextColorBevelButtonActive, kThemeTextColorBevelButtonPressed,
          kThemeTextColorModelessDialogActive, kThemeTextColorDialogActive}) {
        RGBColor colour{1, 2, 3};
        ASSERT_EQ(GetThemeTextColor(which, 32, true, &colour), noErr) << which;
        EXPECT_LT(Lightness(colour), 0.5) << which;
        float red = -1, green = -1, blue = -1;
        ASSERT_EQ(GetThemeTextColorFloats(which, 32, true, &red, &green, &blue), noErr);
        EXPECT_FLOAT_EQ(red, colour.red / 65535.0f);
        EXPECT_FLOAT_EQ(green, colour.green / 65535.0f);
        EXPECT_FLOAT_EQ(blue, colour.blue / 65535.0f);
    }
    // An inactive window's text is told apart from an active one's.
    RGBColor active, inactive;
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorBevelButtonActive, 32, true, &active), noErr);
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorBevelButtonInactive, 32, true, &inactive), noErr);
    EXPECT_GT(Lightness(inactive), Lightness(active));

    RGBColor untouched{1, 2, 3};
    EXPECT_EQ(GetThemeTextColor(99, 32, true, &untouched), paramErr);
    EXPECT_EQ(GetThemeTextColor(kThemeTextColorBevelButtonActive, 32, true, nullptr), paramErr);
    float red = 0.25f, green = 0.5f, blue = 0.75f;
    EXPECT_EQ(GetThemeTextColorFloats(99, 32, true, &red, &green, &blue), paramErr);
    EXPECT_EQ(red, 0.25f) << "a refused colour leaves the outputs as they were";
    EXPECT_EQ(untouched.red, 1);
}

} // namespace
