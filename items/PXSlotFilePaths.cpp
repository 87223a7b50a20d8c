#include "items/PXSlotFilePaths.h"

#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <cstdio>
#include <string>

namespace {

// The characters a shell reads specially: tab and line feed (handled with
// the control characters), blank to '*', ';' to '?', '[' to '^', '`', '{' to
// '~'.
bool NeedsBackslash(unsigned char c) {
    return (c >= 0x20 && c <= 0x2A) || (c >= 0x3B && c <= 0x3F) || (c >= 0x5B && c <= 0x5E) ||
           c == 0x60 || (c >= 0x7B && c <= 0x7E);
}

constexpr unsigned char kC1Lead = 0xC2, kC1First = 0x80, kC1Last = 0x9F;

// The length of the control character at i (C0, DEL, or a C1 control in
// UTF-8); 0 when the character there is none.
size_t ControlLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F)
        return 1;
    if (c == kC1Lead && i + 1 < s.size()) {
        unsigned char next = static_cast<unsigned char>(s[i + 1]);
        if (next >= kC1First && next <= kC1Last)
            return 2;
    }
    return 0;
}

void AppendOctal(std::string* out, unsigned char c) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", unsigned(c));
    *out += escape;
}

// A run of control characters, with the character after it so that a
// newline in the run is not the substitution's last character (which the
// shell would drop), as "$(printf '\ooo...')". Answers the index after it.
size_t AppendControlRun(const std::string& s, size_t i, std::string* out) {
    std::string bytes;
    while (i < s.size()) {
        size_t n = ControlLength(s, i);
        if (n == 0)
            break;
        bytes.append(s, i, n);
        i += n;
    }
    if (i < s.size()) {
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n; // the whole character after the run
        bytes.append(s, i, n);
        i += n;
    }
    size_t kept = bytes.size();
    while (kept > 0 && bytes[kept - 1] == '\n')
        --kept;
    if (kept > 0) {
        *out += "\"$(printf '";
        for (size_t k = 0; k < kept; ++k)
            AppendOctal(out, static_cast<unsigned char>(bytes[k]));
        *out += "')\"";
    }
    if (kept < bytes.size())
        *out += "'" + bytes.substr(kept) + "'";
    return i;
}

std::string ShellWord(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size();) {
        if (ControlLength(path, i)) {
            i = AppendControlRun(path, i, &out);
            continue;
        }
        if (NeedsBackslash(static_cast<unsigned char>(path[i])))
            out += '\\';
        out += path[i++];
    }
    return out;
}

} // namespace

CFStringRef CreateShellWordForPath(CFStringRef path) {
    if (!path)
        return nullptr;
    std::string word = ShellWord(PXStringUTF8(path));
    return CFStringCreateWithCString(kCFAllocatorDefault, word.c_str(), kCFStringEncodingUTF8);
}

OSStatus CopySlotFilePath(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* path,
                          Boolean shellEscape) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !path)
        return paramErr;
    if (!slot->url)
        return noErr;
    CFRef<CFURLRef> url(CFURLCreateWithString(kCFAllocatorDefault, slot->url, nullptr));
    if (!url)
        return noErr;
    const bool posix = gPrefs.UseSlashesInsteadOfColons;
    CFRef<CFStringRef> text(
        CFURLCopyFileSystemPath(url, posix ? kCFURLPOSIXPathStyle : kCFURLHFSPathStyle));
    if (!text)
        return noErr; // no colon-style paths on this system
    CFStringRef escaped = posix && shellEscape ? CreateShellWordForPath(text) : nullptr;
    *path = escaped ? escaped : text.release();
    return noErr;
}
