#include "platform/appearance/Appearance.h"

#include "platform/graphics/PortsPrivate.h"
#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <initializer_list>
#include <vector>

namespace {

// One node of a style path: "name.class.class" with its state.
struct StyleNode {
    const char* name;
    std::initializer_list<const char*> classes;
    GtkStateFlags state;
};

// Style contexts for a chain of CSS nodes, each the parent of the next, as
// GTK draws its own widgets; released together.
class StyleChain {
public:
    explicit StyleChain(std::initializer_list<StyleNode> nodes) {
        for (const StyleNode& node : nodes)
            Append(node);
    }
    ~StyleChain() {
        for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
            g_object_unref(*it);
    }
    StyleChain(const StyleChain&) = delete;
    StyleChain& operator=(const StyleChain&) = delete;

    GtkStyleContext* operator[](size_t i) const { return contexts_[i]; }
    GtkStyleContext* Last() const { return contexts_.back(); }

private:
    void Append(const StyleNode& node) {
        GtkStyleContext* parent = contexts_.empty() ? nullptr : contexts_.back();
        GtkWidgetPath* path = parent ? gtk_widget_path_copy(gtk_style_context_get_path(parent))
                                     : gtk_widget_path_new();
        gtk_widget_path_append_type(path, G_TYPE_NONE);
        gtk_widget_path_iter_set_object_name(path, -1, node.name);
        for (const char* c : node.classes)
            gtk_widget_path_iter_add_class(path, -1, c);
        gtk_widget_path_iter_set_state(path, -1, node.state);
        GtkStyleContext* context = gtk_style_context_new();
        gtk_style_context_set_path(context, path);
        gtk_style_context_set_parent(context, parent);
        gtk_style_context_set_state(context, node.state);
        gtk_widget_path_unref(path);
        contexts_.push_back(context);
    }

    std::vector<GtkStyleContext*> contexts_;
};

// A cairo context on the current port in its QuickDraw coordinates; null
// when there is no port or the GTK theme cannot be read.
class PortDrawing {
public:
    PortDrawing() {
        GetPort(&port_);
        if (!port_ || !IsValidPort(port_) || !PXToolkitInit())
            return;
        cr_ = PXCreatePortCairo(port_);
    }
    ~PortDrawing() {
        if (!cr_)
            return;
        cairo_surface_flush(cairo_get_target(cr_));
        cairo_destroy(cr_);
        if (changed_.right > changed_.left)
            QDAddRectToDirtyRegion(port_, &changed_);
    }
    PortDrawing(const PortDrawing&) = delete;
    PortDrawing& operator=(const PortDrawing&) = delete;

    cairo_t* cr() const { return cr_; }
    GrafPtr port() const { return port_; }
    // Limits the drawing to r and notes it as changed.
    void ClipTo(const Rect& r) {
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
        changed_ = r;
    }

private:
    GrafPtr port_ = nullptr;
    cairo_t* cr_ = nullptr;
    Rect changed_ = {0, 0, 0, 0};
};

bool IsEmpty(const Rect* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

// Draws the node's box (background, then frame) inside its margin.
void RenderBox(GtkStyleContext* context, cairo_t* cr, double x, double y, double w, double h) {
    GtkBorder margin;
    gtk_style_context_get_margin(context, gtk_style_context_get_state(context), &margin);
    x += margin.left;
    y += margin.top;
    w -= margin.left + margin.right;
    h -= margin.top + margin.bottom;
    if (w <= 0 || h <= 0)
        return;
    gtk_render_background(context, cr, x, y, w, h);
    gtk_render_frame(context, cr, x, y, w, h);
}

struct Box {
    double x, y, w, h;
};

Box BoxOf(const Rect& r) {
    return Box{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

void RenderBox(GtkStyleContext* context, cairo_t* cr, const Box& box) {
    RenderBox(context, cr, box.x, box.y, box.w, box.h);
}

// Runs draw(cr, port) on the current port limited to bounds: paramErr for an
// empty rectangle, unimpErr without a port or a GTK theme to draw with.
template <typename Draw> OSStatus DrawInPort(const Rect* bounds, Draw draw) {
    if (IsEmpty(bounds))
        return paramErr;
    PortDrawing drawing;
    if (!drawing.cr())
        return unimpErr;
    drawing.ClipTo(*bounds);
    draw(drawing.cr(), drawing.port());
    return noErr;
}

GtkStateFlags FlagsOfDrawState(ThemeDrawState state) {
    switch (state) {
    case kThemeStateInactive:
        return GTK_STATE_FLAG_BACKDROP;
    case kThemeStatePressed:
        return GTK_STATE_FLAG_ACTIVE;
    case kThemeStateUnavailable:
        return GTK_STATE_FLAG_INSENSITIVE;
    case kThemeStateUnavailableInactive:
        return GtkStateFlags(GTK_STATE_FLAG_INSENSITIVE | GTK_STATE_FLAG_BACKDROP);
    default:
        return GTK_STATE_FLAG_NORMAL;
    }
}

GtkStateFlags FlagsOfTabStyle(ThemeTabStyle style) {
    switch (style) {
    case kThemeTabFront:
        return GTK_STATE_FLAG_CHECKED;
    case kThemeTabFrontInactive:
        return GtkStateFlags(GTK_STATE_FLAG_CHECKED | GTK_STATE_FLAG_BACKDROP);
    case kThemeTabFrontUnavailable:
        return GtkStateFlags(GTK_STATE_FLAG_CHECKED | GTK_STATE_FLAG_INSENSITIVE);
    case kThemeTabNonFrontPressed:
        return GTK_STATE_FLAG_ACTIVE;
    case kThemeTabNonFrontInactive:
        return GTK_STATE_FLAG_BACKDROP;
    case kThemeTabNonFrontUnavailable:
        return GTK_STATE_FLAG_INSENSITIVE;
    default:
        return GTK_STATE_FLAG_NORMAL;
    }
}

const char* HeaderClassOfDirection(ThemeTabDirection direction) {
    switch (direction) {
    case kThemeTabSouth:
        return "bottom";
    case kThemeTabEast:
        return "right";
    case kThemeTabWest:
        return "left";
    default:
        return "top";
    }
}

// A tab of a notebook whose header is on the direction's side.
class TabChain : public StyleChain {
public:
    TabChain(ThemeTabStyle style, ThemeTabDirection direction)
        : StyleChain{{"notebook", {"frame"}, GTK_STATE_FLAG_NORMAL},
                     {"header", {HeaderClassOfDirection(direction)}, GTK_STATE_FLAG_NORMAL},
                     {"tabs", {}, GTK_STATE_FLAG_NORMAL},
                     {"tab", {}, FlagsOfTabStyle(style)}} {}
};

// ---- Brushes ----

enum class BrushLook { None, WindowActive, WindowInactive, Selection };

BrushLook LookOfBrush(ThemeBrush brush) {
    switch (brush) {
    case kThemeBrushDialogBackgroundActive:
    case kThemeBrushAlertBackgroundActive:
    case kThemeBrushModelessDialogBackgroundActive:
    case kThemeBrushUtilityWindowBackgroundActive:
    case kThemeBrushDocumentWindowBackground:
    case kThemeBrushFinderWindowBackground:
        return BrushLook::WindowActive;
    case kThemeBrushDialogBackgroundInactive:
    case kThemeBrushAlertBackgroundInactive:
    case kThemeBrushModelessDialogBackgroundInactive:
    case kThemeBrushUtilityWindowBackgroundInactive:
        return BrushLook::WindowInactive;
    case kThemeBrushDragHilite:
        return BrushLook::Selection;
    default:
        return BrushLook::None;
    }
}

struct Pen {
    GrafPtr port = nullptr;
    BrushLook look = BrushLook::None;
};
Pen gPen;

// The brush over the whole area from the port's origin to the rectangle's
// far corner, so that its pattern lies as it would in the window; clipped
// to the rectangle by the caller.
void RenderBrush(BrushLook look, cairo_t* cr, const Rect& r) {
    double x = std::min<int>(0, r.left), y = std::min<int>(0, r.top);
    double w = r.right - x, h = r.bottom - y;
    GtkStateFlags window =
        look == BrushLook::WindowInactive ? GTK_STATE_FLAG_BACKDROP : GTK_STATE_FLAG_NORMAL;
    StyleChain chain{{"window", {"background"}, window},
                     {"list", {}, GTK_STATE_FLAG_NORMAL},
                     {"row", {}, GTK_STATE_FLAG_SELECTED}};
    gtk_render_background(chain[0], cr, x, y, w, h);
    if (look == BrushLook::Selection)
        gtk_render_background(chain[2], cr, x, y, w, h);
}

} // namespace

OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean) {
    BrushLook look = LookOfBrush(brush);
    if (look == BrushLook::None)
        return appearanceBadBrushIndexErr;
    if (!PXToolkitInit())
        return unimpErr;
    GetPort(&gPen.port);
    gPen.look = look;
    return noErr;
}

void PaintRect(const Rect* r) {
    DrawInPort(r, [r](cairo_t* cr, GrafPtr port) {
        if (gPen.port == port && gPen.look != BrushLook::None) {
            RenderBrush(gPen.look, cr, *r);
            return;
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    });
}

OSStatus DrawThemeTab(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                      ThemeTabTitleDrawUPP labelProc, URefCon userData) {
    OSStatus status = DrawInPort(bounds, [&](cairo_t* cr, GrafPtr) {
        TabChain chain(style, direction);
        // The strip under the tab first: themes that draw only the front tab
        // still give every tab the strip's colour.
        Box box = BoxOf(*bounds);
        gtk_render_background(chain[1], cr, box.x, box.y, box.w, box.h);
        RenderBox(chain.Last(), cr, box);
    });
    if (status == noErr && labelProc)
        labelProc(bounds, style, direction, 32, true, userData);
    return status;
}

OSStatus GetThemeTabRegion(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                           RgnHandle region) {
    if (IsEmpty(bounds) || !region)
        return paramErr;
    if (!PXToolkitInit())
        return unimpErr;
    TabChain chain(style, direction);
    GtkBorder margin;
    gtk_style_context_get_margin(chain.Last(), gtk_style_context_get_state(chain.Last()), &margin);
    Rect inner = {SInt16(bounds->top + margin.top), SInt16(bounds->left + margin.left),
                  SInt16(bounds->bottom - margin.bottom), SInt16(bounds->right - margin.right)};
    if (IsEmpty(&inner))
        SetEmptyRgn(region);
    else
        RectRgn(region, &inner);
    return noErr;
}

OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind,
                         const ThemeButtonDrawInfo* newInfo, const ThemeButtonDrawInfo*,
                         ThemeEraseUPP eraseProc, ThemeButtonDrawUPP labelProc, URefCon userData) {
    if (IsEmpty(bounds) || !newInfo)
        return paramErr;
    if (eraseProc)
        eraseProc(bounds, userData, 32, true);
    int state = FlagsOfDrawState(newInfo->state);
    if (newInfo->value == kThemeButtonOn)
        state |= GTK_STATE_FLAG_CHECKED;
    if (newInfo->value == kThemeButtonMixed)
        state |= GTK_STATE_FLAG_INCONSISTENT;
    GtkStateFlags flags = GtkStateFlags(state);
    OSStatus status = DrawInPort(bounds, [&](cairo_t* cr, GrafPtr) {
        Box box = BoxOf(*bounds);
        if (kind == kThemeCheckBox || kind == kThemeSmallCheckBox) {
            StyleChain chain{{"checkbutton", {}, flags}, {"check", {}, flags}};
            gtk_render_background(chain.Last(), cr, box.x, box.y, box.w, box.h);
            gtk_render_check(chain.Last(), cr, box.x, box.y, box.w, box.h);
        } else if (kind == kThemeRadioButton || kind == kThemeSmallRadioButton) {
            StyleChain chain{{"radiobutton", {}, flags}, {"radio", {}, flags}};
            gtk_render_background(chain.Last(), cr, box.x, box.y, box.w, box.h);
            gtk_render_option(chain.Last(), cr, box.x, box.y, box.w, box.h);
        } else {
            bool round = kind == kThemeRoundButton || kind == kThemeLargeRoundButton;
            StyleChain chain{{"button", {round ? "circular" : "text-button"}, flags}};
            RenderBox(chain.Last(), cr, box);
        }
    });
    if (status == noErr && labelProc)
        labelProc(bounds, kind, newInfo, userData, 32, true);
    return status;
}

OSStatus DrawThemeTabPane(const Rect* bounds, ThemeDrawState state) {
    return DrawInPort(bounds, [&](cairo_t* cr, GrafPtr) {
        StyleChain chain{{"notebook", {"frame"}, FlagsOfDrawState(state)},
                         {"stack", {}, FlagsOfDrawState(state)}};
        Box box = BoxOf(*bounds);
        // The pane's page over its background, then its frame over both.
        gtk_render_background(chain[0], cr, box.x, box.y, box.w, box.h);
        gtk_render_background(chain[1], cr, box.x, box.y, box.w, box.h);
        gtk_render_frame(chain[0], cr, box.x, box.y, box.w, box.h);
    });
}

// ---- Menus ----------------------------------------------------------------------

namespace {

GtkStateFlags FlagsOfMenuState(ThemeMenuState state) {
    switch (state) {
    case kThemeMenuSelected:
        return GTK_STATE_FLAG_PRELIGHT;
    case kThemeMenuDisabled:
        return GTK_STATE_FLAG_INSENSITIVE;
    default:
        return GTK_STATE_FLAG_NORMAL;
    }
}

} // namespace

OSStatus DrawThemeMenuBackground(const Rect* bounds) {
    return DrawInPort(bounds, [&](cairo_t* cr, GrafPtr) {
        StyleChain chain{{"window", {"popup"}, GTK_STATE_FLAG_NORMAL},
                         {"menu", {}, GTK_STATE_FLAG_NORMAL}};
        const Box box = BoxOf(*bounds);
        gtk_render_background(chain[0], cr, box.x, box.y, box.w, box.h);
        RenderBox(chain[1], cr, box);
    });
}

OSStatus DrawThemeMenuItemBackground(const Rect* bounds, ThemeMenuState state) {
    return DrawInPort(bounds, [&](cairo_t* cr, GrafPtr) {
        StyleChain chain{{"window", {"popup"}, GTK_STATE_FLAG_NORMAL},
                         {"menu", {}, GTK_STATE_FLAG_NORMAL},
                         {"menuitem", {}, FlagsOfMenuState(state)}};
        RenderBox(chain.Last(), cr, BoxOf(*bounds));
    });
}

// ---- Text colours -------------------------------------------------------------

namespace {

struct TextColourNode {
    ThemeTextColor color;
    const char* name;        // the CSS node whose text colour it is
    const char* windowClass; // of the window it lies in; null: a plain window
    GtkStateFlags state;
};
const TextColourNode kTextColourNodes[] = {
    {kThemeTextColorDialogActive, "label", "background", GTK_STATE_FLAG_NORMAL},
    {kThemeTextColorDialogInactive, "label", "background", GTK_STATE_FLAG_BACKDROP},
    {kThemeTextColorModelessDialogActive, "label", "background", GTK_STATE_FLAG_NORMAL},
    {kThemeTextColorModelessDialogInactive, "label", "background", GTK_STATE_FLAG_BACKDROP},
    {kThemeTextColorBevelButtonActive, "button", nullptr, GTK_STATE_FLAG_NORMAL},
    {kThemeTextColorBevelButtonInactive, "button", nullptr, GTK_STATE_FLAG_BACKDROP},
    {kThemeTextColorBevelButtonPressed, "button", nullptr, GTK_STATE_FLAG_ACTIVE},
    {kThemeTextColorTabFrontActive, "tab", nullptr, GTK_STATE_FLAG_CHECKED},
};

UInt16 Channel(double v) {
    return UInt16(std::clamp(v, 0.0, 1.0) * 65535.0);
}

} // namespace

OSStatus GetThemeTextColor(ThemeTextColor color, SInt16, Boolean, RGBColor* outColor) {
    const TextColourNode* node = nullptr;
    for (const TextColourNode& n : kTextColourNodes)
        if (n.color == color)
            node = &n;
    if (!outColor || !node)
        return paramErr;
    if (!PXToolkitInit())
        return unimpErr;
    GdkRGBA rgba;
    if (color == kThemeTextColorTabFrontActive) {
        // The label of a notebook's front tab.
        StyleChain chain({{"notebook", {"frame"}, GTK_STATE_FLAG_NORMAL},
                          {"header", {"top"}, GTK_STATE_FLAG_NORMAL},
                          {"tabs", {}, GTK_STATE_FLAG_NORMAL},
                          {node->name, {}, node->state},
                          {"label", {}, node->state}});
        gtk_style_context_get_color(chain.Last(), node->state, &rgba);
    } else if (node->windowClass) {
        StyleChain chain({{"window", {node->windowClass}, GTK_STATE_FLAG_NORMAL},
                          {node->name, {}, node->state}});
        gtk_style_context_get_color(chain.Last(), node->state, &rgba);
    } else {
        StyleChain chain({{"window", {}, GTK_STATE_FLAG_NORMAL}, {node->name, {}, node->state}});
        gtk_style_context_get_color(chain.Last(), node->state, &rgba);
    }
    *outColor = RGBColor{Channel(rgba.red), Channel(rgba.green), Channel(rgba.blue)};
    return noErr;
}
