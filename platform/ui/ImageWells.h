// TFocusImageWell ('FWel'): the square well of the settings windows that
// shows an icon and takes a new one dropped on it (an image file, an .icns
// file, or image data) or pasted from the desktop's clipboard. Each image
// taken is told with the well's value message and a pointer to an
// SImageWellDrop whose data is the image as an icon family; the listener
// owns the data (and disposes of it) from then on. The well can hold the
// keyboard focus; Ctrl+V pastes into it while it has it. Its accessible
// description is the name of the image it took ("image" for one without a
// name).
#pragma once

#include "platform/icons/Icons.h"
#include "platform/ui/ControlWidgets.h"

// A texture well (texture number 1 to 16) takes pictures for a texture
// instead: its data is the picture as PNG bytes, named by the file it came
// from, and a dropped file that holds no picture sounds the alert.
struct SImageWellDrop {
    Handle data; // an icon family ('icns' bytes), or a texture well's PNG; the listener disposes it
    CFStringRef name; // the file name without extension (listener releases), or null
    Boolean flag;     // always false
};

class TFocusImageWell : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("FWel");
    explicit TFocusImageWell(PaneIDT id);
    ~TFocusImageWell() override;
    // Shows the icon (holding a reference; null shows nothing).
    void SetIconRef(IconRef icon);
    // Takes the image in the file, as a drop of it would; false when the
    // file holds no image.
    Boolean TakeImageFile(const char* path);
    // Takes encoded image data (PNG, JPEG, ...), as a paste would.
    Boolean TakeImageData(const void* bytes, size_t length);
    // Asks the clipboard for an image and takes it when it comes.
    void PasteFromClipboard();
    // Whether the well shows an image now.
    Boolean ShowsImage() const { return mShowsImage; }
    // 0 makes an icon well; 1 to 16 a texture well of that texture.
    void SetTextureNumber(SInt16 texture) { mTexture = texture; }
    SInt16 GetTextureNumber() const { return mTexture; }
    // Shows the picture (scaled down to the well); null shows nothing.
    void ShowImage(CGImageRef image);

private:
    // Shows the image and tells the listeners the data; false when the data
    // cannot be handed over.
    Boolean TakeImage(CGImageRef image, CFDataRef data, CFStringRef name);
    // An icon well's icon family or a texture well's PNG bytes of the image.
    CFDataRef CopyDataOfImage(CGImageRef image) const;

    IconRef mIcon = nullptr;
    void* mImage = nullptr; // the GtkImage inside the well
    Boolean mShowsImage = false;
    SInt16 mTexture = 0;
};
