// The link control of settings windows' layouts: a click hands its address
// to the program's opener, which reaches the desktop's handler of the
// address's scheme; a link without an address opens nothing.
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/Toolkit.h"
#include "settingsui/PXSettingsPanels.h"
#include "support/LayoutBundle.h"
#include "support/SchemeHandlers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Clicks two links in a layout window and checks what reaches the https handler that the test
// installs. The handler's output file is the only evidence of an opened address, so the test
// clears it, clicks, and then waits for its first line. Alerts are counted meanwhile, because a
// failed opening could otherwise pass as a slow one.
constexpr ResIDT kLinkWindow = 950;

fs::path Output() {
    return fs::path(getenv("XDG_DATA_HOME")) / "link-handler-output.txt";
}

TEST(URLControlTest, AClickOpensTheLinksAddressThroughTheProgramsOpener) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_TRUE(PXTestInstallSchemeHandler("https", "pxtest-link-https", Output()));
    LayoutBundle bundle;
    PXSetBundlePath(bundle.root.c_str());
    ASSERT_TRUE(PXToolkitInit());
    PXRegisterPaneClass(FourCC("UrlW"),
                        [](const PXLayoutObject& o) -> LPane* { return new LLayoutWindow(o); });
    int alerts = 0;
    // Answers each alert with item 1 in the user's place, so the test does not wait on a dialog,
    // and counts it through the pointer to the local variable.
    PXSetAlertResponder(
        [](const PXAlertRequest&, void* count) -> DialogItemIndex {
            ++*static_cast<int*>(count);
            return 1;
        },
        &alerts);
    InstallURLControlOpener();
    std::string error;
    std::unique_ptr<LLayoutWindow> window(PXMakeLayoutWindow(kLinkWindow, &error));
    ASSERT_TRUE(window) << error;
    auto* link = dynamic_cast<TURLControl*>(window->FindPaneByID(FourCC("Link")));
    auto* none = dynamic_cast<TURLControl*>(window->FindPaneByID(FourCC("None")));
    ASSERT_TRUE(link && none);
    CFRef<CFStringRef> title(link->CopyCFDescriptor());
    EXPECT_EQ(PXStringUTF8(title), "More themes");

    // A line left by an earlier run would satisfy the wait below at once.
    fs::remove(Output());
    // The link without an address goes first, so that anything it opened could reach the file
    // ahead of the real address.
    none->SimulateClick();
    link->SimulateClick();
    std::string got;
    EXPECT_TRUE(PXTestWaitFor([&] {
        // The file is opened afresh on each try, since it may not exist yet; an empty line counts
        // as not written.
        std::ifstream in(Output());
        return std::getline(in, got) && !got.empty();
    }));
    EXPECT_EQ(got, "https://pelorix.orrinworks.example/themes");
    EXPECT_EQ(alerts, 0) << "a link told a failure";
    // The responder was given the address of a local, so it is withdrawn before that local goes
    // out of scope.
    PXSetAlertResponder(nullptr, nullptr);
    PXSetBundlePath(nullptr);
}

} // namespace
