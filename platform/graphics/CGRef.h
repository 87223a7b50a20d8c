// A small owner for the drawing layer's objects (images, contexts, layers,
// colour spaces ...): it releases what it holds.
//
//   CGRef<CGImageRef> image(CreateImageFromPNGData(data)); // adopts a Create/Copy
#pragma once

#include "platform/graphics/Graphics.h"

#include <utility>

template <typename T> class CGRef {
public:
    CGRef() = default;
    explicit CGRef(T ref) : ref_(ref) {}
    CGRef(const CGRef&) = delete;
    CGRef& operator=(const CGRef&) = delete;
    CGRef(CGRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CGRef& operator=(CGRef&& other) noexcept {
        reset(std::exchange(other.ref_, nullptr));
        return *this;
    }
    ~CGRef() { PXCGRelease(ref_); }

    T get() const { return ref_; }
    operator T() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Gives up ownership to the caller.
    T release() { return std::exchange(ref_, nullptr); }
    void reset(T ref = nullptr) { PXCGRelease(std::exchange(ref_, ref)); }

private:
    T ref_ = nullptr;
};
