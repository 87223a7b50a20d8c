// The process dock: one slot per running application, the permanent items
// and optionally the Trash, kept in line with the running system.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

// Makes the dock, its window and its first slot (this program).
OSStatus CreateProcessDock();
OSStatus SaveProcessDockSettings();
// Turns the dock off, keeps its settings and disposes it; -50 without one.
OSStatus RemoveProcessDock();
// Makes (or rebuilds) the dock and shows its window.
OSStatus ShowProcessDock();
// Brings the slots in line with the running processes, the permanent items
// and the Trash option; 0 without a dock.
OSStatus RebuildProcessDock();
OSStatus SortProcessDock();

Boolean ShouldShowProcess(const ProcessSerialNumber* psn);
Boolean ShouldShowProcessInProcessDock(const ProcessSerialNumber* psn, const ProcessInfoRec* info);
Boolean ShouldShowItemInProcessDock(CFDictionaryRef description);
// The index of the filled slot that shows the process as running.
Boolean FindProcessSlot(const ProcessSerialNumber* psn, SInt16* index);

OSStatus AddProcessToProcessDock(const ProcessSerialNumber* psn);
OSStatus RemoveProcessFromProcessDock(const ProcessSerialNumber* psn);
OSStatus ProcessBecameForeground(const ProcessSerialNumber* psn);
OSStatus ProcessBecameBackground(const ProcessSerialNumber* psn);
OSStatus RenameProcessSlot(const ProcessSerialNumber* psn, CFStringRef name);
