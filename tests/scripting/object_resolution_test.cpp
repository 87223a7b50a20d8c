// Object resolution through a small class table made here: an application
// with four docks, each dock with a few layers. Events are sent to this
// program itself and the replies read back in the text notation.
#include "platform/appleevents/AENotation.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "scripting/PXObjectSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The specifier texts below spell these codes out as cDCK and cLYR, so a change here has to be
// made there too.
constexpr OSType kDock = FourCC("cDCK"), kLayer = FourCC("cLYR");

// A dock is known by its serial, which its tokens carry, and not by its place in the list. A layer
// is no more than a name and is known by its one-based place in its dock, so two layers may share
// a name.
struct FakeDock {
    UInt32 serial;
    std::string name;
    SInt32 slots;
    std::vector<std::string> layers;
};
// The order here is the index order that scripts see. SetUp refills the list before a test, so
// changes made by one test do not reach the next.
std::vector<FakeDock> gDocks;
// Serials handed to DockDelete, in the order of the calls.
std::vector<UInt32> gDeleted;

// The pointer leads into gDocks and holds until that vector is changed. Null means that no dock
// has the serial, which the callers turn into errAENoSuchObject.
FakeDock* DockBySerial(UInt32 serial) {
    for (FakeDock& d : gDocks)
        if (d.serial == serial)
            return &d;
    return nullptr;
}

// The result is Unicode text, which the notation prints as a bare quoted string, so the tables can
// expect "Alpha" and not TEXT("Alpha").
OSStatus PutText(const std::string& s, AEDesc* out) {
    return AECoercePtr(typeUTF8Text, s.data(), Size(s.size()), typeUnicodeText, out);
}

// ---- The application ----
OSStatus AppCount(const ScriptToken*, OSType cls, SInt32* count) {
    // cObject asks for elements of whatever class, and docks are the one kind the application has,
    // so both codes give the same count.
    if (cls != kDock && cls != cObject)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    *count = SInt32(gDocks.size());
    return noErr;
}
OSStatus AppGetNth(const ScriptToken*, OSType cls, SInt32 index, ScriptToken* out) {
    if (cls != kDock && cls != cObject)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    // Indexes are one-based here and must already be positive. The test tables also ask for -1, so
    // a negative index has to be turned into a place from the start before this is called.
    if (index < 1 || index > SInt32(gDocks.size()))
        return errAENoSuchObject;
    *out = MakeDockToken(gDocks[size_t(index - 1)].serial);
    return noErr;
}
OSStatus AppGetProperty(const ScriptToken* token, AEDesc* out) {
    // The application itself is answered with a null descriptor, which is how a specifier names
    // its outermost container.
    if (token->kind != kScriptPropertyKind)
        return AECreateDesc(typeNull, nullptr, 0, out);
    // The property code is not looked at, because pName is the one property kAppProperties lists.
    // A second entry there would need a switch here.
    return PutText("Pelorix", out);
}

// ---- Docks ----
OSStatus DockCount(const ScriptToken* dock, OSType cls, SInt32* count) {
    // The token's dock field holds the serial, so a token whose dock has gone from the list is
    // noticed here.
    FakeDock* d = DockBySerial(dock->dock);
    if (!d)
        return errAENoSuchObject;
    if (cls != kLayer && cls != cObject)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    *count = SInt32(d->layers.size());
    return noErr;
}
OSStatus DockGetNth(const ScriptToken* dock, OSType cls, SInt32 index, ScriptToken* out) {
    SInt32 count = 0;
    // Counting first also checks that the dock exists and that the class fits, so both errors come
    // back from DockCount unchanged and the count then bounds the index.
    OSStatus err = DockCount(dock, cls, &count);
    if (err != noErr)
        return err;
    if (index < 1 || index > count)
        return errAENoSuchObject;
    *out = MakeLayerToken(dock->dock, SInt16(index));
    return noErr;
}
OSStatus DockSpecifier(UInt32 serial, AEDesc* out) {
    // Docks are named by ID, not by place: asking for the dock at -1 gives a specifier with seld
    // 40, the serial of Delta.
    return CreateIDSpecifier(kDock, nullptr, SInt32(serial), false, out);
}
OSStatus DockGetProperty(const ScriptToken* token, AEDesc* out) {
    FakeDock* d = DockBySerial(token->dock);
    if (!d)
        return errAENoSuchObject;
    // A token for the dock itself has no property to read, so its value is a specifier that finds
    // the dock again.
    if (token->kind != kScriptPropertyKind)
        return DockSpecifier(d->serial, out);
    switch (token->propertyCode) {
    case pName:
        return PutText(d->name, out);
    case pID:
        // The four bytes of the serial are passed as a signed number, which is the same value for
        // the small serials used here.
        return AECreateDesc(typeSInt32, &d->serial, 4, out);
    case FourCC("pHSL"):
        return AECreateDesc(typeSInt32, &d->slots, 4, out);
    default:
        return errAENoSuchObject;
    }
}
OSStatus DockSetProperty(const ScriptToken* token, const AEDesc* data) {
    // The dock is looked up before the data is coerced, so a dock that is gone gives
    // errAENoSuchObject whatever the data is.
    FakeDock* d = DockBySerial(token->dock);
    if (!d)
        return errAENoSuchObject;
    // Holds the coerced copy of the data, which is a number as well as a text. When the coercion
    // fails the dock is left as it was.
    AEDesc text = {typeNull, nullptr};
    OSStatus err =
        AECoerceDesc(data, token->propertyCode == pName ? typeUTF8Text : typeSInt32, &text);
    if (err != noErr)
        return err;
    // The string is first grown to the size of the coerced text and then filled in place; the
    // comma keeps both steps under the one condition, in that order. The other branch takes
    // whatever is not pName for the slots, so it relies on kDockProperties marking just pName and
    // pHSL as settable.
    if (token->propertyCode == pName)
        d->name.assign(size_t(AEGetDescDataSize(&text)), '\0'),
            AEGetDescData(&text, d->name.data(), Size(d->name.size()));
    else
        AEGetDescData(&text, &d->slots, 4);
    AEDisposeDesc(&text);
    return noErr;
}
OSStatus DockDelete(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    // The dock stays in gDocks, so deleting a range does not shift the places or serials of the
    // docks still to come.
    gDeleted.push_back(token->dock);
    return noErr; // no result: the reply stays without a direct object
}

// ---- Layers ----
OSStatus LayerGetProperty(const ScriptToken* token, AEDesc* out) {
    FakeDock* d = DockBySerial(token->dock);
    // The layer number is a one-based place, so it is checked against the dock's present layers
    // before it is used as an index.
    if (!d || token->layer < 1 || token->layer > SInt16(d->layers.size()))
        return errAENoSuchObject;
    // A layer has no ID, so its specifier is its index inside the ID specifier of its dock: the
    // third layer of GAMMA is index 3 from the dock with ID 30.
    if (token->kind != kScriptPropertyKind) {
        AEDesc dock = {typeNull, nullptr};
        OSStatus err = DockSpecifier(d->serial, &dock);
        return err != noErr ? err : CreateIndexSpecifier(kLayer, &dock, token->layer, true, out);
    }
    if (token->propertyCode == pName)
        return PutText(d->layers[size_t(token->layer - 1)], out);
    return errAENoSuchObject;
}

// The rows pair an event with the rule for its direct object and the rule for joining the results
// of several objects. Their order matters: the handler arrays below have one slot for each row, in
// this same order, so a new row needs a new slot in each of those arrays.
const ScriptEventEntry kEvents[] = {
    {kAECoreSuite, kAECountElements, kDirectObjectOptional, kResultCount},
    {kAECoreSuite, kAEDoObjectsExist, kDirectObjectOptionalIfResolvable, kResultAllTrue},
    {kAECoreSuite, kAEGetData, kDirectObjectRequired, kResultList},
    {kAECoreSuite, kAESetData, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAEDelete, kDirectObjectRequired, kResultListWithoutNulls},
    {kCoreEventClass, kAEQuitApplication, kDirectObjectNotAllowed, kResultListWithoutNulls},
};
// The last two slots, for delete and quit, are null because the application has no handler for
// them here.
const ScriptClassHandler kAppHandlers[] = {GenericCountHandler,
                                           GenericExistsHandler,
                                           GenericGetDataHandler,
                                           GenericSetDataHandler,
                                           nullptr,
                                           nullptr};
// DockDelete stands fifth because kAEDelete is the fifth row of kEvents.
const ScriptClassHandler kDockHandlers[] = {
    GenericCountHandler,   GenericExistsHandler, GenericGetDataHandler,
    GenericSetDataHandler, DockDelete,           nullptr};
const ScriptClassHandler kLayerHandlers[] = {GenericCountHandler,
                                             GenericExistsHandler,
                                             GenericGetDataHandler,
                                             GenericSetDataHandler,
                                             nullptr,
                                             nullptr};
// The number beside a property tells whether it can be set, and the list runs up to its end
// marker, which therefore must stay last.
const ScriptPropertyFlag kAppProperties[] = {{pName, 0}, {kScriptPropertyListEnd, 0}};
// The ID is marked 0, so setting it is answered with -10003, while the name and the slots reach
// DockSetProperty.
const ScriptPropertyFlag kDockProperties[] = {
    {pName, 1}, {pID, 0}, {FourCC("pHSL"), 1}, {kScriptPropertyListEnd, 0}};
const ScriptPropertyFlag kLayerProperties[] = {{pName, 0}, {kScriptPropertyListEnd, 0}};
// A class row ties together its code, properties, event handlers and the functions that count,
// find, read and write. Layers contain nothing, so their counting and finding functions are null,
// and no set function is given where no property is settable.
const ScriptClassEntry kClasses[] = {
    {cApplication, kAppProperties, kAppHandlers, AppCount, FindElementByID, AppGetNth,
     FindElementByName, AppGetProperty, nullptr, nullptr},
    {kDock, kDockProperties, kDockHandlers, DockCount, FindElementByID, DockGetNth,
     FindElementByName, DockGetProperty, DockSetProperty, nullptr},
    {kLayer, kLayerProperties, kLayerHandlers, nullptr, nullptr, nullptr, nullptr, LayerGetProperty,
     nullptr, nullptr},
};

class ObjectResolution : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // 6 and 3 are the lengths of kEvents and kClasses and must follow them when a row is added
        // or removed.
        ASSERT_EQ(noErr, InitObjectSupport(kEvents, 6, kClasses, 3, nullptr, nullptr));
    }
    void SetUp() override {
        // The data is picked so that mistakes show: serials differ from places, GAMMA is in
        // capitals for the tests that ignore case, Beta has no layers, and GAMMA has two layers of
        // the same name.
        gDocks = {{10, "Alpha", 3, {"Top", "Apps"}},
                  {20, "Beta", 6, {}},
                  {30, "GAMMA", 8, {"Top", "Docs", "Top"}},
                  {40, "Delta", 2, {"Misc"}}};
        gDeleted.clear();
    }
};

// Sends CLASS/ID with the parameters (in the notation) to ourselves; the
// reply's direct object as text ("<none>" without one), or "error N".
std::string SendEvent(AEEventID id, const std::string& params, AEEventClass cls = kAECoreSuite) {
    ProcessSerialNumber self = {0, kCurrentProcess};
    AEAddressDesc target;
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    AppleEvent event, reply;
    AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, 0, &event);
    // The event has its own copy of the address, so the target can go already.
    AEDisposeDesc(&target);
    AERecord rec;
    std::string why;
    // The parameters are written as one record whose keywords become the event's parameters: in
    // "{----: null, kocl: type(cLYR)}" the first is the direct object and the second the class.
    EXPECT_EQ(noErr, PXAEParseDesc(params, &rec, &why)) << why;
    long count = 0;
    AECountItems(&rec, &count);
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc value;
        // The wildcard type takes the value as it was parsed, so an object specifier reaches the
        // handler as one.
        AEGetNthDesc(&rec, i, typeWildCard, &key, &value);
        AEPutParamDesc(&event, key, &value);
        AEDisposeDesc(&value);
    }
    AEDisposeDesc(&rec);
    // AESend itself must succeed even when the handler fails, because the handler's error travels
    // in the reply. The timeout is in ticks, so 60 is about one second.
    EXPECT_EQ(noErr, AESend(&event, &reply, kAEWaitReply, 0, 60, nullptr, nullptr));
    AEDisposeDesc(&event);
    SInt32 number = 0;
    std::string out;
    // The error number is looked for first, since a reply without a direct object is a valid
    // outcome of its own and must not be mistaken for a failure.
    if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr) == noErr) {
        out = "error " + std::to_string(number);
    } else {
        AEDesc result;
        // No coercion is asked for, so the printed text also shows the type: a number requested as
        // text comes out as TEXT("3"), not 3.
        out = AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &result) == noErr
                  ? PXAEPrintDesc(&result)
                  : "<none>";
        AEDisposeDesc(&result);
    }
    AEDisposeDesc(&reply);
    return out;
}

// Specifier texts.
std::string Dock(const std::string& form, const std::string& key,
                 const std::string& from = "null") {
    // The key is pasted in as notation, so a text key must bring its own quotes: "\"gamma\"" for a
    // name, but "2" for an index. A from of null is the application.
    return "obj{want: type(cDCK), from: " + from + ", form: enum(" + form + "), seld: " + key + "}";
}
// Element KEY (by index) of FROM.
std::string Element(const std::string& want, const std::string& key, const std::string& from) {
    return "obj{want: type(" + want + "), from: " + from + ", form: enum(indx), seld: " + key + "}";
}
std::string Prop(const std::string& code, const std::string& of) {
    // A property is a specifier too, with its code as the key, so it can be nested around a dock,
    // a layer or a whole list.
    return "obj{want: type(prop), from: " + of + ", form: enum(prop), seld: type(" + code + ")}";
}
std::string NameOf(const std::string& of) {
    // Makes the complete parameter record of an event, while the helpers around it make single
    // specifiers, so its result cannot be nested in another one.
    return "{----: " + Prop("pnam", of) + "}";
}
std::string Whose(const std::string& test, const std::string& index = "abso('all ')",
                  const std::string& want = "cDCK", const std::string& from = "null") {
    // The test picks the matching elements and the index then picks among those: abso('all ')
    // takes the whole set, while 2 takes the second match and not the second dock.
    return "obj{want: type(" + want + "), from: " + from +
           ", form: enum(whos), seld: whos{ktst: " + test + ", kidx: " + index + "}}";
}
std::string Cmp(const std::string& op, const std::string& property, const std::string& value) {
    // exmn($) stands for the element being tested, so the property is read anew from one candidate
    // after another. The operator is a four-character code and must be padded with spaces, as in
    // "=   ".
    return "cmpd{relo: enum('" + op + "'), obj1: " + Prop(property, "exmn($)") +
           ", obj2: " + value + "}";
}

struct Case {
    const char* name;
    std::string params;
    std::string expected;
};

// The rows run in order against the same docks, so a row that sets something is seen by the rows
// after it. The trace adds the row's name to a failure.
void RunTable(AEEventID id, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, SendEvent(id, c.params));
    }
}

TEST_F(ObjectResolution, ByIndex) {
    // Resolves to a list of four docks; the cobj rows below take items out of that list and not
    // out of the application.
    const std::string everyDock = Dock("indx", "abso('all ')");
    // With four docks, -n is place 4 + 1 - n: -4 is 1, the first dock, and -5 is 0, refused with
    // -1728 like a plain zero. The middle of four is the second, the lower of the two in the
    // centre. Asking a dock for docks fails by class, not by index, which is why that row has an
    // error of its own.
    std::vector<Case> cases = {
        {"first", NameOf(Dock("indx", "1")), "\"Alpha\""},
        {"negative counts from the end", NameOf(Dock("indx", "-1")), "\"Delta\""},
        {"minus four is the first", NameOf(Dock("indx", "-4")), "\"Alpha\""},
        {"zero", NameOf(Dock("indx", "0")), "error -1728"},
        {"past the end", NameOf(Dock("indx", "5")), "error -1728"},
        {"before the start", NameOf(Dock("indx", "-5")), "error -1728"},
        {"index as text", NameOf(Dock("indx", "\"2\"")), "\"Beta\""},
        {"firs", NameOf(Dock("indx", "abso(firs)")), "\"Alpha\""},
        {"last", NameOf(Dock("indx", "abso(last)")), "\"Delta\""},
        {"midd of four", NameOf(Dock("indx", "abso(midd)")), "\"Beta\""},
        {"unknown ordinal", NameOf(Dock("indx", "abso(xxxx)")), "error -1700"},
        {"every", NameOf(Dock("indx", "abso('all ')")),
         "[\"Alpha\", \"Beta\", \"GAMMA\", \"Delta\"]"},
        {"last layer of the third dock", NameOf(Element("cLYR", "-1", Dock("indx", "3"))),
         "\"Top\""},
        {"a layer of a dock without layers", NameOf(Element("cLYR", "1", Dock("indx", "2"))),
         "error -1728"},
        {"elements of a class without them", NameOf(Element("cDCK", "1", Dock("indx", "1"))),
         "error 5305"},
        {"elements of a property's text",
         NameOf(Dock("indx", "1", Prop("pnam", Dock("indx", "1")))), "error -1723"},
        {"the dock itself is its specifier", "{----: " + Dock("indx", "-1") + "}",
         "obj{want: type(cDCK), from: null, form: enum(ID), seld: 40}"},
        {"an item of a resolved list, from the end", NameOf(Element("cobj", "-1", everyDock)),
         "\"Delta\""},
        {"an item of a resolved list, index as text", NameOf(Element("cobj", "\"2\"", everyDock)),
         "\"Beta\""},
        {"past the end of a resolved list", NameOf(Element("cobj", "5", everyDock)), "error -1728"},
    };
    RunTable(kAEGetData, cases);
}

TEST_F(ObjectResolution, FilesByPath) {
    // A file named by its path resolves to its FSSpec record, also when the
    // item is yet to be made in an existing folder.
    struct {
        const char* name;
        // The last path ends in 256 characters, one more than the length byte of a Pascal string
        // can count, so the name does not fit the record.
        std::string path;
        OSErr err;
        std::string leaf; // the record's name when err is noErr
    } cases[] = {
        {"existing folder", "/tmp", noErr, "tmp"},
        {"item yet to be made", "/tmp/pelorix-no-such-item", noErr, "pelorix-no-such-item"},
        {"relative path", "tmp/x", errAECoercionFail, ""},
        {"missing folder", "/pelorix-no-such-folder/x", errAECoercionFail, ""},
        {"name too long", "/tmp/" + std::string(256, 'n'), errAECoercionFail, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc specRec, token;
        std::string why;
        ASSERT_EQ(noErr, PXAEParseDesc("obj{want: type(file), from: null, form: enum(name), seld: "
                                       "TEXT(\"" +
                                           c.path + "\")}",
                                       &specRec, &why))
            << why;
        // The specifier is resolved directly and not sent in an event, because the token itself is
        // what is checked.
        EXPECT_EQ(c.err, AEResolve(&specRec, kAEIDoMinimum, &token));
        AEDisposeDesc(&specRec);
        if (c.err != noErr)
            continue;
        FSSpec file = {};
        EXPECT_EQ(typeFSS, token.descriptorType);
        EXPECT_EQ(noErr, AEGetDescData(&token, &file, sizeof file));
        // The record's name is a Pascal string: the first byte is the length, 3 for "tmp", and the
        // characters follow without a closing zero.
        EXPECT_EQ(c.leaf, std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]));
        AEDisposeDesc(&token);
    }
}

TEST_F(ObjectResolution, ByNameIDRangeAndRelativePosition) {
    // ccnt($) stands for the container that the range is taken from, so the boundaries are docks
    // of the application here.
    std::string range23 = "rang{star: " + Dock("indx", "2", "ccnt($)") +
                          ", stop: " + Dock("indx", "3", "ccnt($)") + "}";
    // The same boundaries the other way round; the expected result is again in the order of the
    // docks.
    std::string range32 = "rang{star: " + Dock("indx", "3", "ccnt($)") +
                          ", stop: " + Dock("indx", "2", "ccnt($)") + "}";
    // One boundary is a dock and the other a layer, so there is no single row of elements to run
    // along.
    std::string mixed = "rang{star: " + Dock("indx", "1", "ccnt($)") +
                        ", stop: " + Element("cLYR", "1", Dock("indx", "1")) + "}";
    // The serials 10 to 40 keep lookups by ID apart from lookups by index: ID 20 is the second
    // dock. The relative rows start from a dock as their container, so before dock 2 is dock 1,
    // and before dock 1 there is nothing. A range of one dock still gives a list.
    std::vector<Case> cases = {
        {"name ignores case", "{----: " + Prop("ID", Dock("name", "\"gamma\"")) + "}", "30"},
        {"unknown name", NameOf(Dock("name", "\"Omega\"")), "error -1728"},
        {"by ID", NameOf(Dock("ID", "20")), "\"Beta\""},
        {"unknown ID", NameOf(Dock("ID", "99")), "error -1728"},
        {"range", NameOf(Dock("rang", range23)), "[\"Beta\", \"GAMMA\"]"},
        {"range given backwards", NameOf(Dock("rang", range32)), "[\"Beta\", \"GAMMA\"]"},
        {"range of one",
         NameOf(Dock("rang", "rang{star: " + Dock("indx", "4", "ccnt($)") +
                                 ", stop: " + Dock("indx", "4", "ccnt($)") + "}")),
         "[\"Delta\"]"},
        {"boundaries of two kinds", NameOf(Dock("rang", mixed)), "error 5308"},
        {"boundary that is no object", NameOf(Dock("rang", "rang{star: 1, stop: 2}")),
         "error 5307"},
        {"after", NameOf(Dock("rele", "enum(next)", Dock("indx", "2"))), "\"GAMMA\""},
        {"before", NameOf(Dock("rele", "enum(prev)", Dock("indx", "2"))), "\"Alpha\""},
        {"before the first", NameOf(Dock("rele", "enum(prev)", Dock("indx", "1"))), "error -1728"},
        {"user property", NameOf(Dock("usrp", "\"x\"")), "error -1728"},
        {"unknown key form", NameOf(Dock("abcd", "1")), "error -10002"},
    };
    RunTable(kAEGetData, cases);
}

TEST_F(ObjectResolution, WhoseTests) {
    // Looks through the layers of the four docks at once. Alpha has one Top and GAMMA two, so the
    // answer is one flat list of three names, not a list for each dock.
    std::string layersOfEveryDock =
        Whose(Cmp("=   ", "pnam", "\"Top\""), "abso('all ')", "cLYR", Dock("indx", "abso('all ')"));
    // The slots are 3, 6, 8 and 2, so above 4 leaves Beta and GAMMA, and from 3 to below 8 leaves
    // Alpha and Beta. Without a match, asking for all gives an empty list, but asking for the
    // first, or for a property of the empty list, is -1728. The row below "beta" also proves that
    // case is ignored: by plain character codes the four capitalised names would all come before
    // it.
    std::vector<Case> cases = {
        {"numeric comparison", NameOf(Whose(Cmp(">   ", "pHSL", "4"))), "[\"Beta\", \"GAMMA\"]"},
        {"text contains, any case", NameOf(Whose(Cmp("cont", "pnam", "\"MM\""))), "[\"GAMMA\"]"},
        {"begins with", NameOf(Whose(Cmp("bgwt", "pnam", "\"de\""))), "[\"Delta\"]"},
        {"ends with", NameOf(Whose(Cmp("ends", "pnam", "\"TA\""))), "[\"Beta\", \"Delta\"]"},
        {"and",
         NameOf(Whose("logi{logc: enum('AND '), term: [" + Cmp(">=  ", "pHSL", "3") + ", " +
                      Cmp("<   ", "pHSL", "8") + "]}")),
         "[\"Alpha\", \"Beta\"]"},
        {"or",
         NameOf(Whose("logi{logc: enum('OR  '), term: [" + Cmp("=   ", "pHSL", "2") + ", " +
                      Cmp("=   ", "pnam", "\"alpha\"") + "]}")),
         "[\"Alpha\", \"Delta\"]"},
        {"not",
         NameOf(Whose("logi{logc: enum('NOT '), term: [" + Cmp("cont", "pnam", "\"l\"") + "]}")),
         "[\"Beta\", \"GAMMA\"]"},
        {"first match", NameOf(Whose(Cmp(">   ", "pHSL", "2"), "abso(firs)")), "\"Alpha\""},
        {"second match", NameOf(Whose(Cmp(">   ", "pHSL", "2"), "2")), "\"Beta\""},
        {"no match, every", "{----: " + Whose(Cmp("=   ", "pnam", "\"none\"")) + "}", "[]"},
        {"a property of no match", NameOf(Whose(Cmp("=   ", "pnam", "\"none\""))), "error -1728"},
        {"no match, first", NameOf(Whose(Cmp("=   ", "pnam", "\"none\""), "abso(firs)")),
         "error -1728"},
        {"layers of every dock, concatenated", NameOf(layersOfEveryDock),
         "[\"Top\", \"Top\", \"Top\"]"},
        {"ordering on text and number", NameOf(Whose(Cmp("<   ", "pnam", "\"beta\""))),
         "[\"Alpha\"]"},
        {"ordering of class codes", NameOf(Whose(Cmp(">   ", "pcls", "type(cDCK)"))), "error 5303"},
        {"unknown operator", NameOf(Whose(Cmp("????", "pnam", "\"x\""))), "error 5302"},
        {"unknown logical operator",
         NameOf(Whose("logi{logc: enum('XOR '), term: [" + Cmp("=   ", "pHSL", "2") + "]}")),
         "error -1725"},
        {"test that is no test", NameOf(Whose("42")), "error -1726"},
    };
    RunTable(kAEGetData, cases);
}

TEST_F(ObjectResolution, CountExistsAndResultRules) {
    // Without a direct object the application is counted. A class given with a resolved list
    // filters the items of that list: four docks hold no layer, so the answer is 0 and not the 6
    // layers inside them.
    std::vector<Case> count = {
        {"docks of the application", "{kocl: type(cDCK)}", "4"},
        {"layers of a dock", "{----: " + Dock("indx", "3") + ", kocl: type(cLYR)}", "3"},
        {"resolved list, all", "{----: " + Dock("indx", "abso('all ')") + "}", "4"},
        {"resolved list, of a class",
         "{----: " + Dock("indx", "abso('all ')") + ", kocl: type(cLYR)}", "0"},
        {"elements of a property", "{----: " + Prop("pnam", Dock("indx", "1")) + "}",
         "error -10008"},
    };
    RunTable(kAECountElements, count);
    // A missing dock is an answer here, false, and not an error. An empty list counts as existing,
    // because no item of it fails the test.
    std::vector<Case> exists = {
        {"existing dock", "{----: " + Dock("indx", "2") + "}", "true"},
        {"missing dock", "{----: " + Dock("indx", "9") + "}", "false"},
        {"the application", "{----: null}", "true"},
        {"every dock of none", "{----: " + Whose(Cmp("=   ", "pnam", "\"none\"")) + "}", "true"},
    };
    RunTable(kAEDoObjectsExist, exists);
    // Deleting three docks whose handler gives no result: no direct object at all.
    EXPECT_EQ(
        "<none>",
        SendEvent(kAEDelete, "{----: " +
                                 Dock("rang", "rang{star: " + Dock("indx", "1", "ccnt($)") +
                                                  ", stop: " + Dock("indx", "3", "ccnt($)") + "}") +
                                 "}"));
    // The handler ran once for each dock of the range, in dock order, and left Delta alone.
    EXPECT_EQ((std::vector<UInt32>{10, 20, 30}), gDeleted);
}

TEST_F(ObjectResolution, PropertiesErrorsAndUntrustedInput) {
    // A parameter that no handler reads fails the event with -1715, so a misspelt keyword is
    // reported. The last row sends a bare descriptor of type cDCK, which is refused with -1703 and
    // not taken for a token that the resolver made.
    std::vector<Case> get = {
        {"class of a dock", "{----: " + Prop("pcls", Dock("indx", "1")) + "}", "type(cDCK)"},
        {"unknown property", "{----: " + Prop("xxxx", Dock("indx", "1")) + "}", "error -1728"},
        {"a value that is no object", "{----: [42, \"x\"]}", "[42, \"x\"]"},
        {"asked as text", "{----: " + Prop("pHSL", Dock("indx", "1")) + ", rtyp: type(TEXT)}",
         "TEXT(\"3\")"},
        {"no direct object", "{}", "error 5300"},
        {"a parameter nobody reads", "{----: " + Prop("pnam", Dock("indx", "1")) + ", xtra: 1}",
         "error -1715"},
        {"a token made by a sender", "{----: cDCK($000000)}", "error -1703"},
    };
    RunTable(kAEGetData, get);
    // The first row changes the name of dock 2, and a set without a result leaves the reply empty.
    // The other rows fail with the same -10003, whether the property is read-only or the target is
    // no property at all.
    std::vector<Case> set = {
        {"settable name", "{----: " + Prop("pnam", Dock("indx", "2")) + ", data: \"Zeta\"}",
         "<none>"},
        {"read-only ID", "{----: " + Prop("ID", Dock("indx", "2")) + ", data: 5}", "error -10003"},
        {"class", "{----: " + Prop("pcls", Dock("indx", "2")) + ", data: type(cLYR)}",
         "error -10003"},
        {"an element, not a property", "{----: " + Dock("indx", "2") + ", data: 1}",
         "error -10003"},
    };
    RunTable(kAESetData, set);
    // Reads the name back through a new event, which shows that the set row above reached the dock
    // itself.
    EXPECT_EQ("\"Zeta\"", SendEvent(kAEGetData, NameOf(Dock("indx", "2"))));
    // Quit allows no direct object, and giving one has its own error, 5301, next to 5300 for one
    // that is missing. The event fails before a quit handler is needed; the classes here have
    // none.
    EXPECT_EQ("error 5301", SendEvent(kAEQuitApplication, "{----: 1}", kCoreEventClass));

    // Specifiers nested far too deep are refused, not followed.
    AEDesc specRec = {typeNull, nullptr}, token;
    for (int i = 0; i < 500; ++i) {
        AEDesc key, outer;
        SInt32 one = 1;
        AECreateDesc(typeSInt32, &one, 4, &key);
        // The true hands both the key and the inner specifier over to the call, which disposes of
        // them, so they must not be disposed of here as well.
        ASSERT_EQ(noErr,
                  CreateObjSpecifier(kDock, &specRec, formAbsolutePosition, &key, true, &outer));
        // Takes over the new outer specifier, so after the loop a single disposal frees the whole
        // nest.
        specRec = outer;
    }
    EXPECT_EQ(errAECorruptData, AEResolve(&specRec, kAEIDoMinimum, &token));
    // A refused resolution leaves a null token, so there is nothing to dispose of.
    EXPECT_EQ(typeNull, token.descriptorType);
    AEDisposeDesc(&specRec);
}

TEST_F(ObjectResolution, ErrorTextsGoIntoTheReply) {
    // SendEvent gives back just the number of an error, so this event is built and sent by hand to
    // reach the text beside it.
    ProcessSerialNumber self = {0, kCurrentProcess};
    AEAddressDesc target;
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    AppleEvent event, reply;
    AECreateAppleEvent(kAECoreSuite, kAEGetData, &target, kAutoGenerateReturnID, 0, &event);
    // The event carries no direct object, which kAEGetData requires. The send still returns noErr,
    // as the failure is told in the reply.
    ASSERT_EQ(noErr, AESend(&event, &reply, kAEWaitReply, 0, 60, nullptr, nullptr));
    char text[64] = {};
    Size size = 0;
    // At most 63 of the 64 bytes are filled. The text arrives without a closing zero, and the
    // zeroed last byte provides it for the comparison.
    ASSERT_EQ(noErr, AEGetParamPtr(&reply, keyErrorString, typeChar, nullptr, text, 63, &size));
    EXPECT_STREQ("kMOSLDirectObjectRequiredErr", text);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
}

} // namespace
