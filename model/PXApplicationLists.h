// The program-wide application lists, fed from slots.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"

// The four program-wide application lists ('pPDX', 'pDHL', 'pDHO', 'pWPD') are
// the preferences' gProcessDockExclusionList, gDontHideList,
// gDontHideOthersList and gWindowExclusionList (settings/PXPrefs.h).
OSStatus AddToApplicationList(CFMutableArrayRef* list, OSType fileType, OSType creator,
                              CFStringRef bundleIdentifier, CFStringRef name);
OSStatus AddToApplicationExclusionList(OSType fileType, OSType creator,
                                       CFStringRef bundleIdentifier, CFStringRef name);
OSStatus AddToDontHideList(OSType fileType, OSType creator, CFStringRef bundleIdentifier,
                           CFStringRef name);
OSStatus AddToDontHideOthersList(OSType fileType, OSType creator, CFStringRef bundleIdentifier,
                                 CFStringRef name);
OSStatus AddToWindowExclusionList(OSType fileType, OSType creator, CFStringRef bundleIdentifier,
                                  CFStringRef name);
OSStatus ExcludeSlotApplication(DockHandle dock, SlotPosition position, SInt16 layer);
