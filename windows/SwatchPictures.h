// The pictures of the swatch buttons (TSwatchBevelButton) of the paint
// palette and the colour-set and texture panels, each framed in black:
//   a colour set: filled with the set's main colour;
//   a slot style: drawn in fixed light bluish greys;
//   a texture: mid grey with the texture blended over it (mode 0);
//   a preview: a slot drawn the way the palette's settings would draw it.
// Each is a new image of width x height (the caller releases it), or null
// for a number outside its range or a size the drawing cannot have.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/ImageWells.h"

CGImageRef CreateColourSetSwatchImage(SInt16 colourSet, int width, int height);
CGImageRef CreateStyleSwatchImage(UInt8 style, int width, int height);
CGImageRef CreateTextureSwatchImage(SInt16 texture, int width, int height);
// colourSet is 0-based here (0 shows set 1), as the palette counts them.
CGImageRef CreatePreviewSwatchImage(SInt16 colourSet, UInt8 style, UInt8 texture, UInt8 textureMode,
                                    int width, int height);

// The same pictures shown on a swatch at its own size.
void ShowColourSet(TSwatchBevelButton& swatch, SInt16 colourSet);
void ShowStyle(TSwatchBevelButton& swatch, UInt8 style);
void ShowTexture(TSwatchBevelButton& swatch, SInt16 texture);
void ShowPreview(TSwatchBevelButton& swatch, SInt16 colourSet, UInt8 style, UInt8 texture,
                 UInt8 textureMode);

// Makes the well the texture well of the texture and shows its picture (a
// texture swatch); 0 makes it an icon well again and keeps what it shows.
void ShowTextureInWell(TFocusImageWell& well, SInt16 texture);
