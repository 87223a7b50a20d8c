/*
 * Runs URL text through scheme classification, completion of short forms, host name extraction and
 * opening, the last both through the desktop's default handler and through a given executable. The
 * string tests walk tables of cases. The opening tests start real scripts that write the URL they
 * receive to a file under XDG_DATA_HOME, which the test then polls, so that variable must be set.
 * Alerts go to a recorder that fills the shared gAlerts, so a test that counts alerts installs the
 * recorder and clears the list before it opens anything.
 */
#include "foundation/PXURLs.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/launch/Launch.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Alerts.h"
#include "support/SchemeHandlers.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Callers mostly pass the result as a temporary, which lives until the end of the full expression
// and so outlasts the call it is given to.
CFRef<CFStringRef> Str(const char* s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// A null string becomes "(null)", so an unexpected null shows as a readable mismatch. The buffer
// holds up to 1023 bytes of UTF-8 and the terminator, so longer texts do not fit.
std::string Utf8(CFStringRef s) {
    if (!s)
        return "(null)";
    char buf[1024] = {};
    CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

std::vector<PXAlertRequest> gAlerts;
// Answers with item 1 at once, so an alert never blocks the test run.
DialogItemIndex Record(const PXAlertRequest& request, void*) {
    gAlerts.push_back(request);
    return 1;
}

// A missing string gives an empty text. Callers must check for that, because searching a message
// for an empty text always succeeds.
std::string ReasonText(SInt16 item) {
    CFRef<CFStringRef> text(PXCopyIndString(128, item));
    return text ? Utf8(text) : std::string();
}

} // namespace

TEST(URLs, SchemesAreClassified) {
    struct Case {
        const char* url;
        SInt32 urlClass;
    };
    // The whole scheme up to the colon has to match, in either case: "at:x" is 9 while "atlas:x"
    // is 0, and "mailto" without its colon is 0. Nothing need follow the colon, as "GOPHER:"
    // shows. The last case starts with a full-width h, which must not pass for the plain letter.
    const Case cases[] = {
        {"HTTPS://example.org", 1},
        {"http://x", 1},
        {"Mailto:a@b.c", 3},
        {"ftp://f", 2},
        {"afp://server", 7},
        {"news:comp", 4},
        {"telnet://h", 5},
        {"gopher://g", 6},
        {"file:///tmp", 8},
        {"at:x", 9},
        {"atlas:x", 0},
        {"", 0},
        {"www.example.org", 0},
        {"mailto", 0},
        {"GOPHER:", 6},
        {"\xef\xbd\x88ttp://x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyURLScheme(Str(c.url)), c.urlClass) << c.url;
    EXPECT_EQ(ClassifyURLScheme(nullptr), 0);
}

TEST(URLs, ShortFormsAreCompleted) {
    struct Case {
        const char* typed;
        const char* completed;
    };
    // A short form counts only with the dot after its prefix. The scheme is put in front and the
    // typed text stays as it is; a text that matches no short form, or already has a scheme, comes
    // back unchanged.
    const Case cases[] = {
        {"WWW.Example.org", "http://WWW.Example.org"}, // keeps its own case
        {"ftp.gnu.org", "ftp://ftp.gnu.org"},
        {"news.example", "news://news.example"},
        {"gopher.floodgap.com", "gopher://gopher.floodgap.com"},
        {"gopherhole", "gopherhole"}, // no dot after the prefix
        {"www", "www"},
        {"https://x.org", "https://x.org"},
    };
    for (const Case& c : cases) {
        // The result is owned here even when it equals the typed text.
        CFRef<CFStringRef> out(CompleteURL(Str(c.typed)));
        EXPECT_EQ(Utf8(out), c.completed);
    }
    EXPECT_EQ(CompleteURL(nullptr), nullptr);
}

TEST(URLs, HostNames) {
    // Scheme, port, path and query are all dropped. A URL without a host, such as a mailto, gives
    // null and not an empty string.
    CFRef<CFStringRef> host(CopyURLHostName(Str("http://www.example.org:8080/a?b")));
    EXPECT_EQ(Utf8(host), "www.example.org");
    EXPECT_EQ(CopyURLHostName(Str("mailto:someone")), nullptr);
    EXPECT_EQ(CopyURLHostName(nullptr), nullptr);
    // Case is ignored beyond ASCII too: the accented capital matches its small form.
    EXPECT_TRUE(StringHasPrefixIgnoringCase(Str("ÉCOLE.fr"), Str("école")));
    EXPECT_FALSE(StringHasPrefixIgnoringCase(Str("x"), nullptr));
}

TEST(URLs, TextsThatCannotBeOpenedAreExplained) {
    PXSetAlertResponder(Record, nullptr);
    struct Case {
        const char* text;
        SInt16 reason;
    };
    const Case cases[] = {
        {"", 117},                        // nothing typed
        {"www", 98},                      // no short form and no colon
        {"pxnohandler-scheme:thing", 97}, // nothing handles the scheme
    };
    for (const Case& c : cases) {
        gAlerts.clear();
        // Starts as true, so the check below passes only if the call really writes false.
        bool opened = true;
        // The result is noErr although nothing opened: the user has been told by the alert, and
        // only the flag reports the outcome.
        EXPECT_EQ(OpenURLString(Str(c.text), &opened), noErr);
        EXPECT_FALSE(opened) << c.text;
        // Must stop the test on failure, since the next lines read gAlerts[0].
        ASSERT_EQ(gAlerts.size(), 1U) << c.text;
        EXPECT_EQ(gAlerts[0].alertType, kAlertStopAlert);
        std::string reason = ReasonText(c.reason);
        ASSERT_FALSE(reason.empty());
        EXPECT_NE(gAlerts[0].message.find(reason), std::string::npos) << gAlerts[0].message;
    }
    bool opened = false;
    EXPECT_EQ(OpenURLString(nullptr, &opened), paramErr);
    EXPECT_EQ(OpenURLString(Str("x"), nullptr), paramErr);
    PXSetAlertResponder(nullptr, nullptr);
}

// A made-up scheme handled by a script of the test, registered as the
// desktop's default handler in the private XDG folders of the test process.
// The desktop entry is in place before anything asks the desktop for
// applications, since the list of applications is read once.
class SchemeHandler : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PXTestInstallSchemeHandler("pxtest", "pxtest-handler", Output()));
    }
    // Both the installed handler and the test take the path from here, so they agree on the file.
    static fs::path Output() { return fs::path(getenv("XDG_DATA_HOME")) / "handler-output.txt"; }
    void SetUp() override {
        gAlerts.clear();
        PXSetAlertResponder(Record, nullptr); // never wait for a person
    }
    void TearDown() override { PXSetAlertResponder(nullptr, nullptr); }
};

TEST_F(SchemeHandler, TheDefaultHandlerOfASchemeIsReached) {
    // Output left by an earlier run would satisfy the wait below at once.
    fs::remove(Output());
    bool opened = false;
    EXPECT_EQ(OpenURLString(Str("pxtest://hello/world"), &opened), noErr);
    EXPECT_TRUE(opened);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(gAlerts.empty()) << gAlerts.front().message;
    std::string got;
    // The handler is a separate process and may still be running when the call returns. An
    // existing but empty file means it has not written yet, so the wait goes on until there is
    // text.
    PXTestWaitFor([&] {
        std::ifstream in(Output());
        return std::getline(in, got) && !got.empty();
    });
    EXPECT_EQ(got, "pxtest://hello/world");
}

TEST(URLs, AnExecutableOpensAURLGivenToIt) {
    const char* data = getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data);
    fs::path out = fs::path(data) / "app-output.txt";
    fs::remove(out);
    fs::path app = fs::path(data) / "my app.sh"; // a blank in the name stays one argument
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is run. It writes its first argument without a newline; getline still
    // succeeds at the end of the file once it has read some characters.
    std::ofstream(app) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    fs::permissions(app, fs::perms::owner_all);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(app.c_str()), &ref, nullptr), noErr);
    // The semicolon would end a command if the URL reached a shell unquoted; here it must arrive
    // as part of the one argument.
    EXPECT_EQ(OpenURLStringWithApplication(Str("https://example.org/x;y"), &ref), noErr);
    std::string got;
    PXTestWaitFor([&] {
        std::ifstream in(out);
        return std::getline(in, got) && !got.empty();
    });
    EXPECT_EQ(got, "https://example.org/x;y");

    // What cannot be opened says so.
    fs::path plain = fs::path(data) / "notes.txt";
    // Created without execute permission, which is what sets it apart from the script above.
    std::ofstream(plain) << "not a program";
    FSRef notes;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(plain.c_str()), &notes, nullptr), noErr);
    EXPECT_EQ(OpenURLStringWithApplication(Str("https://example.org/"), &notes),
              kLSNotAnApplicationErr);
    // The application is the good one from above, so the refusal is due to the blank in the text.
    EXPECT_EQ(OpenURLStringWithApplication(Str("two words"), &ref), paramErr);
    EXPECT_EQ(OpenURLStringWithApplication(nullptr, &ref), paramErr);
    EXPECT_EQ(OpenURLStringWithApplication(Str("https://example.org/"), nullptr), paramErr);
}
