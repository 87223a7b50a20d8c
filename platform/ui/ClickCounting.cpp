/*
 * Keeps the last press in one shared record and compares each new press with it. The record is
 * replaced on every call, so a press must be counted exactly once, in order of arrival.
 */
#include "platform/ui/ClickCounting.h"

#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <cmath>

namespace {

constexpr UInt8 kLongestRun = 3;
// GTK's own defaults, for a desktop without settings.
constexpr gint kDefaultMillis = 400;
constexpr gint kDefaultDistance = 5;

struct Press {
    const void* window = nullptr;
    UInt8 button = 0;
    UInt32 time = 0;
    double x = 0, y = 0;
    UInt8 count = 0;
};
Press gLast;

void DoubleClickLimits(gint* millis, gint* distance) {
    *millis = kDefaultMillis;
    *distance = kDefaultDistance;
    if (!PXToolkitInit())
        return;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", millis,
                 "gtk-double-click-distance", distance, nullptr);
}

} // namespace

UInt8 PXCountClick(const void* window, UInt8 button, UInt32 timeMillis, double x, double y) {
    gint millis = 0, distance = 0;
    DoubleClickLimits(&millis, &distance);
    // Unsigned subtraction survives a wrap of the clock: a press at 5 after one at 4294967290 is
    // 11 milliseconds later. Once the count is 3, the next press gets 1 however quick it is.
    const bool again = gLast.count > 0 && gLast.count < kLongestRun && gLast.window == window &&
                       gLast.button == button && timeMillis - gLast.time < UInt32(millis) &&
                       std::fabs(x - gLast.x) <= distance && std::fabs(y - gLast.y) <= distance;
    gLast = Press{window, button, timeMillis, x, y, UInt8(again ? gLast.count + 1 : 1)};
    return gLast.count;
}
