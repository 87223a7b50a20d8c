/*
 * Answers start-up's cleaning request with success and touches nothing.
 */
#include "items/PXStartupItemServices.h"

OSStatus CleanTemporaryFolder() {
    return noErr;
}
