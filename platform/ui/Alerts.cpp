// The alert sound and the debugger string. (The standard alerts themselves
// are made in Dialogs.cpp, beside the dialogs they share their running with.)
#include "platform/ui/Alerts.h"

#include "platform/cf/CFRef.h"
#include "platform/ui/Toolkit.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <string>

namespace {
PXDebugStrSink gSink = nullptr;
void* gSinkContext = nullptr;
} // namespace

namespace {
UInt64 gAlertSounds = 0;
} // namespace

UInt64 PXCountAlertSounds() {
    return gAlertSounds;
}

void AlertSoundPlay() {
    ++gAlertSounds;
    if (PXToolkitInit())
        gdk_display_beep(gdk_display_get_default());
}

void DebugStr(ConstStr255Param text) {
    std::string line;
    if (text)
        line = PXStringUTF8(CFRef<CFStringRef>(
            CFStringCreateWithPascalString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman)));
    if (gSink) {
        gSink(line.c_str(), gSinkContext);
        return;
    }
    fprintf(stderr, "%s\n", line.c_str());
    fflush(stderr);
}

void PXSetDebugStrSink(PXDebugStrSink sink, void* context) {
    gSink = sink;
    gSinkContext = context;
}
