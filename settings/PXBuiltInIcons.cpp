/*
 * Fetches the built-in icons one by one and compares references, so a match means the same IconRef
 * and not merely the same picture. An icon that cannot be fetched is passed over.
 */
#include "settings/PXBuiltInIcons.h"

#include "model/PXRecordIcons.h"

namespace {

struct BuiltInIcon {
    OSType creator, type;
};

// The order is the result callers receive, so entries must keep their places.
const BuiltInIcon kBuiltInIcons[kBuiltInIconCount] = {
    {kSystemIconsCreator, FourCC("fldr")}, {kSystemIconsCreator, FourCC("hdsk")},
    {kSystemIconsCreator, FourCC("docu")}, {kSystemIconsCreator, FourCC("APPL")},
    {kSystemIconsCreator, FourCC("pref")}, {FourCC("ToyS"), FourCC("osas")}};

} // namespace

Boolean GetBuiltInIconIndex(IconRef icon, SInt16* index) {
    *index = 0;
    for (SInt16 i = 0; icon && i < kBuiltInIconCount; ++i) {
        IconRef builtIn = nullptr;
        if (GetIconRef(kOnSystemDisk, kBuiltInIcons[i].creator, kBuiltInIcons[i].type, &builtIn) !=
            noErr)
            continue;
        bool same = builtIn == icon;
        ReleaseIconRef(builtIn);
        if (same) {
            *index = i;
            return true;
        }
    }
    return false;
}
