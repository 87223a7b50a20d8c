// The classroom-mode helper: writes the two machine-wide classroom keys of
// the program's preferences, shared by every user of the machine. The
// program runs it as root through pkexec, after an administrator's
// authorization; it takes nothing from its caller but one of three words.
//   pelorix-classroom on-restrict   the mode on, administrators restricted too
//   pelorix-classroom on-exempt     the mode on, administrators exempt
//   pelorix-classroom off           the mode off
// Exit status 0 when the keys were written, 1 when they could not be, 2 for
// any other arguments.
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const CFStringRef kDomain = CFSTR("example.orrinworks.pelorix");

void SetMachineValue(CFStringRef key, CFPropertyListRef value) {
    CFPreferencesSetValue(key, value, kDomain, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const bool restrict = strcmp(argv[1], "on-restrict") == 0;
    const bool exempt = strcmp(argv[1], "on-exempt") == 0;
    const bool off = strcmp(argv[1], "off") == 0;
    if (!restrict && !exempt && !off) {
        fprintf(stderr, "usage: pelorix-classroom on-restrict|on-exempt|off\n");
        return 2;
    }
    // Every user of the machine reads what is written here: folders made
    // for it must not be closed by a strict umask the helper was started with.
    umask(022);
    SetMachineValue(CFSTR("ClassroomMode"), off ? kCFBooleanFalse : kCFBooleanTrue);
    if (!off)
        SetMachineValue(CFSTR("ClassroomModeAllowsAdmins"),
                        exempt ? kCFBooleanTrue : kCFBooleanFalse);
    if (!CFPreferencesSynchronize(kDomain, kCFPreferencesAnyUser, kCFPreferencesCurrentHost)) {
        fprintf(stderr, "pelorix-classroom: the machine-wide preferences could not be written\n");
        return 1;
    }
    return 0;
}
