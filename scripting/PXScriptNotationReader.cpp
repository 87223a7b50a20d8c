// The reader of the readable notation: a tokenizer and a recursive reader
// of commands, objects and values.
#include "scripting/PXScriptNotation.h"

#include "platform/appleevents/AENotation.h"
#include "scripting/PXScriptClasses.h"
#include "scripting/PXScriptNotationWords.h"
#include "settings/PXPropertyCodes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

using pxnotation::ClassWord;
using pxnotation::ClassWordFor;
using pxnotation::EnumWords;
using pxnotation::FromCF;
using pxnotation::IsPlainWord;
using pxnotation::kClassWords;
using pxnotation::kCleanUps;
using pxnotation::kObjectVerbs;
using pxnotation::kPlainVerbs;
using pxnotation::Lower;
using pxnotation::PropertyWords;
using pxnotation::TextCode;
using pxnotation::Verb;

// ---- Tokens ----

enum class Kind { Word, Number, String, Code, Raw, Punct, End };
// What text holds depends on the kind: a String has lost its quotes and escapes, a Code is the
// four characters without quotes, a Raw keeps its brackets, and a Number is still unparsed. The
// offset in at is the one error messages quote.
struct Token {
    Kind kind;
    std::string text;
    size_t at;
};

// Finds the end of a bracketed stretch by depth: all three bracket kinds share one counter, and
// brackets inside double quotes do not count. In {a:(1)} the depth goes 1, 2, 1, 0, and *end is
// one past the last bracket. When the text runs out first, the answer is false and *end is not
// set.
bool RawSpan(const std::string& s, size_t open, size_t* end) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the quoted stretch.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && --depth == 0) {
            *end = i + 1;
            return true;
        }
    }
    return false;
}

// Splits the whole command before any of it is read; the first character of a token decides its
// kind. The index i stays at the token's start until the token is complete, so a failure names the
// place where it began, for an unclosed text its opening quote.
bool Tokenize(const std::string& s, std::vector<Token>* out, std::string* error) {
    size_t i = 0;
    auto fail = [&](const char* what) {
        *error = std::string(what) + " at offset " + std::to_string(i);
        return false;
    };
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            size_t end;
            // The bracket must touch the word to make a raw descriptor: CODE{...} is one token,
            // while "properties {" is a word followed by punctuation. If the brackets never
            // balance, the word stands alone and the bracket is read as punctuation next.
            if (j < s.size() && (s[j] == '(' || s[j] == '{') && RawSpan(s, j, &end)) {
                out->push_back({Kind::Raw, s.substr(i, end - i), i});
                i = end;
            } else {
                out->push_back({Kind::Word, s.substr(i, j - i), i});
                i = j;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // A minus gets here only with a digit right behind it, so -3 is one token; there is no
            // minus operator.
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.' ||
                                    s[j] == 'e' || s[j] == 'E'))
                ++j;
            out->push_back({Kind::Number, s.substr(i, j - i), i});
            i = j;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (; j < s.size() && s[j] != '"'; ++j) {
                if (s[j] == '\\' && j + 1 < s.size()) {
                    // Only \n and \t are translated; any other escaped character stands for
                    // itself, which is how a quote or a backslash gets into a text.
                    char e = s[++j];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    text += s[j];
                }
            }
            if (j >= s.size())
                return fail("a text has no closing quote");
            out->push_back({Kind::String, text, i});
            i = j + 1;
        } else if (c == '\'') {
            // The closing quote must sit exactly five places on: for 'pnam' at offset 0 that is
            // offset 5, and reading resumes at 6. The four characters are not examined, so a code
            // may contain blanks.
            if (i + 5 >= s.size() || s[i + 5] != '\'')
                return fail("a code is four characters in single quotes");
            out->push_back({Kind::Code, s.substr(i + 1, 4), i});
            i += 6;
        } else if (std::strchr("[]{}(),:=<>", c)) {
            std::string p(1, c);
            // The two-character comparisons become one token, because Test compares the whole
            // symbol: as two tokens, <= would be taken for < with a stray = after it.
            if ((c == '<' || c == '>') && i + 1 < s.size() && s[i + 1] == '=')
                p += '=';
            out->push_back({Kind::Punct, p, i});
            i += p.size();
        } else {
            return fail("an unexpected character");
        }
    }
    // The closing End token means the list is never empty, which Reader::Peek relies on when it
    // stops at the last token.
    out->push_back({Kind::End, "", s.size()});
    return true;
}

// ---- Building descriptors ----

// One descriptor held for the reader; disposed unless taken.
struct Desc {
    AEDesc d = {typeNull, nullptr};
    Desc() = default;
    // Two copies would dispose the same data twice, so copying is ruled out.
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    // Disposing a null descriptor does nothing, so this also holds after Put has disposed d and
    // left it empty.
    ~Desc() { AEDisposeDesc(&d); }
    AEDesc Take() {
        AEDesc t = d;
        AEInitializeDesc(&d);
        return t;
    }
};

// For descriptors whose data is a single four-character code: a type, an enumerator or an ordinal,
// as the type argument says.
OSErr MakeType(OSType type, OSType code, AEDesc* out) {
    return AECreateDesc(type, &code, sizeof code, out);
}

std::string FileURL(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            url += char(c);
        else
            url += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return url;
}

// One link of an "of" chain: the class wanted, the key form and the key, without its container,
// which BuildSpecifier adds. There is no destructor, so terms can be copied freely within a
// vector; the key in seld is released by BuildSpecifier, which therefore has to run even after a
// failed read.
struct Term {
    OSType want = 0;
    OSType form = 0;
    AEDesc seld = {typeNull, nullptr};
};

// A recursive reader with one cursor, i_, over the tokens. The Eat and At helpers move it only
// when they match, so alternatives can be tried one after another; the methods that return OSErr
// may stop anywhere on failure, and the command is then given up.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : t_(std::move(tokens)) {}
    std::string error;

    OSErr Command(AEEventClass* cls, AEEventID* id, AERecord* params);
    // Command stops after what its verb takes, so this is what turns away a command with words
    // left over.
    OSErr CheckEnd() {
        return Peek().kind == Kind::End ? OSErr(noErr)
                                        : Fail("the command has more words than it takes");
    }

private:
    std::vector<Token> t_;
    size_t i_ = 0;

    // Looking past the end gives the End token again, so callers can look ahead without checking
    // the length.
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
    // The word w must be given in lower case, as only the token is lowered. A quoted "of" is a
    // String and never matches.
    bool IsWord(const char* w, size_t ahead = 0) const {
        return Peek(ahead).kind == Kind::Word && Lower(Peek(ahead).text) == w;
    }
    bool EatWord(const char* w) {
        if (!IsWord(w))
            return false;
        ++i_;
        return true;
    }
    bool EatPunct(const char* p) {
        if (Peek().kind != Kind::Punct || Peek().text != p)
            return false;
        ++i_;
        return true;
    }
    // The first message is kept, since it comes from the innermost reader and names the place
    // closest to the trouble.
    OSErr Fail(const std::string& what) {
        if (error.empty())
            error = what + " at offset " + std::to_string(Peek().at);
        return errAEBuildSyntaxError;
    }

    // A class word at the cursor (one or two words); moves past it.
    bool ClassAt(OSType* code, bool* plural) {
        // The first row that matches wins, singular before plural. A class name of two words needs
        // both at the cursor and moves it by two; a half match leaves it where it was.
        for (const ClassWord& w : kClassWords) {
            for (int form = 0; form < 2; ++form) {
                std::string text = form ? w.plural : w.singular;
                size_t space = text.find(' ');
                bool match = space == std::string::npos
                                 ? IsWord(text.c_str())
                                 : IsWord(text.substr(0, space).c_str()) &&
                                       IsWord(text.substr(space + 1).c_str(), 1);
                if (match) {
                    i_ += space == std::string::npos ? 1 : 2;
                    *code = w.code;
                    *plural = form == 1;
                    return true;
                }
            }
        }
        return false;
    }

    // A quoted code is accepted as it stands, while a word has to be one of PropertyWords,
    // whatever its case. On false the cursor has not moved, and the caller may try something else.
    bool PropertyAt(OSType* code) {
        if (Peek().kind == Kind::Code) {
            *code = TextCode(Peek().text);
            ++i_;
            return true;
        }
        if (Peek().kind != Kind::Word)
            return false;
        auto it = PropertyWords().find(Lower(Peek().text));
        if (it == PropertyWords().end())
            return false;
        *code = it->second;
        ++i_;
        return true;
    }

    // Tells whether the token after the cursor could be the key of an element, as in dock 2, dock
    // "Work" or dock id 12. Value uses it to tell an object from an enumerator spelled the same.
    bool StartsElement() const {
        Kind k = Peek(1).kind;
        return k == Kind::Number || k == Kind::String || (k == Kind::Word && IsWord("id", 1));
    }

    OSErr Element(Term* term);
    OSErr Terms(std::vector<Term>* terms, bool readMore);
    OSErr Specifier(AEDesc* out);
    OSErr Test(AEDesc* seld);
    OSErr Value(AEDesc* out);
    OSErr RecordValue(AEDesc* out);
    // Consumes value whether or not the put succeeds. AEPutKeyDesc copies the data, and the
    // emptied descriptor can then be filled again, as Command does with b.
    OSErr Put(AERecord* params, AEKeyword key, AEDesc* value) {
        OSErr err = AEPutKeyDesc(params, key, value);
        AEDisposeDesc(value);
        return err;
    }
};

// Tries the readings in a fixed order: an ordinal word, a class with its key, then a property. The
// class comes before the property because some words are both, and only what follows tells them
// apart.
OSErr Reader::Element(Term* term) {
    static const struct {
        const char* word;
        OSType ordinal;
    } kOrdinals[] = {{"first", kAEFirst},
                     {"last", kAELast},
                     {"middle", kAEMiddle},
                     {"some", kAEAny},
                     {"every", kAEAll}};
    for (const auto& o : kOrdinals) {
        if (!IsWord(o.word))
            continue;
        ++i_;
        bool plural;
        // The plural form is accepted here but makes no difference: "every item" and "every items"
        // give the same key.
        if (!ClassAt(&term->want, &plural))
            return Fail("a class is needed");
        term->form = formAbsolutePosition;
        return MakeType(typeAbsoluteOrdinal, o.ordinal, &term->seld);
    }
    OSType code;
    bool plural = false;
    size_t start = i_;
    if (ClassAt(&code, &plural)) {
        term->want = code;
        // A bare plural means all the elements, so "items of layer 1" reads like "every item of
        // layer 1".
        if (plural) {
            term->form = formAbsolutePosition;
            return MakeType(typeAbsoluteOrdinal, kAEAll, &term->seld);
        }
        if (EatWord("id")) {
            if (Peek().kind != Kind::Number)
                return Fail("an ID is a number");
            SInt32 n = SInt32(std::strtol(t_[i_++].text.c_str(), nullptr, 10));
            term->form = formUniqueID;
            return AECreateDesc(typeSInt32, &n, sizeof n, &term->seld);
        }
        if (Peek().kind == Kind::Number) {
            SInt32 n = SInt32(std::strtol(t_[i_++].text.c_str(), nullptr, 10));
            term->form = formAbsolutePosition;
            return AECreateDesc(typeSInt32, &n, sizeof n, &term->seld);
        }
        if (Peek().kind == Kind::String) {
            const std::string& name = t_[i_++].text;
            term->form = formName;
            return AECreateDesc(typeUTF8Text, name.data(), Size(name.size()), &term->seld);
        }
        i_ = start; // a property that shares its word with a class
    }
    if (PropertyAt(&code)) {
        term->want = cProperty;
        term->form = formPropertyID;
        return MakeType(typeType, code, &term->seld);
    }
    return Fail("an object is needed");
}

// Reads "property comparison value" and builds a comparison whose left side is that property of
// the object being examined, the placeholder for each element tested. "HorizontalSlots > 3"
// becomes that property, kAEGreaterThan and the 32-bit integer 3.
OSErr Reader::Test(AEDesc* seld) {
    static const struct {
        const char* first;
        const char* second;
        OSType op;
    } kOperators[] = {{"is", nullptr, kAEEquals},         {"equals", nullptr, kAEEquals},
                      {"contains", nullptr, kAEContains}, {"begins", "with", kAEBeginsWith},
                      {"starts", "with", kAEBeginsWith},  {"ends", "with", kAEEndsWith}};
    static const struct {
        const char* text;
        OSType op;
    } kSymbols[] = {{"=", kAEEquals},
                    {"<", kAELessThan},
                    {">", kAEGreaterThan},
                    {"<=", kAELessThanEquals},
                    {">=", kAEGreaterThanEquals}};
    OSType property;
    if (!PropertyAt(&property))
        return Fail("a whose test starts with a property");
    OSType op = 0;
    // The check of op stops the search at the first match; without it, a later row could swallow a
    // word that belongs to the value. Two-word operators need both words, so "begins" alone is no
    // comparison.
    for (const auto& o : kOperators)
        if (!op && IsWord(o.first) && (!o.second || IsWord(o.second, 1))) {
            i_ += o.second ? 2 : 1;
            op = o.op;
        }
    for (const auto& s : kSymbols)
        if (!op && EatPunct(s.text))
            op = s.op;
    if (!op)
        return Fail("a comparison is needed");
    // The create calls below are told not to dispose their inputs, so these locals own every part
    // and release it on each way out.
    Desc examined, key, object, value, test;
    OSErr err = MakeType(typeType, property, &key.d);
    if (err == noErr)
        err = AECreateDesc(typeObjectBeingExamined, nullptr, 0, &examined.d);
    if (err == noErr)
        err = CreateObjSpecifier(cProperty, &examined.d, formPropertyID, &key.d, false, &object.d);
    if (err == noErr)
        err = Value(&value.d);
    if (err == noErr)
        err = CreateCompDescriptor(op, &object.d, &value.d, false, seld);
    return err;
}

// Reads "term of term ..." after the terms already given, and a whose test,
// which filters the first element named: in "name of items of layer 1 whose
// ..." the items, not the property read from them nor their container.
OSErr Reader::Terms(std::vector<Term>* terms, bool readMore) {
    // With readMore false the loop is skipped and only a test is looked for, as in "count docks
    // whose ...", where the caller has already read the one term.
    OSErr err = noErr;
    while (err == noErr && readMore) {
        Term term;
        err = Element(&term);
        // The term is stored even when Element failed, so that BuildSpecifier still finds its key
        // and disposes it.
        terms->push_back(term);
        // "of application" ends the chain without adding a term, because the application is the
        // null container that BuildSpecifier starts from.
        readMore = err == noErr && EatWord("of") && !EatWord("application");
    }
    if (err != noErr || !EatWord("whose"))
        return err;
    // In "name of items of layer 1 whose ..." the terms are name, items and layer 1; name is a
    // property and is passed over, so the test replaces the key of items.
    for (Term& term : *terms) {
        if (term.want == cProperty)
            continue;
        // The key read so far, such as the "all" of a plural, gives way to the test and must be
        // released before Test writes over it.
        AEDisposeDesc(&term.seld);
        term.form = formTest;
        return Test(&term.seld);
    }
    return Fail("a whose test filters elements, not a property");
}

// The specifier of terms[from] in terms[from + 1] ... in the application;
// every term's key is disposed.
OSErr BuildSpecifier(std::vector<Term>* terms, size_t from, OSErr err, AEDesc* out) {
    // An err handed in is passed back after the clean-up, so callers can go straight from Terms to
    // here without checking. If from equals the number of terms, nothing is wrapped and the result
    // is the null descriptor, the application.
    AEInitializeDesc(out);
    AEDesc container = {typeNull, nullptr};
    // Works from the outermost term inwards: for item 3, layer 1, dock 1 with from 0, k runs 2, 1,
    // 0, and each specifier becomes the container of the next.
    for (size_t k = terms->size(); err == noErr && k-- > from;) {
        Term& term = (*terms)[k];
        AEDesc specifier = {typeNull, nullptr};
        err = CreateObjSpecifier(term.want, &container, term.form, &term.seld, false, &specifier);
        // The new specifier holds its own copy of the container, and the call was told not to
        // dispose its inputs, so the old one is released here.
        AEDisposeDesc(&container);
        container = specifier;
    }
    // This covers the terms before from and those not reached after an error, not just the ones
    // built above.
    for (Term& term : *terms)
        AEDisposeDesc(&term.seld);
    if (err != noErr) {
        AEDisposeDesc(&container);
        return err;
    }
    *out = container;
    return noErr;
}

OSErr Reader::Specifier(AEDesc* out) {
    AEInitializeDesc(out);
    // The application alone is the null descriptor with noErr, so callers that treat it
    // differently must look at the descriptor type.
    if (EatWord("application"))
        return noErr;
    std::vector<Term> terms;
    OSErr err = Terms(&terms, true);
    return BuildSpecifier(&terms, 0, err, out);
}

// Value has already taken the opening brace. {} gives an empty record, and a comma before the
// closing brace is allowed. On failure the half-built record stays in out for the caller to
// dispose.
OSErr Reader::RecordValue(AEDesc* out) {
    OSErr err = AECreateList(nullptr, 0, true, out);
    while (err == noErr && !EatPunct("}")) {
        OSType key;
        if (!PropertyAt(&key) || !EatPunct(":"))
            return Fail("a record field is a property, a colon and a value");
        Desc value;
        err = Value(&value.d);
        if (err == noErr)
            err = AEPutKeyDesc(out, key, &value.d);
        // The closing brace is only looked at here; the loop condition takes it.
        if (err == noErr && !EatPunct(",") && !(Peek().kind == Kind::Punct && Peek().text == "}"))
            return Fail("a comma or } is needed");
    }
    return err;
}

// The kind of the first token picks the reading, and words are tried as constants before they are
// read as objects. After an error out may hold a partly built list or record, so the caller
// disposes it either way.
OSErr Reader::Value(AEDesc* out) {
    AEInitializeDesc(out);
    const Token& tok = Peek();
    switch (tok.kind) {
    case Kind::Number: {
        ++i_;
        // A point or an exponent makes a floating-point value, even for a whole number: 4 is an
        // integer, 4.0 and 4e0 are doubles.
        if (tok.text.find_first_of(".eE") != std::string::npos) {
            double d = std::strtod(tok.text.c_str(), nullptr);
            return AECreateDesc(typeIEEE64BitFloatingPoint, &d, sizeof d, out);
        }
        long long n = std::strtoll(tok.text.c_str(), nullptr, 10);
        // Integers take the smallest type that holds them: 3000000000 is above the 32-bit limit of
        // 2147483647 and goes out as typeSInt64.
        if (n >= INT32_MIN && n <= INT32_MAX) {
            SInt32 v = SInt32(n);
            return AECreateDesc(typeSInt32, &v, sizeof v, out);
        }
        SInt64 v = n;
        return AECreateDesc(typeSInt64, &v, sizeof v, out);
    }
    case Kind::String: {
        ++i_;
        return AECreateDesc(typeUTF8Text, tok.text.data(), Size(tok.text.size()), out);
    }
    case Kind::Code:
        // 'pnam' of dock 1 is an object, while 'pnam' without "of" is a type value.
        if (IsWord("of", 1))
            return Specifier(out); // a property named by its code
        ++i_;
        return MakeType(typeType, TextCode(tok.text), out);
    case Kind::Raw: {
        ++i_;
        std::string why;
        OSErr err = PXAEParseDesc(tok.text, out, &why);
        if (err != noErr)
            error = why;
        return err;
    }
    case Kind::Punct:
        if (EatPunct("[")) {
            OSErr err = AECreateList(nullptr, 0, false, out);
            while (err == noErr && !EatPunct("]")) {
                Desc item;
                err = Value(&item.d);
                // Index 0 appends, which keeps the items in the order written.
                if (err == noErr)
                    err = AEPutDesc(out, 0, &item.d);
                if (err == noErr && !EatPunct(",") &&
                    !(Peek().kind == Kind::Punct && Peek().text == "]"))
                    return Fail("a comma or ] is needed");
            }
            return err;
        }
        if (EatPunct("{"))
            return RecordValue(out);
        return Fail("a value is needed");
    case Kind::Word:
        break;
    default:
        return Fail("a value is needed");
    }
    std::string word = Lower(tok.text);
    if (word == "true" || word == "false") {
        ++i_;
        Boolean b = word == "true";
        return AECreateDesc(typeBoolean, &b, 1, out);
    }
    // The descriptor was made null at the start, so there is nothing left to build.
    if (word == "null" || word == "missing") {
        ++i_;
        return noErr;
    }
    if (word == "file" && Peek(1).kind == Kind::String) {
        i_ += 2;
        std::string url = FileURL(t_[i_ - 1].text);
        return AECreateDesc(typeFileURL, url.data(), Size(url.size()), out);
    }
    auto e = EnumWords().find(word);
    // A word may be both an enumerator and the start of an object. Followed by "of", "in", a
    // number, a text or "id" it is read as an object; otherwise the enumerator wins.
    bool objectFollows = IsWord("of", 1) || IsWord("in", 1) || StartsElement();
    if (e != EnumWords().end() && !objectFollows) {
        ++i_;
        return MakeType(typeEnumerated, e->second, out);
    }
    return Specifier(out);
}

// Reads one command by its verb. The event class and ID are set before the rest is read, so they
// mean something only when the result is noErr. The parameter record is created first and filled
// as the parts are read; after a failure it may be partly filled, and PXParseScriptCommand
// disposes it.
OSErr Reader::Command(AEEventClass* cls, AEEventID* id, AERecord* params) {
    OSErr err = AECreateList(nullptr, 0, true, params);
    Desc a, b;
    if (err != noErr)
        return err;
    if (EatWord("set")) {
        *cls = kAECoreSuite, *id = kAESetData;
        err = Specifier(&a.d);
        if (err == noErr && !EatWord("to"))
            return Fail("set needs to");
        if (err == noErr)
            err = Value(&b.d);
        if (err == noErr)
            err = Put(params, keyDirectObject, &a.d);
        return err != noErr ? err : Put(params, keyAEData, &b.d);
    }
    if (EatWord("count")) {
        *cls = kAECoreSuite, *id = kAECountElements;
        Term counted;
        bool plural;
        // Kept for going back: in "count item 3 of layer 1" the class word is followed by a
        // number, so it names a single object and is read again from here by Specifier.
        size_t start = i_;
        if (ClassAt(&counted.want, &plural) && (plural || Peek().kind == Kind::End ||
                                                IsWord("of") || IsWord("in") || IsWord("whose"))) {
            // The elements counted: those of the container, or, with a
            // test, only those of them that pass it.
            counted.form = formAbsolutePosition;
            err = MakeType(typeAbsoluteOrdinal, kAEAll, &counted.seld);
            std::vector<Term> terms{counted};
            bool inside = EatWord("of") || EatWord("in");
            if (err == noErr)
                err = Terms(&terms, inside && !EatWord("application"));
            // Without a test the direct object is the container and the class goes separately:
            // "count items of layer 1" sends layer 1 and the class of item. With a test the
            // filtered items themselves are the direct object, so the first term stays in. "count
            // docks" has no container and leaves the null descriptor.
            const bool tested = terms.front().form == formTest;
            err = BuildSpecifier(&terms, tested ? 0 : 1, err, &a.d);
            if (err == noErr)
                err = MakeType(typeType, counted.want, &b.d);
            if (err == noErr)
                err = Put(params, keyAEObjectClass, &b.d);
        } else {
            i_ = start;
            err = Specifier(&a.d);
        }
        return err != noErr ? err : Put(params, keyDirectObject, &a.d);
    }
    if (EatWord("make")) {
        *cls = kAECoreSuite, *id = kAECreateElement;
        EatWord("new");
        OSType code;
        bool plural;
        if (!ClassAt(&code, &plural))
            return Fail("make needs a class");
        err = MakeType(typeType, code, &b.d);
        if (err == noErr)
            err = Put(params, keyAEObjectClass, &b.d);
        if (err == noErr && EatWord("at")) {
            err = Specifier(&a.d);
            if (err == noErr)
                err = Put(params, keyAEInsertHere, &a.d);
        }
        if (err == noErr && EatWord("with")) {
            if (!EatWord("properties"))
                return Fail("with needs properties");
            err = Value(&b.d);
            if (err == noErr)
                err = Put(params, keyAEPropData, &b.d);
        }
        return err;
    }
    for (const Verb& v :
         {Verb{"move", kAECoreSuite, kAEMove}, Verb{"duplicate", kAECoreSuite, kAEClone}}) {
        if (!EatWord(v.word))
            continue;
        *cls = v.cls, *id = v.id;
        err = Specifier(&a.d);
        if (err == noErr && !EatWord("to"))
            return Fail("a target after to is needed");
        if (err == noErr)
            err = Specifier(&b.d);
        if (err == noErr)
            err = Put(params, keyDirectObject, &a.d);
        return err != noErr ? err : Put(params, keyAEInsertHere, &b.d);
    }
    if (EatWord("save")) {
        *cls = kAECoreSuite, *id = kAESave;
        // The object is optional, so "in" and "as" are checked first; otherwise "save as xml"
        // would try to read "as" as an object.
        if (Peek().kind != Kind::End && !IsWord("in") && !IsWord("as")) {
            err = Specifier(&a.d);
            if (err == noErr)
                err = Put(params, keyDirectObject, &a.d);
        }
        if (err == noErr && EatWord("in")) {
            err = Value(&b.d);
            if (err == noErr)
                err = Put(params, FourCC("kfil"), &b.d);
        }
        // Each "as" adds one flag, so "as xml as copy" sets both kXML and kSAC.
        while (err == noErr && EatWord("as")) {
            OSType key = EatWord("xml")      ? FourCC("kXML")
                         : EatWord("copy")   ? FourCC("kSAC")
                         : EatWord("folder") ? FourCC("kFLD")
                                             : 0;
            if (!key)
                return Fail("save as xml, copy or folder");
            Boolean yes = true;
            err = AEPutKeyPtr(params, key, typeBoolean, &yes, 1);
        }
        return err;
    }
    if (EatWord("clean")) {
        EatWord("up");
        *cls = FourCC("Dock"), *id = FourCC("Clea");
        err = Specifier(&a.d);
        // Without "by" the event ID set above stands. With it, the ID is cleared first so that
        // zero shows that no criterion matched.
        if (err == noErr && EatWord("by")) {
            *id = 0;
            for (const auto& c : kCleanUps)
                if (!*id && EatWord(c.word))
                    *id = c.id;
            if (!*id)
                return Fail("clean up by name, type, creator, kind, label or frequency");
        }
        return err != noErr ? err : Put(params, keyDirectObject, &a.d);
    }
    // Checked ahead of the verb tables, so that "location" is not read as the object of an open.
    if (IsWord("open") && IsWord("location", 1)) {
        i_ += 2;
        *cls = FourCC("GURL"), *id = FourCC("GURL");
        err = Value(&a.d);
        return err != noErr ? err : Put(params, keyDirectObject, &a.d);
    }
    // These verbs take nothing more; words after them are left for CheckEnd to refuse.
    for (const Verb& v : kPlainVerbs)
        if (EatWord(v.word)) {
            *cls = v.cls, *id = v.id;
            return noErr;
        }
    for (const Verb& v : kObjectVerbs) {
        if (!EatWord(v.word))
            continue;
        *cls = v.cls, *id = v.id;
        // In "paste into ..." there is no direct object, so the word must not be read as one; the
        // "into" step below takes it.
        const bool into = v.id == kAEPaste && IsWord("into");
        // A code alone is a property of the program here, not a type value.
        if (Peek().kind != Kind::End && !into)
            err = Peek().kind == Kind::Code ? Specifier(&a.d) : Value(&a.d);
        // A null value, which is also what "application" gives, is left out, so the event then has
        // no direct object.
        if (err == noErr && a.d.descriptorType != typeNull)
            err = Put(params, keyDirectObject, &a.d);
        // A paste goes into the object after "into".
        if (err == noErr && v.id == kAEPaste && EatWord("into")) {
            err = Value(&b.d);
            if (err == noErr)
                err = Put(params, kScriptPasteIntoParameter, &b.d);
        }
        return err;
    }
    return Fail("a command is needed (get, set, count, exists, make, delete, move, duplicate, "
                "save, open, close, select, clean up, quit ...)");
}

} // namespace

// Text starting with "raw " bypasses the tokenizer; everything else is tokenized, read by Reader
// and checked for leftover words. The error argument may be null.
OSErr PXParseScriptCommand(const std::string& text, AEEventClass* eventClass, AEEventID* eventID,
                           AERecord* parameters, std::string* error) {
    std::vector<Token> tokens;
    std::string why;
    AEInitializeDesc(parameters);
    // An event in the raw notation: two codes, then a raw record.
    size_t start = text.find_first_not_of(" \t");
    if (start != std::string::npos && Lower(text.substr(start, 4)) == "raw ") {
        // For "raw core getd {...}" c is 4, i is 8, i0 is 9 and rest is 13, so both codes measure
        // four characters. Blanks separate the codes, so a code containing one cannot be written
        // this way.
        size_t c = text.find_first_not_of(' ', start + 4), i = text.find(' ', c);
        size_t i0 = i == std::string::npos ? i : text.find_first_not_of(' ', i);
        size_t rest = i0 == std::string::npos ? i0 : text.find(' ', i0);
        if (c == std::string::npos || i0 == std::string::npos || i - c != 4 ||
            (rest == std::string::npos ? text.size() : rest) - i0 != 4) {
            if (error)
                *error = "raw takes two four-character codes and a record";
            return errAEBuildSyntaxError;
        }
        *eventClass = TextCode(text.substr(c, 4));
        *eventID = TextCode(text.substr(i0, 4));
        // The record may be left out, which means an event without parameters.
        if (rest == std::string::npos || text.find_first_not_of(' ', rest) == std::string::npos)
            return AECreateList(nullptr, 0, true, parameters);
        OSErr err = PXAEParseDesc(text.substr(rest), parameters, error);
        // The raw notation can describe any descriptor, but an event's parameters have to be
        // keyed, so anything other than a record is released and refused.
        if (err == noErr && !AECheckIsRecord(parameters)) {
            AEDisposeDesc(parameters);
            if (error)
                *error = "the parameters of raw are a record";
            err = errAEBuildSyntaxError;
        }
        return err;
    }
    if (!Tokenize(text, &tokens, &why)) {
        if (error)
            *error = why;
        return errAEBuildSyntaxError;
    }
    Reader reader(std::move(tokens));
    OSErr err = reader.Command(eventClass, eventID, parameters);
    if (err == noErr)
        err = reader.CheckEnd();
    if (err != noErr) {
        // Command may have put some parameters in before it failed; releasing them here leaves the
        // caller a null descriptor.
        AEDisposeDesc(parameters);
        // The reader has no message when an Apple event call failed rather than the syntax, hence
        // the general wording.
        if (error)
            *error = reader.error.empty() ? "the command cannot be read" : reader.error;
    }
    return err;
}
