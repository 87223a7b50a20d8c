/*
 * Settles the theme in force: the identifier is put right first, because the dictionary is then
 * loaded by it.
 */
#include "settings/PXGlobalTheme.h"

#include "app/DockApp.h"
#include "platform/cf/CFRef.h"
#include "settings/PXDefaults.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemes.h"

OSStatus LoadGlobalTheme() {
    if (!IsUsableThemeIdentifier(gPrefs.ThemeID)) {
        CFRef<CFStringRef> fallback(CFStringCreateWithCString(
            nullptr, DefaultThemeIdentifier(gSystemVersion), kCFStringEncodingUTF8));
        StoreTextPrefField(FourCC("pTID"), fallback);
    }
    // Emptied before the test, so no earlier theme stays when the identifier is null or means
    // none.
    CFResetField(gPrefs.GlobalTheme);
    if (gPrefs.ThemeID && !CFEqual(gPrefs.ThemeID, CFSTR(kPXThemeNoneIdentifier)))
        gPrefs.GlobalTheme = CopyThemeDictionary(gPrefs.ThemeID);
    return noErr;
}
