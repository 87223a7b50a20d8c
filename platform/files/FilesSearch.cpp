// Catalogue searches: the first item of a given name on one volume.

#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

#include <cstring>
#include <fts.h>
#include <string>

using namespace pxfiles;

OSErr PXSearchVolumeByName(FSVolumeRefNum volume, const HFSUniStr255* name,
                           PXItemSearchTest test, void* context, FSRef* found) {
    if (!name || !found || name->length == 0)
        return paramErr;
    char root[4096];
    OSErr err = PXVolumeGetMountPath(volume, root, sizeof root);
    if (err != noErr)
        return err;
    const std::string wanted = Utf16ToUtf8(name->unicode, name->length);
    char* roots[] = {root, nullptr};
    // Physical walk: links are not followed and other volumes are not entered.
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    if (!walk)
        return PXErrnoToOSStatus(errno);
    OSErr result = fnfErr;
    while (FTSENT* entry = fts_read(walk)) {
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
