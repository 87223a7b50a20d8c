// Where a window's pixels live. The X server keeps them in a 32-bit pixmap
// of the window's size, which every exposure and repaint copies from on the
// server; the program holds an image of its own only while it draws into the
// window, made again (its pixels fetched back from the pixmap) when drawing
// starts after the image was let go. Images are put to the pixmap through
// shared memory where the server offers it; the memory of the last image let
// go serves the next image of about its size for a few seconds.
//
// While the program holds its image, changed pixels go from the image
// straight to a window that takes the image's words, and the pixmap catches
// up only when something reads it (an exposure, the image let go, a resize):
// a window redrawn again and again (a whole dock as its layer or theme
// changes, a slot as the pointer moves) then costs the server one copy of
// its pixels per redraw instead of two.
//
// The pixmap is made only when something first draws, shows or reads the
// pixels. A window is sized and framed several times between its making and
// its first drawing (its content fitted to what it holds, then its frame's
// borders, then again as it is shown); a pixmap made at each of those sizes
// costs the X server a fresh allocation, a clear and a copy of the whole
// window each time, work that a start showing many windows waits for. Until
// then only the size is kept: every pixel is transparent, as a new pixmap's
// are.
//
// A server without 32-bit pixmaps or XRender compositing leaves the pixels
// in the program's image for good (OnServer() is false), and the window code
// puts them to the window itself.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

class WindowBacking {
public:
    WindowBacking() = default;
    ~WindowBacking() { Close(); }
    WindowBacking(const WindowBacking&) = delete;
    WindowBacking& operator=(const WindowBacking&) = delete;

    // Starts with transparent pixels of the given size on display's screen,
    // learning whether the server can hold them; the pixmap waits for the
    // pixels' first use.
    void Open(Display* display, int width, int height);
    // Frees the pixmap and the image (a drawing that still holds the image
    // keeps it until it ends).
    void Close();

    bool OnServer() const { return visual_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The image the program draws into (ARGB32, premultiplied), made and
    // filled from the pixmap when none is held.
    cairo_surface_t* Image();
    // The image while one is held; null once it was let go.
    cairo_surface_t* HeldImage() const { return image_; }
    // Whether every pixel is transparent, as before the first drawing: no
    // image is held and none was put to the pixmap.
    bool AllClear() const { return !image_ && (blank_ || !pixmap_); }

    // Changes the size, keeping the pixels that still fit (top-left
    // anchored) and making the new ones transparent. On the server the image
    // is let go: its changed pixels must have been put before. Before the
    // pixels' first use only the size changes.
    void Resize(int width, int height);

    // Puts the image's pixels within area (image coordinates) to the pixmap.
    void Put(const cairo_region_t* area);

    // Whether a drawable of visual and depth holds pixels as the image's
    // 32-bit words (0xAARRGGBB, or 0xXXRRGGBB on an opaque visual).
    static bool TakesImageWords(Visual* visual, int depth);

    // Lets the image go unless a drawing still holds it; whether none is
    // held now. The pixels the program changed must have been shown before.
    bool Release();

    // Shows the image's pixels within area on a window of visual and depth
    // on the server: their words straight from the image where the window
    // takes them (the pixmap behind until it is read), else put to the
    // pixmap and composited from there, which converts them.
    void Show(Drawable window, Visual* visual, int depth, const cairo_region_t* area);
    // The pixmap, up to date, as a cairo source for a draw handler's context.
    cairo_surface_t* ServerSurface();

private:
    // The pixmap on the server, made at the pixels' first use; whether the
    // pixels are there.
    bool MakePixmap();
    // A new image, all transparent or to be filled from the pixmap.
    cairo_surface_t* MakeImage(bool transparent) const;
    void MakePicture();
    void Fetch();
    // Puts what was shown straight from the image to the pixmap.
    void CatchUp();
    bool ShowWords(Drawable window, Visual* visual, int depth, const cairo_region_t* area);
    void CopyTo(Drawable window, Visual* visual, const cairo_region_t* area);

    Display* display_ = nullptr;
    // The 32-bit visual the pixmap's pixels follow; null where the server
    // cannot hold them.
    Visual* visual_ = nullptr;
    Pixmap pixmap_ = 0; // 0 until the pixels' first use
    GC gc_ = nullptr;
    unsigned long picture_ = 0; // the pixmap as an XRender picture
    cairo_surface_t* serverSurface_ = nullptr;
    cairo_surface_t* image_ = nullptr;
    cairo_region_t* behind_ = nullptr; // shown, not yet put to the pixmap; null: none
    GC windowGc_ = nullptr;            // for windows of windowDepth_
    int windowDepth_ = 0;
    int width_ = 0, height_ = 0;
    bool blank_ = true; // the pixmap is still all transparent
};
