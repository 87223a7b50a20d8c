/*
 * Paints one slot into a Core Graphics context, from its background up through ring, icon, badges,
 * name and tags to the theme's foreground. DrawSlot copies the slot's record into a Slot, ReadSlot
 * derives state, colours and theme from it, and the painting steps then share that Slot. Several
 * steps also leave values for later ones, such as ring widths, the theme's text colour and the
 * eject mark, so their order must be kept. A slot redrawn alone also clears its rectangle and lays
 * the dock's frame parts under and over itself when it is themed.
 */
#include "items/PXSlotDrawing.h"

#include "app/DockApp.h"
#include "app/PXInit.h"
#include "app/PXItemRefresh.h"
#include "app/PXProgramIcons.h"
#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/appearance/Appearance.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/processes/Processes.h"
#include "platform/text/ThemeText.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXCountBadges.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXTextDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Passes a status through ReportAndPass together with the line it arose on, so that a call can be
// reported and tested within one if.
#define REPORTED(expr) ReportAndPass((expr), "PXSlots", __LINE__)

namespace {

constexpr OSType kAlternateBadgeCreator = FourCC("chTW");
constexpr OSType kApplicationType = FourCC("APPL");
constexpr OSType kEjectIconCode = FourCC("pEJI");
constexpr UInt8 kHighlightBlendWeight = 2;
constexpr UInt8 kFinderFont = 7, kDockFont = 8;
constexpr SInt16 kStrItemNames = 136, kStrEjectName = 13;
constexpr float kRingShadeAlpha = 0.3f;
constexpr float kNameBackingAlpha = 0.5f;
constexpr float kPaintModeTextAlpha = 0.25f;
constexpr float kInactiveSelectionGrey = 208.0f / 255.0f;
constexpr float kReflectionOverlap = 0.03125f;
constexpr CGFloat kTagMinimumIconWidth = 16;
const RGBColor kBlack = {0, 0, 0};
// The program's light colour: deliberately not full white.
const RGBColor kLight = {63335, 63335, 63335};
const RGBColor kInactiveSelectedText = {0x6666, 0x6666, 0x6666};
// Multiplying by 257 widens an 8-bit channel to 16 bits, because 255 * 257 = 65535; here 56
// becomes 14392.
const RGBColor kFixedSelection = {56 * 257, 117 * 257, 215 * 257};

// Everything one call reads and derives before painting.
struct Slot {
    Slot(DockHandle dock_, SlotPosition position_, SInt16 layer_, CGContextRef c_,
         const DockDrawInfo& info_, bool active_, bool withinDock_, const SlotRecord& s_)
        : dock(dock_), position(position_), layer(layer_), c(c_), info(info_), active(active_),
          withinDock(withinDock_), s(s_) {}
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    CGContextRef c;
    // Held by reference: the DockDrawInfo must outlive the Slot. DrawSlot meets this with its own
    // by-value parameter.
    const DockDrawInfo& info;
    bool active, withinDock;
    SlotRecord s; // a copy: drawing changes nothing in the dock
    CGRect rect{};
    OSType type = 0, creator = 0;
    bool empty = false, missing = false, front = false, selected = false, buttons = false;
    bool highlighted = false, runningMarked = false, darkBackground = false;
    IconTransformType transform = kTransformNone;
    RGBColor highlight{}, main{}, shadow{}, text{};
    UInt8 colourIndex = 0, style = 0, texture = 0, textureMode = 0;
    bool hasTheme = false;
    CFRef<CFDictionaryRef> theme;
    CFStringRef themePosition = nullptr;
    ThemeEdges ring;
    RGBColor themeText{};
    // Set once themeTextLook is filled, so the darkness test and the name share one reading of the
    // theme.
    bool themeTextRead = false;
    ThemeTextAttributes themeTextLook{}; // the theme's text look for the slot's name
    bool hasLabelColour = false;
    RGBColor labelColour{};
    CGRect I{}, R{}, S{}, E{};
    CGFloat m = 0, w = 0;
    IconRef icon = nullptr;
    CGImageRef preview = nullptr;
    bool ejectShown = false, alternateBadgeDrawn = false;
};

void SetFill(CGContextRef c, const RGBColor& colour, float alpha) {
    CGContextSetRGBColorFillColor(c, colour, alpha);
}

void FloatsOf(const RGBColor& colour, float* r, float* g, float* b) {
    RGBColorToFloats(&colour, r, g, b);
}

RGBColor TintColour(const DockDrawInfo& info) {
    RGBColor colour;
    CGColorToRGBColor(info.iconRed, info.iconGreen, info.iconBlue, &colour);
    return colour;
}

// A negative distance shrinks instead: Grown(L, -2) pulls all four sides in by 2.
CGRect Grown(CGRect r, CGFloat d) {
    InsetCGRect(&r, -d, -d);
    return r;
}

bool PermanentItemsEmpty(CFArrayRef items) {
    return !items || CFArrayGetCount(items) == 0;
}

// ---- Process state, highlighting and colours ----

ProcessSerialNumber ProcessOf(const SlotRecord& s) {
    return ProcessSerialNumber{s.processSerialNumber[0], s.processSerialNumber[1]};
}

// The bit is added with |=, so transform bits set earlier survive.
void DimHiddenProcess(Slot& d, const ProcessSerialNumber& psn) {
    if (gPrefs.HighlightHiddenApplications && !IsProcessVisible(&psn))
        d.transform |= kTransformDisabled;
}

// Fills missing and front for a slot of the process dock. The trash keeps both false, and an item
// without a process passes on its missing mark. For a process, a failed comparison with the front
// process ends the drawing of the slot, whereas missing process information merely leaves the icon
// undimmed.
OSStatus ReadProcessDockState(Slot& d) {
    if (d.s.trashItem)
        return noErr;
    if (!d.s.processItem) {
        d.missing = d.s.missing;
        return noErr;
    }
    ProcessSerialNumber psn = ProcessOf(d.s);
    Boolean same = false;
    if (OSStatus err = REPORTED(SameProcess(&psn, &gFrontProcess, &same)))
        return err;
    d.front = same;
    if (!gPrefs.ProcessDockShowBackground)
        return DimHiddenProcess(d, psn), noErr;
    ProcessInfoRec info{};
    if (GetProcessInformation(&psn, &info) != noErr)
        return noErr;
    Boolean own = false;
    SameProcess(&psn, &gOwnProcess, &own);
    // Once background processes are shown too, a process that runs only in the background is
    // dimmed. This program is exempt while its own dock icon is hidden, and falls to the
    // visibility test like an ordinary application.
    if ((info.processMode & modeOnlyBackground) && !(own && gPrefs.DockIconHidden))
        d.transform |= kTransformDisabled;
    else
        DimHiddenProcess(d, psn);
    return noErr;
}

// The dock's kind decides what front and missing mean; a kind not listed leaves both false.
// ReadSlot must have stored d.selected before this call, because a drag mark clears it here.
OSStatus ReadProcessState(Slot& d) {
    switch ((*d.dock)->kind) {
    case kOrdinaryDockType:
        d.missing = d.s.missing;
        if (d.s.processItem)
            DimHiddenProcess(d, ProcessOf(d.s));
        break;
    case kProcessDockType:
        if (OSStatus err = ReadProcessDockState(d))
            return err;
        break;
    case kWindowDockType:
        d.front = d.s.windowDockMark;
        break;
    default:
        break;
    }
    // Comes after the switch so that it overrides the dock's own answer. With selected cleared,
    // the slot shows the highlighted background and no selection ring.
    if (d.s.transientMark) { // the drop highlight of a drag passing over
        d.front = true;
        d.selected = false;
    }
    return noErr;
}

// Decides whether the background is drawn highlighted. A filled slot that is merely selected does
// not qualify unless slots are buttons; DrawRing marks it instead. An empty slot has no icon to
// ring, so its background shows the selection.
bool IsHighlighted(const Slot& d) {
    if (d.front || (d.empty && d.selected))
        return true;
    // In an ordinary dock without icons, or with the running badge turned off, the background
    // takes over the badge's task and marks running items and mounted disks. A process item is
    // judged by the running preference alone, even if it is a disk item too.
    if ((*d.dock)->kind == kOrdinaryDockType && !d.empty &&
        ((*d.dock)->iconSize == 0 || gPrefs.DontUseRunningAppBadge)) {
        if (d.s.processItem ? gPrefs.HighlightRunningApplications
                            : d.s.diskItem && gPrefs.HighlightMountedDisks)
            return true;
    }
    return d.selected && d.buttons;
}

// Shifts the three surface colours towards light or black to show the highlight. A theme and the
// styles in the tested range are left alone, as they are given the highlighted flag when drawn.
void BlendColoursForHighlight(Slot& d) {
    if (!d.highlighted || d.hasTheme ||
        (d.style >= kStyleSmallBevelButton && d.style <= kStyleColouredStripes))
        return;
    // Chosen before the loop, so all three colours move towards the same target although main
    // itself changes on the way.
    const RGBColor& target = IsVeryDarkColor(&d.main) ? kLight : kBlack;
    for (RGBColor* colour : {&d.highlight, &d.main, &d.shadow})
        BlendRGBColors(colour, &target, kHighlightBlendWeight, colour);
}

// A missing item is not marked, and neither is a slot of the process dock while that dock has no
// permanent items. The result covers both the old badge and the newer indicator; the drawing steps
// choose between them.
bool IsRunningMarked(const Slot& d) {
    if (d.missing || !d.s.processItem || !gPrefs.HighlightRunningApplications ||
        gPrefs.DontUseRunningAppBadge)
        return false;
    return !(d.dock == gProcessDock && PermanentItemsEmpty(gPrefs.ProcessDockPermanentItems));
}

// ---- Background and theme layers ----

CGFloat TranslucencyAlpha(DockHandle dock) {
    // The stored value counts transparency, not opacity: 51 gives (255 - 51) / 255 = 0.8, and 255
    // gives 0. Zero, or translucency switched off, gives exactly 1.0.
    const DockRecord* r = *dock;
    return r->useTranslucency && r->backgroundTranslucency
               ? (255 - r->backgroundTranslucency) / 255.0
               : 1.0;
}

// Draws as one picture composited at alpha, so that overlapping parts do
// not show through one another.
template <typename Draw> void DrawAsOnePicture(CGContextRef c, CGFloat alpha, Draw draw) {
    // The exact comparison holds because TranslucencyAlpha returns the literal 1.0 for an opaque
    // dock. That case saves the cost of a transparency layer.
    if (alpha == 1.0) {
        draw();
        return;
    }
    CGContextSaveGState(c);
    CGContextSetAlpha(c, alpha);
    CGContextBeginTransparencyLayer(c, nullptr);
    draw();
    CGContextEndTransparencyLayer(c);
    CGContextRestoreGState(c);
}

void DrawPart(const Slot& d, CGContextRef c, CGRect rect, CFStringRef part, CFStringRef position,
              bool background, bool selected) {
    DrawThemePart(c, rect, d.info, d.theme, part, position, d.active, background, selected, false,
                  d.highlight, d.main, d.shadow);
}

CFStringRef SlotPartName(const Slot& d) {
    return d.empty ? CFSTR("EmptySlot") : CFSTR("Slot");
}

// The dock's frame parts under or over a slot redrawn alone: the parts,
// colours and translucency the whole dock's drawing lays them in, so that
// the slot shows what the whole dock shows there.
OSStatus DrawFrameLayer(const Slot& d, bool background) {
    DockFrameLook look;
    if (OSStatus err = REPORTED(GetDockFrameLook(d.dock, d.info, &look)))
        return err;
    DrawDockFrameLayer(d.c, d.info, d.theme, look, d.active, background);
    return noErr;
}

void DrawPlainBackground(const Slot& d) {
    CGFloat alpha = TranslucencyAlpha(d.dock);
    CGContextSaveGState(d.c);
    // A translucent fill mixes with what lies under it, so the old pixels are cleared first;
    // otherwise repeated redraws would build up and the slot would grow more opaque.
    if (alpha != 1.0) {
        CGContextClearRect(d.c, d.rect);
        CGContextSetAlpha(d.c, alpha);
    }
    DrawStyledRect(float(alpha), d.c, d.rect, d.style, d.highlight, d.main, d.shadow, d.main,
                   d.highlighted, false, d.texture, d.textureMode, GetDockWindowDrawCGRect(d.dock));
    CGContextRestoreGState(d.c);
}

// Whether the slot's own part draws anything in the layer: within a whole
// dock's drawing a slot whose part draws nothing (a slot not selected, in
// most themes) costs no clip for it: two clips a slot were a twentieth of
// a whole dock's redraw.
bool SlotPartDraws(const Slot& d, bool background) {
    return ThemePartDraws(d.info, d.theme, SlotPartName(d), d.themePosition, d.active, background,
                          d.highlighted, false);
}

OSStatus DrawThemedBackground(Slot& d) {
    // Read before the early return below, because ReadIconGeometry and the running mark need the
    // ring's widths even when this slot paints no background.
    if (DockHighlightsRunningApps(d.dock))
        d.ring =
            GetThemePartBorder(d.theme, CFSTR("SelectionRing"), GetSelectionRingPosition(d.dock));
    if (d.withinDock && !SlotPartDraws(d, true))
        return noErr;
    CGContextSaveGState(d.c);
    CGContextClipToRect(d.c, d.rect);
    OSStatus err = noErr;
    // A slot redrawn alone has to rebuild its whole rectangle: clear it, lay the frame's
    // background parts, then put the slot's part on top. A frame failure is kept in err while
    // drawing goes on, so the graphics state is restored before returning.
    if (!d.withinDock) {
        CGContextClearRect(d.c, d.rect);
        err = DrawFrameLayer(d, true);
    }
    DrawAsOnePicture(d.c, TranslucencyAlpha(d.dock), [&] {
        DrawPart(d, d.c, d.rect, SlotPartName(d), d.themePosition, true, d.highlighted);
    });
    CGContextRestoreGState(d.c);
    return err;
}

// Mirrors the background in reverse order: the slot's own part first, then the frame's foreground
// parts above it when the slot is redrawn alone. It must run after icon and name, which it may
// cover.
OSStatus DrawThemedForeground(const Slot& d) {
    if (d.withinDock && !SlotPartDraws(d, false))
        return noErr;
    CGContextSaveGState(d.c);
    CGContextClipToRect(d.c, d.rect);
    DrawAsOnePicture(d.c, TranslucencyAlpha(d.dock), [&] {
        DrawPart(d, d.c, d.rect, SlotPartName(d), d.themePosition, false, d.highlighted);
    });
    const OSStatus err = d.withinDock ? noErr : DrawFrameLayer(d, false);
    CGContextRestoreGState(d.c);
    return err;
}

// ---- Icon geometry and the background's darkness ----

OSStatus ReadIconGeometry(Slot& d) {
    Rect qd{};
    if (OSStatus err = REPORTED(GetSlotIcon(d.dock, d.position, d.layer, &qd, &d.icon)))
        return err;
    // The preview call is handed the same rectangle as the icon call, so d.I is converted after
    // both.
    if ((*d.dock)->showIconPreview)
        GetSlotPreviewImage(d.dock, d.position, d.layer, &qd, &d.preview);
    QDToCGRect(&qd, &d.I);
    const CGFloat h = d.I.size.height;
    // An icon 64 high gives m = trunc(4 + 1) = 5, w = min(4, 2) = 2 and an R that is 4 larger on
    // each side. An icon 16 high gives m = 2, w = 1 and a margin of 1. The ring code uses m as
    // corner radius and w as line width.
    d.m = std::trunc(h * 0.0625 + 1.0);
    d.w = std::min<CGFloat>(h / 16, 2.0);
    d.R = Grown(d.I, d.m - 1);
    d.S = d.R;
    if ((*d.dock)->drawIconsWithReflections) {
        // The origin drops by the same amount as the height grows, so the top edge stays put and
        // the ring reaches down around the reflection. An icon size of 64 adds 32, or the theme
        // ring's bottom width if that is larger.
        CGFloat extra = std::max<CGFloat>((*d.dock)->iconSize / 2, d.ring.bottom);
        d.S.origin.y -= extra;
        d.S.size.height += extra;
    }
    d.E = d.R;
    // The widths were stored by DrawThemedBackground; without a theme, E stays equal to R.
    if (d.theme && DockHighlightsRunningApps(d.dock)) {
        d.E.origin.x -= d.ring.left;
        d.E.origin.y -= d.ring.bottom;
        d.E.size.width += d.ring.left + d.ring.right;
        d.E.size.height += d.ring.top + d.ring.bottom;
    }
    return noErr;
}

// Reads the theme's text look at most once per Slot. The result depends on d.highlighted and
// d.text, so it must not be called before ReadSlot has finished; both callers make sure that
// d.theme exists first.
void ReadThemeTextLook(Slot& d) {
    if (d.themeTextRead)
        return;
    GetThemeTextAttributes(d.theme, CFSTR("Slot"), d.themePosition, d.active, true, d.highlighted,
                           false, d.text, &d.themeTextLook);
    d.themeTextRead = true;
}

// Tells whether marks on the slot need light colours. Under a theme the surface cannot be asked
// for its colour, so the text colour is judged instead: light text implies a dark background. On
// the way it stores d.themeText, which the running mark uses, so DrawSlot calls it before
// DrawIconAndMarks.
bool IsDarkBackground(Slot& d) {
    if (d.hasTheme) {
        d.themeText = d.text;
        if (d.theme) {
            ReadThemeTextLook(d);
            const ThemeTextAttributes& a = d.themeTextLook;
            CGColorToRGBColor(a.red, a.green, a.blue, &d.themeText);
        }
        return !IsDarkColorForText(&d.themeText);
    }
    if (d.style < kStyleSmallBevelButton)
        return IsVeryDarkColor(&d.main) || (d.texture && d.textureMode == kTextureModeFill);
    // The translucent styles swap when highlighted: black turns light and white turns dark,
    // matching the text colours in PlainLabelLook.
    return (d.style == kStyleTranslucentBlack && !d.highlighted) ||
           (d.style == kStyleTranslucentWhite && d.highlighted);
}

// ---- Selection or label ring ----

void FillRoundedShade(CGContextRef c, CGRect r, CGFloat radius) {
    SetFill(c, kBlack, kRingShadeAlpha);
    CGContextFillRoundedRect(c, r, radius);
}

// Returns false when there is no theme or the theme lacks the part, which tells the caller to draw
// its built-in ring. The colours are in the order highlight, main, shadow.
bool DrawThemedRing(const Slot& d, CFStringRef part, bool selected, const RGBColor* colours) {
    if (!d.theme || !ThemeHasPart(d.theme, part))
        return false;
    DrawThemePart(d.c, d.S, d.info, d.theme, part, d.themePosition, d.active, true, selected, false,
                  colours[0], colours[1], colours[2]);
    return true;
}

void DrawLabelRing(const Slot& d) {
    RGBColor shades[3];
    // The label colour itself serves as the middle shade; the call supplies the ones for highlight
    // and shadow.
    GetLabelColourShades(d.labelColour, &shades[0], &shades[2]);
    shades[1] = d.labelColour;
    bool selectedRing = d.selected && !d.buttons;
    if (selectedRing ? DrawThemedRing(d, CFSTR("LabelSelectionRing"), true, shades)
                     : DrawThemedRing(d, CFSTR("Label"), d.selected, shades))
        return;
    float r, g, b;
    FloatsOf(d.labelColour, &r, &g, &b);
    if (!selectedRing)
        return FillRoundedRectGradient(d.c, d.S, d.m, r, g, b);
    // The shade is pulled in by the line width and its radius reduced by as much, so its corners
    // run parallel to the frame's. With m = 5 and w = 2 it lies 2 inside with radius 3.
    FillRoundedShade(d.c, Grown(d.S, -d.w), d.m - d.w);
    FrameRoundedRectGradient(d.c, d.S, d.m, d.w, r, g, b);
}

// Prefers the theme's ring. Otherwise a light background gets a plain black shade, while a dark
// one, where black would hardly show, gets a translucent white outline as well.
void DrawSelectionRing(const Slot& d) {
    const RGBColor black[3] = {kBlack, kBlack, kBlack};
    if (DrawThemedRing(d, CFSTR("SelectionRing"), true, black))
        return;
    if (!d.darkBackground)
        return FillRoundedShade(d.c, d.S, d.m);
    FillRoundedShade(d.c, Grown(d.S, -d.w), d.m - d.w);
    CGContextSetRGBFillColor(d.c, 1, 1, 1, kRingShadeAlpha);
    CGContextStrokeInsideRoundedRect(d.c, d.S, d.m, d.w);
}

void DrawRing(const Slot& d) {
    // With names shown, the label colour goes on the name's capsule, and with labels on icons it
    // tints the icon, so the ring carries it in neither case. A selected slot drawn as a button
    // has its pressed look and needs no selection ring.
    if (!(*d.dock)->showName && d.hasLabelColour && !gPrefs.DrawLabelsOnIcons)
        DrawLabelRing(d);
    else if (d.selected && !d.buttons)
        DrawSelectionRing(d);
}

// ---- Running mark, icon, overlays, badges ----

void DrawRunningPart(const Slot& d, CGRect rect, CFStringRef position, bool background) {
    // The theme's text colour stands in for all three surface colours, so IsDarkBackground must
    // have stored it by now.
    DrawThemePart(d.c, rect, d.info, d.theme, CFSTR("RunningAppIndicator"), position, d.active,
                  background, d.selected, false, d.themeText, d.themeText, d.themeText);
}

PXIconDrawingState IconState(const DockDrawInfo& info) {
    PXIconDrawingState state;
    state.useIconColour = info.iconTint;
    state.iconColour = TintColour(info);
    return state;
}

void DrawItemIcon(const Slot& d, CGContextRef c, IconRef icon) {
    const RGBColor* label = gPrefs.DrawLabelsOnIcons && d.hasLabelColour ? &d.labelColour : nullptr;
    // The context differs from the slot's own when the icon is painted into the reflection bitmap.
    // Aligning it to the bottom there lets the icon meet its mirror image without a gap.
    IconAlignmentType align = c != d.c ? kAlignBottom : kAlignNone;
    PXIconDrawingState state = IconState(d.info);
    // Tested ahead of the preview, so a calendar application shows today's date even if a preview
    // exists. The blank calendar icon goes down first and the date is drawn over it.
    if (IsCalendarApplication(d.type, d.creator) && icon) {
        DrawIconRefWithFallback(state, c, &d.I, kAlignNone, d.transform, label, 0, false, false,
                                false, GetProgramIcon("iCal-Empty.icns"));
        UInt8 month = 1, day = 1;
        GetCalendarToday(&month, &day);
        DrawCalendarIcon(c, d.I, month, day, d.transform, d.info.iconTint, TintColour(d.info),
                         false, 0);
    } else if (d.preview && gSystemVersion >= 0x1050) {
        DrawIconImageWithFallback(state, c, &d.I, align, d.transform, label, 0, false, false, false,
                                  d.preview);
    } else if (icon) {
        DrawIconRefWithFallback(state, c, &d.I, align, d.transform, label, 0, false, false, false,
                                icon);
    }
}

// Passes on just the selected bit of the transform and a state without tint, so a badge stays
// clear on an icon that is dimmed, opened or coloured.
void DrawOverlay(const Slot& d, CGContextRef c, const char* file) {
    PXIconDrawingState plain;
    DrawIconRefWithFallback(plain, c, &d.I, kAlignNone, d.transform & kTransformSelected, nullptr,
                            0, false, false, false, GetProgramIcon(file));
}

// The volume dock without permanent items shows no disk badge, just as IsRunningMarked leaves out
// the process dock in that case.
bool ShowsDiskBadge(const Slot& d) {
    return d.s.diskItem && gPrefs.HighlightMountedDisks && !gPrefs.DontUseRunningAppBadge &&
           !(d.dock == gVolumeDock && PermanentItemsEmpty(gPrefs.VolumeDockPermanentItems));
}

void DrawOverlays(Slot& d, CGContextRef c) {
    // A new-style running mark is no overlay: it follows in the foreground.
    const char* overlay = nullptr;
    // At most one badge is chosen here: missing comes before running, and running before mounted
    // disk. A running item with the newer indicator ends the chain with no badge, even if it is a
    // mounted disk.
    if (d.missing)
        overlay = "MissingItemBadge.icns";
    else if (d.runningMarked)
        overlay = gPrefs.UseOldStyleRunningAppIndicators ? "RunningAppBadge.icns" : nullptr;
    else if (ShowsDiskBadge(d))
        overlay = "MountedDiskBadge.icns";
    if (overlay)
        DrawOverlay(d, c, overlay);
    // Taken from the badge actually chosen, so an item with the newer running indicator can still
    // receive the classic badge.
    const bool drawn = overlay != nullptr;
    // Bit 0x100 must be set and bit 0x80 clear: 0x100 qualifies, 0x180 does not.
    const bool classic = (d.s.itemInfo & 0x100) && !(d.s.itemInfo & 0x80);
    if (!drawn && gPrefs.MarkClassicApps && classic)
        DrawOverlay(d, c, "ClassicAppBadge.icns");
    RGBColor tint = TintColour(d.info);
    // The count is left off an empty trash, and off the eject icon that replaces the trash during
    // a drag; DrawIconAndMarks has set ejectShown by then.
    if (d.s.trashItem && gPrefs.ShowNumberOfItemsInDesktopTrash && !d.ejectShown && gTrashItemCount)
        CGContextDrawNumberOnIcon(c, d.I, long(gTrashItemCount), d.darkBackground, true, false,
                                  d.transform, d.info.iconTint, &tint, false);
    if (d.s.processItem && d.type == kApplicationType && d.s.badgeCount &&
        gPrefs.UpdateApplicationIcons) {
        // Remembered for DrawTags, which then leaves out the version tag.
        d.alternateBadgeDrawn = d.creator == kAlternateBadgeCreator;
        CGContextDrawNumberOnIcon(c, d.I, long(d.s.badgeCount), false, false, d.alternateBadgeDrawn,
                                  d.transform, d.info.iconTint, &tint, false);
    }
}

// ---- The name ----

// The desktop's text colour of a control; black where it cannot be read.
RGBColor DesktopTextColour(ThemeTextColor which) {
    RGBColor colour = kBlack;
    if (GetThemeTextColor(which, 32, true, &colour) != noErr)
        colour = kBlack;
    return colour;
}

// How a name is to be written. One of the look functions fills it, painting any capsule behind the
// name as it goes, and DrawLabel then draws the text from it.
struct LabelLook {
    RGBColor text;
    bool emboss = false, onCapsule = false;
    float alpha = 1.0f;
};

void FillCapsule(CGContextRef c, CGRect r, const RGBColor& colour, float alpha) {
    SetFill(c, colour, alpha);
    CGContextFillRoundedEndRect(c, r);
}

// The fill behind a selected name and whether its text must be dark.
RGBColor SelectionFill(const Slot& d, bool* textDark) {
    *textDark = false;
    // An inactive dock gets a fixed grey, and textDark stays false; the caller picks a grey text
    // for that case without looking at it.
    if (!d.active) {
        RGBColor grey;
        CGColorToRGBColor(kInactiveSelectionGrey, kInactiveSelectionGrey, kInactiveSelectionGrey,
                          &grey);
        return grey;
    }
    // The desktop's highlight colour can be light or dark, so the text is matched to it if the
    // preference asks for that. The fixed blue replaces a brush that cannot be read.
    RGBColor brush;
    if (GetThemeBrushAsColor(kThemeBrushAlternatePrimaryHighlightColor, 32, true, &brush) != noErr)
        brush = kFixedSelection;
    *textDark = gPrefs.UseSmarterLabelTextColours && !IsDarkColorForText(&brush);
    return brush;
}

void DrawSelectedCapsule(const Slot& d, CGRect fill, LabelLook* look) {
    bool textDark = false;
    RGBColor colour = SelectionFill(d, &textDark);
    FillCapsule(d.c, fill, colour, 1.0f);
    look->onCapsule = true;
    // Inactivity is decided first, then the darkness asked for by SelectionFill; light text is
    // what remains.
    look->text = !d.active ? kInactiveSelectedText : textDark ? kBlack : kLight;
}

// Refuses the backing for two of the appearance fonts. A dock that does not use an appearance font
// for its labels is allowed one without asking further.
bool NameBackingAllowed(DockHandle dock) {
    if (!DockUsesAppearanceFont(dock, kPXTextTargetLabels))
        return true;
    UInt8 font = 0;
    double scaling = 1;
    GetDockAppearanceFont(dock, &font, &scaling, kPXTextTargetLabels);
    return font != kFinderFont && font != kDockFont;
}

// Without a theme the look follows the surface style.
void PlainLabelLook(const Slot& d, bool translucent, CGRect L, LabelLook* look) {
    const bool veryDark = IsVeryDarkColor(&d.text);
    // The backing starts as the opposite of the dock's text colour: light behind very dark text,
    // black behind the rest. Styles that take their text from the desktop choose it again below.
    RGBColor backing = veryDark ? kLight : kBlack;
    look->text = d.text;
    look->emboss = true;
    switch (d.style) {
    case kStyleSmallBevelButton:
    case kStyleMetalRoundButton:
        look->text = DesktopTextColour(d.highlighted ? kThemeTextColorBevelButtonPressed
                                                     : kThemeTextColorBevelButtonActive);
        backing = IsVeryDarkColor(&look->text) ? kLight : kBlack;
        look->emboss = false;
        break;
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
        look->text = DesktopTextColour(kThemeTextColorModelessDialogActive);
        backing = IsVeryDarkColor(&look->text) ? kLight : kBlack;
        look->emboss = false;
        break;
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
        look->text = kBlack;
        break;
    // A highlighted slot of a translucent style reverses its surface, so text and backing change
    // places as well; otherwise the name would vanish into it.
    case kStyleTranslucentBlack:
        backing = d.highlighted ? RGBColor{65535, 65535, 65535} : kBlack;
        look->text = d.highlighted ? kBlack : kLight;
        look->emboss = false;
        break;
    case kStyleTranslucentWhite:
        backing = d.highlighted ? kBlack : RGBColor{65535, 65535, 65535};
        look->text = d.highlighted ? kLight : kBlack;
        look->emboss = false;
        break;
    default:
        break;
    }
    // Painted here because the text must come after it; DrawLabel draws the text once the look is
    // complete.
    if (translucent && NameBackingAllowed(d.dock))
        FillCapsule(d.c, L, backing, kNameBackingAlpha);
}

// With a theme the theme gives the text's colour, emboss and alpha.
void ThemedLabelLook(Slot& d, bool translucent, CGRect L, LabelLook* look) {
    // Remains in use when a theme is in force but its dictionary could not be had; the name is
    // then plain and fully opaque.
    look->text = d.text;
    if (d.theme) {
        ReadThemeTextLook(d);
        const ThemeTextAttributes& a = d.themeTextLook;
        CGColorToRGBColor(a.red, a.green, a.blue, &look->text);
        look->emboss = a.emboss;
        look->alpha = a.alpha;
    }
    if (translucent) {
        float r, g, b;
        FloatsOf(look->text, &r, &g, &b);
        // The backing is chosen against the theme's final text colour, so it contrasts with
        // whatever the theme asks for.
        FillCapsule(d.c, L, IsDarkCGColorForText(r, g, b) ? kLight : kBlack, kNameBackingAlpha);
    }
}

// Returns a string the caller must release, or null when the slot's label cannot be read.
CFStringRef CopyLabelText(const Slot& d, Rect* L) {
    CFRef<CFStringRef> text;
    if (GetSlotLabelRect(d.dock, d.position, d.layer, text.adopt(), L, false, false, true) != noErr)
        return nullptr;
    // Just the text is replaced; the rectangle stays the one obtained for the item's own name.
    if (d.s.highlight1 && d.s.highlight2) // a drop here would eject
        text.reset(CopyIndStringAsCFString(kStrItemNames, kStrEjectName));
    return text.release();
}

void DrawLabel(Slot& d) {
    Rect qdL{};
    CFRef<CFStringRef> text(CopyLabelText(d, &qdL));
    // Without a text, or with a rectangle of no height, there is nothing to write and no capsule
    // is painted either.
    if (!text || qdL.bottom <= qdL.top)
        return;
    CGRect L;
    QDToCGRect(&qdL, &L);
    // The inset grows with the height to keep the text clear of the round ends. A name 16 high
    // gets 4 + 4 = 8 on either side, so 100 units of width leave 84 for the text.
    const CGFloat inset = 4 + (qdL.bottom - qdL.top) / 4;
    CGRect textRect =
        CGRectMake(L.origin.x + inset, L.origin.y + 1, L.size.width - 2 * inset, L.size.height - 1);
    const LayerRecord* layer = GetLayerRecord(d.dock, d.layer);
    const bool translucent =
        (layer && layer->translucentLabels) || (d.theme && ThemeForcesNameBackgrounds(d.theme));
    LabelLook look;
    const bool selectedName = d.selected && !d.buttons;
    CGRect below = L;
    // One unit lower than the name, this rectangle is filled with translucent black before the
    // capsule and shows as its shadow.
    below.origin.y -= 1;
    if (d.hasLabelColour && !gPrefs.DrawLabelsOnIcons) {
        FillCapsule(d.c, below, kBlack, kRingShadeAlpha);
        float r, g, b;
        FloatsOf(d.labelColour, &r, &g, &b);
        FillCapsuleGradient(d.c, L, r, g, b, 1.0f);
        look.text = kBlack;
        // The selection is drawn 2 units inside the label's capsule, so a rim of the label colour
        // stays visible around it.
        if (selectedName)
            DrawSelectedCapsule(d, Grown(L, -2), &look);
    } else if (selectedName) {
        FillCapsule(d.c, below, kBlack, kRingShadeAlpha);
        DrawSelectedCapsule(d, L, &look);
    } else if (!d.hasTheme) {
        PlainLabelLook(d, translucent, L, &look);
    } else {
        ThemedLabelLook(d, translucent, L, &look);
    }
    // While a dock window's painting is in progress the fixed faint alpha replaces the look's own,
    // including one given by a theme.
    float alpha = gDockPaintWindowPainting ? kPaintModeTextAlpha : look.alpha;
    float r, g, b;
    FloatsOf(look.text, &r, &g, &b);
    // A name that carries a count is cut in the middle, so that its end survives when space is
    // short.
    SInt16 truncation =
        (*d.dock)->showCountInItemNames && d.s.badgeCount ? kTruncMiddle : SInt16(0);
    // Names are drawn again at every redraw of their slot: kept as pictures.
    const PXKeptTextScope keptText;
    // The text call takes transparency in 0 to 255 rather than alpha: an alpha of 1 gives 0, and
    // 0.25 gives 0.75 * 255 = 191.25, rounded to 191.
    DrawLabelText(d.dock, text, textRect, true, truncation, d.c, kPXTextTargetLabels,
                  look.onCapsule, UInt8(std::lround((1.0f - alpha) * 255)), look.emboss, false, r,
                  g, b, 1);
}

// ---- Reflection, foreground running mark, tags ----

void DrawReflection(const Slot& d, CGContextRef bitmap) {
    // The upright image must be taken before the bitmap is mirrored in place, since it keeps the
    // pixels of that moment. If no second image can be made from the bitmap, the mirrored one is
    // built from the first.
    CGRef<CGImageRef> icon(CGBitmapContextCreateImage(bitmap));
    CGContextMirrorBitmapContext(bitmap);
    CGRef<CGImageRef> reflection(CGBitmapContextCreateImage(bitmap));
    if (!reflection && icon)
        reflection.reset(CGImageCreateMirrorImage(icon));
    const CGFloat h = d.I.size.height;
    CGRect below = d.I;
    // An icon 64 high overlaps by 64 * 0.03125 = 2, so the reflection starts 62 below the icon's
    // origin and no seam opens between them.
    below.origin.y = d.I.origin.y - h + std::round(h * kReflectionOverlap);
    CGContextSaveGState(d.c);
    // The clip keeps the reflection inside the slot. The icon is drawn after the clip is lifted,
    // and last, so it covers the overlap.
    CGContextClipToRect(d.c, d.rect);
    if (reflection)
        CGContextDrawImage(d.c, below, reflection);
    CGContextRestoreGState(d.c);
    if (icon)
        CGContextDrawImage(d.c, d.I, icon);
}

// Follows the text colours PlainLabelLook gives an unhighlighted slot, so that mark and name
// agree; styles not listed use the dock's own text colour.
RGBColor PlainRunningColour(const Slot& d) {
    switch (d.style) {
    case kStyleTranslucentBlack:
        return kLight;
    case kStyleSmallBevelButton:
    case kStyleMetalRoundButton:
        return DesktopTextColour(kThemeTextColorBevelButtonActive);
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
        return DesktopTextColour(kThemeTextColorModelessDialogActive);
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
    case kStyleTranslucentWhite:
        return kBlack;
    default:
        return d.text;
    }
}

void DrawForegroundRunningMark(const Slot& d) {
    // A theme that has the indicator part draws it over the ring rectangle, clipped to the slot.
    // Without the part a triangle is drawn, in the theme's text colour or in the plain style's.
    if (d.theme && ThemeHasPart(d.theme, CFSTR("RunningAppIndicator"))) {
        CGContextSaveGState(d.c);
        CGContextClipToRect(d.c, d.rect);
        DrawRunningPart(d, d.E, GetSelectionRingPosition(d.dock), false);
        CGContextRestoreGState(d.c);
        return;
    }
    RGBColor colour = d.theme ? d.themeText : PlainRunningColour(d);
    DrawIndicatorTriangle(d.c, d.I, d.E, float(d.m), colour, 0, GetDockScreenHalf(d.dock));
}

// Tag order of the hot keys: open, paste, open the file manager's
// selection, copy to the clipboard, paste into the clipping.
constexpr int kTagHotKeyOrder[] = {kOpenHotKey, kPasteHotKey, kOpenFinderSelectionHotKey,
                                   kCopyToClipboardHotKey, kPasteIntoClippingHotKey};

// Yields the first usable hot key in tag order, as a string the caller must release, or null if
// there is none. A key that is enabled but marked as having no key is skipped.
CFStringRef CopyFirstHotKeyText(const SlotRecord& s) {
    for (int which : kTagHotKeyOrder) {
        const ItemHotKey& key = s.hotKeys[which];
        if (!key.enabled || key.key[kHotKeyNoneByte])
            continue;
        HotKeyChord chord{};
        // The stored bytes are copied into a chord rather than cast to one, which avoids alignment
        // trouble; the assertion stops the build if the two sizes drift apart.
        static_assert(sizeof chord == sizeof key.key);
        std::memcpy(&chord, key.key, sizeof chord);
        return CopyHotKeyDescription(chord, true);
    }
    return nullptr;
}

void DrawTags(const Slot& d) {
    // An icon of 16 or narrower has no room for tags, so it gets neither version nor hot key.
    if (d.I.size.width <= kTagMinimumIconWidth)
        return;
    RGBColor tint = TintColour(d.info);
    const DockRecord* r = *d.dock;
    // The version gives way when DrawOverlays used the alternate badge. Both tags are placed by
    // the same rectangle and differ in their last argument.
    if (r->showVersionOnItemIcons && !d.alternateBadgeDrawn && d.s.version &&
        CFStringGetLength(d.s.version) > 0)
        DrawTextTag(d.c, d.R, 0, d.s.version, gPrefs.DrawIconsInBlackAndWhite, d.info.iconTint,
                    tint, false);
    if (!r->showHotKeysOnItemIcons)
        return;
    CFRef<CFStringRef> keys(CopyFirstHotKeyText(d.s));
    if (keys && CFStringGetLength(keys) > 0)
        DrawTextTag(d.c, d.R, 0, keys, gPrefs.DrawIconsInBlackAndWhite, d.info.iconTint, tint,
                    true);
}

// ---- Everything of a filled slot over its background ----

void DrawIconAndMarks(Slot& d) {
    IconRef icon = d.icon;
    IconRef eject = nullptr;
    // A drop target normally shows its icon opened. With the second mark a drop would eject, so
    // the eject icon takes its place; if that cannot be had, the item's own icon stays. This comes
    // before the overlays, which test ejectShown.
    if (d.s.highlight1) { // the current drop target
        if (!d.s.highlight2)
            d.transform |= kTransformOpen;
        else if (AcquireTrashIcon(kEjectIconCode, &eject) == noErr && eject)
            icon = eject, d.ejectShown = true;
    }
    DrawRing(d);
    // The theme's background half of the mark goes between ring and icon; its foreground half
    // follows after the icon is in place.
    if (d.runningMarked && d.theme && !gPrefs.UseOldStyleRunningAppIndicators &&
        ThemeHasPart(d.theme, CFSTR("RunningAppIndicator")))
        DrawRunningPart(d, d.S, d.themePosition, true);
    const bool reflect = (*d.dock)->drawIconsWithReflections;
    // A reflection needs the icon and its badges in a bitmap first. If that bitmap cannot be made,
    // the icon, its badges and the foreground mark are left out, while ring, name and tags are
    // still drawn.
    CGRef<CGContextRef> bitmap(reflect ? CreateClearedBitmapForRect(d.I) : nullptr);
    if (!reflect || bitmap) {
        CGContextRef target = bitmap ? bitmap.get() : d.c;
        DrawItemIcon(d, target, icon);
        DrawOverlays(d, target);
    }
    // Released after the icon has been drawn. Only the eject icon was acquired here, so d.icon is
    // left alone.
    if (eject)
        ReleaseIconRef(eject);
    if ((*d.dock)->showName)
        DrawLabel(d);
    // Comes after the name, so the icon and its reflection lie over the name where they meet.
    if (bitmap)
        DrawReflection(d, bitmap);
    // A theme in force whose dictionary cannot be had shows no running mark.
    if ((!reflect || bitmap) && d.runningMarked && !gPrefs.UseOldStyleRunningAppIndicators &&
        (d.theme || !d.hasTheme))
        DrawForegroundRunningMark(d);
    DrawTags(d);
}

// Fills the Slot in dependency order: the process state needs selected, the highlight needs the
// process state, and the colour blend needs the highlight, the style and hasTheme. Moving a step
// up would make it work with defaults.
OSStatus ReadSlot(Slot& d) {
    if (OSStatus err = REPORTED(GetSlotCGRect(d.dock, d.position, &d.rect)))
        return err;
    if (OSStatus err =
            REPORTED(GetSlotTypeCreator(d.dock, d.position, d.layer, &d.creator, &d.type)))
        return err;
    d.empty = d.creator == kEmptySlotCode;
    d.selected = d.s.selected;
    d.buttons = (*d.dock)->slotsAreButtons;
    if (OSStatus err = ReadProcessState(d))
        return err;
    d.highlighted = IsHighlighted(d);
    // Reads d.selected again after ReadProcessState, which may have cleared it for a drag passing
    // over.
    if (d.selected && d.buttons)
        d.transform |= kTransformSelected;
    if (OSStatus err = REPORTED(GetSlotColourSet(d.dock, d.position, d.layer, &d.highlight, &d.main,
                                                 &d.shadow, &d.text)))
        return err;
    if (OSStatus err = REPORTED(GetSlotAppearance(d.dock, d.position, d.layer, &d.colourIndex,
                                                  &d.style, &d.texture, &d.textureMode)))
        return err;
    d.hasTheme = DockHasTheme(d.dock);
    // The copy can be null although a theme is in force. Later code therefore tests hasTheme and
    // theme separately.
    if (d.hasTheme)
        d.theme.reset(CopyDockTheme(d.dock));
    d.themePosition = GetDockThemePosition(d.dock);
    BlendColoursForHighlight(d);
    UInt8 label = d.s.label;
    // Label 0 means no label, and labelColour is then not to be used.
    if (label) {
        d.hasLabelColour = true;
        GetLabelColour(label, &d.labelColour, nullptr);
    }
    d.runningMarked = IsRunningMarked(d);
    return noErr;
}

} // namespace

// Draws the slot as it stands and returns the first failure. A null dock or a position without a
// record gives paramErr; a minimised dock that is no drawer, a layer not on display or a null
// context counts as success with nothing drawn.
OSStatus DrawSlot(DockHandle dock, SlotPosition position, SInt16 layer, CGContextRef context,
                  DockDrawInfo info, Boolean active, Boolean withinDock) {
    if (!dock || !*dock)
        return paramErr;
    if ((*dock)->minimised && !(*dock)->isDrawer)
        return noErr;
    // Looked up before the layer is compared, so a bad position is an error even on a layer that
    // is not showing.
    const SlotRecord* record = GetSlotRecord(dock, position, layer);
    if (!record)
        return paramErr;
    if (layer != (*dock)->currentLayer || !context)
        return noErr;
    const SlotGeometryKept geometry(dock);
    Slot d(dock, position, layer, context, info, active != 0, withinDock != 0, *record);
    if (OSStatus err = ReadSlot(d))
        return err;
    // Three cases: no theme paints the surface style, a theme with its dictionary paints the
    // theme's parts, and a theme without one paints no background at all.
    if (!d.hasTheme) {
        DrawPlainBackground(d);
    } else if (d.theme) {
        if (OSStatus err = DrawThemedBackground(d))
            return err;
    }
    if (!d.empty) {
        if (OSStatus err = ReadIconGeometry(d))
            return err;
        d.darkBackground = IsDarkBackground(d);
        // An icon rectangle without area means there is nothing to ring, badge or tag, so the name
        // alone is drawn if names are shown.
        if (d.I.size.width > 0 && d.I.size.height > 0)
            DrawIconAndMarks(d);
        else if ((*dock)->showName)
            DrawLabel(d);
    }
    // Last of all, since the theme's foreground belongs above the icon and the name; empty slots
    // get it too.
    return d.theme ? DrawThemedForeground(d) : noErr;
}
