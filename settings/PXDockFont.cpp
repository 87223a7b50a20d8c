#include "settings/PXDockFont.h"

#include "foundation/PXErrors.h"
#include "platform/fonts/Fonts.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"

UInt16 ThemeFontForAppearanceFont(UInt8 font, Boolean fallback) {
    if (font == 7)
        return fallback ? 2 : 1000;
    if (font == 8)
        return fallback ? 0 : 1002;
    return font;
}

OSStatus AppearanceFontLineHeight(UInt8 choice, double scaling, SInt16* height) {
    Str255 name = {0};
    SInt16 size = 0;
    Style style = 0;
    OSStatus err = GetThemeFont(ThemeFontForAppearanceFont(choice, false), 0, name, &size, &style);
    if (err) {
        err = GetThemeFont(kThemeSystemFont, 0, name, &size, &style);
        if (ReportError(err, __FILE__, __LINE__))
            return err;
    }
    SInt16 number = 0;
    GetFNum(name, &number);
    FontInfo info{};
    err = FetchFontInfo(number, size, style, &info);
    if (err)
        return err;
    const int sum = info.ascent + info.descent;
    *height = scaling == 1.0 ? SInt16(sum) : SInt16(double(sum) * scaling);
    return noErr;
}

OSStatus UpdateDockFontHeight() {
    SInt16 height = 0;
    OSStatus err;
    if (gPrefs.UseAppearanceFont) {
        err =
            AppearanceFontLineHeight(gPrefs.AppearanceFont, gPrefs.AppearanceFontScaling, &height);
    } else {
        FontInfo info{};
        err =
            FetchFontInfo(gPrefs.DockFontFamily, gPrefs.DockFontSize, gPrefs.DockFontStyle, &info);
        height = SInt16(info.ascent + info.descent);
    }
    if (ReportError(err, __FILE__, __LINE__))
        return err;
    gPrefs.DockFontHeight = UInt16(height);
    return noErr;
}

OSStatus UpdateAppearanceFont() {
    return gPrefs.UseAppearanceFont ? UpdateDockFontHeight() : noErr;
}
