/*
 * Answers the accessibility calls for other programs' applications, windows and title-bar buttons,
 * reading and driving them through libwnck. The calls that copy or perform something first hand
 * off elements claimed by PXAXUIElementIsOwn, then check their arguments, then pass menu-bar parts
 * to the PXMenuPart functions, and finally choose by the element's kind. An element made here
 * holds only a kind, a process serial number and an X window ID, so window and button requests
 * look the window up again through LiveWindow. Points and sizes travel back inside AXValue
 * objects, which are also built and unpacked here.
 */
#include "platform/accessibility/AccessibilityInternal.h"
#include "platform/accessibility/HIAccessibilityInternal.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/ProcessesInternal.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"

#include <gio/gio.h>
#include <libwnck/libwnck.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

constexpr CFTypeID kPXTypeIDAXValue = 102;

using Kind = PXAXKind;

// One layout serves points, sizes and rectangles. The type says which part of rect is in use, and
// the unused part stays zero from the initialiser.
struct __AXValue : PXCFObject {
    explicit __AXValue(AXValueType t) : PXCFObject(kPXTypeIDAXValue), type(t) {}
    bool Equals(const PXCFObject& other) const override {
        auto& o = static_cast<const __AXValue&>(other);
        // Comparing the whole rect is right for points and sizes too, because their unused half is
        // zero on both sides. The test is on bytes, so 0.0 and -0.0 count as different.
        return type == o.type && std::memcmp(&rect, &o.rect, sizeof rect) == 0;
    }
    std::string Describe() const override { return "<AXValue>"; }
    const AXValueType type;
    CGRect rect{}; // a point or a size uses the matching part
};

namespace {

const __AXUIElement* Element(AXUIElementRef ref) {
    return PXAs<const __AXUIElement>(ref, kPXTypeIDAXUIElement);
}

AXUIElementRef NewElement(Kind kind, const ProcessSerialNumber& psn, UInt32 xid) {
    return new __AXUIElement(kind, psn, xid);
}

// The retain gives the caller a reference of its own, so a Boolean result can be released like the
// newly created strings and elements.
CFBooleanRef Bool(bool b) {
    return static_cast<CFBooleanRef>(CFRetain(b ? kCFBooleanTrue : kCFBooleanFalse));
}

// The element's live window, or the reason there is none.
AXError LiveWindow(const __AXUIElement* e, WnckWindow** window) {
    // Tested before the lookup, so that a missing display is reported as a disabled API and not as
    // a window that has gone.
    if (!pxproc::Screen())
        return kAXErrorAPIDisabled;
    pid_t pid;
    *window = pxproc::WindowForXID(e->xid);
    // The window and its process must both still exist. The pid itself is not used; PidOf serves
    // here as the test that the process is there.
    if (!*window || !pxproc::PidOf(&e->psn, &pid))
        return kAXErrorInvalidUIElement;
    return kAXErrorSuccess;
}

AXUIElementRef WindowElement(WnckWindow* window, const ProcessSerialNumber& psn) {
    // wnck returns an unsigned long, but X resource IDs fit in 32 bits, so the narrowing loses
    // nothing.
    return NewElement(Kind::Window, psn, UInt32(wnck_window_get_xid(window)));
}

// ---- The document a window shows ----

std::string AbsoluteArgument(pid_t pid, const std::string& arg) {
    // Turns one command-line argument into an absolute path, or an empty string when it cannot
    // name a local file. A malformed file URI makes GLib return null, which must become "" before
    // a std::string is built from it; g_free accepts the null.
    if (arg.rfind("file://", 0) == 0) {
        gchar* path = g_filename_from_uri(arg.c_str(), nullptr, nullptr);
        std::string out = path ? path : "";
        g_free(path);
        return out;
    }
    if (arg.empty() || arg[0] == '-' || arg.find("://") != std::string::npos)
        return {};
    if (arg[0] == '/')
        return arg;
    char cwd[4096];
    std::string link = "/proc/" + std::to_string(int(pid)) + "/cwd";
    // readlink does not terminate its result, so the string is built from the returned length.
    // With a working directory of /home/u, the argument notes.txt becomes /home/u/notes.txt. The
    // link gives the directory the process is in now, not the one it started in.
    ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (n <= 0)
        return {};
    return std::string(cwd, size_t(n)) + "/" + arg;
}

// The desktop names no window's document; what can be told is the one file
// a single-window program was started with.
CFStringRef CopyDocumentURL(pid_t pid) {
    // With two or more windows there is no telling which one shows the file, so the guess is made
    // only for exactly one.
    if (!pxproc::IsOurUser(pid) || pxproc::WindowsOf(pid, true).size() != 1)
        return nullptr;
    std::string file;
    // Arguments starting with a dash are skipped; of the rest there must be exactly one, and it
    // must resolve to a path. For "-n 5 a.txt", the 5 is taken as the candidate and a.txt then
    // makes a second, so the answer is null rather than a wrong document.
    for (const std::string& arg : pxproc::Arguments(pid)) {
        if (!arg.empty() && arg[0] == '-')
            continue;
        if (!file.empty())
            return nullptr; // more than one candidate
        file = AbsoluteArgument(pid, arg);
        if (file.empty())
            return nullptr;
    }
    // The candidate is still only a guess from text, so it must exist and be a regular file. stat
    // follows symbolic links, so a link to a regular file passes, while a directory does not.
    struct stat st;
    if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // GLib percent-escapes the path, so a space becomes %20, and it needs an absolute path, which
    // AbsoluteArgument has supplied.
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    CFStringRef out = uri ? PXAXNewString(uri) : nullptr;
    g_free(uri);
    return out;
}

// ---- Attributes ----

AXError ApplicationAttribute(const __AXUIElement* e, CFStringRef name, CFTypeRef* value) {
    pid_t pid;
    // Checked before the name is looked at, so an application that has quit gives an invalid
    // element even for a constant such as AXRole.
    if (!pxproc::PidOf(&e->psn, &pid))
        return kAXErrorInvalidUIElement;
    if (PXAXNameIs(name, "AXRole")) {
        *value = PXAXNewString("AXApplication");
    } else if (PXAXNameIs(name, "AXTitle")) {
        CFStringRef title = nullptr;
        if (CopyProcessName(&e->psn, &title) != noErr)
            return kAXErrorNoValue;
        *value = title;
    } else if (PXAXNameIs(name, "AXWindows")) {
        if (!pxproc::Screen())
            return kAXErrorAPIDisabled;
        CFMutableArrayRef list =
            CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (WnckWindow* window : pxproc::WindowsOf(pid, true)) {
            // The array's callbacks retain what is appended, so the local reference is dropped on
            // each pass and the array alone keeps the element alive.
            CFRef<AXUIElementRef> element(WindowElement(window, e->psn));
            CFArrayAppendValue(list, element);
        }
        *value = list;
    } else if (PXAXNameIs(name, "AXFocusedWindow") || PXAXNameIs(name, "AXMainWindow")) {
        if (!pxproc::Screen())
            return kAXErrorAPIDisabled;
        // Both names get the same answer, and it does not depend on the application being active.
        // A caller that needs to know that must ask for AXFrontmost.
        WnckWindow* front = pxproc::FirstShownWindow(pxproc::WindowsOf(pid, true));
        if (!front)
            return kAXErrorNoValue;
        *value = WindowElement(front, e->psn);
    } else if (PXAXNameIs(name, "AXFrontmost")) {
        // There may be no active window at all, in which case the answer is false and not an
        // error.
        WnckWindow* active = pxproc::ActiveWindow();
        *value = Bool(active && wnck_window_get_pid(active) == pid);
    } else if (PXAXNameIs(name, "AXMenuBar")) {
        // Returned directly because this call reports its own reasons, such as kAXErrorNoValue,
        // which the null test at the end would flatten into a plain failure.
        return PXCopyApplicationMenuBar(e->psn, pid, value);
    } else {
        return kAXErrorAttributeUnsupported;
    }
    return *value ? kAXErrorSuccess : kAXErrorFailure;
}

// Palettes and tool bars float over their application's other windows.
const char* WindowSubrole(WnckWindow* window) {
    switch (wnck_window_get_window_type(window)) {
    case WNCK_WINDOW_UTILITY:
    case WNCK_WINDOW_TOOLBAR:
        return "AXFloatingWindow";
    case WNCK_WINDOW_DIALOG:
        return "AXDialog";
    default:
        return "AXStandardWindow";
    }
}

// Each request reads the window afresh. An unnamed window gives an empty title, because
// wnck_window_get_name would supply a placeholder. The three button elements are handed out
// whether or not the window allows the action; the button's AXEnabled tells that.
AXError WindowAttribute(const __AXUIElement* e, CFStringRef name, CFTypeRef* value) {
    WnckWindow* window;
    AXError err = LiveWindow(e, &window);
    if (err != kAXErrorSuccess)
        return err;
    // The low half of the serial number holds the process ID, the same rule AXUIElementGetPid
    // relies on. LiveWindow has already confirmed the process.
    pid_t pid = pid_t(e->psn.lowLongOfPSN);
    int x, y, width, height;
    // wnck's geometry includes the window manager's frame, so AXPosition and AXSize describe the
    // decorated window and not just its contents.
    wnck_window_get_geometry(window, &x, &y, &width, &height);
    if (PXAXNameIs(name, "AXRole")) {
        *value = PXAXNewString("AXWindow");
    } else if (PXAXNameIs(name, "AXSubrole")) {
        *value = PXAXNewString(WindowSubrole(window));
    } else if (PXAXNameIs(name, "AXTitle")) {
        *value = PXAXNewString(wnck_window_has_name(window) ? wnck_window_get_name(window) : "");
    } else if (PXAXNameIs(name, "AXPosition")) {
        // The integers must be put into a real CGPoint first, since AXValueCreate copies raw bytes
        // and converts nothing.
        CGPoint p = {CGFloat(x), CGFloat(y)};
        *value = AXValueCreate(kAXValueCGPointType, &p);
    } else if (PXAXNameIs(name, "AXSize")) {
        CGSize s = {CGFloat(width), CGFloat(height)};
        *value = AXValueCreate(kAXValueCGSizeType, &s);
    } else if (PXAXNameIs(name, "AXMinimized")) {
        *value = Bool(wnck_window_is_minimized(window));
    } else if (PXAXNameIs(name, "AXMain")) {
        *value = Bool(pxproc::FirstShownWindow(pxproc::WindowsOf(pid, true)) == window);
    } else if (PXAXNameIs(name, "AXFocused")) {
        *value = Bool(wnck_window_is_active(window));
    } else if (PXAXNameIs(name, "AXCloseButton")) {
        *value = NewElement(Kind::CloseButton, e->psn, e->xid);
    } else if (PXAXNameIs(name, "AXZoomButton")) {
        *value = NewElement(Kind::ZoomButton, e->psn, e->xid);
    } else if (PXAXNameIs(name, "AXMinimizeButton")) {
        *value = NewElement(Kind::MinimizeButton, e->psn, e->xid);
    } else if (PXAXNameIs(name, "AXDocument")) {
        *value = CopyDocumentURL(pid);
        // Having no known document is an ordinary outcome, so it is reported as no value and not
        // as the failure used for the other attributes.
        return *value ? kAXErrorSuccess : kAXErrorNoValue;
    } else {
        return kAXErrorAttributeUnsupported;
    }
    return *value ? kAXErrorSuccess : kAXErrorFailure;
}

// The zoom button toggles, so either permission enables it: a maximised window that offers only
// UNMAXIMIZE can still be pressed to restore it. The default case is the minimise button, as
// callers pass only the three button kinds.
bool ButtonEnabled(const __AXUIElement* e, WnckWindow* window) {
    WnckWindowActions actions = wnck_window_get_actions(window);
    switch (e->kind) {
    case Kind::CloseButton:
        return actions & WNCK_WINDOW_ACTION_CLOSE;
    case Kind::ZoomButton:
        return actions & (WNCK_WINDOW_ACTION_MAXIMIZE | WNCK_WINDOW_ACTION_UNMAXIMIZE);
    default:
        return actions & WNCK_WINDOW_ACTION_MINIMIZE;
    }
}

const char* ButtonSubrole(Kind kind) {
    switch (kind) {
    case Kind::CloseButton:
        return "AXCloseButton";
    case Kind::ZoomButton:
        return "AXZoomButton";
    default:
        return "AXMinimizeButton";
    }
}

// A button exists only as long as its window, so it goes through the same liveness test. AXParent
// is rebuilt from the button's own serial number and window ID, and compares equal to any other
// element for that window.
AXError ButtonAttribute(const __AXUIElement* e, CFStringRef name, CFTypeRef* value) {
    WnckWindow* window;
    AXError err = LiveWindow(e, &window);
    if (err != kAXErrorSuccess)
        return err;
    if (PXAXNameIs(name, "AXRole"))
        *value = PXAXNewString("AXButton");
    else if (PXAXNameIs(name, "AXSubrole"))
        *value = PXAXNewString(ButtonSubrole(e->kind));
    else if (PXAXNameIs(name, "AXEnabled"))
        *value = Bool(ButtonEnabled(e, window));
    else if (PXAXNameIs(name, "AXParent"))
        *value = NewElement(Kind::Window, e->psn, e->xid);
    else
        return kAXErrorAttributeUnsupported;
    return *value ? kAXErrorSuccess : kAXErrorFailure;
}

bool IsMaximised(unsigned long xid, WnckWindow* window) {
    PXXWindowManagerHints hints{};
    // When the server query fails, wnck's own copy of the state is the fallback, even though it
    // may lag behind.
    return PXQueryXWindowManagerHints(xid, &hints) ? hints.maximised
                                                   : wnck_window_is_maximized(window);
}

// Success means that the request was issued, not that the window has changed: the window manager
// acts on it later, and a program asked to close may keep its window open. A button that is
// present but disabled gives kAXErrorCannotComplete.
AXError PressButton(const __AXUIElement* e) {
    WnckWindow* window;
    AXError err = LiveWindow(e, &window);
    if (err != kAXErrorSuccess)
        return err;
    if (!ButtonEnabled(e, window))
        return kAXErrorCannotComplete;
    switch (e->kind) {
    case Kind::CloseButton:
        wnck_window_close(window, pxproc::ServerTime());
        break;
    case Kind::ZoomButton:
        // The server's state, not the window list's copy, which follows
        // only once its events have been read: a second press soon after
        // the first must restore the window.
        if (IsMaximised(e->xid, window))
            wnck_window_unmaximize(window);
        else
            wnck_window_maximize(window);
        break;
    default:
        wnck_window_minimize(window);
        break;
    }
    return kAXErrorSuccess;
}

} // namespace

// The match is exact and case-sensitive. The name must not be null; the public calls reject a null
// attribute or action before they get here.
bool PXAXNameIs(CFStringRef name, const char* text) {
    CFRef<CFStringRef> s(
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8));
    return s && CFStringCompare(name, s, 0) == kCFCompareEqualTo;
}

CFStringRef PXAXNewString(const char* s) {
    return CFStringCreateWithCString(kCFAllocatorDefault, s ? s : "", kCFStringEncodingUTF8);
}

CFArrayRef PXAXNewNameArray(std::initializer_list<const char*> names) {
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const char* n : names) {
        CFRef<CFStringRef> s(PXAXNewString(n));
        CFArrayAppendValue(list, s);
    }
    return list;
}

Boolean AXAPIEnabled() {
    return PXToolkitInit();
}

CFTypeID AXUIElementGetTypeID() {
    return kPXTypeIDAXUIElement;
}

AXUIElementRef AXUIElementCreateApplication(pid_t pid) {
    ProcessSerialNumber psn;
    if (pid <= 0 || PXGetProcessSerialNumberForPid(SInt32(pid), &psn) != noErr)
        return nullptr;
    // Window ID 0 marks an element without a window. Two elements created for the same running
    // process compare equal, since equality looks at the fields and not the address.
    return NewElement(Kind::Application, psn, 0);
}

AXUIElementRef PXAXUIElementCreateForWindow(UInt32 xid) {
    WnckWindow* window = pxproc::WindowForXID(xid);
    ProcessSerialNumber psn;
    // Only a window of this machine names one of our processes.
    if (!window || PXGetProcessSerialNumberForPid(pxproc::WindowPid(window), &psn) != noErr)
        return nullptr;
    return WindowElement(window, psn);
}

UInt32 PXAXUIElementGetWindow(AXUIElementRef ref) {
    const __AXUIElement* e = Element(ref);
    // Button elements carry their window's ID too, but only a window element reveals it here.
    return e && e->kind == Kind::Window ? e->xid : 0;
}

// The program's own elements leave before the argument checks, so neither those nor the clearing
// of the result applies to them. For the rest, the result is set to null first, so an early error
// return never leaves a stale pointer in it.
AXError AXUIElementCopyAttributeValue(AXUIElementRef ref, CFStringRef attribute, CFTypeRef* value) {
    if (PXAXUIElementIsOwn(ref))
        return PXOwnElementCopyAttributeValue(ref, attribute, value);
    const __AXUIElement* e = Element(ref);
    if (!e || !attribute || !value)
        return kAXErrorIllegalArgument;
    *value = nullptr;
    if (e->IsMenuPart())
        return PXMenuPartCopyAttributeValue(e, attribute, value);
    switch (e->kind) {
    case Kind::Application:
        return ApplicationAttribute(e, attribute, value);
    case Kind::Window:
        return WindowAttribute(e, attribute, value);
    // Menu parts have already left, so only the three button kinds arrive here.
    default:
        return ButtonAttribute(e, attribute, value);
    }
}

AXError AXUIElementSetAttributeValue(AXUIElementRef ref, CFStringRef attribute, CFTypeRef value) {
    if (PXAXUIElementIsOwn(ref)) // the program's own elements have nothing settable
        return IsValidWindowPtr(AXUIElementGetHIObject(ref)) ? kAXErrorAttributeUnsupported
                                                             : kAXErrorInvalidUIElement;
    const __AXUIElement* e = Element(ref);
    if (!e || !attribute || !value)
        return kAXErrorIllegalArgument;
    // Nothing can be set on applications, buttons or menu parts. The pid lookup only decides which
    // error is truer: unsupported while the process runs, invalid once it has quit.
    if (e->kind != Kind::Window) {
        pid_t pid;
        return pxproc::PidOf(&e->psn, &pid) ? kAXErrorAttributeUnsupported
                                            : kAXErrorInvalidUIElement;
    }
    WnckWindow* window;
    AXError err = LiveWindow(e, &window);
    if (err != kAXErrorSuccess)
        return err;
    bool minimised = PXAXNameIs(attribute, "AXMinimized");
    // The name is judged before the value, so an unknown attribute is reported as unsupported
    // whatever the type of its value.
    if (!minimised && !PXAXNameIs(attribute, "AXMain") && !PXAXNameIs(attribute, "AXFocused"))
        return kAXErrorAttributeUnsupported;
    // CFBooleanGetValue may be used only on a CFBoolean. A CFNumber of 1 is refused, not read as
    // true.
    if (CFGetTypeID(value) != CFBooleanGetTypeID())
        return kAXErrorIllegalArgument;
    bool on = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    // AXMinimized works both ways, true minimising and false restoring. AXMain and AXFocused
    // accept only true, and both activate the window.
    if (minimised && on)
        wnck_window_minimize(window);
    else if (minimised)
        wnck_window_unminimize(window, pxproc::ServerTime());
    else if (on)
        pxproc::Activate(window);
    else
        return kAXErrorIllegalArgument; // a window cannot be made "not main"
    return kAXErrorSuccess;
}

AXError AXUIElementCopyAttributeNames(AXUIElementRef ref, CFArrayRef* names) {
    if (PXAXUIElementIsOwn(ref))
        return PXOwnElementCopyAttributeNames(ref, names);
    const __AXUIElement* e = Element(ref);
    if (!e || !names)
        return kAXErrorIllegalArgument;
    if (e->IsMenuPart()) {
        *names = PXMenuPartCopyAttributeNames(e);
        return kAXErrorSuccess;
    }
    // These lists repeat the names tested in ApplicationAttribute, WindowAttribute and
    // ButtonAttribute, so a name added there must be added here too. No liveness test is made: a
    // window that has gone still lists its names.
    switch (e->kind) {
    case Kind::Application:
        *names = PXAXNewNameArray({"AXRole", "AXTitle", "AXWindows", "AXFocusedWindow",
                                   "AXMainWindow", "AXFrontmost", "AXMenuBar"});
        break;
    case Kind::Window:
        *names = PXAXNewNameArray({"AXRole", "AXSubrole", "AXTitle", "AXPosition", "AXSize",
                                   "AXMinimized", "AXMain", "AXFocused", "AXCloseButton",
                                   "AXZoomButton", "AXMinimizeButton", "AXDocument"});
        break;
    default:
        *names = PXAXNewNameArray({"AXRole", "AXSubrole", "AXEnabled", "AXParent"});
        break;
    }
    return kAXErrorSuccess;
}

AXError AXUIElementCopyActionNames(AXUIElementRef ref, CFArrayRef* names) {
    if (PXAXUIElementIsOwn(ref))
        return PXOwnElementCopyActionNames(ref, names);
    const __AXUIElement* e = Element(ref);
    if (!e || !names)
        return kAXErrorIllegalArgument;
    *names = nullptr;
    if (e->IsMenuPart()) {
        *names = PXMenuPartCopyActionNames(e);
        return kAXErrorSuccess;
    }
    // An application has no actions and gives an empty array, so the caller still receives an
    // array it can count and release.
    switch (e->kind) {
    case Kind::Application:
        *names = PXAXNewNameArray({});
        break;
    case Kind::Window:
        *names = PXAXNewNameArray({"AXRaise"});
        break;
    default:
        *names = PXAXNewNameArray({"AXPress"});
        break;
    }
    return kAXErrorSuccess;
}

AXError AXUIElementPerformAction(AXUIElementRef ref, CFStringRef action) {
    if (PXAXUIElementIsOwn(ref))
        return PXOwnElementPerformAction(ref, action);
    const __AXUIElement* e = Element(ref);
    if (!e || !action)
        return kAXErrorIllegalArgument;
    if (e->IsMenuPart())
        return PXMenuPartPerformAction(e, action);
    if (e->kind == Kind::Window) {
        WnckWindow* window;
        // A window is looked up before the action name is tested, so one that has gone gives an
        // invalid element for any action. Buttons go the other way round: the name is tested first
        // and PressButton does the lookup.
        AXError err = LiveWindow(e, &window);
        if (err != kAXErrorSuccess)
            return err;
        if (!PXAXNameIs(action, "AXRaise"))
            return kAXErrorActionUnsupported;
        pxproc::Activate(window);
        return kAXErrorSuccess;
    }
    if (e->kind == Kind::Application)
        return kAXErrorActionUnsupported;
    if (!PXAXNameIs(action, "AXPress"))
        return kAXErrorActionUnsupported;
    return PressButton(e);
}

// Reads the stored serial number without asking whether the process still runs, so it also answers
// for an application that has quit.
AXError AXUIElementGetPid(AXUIElementRef ref, pid_t* pid) {
    const __AXUIElement* e = Element(ref);
    if (!e || !pid)
        return kAXErrorIllegalArgument;
    *pid = pid_t(e->psn.lowLongOfPSN);
    return kAXErrorSuccess;
}

CFTypeID AXValueGetTypeID() {
    return kPXTypeIDAXValue;
}

// The type decides how many bytes are read from the caller's pointer, so the two must agree. A
// point {10, 20} is stored as origin {10, 20} with size {0, 0}, which keeps equal points equal in
// Equals.
AXValueRef AXValueCreate(AXValueType type, const void* value) {
    if (!value)
        return nullptr;
    auto* v = new __AXValue(type);
    switch (type) {
    case kAXValueCGPointType:
        std::memcpy(&v->rect.origin, value, sizeof(CGPoint));
        break;
    case kAXValueCGSizeType:
        std::memcpy(&v->rect.size, value, sizeof(CGSize));
        break;
    case kAXValueCGRectType:
        std::memcpy(&v->rect, value, sizeof(CGRect));
        break;
    default:
        // The new object has not been handed to anyone yet, so it is deleted directly when the
        // type is unknown.
        delete v;
        return nullptr;
    }
    return v;
}

AXValueType AXValueGetType(AXValueRef value) {
    auto* v = PXAs<const __AXValue>(value, kPXTypeIDAXValue);
    // 0 is not one of the AXValue types, which run from 1 to 3, so it marks a null or foreign
    // object.
    return v ? v->type : 0;
}

Boolean AXValueGetValue(AXValueRef value, AXValueType type, void* out) {
    auto* v = PXAs<const __AXValue>(value, kPXTypeIDAXValue);
    // The type must match exactly; a rectangle will not yield its origin as a point. On a mismatch
    // the caller's buffer is left untouched.
    if (!v || !out || v->type != type)
        return false;
    // AXValueCreate lets only three types through, so whatever is neither a point nor a size is a
    // rectangle.
    if (type == kAXValueCGPointType)
        std::memcpy(out, &v->rect.origin, sizeof(CGPoint));
    else if (type == kAXValueCGSizeType)
        std::memcpy(out, &v->rect.size, sizeof(CGSize));
    else
        std::memcpy(out, &v->rect, sizeof(CGRect));
    return true;
}
