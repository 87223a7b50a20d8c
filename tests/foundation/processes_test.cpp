// Processes without windows: information, the comparisons with this program
// and the front process, bringing forward what is already in front,
// launching application files (arguments and environment passed as they
// are, a program path whatever it holds; launchers from outside the
// application folders only when the user may run them; a launch that starts
// nothing is an error), and the Apple Event document lists and file
// specifiers.
#include "app/PXInit.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Applications.h"
#include "support/FileText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Exercises the process, launch and Apple Event calls against real child processes and real files.
// The first fixture gives each test a new temporary folder and resets the globals that record this
// program, the front process and the modal wait, so no test sees what another left in them.
// Scripts written to that folder are launched and leave their findings in text files, which the
// tests poll for because a launched program writes in its own time. The second fixture builds on
// the first and adds desktop entries in the user's application folder, so it needs XDG_DATA_HOME
// to be set. Three small functions of one signature let a test put the same item through each way
// of launching.
class ProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pxproc.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        ASSERT_EQ(noErr, GetCurrentProcess(&own));
        // The globals outlive a single test, so all three are set again here; {0, 0} records a
        // front process that is neither this program nor a sleeper.
        gOwnProcess = own;
        gFrontProcess = {0, 0};
        gInModalWait = false;
    }
    void TearDown() override {
        // The test for a positive id matters: kill with 0 would signal this program's whole
        // process group, and with -1, which a failed fork returns, every process the user may
        // signal. The waitpid then reaps the child so that no zombie stays behind.
        if (sleeper > 0) {
            kill(sleeper, SIGKILL);
            waitpid(sleeper, nullptr, 0);
        }
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }
    // The item must already exist, so tests create the file or folder first. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; on
    // failure the caller still gets a ref.
    FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
            << path;
        return ref;
    }
    std::string Script(const std::string& name, const std::string& body) {
        std::string path = dir + "/" + name;
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before anything can try to run it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    // The contents of a file once it has appeared, whole (ending in a new line).
    std::string WaitForFile(const std::string& path) {
        std::string text;
        // The shell creates the file of a redirection before the command writes to it, so an
        // existing file may still be empty. The final new line is what shows that the text is
        // complete.
        PXTestWaitFor([&] {
            std::ifstream in(path);
            std::stringstream read;
            read << in.rdbuf();
            text = read.str();
            return in && !text.empty() && text.back() == '\n';
        });
        // When the wait runs out, the last reading may be empty or cut short; both become an empty
        // string, so a caller has one failure value to check.
        return text.empty() || text.back() != '\n' ? std::string() : text;
    }
    // Starts a child that has no window and lasts longer than a test needs. The field holds one
    // process id for TearDown to kill, so a test may call this once only.
    ProcessSerialNumber StartSleeper() {
        sleeper = fork();
        if (sleeper == 0) {
            execlp("sleep", "sleep", "30", nullptr);
            // Reached only when the exec fails. Unlike exit, _exit skips the exit handlers and
            // stream buffers copied from the test program by the fork.
            _exit(127);
        }
        ProcessSerialNumber psn{};
        EXPECT_EQ(noErr, GetProcessForPID(sleeper, &psn));
        return psn;
    }
    std::string dir;
    ProcessSerialNumber own{};
    pid_t sleeper = 0;
};

TEST_F(ProcessesTest, InformationAndComparisons) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    ASSERT_EQ(noErr, GetProcessInfo(&own, &info));
    EXPECT_EQ(FourCC("????"), info.processSignature);
    EXPECT_EQ(own.lowLongOfPSN, info.processNumber.lowLongOfPSN);
    EXPECT_EQ(0u, GetDefaultProcessLaunchDate());
    EXPECT_EQ(paramErr, GetProcessInfo(nullptr, &info));

    // The constant names whichever process makes the call, so this number must compare equal to
    // this program although its fields differ from those in own.
    ProcessSerialNumber current = {0, kCurrentProcess};
    ProcessSerialNumber other = StartSleeper();
    // The low half still names the live sleeper and only the high half is off by one. The lookups
    // below must therefore compare both halves, or a stale number could be taken for a later
    // process.
    ProcessSerialNumber gone = {other.highLongOfPSN + 1, other.lowLongOfPSN};
    EXPECT_TRUE(IsCurrentProcess(&own));
    EXPECT_TRUE(IsCurrentProcess(&current));
    EXPECT_FALSE(IsCurrentProcess(&other));
    EXPECT_FALSE(IsCurrentProcess(nullptr)) << "the comparison fails: false";
    gFrontProcess = other;
    EXPECT_TRUE(IsFrontProcess(&other));
    EXPECT_FALSE(IsFrontProcess(&own));
    EXPECT_EQ(procNotFound, GetProcessInformation(&gone, &info)) << "another start time";
    pid_t pid = 0;
    EXPECT_EQ(procNotFound, GetProcessPID(&gone, &pid));
    ProcessSerialNumber system = {0, kSystemProcess};
    EXPECT_EQ(procNotFound, GetProcessInformation(&system, &info));
}

TEST_F(ProcessesTest, BringingTheRecordedFrontProcessDoesNothing) {
    ProcessSerialNumber psn = StartSleeper();
    gFrontProcess = psn;
    // It has no window: a switch would fail; it is not tried.
    EXPECT_EQ(noErr, BringProcessToFront(&psn, true));
    EXPECT_FALSE(gInModalWait);

    // A refused switch gives the wait flag back as it found it.
    gFrontProcess = own;
    // Both starting values are needed: a switch that simply cleared the flag on its way out would
    // pass with false and fail with true. The sleeper is no longer the recorded front process, so
    // here the switch is really tried.
    for (Boolean outer : {false, true}) {
        gInModalWait = outer;
        EXPECT_EQ(appIsDaemon, BringProcessToFront(&psn, true));
        EXPECT_EQ(outer, gInModalWait);
    }
    gInModalWait = false;
    EXPECT_EQ(paramErr, BringProcessToFront(nullptr, false));
}

TEST_F(ProcessesTest, LaunchedApplicationFileIsListedWhileItRuns) {
    std::string marker = dir + "/started";
    // The shell writes its own process id, which the test needs to find it again, and the sleep
    // keeps it alive while it is looked up and listed.
    std::string app = Script("tool", "echo $$ > '" + marker + "'; sleep 5");
    FSRef ref = Ref(app);
    ASSERT_EQ(noErr, LaunchApplicationFSRef(&ref));
    std::string pidText = WaitForFile(marker);
    ASSERT_FALSE(pidText.empty());
    pid_t pid = pid_t(std::stol(pidText));
    ProcessSerialNumber psn;
    ASSERT_EQ(noErr, GetProcessForPID(pid, &psn));
    bool listed = false;
    // The walk starts from kNoProcess; each call moves w on to the next process, and any status
    // but noErr ends the loop.
    for (ProcessSerialNumber w = {0, kNoProcess}; GetNextProcess(&w) == noErr;)
        listed = listed || w.lowLongOfPSN == psn.lowLongOfPSN;
    EXPECT_TRUE(listed) << "a launched process is listed though it has no window";
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    ASSERT_EQ(noErr, GetProcessInformation(&psn, &info));
    EXPECT_NE(0u, info.processMode & modeOnlyBackground);
    // This process was started by the launch call and is not in the sleeper field, so TearDown
    // would not end it.
    EXPECT_EQ(noErr, KillProcess(&psn));
}

TEST_F(ProcessesTest, LaunchFailures) {
    EXPECT_EQ(paramErr, LaunchApplicationFSRef(nullptr));
    std::string plain = dir + "/readme.txt";
    std::ofstream(plain) << "not a program\n";
    FSRef ref = Ref(plain);
    EXPECT_EQ(kLSNotAnApplicationErr, LaunchApplicationFSRef(&ref));
    std::string broken = dir + "/broken.desktop";
    std::ofstream(broken) << "[Desktop Entry]\nName=Broken\n";
    // With the execute bit set and the user as owner, the entry is not refused for its
    // permissions, which would give a different error; what remains is its missing content.
    chmod(broken.c_str(), 0755);
    ref = Ref(broken);
    EXPECT_EQ(kLSNotAnApplicationErr, LaunchApplicationFSRef(&ref)) << "no Exec, no Type";

    LaunchParamBlockRec block{};
    EXPECT_EQ(paramErr, LaunchApplication(&block)) << "no application, no block id";
    LSLaunchFSRefSpec specRec{};
    // The script is a valid program, so the print flag is the one thing left that can make this
    // launch fail.
    FSRef app = Ref(Script("tool", "exit 0"));
    specRec.appRef = &app;
    specRec.launchFlags = LSLaunchFlags(kLSLaunchDefaults) | LSLaunchFlags(kLSLaunchAndPrint);
    EXPECT_EQ(unimpErr, LSOpenFromRefSpec(&specRec, nullptr)) << "no print request here";
}

TEST_F(ProcessesTest, ArgumentsEnvironmentAndDocumentsReachTheProgramAsTheyAre) {
    std::string marker = dir + "/args";
    // Prints the argument count, the first two arguments and the variable with bars between them,
    // so an argument split at a space or expanded by a shell would change the line.
    std::string app = Script(
        "tool", "printf '%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$PX_VALUE\" > '" + marker + "'");
    std::string document = dir + "/doc; rm -rf x";
    std::ofstream(document) << "d";
    FSRef appRef = Ref(app), docRef = Ref(document);

    CFRef<CFMutableArrayRef> argv(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(argv, CFSTR("$(touch pwned) `x` *"));
    CFRef<CFMutableDictionaryRef> env(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(env, CFSTR("PX_VALUE"), CFSTR("a b"));
    // The document travels inside the event: the list becomes the direct object of an
    // open-documents event, and the launch has to turn it into a program argument.
    AEDescList list;
    ASSERT_EQ(noErr, AECreateEmptyList(&list));
    ASSERT_EQ(noErr, AddToDocumentList(&list, &docRef, false, false));
    AppleEvent event;
    ASSERT_EQ(noErr, AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr,
                                        kAutoGenerateReturnID, 0, &event));
    ASSERT_EQ(noErr, AEPutParamDesc(&event, keyDirectObject, &list));

    LSApplicationParameters params{};
    params.application = &appRef;
    params.argv = argv;
    params.environment = env;
    params.initialEvent = &event;
    ProcessSerialNumber psn;
    ASSERT_EQ(noErr, LSOpenApplication(&params, &psn));
    EXPECT_NE(0u, psn.lowLongOfPSN);
    // The count is 2: the one argv string comes first, then the document's path, still one
    // argument despite its semicolon and spaces. The last field is the variable's value with its
    // space kept.
    EXPECT_EQ("2|$(touch pwned) `x` *|" + document + "|a b\n", WaitForFile(marker));
    struct stat st;
    EXPECT_NE(0, stat((dir + "/pwned").c_str(), &st)) << "no shell ran the argument";
    AEDisposeDesc(&event);
    AEDisposeDesc(&list);

    // An environment entry has the form NAME=value and its name ends at the first equals sign, so
    // this one would be read as BAD with the value NAME=x. The launch is refused instead.
    CFDictionarySetValue(env, CFSTR("BAD=NAME"), CFSTR("x"));
    EXPECT_EQ(paramErr, LSOpenApplication(&params, &psn));
}

// The class of an object specifier made by AECreateFileSpecifier.
DescType SpecifierClass(const AEDesc* specRec) {
    // Starts at 0 so that a descriptor without the key gives a class that matches none of the
    // expected ones, not an unset value.
    DescType wanted = 0, type;
    Size size;
    AEGetKeyPtr(specRec, keyAEDesiredClass, typeType, &type, &wanted, sizeof wanted, &size);
    return wanted;
}

TEST_F(ProcessesTest, FileSpecifiersByKindOfItem) {
    mkdir((dir + "/Folder").c_str(), 0755);
    // On disk the bundle is a folder like the one above; its .app name and the Info.plist inside
    // set it apart, and the table expects cFile for it, not cFolder.
    mkdir((dir + "/Tool.app").c_str(), 0755);
    mkdir((dir + "/Tool.app/Contents").c_str(), 0755);
    std::ofstream(dir + "/Tool.app/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
           "<string>tool</string></dict></plist>";
    std::ofstream(dir + "/file.txt") << "x";
    const struct {
        std::string path;
        DescType expected;
    } cases[] = {{"/", cDisk},
                 {dir + "/Folder", cFolder},
                 {dir + "/Tool.app", cFile},
                 {dir + "/file.txt", cFile}};
    for (const auto& c : cases) {
        FSRef ref = Ref(c.path);
        AEDesc specRec;
        ASSERT_EQ(noErr, AECreateFileSpecifier(&ref, false, &specRec)) << c.path;
        EXPECT_EQ(typeObjectSpecifier, specRec.descriptorType) << c.path;
        EXPECT_EQ(c.expected, SpecifierClass(&specRec)) << c.path;
        DescType form = 0, type;
        Size size;
        // The form is the same for all four kinds, and the key data is an alias to the item; only
        // the desired class tells a disk, a folder and a file apart.
        AEGetKeyPtr(&specRec, keyAEKeyForm, typeEnumerated, &type, &form, sizeof form, &size);
        EXPECT_EQ(formAbsolutePosition, form);
        AEDesc key;
        ASSERT_EQ(noErr, AEGetKeyDesc(&specRec, keyAEKeyData, typeWildCard, &key));
        EXPECT_EQ(typeAlias, key.descriptorType);
        AEDisposeDesc(&key);
        AEDisposeDesc(&specRec);
    }
    FSRef ref = Ref(dir + "/file.txt");
    AEDesc alias;
    ASSERT_EQ(noErr, AECreateFileSpecifier(&ref, true, &alias));
    EXPECT_EQ(typeAlias, alias.descriptorType) << "alias only: the bare alias";
    EXPECT_GT(AEGetDescDataSize(&alias), 0);
    AEDisposeDesc(&alias);
    EXPECT_EQ(paramErr, AECreateFileSpecifier(nullptr, false, &alias));
    EXPECT_EQ(paramErr, AECreateFileSpecifier(&ref, false, nullptr));
}

TEST_F(ProcessesTest, DocumentListsSkipItemsThatAreGone) {
    std::string path = dir + "/file.txt";
    std::ofstream(path) << "x";
    FSRef ref = Ref(path);
    AEDescList list;
    ASSERT_EQ(noErr, AECreateEmptyList(&list));
    ASSERT_EQ(noErr, AddToDocumentList(&list, &ref, true, false));
    ASSERT_EQ(noErr, AddToDocumentList(&list, &ref, false, false));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(&list, &count));
    EXPECT_EQ(2, count);
    AEDesc item;
    // Apple Event lists count from 1, so this is the item added with true as the third argument.
    ASSERT_EQ(noErr, AEGetNthDesc(&list, 1, typeWildCard, nullptr, &item));
    EXPECT_EQ(typeObjectSpecifier, item.descriptorType);
    AEDisposeDesc(&item);

    // The ref was made while the file existed and is kept, so the next call gets a well-formed ref
    // whose file has gone. The count must stay at 2.
    unlink(path.c_str());
    EXPECT_EQ(noErr, AddToDocumentList(&list, &ref, true, false)) << "skipped, not an error";
    ASSERT_EQ(noErr, AECountItems(&list, &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(paramErr, AddToDocumentList(nullptr, &ref, false, false));
    EXPECT_EQ(paramErr, AddToDocumentList(&list, nullptr, false, false));
    EXPECT_EQ(noErr, SafeAEDisposeDesc(&list));
    EXPECT_EQ(paramErr, SafeAEDisposeDesc(nullptr));
    EXPECT_EQ(paramErr, AECreateEmptyList(nullptr));
}

TEST_F(ProcessesTest, IdentifierLookupsFindNothingUnknown) {
    ProcessSerialNumber psn;
    EXPECT_FALSE(IsProcessIdentifierRunning(CFSTR("example.no-such-application"), &psn));
    // The serial number is optional: a caller that only wants the answer may pass null.
    EXPECT_FALSE(IsProcessIdentifierRunning(CFSTR("example.no-such-application"), nullptr));
    EXPECT_FALSE(IsPathFinderRunning(&psn));
    EXPECT_EQ(nullptr, CopyProcessBundleIdentifier(&own)) << "a test has no desktop entry";
}

// The three ways in to a launch: opening the item, launching it, and opening
// items with it as the application.
OSStatus OpenItem(const FSRef& ref) {
    return LSOpenFSRef(&ref, nullptr);
}
OSStatus LaunchIt(const FSRef& ref) {
    return LaunchApplicationFSRef(&ref);
}
OSStatus OpenWithIt(const FSRef& ref) {
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &ref));
    // The fields are set by position: the application, the items, the pass-through parameters, the
    // flags and the reference value. With no items the application is started by itself.
    LSLaunchURLSpec request = {url, nullptr, nullptr, kLSLaunchDefaults, nullptr};
    return LSOpenFromURLSpec(&request, nullptr);
}

// Adds an application folder to the temporary one, so that the same kind of desktop entry can be
// tried inside and outside it. Entries placed there lie outside the temporary folder and need
// their own clean-up, which is what the installed list is for.
class LauncherTest : public ProcessesTest {
protected:
    void SetUp() override {
        ProcessesTest::SetUp();
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data) << "run under scripts/with-test-env";
        applications = std::string(data) + "/applications";
        // The result is not checked because the folder stays after a test, so a later one finds it
        // already there.
        mkdir(applications.c_str(), 0700);
    }
    // Removes the listed names only and leaves the folder with anything else in it. Where a name
    // is a link, unlink takes away the link and not the file it points to.
    void TearDown() override {
        for (const std::string& made : installed)
            unlink(made.c_str());
        ProcessesTest::TearDown();
    }
    // A desktop entry that adds a line to its mark each time it runs.
    std::string Entry(const std::string& path, const std::string& name, mode_t mode) {
        // The command appends, so the number of lines in the mark is the number of times the entry
        // ran.
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name
                            << "\nExec=sh -c 'echo ran >> " << Mark(name) << "'\n";
        // Sets the exact mode whatever the umask: a file newly made by the stream has no execute
        // bit, and its write bits may have been masked off.
        chmod(path.c_str(), mode);
        return path;
    }
    std::string Mark(const std::string& name) { return dir + "/" + name + ".mark"; }
    // Only chooses the path and notes it for TearDown; the caller still has to create the entry or
    // link there.
    std::string Installed(const std::string& name) {
        installed.push_back(applications + "/" + name + ".desktop");
        return installed.back();
    }
    // An entry of another user. Root gives one away; an ordinary user
    // cannot, and takes the window manager's session entry, a file of
    // root's outside the application folders that the tests need installed.
    std::string OtherUsersEntry(const std::string& name) {
        if (geteuid() != 0)
            return "/usr/share/xsessions/openbox.desktop";
        // The "-other" keeps this file apart from the plain name in the same folder, which the
        // linked case needs for its symlink.
        const std::string path = dir + "/" + name + "-other.desktop";
        // Written with mode 0755 before it is given away, so the owner is what differs from the
        // entry that is allowed to run.
        Entry(path, name, 0755);
        EXPECT_EQ(0, chown(path.c_str(), 65534, 65534));
        return path;
    }
    std::string applications;
    std::vector<std::string> installed;
};

// Outside the application folders a desktop entry runs only when the user
// owns it and may execute it, however it is reached; a link is judged by the
// file it names and where that file lies, and an application folder's link
// of the entry's own name (an installer's export) stands for the entry. Any
// other is refused, and nothing runs.
TEST_F(LauncherTest, ALauncherFromOutsideRunsOnlyWhenTheUserOwnsItAndMayRunIt) {
    enum class Where {
        Here,
        OtherUsers,
        LinkToOtherUsers,
        Installed,
        LinkToInstalled,
        LinkOut,
        RenamedLinkOut
    };
    // The mode is not used by the two cases with another user's entry, which get their file from
    // OtherUsersEntry.
    struct Case {
        const char* name;
        mode_t mode;
        Where where;
        OSStatus status;
    };
    // Reading the rows in pairs shows the rule: 0666 is refused in the temporary folder for want
    // of an execute bit, while 0644 runs from the application folder. The link exported.desktop
    // leads to a file of the same name and runs; renamed-link.desktop leads to renamed.desktop and
    // is refused.
    const Case cases[] = {
        {"mine", 0755, Where::Here, noErr},
        {"readable", 0666, Where::Here, kPXUntrustedLauncherErr},
        {"foreign", 0755, Where::OtherUsers, kPXUntrustedLauncherErr},
        {"linked", 0755, Where::LinkToOtherUsers, kPXUntrustedLauncherErr},
        {"installed", 0644, Where::Installed, noErr},
        {"shortcut", 0644, Where::LinkToInstalled, noErr},
        {"exported", 0644, Where::LinkOut, noErr},
        {"renamed", 0644, Where::RenamedLinkOut, kPXUntrustedLauncherErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the place in the temporary folder; path is what gets opened, and differs from it
        // when the case puts the entry or the link somewhere else.
        const std::string here = dir + "/" + c.name + ".desktop";
        std::string path = here;
        switch (c.where) {
        case Where::Here:
            Entry(here, c.name, c.mode);
            break;
        case Where::OtherUsers:
            path = OtherUsersEntry(c.name);
            break;
        case Where::LinkToOtherUsers:
            ASSERT_EQ(0, symlink(OtherUsersEntry(c.name).c_str(), here.c_str()));
            break;
        case Where::Installed:
            path = Entry(Installed(c.name), c.name, c.mode);
            break;
        case Where::LinkToInstalled:
            // The inner call writes the entry into the application folder first and returns its
            // path as the link's target, so the link never dangles.
            ASSERT_EQ(0, symlink(Entry(Installed(c.name), c.name, c.mode).c_str(), here.c_str()));
            break;
        case Where::LinkOut:
            // Here the link is the installed name and the entry lies outside; TearDown unlinks the
            // link, and the entry goes with the temporary folder.
            path = Installed(c.name);
            ASSERT_EQ(0, symlink(Entry(here, c.name, c.mode).c_str(), path.c_str()));
            break;
        case Where::RenamedLinkOut:
            path = Installed(std::string(c.name) + "-link");
            ASSERT_EQ(0, symlink(Entry(here, c.name, c.mode).c_str(), path.c_str()));
            break;
        }
        struct stat st;
        ASSERT_EQ(0, stat(path.c_str(), &st));
        // Checks the setup before the launch: stat follows links, so this is the owner of the file
        // finally named, which must be someone else in exactly these two cases. Otherwise a
        // refusal could come from another cause.
        ASSERT_EQ(c.where == Where::OtherUsers || c.where == Where::LinkToOtherUsers,
                  st.st_uid != geteuid());
        const FSRef ref = Ref(path);
        for (auto way : {OpenItem, LaunchIt, OpenWithIt})
            EXPECT_EQ(c.status, way(ref));
        if (c.status == noErr)
            EXPECT_TRUE(PXTestWaitFor([&] {
                // Three ways in with one run each make three lines. The whole text is compared, so
                // a launch that ran the entry twice would fail as well.
                return PXTestReadFile(Mark(c.name)) == "ran\nran\nran\n";
            })) << PXTestReadFile(Mark(c.name));
        else
            EXPECT_NE(0, access(Mark(c.name).c_str(), F_OK)) << "it ran";
    }
}

// GLib reads a "%" of a command line as the start of a field code: a program
// whose path holds one still starts, with the items as its arguments.
TEST_F(ProcessesTest, AProgramWhosePathHoldsAPercentSignStarts) {
    ASSERT_EQ(0, mkdir((dir + "/100% tools").c_str(), 0755));
    const std::string marker = dir + "/args";
    // The script prints each argument on its own line, and the folder made above must exist before
    // it can be written there.
    const FSRef program = Ref(Script("100% tools/run", "printf '%s\\n' \"$@\" > '" + marker + "'"));
    // The document has a percent sign too, so the expected output also shows that an item's path
    // arrives unchanged.
    const std::string document = dir + "/letter 50%.txt";
    std::ofstream(document) << "d";
    CFRef<CFURLRef> app(CFURLCreateFromFSRef(nullptr, &program));
    const FSRef documentRef = Ref(document);
    CFRef<CFURLRef> item(CFURLCreateFromFSRef(nullptr, &documentRef));
    const void* items[] = {item.get()};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    // The program is the application and the document its only item, so the marker must hold
    // exactly one line, the document's path.
    LSLaunchURLSpec request = {app, list, nullptr, kLSLaunchDefaults, nullptr};
    ASSERT_EQ(noErr, LSOpenFromURLSpec(&request, nullptr));
    EXPECT_EQ(document + "\n", WaitForFile(marker));
}

// A launch whose command line names no program that is there starts
// nothing: that is an error, not a success (here "%o" of the path is read
// as a field code, so the entry names another file).
TEST_F(ProcessesTest, ALaunchThatStartsNothingIsAnError) {
    ASSERT_EQ(0, mkdir((dir + "/50%off").c_str(), 0755));
    // The script does exist and can run, so the error below comes from how the entry's command
    // line is read and not from a program that was never made.
    const std::string program = Script("50%off/run", "touch '" + dir + "/ran'");
    const std::string entry = dir + "/bargain.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Bargain\nExec=" << program
                         << "\n";
    // Without the execute bit the entry would be refused as a launcher before its command line
    // mattered, with a different error from the one expected.
    chmod(entry.c_str(), 0755);
    const FSRef ref = Ref(entry);
    for (auto way : {OpenItem, LaunchIt, OpenWithIt})
        EXPECT_EQ(kLSNoExecutableErr, way(ref));
}

} // namespace
