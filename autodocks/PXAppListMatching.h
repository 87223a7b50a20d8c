// Application lists: the one value form (an array of entries, each an array
// of strings: [name], [type, creator] or [type, creator, identifier]) and the
// one matching rule that the process dock's exclusion list, the hide and
// switch exemption lists, the window dock's exclusion list and each dock's
// show-for-application list share.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

// True when an entry of list matches the application; index, when given,
// receives the first matching entry's index (untouched otherwise). A name
// entry matches the name; a code entry matches by identifier when both the
// application and the entry have one, else by creator (never '????') and
// type. Strings compare case-sensitively, ignoring composition and width.
Boolean IsApplicationInList(OSType fileType, OSType creator, CFStringRef identifier,
                            CFStringRef name, CFArrayRef list, SInt32* index);
// Appends the application's entry to list: [name] for an application known
// only by name (type 'APPL', creator '????', no identifier), else [type,
// creator] with the identifier when given. False when a code cannot be
// written as text or there is nothing to add.
Boolean AddApplicationToList(OSType fileType, OSType creator, CFStringRef identifier,
                             CFStringRef name, CFMutableArrayRef list);
// The process's application is in the hide exemption list while its switch
// ('pDHP') is on.
Boolean IsInDontHideList(const ProcessSerialNumber* psn, const ProcessInfoRec* info);
// The process's application is in the switch exemption list while its switch
// ('pDHW') is on.
Boolean IsInDontHideOthersList(const ProcessSerialNumber* psn, const ProcessInfoRec* info);
