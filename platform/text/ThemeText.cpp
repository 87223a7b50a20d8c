// Theme text boxes and Core Graphics text through pango on the contexts'
// cairo surfaces.
#include "platform/text/ThemeText.h"

#include "platform/text/FontMap.h"
#include "platform/text/StyledText.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/OverRuns.h"
#include "platform/graphics/PortsPrivate.h"
#include "platform/ui/Toolkit.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The program's text state where no port is current.
OpaqueGrafPtr gNoPortText;

OpaqueGrafPtr* TextPort() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port ? port : &gNoPortText;
}

// The desktop's font: family and size (points).
struct DesktopFont {
    std::string family = "Sans";
    int size = 10;
};
const DesktopFont& SystemFont() {
    static DesktopFont font;
    static bool read = false;
    if (read)
        return font;
    read = true;
    if (!PXToolkitInit())
        return font;
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
    PangoFontDescription* desc = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    if (const char* family = pango_font_description_get_family(desc))
        font.family = family;
    if (int size = pango_font_description_get_size(desc) / PANGO_SCALE; size > 0)
        font.size = size;
    pango_font_description_free(desc);
    return font;
}

using FontPtr = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

FontPtr MakeFont(const std::string& family, double size, bool bold, bool italic) {
    FontPtr d(pango_font_description_new(), pango_font_description_free);
    pango_font_description_set_family(d.get(), family.c_str());
    pango_font_description_set_absolute_size(d.get(), std::max(1.0, size) * PANGO_SCALE);
    if (bold)
        pango_font_description_set_weight(d.get(), PANGO_WEIGHT_BOLD);
    if (italic)
        pango_font_description_set_style(d.get(), PANGO_STYLE_ITALIC);
    return d;
}

// The font of a theme font ID: the desktop's font at the size and weight of
// each role; the port's QuickDraw font for the current-port font.
FontPtr ThemeFont(ThemeFontID id) {
    const DesktopFont& system = SystemFont();
    int size = system.size;
    bool bold = false;
    switch (id) {
    case kThemeCurrentPortFont: {
        OpaqueGrafPtr* port = TextPort();
        Str255 name = {0};
        if (port->txFont != 0)
            GetFontName(port->txFont, name);
        std::string family =
            name[0] ? std::string(reinterpret_cast<char*>(name + 1), name[0]) : system.family;
        return MakeFont(family, port->txSize > 0 ? port->txSize : 12, port->txFace & 1,
                        port->txFace & 2);
    }
    case kThemeSmallSystemFont:
        size = std::max(9, size - 2);
        break;
    case kThemeSmallEmphasizedSystemFont:
        size = std::max(9, size - 2), bold = true;
        break;
    case kThemeEmphasizedSystemFont:
        bold = true;
        break;
    case kThemeLabelFont:
        size = std::max(9, size - 2);
        break;
    case kThemeMiniSystemFont:
        size = std::max(8, size - 3);
        break;
    case kPXThemeFileLabelFont:
        size = 12;
        break;
    case kPXThemeDockLabelFont:
        size = 12, bold = true;
        break;
    default:
        break;
    }
    return MakeFont(system.family, size, bold, false);
}

// The text as UTF-8; false for null or invalid text. The string keeps its
// UTF-8 once made, so names drawn at every redraw are not encoded again; a
// replacement character in it may stand for a lone surrogate, which only
// the strict conversion tells.
bool TextUTF8(CFStringRef text, std::string* out) {
    if (!text)
        return false;
    const char* kept = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
    if (kept && !std::strstr(kept, "\xEF\xBF\xBD")) {
        out->assign(kept);
        return true;
    }
    CFIndex length = CFStringGetLength(text);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    out->resize(size_t(size));
    if (!CFStringGetCString(text, out->data(), size, kCFStringEncodingUTF8))
        return false;
    out->resize(std::strlen(out->c_str()));
    return true;
}

} // namespace

PangoFontMap* PXFontMap() {
    PXToolkitInit();
    return pango_cairo_font_map_get_default(); // owned by pango
}

std::vector<std::string> PXCopyFontFamilyNames() {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(PXFontMap(), &families, &count);
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n)
        names.push_back(pango_font_family_get_name(families[n]));
    g_free(families);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return g_ascii_strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

namespace {

PangoContext* MeasuringContext() {
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(PXFontMap());
        pango_cairo_context_set_resolution(c, 72.0);
        return c;
    }();
    return context;
}

// Drawing follows each cairo context's transform and font options: one
// pango context for each such look, so that the lines kept for it stay laid
// out (bringing one context in step with another look would lay out every
// kept line again).
PangoContext* DrawingContext(cairo_t* cr) {
    struct Look {
        double xx, yx, xy, yy;
        cairo_font_options_t* options;
        PangoContext* context;
    };
    static std::vector<Look>* looks = new std::vector<Look>;
    constexpr size_t kMaxLooks = 16;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(cr, own);
    cairo_font_options_merge(options, own);
    cairo_font_options_destroy(own);
    for (const Look& look : *looks)
        if (look.xx == m.xx && look.yx == m.yx && look.xy == m.xy && look.yy == m.yy &&
            cairo_font_options_equal(look.options, options)) {
            cairo_font_options_destroy(options);
            return look.context;
        }
    if (looks->size() == kMaxLooks) {
        // Its layouts go with it when they are next pushed out.
        cairo_font_options_destroy(looks->front().options);
        g_object_unref(looks->front().context);
        looks->erase(looks->begin());
    }
    PangoContext* c = pango_font_map_create_context(PXFontMap());
    pango_cairo_context_set_resolution(c, 72.0);
    pango_cairo_update_context(cr, c);
    looks->push_back(Look{m.xx, m.yx, m.xy, m.yy, options, c});
    return c;
}

// A one-line layout of the text; width 0 leaves it unconstrained.
PangoLayout* NewOneLine(PangoContext* context, const std::string& utf8, PangoFontDescription* font,
                        const HIThemeTextInfo& info, double width) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    if (width > 0 && info.truncationPosition != kHIThemeTextTruncationNone) {
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, info.truncationPosition == kHIThemeTextTruncationMiddle
                                               ? PANGO_ELLIPSIZE_MIDDLE
                                               : PANGO_ELLIPSIZE_END);
    }
    return layout;
}

// What a kept line is laid out from: the context, the font (for the port's
// font the port's text settings too, as the desktop's font is read once),
// the width it is truncated to (-1: not truncated) and the text.
struct LineKey {
    PangoContext* context;
    ThemeFontID font;
    SInt16 portFont, portSize;
    UInt8 portFace;
    int width;
    UInt32 truncation;
    std::string text;
    bool operator==(const LineKey& o) const {
        return context == o.context && font == o.font && portFont == o.portFont &&
               portSize == o.portSize && portFace == o.portFace && width == o.width &&
               truncation == o.truncation && text == o.text;
    }
};

struct LineKeyHash {
    size_t operator()(const LineKey& k) const {
        size_t h = std::hash<std::string>()(k.text);
        for (size_t v : {size_t(reinterpret_cast<uintptr_t>(k.context)), size_t(k.font),
                         size_t(UInt16(k.portFont)), size_t(UInt16(k.portSize)), size_t(k.portFace),
                         size_t(k.width), size_t(k.truncation)})
            h = h * 31 + v;
        return h;
    }
};

// Laid-out lines kept for reuse: docks draw and measure the same names
// again and again, and laying a line out (choosing fonts, shaping) costs far
// more than drawing it. A kept layout follows its context: when the
// context's transform or font options change, pango lays it out anew.
class KeptLayouts {
public:
    // The layout, with a reference for the caller.
    PangoLayout* Get(PangoContext* context, const std::string& utf8, const HIThemeTextInfo& info,
                     double width) {
        const bool truncates = width > 0 && info.truncationPosition != kHIThemeTextTruncationNone;
        LineKey key{context,
                    info.fontID,
                    0,
                    0,
                    0,
                    truncates ? int(width * PANGO_SCALE) : -1,
                    info.truncationPosition,
                    utf8};
        if (info.fontID == kThemeCurrentPortFont) {
            const OpaqueGrafPtr* port = TextPort();
            key.portFont = port->txFont, key.portSize = port->txSize, key.portFace = port->txFace;
        }
        auto found = index_.find(key);
        if (found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            return PANGO_LAYOUT(g_object_ref(found->second->second));
        }
        FontPtr font = ThemeFont(info.fontID);
        PangoLayout* layout = NewOneLine(context, utf8, font.get(), info, width);
        order_.emplace_front(key, layout);
        index_.emplace(std::move(key), order_.begin());
        if (order_.size() > kCapacity) {
            g_object_unref(order_.back().second);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return PANGO_LAYOUT(g_object_ref(layout));
    }

private:
    static constexpr size_t kCapacity = 1024;
    using Entry = std::pair<LineKey, PangoLayout*>;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<LineKey, std::list<Entry>::iterator, LineKeyHash> index_;
};

PangoLayout* OneLine(PangoContext* context, const std::string& utf8, const HIThemeTextInfo& info,
                     double width) {
    static KeptLayouts* kept = new KeptLayouts;
    return kept->Get(context, utf8, info, width);
}

// ---- Text kept as pictures ----------------------------------------------------

// Greyscale text drawn over a transparent picture and that picture laid
// over a surface give the surface the pixels the text drawn on it directly
// gives: each pixel is the source through the glyphs' coverage over what
// lies there, in one step. So text drawn again and again at the same
// sub-pixel place in the same colour (the names of a dock's items) is kept
// as a picture of its ink and laid down in one composite. Colour-fringed
// (sub-pixel) glyphs blend each colour channel apart, which a picture's one
// alpha cannot hold: they are always drawn directly.
constexpr size_t kKeptTextBytes = 2 * 1024 * 1024;
constexpr int kInkMargin = 2; // pixels of smoothing beyond the ink's extent
constexpr size_t kSeenNotes = 8192;

int gKeptTextScopes = 0;

struct TextPictureKey {
    PangoLayout* layout; // held by the picture, so it cannot be reused
    double rgba[4];
    double fx, fy; // the text origin's place within its device pixel
    bool operator==(const TextPictureKey& o) const {
        return layout == o.layout && std::equal(rgba, rgba + 4, o.rgba) && fx == o.fx && fy == o.fy;
    }
};

struct TextPictureHash {
    size_t operator()(const TextPictureKey& k) const {
        size_t h = std::hash<const void*>()(k.layout);
        for (double v : {k.rgba[0], k.rgba[1], k.rgba[2], k.rgba[3], k.fx, k.fy})
            h = h * 31 + std::hash<double>()(v);
        return h;
    }
};

struct TextPicture {
    cairo_surface_t* surface = nullptr;     // null: the text has no ink
    int dx = 0, dy = 0;                     // its top left from the origin's device pixel
    std::shared_ptr<const PXOverRuns> runs; // its ink as runs, where they could be made
    size_t Bytes() const {
        return (surface ? size_t(cairo_image_surface_get_stride(surface)) *
                              size_t(cairo_image_surface_get_height(surface))
                        : 0) +
               (runs ? runs->Bytes() : 0);
    }
};

// The smallest box of the picture's pixels that holds all its ink: laying
// down a clear pixel changes nothing, so the smoothing margin around the
// ink and what the ink's extent overstates need not be laid down at every
// drawing. {0, 0, 0, 0} for a picture without ink.
struct InkBox {
    int left, top, right, bottom;
};
InkBox InkBoxOf(cairo_surface_t* surface) {
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    InkBox box{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if (row[x]) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
    }
    return box.left < box.right ? box : InkBox{0, 0, 0, 0};
}

// The picture cut to its ink box.
TextPicture CutToInk(TextPicture picture) {
    if (cairo_surface_status(picture.surface) != CAIRO_STATUS_SUCCESS)
        return picture;
    const InkBox box = InkBoxOf(picture.surface);
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w == cairo_image_surface_get_width(picture.surface) &&
        h == cairo_image_surface_get_height(picture.surface))
        return picture;
    cairo_surface_t* cut = w > 0 ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h) : nullptr;
    if (cut && cairo_surface_status(cut) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cut);
        return picture;
    }
    if (cut) {
        const int from = cairo_image_surface_get_stride(picture.surface);
        const int to = cairo_image_surface_get_stride(cut);
        const unsigned char* source = cairo_image_surface_get_data(picture.surface);
        unsigned char* target = cairo_image_surface_get_data(cut);
        for (int y = 0; y < h; ++y)
            std::memcpy(target + ptrdiff_t(y) * to,
                        source + ptrdiff_t(y + box.top) * from + ptrdiff_t(box.left) * 4,
                        size_t(w) * 4);
        cairo_surface_mark_dirty(cut);
    }
    cairo_surface_destroy(picture.surface);
    return TextPicture{cut, picture.dx + box.left, picture.dy + box.top, nullptr};
}

class KeptTextPictures {
public:
    // The picture for the key, made by draw when the text is drawn the
    // second time; null when there is none to lay down. A text drawn once
    // (every name of every dock at start-up) makes no picture: drawing it
    // apart would cost a second drawing and memory for nothing.
    template <typename Draw>
    const TextPicture* Get(const TextPictureKey& key, const PangoRectangle& ink, Draw draw) {
        auto found = index_.find(key);
        if (found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            ++counts_.hits;
            return &found->second->second;
        }
        if (!SeenBefore(key))
            return nullptr;
        ++counts_.misses;
        TextPicture picture = Make(ink, draw);
        if (picture.Bytes() > kKeptTextBytes) {
            cairo_surface_destroy(picture.surface);
            return nullptr;
        }
        g_object_ref(key.layout);
        order_.emplace_front(key, picture);
        index_.emplace(key, order_.begin());
        bytes_ += picture.Bytes();
        while (bytes_ > kKeptTextBytes)
            DropLast();
        return &order_.front().second;
    }

    void Flush() {
        while (!order_.empty())
            DropLast();
        seen_.clear();
    }

    PXKeptTextCounts Counts() const {
        PXKeptTextCounts c = counts_;
        c.pictures = UInt32(order_.size());
        c.bytes = bytes_;
        return c;
    }

private:
    template <typename Draw> static TextPicture Make(const PangoRectangle& ink, Draw draw) {
        TextPicture picture;
        if (ink.width <= 0 || ink.height <= 0)
            return picture;
        picture.dx = ink.x - kInkMargin;
        picture.dy = ink.y - kInkMargin;
        picture.surface = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, ink.width + 2 * kInkMargin + 1, ink.height + 2 * kInkMargin + 1);
        cairo_t* cr = cairo_create(picture.surface);
        cairo_translate(cr, -picture.dx, -picture.dy);
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(picture.surface);
        picture = CutToInk(picture);
        picture.runs = PXOverRuns::FromSurface(picture.surface);
        return picture;
    }

    // Whether the key was drawn before; notes it if not. The notes are
    // forgotten all at once when they grow many.
    bool SeenBefore(const TextPictureKey& key) {
        if (seen_.size() >= kSeenNotes)
            seen_.clear();
        return !seen_.insert(TextPictureHash()(key)).second;
    }

    void DropLast() {
        Entry& last = order_.back();
        bytes_ -= last.second.Bytes();
        cairo_surface_destroy(last.second.surface);
        g_object_unref(last.first.layout);
        index_.erase(last.first);
        order_.pop_back();
    }

    using Entry = std::pair<TextPictureKey, TextPicture>;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<TextPictureKey, std::list<Entry>::iterator, TextPictureHash> index_;
    std::unordered_set<size_t> seen_;
    size_t bytes_ = 0;
    PXKeptTextCounts counts_{};
};

KeptTextPictures& KeptText() {
    static KeptTextPictures* kept = new KeptTextPictures;
    return *kept;
}

// Whether text on cr can be kept as a picture: kept text is asked for,
// whole-pixel steps along the device's axes, laid over, greyscale.
bool TextKeepable(cairo_t* cr) {
    if (!gKeptTextScopes || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0)
        return false;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_font_options(target, options);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(cr, own);
    cairo_font_options_merge(options, own);
    const bool grey = cairo_font_options_get_antialias(options) != CAIRO_ANTIALIAS_SUBPIXEL;
    cairo_font_options_destroy(own);
    cairo_font_options_destroy(options);
    return grey && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Shows the layout at (x, y) in cr's colour rgba, through a kept picture
// where it may be; false when it must be drawn directly.
bool ShowKeptLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const double* rgba) {
    if (!TextKeepable(cr))
        return false;
    double ox = x, oy = y;
    cairo_user_to_device(cr, &ox, &oy);
    const double px = std::floor(ox), py = std::floor(oy);
    TextPictureKey key{layout, {rgba[0], rgba[1], rgba[2], rgba[3]}, ox - px, oy - py};
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    const TextPicture* picture = KeptText().Get(key, ink, [&](cairo_t* on) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_get_font_options(cr, options);
        cairo_set_font_options(on, options);
        cairo_font_options_destroy(options);
        cairo_set_source_rgba(on, rgba[0], rgba[1], rgba[2], rgba[3]);
        cairo_move_to(on, key.fx, key.fy);
        pango_cairo_show_layout(on, layout);
    });
    if (!picture)
        return false;
    if (!picture->surface)
        return true;
    const double left = px + picture->dx, top = py + picture->dy;
    if (picture->runs && picture->runs->OverInto(cr, int(left), int(top)))
        return true;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, picture->surface, left, top);
    cairo_rectangle(cr, left, top, cairo_image_surface_get_width(picture->surface),
                    cairo_image_surface_get_height(picture->surface));
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

} // namespace

PXKeptTextScope::PXKeptTextScope() {
    ++gKeptTextScopes;
}

PXKeptTextScope::~PXKeptTextScope() {
    --gKeptTextScopes;
}

PXKeptTextCounts PXGetKeptTextCounts() {
    return KeptText().Counts();
}

void PXFlushKeptText() {
    KeptText().Flush();
}

OSStatus HIThemeGetTextDimensions(CFStringRef text, float width, HIThemeTextInfo* info,
                                  float* outWidth, float* outHeight, float* outBaseline) {
    std::string utf8;
    if (!info || !TextUTF8(text, &utf8))
        return paramErr;
    PangoLayout* layout = OneLine(MeasuringContext(), utf8, *info, width);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    info->truncationHappened = pango_layout_is_ellipsized(layout);
    if (outWidth)
        *outWidth = float(logical.width) / PANGO_SCALE;
    if (outHeight)
        *outHeight = float(logical.height) / PANGO_SCALE;
    if (outBaseline)
        *outBaseline = float(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return noErr;
}

OSStatus HIThemeDrawTextBox(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                            CGContextRef context, HIThemeOrientation orientation) {
    std::string utf8;
    cairo_t* cr = context ? PXCGContextGetCairo(context) : nullptr;
    if (!info || !box || !cr || !TextUTF8(text, &utf8))
        return paramErr;
    cairo_save(cr);
    // From the box's top left, y growing down as text lines do.
    cairo_translate(cr, box->origin.x, box->origin.y + box->size.height);
    cairo_scale(cr, 1, -1);
    if (orientation == kHIThemeOrientationInverted) {
        cairo_translate(cr, box->size.width, box->size.height);
        cairo_scale(cr, -1, -1);
    }
    PangoLayout* layout = OneLine(DrawingContext(cr), utf8, *info, box->size.width);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
    double x = 0, y = 0;
    if (info->horizontalFlushness == kHIThemeTextHorizontalFlushCenter)
        x = (box->size.width - w) / 2;
    else if (info->horizontalFlushness == kHIThemeTextHorizontalFlushRight)
        x = box->size.width - w;
    if (info->verticalFlushness == kHIThemeTextVerticalFlushCenter)
        y = (box->size.height - h) / 2;
    else if (info->verticalFlushness == kHIThemeTextVerticalFlushBottom)
        y = box->size.height - h;
    info->truncationHappened = pango_layout_is_ellipsized(layout);
    CGFloat fill[4];
    PXCGContextGetFillColor(context, fill);
    const double rgba[4] = {fill[0], fill[1], fill[2], fill[3] * PXCGContextGetAlpha(context)};
    if (!ShowKeptLayout(cr, layout, x, y, rgba)) {
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
    cairo_restore(cr);
    return noErr;
}

// ---- QuickDraw text state -----------------------------------------------------

void TextFont(SInt16 font) {
    TextPort()->txFont = font;
}
void TextSize(SInt16 size) {
    TextPort()->txSize = size;
}
void TextFace(Style face) {
    TextPort()->txFace = face;
}
SInt16 GetPortTextFont(CGrafPtr port) {
    return (port ? port : TextPort())->txFont;
}
SInt16 GetPortTextSize(CGrafPtr port) {
    return (port ? port : TextPort())->txSize;
}
Style GetPortTextFace(CGrafPtr port) {
    return (port ? port : TextPort())->txFace;
}

// ---- Fonts by PostScript name ---------------------------------------------------

ATSFontRef ATSFontFindFromPostScriptName(CFStringRef name, ATSOptionFlags) {
    std::string utf8;
    if (!TextUTF8(name, &utf8) || utf8.empty())
        return kInvalidFont;
    static std::map<std::string, ATSFontRef> known;
    auto found = known.find(utf8);
    if (found != known.end())
        return found->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    ATSFontRef ref = fonts && fonts->nfont > 0 ? ATSFontRef(known.size() + 1) : kInvalidFont;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    known.emplace(utf8, ref);
    return ref;
}

// ---- Fonts by name and text boxes -------------------------------------------------

namespace {

// The family of the first installed font whose property (full name or
// family) is the name; empty when there is none.
std::string InstalledFamily(const char* property, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string family;
    FcChar8* found = nullptr;
    if (fonts && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &found) == FcResultMatch)
        family = reinterpret_cast<const char*>(found);
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return family;
}

// The style's font, or the desktop's font and size for what it lacks.
FontPtr FontOfStyle(ATSUStyle style) {
    const DesktopFont& system = SystemFont();
    std::string family = system.family;
    double size = system.size;
    ATSUFontID font = 0;
    Fixed points = 0;
    if (style && ATSUGetAttribute(style, kATSUFontTag, sizeof font, &font, nullptr) == noErr) {
        Str255 name;
        GetFontName(SInt16(font), name);
        if (name[0])
            family = PXStringUTF8(CFRef<CFStringRef>(
                CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman)));
    }
    if (style && ATSUGetAttribute(style, kATSUSizeTag, sizeof points, &points, nullptr) == noErr)
        size = double(points) / 65536.0;
    return MakeFont(family, size, false, false);
}

} // namespace

OSStatus ATSUFindFontFromName(const void* name, ByteCount nameLength, FontNameCode,
                              FontPlatformCode, FontScriptCode, FontLanguageCode,
                              ATSUFontID* font) {
    if (!name || nameLength == 0 || !font)
        return paramErr;
    std::string wanted(static_cast<const char*>(name), nameLength);
    std::string family = InstalledFamily(FC_FULLNAME, wanted);
    if (family.empty())
        family = InstalledFamily(FC_FAMILY, wanted);
    Str255 pascal;
    CFRef<CFStringRef> text(
        CFStringCreateWithCString(nullptr, family.c_str(), kCFStringEncodingUTF8));
    if (family.empty() || !text ||
        !CFStringGetPascalString(text, pascal, sizeof pascal, kCFStringEncodingMacRoman))
        return kATSUInvalidFontErr;
    SInt16 number = 0;
    GetFNum(pascal, &number);
    if (number == 0)
        return kATSUInvalidFontErr;
    *font = ATSUFontID(number);
    return noErr;
}

OSStatus TXNDrawCFStringTextBox(CFStringRef text, const Rect* box, ATSUStyle style,
                                const TXNTextBoxOptionsData*) {
    std::string utf8;
    GrafPtr port = nullptr;
    GetPort(&port);
    CGContextRef context = nullptr;
    if (!box || !TextUTF8(text, &utf8) || !port || !PXGetPortPixels(port) ||
        QDBeginCGContext(port, &context) != noErr)
        return paramErr;
    Rect bounds;
    GetPortBounds(port, &bounds);
    double w = box->right - box->left, h = box->bottom - box->top;
    cairo_t* cr = PXCGContextGetCairo(context);
    cairo_save(cr);
    // From the box's top left, y growing down as text lines do.
    cairo_translate(cr, box->left - bounds.left, bounds.bottom - box->top);
    cairo_scale(cr, 1, -1);
    cairo_rectangle(cr, 0, 0, std::max(0.0, w), std::max(0.0, h));
    cairo_clip(cr);
    PangoLayout* layout = pango_layout_new(DrawingContext(cr));
    pango_layout_set_font_description(layout, FontOfStyle(style).get());
    pango_layout_set_width(layout, int(std::max(0.0, w) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
    QDEndCGContext(port, &context);
    return noErr;
}

// ---- Core Graphics text ---------------------------------------------------------

namespace {

bool LiveContext(CGContextRef c) {
    return c && c->kind == PXCGKind::Context && c->cr;
}

// "Family-Style" PostScript names: the family, with bold and italic from the
// style part.
FontPtr FontOfPostScriptName(const char* name, double size) {
    std::string family(name), style;
    if (size_t dash = family.find('-'); dash != std::string::npos) {
        style = family.substr(dash + 1);
        family.resize(dash);
    }
    bool bold = style.find("Bold") != std::string::npos;
    bool italic =
        style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    return MakeFont(family, size, bold, italic);
}

} // namespace

void CGContextSelectFont(CGContextRef c, const char* name, CGFloat size, CGTextEncoding) {
    if (!LiveContext(c) || !name)
        return;
    std::snprintf(c->gs.fontName, sizeof c->gs.fontName, "%s", name);
    c->gs.fontSize = std::isfinite(size) ? std::max<double>(size, 0) : 0;
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y) {
    if (!LiveContext(c))
        return;
    c->textX = x;
    c->textY = y;
}

CGPoint CGContextGetTextPosition(CGContextRef c) {
    if (!LiveContext(c))
        return CGPoint{0, 0};
    return CGPoint{CGFloat(c->textX), CGFloat(c->textY)};
}

void CGContextShowTextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* bytes,
                              size_t length) {
    cairo_t* cr = LiveContext(c) ? PXCGContextGetCairo(c) : nullptr;
    if (!cr || !bytes)
        return;
    // Mac Roman and the font's own encoding agree with ASCII, which is all
    // the program shows this way (numbers and month names); other bytes are
    // taken as Latin-1.
    gchar* utf8 =
        g_convert(bytes, gssize(length), "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
    if (!utf8)
        return;
    PangoLayout* layout = pango_layout_new(DrawingContext(cr));
    FontPtr font = FontOfPostScriptName(c->gs.fontName, c->gs.fontSize);
    pango_layout_set_font_description(layout, font.get());
    pango_layout_set_text(layout, utf8, -1);
    g_free(utf8);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    if (c->gs.textMode != kCGTextInvisible) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1, -1);
        CGFloat rgba[4];
        PXCGContextGetFillColor(c, rgba);
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3] * PXCGContextGetAlpha(c));
        cairo_move_to(cr, 0, -baseline);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
    c->textX = x + double(logical.width) / PANGO_SCALE;
    c->textY = y;
    g_object_unref(layout);
}

// ---- Theme colours ------------------------------------------------------------

namespace {

// The selection colour of the desktop's theme, read once per theme.
struct KeptHighlight {
    bool read = false;
    bool found = false;
    GdkRGBA rgba{};
} gHighlight;

void OnGtkThemeChanged(GObject*, GParamSpec*, gpointer) {
    gHighlight.read = false;
}

void ReadHighlight() {
    static bool listening = false;
    if (!listening) {
        listening = true;
        g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                         G_CALLBACK(OnGtkThemeChanged), nullptr);
    }
    GtkStyleContext* style = gtk_style_context_new();
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
    gtk_style_context_set_path(style, path);
    gtk_widget_path_unref(path);
    gHighlight.found =
        gtk_style_context_lookup_color(style, "theme_selected_bg_color", &gHighlight.rgba);
    g_object_unref(style);
    gHighlight.read = true;
}

} // namespace

OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16, Boolean, RGBColor* colour) {
    if (!colour)
        return paramErr;
    if (brush != kThemeBrushAlternatePrimaryHighlightColor || !PXToolkitInit())
        return unimpErr;
    if (!gHighlight.read)
        ReadHighlight();
    if (!gHighlight.found)
        return unimpErr;
    colour->red = UInt16(gHighlight.rgba.red * 65535);
    colour->green = UInt16(gHighlight.rgba.green * 65535);
    colour->blue = UInt16(gHighlight.rgba.blue * 65535);
    return noErr;
}
