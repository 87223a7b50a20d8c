#include "autodocks/PXAppListMatching.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

namespace {

constexpr CFIndex kNameOnly = 1;
constexpr CFIndex kTypeElement = 0, kCreatorElement = 1, kIdentifierElement = 2;

bool EntryMatches(CFArrayRef entry, CFStringRef typeText, CFStringRef creatorText,
                  bool unknownCreator, CFStringRef identifier, CFStringRef name) {
    CFIndex count = CFArrayGetCount(entry);
    if (count < kNameOnly)
        return false;
    if (count == kNameOnly) {
        CFStringRef entryName = GetArrayStringAtIndex(entry, 0);
        return entryName && name && CFStringIsEquivalent(name, entryName);
    }
    CFStringRef entryType = GetArrayStringAtIndex(entry, kTypeElement);
    CFStringRef entryCreator = GetArrayStringAtIndex(entry, kCreatorElement);
    if (!entryType || !entryCreator)
        return false;
    CFStringRef entryIdentifier =
        count > kIdentifierElement ? GetArrayStringAtIndex(entry, kIdentifierElement) : nullptr;
    if (identifier && entryIdentifier)
        return CFStringIsEquivalent(identifier, entryIdentifier);
    if (unknownCreator)
        return false;
    return CFStringIsEquivalent(creatorText, entryCreator) &&
           CFStringIsEquivalent(typeText, entryType);
}

Boolean IsProcessInList(const ProcessSerialNumber* psn, const ProcessInfoRec* info,
                        CFArrayRef list) {
    if (!psn || !info || !list)
        return false;
    CFStringRef rawName = nullptr;
    if (CopyProcessDisplayName(psn, &rawName) != noErr || !rawName)
        return false;
    CFRef<CFStringRef> name(rawName);
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(psn));
    return IsApplicationInList(info->processType, info->processSignature, identifier, name, list,
                               nullptr);
}

} // namespace

Boolean IsApplicationInList(OSType fileType, OSType creator, CFStringRef identifier,
                            CFStringRef name, CFArrayRef list, SInt32* index) {
    if (!list)
        return false;
    CFRef<CFStringRef> typeText(CreateCFStringFromOSType(fileType));
    CFRef<CFStringRef> creatorText(CreateCFStringFromOSType(creator));
    if (!typeText || !creatorText)
        return false;
    const bool unknownCreator = creator == FourCC("????");
    CFIndex count = CFArrayGetCount(list);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
        if (!entry || CFGetTypeID(entry) != CFArrayGetTypeID())
            continue;
        if (EntryMatches(static_cast<CFArrayRef>(entry), typeText, creatorText, unknownCreator,
                         identifier, name)) {
            if (index)
                *index = SInt32(i);
            return true;
        }
    }
    return false;
}

Boolean IsInDontHideList(const ProcessSerialNumber* psn, const ProcessInfoRec* info) {
    return gPrefs.DontHideTheseApplications && IsProcessInList(psn, info, gDontHideList);
}

Boolean IsInDontHideOthersList(const ProcessSerialNumber* psn, const ProcessInfoRec* info) {
    return gPrefs.DontHideOthersWhenSwitchingToTheseApplications &&
           IsProcessInList(psn, info, gDontHideOthersList);
}

Boolean AddApplicationToList(OSType fileType, OSType creator, CFStringRef identifier,
                             CFStringRef name, CFMutableArrayRef list) {
    if (!list)
        return false;
    CFRef<CFMutableArrayRef> entry(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!entry)
        return false;
    if (fileType == FourCC("APPL") && creator == FourCC("????") && !identifier) {
        if (!name)
            return false;
        CFArrayAppendValue(entry, name);
    } else {
        CFRef<CFStringRef> typeText(CreateCFStringFromOSType(fileType));
        CFRef<CFStringRef> creatorText(CreateCFStringFromOSType(creator));
        if (!typeText || !creatorText)
            return false;
        CFArrayAppendValue(entry, typeText.get());
        CFArrayAppendValue(entry, creatorText.get());
        if (identifier)
            CFArrayAppendValue(entry, identifier);
    }
    CFArrayAppendValue(list, entry.get());
    return true;
}
