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

struct SImageWellDrop {
    Handle data;      // an icon family ('icns' bytes); the listener disposes it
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

private:
    // Shows the family's image and tells the listeners; false for bytes
    // that make no image.
    Boolean TakeIconFamily(CFDataRef family, CFStringRef name);
    void ShowImage(CGImageRef image);

    IconRef mIcon = nullptr;
    void* mImage = nullptr; // the GtkImage inside the well
    Boolean mShowsImage = false;
};
