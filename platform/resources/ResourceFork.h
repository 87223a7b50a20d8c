// The byte format of a classic resource fork, and of the AppleDouble file
// ("._name") that holds a file's resource fork and Finder information on file
// systems without forks. Reading checks every offset, length and count
// against the bytes it was given and refuses a damaged fork with an error.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

struct PXResourceEntry {
    ResType type = 0;
    SInt16 id = 0;
    UInt8 attributes = 0;
    bool hasName = false;
    std::string name; // Mac Roman bytes, at most 255
    std::vector<UInt8> data;
};

// Largest fork we read or write: the format addresses resource data with
// 24-bit offsets, so anything larger cannot be a valid fork.
constexpr size_t kPXMaxResourceForkSize = size_t(32) << 20;

// Parses a whole resource fork. An empty fork (0 bytes) is an empty map.
// Returns noErr, or mapReadErr for a damaged fork (out holds nothing then).
OSErr PXParseResourceFork(const UInt8* bytes, size_t length, std::vector<PXResourceEntry>& out,
                          UInt16* mapAttributes = nullptr);
// The bytes a fork's header takes, and whether a header (its first
// kPXResourceForkHeaderSize bytes) fits a fork of length bytes at all: a
// file whose first bytes fail this is no fork, and need not be read whole.
constexpr size_t kPXResourceForkHeaderSize = 16;
bool PXResourceForkHeaderFits(const UInt8* header, size_t length);
// Builds the bytes of a fork holding the entries in the given order.
// addResFailed when the entries cannot be represented (too many, too large).
OSErr PXBuildResourceFork(const std::vector<PXResourceEntry>& entries, UInt16 mapAttributes,
                          std::vector<UInt8>& out);

// AppleDouble: the entries of the file by id (2 is the resource fork, 9 the
// Finder information). noErr, or mapReadErr when the bytes are no AppleDouble
// file or an entry lies outside them.
struct PXAppleDoubleEntry {
    UInt32 id = 0;
    std::vector<UInt8> data;
};
constexpr UInt32 kPXAppleDoubleResourceFork = 2;
constexpr UInt32 kPXAppleDoubleFinderInfo = 9;
OSErr PXParseAppleDouble(const UInt8* bytes, size_t length, std::vector<PXAppleDoubleEntry>& out);
void PXBuildAppleDouble(const std::vector<PXAppleDoubleEntry>& entries, std::vector<UInt8>& out);
