/*
 * Opens, imports, names, saves and closes docks, and keeps each dock record in step with the file
 * it is bound to. A file is read into a property list and built into a dock, which is then bound
 * to that file or, for an import, left unbound and dirty. SetDockFile does the binding: it holds a
 * writable fork open and derives the read-only flag, which renaming and saving consult later.
 * Saving goes through SaveDock, which picks the automatic, existing-file or new-file path and
 * reports failures to the user. Closing asks first where changes could be lost, and goes on to
 * dispose of the dock only after a successful save or a refusal to save.
 */
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"

#include "app/DockAction.h"
#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "app/PXMenuBar.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXRunningMarks.h"
#include "autodocks/PXVolumeDock.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "settings/PXRecentItems.h"

#include <cstring>

// A macro rather than a function, because __LINE__ has to expand where the error is met. Its
// result is used as a condition, so a caller can report and leave in one statement.
#define REPORT(err) ReportError((err), "PXDockFiles", __LINE__)

namespace {

// String lists and items used here.
enum : SInt16 {
    // The numbers index several string lists, so equal values do not clash: 40 is the default dock
    // name when looked up in kMainStrings, and separately the disk-full message handed to the
    // alert calls. Always pair a constant with the list its users name.
    kStrDefaultDockName = 40,
    kStrUnnamedVolume = 57,
    kStrDefaultLayerName = 73,
    kStrDockFileExtension = 1,
    kStrNewDockTemplate = 12,
    kStrCancel = 3,
    kStrSaveFileBusy = 5,
    kStrSaveFailed = 7,
    kStrSaveNoPermission = 8,
    kStrOK = 16,
    kStrSaveDiskFull = 40,
    kStrOpenFailed = 78,
    kStrOpenNoPermission = 79,
    kStrOpenDamaged = 80,
    kStrCloseQuestion = 149,
    kStrCloseExplanation = 150,
    kStrCloseSave = 151,
    kStrCloseDontSave = 152,
};

// A locked file or volume (the file server's word for it).
constexpr OSStatus kObjectLockedErr = -5031;

CFStringRef CopyDefaultDockName() {
    return PXCopyStringOrDefault(kMainStrings, kStrDefaultDockName, "Untitled Dock");
}

// The caller releases the text. It fills the second parameter of the alerts for errors that have
// no message of their own.
CFStringRef CopyNumberText(SInt32 number) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(number));
}

// A dock name made fit to be a file name: a name from a file or a script
// never names another folder, so "/", ":" and NUL become "-", and a name
// that is only dots becomes the default dock name.
CFStringRef CopyFileBaseForDockName(CFStringRef name) {
    // Works on a mutable copy, so the dock's own name keeps its characters. "Work/Home:1" gives
    // "Work-Home-1", while ".." gives the default dock name.
    CFRef<CFMutableStringRef> base(CFStringCreateMutableCopy(nullptr, 0, name));
    if (!base)
        return nullptr;
    bool onlyDots = true;
    const CFIndex length = CFStringGetLength(base);
    for (CFIndex i = 0; i < length; i++) {
        const UniChar c = CFStringGetCharacterAtIndex(base, i);
        if (c == '/' || c == ':' || c == 0) {
            CFStringRef dash = CFSTR("-");
            // One character replaces one, so the length taken before the loop and the index i stay
            // right while the string changes.
            CFStringReplace(base, CFRangeMake(i, 1), dash);
        }
        // Tests the character as it was before replacement, so "./" counts as more than dots and
        // becomes ".-".
        onlyDots = onlyDots && c == '.';
    }
    if (length == 0 || onlyDots)
        return CopyDefaultDockName();
    return base.release();
}

// ---- Services of other areas ----

// The first dock whose name is equivalent to name; null when none.
DockHandle FindDockByName(CFStringRef name) {
    // Dock indexes run from 1 to CountDocks(). Unusable docks and docks without a name are passed
    // over, so they never block a new name.
    for (SInt16 i = 1; i <= CountDocks(); i++) {
        DockHandle dock = GetIndDock(i);
        if (DockIsUsable(dock) && (*dock)->name && CFStringIsEquivalent((*dock)->name, name))
            return dock;
    }
    return nullptr;
}

// Tells the user a file could not be opened, naming it; 0 always.
OSStatus ReportFileOpenError(const FSRef* file, OSStatus error) {
    // Success and a cancel by the user need no alert, so callers may pass any status without
    // testing it first.
    if (error == noErr || error == userCanceledErr)
        return noErr;
    CFRef<CFStringRef> name;
    if (LSCopyDisplayNameForRef(file, name.adopt()) != noErr || !name)
        name.reset(CFStringCreateCopy(nullptr, CFSTR("")));
    switch (error) {
    // OpenDockFile also turns its own findings of bad content into ioErr, so a property list that
    // is no dictionary ends here as a damaged file.
    case ioErr:
        ShowStandardAlert(kAlertCautionAlert, kStrOpenDamaged, 0, kStrOK, 0, 0, false, name, false);
        break;
    case wrPermErr:
    case permErr:
    case afpAccessDenied:
    case kObjectLockedErr:
        ShowStandardAlert(kAlertCautionAlert, kStrOpenNoPermission, 0, kStrOK, 0, 0, false, name,
                          false);
        break;
    default: {
        CFRef<CFStringRef> number(CopyNumberText(error));
        ShowStandardAlertWithParams(kAlertCautionAlert, kStrOpenFailed, 0, kStrOK, 0, 0, false,
                                    name, number, false);
        break;
    }
    }
    return noErr;
}

} // namespace

// ---- File kinds ----

namespace {

// The file's type and name; false for a folder or on any error.
bool GetFileTypeAndName(const FSRef* file, OSType* type, HFSUniStr255* name) {
    // The catalog call fills both the flags and Finder info in one request, and the name along
    // with them. type must not be null; it is written only on success, so callers start it at a
    // known value.
    FSCatalogInfo info;
    if (!file || FSGetCatalogInfo(file, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, name,
                                  nullptr, nullptr) != noErr)
        return false;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return false;
    FileInfo finder;
    // finderInfo is a plain byte array in the catalog record; copying it into a FileInfo reads the
    // type without casting between unrelated types.
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    *type = finder.fileType;
    return true;
}

// Changes only A to Z, whatever the language in use, so the extension tests give the same answer
// on every system.
UniChar LowerASCII(UniChar c) {
    return c >= 'A' && c <= 'Z' ? UniChar(c + ('a' - 'A')) : c;
}

// True when the name is longer than suffix (something before the dot) and
// ends with it, letters in any case.
bool NameEndsWith(const HFSUniStr255& name, const char* suffix) {
    // Only the name is lowered, so suffix must be given in lower case. With ".px5d" (5 characters)
    // the name "A.PX5D" (6) matches, while a file called just ".px5d" fails the length test.
    const size_t length = std::strlen(suffix);
    if (name.length <= length)
        return false;
    const UniChar* tail = name.unicode + (name.length - length);
    for (size_t i = 0; i < length; i++)
        if (LowerASCII(tail[i]) != UniChar(suffix[i]))
            return false;
    return true;
}

// Either mark is enough: the Finder type, or the extension for files that have lost their type. A
// null suffix means that the type alone decides, as for the two old kinds.
bool IsFileOfKind(const FSRef* file, OSType type, const char* suffix) {
    OSType fileType = 0;
    HFSUniStr255 name;
    if (!GetFileTypeAndName(file, &fileType, &name))
        return false;
    return fileType == type || (suffix && NameEndsWith(name, suffix));
}

// The counterpart of IsFileOfKind for bundles: it accepts folders only and has no type to go by,
// so the extension decides alone. A name without an extension gives false.
bool IsFolderWithExtension(const FSRef* folder, CFStringRef extension) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (!folder ||
        FSGetCatalogInfo(folder, kFSCatInfoNodeFlags, &info, &name, nullptr, nullptr) != noErr)
        return false;
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    CFRef<CFStringRef> found(CopyNameExtension(&name));
    return found && CFStringCompareForSorting(found, extension) == kCFCompareEqualTo;
}

} // namespace

Boolean IsDockFile(const FSRef* file) {
    return IsFileOfKind(file, kDockFileType, ".px5d");
}
Boolean IsDockSettingsFile(const FSRef* file) {
    return IsFileOfKind(file, FourCC("PX5W"), ".px5w");
}
Boolean IsTexturesFile(const FSRef* file) {
    return IsFileOfKind(file, FourCC("PX5T"), ".px5t");
}
Boolean IsColoursFile(const FSRef* file) {
    return IsFileOfKind(file, FourCC("PX5C"), ".px5c");
}
Boolean IsOldTexturesFile(const FSRef* file) {
    return IsFileOfKind(file, FourCC("Doct"), nullptr);
}
Boolean IsOldColoursFile(const FSRef* file) {
    return IsFileOfKind(file, FourCC("Docc"), nullptr);
}
// Goes by the name alone; the type is fetched but not tested, since the dock writer leaves its XML
// exports untyped.
Boolean IsXMLFile(const FSRef* file) {
    OSType type = 0;
    HFSUniStr255 name;
    return GetFileTypeAndName(file, &type, &name) && NameEndsWith(name, ".xml");
}
Boolean IsThemeBundleFolder(const FSRef* folder) {
    return IsFolderWithExtension(folder, CFSTR("px5skin"));
}
Boolean IsThemeImageBundleFolder(const FSRef* folder) {
    return IsFolderWithExtension(folder, CFSTR("px5image"));
}

// Returned without the dot, unlike the suffix in IsDockFile, because callers put the dot in when
// they join name and extension. The caller releases it.
CFStringRef CopyDockFileExtension() {
    return PXCopyStringOrDefault(kExtensionStrings, kStrDockFileExtension, "px5d");
}

// ---- Binding and state ----

namespace {

// Zero in openFork means that nothing is held, so a second call does nothing and the same fork is
// never closed twice.
void CloseDockFork(DockHandle dock) {
    if ((*dock)->openFork) {
        FSCloseFork((*dock)->openFork);
        (*dock)->openFork = 0;
    }
}

// Opens the file's data fork for reading and writing and holds it; false
// when the file cannot be written.
bool HoldWritableFork(DockHandle dock, const FSRef* file) {
    // Opening for writing is both the test and the hold: success proves that the file can be
    // written now, and the fork stays open until CloseDockFork. The caller must have closed an
    // earlier fork first, as openFork is simply overwritten.
    HFSUniStr255 forkName;
    FSGetDataForkName(&forkName);
    FSIORefNum fork = 0;
    if (FSOpenFork(file, forkName.length, forkName.unicode, fsRdWrPerm, &fork) != noErr)
        return false;
    (*dock)->openFork = fork;
    return true;
}

} // namespace

// Binds the dock to file, or unbinds it with null. Unbinding closes the fork and clears hasFile
// but leaves fileReadOnly as it was; binding always works that flag out afresh.
OSStatus SetDockFile(DockHandle dock, const FSRef* file) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Comes before anything else so that the fork of the previous file is not lost when openFork
    // is set again, and so that unbinding really lets go of the file.
    CloseDockFork(dock);
    if (!file) {
        (*dock)->hasFile = false;
        return noErr;
    }
    (*dock)->hasFile = true;
    (*dock)->fileRef = *file;
    // Under the classroom lock the fork is not even opened, and the dock counts as read-only
    // however the file's permissions stand.
    const bool writable = !gPrefs.ClassroomLockInForce && HoldWritableFork(dock, file);
    return SetDockFileReadOnly(dock, !writable);
}

namespace {

void RedrawStatusIcons(DockHandle dock) {
    if (gPrefs.ShowStatusIconsInNameBar && (*dock)->currentItemName)
        RedrawDockNameBar(dock);
}

} // namespace

OSStatus SetDockFileReadOnly(DockHandle dock, Boolean readOnly) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Brought to exactly 0 or 1 so that the comparison with the stored flag is right for any
    // nonzero Boolean a caller passes.
    const Boolean flag = readOnly ? 1 : 0;
    if ((*dock)->fileReadOnly == flag)
        return noErr;
    (*dock)->fileReadOnly = flag;
    // A dock without a window only stores the flag, so this can be called while a dock is still
    // being opened.
    if ((*dock)->window) {
        NotifyDockWindows(dock, FourCC("pLCK"));
        RedrawStatusIcons(dock);
    }
    return noErr;
}

// Stores the flag and, on a real change only, updates the status icons and the modified mark of
// the windows. Saving to an existing file depends on this flag: a dock that is not dirty is not
// written.
OSStatus SetDockDirty(DockHandle dock, Boolean dirty) {
    if (!DockIsUsable(dock))
        return paramErr;
    const Boolean flag = dirty ? 1 : 0;
    if ((*dock)->dirty == flag)
        return noErr;
    (*dock)->dirty = flag;
    if ((*dock)->window) {
        RedrawStatusIcons(dock);
        SetDockWindowsModified(dock, flag);
    }
    return noErr;
}

OSStatus SetAllDocksDirty(Boolean dirty) {
    for (SInt16 i = 1; i <= CountDocks(); i++) {
        DockHandle dock = GetIndDock(i);
        // Only docks that can be written back to a file of their own are marked. An unsaved dock
        // or one with a read-only file keeps its present state.
        if (!DockIsUsable(dock) || !DockHasValidFile(*dock) || (*dock)->fileReadOnly)
            continue;
        OSStatus err = SetDockDirty(dock, dirty);
        if (REPORT(err))
            return err;
    }
    return noErr;
}

// ---- Names ----

namespace {

// The file name without its extension (the caller releases it).
CFStringRef CopyFileBaseName(const FSRef* file) {
    // The extension is dropped so that the result can be compared with a dock name: "Work.px5d"
    // gives "Work".
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(file, false));
    return name ? CopyFileNameWithoutExtension(name) : nullptr;
}

// The file follows a new dock name only when its name began with the old one.
bool FileFollowsDockName(const DockRecord* d) {
    if (!d->name || !DockHasValidFile(d))
        return false;
    // A prefix is enough because a taken name makes the file name differ: the dock "Work" may live
    // in "Work 2.px5d", and that file still follows the dock.
    CFRef<CFStringRef> base(CopyFileBaseName(&d->fileRef));
    return base && CFStringHasEquivalentPrefix(base, d->name);
}

void ShowNameInWindowTitles(DockHandle dock) {
    const DockRecord* d = *dock;
    if (!d->window)
        return;
    // The first call is held back when the dock shows no title bar name, or is minimised without
    // being a drawer; the second runs whenever there is a window.
    if (d->titlebarName && (!d->minimised || d->isDrawer))
        SetDockWindowTitle(d->window, d->name, false);
    SetDockWindowTitle(d->window, d->name, true);
}

} // namespace

// An empty name is replaced by the default dock name rather than refused; a null one gives
// paramErr. The dock is not marked dirty here, so a caller that wants the name saved must see to
// that.
OSStatus SetDockName(DockHandle dock, CFStringRef name) {
    if (!DockIsUsable(dock) || !name)
        return paramErr;
    // Has to be asked before the name changes, since it compares the file with the old name. With
    // the dock "Work" in "Work.px5d", renaming it to "Home" moves the file to "Home.px5d"; a file
    // called "Mine.px5d" stays.
    const bool follow = FileFollowsDockName(*dock);
    // The new string is retained before the old one is released, so passing the dock's own current
    // name is harmless.
    CFStringRef stored =
        CFStringGetLength(name) ? CFStringRef(CFRetain(name)) : CopyDefaultDockName();
    if (!stored)
        return memFullErr;
    // The record owns its name as a raw reference; the holder takes the old one.
    CFRef<CFStringRef> old(std::exchange((*dock)->name, stored));
    ShowNameInWindowTitles(dock);
    if (follow)
        RenameDockFileToName(dock);
    // Special docks skip the rebuilding of the Docks menu.
    if (!IsSpecialDock(dock))
        RebuildDocksMenu();
    return noErr;
}

namespace {

// A free name for the dock's file in folder, from the dock name and the
// dock-file extension; null on failure.
CFStringRef CopyFreeDockFileName(const FSRef* folder, CFStringRef dockName, OSStatus* err) {
    // Both parts are needed; if either is missing, err becomes resNotFound and the result is null.
    // Callers should test the two, as SaveToNewFile does.
    CFRef<CFStringRef> extension(CopyDockFileExtension());
    CFRef<CFStringRef> base(CopyFileBaseForDockName(dockName));
    CFRef<CFStringRef> fileName;
    *err = extension && base
               ? CopyUniqueFileNameWithExtension(folder, base, extension, fileName.adopt())
               : OSStatus(resNotFound);
    return fileName.release();
}

} // namespace

OSStatus RenameDockFileToName(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    const DockRecord* d = *dock;
    // These cases are no errors: without a name, a valid file or the right to write, there is
    // simply nothing to rename.
    if (!d->name || CFStringGetLength(d->name) == 0 || !DockHasValidFile(d) || d->fileReadOnly)
        return noErr;
    // A copy of the reference, so that it stays good while the dock record is changed by the calls
    // below.
    const FSRef file = d->fileRef;
    const CFRef<CFStringRef> base(CopyFileBaseName(&file));
    // A file that already has the name must be left alone. Otherwise it would count as taken in
    // the search for a free name and the file would be renamed away from itself.
    const bool same = base && CFStringIsEquivalent(base, d->name);
    FSRef folder;
    if (same || FSGetParent(&file, &folder) != noErr)
        return noErr;
    OSStatus err = noErr;
    const CFRef<CFStringRef> fileName(CopyFreeDockFileName(&folder, (*dock)->name, &err));
    HFSUniStr255 name;
    FSRef renamed;
    const bool done =
        !err && fileName && CFStringToHFSUniStr255(fileName, &name, true) == noErr &&
        FSRenameUnicode(&file, name.length, name.unicode, kTextEncodingUnknown, &renamed) == noErr;
    // A rename that fails leaves the file under its old name, bound as before.
    if (!done)
        return noErr;
    // The renamed file has a new reference, so the dock is bound again. This also closes the old
    // fork, opens a new one and works out the read-only flag afresh.
    SetDockFile(dock, &renamed);
    AddToRecentItems(&renamed);
    return noErr;
}

// ---- Opening ----

OSStatus OpenDockFile(const FSRef* file, Boolean import, Boolean show, Boolean showOption,
                      UInt32 slotOption, Boolean markRunning, Boolean skipSlots, Boolean cascade,
                      DockHandle* dock) {
    // On a file that cannot be read the user is told and noErr comes back with *dock null; content
    // that makes no dock is told too but returns its error. Callers must therefore test both the
    // status and the dock.
    if (!file || !dock)
        return paramErr;
    *dock = nullptr;
    CFRef<CFPropertyListRef> list;
    OSStatus err = ReadPropertyListFile(file, list.adopt(), kCFPropertyListImmutable);
    // A property list that is not a dictionary holds no dock.
    if (!err && (!list || CFGetTypeID(list) != CFDictionaryGetTypeID()))
        err = ioErr;
    if (err) {
        ReportFileOpenError(file, err);
        return noErr;
    }
    DockHandle made = nullptr;
    err = NewDockFromPropertyList(CFDictionaryRef(list.get()), &made, skipSlots, cascade,
                                  slotOption, import);
    list.reset();
    if (err) {
        // Counts the dock cannot have are damaged content, not a fault of ours.
        ReportFileOpenError(file, err == paramErr ? ioErr : err);
        return err;
    }
    // An import is a new unsaved dock: dirty and bound to no file, so saving it makes a new file
    // and leaves the imported one untouched. An ordinary open binds the dock to the file instead.
    err = import ? SetDockDirty(made, true) : SetDockFile(made, file);
    if (REPORT(err)) {
        // Until *dock is set at the end the new dock belongs to this function, so it must be
        // disposed of here or nobody could reach it.
        DisposeDock(made);
        return err;
    }
    if (markRunning)
        MarkRunningApplicationsInDock(made);
    // A dock stored as hidden stays hidden even when show is asked for.
    if (show && !(*made)->hidden)
        ShowDockWindow(made, showOption);
    UpdateNeedMouseTracking();
    UpdateAnyOffscreenDrawer();
    RegisterHotKeys();
    *dock = made;
    return noErr;
}

OSStatus ImportDockFile(const FSRef* file, DockHandle* dock) {
    if (!file || !dock)
        return paramErr;
    *dock = nullptr;
    // The alias is resolved in a copy, leaving the caller's reference as it was. An alias that
    // does not resolve, or a file of another kind, gives noErr with *dock null.
    FSRef resolved = *file;
    Boolean isFolder = false, wasAliased = false;
    if (FSResolveAliasFile(&resolved, true, &isFolder, &wasAliased) != noErr)
        return noErr;
    if (!IsDockFile(file) && !IsXMLFile(file))
        return noErr;
    DelayBusyCursor();
    DockHandle made = nullptr;
    OSStatus err = OpenDockFile(&resolved, true, true, true, 1, true, false, true, &made);
    // The second test catches the failures that OpenDockFile has already told the user about and
    // returned as noErr.
    if (err || !made)
        return err;
    UpdatePendingWindows();
    ShowDockOptionsWindow(made);
    *dock = made;
    PostUndoAction(new TNewDockAction(made, &resolved, true));
    return noErr;
}

Boolean FindNewDockTemplate(FSRef* file) {
    FSRef folder;
    if (!file || !GetStationeryFolder(&folder))
        return false;
    CFRef<CFStringRef> name(CopyIndStringAsDecomposedCFString(kFolderStrings, kStrNewDockTemplate));
    if (!name)
        name.reset(PXCopyStringOrDefault(kFolderStrings, kStrNewDockTemplate, "New Dock Template"));
    if (!name)
        return false;
    // The bare name is tried first, then the name with the dock extension, for example "New Dock
    // Template" and then "New Dock Template.px5d". The extension is fetched only after the first
    // try fails, so a null one also means that no second try is needed.
    bool found = FSMakeFSRefFromCFString(name, &folder, file) == noErr;
    const CFRef<CFStringRef> extension(found ? nullptr : CopyDockFileExtension());
    if (extension) {
        const CFRef<CFStringRef> named(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"),
                                                                name.get(), extension.get()));
        found = named && FSMakeFSRefFromCFString(named, &folder, file) == noErr;
    }
    return found;
}

namespace {

// The default dock name, or the first "name N" (N from 2) no dock has.
CFStringRef CopyNewDockName() {
    const CFRef<CFStringRef> base(CopyDefaultDockName());
    if (!base)
        return nullptr;
    CFRef<CFStringRef> name(base);
    // With docks "Untitled Dock" and "Untitled Dock 2" open, n = 2 is taken and n = 3 gives
    // "Untitled Dock 3". If a string cannot be made the loop ends and null is returned.
    for (int n = 2; name && FindDockByName(name); n++)
        name.reset(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d"), base.get(), n));
    return name.release();
}

} // namespace

OSStatus MakeNewDock(DockHandle* dock) {
    if (!dock)
        return paramErr;
    *dock = nullptr;
    FSRef stationery;
    if (FindNewDockTemplate(&stationery))
        return ImportDockFile(&stationery, dock);
    const CFRef<CFStringRef> name(CopyNewDockName());
    if (!name)
        return memFullErr;
    DockHandle made = nullptr;
    OSStatus err = NewEmptyDock(&made, name, 1, 6, 1);
    if (REPORT(err))
        return err;
    // Marked dirty so that the dock counts as unsaved. Closing it still raises no question while
    // all its layers are empty.
    SetDockDirty(made, true);
    const CFRef<CFStringRef> layerName(
        PXCopyStringOrDefault(kMainStrings, kStrDefaultLayerName, "Untitled Layer"));
    if (layerName) {
        SetLayerName(made, 1, layerName, false);
    }
    ShowDockWindow(made, true);
    AdjustCursorNow();
    UpdatePendingWindows();
    ShowDockOptionsWindow(made);
    *dock = made;
    PostUndoAction(new TNewDockAction(made, nullptr, true));
    return noErr;
}

// ---- Saving ----

namespace {

// The outcome of a failed step: its status and the volume it concerned.
struct SaveFailure {
    // noErr means that nothing has failed. SaveDock judges the save by this field and does not
    // look at the values the save steps return.
    OSStatus error = noErr;
    // Filled in before the writing starts, so that a disk-full alert can name the right volume.
    FSVolumeRefNum volume = 0;
};

// Logs the line, records the error and hands it back, so that a failing step can leave with one
// return statement. A later call replaces the error recorded earlier.
OSStatus Fail(SaveFailure* failure, OSStatus error, CFStringRef line) {
    DockFilesDebugLine(line);
    failure->error = error;
    return error;
}

// Writes the new content beside the dock file, then exchanges the two.
// The dock is unbound only while the exchange runs: whatever happens, it
// is bound again to the file at its place, so that a later save never
// makes a second file.
OSStatus SaveToExistingFile(DockHandle dock, SaveFailure* failure) {
    DockFilesDebugLine(CFSTR("  Saving dock to existing file"));
    // Nothing is written here and no failure is recorded, so SaveDock goes on to report such a
    // dock as saved.
    if (!(*dock)->dirty || (*dock)->fileReadOnly)
        return noErr;
    // Copied out because SetDockFile(dock, nullptr) unbinds the record below, and this reference
    // is needed to bind the dock again if the exchange fails.
    const FSRef file = (*dock)->fileRef;
    FSRef folder, temporary;
    OSStatus err = FSGetParent(&file, &folder);
    if (err)
        return Fail(failure, err, CFSTR("  Error getting parent of existing dock file"));
    failure->volume = FSGetVolumeRefNum(&folder);
    // The new content goes into a save temporary: never a typed dock file,
    // so a save cut off leaves nothing the program could take for a dock.
    PXSaveLocks locks;
    CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, false));
    if (!dictionary)
        return Fail(failure, memFullErr, CFSTR("  Error making the dock dictionary"));
    err = WritePropertyListToSaveTemporary(dictionary, &folder, false, &locks, &temporary);
    if (err)
        return Fail(failure, err, CFSTR("  Error saving dock to file"));
    locks.Hold(&file); // its old data moves to the temporary's name
    // Unbinding closes the fork held on the old file before the two files are exchanged.
    if ((err = SetDockFile(dock, nullptr)) != noErr) {
        FSDeleteObject(&temporary);
        return Fail(failure, err, CFSTR("  Error setting dock file to NULL"));
    }
    FSRef oldData, saved;
    if ((err = ExchangeFileContents(&temporary, &file, &oldData, &saved)) != noErr) {
        // The old file is whole; the new content stays in memory (the dock
        // stays dirty), and no stray typed copy is left to be taken for a dock.
        FSDeleteObject(&temporary);
        SetDockFile(dock, &file);
        return Fail(failure, err, CFSTR("  Error exchanging dock files"));
    }
    // A failure here comes after the exchange: the new content is already in place, but the dock
    // stays dirty and the error is reported.
    err = DeleteObjectOrMoveToTrash(&oldData);
    if (err)
        Fail(failure, err, CFSTR("  Error deleting old file"));
    else if ((err = SetDockDirty(dock, false)) != noErr)
        Fail(failure, err, CFSTR("  Error setting dock as not dirty"));
    // Runs even when the clean-up above failed. A binding error is recorded only if there is no
    // earlier one, so the first cause is what the user is told.
    OSStatus bound = SetDockFile(dock, &saved);
    if (bound && !err)
        err = Fail(failure, bound, CFSTR("  Error setting dock file to new file"));
    return err;
}

OSStatus SaveToNewFile(DockHandle dock, SaveFailure* failure) {
    DockFilesDebugLine(CFSTR("  Saving dock to new file"));
    FSRef folder;
    if (!GetDocksFolder(&folder))
        return Fail(failure, fnfErr, CFSTR("  Error finding Dock folder"));
    failure->volume = FSGetVolumeRefNum(&folder);
    if (!(*dock)->name)
        return Fail(failure, paramErr, CFSTR("  Error getting dock name"));
    OSStatus err = noErr;
    const CFRef<CFStringRef> fileName(CopyFreeDockFileName(&folder, (*dock)->name, &err));
    if (err)
        return Fail(failure, err, CFSTR("  Error creating filename with extension"));
    if (!fileName)
        return Fail(failure, bdNamErr, CFSTR("  Error with NULL filename"));
    FSRef newFile;
    err = SaveDockToNewFile(dock, &folder, fileName, false, false, &newFile);
    if (err)
        return Fail(failure, err, CFSTR("  Error saving dock to file"));
    // Hides the extension in the Finder's display only; the file keeps it in its real name. The
    // result is not tested, so a failure does not fail the save.
    LSSetExtensionHiddenForRef(&newFile, true);
    if ((err = SetDockDirty(dock, false)) != noErr)
        return Fail(failure, err, CFSTR("  Error setting dock as not dirty"));
    if ((err = SetDockFile(dock, &newFile)) != noErr)
        return Fail(failure, err, CFSTR("  Error setting dock file to new file"));
    return noErr;
}

// Automatic docks are saved through their settings instead of a dock file. Any dock that is
// neither the process nor the volume dock is taken for the window dock, so the caller must have
// checked IsSpecialDock.
OSStatus SaveAutomaticDock(DockHandle dock, Boolean* saved) {
    OSStatus err = dock == gProcessDock  ? SaveProcessDockSettings()
                   : dock == gVolumeDock ? SaveVolumeDockSettings()
                                         : SaveWindowDockSettings();
    *saved = err == noErr;
    return err;
}

} // namespace

// For an ordinary dock a failed save is shown to the user and returned as noErr; only *saved tells
// whether it worked. Errors from unusable and automatic docks are returned without an alert from
// here.
OSStatus SaveDock(DockHandle dock, Boolean* saved) {
    Boolean ignored = false;
    if (!saved)
        saved = &ignored;
    *saved = false;
    if (!DockIsUsable(dock))
        return paramErr;
    if (IsSpecialDock(dock))
        return SaveAutomaticDock(dock, saved);
    DockFilesDebugLine(CFSTR("Pelorix starting to save dock"));
    SaveFailure failure;
    // A failure at this step ends the save before the dock's file is touched, and with no volume
    // recorded.
    OSStatus err = SaveDockWindowBounds(dock, false);
    if (err)
        Fail(&failure, err, CFSTR("  Error saving dock position"));
    else if (DockHasValidFile(*dock))
        SaveToExistingFile(dock, &failure);
    else
        SaveToNewFile(dock, &failure);
    if (failure.error) {
        ReportDockSaveError(dock, failure.volume, failure.error);
        return noErr;
    }
    DockFilesDebugLine(CFSTR("  Saved dock successfully"));
    *saved = true;
    return noErr;
}

// A failure already told to the user only makes the total false, and the remaining docks are still
// saved. A returned error stops the loop at once, leaving later docks unsaved.
OSStatus SaveAllDocks(Boolean* allSaved) {
    Boolean all = true;
    for (SInt16 i = 1; i <= CountDocks(); i++) {
        Boolean saved = false;
        OSStatus err = SaveDock(GetIndDock(i), &saved);
        if (err) {
            if (allSaved)
                *allSaved = false;
            return err;
        }
        all = all && saved;
    }
    if (allSaved)
        *allSaved = all;
    return noErr;
}

namespace {

// The display name of a volume's root, or the general name for a volume
// without one (the caller releases it).
CFStringRef CopyVolumeName(FSVolumeRefNum volume) {
    FSRef root;
    CFRef<CFStringRef> name;
    if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root) == noErr)
        LSCopyDisplayNameForRef(&root, name.adopt());
    // An empty display name is dropped so that it takes the same general name as a volume whose
    // name could not be had.
    if (name && CFStringGetLength(name) == 0)
        name.reset();
    return name ? name.release()
                : PXCopyStringOrDefault(kMainStrings, kStrUnnamedVolume, "the disk");
}

// detail decides the kind of alert: the messages for a busy file and for missing permission have
// no second parameter, while disk-full and other errors do.
void ShowSaveAlert(SInt16 message, CFStringRef dockName, CFStringRef detail) {
    if (detail)
        ShowStandardAlertWithParams(kAlertCautionAlert, message, 0, kStrOK, 0, 0, false, dockName,
                                    detail, false);
    else
        ShowStandardAlert(kAlertCautionAlert, message, 0, kStrOK, 0, 0, false, dockName, false);
}

} // namespace

// A dock without a name is still told about, under the default dock name:
// a failed save is never silent.
Boolean gDockSaveAlertsQuiet = false;

OSStatus ReportDockSaveError(DockHandle dock, FSVolumeRefNum volume, OSStatus error) {
    if (!DockIsUsable(dock) || error == noErr || error == userCanceledErr || gDockSaveAlertsQuiet)
        return noErr;
    // The record's name is retained because the holder releases whatever it is given, be it this
    // name or a newly made default.
    const CFRef<CFStringRef> name((*dock)->name && CFStringGetLength((*dock)->name)
                                      ? CFStringRef(CFRetain((*dock)->name))
                                      : CopyDefaultDockName());
    CFRef<CFStringRef> detail;
    SInt16 message = kStrSaveFailed;
    switch (error) {
    case fBsyErr:
        message = kStrSaveFileBusy;
        break;
    case wrPermErr:
    case permErr:
    case afpAccessDenied:
    case kObjectLockedErr:
        message = kStrSaveNoPermission;
        break;
    case dskFulErr:
        message = kStrSaveDiskFull;
        // volume is used only in this case, so the other errors may come with a volume of 0.
        detail.reset(CopyVolumeName(volume));
        break;
    default:
        detail.reset(CopyNumberText(error));
        break;
    }
    ShowSaveAlert(message, name, detail);
    return noErr;
}

// ---- Closing ----

namespace {

// Layers are numbered from 1; the search stops at the first one that is not empty.
bool DockHoldsItems(DockHandle dock) {
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        if (!IsLayerEmpty(dock, layer))
            return true;
    return false;
}

// All four conditions are needed: an unchanged, automatic, read-only or wholly empty dock closes
// without a question.
bool AsksBeforeClosing(DockHandle dock) {
    return (*dock)->dirty && !IsSpecialDock(dock) && !(*dock)->fileReadOnly && DockHoldsItems(dock);
}

OSStatus DisposeClosedDock(DockHandle dock) {
    // The closing is recorded while the dock still exists; after DisposeDock the handle must not
    // be used.
    RecordCloseDock(dock);
    OSStatus err = DisposeDock(dock);
    REPORT(err);
    PostUndoAction(nullptr); // the history is cleared when a dock closes
    return err;
}

} // namespace

// "Save" closes the dock only once it is saved: a dock whose save failed
// stays open with its changes (the failure has been told to the user).
OSStatus CloseDock(DockHandle dock) {
    // noErr does not mean that the dock is gone: it also comes back after Cancel and after a save
    // failure the user was told about. A caller must not assume either way from the status alone.
    if (!DockIsUsable(dock))
        return paramErr;
    if (!AsksBeforeClosing(dock))
        return DisposeClosedDock(dock);
    SInt16 answer =
        ShowStandardAlert(kAlertCautionAlert, kStrCloseQuestion, kStrCloseExplanation,
                          kStrCloseSave, kStrCancel, kStrCloseDontSave, true, (*dock)->name, true);
    if (answer == kAlertStdAlertOKButton) {
        Boolean saved = false;
        OSStatus err = SaveDock(dock, &saved);
        if (err || !saved)
            return err;
        return DisposeClosedDock(dock);
    }
    if (answer == kAlertStdAlertOtherButton)
        return DisposeClosedDock(dock);
    return noErr;
}

// Prints only in debug mode, so the save steps can call it freely. The text remains the caller's.
void DockFilesDebugLine(CFStringRef text) {
    if (gPrefs.DebugMode)
        CFShow(text);
}
