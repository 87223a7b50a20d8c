#include "platform/cursors/Cursors.h"

#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Toolkit.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Cursor images larger than this are refused (a cursor is a small picture).
constexpr int kMaxCursorSide = 256;
constexpr int kMaxAnimatedFrames = 256;

struct LoadedCursor {
    Cursor cursor{};
    CursPtr master = nullptr;
    std::vector<UInt8> pixels;
    GdkCursor* shown = nullptr;
    ~LoadedCursor() {
        if (shown)
            g_object_unref(shown);
    }
};

std::map<SInt16, std::unique_ptr<LoadedCursor>> gCursors;
std::vector<std::unique_ptr<LoadedCursor>> gRetired; // handles given out stay valid
CFRef<CFDictionaryRef> gTable;
bool gTableRead = false;

PXCursorState gState = {true, kThemeArrowCursor, 0};
UInt32 gChanges = 0;

std::string CursorsFolder() {
    std::string resources = PXGetBundleResourcesPath();
    return resources.empty() ? std::string() : resources + "/Cursors";
}

// The cursors' table (hot spots and animated cursors); null when missing.
CFDictionaryRef Table() {
    if (gTableRead)
        return gTable;
    gTableRead = true;
    std::string folder = CursorsFolder();
    if (folder.empty())
        return nullptr;
    gTable = AdoptIfType<CFDictionaryRef>(
        PXCreatePropertyListFromFile(folder + "/Cursors.plist", 1 << 20), CFDictionaryGetTypeID());
    return gTable;
}

CFTypeRef TableValue(const std::string& key, CFTypeID type) {
    CFDictionaryRef table = Table();
    if (!table)
        return nullptr;
    CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8));
    CFTypeRef v = k ? CFDictionaryGetValue(table, k.get()) : nullptr;
    return v && CFGetTypeID(v) == type ? v : nullptr;
}

bool NumberAt(CFArrayRef array, CFIndex i, SInt32* out) {
    if (i >= CFArrayGetCount(array))
        return false;
    CFTypeRef v = CFArrayGetValueAtIndex(array, i);
    return v && CFGetTypeID(v) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, out);
}

// The entry's hot spot; false when the entry or its hot spot is missing.
bool HotSpot(SInt16 id, int width, int height, Point* hot) {
    auto entry =
        static_cast<CFDictionaryRef>(TableValue(std::to_string(id), CFDictionaryGetTypeID()));
    if (!entry)
        return false;
    auto spot = static_cast<CFArrayRef>(CFDictionaryGetValue(entry, CFSTR("HotSpot")));
    if (!spot || CFGetTypeID(spot) != CFArrayGetTypeID())
        return false;
    SInt32 x = 0, y = 0;
    if (!NumberAt(spot, 0, &x) || !NumberAt(spot, 1, &y) || x < 0 || y < 0 || x >= width ||
        y >= height)
        return false;
    *hot = Point{SInt16(y), SInt16(x)};
    return true;
}

std::unique_ptr<LoadedCursor> LoadCursor(SInt16 id) {
    std::string folder = CursorsFolder();
    if (folder.empty())
        return nullptr;
    std::string path = folder + "/" + std::to_string(id) + ".png";
    GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (!image)
        return nullptr;
    int w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
    Point hot;
    std::unique_ptr<LoadedCursor> c;
    if (w > 0 && h > 0 && w <= kMaxCursorSide && h <= kMaxCursorSide && HotSpot(id, w, h, &hot)) {
        GdkPixbuf* rgba = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
        c = std::make_unique<LoadedCursor>();
        c->pixels.resize(size_t(w) * size_t(h) * 4);
        const guchar* src = gdk_pixbuf_read_pixels(rgba);
        int stride = gdk_pixbuf_get_rowstride(rgba);
        for (int row = 0; row < h; row++)
            std::memcpy(&c->pixels[size_t(row) * size_t(w) * 4], src + size_t(row) * size_t(stride),
                        size_t(w) * 4);
        g_object_unref(rgba);
        c->cursor = Cursor{id, SInt16(w), SInt16(h), hot, c->pixels.data()};
        c->master = &c->cursor;
    }
    g_object_unref(image);
    return c;
}

LoadedCursor* FindLoaded(const Cursor* cursor) {
    auto found = gCursors.find(cursor->resourceID);
    if (found != gCursors.end() && &found->second->cursor == cursor)
        return found->second.get();
    for (auto& c : gRetired)
        if (&c->cursor == cursor)
            return c.get();
    return nullptr;
}

// Shows the cursor over every window of the program.
void Show(GdkCursor* cursor) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(l->data));
        if (w)
            gdk_window_set_cursor(w, cursor);
    }
    g_list_free(windows);
}

const char* ThemeCursorName(ThemeCursor c) {
    static const char* const kNames[] = {
        "default",     "copy",     "alias",    "context-menu", "text",     "crosshair",
        "cell",        "wait",     "grabbing", "grab",         "pointer",  "grabbing",
        "grabbing",    "grabbing", "progress", "w-resize",     "e-resize", "ew-resize",
        "not-allowed", "n-resize", "s-resize", "ns-resize",    "default"};
    return c < sizeof kNames / sizeof kNames[0] ? kNames[c] : nullptr;
}

} // namespace

OSStatus SetThemeCursor(ThemeCursor cursor) {
    const char* name = ThemeCursorName(cursor);
    if (!name)
        return paramErr;
    gState = PXCursorState{true, cursor, 0};
    gChanges++;
    if (!PXToolkitReady())
        return noErr;
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* shown = gdk_cursor_new_from_name(display, name);
    if (!shown) // a theme without that cursor: the arrow
        shown = gdk_cursor_new_from_name(display, "default");
    Show(shown);
    if (shown)
        g_object_unref(shown);
    return noErr;
}

CursHandle GetCursor(SInt16 cursorID) {
    auto found = gCursors.find(cursorID);
    if (found != gCursors.end())
        return &found->second->master;
    std::unique_ptr<LoadedCursor> c = LoadCursor(cursorID);
    if (!c)
        return nullptr;
    CursHandle h = &c->master;
    gCursors[cursorID] = std::move(c);
    return h;
}

void SetCursor(const Cursor* cursor) {
    if (!cursor)
        return;
    LoadedCursor* c = FindLoaded(cursor);
    gState = PXCursorState{false, 0, cursor->resourceID};
    gChanges++;
    if (!PXToolkitReady())
        return;
    GdkCursor* shown = c ? c->shown : nullptr;
    if (!shown) {
        GdkPixbuf* image =
            gdk_pixbuf_new_from_data(cursor->pixels, GDK_COLORSPACE_RGB, TRUE, 8, cursor->width,
                                     cursor->height, cursor->width * 4, nullptr, nullptr);
        shown = gdk_cursor_new_from_pixbuf(gdk_display_get_default(), image, cursor->hotSpot.h,
                                           cursor->hotSpot.v);
        g_object_unref(image);
        if (c)
            c->shown = shown; // kept with the cursor
    }
    Show(shown);
    if (!c && shown)
        g_object_unref(shown);
}

void InitCursor() {
    SetThemeCursor(kThemeArrowCursor);
}

Handle PXGetAnimatedCursorResource(SInt16 id) {
    auto frames =
        static_cast<CFArrayRef>(TableValue("acur " + std::to_string(id), CFArrayGetTypeID()));
    if (!frames)
        return nullptr;
    CFIndex n = CFArrayGetCount(frames);
    if (n < 1 || n > kMaxAnimatedFrames)
        return nullptr;
    Handle h = NewHandleClear(4 + 4 * n);
    if (!h)
        return nullptr;
    auto* p = reinterpret_cast<UInt8*>(*h);
    p[0] = UInt8(n >> 8);
    p[1] = UInt8(n);
    for (CFIndex i = 0; i < n; i++) {
        SInt32 frame = 0;
        if (!NumberAt(frames, i, &frame) || frame < -32768 || frame > 32767) {
            DisposeHandle(h);
            return nullptr;
        }
        p[4 + 4 * i] = UInt8(UInt16(frame) >> 8);
        p[5 + 4 * i] = UInt8(frame);
    }
    return h;
}

PXCursorState PXGetCursorState() {
    return gState;
}

UInt32 PXCountCursorChanges() {
    return gChanges;
}

void PXFlushCursorCache() {
    for (auto& entry : gCursors)
        gRetired.push_back(std::move(entry.second));
    gCursors.clear();
    gTable.reset();
    gTableRead = false;
}
