#include "foundation/PXCursors.h"

#include "platform/memory/Memory.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Alerts.h"

#include <vector>

namespace {

// The loaded animated cursor: the kept 'acur' handle, its frames' cursors
// (none until one is loaded) and the frame counter (0 to frames x 32 - 1;
// frame = counter / 32).
struct AnimatedCursor {
    Handle resource = nullptr;
    bool ours = false; // loaded here (a caller's handle stays the caller's)
    std::vector<CursHandle> frames;
    SInt16 counter = 0;
};
AnimatedCursor gAnimated;

bool AnimatedCursorLoaded() {
    return !gAnimated.frames.empty();
}

// When the next look at the queue and the next cursor step may happen; not
// armed before the first.
struct Deadline {
    bool armed = false;
    UInt32 when = 0;
    // True once TickCount has reached it (ticks wrap as unsigned).
    bool Reached() const { return !armed || SInt32(TickCount() - when) >= 0; }
    void Set(UInt32 ticksFromNow) {
        armed = true;
        when = TickCount() + ticksFromNow;
    }
};
Deadline gNextCancelCheck;
Deadline gNextCursorStep;
// Work shorter than this shows no busy cursor.
constexpr UInt32 kBusyCursorDelayTicks = 60;

void SetResourceCursor(SInt16 id) {
    CursHandle h = GetCursor(id);
    if (h)
        SetCursor(*h);
}

} // namespace

void SetArrowCursor() {
    SetThemeCursor(kThemeArrowCursor);
}
void SetWatchCursor() {
    SetThemeCursor(kThemeWatchCursor);
}
void SetContextualMenuCursor() {
    SetThemeCursor(kThemeContextualMenuArrowCursor);
}
void SetResizeUpDownCursor() {
    SetThemeCursor(kThemeResizeUpDownCursor);
}
void SetResizeLeftRightCursor() {
    SetThemeCursor(kThemeResizeLeftRightCursor);
}
void SetDragAreaCursor() {
    SetResourceCursor(258);
}
void SetDraggingCursor() {
    SetResourceCursor(264);
}
void SetPaintBrushCursor() {
    SetResourceCursor(266);
}
void SetPencilCursor() {
    SetResourceCursor(267);
}
void SetEraserCursor() {
    SetResourceCursor(268);
}
void SetColourPickerCursor() {
    SetResourceCursor(269);
}
void SetCannotPaintCursor() {
    SetResourceCursor(270);
}
void SetResizeTopLeftCursor() {
    SetResourceCursor(271);
}
void SetResizeTopRightCursor() {
    SetResourceCursor(272);
}
void SetResizeBottomLeftCursor() {
    SetResourceCursor(273);
}
void SetResizeBottomRightCursor() {
    SetResourceCursor(274);
}

CursHandle LoadAnimatedCursor(Handle acur) {
    bool ours = !acur; // a handle we loaded is ours to dispose of if broken
    if (!acur)
        acur = PXGetAnimatedCursorResource(0);
    if (!acur)
        return nullptr;
    // The stored record: frame count, counter, then 4-byte entries whose
    // first two bytes are a cursor id (big-endian).
    const auto* p = reinterpret_cast<const UInt8*>(*acur);
    Size size = GetHandleSize(acur);
    SInt16 n = size >= 4 ? SInt16(p[0] << 8 | p[1]) : 0;
    if (n < 1 || 4 + 4 * Size(n) > size) {
        if (ours)
            DisposeHandle(acur);
        return nullptr;
    }
    std::vector<CursHandle> frames;
    for (SInt16 i = 0; i < n; i++)
        frames.push_back(GetCursor(SInt16(p[4 + 4 * i] << 8 | p[5 + 4 * i])));
    if (gAnimated.ours && gAnimated.resource != acur)
        DisposeHandle(gAnimated.resource);
    gAnimated.resource = acur;
    gAnimated.ours = ours;
    gAnimated.frames = frames;
    gAnimated.counter = 0;
    return frames.back();
}

void SpinAnimatedCursor(SInt32 step) {
    if (!AnimatedCursorLoaded() && !LoadAnimatedCursor(nullptr))
        return;
    SInt32 cycle = SInt32(gAnimated.frames.size()) * 32;
    gAnimated.counter = SInt16((gAnimated.counter + (step < 0 ? 0 : step % cycle)) % cycle);
    CursHandle frame = gAnimated.frames[size_t(gAnimated.counter / 32)];
    if (frame) // a missing frame leaves the cursor as it is
        SetCursor(*frame);
}

void DelayBusyCursor() {
    gNextCursorStep.Set(kBusyCursorDelayTicks);
}

OSStatus AnimateBusyCursor() {
    if (gNextCursorStep.Reached()) {
        SpinAnimatedCursor(32);
        gNextCursorStep.Set(5);
    }
    return noErr;
}

Boolean CheckForUserCancel() {
    // Nobody is left to wait for once the session ends.
    if (PXModalDialogsCancelled())
        return true;
    Boolean cancel = false;
    if (gNextCancelCheck.Reached()) {
        cancel = CheckEventQueueForUserCancel();
        gNextCancelCheck.Set(30);
    }
    AnimateBusyCursor();
    return cancel;
}

void PXGetAnimatedCursorState(SInt16* frames, SInt16* counter) {
    if (frames)
        *frames = SInt16(gAnimated.frames.size());
    if (counter)
        *counter = gAnimated.counter;
}
