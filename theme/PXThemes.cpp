/*
 * Finds the installed theme bundles, judges whether they can be used, hands out their dictionaries
 * and installs new ones. Searches by identifier list the bundles afresh from the folders
 * ThemeFolders gives, so the folder order decides which of two bundles with the same identifier is
 * found. Dictionaries already held by the preferences or a dock are shared before anything is
 * loaded from disk. An install runs from the usability check through the question about a name
 * clash, a staged copy and a move into place to SelectTheme, which stores the identifier and
 * reloads the docks.
 */
#include "theme/PXThemes.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockThemes.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "settings/PXDefaults.h"
#include "settings/PXGlobalTheme.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemeFiles.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const char kThemesFolderName[] = "Themes";
const char kThemeExtension[] = ".px5skin";

// A link at the end of the path is not followed: the ref stands for the link itself, which matters
// to RemoveTree.
bool RefOfPath(const std::string& path, FSRef* ref) {
    return FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(path.c_str()),
                                    kFSPathMakeRefDoNotFollowLeafSymlink, ref, nullptr) == noErr;
}

bool IsFolder(const std::string& path) {
    return PXKindOfPath(path) == PXPathKind::folder;
}

// Callers check for an empty name, since without it the paths built below would lose their program
// level.
std::string ProgramFolderName() {
    CFRef<CFStringRef> name(PXCopyStringOrDefault(128, kPXStrProgramFolderName, "pelorix"));
    return PXStringUTF8(name);
}

// The user's Application Support/<program>/Themes. Application Support is
// made when missing; the program's folder and Themes only when create is set.
std::string UserThemesPath(bool create) {
    std::string program = ProgramFolderName();
    FSRef support;
    if (program.empty() ||
        FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &support) != noErr)
        return std::string();
    std::string path = FSRefPathString(&support) + "/" + program + "/" + kThemesFolderName;
    if (create) {
        // A folder that cannot be made shows as no user themes folder below.
        PXMakeFolder(FSRefPathString(&support) + "/" + program, 0755);
        // Comes after the program's folder because it lies inside it.
        PXMakeFolder(path, 0755);
    }
    // The resolved path is returned because InstallThemeFile compares folder paths as plain
    // strings, with links already resolved in the path of the opened file.
    return IsFolder(path) ? PXRealPath(path) : std::string();
}

// Each system data folder's <program>/Themes, in $XDG_DATA_DIRS order.
std::vector<std::string> LocalThemesPaths() {
    std::vector<std::string> paths;
    std::string program = ProgramFolderName();
    const char* env = std::getenv("XDG_DATA_DIRS");
    // A variable that is set but empty counts as unset, as the XDG base directory rules ask.
    std::string dirs = env && *env ? env : "/usr/local/share:/usr/share";
    size_t start = 0;
    // The bound includes the size itself, so a trailing colon yields one last empty entry: for
    // "/a:" the second round starts at 3, the length, and substr gives an empty string there.
    while (!program.empty() && start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string path = dir + "/" + program + "/" + kThemesFolderName;
        // Empty and relative entries are skipped: "/opt/share::data" leaves only /opt/share, and
        // that only if its Themes folder exists.
        if (!dir.empty() && dir[0] == '/' && IsFolder(path))
            paths.push_back(PXRealPath(path));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return paths;
}

std::string ProgramThemesPath() {
    CFRef<CFURLRef> url(CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle()));
    std::string resources = PXPathOfURL(url);
    if (resources.empty())
        return std::string();
    std::string path = resources + "/" + kThemesFolderName;
    return IsFolder(path) ? PXRealPath(path) : std::string();
}

// The theme folders in search order: user, local, the program's own.
std::vector<std::string> ThemeFolders(bool createUser) {
    std::vector<std::string> folders;
    // Without a program name no folder is searched at all, not even the program's own.
    if (ProgramFolderName().empty())
        return folders;
    std::string user = UserThemesPath(createUser);
    if (!user.empty())
        folders.push_back(user);
    for (const std::string& local : LocalThemesPaths())
        folders.push_back(local);
    std::string own = ProgramThemesPath();
    if (!own.empty())
        folders.push_back(own);
    return folders;
}

// The theme bundles directly in folder, by name.
std::vector<std::string> BundlePathsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : PXFolderEntryNames(folder))
        if (PXHasExtension(name, kThemeExtension) && IsFolder(folder + "/" + name))
            names.push_back(name);
    // Gives a fixed order whatever order the folder is read in. The comparison is by bytes, so
    // "Zinc" comes before "amber".
    std::sort(names.begin(), names.end());
    for (std::string& name : names)
        name = folder + "/" + name;
    return names;
}

std::string BundlePath(CFBundleRef bundle) {
    CFRef<CFURLRef> url(bundle ? CFBundleCopyBundleURL(bundle) : nullptr);
    return PXPathOfURL(url);
}

// The string still belongs to the bundle, so it must not be released or used after the bundle is
// gone. A value of another type counts as missing.
CFStringRef BundleStringValue(CFBundleRef bundle, CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringRef(value) : nullptr;
}

bool IsNoTheme(CFStringRef identifier) {
    return identifier && CFEqual(identifier, CFSTR(kPXThemeNoneIdentifier));
}

// Version refusal: shown with the required version; the second button
// takes the user to the update settings.
void ShowVersionAlert(CFStringRef name, CFStringRef required) {
    SInt16 hit = ShowStandardAlertWithParams(
        kAlertCautionAlert, kStrThemeNeedsVersion, kStrThemeVersionExplanation, kStrThemeOK, 0,
        kStrThemeCheckForUpdates, false, name, required, false);
    // Button 3 is the one given kStrThemeCheckForUpdates. Only the pane number is set here.
    if (hit == 3)
        gPrefsPane = 10;
}

// Only a version that is present, readable and too new refuses a theme. With 0x596 as the newest,
// a required 0x596 passes and 0x597 is refused.
bool ThemeVersionAcceptable(CFBundleRef bundle, Boolean showAlerts) {
    CFStringRef required = BundleStringValue(bundle, CFSTR("PXThemeRequiredVersion"));
    BCDVersion version;
    if (!required || !CFStringToBCDVersion(required, &version) ||
        version <= kPXThemeNewestRequiredVersion)
        return true;
    CFStringRef name = BundleStringValue(bundle, CFSTR("CFBundleName"));
    // Without a name the refusal stays silent, but the result is the same.
    if (showAlerts && name)
        ShowVersionAlert(name, required);
    return false;
}

// The global theme and every dock's, each identifier with its dictionary.
CFDictionaryRef FindLoadedTheme(CFStringRef identifier) {
    // The result is borrowed from its holder, so CopyThemeDictionary retains it before handing it
    // on. An identifier without a loaded dictionary is passed over, and the search goes on through
    // the docks.
    if (gPrefs.ThemeID && gPrefs.GlobalTheme && CFEqual(gPrefs.ThemeID, identifier))
        return gPrefs.GlobalTheme;
    // Docks are counted from 1, so the last index is the count itself.
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        DockHandle dock = GetIndDock(i);
        if (dock && *dock && (*dock)->themeID && (*dock)->theme &&
            CFEqual((*dock)->themeID, identifier))
            return (*dock)->theme;
    }
    return nullptr;
}

// Checks one selected theme with alerts, once per identifier.
void CheckSelectedTheme(CFStringRef identifier, std::set<std::string>& tested) {
    if (!identifier || IsNoTheme(identifier) || tested.count(PXStringUTF8(identifier)))
        return;
    // Noted before the checks, so that three docks sharing one missing theme cause one alert and
    // not three.
    tested.insert(PXStringUTF8(identifier));
    CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
    if (bundle) {
        // Called for its alerts alone; the result is dropped because nothing is changed here.
        IsUsableThemeBundle(bundle, true);
        return;
    }
    // The default is what takes a missing theme's place: told about it, the
    // user would hear the same alert at every reload with nothing to choose.
    if (PXStringUTF8(identifier) == DefaultThemeIdentifier(gSystemVersion))
        return;
    // Removed since it was chosen: its name went with its bundle, so the
    // user is told its identifier before the default takes its place.
    ShowStandardAlert(kAlertCautionAlert, kStrThemeRemoved, kStrThemeRemovedExplanation,
                      kStrThemeOK, 0, 0, false, identifier, false);
}

// ---- Installing ----

OSStatus SelectTheme(CFStringRef identifier) {
    // An identifier already in the preferences needs no storing, but the docks are still reloaded,
    // as the bundle behind it may just have been replaced.
    if (gPrefs.ThemeID && CFEqual(gPrefs.ThemeID, identifier))
        return ReloadAllDockThemes();
    // If storing fails, the docks are not reloaded and keep what they show.
    if (OSStatus err = StoreTextPrefField(FourCC("pTID"), identifier))
        return err;
    return ReloadAllDockThemes();
}

OSStatus SelectThemeAtPath(const std::string& path) {
    CFRef<CFBundleRef> bundle(PXCreateBundleAtPath(path));
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    // The identifier belongs to the bundle, which the CFRef keeps alive until SelectTheme returns.
    // A bundle without one selects nothing and is no error.
    return identifier ? SelectTheme(identifier) : noErr;
}

enum class Clash { KeepBoth, Replace, Cancel };

Clash AskAboutInstalledTheme(CFStringRef name) {
    SInt16 hit = ShowStandardAlert(kAlertCautionAlert, kStrThemeAlreadyInstalled,
                                   kStrThemeAlreadyInstalledExplanation, kStrThemeKeepBoth,
                                   kStrThemeCancel, kStrThemeReplace, true, name, false);
    // Whatever is neither button 1 nor button 3 counts as Cancel, so an installed theme is
    // replaced only on a clear answer.
    return hit == 1 ? Clash::KeepBoth : hit == 3 ? Clash::Replace : Clash::Cancel;
}

// The file layer's status, narrowed to what the install failure alert tells
// apart: a full disk, refused rights (a read-only disk included) and
// otherwise a copy that failed.
OSStatus StatusOfErrno(int err) {
    switch (PXErrnoToOSStatus(err)) {
    case dskFulErr:
        return dskFulErr;
    case permErr:
    case wPrErr:
        return permErr;
    default:
        return ioErr;
    }
}

// Does nothing when there is no item at the path, and failures are not passed on, so it suits
// clean-up after either outcome.
void RemoveTree(const std::string& path) {
    FSRef ref;
    if (RefOfPath(path, &ref))
        DeleteObjectRecursive(&ref);
}

// "Name 2.px5skin", "Name 3.px5skin" ... the first name free in folder.
std::string FreeNameBeside(const std::string& folder, const std::string& name) {
    // sizeof counts the closing null, hence the 1 taken off: the extension has 8 characters, so
    // the 12 of "Blue.px5skin" leave "Blue". The ending is then cut from the name itself, which
    // keeps its spelling.
    std::string base = name.substr(0, name.size() - (sizeof kThemeExtension - 1));
    std::string ext = name.substr(base.size());
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n) + ext;
        if (!PXPathNameTaken(folder + "/" + candidate))
            return candidate;
    }
}

// Moves the finished copy into the Themes folder under name; the installed
// theme it replaces is removed only once the copy is in its place.
OSStatus MoveCopyIntoPlace(const std::string& copy, const std::string& folder,
                           const std::string& name, bool replace, std::string* placed) {
    *placed = folder + "/" + name;
    // With replace set the two folders trade places, which is why the path of the copy holds the
    // old theme afterwards.
    if (int err = PXMovePath(copy, *placed, replace))
        return StatusOfErrno(err);
    if (replace)
        RemoveTree(copy); // the old theme, now at the copy's place
    return noErr;
}

// Copies the opened theme into a private folder beside the installed themes.
OSStatus CopyBeside(const std::string& source, const std::string& themes, std::string* staging,
                    std::string* copy) {
    // Lying inside the Themes folder, the staging folder shares its file system, so the finished
    // copy can be moved by a rename. Its name lacks the theme extension, so BundlePathsIn passes
    // over it while a copy is under way.
    std::string templ = themes + "/.Installing-XXXXXX";
    // On failure here the caller's staging path stays empty and there is nothing to remove. Once
    // the folder exists, the path is handed over before any further step can fail.
    if (int err = PXMakeUniqueFolder(&templ))
        return StatusOfErrno(err);
    *staging = templ;
    FSRef sourceRef, stagingRef, copyRef;
    if (!RefOfPath(source, &sourceRef) || !RefOfPath(templ, &stagingRef))
        return fnfErr;
    if (OSStatus err = CopyTreeToFolder(&sourceRef, &stagingRef, false, &copyRef))
        return err;
    *copy = FSRefPathString(&copyRef);
    return copy->empty() ? fnfErr : noErr;
}

OSStatus CopyIntoThemes(const std::string& source, const std::string& themes,
                        std::string* installed) {
    std::string name = source.substr(source.rfind('/') + 1);
    std::string target = themes + "/" + name;
    // The clash is judged by the bundle's folder name, not by its identifier.
    bool clash = PXPathNameTaken(target);
    // Also the value when there is no clash: the name stays as it is and the move is told not to
    // replace anything.
    Clash choice = Clash::KeepBoth;
    if (clash) {
        CFRef<CFStringRef> shown(
            CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
        choice = AskAboutInstalledTheme(shown);
        // Leaves before the staging folder is made, so a cancelled install has nothing to clean
        // up.
        if (choice == Clash::Cancel)
            return userCanceledErr;
        if (choice == Clash::KeepBoth)
            name = FreeNameBeside(themes, name);
    }
    std::string staging, copy;
    OSStatus err = CopyBeside(source, themes, &staging, &copy);
    if (!err)
        err = MoveCopyIntoPlace(copy, themes, name, choice == Clash::Replace, installed);
    // Runs after success and failure alike, taking a half-finished copy or the emptied staging
    // folder away.
    if (!staging.empty())
        RemoveTree(staging);
    return err;
}

// A cancelled install counts as success, since the user chose it. For other errors the code is
// returned only if ReportError returns nonzero.
OSStatus ReportInstallFailure(OSStatus err) {
    if (err == noErr || err == userCanceledErr)
        return noErr;
    return ReportError(err, __FILE__, __LINE__) ? err : noErr;
}

} // namespace

// ---- Listing and identity ----

CFArrayRef CopyThemeBundles() {
    CFMutableArrayRef bundles = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!bundles)
        return nullptr;
    // Passing false keeps a mere listing from making the program's folders.
    for (const std::string& folder : ThemeFolders(false))
        for (const std::string& path : BundlePathsIn(folder)) {
            // A folder that does not open as a bundle is left out. The array retains what it is
            // given, so the local reference can go at the end of each round.
            CFRef<CFBundleRef> bundle(PXCreateBundleAtPath(path));
            if (bundle)
                CFArrayAppendValue(bundles, bundle);
        }
    return bundles;
}

CFBundleRef CopyThemeBundleWithIdentifier(CFStringRef identifier) {
    if (!identifier)
        return nullptr;
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    for (CFIndex i = 0, n = bundles ? CFArrayGetCount(bundles) : 0; i < n; ++i) {
        CFBundleRef bundle = GetArrayBundleAtIndex(bundles, i);
        CFStringRef id = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
        // The array releases its bundles when this function returns, so the match needs a
        // reference of its own.
        if (id && CFEqual(id, identifier))
            return CFBundleRef(const_cast<void*>(CFRetain(bundle)));
    }
    return nullptr;
}

Boolean IsUsableThemeBundle(CFBundleRef bundle, Boolean showAlerts) {
    if (!bundle)
        return true;
    // The version comes first and returns on refusal, so a theme made for a newer program gets the
    // version alert and not a second one about being unusable.
    if (!ThemeVersionAcceptable(bundle, showAlerts))
        return false;
    // Read only to see that it can be read; the content is released again on return.
    CFRef<CFPropertyListRef> plist(ReadThemePlist(bundle, kCFPropertyListImmutable));
    if (plist)
        return true;
    CFStringRef name = BundleStringValue(bundle, CFSTR("CFBundleName"));
    if (showAlerts && name)
        ShowStandardAlert(kAlertCautionAlert, kStrThemeUnusable, 0, kStrThemeOK, 0, 0, false, name,
                          false);
    return false;
}

Boolean IsUsableThemeFile(const FSRef* folder, Boolean showAlerts) {
    std::string path = FSRefPathString(folder);
    CFRef<CFBundleRef> bundle(path.empty() ? nullptr : PXCreateBundleAtPath(path));
    return !bundle || IsUsableThemeBundle(bundle, showAlerts);
}

Boolean IsUsableThemeIdentifier(CFStringRef identifier) {
    if (IsNoTheme(identifier))
        return true;
    CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
    // The bundle must be tested here, because IsUsableThemeBundle takes null as usable and a theme
    // that is not installed would pass.
    return bundle && IsUsableThemeBundle(bundle, false);
}

CFDictionaryRef CopyThemeDictionary(CFStringRef identifier) {
    if (!identifier)
        return nullptr;
    // A theme in use is shared without searching the disk or checking it again. Either way the
    // caller owns one reference.
    if (CFDictionaryRef loaded = FindLoadedTheme(identifier))
        return CFDictionaryRef(CFRetain(loaded));
    CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
    if (!bundle || !IsUsableThemeBundle(bundle, false))
        return nullptr;
    FSRef folder;
    if (!RefOfPath(BundlePath(bundle), &folder))
        return nullptr;
    return LoadThemeDictionary(&folder);
}

void CheckSelectedThemes() {
    std::set<std::string> tested;
    CheckSelectedTheme(gPrefs.ThemeID, tested);
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        DockHandle dock = GetIndDock(i);
        // Docks that follow the global theme are skipped, as that theme was checked first. The
        // shared set also spares a dock whose own theme is the same one.
        if (dock && *dock && (*dock)->useCustomTheme)
            CheckSelectedTheme((*dock)->themeID, tested);
    }
}

// ---- The user's folder ----

Boolean GetUserThemesFolder(FSRef* ref) {
    std::string path = UserThemesPath(true);
    // The folder is made even if ref is null; only the result is then false.
    return ref && !path.empty() && RefOfPath(path, ref);
}

OSStatus CreateUserThemesFolder() {
    FSRef ref;
    return GetUserThemesFolder(&ref) ? noErr : fnfErr;
}

// ---- Installing ----

OSStatus InstallThemeFile(const FSRef* file) {
    // The usability check has shown its own alerts by now, so a refused theme returns without a
    // second report.
    if (!IsUsableThemeFile(file, true) || ProgramFolderName().empty())
        return noErr;
    std::string source = PXRealPath(FSRefPathString(file));
    if (source.empty())
        return noErr;
    std::string parent = source.substr(0, source.rfind('/'));
    std::vector<std::string> folders = ThemeFolders(true);
    // A theme opened from one of the searched folders is only selected:
    // /usr/share/pelorix/Themes/Blue.px5skin has a listed parent and is not copied to the user's
    // folder.
    if (std::find(folders.begin(), folders.end(), parent) != folders.end())
        return ReportInstallFailure(SelectThemeAtPath(source));
    std::string themes = UserThemesPath(true);
    if (themes.empty())
        return ReportInstallFailure(fnfErr);
    // The same folder reached by another path is installed already.
    std::string name = source.substr(source.rfind('/') + 1);
    // Catches what the string comparison above cannot, and keeps a theme from being copied onto
    // itself.
    if (PXSamePathItem(source, themes + "/" + name))
        return ReportInstallFailure(SelectThemeAtPath(themes + "/" + name));
    std::string installed;
    OSStatus err = CopyIntoThemes(source, themes, &installed);
    if (err)
        return ReportInstallFailure(err);
    // Opened from its new place, since Keep Both may have given it another name than the source.
    CFRef<CFBundleRef> bundle(PXCreateBundleAtPath(installed));
    if (!bundle || !CFBundleGetIdentifier(bundle))
        return noErr;
    // Sent before the selection, so that open choosers are told of the new theme before it is put
    // to use.
    NotifyThemesChanged();
    return ReportInstallFailure(SelectTheme(CFBundleGetIdentifier(bundle)));
}

void NotifyThemesChanged() {
    // The preferences and dock options windows hear of it through their
    // panel broadcasts.
    TellPrefsWindowPropertyChanged(FourCC("TheC"));
    // Called separately because the message above goes to the preferences window alone.
    TellDockOptionsWindowsThemesChanged();
}
