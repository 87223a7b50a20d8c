/*
 * Loads each dock's theme dictionary and keeps all themes in step with the bundles on disk. A full
 * reload releases the global and the docks' themes, loads them again, remakes each dock's window
 * and then chooses the watched folders anew. A change in a watched folder only arms a timer; the
 * timer runs the full reload, which in turn replaces the watches. The watches and the waiting
 * timer sit in one record shared by the folder callback, the timer and the two public watch
 * functions.
 */
#include "dockwindow/PXDockThemes.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FolderWatch.h"
#include "platform/ui/Windows.h"
#include "settings/PXDefaults.h"
#include "settings/PXGlobalTheme.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeFiles.h"
#include "theme/PXThemes.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

bool IsNoTheme(CFStringRef identifier) {
    return CFEqual(identifier, CFSTR(kPXThemeNoneIdentifier));
}

// Puts the system's default theme in place of an identifier that names no
// usable theme.
OSStatus RepairThemeIdentifier(DockHandle dock) {
    CFRef<CFStringRef> fallback(CFStringCreateWithCString(
        nullptr, DefaultThemeIdentifier(gSystemVersion), kCFStringEncodingUTF8));
    // The dock needs a reference of its own because fallback gives its one up on return. The
    // replaced identifier moves into old and is released with it.
    const CFRef<CFStringRef> old(
        std::exchange((*dock)->themeID, CFStringRef(CFRetain(fallback.get()))));
    return SetDockDirty(dock, true);
}

} // namespace

OSStatus LoadDockTheme(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    CFResetField((*dock)->theme);
    if (!(*dock)->useCustomTheme)
        return noErr;
    OSStatus err = noErr;
    if (!IsUsableThemeIdentifier((*dock)->themeID))
        REPORT(err = RepairThemeIdentifier(dock));
    // Read only after the repair, which may have released the former string and put another into
    // the field.
    CFStringRef identifier = (*dock)->themeID;
    if (identifier && !IsNoTheme(identifier))
        (*dock)->theme = CopyThemeDictionary(identifier);
    return err;
}

OSStatus ReloadAllDockThemes() {
    CFResetField(gPrefs.GlobalTheme);
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i)
        CFResetField((*GetIndDock(i))->theme);
    OSStatus err = LoadGlobalTheme();
    if (REPORT(err))
        return err;
    OSStatus first = noErr;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        // Each step runs only when the one before it worked, and the window comes last so that it
        // is made with the new theme and measurements. A failure skips the rest for this dock
        // alone: if docks 2 and 4 fail, both are reported and dock 2's error is returned.
        DockHandle dock = GetIndDock(i);
        err = LoadDockTheme(dock);
        if (!REPORT(err))
            err = CalcDockFontLineHeights(dock);
        if (!REPORT(err))
            err = InvalidateDockNameLayouts(dock);
        if (!REPORT(err))
            err = RecreateDockWindow(dock);
        if (!first)
            first = err;
    }
    // Follows the loop because loading can replace a dock's identifier, and the watches are chosen
    // by the identifiers held now.
    WatchThemesInUse();
    return first;
}

// ---- Watching the themes on disk ------------------------------------------------

namespace {

// A theme bundle is a handful of folders; a deeper or larger tree is not
// followed further.
constexpr size_t kMostWatchedFolders = 256;

struct ThemeWatch {
    std::vector<PXFolderWatchRef> watches;
    EventLoopTimerRef reload = nullptr;
};
ThemeWatch gThemeWatch;

void EndWatches() {
    for (PXFolderWatchRef watch : gThemeWatch.watches)
        PXFolderWatchDispose(watch);
    gThemeWatch.watches.clear();
}

void ReloadFromTimer(EventLoopTimerRef timer, void*) {
    RemoveEventLoopTimer(timer);
    // Cleared before the reload, so that a change noted while it runs can arm a new timer.
    gThemeWatch.reload = nullptr;
    ReportError(ReloadAllDockThemes(), "PXIdle", __LINE__);
}

// Changes to several folders of one save come in one pass: they reload once.
void ThemeFolderChanged(const char*, void*) {
    if (gThemeWatch.reload)
        return;
    // The reload disposes of every watch, the calling one included, so it waits for the loop
    // instead of running inside the callback.
    InstallEventLoopTimer(GetMainEventLoop(), 0, 0, ReloadFromTimer, nullptr, &gThemeWatch.reload);
}

std::string PathOfBundle(CFBundleRef bundle) {
    CFRef<CFURLRef> url(CFBundleCopyBundleURL(bundle));
    return PXPathOfURL(url);
}

// The identifiers of the global theme and of every dock's own theme.
std::set<std::string> ThemesInUse() {
    std::set<std::string> inUse;
    if (gPrefs.ThemeID)
        inUse.insert(PXStringUTF8(gPrefs.ThemeID));
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        const DockRecord* d = *GetIndDock(i);
        if (d->useCustomTheme && d->themeID)
            inUse.insert(PXStringUTF8(d->themeID));
    }
    return inUse;
}

// The bundle folder and every folder inside it.
void AddBundleFolders(const std::string& root, std::vector<std::string>* folders) {
    namespace fs = std::filesystem;
    // The limit counts the one list shared by all bundles. With 256 folders gathered, a further
    // bundle still adds its root here but nothing inside it.
    folders->push_back(root);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (folders->size() >= kMostWatchedFolders)
            return;
        // is_directory follows links, so linked folders need the second test; the iterator does
        // not descend into them either.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            folders->push_back(it->path().string());
    }
}

// The folders themes are found in, and the folders of the bundles in use.
std::vector<std::string> FoldersToWatch() {
    std::set<std::string> themeFolders;
    std::vector<std::string> folders;
    FSRef user;
    if (GetUserThemesFolder(&user))
        themeFolders.insert(FSRefPathString(&user));
    const std::set<std::string> inUse = ThemesInUse();
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    for (CFIndex i = 0, n = bundles ? CFArrayGetCount(bundles) : 0; i < n; ++i) {
        CFBundleRef bundle = GetArrayBundleAtIndex(bundles, i);
        const std::string path = bundle ? PathOfBundle(bundle) : std::string();
        if (path.empty())
            continue;
        // Every bundle's parent is watched, in use or not, so that installing or removing a theme
        // there is noticed. The set keeps one entry for bundles side by side.
        themeFolders.insert(std::filesystem::path(path).parent_path().string());
        CFStringRef identifier = CFBundleGetIdentifier(bundle);
        if (identifier && inUse.count(PXStringUTF8(identifier)))
            AddBundleFolders(path, &folders);
    }
    folders.insert(folders.end(), themeFolders.begin(), themeFolders.end());
    return folders;
}

} // namespace

void WatchThemesInUse() {
    EndWatches();
    for (const std::string& folder : FoldersToWatch())
        if (PXFolderWatchRef watch =
                PXFolderWatchCreate(folder.c_str(), ThemeFolderChanged, nullptr))
            gThemeWatch.watches.push_back(watch);
}

void StopWatchingThemes() {
    EndWatches();
    // A reload still waiting would start the watches again after they were ended.
    if (gThemeWatch.reload)
        RemoveEventLoopTimer(gThemeWatch.reload);
    gThemeWatch.reload = nullptr;
}
