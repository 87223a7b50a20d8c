/*
 * Checks dock, layer and number, then divides n - 1 by the column count: with 4 columns, n = 6
 * gives quotient 1 and remainder 1.
 */
#include "scripting/PXStartupScriptingServices.h"

#include "model/PXDocks.h"

OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position) {
    if (!dock || !*dock || !position)
        return paramErr;
    SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
    if (layer < 1 || layer > (*dock)->layerCount || n < 1 || columns < 1 || n > columns * rows)
        return paramErr;
    *position = MakeSlotPosition(SInt16((n - 1) / columns), SInt16((n - 1) % columns));
    return noErr;
}
