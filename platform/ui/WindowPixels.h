// A window's pixels, made on the server only when something first draws,
// shows or reads them. A window is sized and framed several times between
// its making and its first drawing (its content fitted to what it holds,
// then its frame's borders as its definition gives them, then again as it
// is shown); a pixmap made at each of those sizes costs the X server a
// fresh allocation, a clear and a copy of the whole window each time, work
// that a start showing many windows waits for. Until then only the size is
// kept: every pixel is transparent, as a new pixmap's are.
#pragma once

#include "platform/ui/WindowBacking.h"

class WindowPixels {
public:
    // Keeps the display and size for the pixels made at their first use.
    void Open(Display* display, int width, int height) {
        display_ = display, width_ = width, height_ = height;
    }
    void Close() {
        backing_.Close();
        display_ = nullptr;
        made_ = false;
    }

    bool OnServer() { return Backing().OnServer(); }
    cairo_surface_t* Image() { return Backing().Image(); }
    cairo_surface_t* HeldImage() const { return made_ ? backing_.HeldImage() : nullptr; }
    bool AllClear() const { return !made_ || backing_.AllClear(); }
    void Resize(int width, int height) {
        if (made_)
            backing_.Resize(width, height);
        else
            width_ = width, height_ = height;
    }
    void Put(const cairo_region_t* area) { Backing().Put(area); }
    bool Release() { return !made_ || backing_.Release(); }
    void Show(Drawable window, Visual* visual, int depth, const cairo_region_t* area) {
        Backing().Show(window, visual, depth, area);
    }
    cairo_surface_t* ServerSurface() { return Backing().ServerSurface(); }

private:
    WindowBacking& Backing() {
        if (!made_ && display_) {
            backing_.Open(display_, width_, height_);
            made_ = true;
        }
        return backing_;
    }

    WindowBacking backing_;
    Display* display_ = nullptr;
    int width_ = 0, height_ = 0;
    bool made_ = false;
};
