// Error reporting and the alerts built on it. Every alert and dialog is
// answered by a test responder, which also records what would have been shown.
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/SaveDialogs.h"
#include "settings/PXPrefs.h"
#include "support/FakeDesktop.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Responses {
    std::vector<PXAlertRequest> shown;
    DialogItemIndex answer = 2;
};
Responses gResponses;

DialogItemIndex Respond(const PXAlertRequest& request, void*) {
    gResponses.shown.push_back(request);
    return gResponses.answer;
}

std::vector<std::string> gDebugLines;
void CaptureDebug(const char* line, void*) {
    gDebugLines.push_back(line);
}

std::string Text(SInt16 list, SInt16 index) {
    CFRef<CFStringRef> s(PXCopyIndString(list, index));
    if (!s)
        return "";
    char buf[1024];
    CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

std::string Replace(std::string text, const std::string& marker, const std::string& with) {
    size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), with);
    return text;
}

CFRef<CFStringRef> CF(const char* utf8) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

std::string PreferencesFile() {
    const char* config = getenv("XDG_CONFIG_HOME");
    return std::string(config ? config : "/nonexistent") +
           "/pelorix/example.orrinworks.pelorix.plist";
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushStringLists();
        gResponses = Responses();
        gDebugLines.clear();
        PXSetAlertResponder(Respond, nullptr);
        PXSetDebugStrSink(CaptureDebug, nullptr);
        ClearFlags();
    }
    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        PXSetDebugStrSink(nullptr, nullptr);
        ClearFlags();
    }
    static void ClearFlags() {
        gDebugMode = gDragInProgress = gHandlingAppleEvent = gInEventHandler = gScriptRunning =
            false;
        gInBackground = gInModalWait = gStartupFinished = false;
    }
};

enum Shown { kNothing, kDebugLine, kMemoryAlert, kResourceAlert, kErrorDialog };

} // namespace

// ---- ReportError ----

TEST_F(ErrorsTest, ReportErrorByCodeDebugModeAndBusyFlags) {
    struct Case {
        OSStatus err;
        bool debug;
        Boolean* busy; // the busy flag set, or none
        SInt16 result;
        Shown shown;
    } cases[] = {
        {noErr, false, nullptr, 0, kNothing},
        {noErr, true, nullptr, 0, kNothing},
        {noErr, false, &gDragInProgress, 0, kNothing},
        // Debug mode: one debug line, never an alert; a cancel says nothing.
        {userCanceledErr, true, nullptr, 1, kNothing},
        {memFullErr, true, nullptr, 1, kDebugLine},
        {addResFailed, true, nullptr, 1, kDebugLine},
        {fnfErr, true, nullptr, 1, kDebugLine},
        {fnfErr, true, &gScriptRunning, 1, kDebugLine},
        // A drag, an Apple Event, an event handler or a script silences alerts.
        {fnfErr, false, &gDragInProgress, 1, kNothing},
        {fnfErr, false, &gHandlingAppleEvent, 1, kNothing},
        {fnfErr, false, &gInEventHandler, 1, kNothing},
        {fnfErr, false, &gScriptRunning, 1, kNothing},
        {memFullErr, false, &gHandlingAppleEvent, 1, kNothing},
        {addResFailed, false, &gInEventHandler, 1, kNothing},
        // Otherwise an alert: two codes have their own texts.
        {memFullErr, false, nullptr, 1, kMemoryAlert},
        {addResFailed, false, nullptr, 1, kResourceAlert},
        {fnfErr, false, nullptr, 1, kErrorDialog},
        {paramErr, false, nullptr, 1, kErrorDialog},
        {errAENoSuchObject, false, nullptr, 1, kErrorDialog},
        // A cancel is the user's own choice: never an error dialog.
        {userCanceledErr, false, nullptr, 1, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "err " << c.err << " debug " << c.debug << " busy " << (c.busy != nullptr));
        ClearFlags();
        gResponses = Responses(); // answer 2: continue, never quit
        gDebugLines.clear();
        gDebugMode = c.debug;
        if (c.busy)
            *c.busy = true;
        EXPECT_EQ(c.result, ReportError(c.err, "src/PXDocks.cpp", 77));

        EXPECT_EQ(c.shown == kDebugLine ? 1u : 0u, gDebugLines.size());
        if (c.shown == kDebugLine) {
            EXPECT_EQ("Pelorix routine in src/PXDocks.cpp at line 77 returning a non-zero "
                      "error code; error #" +
                          std::to_string(c.err),
                      gDebugLines[0]);
        }
        bool alert =
            c.shown == kMemoryAlert || c.shown == kResourceAlert || c.shown == kErrorDialog;
        ASSERT_EQ(alert ? 1u : 0u, gResponses.shown.size());
        if (!alert)
            continue;
        const PXAlertRequest& r = gResponses.shown[0];
        if (c.shown == kErrorDialog) {
            EXPECT_EQ(kPXDialogRequest, r.kind);
            EXPECT_EQ(139, r.dialogID);
            EXPECT_EQ(1, r.defaultItem);
            EXPECT_EQ(0, r.cancelItem);
            ASSERT_GE(r.itemTexts.size(), 4u);
            EXPECT_EQ("Quit", r.itemTexts[0]);
            EXPECT_NE(std::string::npos,
                      r.itemTexts[3].find("Error " + std::to_string(c.err) +
                                          " was returned in src/PXDocks.cpp at line 77"));
        } else {
            SInt16 message = c.shown == kMemoryAlert ? 11 : 62;
            EXPECT_EQ(kPXAlertRequest, r.kind);
            EXPECT_EQ(kAlertCautionAlert, r.alertType);
            EXPECT_EQ(Text(131, message), r.message);
            EXPECT_EQ(Text(131, message + 1), r.explanation);
            EXPECT_EQ("Quit", r.defaultButton);
            EXPECT_EQ("Continue", r.cancelButton);
            EXPECT_EQ("", r.otherButton);
            EXPECT_EQ(0, r.cancelItem) << "Escape does not choose for the user";
        }
    }
}

TEST_F(ErrorsTest, DebugStringIsCutAt255Characters) {
    gDebugMode = true;
    std::string path(300, 'p');
    EXPECT_EQ(1, ReportError(-36, path.c_str(), 12));
    ASSERT_EQ(1u, gDebugLines.size());
    std::string whole = "Pelorix routine in " + path.substr(0, 255);
    EXPECT_EQ(whole.substr(0, 255), gDebugLines[0]);
    EXPECT_EQ(255u, gDebugLines[0].size());
}

TEST_F(ErrorsTest, ErrorDialogCutsALongPathAndShowsEmptyForNone) {
    std::string path(300, 'q');
    ReportError(-36, path.c_str(), 5);
    ASSERT_EQ(1u, gResponses.shown.size());
    const std::string& text = gResponses.shown[0].itemTexts[3];
    EXPECT_NE(std::string::npos, text.find(std::string(255, 'q') + " at line 5"));
    EXPECT_EQ(std::string::npos, text.find(std::string(256, 'q')));
    gResponses.shown.clear();
    EXPECT_EQ(1, ReportError(-36, nullptr, 0));
    ASSERT_EQ(1u, gResponses.shown.size());
}

TEST_F(ErrorsTest, AlertThatCannotBeShownCountsAsContinuing) {
    gResponses.answer = 0; // the alert went away without a button
    EXPECT_EQ(1, ReportError(memFullErr, "x.cpp", 1));
    EXPECT_EQ(1, ReportError(fnfErr, "x.cpp", 1));
    EXPECT_EQ(2u, gResponses.shown.size());
}

// ---- The quit path ----

namespace {
void DockSaveHook() {
    fprintf(stderr, "dock save hook ran\n");
}
void SecondHook() {
    fprintf(stderr, "second hook ran\n");
}
} // namespace

TEST_F(ErrorsTest, QuitApplicationNowSavesPreferencesAndRunsSaveHooks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unlink(PreferencesFile().c_str());
    EXPECT_EXIT(
        {
            PXAddQuitSaveHook(DockSaveHook);
            PXAddQuitSaveHook(SecondHook);
            PXAddQuitSaveHook(DockSaveHook); // kept once
            gStartupFinished = true;
            QuitApplicationNow(0);
        },
        testing::ExitedWithCode(0), "dock save hook ran\nsecond hook ran\n$");
    EXPECT_TRUE(Exists(PreferencesFile()));

    // Before start-up has finished there is nothing to save yet.
    unlink(PreferencesFile().c_str());
    EXPECT_EXIT(
        {
            PXAddQuitSaveHook(DockSaveHook);
            QuitApplicationNow(0);
        },
        testing::ExitedWithCode(0), "^$");
    EXPECT_FALSE(Exists(PreferencesFile()));
}

TEST_F(ErrorsTest, FirstButtonOfEveryReportErrorAlertQuits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (OSStatus err : {memFullErr, addResFailed, fnfErr}) {
        unlink(PreferencesFile().c_str());
        EXPECT_EXIT(
            {
                PXSetBundlePath(PX_BUNDLE_DIR);
                PXSetAlertResponder(Respond, nullptr);
                PXAddQuitSaveHook(DockSaveHook);
                gResponses.answer = 1;
                gStartupFinished = true;
                ReportError(err, "x.cpp", 3);
                fprintf(stderr, "still running\n");
                exit(3);
            },
            testing::ExitedWithCode(0), "dock save hook ran")
            << err;
        EXPECT_TRUE(Exists(PreferencesFile())) << err;
    }
}

// ---- Debug mode, coming to the front ----

TEST_F(ErrorsTest, SetDebugModeStoresThePreferenceAndTheFlag) {
    SetDebugMode(true);
    EXPECT_TRUE(gDebugMode);
    EXPECT_TRUE(gPrefs.DebugMode);
    SetDebugMode(false);
    EXPECT_FALSE(gDebugMode);
    EXPECT_FALSE(gPrefs.DebugMode);
}

TEST_F(ErrorsTest, ComeToFrontForAlertOnlyActsInTheBackground) {
    ComeToFrontForAlert();
    EXPECT_FALSE(gInModalWait) << "in front: nothing happens";

    // In the background with no window that could come to the front, the
    // request fails; the wait flag is given back at once, and a wait that
    // was already running keeps its own.
    ASSERT_FALSE(IsScreenSaverRunning()) << "the test session has no screen saver";
    for (Boolean outer : {false, true}) {
        gInModalWait = outer;
        gInBackground = true;
        ComeToFrontForAlert();
        EXPECT_EQ(outer, gInModalWait);
        EXPECT_TRUE(gInBackground);
    }
}

TEST_F(ErrorsTest, ComeToFrontForAlertWaitsABoundedTime) {
    // A shown dialog gives the program a window to present; whether or not the
    // desktop activates it, the wait ends.
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXSetAlertResponder(nullptr, nullptr);
    DialogRef dialog = GetNewDialog(139, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    PXShowDialog(dialog);
    gInBackground = true;
    UInt32 start = TickCount();
    ComeToFrontForAlert();
    EXPECT_LT(TickCount() - start, kPXTestWaitTicks) << "the wait never ended";
    EXPECT_FALSE(gInModalWait);
    DisposeDialog(dialog);
}

// With nothing happening it comes back after its sleep instead of waiting for
// an event.
TEST_F(ErrorsTest, WaitAndDispatchEventReturnsWithinItsSleep) {
    UInt32 start = TickCount();
    EXPECT_EQ(noErr, WaitAndDispatchEvent(6));
    EXPECT_LT(TickCount() - start, kPXTestWaitTicks);
}

// ---- Standard alerts ----

TEST_F(ErrorsTest, StandardAlertTakesItsTextsFromTheStringList) {
    gResponses.answer = 2;
    EXPECT_EQ(
        2, ShowStandardAlert(kAlertNoteAlert, 153, 154, 155, 13, 0, true, CF("Old Prefs"), false));
    ASSERT_EQ(1u, gResponses.shown.size());
    const PXAlertRequest& r = gResponses.shown[0];
    EXPECT_EQ(kAlertNoteAlert, r.alertType);
    EXPECT_EQ(Replace(Text(131, 153), "^0", "Old Prefs"), r.message);
    EXPECT_EQ(Text(131, 154), r.explanation);
    EXPECT_EQ("Import", r.defaultButton);
    EXPECT_EQ("Continue", r.cancelButton);
    EXPECT_EQ(2, r.cancelItem) << "the cancel key presses the second button";

    gResponses = Responses();
    gResponses.answer = 1;
    EXPECT_EQ(1, ShowStandardAlert(kAlertStopAlert, 36, 0, 0, 0, 0, false, nullptr, false));
    const PXAlertRequest& plain = gResponses.shown[0];
    EXPECT_EQ(Text(131, 36), plain.message) << "no substitution given: ^0 stays";
    EXPECT_EQ("", plain.explanation);
    EXPECT_EQ("OK", plain.defaultButton);
    EXPECT_EQ("", plain.cancelButton);
    EXPECT_EQ(0, plain.cancelItem);
}

TEST_F(ErrorsTest, AnswerForAButtonTheAlertLacksIsRefused) {
    gResponses.answer = 3;
    EXPECT_EQ(0, ShowStandardAlert(kAlertNoteAlert, 16, 0, 0, 0, 0, false, nullptr, false));
}

TEST_F(ErrorsTest, TwoParameterAlertNeedsBothParameters) {
    ShowStandardAlertWithParams(kAlertStopAlert, 37, 0, 16, 0, 0, false, CF("Mail"), CF("-36"),
                                false);
    ShowStandardAlertWithParams(kAlertStopAlert, 37, 0, 16, 0, 0, false, CF("Mail"), nullptr,
                                false);
    ASSERT_EQ(2u, gResponses.shown.size());
    EXPECT_EQ(Replace(Replace(Text(131, 37), "^0", "Mail"), "^1", "-36"),
              gResponses.shown[0].message);
    EXPECT_EQ(Text(131, 37), gResponses.shown[1].message);
}

TEST_F(ErrorsTest, StopAlertShowsItemOfList128) {
    gResponses.answer = 1;
    EXPECT_EQ(noErr, ShowStopAlert(154));
    ASSERT_EQ(1u, gResponses.shown.size());
    EXPECT_EQ(kAlertStopAlert, gResponses.shown[0].alertType);
    EXPECT_EQ(Text(128, 154), gResponses.shown[0].message);
    EXPECT_EQ("", gResponses.shown[0].explanation);
}

TEST_F(ErrorsTest, ScriptErrorAlertShowsTheScriptsText) {
    AEDesc text, none, number;
    const char message[] = "Can\xe2\x80\x99t get window 3.";
    ASSERT_EQ(noErr, AECreateDesc(typeChar, message, Size(strlen(message)), &text));
    AEInitializeDesc(&none);
    SInt32 value = 12;
    ASSERT_EQ(noErr, AECreateDesc(FourCC("long"), &value, sizeof value, &number));
    struct Case {
        const AEDesc* error;
        std::string explanation;
    } cases[] = {
        {&text, message},
        {&none, Text(128, 153)},
        {nullptr, Text(128, 153)},
        {&number, "12"},
    };
    for (const Case& c : cases) {
        gResponses = Responses();
        gResponses.answer = 3;
        EXPECT_EQ(3, ShowScriptErrorAlert(c.error));
        ASSERT_EQ(1u, gResponses.shown.size());
        const PXAlertRequest& r = gResponses.shown[0];
        EXPECT_EQ(kAlertNoteAlert, r.alertType);
        EXPECT_EQ(Text(128, 154), r.message);
        EXPECT_EQ(c.explanation, r.explanation);
        EXPECT_EQ("OK", r.defaultButton);
        EXPECT_EQ(Text(128, 286), r.otherButton);
    }
    AEDisposeDesc(&text);
    AEDisposeDesc(&number);
}

TEST_F(ErrorsTest, WithoutDisplayOrResponderNoAlertIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            PXSetBundlePath(PX_BUNDLE_DIR);
            PXSetAlertResponder(nullptr, nullptr);
            SInt16 alert =
                ShowStandardAlert(kAlertNoteAlert, 16, 0, 0, 0, 0, false, nullptr, false);
            SInt16 dialog = RunModalDialog(139, nullptr, true, false, nullptr, nullptr);
            exit(alert == 0 && dialog == 0 ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

// ---- Dialogs ----

TEST_F(ErrorsTest, RunModalDialogSetsItemsAndAnswersTheItemHit) {
    gResponses.answer = 2;
    EXPECT_EQ(2, RunModalDialog(139, nullptr, true, true, nullptr, nullptr));
    ASSERT_EQ(1u, gResponses.shown.size());
    EXPECT_EQ(1, gResponses.shown[0].defaultItem);
    EXPECT_EQ(2, gResponses.shown[0].cancelItem);
    gResponses.answer = 99;
    EXPECT_EQ(0, RunModalDialog(139, nullptr, false, false, nullptr, nullptr)) << "no such item";
    EXPECT_EQ(0, RunModalDialog(4321, nullptr, true, false, nullptr, nullptr)) << "no such dialog";
}

// ---- Launch failures ----

class OpenFailureTest : public ErrorsTest {
protected:
    void SetUp() override {
        ErrorsTest::SetUp();
        char pattern[] = "/tmp/pxopenXXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ + "/Letter.txt") << "hello";
        ASSERT_EQ(noErr,
                  FSPathMakeRef(reinterpret_cast<const UInt8*>((dir_ + "/Letter.txt").c_str()),
                                &document_, nullptr));
        std::string app = dir_ + "/Writer.desktop";
        std::ofstream(app) << "[Desktop Entry]\nType=Application\nName=Writer\nExec=true\n";
        ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(app.c_str()), &application_,
                                       nullptr));
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        ErrorsTest::TearDown();
    }
    std::string Name(const FSRef* ref) {
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(ref, true));
        char buf[512] = "";
        if (name)
            CFStringGetCString(name, buf, sizeof buf, kCFStringEncodingUTF8);
        return buf;
    }
    std::string dir_;
    FSRef document_, application_;
};

TEST_F(OpenFailureTest, NothingIsShownForSuccessOrCancel) {
    for (OSStatus err : {noErr, userCanceledErr})
        EXPECT_EQ(0, ReportOpenFailure(&document_, nullptr, err));
    EXPECT_TRUE(gResponses.shown.empty());
}

// Asking for the document's information window from the "no application"
// alert reaches the file manager; where neither the file manager nor the
// default application for folders can show it, the failure is reported.
TEST_F(OpenFailureTest, TheFileManagerIsAskedAndItsFailureReported) {
    SetDefaultFolderApplication("/nonexistent/opener %f");
    for (bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refusing file manager" : "file manager");
        FakeFileManager fileManager(refuses);
        ASSERT_TRUE(fileManager.Running());
        gResponses = Responses(); // answer 2: show the information window
        EXPECT_EQ(0, ReportOpenFailure(&document_, nullptr, kLSApplicationNotFoundErr));
        std::vector<FakeFileManager::Call> calls = fileManager.Calls();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ("ShowItemProperties", calls[0].method);
        EXPECT_EQ(std::vector<std::string>{"file://" + dir_ + "/Letter.txt"}, calls[0].uris);
        ASSERT_EQ(refuses ? 2u : 1u, gResponses.shown.size());
        EXPECT_EQ(Replace(Text(131, 170), "^0", Name(&document_)), gResponses.shown[0].message);
        if (refuses) {
            const PXAlertRequest& r = gResponses.shown[1];
            EXPECT_EQ(139, r.dialogID);
            ASSERT_GE(r.itemTexts.size(), 4u);
            EXPECT_NE(std::string::npos,
                      r.itemTexts[3].find("Error " + std::to_string(kLSApplicationNotFoundErr)));
        }
    }
}

TEST_F(OpenFailureTest, EachLaunchFailureHasItsTexts) {
    const std::string doc = Name(&document_), app = Name(&application_);
    struct Case {
        const FSRef* item;
        const FSRef* application;
        OSStatus err;
        std::string message, explanation, cancel;
    } cases[] = {
        {nullptr, nullptr, kLSApplicationNotFoundErr, Text(131, 169), "", ""},
        {&document_, nullptr, kLSApplicationNotFoundErr, Replace(Text(131, 170), "^0", doc), "",
         Text(131, 171)},
        {nullptr, &application_, kLSNoLaunchPermissionErr, Replace(Text(131, 162), "^0", app),
         Text(131, 163), ""},
        {nullptr, nullptr, kLSNoLaunchPermissionErr, Text(131, 161), Text(131, 163), ""},
        {&document_, &application_, kLSAppInTrashErr, Replace(Text(131, 158), "^0", app),
         Text(131, 160), ""},
        {nullptr, &application_, kLSIncorrectExecutableErr, Replace(Text(131, 165), "^0", app), "",
         ""},
        {nullptr, nullptr, kLSNoClassicEnvironmentErr, Text(131, 164), "", ""},
        // A refused launcher says why it was not run, and what would let it.
        {&document_, &application_, kPXUntrustedLauncherErr, Replace(Text(131, 280), "^0", app),
         Text(131, 282), ""},
        {nullptr, nullptr, kPXUntrustedLauncherErr, Text(131, 281), Text(131, 282), ""},
        {&document_, nullptr, ioErr, Replace(Replace(Text(131, 37), "^0", doc), "^1", "-36"), "",
         ""},
        {nullptr, &application_, ioErr, Replace(Replace(Text(131, 37), "^0", app), "^1", "-36"), "",
         ""},
        {nullptr, nullptr, ioErr, Replace(Text(131, 36), "^0", "-36"), "", ""},
        // A process that could not be reached is no reason for silence.
        {&document_, nullptr, procNotFound,
         Replace(Replace(Text(131, 37), "^0", doc), "^1", "-600"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "err " << c.err << " item " << (c.item != nullptr)
                                        << " application " << (c.application != nullptr));
        gResponses = Responses();
        gResponses.answer = 1;
        EXPECT_EQ(0, ReportOpenFailure(c.item, c.application, c.err));
        ASSERT_EQ(1u, gResponses.shown.size());
        const PXAlertRequest& r = gResponses.shown[0];
        EXPECT_EQ(kAlertStopAlert, r.alertType);
        EXPECT_EQ(c.message, r.message);
        EXPECT_EQ(c.explanation, r.explanation);
        EXPECT_EQ(Text(131, 16), r.defaultButton);
        EXPECT_EQ(c.cancel, r.cancelButton);
    }
}

TEST_F(OpenFailureTest, AnApplicationItemNamesTheApplication) {
    ReportOpenFailure(&application_, nullptr, kLSIncompatibleSystemVersionErr);
    ASSERT_EQ(1u, gResponses.shown.size());
    EXPECT_EQ(Replace(Text(131, 157), "^0", Name(&application_)), gResponses.shown[0].message);
}

// ---- Locked docks ----

TEST_F(ErrorsTest, DockLockedAlerts) {
    EXPECT_EQ(paramErr, ShowDockLockedAlert(nullptr));
    // Only the dock's name and whether its file is read-only matter here.
    DockHandle dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(0)));
    ASSERT_NE(nullptr, dock);
    EXPECT_EQ(0, ShowDockLockedAlert(dock));
    EXPECT_TRUE(gResponses.shown.empty()) << "a dock without a name shows nothing";
    (*dock)->name = CFStringCreateWithCString(nullptr, "Work", kCFStringEncodingUTF8);
    struct Case {
        bool fileReadOnly, classroom;
        SInt16 message, explanation, cancel;
    } cases[] = {
        {false, false, 47, 48, 0},
        {false, true, 47, 48, 0},
        {true, true, 50, 0, 0},
        {true, false, 50, 51, 52},
    };
    // The save dialog that the alert's third button opens: the user cancels.
    std::vector<std::string> saveMessages;
    PXSetSaveResponder(
        [](const PXSaveRequest& request, PXSaveReply*, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(request.message);
            return false;
        },
        &saveMessages);
    for (const Case& c : cases) {
        gResponses = Responses();
        gResponses.answer = 2; // on the read-only alert: save a copy
        saveMessages.clear();
        (*dock)->fileReadOnly = c.fileReadOnly;
        gPrefs.ClassroomLockInForce = c.classroom;
        EXPECT_EQ(0, ShowDockLockedAlert(dock));
        // Save As opens its dialog for the dock; cancelling it tells nothing.
        bool saveAsChosen = c.cancel != 0;
        ASSERT_EQ(1u, gResponses.shown.size());
        ASSERT_EQ(saveAsChosen ? 1u : 0u, saveMessages.size());
        if (saveAsChosen) {
            EXPECT_NE(std::string::npos, saveMessages[0].find("Work"));
        }
        const PXAlertRequest& r = gResponses.shown[0];
        EXPECT_EQ(kAlertNoteAlert, r.alertType);
        EXPECT_EQ(Replace(Text(131, c.message), "^0", "Work"), r.message);
        EXPECT_EQ(c.explanation ? Text(131, c.explanation) : "", r.explanation);
        EXPECT_EQ(c.cancel ? Text(131, c.cancel) : "", r.cancelButton);
    }
    PXSetSaveResponder(nullptr, nullptr);
    gPrefs.ClassroomLockInForce = false;
    CFResetField((*dock)->name);
    DisposeHandle(reinterpret_cast<Handle>(dock));
}
