/*
 * Keeps a table that ties event indexes to sound files and players, and plays one event's sound on
 * request. The names live in the preferences; RegisterSound looks a name up in the sound folders
 * and stores the file in gSounds, and PlaySoundForEvent later turns that file into a movie. An
 * entry without a file is played as a sound resource of the same name instead. Names therefore
 * have to be set before registering, and a changed name needs RegisterSound again, or the old file
 * goes on playing. The list of sounds to choose from is built separately and does not touch the
 * table.
 */
#include "app/PXSounds.h"

#include "app/PXInit.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFolders.h"
#include "foundation/PXResourceSounds.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/resources/ResourceManager.h"
#include "platform/sound/Sound.h"
#include "settings/PXPrefs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SInt16 kEventSoundCount = 22;
// The position in this array is the table index of the event, so the order must agree with the
// indexes under which the names are stored. The table has room for more entries than there are
// codes here; GetSoundCodeForIndex answers the first code for those.
const OSType kSoundCodes[kEventSoundCount] = {
    FourCC("pSST"), FourCC("pSSH"), FourCC("pSSL"), FourCC("pSOP"), FourCC("pSMI"), FourCC("pSMA"),
    FourCC("pSLY"), FourCC("pSAO"), FourCC("pSAQ"), FourCC("pSAC"), FourCC("pSVM"), FourCC("pSVU"),
    FourCC("pSWS"), FourCC("pSWH"), FourCC("pSWM"), FourCC("pSWX"), FourCC("pSTF"), FourCC("pSTE"),
    FourCC("pSIA"), FourCC("pSIR"), FourCC("pSHK"), FourCC("pSHS")};

struct BuiltInSound {
    SInt16 index;
    CFStringRef name;
};

// file has meaning only while registered is true. movie is owned by the entry and stays set after
// the sound has ended, until StopPlayer disposes of it.
struct SoundEntry {
    bool registered = false; // file holds the sound's file
    FSRef file{};
    Movie movie = nullptr;
};

SoundEntry gSounds[kPXSoundTableSize];

// Does nothing for an entry without a player, so it may be called twice. Clearing the pointer
// keeps later calls from using a disposed movie.
void StopPlayer(SoundEntry& entry) {
    if (entry.movie) {
        StopMovie(entry.movie);
        DisposeMovie(entry.movie);
    }
    entry.movie = nullptr;
}

// Judges by catalogue data, not by content: a file whose information cannot be read is refused,
// and a file that passes may still fail to open as a movie.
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
    // An empty variable counts as unset, as the XDG base directory rules ask. With neither
    // variable usable, the user's folder is left out and the search goes on with the system's.
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/sounds");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/sounds");
    const char* dirs = getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // Splits at the colons and skips empty parts: "/a::/b" gives "/a/sounds" and "/b/sounds". The
    // step to end + 1 passes the list's size after the last part, which ends the loop.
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

// Leaves *file untouched unless an accepted file was found, so the caller can try one folder after
// another with the same target.
bool FindIn(const std::string& folder, const std::string& name, FSRef* file) {
    std::string path = folder + "/" + name;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
        !Accepted(ref))
        return false;
    *file = ref;
    return true;
}

// The movie layer's volume (0x0100 full) for the preference's 0 to 255.
SInt16 MovieVolume() {
    // Scales with rounding: 255 gives (65280 + 127) / 255 = 256, which is full volume, 128 gives
    // 129 and 0 stays 0. The product is formed in 32 bits because it does not fit in 16.
    return SInt16((UInt32(gPrefs.SoundVolume) * 0x0100 + 127) / 255);
}

// The program's sound resources, by name.
void AddSoundResourceNames(CFMutableArrayRef names) {
    // Resource indexes start at 1. A resource without a name is skipped, since PlaySoundForEvent
    // could not ask for it by name.
    for (SInt16 i = 1, count = Count1Resources(FourCC("snd ")); i <= count; ++i) {
        Handle sound = Get1IndResource(FourCC("snd "), i);
        SInt16 id = 0;
        ResType type = 0;
        Str255 name = {0};
        if (sound)
            GetResInfo(sound, &id, &type, name);
        CFRef<CFStringRef> text(
            name[0] ? CFStringCreateWithPascalString(nullptr, name, GetAppTextEncoding())
                    : nullptr);
        // The array retains what is appended, so the reference held by text can be released at the
        // end of the pass.
        if (text)
            CFArrayAppendValue(names, text);
    }
}

// The sound files of a folder, with their extensions.
void AddSoundFileNames(const std::string& folder, CFMutableArrayRef names) {
    FSRef container;
    FSIterator iterator = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &container, nullptr) !=
            noErr ||
        FSOpenIterator(&container, kFSIterateFlat, &iterator) != noErr)
        return;
    for (;;) {
        UInt32 found = 0;
        FSRef ref;
        HFSUniStr255 leaf;
        // Asks for one item at a time; an error, which is also how the end of the folder is
        // reported, or an empty answer ends the walk.
        if (FSGetCatalogInfoBulk(iterator, 1, &found, nullptr, kFSCatInfoNone, nullptr, &ref,
                                 nullptr, &leaf) != noErr ||
            found == 0)
            break;
        CFRef<CFStringRef> name(CFStringCreateWithCharacters(nullptr, leaf.unicode, leaf.length));
        if (name && !CFStringHasPrefix(name, CFSTR(".")) &&
            !CFStringHasSuffix(name, CFSTR(".rtf")) && Accepted(ref))
            CFArrayAppendValue(names, name);
    }
    FSCloseIterator(iterator);
}

CFComparisonResult CompareForReading(const void* a, const void* b, void*) {
    return CFStringCompareForSorting(CFStringRef(a), CFStringRef(b));
}

// Of neighbours whose names differ only in their extensions, the first stays.
void DropRepeatedSounds(CFMutableArrayRef names) {
    // Works only on a sorted array, where equal names are neighbours. After a removal i stays, so
    // the survivor is compared with its new neighbour: "Pop", "Pop.aiff", "Pop.wav" shrinks to
    // "Pop" in two passes. The count is read again each time because it changes.
    for (CFIndex i = 0; i + 1 < CFArrayGetCount(names);) {
        CFRef<CFStringRef> here(
            CopyFileNameWithoutExtension(CFStringRef(CFArrayGetValueAtIndex(names, i))));
        CFRef<CFStringRef> next(
            CopyFileNameWithoutExtension(CFStringRef(CFArrayGetValueAtIndex(names, i + 1))));
        if (here && next && CFStringIsEquivalent(here, next))
            CFArrayRemoveValueAtIndex(names, i + 1);
        else
            ++i;
    }
}

} // namespace

// The caller releases the array. A sound folder that is missing or cannot be read adds nothing and
// is no failure.
CFArrayRef CopyAvailableSoundNames() {
    CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!names)
        return nullptr;
    AddSoundResourceNames(names);
    FSRef own;
    UInt8 ownPath[4096];
    if (GetSoundsFolder(&own) && FSRefMakePath(&own, ownPath, sizeof ownPath) == noErr)
        AddSoundFileNames(reinterpret_cast<const char*>(ownPath), names);
    for (const std::string& folder : DesktopSoundFolders())
        AddSoundFileNames(folder, names);
    // Sorting has to come before DropRepeatedSounds, which compares neighbours only.
    CFArraySortValues(names, CFRangeMake(0, CFArrayGetCount(names)), CompareForReading, nullptr);
    DropRepeatedSounds(names);
    return names;
}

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
    // The program's own folder is tried first, so its sound wins over a desktop sound of the same
    // name.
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
    // A failed search clears registered, so a file found for an earlier name is no longer played
    // and the name is tried as a resource. The result is still 0, because a missing file is not an
    // error here.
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

// Entries are released before their names are replaced, so no file of an old name stays
// registered. The built-in names have no files yet afterwards; RegisterAllSounds has to follow for
// that.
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

// The tests run from cheap to costly, and silence for a good reason counts as success.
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
    // Prerolling readies the movie at the rate it will play at. If that fails, the player is
    // disposed of, so the entry does not keep a movie that was never started.
    OSErr err = PrerollMovie(entry.movie, 0, GetMoviePreferredRate(entry.movie));
    if (err != noErr) {
        StopPlayer(entry);
        return err;
    }
    SetMovieVolume(entry.movie, MovieVolume());
    StartMovie(entry.movie);
    return noErr;
}

// Reaches the sounds played as movies; finished ones are passed over, since the next play sets the
// volume afresh.
void ApplySoundVolume() {
    for (SoundEntry& entry : gSounds)
        if (entry.movie && !IsMovieDone(entry.movie))
            SetMovieVolume(entry.movie, MovieVolume());
}

// Also tidies up: finished players met before the first running one are disposed of. The entries
// after that one wait for a later call.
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
