// System services that the program reaches by name or through the desktop:
// functions and data looked up by name in the running process, membership of
// the administrator groups, the administrator right through polkit, the
// user's login items as XDG autostart entries, the desktop's application
// chooser, and the names of running processes.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

// ---- Lookup by name -----------------------------------------------------

// The address of the function or data symbol of that name in the running
// process (the program and the libraries it loaded); null when there is none.
void* PXLookUpSymbol(const char* name);

// A library loaded when it is first needed rather than at every start, or
// null after a warning that says what cannot be done without it (USE).
void* PXLoadLibrary(const char* soname, const char* use);
// The entry point NAME of a loaded library, or null (with a warning).
void* PXLibrarySymbol(void* library, const char* name);
// Sets FN to that entry point; false when the library lacks it.
template <typename F> bool PXBindSymbol(void* library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(PXLibrarySymbol(library, name));
    return fn != nullptr;
}
// The table of a library's entry points, loaded and filled by BIND (a chain
// of PXBindSymbol) on the first call; null from then on when the library or
// one of its entry points is missing. One table type per library.
template <typename T>
const T* PXLoadLibraryTable(const char* soname, const char* use, bool (*bind)(void*, T&)) {
    static const T* loaded = [&]() -> const T* {
        static T table;
        void* library = PXLoadLibrary(soname, use);
        return library && bind(library, table) ? &table : nullptr;
    }();
    return loaded;
}

// ---- Rights -------------------------------------------------------------

// True when the group exists and the process belongs to it (its effective
// group or one of its supplementary groups).
bool PXProcessIsInGroup(const char* groupName);

// ---- Login items (XDG autostart) ----------------------------------------

// One entry of $XDG_CONFIG_HOME/autostart, as a login item.
struct PXAutostartEntry {
    std::string file;       // the entry's file name ("name.desktop")
    std::string path;       // the item: the application, bundle or executable
    std::string identifier; // the bundle identifier recorded with the item
    bool hidden = false;    // start hidden
};
// The user's autostart folder ($XDG_CONFIG_HOME/autostart).
std::string PXAutostartFolder();
// The entries that start something, ordered by file name (entries that the
// desktop treats as deleted, Hidden=true, are left out). ioErr when the
// folder exists but cannot be read; an absent folder gives no entries.
OSStatus PXReadAutostartEntries(std::vector<PXAutostartEntry>* entries);
// Writes a new entry that starts the item at path (an application bundle, a
// .desktop file or an executable); existing entries are never replaced (a
// free file name is chosen). identifier may be empty.
OSStatus PXAddAutostartEntry(const char* path, const char* identifier, bool hidden);
// Deletes the entry of that file name (as read); fnfErr when it is gone.
OSStatus PXRemoveAutostartEntry(const std::string& file);

// ---- Application chooser ------------------------------------------------

// Runs the desktop's dialog for choosing an application, modally: message
// is shown above the list. With anyFile, a file chooser where any file may be
// chosen. The path of the chosen application (.desktop file) or file; false
// when cancelled or there is no display.
bool PXRunApplicationChooser(const char* message, bool anyFile, std::string* outPath);

// ---- Processes ----------------------------------------------------------

// The path of the running program of pid; false when unreadable.
bool PXCopyProcessExecutablePath(SInt32 pid, std::string* path);
