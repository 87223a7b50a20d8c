// The file-change watch: slots that show a preview of their file (in docks
// with "ShowIconPreview") are refreshed when their file's dates change, so
// that the preview follows the file. One folder watch covers each distinct
// folder that holds such files, however many slots it holds. The set of
// watched folders is rebuilt lazily: anything that may change it only raises
// a request, and the next pass of the idle task rebuilds the watches. Nothing
// is polled: the watches wake the program only when a folder changes.
#pragma once

#include "platform/core/Core.h"

// Raised by RequestFileWatchRebuild, cleared by UpdateFileWatch.
extern Boolean gFileWatchRebuildRequested;

// Raises the request (and wakes the event loop to serve it); 0.
OSStatus RequestFileWatchRebuild();
// Serves a raised request by rebuilding the watches (StartFileWatch); 0 when
// none is raised.
OSStatus UpdateFileWatch();
// Replaces the watches by one per folder of the watched slots now and lowers
// the request; 0, the error of stopping the old watches (the request stays
// raised), or that of the first folder that could not be watched (the
// others are watched).
OSStatus StartFileWatch();
// Ends every watch; 0.
OSStatus StopFileWatch();
// What a change in the folder at path does: every watched slot in it whose
// file's dates changed is refreshed from its file.
void FileWatchCallback(const char* folderPath);
// The number of folders watched now.
int CountWatchedFolders();
