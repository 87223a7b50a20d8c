// The colour sets and textures pages of the preferences window, made from
// the program's own layouts: a colour chosen in a set's button reaches the
// docks drawn in that set (their pixels) and the set's swatch, a new main
// colour derives the other three when asked, undo brings all back, and a
// recording client hears the change; the name fields rename. The panels
// save settings files that a property-list reader reads with the keys the
// format gives, load them back as one undoable step, and leave everything as
// it was for a damaged file or a cancelled dialog. A picture dropped on a
// texture well replaces the texture and names it after its file; a file
// without a picture only sounds the alert. A colour swatch is drawn at half
// opacity while its window is behind another.
#include "app/DockApp.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXGlobals.h"
#include "model/PXDocks.h"
#include "model/UndoFixture.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "platform/ui/SaveDialogs.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXLookPrefsPanels.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"
#include "theme/primitives/PXGradients.h"
#include "windows/EditTextControl.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

ColourSet SetOf(SInt16 n) {
    ColourSet set{};
    GetColourSet(n, &set.highlight, &set.main, &set.shadow, &set.text);
    return set;
}

std::string NameOfSet(SInt16 n) {
    CFStringRef name = nullptr;
    GetColourSetName(n, &name);
    return name ? PXStringUTF8(name) : "";
}

std::string NameOfTexture(SInt16 n) {
    CFStringRef name = nullptr;
    GetTextureName(n, &name);
    return name ? PXStringUTF8(name) : "";
}

// How many pixels differ between two pictures of one window.
size_t Differences(const PXTestPixels& a, const PXTestPixels& b) {
    if (a.size() != b.size())
        return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// What the save and open dialogs answer: the folder and name given, or a
// cancel.
struct DialogAnswers {
    bool save = true;
    FSRef folder{};
    std::string name;
    bool replacing = false;
    bool choose = true;
    FSRef chosen{};
};

class LookPrefsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetBundlePath(PX_BUNDLE_DIR);
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        ASSERT_EQ(LoadDefaultTextures(), noErr);
        InstallEditTextControls();
        char pattern[] = "/tmp/pelorix-look-prefs.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        answers_.folder = Ref(root_);
        PXSetSaveResponder(
            [](const PXSaveRequest&, PXSaveReply* reply, void* context) {
                auto* a = static_cast<DialogAnswers*>(context);
                *reply = {a->folder, a->name, a->replacing};
                return a->save;
            },
            &answers_);
        PXSetChooseObjectResponder(
            [](const char*, const FSRef*, Boolean, FSRef* chosen, void* context) {
                auto* a = static_cast<DialogAnswers*>(context);
                *chosen = a->chosen;
                return a->choose;
            },
            &answers_);
    }
    void TearDown() override {
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
        PXSetSaveResponder(nullptr, nullptr);
        PXSetChooseObjectResponder(nullptr, nullptr);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
        ReleasePreferences();
    }

    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
            << path;
        return ref;
    }
    // The preferences window on the page; its panel there.
    static LView* OpenOnPage(SInt16 page) {
        gPrefsPane = page;
        EXPECT_EQ(ShowPreferencesWindow(), noErr);
        TPrefsWindow* window = TPrefsWindow::Get();
        auto* panels =
            window ? dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane)) : nullptr;
        return panels ? panels->GetPanel(UInt16(page)) : nullptr;
    }
    template <typename Pane, size_t N> static Pane* PaneIn(LView* panel, const char (&id)[N]) {
        return dynamic_cast<Pane*>(panel->FindPaneByID(FourCC(id)));
    }
    template <size_t N> static void Press(LView* panel, const char (&id)[N]) {
        auto* button = PaneIn<LPushButton>(panel, id);
        ASSERT_NE(button, nullptr) << id;
        button->SimulateClick();
    }
    // Types text at the end of a name field, as the user does.
    static void TypeAtEnd(LPane* field, const char* text) {
        auto* editable = GTK_EDITABLE(field->GetWidget());
        gint end = gint(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(editable)), -1));
        gtk_editable_insert_text(editable, text, -1, &end);
    }
    static std::string TextOf(LPane* pane) {
        return PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor()));
    }

    std::string root_;
    DialogAnswers answers_;
};

// A new dock is drawn in the default colour set: a main colour chosen for
// that set redraws it; the other colours follow the main one when asked;
// undo brings the set, the buttons, the swatches and the dock back.
TEST_F(LookPrefsTest, AChosenColourRedrawsTheDocksOfItsSetAndUndoBringsItBack) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    gPrefs.DontUseFading = true;
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Coloured"), 3, 1, 1), noErr);
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    const unsigned long xid = PXGetNativeWindowFromWindowRef((*dock)->window->GetMacWindow());
    PXTestPixels before;
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXTestPixels now = PXTestWindowPixels(xid);
        const bool steady = !now.empty() && now == before;
        before = now;
        return steady;
    }));
    const SInt16 n = kDefaultLayerColour + 1;
    const ColourSet old = SetOf(n);
    LView* panel = OpenOnPage(kPrefsColoursPage);
    ASSERT_NE(dynamic_cast<TColourPrefsView*>(panel), nullptr);
    auto* mainButton = PaneIn<TColourBevelButton>(panel, "MN05");
    auto* highlightSwatch = PaneIn<TColourSwatch>(panel, "hL05");
    ASSERT_TRUE(mainButton && highlightSwatch);
    EXPECT_TRUE(SameColour(highlightSwatch->GetColour(), old.highlight));

    // A mid-light main colour: the highlight takes 1.4 times its lightness,
    // the shadow 0.8 times, the text black.
    gPrefs.AdjustColoursAutomatically = true;
    RGBColor chosen;
    const HSLColor hsl = {21845, 40000, 40000}; // a light green
    HSL2RGB(&hsl, &chosen);
    const size_t steps = undoer_.GetCount();
    mainButton->ColourChosen(chosen);
    const ColourSet now = SetOf(n);
    EXPECT_TRUE(SameColour(now.main, chosen));
    HSLColor highlight, shadow;
    RGB2HSL(&now.highlight, &highlight);
    RGB2HSL(&now.shadow, &shadow);
    EXPECT_NEAR(highlight.lightness, 56000, 200);
    EXPECT_NEAR(shadow.lightness, 32000, 200);
    EXPECT_TRUE(SameColour(now.text, RGBColor{0, 0, 0}));
    EXPECT_TRUE(SameColour(highlightSwatch->GetColour(), now.highlight));
    EXPECT_EQ(undoer_.GetCount(), steps + 1);
    EXPECT_TRUE(PXTestWaitFor([&] { return Differences(before, PXTestWindowPixels(xid)) > 0; }))
        << "the dock in the set was not redrawn";

    undoer_.Undo();
    EXPECT_TRUE(SameColour(SetOf(n).main, old.main));
    EXPECT_TRUE(SameColour(SetOf(n).highlight, old.highlight));
    RGBColor shown;
    mainButton->GetColour(shown);
    EXPECT_TRUE(SameColour(shown, old.main));
    EXPECT_TRUE(SameColour(highlightSwatch->GetColour(), old.highlight));
    EXPECT_TRUE(PXTestWaitFor([&] { return Differences(before, PXTestWindowPixels(xid)) == 0; }))
        << "the dock did not come back";

    // A very dark main colour gives near-white text; without the preference
    // only the main colour changes.
    mainButton->ColourChosen(RGBColor{1000, 1000, 3000});
    EXPECT_TRUE(
        SameColour(SetOf(n).text, RGBColor{kLightTextLevel, kLightTextLevel, kLightTextLevel}));
    gPrefs.AdjustColoursAutomatically = false;
    const ColourSet dark = SetOf(n);
    mainButton->ColourChosen(RGBColor{50000, 20000, 20000});
    EXPECT_TRUE(SameColour(SetOf(n).highlight, dark.highlight));
    EXPECT_TRUE(SameColour(SetOf(n).text, dark.text));
    EXPECT_EQ(alerts_, 0);
}

// A colour swatch shows its colour inside a frame that shows on white too,
// opaque while its window is in front and at half opacity behind another.
// Return does not close the window.
TEST_F(LookPrefsTest, ASwatchIsOpaqueInFrontAndHalfSeenBehind) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    LView* panel = OpenOnPage(kPrefsColoursPage);
    ASSERT_NE(panel, nullptr);
    PaneIn<TColourBevelButton>(panel, "HL01")->ColourChosen(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    auto* swatch = PaneIn<TColourSwatch>(panel, "hL01");
    ASSERT_NE(swatch, nullptr);
    TPrefsWindow* window = TPrefsWindow::Get();
    const unsigned long xid = window->GetXWindowID();
    GtkWidget* widget = GTK_WIDGET(swatch->GetWidget());
    ASSERT_TRUE(PXTestWaitFor([&] { return gtk_widget_get_allocated_width(widget) > 1; }));
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    const int side = gtk_widget_get_allocated_width(widget);
    const auto pixelAt = [&](int dx, int dy) -> UInt32 {
        PXXWindowInfo info{};
        PXQueryXWindow(xid, &info);
        const PXTestPixels pixels = PXTestWindowPixels(xid);
        const size_t at = size_t((y + dy) * info.width + x + dx);
        return at < pixels.size() ? pixels[at] : 0xDEADu;
    };
    ASSERT_TRUE(PXTestWaitFor([&] { return window->IsActive(); }));
    EXPECT_TRUE(PXTestWaitFor([&] { return pixelAt(side / 2, side / 2) == 0xFFFFFFu; }))
        << std::hex << pixelAt(side / 2, side / 2);
    EXPECT_NE(pixelAt(0, side / 2), 0xFFFFFFu) << "the frame shows on white";

    // Return typed into the window leaves it open: a letter typed next goes
    // into the first name field, which has the keyboard.
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Colours"); }));
    ASSERT_TRUE(PXTestPressReturnIn(getpid(), "Colours"));
    ASSERT_TRUE(PXTestPressKeyIn(getpid(), "Colours", "x"));
    EXPECT_TRUE(PXTestWaitFor([] { return NameOfSet(1).back() == 'x'; })) << NameOfSet(1);
    EXPECT_EQ(TPrefsWindow::Get(), window);

    PaneIn<TColourBevelButton>(panel, "HL01")->ColourChosen(RGBColor{0xFFFF, 0, 0});
    EXPECT_TRUE(PXTestWaitFor([&] { return pixelAt(side / 2, side / 2) == 0xFF0000u; }));
    PXSetAlertResponder(nullptr, nullptr); // a real window in front, as a user sees it
    ASSERT_EQ(ShowAboutWindow(), noErr);
    ASSERT_TRUE(PXTestWaitFor([] {
        TDialogWindow* about = TDialogWindow::Find(FourCC("cABT"));
        return about && PXDialogIsActive(about->GetDialog());
    })) << "the about window did not come to the front";
    UInt32 behind = 0;
    EXPECT_TRUE(PXTestWaitFor([&] {
        behind = pixelAt(side / 2, side / 2);
        return behind != 0xFF0000u;
    })) << "drawn opaque behind another window";
    EXPECT_GT(behind & 0xFF, 0x40u) << std::hex << behind << ": half of the window shows through";
    TDialogWindow::Find(FourCC("cABT"))->Close();
    EXPECT_TRUE(PXTestWaitFor([&] { return pixelAt(side / 2, side / 2) == 0xFF0000u; }))
        << "opaque again in front";
}

// A recording client hears the window open, a colour chosen and a set
// renamed, as the commands that repeat them; typing renames at each key,
// and an emptied field gives the set its default name while it stays empty.
TEST_F(LookPrefsTest, ColourChangesAndNamesAreRecordedAndTypingRenames) {
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "3")) << "the recorder says it records";
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    LView* panel = OpenOnPage(kPrefsColoursPage);
    ASSERT_NE(panel, nullptr);
    PaneIn<TColourBevelButton>(panel, "SH02")->ColourChosen(RGBColor{0x1111, 0x2222, 0x3333});
    LPane* field = panel->FindPaneByID(FourCC("CN02"));
    ASSERT_NE(field, nullptr);
    const std::string name = NameOfSet(2);
    TypeAtEnd(field, "s");
    EXPECT_EQ(NameOfSet(2), name + "s");
    EXPECT_EQ(TextOf(field), name + "s");
    const std::string lines[] = {"open type(cPRF)",
                                 "set ShadowColour of colour set 2 to RGB($111122223333)",
                                 "set name of colour set 2 to \"" + name + "s\""};
    for (const std::string& line : lines)
        ASSERT_TRUE(recorder.WaitForLine(line)) << line << " in:\n" << recorder.printed;
    PXAEStopListening();

    gtk_editable_delete_text(GTK_EDITABLE(field->GetWidget()), 0, -1);
    EXPECT_EQ(NameOfSet(2), "Colour Set");
    EXPECT_EQ(TextOf(field), "");
    EXPECT_EQ(alerts_, 0);
}

// A saved colour file holds what the format gives, as any property-list
// reader reads it; loading it back is one undoable step; a damaged file is
// told and changes nothing; a cancelled dialog changes nothing.
TEST_F(LookPrefsTest, ColourFilesSaveReadBackAndLoadAsOneUndoableStep) {
    LView* panel = OpenOnPage(kPrefsColoursPage);
    ASSERT_NE(panel, nullptr);
    answers_.name = "Mine.px5c";
    Press(panel, "Save");
    const std::string saved = root_ + "/Mine.px5c";
    ASSERT_TRUE(fs::exists(saved));
    const std::string check =
        "python3 -c \"import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert set(d)=={'Colours','Version','OSVersion','Endianness'},sorted(d)\n"
        "assert d['Endianness']=='BigEndian'\n"
        "c=d['Colours']; assert len(c)==16\n"
        "for s in c:\n"
        "  assert set(s)=={'Name','HighlightColour','MainColour','ShadowColour','TextColour'},s\n"
        "  for k in ('HighlightColour','MainColour','ShadowColour','TextColour'):\n"
        "    assert set(s[k])=={'Red','Green','Blue'} and all(0<=v<=1 for v in s[k].values()),s\n"
        "assert c[1]['Name']==sys.argv[2]\n\" '" +
        saved + "' '" + NameOfSet(2) + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << "the file does not read as the format says";

    // Saved again over itself: the file is replaced only once the new one is whole.
    answers_.replacing = true;
    Press(panel, "Save");
    EXPECT_EQ(std::system(check.c_str()), 0);

    // Set 1 changed, then the file loaded: one step, undone as one.
    const ColourSet first = SetOf(1);
    PaneIn<TColourBevelButton>(panel, "TX01")->ColourChosen(RGBColor{1, 2, 3});
    const ColourSet changed = SetOf(1);
    const size_t steps = undoer_.GetCount();
    answers_.chosen = Ref(saved);
    Press(panel, "Load");
    EXPECT_TRUE(SameColour(SetOf(1).text, first.text));
    RGBColor shown;
    PaneIn<TColourBevelButton>(panel, "TX01")->GetColour(shown);
    EXPECT_TRUE(SameColour(shown, first.text)) << "the panel shows the loaded sets";
    EXPECT_EQ(undoer_.GetCount(), steps + 1);
    undoer_.Undo();
    EXPECT_TRUE(SameColour(SetOf(1).text, changed.text));

    // A damaged file and a cancelled dialog change nothing and post nothing.
    const std::string damaged = root_ + "/Damaged.px5c";
    std::ofstream(damaged) << "bplist00 this is not a property list";
    answers_.chosen = Ref(damaged);
    const int alerts = alerts_;
    Press(panel, "Load");
    EXPECT_EQ(alerts_, alerts + 1) << "the damaged file is told";
    answers_.choose = false;
    Press(panel, "Load");
    EXPECT_TRUE(SameColour(SetOf(1).text, changed.text));
    EXPECT_EQ(undoer_.GetCount(), steps + 1) << "nothing new to undo";
}

// A texture file saved and loaded again gives the same textures back after
// a picture dropped on a well changed one; the drop names the texture after
// its file and puts the name field's text up for typing; a file without a
// picture only sounds the alert.
TEST_F(LookPrefsTest, TexturesTakeDroppedPicturesAndComeBackFromTheirFile) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    LView* panel = OpenOnPage(kPrefsTexturesPage);
    ASSERT_NE(dynamic_cast<TTexturePrefsView*>(panel), nullptr);
    answers_.name = "Mine.px5t";
    Press(panel, "Save");
    ASSERT_TRUE(fs::exists(root_ + "/Mine.px5t"));
    CFRef<CFDataRef> third(CFDataRef(CFRetain(PXGetTextureData(3))));
    const std::string thirdName = NameOfTexture(3);

    // The picture of texture 5, as a file named Paper.png, dropped on well 3.
    const std::string paper = root_ + "/Paper.png";
    CFDataRef picture = PXGetTextureData(5);
    std::ofstream(paper, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(picture)), CFDataGetLength(picture));
    auto* well = PaneIn<TFocusImageWell>(panel, "TX03");
    ASSERT_NE(well, nullptr);
    TPrefsWindow::Get()->Select();
    ASSERT_TRUE(PXTestWaitFor([] { return TPrefsWindow::Get()->IsActive(); }));
    ASSERT_TRUE(well->TakeImageFile(paper.c_str()));
    EXPECT_FALSE(CFEqual(PXGetTextureData(3), third.get()));
    EXPECT_EQ(NameOfTexture(3), "Paper");
    LPane* field = panel->FindPaneByID(FourCC("TN03"));
    EXPECT_EQ(TextOf(field), "Paper");
    auto* nameControl = dynamic_cast<TEditTextControl*>(field->GetValueBroadcaster());
    EXPECT_TRUE(PXTestWaitFor([&] { return TEditTextControl::GetFocused() == nameControl; }))
        << "the name is not up for typing";
    EXPECT_EQ(nameControl->GetSelection().start, 0);
    EXPECT_EQ(nameControl->GetSelection().end, 5) << "typing replaces the whole name";

    const std::string text = root_ + "/Notes.txt";
    std::ofstream(text) << "no picture here\n";
    const UInt64 sounds = PXCountAlertSounds();
    const std::string fourthName = NameOfTexture(4);
    CFRef<CFDataRef> fourth(CFDataRef(CFRetain(PXGetTextureData(4))));
    EXPECT_FALSE(PaneIn<TFocusImageWell>(panel, "TX04")->TakeImageFile(text.c_str()));
    EXPECT_EQ(PXCountAlertSounds(), sounds + 1);
    EXPECT_EQ(NameOfTexture(4), fourthName);
    EXPECT_TRUE(CFEqual(PXGetTextureData(4), fourth.get()));

    answers_.chosen = Ref(root_ + "/Mine.px5t");
    Press(panel, "Load");
    EXPECT_TRUE(CFEqual(PXGetTextureData(3), third.get()));
    EXPECT_EQ(NameOfTexture(3), thirdName);
    EXPECT_EQ(TextOf(field), thirdName) << "the panel shows the loaded textures";

    // A damaged texture file is told and changes nothing.
    const std::string damaged = root_ + "/Damaged.px5t";
    std::ofstream(damaged) << "not textures";
    answers_.chosen = Ref(damaged);
    const int alerts = alerts_;
    Press(panel, "Load");
    EXPECT_EQ(alerts_, alerts + 1);
    EXPECT_TRUE(CFEqual(PXGetTextureData(3), third.get()));
}

} // namespace
