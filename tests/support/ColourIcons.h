// Icons of one colour all over, so that the pixels of a drawn menu, window
// or picture say whether the icon is there.
#pragma once

#include "platform/icons/Icons.h"

// A 32 x 32 icon of the colour (components 0 to 1), acquired for the caller;
// null when it cannot be made.
IconRef PXTestNewColourIcon(double red, double green, double blue);
