// What every benchmark program sets up first: the bundle's resources, and an
// alert responder that ends the run at the first alert (figures of a run
// that reported a failure mean nothing).
#pragma once

#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"

#include <cstdio>
#include <cstdlib>

inline void PXBenchSetUp() {
    PXSetBundlePath(PX_BUNDLE_DIR);
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void*) -> DialogItemIndex {
            std::fprintf(stderr, "alert: %s\n", request.message.c_str());
            std::exit(1);
        },
        nullptr);
}
