// The icons of docks, layers and slots: the default folder icon, and
// icon-family data into and out of the records' icons (icon references,
// acquired once per holder and released by each).
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"

constexpr OSType kSystemIconsCreator = FourCC("macs");
constexpr OSType kGenericFolderIcon = FourCC("fldr");

// The default icon of docks and layers (the generic folder icon), looked up
// once and acquired again for the caller.
OSErr AcquireDefaultFolderIcon(IconRef* icon);

// Icon-family data in and out of the icons of docks, layers and slots.
// A new icon made from the family; for no or empty data the default folder
// icon (acquired); null when the data makes no icon.
IconRef NewIconFromFamilyOrDefault(Handle family);
// A new handle with the icon's family data; when the icon has none, that of
// the broken-item icon (an error there is reported); -50 when neither gives
// data.
OSErr CopyIconFamilyOrBrokenItem(IconRef icon, Handle* family);
