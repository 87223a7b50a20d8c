// What every benchmark program sets up first: the bundle's resources, and an
// alert responder that ends the run at the first alert (figures of a run
// that reported a failure mean nothing).
#pragma once

#include "app/PXProgramIcons.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "settings/PXColourSets.h"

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

// What a benchmark that shows or draws docks needs besides: the toolkit, the
// colour sets and the program's own icons; false when any is missing.
inline bool PXBenchSetUpForDocks() {
    if (!PXToolkitInit())
        return false;
    PXBenchSetUp();
    return LoadDefaultColourSets() == noErr && LoadProgramIcons() == noErr;
}
