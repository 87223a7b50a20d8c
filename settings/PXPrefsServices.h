// What the preferences, colour sets and textures tell the settings windows.
// Each function here is the least form of a service whose own area (the
// settings windows) is not built yet.
#pragma once

#include "platform/core/Core.h"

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
