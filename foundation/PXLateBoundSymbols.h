// Functions and constants of the old system looked up by name at first use,
// with a neutral result when they are missing: the framework bundles, the
// system Dock's auto-hide, window-server tags and window transforms.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Windows.h"

// A symbol looked up by name was not found.
constexpr OSStatus cfragNoSymbolErr = -2802;

// The framework bundle of that name. This desktop has no framework bundles:
// the four the program asks for ("Carbon.framework",
// "ApplicationServices.framework", "CoreFoundation.framework",
// "CoreServices.framework") are the running program itself, given as its
// main bundle (retained; the caller releases it); any other name, and every
// private framework, gives -4960 with the output null.
OSStatus LoadFrameworkBundle(CFStringRef frameworkName, bool privateFramework,
                             CFBundleRef* outBundle);
// The function or data of that name, looked up in the running program (the
// framework bundle kept after its first load); null when the bundle or the
// symbol is missing.
void* GetCarbonFrameworkFunctionPtr(CFStringRef name);
void* GetAppServicesFrameworkFunctionPtr(CFStringRef name);
void* GetApplicationServicesData(CFStringRef name);
void* GetCoreFoundationData(CFStringRef name);
void* GetCoreServicesData(CFStringRef name);

typedef int CGSConnection;
typedef int CGSWindow;
typedef UInt32 CGSWindowTag;

// Each passes its arguments to the function of the same purpose when it is
// found, and gives the stated neutral result when it is not.
OSStatus SetSystemDockAutoHide(bool on); // -2802 when missing
bool GetSystemDockAutoHide();            // false when missing
OSStatus SetWindowTransformCompat(WindowRef window, CGAffineTransform transform); // -2802
CGSConnection PXGetDefaultConnection();                                           // 0 when missing
OSStatus PXClearWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                           int tagSize); // -2802 when missing
OSStatus PXSetWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                         int tagSize); // -2802 when missing
OSStatus PXGetWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                         int tagSize); // -2802 when missing
// The constants of those names; null when missing.
CFStringRef GetNumberFormatterMaxFractionDigitsKey();
CFStringRef GetNumberFormatterMinFractionDigitsKey();
CFStringRef GetUTTagClassOSType();
CFStringRef GetMDItemPathKey();

// Turns the system Dock's auto-hide on (off) when it is off (on). The set
// operation's error, or 0. No change is announced: no system Dock listens
// on this desktop.
OSStatus EnableSystemDockAutoHide();
OSStatus DisableSystemDockAutoHide();
