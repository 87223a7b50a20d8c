#include "platform/events/Keyboard.h"

#include "platform/services/EventQueue.h"
#include "platform/services/Services.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <string>

namespace {

// Virtual key code -> XKB name of the physical key at that position.
// Command sits on Ctrl, Option on Alt and Control on Super, as everywhere else.
struct KeyPosition {
    UInt16 virtualKey;
    const char* xkbName;
};

const KeyPosition kKeyPositions[] = {
    {0, "AC01"},   {1, "AC02"},   {2, "AC03"},   {3, "AC04"},   {4, "AC06"},   {5, "AC05"},
    {6, "AB01"},   {7, "AB02"},   {8, "AB03"},   {9, "AB04"},   {10, "LSGT"},  {11, "AB05"},
    {12, "AD01"},  {13, "AD02"},  {14, "AD03"},  {15, "AD04"},  {16, "AD06"},  {17, "AD05"},
    {18, "AE01"},  {19, "AE02"},  {20, "AE03"},  {21, "AE04"},  {22, "AE06"},  {23, "AE05"},
    {24, "AE12"},  {25, "AE09"},  {26, "AE07"},  {27, "AE11"},  {28, "AE08"},  {29, "AE10"},
    {30, "AD12"},  {31, "AD09"},  {32, "AD07"},  {33, "AD11"},  {34, "AD08"},  {35, "AD10"},
    {36, "RTRN"},  {37, "AC09"},  {38, "AC07"},  {39, "AC11"},  {40, "AC08"},  {41, "AC10"},
    {42, "BKSL"},  {43, "AB08"},  {44, "AB10"},  {45, "AB06"},  {46, "AB07"},  {47, "AB09"},
    {48, "TAB"},   {49, "SPCE"},  {50, "TLDE"},  {51, "BKSP"},  {53, "ESC"},   {54, "RCTL"},
    {55, "LCTL"},  {56, "LFSH"},  {57, "CAPS"},  {58, "LALT"},  {59, "LWIN"},  {60, "RTSH"},
    {61, "RALT"},  {62, "RWIN"},  {64, "FK17"},  {65, "KPDL"},  {67, "KPMU"},  {69, "KPAD"},
    {71, "NMLK"},  {72, "VOL+"},  {73, "VOL-"},  {74, "MUTE"},  {75, "KPDV"},  {76, "KPEN"},
    {78, "KPSU"},  {79, "FK18"},  {80, "FK19"},  {81, "KPEQ"},  {82, "KP0"},   {83, "KP1"},
    {84, "KP2"},   {85, "KP3"},   {86, "KP4"},   {87, "KP5"},   {88, "KP6"},   {89, "KP7"},
    {90, "FK20"},  {91, "KP8"},   {92, "KP9"},   {96, "FK05"},  {97, "FK06"},  {98, "FK07"},
    {99, "FK03"},  {100, "FK08"}, {101, "FK09"}, {103, "FK11"}, {105, "FK13"}, {106, "FK16"},
    {107, "FK14"}, {109, "FK10"}, {111, "FK12"}, {113, "FK15"}, {114, "INS"},  {115, "HOME"},
    {116, "PGUP"}, {117, "DELE"}, {118, "FK04"}, {119, "END"},  {120, "FK02"}, {121, "PGDN"},
    {122, "FK01"}, {123, "LEFT"}, {124, "RGHT"}, {125, "DOWN"}, {126, "UP"},
};

const char* XkbNameForVirtualKey(UInt16 virtualKey) {
    for (const KeyPosition& k : kKeyPositions)
        if (k.virtualKey == virtualKey)
            return k.xkbName;
    return nullptr;
}

// Keys whose symbols stand for the program's control characters.
struct SpecialSym {
    xkb_keysym_t sym;
    UniChar ch;
};

const SpecialSym kSpecialSyms[] = {
    {XKB_KEY_Return, 13},   {XKB_KEY_KP_Enter, 3}, {XKB_KEY_Tab, 9},    {XKB_KEY_ISO_Left_Tab, 9},
    {XKB_KEY_BackSpace, 8}, {XKB_KEY_Escape, 27},  {XKB_KEY_Clear, 27}, {XKB_KEY_Num_Lock, 27},
    {XKB_KEY_Left, 28},     {XKB_KEY_Right, 29},   {XKB_KEY_Up, 30},    {XKB_KEY_Down, 31},
    {XKB_KEY_Home, 1},      {XKB_KEY_End, 4},      {XKB_KEY_Prior, 11}, {XKB_KEY_Next, 12},
    {XKB_KEY_Delete, 127},  {XKB_KEY_Insert, 5},   {XKB_KEY_Help, 5},
};

struct Keymap {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_layout_index_t group = 0;
    bool fromTestLayout = false;
};

Keymap gKeymap;
xcb_connection_t* gXcb = nullptr;
bool gXcbTried = false;

xkb_context* Context() {
    if (!gKeymap.context)
        gKeymap.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return gKeymap.context;
}

// The display's keymap is read through xkbcommon's X11 part, which brings the
// XKB protocol library with it: loaded when a key is first named or typed,
// not at every start.
struct XkbX11 {
    decltype(&xkb_x11_setup_xkb_extension) setupExtension = nullptr;
    decltype(&xkb_x11_get_core_keyboard_device_id) coreKeyboard = nullptr;
    decltype(&xkb_x11_keymap_new_from_device) keymapFromDevice = nullptr;
    decltype(&xkb_x11_state_new_from_device) stateFromDevice = nullptr;
};

const XkbX11* LoadXkbX11() {
    return PXLoadLibraryTable<XkbX11>(
        "libxkbcommon-x11.so.0", "The keyboard layout cannot be read", [](void* lib, XkbX11& x) {
            return PXBindSymbol(lib, "xkb_x11_setup_xkb_extension", x.setupExtension) &&
                   PXBindSymbol(lib, "xkb_x11_get_core_keyboard_device_id", x.coreKeyboard) &&
                   PXBindSymbol(lib, "xkb_x11_keymap_new_from_device", x.keymapFromDevice) &&
                   PXBindSymbol(lib, "xkb_x11_state_new_from_device", x.stateFromDevice);
        });
}

xcb_connection_t* XcbConnection() {
    if (gXcbTried)
        return gXcb;
    gXcbTried = true;
    const XkbX11* xkb = getenv("DISPLAY") ? LoadXkbX11() : nullptr;
    if (!xkb)
        return nullptr;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    if (!xkb->setupExtension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                             XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                             nullptr)) {
        xcb_disconnect(c);
        return nullptr;
    }
    gXcb = c;
    return gXcb;
}

// Reads the display's keymap afresh, so a layout switch is seen at once.
void RefreshKeymap() {
    if (gKeymap.fromTestLayout)
        return;
    xcb_connection_t* c = XcbConnection();
    if (!c || !Context())
        return;
    // A connection was only made once the library was loaded.
    const XkbX11* xkb = LoadXkbX11();
    int32_t device = xkb->coreKeyboard(c);
    if (device < 0)
        return;
    xkb_keymap* km = xkb->keymapFromDevice(Context(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!km)
        return;
    xkb_state* state = xkb->stateFromDevice(km, c, device);
    if (gKeymap.keymap)
        xkb_keymap_unref(gKeymap.keymap);
    gKeymap.keymap = km;
    gKeymap.group = state ? xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    if (state)
        xkb_state_unref(state);
}

// A state with no modifier held and Num Lock on, so that the keypad types
// digits, as the program's stored key codes expect.
xkb_state* PlainState() {
    if (!gKeymap.keymap)
        return nullptr;
    xkb_state* state = xkb_state_new(gKeymap.keymap);
    if (!state)
        return nullptr;
    xkb_mod_index_t num = xkb_keymap_mod_get_index(gKeymap.keymap, XKB_MOD_NAME_NUM);
    xkb_mod_mask_t locked = num == XKB_MOD_INVALID ? 0 : (1u << num);
    xkb_state_update_mask(state, 0, 0, locked, 0, 0, gKeymap.group);
    return state;
}

void AppendUtf32(std::u16string& out, uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

std::u16string CharactersForSym(xkb_keysym_t sym) {
    std::u16string out;
    for (const SpecialSym& s : kSpecialSyms)
        if (s.sym == sym) {
            out.push_back(s.ch);
            return out;
        }
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35) {
        out.push_back(16);
        return out;
    }
    uint32_t cp = xkb_keysym_to_utf32(sym);
    if (cp != 0)
        AppendUtf32(out, cp);
    return out;
}

} // namespace

UInt32 PXXKeyCodeForVirtualKey(UInt16 virtualKey) {
    const char* name = XkbNameForVirtualKey(virtualKey);
    if (!name)
        return 0;
    RefreshKeymap();
    if (!gKeymap.keymap)
        return 0;
    xkb_keycode_t code = xkb_keymap_key_by_name(gKeymap.keymap, name);
    return code == XKB_KEYCODE_INVALID ? 0 : code;
}

bool PXVirtualKeyForXKeyCode(UInt32 xKeyCode, UInt16* virtualKey) {
    RefreshKeymap();
    if (!gKeymap.keymap)
        return false;
    const char* name = xkb_keymap_key_get_name(gKeymap.keymap, xKeyCode);
    if (!name)
        return false;
    for (const KeyPosition& k : kKeyPositions)
        if (strcmp(k.xkbName, name) == 0) {
            *virtualKey = k.virtualKey;
            return true;
        }
    return false;
}

bool PXKeyboardLayoutAvailable() {
    RefreshKeymap();
    return gKeymap.keymap != nullptr;
}

std::u16string PXTranslateVirtualKey(UInt16 virtualKey) {
    UInt32 code = PXXKeyCodeForVirtualKey(virtualKey);
    if (code == 0)
        return {};
    xkb_state* state = PlainState();
    if (!state)
        return {};
    const xkb_keysym_t* syms = nullptr;
    int n = xkb_state_key_get_syms(state, code, &syms);
    std::u16string out;
    for (int i = 0; i < n; ++i)
        out += CharactersForSym(syms[i]);
    xkb_state_unref(state);
    return out;
}

std::u16string PXCharactersForKeySymbol(UInt32 keySymbol) {
    return CharactersForSym(xkb_keysym_t(keySymbol));
}

// A connection of its own for reading the keyboard's state: it sees the
// modifiers even while another program holds the keyboard (during its drag).
static Display* StateDisplay() {
    static Display* display = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        display = getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    }
    return display;
}

UInt32 GetCurrentKeyModifiers() {
    // The pointer's answer of this instant holds the keys too: a pass of the
    // loop that asked for the pointer asks no second time for the keys.
    EventModifiers recent = 0;
    if (PXRecentKeyModifiers(&recent))
        return recent;
    Display* display = StateDisplay();
    if (!display)
        return 0;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy,
                       &mask))
        return 0;
    UInt32 mods = 0;
    if (mask & ControlMask)
        mods |= cmdKey;
    if (mask & Mod1Mask)
        mods |= optionKey;
    if (mask & Mod4Mask)
        mods |= controlKey;
    if (mask & ShiftMask)
        mods |= shiftKey;
    if (mask & LockMask)
        mods |= alphaLock;
    return mods;
}

bool PXUseKeyboardLayoutForTesting(const char* layout) {
    if (gKeymap.keymap) {
        xkb_keymap_unref(gKeymap.keymap);
        gKeymap.keymap = nullptr;
    }
    gKeymap.fromTestLayout = false;
    gKeymap.group = 0;
    if (!layout || !*layout)
        return true;
    if (!Context())
        return false;
    xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    gKeymap.keymap = xkb_keymap_new_from_names(Context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    gKeymap.fromTestLayout = gKeymap.keymap != nullptr;
    return gKeymap.fromTestLayout;
}
