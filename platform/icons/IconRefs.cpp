// Icon references: what an icon is made from (family data, theme names, an
// image file) and the images it has given at each size.
#include "platform/icons/IconsPrivate.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Theme names of the type codes the program asks for, generic names last.
struct CodeNames {
    OSType type;
    const char* names[3];
};
const CodeNames kCodeNames[] = {
    {FourCC("fldr"), {"folder", nullptr, nullptr}},
    {FourCC("hdsk"), {"drive-harddisk", nullptr, nullptr}},
    {FourCC("disk"), {"drive-harddisk", nullptr, nullptr}},
    {FourCC("flpy"), {"media-floppy", "drive-removable-media", nullptr}},
    {FourCC("APPL"), {"application-x-executable", nullptr, nullptr}},
    {FourCC("pref"), {"preferences-system", "preferences-other", nullptr}},
    {FourCC("docu"), {"text-x-generic", nullptr, nullptr}},
    {FourCC("abdg"), {kPXAliasBadgeName, nullptr, nullptr}},
    {FourCC("lbdg"), {kPXLockedBadgeName, nullptr, nullptr}},
    {FourCC("ilge"), {"text-html", nullptr, nullptr}},
    // Internet locations by the class of their scheme.
    {FourCC("ilht"), {"text-html", "web-browser", nullptr}},
    {FourCC("ilft"), {"folder-remote", "network-server", nullptr}},
    {FourCC("ilma"), {"internet-mail", "mail-message-new", nullptr}},
    {FourCC("ilnw"), {"internet-news-reader", "text-html", nullptr}},
    {FourCC("ilaf"), {"network-server", "folder-remote", nullptr}},
    {FourCC("osas"), {"text-x-script", nullptr, nullptr}},
    {FourCC("lock"), {"changes-prevent", nullptr, nullptr}},
    {FourCC("ulck"), {"changes-allow", nullptr, nullptr}},
    {FourCC("help"), {"help-browser", "help-contents", nullptr}},
    {FourCC("gwin"), {"window-new", nullptr, nullptr}},
    {FourCC("arng"), {"view-sort-ascending", nullptr, nullptr}},
    {FourCC("trsh"), {"user-trash", nullptr, nullptr}},
    {FourCC("ftrh"), {"user-trash-full", "user-trash", nullptr}},
    {FourCC("ejec"), {"media-eject", nullptr, nullptr}},
};

std::vector<std::string> NamesForType(OSType type) {
    for (const CodeNames& c : kCodeNames)
        if (c.type == type) {
            std::vector<std::string> names;
            for (const char* n : c.names)
                if (n)
                    names.emplace_back(n);
            return names;
        }
    return {};
}

// Registered icons live for the run once named: the registry holds them
// without counting, so releasing one more often than it was acquired is an
// error rather than a free.
std::map<std::pair<OSType, OSType>, IconRef>& CodeIcons() {
    static auto* icons = new std::map<std::pair<OSType, OSType>, IconRef>;
    return *icons;
}

void DropImages(IconRef icon) {
    for (auto& [side, kept] : icon->images)
        CGImageRelease(kept.image);
    icon->images.clear();
}

} // namespace

std::vector<OpaqueIconRef*>& PXAllIconRefs() {
    static auto* all = new std::vector<OpaqueIconRef*>;
    return *all;
}

IconRef PXNewIconRef(PXIconKind kind) {
    auto* icon = new OpaqueIconRef;
    icon->kind = kind;
    PXAllIconRefs().push_back(icon);
    return icon;
}

void PXIconRefForgetImages() {
    for (IconRef icon : PXAllIconRefs())
        DropImages(icon);
}

OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* icon) {
    if (!icon)
        return paramErr;
    IconRef& found = CodeIcons()[{creator, iconType}];
    if (!found) {
        found = PXNewIconRef(PXIconKind::Themed);
        found->creator = creator;
        found->type = iconType;
        found->registered = true;
        found->names = NamesForType(iconType);
    }
    found->count++;
    *icon = found;
    return noErr;
}

OSErr GetIconRefFromIconFamilyPtr(const void* family, Size size, IconRef* icon) {
    if (!icon)
        return paramErr;
    *icon = nullptr;
    if (!family || size <= 8)
        return paramErr;
    IconRef made = PXNewIconRef(PXIconKind::Family);
    made->count = 1;
    made->family.assign(static_cast<const UInt8*>(family),
                        static_cast<const UInt8*>(family) + size);
    *icon = made;
    return noErr;
}

OSErr AcquireIconRef(IconRef icon) {
    if (!icon)
        return paramErr;
    icon->count++;
    return noErr;
}

OSErr ReleaseIconRef(IconRef icon) {
    if (!icon || icon->count == 0)
        return paramErr;
    if (--icon->count == 0 && !icon->registered) {
        DropImages(icon);
        auto& all = PXAllIconRefs();
        all.erase(std::find(all.begin(), all.end(), icon));
        delete icon;
    }
    return noErr;
}

// The icon's images at the sides of a family: the small ones always, the
// large ones only where its source has that much to give (a theme size at
// least that large, or a scalable picture).
static CFDataRef RenderedFamily(IconRef icon) {
    constexpr int kSides[] = {16, 32, 48, 128, 256, 512};
    constexpr int kAlwaysUpTo = 128;
    std::vector<CGRef<CGImageRef>> held;
    std::vector<CGImageRef> images;
    std::vector<int> sides;
    for (int side : kSides) {
        CGRef<CGImageRef> image(PXIconRefCopyImage(icon, side));
        if (!image || (side > kAlwaysUpTo && int(CGImageGetWidth(image)) < side))
            continue;
        images.push_back(image.get());
        sides.push_back(side);
        held.push_back(std::move(image));
    }
    if (images.empty())
        return nullptr;
    return PXIconFamilyDataCreateFromImages(images.data(), sides.data(), images.size());
}

OSErr IconRefToIconFamily(IconRef icon, UInt32, Handle* family) {
    if (!icon || !family)
        return paramErr;
    *family = nullptr;
    CFRef<CFDataRef> rendered;
    const UInt8* bytes = icon->family.data();
    size_t size = icon->family.size();
    if (icon->family.empty()) {
        rendered.reset(RenderedFamily(icon));
        if (!rendered)
            return noIconDataAvailableErr;
        bytes = CFDataGetBytePtr(rendered);
        size = size_t(CFDataGetLength(rendered));
    }
    Handle h = NewHandle(Size(size));
    if (!h)
        return MemError();
    std::memcpy(*h, bytes, size);
    *family = h;
    return noErr;
}

UInt16 PXGetIconRefCount(IconRef icon) {
    return icon ? icon->count : 0;
}

// The image at a side, made once: the icon's own source first, then the
// generic icon of its kind. A failure is kept too, so a damaged icon is not
// read again at the next drawing.
const PXKeptIconImage* PXIconRefImageAt(IconRef icon, int side) {
    if (!icon || side < 1)
        return nullptr;
    side = std::min(side, kPXMaxIconSide);
    auto it = icon->images.find(side);
    if (it != icon->images.end())
        return &it->second;
    PXKeptIconImage kept;
    if (icon->kind == PXIconKind::Family) {
        kept.image = PXImageCreateFromIconFamilyData(icon->family.data(), icon->family.size());
        kept.image = PXScaledDownIconImage(kept.image, side);
    } else if (!icon->file.empty()) {
        kept.image = PXLoadIconFile(icon->file, side);
        kept.source = icon->file;
    }
    if (!kept.image)
        kept.image = PXLoadThemedIcon(icon->names, side, &kept.source);
    if (!kept.image)
        kept.image = PXLoadThemedIcon(PXGenericIconNames(icon), side, &kept.source);
    if (kept.image && (icon->alias || icon->locked))
        kept.image = PXBadgedIconImage(kept.image, *icon);
    return &icon->images.emplace(side, kept).first->second;
}

CGImageRef PXIconRefCopyImage(IconRef icon, int side) {
    const PXKeptIconImage* kept = PXIconRefImageAt(icon, side);
    return kept ? CGImageRetain(kept->image) : nullptr;
}

const char* PXIconRefSourceName(IconRef icon, int side) {
    const PXKeptIconImage* kept = PXIconRefImageAt(icon, side);
    return kept ? kept->source.c_str() : "";
}

std::vector<std::string> PXGenericIconNames(IconRef icon) {
    if (icon->kind == PXIconKind::Themed && icon->type == FourCC("fldr"))
        return {"folder"};
    if (icon->directory)
        return {"folder"};
    if (icon->application)
        return {"application-x-executable", "application-x-generic"};
    return {"text-x-generic", "application-x-generic", "unknown"};
}
