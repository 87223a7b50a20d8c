/*
 * Builds the list of applications offered for opening a URL. The default application goes into
 * choices first; the other claimants and the item's own application gather in others, which is
 * sorted by name and then appended. Both lists are checked for duplicates by file reference, so an
 * application appears once even if several sources give it.
 */
#include "items/PXOpenWithChoices.h"

#include "foundation/PXFileQueries.h"
#include "platform/files/Files.h"
#include "platform/launch/Launch.h"

#include <algorithm>

namespace {

// Fills the choice only when a display name can be had; an application without one is left out of
// the list. The name comes from a Copy call, so the choice's CFRef takes over its release.
bool NamedChoice(const FSRef& application, PXOpenWithChoice* choice) {
    CFStringRef name = nullptr;
    if (LSCopyDisplayNameForRef(&application, &name) != noErr || !name)
        return false;
    choice->name.reset(name);
    choice->application = application;
    return true;
}

bool Listed(const std::vector<PXOpenWithChoice>& choices, const FSRef* application) {
    return std::any_of(choices.begin(), choices.end(), [&](const PXOpenWithChoice& choice) {
        return IsEqualFSRef(&choice.application, application);
    });
}

// Compares without regard to case and in the user's locale, so that the order suits what the
// person reads.
bool ByName(const PXOpenWithChoice& a, const PXOpenWithChoice& b) {
    return CFStringCompare(a.name, b.name, kCFCompareCaseInsensitive | kCFCompareLocalized) ==
           kCFCompareLessThan;
}

} // namespace

std::vector<PXOpenWithChoice> OpenWithChoicesForURL(CFURLRef url, const FSRef* chosen) {
    std::vector<PXOpenWithChoice> choices;
    if (!url)
        return choices;
    CFRef<CFURLRef> preferred(LSCopyDefaultApplicationURLForURL(url, kLSRolesAll, nullptr));
    FSRef defaultApplication;
    const bool hasDefault = preferred && CFURLGetFSRef(preferred, &defaultApplication);
    PXOpenWithChoice choice;
    if (hasDefault && NamedChoice(defaultApplication, &choice)) {
        choice.isDefault = true;
        choices.push_back(choice);
    }
    std::vector<PXOpenWithChoice> others;
    CFRef<CFArrayRef> applications(LSCopyApplicationURLsForURL(url, kLSRolesAll));
    for (CFIndex i = 0; applications && i < CFArrayGetCount(applications); i++) {
        FSRef application;
        auto listed = static_cast<CFURLRef>(CFArrayGetValueAtIndex(applications, i));
        PXOpenWithChoice other;
        // The name is fetched last, once the application is known to be in neither list.
        if (CFURLGetFSRef(listed, &application) && !Listed(choices, &application) &&
            !Listed(others, &application) && NamedChoice(application, &other))
            others.push_back(other);
    }
    PXOpenWithChoice own;
    // Added before the sort, so the item's own application takes its place by name rather than at
    // the end.
    if (chosen && !Listed(choices, chosen) && !Listed(others, chosen) && NamedChoice(*chosen, &own))
        others.push_back(own);
    std::sort(others.begin(), others.end(), ByName);
    choices.insert(choices.end(), others.begin(), others.end());
    return choices;
}
