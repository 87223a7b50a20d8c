/*
 * Works out how a themed part's text looks by walking the part's tree from its most specific level
 * to the theme root and taking each attribute from the first level that gives it. SearchedLevels
 * picks the levels and ReadLevel reads one at a time, with Found carrying what is settled from one
 * level to the next. GetThemeTextAttributes asks for the result through FindResolvedThemePart,
 * with ResolveText as the resolver, and puts in the dock's colour afterwards, on the caller's copy
 * only.
 */
#include "theme/PXThemeText.h"

#include "foundation/PXDictionaries.h"
#include "theme/PXSliceLists.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"

#include <memory>

#include <vector>

namespace {

// Up to four keys and a null end.
const CFStringRef kRolloverActive[] = {CFSTR("Rollover"), CFSTR("RolloverInactive"),
                                       CFSTR("Active"), CFSTR("Inactive"), nullptr};
// Both rollover names come before the plain ones, so a theme with just one rollover look shows it
// for active and inactive parts alike.
const CFStringRef kRolloverInactive[] = {CFSTR("RolloverInactive"), CFSTR("Rollover"),
                                         CFSTR("Active"), CFSTR("Inactive"), nullptr};
const CFStringRef kActive[] = {CFSTR("Active"), CFSTR("Inactive"), nullptr};
const CFStringRef kInactive[] = {CFSTR("Inactive"), CFSTR("Active"), nullptr};

// The colour has a single flag because its three components are only ever taken together from one
// level.
struct Found {
    bool colour = false, emboss = false, font = false, alpha = false;
    bool All() const { return colour && emboss && font && alpha; }
};

// Takes from one level's "TextColour" every attribute not found yet.
void ReadLevel(CFDictionaryRef level, ThemeTextAttributes& out, Found& found) {
    CFDictionaryRef text = GetDictionaryDictionary(level, CFSTR("TextColour"));
    if (!text)
        return;
    float r, g, b;
    // A level with Red and Green but no Blue gives no colour: the locals keep the partial read out
    // of the result, and a later level can still supply all three.
    if (!found.colour && GetThemeNumber(text, CFSTR("Red"), &r) &&
        GetThemeNumber(text, CFSTR("Green"), &g) && GetThemeNumber(text, CFSTR("Blue"), &b)) {
        out.red = r;
        out.green = g;
        out.blue = b;
        found.colour = true;
    }
    if (!found.emboss)
        found.emboss = GetDictionaryBooleanIfPresent(text, CFSTR("Emboss"), &out.emboss);
    SInt32 font;
    if (!found.font && GetThemeSInt32(text, CFSTR("ThemeFontID"), &font)) {
        out.themeFontID = SInt16(font);
        found.font = true;
    }
    if (!found.alpha)
        found.alpha = GetThemeFloat(text, CFSTR("Alpha"), &out.alpha);
}

// The key list must end in null, which stops the loop; a null dictionary gives null at once.
CFDictionaryRef FirstPresent(CFDictionaryRef dict, const CFStringRef* keys) {
    for (; dict && *keys; ++keys)
        if (CFDictionaryRef found = GetDictionaryDictionary(dict, *keys))
            return found;
    return nullptr;
}

// The levels searched, most specific first.
std::vector<CFDictionaryRef> SearchedLevels(CFDictionaryRef root, CFStringRef partName,
                                            CFStringRef positionKey, Boolean active,
                                            Boolean background, Boolean selected,
                                            Boolean rollover) {
    std::vector<CFDictionaryRef> levels;
    CFDictionaryRef part = GetThemePartDictionary(root, partName);
    CFDictionaryRef variant = GetThemePositionVariant(part, partName, positionKey, nullptr);
    CFDictionaryRef layer =
        GetDictionaryDictionary(variant, background ? CFSTR("Background") : CFSTR("Foreground"));
    CFDictionaryRef state = FirstPresent(layer, ThemeStateKeys(rollover, active));
    // A selected part whose state has no "Selected" entry is read from "Normal", like one that is
    // not selected.
    CFDictionaryRef subState =
        selected ? GetDictionaryDictionary(state, CFSTR("Selected")) : nullptr;
    if (!subState)
        subState = GetDictionaryDictionary(state, CFSTR("Normal"));
    // Missing levels are dropped and the others keep their order, so the theme root can still give
    // values for a part it does not describe.
    for (CFDictionaryRef level : {subState, state, variant, part, root})
        if (level)
            levels.push_back(level);
    return levels;
}

// What the theme gives; the dock's colour stands in for a missing colour
// when the theme supports colours.
struct ResolvedText {
    ThemeTextAttributes attributes;
    bool colourFound = false, supportsColours = false;
};

ResolvedThemeValue ResolveText(CFDictionaryRef theme, const ThemePartRequest& r) {
    auto text = std::make_shared<ResolvedText>();
    Found found;
    CFDictionaryRef root = GetThemeRoot(theme);
    if (root)
        for (CFDictionaryRef level : SearchedLevels(root, r.partName, r.positionKey, r.active,
                                                    r.background, r.selected, r.rollover)) {
            ReadLevel(level, text->attributes, found);
            if (found.All())
                break;
        }
    // The resolver only notes that the colour is missing. The dock's colour is not part of the
    // request, so it must not get into the resolved text.
    text->colourFound = found.colour;
    text->supportsColours = ThemeSupportsColours(theme) != 0;
    return text;
}

} // namespace

// The lists are static and end in null; callers walk them and never release them.
const CFStringRef* ThemeStateKeys(Boolean rollover, Boolean active) {
    if (rollover)
        return active ? kRolloverActive : kRolloverInactive;
    return active ? kActive : kInactive;
}

void GetThemeTextAttributes(CFDictionaryRef theme, CFStringRef partName, CFStringRef positionKey,
                            Boolean active, Boolean background, Boolean selected, Boolean rollover,
                            const RGBColor& textColour, ThemeTextAttributes* out) {
    const ThemePartRequest request{partName, positionKey, active, background,
                                   selected, rollover,    0};
    auto text = FindResolvedThemePart<ResolvedText>(theme, request, ResolveText);
    *out = text->attributes;
    // Scales 16-bit channels to the range 0 to 1: 65535 becomes 1.0 and 13107 becomes 0.2.
    // Embossing, font and opacity stay as resolved.
    if (!text->colourFound && text->supportsColours) {
        out->red = textColour.red / 65535.0f;
        out->green = textColour.green / 65535.0f;
        out->blue = textColour.blue / 65535.0f;
    }
}
