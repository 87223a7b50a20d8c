#include "theme/PXThemeDictionary.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/graphics/ImageValue.h"
#include "platform/images/Images.h"
#include "platform/ui/Alerts.h"
#include "theme/PXSlices.h"
#include "theme/PXThemeFiles.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// ---- Typed readers ----

Boolean GetThemeSInt16(CFDictionaryRef dict, CFStringRef key, SInt16* value) {
    CFTypeRef v = dict && key ? CFDictionaryGetValue(dict, key) : nullptr;
    SInt16 n;
    if (!v || CFGetTypeID(v) != CFNumberGetTypeID() ||
        !CFNumberGetValue(CFNumberRef(v), kCFNumberSInt16Type, &n))
        return false;
    *value = n;
    return true;
}

Boolean GetThemeSInt32(CFDictionaryRef dict, CFStringRef key, SInt32* value) {
    SInt32 n;
    if (!GetDictionaryNumberIfPresent(dict, key, kCFNumberSInt32Type, &n))
        return false;
    *value = n;
    return true;
}

Boolean GetThemeNumber(CFDictionaryRef dict, CFStringRef key, float* value) {
    CFTypeRef v = dict && key ? CFDictionaryGetValue(dict, key) : nullptr;
    double n;
    if (!v || CFGetTypeID(v) != CFNumberGetTypeID())
        return false;
    CFNumberGetValue(CFNumberRef(v), kCFNumberFloat64Type, &n);
    *value = float(n);
    return true;
}

Boolean GetThemeFloat(CFDictionaryRef dict, CFStringRef key, float* value) {
    CFTypeRef v = dict && key ? CFDictionaryGetValue(dict, key) : nullptr;
    if (v && CFGetTypeID(v) == CFStringGetTypeID()) {
        *value = float(CFStringGetDoubleValue(CFStringRef(v)));
        return true;
    }
    return GetThemeNumber(dict, key, value);
}

Boolean GetThemePercentage(CFDictionaryRef dict, CFStringRef key, float* percent) {
    CFStringRef text = GetDictionaryString(dict, key);
    CFIndex length = text ? CFStringGetLength(text) : 0;
    if (length < 2 || !CFStringHasSuffix(text, CFSTR("%")))
        return false;
    CFRef<CFStringRef> number(
        CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length - 1)));
    *percent = float(CFStringGetDoubleValue(number));
    return true;
}

Boolean GetThemeColourFloats(CFDictionaryRef dict, CFStringRef key, float* red, float* green,
                             float* blue) {
    CFDictionaryRef colour = GetDictionaryDictionary(dict, key);
    float r, g, b;
    if (!GetThemeNumber(colour, CFSTR("Red"), &r) || !GetThemeNumber(colour, CFSTR("Green"), &g) ||
        !GetThemeNumber(colour, CFSTR("Blue"), &b))
        return false;
    *red = r;
    *green = g;
    *blue = b;
    return true;
}

// ---- Files inside a bundle ----

namespace {

const CFStringRef kPieceNames[] = {CFSTR("TopLeft"),    CFSTR("Top"),    CFSTR("TopRight"),
                                   CFSTR("Left"),       CFSTR("Main"),   CFSTR("Right"),
                                   CFSTR("BottomLeft"), CFSTR("Bottom"), CFSTR("BottomRight")};

// The real path of a bundle's resources folder; empty when it has none.
std::string ResourcesRoot(CFBundleRef bundle) {
    CFRef<CFURLRef> url(bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr);
    return PXRealPath(PXPathOfURL(url));
}

// A plain name inside root: no folders, no way up, no NUL, no link that
// leads out of root. The real path of a regular file, or of a folder when
// folders are allowed; empty otherwise.
std::string ResolveInside(const std::string& root, CFStringRef name, bool allowFolder) {
    std::string plain = PXStringUTF8(name);
    if (root.empty() || plain.empty() || plain.size() > 255 || plain == "." || plain == ".." ||
        plain.find('/') != std::string::npos || plain.find('\0') != std::string::npos ||
        plain.size() != std::strlen(plain.c_str()))
        return std::string();
    std::string real = PXRealPath(root + "/" + plain);
    if (real.compare(0, root.size() + 1, root + "/") != 0)
        return std::string();
    const PXPathKind kind = PXKindOfPath(real);
    if (kind == PXPathKind::file || (allowFolder && kind == PXPathKind::folder))
        return real;
    return std::string();
}

CFPropertyListRef ReadPlist(const std::string& path, size_t limit, CFOptionFlags options) {
    return PXCreatePropertyListFromFile(path, limit, nullptr, options);
}

// Decodes an image file of any format the image layer reads; its size is
// checked before any pixel is decoded.
UInt32 gThemeImageDecodes = 0;

CGImageRef CreateImageFromFilePath(const std::string& path) {
    ++gThemeImageDecodes;
    return PXImageCreateFromFile(path.c_str(), nullptr);
}

void SetImageOf(CFMutableDictionaryRef dict, CFStringRef key, CGImageRef image) {
    CFRef<CFTypeRef> value(PXImageValueCreate(image));
    if (value)
        CFDictionarySetValue(dict, key, value);
}

// {"ThemeImage": {"Main": {"Image": image}}}
CFMutableDictionaryRef CreateSinglePieceImage(CGImageRef image) {
    auto make = [] {
        return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
    };
    CFRef<CFMutableDictionaryRef> root(make()), pieces(make()), main(make());
    if (!root || !pieces || !main)
        return nullptr;
    SetImageOf(main, CFSTR("Image"), image);
    CFDictionarySetValue(pieces, CFSTR("Main"), main);
    CFDictionarySetValue(root, CFSTR("ThemeImage"), pieces);
    return root.release();
}

void LoadPieceFromRoot(CFMutableDictionaryRef themeImage, const std::string& root,
                       CFStringRef pieceName) {
    CFTypeRef piece = CFDictionaryGetValue(themeImage, pieceName);
    if (!piece || CFGetTypeID(piece) != CFDictionaryGetTypeID())
        return;
    auto* mutablePiece = CFMutableDictionaryRef(const_cast<void*>(piece));
    std::string file = ResolveInside(root, GetDictionaryString(mutablePiece, CFSTR("Name")), false);
    CGImageRef image = file.empty() ? nullptr : CreateImageFromFilePath(file);
    if (image) {
        SetImageOf(mutablePiece, CFSTR("Image"), image);
        CGImageRelease(image);
    }
}

CFMutableDictionaryRef LoadImageBundleAtPath(const std::string& path) {
    CFRef<CFBundleRef> bundle(PXCreateBundleAtPath(path));
    std::string root = ResourcesRoot(bundle);
    std::string plistPath = ResolveInside(root, CFSTR("ThemeImage.plist"), false);
    if (plistPath.empty())
        return nullptr;
    CFRef<CFPropertyListRef> held(
        ReadPlist(plistPath, kThemeImagePlistMaxBytes, kCFPropertyListMutableContainers));
    if (!held || CFGetTypeID(held) != CFDictionaryGetTypeID())
        return nullptr;
    auto* rootDict = CFMutableDictionaryRef(const_cast<void*>(held.release()));
    CFTypeRef pieces = CFDictionaryGetValue(rootDict, CFSTR("ThemeImage"));
    if (pieces && CFGetTypeID(pieces) == CFDictionaryGetTypeID())
        for (CFStringRef name : kPieceNames)
            LoadPieceFromRoot(CFMutableDictionaryRef(const_cast<void*>(pieces)), root, name);
    return rootDict;
}

CFMutableDictionaryRef LoadThemeImageAtPath(const std::string& path) {
    const PXPathKind kind = PXKindOfPath(path);
    if (kind == PXPathKind::folder)
        return PXHasExtension(path, ".px5image") ? LoadImageBundleAtPath(path) : nullptr;
    if (kind != PXPathKind::file)
        return nullptr;
    CGImageRef image = CreateImageFromFilePath(path);
    if (!image)
        return nullptr;
    CFMutableDictionaryRef themeImage = CreateSinglePieceImage(image);
    CGImageRelease(image);
    return themeImage;
}

// ---- Filling in the images of a tree ----

struct ImageFill {
    std::string themeRoot, programRoot;
    std::map<std::string, CFRef<CFMutableDictionaryRef>> cache; // null: the name failed
    int damage = 0;
};

CFMutableDictionaryRef ThemeImageNamed(ImageFill& fill, CFStringRef name) {
    std::string key = PXStringUTF8(name);
    auto found = fill.cache.find(key);
    if (found != fill.cache.end())
        return found->second.get();
    std::string path = ResolveInside(fill.themeRoot, name, true);
    if (path.empty())
        path = ResolveInside(fill.programRoot, name, true);
    CFRef<CFMutableDictionaryRef> image(path.empty() ? nullptr : LoadThemeImageAtPath(path));
    return fill.cache.emplace(key, std::move(image)).first->second.get();
}

bool IsImageSlice(CFDictionaryRef dict) {
    CFStringRef kind = GetDictionaryString(dict, CFSTR("Kind"));
    return kind && CFEqual(kind, CFSTR("Image")) && GetDictionaryString(dict, CFSTR("Name"));
}

void Visit(ImageFill& fill, CFTypeRef value, int depth);

// Loaded trees are read with mutable containers: every dictionary in them
// may be changed.
CFMutableDictionaryRef AsMutable(CFTypeRef dict) {
    return CFMutableDictionaryRef(const_cast<void*>(dict));
}

void FillImageSlice(ImageFill& fill, CFMutableDictionaryRef slice) {
    CFMutableDictionaryRef image = ThemeImageNamed(fill, GetDictionaryString(slice, CFSTR("Name")));
    if (!image)
        ++fill.damage;
    else if (!CFDictionaryGetValue(slice, CFSTR("Image")))
        CFDictionarySetValue(slice, CFSTR("Image"), image);
}

void VisitDictionary(ImageFill& fill, CFDictionaryRef dict, int depth) {
    if (IsImageSlice(dict)) {
        FillImageSlice(fill, AsMutable(dict));
        return;
    }
    CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, nullptr, values.data());
    for (const void* v : values)
        Visit(fill, v, depth + 1);
}

void Visit(ImageFill& fill, CFTypeRef value, int depth) {
    CFTypeID type = value ? CFGetTypeID(value) : 0;
    if (type != CFDictionaryGetTypeID() && type != CFArrayGetTypeID())
        return;
    if (depth >= kThemeTreeMaxDepth) {
        ++fill.damage;
        return;
    }
    if (type == CFDictionaryGetTypeID()) {
        VisitDictionary(fill, CFDictionaryRef(value), depth);
        return;
    }
    CFIndex count = CFArrayGetCount(CFArrayRef(value));
    if (count > kThemeTreeMaxArray) {
        ++fill.damage;
        count = kThemeTreeMaxArray;
    }
    for (CFIndex i = 0; i < count; ++i)
        Visit(fill, CFArrayGetValueAtIndex(CFArrayRef(value), i), depth + 1);
}

std::set<std::string>& DamageReports() {
    static std::set<std::string> reported;
    return reported;
}

void ReportThemeDamageOnce(CFBundleRef bundle, const std::string& path) {
    CFStringRef identifier = CFBundleGetIdentifier(bundle);
    std::string key = identifier ? PXStringUTF8(identifier) : path;
    if (!DamageReports().insert(key).second)
        return;
    Str255 line;
    CStringToPString(
        ("Pelorix: the theme " + key + " is damaged; some of its parts are not drawn").c_str(),
        line);
    DebugStr(line);
}

} // namespace

// ---- Loading ----

CGImageRef GetThemePieceImage(CFDictionaryRef piece) {
    return GetDictionaryImage(piece, CFSTR("Image"));
}

void LoadThemeImagePiece(CFMutableDictionaryRef themeImage, CFBundleRef imageBundle,
                         CFStringRef pieceName) {
    if (themeImage && pieceName)
        LoadPieceFromRoot(themeImage, ResourcesRoot(imageBundle), pieceName);
}

CFMutableDictionaryRef LoadThemeImage(const FSRef* file) {
    std::string path = PXRealPath(FSRefPathString(file));
    return path.empty() ? nullptr : LoadThemeImageAtPath(path);
}

int LoadThemeImages(CFBundleRef theme, CFMutableDictionaryRef plist) {
    CFDictionaryRef root = GetDictionaryDictionary(plist, CFSTR("Theme"));
    if (!root)
        return 0;
    ImageFill fill;
    fill.themeRoot = ResourcesRoot(theme);
    fill.programRoot = ResourcesRoot(CFBundleGetMainBundle());
    VisitDictionary(fill, root, 1);
    return fill.damage;
}

CFPropertyListRef ReadThemePlist(CFBundleRef bundle, CFOptionFlags options) {
    std::string path = ResolveInside(ResourcesRoot(bundle), CFSTR("Theme.plist"), false);
    CFRef<CFPropertyListRef> parsed(
        path.empty() ? nullptr : PXCopyCachedPropertyListFromFile(path, kThemePlistMaxBytes));
    if (!parsed || options == kCFPropertyListImmutable)
        return parsed.release();
    return CFPropertyListCreateDeepCopy(nullptr, parsed, options);
}

CFMutableDictionaryRef LoadThemeDictionary(const FSRef* bundleFolder) {
    std::string path = PXRealPath(FSRefPathString(bundleFolder));
    CFRef<CFBundleRef> bundle(path.empty() ? nullptr : PXCreateBundleAtPath(path));
    CFRef<CFPropertyListRef> plist(ReadThemePlist(bundle, kCFPropertyListMutableContainers));
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return nullptr;
    auto* tree = CFMutableDictionaryRef(const_cast<void*>(plist.release()));
    CFTypeRef root = CFDictionaryGetValue(tree, CFSTR("Theme"));
    bool damaged = root && CFGetTypeID(root) != CFDictionaryGetTypeID();
    if (LoadThemeImages(bundle, tree) > 0 || damaged || CountBrokenThemeSlices(tree) > 0)
        ReportThemeDamageOnce(bundle, path);
    return tree;
}

UInt32 CountThemeImageDecodes() {
    return gThemeImageDecodes;
}

Boolean ThemeWasReportedDamaged(CFStringRef identifier) {
    return identifier && DamageReports().count(PXStringUTF8(identifier)) > 0;
}

void PXForgetThemeDamageReports() {
    DamageReports().clear();
}

// ---- Theme-wide readers ----

CFDictionaryRef GetThemeRoot(CFDictionaryRef theme) {
    return GetDictionaryDictionary(theme, CFSTR("Theme"));
}

Boolean ThemeHasPart(CFDictionaryRef theme, CFStringRef partName) {
    return GetDictionaryDictionary(GetThemeRoot(theme), partName) != nullptr;
}

namespace {
Boolean ThemeFlag(CFDictionaryRef theme, CFStringRef key) {
    return GetDictionaryBoolean(GetThemeRoot(theme), key);
}
} // namespace

Boolean ThemeSupportsColours(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("SupportsColours"));
}
Boolean ThemeHasNoWindowShadow(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("NoWindowShadow"));
}
Boolean ThemeHidesDrawerBorderWithTabs(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("HideDrawerContentBorderWithTabsShowing"));
}
Boolean ThemeRedrawsWindowOnDockDraw(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("WindowRedrawOnDockDraw"));
}
Boolean ThemeUsesMinimisedHack(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("MinimisedHack"));
}
Boolean ThemeSupportsInactiveState(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("SupportsInactiveState"));
}
Boolean ThemeForcesNameBackgrounds(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("ForceNameBackgrounds"));
}
Boolean ThemeTransitionsWholeContent(CFDictionaryRef theme) {
    return ThemeFlag(theme, CFSTR("TransitionWholeContent"));
}

SInt16 GetThemeTabOverlap(CFDictionaryRef theme) {
    SInt16 overlap = 0;
    GetThemeSInt16(GetDictionaryDictionary(GetThemeRoot(theme), CFSTR("Tabs")), CFSTR("Overlap"),
                   &overlap);
    return overlap;
}

SInt16 GetThemeDrawerSize(CFDictionaryRef theme) {
    CFDictionaryRef drawer = GetDictionaryDictionary(GetThemeRoot(theme), CFSTR("Drawer"));
    SInt16 size = 0;
    if (!GetThemeSInt16(drawer, CFSTR("Height"), &size))
        GetThemeSInt16(drawer, CFSTR("Width"), &size);
    return size;
}

Boolean GetThemeIconColour(CFDictionaryRef theme, float* red, float* green, float* blue) {
    *red = *green = *blue = 0;
    CFDictionaryRef icon = GetDictionaryDictionary(GetThemeRoot(theme), CFSTR("Icon"));
    CFDictionaryRef colour = GetDictionaryDictionary(icon, CFSTR("IconColour"));
    Boolean red_ = GetThemeNumber(colour, CFSTR("Red"), red);
    Boolean green_ = GetThemeNumber(colour, CFSTR("Green"), green);
    Boolean blue_ = GetThemeNumber(colour, CFSTR("Blue"), blue);
    return red_ && green_ && blue_;
}
