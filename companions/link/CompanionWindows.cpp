/*
 * Answers the window manager for a window without a frame: each hit counts as content, and
 * structure and content are one rectangle.
 */
#include "companions/link/CompanionWindows.h"

#include "platform/graphics/QuickDraw.h"

namespace companion {

SInt32 WholeWindowDefProc(SInt16, WindowRef window, SInt16 message, void* param) {
    switch (message) {
    case kWindowMsgHitTest:
        return wInContent;
    case kWindowMsgGetRegion: {
        auto* rec = static_cast<GetWindowRegionRec*>(param);
        if (rec->regionCode == kWindowStructureRgn || rec->regionCode == kWindowContentRgn) {
            Rect bounds;
            GetWindowBounds(window, kWindowContentRgn, &bounds);
            RectRgn(rec->winRgn, &bounds);
        } else {
            // Parts such as a title bar get an empty region.
            SetEmptyRgn(rec->winRgn);
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace companion
