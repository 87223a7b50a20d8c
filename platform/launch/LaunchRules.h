// Inside the platform layer: what every start of a program goes through.
// Only platform .cpp files include this.
#pragma once

typedef struct _GAppLaunchContext GAppLaunchContext;

// A new launch context (the caller unrefs it): the display's own, carrying
// startup notification so that the desktop shows the launch and the new
// program's first window takes the focus, once the toolkit has a display; a
// plain one without.
GAppLaunchContext* PXNewAppLaunchContext();

// Whether the regular file at path may be run as a program: a compiled
// program (ELF) the user may execute, or a script ("#!") that the user owns
// and may execute. Anything else, however its mode bits are set, is a
// document and is opened with its handler, never run (a shell would run an
// executable text file without "#!").
bool PXMayRunAsProgram(const char* path);

struct stat;
// Reads the first size bytes of the regular file at path (a link is judged
// by the file it names) and its status; false for anything else or when
// fewer bytes are there.
bool PXReadFileHead(const char* path, char* head, unsigned size, struct stat* st);
