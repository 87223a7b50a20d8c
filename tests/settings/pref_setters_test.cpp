// The preference setters: bounds, unchanged values, merged runs of delays,
// and undo and redo through the same setters; and the colour-set action.
#include "app/ColourAction.h"
#include "app/DockUndoer.h"
#include "app/PXInit.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXAdministrator.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "settings/PXColourSets.h"
#include "settings/PXDockIcon.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "support/Privileges.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The group list is laid in a mount namespace entered before any thread starts.
const std::string gOwnNamespaceFailure = PXTestOwnMountNamespace();

// Each test begins with the default preferences and an empty undoer of its own. The setters post
// their steps through the global gDockUndoer, so undoer_.GetCount() tells how many steps a test's
// calls have left.
class PrefSettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        gDockUndoer = &undoer_;
    }
    void TearDown() override {
        undoer_.ClearHistory();
        // The undoer is a member and dies with the fixture, so the global must not go on pointing
        // at it.
        gDockUndoer = nullptr;
        ReleasePreferences();
    }
    TDockUndoer undoer_;
};

// Hiding all docks (a hot corner's action) hides every dock window, and
// undoing it shows them again, except a dock hidden on its own.
TEST_F(PrefSettersTest, HidingAllDocksHidesTheirWindowsAndUndoShowsThemAgain) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    // Without fading, the windows' visibility can be checked straight after each call.
    gPrefs.DontUseFading = true;
    DockHandle shown = nullptr, ownHidden = nullptr;
    ASSERT_EQ(NewEmptyDock(&shown, CFSTR("Shown"), 2, 1, 1), noErr);
    // This dock is never shown, so its window still being invisible after the undo proves that
    // undoing does not simply show every dock.
    ASSERT_EQ(NewEmptyDock(&ownHidden, CFSTR("Own"), 2, 1, 1), noErr);
    (*ownHidden)->hidden = true;
    ASSERT_EQ(ShowDockWindow(shown, true), noErr);
    ASSERT_TRUE(IsDockWindowVisible((*shown)->window));
    ASSERT_EQ(SetBoolPref(FourCC("pDSH"), true, false), noErr);
    EXPECT_FALSE(IsDockWindowVisible((*shown)->window));
    undoer_.Undo();
    EXPECT_FALSE(gPrefs.DocksHidden);
    EXPECT_TRUE(IsDockWindowVisible((*shown)->window));
    EXPECT_FALSE(IsDockWindowVisible((*ownHidden)->window));
    EXPECT_EQ(DisposeAllDocks(), noErr);
}

// A value out of range is no error: the setter returns noErr and stores the nearest bound. The two
// pPVS rows show both ends, 2000 stored as 1024 and 10 as 64, while the 40 for pHSD lies within
// its bounds and is stored as given.
TEST_F(PrefSettersTest, BoundedIntegersAreClampedBeforeTheyAreStored) {
    struct Case {
        OSType code;
        SInt32 given, stored;
    } cases[] = {{FourCC("pCMD"), 3, 10},  {FourCC("pDTS"), 0, 1},  {FourCC("pPVS"), 2000, 1024},
                 {FourCC("pPVS"), 10, 64}, {FourCC("pVOL"), -5, 0}, {FourCC("pNRI"), 300, 255},
                 {FourCC("pHSD"), 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(SetLongPref(c.code, c.given, false), noErr);
        EXPECT_EQ(GetLongPrefField(c.code), c.stored);
    }
}

// The first three calls succeed without leaving a step; the last three are refused with an error.
TEST_F(PrefSettersTest, UnchangedValuesAndThePanePostNothing) {
    ASSERT_EQ(SetLongPref(FourCC("pVOL"), GetLongPrefField(FourCC("pVOL")), false), noErr);
    ASSERT_EQ(SetLongPref(FourCC("pPAN"), 3, false), noErr);
    // This value really changes, unlike pVOL above, and still no step is posted for it.
    ASSERT_EQ(SetBoolPref(FourCC("pDBG"), !GetBoolPrefField(FourCC("pDBG")), false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    // The error tells the cases apart: a code the setter does not take gives errAENoSuchObject, a
    // known code with an unknown enumerator gives paramErr.
    EXPECT_EQ(SetBoolPref(FourCC("pPDI"), true, false), errAENoSuchObject);
    EXPECT_EQ(SetLongPref(FourCC("zzzz"), 1, false), errAENoSuchObject);
    EXPECT_EQ(SetEnumPref(FourCC("pLIU"), FourCC("Nope"), false), paramErr);
}

TEST_F(PrefSettersTest, ARunOfOneDelayIsOneStepAndUndoGoesBackToItsStart) {
    // With true as the last argument the call leaves no step of its own. Otherwise the undo below
    // would go back to the value before 20.
    ASSERT_EQ(SetLongPref(FourCC("pHSD"), 20, true), noErr);
    ASSERT_EQ(SetLongPref(FourCC("pHSD"), 40, false), noErr);
    // This joins the step from 20 to 40, which becomes one step from 20 to 60.
    ASSERT_EQ(SetLongPref(FourCC("pHSD"), 60, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    undoer_.Undo();
    EXPECT_EQ(GetLongPrefField(FourCC("pHSD")), 20);
    EXPECT_EQ(undoer_.GetCount(), 1u); // the undo itself posted nothing
    // Redo goes to the end of the merged run, 60, and not to the 40 in between.
    undoer_.Redo();
    EXPECT_EQ(GetLongPrefField(FourCC("pHSD")), 60);
    // Another preference in between keeps the runs apart; Booleans never merge.
    ASSERT_EQ(SetBoolPref(FourCC("pSLM"), !GetBoolPrefField(FourCC("pSLM")), false), noErr);
    // The second flip brings back the first value but is still a step: the redone run and two
    // flips make 3.
    ASSERT_EQ(SetBoolPref(FourCC("pSLM"), !GetBoolPrefField(FourCC("pSLM")), false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 3u);
}

TEST_F(PrefSettersTest, EachKindIsUndoneAndRedoneThroughItsSetter) {
    // Takes whichever of the two enumerators is not the current one, since an unchanged value
    // posts nothing and the count of 4 would not be reached.
    const OSType enumerator =
        GetEnumPrefField(FourCC("pLIU")) == FourCC("lATP") ? FourCC("lPTA") : FourCC("lATP");
    const OSType oldEnum = GetEnumPrefField(FourCC("pLIU"));
    ASSERT_EQ(SetEnumPref(FourCC("pLIU"), enumerator, false), noErr);
    const double oldScaling = GetDoublePrefField(FourCC("pTTS"));
    ASSERT_EQ(SetDoublePref(FourCC("pTTS"), oldScaling + 0.5, false), noErr);
    HotKeyChord key{};
    key.command = true;
    key.keyCode = 12;
    PrefsHotKey oldKey{};
    // The old chord is read before the change, as the undo is judged against it.
    GetHotKeyPrefField(FourCC("pSAK"), &oldKey);
    ASSERT_EQ(SetHotKeyPref(FourCC("pSAK"), &key, false, true), noErr);
    ASSERT_EQ(SetTextPref(FourCC("pSIA"), CFSTR("Pop"), false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 4u);
    // The steps come back in reverse order, the sound first and the enumerator last, so the values
    // are compared only after all four.
    for (int n = 0; n < 4; n++)
        undoer_.Undo();
    EXPECT_EQ(GetEnumPrefField(FourCC("pLIU")), oldEnum);
    EXPECT_EQ(GetDoublePrefField(FourCC("pTTS")), oldScaling);
    PrefsHotKey now{};
    GetHotKeyPrefField(FourCC("pSAK"), &now);
    EXPECT_TRUE(EqualHotKeyChords(now, oldKey));
    // The getter returns a copy that the caller owns; CFRef releases it.
    CFRef<CFMutableStringRef> sound(CopyTextPrefField(FourCC("pSIA")));
    EXPECT_NE(CFStringCompare(sound.get(), CFSTR("Pop"), 0), kCFCompareEqualTo);
    for (int n = 0; n < 4; n++)
        undoer_.Redo();
    EXPECT_EQ(GetEnumPrefField(FourCC("pLIU")), enumerator);
    sound.reset(CopyTextPrefField(FourCC("pSIA")));
    EXPECT_EQ(CFStringCompare(sound.get(), CFSTR("Pop"), 0), kCFCompareEqualTo);
}

TEST_F(PrefSettersTest, AColourSetOrTheWholeBlockComesBack) {
    RGBColor highlight, main, shadow, text;
    ASSERT_EQ(GetColourSet(3, &highlight, &main, &shadow, &text), noErr);
    const ColourSet before{highlight, main, shadow, text};
    ColourSet changed = before;
    // Flipping every bit gives a value that differs from any start, for example 0x1234 becomes
    // 0xEDCB.
    changed.main.red = UInt16(before.main.red ^ 0xFFFF);
    ASSERT_EQ(SetColourSet(3, changed), noErr);
    // The set has already been changed by the line above, so the action only records both states
    // for undo and redo. The test does not delete it after posting.
    ASSERT_EQ(PostUndoAction(new TColourAction(3, before, changed, true)), noErr);
    undoer_.Undo();
    ASSERT_EQ(GetColourSet(3, &highlight, &main, &shadow, &text), noErr);
    EXPECT_EQ(main.red, before.main.red);

    ColourSetBlock borrowed{}, old{};
    ASSERT_EQ(CopyColourSetsToBlock(&borrowed), noErr); // names not retained
    // The borrowed names belong to the current sets, so borrowed is never released here. The
    // duplicates have names of their own, which stay usable when the sets change and are released
    // at the end of the test.
    DuplicateColourSetBlock(&borrowed, &old);
    ColourSetBlock edited{};
    DuplicateColourSetBlock(&old, &edited);
    // The field takes over a reference, hence the CFRetain; ReleaseColourSetNames gives it back
    // together with the other names of edited.
    CFResetField(edited.names[0], CFStringRef(CFRetain(CFSTR("Edited"))));
    ASSERT_EQ(RestoreColourSetBlock(&edited), noErr);
    ASSERT_EQ(PostUndoAction(new TColourAction(old, edited, true)), noErr);
    auto firstName = [] {
        ColourSetBlock now{};
        EXPECT_EQ(CopyColourSetsToBlock(&now), noErr);
        // The names in the block are borrowed, so the one returned is retained to outlast later
        // changes of the sets.
        return CFRef<CFStringRef>::Retain(now.names[0]);
    };
    undoer_.Undo();
    EXPECT_EQ(CFStringCompare(firstName().get(), old.names[0], 0), kCFCompareEqualTo);
    undoer_.Redo();
    EXPECT_EQ(CFStringCompare(firstName().get(), CFSTR("Edited"), 0), kCFCompareEqualTo);
    ReleaseColourSetNames(&old);
    ReleaseColourSetNames(&edited);
}

} // namespace

// Turning sounds on is asked first, and a refusal changes nothing; a theme
// that is not installed is refused without an error; the menu-bar icon
// switch, with the Dock icon hidden, restarts the program.
TEST_F(PrefSettersTest, ConfirmationsAndRefusalsChangeNothing) {
    // The button the responder presses, where 2 refuses and 1 agrees, and how often it was asked.
    struct Answer {
        DialogItemIndex button;
        int asked;
    } answer{2, 0};
    // A lambda without captures is needed for a plain function pointer, so the answer travels
    // through the context pointer.
    PXSetAlertResponder(
        [](const PXAlertRequest&, void* context) -> DialogItemIndex {
            auto* a = static_cast<Answer*>(context);
            a->asked++;
            return a->button;
        },
        &answer);
    // The sounds must be off at the start, or the next call would not count as turning them on.
    ASSERT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SNon"));
    // A refusal still returns noErr; only the unchanged field and the empty history show it.
    EXPECT_EQ(SetEnumPref(FourCC("pUSN"), FourCC("SCus"), false), noErr);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SNon"));
    EXPECT_EQ(undoer_.GetCount(), 0u);
    answer.button = 1;
    EXPECT_EQ(SetEnumPref(FourCC("pUSN"), FourCC("SCus"), false), noErr);
    EXPECT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SCus"));
    // The sounds are already on, so going from SCus to SApp asks nothing and the count stays at 2,
    // one refusal and one consent.
    EXPECT_EQ(SetEnumPref(FourCC("pUSN"), FourCC("SApp"), false), noErr);
    EXPECT_EQ(answer.asked, 2) << "only turning sounds on is asked";
    EXPECT_EQ(undoer_.GetCount(), 2u);

    CFRef<CFStringRef> before(CopyTextPrefField(FourCC("pTID")));
    EXPECT_EQ(SetTextPref(FourCC("pTID"), CFSTR("com.example.theme.missing"), false), noErr);
    CFRef<CFStringRef> after(CopyTextPrefField(FourCC("pTID")));
    EXPECT_TRUE(CFEqual(before.get(), after.get()));
    EXPECT_EQ(undoer_.GetCount(), 2u);
    // The responder points at the local answer and must be gone before the test returns.
    PXSetAlertResponder(nullptr, nullptr);

    gPrefs.DockIconHidden = true;
    // These flags are global: cleared first so that only this call can set them, and again
    // afterwards so that no later test finds a restart requested.
    gQuitRequested = gRestartRequested = false;
    EXPECT_EQ(SetBoolPref(FourCC("pHIM"), !GetBoolPrefField(FourCC("pHIM")), false), noErr);
    EXPECT_TRUE(gQuitRequested && gRestartRequested);
    gQuitRequested = gRestartRequested = false;
    gPrefs.DockIconHidden = false;

    // Automatic version checks: the schedule follows the switch.
    gVersionCheckAvailable = true;
    ASSERT_EQ(SetBoolPref(FourCC("pSUP"), true, false), noErr);
    EXPECT_TRUE(gVersionCheckScheduled);
    // The difference is unsigned, so it stays right when the tick count wraps round. A time
    // already 5 ticks past would give 4294967291 and fail the upper bound.
    const UInt32 ahead = gNextVersionCheckTick - TickCount();
    EXPECT_TRUE(ahead > 0 && ahead <= 216000u) << ahead;
    ASSERT_EQ(SetBoolPref(FourCC("pSUP"), false, false), noErr);
    EXPECT_FALSE(gVersionCheckScheduled);
    gVersionCheckAvailable = false;
}

// The Dock-icon switch has no raw field: it is refused for a user who is not
// an administrator, and for one who is it is stored, applied and undone like
// any other switch.
TEST_F(PrefSettersTest, TheDockIconSwitchIsStoredAppliedAndUndone) {
    // The change of group membership below relies on the private mount namespace, so a failure to
    // enter it stops the test here.
    ASSERT_EQ(gOwnNamespaceFailure, "");
    ASSERT_EQ(PXTestBeAdministrator(false), "");
    ASSERT_FALSE(IsAdminUser());
    int alerts = 0;
    PXSetAlertResponder(
        [](const PXAlertRequest&, void* count) -> DialogItemIndex {
            ++*static_cast<int*>(count);
            return 1;
        },
        &alerts);
    // Even this refusal returns noErr; the alert, the unchanged switch and the missing step are
    // what show it.
    EXPECT_EQ(SetBoolPref(FourCC("pHDI"), true, false), noErr);
    EXPECT_EQ(alerts, 1) << "the refusal is told";
    EXPECT_FALSE(gPrefs.DockIconHidden);
    EXPECT_FALSE(GetLSUIElement());
    EXPECT_EQ(undoer_.GetCount(), 0u);

    ASSERT_EQ(PXTestBeAdministrator(true), "");
    ASSERT_TRUE(IsAdminUser());
    // The responder answers the question with 1, which agrees, and so the alert count goes from 1
    // to 2.
    EXPECT_EQ(SetBoolPref(FourCC("pHDI"), true, false), noErr);
    EXPECT_TRUE(gPrefs.DockIconHidden);
    EXPECT_TRUE(GetLSUIElement());
    EXPECT_EQ(undoer_.GetCount(), 1u);
    // Undo clears both the preference and the applied state, and asks nothing, so the count
    // remains 2.
    undoer_.Undo();
    EXPECT_FALSE(gPrefs.DockIconHidden);
    EXPECT_FALSE(GetLSUIElement());
    EXPECT_EQ(alerts, 2) << "hiding the icon was asked first; showing it again is not";
    PXSetAlertResponder(nullptr, nullptr);
}
