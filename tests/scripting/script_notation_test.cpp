// The readable notation of pxevent and recording: what is written is read
// into the event a script means, and every event the program records is
// written back as the same words.
#include "scripting/PXScriptNotation.h"

#include "platform/appleevents/AENotation.h"

#include <gtest/gtest.h>

namespace {

// Reads a command and writes it back, so a test can compare words with words. PXParseScriptCommand
// yields a class, an ID and a bare parameter record, while PXPrintScriptCommand takes a whole
// event, so the parameters are moved across one by one in between. Text that the parser refuses
// gives an empty string, with the reason left in error; the refusal test relies on both.
std::string RoundTrip(const std::string& text, std::string* error) {
    AEEventClass cls = 0;
    AEEventID id = 0;
    AERecord params = {typeNull, nullptr};
    if (PXParseScriptCommand(text, &cls, &id, &params, error) != noErr)
        return "";
    AppleEvent event = {typeNull, nullptr};
    // A null target is enough because the event is only printed and never sent.
    AEAddressDesc target = {typeNull, nullptr};
    // This has to be EXPECT_EQ: the ASSERT macros return without a value, which does not compile
    // in a function that returns a string.
    EXPECT_EQ(
        AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event),
        noErr);
    long count = 0;
    AECountItems(&params, &count);
    // Apple event lists and records count from 1, so the last index is count itself.
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc value = {typeNull, nullptr};
        // The typeWildCard request takes each value in the type the parser gave it. A coercion
        // here could change the words that are printed.
        AEGetNthDesc(&params, i, typeWildCard, &key, &value);
        AEPutParamDesc(&event, key, &value);
        // AEGetNthDesc hands out a copy and AEPutParamDesc copies it again into the event, so this
        // one is released on each pass.
        AEDisposeDesc(&value);
    }
    std::string printed = PXPrintScriptCommand(&event);
    AEDisposeDesc(&event);
    AEDisposeDesc(&params);
    return printed;
}

} // namespace

TEST(ScriptNotation, CommandsAreReadAndWrittenBackAsTheSameWords) {
    // The comparison is exact, so each entry must be spelt as the printer spells it. For example,
    // "items in layer 1" and "items of layer 1" read into the same event, so at most one of them
    // can come back unchanged.
    const char* commands[] = {
        "get name of item 3 of layer 1 of dock \"Work\"",
        "get dock id 12",
        "set Hidden of dock id 12 to true",
        "set HorizontalSlots of dock 2 to 4",
        "set name of layer 2 of dock \"Work\" to \"Tools \\\"and\\\" more\"",
        "set DockFloatingMode of dock 1 to AlwaysFloat",
        "set SlotLocation of item 1 of layer id 3 of dock id 1 to file \"/home/me/a b.txt\"",
        "get items of layer 1 of dock 1 whose name begins with \"Te\"",
        "get docks whose HorizontalSlots > 3",
        "get last layer of dock \"Work\"",
        "get Texture of layer 1 of dock 1",
        "get 'zzzz' of dock 1",
        "make new dock with properties {name: \"Work\", HorizontalSlots: 3}",
        "make new layer at dock \"Work\" with properties {name: \"Tools\"}",
        "move layer 3 of dock \"Work\" to layer 1 of dock \"Work\"",
        "duplicate item 1 of layer 1 of dock 1 to item 2 of layer 1 of dock 2",
        "delete item 2 of layer 1 of dock 1",
        "save dock \"Work\" in file \"/tmp/Work.px5d\" as xml as copy",
        "save",
        "clean up layer 2 of dock 1 by kind",
        "open [file \"/home/me/Some Folder\"]",
        "open location \"https://example.org/\"",
        "paste into dock \"Other\"",
        "paste item 2 of layer 1 of dock 1",
        "copy",
        "open 'cPRF'",
        "exists DocksFolder",
        "quit",
        "raw Dock Zzzz",
    };
    for (const char* command : commands) {
        std::string error;
        EXPECT_EQ(RoundTrip(command, &error), command) << error;
    }
}

TEST(ScriptNotation, WordsThatMeanNothingAreRefusedWithWhere) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"fetch name of dock 1", "a command is needed"},
        {"get Bogus of dock 1", "an object is needed"},
        {"get name of dock \"Work", "no closing quote"},
        {"set name of dock 1 \"x\"", "set needs to"},
        {"get name of dock 1 dock 2", "more words"},
        {"get dock id x", "an ID is a number"},
        {"raw core", "two four-character codes"},
        {"raw core getd [1]", "a record"},
        {"get items whose name ~ \"a\" of layer 1", "an unexpected character"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying the search below.
        std::string error;
        EXPECT_EQ(RoundTrip(c.text, &error), "") << c.text;
        // Only a fragment has to match, so the rest of the message may be reworded without
        // touching the table.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

// A whose test filters the elements it follows, wherever they stand in the
// request: the readable words read into the same event as the raw notation
// that a script would send.
TEST(ScriptNotation, WhoseTestsFilterTheElementsTheyFollow) {
    // Object specifiers nest from the inside out: the null container is the root, dock "X" is
    // found in it by name, and layer 1 is found in that dock by index.
    const std::string layer1 = "obj {want: type(cLYR), from: obj {want: type(cDCK), from: null, "
                               "form: enum(name), seld: utf8(\"X\")}, form: enum(indx), seld: 1}";
    // exmn($) stands for the item being tested, so this compares each item's own pEMP property
    // with false. The spaces in '=   ' fill the code up to four characters.
    const std::string notEmpty =
        "cmpd{relo: enum('=   '), obj1: obj {want: type(prop), from: exmn($), form: enum(prop), "
        "seld: type(pEMP)}, obj2: false}";
    // The test form wraps the items and has the layer as their container. The filter therefore
    // belongs to the items, even though "whose" comes after the words for the layer and the dock.
    const std::string testedItems =
        "obj {want: type(cSLT), from: " + layer1 + ", form: enum(test), seld: " + notEmpty + "}";
    // Without a test, count names the layer as the direct object and leaves the kind of element to
    // kocl; with one, the direct object is the filtered items. In "get name", the property
    // specifier goes outside the filter, so names are taken from the items that pass.
    struct Case {
        const char* readable;
        std::string raw;
    } cases[] = {
        {"count items of layer 1 of dock \"X\" whose IsEmpty is false",
         "raw core cnte {kocl: type(cSLT), ----: " + testedItems + "}"},
        {"count items in layer 1 of dock \"X\" whose IsEmpty is false",
         "raw core cnte {kocl: type(cSLT), ----: " + testedItems + "}"},
        {"count items of layer 1 of dock \"X\"",
         "raw core cnte {kocl: type(cSLT), ----: " + layer1 + "}"},
        {"get name of items of layer 1 of dock \"X\" whose IsEmpty is false",
         "raw core getd {----: obj {want: type(prop), from: " + testedItems +
             ", form: enum(prop), seld: type(pnam)}}"},
        {"get items of layer 1 of dock \"X\" whose IsEmpty is false",
         "raw core getd {----: " + testedItems + "}"},
    };
    for (const Case& c : cases) {
        // Index 0 holds the readable form and index 1 the raw one.
        AEEventClass cls[2] = {0, 0};
        AEEventID id[2] = {0, 0};
        AERecord params[2] = {{typeNull, nullptr}, {typeNull, nullptr}};
        std::string error[2];
        const std::string texts[2] = {c.readable, c.raw};
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(PXParseScriptCommand(texts[k], &cls[k], &id[k], &params[k], &error[k]), noErr)
                << texts[k] << ": " << error[k];
        EXPECT_EQ(cls[0], cls[1]) << c.readable;
        EXPECT_EQ(id[0], id[1]) << c.readable;
        // Descriptors hold their data behind handles, so the records are compared as printed text,
        // which also shows the difference when a case fails.
        EXPECT_EQ(PXAEPrintDesc(&params[0]), PXAEPrintDesc(&params[1])) << c.readable;
        for (AERecord& p : params)
            AEDisposeDesc(&p);
    }
}
