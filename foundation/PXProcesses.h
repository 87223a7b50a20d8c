// Other running applications: their information, whether a process is this
// program or the front one, bringing a process to the front and waiting
// until the program has seen it there, the reopen request, launching an
// application file, finding a running application by identifier; and the
// Apple Event helpers that build document lists and file specifiers.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"

// How long BringProcessToFront waits for the program to see the switch.
constexpr UInt32 kBringProcessToFrontMaxTicks = 180;

// This program, as the process calls name it.
constexpr ProcessSerialNumber kOwnProcess = {0, kCurrentProcess};

// The two numbers are equal; no lookup, so ended processes compare too.
inline bool SamePSN(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}
// This program's own process number.
ProcessSerialNumber OwnProcessNumber();
inline bool IsOwnProcess(const ProcessSerialNumber& psn) {
    return SamePSN(psn, OwnProcessNumber());
}
// A process whose information can be read (into info when given) and that
// has an application window: not background-only.
bool IsForegroundProcess(const ProcessSerialNumber& psn, ProcessInfoRec* info = nullptr);

// GetProcessInformation; a zero signature becomes '????'.
OSErr GetProcessInfo(const ProcessSerialNumber* psn, ProcessInfoRec* info);
// The launch date cached for a process whose own cannot be read: 0.
UInt32 GetDefaultProcessLaunchDate();
// Whether the process is this program (gOwnProcess) or the front process as
// the program last saw it (gFrontProcess); false when the comparison fails.
Boolean IsCurrentProcess(const ProcessSerialNumber* psn);
Boolean IsFrontProcess(const ProcessSerialNumber* psn);
// Makes the process the front one and waits (at most
// kBringProcessToFrontMaxTicks) until the program's front-switch handling
// has recorded it in gFrontProcess. 0 at once when it is already recorded
// there. gInModalWait is held set from the switch to the end of the wait and
// given back on every way out. When the wait runs out the answer is
// procNotFound when the process has ended, else errAETimeout; a refused
// switch answers SetFrontProcess's error.
OSErr BringProcessToFront(const ProcessSerialNumber* psn, Boolean sendReopen);
// Sends 'aevt'/'rapp' to the process without waiting for a reply; the send's
// status (programs that take no Apple Events cannot be reached).
OSErr SendReopenApplicationEvent(const ProcessSerialNumber* psn);
// Launches the application file; paramErr for null.
OSErr LaunchApplicationFSRef(const FSRef* application);
// The first running process whose application identifier is equivalent to
// identifier; false at the end of the list or for a null out argument.
Boolean IsProcessIdentifierRunning(CFStringRef identifier, ProcessSerialNumber* psn);
// The outside file manager Path Finder ("com.cocoatech.PathFinder").
Boolean IsPathFinderRunning(ProcessSerialNumber* psn);
// The identifier of the application file at the process's bundle location;
// null when it has none. The caller releases it.
CFStringRef CopyProcessBundleIdentifier(const ProcessSerialNumber* psn);

// ---- Apple Event helpers ----
// AEDisposeDesc; paramErr for null.
OSErr SafeAEDisposeDesc(AEDesc* desc);
// A new empty list; paramErr for null.
OSErr AECreateEmptyList(AEDesc* list);
// An object specifier of the item ('cdis' a volume root, 'cfol' a plain
// folder, else 'file'; by index, an 'alis' as key data, the null descriptor as
// container), or with aliasOnly the bare 'alis' descriptor.
OSErr AECreateFileSpecifier(const FSRef* ref, Boolean aliasOnly, AEDesc* result);
// Appends the item's descriptor (a file specifier with asObjectSpecifier,
// else FSRefToDesc with flag as its FSSpec choice); an item that no longer
// exists is skipped with 0.
OSErr AddToDocumentList(AEDescList* list, const FSRef* ref, Boolean asObjectSpecifier,
                        Boolean flag);

// The name to show for a running process: its bundle name when that is a
// shorter non-empty name than the process name, else the process name, else
// the display name of its application file. The caller releases it.
OSStatus CopyProcessDisplayName(const ProcessSerialNumber* psn, CFStringRef* outName);
