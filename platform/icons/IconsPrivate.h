// Shared by the icon files of the platform layer.
#pragma once

#include "platform/icons/Icons.h"

#include <map>
#include <string>
#include <vector>

// The largest side an icon image is made at.
constexpr int kPXMaxIconSide = 1024;

// The icon theme's emblems for the system's marks over file icons.
constexpr const char* kPXAliasBadgeName = "emblem-symbolic-link";
constexpr const char* kPXLockedBadgeName = "emblem-readonly";

enum class PXIconKind { Themed, Family, File };

struct PXKeptIconImage {
    CGImageRef image = nullptr; // null: nothing could be read
    std::string source;         // theme name or file path it came from
};

struct OpaqueIconRef {
    UInt16 count = 0;
    PXIconKind kind = PXIconKind::Themed;
    OSType creator = 0, type = 0;
    bool registered = false;
    bool directory = false, application = false;
    bool alias = false, locked = false; // the system's marks over a file's icon
    std::vector<UInt8> family;          // icon-family data
    std::vector<std::string> names;     // theme icon names, tried in order
    std::string file;                   // an image file, tried before the names
    std::map<int, PXKeptIconImage> images;
};

IconRef PXNewIconRef(PXIconKind kind);
std::vector<OpaqueIconRef*>& PXAllIconRefs();
// Drops every icon's kept images.
void PXIconRefForgetImages();
const PXKeptIconImage* PXIconRefImageAt(IconRef icon, int side);
std::vector<std::string> PXGenericIconNames(IconRef icon);

// The first of the names the current icon theme has, at the size the size
// rule picks for side; source receives the name. Null when none loads.
CGImageRef PXLoadThemedIcon(const std::vector<std::string>& names, int side, std::string* source);
// An image file (PNG, SVG, XPM, ICNS ...) at most side pixels a side.
CGImageRef PXLoadIconFile(const std::string& path, int side);
// The image with the system's marks of the icon drawn over it (alias,
// locked); takes the caller's reference and gives one back.
CGImageRef PXBadgedIconImage(CGImageRef image, const OpaqueIconRef& icon);
// The image reduced to fit side (the image itself when it fits); takes the
// caller's reference.
CGImageRef PXScaledDownIconImage(CGImageRef image, int side);
