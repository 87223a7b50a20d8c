#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

namespace {
int gState = 0; // 0 not tried, 1 ready, -1 no display
}

bool PXToolkitInit() {
    if (gState == 0) {
        gdk_set_allowed_backends("x11");
        gState = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    return gState == 1;
}

bool PXToolkitReady() {
    return gState == 1;
}
