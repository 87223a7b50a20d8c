// What the preferences, colour sets and textures ask of other subsystems:
// the list of open docks and the running system's version. Each function here is the least
// form of a service whose own area is not built yet, unless its comment says it is complete.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// The running system's version as a BCD version (the platform profile).
// Complete: this system always reports itself as 10.6.8.
extern UInt32 gSystemVersion;

// The file references ({"URL", "Alias"} dictionaries) of the docks of the
// dock list that have a valid dock file, in list order; null when the array
// cannot be made. Complete.
CFArrayRef CopyOpenDockFileReferences();

// Least form until the settings windows are built: no preferences window,
// paint window or layer options window can be open yet, so nobody is told.
void TellLayerOptionsWindowsColoursChanged();
void TellLayerOptionsWindowsTexturesChanged();
void TellPrefsWindowPropertyChanged(OSType code);
void TellPrefsWindowColoursChanged();
void TellPrefsWindowTexturesChanged();
// The parts of the paint window to rebuild.
enum : UInt32 {
    kPaintColourSwatches = 1,
    kPaintColourName = 2,
    kPaintTextureSwatches = 4,
    kPaintTextureName = 8,
    kPaintPreview = 16,
};
void TellDockPaintWindow(UInt32 parts);
