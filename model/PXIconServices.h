// Icons the records hold: reference-counted icon references made from
// icon-family data or named by type and creator, acquired once per holder and
// released by each. Least form until icons are built: an icon keeps the
// family data it was made from (no drawing, no lookup of system icons beyond
// naming them by their codes).
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

constexpr OSType kSystemIconsCreator = FourCC("macs");
constexpr OSType kGenericFolderIcon = FourCC("fldr");

// Least form until icons are built.
// The icon registered for a type and creator, acquired for the caller. A
// registered icon stays registered when its last holder releases it.
OSErr GetIconRef(SInt16 volume, OSType creator, OSType iconType, IconRef* icon);
// A new icon (one acquisition) holding a copy of the family data.
OSErr GetIconRefFromIconFamilyPtr(const void* family, Size size, IconRef* icon);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);
// A new handle with the family data the icon was made from; -50 for an icon
// without data (a system icon named only by its codes).
OSErr IconRefToIconFamily(IconRef icon, UInt32 whichIcons, Handle* family);
// The number of acquisitions an icon holds.
UInt16 PXGetIconRefCount(IconRef icon);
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
