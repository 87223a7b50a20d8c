// The program's windows as ATK sees them. Each window is a GtkWindow of our
// own subclass whose accessible object takes its children from the window's
// accessibility handler ("AXChildren"), one accessible object per element,
// kept by the element's identifier so that an assistive program's references
// stay good while the element lives.
//
// Questions from assistive programs arrive from the accessibility bus while
// the main loop runs, so they are answered at once. What the program changes
// (a redraw, a notification) is only noted then: once anyone has asked for
// the children, they are read again from an idle callback, never inside the
// program's own work on its records, and the bus is told which children came
// and went and whose name or selection changed. A child's name or selection
// shows on screen, so after a redraw of part of the window only the children
// under the redrawn area are read again (a window of many children redraws
// one of them often, as the pointer moves); a redraw of the whole window or a
// notification reads them all. Pressing an element also runs from an idle
// callback, so that whatever the press opens never runs inside a bus request.
#include "platform/accessibility/HIAccessibilityInternal.h"

#include "platform/cf/CFRef.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <cmath>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* kWindowKey = "pelorix-window";
constexpr const char* kPressActionName = "press";

struct ElementState {
    CFRef<AXUIElementRef> element;
    UInt64 identifier = 0;
    bool defunct = false;
    std::string name, description; // what get_name and get_description last gave
    std::string toldName;          // the name and selection the bus was last told of
    bool toldSelected = false;
    GdkRectangle area{}; // where it was last, in the window widget's coordinates
    bool placed = false; // whether area is known
};

struct Child {
    UInt64 identifier;
    AtkObject* object; // one reference
};

struct WindowState {
    WindowRef window = nullptr;
    std::vector<Child> children;
    bool loaded = false;
    guint refreshSource = 0;
    bool focusChanged = false;
    UInt64 focused = 0;
    bool hasFocused = false;
    bool rereadAll = false; // every child's name, selection and place are read again
    GdkRectangle redrawn{}; // the union of the areas redrawn since the last reading
    bool hasRedrawn = false;
};

} // namespace

// ---- GObject types ----------------------------------------------------------------

struct PXWindowWidget {
    GtkWindow parent;
};
struct PXWindowWidgetClass {
    GtkWindowClass parentClass;
};
struct PXWindowAccessible {
    GtkWindowAccessible parent;
    WindowState* state;
};
struct PXWindowAccessibleClass {
    GtkWindowAccessibleClass parentClass;
};
struct PXElementAccessible {
    AtkObject parent;
    ElementState* state;
};
struct PXElementAccessibleClass {
    AtkObjectClass parentClass;
};

static void px_window_accessible_component_init(AtkComponentIface* iface);
static void px_element_accessible_component_init(AtkComponentIface* iface);
static void px_element_accessible_action_init(AtkActionIface* iface);

G_DEFINE_TYPE(PXWindowWidget, px_window_widget, GTK_TYPE_WINDOW)
G_DEFINE_TYPE_WITH_CODE(PXWindowAccessible, px_window_accessible, GTK_TYPE_WINDOW_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                              px_window_accessible_component_init))
G_DEFINE_TYPE_WITH_CODE(PXElementAccessible, px_element_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                              px_element_accessible_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION,
                                                  px_element_accessible_action_init))

namespace {

// The window accessibles that exist, by their window: notifications find
// them here. A window that no assistive program has asked about has none.
std::map<WindowRef, PXWindowAccessible*>& Accessibles() {
    static std::map<WindowRef, PXWindowAccessible*> accessibles;
    return accessibles;
}

PXWindowAccessible* AsWindow(gpointer p) {
    return reinterpret_cast<PXWindowAccessible*>(p);
}
PXElementAccessible* AsElement(gpointer p) {
    return reinterpret_cast<PXElementAccessible*>(p);
}

// The live window an accessible stands for, or null.
WindowRef LiveWindow(WindowState* state) {
    return state && IsValidWindowPtr(state->window) ? state->window : nullptr;
}

WindowState* ParentState(AtkObject* element) {
    AtkObject* parent = element->accessible_parent;
    if (!parent || !G_TYPE_CHECK_INSTANCE_TYPE(parent, px_window_accessible_get_type()))
        return nullptr;
    return AsWindow(parent)->state;
}

std::string UTF8(CFStringRef s) {
    if (!s)
        return {};
    const CFIndex max =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
    std::string out(size_t(max), '\0');
    if (!CFStringGetCString(s, out.data(), max, kCFStringEncodingUTF8))
        return {};
    out.resize(strlen(out.c_str()));
    return out;
}

// The attribute's value when it has the type, retained; else null.
CFTypeRef CopyTyped(AXUIElementRef element, CFStringRef attribute, CFTypeID type) {
    CFRef<CFTypeRef> value;
    if (!element ||
        AXUIElementCopyAttributeValue(element, attribute, value.adopt()) != kAXErrorSuccess)
        return nullptr;
    return AdoptIfType<CFTypeRef>(value.release(), type).release();
}

std::string StringAttribute(AXUIElementRef element, CFStringRef attribute) {
    CFRef<CFTypeRef> value(CopyTyped(element, attribute, CFStringGetTypeID()));
    return UTF8(static_cast<CFStringRef>(value.get()));
}

// -1 when the element has no such Boolean.
int BooleanAttribute(AXUIElementRef element, CFStringRef attribute) {
    CFRef<CFTypeRef> value(CopyTyped(element, attribute, CFBooleanGetTypeID()));
    if (!value)
        return -1;
    return CFBooleanGetValue(static_cast<CFBooleanRef>(value.get())) ? 1 : 0;
}

// ---- The children of a window ------------------------------------------------------

struct Fresh {
    UInt64 identifier;
    CFRef<AXUIElementRef> element;
};

std::vector<Fresh> ReadChildren(WindowRef window) {
    std::vector<Fresh> fresh;
    CFRef<AXUIElementRef> self(AXUIElementCreateWithHIObjectAndIdentifier(window, 0));
    CFRef<CFTypeRef> value(CopyTyped(self, CFSTR("AXChildren"), CFArrayGetTypeID()));
    auto* list = static_cast<CFArrayRef>(value.get());
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); ++i) {
        auto element = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(list, i));
        if (!PXAXUIElementIsOwn(element) || AXUIElementGetHIObject(element) != window)
            continue;
        UInt64 identifier = 0;
        AXUIElementGetIdentifier(element, &identifier);
        CFRetain(element);
        fresh.push_back({identifier, CFRef<AXUIElementRef>(element)});
    }
    return fresh;
}

// Reads the child's name and selection; true for each that changed since
// the last reading.
void ReadNameAndSelection(ElementState* state, bool* nameChanged, bool* selectionChanged) {
    const std::string name = StringAttribute(state->element, CFSTR("AXTitle"));
    const bool selected = BooleanAttribute(state->element, CFSTR("AXSelected")) == 1;
    *nameChanged = name != state->toldName;
    *selectionChanged = selected != state->toldSelected;
    state->toldName = name;
    state->toldSelected = selected;
}

// The origin of the coordinates ATK asks in, in global coordinates.
CGPoint Origin(WindowRef window, AtkCoordType type) {
    Rect bounds{};
    if (type == ATK_XY_SCREEN || !window ||
        GetWindowBounds(window, kWindowContentRgn, &bounds) != noErr)
        return {0, 0};
    return {CGFloat(bounds.left), CGFloat(bounds.top)};
}

bool ReadPoint(AXUIElementRef element, CFStringRef attribute, AXValueType type, void* out) {
    CFRef<CFTypeRef> value(CopyTyped(element, attribute, AXValueGetTypeID()));
    return value && AXValueGetValue(static_cast<AXValueRef>(value.get()), type, out);
}

// Reads where the child is, in the window's own coordinates (those it draws
// in), which stay good while the window moves.
void ReadArea(ElementState* state, PXWindowAccessible* parent) {
    WindowRef window = LiveWindow(parent->state);
    CGPoint place{};
    CGSize size{};
    state->placed = window &&
                    ReadPoint(state->element, CFSTR("AXPosition"), kAXValueCGPointType, &place) &&
                    ReadPoint(state->element, CFSTR("AXSize"), kAXValueCGSizeType, &size);
    if (!state->placed)
        return;
    const CGPoint origin = Origin(window, ATK_XY_WINDOW);
    state->area = {gint(std::floor(place.x - origin.x)), gint(std::floor(place.y - origin.y)),
                   gint(std::ceil(size.width)), gint(std::ceil(size.height))};
}

AtkObject* NewElementAccessible(PXWindowAccessible* parent, AXUIElementRef element,
                                UInt64 identifier) {
    auto* object = AsElement(g_object_new(px_element_accessible_get_type(), nullptr));
    object->state->element = CFRef<AXUIElementRef>::Retain(element);
    object->state->identifier = identifier;
    bool nameChanged = false, selectionChanged = false;
    ReadNameAndSelection(object->state, &nameChanged, &selectionChanged);
    ReadArea(object->state, parent);
    AtkObject* atk = ATK_OBJECT(object);
    atk_object_initialize(atk, nullptr);
    atk_object_set_parent(atk, ATK_OBJECT(parent));
    return atk;
}

void MakeDefunct(AtkObject* object, bool notify) {
    ElementState* state = AsElement(object)->state;
    if (state->defunct)
        return;
    state->defunct = true;
    if (notify)
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

void RemoveChildAt(PXWindowAccessible* self, size_t index, bool notify) {
    AtkObject* object = self->state->children[index].object;
    self->state->children.erase(self->state->children.begin() + long(index));
    if (notify)
        g_signal_emit_by_name(self, "children-changed::remove", guint(index), object);
    MakeDefunct(object, notify);
    g_object_unref(object);
}

void DropChildren(PXWindowAccessible* self, bool notify) {
    for (size_t i = self->state->children.size(); i-- > 0;)
        RemoveChildAt(self, i, notify);
}

// Whether the children that stay keep their order in the new list.
bool KeptInOrder(const std::vector<Child>& kept, const std::vector<Fresh>& fresh) {
    size_t next = 0;
    for (const Fresh& f : fresh)
        if (next < kept.size() && kept[next].identifier == f.identifier)
            ++next;
    return next == kept.size();
}

// Whether what was redrawn since the last reading can show a change to the
// kept child: a child whose place is not known is always read.
bool MayHaveChanged(const WindowState* window, const ElementState* child) {
    if (window->rereadAll || !child->placed)
        return true;
    return window->hasRedrawn && gdk_rectangle_intersect(&child->area, &window->redrawn, nullptr);
}

// A kept child's name and selection as they are now, told when they changed.
void UpdateChild(PXWindowAccessible* parent, AtkObject* object) {
    ElementState* state = AsElement(object)->state;
    if (!MayHaveChanged(parent->state, state))
        return;
    if (parent->state->rereadAll)
        ReadArea(state, parent);
    bool nameChanged = false, selectionChanged = false;
    ReadNameAndSelection(state, &nameChanged, &selectionChanged);
    if (nameChanged)
        g_object_notify(G_OBJECT(object), "accessible-name");
    if (selectionChanged)
        atk_object_notify_state_change(object, ATK_STATE_SELECTED, state->toldSelected);
}

void Refresh(PXWindowAccessible* self, bool notify) {
    WindowState* state = self->state;
    state->loaded = true;
    WindowRef window = LiveWindow(state);
    std::vector<Fresh> fresh = window ? ReadChildren(window) : std::vector<Fresh>{};
    std::unordered_set<UInt64> freshIdentifiers;
    for (const Fresh& f : fresh)
        freshIdentifiers.insert(f.identifier);
    for (size_t i = state->children.size(); i-- > 0;)
        if (!freshIdentifiers.count(state->children[i].identifier))
            RemoveChildAt(self, i, notify);
    if (!KeptInOrder(state->children, fresh))
        DropChildren(self, notify);
    std::vector<Child> old;
    old.swap(state->children);
    size_t next = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (next < old.size() && old[next].identifier == fresh[i].identifier) {
            state->children.push_back(old[next++]);
            if (notify)
                UpdateChild(self, state->children.back().object);
            continue;
        }
        AtkObject* object = NewElementAccessible(self, fresh[i].element, fresh[i].identifier);
        state->children.push_back({fresh[i].identifier, object});
        if (notify)
            g_signal_emit_by_name(self, "children-changed::add", guint(i), object);
    }
    state->rereadAll = false;
    state->hasRedrawn = false;
}

AtkObject* FindChild(WindowState* state, UInt64 identifier) {
    for (const Child& child : state->children)
        if (child.identifier == identifier)
            return child.object;
    return nullptr;
}

// Moves the focused state to the window's focused child while the window is
// the active one; the children are told only when notify.
void UpdateFocus(PXWindowAccessible* self, bool notify) {
    WindowState* state = self->state;
    WindowRef window = LiveWindow(state);
    UInt64 identifier = 0;
    bool has = false;
    if (window && IsWindowActive(window)) {
        CFRef<AXUIElementRef> focused(PXCopyAccessibleFocusedChild(window));
        if (focused) {
            AXUIElementGetIdentifier(focused, &identifier);
            has = true;
        }
    }
    if (has == state->hasFocused && identifier == state->focused)
        return;
    AtkObject* old = state->hasFocused ? FindChild(state, state->focused) : nullptr;
    if (old && notify)
        atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
    state->hasFocused = has;
    state->focused = identifier;
    AtkObject* now = has ? FindChild(state, identifier) : nullptr;
    if (now && notify)
        atk_object_notify_state_change(now, ATK_STATE_FOCUSED, TRUE);
}

gboolean RunRefresh(gpointer data) {
    PXWindowAccessible* self = AsWindow(data);
    self->state->refreshSource = 0;
    Refresh(self, true);
    if (self->state->focusChanged) {
        self->state->focusChanged = false;
        UpdateFocus(self, true);
    }
    return G_SOURCE_REMOVE;
}

// rereadAll: every child's name, selection and place; otherwise those under
// the areas noted as redrawn. Children not yet asked for are read when they
// are: no one can have seen them, so a window no assistive program reads
// costs no reading of its elements as it redraws.
void ScheduleRefresh(PXWindowAccessible* self, bool rereadAll) {
    if (!self->state->loaded)
        return;
    self->state->rereadAll = self->state->rereadAll || rereadAll;
    if (!self->state->refreshSource)
        self->state->refreshSource = g_idle_add(RunRefresh, self);
}

void EnsureLoaded(PXWindowAccessible* self) {
    if (self->state->loaded)
        return;
    Refresh(self, false);
    self->state->focusChanged = false;
    UpdateFocus(self, false);
}

PXWindowAccessible* AccessibleOf(WindowRef window) {
    auto it = Accessibles().find(window);
    return it == Accessibles().end() ? nullptr : it->second;
}

// ---- Pressing ----------------------------------------------------------------------------

gboolean RunPress(gpointer data) {
    const CFRef<AXUIElementRef> element(static_cast<AXUIElementRef>(data));
    AXUIElementPerformAction(element, CFSTR("AXPress")); // the handler reports its own failure
    return G_SOURCE_REMOVE;
}

bool CanPress(AXUIElementRef element) {
    CFArrayRef names = nullptr;
    if (AXUIElementCopyActionNames(element, &names) != kAXErrorSuccess || !names)
        return false;
    CFRef<CFArrayRef> held(names);
    return CFArrayContainsValue(names, CFRangeMake(0, CFArrayGetCount(names)), CFSTR("AXPress"));
}

ElementState* LiveElement(AtkObject* object) {
    ElementState* state = AsElement(object)->state;
    if (state->defunct || !LiveWindow(ParentState(object)))
        return nullptr;
    return state;
}

} // namespace

CFStringRef HICopyAccessibilityRoleDescription(CFStringRef role, CFStringRef) {
    if (!role || !CFEqual(role, CFSTR("AXButton")))
        return nullptr;
    const char* name = atk_role_get_localized_name(ATK_ROLE_PUSH_BUTTON);
    return name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr;
}

// ---- The window widget ---------------------------------------------------------------------

static void px_window_widget_class_init(PXWindowWidgetClass* klass) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), px_window_accessible_get_type());
}

static void px_window_widget_init(PXWindowWidget*) {}

namespace {

// Each redraw may show other children, or other names or selections of the
// children it covers.
void NoteRedrawn(GtkWidget* widget, PXWindowAccessible* self, const GdkRectangle& area) {
    WindowState* state = self->state;
    if (state->hasRedrawn)
        gdk_rectangle_union(&state->redrawn, &area, &state->redrawn);
    else
        state->redrawn = area;
    state->hasRedrawn = true;
    const bool whole = area.x <= 0 && area.y <= 0 &&
                       area.x + area.width >= gtk_widget_get_allocated_width(widget) &&
                       area.y + area.height >= gtk_widget_get_allocated_height(widget);
    ScheduleRefresh(self, whole);
}

gboolean OnWidgetDrawn(GtkWidget* widget, cairo_t* cr, gpointer) {
    auto window = static_cast<WindowRef>(g_object_get_data(G_OBJECT(widget), kWindowKey));
    PXWindowAccessible* self = AccessibleOf(window);
    GdkRectangle clip{};
    if (self && gdk_cairo_get_clip_rectangle(cr, &clip))
        NoteRedrawn(widget, self, clip);
    return FALSE;
}

// The window goes: its children go with it, and notifications no longer
// find its accessible.
void OnWidgetDestroyed(GtkWidget* widget, gpointer) {
    auto window = static_cast<WindowRef>(g_object_get_data(G_OBJECT(widget), kWindowKey));
    if (PXWindowAccessible* self = AccessibleOf(window)) {
        Accessibles().erase(window);
        self->state->window = nullptr;
        DropChildren(self, true);
    }
    g_object_set_data(G_OBJECT(widget), kWindowKey, nullptr);
}

} // namespace

GtkWidget* PXNewAccessibleWindowWidget(WindowRef window, bool popup) {
    GtkWidget* widget =
        GTK_WIDGET(g_object_new(px_window_widget_get_type(), "type",
                                popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL, nullptr));
    g_object_set_data(G_OBJECT(widget), kWindowKey, window);
    g_signal_connect(widget, "draw", G_CALLBACK(OnWidgetDrawn), nullptr);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroyed), nullptr);
    return widget;
}

void PXAccessibleWindowRedrawn(WindowRef window, GtkWidget* widget, const cairo_region_t* area) {
    PXWindowAccessible* self = AccessibleOf(window);
    if (!self || cairo_region_is_empty(area))
        return;
    GdkRectangle extents{};
    cairo_region_get_extents(area, &extents);
    NoteRedrawn(widget, self, extents);
}

void PXAccessibleWindowNotify(WindowRef window, CFStringRef notification, UInt64) {
    PXWindowAccessible* self = AccessibleOf(window);
    if (!self)
        return;
    if (CFEqual(notification, kAXFocusedUIElementChangedNotification))
        self->state->focusChanged = true;
    else if (!CFEqual(notification, kAXUIElementDestroyedNotification))
        return;
    ScheduleRefresh(self, true);
}

// ---- The window's accessible -----------------------------------------------------------------

static void px_window_accessible_initialize(AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(px_window_accessible_parent_class)->initialize(object, data);
    PXWindowAccessible* self = AsWindow(object);
    auto window = static_cast<WindowRef>(g_object_get_data(G_OBJECT(data), kWindowKey));
    if (window && !AccessibleOf(window)) {
        self->state->window = window;
        Accessibles()[window] = self;
    }
}

static gint px_window_accessible_get_n_children(AtkObject* object) {
    PXWindowAccessible* self = AsWindow(object);
    EnsureLoaded(self);
    return gint(self->state->children.size());
}

static AtkObject* px_window_accessible_ref_child(AtkObject* object, gint index) {
    PXWindowAccessible* self = AsWindow(object);
    EnsureLoaded(self);
    if (index < 0 || size_t(index) >= self->state->children.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(self->state->children[size_t(index)].object));
}

static void px_window_accessible_finalize(GObject* object) {
    PXWindowAccessible* self = AsWindow(object);
    if (self->state->refreshSource)
        g_source_remove(self->state->refreshSource);
    if (self->state->window && AccessibleOf(self->state->window) == self)
        Accessibles().erase(self->state->window);
    DropChildren(self, false);
    delete self->state;
    G_OBJECT_CLASS(px_window_accessible_parent_class)->finalize(object);
}

static void px_window_accessible_class_init(PXWindowAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = px_window_accessible_initialize;
    atk->get_n_children = px_window_accessible_get_n_children;
    atk->ref_child = px_window_accessible_ref_child;
    G_OBJECT_CLASS(klass)->finalize = px_window_accessible_finalize;
}

static void px_window_accessible_init(PXWindowAccessible* self) {
    self->state = new WindowState;
}

static AtkObject* px_window_accessible_ref_accessible_at_point(AtkComponent* component, gint x,
                                                               gint y, AtkCoordType type) {
    PXWindowAccessible* self = AsWindow(component);
    WindowRef window = LiveWindow(self->state);
    if (!window)
        return nullptr;
    EnsureLoaded(self);
    const CGPoint origin = Origin(window, type);
    CFRef<AXUIElementRef> hit(
        PXCopyAccessibleChildAtPoint(window, CGPoint{origin.x + x, origin.y + y}));
    UInt64 identifier = 0;
    AXUIElementGetIdentifier(hit, &identifier);
    AtkObject* child = hit ? FindChild(self->state, identifier) : nullptr;
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

static void px_window_accessible_component_init(AtkComponentIface* iface) {
    iface->ref_accessible_at_point = px_window_accessible_ref_accessible_at_point;
}

// ---- An element's accessible
// ---------------------------------------------------------------------

static const gchar* px_element_accessible_get_name(AtkObject* object) {
    ElementState* state = AsElement(object)->state;
    if (LiveElement(object))
        state->name = StringAttribute(state->element, CFSTR("AXTitle"));
    return state->name.c_str();
}

static const gchar* px_element_accessible_get_description(AtkObject* object) {
    ElementState* state = AsElement(object)->state;
    if (LiveElement(object))
        state->description = StringAttribute(state->element, CFSTR("AXRoleDescription"));
    return state->description.c_str();
}

static AtkRole px_element_accessible_get_role(AtkObject* object) {
    ElementState* state = LiveElement(object);
    if (!state)
        return ATK_ROLE_UNKNOWN;
    const std::string role = StringAttribute(state->element, CFSTR("AXRole"));
    if (role == "AXButton" && StringAttribute(state->element, CFSTR("AXSubrole")) == "AXTabButton")
        return ATK_ROLE_PAGE_TAB;
    if (role == "AXButton" || role == "AXDockItem")
        return ATK_ROLE_PUSH_BUTTON;
    return ATK_ROLE_UNKNOWN;
}

static gint px_element_accessible_get_index_in_parent(AtkObject* object) {
    WindowState* parent = ParentState(object);
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].object == object)
            return gint(i);
    return -1;
}

static AtkStateSet* px_element_accessible_ref_state_set(AtkObject* object) {
    AtkStateSet* set = ATK_OBJECT_CLASS(px_element_accessible_parent_class)->ref_state_set(object);
    ElementState* state = LiveElement(object);
    if (!state) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    WindowState* parent = ParentState(object);
    for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE})
        atk_state_set_add_state(set, s);
    if (IsWindowVisible(parent->window))
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    const int selected = BooleanAttribute(state->element, CFSTR("AXSelected"));
    if (selected >= 0)
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
    if (selected == 1)
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
    if (parent->hasFocused && parent->focused == state->identifier)
        atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    return set;
}

static void px_element_accessible_finalize(GObject* object) {
    delete AsElement(object)->state;
    G_OBJECT_CLASS(px_element_accessible_parent_class)->finalize(object);
}

static void px_element_accessible_class_init(PXElementAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = px_element_accessible_get_name;
    atk->get_description = px_element_accessible_get_description;
    atk->get_role = px_element_accessible_get_role;
    atk->get_index_in_parent = px_element_accessible_get_index_in_parent;
    atk->ref_state_set = px_element_accessible_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = px_element_accessible_finalize;
}

static void px_element_accessible_init(PXElementAccessible* self) {
    self->state = new ElementState;
}

static void px_element_accessible_get_extents(AtkComponent* component, gint* x, gint* y,
                                              gint* width, gint* height, AtkCoordType type) {
    AtkObject* object = ATK_OBJECT(component);
    ElementState* state = LiveElement(object);
    CGPoint place{};
    CGSize size{};
    const bool known =
        state && ReadPoint(state->element, CFSTR("AXPosition"), kAXValueCGPointType, &place) &&
        ReadPoint(state->element, CFSTR("AXSize"), kAXValueCGSizeType, &size);
    const CGPoint origin = known ? Origin(ParentState(object)->window, type) : CGPoint{0, 0};
    if (x)
        *x = known ? gint(place.x - origin.x) : -1;
    if (y)
        *y = known ? gint(place.y - origin.y) : -1;
    if (width)
        *width = known ? gint(size.width) : -1;
    if (height)
        *height = known ? gint(size.height) : -1;
}

static void px_element_accessible_component_init(AtkComponentIface* iface) {
    iface->get_extents = px_element_accessible_get_extents;
}

static gint px_element_accessible_get_n_actions(AtkAction* action) {
    ElementState* state = LiveElement(ATK_OBJECT(action));
    return state && CanPress(state->element) ? 1 : 0;
}

static gboolean px_element_accessible_do_action(AtkAction* action, gint index) {
    if (index != 0 || px_element_accessible_get_n_actions(action) != 1)
        return FALSE;
    ElementState* state = AsElement(action)->state;
    g_idle_add(RunPress, const_cast<void*>(CFRetain(state->element)));
    return TRUE;
}

static const gchar* px_element_accessible_get_action_name(AtkAction* action, gint index) {
    return index == 0 && px_element_accessible_get_n_actions(action) == 1 ? kPressActionName
                                                                          : nullptr;
}

static void px_element_accessible_action_init(AtkActionIface* iface) {
    iface->get_n_actions = px_element_accessible_get_n_actions;
    iface->do_action = px_element_accessible_do_action;
    iface->get_name = px_element_accessible_get_action_name;
    iface->get_localized_name = px_element_accessible_get_action_name;
}
