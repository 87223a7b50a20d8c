// Screens, windows and coordinates: which screen holds a rectangle or a
// point, where the menu-bar strip and the desktop's panels are, whether a
// window still exists or is on the desktop, conversions between local and
// global coordinates, fitting, pinning and comparing rectangles, bringing the
// program's own windows to the front, and the two nesting counters (screen
// updates, offscreen drawing) that must stay balanced.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Windows.h"

extern SInt32 gScreenUpdateDepth;
extern SInt32 gGDeviceDepth;
extern CGrafPtr gPreviousPort;
extern GDHandle gPreviousGDHandle;
extern Boolean gInGWorld;
// Union of the active screens; rebuilt by the application shell on screen changes.
extern RgnHandle gDesktopRgn;
// Set while another program has taken the whole screen.
extern Boolean gMenuBarHidden;
// A 1 x 1 window the application shell keeps; hidden while the screen saver runs.
extern WindowRef gScreenSaverTestWindow;

GDHandle GetBestDeviceForRect(const Rect* r);
SInt32 CalculateShortestXDistanceBetweenTwoRects(const Rect* a, const Rect* b);
SInt32 CalculateShortestYDistanceBetweenTwoRects(const Rect* a, const Rect* b);
OSErr GetDominantScreenRect(const Rect* r, Rect* screen, Boolean cutMenuBar);
OSErr GetScreenRectForPoint(Point pt, Rect* screen);
Rect* GetMenuBarRect(Rect* r);
// Moves a rectangle up so that it ends 10 pixels above the desktop's panels at
// the bottom of its screen.
void FixMenuRectForAppleDock(Rect* r);
void PinRectInRect(Rect* r, const Rect* bounds);
void ScaleRectToFitInRect(const Rect* source, const Rect* destination, Rect* out, Boolean grow);
Boolean IsRectInsideRect(const Rect* a, const Rect* b);
Boolean RectsIntersect(const Rect* a, const Rect* b);
Boolean IsZeroSizeRect(const Rect* r);
OSErr MakeRgnOutline(RgnHandle rgn);
SInt16 CompareUTCDateTimes(const UTCDateTime* a, const UTCDateTime* b);

void LocalToGlobalRect(Rect* r);
void GlobalToLocalRect(Rect* r);
void LocalToGlobalRgn(RgnHandle rgn);
void GlobalToLocalRgn(RgnHandle rgn);

Rect* GetWindowStructureBounds(Rect* r, WindowRef window);
Rect* GetWindowGlobalPortBounds(Rect* r, WindowRef window);
Point* GetWindowGlobalOrigin(Point* pt, WindowRef window);
OSErr PositionWindowAsAlert(WindowRef window, WindowRef parent);
Boolean IsWindowInWindowList(WindowRef window);
Boolean IsWindowOnScreen(WindowRef window);
// Both corners of the global rectangle lie on the desktop (some screen).
Boolean IsRectOnScreen(const Rect* r);
OSStatus UpdatePendingWindows();
OSStatus InvalidateWindowShadow(WindowRef window);
WindowRef GetFrontWindowOfClassInGroup(WindowClass windowClass, Boolean visibleOnly);
WindowRef GetNextWindowOfClassInGroup(WindowRef window, WindowClass windowClass,
                                      Boolean visibleOnly);
OSStatus BringWindowsOfClassToFront(WindowClass windowClass, Boolean bringOnly);
OSErr BringAllWindowsToFront(Boolean bringOnly);
// True while a full-screen program hides the top strip, while the desktop's
// screen saver is active, or while the shell's test window has been hidden.
Boolean IsScreenSaverRunning();
// Asked before a dock is raised for a while above other programs' windows.
// Always true: X lets a program restack its own windows at any time, and the
// cases where a raise would intrude (a screen saver, a full-screen program)
// are asked apart, through IsScreenSaverRunning.
Boolean IsDockRaiseAllowed();

void SuspendScreenUpdates();
void ResumeScreenUpdates();
// Screen updates suspended for the life of the object, resumed on every
// way out of the scope.
class ScreenUpdatesHeld {
public:
    ScreenUpdatesHeld() { SuspendScreenUpdates(); }
    ~ScreenUpdatesHeld() { ResumeScreenUpdates(); }
    ScreenUpdatesHeld(const ScreenUpdatesHeld&) = delete;
    ScreenUpdatesHeld& operator=(const ScreenUpdatesHeld&) = delete;
};
void EnterGWorld(CGrafPtr port, GDHandle device);
void ExitGWorld();
void ResetOffscreenDrawing();
