// System-wide hot keys as passive key grabs on the root window. X matches a
// grab on the exact modifier state, so each key is grabbed once for every
// combination of the lock modifiers (Caps, Num and Scroll Lock), which are on
// or off independently of what the user means to press. Which modifier bit a
// lock or Alt or Super sits on is read from the display's modifier mapping,
// and a change of the keyboard mapping grabs every key anew.
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Toolkit.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

struct OpaqueEventHotKeyRef {
    UInt32 virtualKey;
    UInt32 modifiers;
    EventHotKeyID id;
    int keycode = 0;                  // 0 while not grabbed
    unsigned mask = 0;                // the X modifiers asked for
    std::vector<unsigned> lockCombos; // the lock states grabbed with it
};

namespace {

struct ModifierBits {
    unsigned alt = Mod1Mask, super = Mod4Mask, num = 0, scroll = 0;
};

struct HotKeyState {
    Display* display = nullptr;
    GdkDisplay* gdkDisplay = nullptr;
    std::vector<EventHotKeyRef> keys;
    std::vector<EventHotKeyID> presses; // waiting for the main loop
    guint pressCall = 0;
    guint regrabCall = 0;
    int xkbEventBase = -1;
    UInt64 regrabs = 0;
};
HotKeyState gHotKeys;

// The modifier bit the key producing sym sits on (0 when none does).
unsigned ModifierOfKeysym(Display* display, XModifierKeymap* map, KeySym sym) {
    for (int mod = 0; mod < 8; ++mod)
        for (int i = 0; i < map->max_keypermod; ++i) {
            KeyCode code = map->modifiermap[mod * map->max_keypermod + i];
            if (code && XkbKeycodeToKeysym(display, code, 0, 0) == sym)
                return 1u << mod;
        }
    return 0;
}

ModifierBits ReadModifierBits(Display* display) {
    ModifierBits bits;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return bits;
    if (unsigned alt = ModifierOfKeysym(display, map, XK_Alt_L))
        bits.alt = alt;
    if (unsigned super = ModifierOfKeysym(display, map, XK_Super_L))
        bits.super = super;
    bits.num = ModifierOfKeysym(display, map, XK_Num_Lock);
    bits.scroll = ModifierOfKeysym(display, map, XK_Scroll_Lock);
    XFreeModifiermap(map);
    return bits;
}

unsigned XMaskForModifiers(UInt32 modifiers, const ModifierBits& bits) {
    unsigned mask = 0;
    if (modifiers & cmdKey)
        mask |= ControlMask;
    if (modifiers & optionKey)
        mask |= bits.alt;
    if (modifiers & controlKey)
        mask |= bits.super;
    if (modifiers & shiftKey)
        mask |= ShiftMask;
    return mask;
}

// Every on/off combination of the lock modifiers that are not part of the
// key's own modifiers.
std::vector<unsigned> LockCombos(unsigned keyMask, const ModifierBits& bits) {
    std::vector<unsigned> locks;
    for (unsigned lock : {unsigned(LockMask), bits.num, bits.scroll})
        if (lock && !(lock & keyMask) && std::find(locks.begin(), locks.end(), lock) == locks.end())
            locks.push_back(lock);
    std::vector<unsigned> combos;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned combo = 0;
        for (size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i))
                combo |= locks[i];
        combos.push_back(combo);
    }
    return combos;
}

unsigned AllLocks(const EventHotKeyRef key) {
    unsigned all = 0;
    for (unsigned combo : key->lockCombos)
        all |= combo;
    return all;
}

void Ungrab(EventHotKeyRef key) {
    if (!key->keycode)
        return;
    Window root = DefaultRootWindow(gHotKeys.display);
    gdk_x11_display_error_trap_push(gHotKeys.gdkDisplay);
    for (unsigned combo : key->lockCombos)
        XUngrabKey(gHotKeys.display, key->keycode, key->mask | combo, root);
    gdk_x11_display_error_trap_pop_ignored(gHotKeys.gdkDisplay);
    key->keycode = 0;
    key->lockCombos.clear();
}

bool SameGrab(const EventHotKeyRef a, int keycode, unsigned mask) {
    return a->keycode == keycode && a->mask == mask;
}

// Grabs the key with every lock combination; all or nothing.
OSStatus Grab(EventHotKeyRef key) {
    int keycode = int(PXXKeyCodeForVirtualKey(UInt16(key->virtualKey)));
    if (keycode == 0)
        return eventHotKeyInvalidErr;
    ModifierBits bits = ReadModifierBits(gHotKeys.display);
    unsigned mask = XMaskForModifiers(key->modifiers, bits);
    for (EventHotKeyRef other : gHotKeys.keys)
        if (other != key && SameGrab(other, keycode, mask))
            return eventHotKeyExistsErr;
    key->keycode = keycode;
    key->mask = mask;
    key->lockCombos = LockCombos(mask, bits);
    Window root = DefaultRootWindow(gHotKeys.display);
    gdk_x11_display_error_trap_push(gHotKeys.gdkDisplay);
    for (unsigned combo : key->lockCombos)
        XGrabKey(gHotKeys.display, keycode, mask | combo, root, False, GrabModeAsync,
                 GrabModeAsync);
    XSync(gHotKeys.display, False);
    int error = gdk_x11_display_error_trap_pop(gHotKeys.gdkDisplay);
    if (error == Success)
        return noErr;
    // The combinations taken before the refused one are given back.
    Ungrab(key);
    return error == BadAccess ? eventHotKeyExistsErr : eventInternalErr;
}

gboolean DeliverPresses(gpointer) {
    gHotKeys.pressCall = 0;
    std::vector<EventHotKeyID> presses;
    presses.swap(gHotKeys.presses);
    for (const EventHotKeyID& id : presses)
        PXSendApplicationEvent(kEventClassKeyboard, kEventHotKeyPressed, kEventParamDirectObject,
                               typeEventHotKeyID, sizeof id, &id);
    return G_SOURCE_REMOVE;
}

gboolean Regrab(gpointer) {
    gHotKeys.regrabCall = 0;
    for (EventHotKeyRef key : gHotKeys.keys)
        Ungrab(key);
    for (EventHotKeyRef key : gHotKeys.keys)
        Grab(key);
    ++gHotKeys.regrabs;
    return G_SOURCE_REMOVE;
}

bool IsMappingChange(const XEvent* event) {
    if (event->type == MappingNotify)
        return event->xmapping.request != MappingPointer;
    if (gHotKeys.xkbEventBase < 0 || event->type != gHotKeys.xkbEventBase)
        return false;
    int xkbType = reinterpret_cast<const XkbAnyEvent*>(event)->xkb_type;
    return xkbType == XkbMapNotify || xkbType == XkbNewKeyboardNotify;
}

EventHotKeyRef KeyForPress(const XKeyEvent& press) {
    for (EventHotKeyRef key : gHotKeys.keys)
        if (key->keycode && unsigned(key->keycode) == press.keycode &&
            (press.state & ~AllLocks(key) & 0xFF) == key->mask)
            return key;
    return nullptr;
}

GdkFilterReturn FilterHotKeys(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(xevent);
    if (IsMappingChange(event)) {
        if (event->type == MappingNotify)
            XRefreshKeyboardMapping(&event->xmapping);
        if (!gHotKeys.regrabCall)
            gHotKeys.regrabCall = g_idle_add(Regrab, nullptr);
        return GDK_FILTER_CONTINUE;
    }
    if ((event->type != KeyPress && event->type != KeyRelease) ||
        event->xkey.window != DefaultRootWindow(gHotKeys.display))
        return GDK_FILTER_CONTINUE;
    EventHotKeyRef key = KeyForPress(event->xkey);
    if (!key)
        return GDK_FILTER_CONTINUE;
    if (event->type == KeyPress) {
        gHotKeys.presses.push_back(key->id);
        if (!gHotKeys.pressCall)
            gHotKeys.pressCall = g_idle_add(DeliverPresses, nullptr);
    }
    return GDK_FILTER_REMOVE;
}

// Opens the hot keys' side of the display once: the filter that sees the
// presses and the mapping changes.
bool Ready() {
    if (gHotKeys.display)
        return true;
    if (!PXToolkitInit())
        return false;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return false;
    gHotKeys.gdkDisplay = gdkDisplay;
    gHotKeys.display = gdk_x11_display_get_xdisplay(gdkDisplay);
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(gHotKeys.display, &opcode, &gHotKeys.xkbEventBase, &error, &major,
                          &minor)) {
        unsigned mask = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(gHotKeys.display, XkbUseCoreKbd, mask, mask);
    } else {
        gHotKeys.xkbEventBase = -1;
    }
    gdk_window_add_filter(nullptr, FilterHotKeys, nullptr);
    return true;
}

} // namespace

OSStatus RegisterEventHotKey(UInt32 virtualKey, UInt32 modifiers, EventHotKeyID id, void*,
                             OptionBits, EventHotKeyRef* outRef) {
    if (!outRef)
        return paramErr;
    *outRef = nullptr;
    if (!Ready())
        return unimpErr;
    auto* key = new OpaqueEventHotKeyRef{virtualKey, modifiers, id, 0, 0, {}};
    OSStatus err = Grab(key);
    if (err != noErr) {
        delete key;
        return err;
    }
    gHotKeys.keys.push_back(key);
    *outRef = key;
    return noErr;
}

OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey) {
    auto at = std::find(gHotKeys.keys.begin(), gHotKeys.keys.end(), hotKey);
    if (!hotKey || at == gHotKeys.keys.end())
        return paramErr;
    Ungrab(hotKey);
    XFlush(gHotKeys.display);
    gHotKeys.keys.erase(at);
    delete hotKey;
    return noErr;
}

UInt64 PXCountHotKeyRegrabs() {
    return gHotKeys.regrabs;
}
