// pxevent: the command-line client of a running Pelorix. It sends one event
// written as a readable command (or in the raw descriptor notation) and
// prints the reply, or records what the user does as commands.
#include "platform/appleevents/AENotation.h"
#include "platform/appleevents/AppleEvents.h"
#include "scripting/PXScriptNotation.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed as it stands by --help, on standard output. The raw string ends at the first closing
// parenthesis followed directly by a double quote, so the text must not contain that pair.
const char* kHelp = R"(PXEVENT(1)                     Pelorix Manual                     PXEVENT(1)

NAME
    pxevent - script a running Pelorix from the command line

SYNOPSIS
    pxevent [--pid PID | --socket PATH] [--timeout SECS] COMMAND...
    pxevent [--pid PID | --socket PATH] [--no-reply] CLASS ID [PARAMETERS]
    pxevent [--pid PID | --socket PATH] --record [--count N]

DESCRIPTION
    pxevent sends one event to a running Pelorix and prints the answer.
    Everything a user does with the mouse in Pelorix can be done this way:
    make docks, fill and rearrange them, change every setting of a dock, a
    layer, an item or the program, and save.

    The COMMAND is one line of readable words; give it as one argument or
    as several (they are joined with spaces). Objects are written from the
    inside out, each "of" its container:

        get name of item 3 of layer 1 of dock "Work"

    Elements go by index (dock 2, last layer, every item), by name
    (dock "Work"), by ID (dock id 12) or by a test:

        get every item of layer 1 of dock 1 whose name begins with "Te"

    Classes: dock, layer, item (or slot), window, colour set, texture, hot
    key, and their plurals. Properties are the names of the settings
    (Hidden, HorizontalSlots, SlotLocation, CurrentLayer ... in any letter
    case), plus name, id, index, class, selection, clipboard, and any
    four-character code in single quotes ('pnam').

    Values: 42, 1.5, "text", true, false, [lists], {Name: "x",
    HorizontalSlots: 4} records, file "/path", enumerator names
    (AlwaysFloat, Bottom ...), objects, and raw descriptors such as
    shor(5) or type(cDCK).

COMMANDS
    get OBJECT                      the object's value (a property) or itself
    set OBJECT to VALUE             change a property
    count CLASSES [of OBJECT]       how many elements of that class
    exists OBJECT                   true or false
    make new dock [with properties RECORD]
    make new layer at DOCK [with properties RECORD]
    delete OBJECT                   remove an item, a layer or a dock
    move OBJECT to OBJECT           move a layer, exchange two items
    duplicate OBJECT to OBJECT      copy an item into a slot
    save [DOCK] [in file "/path"] [as xml] [as copy] [as folder]
    open OBJECT | close OBJECT | select OBJECT | reveal OBJECT
    hide DOCK | rotate DOCK
    copy                            the front dock's selection to the clipboard
    paste [into TARGET]             the clipboard into the front dock, or a dock, layer
                                    or item named (an item takes its place)
    clean up DOCK-OR-LAYER [by name|type|creator|kind|label|frequency]
    open location "URL"
    quit
    raw CLASS ID [PARAMETERS]       an event in the raw notation

OPTIONS
    --pid PID       the Pelorix with this process ID
    --socket PATH   the Pelorix listening on this socket (its path is the
                    second line of $XDG_RUNTIME_DIR/pelorix/program.lock)
    --timeout SECS  wait at most this long for the answer (default 60)
    --no-reply      send without waiting for an answer
    --record        print each change the user makes in Pelorix as the
                    command that repeats it, until interrupted
    --count N       with --record, stop after N commands
    --help          show this text

RAW NOTATION
    CLASS and ID are four-character codes and PARAMETERS a record of
    descriptors keyed by four-character codes:
        42 -7  1.5  "text"  true  null  [a, b]  {key: v}  CODE{key: v}
        type(CODE) enum(CODE) keyw(CODE) abso(CODE)  CODE($0a1b...)
        CODE(value)  furl("file:///path")
    A code is written bare when it is letters, digits, '-', '_' or '*'
    padded with spaces (cDCK, ----, ID for 'ID  '), else in single quotes.
    Example:
        pxevent --pid 4242 core getd "{----: obj {want: type(prop),
            from: null, form: enum(prop), seld: type(pnam)}}"

EXAMPLES
    pxevent --pid 4242 'make new dock with properties {name: "Work"}'
    pxevent --pid 4242 'set SlotLocation of item 1 of layer 1 of dock "Work"
        to file "/usr/share/applications/firefox.desktop"'
    pxevent --pid 4242 'count items of layer 1 of dock "Work"'
    pxevent --pid 4242 'save dock "Work" in file "/tmp/Work.px5d"'
    pxevent --pid 4242 --record

OUTPUT
    A readable command prints its answer in the same notation (nothing when
    there is none); a raw event prints the reply's parameters. An error is
    printed on standard error as its number and text.

EXIT STATUS
    0 success, 1 Pelorix answered with an error, 2 bad usage or notation,
    3 the event could not be sent or no answer came.
)";

// What the command line asked for. After ParseOptions has let the run go on, exactly one of pid
// (above 0) and socket (not null) is set, and words is empty only when recording.
struct Options {
    long pid = 0;
    const char* socket = nullptr;
    bool noReply = false;
    bool record = false;
    // Negative means no limit. With 0 the recording loop ends before its first pump, though the
    // start and stop events are still sent.
    long count = -1;
    long timeoutTicks = kAEDefaultTimeout;
    std::vector<std::string> words;
};

// Counts bytes only, so a code padded with spaces must reach the program with its spaces in place,
// quoted in the shell.
bool IsCode(const std::string& s) {
    return s.size() == 4;
}

// Two codes, perhaps followed by a record: the raw form.
bool IsRawForm(const Options& o) {
    // With "core getd {...}" the sizes are 4 and 4 and the third word starts with a brace, so it
    // is raw. A readable command passed as one quoted argument is a single word and never matches.
    const auto& w = o.words;
    return (w.size() == 2 || (w.size() == 3 && !w[2].empty() && w[2][0] == '{')) && IsCode(w[0]) &&
           IsCode(w[1]);
}

// Returns the exit status for bad usage, so that a caller can print the reason and leave in one
// statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "pxevent: %s (see --help)\n", why.c_str());
    return 2;
}

// Returns -1 when the run should go on, else the exit status to end with. Options may stand
// before, between or after the words of the command; the words keep their order.
int ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last matches none of the value branches and ends
        // as an unknown option.
        bool hasValue = i + 1 < argc;
        if (a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--pid" && hasValue) {
            // Text that is no number gives 0, which the check after the loop treats as no process
            // given.
            o->pid = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--socket" && hasValue) {
            o->socket = argv[++i];
        } else if (a == "--no-reply") {
            o->noReply = true;
        } else if (a == "--record") {
            o->record = true;
        } else if (a == "--count" && hasValue) {
            o->count = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--timeout" && hasValue) {
            // Seconds become ticks, 60 to the second, and the fraction of a tick is dropped: 1.5
            // gives 90.
            o->timeoutTicks = long(std::strtod(argv[++i], nullptr) * 60);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // Only words longer than two characters that begin with two dashes are refused here,
            // so a negative number such as -7 stays part of the command.
            return Usage("unknown option " + a);
        } else {
            o->words.push_back(a);
        }
    }
    // The two sides are equal when both targets were given or neither was, and both cases are
    // refused. A negative process ID counts as not given.
    if ((o->pid > 0) == (o->socket != nullptr))
        return Usage("give either --pid or --socket");
    // Recording must come with no words and sending must come with some; the two flags differ
    // exactly when that rule is broken.
    if (o->record != o->words.empty())
        return Usage(o->record ? "--record takes no command" : "a command is needed");
    return -1;
}

// Makes an empty event addressed to the process ID. For a socket the address stays a null
// descriptor, because Send passes the path separately.
OSErr NewEvent(const Options& o, AEEventClass cls, AEEventID id, AppleEvent* event) {
    AEAddressDesc target = {typeNull, nullptr};
    if (o.pid > 0) {
        SInt32 pid = SInt32(o.pid);
        AECreateDesc(typeKernelProcessID, &pid, sizeof pid, &target);
    }
    OSErr err =
        AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&target);
    return err;
}

// Copies each parameter of the record into the event under its own key. It stops at the first
// error and leaves the event partly filled, for the caller to dispose of.
OSErr PutParameters(AppleEvent* event, const AERecord* params) {
    long count = 0;
    AECountItems(params, &count);
    // Descriptor lists count from 1, so the last index is count itself.
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc value = {typeNull, nullptr};
        // The wildcard type asks for each value in the type it already has, so nothing is coerced
        // on the way.
        OSErr err = AEGetNthDesc(params, i, typeWildCard, &key, &value);
        if (err == noErr)
            err = AEPutParamDesc(event, key, &value);
        // Disposed of before the error is looked at, so the early return leaves no descriptor
        // behind.
        AEDisposeDesc(&value);
        if (err != noErr)
            return err;
    }
    return noErr;
}

// The event a raw or readable command asks for.
int BuildEvent(const Options& o, bool raw, AppleEvent* event) {
    // Returns -1 when the event is ready, 2 for bad notation and 3 when the event could not be
    // made. The raw flag must come from IsRawForm, since the code below relies on two words of
    // four bytes each being there.
    AEEventClass cls = 0;
    AEEventID id = 0;
    AERecord params = {typeNull, nullptr};
    std::string why;
    if (raw) {
        char c[5], i[5];
        // Five bytes are the four of the code and the null that ends the string.
        std::memcpy(c, o.words[0].c_str(), 5);
        std::memcpy(i, o.words[1].c_str(), 5);
        cls = FourCC(c);
        id = FourCC(i);
        // A text can parse well and still not be a record; then there may be no reason to show,
        // and the fixed message stands in.
        if (o.words.size() == 3 &&
            (PXAEParseDesc(o.words[2], &params, &why) != noErr || !AECheckIsRecord(&params))) {
            AEDisposeDesc(&params);
            return Usage(why.empty() ? "PARAMETERS must be a record" : why);
        }
    } else {
        // The words are joined with single spaces and not quoted again. The shell has removed its
        // own quotes by now, so the double quotes around a name must be protected from it, as in
        // 'get name of dock "Work"'.
        std::string text;
        for (const std::string& w : o.words)
            text += (text.empty() ? "" : " ") + w;
        if (PXParseScriptCommand(text, &cls, &id, &params, &why) != noErr)
            return Usage(why);
    }
    OSErr err = NewEvent(o, cls, id, event);
    // A raw event given without PARAMETERS leaves params null, and the event goes out with none.
    if (err == noErr && params.descriptorType != typeNull)
        err = PutParameters(event, &params);
    AEDisposeDesc(&params);
    return err == noErr ? -1 : 3;
}

// The error a reply carries, printed on standard error; 0 when none.
SInt32 ReplyError(const AppleEvent* reply) {
    // A reply without an error number and one whose number is 0 both count as success.
    SInt32 number = 0;
    if (AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number,
                      nullptr) != noErr ||
        number == 0)
        return 0;
    // One byte is held back for the closing null. The size reported is that of the whole text,
    // which may exceed the buffer: for 2000 bytes the null goes to index 1023 and the rest is cut
    // off.
    char text[1024] = "";
    Size size = 0;
    if (AEGetParamPtr(reply, keyErrorString, typeUTF8Text, nullptr, text, sizeof text - 1, &size) ==
        noErr)
        text[size < Size(sizeof text) ? size : Size(sizeof text - 1)] = 0;
    std::fprintf(stderr, "error %d%s%s\n", int(number), text[0] ? ": " : "", text);
    return number;
}

// The error is looked for first, so a refused command prints nothing on standard output and gives
// status 1. A raw event then shows the whole reply, a readable one only its direct object, and no
// line at all if that is missing.
int PrintReply(const AppleEvent* reply, bool raw) {
    if (ReplyError(reply) != 0)
        return 1;
    if (raw) {
        std::printf("%s\n", PXAEPrintDesc(reply).c_str());
        return 0;
    }
    AEDesc result = {typeNull, nullptr};
    if (AEGetParamDesc(reply, keyDirectObject, typeWildCard, &result) == noErr)
        std::printf("%s\n", PXPrintScriptValue(&result).c_str());
    AEDisposeDesc(&result);
    return 0;
}

// The one way out for commands and recording requests alike. The socket, when given, decides the
// route; otherwise the address put in by NewEvent does.
OSErr Send(const Options& o, const AppleEvent* event, AppleEvent* reply, bool wantsReply) {
    AESendMode mode = (wantsReply ? kAEWaitReply : kAENoReply) | kAENeverInteract;
    return o.socket
               ? PXAESendToSocket(o.socket, event, reply, mode, o.timeoutTicks)
               : AESend(event, reply, mode, kAENormalPriority, o.timeoutTicks, nullptr, nullptr);
}

// Why the event was not sent, on standard error: in words when no Pelorix
// answers at the process or socket given, else the error's number.
void TellNotSent(const Options& o, OSErr err) {
    if (err != procNotFound)
        std::fprintf(stderr, "pxevent: the event could not be sent (error %d)\n", int(err));
    else if (o.socket)
        std::fprintf(stderr, "pxevent: no Pelorix is listening on the socket %s\n", o.socket);
    else
        std::fprintf(stderr, "pxevent: no Pelorix is running with process id %ld\n", o.pid);
}

// ---- Recording ----

volatile std::sig_atomic_t gStop = 0;
// Raised by PrintRecordedEvent and compared with the --count limit in Record.
long gPrinted = 0;

// Does no more than set the flag, so an interrupt still lets Record leave its loop and send the
// stop event.
void OnSignal(int) {
    gStop = 1;
}

// Handles the events that arrive while recording and prints each as a readable command. The flush
// matters when the output goes to a pipe or file, where lines would otherwise wait in the buffer.
OSErr PrintRecordedEvent(const AppleEvent* event, AppleEvent*, SRefCon) {
    std::printf("%s\n", PXPrintScriptCommand(event).c_str());
    std::fflush(stdout);
    ++gPrinted;
    return noErr;
}

// Asks Pelorix to start or stop recording and waits for the answer, so that a refusal is known.
// Returns an exit status: 0 accepted, 1 refused, 3 not sent.
int SendRecordingEvent(const Options& o, AEEventID id) {
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    OSErr err = NewEvent(o, kCoreEventClass, id, &event);
    if (err == noErr)
        err = Send(o, &event, &reply, true);
    // Only a refusal is printed: standard output carries the recorded commands.
    int status = err != noErr ? 3 : ReplyError(&reply) != 0 ? 1 : 0;
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    if (err != noErr)
        TellNotSent(o, err);
    return status;
}

// Listening and the handler come before the start request, so that this process can already take
// the first recorded command when Pelorix begins sending.
int Record(const Options& o) {
    constexpr long kPumpTicks = 30;
    OSErr err = PXAEStartListening(nullptr);
    if (err == noErr)
        err = AEInstallEventHandler(typeWildCard, typeWildCard, PrintRecordedEvent, 0, false);
    if (err != noErr) {
        std::fprintf(stderr, "pxevent: cannot listen for recorded events (error %d)\n", int(err));
        return 3;
    }
    // Set before the start request: an interrupt that arrives during it only skips the loop, and
    // the stop event is still sent.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The printed line before the first command tells a reader recording runs.
    int status = SendRecordingEvent(o, FourCC("rec1"));
    if (status != 0)
        return status;
    // Goes to standard error, which keeps standard output free for commands that may be replayed.
    std::fprintf(stderr, "pxevent: recording\n");
    // Both conditions are tested between pumps. With --count 3 the loop ends once gPrinted has
    // reached 3.
    while (!gStop && (o.count < 0 || gPrinted < o.count))
        PXAEPumpEvents(kPumpTicks);
    // The answer to the stop request becomes the exit status, even if commands were printed
    // before.
    status = SendRecordingEvent(o, FourCC("rec0"));
    PXAEStopListening();
    return status;
}

} // namespace

// The helpers answer -1 for "go on", so a status of 0 or more ends the run.
int main(int argc, char** argv) {
    Options o;
    int status = ParseOptions(argc, argv, &o);
    if (status >= 0)
        return status;
    if (o.record)
        return Record(o);
    bool raw = IsRawForm(o);
    // Null from the start: a refused command ends before the event is made.
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    status = BuildEvent(o, raw, &event);
    // The event may already be partly built when a parameter fails, so it is disposed of on this
    // path too.
    if (status >= 0) {
        AEDisposeDesc(&event);
        return status;
    }
    OSErr err = Send(o, &event, &reply, !o.noReply);
    AEDisposeDesc(&event);
    if (err != noErr) {
        TellNotSent(o, err);
        return 3;
    }
    // Without a reply, 0 says only that the event was sent, not that the command succeeded.
    status = o.noReply ? 0 : PrintReply(&reply, raw);
    AEDisposeDesc(&reply);
    return status;
}
