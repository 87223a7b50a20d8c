// The program's side of its companions: badge counts the helper reports
// ('DokH' 'Chan') and the badge table they land in, the check intervals the
// helper is sent, and launching a companion the bundle does not hold or that
// has no program of its own to serve: the launch never blocks, and its
// outcome is told once.
#include "scripting/PXCompanions.h"

#include "platform/resources/Bundle.h"
#include "scripting/PXAppleEvents.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

const OSType kMail = FourCC("emal");

// A 'Chan' event whose application is the descriptor made by makeApp (none
// when null) and whose count is given (none when negative).
OSErr SendCount(const std::function<OSStatus(AEDesc*)>& makeApp, SInt32 count) {
    AppleEvent event = {typeNull, nullptr};
    AECreateAppleEvent(kHelperEventClass, kHelperCountChanged, nullptr, kAutoGenerateReturnID,
                       kAnyTransactionID, &event);
    AEDesc app = {typeNull, nullptr};
    if (makeApp && makeApp(&app) == noErr)
        AEPutParamDesc(&event, keyDirectObject, &app);
    if (count >= 0)
        AEPutParamLong(&event, keyBadgeCount, count);
    OSErr err = HandleHelperCountChanged(&event, nullptr, 0);
    AEDisposeDesc(&app);
    AEDisposeDesc(&event);
    return err;
}

OSStatus Creator(AEDesc* d, OSType creator) {
    return TypeToDesc(creator, d);
}

// The outcomes a launch reports, waited for through the event loop.
struct LaunchOutcomes {
    std::vector<OSStatus> told;
    CompanionReadyProc Ready() {
        return [this](OSStatus err) { told.push_back(err); };
    }
    bool Wait(size_t count) {
        return PXTestWaitFor([&] { return told.size() >= count; });
    }
};

} // namespace

TEST(BadgeTable, CountsArriveByCreatorOrIdentifierAndZeroRemovesThem) {
    CFStringRef mailID = CFSTR("org.example.Mail");
    EXPECT_EQ(SendCount([](AEDesc* d) { return Creator(d, kMail); }, 4), noErr);
    EXPECT_EQ(FindAppBadgeCount(kMail, nullptr), 4u);
    EXPECT_EQ(SendCount([](AEDesc* d) { return Creator(d, kMail); }, 9), noErr);
    EXPECT_EQ(FindAppBadgeCount(kMail, nullptr), 9u) << "one record per creator, updated";

    EXPECT_EQ(SendCount([&](AEDesc* d) { return CFStringToDesc(mailID, d); }, 2), noErr);
    EXPECT_EQ(FindAppBadgeCount(0, mailID), 2u);
    EXPECT_EQ(FindAppBadgeCount(0, CFSTR("org.example.Other")), 0u);

    // Counts that name nobody, or lack a count, change nothing.
    EXPECT_EQ(SendCount([](AEDesc* d) { return Creator(d, 0); }, 5), noErr);
    EXPECT_EQ(SendCount([](AEDesc* d) { return Creator(d, kMail); }, -1), noErr);
    EXPECT_EQ(SendCount(nullptr, 5), noErr);
    EXPECT_EQ(FindAppBadgeCount(kMail, nullptr), 9u);
    const UInt8 bytes[] = {0xFF, 0xFE, 0x00};
    EXPECT_NE(SendCount(
                  [&](AEDesc* d) {
                      return OSStatus(AECreateDesc(FourCC("tdta"), bytes, sizeof bytes, d));
                  },
                  5),
              noErr)
        << "an application that is neither a creator nor text is an error";

    SetAppBadgeCount(FourCC("none"), nullptr, 0); // not listed: nothing
    EXPECT_EQ(SendCount([](AEDesc* d) { return Creator(d, kMail); }, 0), noErr);
    EXPECT_EQ(FindAppBadgeCount(kMail, nullptr), 0u);
    SetAppBadgeCount(0, mailID, 0);
    EXPECT_EQ(FindAppBadgeCount(0, mailID), 0u);
}

TEST(HelperChecks, IntervalsFollowTheSettingAndNeverSendsNone) {
    const SInt32 expected[] = {0, 1, 5, 15, 30, 60, 300, 900, 1800, 3600, 86400, 0};
    for (SInt32 index = 0; index <= 11; ++index)
        EXPECT_EQ(BadgeCheckIntervalSeconds(index), expected[index]) << index;
    EXPECT_EQ(BadgeCheckIntervalSeconds(-1), 0);
}

TEST(Companions, AMissingCompanionIsNotFoundAndNothingIsSentToIt) {
    // A bundle without companions.
    const std::string built = PXGetBundlePath();
    const std::string empty = std::string(getenv("HOME")) + "/no-companions.app";
    std::filesystem::create_directories(empty + "/Contents/Resources");
    PXSetBundlePath(empty.c_str());
    ProcessSerialNumber psn;
    EXPECT_FALSE(FindTrashProcess(&psn));
    LaunchOutcomes launch;
    LaunchTrashApp(launch.Ready());
    EXPECT_EQ(launch.told, std::vector<OSStatus>{fnfErr}) << "told at once";
    EXPECT_EQ(QuitTrashApp(), noErr);
    EXPECT_FALSE(FindHelperProcess(&psn));
    EXPECT_EQ(SendHelperStartMonitoring(), noErr) << "skipped: the helper does not run";
    PXSetBundlePath(built.c_str());
}

TEST(Companions, ACompanionLaunchedByAnotherProgramThanPelorixEndsAtOnce) {
    // This test program is not the program of the bundle: the companion it
    // starts finds no program of its own to serve and ends.
    ProcessSerialNumber psn;
    LaunchOutcomes launch;
    LaunchTrashApp(launch.Ready());
    EXPECT_TRUE(launch.told.empty()) << "the launch waits for nothing";
    EXPECT_TRUE(FindTrashProcess(&psn)) << "the companion is followed while it starts";
    LaunchTrashApp(launch.Ready()); // a second request joins the first
    ASSERT_TRUE(launch.Wait(2));
    EXPECT_EQ(launch.told, (std::vector<OSStatus>{procNotFound, procNotFound}));
    EXPECT_FALSE(FindTrashProcess(&psn));
    EXPECT_EQ(SendTrashState(), noErr) << "skipped: the companion does not run";
}
