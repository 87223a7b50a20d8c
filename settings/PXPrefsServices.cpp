// Least forms of other subsystems' services used by the preferences, and the
// classroom-mode test.
#include "settings/PXPrefsServices.h"

#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockWindowServices.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/memory/Memory.h"

#include <grp.h>
#include <unistd.h>
#include <vector>

UInt32 gSystemVersion = UInt32(kPXSystemVersionBCD);

namespace {

bool InGroup(const char* name) {
    struct group* entry = getgrnam(name);
    if (!entry)
        return false;
    if (getegid() == entry->gr_gid)
        return true;
    int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] == entry->gr_gid)
            return true;
    return false;
}

Boolean MachineBoolean(CFStringRef key) {
    CFRef<CFPropertyListRef> value(CFPreferencesCopyValue(
        key, kCFPreferencesCurrentApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(CFBooleanRef(value.get()));
}

} // namespace

CFArrayRef CopyOpenDockFileReferences() {
    CFMutableArrayRef references = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!references)
        return nullptr;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        FSRef file;
        if (!GetDockFileRef(GetIndDock(n), &file))
            continue;
        // A reference with the alias data finds the file again after a move.
        CFRef<CFMutableDictionaryRef> reference(CreateFileReference(&file));
        if (reference)
            CFArrayAppendValue(references, reference.get());
    }
    return references;
}

Boolean IsClassroomModeOn() {
    CFPreferencesSynchronize(kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                             kCFPreferencesCurrentHost);
    return MachineBoolean(CFSTR("ClassroomMode"));
}

Boolean ClassroomRestrictionsInForce() {
    if (!IsClassroomModeOn())
        return false;
    bool admin = InGroup("admin") || InGroup("sudo");
    return !(MachineBoolean(CFSTR("ClassroomModeAllowsAdmins")) && admin);
}

void TellLayerOptionsWindowsColoursChanged() {}
void TellLayerOptionsWindowsTexturesChanged() {}
void TellPrefsWindowPropertyChanged(OSType) {}
void TellPrefsWindowColoursChanged() {}
void TellPrefsWindowTexturesChanged() {}
void TellDockPaintWindow(UInt32) {}
