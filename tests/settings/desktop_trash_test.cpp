// The desktop trash's name and its three icons: the default name is never
// taken for the user's own, and each icon is the user's or the system's on
// its own; the six item icons have their places.
#include "foundation/PXStrings.h"
#include "model/PXRecordIcons.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "settings/PXBuiltInIcons.h"
#include "settings/PXDesktopTrash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The trash name and icons are set through free functions and would carry over into the next test,
// so TearDown puts both back before it drops the bundle path.
class DesktopTrash : public ::testing::Test {
protected:
    void SetUp() override { PXSetBundlePath(PX_BUNDLE_DIR); }
    void TearDown() override {
        PXReleaseTrashIcons();
        SetDesktopTrashName(nullptr);
        PXSetBundlePath(nullptr);
    }
};

const OSType kCodes[] = {FourCC("pFTI"), FourCC("pETI"), FourCC("pEJI")};

} // namespace

TEST_F(DesktopTrash, AnEmptyNameStoresTheDefaultWhichIsNotTheUsersOwn) {
    CFRef<CFStringRef> standard(PXCopyIndString(128, 297));
    ASSERT_TRUE(standard);
    // The cases share one stored name and run in order. The default's own text comes straight
    // after "Bin", so it must both replace a custom name and not count as one.
    struct Case {
        CFStringRef set;
        bool custom;
    } cases[] = {{CFSTR(""), false}, {CFSTR("Bin"), true}, {standard, false}, {nullptr, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetDesktopTrashName(c.set), noErr);
        CFRef<CFStringRef> name(CopyDesktopTrashName());
        ASSERT_TRUE(name);
        EXPECT_EQ(PXStringUTF8(name), c.custom ? PXStringUTF8(c.set) : PXStringUTF8(standard));
        EXPECT_EQ(bool(HasCustomDesktopTrashName()), c.custom) << PXStringUTF8(c.set);
    }
}

TEST_F(DesktopTrash, EachIconIsTheUsersOrTheSystemsOnItsOwn) {
    // A 16-byte icon family: the type, a big-endian length of 16 that counts its own 8-byte
    // header, then 8 bytes of data. The literal is split because \x10 would otherwise take the
    // following letters a to f as more hex digits. The array also holds a terminating zero, so the
    // size is given as 16 below, not by sizeof.
    const char bytes[] = "icns\0\0\0\x10"
                         "abcdefgh";
    Handle family = nullptr;
    ASSERT_EQ(PtrToHand(bytes, &family, 16), noErr);
    ASSERT_EQ(SetTrashIconData(FourCC("pEJI"), family), noErr);
    // Setting one code must leave the other two on the system's icon.
    for (OSType code : kCodes)
        EXPECT_EQ(bool(HasCustomTrashIcon(code)), code == FourCC("pEJI")) << code;
    CFRef<CFDataRef> data(CopyTrashIconFamily(FourCC("pEJI")));
    ASSERT_TRUE(data);
    ASSERT_EQ(CFDataGetLength(data), 16);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), bytes, 16), 0);

    // Every caller gets the one cached icon, acquired for it.
    IconRef first = nullptr, second = nullptr;
    AcquireTrashIcon(FourCC("pEJI"), &first);
    AcquireTrashIcon(FourCC("pEJI"), &second);
    EXPECT_TRUE(first && EqualIconRefs(first, second));
    ReleaseIconRef(first);
    ReleaseIconRef(second);

    // An empty handle goes back to the system icon.
    SetHandleSize(family, 0);
    // The handle is emptied, not null, and it still belongs to the test, which disposes of it
    // after the call.
    ASSERT_EQ(SetTrashIconData(FourCC("pEJI"), family), noErr);
    EXPECT_FALSE(HasCustomTrashIcon(FourCC("pEJI")));
    DisposeHandle(family);

    // The non-null start value proves that the call itself clears the result. For an unknown code,
    // acquiring succeeds with no icon, while setting is an error.
    IconRef none = reinterpret_cast<IconRef>(1);
    EXPECT_EQ(AcquireTrashIcon(FourCC("pXXX"), &none), noErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(SetTrashIconData(FourCC("pXXX"), nullptr), paramErr);
}

TEST(BuiltInIcons, OnlyTheSixRegisteredItemIconsHaveAPlace) {
    // Index 0 is both the place of "fldr" and the answer for "trsh", so only the returned flag
    // tells them apart.
    struct Case {
        OSType creator, type;
        bool builtIn;
        SInt16 index;
    } cases[] = {{kSystemIconsCreator, FourCC("fldr"), true, 0},
                 {kSystemIconsCreator, FourCC("APPL"), true, 3},
                 {FourCC("ToyS"), FourCC("osas"), true, 5},
                 {kSystemIconsCreator, FourCC("trsh"), false, 0}};
    for (const Case& c : cases) {
        IconRef icon = nullptr;
        ASSERT_EQ(GetIconRef(kOnSystemDisk, c.creator, c.type, &icon), noErr);
        // Starting from -1 shows that the index is written even when the lookup fails.
        SInt16 index = -1;
        EXPECT_EQ(bool(GetBuiltInIconIndex(icon, &index)), c.builtIn) << c.type;
        EXPECT_EQ(index, c.index) << c.type;
        ReleaseIconRef(icon);
    }
    const UInt8 family[16] = {'i', 'c', 'n', 's', 0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8};
    IconRef own = nullptr;
    ASSERT_EQ(GetIconRefFromIconFamilyPtr(family, sizeof family, &own), noErr);
    SInt16 index = -1;
    EXPECT_FALSE(GetBuiltInIconIndex(own, &index));
    EXPECT_EQ(index, 0);
    ReleaseIconRef(own);
}
