/*
 * Rewrites stored values 7 and 8; passes other values through unchanged.
 */
#include "settings/PXAppearanceServices.h"

UInt16 ThemeFontForAppearanceFont(UInt8 font, Boolean fallback) {
    if (font == 7)
        return fallback ? 2 : 1000;
    if (font == 8)
        return fallback ? 0 : 1002;
    return font;
}
