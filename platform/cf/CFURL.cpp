// URLs: a percent-escaped URL string, optionally relative to a base URL.
// File URLs carry their path's bytes escaped, so any Linux path survives the
// round trip from bytes to URL and back. Resolution follows RFC 3986.
#include "platform/cf/CFStringEncodings.h"

#include <unistd.h>

#include <cstring>
#include <functional>

// Holds a URL as escaped ASCII text with an optional base, and answers questions by parsing that
// text anew on each call. Caller strings pass through CleanURLText and file paths through
// EscapePath before Make stores them. Accessors for a part resolve the text against its bases with
// AbsoluteText and cut it up with Split; calls that derive a URL with another path rebuild an
// absolute one with Join. Parts are split before percent escapes are decoded, so an escaped
// delimiter is not taken for a real one. The last two functions work on plain strings and create
// no URL.
struct __CFURL : PXCFObject {
    __CFURL() : PXCFObject(kPXTypeIDURL) {}
    ~__CFURL() override {
        CFRelease(base);
        CFRelease(string);
    }
    // Compares the text as stored, so a relative URL does not equal its resolved form. The cast
    // relies on other being a URL.
    bool Equals(const PXCFObject& other) const override {
        auto& o = static_cast<const __CFURL&>(other);
        return text == o.text && CFEqual(base, o.base);
    }
    // Equal URLs have equal text, so leaving out the base keeps Hash consistent with Equals; URLs
    // that differ only in base merely share a hash.
    CFHashCode Hash() const override { return std::hash<std::string>()(text); }
    std::string Describe() const override { return base ? text + " -- " + PXDescribe(base) : text; }

    std::string text; // ASCII, escaped
    // An owned reference: Make retains it and the destructor releases it.
    CFURLRef base = nullptr;
    mutable CFStringRef string = nullptr; // for CFURLGetString, made once
};

namespace {

struct Parts {
    std::string scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

__CFURL* Url(CFURLRef u) {
    return PXAs<__CFURL>(u, kPXTypeIDURL);
}

Parts Split(const std::string& s) {
    Parts p;
    size_t i = 0;
    size_t colon = s.find_first_of(":/?#");
    // The colon counts only if it comes before any '/', '?' or '#' and the text starts with a
    // letter, so "a/b:c" is all path.
    if (colon != std::string::npos && s[colon] == ':' && colon > 0 && std::isalpha(UInt8(s[0]))) {
        p.scheme = s.substr(0, colon);
        p.hasScheme = true;
        i = colon + 1;
    }
    if (s.compare(i, 2, "//") == 0) {
        size_t end = s.find_first_of("/?#", i + 2);
        p.hasAuthority = true;
        p.authority = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? s.size() : end;
    }
    size_t end = s.find_first_of("?#", i);
    p.path = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? s.size() : end;
    if (i < s.size() && s[i] == '?') {
        // A query runs up to '#', and a '?' after the '#' belongs to the fragment.
        end = s.find('#', i);
        p.hasQuery = true;
        p.query = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? s.size() : end;
    }
    if (i < s.size() && s[i] == '#') {
        p.hasFragment = true;
        p.fragment = s.substr(i + 1);
    }
    return p;
}

// The inverse of Split: joining the parts unchanged gives back the same text.
std::string Join(const Parts& p) {
    std::string s;
    if (p.hasScheme)
        s += p.scheme + ":";
    if (p.hasAuthority)
        s += "//" + p.authority;
    s += p.path;
    if (p.hasQuery)
        s += "?" + p.query;
    if (p.hasFragment)
        s += "#" + p.fragment;
    return s;
}

// Moves segments from in to out, dropping the last one written at each "..". "/a/b/../c" first
// moves "/a" and "/b"; then "/../" cuts out back to "/a", and "/c" makes it "/a/c". Every pass
// shortens in, so the loop ends.
std::string RemoveDotSegments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0)
            in.erase(0, 3);
        else if (in.rfind("./", 0) == 0)
            in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0)
            in.replace(0, 3, "/");
        else if (in == "/.")
            in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // With nothing left in out, an extra ".." has no effect, so a path cannot climb above
            // its root.
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..")
            in.clear();
        else {
            // The search skips a leading slash; otherwise it would find that slash at 0 and the
            // loop would make no progress.
            size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string Resolve(const std::string& baseText, const std::string& rel) {
    Parts b = Split(baseText), r = Split(rel), t;
    if (r.hasScheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
        return Join(t);
    }
    t.hasScheme = b.hasScheme;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = RemoveDotSegments(r.path);
        t.hasQuery = r.hasQuery;
        t.query = r.query;
    } else {
        t.hasAuthority = b.hasAuthority;
        t.authority = b.authority;
        // An empty path refers to the base document itself, so "?x" keeps the base's path and
        // replaces its query, while "#y" keeps both.
        if (r.path.empty()) {
            t.path = b.path;
            t.hasQuery = r.hasQuery || b.hasQuery;
            t.query = r.hasQuery ? r.query : b.query;
        } else {
            if (r.path[0] == '/') {
                t.path = RemoveDotSegments(r.path);
            } else {
                std::string merged;
                if (b.hasAuthority && b.path.empty())
                    merged = "/" + r.path;
                else
                    merged = b.path.substr(0, b.path.rfind('/') + 1) + r.path;
                t.path = RemoveDotSegments(merged);
            }
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        }
    }
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return Join(t);
}

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes to bytes; false on a malformed escape.
bool Unescape(const std::string& in, std::string& out) {
    // in and out must be different strings, since out is emptied first. After a failure out holds
    // only the part decoded so far.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 2 >= in.size())
            return false;
        int hi = Hex(in[i + 1]), lo = Hex(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// Appends the byte as a "%XX" escape.
void AppendEscape(std::string& out, UInt8 c) {
    static const char kDigits[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0x0F]);
}

bool IsUnreserved(UInt8 c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Escapes bytes of a path: everything but unreserved characters and
// "!$&'()*+,=:@/" is written as %XX.
std::string EscapePath(std::string_view bytes) {
    std::string out;
    for (UInt8 c : bytes) {
        // The test for zero comes first because strchr would match the terminator. '%' is escaped
        // too, so a file named "a%20b" is stored as "a%2520b" and decodes to its real name; '?'
        // and '#' are escaped so that Split does not end the path there.
        if (c && (IsUnreserved(c) || std::strchr("!$&'()*+,=:@/", c) != nullptr))
            out.push_back(char(c));
        else
            AppendEscape(out, c);
    }
    return out;
}

// A URL string as given: non-ASCII characters are escaped as UTF-8;
// spaces, controls and characters never legal in a URL make it invalid.
bool CleanURLText(const std::u16string& in, std::string& out) {
    std::string utf8 = PXEncodeUTF8(in);
    for (size_t i = 0; i < utf8.size(); ++i) {
        UInt8 c = UInt8(utf8[i]);
        if (c >= 0x80) {
            AppendEscape(out, c);
        } else if (c <= 0x20 || c == 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            // Existing escapes are kept as they are, but each must have two hex digits, so that
            // Unescape can decode them later.
            return false;
        } else if (c == '%' &&
                   (i + 2 >= utf8.size() || Hex(utf8[i + 1]) < 0 || Hex(utf8[i + 2]) < 0)) {
            return false;
        } else {
            out.push_back(char(c));
        }
    }
    return true;
}

// Takes its own reference to base, so the caller keeps and must release the one it holds.
CFURLRef Make(std::string text, CFURLRef base) {
    auto* u = new __CFURL();
    u->text = std::move(text);
    u->base = base ? static_cast<CFURLRef>(CFRetain(base)) : nullptr;
    return u;
}

// Resolves the base first, then the text against it, up through the whole chain. The result still
// has no scheme if the topmost URL has none.
std::string AbsoluteText(const __CFURL* u) {
    if (!u->base)
        return u->text;
    return Resolve(AbsoluteText(Url(u->base)), u->text);
}

// Meant for display rather than for opening files: a lone byte E9 becomes U+00E9, which encodes as
// C3 A9 in UTF-8. CFURLGetFileSystemRepresentation gives the exact bytes.
CFStringRef FromBytesLoose(const std::string& bytes) {
    return PXStringCreate(PXDecodeLooseUTF8(bytes));
}

// The path of the URL's parts, unescaped, without a trailing slash (but "/").
bool FileSystemPathBytes(const Parts& p, std::string& out) {
    if (!Unescape(p.path, out))
        return false;
    // Trimming comes after decoding, so a trailing "%2F" is removed as well.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return true;
}

// Expects the path still escaped, so that "%2F" within a name does not divide it. "/a/b/" gives
// "b" and "/" gives "/".
std::string LastComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed == "/")
        return trimmed;
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Replaces the path of the absolute URL.
CFURLRef WithPath(const __CFURL* u, const std::string& path) {
    Parts p = Split(AbsoluteText(u));
    p.path = path;
    return Make(Join(p), nullptr);
}

} // namespace

CFTypeID CFURLGetTypeID() {
    return kPXTypeIDURL;
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef urlString, CFURLRef baseURL) {
    if (!PXAs<__CFString>(urlString, kPXTypeIDString))
        return nullptr;
    std::string text;
    if (!CleanURLText(PXStringChars(urlString), text))
        return nullptr;
    // Text with its own scheme needs no base, so the given one is dropped. This has to be worked
    // out before text is moved away.
    bool absolute = Split(text).hasScheme;
    return Make(std::move(text), absolute ? nullptr : baseURL);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                              CFStringEncoding enc, CFURLRef baseURL) {
    CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, length, enc, false);
    if (!s)
        return nullptr;
    CFURLRef u = CFURLCreateWithString(nullptr, s, baseURL);
    CFRelease(s);
    return u;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex length, Boolean isDirectory) {
    if (!buffer || length <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), size_t(length));
    // The bytes need not end in a zero, but a zero among them ends the path.
    if (path.find('\0') != std::string::npos)
        path.resize(path.find('\0'));
    if (path.empty())
        return nullptr;
    if (isDirectory && path.back() != '/')
        path += '/';
    if (path[0] == '/')
        return Make("file://" + EscapePath(path), nullptr);
    // A relative path is relative to the current folder.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return nullptr;
    std::string folder = cwd;
    // Resolve drops whatever follows the base's last slash, so without this one "x" in "/tmp"
    // would resolve to "/x". The folder is fixed at this moment; a later chdir does not affect the
    // URL.
    if (folder.back() != '/')
        folder += '/';
    CFURLRef base = Make("file://" + EscapePath(folder), nullptr);
    CFURLRef u = Make(EscapePath(path), base);
    // The new URL holds its own reference to base, so the one from creation is given up here.
    CFRelease(base);
    return u;
}

// Only POSIX paths: HFS-style paths name volumes Linux does not have.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory) {
    if (style != kCFURLPOSIXPathStyle || !PXAs<__CFString>(path, kPXTypeIDString))
        return nullptr;
    std::string bytes = PXStringUTF8(path);
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()), isDirectory);
}

// Gives the stored text, which is still relative if the URL is. The string belongs to the URL, so
// the caller must not release it.
CFStringRef CFURLGetString(CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    if (!u->string)
        u->string = PXStringCreateUTF8(u->text);
    return u->string;
}

CFURLRef CFURLGetBaseURL(CFURLRef url) {
    __CFURL* u = Url(url);
    return u ? u->base : nullptr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    // An URL without a base is returned itself with one more reference, so the caller releases the
    // result in either case.
    if (!u->base)
        return static_cast<CFURLRef>(CFRetain(url));
    return Make(AbsoluteText(u), nullptr);
}

CFStringRef CFURLCopyScheme(CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    Parts p = Split(AbsoluteText(u));
    return p.hasScheme ? PXStringCreateUTF8(p.scheme) : nullptr;
}

CFStringRef CFURLCopyHostName(CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    Parts p = Split(AbsoluteText(u));
    if (!p.hasAuthority)
        return nullptr;
    // Drops user information: "user@host:80" leaves "host:80". Without an '@', npos + 1 wraps to 0
    // and the whole authority is kept.
    std::string host = p.authority.substr(p.authority.rfind('@') + 1);
    // A bracketed IPv6 address contains colons, so it must be taken out before a port is looked
    // for: "[::1]:80" gives "::1".
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        host = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::string raw;
    if (host.empty() || !Unescape(host, raw))
        return nullptr;
    return FromBytesLoose(raw);
}

// The path stays escaped and keeps its trailing slash, unlike the one from
// CFURLCopyFileSystemPath.
CFStringRef CFURLCopyPath(CFURLRef url) {
    __CFURL* u = Url(url);
    return u ? PXStringCreateUTF8(Split(AbsoluteText(u)).path) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
    __CFURL* u = Url(url);
    std::string path;
    if (!u || style != kCFURLPOSIXPathStyle || !FileSystemPathBytes(Split(AbsoluteText(u)), path))
        return nullptr;
    return FromBytesLoose(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    __CFURL* u = Url(url);
    if (!u || !buffer || maxBufLen <= 0)
        return false;
    Parts p = Split(AbsoluteText(u));
    std::string path;
    if (!FileSystemPathBytes(p, path) || (p.hasScheme && p.scheme != "file") || path.empty() ||
        path.find('\0') != std::string::npos || CFIndex(path.size()) >= maxBufLen)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    __CFURL* u = Url(url);
    std::string raw;
    if (!u || !Unescape(LastComponent(Split(AbsoluteText(u)).path), raw))
        return nullptr;
    return FromBytesLoose(raw);
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
    CFStringRef last = CFURLCopyLastPathComponent(url);
    // This has to be a copy, because the string it comes from is released next.
    std::u16string name = PXStringChars(last);
    CFRelease(last);
    size_t dot = name.rfind(u'.');
    // A leading dot marks a hidden file, not an extension, so ".profile" has none, and neither has
    // "a.". "a.tar.gz" gives "gz".
    if (dot == std::u16string::npos || dot == 0 || dot + 1 == name.size())
        return nullptr;
    return PXStringCreate(name.substr(dot + 1));
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return false;
    // Judged by the text alone, without looking at the disk.
    std::string path = Split(AbsoluteText(u)).path;
    return !path.empty() && path.back() == '/';
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory) {
    __CFURL* u = Url(url);
    if (!u || !PXAs<__CFString>(component, kPXTypeIDString))
        return nullptr;
    std::string path = Split(AbsoluteText(u)).path;
    if (path.empty() || path.back() != '/')
        path += '/';
    // component is plain text, so a '%' in it is escaped, but a '/' is kept and "b/c" adds two
    // levels.
    path += EscapePath(PXStringUTF8(component));
    if (isDirectory && path.back() != '/')
        path += '/';
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    std::string path = Split(AbsoluteText(u)).path;
    // Trailing slashes go first, or "/a/b/" would lose only its empty end. The result keeps the
    // slash before the removed name, here "/a/", and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url,
                                               CFStringRef extension) {
    __CFURL* u = Url(url);
    if (!u || !PXAs<__CFString>(extension, kPXTypeIDString))
        return nullptr;
    std::string path = Split(AbsoluteText(u)).path;
    // The trailing slash is set aside so that the extension joins the name: "/a/b/" with "txt"
    // becomes "/a/b.txt/".
    bool dir = path.size() > 1 && path.back() == '/';
    if (dir)
        path.pop_back();
    if (path.empty() || path == "/")
        return nullptr;
    path += "." + EscapePath(PXStringUTF8(extension));
    if (dir)
        path += '/';
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) {
    __CFURL* u = Url(url);
    if (!u)
        return nullptr;
    std::string path = Split(AbsoluteText(u)).path;
    bool dir = path.size() > 1 && path.back() == '/';
    if (dir)
        path.pop_back();
    size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, and one right after it starts a hidden
    // file's name, so "/a.d/b" and "/a/.profile" stay unchanged.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        path.erase(dot);
    if (dir)
        path += '/';
    return WithPath(u, path);
}

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef str,
                                                    CFStringRef leaveUnescaped,
                                                    CFStringRef legalToEscape,
                                                    CFStringEncoding enc) {
    if (!PXAs<__CFString>(str, kPXTypeIDString))
        return nullptr;
    const std::u16string& keep = PXStringChars(leaveUnescaped);
    const std::u16string& force = PXStringChars(legalToEscape);
    // '%' is not in this set, so existing escapes are escaped again unless leaveUnescaped lists
    // it: "a%20" becomes "a%2520".
    const char* legal = "-_.!~*'();/?:@&=+$,#[]";
    std::string out;
    for (char16_t c : PXStringChars(str)) {
        bool plain = c < 0x80 && (std::isalnum(int(c)) || std::strchr(legal, int(c)));
        // leaveUnescaped wins over legalToEscape when both name a character.
        if (c && ((plain && force.find(c) == std::u16string::npos) ||
                  keep.find(c) != std::u16string::npos)) {
            out.push_back(char(c));
            continue;
        }
        std::string bytes;
        // With a loss byte of 0, a character that enc cannot hold converts no units; its UTF-8
        // bytes are escaped instead.
        if (PXEncodeChars(std::u16string(1, c), enc, 0, false, bytes, -1) != 1)
            bytes = PXEncodeUTF8(std::u16string(1, c));
        for (UInt8 b : bytes)
            AppendEscape(out, b);
    }
    return PXStringCreateUTF8(out);
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef, CFStringRef str,
                                                       CFStringRef charsToLeaveEscaped) {
    if (!PXAs<__CFString>(str, kPXTypeIDString))
        return nullptr;
    if (!charsToLeaveEscaped) // null means: replace nothing
        return CFStringCreateCopy(nullptr, str);
    const std::u16string& keep = PXStringChars(charsToLeaveEscaped);
    // Works on bytes because one character may span several escapes: "%C3%A9" must be joined
    // before it can be read as U+00E9.
    std::string in = PXEncodeUTF8(PXStringChars(str)), out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 2 >= in.size() || Hex(in[i + 1]) < 0 || Hex(in[i + 2]) < 0)
            return nullptr;
        char byte = char(Hex(in[i + 1]) * 16 + Hex(in[i + 2]));
        // Only ASCII can be left escaped, since a byte from 0x80 up is just a piece of a
        // character. The three original units are copied, which keeps the case of the hex digits.
        if (UInt8(byte) < 0x80 && keep.find(char16_t(byte)) != std::u16string::npos)
            out.append(in, i, 3);
        else
            out.push_back(byte);
        // Decoded bytes are not scanned again, so "%2541" becomes "%41" and not "A".
        i += 2;
    }
    return PXStringCreateUTF8(out); // null when the escapes are not UTF-8
}
