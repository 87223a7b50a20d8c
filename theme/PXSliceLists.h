// What is read from a theme's parts, resolved once per theme and request.
// Choosing a part's slices walks five levels of the theme's tree and reads a
// dozen keys of each slice, and its text attributes walk them again, the
// same for every one of a dock's hundreds of slots; the readers do it once
// and keep what they found here.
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

// Everything a part's resolving depends on besides the theme.
struct ThemePartRequest {
    CFStringRef partName, positionKey;
    Boolean active, background, selected, rollover;
    UInt8 noTitleBar;
};

// What a reader of parts (the slice interpreter, the text attributes)
// resolves for one request; the reader alone knows its type, and its
// resolving function tells the kept values of different readers apart.
using ResolvedThemeValue = std::shared_ptr<const void>;
using ResolveThemePartProc = ResolvedThemeValue (*)(CFDictionaryRef theme,
                                                    const ThemePartRequest& request);

// The value resolved with resolve for the theme and request, resolved now
// when it is not kept yet; null only when resolve gives null.
ResolvedThemeValue FindResolvedThemeValue(CFDictionaryRef theme, const ThemePartRequest& request,
                                          ResolveThemePartProc resolve);
template <typename T>
std::shared_ptr<const T> FindResolvedThemePart(CFDictionaryRef theme,
                                               const ThemePartRequest& request,
                                               ResolveThemePartProc resolve) {
    return std::static_pointer_cast<const T>(FindResolvedThemeValue(theme, request, resolve));
}
// Drops every kept part and lets go of the themes.
void FlushResolvedThemeParts();

struct ResolvedThemePartCounts {
    UInt32 themes = 0, parts = 0;
};
ResolvedThemePartCounts GetResolvedThemePartCounts();
