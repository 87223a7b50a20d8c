// The colour buttons of the settings windows:
//
//   TColourBevelButton ('CBev') shows one colour; a press opens the desktop's
//       colour chooser (GtkColorChooserDialog) with the button's colour, and
//       a colour the user accepts is shown and told with the value message.
//       A cancelled chooser changes nothing and tells nobody.
//   TSwatchBevelButton ('SBev') shows a swatch (a colour or an image in a
//       black frame); a click chooses it (value 1, told when it changes),
//       and the chosen swatch has a light ring with a dark ring inside it. A
//       disabled swatch is drawn washed out. A double click tells
//       msg_SwatchDoubleClicked with the swatch's pane ID as well.
//   TColourSwatch ('ColS') shows one colour as a filled rectangle with a thin
//       dark frame (black at half opacity); it takes no input. While its
//       window is in the background, or it is disabled, it is drawn at half
//       opacity.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlWidgets.h"

class TColourBevelButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("CBev");
    TColourBevelButton(PaneIDT id, CFStringRef prompt, RGBColor colour);
    void GetColour(RGBColor& colour) const { colour = mColour; }
    // Shows the colour; tells nobody.
    void SetColour(const RGBColor& colour);
    // The user accepted a colour in the chooser (the widget's signal).
    void ColourChosen(const RGBColor& colour);

private:
    RGBColor mColour;
};

// ioParam: the swatch's PaneIDT.
constexpr MessageT msg_SwatchDoubleClicked = FourCC("SwDC");

class TSwatchBevelButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("SBev");
    // The swatch's width and height in pixels.
    static constexpr int kSide = 32;
    TSwatchBevelButton(PaneIDT id, CFStringRef name);
    ~TSwatchBevelButton() override;
    // Fills the swatch with the colour.
    void ShowColour(const RGBColor& colour);
    // Shows the image scaled to the swatch (held; null shows mid grey).
    void ShowImage(CGImageRef image);
    // Draws the swatch into the widget's cairo context (the widget's signal).
    void DrawSwatch(void* cairoContext, int width, int height);
    // A click on the swatch (the widget's signal).
    void Clicked();
    // The second press of a double click (the widget's signal).
    void DoubleClicked();

protected:
    void ValueChanged() override;
    void EnabledChanged() override;

private:
    RGBColor mColour = {63335, 63335, 63335};
    CGImageRef mImage = nullptr;
    void* mArea = nullptr; // the drawing area inside the button
};

class TColourSwatch : public LPane {
public:
    static constexpr ClassIDT class_ID = FourCC("ColS");
    // The swatch's width and height in pixels.
    static constexpr int kSide = 20;
    explicit TColourSwatch(PaneIDT id);
    const RGBColor& GetColour() const { return mColour; }
    // Shows the colour; the same colour again draws nothing.
    void SetColour(const RGBColor& colour);
    // Draws the swatch into the widget's cairo context (the widget's signal).
    void DrawSwatch(void* cairoContext, int width, int height);

private:
    RGBColor mColour = {0, 0, 0};
};
