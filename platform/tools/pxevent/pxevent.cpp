// pxevent: sends one Apple Event to a running program and prints its reply.
#include "platform/appleevents/AENotation.h"
#include "platform/appleevents/AppleEvents.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kHelp =
    R"(Usage: pxevent [options] CLASS ID [PARAMETERS]

Sends the Apple Event CLASS/ID to a running program and prints its reply.

Options:
  --pid PID        the program with this process ID
  --socket PATH    the program listening on this socket
  --no-reply       send without waiting for a reply
  --timeout SECS   wait at most this long for the reply (default 60)
  --help           show this text

CLASS and ID are four-character codes. PARAMETERS is a record of the event's
parameters, keyed by four-character codes, for example
  pxevent --pid 4242 core getd "{----: obj {want: type(prop), from: null,
      form: enum(prop), seld: type(pnam)}}"

Descriptor notation:
  42  -7              integer ('long'; 'comp' beyond 32 bits)
  1.5  2e3            real ('doub')
  "text"              Unicode text ('utxt'); escapes \" \\ \n \t \uXXXX
  true  false         Boolean ('bool')
  null                the null descriptor
  [a, b, c]           list
  {key: v, ...}       record; keys are four-character codes
  CODE{key: v, ...}   record of type CODE (obj, rang, cmpd, logi, ...)
  type(CODE)  enum(CODE)  keyw(CODE)  abso(CODE)
                      a four-character code of that type
  CODE($0a1b...)      raw bytes of type CODE
  CODE(value)         the value coerced to CODE: shor(5), TEXT("a"), sing(1.5)
  furl("file:///path") a file URL
A four-character code is written bare when it is letters, digits, '-', '_'
or '*' padded with spaces at the end (cDCK, ----, ID for 'ID  ', obj for
'obj '), otherwise in single quotes ('a b ').

The reply is printed as a record of its parameters. When it carries an error
number ('errn'), the number and its text ('errs') are printed on standard
error instead.

Exit status: 0 success, 1 the program answered with an error, 2 bad usage or
notation, 3 the event could not be sent or no reply came.
)";

struct Options {
    long pid = 0;
    const char* socket = nullptr;
    bool noReply = false;
    long timeoutTicks = kAEDefaultTimeout;
    const char* cls = nullptr;
    const char* id = nullptr;
    const char* params = nullptr;
};

bool ParseCode(const char* s, FourCharCode* code) {
    if (std::strlen(s) != 4)
        return false;
    char text[5];
    std::memcpy(text, s, sizeof text);
    *code = FourCC(text);
    return true;
}

int Usage(const char* why) {
    std::fprintf(stderr, "pxevent: %s (see --help)\n", why);
    return 2;
}

int ParseOptions(int argc, char** argv, Options* o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--pid" && hasValue) {
            o->pid = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--socket" && hasValue) {
            o->socket = argv[++i];
        } else if (a == "--no-reply") {
            o->noReply = true;
        } else if (a == "--timeout" && hasValue) {
            o->timeoutTicks = long(std::strtod(argv[++i], nullptr) * 60);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage(("unknown option " + a).c_str());
        } else {
            const char** slot[] = {&o->cls, &o->id, &o->params};
            if (positional >= 3)
                return Usage("too many arguments");
            *slot[positional++] = argv[i];
        }
    }
    if (!o->cls || !o->id)
        return Usage("CLASS and ID are needed");
    if ((o->pid > 0) == (o->socket != nullptr))
        return Usage("give either --pid or --socket");
    return -1;
}

// The event with its parameters, addressed to the chosen program.
int BuildEvent(const Options& o, AppleEvent* event) {
    FourCharCode cls, id;
    if (!ParseCode(o.cls, &cls) || !ParseCode(o.id, &id))
        return Usage("CLASS and ID are four characters each");
    AEAddressDesc target = {typeNull, nullptr};
    if (o.pid > 0) {
        SInt32 pid = SInt32(o.pid);
        AECreateDesc(typeKernelProcessID, &pid, sizeof pid, &target);
    }
    OSErr err =
        AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&target);
    if (err != noErr)
        return 3;
    if (!o.params)
        return -1;
    AERecord params = {typeNull, nullptr};
    std::string why;
    if (PXAEParseDesc(o.params, &params, &why) != noErr || !AECheckIsRecord(&params)) {
        AEDisposeDesc(&params);
        return Usage(why.empty() ? "PARAMETERS must be a record" : why.c_str());
    }
    long count = 0;
    AECountItems(&params, &count);
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc value = {typeNull, nullptr};
        AEGetNthDesc(&params, i, typeWildCard, &key, &value);
        AEPutParamDesc(event, key, &value);
        AEDisposeDesc(&value);
    }
    AEDisposeDesc(&params);
    return -1;
}

int PrintReply(const AppleEvent* reply) {
    SInt32 number = 0;
    if (AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number,
                      nullptr) == noErr &&
        number != 0) {
        char text[1024] = "";
        Size size = 0;
        if (AEGetParamPtr(reply, keyErrorString, typeUTF8Text, nullptr, text, sizeof text - 1,
                          &size) == noErr)
            text[size < Size(sizeof text) ? size : Size(sizeof text - 1)] = 0;
        std::fprintf(stderr, "error %d%s%s\n", int(number), text[0] ? ": " : "", text);
        return 1;
    }
    std::printf("%s\n", PXAEPrintDesc(reply).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    int status = ParseOptions(argc, argv, &o);
    if (status >= 0)
        return status;
    // Both null from the start: a refused CLASS or ID ends before the event is made.
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    status = BuildEvent(o, &event);
    if (status >= 0) {
        AEDisposeDesc(&event);
        return status;
    }
    AESendMode mode = (o.noReply ? kAENoReply : kAEWaitReply) | kAENeverInteract;
    OSErr err = o.socket ? PXAESendToSocket(o.socket, &event, &reply, mode, o.timeoutTicks)
                         : AESend(&event, &reply, mode, kAENormalPriority, o.timeoutTicks, nullptr,
                                  nullptr);
    AEDisposeDesc(&event);
    if (err != noErr) {
        std::fprintf(stderr, "pxevent: the event could not be sent (error %d)\n", int(err));
        return 3;
    }
    status = o.noReply ? 0 : PrintReply(&reply);
    AEDisposeDesc(&reply);
    return status;
}
