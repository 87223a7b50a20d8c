// Big-endian integers in byte buffers: the order every stored format of the
// old system uses (resource forks, icon families, flattened events, Finder
// information, sound headers), whatever the machine's own order.
#pragma once

#include "platform/core/Core.h"

inline UInt16 PXGetBig16(const UInt8* p) {
    return UInt16((p[0] << 8) | p[1]);
}
inline UInt32 PXGetBig24(const UInt8* p) {
    return (UInt32(p[0]) << 16) | (UInt32(p[1]) << 8) | UInt32(p[2]);
}
inline UInt32 PXGetBig32(const UInt8* p) {
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
inline void PXPutBig16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v >> 8);
    p[1] = UInt8(v);
}
inline void PXPutBig32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}
