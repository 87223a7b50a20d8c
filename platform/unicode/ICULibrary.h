// For the layer's own files: ICU, which collates, converts the older
// scripts, folds and maps case and formats numbers and dates. Its libraries
// and their tables cost megabytes the moment they are mapped, while a start
// needs none of it (plain names are folded and compared without it), so they
// are loaded with the first text that needs them.
#pragma once

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

// The entry points used, by the names ICU's headers give them (with the
// version suffix that its headers add to every name).
#define PX_ICU_ENTRY_POINTS(X)                                                                     \
    X(u_charType)                                                                                  \
    X(u_getIntPropertyValue)                                                                       \
    X(u_strFoldCase)                                                                               \
    X(u_strToLower)                                                                                \
    X(u_strToTitle)                                                                                \
    X(u_strToUpper)                                                                                \
    X(ucnv_close)                                                                                  \
    X(ucnv_fromUChars)                                                                             \
    X(ucnv_open)                                                                                   \
    X(ucnv_reset)                                                                                  \
    X(ucnv_resetFromUnicode)                                                                       \
    X(ucnv_setFromUCallBack)                                                                       \
    X(ucnv_setToUCallBack)                                                                         \
    X(ucnv_toUChars)                                                                               \
    X(UCNV_FROM_U_CALLBACK_STOP)                                                                   \
    X(UCNV_TO_U_CALLBACK_STOP)                                                                     \
    X(ucol_close)                                                                                  \
    X(ucol_open)                                                                                   \
    X(ucol_setAttribute)                                                                           \
    X(ucol_setStrength)                                                                            \
    X(ucol_strcoll)                                                                                \
    X(udat_close)                                                                                  \
    X(udat_format)                                                                                 \
    X(udat_open)                                                                                   \
    X(udat_parse)                                                                                  \
    X(udat_setLenient)                                                                             \
    X(uloc_getDefault)                                                                             \
    X(unorm2_getNFDInstance)                                                                       \
    X(unorm2_getNFKCInstance)                                                                      \
    X(unorm2_normalize)                                                                            \
    X(unum_close)                                                                                  \
    X(unum_formatDouble)                                                                           \
    X(unum_open)                                                                                   \
    X(unum_setAttribute)

struct PXICUFunctions {
#define PX_ICU_MEMBER(name) decltype(&::name) name = nullptr;
    PX_ICU_ENTRY_POINTS(PX_ICU_MEMBER)
#undef PX_ICU_MEMBER
};

// ICU loaded (once, on the first call); null, after a warning, when it
// cannot be: the text services then fall back to comparing and converting
// without it, or fail as having no converter.
const PXICUFunctions* PXICU();
