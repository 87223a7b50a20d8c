// A dock's setting read back by its code whatever its kind, for tests that
// compare what a control shows with what the dock holds.
#pragma once

#include "model/PXDockInfo.h"

#include <string>

// A flag (0 or 1), an enumerator (its four characters packed as a number)
// or a long; -1 when the code is none of these.
inline SInt32 DockValue(DockHandle dock, OSType code) {
    Boolean flag = false;
    if (GetDockBooleanProperty(dock, code, &flag) == noErr)
        return flag;
    OSType enumerator = 0;
    if (GetDockEnumProperty(dock, code, &enumerator) == noErr)
        return SInt32(enumerator);
    SInt32 value = -1;
    GetDockLongProperty(dock, code, &value);
    return value;
}

// A four-character code as its characters.
inline std::string CodeText(OSType code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

// The same as text: an enumerator as its four characters, else the number.
inline std::string DockValueText(DockHandle dock, OSType code) {
    OSType enumerator = 0;
    Boolean flag = false;
    if (GetDockBooleanProperty(dock, code, &flag) != noErr &&
        GetDockEnumProperty(dock, code, &enumerator) == noErr)
        return CodeText(enumerator);
    return std::to_string(DockValue(dock, code));
}
