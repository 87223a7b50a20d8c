#include "theme/PXSliceLists.h"

#include "platform/cf/CFRef.h"

#include <algorithm>
#include <vector>

namespace {

// More requests than one theme's parts, positions, layers and states make;
// a theme that reaches it starts again empty.
constexpr size_t kPartsPerTheme = 512;

bool SameName(CFStringRef a, CFStringRef b) {
    return a == b || (a && b && CFEqual(a, b));
}

struct KeptPart {
    CFRef<CFStringRef> partName, positionKey;
    Boolean active, background, selected, rollover;
    UInt8 noTitleBar;
    ResolveThemePartProc resolve;
    ResolvedThemeValue resolved;

    bool SameFlags(const ThemePartRequest& r, ResolveThemePartProc by) const {
        return resolve == by && active == r.active && background == r.background &&
               selected == r.selected && rollover == r.rollover && noTitleBar == r.noTitleBar;
    }
    // Names are compared as pointers first: callers pass the same constants
    // again and again.
    bool SamePointers(const ThemePartRequest& r, ResolveThemePartProc by) const {
        return partName.get() == r.partName && positionKey.get() == r.positionKey &&
               SameFlags(r, by);
    }
    bool Serves(const ThemePartRequest& r, ResolveThemePartProc by) const {
        return SameFlags(r, by) && SameName(partName, r.partName) &&
               SameName(positionKey, r.positionKey);
    }
};

struct KeptTheme {
    CFRef<CFDictionaryRef> theme;
    std::vector<KeptPart> parts;

    const KeptPart* Find(const ThemePartRequest& r, ResolveThemePartProc by) const {
        for (const KeptPart& p : parts)
            if (p.SamePointers(r, by))
                return &p;
        for (const KeptPart& p : parts)
            if (p.Serves(r, by))
                return &p;
        return nullptr;
    }
};

// Most recently used first.
std::vector<KeptTheme>& Kept() {
    static std::vector<KeptTheme> kept;
    return kept;
}

// Lets go of the themes no one else holds any more.
void DropUnheldThemes() {
    auto& kept = Kept();
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const KeptTheme& t) { return CFGetRetainCount(t.theme) <= 1; }),
               kept.end());
}

KeptTheme& ThemeEntry(CFDictionaryRef theme) {
    auto& kept = Kept();
    auto found = std::find_if(kept.begin(), kept.end(),
                              [theme](const KeptTheme& t) { return t.theme.get() == theme; });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front();
    }
    DropUnheldThemes();
    if (kept.size() >= size_t(kResolvedThemes))
        kept.pop_back();
    kept.insert(kept.begin(), KeptTheme{CFRef<CFDictionaryRef>::Retain(theme), {}});
    return kept.front();
}

} // namespace

ResolvedThemeValue FindResolvedThemeValue(CFDictionaryRef theme, const ThemePartRequest& request,
                                          ResolveThemePartProc resolve) {
    if (!theme)
        return resolve(theme, request);
    KeptTheme& entry = ThemeEntry(theme);
    if (const KeptPart* part = entry.Find(request, resolve))
        return part->resolved;
    ResolvedThemeValue resolved = resolve(theme, request);
    if (!resolved)
        return resolved;
    if (entry.parts.size() >= kPartsPerTheme)
        entry.parts.clear();
    entry.parts.push_back(KeptPart{CFRef<CFStringRef>::Retain(request.partName),
                                   CFRef<CFStringRef>::Retain(request.positionKey), request.active,
                                   request.background, request.selected, request.rollover,
                                   request.noTitleBar, resolve, resolved});
    return resolved;
}

void FlushResolvedThemeParts() {
    Kept().clear();
}

ResolvedThemePartCounts GetResolvedThemePartCounts() {
    ResolvedThemePartCounts counts;
    for (const KeptTheme& t : Kept()) {
        ++counts.themes;
        counts.parts += UInt32(t.parts.size());
    }
    return counts;
}
