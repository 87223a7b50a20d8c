// Other programs' menu bars, read over the accessibility bus (at-spi2) as a
// screen reader reads them: the programs of this desktop export their menus
// there, with each item's role, name, state, action and key binding.
#include "platform/accessibility/AccessibilityInternal.h"

#include "platform/cf/CFRef.h"
#include "platform/processes/ProcessesInternal.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <cctype>
#include <string>
#include <unistd.h>
#include <vector>

using Kind = PXAXKind;

namespace {

// How far the search for a window's menu bar looks: menu bars sit a few
// levels under their window, and a window's whole tree may be very large.
constexpr int kMenuBarMaxDepth = 8;
constexpr int kMenuBarMaxNodes = 400;

// The command-key modifiers as the program knows them (Command is Ctrl,
// Option is Alt, Control is Super).
constexpr SInt32 kModifierShift = 1 << 0;
constexpr SInt32 kModifierOption = 1 << 1;
constexpr SInt32 kModifierControl = 1 << 2;
constexpr SInt32 kModifierNoCommand = 1 << 3;

AtspiAccessible* Node(const __AXUIElement* e) {
    return ATSPI_ACCESSIBLE(e->node);
}

// The bus client asks for every program's accessibility events, to keep
// its cache of them fresh. Menus are read only for a paste, with the cache
// cleared first, so those events would only wake an idle program: once it
// has set up the client, it takes its requests for them back.
void StopOtherProgramsEvents() {
    static const char* const kRules[] = {
        "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
        "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'"};
    if (DBusConnection* bus = atspi_get_a11y_bus())
        for (const char* rule : kRules)
            dbus_bus_remove_match(bus, rule, nullptr); // no error asked: never waits
}

bool BusReady() {
    static const int state = [] {
        const int s = atspi_init();
        if (s == 0) // set up here, not by another user of the client
            StopOtherProgramsEvents();
        return s;
    }();
    return state >= 0;
}

// A string the bus handed over, freed here.
std::string Take(gchar* s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

AXUIElementRef NewPart(Kind kind, const ProcessSerialNumber& psn, AtspiAccessible* node) {
    return new __AXUIElement(kind, psn, 0, G_OBJECT(node));
}

bool HasState(AtspiAccessible* node, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool on = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return on;
}

// The children of a node, each held (the caller releases them).
std::vector<AtspiAccessible*> Children(AtspiAccessible* node) {
    std::vector<AtspiAccessible*> out;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr))
            out.push_back(child);
    return out;
}

void Release(std::vector<AtspiAccessible*>& nodes) {
    for (AtspiAccessible* n : nodes)
        if (n)
            g_object_unref(n);
    nodes.clear();
}

// The program's node on the bus (held), or null.
AtspiAccessible* CopyApplicationNode(pid_t pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    atspi_accessible_clear_cache(desktop);
    std::vector<AtspiAccessible*> apps = Children(desktop);
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible*& app : apps)
        if (!found && pid_t(atspi_accessible_get_process_id(app, nullptr)) == pid)
            std::swap(found, app);
    Release(apps);
    g_object_unref(desktop);
    return found;
}

// Parts of a window's tree that never hold its menu bar, and may be huge.
bool Skipped(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_TEXT:
        return true;
    default:
        return false;
    }
}

// The first menu bar under the node (held), within the search bounds.
AtspiAccessible* FindMenuBar(AtspiAccessible* node, int depth, int* budget) {
    if (depth > kMenuBarMaxDepth)
        return nullptr;
    std::vector<AtspiAccessible*> children = Children(node);
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible*& child : children) {
        if (found || --*budget < 0)
            break;
        const AtspiRole role = atspi_accessible_get_role(child, nullptr);
        if (role == ATSPI_ROLE_MENU_BAR)
            std::swap(found, child);
        else if (!Skipped(role))
            found = FindMenuBar(child, depth + 1, budget);
    }
    Release(children);
    return found;
}

// The menu bar of the program's active window, else of its first window
// that shows one (held), or null.
AtspiAccessible* FindApplicationMenuBar(AtspiAccessible* app) {
    std::vector<AtspiAccessible*> windows = Children(app);
    std::vector<AtspiAccessible*> ordered;
    for (AtspiAccessible* w : windows)
        if (HasState(w, ATSPI_STATE_ACTIVE))
            ordered.push_back(w);
    for (AtspiAccessible* w : windows)
        if (!HasState(w, ATSPI_STATE_ACTIVE))
            ordered.push_back(w);
    AtspiAccessible* found = nullptr;
    int budget = kMenuBarMaxNodes;
    for (AtspiAccessible* w : ordered)
        if (!found && budget > 0)
            found = FindMenuBar(w, 1, &budget);
    Release(windows);
    return found;
}

// ---- Command keys ----

// The modifier a key-binding name stands for; -1 for a name that is none.
SInt32 ModifierNamed(std::string name) {
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "primary" || name == "control" || name == "ctrl" || name == "ctl")
        return 0; // Command: present unless the key lacks it
    if (name == "shift" || name == "shft")
        return kModifierShift;
    if (name == "alt" || name == "mod1" || name == "meta" || name == "option")
        return kModifierOption;
    if (name == "super" || name == "hyper" || name == "mod4")
        return kModifierControl;
    return -1;
}

struct CommandKey {
    std::string character; // one character, letters in capitals; empty when none
    SInt32 modifiers = 0;
};

// An accelerator as the toolkits write it: "<Primary><Shift>v" (GTK) or
// "Ctrl+Shift+V". Only keys that type one character have a command
// character; a key without Ctrl has the no-Command modifier.
CommandKey ParseAccelerator(const std::string& text) {
    CommandKey out;
    std::vector<std::string> modifiers;
    std::string key = text;
    while (!key.empty() && key[0] == '<' && key.find('>') != std::string::npos) {
        modifiers.push_back(key.substr(1, key.find('>') - 1));
        key.erase(0, key.find('>') + 1);
    }
    for (size_t plus; key.size() > 1 && (plus = key.find('+', 1)) != std::string::npos;) {
        modifiers.push_back(key.substr(0, plus));
        key.erase(0, plus + 1);
    }
    if (key.size() != 1 || !std::isgraph(static_cast<unsigned char>(key[0])))
        return out;
    bool command = false;
    for (const std::string& name : modifiers) {
        const SInt32 bit = ModifierNamed(name);
        if (bit < 0)
            return out;
        command |= bit == 0;
        out.modifiers |= bit;
    }
    if (!command)
        out.modifiers |= kModifierNoCommand;
    out.character = std::string(1, char(std::toupper(static_cast<unsigned char>(key[0]))));
    return out;
}

// The item's key binding is "mnemonic;menu path;accelerator" (GTK), or the
// accelerator alone.
CommandKey ItemCommandKey(AtspiAccessible* node) {
    AtspiAction* action = atspi_accessible_get_action_iface(node);
    if (!action)
        return {};
    const std::string binding = Take(atspi_action_get_key_binding(action, 0, nullptr));
    g_object_unref(action);
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t semi; (semi = binding.find(';', start)) != std::string::npos; start = semi + 1)
        fields.push_back(binding.substr(start, semi - start));
    fields.push_back(binding.substr(start));
    if (fields.size() == 2)
        return {};
    return ParseAccelerator(fields.size() >= 3 ? fields[2] : fields[0]);
}

// ---- Attributes ----

bool IsItemRole(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// The menu's entries as elements of that kind.
CFArrayRef CopyEntries(const __AXUIElement* e, Kind kind) {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    std::vector<AtspiAccessible*> children = Children(Node(e));
    for (AtspiAccessible* child : children)
        if (IsItemRole(atspi_accessible_get_role(child, nullptr))) {
            CFRef<AXUIElementRef> part(NewPart(kind, e->psn, child));
            CFArrayAppendValue(list, part.get());
        }
    Release(children);
    return list;
}

// A bar item or an item that opens a submenu has that menu as its one child.
CFArrayRef CopySubmenu(const __AXUIElement* e) {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (atspi_accessible_get_role(Node(e), nullptr) == ATSPI_ROLE_MENU) {
        CFRef<AXUIElementRef> menu(NewPart(Kind::Menu, e->psn, Node(e)));
        CFArrayAppendValue(list, menu.get());
    }
    return list;
}

const char* RoleName(Kind kind) {
    switch (kind) {
    case Kind::MenuBar:
        return "AXMenuBar";
    case Kind::MenuBarItem:
        return "AXMenuBarItem";
    case Kind::Menu:
        return "AXMenu";
    default:
        return "AXMenuItem";
    }
}

CFNumberRef NewNumber(SInt32 value) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

AXError ItemAttribute(const __AXUIElement* e, CFStringRef name, CFTypeRef* value) {
    if (PXAXNameIs(name, "AXMenuItemCmdChar") || PXAXNameIs(name, "AXMenuItemCmdModifiers")) {
        const CommandKey key = ItemCommandKey(Node(e));
        if (key.character.empty())
            return kAXErrorNoValue;
        *value = PXAXNameIs(name, "AXMenuItemCmdChar")
                     ? CFTypeRef(PXAXNewString(key.character.c_str()))
                     : CFTypeRef(NewNumber(key.modifiers));
    } else if (PXAXNameIs(name, "AXTitle")) {
        *value = PXAXNewString(Take(atspi_accessible_get_name(Node(e), nullptr)).c_str());
    } else if (PXAXNameIs(name, "AXEnabled")) {
        *value =
            CFRetain(HasState(Node(e), ATSPI_STATE_ENABLED) ? kCFBooleanTrue : kCFBooleanFalse);
    } else if (PXAXNameIs(name, "AXChildren")) {
        *value = CopySubmenu(e);
    } else {
        return kAXErrorAttributeUnsupported;
    }
    return *value ? kAXErrorSuccess : kAXErrorFailure;
}

// The program's node has gone, or the bus cannot be reached.
AXError Unreachable(const __AXUIElement* e) {
    pid_t pid;
    return pxproc::PidOf(&e->psn, &pid) ? kAXErrorCannotComplete : kAXErrorInvalidUIElement;
}

} // namespace

__AXUIElement::__AXUIElement(PXAXKind k, const ProcessSerialNumber& p, UInt32 w, GObject* n)
    : PXCFObject(kPXTypeIDAXUIElement), kind(k), psn(p), xid(w),
      node(n ? G_OBJECT(g_object_ref(n)) : nullptr) {}

__AXUIElement::~__AXUIElement() {
    if (node)
        g_object_unref(node);
}

AXError PXCopyApplicationMenuBar(const ProcessSerialNumber& psn, pid_t pid, CFTypeRef* value) {
    if (pid == getpid())
        return kAXErrorNoValue; // the program's own menus are its own
    if (!BusReady())
        return kAXErrorCannotComplete;
    AtspiAccessible* app = CopyApplicationNode(pid);
    if (!app)
        return kAXErrorNoValue;
    atspi_accessible_clear_cache(app); // states and names as they are now
    AtspiAccessible* bar = FindApplicationMenuBar(app);
    g_object_unref(app);
    if (!bar)
        return kAXErrorNoValue;
    *value = NewPart(Kind::MenuBar, psn, bar);
    g_object_unref(bar);
    return kAXErrorSuccess;
}

AXError PXMenuPartCopyAttributeValue(const __AXUIElement* e, CFStringRef name, CFTypeRef* value) {
    pid_t pid;
    if (!pxproc::PidOf(&e->psn, &pid))
        return kAXErrorInvalidUIElement;
    if (PXAXNameIs(name, "AXRole")) {
        *value = PXAXNewString(RoleName(e->kind));
        return kAXErrorSuccess;
    }
    switch (e->kind) {
    case Kind::MenuBar:
        if (!PXAXNameIs(name, "AXChildren"))
            return kAXErrorAttributeUnsupported;
        *value = CopyEntries(e, Kind::MenuBarItem);
        return kAXErrorSuccess;
    case Kind::Menu:
        if (!PXAXNameIs(name, "AXChildren"))
            return kAXErrorAttributeUnsupported;
        *value = CopyEntries(e, Kind::MenuItem);
        return kAXErrorSuccess;
    case Kind::MenuBarItem:
        if (PXAXNameIs(name, "AXMenuItemCmdChar") || PXAXNameIs(name, "AXMenuItemCmdModifiers"))
            return kAXErrorAttributeUnsupported;
        return ItemAttribute(e, name, value);
    default:
        return ItemAttribute(e, name, value);
    }
}

AXError PXMenuPartPerformAction(const __AXUIElement* e, CFStringRef action) {
    if (e->kind == Kind::MenuBar || e->kind == Kind::Menu || !PXAXNameIs(action, "AXPress"))
        return kAXErrorActionUnsupported;
    AtspiAction* actions = atspi_accessible_get_action_iface(Node(e));
    if (!actions)
        return Unreachable(e);
    GError* error = nullptr;
    const bool done = atspi_action_get_n_actions(actions, &error) > 0 &&
                      atspi_action_do_action(actions, 0, &error);
    g_clear_error(&error);
    g_object_unref(actions);
    return done ? kAXErrorSuccess : Unreachable(e);
}

CFArrayRef PXMenuPartCopyAttributeNames(const __AXUIElement* e) {
    switch (e->kind) {
    case Kind::MenuBar:
    case Kind::Menu:
        return PXAXNewNameArray({"AXRole", "AXChildren"});
    case Kind::MenuBarItem:
        return PXAXNewNameArray({"AXRole", "AXTitle", "AXEnabled", "AXChildren"});
    default:
        return PXAXNewNameArray({"AXRole", "AXTitle", "AXEnabled", "AXChildren",
                                 "AXMenuItemCmdChar", "AXMenuItemCmdModifiers"});
    }
}

CFArrayRef PXMenuPartCopyActionNames(const __AXUIElement* e) {
    if (e->kind == Kind::MenuBar || e->kind == Kind::Menu)
        return PXAXNewNameArray({});
    return PXAXNewNameArray({"AXPress"});
}
