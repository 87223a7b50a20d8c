// The administrator's authority: the administrator right as polkit answers
// it, and the privileged helpers of the program, run through pkexec so that
// only an authorised administrator's request changes what every user of the
// machine shares.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

// A pass of the main loop, run while a request waits for its answer.
typedef void (*PXWaitPass)();

// Asks polkit whether this process may use the action (interaction with the
// desktop's authentication agent allowed). noErr when granted;
// userCanceledErr when refused or dismissed; unimpErr when polkit cannot be
// asked. The main loop keeps running (through waitPass) while polkit asks.
OSStatus PXCheckPolkitAuthorization(const char* actionID, PXWaitPass waitPass);

// Runs the helper program HELPER (a file name in the bundle's
// Contents/MacOS) with ARGUMENTS as root through pkexec, which asks the
// desktop's authentication agent for an administrator. The main loop keeps
// running (through waitPass, or one loop iteration) while it waits.
// noErr when the helper ran and succeeded; userCanceledErr when the request
// was refused or dismissed; unimpErr when pkexec is missing; ioErr when the
// helper failed.
OSStatus PXRunPrivilegedHelper(const char* helper, const std::vector<std::string>& arguments,
                               PXWaitPass waitPass);

// For tests, which run as root with no authentication agent: an authority
// that answers every request for the administrator right (granted or
// refused) in place of polkit, and runs a helper itself, without pkexec,
// only when it grants the right. Null puts polkit back.
struct PXTestAuthority {
    bool grants = false;
    int asked = 0; // requests answered
};
void PXSetTestAuthority(PXTestAuthority* authority);
// The test authority in place, or null.
PXTestAuthority* PXGetTestAuthority();
