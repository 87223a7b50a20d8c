// Core types of the platform layer: fixed-width integers, status codes,
// four-character codes, QuickDraw geometry (Rect, Point, RGBColor) and the
// 60 Hz tick clock. Every other header of the system builds on this one.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean; // one byte, as records store it
typedef UInt16 UniChar;
typedef UInt32 UniCharCount;
typedef SInt32 Fixed;

typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef long Size;
typedef char* Ptr;
typedef Ptr* Handle;

// Length-prefixed strings: byte 0 is the length, the characters follow.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

// How many of the length bytes of UTF-8 text fit in limit bytes without
// cutting a character in two (names and titles held in 255 bytes).
size_t PXUTF8FitLength(const void* text, size_t length, size_t limit);

// Status codes with a meaning in this system. Plain constants rather than an
// enumeration, so that they mix with other areas' codes without warnings.
constexpr OSStatus noErr = 0;
constexpr OSStatus unimpErr = -4;
constexpr OSStatus ioErr = -36;
constexpr OSStatus eofErr = -39;
constexpr OSStatus fnOpnErr = -38;
constexpr OSStatus tmfoErr = -42;
constexpr OSStatus fnfErr = -43;
constexpr OSStatus wPrErr = -44;
constexpr OSStatus fLckdErr = -45;
constexpr OSStatus vLckdErr = -46;
constexpr OSStatus fBsyErr = -47;
constexpr OSStatus dupFNErr = -48;
constexpr OSStatus opWrErr = -49;
constexpr OSStatus paramErr = -50;
constexpr OSStatus permErr = -54;
constexpr OSStatus wrPermErr = -61;
constexpr OSStatus dirFulErr = -33;
constexpr OSStatus dskFulErr = -34;
constexpr OSStatus nsvErr = -35;
constexpr OSStatus bdNamErr = -37;
constexpr OSStatus afpAccessDenied = -5000;
constexpr OSStatus memFullErr = -108;
constexpr OSStatus nilHandleErr = -109;
constexpr OSStatus memWZErr = -111;
constexpr OSStatus memPurErr = -112;
constexpr OSStatus memLockedErr = -117;
constexpr OSStatus dirNFErr = -120;
constexpr OSStatus userCanceledErr = -128;
constexpr OSStatus resNotFound = -192;
constexpr OSStatus addResFailed = -194;
constexpr OSStatus resFNotFound = -193;
constexpr OSStatus mapReadErr = -199;
constexpr OSStatus procNotFound = -600;
constexpr OSStatus errAEEventNotHandled = -1708;
constexpr OSStatus errAECoercionFail = -1700;
constexpr OSStatus errAEDescNotFound = -1701;
constexpr OSStatus errAECorruptData = -1702;
constexpr OSStatus errAEWrongDataType = -1703;
constexpr OSStatus errAENotAEDesc = -1704;
constexpr OSStatus errAEBadListItem = -1705;
constexpr OSStatus errAEReplyNotValid = -1709;
constexpr OSStatus errAETimeout = -1712;
constexpr OSStatus errAENoSuchObject = -1728;
constexpr OSStatus errAEIllegalIndex = -1719;
constexpr OSStatus errAENotModifiable = -10003;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventLoopTimedOutErr = -9875;
constexpr OSStatus coreFoundationUnknownErr = -4960;
constexpr OSStatus kLSApplicationNotFoundErr = -10814;
constexpr OSStatus kLSLaunchInProgressErr = -10818;
constexpr OSStatus kLSIncompatibleSystemVersionErr = -10825;
constexpr OSStatus kLSNoLaunchPermissionErr = -10826;
constexpr OSStatus kLSNoExecutableErr = -10827;
constexpr OSStatus kLSNoClassicEnvironmentErr = -10828;
constexpr OSStatus kLSMultipleSessionsNotSupportedErr = -10829;
constexpr OSStatus kLSAppInTrashErr = -10660;
constexpr OSStatus kLSIncorrectExecutableErr = -10661;
// A launcher (a desktop entry or a script) outside the application folders
// that the user does not own or may not execute: it is not run.
constexpr OSStatus kPXUntrustedLauncherErr = -10840;

// A four-character code from its text: FourCC("Dock").
constexpr FourCharCode FourCC(const char (&s)[5]) {
    return (FourCharCode(UInt8(s[0])) << 24) | (FourCharCode(UInt8(s[1])) << 16) |
           (FourCharCode(UInt8(s[2])) << 8) | FourCharCode(UInt8(s[3]));
}

// QuickDraw geometry: integer coordinates, y growing downwards, a rectangle
// contains its top-left edge and excludes its bottom-right edge.
struct Point {
    SInt16 v;
    SInt16 h;
};

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

inline bool operator==(const Point& a, const Point& b) {
    return a.v == b.v && a.h == b.h;
}
inline bool operator==(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline bool operator==(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// An empty rectangle is one whose bottom <= top or right <= left.
Boolean EmptyRect(const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean PtInRect(Point pt, const Rect* r);
// Intersection; an empty result is set to (0,0,0,0) and returns false.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
// Smallest rectangle holding both (empty inputs still count, as QuickDraw does).
void UnionRect(const Rect* a, const Rect* b, Rect* result);

// Ticks: 1/60 s since an arbitrary start, from a monotonic clock, wrapping as
// an unsigned 32-bit count.
UInt32 TickCount();
// Seconds from a monotonic clock, for timers and animations.
double MonotonicSeconds();
// The date and time as seconds since 1 January 1904 (UTC), as the
// preferences store times.
void GetDateTime(UInt32* seconds);

// The running system as the rest of the program sees it (BCD 0x1068).
constexpr SInt32 kPXSystemVersionBCD = 0x1068;
constexpr const char* kPXSystemVersionString = "10.6.8";
