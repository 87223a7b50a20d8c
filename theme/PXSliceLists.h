// The slices of a theme's parts, resolved once per theme and request.
// Choosing a part's slices walks five levels of the theme's tree and reads a
// dozen keys of each slice, the same for every one of a dock's hundreds of
// slots; the slice interpreter does it once and keeps what it found here.
//
// A loaded theme's tree does not change, so what is resolved from it holds
// while the theme lives. The cache holds every theme it keeps lists for, so
// that a theme released and another loaded at the same address is never
// taken for it; a theme that only the cache still holds is let go at the
// next resolving, and at most kResolvedThemes themes are kept.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <memory>

constexpr int kResolvedThemes = 4;

// What the slice interpreter resolves for one request; it alone knows its
// contents.
struct ResolvedThemePart;
using ResolvedThemePartRef = std::shared_ptr<const ResolvedThemePart>;

// Everything the choice of a part's slices depends on besides the theme.
struct ThemePartRequest {
    CFStringRef partName, positionKey;
    Boolean active, background, selected, rollover;
    UInt8 noTitleBar;
};

using ResolveThemePartProc = ResolvedThemePartRef (*)(CFDictionaryRef theme,
                                                      const ThemePartRequest& request);

// The part resolved for the theme and request, resolved with resolve when it
// is not kept yet; null only when resolve gives null.
ResolvedThemePartRef FindResolvedThemePart(CFDictionaryRef theme, const ThemePartRequest& request,
                                           ResolveThemePartProc resolve);
// Drops every kept part and lets go of the themes.
void FlushResolvedThemeParts();

struct ResolvedThemePartCounts {
    UInt32 themes = 0, parts = 0;
};
ResolvedThemePartCounts GetResolvedThemePartCounts();
