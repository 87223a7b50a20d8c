/*
 * Answers start-up's questions about folders by way of file references. The trash test turns both
 * references into paths and compares their text, while the count walks the trash with a bulk
 * iterator. A trash that cannot be found or opened counts as empty, not as an error.
 */
#include "foundation/PXStartupServices.h"

#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"

#include <string>

UInt32 gTrashItemCount = 0;
Boolean gTrashHasFiles = false;

namespace {

bool TrashFolder(FSRef* ref) {
    return FSFindFolder(kUserDomain, kTrashFolderType, false, ref) == noErr;
}

std::string PathOf(const FSRef* ref) {
    UInt8 path[4096];
    if (FSRefMakePath(ref, path, sizeof path) != noErr)
        return "";
    return reinterpret_cast<const char*>(path);
}
} // namespace

void SeedRandom(UInt32 seed) {
    SetRandomSeed(seed);
}

OSStatus EnsureProgramFolders() {
    FSRef ref;
    if (!GetDocksFolder(&ref) || !GetTexturesFolder(&ref) || !GetSoundsFolder(&ref) ||
        !GetScriptsFolder(&ref) || !GetStationeryFolder(&ref))
        return fnfErr;
    return noErr;
}

Boolean FSIsInTrash(const FSRef* item) {
    FSRef trash;
    if (!item || !TrashFolder(&trash))
        return false;
    // The slash required after the prefix keeps siblings out: with the folder /a/T, the path
    // /a/T/x passes while /a/T2/x and /a/T itself fail.
    std::string folder = PathOf(&trash), path = PathOf(item);
    return !folder.empty() && path.size() > folder.size() + 1 &&
           path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

OSStatus CountFilesInTrash(UInt32* count) {
    if (!count)
        return paramErr;
    *count = 0;
    FSRef trash;
    if (!TrashFolder(&trash))
        return noErr;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&trash, kFSIterateFlat, &iterator) != noErr)
        return noErr;
    for (;;) {
        UInt32 found = 0;
        // The last batch can bring items together with an error code, so found is added before err
        // ends the loop.
        OSErr err = FSGetCatalogInfoBulk(iterator, 64, &found, nullptr, 0, nullptr, nullptr,
                                         nullptr, nullptr);
        *count += found;
        if (err != noErr || found == 0)
            break;
    }
    FSCloseIterator(iterator);
    return noErr;
}
