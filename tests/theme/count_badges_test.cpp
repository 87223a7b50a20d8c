// Count badges, the drag-count badge and the calendar page: which picture a
// number takes, what is not drawn, the one-entry caches, the scaling on
// small icons, and the rendered pictures against golden ones.
#include "golden.h"
#include "settings/PXPrefs.h"
#include "theme/PXImageCaches.h"
#include "theme/primitives/PXCountBadges.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An icon-sized canvas on an opaque grey, as a dock's background is.
struct IconCanvas : PXTestCanvas {
    // The grey fill covers the whole canvas, so the tests that count painted pixels use a plain
    // PXTestCanvas instead.
    explicit IconCanvas(int side) : PXTestCanvas(side, side) {
        CGContextSetRGBFillColor(ctx, 0.6, 0.6, 0.6, 1);
        CGContextFillRect(ctx, CGRect{{0, 0}, {CGFloat(side), CGFloat(side)}});
    }
};

TEST(CountBadges, PictureFollowsTheNumbersCharacters) {
    // The minus sign counts as a character: -999 has four and takes the same picture as 1000. One
    // and two characters share the first picture; after that each further character moves on by
    // one.
    struct Case {
        long number;
        const char* picture;
    } cases[] = {{1, "MailBadge1"},    {99, "MailBadge1"},    {100, "MailBadge2"},
                 {1000, "MailBadge3"}, {10000, "MailBadge4"}, {99999, "MailBadge4"},
                 {-5, "MailBadge1"},   {-999, "MailBadge3"}};
    for (const Case& c : cases)
        EXPECT_STREQ(BadgePictureName(c.number), c.picture) << c.number;
}

TEST(CountBadges, OutOfRangeNumbersDrawNothingAndRepeatsRenderOnce) {
    RGBColor label = {40000, 10000, 10000};
    // Zero is left out, and so is a number of six characters, whether 100000 or -10000 with its
    // sign.
    for (long n : {0L, 100000L, -10000L}) {
        PXTestCanvas canvas(64, 64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, n, false, false, false, 0,
                                  true, &label, false);
        EXPECT_EQ(canvas.Painted(0, 0, 64, 64), 0) << n;
    }
    // An earlier test may have left a badge in the cache, so it is emptied before counting; the
    // first draw below then has to render.
    ReleaseBadgeImageCache();
    UInt32 before = PXRenderedBadgeImageCount();
    for (int i = 0; i < 2; ++i) {
        PXTestCanvas canvas(64, 64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 7, false, false, false, 0,
                                  true, &label, false);
        EXPECT_GT(canvas.Painted(0, 0, 64, 64), 100);
    }
    // Both turns painted a badge, yet the count rose by one, so the second came from the cache.
    EXPECT_EQ(PXRenderedBadgeImageCount(), before + 1);
}

TEST(CountBadges, BadgesMatchTheirPictures) {
    // Drawing depends on these global settings, so they are fixed here to keep the pictures
    // independent of what ran before.
    gPrefs.UseSmarterLabelTextColours = true;
    gPrefs.DrawIconsInBlackAndWhite = false;
    gPrefs.DrawDesktopTrashNumberWithDarkBackground = false;
    {
        IconCanvas canvas(64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 12, false, false, false, 0,
                                  false, nullptr, false);
        ExpectMatchesGolden(canvas, "badge-12", 8);
    }
    {
        // A small icon: the badge is scaled up 1.4 times and kept at the corner.
        IconCanvas canvas(32);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {32, 32}}, 1234, false, false, true, 0,
                                  false, nullptr, false);
        ExpectMatchesGolden(canvas, "badge-1234-small-bottom-right", 8);
    }
    {
        gPrefs.DrawDesktopTrashNumberWithDarkBackground = true;
        IconCanvas canvas(64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 5, true, true, false, 0,
                                  false, nullptr, false);
        ExpectMatchesGolden(canvas, "badge-trash-dark", 8);
        // The setting is global and would otherwise carry over into later drawing.
        gPrefs.DrawDesktopTrashNumberWithDarkBackground = false;
    }
    CGRef<CGImageRef> drag(CreateDragCountBadgeImage(3));
    ASSERT_TRUE(drag);
    // The number 3 has one character, so the drag badge takes the first picture.
    EXPECT_EQ(CGImageGetWidth(drag), 40u); // the size of "MailBadge1"
}

TEST(CalendarIcon, TodaysPageMatchesItsPicture) {
    RGBColor red = {52000, 8000, 8000};
    IconCanvas first(64), second(64);
    DrawCalendarIcon(first.ctx, CGRect{{0, 0}, {64, 64}}, 12, 14, 0, true, red, false, 0);
    DrawCalendarIcon(second.ctx, CGRect{{0, 0}, {64, 64}}, 3, 7, 0, false, red, false, 1);
    ExpectMatchesGolden(first, "calendar-dec-14", 8);
    ExpectMatchesGolden(second, "calendar-mar-7-style1", 8);
    // The same page again comes from the cache.
    UInt32 before = PXRenderedBadgeImageCount();
    PXTestCanvas again(64, 64);
    // Repeats the March page because it was drawn last: the cache holds one entry, so December's
    // page would have to render again.
    DrawCalendarIcon(again.ctx, CGRect{{0, 0}, {64, 64}}, 3, 7, 0, false, red, false, 1);
    EXPECT_EQ(PXRenderedBadgeImageCount(), before);
    ReleaseCalendarImageCache();
    DrawCalendarIcon(again.ctx, CGRect{{0, 0}, {64, 64}}, 3, 7, 0, false, red, false, 1);
    // Nothing was rendered since the count was taken, so the single new picture comes from
    // emptying the cache.
    EXPECT_EQ(PXRenderedBadgeImageCount(), before + 1);
}

// Flushing every image cache at once (the displays' colour profiles
// changed) lets both the badge and the calendar page render again.
TEST(CalendarIcon, FlushingTheImageCachesRendersBadgeAndPageAgain) {
    RGBColor red = {52000, 8000, 8000};
    // Draws a badge and a calendar page, which sit in separate caches, so one call can render up
    // to two pictures.
    auto draw = [&] {
        PXTestCanvas canvas(64, 64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 7, false, false, false, 0,
                                  true, &red, false);
        DrawCalendarIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 3, 7, 0, false, red, false, 1);
    };
    draw();
    // Taken after the first draw, since how much that one renders depends on what earlier tests
    // left in the caches.
    const UInt32 cached = PXRenderedBadgeImageCount();
    draw();
    ASSERT_EQ(PXRenderedBadgeImageCount(), cached) << "both came from their caches";
    EXPECT_EQ(FlushImageCaches(), noErr);
    draw();
    // Two more pictures, one badge and one page, so the flush reached both caches.
    EXPECT_EQ(PXRenderedBadgeImageCount(), cached + 2);
}

TEST(CalendarIcon, TodayIsTheLocalDate) {
    UInt8 month = 0, day = 0;
    GetCalendarToday(&month, &day);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, so December is 11 there and 12 in the calendar's month.
    EXPECT_EQ(month, local.tm_mon + 1);
    EXPECT_EQ(day, local.tm_mday);
}

} // namespace
