// Inside the accessibility layer: the element of another program (an
// application, a window, a window's button, or a part of its menu bar read
// over the accessibility bus), shared by the window and the menu code.
// Nothing outside platform/ includes this.
#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFInternal.h"

#include <initializer_list>
#include <string>

constexpr CFTypeID kPXTypeIDAXUIElement = 101;

// What an element stands for. A menu-bar item and the menu it opens are one
// node on the bus (a menu), seen as two elements, as the program expects a
// menu bar: bar, bar items, one menu under each, its items.
enum class PXAXKind {
    Application,
    Window,
    CloseButton,
    ZoomButton,
    MinimizeButton,
    MenuBar,
    MenuBarItem,
    Menu,
    MenuItem
};

typedef struct _GObject GObject;

struct __AXUIElement : PXCFObject {
    __AXUIElement(PXAXKind k, const ProcessSerialNumber& p, UInt32 w, GObject* n = nullptr);
    ~__AXUIElement() override;
    bool Equals(const PXCFObject& other) const override {
        auto& o = static_cast<const __AXUIElement&>(other);
        return kind == o.kind && xid == o.xid && node == o.node &&
               psn.lowLongOfPSN == o.psn.lowLongOfPSN && psn.highLongOfPSN == o.psn.highLongOfPSN;
    }
    CFHashCode Hash() const override {
        return CFHashCode(xid) * 31 + psn.lowLongOfPSN + reinterpret_cast<CFHashCode>(node);
    }
    std::string Describe() const override {
        return "<AXUIElement " + std::to_string(int(kind)) + " pid " +
               std::to_string(psn.lowLongOfPSN) + " window " + std::to_string(xid) + ">";
    }
    bool IsMenuPart() const { return kind >= PXAXKind::MenuBar; }
    const PXAXKind kind;
    const ProcessSerialNumber psn; // the owning process
    const UInt32 xid;              // the window (0 for an application or a menu part)
    GObject* const node;           // the menu part's object on the bus (held), else null
};

// Whether the attribute or action name is that text.
bool PXAXNameIs(CFStringRef name, const char* text);
// A new string of the UTF-8 text (empty for null).
CFStringRef PXAXNewString(const char* s);
// A new array of attribute or action names.
CFArrayRef PXAXNewNameArray(std::initializer_list<const char*> names);

// The menu bar of the application of that process, read over the
// accessibility bus: the bar of its active window, else of its first window
// that has one. kAXErrorNoValue when it shows none; kAXErrorCannotComplete
// when the bus cannot be reached.
AXError PXCopyApplicationMenuBar(const ProcessSerialNumber& psn, pid_t pid, CFTypeRef* value);
// The calls of Accessibility.h for menu parts.
AXError PXMenuPartCopyAttributeValue(const __AXUIElement* e, CFStringRef name, CFTypeRef* value);
AXError PXMenuPartPerformAction(const __AXUIElement* e, CFStringRef action);
CFArrayRef PXMenuPartCopyAttributeNames(const __AXUIElement* e);
CFArrayRef PXMenuPartCopyActionNames(const __AXUIElement* e);
