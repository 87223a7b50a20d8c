/*
 * Wraps a decoded image in a reference-counted CF object with its own type ID. A value takes one
 * reference on its image when made and gives it back when destroyed; reading checks the type ID
 * before the cast and adds no reference.
 */
#include "platform/graphics/ImageValue.h"

#include "platform/cf/CFInternal.h"

#include <string>

namespace {

constexpr CFTypeID kPXTypeIDImageValue = 110;

struct PXImageValue : PXCFObject {
    explicit PXImageValue(CGImageRef i)
        : PXCFObject(kPXTypeIDImageValue), image(CGImageRetain(i)) {}
    ~PXImageValue() override { CGImageRelease(image); }
    // Two values are equal when they hold the same decoded image.
    bool Equals(const PXCFObject& other) const override {
        return image == static_cast<const PXImageValue&>(other).image;
    }
    // Hashes the address that Equals compares, so equal values hash alike.
    CFHashCode Hash() const override { return reinterpret_cast<CFHashCode>(image); }
    std::string Describe() const override {
        return "<CGImage " + std::to_string(CGImageGetWidth(image)) + "x" +
               std::to_string(CGImageGetHeight(image)) + ">";
    }
    CGImageRef image;
};

} // namespace

CFTypeID PXImageValueGetTypeID() {
    return kPXTypeIDImageValue;
}

CFTypeRef PXImageValueCreate(CGImageRef image) {
    return image ? new PXImageValue(image) : nullptr;
}

CGImageRef PXImageValueGetImage(CFTypeRef value) {
    // Null is tested first, so CFGetTypeID gets a real object.
    if (!value || CFGetTypeID(value) != kPXTypeIDImageValue)
        return nullptr;
    return static_cast<const PXImageValue*>(PXObj(value))->image;
}
