// Standard alerts shown on the test display and answered from the keyboard
// as a person answers them: Escape presses the cancel button of an alert that
// has one, leaves a question that may wait unanswered, and does nothing to
// any other alert; and the end of the session answers the dialog on screen,
// and every alert and dialog after it, as cancelled.
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "support/TestEnvironment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kAlertTitle[] = "Pelorix";
constexpr char kChooserTitle[] = "Choose a picture";
constexpr guint kLookMillis = 20;

// Once the window of that title is on screen, presses the keys in it one by
// one, or ends the session when the list is empty.
struct Answering {
    std::vector<std::string> keys;
    const char* title = kAlertTitle;
    bool pressed = false;
    bool shown = false;
    guint look = 0; // the source that waits for the window
};

gboolean AnswerWhenShown(gpointer data) {
    auto* answering = static_cast<Answering*>(data);
    if (!PXTestWindowShown(getpid(), answering->title))
        return G_SOURCE_CONTINUE;
    answering->shown = true;
    if (answering->keys.empty())
        PXCancelModalDialogs();
    for (const std::string& key : answering->keys)
        answering->pressed = PXTestPressKeyIn(getpid(), answering->title, key.c_str());
    answering->look = 0;
    return G_SOURCE_REMOVE;
}

CFStringRef Text(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Shows an alert with OK, Cancel and Other, answered by answering.
OSStatus ShowAlert(SInt16 cancelButton, UInt32 flags, Answering* answering, DialogItemIndex* hit) {
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    CFRef<CFStringRef> message(Text("Shall it?")), cancel(Text("Cancel")), other(Text("Other"));
    param.cancelText = cancel;
    param.otherText = other;
    param.cancelButton = cancelButton;
    param.flags = flags;
    DialogRef alert = nullptr;
    OSStatus err = CreateStandardAlert(kAlertNoteAlert, message, nullptr, &param, &alert);
    if (err != noErr)
        return err;
    answering->look = g_timeout_add(kLookMillis, AnswerWhenShown, answering);
    err = RunStandardAlert(alert, nullptr, hit);
    if (answering->look)
        g_source_remove(answering->look);
    return err;
}

TEST(UiAlertsTest, EscapeAnswersTheCancelButtonOrLeavesAQuestionUnanswered) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXTestWindowManager wm;
    ASSERT_TRUE(wm.Start());
    const struct {
        const char* name;
        SInt16 cancelButton;
        UInt32 flags;
        std::vector<std::string> keys;
        DialogItemIndex hit;
        OSStatus status;
    } kCases[] = {
        {"Escape presses Cancel", kAlertStdAlertCancelButton, 0, {"Escape"}, 2, noErr},
        {"a question is left unanswered",
         0,
         kPXStdAlertEscapeLeavesUnanswered,
         {"Escape"},
         0,
         userCanceledErr},
        {"Escape chooses nothing; Return the default", 0, 0, {"Escape", "Return"}, 1, noErr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Answering answering{c.keys};
        DialogItemIndex hit = -1;
        EXPECT_EQ(ShowAlert(c.cancelButton, c.flags, &answering, &hit), c.status);
        EXPECT_TRUE(answering.pressed);
        EXPECT_EQ(hit, c.hit);
        EXPECT_TRUE(PXTestWaitFor([] { return !PXTestWindowShown(getpid(), kAlertTitle); }));
    }
}

// An alert on screen at the end of the session is answered as cancelled,
// not with its cancel button. The end stays for the rest of the process, so
// this runs in a process of its own.
TEST(UiAlertsTest, TheEndOfTheSessionAnswersTheAlertOnScreenAsCancelled) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXTestWindowManager wm;
    ASSERT_TRUE(wm.Start());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Answering ending;
            DialogItemIndex hit = -1;
            const OSStatus err = ShowAlert(kAlertStdAlertCancelButton, 0, &ending, &hit);
            _exit(err == userCanceledErr && hit == 0 && ending.shown ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The chooser of a file, answered by answering.
OSStatus ShowChooser(Answering* answering) {
    answering->title = kChooserTitle;
    answering->look = g_timeout_add(kLookMillis, AnswerWhenShown, answering);
    FSRef chosen;
    const OSStatus err = PXRunChooseObjectDialog(kChooserTitle, nullptr, false, &chosen);
    if (answering->look)
        g_source_remove(answering->look);
    return err;
}

// The end of the session stays for the rest of the process: this test is
// the file's last.
TEST(UiAlertsTest, TheEndOfTheSessionAnswersEveryAlertAndDialogAsCancelled) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXTestWindowManager wm;
    ASSERT_TRUE(wm.Start());
    Answering ending;
    EXPECT_EQ(ShowChooser(&ending), userCanceledErr);
    EXPECT_TRUE(ending.shown);
    EXPECT_TRUE(PXModalDialogsCancelled());

    Answering never{{"Return"}};
    DialogItemIndex hit = -1;
    EXPECT_EQ(ShowAlert(kAlertStdAlertCancelButton, 0, &never, &hit), userCanceledErr);
    EXPECT_EQ(hit, 0) << "answered as cancelled, not with its cancel button";
    Answering neverChooser{{"Escape"}};
    EXPECT_EQ(ShowChooser(&neverChooser), userCanceledErr);
    EXPECT_FALSE(never.shown || neverChooser.shown) << "nothing is shown after the end";
}

} // namespace
