// Inside the CF layer: conversion between UTF-16 strings and the byte
// encodings CF strings support.
#pragma once

#include "platform/cf/CFInternal.h"

bool PXEncodingIsSupported(CFStringEncoding enc);
// The bytes as UTF-8 when they are UTF-8; otherwise each byte as the Latin 1
// character of its value, so that nothing is lost.
std::u16string PXDecodeLooseUTF8(std::string_view bytes);
// Decodes n bytes; false when they are not valid in enc. For UTF-16 and
// UTF-32 a leading byte-order mark is honoured and dropped; without one,
// external representations are big-endian and others host order.
bool PXDecodeBytes(const UInt8* b, CFIndex n, CFStringEncoding enc, bool external,
                   std::u16string& out);
// Encodes as many whole characters of in as fit in maxBytes (no limit when
// negative), appending to out. A character enc cannot hold becomes lossByte,
// or stops the conversion when lossByte is 0. Returns the UTF-16 units used.
CFIndex PXEncodeChars(std::u16string_view in, CFStringEncoding enc, UInt8 lossByte, bool external,
                      std::string& out, CFIndex maxBytes);
