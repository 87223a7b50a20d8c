// Catalogue searches: the first item of a given name in a folder's subtree
// on its volume, and saved searches run over a folder's subtree.

#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

#include <gio/gio.h>
#include <glib.h>

#include <cstring>
#include <fts.h>
#include <string>
#include <vector>

// Visits the subtree depth first and stops at the first item whose name matches and which test,
// when given, accepts. *found is written only on success; a walk that ends without a match gives
// fnfErr. The folder itself is never a candidate.
OSErr PXSearchFolderByName(const FSRef* folder, const HFSUniStr255* name, PXItemSearchTest test,
                           void* context, const FSRef* skip, FSRef* found) {
    if (!folder || !name || !found || name->length == 0)
        return paramErr;
    std::string root, skipped;
    OSStatus err = pxfiles::RefPath(folder, &root);
    if (err != noErr)
        return OSErr(err);
    // A skip folder whose path cannot be had counts as none given, so the search goes on without
    // it.
    if (skip && pxfiles::RefPath(skip, &skipped) != noErr)
        skipped.clear();
    // The comparison is on exact UTF-8 bytes, so case matters here, unlike in a saved search.
    const std::string wanted = pxfiles::Utf16ToUtf8(name->unicode, name->length);
    char* roots[] = {root.data(), nullptr};
    // Physical walk: links are not followed and other volumes are not entered.
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    if (!walk)
        return PXErrnoToOSStatus(errno);
    OSErr result = fnfErr;
    while (FTSENT* entry = fts_read(walk)) {
        // The skip has to be set on the visit before the folder's contents, while fts_read can
        // still be kept from going down. The folder to skip is not matched by name either.
        if (entry->fts_info == FTS_D && !skipped.empty() && entry->fts_path == skipped) {
            fts_set(walk, entry, FTS_SKIP);
            continue;
        }
        // fts returns a folder twice, before its contents (FTS_D) and after them (FTS_DP);
        // dropping the second visit keeps it from being tested again.
        if (entry->fts_info == FTS_DP || entry->fts_level == 0 || entry->fts_name != wanted)
            continue;
        FSRef ref;
        if (pxfiles::RefFromPath(entry->fts_path, &ref) == noErr &&
            (!test || test(&ref, context))) {
            *found = ref;
            result = noErr;
            break;
        }
    }
    fts_close(walk);
    return result;
}

namespace {

constexpr size_t kMostSavedSearchBytes = 64 * 1024;
// A search never walks more items than this, so that a menu opens in time.
constexpr size_t kMostItemsWalked = 100000;

// What the search file asks for. An element the file lacks leaves its default: subfolders are
// searched and every type is accepted.
struct SavedQuery {
    std::string words, location, element;
    bool recursive = true;
    std::vector<std::string> types;
};

// The parser may hand over one element's text in several pieces, so words and location are
// appended to. The text has no terminating null, hence the explicit length.
void QueryText(GMarkupParseContext* context, const gchar* text, gsize length, gpointer data,
               GError**) {
    auto* query = static_cast<SavedQuery*>(data);
    const gchar* element = g_markup_parse_context_get_element(context);
    const std::string value(text, length);
    if (!element)
        return;
    if (std::strcmp(element, "text") == 0)
        query->words += value;
    else if (std::strcmp(element, "location") == 0)
        query->location += value;
    else if (std::strcmp(element, "recursive") == 0)
        query->recursive = value.find("false") == std::string::npos;
    else if (std::strcmp(element, "mimetype") == 0)
        query->types.push_back(value);
}

// A name holds the words when its case-folded form contains theirs.
std::string Folded(const char* text) {
    gchar* folded = g_utf8_casefold(text, -1);
    std::string result = folded ? folded : "";
    g_free(folded);
    return result;
}

// One matching type is enough, and subtypes count: a file type derived from text/plain passes when
// text/plain is asked for.
bool TypeWanted(const char* path, const std::vector<std::string>& types) {
    if (types.empty())
        return true;
    gchar* type = PXGuessContentType(path);
    bool wanted = false;
    for (const std::string& mime : types) {
        gchar* asked = g_content_type_from_mime_type(mime.c_str());
        wanted = wanted || (type && asked && g_content_type_is_a(type, asked));
        g_free(asked);
    }
    g_free(type);
    return wanted;
}

} // namespace

// Appends to *found without clearing it, so entries already there count towards most: with 3
// present and most 10, at most 7 are added. Finding nothing is still noErr.
OSErr PXRunSavedSearch(const FSRef* search, UInt32 most, std::vector<FSRef>* found) {
    std::string file;
    std::vector<UInt8> bytes;
    if (!search || !found || pxfiles::RefPath(search, &file) != noErr)
        return paramErr;
    if (OSErr err = PXReadFileBytes(file, kMostSavedSearchBytes, bytes))
        return err;
    SavedQuery query;
    GMarkupParser parser{};
    parser.text = QueryText;
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &query, nullptr);
    // The end call is what rejects a file that stops with an element still open.
    const bool parsed =
        g_markup_parse_context_parse(context, reinterpret_cast<const gchar*>(bytes.data()),
                                     gssize(bytes.size()), nullptr) &&
        g_markup_parse_context_end_parse(context, nullptr);
    g_markup_parse_context_free(context);
    // Null as well when the location is not a local file URI, which is reported below as fnfErr.
    gchar* root = parsed ? g_filename_from_uri(query.location.c_str(), nullptr, nullptr) : nullptr;
    if (!parsed)
        return paramErr;
    if (!root)
        return fnfErr;
    const std::string words = Folded(query.words.c_str());
    char* roots[] = {root, nullptr};
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    size_t walked = 0;
    // Each fts_read counts, so a folder uses two of the allowed steps, one before and one after
    // its contents.
    while (walk && found->size() < most && walked++ < kMostItemsWalked) {
        FTSENT* entry = fts_read(walk);
        if (!entry)
            break;
        if (entry->fts_info == FTS_DP || entry->fts_level == 0)
            continue;
        const bool hidden = entry->fts_name[0] == '.';
        // A skipped folder's contents are left out, but a visible one can still match by itself.
        // Without recursion this leaves just the items directly in the root.
        if (entry->fts_info == FTS_D && (hidden || !query.recursive))
            fts_set(walk, entry, FTS_SKIP);
        FSRef ref;
        // The tests run from cheap to costly, so the content type is worked out only for names
        // that already match.
        if (!hidden && Folded(entry->fts_name).find(words) != std::string::npos &&
            TypeWanted(entry->fts_path, query.types) &&
            pxfiles::RefFromPath(entry->fts_path, &ref) == noErr)
            found->push_back(ref);
    }
    if (walk)
        fts_close(walk);
    g_free(root);
    return noErr;
}
