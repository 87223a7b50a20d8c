/*
 * Finds the dictionary that describes a theme part at a dock position, and reads borders and slot
 * spacing from it. A part lacking the asked position borrows another position's variant, chosen
 * from constant tables, together with the turn that adapts it. The border reader applies that turn
 * to the edges it reads, and the tab reader takes the largest of such borders.
 */
#include "theme/PXThemePositions.h"

#include "foundation/PXDictionaries.h"
#include "theme/PXThemeDictionary.h"

#include <algorithm>

namespace {

// One way of deriving a missing variant: the key tried and how its variant
// is turned.
struct Derivation {
    // A null key marks the end of a list of derivations.
    CFStringRef key;
    bool flip, counterClockwise, clockwise;
};
const Derivation kEnd = {nullptr, false, false, false};
const Derivation kNorthCCWFlip = {CFSTR("North"), true, true, false};
const Derivation kNorthCW = {CFSTR("North"), false, false, true};
const Derivation kNoTitlebar = {CFSTR("NoTitlebar"), false, false, false};
const Derivation kVertical = {CFSTR("Vertical"), false, false, false};

// The derivations for one asked position, in order of preference. The longest list, for
// "SouthDrawer", has five and the end marker, which fills the array; a longer one needs a larger
// size.
struct PositionRule {
    CFStringRef asked;
    Derivation tried[6];
};

// Rules are not chained: each key is looked up in the part itself, so a list must name every
// fallback it wants. A part holding just "North", asked for "SouthDrawer", fails on "NorthDrawer",
// "NoTitlebar", "Vertical" and "South", then gives "North" flipped.
const PositionRule kRules[] = {
    {CFSTR("South"), {{CFSTR("North"), true, false, false}, kEnd}},
    {CFSTR("West"), {kNorthCCWFlip, kEnd}},
    {CFSTR("East"), {kNorthCW, kEnd}},
    {CFSTR("Vertical"), {{CFSTR("Horizontal"), true, false, true}, kEnd}},
    {CFSTR("Horizontal"), {{CFSTR("Vertical"), true, true, false}, kEnd}},
    {CFSTR("NoTitlebar"), {kVertical, kEnd}},
    {CFSTR("NorthDrawer"), {kNoTitlebar, kVertical, {CFSTR("North"), false, false, false}, kEnd}},
    {CFSTR("SouthDrawer"),
     {{CFSTR("NorthDrawer"), true, false, false},
      kNoTitlebar,
      kVertical,
      {CFSTR("South"), false, false, false},
      {CFSTR("North"), true, false, false},
      kEnd}},
    {CFSTR("WestDrawer"),
     {{CFSTR("NorthDrawer"), false, false, true},
      kNoTitlebar,
      kVertical,
      {CFSTR("West"), false, false, false},
      kNorthCCWFlip,
      kEnd}},
    {CFSTR("EastDrawer"),
     {{CFSTR("NorthDrawer"), true, true, false},
      kNoTitlebar,
      kVertical,
      {CFSTR("East"), false, false, false},
      kNorthCW,
      kEnd}},
};

// A drawer at the east edge is the north drawer turned like the west one.
const Derivation kDrawerEast[] = {kNorthCCWFlip, kEnd};

// The "Drawer" exception must be tested before the table, whose "East" rule would turn "North"
// clockwise without a flip. A position with no rule gives null, which the caller takes as nothing
// to try.
const Derivation* DerivationsFor(CFStringRef partName, CFStringRef positionKey) {
    if (CFEqual(positionKey, CFSTR("East")) && partName && CFEqual(partName, CFSTR("Drawer")))
        return kDrawerEast;
    for (const PositionRule& rule : kRules)
        if (CFEqual(rule.asked, positionKey))
            return rule.tried;
    return nullptr;
}

// "DoNotRotate" of the part, replaced by the variant's when it has the key.
Boolean InheritedDoNotRotate(CFDictionaryRef part, CFDictionaryRef variant) {
    Boolean doNotRotate = GetDictionaryBoolean(part, CFSTR("DoNotRotate"));
    GetDictionaryBooleanIfPresent(variant, CFSTR("DoNotRotate"), &doNotRotate);
    return doNotRotate;
}

const CFStringRef kTabParts[] = {CFSTR("SingleTab"), CFSTR("FirstTab"), CFSTR("MiddleTab"),
                                 CFSTR("LastTab")};

} // namespace

// "MinimisedDock" falls back to "EmptySlot" and then "Slot", and "EmptySlot" to "Slot"; other
// names have no substitute and give null.
CFDictionaryRef GetThemePartDictionary(CFDictionaryRef themeRoot, CFStringRef partName) {
    if (!themeRoot || !partName)
        return nullptr;
    CFDictionaryRef part = GetDictionaryDictionary(themeRoot, partName);
    if (!part && CFEqual(partName, CFSTR("MinimisedDock")))
        part = GetDictionaryDictionary(themeRoot, CFSTR("EmptySlot"));
    if (!part &&
        (CFEqual(partName, CFSTR("MinimisedDock")) || CFEqual(partName, CFSTR("EmptySlot"))))
        part = GetDictionaryDictionary(themeRoot, CFSTR("Slot"));
    return part;
}

// The orientation is reset before the first return, so a variant found under its own key, or none
// at all, reports no turn. Callers that do not need the turn may pass null.
CFDictionaryRef GetThemePositionVariant(CFDictionaryRef part, CFStringRef partName,
                                        CFStringRef positionKey, ThemeOrientation* orientation) {
    ThemeOrientation none;
    if (orientation)
        *orientation = none;
    if (!part || !positionKey)
        return nullptr;
    if (CFDictionaryRef variant = GetDictionaryDictionary(part, positionKey))
        return variant;
    const Derivation* tried = DerivationsFor(partName, positionKey);
    for (; tried && tried->key; ++tried) {
        if (CFDictionaryRef variant = GetDictionaryDictionary(part, tried->key)) {
            // For "East" answered by "North" outside a drawer, this reports clockwise alone.
            if (orientation)
                *orientation = {tried->flip, tried->counterClockwise, tried->clockwise};
            return variant;
        }
    }
    return nullptr;
}

ThemeEdges GetThemePartBorder(CFDictionaryRef theme, CFStringRef partName,
                              CFStringRef positionKey) {
    ThemeEdges border;
    CFDictionaryRef part = GetThemePartDictionary(GetThemeRoot(theme), partName);
    if (!part)
        return border;
    ThemeOrientation orientation;
    CFDictionaryRef variant = GetThemePositionVariant(part, partName, positionKey, &orientation);
    if (variant) {
        CFDictionaryRef edges = GetDictionaryDictionary(variant, CFSTR("Border"));
        GetThemeSInt16(edges, CFSTR("Top"), &border.top);
        GetThemeSInt16(edges, CFSTR("Left"), &border.left);
        GetThemeSInt16(edges, CFSTR("Bottom"), &border.bottom);
        GetThemeSInt16(edges, CFSTR("Right"), &border.right);
    }
    // The edges were read as written for the variant found, so they are turned only now, once all
    // four are in place. "DoNotRotate" leaves them as written even when the variant was borrowed.
    if (!InheritedDoNotRotate(part, variant))
        OrientThemeEdges(orientation, border.top, border.left, border.bottom, border.right);
    return border;
}

// Both spacings stay 4 when the theme has no "Slot" part. Otherwise a height of 6 and a width of 2
// give first 2 and second 6, or 6 and 2 under "DoNotRotate".
void GetThemeSlotSpacing(CFDictionaryRef theme, CFStringRef positionKey, SInt16* first,
                         SInt16* second) {
    const SInt16 kDefaultSpacing = 4;
    *first = *second = kDefaultSpacing;
    CFDictionaryRef part = GetDictionaryDictionary(GetThemeRoot(theme), CFSTR("Slot"));
    if (!part)
        return;
    // No orientation is asked for, because the exchange below depends on "DoNotRotate" alone and
    // not on how the variant was derived.
    CFDictionaryRef variant = GetThemePositionVariant(part, CFSTR("Slot"), positionKey, nullptr);
    GetThemeSInt16(variant, CFSTR("SpacingHeight"), first);
    GetThemeSInt16(variant, CFSTR("SpacingWidth"), second);
    // Spacing is written for slots laid out across; unless the theme says
    // otherwise the two are exchanged at every position.
    if (!InheritedDoNotRotate(part, variant))
        std::swap(*first, *second);
}

// Across adds top and bottom, otherwise left and right. The result is never below 0, which is also
// the answer when the theme has no tab parts.
SInt16 GetLargestThemeTabBorder(CFDictionaryRef theme, CFStringRef positionKey, Boolean across) {
    int largest = 0;
    for (CFStringRef tab : kTabParts) {
        if (!ThemeHasPart(theme, tab))
            continue;
        ThemeEdges border = GetThemePartBorder(theme, tab, positionKey);
        // Added as int because two 16-bit edges can exceed 16 bits: 20000 + 20000 gives 40000,
        // which the return caps at 32767.
        int sum = across ? border.top + border.bottom : border.left + border.right;
        largest = std::max(largest, sum);
    }
    return SInt16(std::min(largest, 32767));
}
