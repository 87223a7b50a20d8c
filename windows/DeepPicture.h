// A picture of the bundle shown through a mask, greyed at half strength
// while it is not active (its window inactive or the pane disabled). A
// picture drawn without a mask shows whole while active; without a picture
// the mask's shape shows in the desktop's dialog text colour. Layout
// properties: "picture" and "mask" (PNG images among the bundle's
// resources, without their extension), "width" and "height" (the picture's
// own size, else the mask's, by default).
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"
#include "windows/PaneWindowStates.h"

class TDeepPicture : public LPictureControl, public TPaneWindowStates {
public:
    static constexpr ClassIDT class_ID = FourCC("DPic");
    explicit TDeepPicture(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    // Active: the pane enabled and its window the active one.
    Boolean IsDrawnActive() const;
    // Draws the picture again for the present state.
    void Redraw();

protected:
    void EnabledChanged() override;
    void WindowActiveChanged(Boolean) override { Redraw(); }

private:
    CGRef<CGImageRef> mPicture, mMask;
    size_t mWidth = 0, mHeight = 0;
};

// The pixels (0xAARRGGBB, premultiplied) of the picture through the mask:
// greyed and halved when not active; without a picture the colour
// (0xAARRGGBB; alpha 0: none) fills the mask's shape. Either image may be
// null; null when the size is empty.
CGImageRef CreateDeepPictureImage(CGImageRef picture, CGImageRef mask, UInt32 colour,
                                  Boolean active, size_t width, size_t height);
