// The 16 global colour sets and the 16 global textures that docks, layers,
// name bars and items refer to by number (1-16; 0 means none): their colours,
// pictures and names, the built-in defaults, the dictionary forms that the
// preferences and the settings files store, the operations that change them
// and make the open windows follow, and the cache of texture images.
//
// A texture's picture is PNG data; its image is an offscreen world made from
// the picture on first use (8-bit grey when the picture has no colour).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Offscreen.h"

// Four colours, in this order.
struct ColourSet {
    RGBColor highlight;
    RGBColor main;
    RGBColor shadow;
    RGBColor text;
};

constexpr SInt16 kColourSetCount = 16;
constexpr SInt16 kTextureCount = 16;

// The whole colour state, for undo: the 16 sets and their 16 names.
struct ColourSetBlock {
    ColourSet sets[kColourSetCount];
    CFStringRef names[kColourSetCount];
};

// String-list items of the default names.
enum : SInt16 {
    kStrDefaultColourSetName = 268, // STR# 128: an empty colour-set name
    kStrNoTextureName = 303,        // STR# 128: texture 0
    kStrDefaultTextureName = 304,   // STR# 128: an empty texture name
    kColourSetNamesList = 134,      // built-in colour-set names, items 1-16
    kTextureNamesList = 135,        // built-in texture names, items 1-16
};

// The code the windows know a set's or texture's control by: two letters
// and the number in two digits ('CN07'); and the number of such a code (0
// when its last two characters are no digits).
OSType NumberedCode(const char* prefix, SInt16 n);
SInt16 CodeNumber(OSType code);

SInt16 CountColourSets();
SInt16 CountTextures();

// ---- Colour sets ----
// 0; the four colours of set n; -50 outside 1-16.
OSStatus GetColourSet(SInt16 n, RGBColor* highlight, RGBColor* main, RGBColor* shadow,
                      RGBColor* text);
// Stores set n, then the open windows follow and the docks are redrawn (the
// redraw's status is returned); -50 outside 1-16. No undo.
OSStatus SetColourSet(SInt16 n, ColourSet set);
// The name, not retained; -50 outside 1-16 or when unset.
OSStatus GetColourSetName(SInt16 n, CFStringRef* name);
// A new name (an empty one gives the default name); nothing happens when the
// set has no name yet or the name is equivalent to the present one. -50
// outside 1-16.
OSStatus SetColourSetName(SInt16 n, CFStringRef name);
// Built-in values (names and colours); -192 at the first missing one.
OSStatus LoadDefaultColourSets();
// Built-in values put back, windows refreshed, docks redrawn.
OSStatus ResetColourSets();

OSStatus CopyColourSetsToBlock(ColourSetBlock* block); // -50 when a set has no name
void DuplicateColourSetBlock(const ColourSetBlock* source, ColourSetBlock* destination);
void ReleaseColourSetNames(ColourSetBlock* block);
OSStatus RestoreColourSetBlock(const ColourSetBlock* block);

// {"Name", "HighlightColour", "MainColour", "ShadowColour", "TextColour"};
// the caller releases it.
CFDictionaryRef CopyColourSetDictionary(SInt16 n);
CFArrayRef CopyColourSetsArray();
// Exactly 16 entries, or the array is ignored (0). Entry i, when a
// dictionary, is applied to set i + 1: "Name" and each complete colour
// replace what is there. No window is refreshed.
OSStatus ApplyColourSetsArray(CFArrayRef array);

// ---- Textures ----
// The name of texture n (0-16), not retained; -50 outside or when unset.
OSStatus GetTextureName(SInt16 n, CFStringRef* name);
OSStatus SetTextureName(SInt16 n, CFStringRef name);
// The picture is copied from the handle (the caller keeps it); the cached
// image is dropped and the windows follow. -50 outside 1-16 or without data.
OSStatus SetTextureData(SInt16 n, Handle picture);
// The picture of texture n, not retained; null when none.
CFDataRef PXGetTextureData(SInt16 n);
// The cached image, made on demand unless cachedOnly; null outside 1-16,
// without a picture, or when no image can be made. The cache owns it.
GWorldPtr GetTextureGWorld(SInt16 n, Boolean cachedOnly);
void DisposeTextureGWorld(SInt16 n);
// Drops the cached images of textures that no dock uses.
void PXPurgeUnusedTextureImages();
// The same, as the dock model asks it when a texture stops being used; 0.
OSStatus PurgeUnusedTextureGWorlds();
// Drops every image and releases every picture (quit).
void DisposeTextures();
OSStatus LoadDefaultTextures(); // -192 at the first missing picture
OSStatus ResetTextures();
// True when texture n has a picture that differs from its built-in one.
Boolean TextureDiffersFromDefault(SInt16 n);
// {"Name", "Texture" (the picture, when withData or it differs from the
// built-in one)}; the caller releases it.
CFDictionaryRef CopyTextureDictionary(SInt16 n, Boolean withData);
CFArrayRef CopyTexturesArray(Boolean withData);
// Exactly 16 entries, or ignored; entry i applies "Name" and "Texture" data
// to texture i + 1. No window is refreshed.
OSStatus ApplyTexturesArray(CFArrayRef array);

// Releases the names of the colour sets (quit, tests); textures see
// DisposeTextures.
void PXReleaseColourSetNames();
