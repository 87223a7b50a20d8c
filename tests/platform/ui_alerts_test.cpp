// Standard alerts shown on the test display and answered from the keyboard
// as a person answers them: Escape presses the cancel button of an alert that
// has one, leaves a question that may wait unanswered, and does nothing to
// any other alert; and the end of the session answers the alert on screen,
// and every alert after it, as cancelled.
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "support/TestEnvironment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kAlertTitle[] = "Pelorix";
constexpr guint kLookMillis = 20;

// Once the alert is on screen, presses the keys in it one by one, or ends
// the session when the list is empty.
struct Answering {
    std::vector<std::string> keys;
    bool pressed = false;
    guint look = 0; // the source that waits for the alert
};

gboolean AnswerWhenShown(gpointer data) {
    auto* answering = static_cast<Answering*>(data);
    if (!PXTestWindowShown(getpid(), kAlertTitle))
        return G_SOURCE_CONTINUE;
    if (answering->keys.empty())
        PXCancelModalDialogs();
    for (const std::string& key : answering->keys)
        answering->pressed = PXTestPressKeyIn(getpid(), kAlertTitle, key.c_str());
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

// The end of the session stays for the rest of the process: this test is
// the file's last.
TEST(UiAlertsTest, TheEndOfTheSessionAnswersEveryAlertAsCancelled) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXTestWindowManager wm;
    ASSERT_TRUE(wm.Start());
    Answering ending;
    DialogItemIndex hit = -1;
    EXPECT_EQ(ShowAlert(kAlertStdAlertCancelButton, 0, &ending, &hit), userCanceledErr);
    EXPECT_EQ(hit, 0) << "answered as cancelled, not with its cancel button";
    EXPECT_TRUE(PXModalDialogsCancelled());
    Answering never{{"Return"}};
    hit = -1;
    EXPECT_EQ(ShowAlert(0, 0, &never, &hit), userCanceledErr);
    EXPECT_EQ(hit, 0);
    EXPECT_FALSE(never.pressed) << "the later alert was never shown";
}

} // namespace
