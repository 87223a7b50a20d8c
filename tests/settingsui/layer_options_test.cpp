// A layer's options window made from the program's own layouts: the general
// panel's controls edit the layer through its setters, undo brings the old
// values back into the open window, the colour-set and texture menus take
// the sets' and textures' names when those change, the look controls follow
// the slot style (a system style draws no colour or texture) even across
// the dock's lock, the copy buttons give the other layers the look without
// undo, an automatic dock leaves arranging alone, and a window whose layer
// moves follows it.
#include "dockwindow/PXDockWindowCommands.h"
#include "model/PXDockSetters.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXColourSets.h"
#include "settingsui/PXLayerOptionsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/ShownWidgets.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

namespace {

class LayerOptionsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetBundlePath(PX_BUNDLE_DIR);
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        ASSERT_EQ(LoadDefaultTextures(), noErr);
        InstallEditTextControls();
    }
    void TearDown() override {
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
    }

    // A dock of three layers named "Work", "Play" and "Rest".
    DockHandle ThreeLayerDock() {
        DockHandle dock = MakeDock(2, 1, 3);
        const CFStringRef names[] = {CFSTR("Work"), CFSTR("Play"), CFSTR("Rest")};
        for (SInt16 layer = 1; layer <= 3; layer++)
            EXPECT_EQ(SetLayerNameProperty(dock, layer, FourCC("pnam"), names[layer - 1], true),
                      noErr);
        return dock;
    }
    template <size_t N> static LPane* Pane(TLayerOptionsWindow* window, const char (&id)[N]) {
        return window->FindPaneByID(FourCC(id));
    }
    template <size_t N> static LControl* Control(TLayerOptionsWindow* window, const char (&id)[N]) {
        return dynamic_cast<LControl*>(Pane(window, id));
    }
    static std::string Text(LPane* pane) {
        return PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor()));
    }
    static UInt8 Colour(DockHandle dock, SInt16 layer) {
        UInt8 colour = 0xFF;
        GetLayerColour(dock, layer, &colour);
        return colour;
    }
};

TEST_F(LayerOptionsTest, TheGeneralPanelEditsTheLayerAndFollowsUndo) {
    DockHandle dock = ThreeLayerDock();
    TLayerOptionsWindow* window = OpenLayerOptionsWindow(dock, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetLayerRecord(dock, 2)->optionsWindow, window);
    DockHandle shownDock = nullptr;
    SInt16 shownLayer = 0;
    EXPECT_TRUE(IsLayerOptionsWindow(window, &shownDock, &shownLayer));
    EXPECT_EQ(shownDock, dock);
    EXPECT_EQ(shownLayer, 2);
    EXPECT_FALSE(IsLayerOptionsWindow(dock, nullptr, nullptr));
    EXPECT_EQ(Text(Pane(window, "Name")), "Play");
    EXPECT_EQ(Text(Pane(window, "SNam")), "Play");
    EXPECT_EQ(Text(window), "\u201CPlay\u201D Options");
    // The name field is captioned as a name; the name itself shows only in
    // the field and the title.
    const std::vector<std::string> labels =
        PXTestShownLabels(GTK_WIDGET(Pane(window, "Name")->GetWidget()));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Name:"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Play"), labels.end());

    // The user types a letter at the end of the name.
    auto* field = GTK_EDITABLE(Pane(window, "Name")->GetWidget());
    gint end = 4;
    gtk_editable_insert_text(field, "s", 1, &end);
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyLayerName(dock, 2, name.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(name.get()), "Plays");
    EXPECT_EQ(Text(Pane(window, "SNam")), "Plays");
    EXPECT_EQ(Text(window), "\u201CPlays\u201D Options");

    // The user picks colour set 7; other layers keep theirs.
    const size_t before = undoer_.GetCount();
    EXPECT_EQ(Control(window, "Colo")->GetValue(), kDefaultLayerColour + 1);
    Control(window, "Colo")->SetValueFromUser(7);
    EXPECT_EQ(Colour(dock, 2), 6);
    EXPECT_EQ(Colour(dock, 1), kDefaultLayerColour);
    EXPECT_EQ(undoer_.GetCount(), before + 1) << "one undo step, the refresh wrote nothing back";

    // Undo brings both back, and the open window shows them.
    undoer_.Undo();
    EXPECT_EQ(Colour(dock, 2), kDefaultLayerColour);
    EXPECT_EQ(Control(window, "Colo")->GetValue(), kDefaultLayerColour + 1);
    undoer_.Undo();
    ASSERT_EQ(CopyLayerName(dock, 2, name.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(name.get()), "Play");
    EXPECT_EQ(Text(Pane(window, "Name")), "Play");
    EXPECT_EQ(Text(Pane(window, "SNam")), "Play");

    // A script's change reaches the window as well.
    ASSERT_EQ(SetLayerBooleanProperty(dock, 2, FourCC("pDIL"), true, false), noErr);
    EXPECT_EQ(Control(window, "pDIL")->GetValue(), 1);
    Control(window, "pDIL")->SetValueFromUser(0);
    Boolean drawsIcon = true;
    ASSERT_EQ(GetLayerBooleanProperty(dock, 2, FourCC("pDIL"), &drawsIcon), noErr);
    EXPECT_FALSE(drawsIcon);

    // The arrange kind menu's order is its own: item 4 is "by kind".
    Control(window, "pARK")->SetValueFromUser(4);
    OSType kind = 0;
    ASSERT_EQ(GetLayerEnumProperty(dock, 2, FourCC("pARK"), &kind), noErr);
    EXPECT_EQ(kind, FourCC("ArrK"));
    window->AttemptClose();
    EXPECT_EQ(GetLayerRecord(dock, 2)->optionsWindow, nullptr);
}

// Renamed colour sets and textures show in every open layer window's menus.
TEST_F(LayerOptionsTest, TheColourAndTextureMenusTakeNewNames) {
    DockHandle dock = ThreeLayerDock();
    TLayerOptionsWindow* first = OpenLayerOptionsWindow(dock, 1);
    TLayerOptionsWindow* third = OpenLayerOptionsWindow(dock, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    CFStringRef setName = nullptr;
    ASSERT_EQ(GetColourSetName(3, &setName), noErr);
    auto* colours = dynamic_cast<LPopupButton*>(Pane(first, "Colo"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetItemText(3), PXStringUTF8(setName)) << "named when opened";
    const std::string oldName = PXStringUTF8(setName);

    ASSERT_EQ(SetColourSetName(3, CFSTR("Sea Green")), noErr);
    for (TLayerOptionsWindow* window : {first, third}) {
        auto* menu = dynamic_cast<LPopupButton*>(Pane(window, "Colo"));
        EXPECT_EQ(menu->GetItemText(3), "Sea Green");
        EXPECT_EQ(menu->GetValue(), kDefaultLayerColour + 1) << "the choice stays";
    }
    ASSERT_EQ(SetColourSetName(3, CFRef<CFStringRef>(CFStringCreateWithCString(
                                      nullptr, oldName.c_str(), kCFStringEncodingUTF8))),
              noErr);
    EXPECT_EQ(colours->GetItemText(3), oldName);

    ASSERT_EQ(SetTextureName(2, CFSTR("Canvas")), noErr);
    EXPECT_EQ(dynamic_cast<LPopupButton*>(Pane(third, "Text"))->GetItemText(3), "Canvas");
    first->AttemptClose();
    third->AttemptClose();
}

// A system slot style draws no colour or texture: their controls are off
// while the layer has one, also when the style changes while the dock is
// locked, and come back with a drawn style.
TEST_F(LayerOptionsTest, TheLookControlsFollowTheSlotStyleAcrossTheLock) {
    DockHandle dock = ThreeLayerDock();
    TLayerOptionsWindow* window = OpenLayerOptionsWindow(dock, 1);
    ASSERT_NE(window, nullptr);
    const auto looks = [&](bool on) {
        for (PaneIDT id :
             {FourCC("Colo"), FourCC("ACol"), FourCC("Text"), FourCC("pTXM"), FourCC("ATxt")})
            EXPECT_EQ(window->FindPaneByID(id)->IsEnabled(), on) << std::hex << id;
        EXPECT_TRUE(Pane(window, "Styl")->IsEnabled());
    };
    looks(true);
    constexpr SInt32 kSmallBevelItem = 27; // style 23, a system style
    Control(window, "Styl")->SetValueFromUser(kSmallBevelItem);
    UInt8 style = 0;
    ASSERT_EQ(GetLayerSlotStyle(dock, 1, &style), noErr);
    EXPECT_EQ(style, 23);
    looks(false);
    Control(window, "Styl")->SetValueFromUser(25); // not a style: the normal one
    ASSERT_EQ(GetLayerSlotStyle(dock, 1, &style), noErr);
    EXPECT_EQ(style, 0);
    looks(true);

    // Locked, a script gives the layer a system style and back and forth.
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pLCK"), true, true), noErr);
    EXPECT_FALSE(Pane(window, "Styl")->IsEnabled());
    for (OSType enumerator : {SlotStyleToEnum(23), SlotStyleToEnum(2), SlotStyleToEnum(24)})
        ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pSTY"), enumerator, false, false, true),
                  noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pLCK"), false, true), noErr);
    looks(false);
    undoer_.Undo(); // style 2 again
    looks(true);
    window->AttemptClose();
}

// The dock's Layer Options command opens the current layer's window; the
// copy buttons there give every other layer this layer's look, with nothing
// to undo but this layer's own change.
TEST_F(LayerOptionsTest, TheCopyButtonsGiveTheOtherLayersTheLook) {
    DockHandle dock = ThreeLayerDock();
    (*dock)->currentLayer = 2;
    PXCommandStatus status;
    ASSERT_TRUE(FindDockWindowCommandStatus(dock, FourCC("LOpt"), &status));
    EXPECT_TRUE(status.enabled);
    Boolean handled = false;
    ASSERT_EQ(ObeyDockWindowCommand(dock, FourCC("LOpt"), &handled), noErr);
    EXPECT_TRUE(handled);
    TLayerOptionsWindow* window = GetLayerRecord(dock, 2)->optionsWindow;
    ASSERT_NE(window, nullptr);
    Control(window, "Colo")->SetValueFromUser(7);
    Control(window, "Text")->SetValueFromUser(4);
    Control(window, "pTXM")->SetValueFromUser(3);
    const size_t undoable = undoer_.GetCount();
    Control(window, "ACol")->BroadcastValueMessage();
    Control(window, "ATxt")->BroadcastValueMessage();
    for (SInt16 layer : {1, 3}) {
        UInt8 texture = 0, mode = 0;
        EXPECT_EQ(Colour(dock, layer), 6) << layer;
        GetLayerTexture(dock, layer, &texture);
        GetLayerTextureMode(dock, layer, &mode);
        EXPECT_EQ(texture, 3) << layer;
        EXPECT_EQ(mode, 2) << layer;
    }
    EXPECT_EQ(undoer_.GetCount(), undoable);
    window->AttemptClose();
}

// Two layers swap places: the window edits the same layer under its new
// number, with the same name in its field and title.
TEST_F(LayerOptionsTest, TheWindowFollowsItsLayerWhenLayersMove) {
    DockHandle dock = ThreeLayerDock();
    TLayerOptionsWindow* window = OpenLayerOptionsWindow(dock, 1);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SwapLayers(dock, 1, 3, true), noErr);
    EXPECT_EQ(window->GetEditedObject().layer, 3);
    EXPECT_EQ(GetLayerRecord(dock, 3)->optionsWindow, window);
    EXPECT_EQ(GetLayerRecord(dock, 1)->optionsWindow, nullptr);
    EXPECT_EQ(Text(Pane(window, "Name")), "Work");
    EXPECT_EQ(Text(window), "\u201CWork\u201D Options");
    Control(window, "Colo")->SetValueFromUser(2);
    EXPECT_EQ(Colour(dock, 3), 1);
    EXPECT_EQ(Colour(dock, 1), kDefaultLayerColour);
    window->AttemptClose();
}

// The process dock arranges itself: its layers' arranging controls stay
// off (also after the lock is lifted), while an ordinary dock's are on. A
// picture dropped on the icon well becomes the layer's icon, with undo, and
// Clear there brings the default icon back.
TEST_F(LayerOptionsTest, AnAutomaticDockKeepsItsArrangingAndTheWellSetsTheIcon) {
    DockHandle processes = MakeDock(2, 1, 1);
    DockHandle ordinary = ThreeLayerDock();
    gProcessDock = processes;
    TLayerOptionsWindow* automatic = OpenLayerOptionsWindow(processes, 1);
    TLayerOptionsWindow* window = OpenLayerOptionsWindow(ordinary, 1);
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SetDockBooleanProperty(processes, FourCC("pLCK"), true, true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(processes, FourCC("pLCK"), false, true), noErr);
    for (PaneIDT id : {FourCC("pARA"), FourCC("pARK"), FourCC("pRAR"), FourCC("pSOV")}) {
        EXPECT_FALSE(automatic->FindPaneByID(id)->IsEnabled()) << std::hex << id;
        EXPECT_TRUE(window->FindPaneByID(id)->IsEnabled()) << std::hex << id;
    }
    EXPECT_TRUE(automatic->FindPaneByID(FourCC("Colo"))->IsEnabled());
    automatic->AttemptClose();
    gProcessDock = nullptr;

    auto* well = dynamic_cast<TFocusImageWell*>(Pane(window, "Icon"));
    ASSERT_NE(well, nullptr);
    IconRef before = nullptr;
    ASSERT_EQ(GetLayerIcon(ordinary, 1, &before), noErr);
    const size_t undoable = undoer_.GetCount();
    ASSERT_TRUE(well->TakeImageFile(PX_BUNDLE_DIR "/Contents/Resources/Logo.png"));
    IconRef after = nullptr;
    ASSERT_EQ(GetLayerIcon(ordinary, 1, &after), noErr);
    EXPECT_NE(after, before);
    EXPECT_EQ(undoer_.GetCount(), undoable + 1);

    // Clear in the focused well gives the layer its default icon back.
    ASSERT_TRUE(well->TakeKeyboardFocus());
    ASSERT_EQ(window->GetKeyboardPane(), well);
    PXCommandStatus status;
    constexpr CommandT kClear = 15;
    EXPECT_TRUE(window->FindMenuCommandStatus(kClear, &status));
    EXPECT_TRUE(status.enabled);
    EXPECT_TRUE(window->ObeyMenuCommand(kClear));
    IconRef cleared = nullptr;
    ASSERT_EQ(GetLayerIcon(ordinary, 1, &cleared), noErr);
    EXPECT_NE(cleared, after);
    EXPECT_EQ(undoer_.GetCount(), undoable + 2);
    window->AttemptClose();
}

} // namespace
