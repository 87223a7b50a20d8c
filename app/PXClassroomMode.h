// Classroom mode: a machine-wide lock on editing. Two keys in the program's
// machine-wide preferences (any user, current host) hold it: "ClassroomMode"
// (the mode is on) and "ClassroomModeAllowsAdmins" (administrators are
// exempt); a missing key or one that is not a Boolean counts as false. Only
// the privileged helper writes them, after an administrator's authorization.
#pragma once

#include "platform/core/Core.h"

// The mode is on (the machine-wide preferences are read again first, so a
// change made by another process is seen).
Boolean IsClassroomModeOn();
// The restrictions apply to this user: the mode is on, and administrators
// are not exempt or this user is not one (IsAdminUser).
Boolean ClassroomRestrictionsInForce();

// Switch the mode, asking the user and an administrator as they go: an
// administrator only; a refused authorization changes nothing. Turning it on
// for everyone, or off while it restricted this user, asks the program to
// quit and start again under the new rule. 0, or the error (already told)
// that kept the keys from being written.
OSStatus TurnOnClassroomMode();
OSStatus TurnOffClassroomMode();
