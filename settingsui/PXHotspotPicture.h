// The miniature of the main screen in the switching and hot-corner panel:
// the desktop's picture placed as the desktop places it (cropped to fill,
// stretched, centred on its colour, or tiled), or the program's default
// picture when the desktop names none or it cannot be read, with white
// markers at the eight hot spots. It follows the desktop's picture while it
// exists and takes no clicks.
#pragma once

#include "platform/desktop/DesktopPicture.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"

class THotspotPicture : public LPictureControl {
public:
    static constexpr ClassIDT class_ID = FourCC("HotP");
    explicit THotspotPicture(const PXLayoutObject& object);
    ~THotspotPicture() override;
    THotspotPicture(const THotspotPicture&) = delete;
    THotspotPicture& operator=(const THotspotPicture&) = delete;

    // Reads the desktop's picture again and shows the new miniature.
    void LoadDesktopPicture();
    // Whether the miniature shows the desktop's picture (else the default).
    Boolean ShowsDesktopPicture() const { return mShowsDesktop; }

private:
    static void DesktopPictureChanged(void* self);
    void* mWatch = nullptr;
    int mWidth, mHeight;
    Boolean mShowsDesktop = false;
};

// The miniature, width x height pixels, of a screen of that size showing the
// desktop's picture as placed there, with the hot-spot markers; null when the
// picture cannot be read.
CGImageRef CreateHotspotMiniature(const PXDesktopPicture& desktop, CGSize screen, int width,
                                  int height);
// The default picture with the markers, the same size.
CGImageRef CreateDefaultHotspotMiniature(int width, int height);
// How many tiles of a tiled picture run along a side of the miniature: enough
// to cover it, an odd number so that one tile sits in the middle.
int HotspotTileCount(int side, int tile);
