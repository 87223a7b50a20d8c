// What every companion program shares: finding the program whose bundle holds
// it, trusting only that program (the process found, with the token its
// launch was given), sending it events with that token, and learning when
// it ends.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"

#include <functional>
#include <string>

namespace companion {

// Whether the event carries the launch token (never true for an empty one).
Boolean EventCarriesToken(const AppleEvent* event, const std::string& token);
// Sends the process an event of the class and ID, with the token, whose
// parameters fill adds; no reply is asked for. The first failing status.
OSStatus SendEventWithToken(const ProcessSerialNumber& to, AEEventClass eventClass, AEEventID id,
                            const std::string& token,
                            const std::function<OSStatus(AppleEvent*)>& fill);

// The program's bundle: three folders above the companion's own bundle
// (Resources, Contents, the program's bundle).
Boolean DoesPelorixExist(FSRef* pelorix);
// The program runs from that bundle; its process.
Boolean IsPelorixRunning(ProcessSerialNumber* psn);

// Called once when the program has ended.
typedef void (*PelorixEndedProc)();
// The start of a companion that serves the program: the program must run
// and the companion must have been given a launch token (procNotFound
// otherwise); the program's process is kept, the companion's event socket
// opened and the program's end watched.
OSStatus ConnectToPelorix(PelorixEndedProc ended);
// The program's process found by ConnectToPelorix.
const ProcessSerialNumber& PelorixProcess();
// Whether the event came from the program: sent by the process found at
// start-up, over the event socket, with this launch's token.
Boolean IsFromPelorix(const AppleEvent* event);
// Installs handler for each event ID of the class; the handler is called
// only for events from the program (the event ID as its refcon), any other
// sender's event is refused with errAEPrivilegeError.
OSStatus InstallPelorixHandlers(AEEventClass eventClass, const AEEventID* ids, int count,
                                AEEventHandlerUPP handler);
// Sends the program an event of the class and ID (with the token) whose
// parameters fill adds; 0 without sending when the program no longer runs.
typedef OSStatus (*EventFiller)(AppleEvent* event, const void* data);
OSStatus SendToPelorix(AEEventClass eventClass, AEEventID id, EventFiller fill, const void* data);

} // namespace companion
