// Turns the resources of an old preferences file in the last resource
// format into the forms used today: one preferences dictionary keyed like
// the stored preferences, and one dock dictionary (the dock-file form) per
// old dock. Every field is read at its fixed offset through bounded reads,
// so short or damaged records give zeros, never a read past their end.
#pragma once

#include "platform/cf/CF.h"
#include "settings/PXLegacyResources.h"

// The preferences dictionary, with "Colours" (16), "Textures" (16),
// "Sounds" (32) and the three automatic docks; empty without 'Prfs' 128.
// Null only when it cannot be made.
CFMutableDictionaryRef CopyLegacyPreferencesDictionary(const LegacyResourceFile& file);
// One dock dictionary per 'Dock' resource, in file order.
CFMutableArrayRef CopyLegacyDockDictionaries(const LegacyResourceFile& file);
CFMutableDictionaryRef CopyLegacyDockDictionary(const LegacyResourceFile& file, SInt16 id);
// Both of the above; always 0.
OSStatus ConvertLegacyPreferences(const LegacyResourceFile& file, CFDictionaryRef* outPreferences,
                                  CFArrayRef* outDocks);
