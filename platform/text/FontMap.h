#pragma once
// The map of the desktop's fonts that text is laid out with (platform only).

#include <pango/pango.h>

// Pango's default map for cairo, made only once the toolkit has started: the
// map's first use loads fontconfig on a thread of its own, and the toolkit's
// start changes the environment, which no other thread may read meanwhile.
PangoFontMap* PXFontMap();
