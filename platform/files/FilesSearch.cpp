// Catalogue searches: the first item of a given name in a folder's subtree
// on its volume.

#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

#include <cstring>
#include <fts.h>
#include <string>

using namespace pxfiles;

OSErr PXSearchFolderByName(const FSRef* folder, const HFSUniStr255* name, PXItemSearchTest test,
                           void* context, const FSRef* skip, FSRef* found) {
    if (!folder || !name || !found || name->length == 0)
        return paramErr;
    std::string root, skipped;
    OSStatus err = RefPath(folder, &root);
    if (err != noErr)
        return OSErr(err);
    if (skip && RefPath(skip, &skipped) != noErr)
        skipped.clear();
    const std::string wanted = Utf16ToUtf8(name->unicode, name->length);
    char* roots[] = {root.data(), nullptr};
    // Physical walk: links are not followed and other volumes are not entered.
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    if (!walk)
        return PXErrnoToOSStatus(errno);
    OSErr result = fnfErr;
    while (FTSENT* entry = fts_read(walk)) {
        if (entry->fts_info == FTS_D && !skipped.empty() && entry->fts_path == skipped) {
            fts_set(walk, entry, FTS_SKIP);
            continue;
        }
        if (entry->fts_info == FTS_DP || entry->fts_level == 0 || entry->fts_name != wanted)
            continue;
        FSRef ref;
        if (RefFromPath(entry->fts_path, &ref) == noErr && (!test || test(&ref, context))) {
            *found = ref;
            result = noErr;
            break;
        }
    }
    fts_close(walk);
    return result;
}
