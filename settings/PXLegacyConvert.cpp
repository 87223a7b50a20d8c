/*
 * Turns the numbered binary resources of an old settings file into Core Foundation dictionaries
 * for the preferences and the docks. Tables of rows give a setting's offset, encoding and property
 * code, and Store converts one row at a time. Names, icons, lists and slots are read by functions
 * of their own from resources found by id. A dock is built from the outside in: header, layers,
 * rows of slots, items. The New and Copy functions here return a reference the caller owns, while
 * SetString and SetArray take over the one passed to them.
 */
#include "settings/PXLegacyConvert.h"

#include "foundation/PXCursors.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/StringLists.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySetters.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::vector<UInt8>;
using ToEnum = OSType (*)(UInt8);
constexpr SInt16 kStrDefaultDockName = 40;
constexpr SInt16 kStrDefaultLayerName = 73;
// Slot records start here in a 'Dock' resource, after the header, and follow one another at
// kSlotSize bytes each.
constexpr size_t kSlotsStart = 0x100;
constexpr size_t kSlotSize = 136;
constexpr size_t kLayerSize = 104;
// Room for 16 records of 8 bytes, of which the first kGlobalHotKeys are read.
constexpr size_t kHotKeysSize = 128;
constexpr size_t kGlobalHotKeys = 15;
constexpr size_t kOldTextLimit = 255;

// How the old bytes are read and which property setter receives them; Store has one case for each
// value.
enum Encoding {
    kBool,
    kBoolInverted,
    kInteger,
    kPoint,
    kFourChar,
    kPrefEnum,
    kEnum,
    kHotKey,
    kSide
};

// One table row: where a value lies in an old record and how it becomes a property.
struct Field {
    // Counted from the start of the record, whose own position the caller adds.
    UInt16 at;
    // Only kInteger looks at this; the other encodings have a fixed width, whatever the row says.
    UInt8 bits;
    OSType code;
    Encoding encoding;
    // Needed by kEnum rows, which call it without a null test; null in the others.
    ToEnum toEnum;
};

// Wraps a converter that writes through a pointer in a function that returns the value, or 0 if
// nothing was written. The plus sign turns the lambda into the plain function pointer ToEnum asks
// for. Keep commas in the body inside parentheses: AE passes the expanded text on to AD, where a
// bare comma would split it into two arguments.
#define FAMILY(F)                                                                                  \
    +[](UInt8 v) {                                                                                 \
        OSType e = 0;                                                                              \
        F##ToEnum(v, &e);                                                                          \
        return e;                                                                                  \
    }

// ---- Storing one field ----

HotKeyChord HotKeyAt(const Bytes& r, size_t at) {
    // An old hot key takes six bytes: four modifier flags in the order option, control, command,
    // shift, then the key code and the none flag.
    HotKeyChord key{};
    key.option = LegacyU8(r, at);
    key.control = LegacyU8(r, at + 1);
    key.command = LegacyU8(r, at + 2);
    key.shift = LegacyU8(r, at + 3);
    // Kept as a signed byte, so 0xFF is stored as -1; GetHotKeyText casts it back to 255.
    key.keyCode = SInt8(LegacyU8(r, at + 4));
    key.none = LegacyU8(r, at + 5);
    return key;
}

// The width decides the sign as well: a byte is read as 0 to 255, while 16 and 32 bits give signed
// numbers, so 0xFFFF in a 16-bit field is -1. Any width other than 8 or 16 is read as 32 bits.
SInt32 IntegerAt(const Bytes& r, size_t at, UInt8 bits) {
    if (bits == 8)
        return LegacyU8(r, at);
    if (bits == 16)
        return LegacyS16(r, at);
    return SInt32(LegacyU32(r, at));
}

// Converts the value at offset at, which is already absolute; the row's own offset is not used
// here. That lets CopyAutomaticDock pass a row whose offset is 0 along with the one it picked for
// the dock.
void Store(CFMutableDictionaryRef dict, const Bytes& r, size_t at, const Field& f) {
    UInt8 byte = LegacyU8(r, at);
    switch (f.encoding) {
    case kBool:
        SetPropertyBoolean(dict, f.code, byte != 0);
        break;
    case kBoolInverted:
        // For settings whose meaning was turned round: an old byte of 0 is stored as true,
        // anything else as false.
        SetPropertyBoolean(dict, f.code, byte == 0);
        break;
    case kInteger:
        SetPropertySInt32(dict, f.code, IntegerAt(r, at, f.bits));
        break;
    case kPoint:
        SetPropertyPoint(dict, f.code, Point{LegacyS16(r, at), LegacyS16(r, at + 2)});
        break;
    case kFourChar:
        SetPropertyOSType(dict, f.code, LegacyU32(r, at));
        break;
    case kPrefEnum:
        // The property code goes along with the byte because the same number stands for different
        // enumerators in different properties.
        SetPropertyEnum(dict, f.code, PrefEnumeratorForValue(f.code, byte));
        break;
    case kEnum:
        SetPropertyEnum(dict, f.code, f.toEnum(byte));
        break;
    case kHotKey:
        SetPropertyHotKey(dict, f.code, HotKeyAt(r, at));
        break;
    case kSide:
        // The old flag chose between two sides: non-zero gives "Left" and 0 gives "Top ", whose
        // trailing space fills the four-character code.
        SetPropertyEnum(dict, f.code, FourCC(byte ? "Left" : "Top "));
        break;
    }
}

// Converts a whole table for the record at base. With base 104, the second layer record, the row
// at 0x20 reads byte 136.
void StoreAll(CFMutableDictionaryRef dict, const Bytes& r, size_t base, const Field* rows,
              size_t count) {
    for (size_t i = 0; i < count; ++i)
        Store(dict, r, base + rows[i].at, rows[i]);
}

// Row builders for the Field tables. They are undefined after the last table, so these very short
// names don't reach the code below.
#define F(at, bits, code, enc)                                                                     \
    { at, bits, FourCC(code), enc, nullptr }
#define BO(at, code) F(at, 8, code, kBool)
#define BI(at, code) F(at, 8, code, kBoolInverted)
#define I8(at, code) F(at, 8, code, kInteger)
#define I16(at, code) F(at, 16, code, kInteger)
#define I32(at, code) F(at, 32, code, kInteger)
#define PT(at, code) F(at, 32, code, kPoint)
#define PE(at, code) F(at, 8, code, kPrefEnum)
// The only builder that supplies a converter, which a kEnum row must have.
#define EN(at, code, fn)                                                                           \
    { at, 8, FourCC(code), kEnum, fn }

// ---- The settings record ----

const Field kGlobalFields[] = {
    BO(0x009, "pCMI"),  BO(0x00A, "pRTG"),  BO(0x00B, "pASB"),
    BI(0x00D, "pDCK"),  BO(0x00E, "pDZM"),  BO(0x022, "pACA"),
    BO(0x023, "pPDI"),  BO(0x024, "pPDV"),  BO(0x026, "pPDB"),
    BO(0x027, "pSFM"),  PE(0x028, "pPDS"),  BI(0x02E, "pCFT"),
    BO(0x02F, "pFUD"),  BO(0x030, "pPDT"),  BO(0x032, "pFTF"),
    BO(0x033, "pDBG"),  BO(0x035, "pDCQ"),  BO(0x036, "pOAS"),
    BO(0x037, "pFAA"),  BO(0x038, "pUHC"),  BO(0x03E, "pUCT"),
    BI(0x03F, "pDDI"),  BO(0x040, "pDDF"),  BO(0x04C, "pFFA"),
    BI(0x04E, "pFST"),  BO(0x04F, "pOCH"),  BO(0x051, "pHTD"),
    BO(0x052, "pTRT"),  BO(0x053, "pFMI"),  BO(0x054, "pLDR"),
    BO(0x055, "pTTN"),  BO(0x059, "pCMC"),  BO(0x05A, "pHRP"),
    I8(0x05B, "pLSD"),  BO(0x062, "pUNB"),  BO(0x063, "pUIB"),
    BO(0x064, "pTNB"),  BI(0x065, "pINB"),  BO(0x066, "pPDR"),
    BO(0x067, "pLDC"),  BI(0x068, "pDIS"),  BO(0x069, "pVDN"),
    BO(0x06A, "pDET"),  BO(0x06B, "pUHK"),  BI(0x06C, "pDEA"),
    BO(0x06D, "pDTD"),  I8(0x06E, "pDMD"),  BI(0x06F, "pDSU"),
    BI(0x070, "pDKH"),  BO(0x072, "pPHH"),  I8(0x073, "pHSD"),
    BO(0x074, "pHPS"),  BO(0x075, "pDSH"),  BO(0x076, "pCDA"),
    BO(0x077, "pDSP"),  BI(0x07A, "pDIM"),  PE(0x07B, "pUSN"),
    BO(0x08E, "pUHH"),  I8(0x08F, "pVOL"),  BO(0x094, "pDFW"),
    BO(0x096, "pNNB"),  BO(0x097, "pSCM"),  BO(0x09A, "pKNB"),
    PE(0x09B, "pTBG"),  I8(0x09E, "pCMD"),  BO(0x0AB, "pLIT"),
    BO(0x0AD, "pSTT"),  I8(0x0AE, "pTTD"),  PE(0x0AF, "pAPF"),
    BO(0x0B5, "pQIR"),  BO(0x0B6, "pOSL"),  BO(0x0B8, "pDTG"),
    BO(0x0B9, "pIBW"),  BO(0x0BA, "pHMB"),  BO(0x0BB, "pUAF"),
    BO(0x0BC, "pSGI"),  BO(0x0BD, "pSDT"),  I8(0x0BE, "pTRS"),
    PE(0x0BF, "pDOT"),  PE(0x0C0, "pLIU"),  BO(0x0C1, "pBAW"),
    BO(0x0C2, "pDUF"),  BO(0x0C3, "pPDL"),  PE(0x0C4, "pVDS"),
    BO(0x0C5, "pDCN"),  BO(0x0C6, "pOHD"),  BO(0x0C8, "pVDH"),
    BO(0x0C9, "pVDM"),  BO(0x0CA, "pVDR"),  BO(0x0CB, "pVDO"),
    PT(0x0D4, "pTRP"),  PT(0x0D8, "pDTO"),  F(0x0DC, 32, "pGIS", kFourChar),
    PT(0x0E0, "pPWP"),  BO(0x0FE, "pVDV"),  BO(0x100, "pVDI"),
    BO(0x130, "pVDT"),  BO(0x131, "pBAF"),  BO(0x132, "pDDO"),
    BO(0x135, "pVDD"),  PT(0x140, "pAWP"),  PT(0x144, "pOWP"),
    BO(0x154, "pMCA"),  BO(0x155, "pDTN"),  I32(0x188, "pUSE"),
    I32(0x1A8, "pLCV"), I32(0x1AC, "pLNV"), PT(0x1B8, "pWWP"),
    PT(0x1BC, "pHWP"),  PT(0x1C0, "pXWP"),  PT(0x1C4, "pDWP"),
    I16(0x1CC, "pPVS"), PE(0x1E0, "pHTL"),  PE(0x1E1, "pHST"),
    PE(0x1E2, "pHTR"),  PE(0x1E3, "pHSR"),  PE(0x1E4, "pHBR"),
    PE(0x1E5, "pHSB"),  PE(0x1E6, "pHBL"),  PE(0x1E7, "pHLF"),
    BO(0x1E8, "pDUB"),  BO(0x1EC, "pDPF"),  BO(0x1ED, "pPFS"),
    BO(0x1EE, "pDCH"),  BO(0x1EF, "pHDC"),  BO(0x1F0, "pAHP"),
    BO(0x1F1, "pHMD"),  BO(0x1F2, "pDHP"),  BO(0x1F3, "pSCC"),
    BO(0x1F5, "pCIR"),  BO(0x1F6, "pFCS"),  BO(0x1F7, "pSUP"),
    BO(0x1F8, "pAVC"),  I8(0x1F9, "pLVS"),  BI(0x1FA, "pUNT"),
    BO(0x1FB, "pDMP"),  BO(0x1FF, "pSWA"),  BO(0x200, "pWDX"),
    BO(0x201, "pWDM"),  BO(0x202, "pWDN"),  PE(0x203, "pTNP"),
    I8(0x204, "pNRI"),  BO(0x205, "pSPV"),  BO(0x206, "pWDF"),
    PE(0x207, "pTBS"),  BO(0x223, "pWDV"),  BO(0x229, "pWDI"),
    PE(0x234, "pWDS"),  BO(0x27E, "pDLI"),
};

// The automatic docks' fields: offsets for the process, volume and window
// docks; layer rows go into the dock's single layer.
struct DockField {
    // True sends the value to the dock's layer dictionary, false to the dock itself. The same code
    // may therefore appear twice, as "pOPP" does with different offsets.
    bool layer;
    UInt8 bits;
    OSType code;
    Encoding encoding;
    ToEnum toEnum;
    // Indexed by the column that StoreAutomaticDocks counts, so the order must match its names and
    // kKeys: process, volume, window.
    UInt16 at[3];
};

// The inner braces fill the three offsets of the at array.
#define AD(layer, bits, code, enc, fn, p, v, w)                                                    \
    {                                                                                              \
        layer, bits, FourCC(code), enc, fn, {                                                      \
            p, v, w                                                                                \
        }                                                                                          \
    }
#define AB(code, p, v, w) AD(false, 8, code, kBool, nullptr, p, v, w)
#define AI(code, bits, p, v, w) AD(false, bits, code, kInteger, nullptr, p, v, w)
#define AP(code, p, v, w) AD(false, 32, code, kPoint, nullptr, p, v, w)
// The 64 is only descriptive, as HotKeyAt reads its fixed six bytes.
#define AH(code, p, v, w) AD(false, 64, code, kHotKey, nullptr, p, v, w)
#define AE(code, fn, p, v, w) AD(false, 8, code, kEnum, fn, p, v, w)

// All offsets point into the one 'Prfs' record, where the fields of the three docks lie scattered.
// "pWTR" and "pMWT" share their offsets on purpose of the table: one old byte supplies both
// properties.
const DockField kAutomaticDockFields[] = {
    AB("pATC", 0x136, 0x137, 0x208),
    AD(false, 8, "pDSL", kBoolInverted, nullptr, 0x1EA, 0x1EB, 0x209),
    AB("pDRI", 0x0B0, 0x11C, 0x20B),
    AB("pFDW", 0x09C, 0x113, 0x20C),
    AB("pFSC", 0x058, 0x111, 0x20D),
    AB("pHID", 0x0AC, 0x119, 0x239),
    AD(false, 8, "pSWT", kBoolInverted, nullptr, 0x029, 0x104, 0x224),
    AB("pDRW", 0x134, 0x133, 0x20E),
    AB("pMIF", 0x02C, 0x106, 0x20F),
    AB("pMOM", 0x150, 0x151, 0x210),
    AB("pMIN", 0x025, 0x0FF, 0x225),
    AB("pMDR", 0x03D, 0x10A, 0x211),
    AB("pMIB", 0x02B, 0x105, 0x226),
    AB("pNSH", 0x0B7, 0x11F, 0x212),
    AB("pSLT", 0x03A, 0x109, 0x227),
    AB("pSHN", 0x0A5, 0x0FA, 0x214),
    AB("pSNB", 0x031, 0x107, 0x215),
    AB("pSNT", 0x00C, 0x0FC, 0x216),
    AB("pSAB", 0x050, 0x110, 0x21C),
    AB("pUDP", 0x149, 0x14C, 0x21D),
    AB("pUHK", 0x156, 0x157, 0x21E),
    AB("pMUW", 0x08C, 0x0F8, 0x21F),
    AB("pFIN", 0x02D, 0x103, 0x22D),
    AB("pSCO", 0x00F, 0x0FD, 0x220),
    AB("pUTR", 0x04D, 0x10B, 0x228),
    AB("pUWP", 0x03C, 0x0F6, 0x222),
    AP("pOPP", 0x0CC, 0x128, 0x244),
    AP("pMOF", 0x01C, 0x0F0, 0x24C),
    AP("pMPS", 0x014, 0x0E8, 0x250),
    AP("pOFF", 0x018, 0x0EC, 0x254),
    AP("pPOS", 0x010, 0x0E4, 0x258),
    AH("pBHK", 0x168, 0x138, 0x266),
    AH("pHHK", 0x170, 0x158, 0x26E),
    AH("pMHK", 0x178, 0x160, 0x276),
    AI("pDRS", 8, 0x152, 0x153, 0x237),
    AI("pTRN", 8, 0x042, 0x10C, 0x235),
    AI("pWTR", 8, 0x043, 0x10D, 0x243),
    AI("pMWT", 8, 0x043, 0x10D, 0x243),
    AI("pIBR", 8, 0x0AA, 0x118, 0x23A),
    AI("pISZ", 8, 0x0A4, 0x10F, 0x23B),
    AI("pTXS", 8, 0x0A7, 0x115, 0x240),
    AI("pDRF", 16, 0x182, 0x186, 0x25C),
    AI("pDPS", 16, 0x180, 0x184, 0x25E),
    AI("pDSE", 16, 0x1C8, 0x1CA, 0x260),
    AI("pMNH", 16, 0x05E, 0x122, 0x262),
    AI("pMNW", 16, 0x05C, 0x120, 0x264),
    AD(true, 32, "pOPP", kPoint, nullptr, 0x0D0, 0x12C, 0x248),
    AD(true, 8, "pDTI", kBool, nullptr, 0x0B3, 0x11B, 0x238),
    AD(true, 8, "pDIL", kBool, nullptr, 0x0B1, 0x11D, 0x20A),
    AE("pWPM", FAMILY(WindowPositioningMode), 0x03B, 0x0F7, 0x22F),
    AE("pMWP", FAMILY(WindowPositioningMode), 0x08D, 0x0F9, 0x22C),
    AE("pDPM", FAMILY(DrawerPositioningMode), 0x14A, 0x14D, 0x22A),
    AE("pDOF", FAMILY(DrawerOffsetType), 0x148, 0x14B, 0x231),
    AE("pOFT", FAMILY(OffsetType), 0x020, 0x0F4, 0x233),
    AE("pMOT", FAMILY(OffsetType), 0x021, 0x0F5, 0x232),
    AE("pDFM", FAMILY(DockFloatingMode), 0x09D, 0x114, 0x22B),
    AE("pDRM", FAMILY(DrawerMode), 0x14E, 0x14F, 0x236),
    AE("pLTP", FAMILY(LayerTabPosition), 0x0A9, 0x117, 0x23C),
    AE("pNBP", FAMILY(ItemNamePosition), 0x0A8, 0x116, 0x23D),
    AE("pSNM", FAMILY(ShowNameMode), 0x0A6, 0x0FB, 0x23E),
    AE("pDTF", FAMILY(TabAlignment), 0x095, 0x10E, 0x23F),
    AE("pSFP", FAMILY(ShowForApplication), 0x098, 0x112, 0x213),
    AD(true, 8, "pSTY", kEnum, SlotStyleToEnum, 0x09F, 0x101, 0x22E),
    AD(true, 8, "pTXM", kEnum, TextureModeToEnum, 0x0B4, 0x11E, 0x242),
    AD(true, 8, "pCLR", kEnum, ColourIndexToEnum, 0x02A, 0x102, 0x230),
    AD(true, 8, "pTXT", kEnum, TextureIndexToEnum, 0x0B2, 0x11A, 0x241),
    AD(false, 8, "pWTP", kSide, nullptr, 0x034, 0x108, 0x221),
};

// ---- Old docks ----

const Field kDockHeaderFields[] = {
    I16(0x00C, "pLYR"),
    I16(0x012, "pHSL"),
    I16(0x014, "pVSL"),
    BO(0x016, "pSNB"),
    BO(0x017, "pSLT"),
    F(0x01C, 8, "pWTP", kSide),
    BO(0x01D, "pSNT"),
    BO(0x01E, "pUWP"),
    EN(0x01F, "pWPM", FAMILY(WindowPositioningMode)),
    PT(0x020, "pPOS"),
    PT(0x024, "pMPS"),
    PT(0x028, "pOFF"),
    PT(0x02C, "pMOF"),
    EN(0x030, "pOFT", FAMILY(OffsetType)),
    EN(0x031, "pMOT", FAMILY(OffsetType)),
    BO(0x032, "pSAB"),
    BI(0x033, "pSWT"),
    BO(0x034, "pMIN"),
    BO(0x036, "pFIN"),
    BO(0x037, "pLCK"),
    BO(0x038, "pMDR"),
    BO(0x039, "pHID"),
    EN(0x03A, "pSFP", FAMILY(ShowForApplication)),
    EN(0x03B, "pDTF", FAMILY(TabAlignment)),
    BO(0x03D, "pSCO"),
    BO(0x03E, "pMIB"),
    BO(0x03F, "pMIF"),
    I8(0x044, "pMWT"),
    I8(0x044, "pWTR"),
    I8(0x045, "pTRN"),
    BO(0x047, "pDRW"),
    BO(0x048, "pATC"),
    BO(0x058, "pNSH"),
    BO(0x059, "pUTR"),
    BO(0x05A, "pDRI"),
    BO(0x05C, "pFSC"),
    I16(0x060, "pMNW"),
    I16(0x062, "pMNH"),
    BO(0x064, "pMUW"),
    EN(0x065, "pMWP", FAMILY(WindowPositioningMode)),
    BO(0x06A, "pFDW"),
    EN(0x06B, "pDFM", FAMILY(DockFloatingMode)),
    I8(0x070, "pISZ"),
    BO(0x071, "pSHN"),
    EN(0x072, "pSNM", FAMILY(ShowNameMode)),
    I8(0x073, "pTXS"),
    EN(0x074, "pNBP", FAMILY(ItemNamePosition)),
    EN(0x075, "pLTP", FAMILY(LayerTabPosition)),
    I8(0x076, "pIBR"),
    I8(0x077, "pPAN"),
    PT(0x07C, "pOPP"),
    EN(0x080, "pDOF", FAMILY(DrawerOffsetType)),
    BO(0x081, "pUDP"),
    EN(0x082, "pDPM", FAMILY(DrawerPositioningMode)),
    EN(0x083, "pDRM", FAMILY(DrawerMode)),
    BO(0x084, "pMOM"),
    I8(0x086, "pDRS"),
    BO(0x089, "pUHK"),
    EN(0x08D, "pLBD", FAMILY(LayerTabPosition)),
    BI(0x08E, "pDSL"),
    I16(0x092, "pDSE"),
    F(0x098, 64, "pBHK", kHotKey),
    F(0x0A0, 64, "pHHK", kHotKey),
    F(0x0A8, 64, "pMHK", kHotKey),
    I16(0x0BC, "pDPS"),
    I16(0x0BE, "pDRF"),
};

// Offsets within one layer record of kLayerSize bytes; CopyLayer adds the position of the record.
const Field kLayerFields[] = {
    EN(0x20, "pCLR", ColourIndexToEnum),
    EN(0x21, "pSTY", SlotStyleToEnum),
    EN(0x22, "pTXT", TextureIndexToEnum),
    EN(0x23, "pTXM", TextureModeToEnum),
    BO(0x2E, "pDIL"),
    BO(0x2F, "pDTI"),
    BO(0x3A, "pARA"),
    EN(0x3B, "pARK", FAMILY(ArrangeKind)),
    PT(0x3C, "pOPP"),
    BO(0x48, "pRAR"),
    BO(0x4B, "pSOV"),
};

// Entries stored only when the flag byte before them is set.
const Field kLayerFlagged[] = {
    EN(0x41, "pNBC", ColourIndexToEnum),
    EN(0x43, "pNBS", SlotStyleToEnum),
    EN(0x45, "pNBT", TextureIndexToEnum),
    EN(0x47, "pNTM", TextureModeToEnum),
};
// A slot's own look, which lies at the very end of its record: the value at 0x87 is the last of
// the 136 bytes.
const Field kSlotFlagged[] = {
    EN(0x81, "pCLR", ColourIndexToEnum),
    EN(0x83, "pSTY", SlotStyleToEnum),
    EN(0x85, "pTXT", TextureIndexToEnum),
    EN(0x87, "pTXM", TextureModeToEnum),
};

// Offsets from the start of the slot record, not of the resource. StoreItem applies them only to
// slots that hold an item.
const Field kItemFields[] = {
    F(0x00, 32, "pTYP", kFourChar),
    F(0x04, 32, "pCRE", kFourChar),
    BO(0x18, "pSEL"),
    BO(0x1A, "pIST"),
    BO(0x78, "pITR"),
    BO(0x17, "pCSI"),
    BO(0x1B, "pCSN"),
    I32(0x38, "pUSE"),
    I8(0x15, "pLBL"),
    I32(0x40, "pITI"),
    PT(0x44, "pOPP"),
};

#undef F
#undef BO
#undef BI
#undef I8
#undef I16
#undef I32
#undef PT
#undef PE
#undef EN

// The flag for a row is the byte at f.at - 1: the slot colour at 0x81 is stored only if 0x80 is
// non-zero. With the flag clear the key stays absent, which a reader can tell apart from a stored
// value of 0.
template <size_t N>
void StoreFlagged(CFMutableDictionaryRef d, const Bytes& r, size_t base, const Field (&rows)[N]) {
    for (const Field& f : rows)
        if (LegacyU8(r, base + f.at - 1))
            Store(d, r, base + f.at, f);
}

// ---- Small readers ----

CFMutableDictionaryRef NewDictionary() {
    // The type callbacks make the dictionary retain its values, so callers can and must release
    // their own references after adding them.
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}
CFMutableArrayRef NewArray() {
    // Retains its elements in the same way.
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

// Gives null for a missing or empty resource, and also when the bytes aren't valid in the
// encoding, so CopyNameOr can move on to its next choice. The limit counts bytes, not characters.
CFStringRef CopyText(const Bytes* bytes, CFStringEncoding encoding, size_t limit = SIZE_MAX) {
    if (!bytes || bytes->empty())
        return nullptr;
    size_t length = std::min(bytes->size(), limit);
    return CFStringCreateWithBytes(nullptr, bytes->data(), CFIndex(length), encoding, false);
}

CFStringRef CopyUTF8(const LegacyResourceFile& file, const char* type, SInt16 id) {
    return CopyText(file.Find(LegacyType(type), id), kCFStringEncodingUTF8);
}

CFStringRef CopyAppText(const std::string& text) {
    // An unnamed resource gives null rather than an empty string, again so that the next choice is
    // tried.
    if (text.empty())
        return nullptr;
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   CFIndex(text.size()), GetAppTextEncoding(), false);
}

// A length-prefixed text at offset at, never past the end of the bytes.
std::string PascalAt(const Bytes& r, size_t at) {
    // The length byte is only a claim: if it says 10 and five bytes follow, the result has five
    // characters.
    size_t length = LegacyU8(r, at);
    std::string text;
    for (size_t i = 0; i < length && at + 1 + i < r.size(); ++i)
        text.push_back(char(r[at + 1 + i]));
    return text;
}

// The first name that exists: a UTF-8 resource, a fallback, a string-list
// item.
CFStringRef CopyNameOr(CFStringRef first, CFStringRef second, SInt16 item) {
    // Takes over both references. The second is held from the start, so it is released when the
    // first one wins; otherwise release hands it to the caller.
    CFRef<CFStringRef> fallback(second);
    if (first)
        return first;
    if (fallback)
        return fallback.release();
    return PXCopyIndString(kMainStrings, item);
}

// An identifier list, parsed with mutable containers; an empty array when
// missing or unreadable.
CFPropertyListRef CopyList(const LegacyResourceFile& file, const char* type, SInt16 id) {
    // The caller owns whichever object comes back. Both ways out give a mutable container at the
    // top, so the result doesn't depend on whether the resource was there.
    if (const Bytes* bytes = file.Find(LegacyType(type), id)) {
        CFRef<CFDataRef> data(CFDataCreate(nullptr, bytes->data(), CFIndex(bytes->size())));
        CFPropertyListRef list =
            data ? CFPropertyListCreateWithData(nullptr, data, kCFPropertyListMutableContainers,
                                                nullptr, nullptr)
                 : nullptr;
        if (list)
            return list;
    }
    return NewArray();
}

void SetList(CFMutableDictionaryRef d, CFStringRef key, const LegacyResourceFile& file,
             const char* type, SInt16 id) {
    // The dictionary retains the list and the local reference is dropped on return.
    CFRef<CFPropertyListRef> list(CopyList(file, type, id));
    if (list)
        CFDictionarySetValue(d, key, list.get());
}

// Consumes value, so the result of a Copy function can be passed straight in. A null value leaves
// the key out of the dictionary.
void SetString(CFMutableDictionaryRef d, CFStringRef key, CFStringRef value) {
    CFRef<CFStringRef> owned(value);
    if (owned)
        CFDictionarySetValue(d, key, owned.get());
}

// The handle only carries the bytes to the property setter and is disposed of here afterwards. If
// it can't be allocated, the property is left out.
void SetHandleData(CFMutableDictionaryRef d, OSType code, const Bytes& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!h)
        return;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    SetPropertyHandleData(d, code, h);
    DisposeHandle(h);
}

// Looks for the icon under a plain and a packed resource type with the same id. If neither yields
// one, the property is left out.
void SetIcon(CFMutableDictionaryRef d, const LegacyResourceFile& file, const char* plain,
             const char* packed, SInt16 id, OSType code = FourCC("Icon")) {
    Bytes icon;
    if (file.CopyPreferCompressed(LegacyType(plain), LegacyType(packed), id, &icon))
        SetHandleData(d, code, icon);
}

// ---- The preferences dictionary ----

RGBColor ColourAt(const Bytes& r, size_t at) {
    // Three 16-bit components in a row, six bytes in all. The casts bring a signed reading back to
    // 0 to 65535, so -1 becomes 65535.
    return RGBColor{UInt16(LegacyS16(r, at)), UInt16(LegacyS16(r, at + 2)),
                    UInt16(LegacyS16(r, at + 4))};
}

// Makes one entry for each id from 128 to 143, so that a colour's place in the array is its id
// less 128.
CFArrayRef CopyColours(const LegacyResourceFile& file) {
    static const CFStringRef kKeys[] = {CFSTR("HighlightColour"), CFSTR("MainColour"),
                                        CFSTR("ShadowColour"), CFSTR("TextColour")};
    CFMutableArrayRef colours = NewArray();
    for (SInt16 id = 128; colours && id < 144; ++id) {
        CFRef<CFMutableDictionaryRef> set(NewDictionary());
        if (!set)
            continue;
        if (const Bytes* r = file.Find(FourCC("Docc"), id)) {
            // The four colours are packed in the order of kKeys at 0, 6, 12 and 18, so reordering
            // the keys would swap the colours.
            for (size_t i = 0; i < 4; ++i) {
                CFRef<CFMutableDictionaryRef> colour(CreateColourDictionary(ColourAt(*r, 6 * i)));
                if (colour)
                    CFDictionarySetValue(set, kKeys[i], colour.get());
            }
            SetString(set, CFSTR("Name"),
                      CopyNameOr(CopyUTF8(file, "ColN", id),
                                 CopyAppText(file.NameOf(FourCC("Docc"), id)), 0));
        }
        // A missing resource still adds its empty dictionary; skipping it would move the later
        // colours to wrong indexes.
        CFArrayAppendValue(colours, set.get());
    }
    return colours;
}

// Follows the pattern of CopyColours: 16 places for ids 128 to 143, with an empty dictionary where
// the file has no picture.
CFArrayRef CopyTextures(const LegacyResourceFile& file) {
    CFMutableArrayRef textures = NewArray();
    for (SInt16 id = 128; textures && id < 144; ++id) {
        CFRef<CFMutableDictionaryRef> texture(NewDictionary());
        if (!texture)
            continue;
        Bytes picture;
        if (file.CopyPreferCompressed(FourCC("Doct"), FourCC("zDct"), id, &picture)) {
            CFRef<CFDataRef> data(CFDataCreate(nullptr, picture.data(), CFIndex(picture.size())));
            if (data)
                CFDictionarySetValue(texture, CFSTR("Texture"), data.get());
            // The old name belongs to the resource itself, so it is taken from the packed one
            // where that exists and from the plain one otherwise.
            CFStringRef own = file.Find(FourCC("zDct"), id)
                                  ? CopyAppText(file.NameOf(FourCC("zDct"), id))
                                  : CopyAppText(file.NameOf(FourCC("Doct"), id));
            SetString(texture, CFSTR("Name"), CopyNameOr(CopyUTF8(file, "TxtN", id), own, 0));
        }
        CFArrayAppendValue(textures, texture.get());
    }
    return textures;
}

// Only names are collected here, for ids 128 to 159. An empty string holds the place of a missing
// one, so index 5 is still id 133.
CFArrayRef CopySounds(const LegacyResourceFile& file) {
    CFMutableArrayRef sounds = NewArray();
    for (SInt16 id = 128; sounds && id < 160; ++id) {
        CFRef<CFStringRef> name(CopyUTF8(file, "SndN", id));
        CFArrayAppendValue(sounds, name ? name.get() : CFSTR(""));
    }
    return sounds;
}

// Consumes array as SetString does its string; null leaves the key out.
void SetArray(CFMutableDictionaryRef d, CFStringRef key, CFArrayRef array) {
    CFRef<CFArrayRef> owned(array);
    if (owned)
        CFDictionarySetValue(d, key, owned.get());
}

// Codes are listed in the order of the records, so the position in kCodes picks the bytes: "pBHK",
// at index 2, is read from offset 16.
void StoreHotKeysAndFont(CFMutableDictionaryRef d, const LegacyResourceFile& file) {
    static const char* const kCodes[kGlobalHotKeys] = {"pHHK", "pFHK", "pBHK", "pMHK", "pXHK",
                                                       "pSFK", "pSBK", "pHAK", "pHOK", "pSAK",
                                                       "pBWF", "pQAA", "pTBA", "pTGH", "pSBT"};
    const Bytes* keys = file.Find(FourCC("HotK"), 128);
    // A resource of any other size is passed over whole, and then none of these hot keys is
    // stored.
    if (keys && keys->size() == kHotKeysSize)
        for (size_t n = 0; n < kGlobalHotKeys; ++n)
            SetPropertyHotKey(d, LegacyType(kCodes[n]), HotKeyAt(*keys, 8 * n));
    // The font record holds the size at 0, the name at 2 as a length byte with room for 255
    // characters, and a further number at 258, just after that room.
    if (const Bytes* font = file.Find(FourCC("Dfnt"), 128)) {
        CFRef<CFStringRef> name(CopyAppText(PascalAt(*font, 2)));
        SetPropertyString(d, FourCC("pFNT"), name);
        SetPropertySInt32(d, FourCC("pSIZ"), LegacyS16(*font, 0));
        SetPropertySInt32(d, FourCC("pTSt"), LegacyS16(*font, 258));
    }
}

// One automatic dock: its fields (column) and its single layer.
CFMutableDictionaryRef CopyAutomaticDock(const LegacyResourceFile& file, const Bytes& prefs,
                                         size_t column, CFStringRef name) {
    CFMutableDictionaryRef dock = NewDictionary();
    // Owned locally, since the layers array retains it. If it can't be made, the dock is returned
    // without any fields.
    CFRef<CFMutableDictionaryRef> layer(NewDictionary());
    if (!dock || !layer)
        return dock;
    for (const DockField& f : kAutomaticDockFields) {
        // The offset is left at 0 because Store takes the real one, chosen by column, as an
        // argument: "pATC" is read at 0x136 for column 0 and at 0x208 for column 2.
        Field field{0, f.bits, f.code, f.encoding, f.toEnum};
        Store(f.layer ? layer.get() : dock, prefs, f.at[column], field);
    }
    // Icons use ids 128, 129 and 130 for the three columns, while the lists below start one
    // higher, at 129.
    SInt16 id = SInt16(128 + column);
    // The single layer has no name of its own in the old file, so it shares the dock's.
    if (name) {
        CFDictionarySetValue(dock, CFSTR("Name"), name);
        CFDictionarySetValue(layer, CFSTR("Name"), name);
    }
    SetIcon(dock, file, "DocI", "zDcI", id);
    SetList(dock, CFSTR("VisibilityList"), file, "Iden", SInt16(129 + column));
    SetIcon(layer, file, "LyrI", "zLrI", id);
    CFRef<CFMutableArrayRef> layers(NewArray());
    if (layers) {
        CFArrayAppendValue(layers, layer.get());
        CFDictionarySetValue(dock, CFSTR("Layers"), layers.get());
    }
    return dock;
}

void StoreAutomaticDocks(CFMutableDictionaryRef d, const LegacyResourceFile& file,
                         const Bytes& prefs) {
    // Old names are plain text in the app's encoding without a length byte, hence the cut at
    // kOldTextLimit bytes.
    auto oldName = [&](const char* type) {
        return CopyText(file.Find(LegacyType(type), 128), GetAppTextEncoding(), kOldTextLimit);
    };
    // Each name is sought as a UTF-8 resource, then in its older form, then as item 41, 42 or 43
    // of the main string list. The process dock's older name is the name of the 'Prfs' resource
    // itself.
    CFRef<CFStringRef> names[3] = {
        CFRef<CFStringRef>(CopyNameOr(CopyUTF8(file, "ProN", 128),
                                      CopyAppText(file.NameOf(FourCC("Prfs"), 128)), 41)),
        CFRef<CFStringRef>(CopyNameOr(CopyUTF8(file, "VolN", 128), oldName("Voln"), 42)),
        CFRef<CFStringRef>(CopyNameOr(CopyUTF8(file, "WinN", 128), oldName("Winn"), 43)),
    };
    // Same order as the offsets in DockField; changing one alone would file a dock's settings
    // under another's key.
    static const CFStringRef kKeys[] = {CFSTR("ProcessDock"), CFSTR("DiskDock"),
                                        CFSTR("WindowDock")};
    for (size_t column = 0; column < 3; ++column) {
        CFRef<CFMutableDictionaryRef> dock(CopyAutomaticDock(file, prefs, column, names[column]));
        if (dock)
            CFDictionarySetValue(d, kKeys[column], dock.get());
    }
}

// ---- One old dock ----

void StoreItem(CFMutableDictionaryRef slot, const LegacyResourceFile& file, const Bytes& d,
               size_t at, SInt16 item) {
    // Fixed fields come from the slot record at offset at; everything after this is looked up
    // under the item's id in separate resources.
    StoreAll(slot, d, at, kItemFields, std::size(kItemFields));
    SetString(slot, CFSTR("Name"),
              CopyNameOr(
                  CopyUTF8(file, "ItmN", item),
                  [&]() -> CFStringRef {
                      // The older name has a length byte in front, unlike the older note below,
                      // which is the whole resource.
                      const Bytes* old = file.Find(FourCC("Name"), item);
                      return old ? CopyAppText(PascalAt(*old, 0)) : nullptr;
                  }(),
                  0));
    SetString(slot, CFSTR("Note"),
              CopyNameOr(CopyUTF8(file, "NotU", item),
                         CopyText(file.Find(FourCC("Note"), item), GetAppTextEncoding()), 0));
    SetString(slot, CFSTR("Identifier"), CopyUTF8(file, "ItmB", item));
    SetString(slot, CFSTR("FileKind"), CopyUTF8(file, "ItKd", item));
    // The hot key takes the first six bytes and the flag for "pUOK" lies at byte 8. Without the
    // resource neither property is stored.
    if (const Bytes* key = file.Find(FourCC("ItmK"), item)) {
        SetPropertyHotKey(slot, FourCC("pOHK"), HotKeyAt(*key, 0));
        SetPropertyBoolean(slot, FourCC("pUOK"), LegacyU8(*key, 8) != 0);
    }
    SetString(slot, CFSTR("OpenWithString"), CopyUTF8(file, "ItmA", item));
    SetList(slot, CFSTR("RecentItems"), file, "ItmR", item);
    // Owned from here on; both branches below pass it to SetString, which releases it.
    CFStringRef url = CopyUTF8(file, "ItmU", item);
    const Bytes* alias = file.Find(FourCC("alis"), item);
    // This byte tells what the 'alis' resource contains. When it is 0 the bytes are stored
    // unchanged as alias data beside the URL. Otherwise they are a length-prefixed text, used as
    // the URL only if there is no 'ItmU' resource.
    if (LegacyU8(d, at + 0x7B) == 0) {
        SetString(slot, CFSTR("URL"), url);
        if (alias)
            SetHandleData(slot, FourCC("pALI"), *alias);
    } else {
        SetString(slot, CFSTR("URL"),
                  url ? url : (alias ? CopyAppText(PascalAt(*alias, 0)) : nullptr));
    }
    // An item has either an icon resource of its own or, when this byte is set, a number in the
    // next byte that is stored as "pWGI" instead.
    if (LegacyU8(d, at + 0x36) == 0)
        SetIcon(slot, file, "icns", "zICN", item);
    else
        SetPropertySInt32(slot, FourCC("pWGI"), LegacyU8(d, at + 0x37));
}

// Returns a dictionary for the grid position, or null only if none can be made; it stays empty or
// partly filled when there is no item.
CFMutableDictionaryRef CopySlot(const LegacyResourceFile& file, const Bytes& d, SInt16 columns,
                                SInt16 rows, SInt16 layer, SInt16 c, SInt16 r) {
    CFMutableDictionaryRef slot = NewDictionary();
    // Slots are stored layer by layer and, within a layer, row by row. layer counts from 1, c and
    // r from 0. In a grid of 4 columns and 2 rows, layer 2, row 1, column 1 gives 1 + 8 + 4 = 13,
    // so the record starts at 256 + 136 * 13 = 2024.
    size_t index = size_t(c) + size_t(layer - 1) * size_t(columns) * size_t(rows) +
                   size_t(r) * size_t(columns);
    size_t at = kSlotsStart + kSlotSize * index;
    // A position without a whole record inside the resource stays empty.
    if (!slot || index >= size_t(std::max<SInt16>(LegacyS16(d, 0x10), 0)) ||
        at + kSlotSize > d.size())
        return slot;
    // Done before the test for an item, so a position without one keeps its own colour and
    // texture.
    StoreFlagged(slot, d, at, kSlotFlagged);
    // Both the mark and an id of 0 mean that nothing is here; an id is needed because StoreItem
    // finds the item's resources by it.
    SInt16 item = LegacyS16(d, at + 0x10);
    if (LegacyU32(d, at + 0x04) != kEmptySlotMark && item != 0)
        StoreItem(slot, file, d, at, item);
    return slot;
}

// Gives an array of rows, each an array of slot dictionaries. layer picks the part of the slot
// records to read, while layers serves only the size check.
CFArrayRef CopySlotRows(const LegacyResourceFile& file, const Bytes& d, SInt16 layer,
                        SInt16 layers) {
    // A negative count becomes 0, which gives no rows or empty ones and keeps the sizes used by
    // CopySlot from wrapping round.
    SInt16 columns = std::max<SInt16>(LegacyS16(d, 0x12), 0);
    SInt16 rows = std::max<SInt16>(LegacyS16(d, 0x14), 0);
    // A damaged header can claim a grid no dock may have (up to 32767 a
    // side and as many layers): such a grid is not converted at all, rather
    // than filling memory.
    if (long(rows) * long(columns) * long(layers) > kMaxDockSlots)
        rows = columns = 0;
    CFMutableArrayRef slots = NewArray();
    for (SInt16 r = 0; slots && r < rows; ++r) {
        CFRef<CFMutableArrayRef> row(NewArray());
        for (SInt16 c = 0; row && c < columns; ++c) {
            // Called for each slot, as a large dock can take a while.
            CheckForUserCancel();
            CFRef<CFMutableDictionaryRef> slot(CopySlot(file, d, columns, rows, layer, c, r));
            // Positions without an item are added too, so a slot's index in its row remains its
            // column.
            if (slot)
                CFArrayAppendValue(row, slot.get());
        }
        if (row)
            CFArrayAppendValue(slots, row.get());
    }
    return slots;
}

// i counts from 0 and count is the number of layers being converted, already limited by the caller
// to the records present.
CFMutableDictionaryRef CopyLayer(const LegacyResourceFile& file, const Bytes& d,
                                 const Bytes& layers, SInt16 i, SInt16 count) {
    CFMutableDictionaryRef layer = NewDictionary();
    if (!layer)
        return nullptr;
    size_t at = kLayerSize * size_t(i);
    // Names the resources for the layer's name and icon; with 0 the layer gets neither, not even
    // the default name.
    SInt16 id = LegacyS16(layers, at + 0x2C);
    if (id != 0) {
        SetString(layer, CFSTR("Name"),
                  CopyNameOr(CopyUTF8(file, "LyrN", id), nullptr, kStrDefaultLayerName));
        SetIcon(layer, file, "LyrI", "zLrI", id);
    }
    StoreAll(layer, layers, at, kLayerFields, std::size(kLayerFields));
    StoreFlagged(layer, layers, at, kLayerFlagged);
    // Slot numbering counts layers from 1, hence i + 1. The slots come from the dock resource d,
    // not from the layer record.
    SetArray(layer, CFSTR("Slots"), CopySlotRows(file, d, SInt16(i + 1), count));
    return layer;
}

// Maps the old tab alignment to a position along the edge: "pEnd" gives 1.0, "pMid" 0.5, and
// anything else, including a value the converter leaves alone, 0.0.
double TabFloatAlignment(UInt8 alignment) {
    OSType e = 0;
    TabAlignmentToEnum(alignment, &e);
    return e == FourCC("pEnd") ? 1.0 : e == FourCC("pMid") ? 0.5 : 0.0;
}

} // namespace

CFMutableDictionaryRef CopyLegacyDockDictionary(const LegacyResourceFile& file, SInt16 id) {
    // Null is returned both when the file has no such dock and when the dictionary can't be made.
    const Bytes* found = file.Find(FourCC("Dock"), id);
    CFMutableDictionaryRef dock = found ? NewDictionary() : nullptr;
    if (!dock)
        return nullptr;
    const Bytes& d = *found;
    StoreAll(dock, d, 0, kDockHeaderFields, std::size(kDockHeaderFields));
    // The byte at 0x3B is used twice: the header table stores it as the enumerator "pDTF", and
    // here it also becomes a number.
    SetPropertyDouble(dock, FourCC("pTPS"), TabFloatAlignment(LegacyU8(d, 0x3B)));
    // Dock 0 ends here with its header settings alone: no name, list, icon or layers.
    if (id == 0)
        return dock;
    SetString(dock, CFSTR("Name"),
              CopyNameOr(CopyUTF8(file, "DocN", id), CopyAppText(file.NameOf(FourCC("Dock"), id)),
                         kStrDefaultDockName));
    SetList(dock, CFSTR("VisibilityList"), file, "IdSh", id);
    SetIcon(dock, file, "DocI", "zDcI", id);
    // The layer records share the dock's id. Without them the "Layers" key is absent rather than
    // an empty array.
    if (const Bytes* layers = file.Find(FourCC("Layr"), id)) {
        CFRef<CFMutableArrayRef> list(NewArray());
        // Only the layers whose records the file holds: a damaged count
        // alone would otherwise make thousands of empty ones.
        SInt16 count = SInt16(std::min<size_t>(size_t(std::max<SInt16>(LegacyS16(d, 0x0E), 0)),
                                               layers->size() / kLayerSize));
        for (SInt16 i = 0; list && i < count; ++i) {
            CFRef<CFMutableDictionaryRef> layer(CopyLayer(file, d, *layers, i, count));
            if (layer)
                CFArrayAppendValue(list, layer.get());
        }
        if (list)
            CFDictionarySetValue(dock, CFSTR("Layers"), list.get());
    }
    return dock;
}

// Docks keep the order in which IdsOf lists them. One that can't be converted is left out, so an
// index here need not match a position in the file.
CFMutableArrayRef CopyLegacyDockDictionaries(const LegacyResourceFile& file) {
    CFMutableArrayRef docks = NewArray();
    for (SInt16 id : file.IdsOf(FourCC("Dock"))) {
        CFRef<CFMutableDictionaryRef> dock(docks ? CopyLegacyDockDictionary(file, id) : nullptr);
        if (dock)
            CFArrayAppendValue(docks, dock.get());
    }
    return docks;
}

CFMutableDictionaryRef CopyLegacyPreferencesDictionary(const LegacyResourceFile& file) {
    CFMutableDictionaryRef d = NewDictionary();
    const Bytes* prefs = file.Find(FourCC("Prfs"), 128);
    // Without the main record the dictionary is returned empty; the other resources are then not
    // looked at.
    if (!d || !prefs)
        return d;
    SetArray(d, CFSTR("Colours"), CopyColours(file));
    SetArray(d, CFSTR("Textures"), CopyTextures(file));
    StoreAll(d, *prefs, 0, kGlobalFields, std::size(kGlobalFields));
    SetArray(d, CFSTR("Sounds"), CopySounds(file));
    StoreHotKeysAndFont(d, file);
    SetList(d, CFSTR("ProcessDockExclusionList"), file, "Iden", 128);
    SetList(d, CFSTR("DontHideList"), file, "Iden", 131);
    SetList(d, CFSTR("WindowExclusionList"), file, "Iden", 132);
    // Icons 128 to 130 belong to the automatic docks; these two follow them and need codes of
    // their own, since both go into the same dictionary.
    SetIcon(d, file, "DocI", "zDcI", 131, FourCC("pFTI"));
    SetIcon(d, file, "DocI", "zDcI", 132, FourCC("pETI"));
    SetString(d, CFSTR("DesktopTrashName"), CopyUTF8(file, "Trsn", 128));
    // Reads the same 'Prfs' record as kGlobalFields, but files the values under three nested dock
    // dictionaries.
    StoreAutomaticDocks(d, file, *prefs);
    return d;
}

// Either output may be null, and that half of the work is skipped. The caller owns what is
// returned and should test it for null, as the result is noErr even when a container couldn't be
// made.
OSStatus ConvertLegacyPreferences(const LegacyResourceFile& file, CFDictionaryRef* outPreferences,
                                  CFArrayRef* outDocks) {
    DelayBusyCursor();
    if (outPreferences)
        *outPreferences = CopyLegacyPreferencesDictionary(file);
    if (outDocks)
        *outDocks = CopyLegacyDockDictionaries(file);
    return noErr;
}
