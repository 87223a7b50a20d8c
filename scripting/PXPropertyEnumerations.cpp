/*
 * Converts one-byte stored settings to four-character codes and back by searching small constant
 * tables. Each table carries its own fall-backs, which CodeOf and ValueOf apply when a search
 * finds nothing, so an unknown input still gets an answer. A macro run over the header's family
 * list turns the tables into pairs of functions that write through a pointer, while three further
 * tables serve functions that return the result directly. Colour and texture codes have no table:
 * NumberedCode composes them, and the reverse maps compose each candidate until one matches. The
 * tables hold vectors filled during static initialisation, so these maps are not for use from
 * another file's static initialisers.
 */
#include "scripting/PXPropertyEnumerations.h"

#include <vector>

namespace {

// A value and a code should each appear once in a family, since both searches stop at the first
// match.
struct EnumRow {
    UInt8 value;
    OSType code;
};

// One family: its rows, the value an unlisted stored value reads as, and the
// value an unlisted enumerator stores.
struct EnumFamily {
    // The position of a row carries no meaning; only its value and code are compared.
    std::vector<EnumRow> rows;
    // This is a stored value, not a row index, and it needs a row of its own for CodeOf to find.
    // In kItemNamePosition a 1 therefore means 'Botm', the first row.
    UInt8 readFallback;
    // ValueOf returns this as it stands, without looking it up in the rows.
    UInt8 storeFallback;
};

// Searches for the value itself, then for the fall-back value. With kDockFloatingMode a stored 7
// has no row, so the second loop looks for 1 and answers 'pFAL'.
OSType CodeOf(const EnumFamily& family, UInt8 value) {
    for (const EnumRow& row : family.rows)
        if (row.value == value)
            return row.code;
    for (const EnumRow& row : family.rows)
        if (row.value == family.readFallback)
            return row.code;
    // Reached only when the fall-back value has no row either; each table below lists its own
    // fall-back.
    return 0;
}

// Not a strict inverse of CodeOf, because an unlisted value comes back normalised. With kCorner a
// stored 0 reads as 'BotR', and storing 'BotR' gives 4.
UInt8 ValueOf(const EnumFamily& family, OSType code) {
    for (const EnumRow& row : family.rows)
        if (row.code == code)
            return row.value;
    return family.storeFallback;
}

// The array reference accepts only literals of four characters plus the terminator, so a code of
// three letters fails to compile until it is padded, as in "Top ".
constexpr OSType C(const char (&s)[5]) {
    return FourCC(s);
}

// In this and the other tables based on 0, whose fall-backs are both 0, an unlisted value and an
// unlisted code both end at the first row.
const EnumFamily kTabAlignment{{{0, C("pBeg")}, {1, C("pEnd")}, {2, C("pMid")}}, 0, 0};
// The codes for the sides recur in several families under different numbers: 'Left' is 1 here, 3
// in kItemNamePosition and 4 in kDrawerMode. A value must go through the table of its own family.
const EnumFamily kShowNameMode{
    {{0, C("Top ")}, {1, C("Left")}, {2, C("Botm")}, {3, C("Rigt")}}, 0, 0};
// Any non-zero value floats always; only 'pFAL' stores 1.
const EnumFamily kDockFloatingMode{{{0, C("pFDI")}, {1, C("pFAL")}}, 1, 0};
const EnumFamily kShowForApplication{
    {{0, C("pShA")}, {1, C("pShO")}, {2, C("pShN")}, {3, C("pShM")}, {4, C("pShX")}}, 0, 0};
// Values start at 1, so a stored 0 has no row and reads as 'Botm', and an unknown code stores 1
// rather than 0.
const EnumFamily kItemNamePosition{
    {{1, C("Botm")}, {2, C("Top ")}, {3, C("Left")}, {4, C("Rigt")}}, 1, 1};
// Top and bottom have the opposite numbers to kItemNamePosition: 'Top ' is 1 here and 2 there.
const EnumFamily kLayerTabPosition{
    {{1, C("Top ")}, {2, C("Botm")}, {3, C("Left")}, {4, C("Rigt")}}, 1, 1};
// Here right comes before left, unlike in the two tables above.
const EnumFamily kDrawerMode{
    {{1, C("Botm")}, {2, C("Top ")}, {3, C("Rigt")}, {4, C("Left")}}, 1, 1};
const EnumFamily kDesktopExposeBehaviour{{{0, C("NNor")}, {1, C("NDoM")}}, 0, 0};
const EnumFamily kWindowExposeBehaviour{
    {{0, C("ENor")}, {1, C("EHid")}, {2, C("EAwM")}, {3, C("EDoM")}}, 0, 0};
// The values run from 0 to 23 without a gap; 24 and above read as 'TNon'.
const EnumFamily kLayerTransition{
    {{0, C("TNon")},  {1, C("TCFd")},  {2, C("TZoo")},  {3, C("TSpn")},  {4, C("TNew")},
     {5, C("TSal")},  {6, C("TCir")},  {7, C("THPs")},  {8, C("TVPs")},  {9, C("THWp")},
     {10, C("TVWp")}, {11, C("TRdW")}, {12, C("THRt")}, {13, C("TVRt")}, {14, C("THSp")},
     {15, C("TVSp")}, {16, C("TTSl")}, {17, C("TLSl")}, {18, C("TBSl")}, {19, C("TRSl")},
     {20, C("TRan")}, {21, C("TUn4")}, {22, C("TUn5")}, {23, C("TUn6")}},
    0,
    0};
const EnumFamily kTransitionDirection{{{0, C("AutD")}, {1, C("ForD")}, {2, C("BakD")}}, 0, 0};
const EnumFamily kTransitionQuality{{{0, C("GooQ")}, {1, C("BetQ")}, {2, C("BesQ")}}, 0, 0};
const EnumFamily kItemOpenAction{{{0, C("OADN")}, {1, C("OAMn")}, {2, C("OAHd")}}, 0, 0};
// Shares its codes with kDrawerOffsetType but counts from 0, so 'pEnd' is 1 here and 2 there.
const EnumFamily kDrawerPositioningMode{{{0, C("pBeg")}, {1, C("pEnd")}, {2, C("pMid")}}, 0, 0};
// 0 reads as the beginning too; the beginning and unknown codes store 1.
const EnumFamily kDrawerOffsetType{{{1, C("pBeg")}, {2, C("pEnd")}, {3, C("pMid")}}, 1, 1};
// Positioning modes start at 0 and put bottom right before bottom left.
const EnumFamily kWindowPositioningMode{{{0, C("TopL")},
                                         {1, C("TopR")},
                                         {2, C("BotR")},
                                         {3, C("BotL")},
                                         {4, C("TopM")},
                                         {5, C("BotM")},
                                         {6, C("LefM")},
                                         {7, C("RigM")},
                                         {8, C("pMid")}},
                                        0,
                                        0};
// Offset types start at 1 and put bottom left before bottom right.
const EnumFamily kOffsetType{{{1, C("TopL")},
                              {2, C("TopR")},
                              {3, C("BotL")},
                              {4, C("BotR")},
                              {5, C("TopM")},
                              {6, C("BotM")},
                              {7, C("LefM")},
                              {8, C("RigM")},
                              {9, C("pMid")}},
                             1,
                             1};
const EnumFamily kAppearanceFont{{{0, C("SysF")},
                                  {1, C("SmSF")},
                                  {2, C("SESF")},
                                  {3, C("VieF")},
                                  {4, C("ESyF")},
                                  {5, C("AppF")},
                                  {6, C("LabF")},
                                  {7, C("FinF")},
                                  {8, C("DocF")}},
                                 0,
                                 0};
// Not in PX_ENUMERATION_FAMILIES, so its pair of maps is expanded separately below and declared by
// hand in the header.
const EnumFamily kArrangeKind{{{0, C("ArrN")},
                               {1, C("ArrT")},
                               {2, C("ArrC")},
                               {3, C("ArrL")},
                               {4, C("ArrF")},
                               {5, C("ArrK")}},
                              0,
                              0};
// The two fall-backs differ. A stored 3 reads as 'SApp', the row for 2, while an unknown code
// stores 0, which is 'SNon'.
const EnumFamily kUseSounds{{{0, C("SNon")}, {1, C("SCus")}, {2, C("SApp")}}, 2, 0};
// The sides have yet another order here, starting with the bottom at 0.
const EnumFamily kTrashNamePosition{
    {{0, C("Botm")}, {1, C("Rigt")}, {2, C("Top ")}, {3, C("Left")}}, 0, 0};
const EnumFamily kDockSortOrder{{{0, C("STim")},
                                 {1, C("SNam")},
                                 {2, C("SKin")},
                                 {3, C("SRec")},
                                 {4, C("SRTi")},
                                 {5, C("SRNa")},
                                 {6, C("SRKi")},
                                 {7, C("SRRe")},
                                 {8, C("SApl")},
                                 {9, C("SRAp")}},
                                0,
                                0};
const EnumFamily kHotspotAction{{{0, C("HSDN")},
                                 {1, C("HSBF")},
                                 {2, C("HSHD")},
                                 {3, C("HSSD")},
                                 {4, C("HSMN")},
                                 {5, C("HSMX")},
                                 {6, C("HSFD")},
                                 {7, C("HSUF")},
                                 {8, C("HSTH")},
                                 {9, C("HSTM")},
                                 {10, C("HSTF")},
                                 {11, C("HSFT")}},
                                0,
                                0};
const EnumFamily kTabStyle{
    {{0, C("TAqu")}, {1, C("TCol")}, {2, C("TRnd")}, {3, C("TBut")}, {4, C("TMod")}}, 0, 0};
// The space that ends '1Hr ' is part of the code and takes part in the comparison.
const EnumFamily kSaveAutomatically{
    {{0, C("Neve")}, {1, C("15Mn")}, {2, C("1Hr ")}, {3, C("1Day")}}, 0, 0};
const EnumFamily kIconUpdateInterval{{{0, C("CNev")},
                                      {1, C("C1sc")},
                                      {2, C("C5sc")},
                                      {3, C("C15s")},
                                      {4, C("C30s")},
                                      {5, C("C1mn")},
                                      {6, C("C5mn")},
                                      {7, C("C15m")},
                                      {8, C("C30m")},
                                      {9, C("C1hr")},
                                      {10, C("C1dy")}},
                                     0,
                                     0};
const EnumFamily kTabBackgroundStyle{{{0, C("TStr")},
                                      {1, C("TMet")},
                                      {2, C("TDMt")},
                                      {3, C("TGra")},
                                      {4, C("TFla")},
                                      {5, C("TLyr")},
                                      {6, C("TDLy")},
                                      {7, C("TBlk")},
                                      {8, C("TWht")},
                                      {9, C("TTig")}},
                                     0,
                                     0};
const EnumFamily kVerticalTextDirection{{{0, C("Auto")}, {1, C("TToB")}, {2, C("BToT")}}, 0, 0};
const EnumFamily kWindowStyle{
    {{0, C("pWAq")}, {1, C("pWMt")}, {2, C("pWBl")}, {3, C("pWWh")}, {4, C("pWTg")}}, 0, 0};
// The trash corner: an unlisted value reads, and an unlisted code stores,
// the bottom right corner.
const EnumFamily kCorner{{{1, C("TopL")}, {2, C("TopR")}, {3, C("BotL")}, {4, C("BotR")}}, 4, 4};
const EnumFamily kLocateItemsUsing{
    {{0, C("lATP")}, {1, C("lPTA")}, {2, C("lAlO")}, {3, C("lFPO")}}, 0, 0};
// This table and the next two are read by the functions at the end that return their result, not
// by the macro's pairs.
const EnumFamily kEndianness{{{0, C("UEnd")}, {1, C("BEnd")}, {2, C("LEnd")}}, 0, 0};
const EnumFamily kArchitecture{{{0, C("UArc")}, {1, C("NArc")}, {2, C("IArc")}}, 0, 0};
const EnumFamily kNative64Bit{{{0, C("U64B")}, {1, C("N64B")}, {2, C("I64B")}}, 0, 0};

// 'Col1'..'Col9', 'Co10'..'Co16' (and 'Txt1'.., 'Tx10'..): four characters,
// the number taking the last one or two.
OSType NumberedCode(const char* one, const char* two, unsigned number) {
    // Three letters and one digit, or two letters and two digits, fill four places; the fifth
    // stays zero and ends the string.
    char s[5] = {0};
    // The shorter prefix makes room for the second digit: 7 gives 'Col7' and 12 gives 'Co12'.
    const char* prefix = number < 10 ? one : two;
    unsigned n = 0;
    // Leaves n at the first free place, where the digits go.
    for (; prefix[n]; n++)
        s[n] = prefix[n];
    // Only one tens digit is written, so the number must stay below 100; the callers go no higher
    // than 16.
    if (number >= 10)
        s[n++] = char('0' + number / 10);
    s[n] = char('0' + number % 10);
    return FourCC(s);
}

} // namespace

// A null result pointer is accepted and nothing is written. Both functions answer noErr even when
// a fall-back was used, so a caller cannot tell an unknown input from a listed one. Each family
// name needs a table called k plus that name, or the expansion does not compile.
#define PX_DEFINE_ENUMERATION_PAIR(Family)                                                         \
    OSStatus Family##ToEnum(UInt8 value, OSType* enumerator) {                                     \
        if (enumerator)                                                                            \
            *enumerator = CodeOf(k##Family, value);                                                \
        return noErr;                                                                              \
    }                                                                                              \
    OSStatus EnumTo##Family(OSType enumerator, UInt8* value) {                                     \
        if (value)                                                                                 \
            *value = ValueOf(k##Family, enumerator);                                               \
        return noErr;                                                                              \
    }

PX_ENUMERATION_FAMILIES(PX_DEFINE_ENUMERATION_PAIR)
PX_DEFINE_ENUMERATION_PAIR(ArrangeKind)

#undef PX_DEFINE_ENUMERATION_PAIR

OSType ColourIndexToEnum(UInt8 index) {
    // Indexes count from 0 and codes from 1, so index 9 becomes number 10 and gives 'Co10'. An
    // index above 15 is replaced by number 1.
    return NumberedCode("Col", "Co", index <= 15 ? index + 1u : 1u);
}

UInt8 EnumToColourIndex(OSType enumerator) {
    // Composes the code of each index in turn and compares, so the reverse map follows
    // NumberedCode without a table of its own.
    for (unsigned i = 0; i <= 15; i++)
        if (NumberedCode("Col", "Co", i + 1) == enumerator)
            return UInt8(i);
    // The same answer as for 'Col1', so an unknown code is indistinguishable from the first
    // colour.
    return 0;
}

OSType TextureIndexToEnum(UInt8 index) {
    // Textures are numbered from 1 already, so nothing is added to the index; 0 is left to mean
    // none of the sixteen.
    if (index >= 1 && index <= 16)
        return NumberedCode("Txt", "Tx", index);
    // Ends in a letter, so NumberedCode never produces it and EnumToTextureIndex maps it back to 0
    // by finding no match.
    return FourCC("TxtN");
}

UInt8 EnumToTextureIndex(OSType enumerator) {
    for (unsigned i = 1; i <= 16; i++)
        if (NumberedCode("Txt", "Tx", i) == enumerator)
            return UInt8(i);
    return 0;
}

OSType EndiannessToEnum(UInt8 value) {
    // Any value without a row, such as 7, reads as 'UEnd', the row for 0.
    return CodeOf(kEndianness, value);
}
UInt8 EnumToEndianness(OSType enumerator) {
    return ValueOf(kEndianness, enumerator);
}
OSType ArchitectureToEnum(UInt8 value) {
    return CodeOf(kArchitecture, value);
}
UInt8 EnumToArchitecture(OSType enumerator) {
    return ValueOf(kArchitecture, enumerator);
}
OSType Native64BitToEnum(UInt8 value) {
    return CodeOf(kNative64Bit, value);
}
UInt8 EnumToNative64Bit(OSType enumerator) {
    return ValueOf(kNative64Bit, enumerator);
}
