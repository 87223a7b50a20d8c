// The writer of the readable notation: events back into commands, values
// as the notation writes them.
#include "scripting/PXScriptNotation.h"

#include "platform/appleevents/AENotation.h"
#include "scripting/PXScriptClasses.h"
#include "scripting/PXScriptNotationWords.h"
#include "settings/PXPropertyCodes.h"

#include <cstdio>
#include <string>

namespace {

using pxnotation::ClassWord;
using pxnotation::ClassWordFor;
using pxnotation::CodeText;
using pxnotation::EnumWords;
using pxnotation::FromCF;
using pxnotation::IsPlainWord;
using pxnotation::kCleanUps;
using pxnotation::kObjectVerbs;
using pxnotation::kPlainVerbs;
using pxnotation::Lower;
using pxnotation::PathOfURL;
using pxnotation::PropertyWord;
using pxnotation::PropertyWords;
using pxnotation::Verb;

// ---- Writing ----

std::string Quote(const std::string& s) {
    // The text a"b comes out as "a\"b". Line breaks and tabs become \n and \t, so a quoted text
    // stays on one line.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string TextOf(const AEDesc* d) {
    AEDesc utf8 = {typeNull, nullptr};
    // A file address is duplicated, not coerced, so its bytes arrive unchanged; PXPrintScriptValue
    // then passes them to PathOfURL. Other types are turned into UTF-8, and a value that can't be
    // gives empty text.
    OSErr err = d->descriptorType == typeFileURL ? AEDuplicateDesc(d, &utf8)
                                                 : AECoerceDesc(d, typeUTF8Text, &utf8);
    if (err != noErr)
        return {};
    std::string s(size_t(AEGetDescDataSize(&utf8)), '\0');
    AEGetDescData(&utf8, s.data(), Size(s.size()));
    AEDisposeDesc(&utf8);
    return s;
}

// Reads a type, enumerator or ordinal. Data of another size than four bytes gives 0, so the four
// bytes of code are never overrun or only partly filled.
OSType CodeOf(const AEDesc* d) {
    OSType code = 0;
    if (AEGetDescDataSize(d) == 4)
        AEGetDescData(d, &code, 4);
    return code;
}

std::string PrintSpecifier(const AEDesc* specifier);

std::string PrintRecord(const AEDesc* record) {
    long count = 0;
    AECountItems(record, &count);
    std::string out = "{";
    // Apple event lists and records count from 1. Each value goes back through PXPrintScriptValue,
    // so nested records, lists and specifiers are written to any depth.
    for (long i = 1; i <= count; ++i) {
        AEKeyword key;
        AEDesc item = {typeNull, nullptr};
        AEGetNthDesc(record, i, typeWildCard, &key, &item);
        out += (i > 1 ? ", " : "") + PropertyWord(key) + ": " + PXPrintScriptValue(&item);
        AEDisposeDesc(&item);
    }
    return out + "}";
}

// "raw" stands for a class without a word. PrintSpecifier looks for it at the start of a term and
// then gives up the readable form.
std::string ClassText(OSType code, bool plural) {
    const ClassWord* w = ClassWordFor(code);
    return w ? (plural ? w->plural : w->singular) : "raw";
}

// Writes a comparison such as name is "Work": the property comes from the key data of the left
// operand, the value from the right one. If a part is missing or has the wrong type the result is
// empty, which makes PrintSpecifier fall back on the plain descriptor text.
std::string PrintTest(const AEDesc* test) {
    AERecord cmp = {typeNull, nullptr};
    std::string out;
    OSType op = 0;
    AEDesc left = {typeNull, nullptr}, right = {typeNull, nullptr}, key = {typeNull, nullptr};
    if (AECoerceDesc(test, typeAERecord, &cmp) == noErr &&
        AEGetKeyPtr(&cmp, keyAECompOperator, typeEnumerated, nullptr, &op, 4, nullptr) == noErr &&
        AEGetKeyDesc(&cmp, keyAEObject1, typeAERecord, &left) == noErr &&
        AEGetKeyDesc(&cmp, keyAEObject2, typeWildCard, &right) == noErr &&
        AEGetKeyDesc(&left, keyAEKeyData, typeType, &key) == noErr) {
        const char* text = op == kAEEquals           ? "is"
                           : op == kAEContains       ? "contains"
                           : op == kAEBeginsWith     ? "begins with"
                           : op == kAEEndsWith       ? "ends with"
                           : op == kAELessThan       ? "<"
                           : op == kAEGreaterThan    ? ">"
                           : op == kAELessThanEquals ? "<="
                                                     : ">=";
        out = PropertyWord(CodeOf(&key)) + " " + text + " " + PXPrintScriptValue(&right);
    }
    // All four start as null descriptors, so they can be disposed of here whichever step of the
    // chain above failed.
    AEDisposeDesc(&cmp);
    AEDisposeDesc(&left);
    AEDisposeDesc(&right);
    AEDisposeDesc(&key);
    return out;
}

// Works from the innermost object outwards: it writes its own term, then calls itself for the
// container, which gives text such as item 3 of layer 1 of dock 2. A null container is the
// application and ends the chain.
std::string PrintSpecifier(const AEDesc* specifier) {
    AERecord r = {typeNull, nullptr};
    // The coercion to a record is what lets the class, form, container and key data be read by
    // keyword below.
    if (AECoerceDesc(specifier, typeAERecord, &r) != noErr)
        return PXAEPrintDesc(specifier);
    OSType want = 0, form = 0;
    AEDesc from = {typeNull, nullptr}, seld = {typeNull, nullptr};
    // The errors of these four reads are not checked. A failed read leaves 0 or a null descriptor,
    // and with a form of 0 no branch below matches, so term stays empty and the plain descriptor
    // text is used.
    AEGetKeyPtr(&r, keyAEDesiredClass, typeType, nullptr, &want, 4, nullptr);
    AEGetKeyPtr(&r, keyAEKeyForm, typeEnumerated, nullptr, &form, 4, nullptr);
    AEGetKeyDesc(&r, keyAEContainer, typeWildCard, &from);
    AEGetKeyDesc(&r, keyAEKeyData, typeWildCard, &seld);
    std::string term, whose;
    if (form == formPropertyID) {
        // The class isn't needed here, because the key data holds the property's own code.
        term = PropertyWord(CodeOf(&seld));
    } else if (form == formUniqueID) {
        term = ClassText(want, false) + " id " + PXPrintScriptValue(&seld);
    } else if (form == formName) {
        term = ClassText(want, false) + " " + Quote(TextOf(&seld));
    } else if (form == formAbsolutePosition && seld.descriptorType == typeAbsoluteOrdinal) {
        // Absolute position covers two cases: an ordinal such as first or every, which is a code,
        // and a number, which the next branch writes as a value.
        OSType o = CodeOf(&seld);
        term = o == kAEAll      ? "every " + ClassText(want, false)
               : o == kAEFirst  ? "first " + ClassText(want, false)
               : o == kAELast   ? "last " + ClassText(want, false)
               : o == kAEMiddle ? "middle " + ClassText(want, false)
                                : "some " + ClassText(want, false);
    } else if (form == formAbsolutePosition) {
        term = ClassText(want, false) + " " + PXPrintScriptValue(&seld);
    } else if (form == formTest) {
        // The plural marks a filtered group, as in items of dock 1 whose name is "a". The test is
        // kept apart in whose because the containers have to be written first.
        term = ClassText(want, true);
        whose = PrintTest(&seld);
    }
    std::string out;
    // One term that can't be worded turns the specifier, with its containers, into the plain
    // descriptor text.
    if (term.empty() || term.rfind("raw", 0) == 0 || (form == formTest && whose.empty()))
        out = PXAEPrintDesc(specifier);
    else if (from.descriptorType == typeNull)
        out = term;
    else
        out = term + " of " + PrintSpecifier(&from);
    // Text that begins with "obj" gets no whose part added.
    if (!whose.empty() && out.rfind("obj", 0) != 0)
        out += " whose " + whose;
    AEDisposeDesc(&r);
    AEDisposeDesc(&from);
    AEDisposeDesc(&seld);
    return out;
}

// The event class and the ID must both match. When there is no match, word is left as it was.
bool FindVerb(const Verb* verbs, size_t n, AEEventClass cls, AEEventID id, const char** word) {
    for (size_t i = 0; i < n; ++i)
        if (verbs[i].cls == cls && verbs[i].id == id) {
            *word = verbs[i].word;
            return true;
        }
    return false;
}

// Empty text means that the event has no such parameter. One that is there but prints as nothing
// becomes "null", so callers can test for absence with empty().
std::string Param(const AppleEvent* event, AEKeyword key, bool asValue = true) {
    AEDesc d = {typeNull, nullptr};
    if (AEGetParamDesc(event, key, typeWildCard, &d) != noErr)
        return {};
    std::string s = asValue ? PXPrintScriptValue(&d) : PXAEPrintDesc(&d);
    AEDisposeDesc(&d);
    return s.empty() ? "null" : s;
}

} // namespace

// The type of the descriptor picks the form. Lists, records and specifiers come back here for
// their parts, and types without a readable form go to PXAEPrintDesc.
std::string PXPrintScriptValue(const AEDesc* value) {
    switch (value->descriptorType) {
    case typeNull:
        return "null";
    case typeObjectSpecifier:
        return PrintSpecifier(value);
    case typeAEList: {
        long count = 0;
        AECountItems(value, &count);
        std::string out = "[";
        for (long i = 1; i <= count; ++i) {
            AEDesc item = {typeNull, nullptr};
            AEGetNthDesc(value, i, typeWildCard, nullptr, &item);
            out += (i > 1 ? ", " : "") + PXPrintScriptValue(&item);
            AEDisposeDesc(&item);
        }
        return out + "]";
    }
    case typeAERecord:
        return PrintRecord(value);
    case typeBoolean: {
        Boolean b = false;
        AEGetDescData(value, &b, 1);
        return b ? "true" : "false";
    }
    case typeSInt16:
    case typeSInt32:
    case typeSInt64: {
        // The three integer sizes are widened to 64 bits first, so one path writes them all. If
        // the coercion fails, n stays 0.
        SInt64 n = 0;
        AEDesc c = {typeNull, nullptr};
        if (AECoerceDesc(value, typeSInt64, &c) == noErr)
            AEGetDescData(&c, &n, sizeof n);
        AEDisposeDesc(&c);
        return std::to_string(n);
    }
    case typeIEEE64BitFloatingPoint: {
        double d = 0;
        AEGetDescData(value, &d, sizeof d);
        char buffer[64];
        // Seventeen significant digits are enough to read back the same double; 0.1 comes out as
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", d);
        std::string s = buffer;
        // 3.0 is formatted as "3" and gets ".0" so that it doesn't look like an integer. The "n"
        // in the set catches "nan" and "inf", which must not get it.
        return s.find_first_of(".eEn") == std::string::npos ? s + ".0" : s;
    }
    case typeUnicodeText:
    case typeUTF8Text:
    case typeChar:
        return Quote(TextOf(value));
    case typeFileURL:
        return "file " + Quote(PathOfURL(TextOf(value)));
    case typeEnumerated: {
        CFStringRef name = EnumValueForCode(CodeOf(value));
        std::string word = FromCF(name);
        // A word that is also a property word would be ambiguous, so such an enumerator is written
        // as a plain descriptor, like one without a usable name.
        if (IsPlainWord(word) && EnumWords().count(Lower(word)) &&
            !PropertyWords().count(Lower(word)))
            return word;
        return PXAEPrintDesc(value);
    }
    default:
        return PXAEPrintDesc(value);
    }
}

// Tries the commands that have their own grammar first, then the verb tables. What none of them
// takes ends as a raw line with the event's class, ID and parameters.
std::string PXPrintScriptCommand(const AppleEvent* event) {
    AEEventClass cls = 0;
    AEEventID id = 0;
    AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    // Read once for all the forms below; empty when the event has no direct object.
    std::string direct = Param(event, keyDirectObject);
    const char* word = nullptr;
    if (cls == kAECoreSuite && id == kAESetData)
        return "set " + direct + " to " + Param(event, keyAEData);
    if (cls == kAECoreSuite && (id == kAEMove || id == kAEClone))
        return std::string(id == kAEMove ? "move " : "duplicate ") + direct + " to " +
               Param(event, keyAEInsertHere);
    if (cls == kAECoreSuite && id == kAECreateElement) {
        AEDesc kocl = {typeNull, nullptr};
        OSType code = 0;
        if (AEGetParamDesc(event, keyAEObjectClass, typeType, &kocl) == noErr)
            code = CodeOf(&kocl);
        AEDisposeDesc(&kocl);
        std::string out = "make new " + ClassText(code, false);
        std::string at = Param(event, keyAEInsertHere), with = Param(event, keyAEPropData);
        if (!at.empty())
            out += " at " + at;
        if (!with.empty())
            out += " with properties " + with;
        // Without a word for the class the text built so far is dropped, and control leaves the
        // chain for the raw form at the end.
        if (ClassWordFor(code))
            return out;
    } else if (cls == kAECoreSuite && id == kAESave) {
        std::string out = "save";
        if (!direct.empty())
            out += " " + direct;
        std::string file = Param(event, FourCC("kfil"));
        if (!file.empty())
            out += " in " + file;
        const struct {
            AEKeyword key;
            const char* word;
        } kFlags[] = {{FourCC("kXML"), " as xml"},
                      {FourCC("kSAC"), " as copy"},
                      {FourCC("kFLD"), " as folder"}};
        // A flag is written only when its value prints as true; a false one is left out, just like
        // a missing one.
        for (const auto& f : kFlags)
            if (Param(event, f.key) == "true")
                out += f.word;
        return out;
    } else if (cls == FourCC("Dock") &&
               (id == FourCC("Clea") || (id >> 8) == (FourCC("Cle ") >> 8))) {
        std::string out = "clean up " + direct;
        // The branch takes IDs that share their first three characters, "Cle". "CleN" adds by
        // name, while "Clea" isn't in kCleanUps and stays a bare clean up.
        for (const auto& c : kCleanUps)
            if (c.id == id)
                out += std::string(" by ") + c.word;
        return out;
    } else if (cls == FourCC("GURL") && id == FourCC("GURL")) {
        return "open location " + direct;
    } else if (FindVerb(kPlainVerbs, std::size(kPlainVerbs), cls, id, &word)) {
        return word;
    } else if (FindVerb(kObjectVerbs, std::size(kObjectVerbs), cls, id, &word)) {
        std::string out = direct.empty() ? std::string(word) : std::string(word) + " " + direct;
        // The into parameter is read only for paste; for the other verbs into stays empty and the
        // text ends with the direct object.
        std::string into = id == kAEPaste ? Param(event, kScriptPasteIntoParameter) : std::string();
        return into.empty() ? out : out + " into " + into;
    }
    // An event without parameters prints as "{}", which is left out of the raw line.
    std::string params = PXAEPrintDesc(event);
    return "raw " + CodeText(cls) + " " + CodeText(id) + (params == "{}" ? "" : " " + params);
}
