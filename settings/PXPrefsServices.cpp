// Least forms of the settings windows' services used by the preferences.
#include "settings/PXPrefsServices.h"

void TellLayerOptionsWindowsColoursChanged() {}
void TellLayerOptionsWindowsTexturesChanged() {}
void TellPrefsWindowPropertyChanged(OSType) {}
void TellPrefsWindowColoursChanged() {}
void TellPrefsWindowTexturesChanged() {}
void TellDockPaintWindow(UInt32) {}
