// The colour button on GtkColorButton (which runs the desktop's colour
// chooser) and the swatch on a toggle button holding a drawing area.
#include "platform/ui/ColourButtons.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/ui/PaneWidgets.h"

#include <algorithm>
#include <cstdio>
#include <gtk/gtk.h>

namespace {

// Draws and runs three ways of showing one colour: a button that opens a chooser, a swatch button
// that can be chosen, and a swatch that takes no input. The GTK handlers get the pane as an LPane
// pointer in their data, cast it back and call the pane's public methods. A colour set by code is
// stored first and then shown by updating the chooser widget or queueing a redraw, so drawing
// reads only the stored state. The accessible description of the colour button and the plain
// swatch is written again whenever their stored colour changes.
constexpr double kChannelMax = 65535.0;

GdkRGBA ToRGBA(const RGBColor& c) {
    return GdkRGBA{c.red / kChannelMax, c.green / kChannelMax, c.blue / kChannelMax, 1.0};
}

// Clamps first, so a component outside 0 to 1 cannot wrap around in 16 bits. Adding 0.5 before the
// cut rounds to the nearest step: 0.5 gives 32767.5 + 0.5 = 32768, and 1.0 gives 65535.5, cut to
// 65535.
UInt16 ToChannel(double v) {
    return UInt16(std::clamp(v, 0.0, 1.0) * kChannelMax + 0.5);
}

// The colour as a screen reader reads it: "#rrggbb".
void DescribeColour(void* widget, const RGBColor& c) {
    // Holds '#', six hex digits and the ending zero, exactly 8 bytes.
    char text[8];
    // The upper byte of each 16-bit channel is what is read out: 63335 is 0xF767 and becomes "f7".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(widget)))
        atk_object_set_description(accessible, text);
}

void OnColourSet(GtkColorButton* button, gpointer control) {
    GdkRGBA rgba;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
    // The data was stored as an LPane pointer, so it must pass through LPane before the cast down;
    // a direct cast from void* could give a wrong address. The alpha component is dropped here.
    static_cast<TColourBevelButton*>(static_cast<LPane*>(control))
        ->ColourChosen(RGBColor{ToChannel(rgba.red), ToChannel(rgba.green), ToChannel(rgba.blue)});
}

TSwatchBevelButton* SwatchOf(gpointer data) {
    return static_cast<TSwatchBevelButton*>(static_cast<LPane*>(data));
}

gboolean OnSwatchDraw(GtkWidget* area, cairo_t* cr, gpointer swatch) {
    SwatchOf(swatch)->DrawSwatch(cr, gtk_widget_get_allocated_width(area),
                                 gtk_widget_get_allocated_height(area));
    return TRUE;
}

void OnSwatchClicked(GtkButton*, gpointer swatch) {
    SwatchOf(swatch)->Clicked();
}

// The second press of a double click comes after the first press's click;
// the button still takes the press.
gboolean OnSwatchPressed(GtkWidget*, GdkEventButton* event, gpointer swatch) {
    // GTK sends this event in addition to the ordinary press events, so the swatch is also chosen
    // by the clicks around it. Returning FALSE below lets the button handle the press.
    if (event->type == GDK_2BUTTON_PRESS && event->button == 1)
        SwatchOf(swatch)->DoubleClicked();
    return FALSE;
}

void StrokeInset(cairo_t* cr, int width, int height, double inset) {
    // The half pixel puts a line of width 1 on pixel centres, so it stays sharp. With width 32 and
    // inset 1 the rectangle runs from 1.5 to 30.5 and covers pixel columns 1 and 30.
    cairo_rectangle(cr, inset + 0.5, inset + 0.5, width - 2 * inset - 1, height - 2 * inset - 1);
    cairo_stroke(cr);
}

} // namespace

// ---- The colour button ----

TColourBevelButton::TColourBevelButton(PaneIDT id, CFStringRef prompt, RGBColor colour)
    : LWidgetControl(id, 0, 0, 0), mColour(colour) {
    const GdkRGBA rgba = ToRGBA(colour);
    AdoptWidget(gtk_color_button_new_with_rgba(&rgba));
    // OnColourSet keeps no alpha, so the chooser does not offer it.
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(mWidget), FALSE);
    gtk_widget_set_halign(GTK_WIDGET(mWidget), GTK_ALIGN_START);
    if (prompt)
        gtk_color_button_set_title(GTK_COLOR_BUTTON(mWidget), PXStringUTF8(prompt).c_str());
    DescribeColour(mWidget, colour);
    // GTK emits this signal for the user's choice and not for gtk_color_chooser_set_rgba, so
    // SetColour needs no guard against its own change.
    g_signal_connect(mWidget, "color-set", G_CALLBACK(OnColourSet), static_cast<LPane*>(this));
}

void TColourBevelButton::SetColour(const RGBColor& colour) {
    if (colour.red == mColour.red && colour.green == mColour.green && colour.blue == mColour.blue)
        return;
    mColour = colour;
    const GdkRGBA rgba = ToRGBA(colour);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(mWidget), &rgba);
    DescribeColour(mWidget, colour);
}

// The widget already shows the accepted colour, so only the field and the description follow. The
// field is set before the broadcast, so a listener that calls GetColour gets the new colour.
// Accepting the same colour again is told too.
void TColourBevelButton::ColourChosen(const RGBColor& colour) {
    mColour = colour;
    DescribeColour(mWidget, colour);
    BroadcastValueMessage();
}

// ---- The swatch ----

TSwatchBevelButton::TSwatchBevelButton(PaneIDT id, CFStringRef name) : LWidgetControl(id, 0, 0, 1) {
    AdoptWidget(gtk_toggle_button_new());
    mArea = gtk_drawing_area_new();
    gtk_widget_set_size_request(GTK_WIDGET(mArea), kSide, kSide);
    gtk_widget_set_halign(GTK_WIDGET(mWidget), GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(mWidget), GTK_WIDGET(mArea));
    auto* self = static_cast<LPane*>(this);
    // The area's drawing is cut with the button's signals when the pane goes.
    g_signal_connect(mArea, "draw", G_CALLBACK(OnSwatchDraw), self);
    g_signal_connect(mWidget, "clicked", G_CALLBACK(OnSwatchClicked), self);
    g_signal_connect(mWidget, "button-press-event", G_CALLBACK(OnSwatchPressed), self);
    if (name)
        PXSetWidgetAccessibleName(mWidget, name);
}

TSwatchBevelButton::~TSwatchBevelButton() {
    // The draw handler sits on the area, not on mWidget, so it is cut here. The match is by data
    // and needs the same LPane pointer that was connected.
    if (mArea)
        g_signal_handlers_disconnect_matched(mArea, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             static_cast<LPane*>(this));
    if (mImage)
        CGImageRelease(mImage);
}

// Lets go of a held image, since DrawSwatch would otherwise paint it over the colour.
void TSwatchBevelButton::ShowColour(const RGBColor& colour) {
    mColour = colour;
    if (mImage)
        CGImageRelease(mImage);
    mImage = nullptr;
    gtk_widget_queue_draw(GTK_WIDGET(mArea));
}

void TSwatchBevelButton::ShowImage(CGImageRef image) {
    // Retained before the old image is released, so passing the image already held does not free
    // it in between.
    if (image)
        CGImageRetain(image);
    if (mImage)
        CGImageRelease(mImage);
    mImage = image;
    // Seen when the image is null, and through the transparent parts of an image.
    mColour = RGBColor{32767, 32767, 32767};
    gtk_widget_queue_draw(GTK_WIDGET(mArea));
}

// Paints in layers, and the order matters: colour, image, wash, then the frame and rings. The
// frame comes after the wash and so stays black on a disabled swatch.
void TSwatchBevelButton::DrawSwatch(void* context, int width, int height) {
    auto* cr = static_cast<cairo_t*>(context);
    const GdkRGBA fill = ToRGBA(mColour);
    gdk_cairo_set_source_rgba(cr, &fill);
    cairo_paint(cr);
    // An image with no width or height is skipped, as the scale below divides by both.
    if (mImage && CGImageGetWidth(mImage) && CGImageGetHeight(mImage)) {
        cairo_save(cr);
        // Stretches each axis on its own, so an image that is not square is distorted to fill the
        // swatch: 64 by 16 on a 32 by 32 area scales by 0.5 and 2. The restore keeps this scale
        // away from the rings.
        cairo_scale(cr, double(width) / double(CGImageGetWidth(mImage)),
                    double(height) / double(CGImageGetHeight(mImage)));
        cairo_set_source_surface(cr, PXCGImageGetSurface(mImage), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    const Boolean normal = IsEnabled() && IsVisible();
    if (!normal) {
        // Washed out: half light grey over the picture.
        cairo_set_source_rgba(cr, 63335 / kChannelMax, 63335 / kChannelMax, 63335 / kChannelMax,
                              0.5);
        cairo_paint(cr);
    }
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    StrokeInset(cr, width, height, 0);
    if (mValue == 1) {
        cairo_set_source_rgb(cr, 63335 / kChannelMax, 63335 / kChannelMax, 63335 / kChannelMax);
        StrokeInset(cr, width, height, 1);
        // The dark ring turns mid grey on a washed-out swatch, to match its faded look.
        const double inner = normal ? 0 : 0.5;
        cairo_set_source_rgb(cr, inner, inner, inner);
        StrokeInset(cr, width, height, 2);
    }
}

void TSwatchBevelButton::Clicked() {
    // GTK has already flipped the toggle, so a click on the chosen swatch leaves it off in the
    // widget. WidgetChangedTo ends with ValueChanged, which presses it in again from the value 1.
    WidgetChangedTo(1);
}

void TSwatchBevelButton::DoubleClicked() {
    PaneIDT id = GetPaneID();
    // The message carries the address of a local variable, so a listener must copy the ID during
    // the call.
    BroadcastMessage(msg_SwatchDoubleClicked, &id);
}

void TSwatchBevelButton::ValueChanged() {
    // Changing the toggle makes the button emit "clicked"; without the guard Clicked would take
    // that for the user's choice.
    ShowInWidget([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue == 1); });
    gtk_widget_queue_draw(GTK_WIDGET(mArea));
}

void TSwatchBevelButton::EnabledChanged() {
    LWidgetControl::EnabledChanged();
    if (mArea)
        gtk_widget_queue_draw(GTK_WIDGET(mArea));
}

// ---- The colour swatch ----

namespace {

gboolean OnColourSwatchDraw(GtkWidget* area, cairo_t* cr, gpointer swatch) {
    static_cast<TColourSwatch*>(static_cast<LPane*>(swatch))
        ->DrawSwatch(cr, gtk_widget_get_allocated_width(area),
                     gtk_widget_get_allocated_height(area));
    return TRUE;
}

// The swatch is redrawn when its window goes to the background or comes back
// (the connection goes with the swatch).
void OnColourSwatchRealized(GtkWidget* area, gpointer) {
    // Looked up on realize because the area has no window yet when the constructor runs.
    GtkWidget* top = gtk_widget_get_toplevel(area);
    if (GTK_IS_WINDOW(top))
        g_signal_connect_object(top, "notify::is-active", G_CALLBACK(gtk_widget_queue_draw), area,
                                G_CONNECT_SWAPPED);
}

bool InActiveWindow(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // Outside a window GTK returns the topmost ancestor instead; the swatch then counts as active
    // and is drawn at full strength.
    return !GTK_IS_WINDOW(top) || gtk_window_is_active(GTK_WINDOW(top));
}

} // namespace

TColourSwatch::TColourSwatch(PaneIDT id) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kSide, kSide);
    gtk_widget_set_halign(area, GTK_ALIGN_START);
    gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
    AdoptWidget(area);
    g_signal_connect(area, "draw", G_CALLBACK(OnColourSwatchDraw), static_cast<LPane*>(this));
    g_signal_connect(area, "realize", G_CALLBACK(OnColourSwatchRealized), nullptr);
    // Needed here because SetColour returns early for black, the initial colour, and would leave
    // the swatch without a description.
    DescribeColour(area, mColour);
}

void TColourSwatch::SetColour(const RGBColor& colour) {
    if (colour.red == mColour.red && colour.green == mColour.green && colour.blue == mColour.blue)
        return;
    mColour = colour;
    DescribeColour(mWidget, mColour);
    gtk_widget_queue_draw(GTK_WIDGET(mWidget));
}

void TColourSwatch::DrawSwatch(void* context, int width, int height) {
    auto* cr = static_cast<cairo_t*>(context);
    const bool active = IsEnabled() && InActiveWindow(GTK_WIDGET(mWidget));
    // Fill and frame are composed in a group and faded once as a whole. Fading each by itself
    // would let the fill show through the frame differently than at full strength.
    cairo_push_group(cr);
    const GdkRGBA fill = ToRGBA(mColour);
    gdk_cairo_set_source_rgba(cr, &fill);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    StrokeInset(cr, width, height, 0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, active ? 1.0 : 0.5);
}
