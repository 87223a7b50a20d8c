// The words of the readable notation that its reader and writer share: codes
// as text and back, the class words, property and enumerator words, file
// addresses, and the verbs of the commands.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "scripting/PXScriptClasses.h"

#include <map>
#include <string>

namespace pxnotation {

std::string Lower(std::string s);
// Four characters of text (padded with spaces) as a code.
OSType TextCode(const std::string& text);
std::string CodeText(OSType code);

struct ClassWord {
    const char* singular;
    const char* plural;
    OSType code;
};
inline const ClassWord kClassWords[] = {{"dock", "docks", kScriptDockClass},
                                        {"layer", "layers", kScriptLayerClass},
                                        {"item", "items", kScriptSlotClass},
                                        {"slot", "slots", kScriptSlotClass},
                                        {"window", "windows", kScriptWindowClass},
                                        {"texture", "textures", kScriptTextureClass},
                                        {"colour set", "colour sets", kScriptColourSetClass},
                                        {"color set", "color sets", kScriptColourSetClass},
                                        {"hot key", "hot keys", kScriptHotKeyClass},
                                        {"application", "applications", FourCC("capp")}};
const ClassWord* ClassWordFor(OSType code);

bool IsPlainWord(const std::string& s);
std::string FromCF(CFStringRef s);
// Property words (the settings' keys and the special properties) and
// enumerator words, by their lower-case text.
const std::map<std::string, OSType>& PropertyWords();
const std::map<std::string, OSType>& EnumWords();
// The word for a property code, else the code in single quotes.
std::string PropertyWord(OSType code);

// The path a file address names.
std::string PathOfURL(const std::string& url);

struct Verb {
    const char* word;
    AEEventClass cls;
    AEEventID id;
};
inline const Verb kObjectVerbs[] = {{"get", kAECoreSuite, kAEGetData},
                                    {"exists", kAECoreSuite, kAEDoObjectsExist},
                                    {"delete", kAECoreSuite, kAEDelete},
                                    {"close", kAECoreSuite, kAEClose},
                                    {"select", kAECoreSuite, kAESelect},
                                    {"open", kCoreEventClass, kAEOpenDocuments},
                                    {"print", kCoreEventClass, kAEPrintDocuments},
                                    {"reveal", FourCC("Dock"), FourCC("Reve")},
                                    {"hide", FourCC("Dock"), FourCC("Hide")},
                                    {"rotate", FourCC("Dock"), FourCC("Rota")},
                                    {"copy", kAEMiscStandards, kAECopy},
                                    {"paste", kAEMiscStandards, kAEPaste}};
inline const Verb kPlainVerbs[] = {{"quit", kCoreEventClass, kAEQuitApplication},
                                   {"preferences", kCoreEventClass, kAEShowPreferences}};
struct CleanUpWord {
    const char* word;
    AEEventID id;
};
inline const CleanUpWord kCleanUps[] = {{"name", FourCC("CleN")},    {"type", FourCC("CleT")},
                                        {"creator", FourCC("CleC")}, {"kind", FourCC("CleK")},
                                        {"label", FourCC("CleL")},   {"frequency", FourCC("CleF")}};

} // namespace pxnotation
