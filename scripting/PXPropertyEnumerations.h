// The enumeration maps: stored values of dock, layer, item and program
// settings to their four-character enumerators and back. Every pair answers
// 0; the enumerator-to-value direction stores the family's fall-back value
// for an enumerator it does not list, and the value-to-enumerator direction
// reads an unlisted value as its fall-back row.
#pragma once

#include "platform/core/Core.h"

// The families with a pair of maps, Family##ToEnum and EnumTo##Family.
#define PX_ENUMERATION_FAMILIES(X)                                                                 \
    X(TabAlignment)                                                                                \
    X(ShowNameMode)                                                                                \
    X(DockFloatingMode)                                                                            \
    X(ShowForApplication)                                                                          \
    X(ItemNamePosition)                                                                            \
    X(LayerTabPosition)                                                                            \
    X(DrawerMode)                                                                                  \
    X(DesktopExposeBehaviour)                                                                      \
    X(WindowExposeBehaviour)                                                                       \
    X(LayerTransition)                                                                             \
    X(TransitionDirection)                                                                         \
    X(TransitionQuality)                                                                           \
    X(ItemOpenAction)                                                                              \
    X(DrawerPositioningMode)                                                                       \
    X(DrawerOffsetType)                                                                            \
    X(WindowPositioningMode)                                                                       \
    X(OffsetType)                                                                                  \
    X(AppearanceFont)                                                                              \
    X(UseSounds)                                                                                   \
    X(TrashNamePosition)                                                                           \
    X(DockSortOrder)                                                                               \
    X(HotspotAction)                                                                               \
    X(TabStyle)                                                                                    \
    X(SaveAutomatically)                                                                           \
    X(IconUpdateInterval)                                                                          \
    X(TabBackgroundStyle)                                                                          \
    X(VerticalTextDirection)                                                                       \
    X(WindowStyle)                                                                                 \
    X(Corner)                                                                                      \
    X(LocateItemsUsing)

#define PX_DECLARE_ENUMERATION_PAIR(Family)                                                        \
    OSStatus Family##ToEnum(UInt8 value, OSType* enumerator);                                      \
    OSStatus EnumTo##Family(OSType enumerator, UInt8* value);

PX_ENUMERATION_FAMILIES(PX_DECLARE_ENUMERATION_PAIR)

#undef PX_DECLARE_ENUMERATION_PAIR

// Arrange kinds: 1 'ArrT', 2 'ArrC', 3 'ArrL', 4 'ArrF', 5 'ArrK', else 'ArrN'
// (0); both answer 0.
OSStatus ArrangeKindToEnum(UInt8 kind, OSType* enumerator);
OSStatus EnumToArrangeKind(OSType enumerator, UInt8* kind);

// 'Col1' .. 'Co16' for indexes 0 .. 15 ('Col1' for any other index); the
// index back, 0 for an unknown enumerator.
OSType ColourIndexToEnum(UInt8 index);
UInt8 EnumToColourIndex(OSType enumerator);
// 'Txt1' .. 'Tx16' for 1 .. 16, 'TxtN' otherwise; back 1 .. 16, else 0.
OSType TextureIndexToEnum(UInt8 index);
UInt8 EnumToTextureIndex(OSType enumerator);
// 1 'BEnd', 2 'LEnd', else 'UEnd' (0).
OSType EndiannessToEnum(UInt8 value);
UInt8 EnumToEndianness(OSType enumerator);
// 1 'NArc', 2 'IArc', else 'UArc' (0).
OSType ArchitectureToEnum(UInt8 value);
UInt8 EnumToArchitecture(OSType enumerator);
// 1 'N64B', 2 'I64B', else 'U64B' (0).
OSType Native64BitToEnum(UInt8 value);
UInt8 EnumToNative64Bit(OSType enumerator);
