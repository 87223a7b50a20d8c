/*
 * Tells administrators by group membership, and asks polkit for the right with a callback that
 * dispatches events, so the program can respond during the wait.
 */
#include "foundation/PXAdministrator.h"

#include "foundation/PXErrors.h"
#include "foundation/PXModalWaits.h"
#include "platform/security/Authority.h"
#include "platform/services/Services.h"

bool IsAdminUser() {
    return PXProcessIsInGroup("sudo") || PXProcessIsInGroup("admin") || PXProcessIsInGroup("wheel");
}

bool ObtainAdminAuthorization() {
    ComeToFrontForAlert();
    return PXCheckPolkitAuthorization("example.orrinworks.pelorix.admin",
                                      [] { WaitAndDispatchEvent(16); }) == noErr;
}
