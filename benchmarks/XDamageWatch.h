// What reached a window, in the X server's own words: every rectangle it
// reports drawn there, summed, read on a connection of the benchmark's own
// that the main loop watches.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <glib-unix.h>
#include <glib.h>

class XDamageWatch {
public:
    explicit XDamageWatch(unsigned long window) : display_(XOpenDisplay(nullptr)) {
        int error = 0;
        if (!display_ || !XDamageQueryExtension(display_, &eventBase_, &error))
            return;
        damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
        XSync(display_, False);
        source_ = g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, Readable, this);
    }
    ~XDamageWatch() {
        if (source_)
            g_source_remove(source_);
        if (damage_)
            XDamageDestroy(display_, damage_);
        if (display_)
            XCloseDisplay(display_);
    }
    XDamageWatch(const XDamageWatch&) = delete;
    XDamageWatch& operator=(const XDamageWatch&) = delete;

    bool Usable() const { return damage_ != 0; }
    // Runs the main loop until the X server reports drawing in the window;
    // false when it reported none within the bound.
    bool WaitForDamage(guint boundMs = 10000) {
        const long before = reports_;
        bool late = false;
        guint timer = g_timeout_add(boundMs, TimedOut, &late);
        while (Read(), reports_ == before && !late)
            g_main_context_iteration(nullptr, TRUE);
        if (!late)
            g_source_remove(timer);
        return reports_ != before;
    }
    // How many drawings were reported so far, read to the end.
    long Reports() {
        XSync(display_, False);
        Read();
        return reports_;
    }
    // What was reported so far, read to the end.
    double Pixels() {
        XSync(display_, False);
        Read();
        return pixels_;
    }

private:
    static gboolean TimedOut(gpointer late) {
        *static_cast<bool*>(late) = true;
        return G_SOURCE_REMOVE;
    }
    static gboolean Readable(gint, GIOCondition, gpointer self) {
        static_cast<XDamageWatch*>(self)->Read();
        return G_SOURCE_CONTINUE;
    }
    void Read() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != eventBase_ + XDamageNotify)
                continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            pixels_ += double(notify.area.width) * notify.area.height;
            ++reports_;
        }
    }

    Display* display_;
    Damage damage_ = 0;
    int eventBase_ = 0;
    guint source_ = 0;
    long reports_ = 0;
    double pixels_ = 0;
};
