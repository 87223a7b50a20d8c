// Brings the resources of an old preferences file of any format version
// before 5.0.1 up to the last resource format (0x05018000), step by step as
// each old release once changed them: the settings record 'Prfs' 128, the
// file-wide resources, and every dock with its layers and slots. Works on
// the resources in memory; nothing is written to any file.
#pragma once

#include "settings/PXLegacyResources.h"

constexpr UInt32 kLegacyNewestFormat = 0x05018000;
constexpr size_t kLegacyRecordSize = 640;

// The format version at offset 4 of 'Prfs' 128, as a signed number (the
// comparison the import makes); 0 without the record.
SInt32 LegacyFormatVersion(const LegacyResourceFile& file);
// 0, or -192 when the file has no 'Prfs' 128.
OSErr UpgradeLegacyPreferencesFile(LegacyResourceFile& file);

// The one-entry identifier list naming the program: ["APPL", "Dock",
// bundle identifier], as XML property-list bytes.
std::vector<UInt8> LegacySelfListBytes();
