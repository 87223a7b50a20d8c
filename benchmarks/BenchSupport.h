// What every benchmark program sets up first: the bundle's resources, and an
// alert responder that ends the run at the first alert (figures of a run
// that reported a failure mean nothing).
#pragma once

#include "app/PXProgramIcons.h"
#include "foundation/PXIconDrawing.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "settings/PXColourSets.h"
#include "theme/primitives/PXImageSources.h"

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

// An item's icon: a disc of the colour (red, 0.3, blue) on a transparent
// 64-pixel square; null when it cannot be made.
inline IconRef PXBenchMakeDiscIcon(CGFloat red, CGFloat blue) {
    CGRef<CGContextRef> bitmap(
        CGBitmapContextCreate(nullptr, 64, 64, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(bitmap, red, 0.3, blue, 1.0);
    CGContextFillEllipseInRect(bitmap, CGRectMake(0, 0, 64, 64));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(image));
    IconRef icon = nullptr;
    if (family)
        GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon);
    return icon;
}
