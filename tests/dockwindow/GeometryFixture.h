// Docks laid out by the geometry tests: plain records without windows, with
// their own label and tab fonts, and themes written as the body of a theme
// file's "Theme" dictionary. The preferences the layout reads are restored
// after each test.
#pragma once

#include "app/PXInit.h"
#include "model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

#include <string>

inline std::string RectText(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

// The "Border" entry of a part's variant.
inline std::string ThemeBorder(int top, int left, int bottom, int right) {
    auto n = [](int v) { return "<integer>" + std::to_string(v) + "</integer>"; };
    return "<key>Border</key><dict><key>Top</key>" + n(top) + "<key>Left</key>" + n(left) +
           "<key>Bottom</key>" + n(bottom) + "<key>Right</key>" + n(right) + "</dict>";
}

inline CFRef<CFDictionaryRef> ThemeFromBody(const std::string& body) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                            "<dict><key>Theme</key><dict>" +
                            body + "</dict></dict></plist>\n";
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), CFIndex(xml.size())));
    CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    EXPECT_TRUE(plist && CFGetTypeID(plist) == CFDictionaryGetTypeID()) << body;
    return CFRef<CFDictionaryRef>(CFDictionaryRef(plist));
}

class GeometryTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        saved_ = gPrefs;
        gPrefs.ShowIconInNameBar = false;
        gPrefs.ShowStatusIconsInNameBar = false;
        gPrefs.TabStyle = 1;
        gPrefs.WindowStyle = 0;
        gPrefs.HighlightRunningApplications = true;
        gPrefs.UseOldStyleRunningAppIndicators = false;
        gPrefs.DontUseRunningAppBadge = false;
        gLayerTabHeightLarge = 26;
        gLayerTabHeightSmall = 22;
    }
    void TearDown() override {
        gProcessDock = savedProcessDock_;
        gPrefs.ShowIconInNameBar = saved_.ShowIconInNameBar;
        gPrefs.ShowStatusIconsInNameBar = saved_.ShowStatusIconsInNameBar;
        gPrefs.TabStyle = saved_.TabStyle;
        gPrefs.WindowStyle = saved_.WindowStyle;
        gPrefs.ProcessDockDirection = saved_.ProcessDockDirection;
        gPrefs.HighlightRunningApplications = saved_.HighlightRunningApplications;
        gPrefs.UseOldStyleRunningAppIndicators = saved_.UseOldStyleRunningAppIndicators;
        gPrefs.DontUseRunningAppBadge = saved_.DontUseRunningAppBadge;
        ModelTest::TearDown();
    }

    // A grid of 32-pixel icons with a border of 4, 12-pixel labels 80 wide
    // (hidden) and a 13-point tab font of 16-pixel lines; no window, theme,
    // tabs, name bar or title bar.
    DockHandle Plain(SInt16 columns, SInt16 rows) {
        DockHandle dock = MakeDock(columns, rows, 1);
        DockRecord* d = *dock;
        d->useCustomDockFont = true;
        d->labelLineHeight = 12;
        d->useCustomTabFont = true;
        d->tabLineHeight = 16;
        d->tabFontSize = 13;
        d->useTabAppearanceFont = false;
        d->iconSize = 32;
        d->iconBorder = 4;
        d->textSize = 80;
        d->showName = false;
        d->drawIconsWithReflections = false;
        d->titlebar = false;
        d->layerTabs = false;
        d->currentItemName = false;
        d->isDrawer = false;
        d->minimised = false;
        return dock;
    }
    // The dock's own theme from a theme body.
    static void GiveTheme(DockHandle dock, const std::string& body) {
        CFResetField((*dock)->theme, ThemeFromBody(body).release());
        (*dock)->useCustomTheme = true;
    }

    PrefsRecord saved_;
    DockHandle savedProcessDock_ = gProcessDock;
};
