#include "app/PXSounds.h"

#include "app/PXInit.h"
#include "foundation/PXFolders.h"
#include "foundation/PXSystemServices.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/sound/Sound.h"
#include "settings/PXPrefs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SInt16 kEventSoundCount = 22;
const OSType kSoundCodes[kEventSoundCount] = {
    FourCC("pSST"), FourCC("pSSH"), FourCC("pSSL"), FourCC("pSOP"), FourCC("pSMI"), FourCC("pSMA"),
    FourCC("pSLY"), FourCC("pSAO"), FourCC("pSAQ"), FourCC("pSAC"), FourCC("pSVM"), FourCC("pSVU"),
    FourCC("pSWS"), FourCC("pSWH"), FourCC("pSWM"), FourCC("pSWX"), FourCC("pSTF"), FourCC("pSTE"),
    FourCC("pSIA"), FourCC("pSIR"), FourCC("pSHK"), FourCC("pSHS")};

struct BuiltInSound {
    SInt16 index;
    CFStringRef name;
};

struct SoundEntry {
    bool registered = false; // file holds the sound's file
    FSRef file{};
    Movie movie = nullptr;
};

SoundEntry gSounds[kPXSoundTableSize];

void StopPlayer(SoundEntry& entry) {
    if (entry.movie) {
        StopMovie(entry.movie);
        DisposeMovie(entry.movie);
    }
    entry.movie = nullptr;
}

bool Accepted(const FSRef& ref) {
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                         nullptr) != noErr ||
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    FileInfo finder;
    memcpy(&finder, info.finderInfo, sizeof finder);
    return !(finder.finderFlags & kIsInvisible) && finder.fileType != FourCC("ttro") &&
           finder.fileType != FourCC("TEXT");
}

// The folders searched after the program's own: the user's and the system's
// sound folders of the desktop.
std::vector<std::string> DesktopSoundFolders() {
    std::vector<std::string> folders;
    const char* home = getenv("HOME");
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/sounds");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/sounds");
    const char* dirs = getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            folders.push_back(list.substr(start, end - start) + "/sounds");
        start = end + 1;
    }
    return folders;
}

bool FindIn(const std::string& folder, const std::string& name, FSRef* file) {
    std::string path = folder + "/" + name;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
        !Accepted(ref))
        return false;
    *file = ref;
    return true;
}

} // namespace

OSType GetSoundCodeForIndex(SInt16 index) {
    return index >= 0 && index < kEventSoundCount ? kSoundCodes[index] : kSoundCodes[0];
}

OSStatus FindSoundFile(CFStringRef name, FSRef* file) {
    if (!name || !file || CFStringHasSuffix(name, CFSTR(".rtf")))
        return fnfErr;
    std::string leaf = PXStringUTF8(name);
    // A name never leads out of the sound folders.
    if (leaf.empty() || leaf[0] == '.' || leaf.find('/') != std::string::npos)
        return fnfErr;
    FSRef own;
    UInt8 ownPath[4096];
    if (GetSoundsFolder(&own) && FSRefMakePath(&own, ownPath, sizeof ownPath) == noErr &&
        FindIn(reinterpret_cast<const char*>(ownPath), leaf, file))
        return noErr;
    for (const std::string& folder : DesktopSoundFolders())
        if (FindIn(folder, leaf, file))
            return noErr;
    return fnfErr;
}

OSStatus RegisterSound(SInt16 index) {
    if (index < 0 || index >= kPXSoundTableSize)
        return paramErr;
    SoundEntry& entry = gSounds[index];
    CFStringRef name = GetSoundName(index);
    if (!name || CFStringGetLength(name) == 0)
        return noErr;
    entry.registered = FindSoundFile(name, &entry.file) == noErr;
    return noErr;
}

OSStatus ReleaseSound(SInt16 index) {
    if (index < 0 || index >= kPXSoundTableSize)
        return paramErr;
    StopPlayer(gSounds[index]);
    gSounds[index].registered = false;
    return noErr;
}

OSStatus RegisterAllSounds() {
    for (SInt16 i = 0; i < kPXSoundTableSize; ++i)
        RegisterSound(i);
    return noErr;
}

OSStatus ReleaseAllSounds() {
    for (SInt16 i = 0; i < kPXSoundTableSize; ++i)
        ReleaseSound(i);
    return noErr;
}

OSStatus ReleaseSoundNames() {
    for (SInt16 i = 0; i < kPXSoundTableSize; ++i)
        SetSoundName(i, nullptr);
    return noErr;
}

OSStatus ResetSoundTable() {
    ReleaseAllSounds();
    ReleaseSoundNames();
    const BuiltInSound builtIn[] = {{2, CFSTR("Click")},
                                    {3, CFSTR("Toggle")},
                                    {4, CFSTR("Shhhp")},
                                    {5, CFSTR("Pshhh")},
                                    {6, CFSTR("Keyboard")}};
    for (const BuiltInSound& sound : builtIn)
        SetSoundName(sound.index, sound.name);
    return noErr;
}

OSStatus PlaySoundForEvent(OSType code) {
    if (gProgramInitialising && code != FourCC("pSST"))
        return noErr;
    if (!PXEventSoundsEnabled())
        return noErr;
    SInt16 index = GetSoundIndexForCode(code);
    SoundEntry& entry = gSounds[index];
    CFStringRef name = GetSoundName(index);
    if (!name || CFStringGetLength(name) == 0)
        return noErr;
    if (!entry.registered)
        return PlayNamedSoundResource(name, true);
    // Played again, the sound starts from its beginning.
    StopPlayer(entry);
    entry.movie = NewMovieFromSoundFile(&entry.file, nullptr);
    if (!entry.movie)
        return notEnoughHardwareErr;
    OSErr err = PrerollMovie(entry.movie, 0, GetMoviePreferredRate(entry.movie));
    if (err != noErr) {
        StopPlayer(entry);
        return err;
    }
    SetMovieVolume(entry.movie, SInt16((UInt32(gPrefs.SoundVolume) * 0x0100 + 127) / 255));
    StartMovie(entry.movie);
    return noErr;
}

Boolean IsEventSoundPlaying() {
    for (SoundEntry& entry : gSounds) {
        if (!entry.movie)
            continue;
        if (!IsMovieDone(entry.movie))
            return true;
        StopPlayer(entry);
    }
    return false;
}
