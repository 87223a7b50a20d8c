// Copies, moves and trashing asked of the file manager: an item already in
// the folder is never overwritten unless replacing is asked, and then it goes
// to the trash, where it can be taken back; folders travel whole. A volume
// that could not be ejected is named in an alert that says why.
#include "autodocks/PXFileManagerRequests.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/Alerts.h"
#include "support/HeldUpFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

class FileManagerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data) << "run under scripts/with-test-env";
        root_ = fs::path(data).parent_path() / "requests";
        fs::create_directories(root_ / "from/tree/sub");
        fs::create_directories(root_ / "into");
        std::ofstream(root_ / "from/a.txt") << "new";
        std::ofstream(root_ / "into/a.txt") << "old";
        std::ofstream(root_ / "from/tree/sub/leaf") << "leaf";
        trash_ = fs::path(data) / "Trash/files";
        // Each test starts with an empty trash: what an earlier one trashed
        // would otherwise take the names this one looks for.
        fs::remove_all(trash_.parent_path());
    }
    FSRef Ref(const fs::path& path) {
        FSRef ref{};
        EXPECT_EQ(noErr,
                  FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));
        return ref;
    }
    // Waits until every copy and move has ended.
    bool Settled() {
        return PXTestWaitFor([] { return PXPendingFileWork() == 0; });
    }
    fs::path root_, trash_;
};

TEST_F(FileManagerRequestsTest, AnExistingItemIsReplacedOnlyWhenAskedAndThenTrashed) {
    FSRef item = Ref(root_ / "from/a.txt"), into = Ref(root_ / "into");
    EXPECT_EQ(dupFNErr, MoveOrCopyFileToFolder(&item, &into, true, false));
    EXPECT_EQ(dupFNErr, MoveOrCopyFileToFolder(&item, &into, false, false));
    ASSERT_TRUE(Settled());
    EXPECT_EQ("old", Read(root_ / "into/a.txt"));
    EXPECT_EQ("new", Read(root_ / "from/a.txt"));

    EXPECT_EQ(noErr, MoveOrCopyFileToFolder(&item, &into, true, true));
    ASSERT_TRUE(Settled());
    EXPECT_EQ("new", Read(root_ / "into/a.txt"));
    EXPECT_EQ("new", Read(root_ / "from/a.txt")) << "a copy leaves the original";
    EXPECT_EQ("old", Read(trash_ / "a.txt")) << "the replaced item is in the trash";
}

TEST_F(FileManagerRequestsTest, FoldersAreCopiedAndMovedWhole) {
    FSRef tree = Ref(root_ / "from/tree"), into = Ref(root_ / "into");
    EXPECT_EQ(noErr, MoveOrCopyFileToFolder(&tree, &into, true, false));
    ASSERT_TRUE(Settled());
    EXPECT_EQ("leaf", Read(root_ / "into/tree/sub/leaf"));
    EXPECT_TRUE(fs::exists(root_ / "from/tree/sub/leaf"));

    fs::create_directories(root_ / "elsewhere");
    FSRef elsewhere = Ref(root_ / "elsewhere");
    EXPECT_EQ(noErr, MoveOrCopyFileToFolder(&tree, &elsewhere, false, false));
    ASSERT_TRUE(Settled());
    EXPECT_EQ("leaf", Read(root_ / "elsewhere/tree/sub/leaf"));
    EXPECT_FALSE(fs::exists(root_ / "from/tree"));

    FSRef moved = Ref(root_ / "elsewhere/tree"), inside = Ref(root_ / "elsewhere/tree/sub");
    FSRef parent = Ref(root_ / "elsewhere");
    EXPECT_EQ(paramErr, MoveOrCopyFileToFolder(&moved, &inside, false, false))
        << "never into itself";
    EXPECT_EQ(paramErr, MoveOrCopyFileToFolder(&moved, &parent, true, true))
        << "never onto itself, even when replacing";
    EXPECT_EQ(paramErr, MoveOrCopyFileToFolder(&moved, nullptr, true, false));
    ASSERT_TRUE(Settled());
    EXPECT_EQ("leaf", Read(root_ / "elsewhere/tree/sub/leaf"));
}

TEST_F(FileManagerRequestsTest, TrashingAndEjecting) {
    FSRef item = Ref(root_ / "from/a.txt");
    EXPECT_EQ(noErr, MoveToTrashWithFileManager(&item));
    EXPECT_FALSE(fs::exists(root_ / "from/a.txt"));
    EXPECT_EQ("new", Read(trash_ / "a.txt"));
    FSRef folder = Ref(root_ / "from");
    EXPECT_EQ(paramErr, EjectWithFileManager(&folder)) << "a folder is no volume to eject";
    EXPECT_EQ(0u, PXPendingFileWork());
}

// The texts of the labels in the program's window of that title, as shown.
void CollectLabels(GtkWidget* widget, std::string* texts) {
    if (GTK_IS_LABEL(widget))
        *texts += std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\n";
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next)
            CollectLabels(GTK_WIDGET(c->data), texts);
        g_list_free(children);
    }
}

// The last line of the labels of the window of that title: the progress of
// its first row.
std::string ShownProgress(const char* title) {
    std::string texts;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), title) == 0)
            CollectLabels(GTK_WIDGET(w->data), &texts);
    g_list_free(windows);
    // The heading, then the progress of each row; the first row's progress.
    const size_t first = texts.find('\n'), second = texts.find('\n', first + 1);
    return second == std::string::npos ? "" : texts.substr(first + 1, second - first - 1);
}

// A copy or move still running after a moment shows in the window of copies
// and moves, and its Stop button (Return in that window) ends it losing
// nothing: what was made of the target goes, and the source stays whole,
// also for a move across file systems.
TEST_F(FileManagerRequestsTest, ALongTransferShowsInAWindowWhereStoppingItLosesNothing) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    PXTestWindowManager wm;
    ASSERT_TRUE(wm.Start());
    constexpr char kWindow[] = "Copies and Moves";
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "a copy" : "a move across file systems");
        PXHeldUpFolder source;
        ASSERT_TRUE(source.Make(root_ / "into"));
        const fs::path photos = source.Photos();
        const std::string& bytes = source.bytes;
        FSRef item = Ref(photos), into = Ref(root_ / "into");
        ASSERT_EQ(noErr, MoveOrCopyFileToFolder(&item, &into, copy, false));
        EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(getpid(), kWindow); }));
        // The bytes of the whole folder were counted before the copy began.
        gchar* total = g_format_size(bytes.size() + 4);
        const std::string counted = std::string(" of ") + total;
        g_free(total);
        EXPECT_TRUE(PXTestWaitFor([&] { return ShownProgress(kWindow).ends_with(counted); }))
            << ShownProgress(kWindow);
        EXPECT_TRUE(PXTestPressReturnIn(getpid(), kWindow));
        EXPECT_TRUE(PXTestWaitFor([] { return PXFileWorkBeingStopped() == 1; }));
        source.LetGo();
        ASSERT_TRUE(Settled());
        EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowShown(getpid(), kWindow); }));
        EXPECT_EQ(PXTestOtherNames(root_ / "into", {"a.txt"}), std::vector<std::string>{})
            << "the partial copy is gone";
        EXPECT_EQ(fs::file_size(photos / "a.bin"), bytes.size());
        EXPECT_EQ("slow", Read(photos / "b.bin"));
    }
}

// A copy half made never stands under the item's name; and the quit stops
// every copy and move and waits until each has removed what it made.
TEST_F(FileManagerRequestsTest, AHalfMadeCopyNeverTakesTheNameAndTheQuitRemovesIt) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    const fs::path into = root_ / "into";
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "a copy" : "a move across file systems");
        PXHeldUpFolder source;
        ASSERT_TRUE(source.Make(into));
        FSRef item = Ref(source.Photos()), folder = Ref(into);
        ASSERT_EQ(noErr, MoveOrCopyFileToFolder(&item, &folder, copy, false));
        // The first file is through once the copy waits on the second.
        fs::path staged;
        EXPECT_TRUE(PXTestWaitFor([&] {
            std::error_code e;
            for (const std::string& name : PXTestOtherNames(into, {"a.txt"}))
                if (fs::file_size(into / name / "a.bin", e) == source.bytes.size())
                    staged = into / name;
            return !staged.empty();
        })) << "a copy of the first file under another name";
        EXPECT_FALSE(fs::exists(into / "Photos")) << "the half-made copy has the item's name";

        // The quit lets go of the lease once it has asked the copy to stop.
        g_timeout_add(
            10,
            [](gpointer data) -> gboolean {
                if (PXFileWorkBeingStopped() == 0)
                    return G_SOURCE_CONTINUE;
                static_cast<PXHeldUpFolder*>(data)->LetGo();
                return G_SOURCE_REMOVE;
            },
            &source);
        PXStopFileTransfers(kPXTestWaitSeconds);
        EXPECT_EQ(PXPendingFileWork(), 0u) << "the quit waited for the copy to end";
        g_source_remove_by_user_data(&source);
        EXPECT_EQ(PXTestOtherNames(into, {"a.txt"}), std::vector<std::string>{})
            << "nothing of the copy is left";
        EXPECT_EQ(fs::file_size(source.Photos() / "a.bin"), source.bytes.size());
        EXPECT_EQ("slow", Read(source.Photos() / "b.bin"));
    }
}

std::vector<PXAlertRequest> gAlerts;

DialogItemIndex Record(const PXAlertRequest& request, void*) {
    gAlerts.push_back(request);
    return 1;
}

TEST(EjectFailures, AVolumeInUseIsToldApartFromOtherFailures) {
    const struct {
        OSStatus status;
        const char* message; // null: no alert
    } cases[] = {
        {fBsyErr, "“Backup” could not be ejected because it is in use"},
        {permErr, "“Backup” could not be ejected because it is in use"},
        {fLckdErr, "“Backup” could not be ejected because it is in use"},
        {ioErr, "“Backup” could not be ejected because an error occurred (error -36)."},
        {userCanceledErr, nullptr},
        {noErr, nullptr},
    };
    PXSetAlertResponder(Record, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        gAlerts.clear();
        ReportEjectFailure(CFSTR("Backup"), c.status);
        ASSERT_EQ(gAlerts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(gAlerts[0].message.find(c.message), std::string::npos) << gAlerts[0].message;
            EXPECT_EQ(gAlerts[0].alertType, kAlertCautionAlert);
        }
    }
    PXSetAlertResponder(nullptr, nullptr);
}

} // namespace
