#include "foundation/PXAccessibility.h"

#include "app/PXInit.h"
#include "autodocks/PXAppSwitching.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXKeyNames.h"
#include "foundation/PXProcesses.h"
#include "platform/accessibility/KeyEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "settings/PXPrefs.h"

namespace {

// Virtual key codes of the modifier keys, in the order they are released
// and pressed again, with their modifier bits.
constexpr struct {
    CGKeyCode key;
    UInt32 bit;
} kModifierKeys[] = {{55, cmdKey}, {56, shiftKey}, {58, optionKey}, {59, controlKey}};
constexpr CGKeyCode kCommandKey = 55;
constexpr CGKeyCode kDefaultVKey = 9;

AXError SetMinimized(AXUIElementRef element, bool on) {
    AXError err = AXUIElementSetAttributeValue(element, CFSTR("AXMinimized"),
                                               on ? kCFBooleanTrue : kCFBooleanFalse);
    return err == kAXErrorFailure ? kAXErrorSuccess : err;
}

// The value of an attribute when it has the type, retained; else null.
CFTypeRef CopyTyped(AXUIElementRef element, CFStringRef attribute, CFTypeID type) {
    CFRef<CFTypeRef> value;
    if (AXUIElementCopyAttributeValue(element, attribute, value.adopt()) != kAXErrorSuccess ||
        !value || CFGetTypeID(value) != type)
        return nullptr;
    return value.release();
}

// The button of that attribute as an element (retained), or null.
AXUIElementRef CopyButton(AXUIElementRef element, CFStringRef attribute) {
    return static_cast<AXUIElementRef>(CopyTyped(element, attribute, AXUIElementGetTypeID()));
}

AXError PressButton(AXUIElementRef element, CFStringRef attribute) {
    CFRef<AXUIElementRef> button(CopyButton(element, attribute));
    if (!button)
        return kAXErrorSuccess;
    return AXUIElementPerformAction(button, CFSTR("AXPress"));
}

bool IsTrue(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(value));
}

bool ItemMatches(AXUIElementRef item, CFStringRef commandChar, SInt32 modifiers) {
    CFRef<CFTypeRef> cmd(CopyTyped(item, CFSTR("AXMenuItemCmdChar"), CFStringGetTypeID()));
    if (!cmd || !CFEqual(cmd, commandChar))
        return false;
    CFRef<CFTypeRef> mods(CopyTyped(item, CFSTR("AXMenuItemCmdModifiers"), CFNumberGetTypeID()));
    SInt32 value = 0;
    return mods &&
           CFNumberGetValue(static_cast<CFNumberRef>(mods.get()), kCFNumberSInt32Type, &value) &&
           value == modifiers;
}

// The items of one menu (one level only: submenus are not searched).
AXUIElementRef FindInMenu(AXUIElementRef menu, CFStringRef commandChar, SInt32 modifiers) {
    CFRef<CFTypeRef> items(CopyTyped(menu, CFSTR("AXChildren"), CFArrayGetTypeID()));
    if (!items)
        return nullptr;
    auto list = static_cast<CFArrayRef>(items.get());
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto item = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(list, i));
        if (item && CFGetTypeID(item) == AXUIElementGetTypeID() &&
            ItemMatches(item, commandChar, modifiers))
            return static_cast<AXUIElementRef>(CFRetain(item));
    }
    return nullptr;
}

AXUIElementRef FindInMenuBarItem(AXUIElementRef barItem, CFStringRef commandChar,
                                 SInt32 modifiers) {
    CFRef<CFTypeRef> menus(CopyTyped(barItem, CFSTR("AXChildren"), CFArrayGetTypeID()));
    if (!menus)
        return nullptr;
    auto list = static_cast<CFArrayRef>(menus.get());
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto menu = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(list, i));
        if (!menu || CFGetTypeID(menu) != AXUIElementGetTypeID())
            continue;
        if (AXUIElementRef found = FindInMenu(menu, commandChar, modifiers))
            return found;
    }
    return nullptr;
}

// How a paste through the menus ended.
enum class MenuPaste { Pressed, NotPressed, WindowChanged };

// The paste goes only into the window it was meant for: true while that
// window is still the active one.
bool StillActive(UInt32 targetWindow) {
    return targetWindow != 0 && PXActiveWindow() == targetWindow;
}

// True when the item is a menu item of the program that shows the window.
bool ItemOfWindow(AXUIElementRef item, UInt32 targetWindow) {
    CFRef<AXUIElementRef> window(PXAXUIElementCreateForWindow(targetWindow));
    pid_t itemPid = 0, windowPid = 0;
    return window && AXUIElementGetPid(item, &itemPid) == kAXErrorSuccess &&
           AXUIElementGetPid(window, &windowPid) == kAXErrorSuccess && itemPid == windowPid;
}

// Presses the front application's enabled Paste item, right after checking
// that the target window is still the active one.
MenuPaste PressPasteItem(UInt32 targetWindow) {
    CFRef<AXUIElementRef> item(CopyFrontMenuItemForCommandKey(CFSTR("V"), 0));
    if (!item || !ItemOfWindow(item, targetWindow))
        return MenuPaste::NotPressed;
    CFTypeRef value = nullptr;
    AXError result = AXUIElementCopyAttributeValue(item, CFSTR("AXEnabled"), &value);
    CFRef<CFTypeRef> enabled(value);
    if (result == kAXErrorSuccess && !enabled)
        result = kAXErrorAttributeUnsupported;
    if (result == kAXErrorSuccess && CFGetTypeID(enabled) == CFBooleanGetTypeID()) {
        if (!CFBooleanGetValue(static_cast<CFBooleanRef>(enabled.get())))
            result = kAXErrorActionUnsupported;
        else if (!StillActive(targetWindow))
            return MenuPaste::WindowChanged;
        else
            result = AXUIElementPerformAction(item, CFSTR("AXPress"));
    }
    return result == kAXErrorSuccess ? MenuPaste::Pressed : MenuPaste::NotPressed;
}

// Types Command-V, but only into the window the paste was meant for: keys
// are never typed into a window that came forward since. False when that
// window is no longer the active one.
bool TypePasteKeys(UInt32 targetWindow) {
    UInt8 key = 0;
    CGKeyCode vKey = FindKeyCodeForCharacter('v', &key) ? key : kDefaultVKey;
    if (!StillActive(targetWindow))
        return false;
    CGPostKeyboardEvent(0, kCommandKey, true);
    CGPostKeyboardEvent('v', vKey, true);
    CGPostKeyboardEvent('v', vKey, false);
    CGPostKeyboardEvent(0, kCommandKey, false);
    return true;
}

void SuppressLocalEvents(bool* stateChanged) {
    if (*stateChanged)
        return;
    CGSetLocalEventsSuppressionInterval(0.0);
    CGEnableEventStateCombining(false);
    *stateChanged = true;
}

// The paste itself, by the Paste item, else by typing; 0 when one of them
// reached the target window.
OSErr PasteByMenuOrKeys(UInt32 targetWindow, bool* stateChanged) {
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) != noErr)
        return procNotFound;
    const MenuPaste menu = AXAPIEnabled() ? PressPasteItem(targetWindow) : MenuPaste::NotPressed;
    if (menu == MenuPaste::Pressed)
        return noErr;
    if (menu == MenuPaste::WindowChanged)
        return procNotFound;
    SuppressLocalEvents(stateChanged);
    return TypePasteKeys(targetWindow) ? noErr : procNotFound;
}

} // namespace

Boolean IsUIElementValid(AXUIElementRef element) {
    CFRef<CFTypeRef> value;
    AXError err = AXUIElementCopyAttributeValue(element, CFSTR("AXMain"), value.adopt());
    return err != kAXErrorInvalidUIElement;
}

Boolean IsUIElementMinimized(AXUIElementRef element) {
    CFRef<CFTypeRef> value;
    if (AXUIElementCopyAttributeValue(element, CFSTR("AXMinimized"), value.adopt()) !=
        kAXErrorSuccess)
        return false;
    return IsTrue(value);
}

AXError MinimizeUIElement(AXUIElementRef element) {
    return SetMinimized(element, true);
}

AXError UnminimizeUIElement(AXUIElementRef element) {
    return SetMinimized(element, false);
}

AXError PressUIElementCloseButton(AXUIElementRef element) {
    return PressButton(element, CFSTR("AXCloseButton"));
}

AXError PressUIElementZoomButton(AXUIElementRef element) {
    return PressButton(element, CFSTR("AXZoomButton"));
}

Boolean CanPressUIElementZoomButton(AXUIElementRef element) {
    CFRef<AXUIElementRef> button(CopyButton(element, CFSTR("AXZoomButton")));
    if (!button)
        return false;
    CFRef<CFTypeRef> enabled;
    AXUIElementCopyAttributeValue(button, CFSTR("AXEnabled"), enabled.adopt());
    if (!IsTrue(enabled))
        return false;
    CFRef<CFArrayRef> actions;
    if (AXUIElementCopyActionNames(button, actions.adopt()) != kAXErrorSuccess || !actions)
        return false;
    return CFArrayContainsValue(actions, CFRangeMake(0, CFArrayGetCount(actions)),
                                CFSTR("AXPress"));
}

OSErr RaiseUIElementWindow(AXUIElementRef element, const ProcessSerialNumber* psn) {
    if (IsUIElementMinimized(element)) {
        AXError err = AXUIElementSetAttributeValue(element, CFSTR("AXMinimized"), kCFBooleanFalse);
        if (err != kAXErrorSuccess && err != kAXErrorFailure)
            return OSErr(err);
    }
    AXError err = AXUIElementSetAttributeValue(element, CFSTR("AXMain"), kCFBooleanTrue);
    if (err != kAXErrorSuccess && err != kAXErrorFailure)
        return OSErr(err);
    if (!gPrefs.BringAllWindowsToTheFrontWhenSwitching)
        return OSErr(SetFrontProcessWithOptions(psn, kSetFrontProcessFrontWindowOnly));
    return SetFrontProcess(psn);
}

AXUIElementRef CopyFrontMenuItemForCommandKey(CFStringRef commandChar, SInt32 modifiers) {
    pid_t pid = 0;
    if (!AXAPIEnabled() || GetProcessPID(&gFrontProcess, &pid) != noErr)
        return nullptr;
    CFRef<AXUIElementRef> application(AXUIElementCreateApplication(pid));
    if (!application)
        return nullptr;
    CFRef<CFTypeRef> menuBar(CopyTyped(application, CFSTR("AXMenuBar"), AXUIElementGetTypeID()));
    if (!menuBar)
        return nullptr;
    CFRef<CFTypeRef> barItems(CopyTyped(static_cast<AXUIElementRef>(menuBar.get()),
                                        CFSTR("AXChildren"), CFArrayGetTypeID()));
    if (!barItems)
        return nullptr;
    auto list = static_cast<CFArrayRef>(barItems.get());
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto barItem = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(list, i));
        if (!barItem || CFGetTypeID(barItem) != AXUIElementGetTypeID())
            continue;
        if (AXUIElementRef found = FindInMenuBarItem(barItem, commandChar, modifiers))
            return found;
    }
    return nullptr;
}

OSErr PreparePasteIntoFrontProcess(UInt32* targetWindow) {
    *targetWindow = 0;
    // The paste is meant for the application the user came from: when it
    // cannot be brought back, nothing is typed into whatever is in front.
    if (!gInBackground) {
        OSErr err = ActivatePreviousApplicationForPaste();
        if (err != noErr)
            return err;
    }
    // With no window in front there is nothing to paste into, and the
    // clipboard is left as the user had it.
    *targetWindow = PXActiveWindow();
    return *targetWindow ? noErr : procNotFound;
}

// Steps 2 to 7 of the paste: modifiers released, the paste, modifiers back.
OSErr PasteIntoTargetWindow(UInt32 targetWindow) {
    UInt32 held = GetCurrentKeyModifiers();
    bool stateChanged = false;
    for (const auto& m : kModifierKeys)
        if (held & m.bit) {
            SuppressLocalEvents(&stateChanged);
            CGPostKeyboardEvent(0, m.key, false);
        }
    OSErr err = PasteByMenuOrKeys(targetWindow, &stateChanged);
    for (const auto& m : kModifierKeys)
        if (held & m.bit)
            CGPostKeyboardEvent(0, m.key, true);
    if (stateChanged) {
        CGEnableEventStateCombining(true);
        CGSetLocalEventsSuppressionInterval(0.25);
    }
    return err;
}

OSErr PasteIntoFrontProcess() {
    UInt32 target = 0;
    OSErr err = PreparePasteIntoFrontProcess(&target);
    return err != noErr ? err : PasteIntoTargetWindow(target);
}

OSErr PasteIntoProcess(const ProcessSerialNumber* psn) {
    OSErr err = BringProcessToFront(psn, true);
    return err != noErr ? err : PasteIntoTargetWindow(PXActiveWindow());
}
