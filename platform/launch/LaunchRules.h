// Inside the platform layer: what every start of a program goes through.
// Only platform .cpp files include this.
#pragma once

#include "platform/core/Core.h"

#include <string>

typedef struct _GAppInfo GAppInfo;
typedef struct _GAppLaunchContext GAppLaunchContext;
typedef struct _GDesktopAppInfo GDesktopAppInfo;

// A new launch context (the caller unrefs it): the display's own, carrying
// startup notification so that the desktop shows the launch and the new
// program's first window takes the focus, once the toolkit has a display; a
// plain one without. With desktopFile, the new program is told the desktop
// entry it was started from (GIO_LAUNCHED_DESKTOP_FILE), so that its process
// is known by that entry.
GAppLaunchContext* PXNewAppLaunchContext(const char* desktopFile = nullptr);

// Launchers (scripts and desktop entries: text that says what to run) are
// trusted where they lie in an application folder of the desktop
// ($XDG_DATA_HOME/applications, the applications folder of each
// $XDG_DATA_DIRS entry), and elsewhere only when the user owns them and may
// execute them, as desktop file managers require. A link elsewhere is
// judged by the file it names and by where that file really lies; a link in
// an application folder that bears the name of the file it names stands for
// an entry kept elsewhere (as installers export them), and is trusted there.

// Whether the regular file at path may be run as a program: a compiled
// program (ELF) the user may execute, or a script ("#!") the user may
// execute and the launcher rule trusts. Anything else, however its mode bits
// are set, is a document and is opened with its handler, never run (a shell
// would run an executable text file without "#!").
bool PXMayRunAsProgram(const char* path);

// The desktop entry at path, read from the very file the launcher rule
// judged (a link changed meanwhile cannot slip another file in). Null, with
// status fnfErr when no regular file is there, kPXUntrustedLauncherErr when
// the rule does not trust it, kLSNotAnApplicationErr when it is no
// application's entry. The caller unrefs it.
GDesktopAppInfo* PXLoadDesktopEntryToRun(const char* path, OSStatus* status);

// noErr when the program that the application's command line starts is
// there; kLSNoExecutableErr when it names none. The launch itself would
// answer success all the same, since GLib starts the program through a
// helper that is always there.
OSStatus PXCheckCommandProgram(GAppInfo* app);

// The path quoted as one argument of a desktop entry's Exec line, whatever
// it holds ("%" included, which GLib would otherwise read as a field code).
std::string PXQuoteExecArgument(const std::string& path);

struct stat;
// Reads the first size bytes of the regular file at path (a link is judged
// by the file it names) and its status; false for anything else or when
// fewer bytes are there.
bool PXReadFileHead(const char* path, char* head, unsigned size, struct stat* st);
