#include "platform/accessibility/KeyEvents.h"

#include "platform/events/Keyboard.h"
#include "platform/services/Services.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace {

Display* XDisplay() {
    if (!PXToolkitInit())
        return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

// Typing keys for the user is rare, so the X test extension's library is
// loaded on the first key typed rather than at every start.
struct XTest {
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeKeyEvent) fakeKeyEvent = nullptr;
};

const XTest* LoadXTest() {
    return PXLoadLibraryTable<XTest>(
        "libXtst.so.6", "Keys cannot be typed", [](void* lib, XTest& x) {
            return PXBindSymbol(lib, "XTestQueryExtension", x.queryExtension) &&
                   PXBindSymbol(lib, "XTestFakeKeyEvent", x.fakeKeyEvent);
        });
}

} // namespace

CGError CGPostKeyboardEvent(CGCharCode, CGKeyCode virtualKey, bool keyDown) {
    Display* display = XDisplay();
    const XTest* xtest = display ? LoadXTest() : nullptr;
    if (!xtest)
        return kCGErrorFailure;
    int event, error, major, minor;
    if (!xtest->queryExtension(display, &event, &error, &major, &minor))
        return kCGErrorFailure;
    UInt32 code = PXXKeyCodeForVirtualKey(virtualKey);
    if (code == 0)
        return kCGErrorIllegalArgument;
    xtest->fakeKeyEvent(display, code, keyDown ? True : False, CurrentTime);
    XFlush(display);
    return kCGErrorSuccess;
}

CGError CGSetLocalEventsSuppressionInterval(double) {
    return kCGErrorNotImplemented;
}

CGError CGEnableEventStateCombining(bool) {
    return kCGErrorNotImplemented;
}

UInt32 PXActiveWindow() {
    // Read from the server now, not from a cached view: the answer decides
    // whether keys may be typed.
    Display* display = XDisplay();
    if (!display)
        return 0;
    Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    UInt32 window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        window = UInt32(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return window;
}
