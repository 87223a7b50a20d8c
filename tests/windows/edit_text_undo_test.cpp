// Undo of the text fields of the program's dialogs: typing steps of one field
// merge, cut, paste and clear stay steps of their own, a field that goes away
// takes its steps with it, and in a shown dialog typed keys, the Edit menu's
// Undo and Redo keys and the menu bar's edit commands work on the field with
// the keyboard focus.
#include "app/DockUndoer.h"
#include "app/PXCommands.h"
#include "app/PXMenuBar.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <X11/Xlib.h>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr SInt16 kOpenLocationDialog = 132;
constexpr SInt16 kAddressItem = 4;

CFRef<CFStringRef> Text(const std::string& s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8));
}

// The dialogs are real windows here: no test responder answers them.
class EditTextUndoTest : public ::testing::Test {
protected:
    // A window manager that has settled before the first window is shown.
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        gDockUndoer = &undoer_;
        InstallEditTextControls();
    }
    void TearDown() override {
        for (DialogRef dialog : dialogs_)
            DisposeDialog(dialog);
        DisposeMenuBar();
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
    }

    // A field of a dialog of its own, with its control.
    TEditTextControl* NewField() {
        DialogRef dialog = GetNewDialog(kOpenLocationDialog, nullptr, nullptr);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        dialogs_.push_back(dialog);
        return TEditTextControl::Adopt(PXDialogEditText(dialog, kAddressItem));
    }

    static std::string FieldText(TEditTextControl* field) {
        return PXStringUTF8(CFRef<CFStringRef>(field->CopyText()));
    }

    static std::string Selection(TEditTextControl* field) {
        const TextSelection selection = field->GetSelection();
        return std::to_string(selection.start) + "-" + std::to_string(selection.end);
    }

    // The history's entries as "old>new", oldest first.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (size_t n = 1; n <= undoer_.GetCount(); n++) {
            auto* action = dynamic_cast<TEditTextControlAction*>(undoer_.GetAction(n));
            if (!action) {
                entries.push_back("?");
                continue;
            }
            entries.push_back(PXStringUTF8(CFRef<CFStringRef>(action->CopyOldText())) + ">" +
                              PXStringUTF8(CFRef<CFStringRef>(action->CopyNewText())));
        }
        return entries;
    }

    TDockUndoer undoer_;
    std::vector<DialogRef> dialogs_;
};

struct Edit {
    int field; // 0 or 1
    SInt16 kind;
    const char* oldText;
    const char* newText;
};

struct MergeCase {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> entries;
};

TEST_F(EditTextUndoTest, TypingInOneFieldMergesAndEveryOtherEditStaysAStep) {
    const MergeCase cases[] = {
        {"typing runs of one field",
         {{0, kUndoTyping, "", "a"}, {0, kUndoTyping, "a", "ab"}, {0, kUndoTyping, "ab", "abc"}},
         {">abc"}},
        {"typing, then a paste",
         {{0, kUndoTyping, "", "a"}, {0, kUndoPaste, "a", "aXY"}},
         {">a", "a>aXY"}},
        {"a paste, then typing",
         {{0, kUndoPaste, "", "XY"}, {0, kUndoTyping, "XY", "XYz"}},
         {">XY", "XY>XYz"}},
        {"cut after cut",
         {{0, kUndoCut, "abc", "ab"}, {0, kUndoCut, "ab", "a"}},
         {"abc>ab", "ab>a"}},
        {"typing in two fields",
         {{0, kUndoTyping, "", "a"}, {1, kUndoTyping, "", "b"}, {0, kUndoTyping, "a", "aa"}},
         {">a", ">b", "a>aa"}},
        {"typing that came back to its start",
         {{0, kUndoTyping, "", "a"}, {0, kUndoTyping, "a", ""}},
         {}},
        {"a clear between typing",
         {{0, kUndoTyping, "", "ab"}, {0, kUndoClear, "ab", "a"}, {0, kUndoTyping, "a", "ac"}},
         {">ab", "ab>a", "a>ac"}},
    };
    TEditTextControl* fields[] = {NewField(), NewField()};
    ASSERT_TRUE(fields[0] && fields[1]);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        undoer_.ClearHistory();
        for (const Edit& e : c.edits)
            ASSERT_EQ(PostUndoAction(new TEditTextControlAction(e.kind, fields[e.field],
                                                                Text(e.oldText), Text(e.newText),
                                                                {}, {}, e.kind != kUndoTyping)),
                      noErr);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(undoer_.GetPosition(), c.entries.size());
    }
}

TEST_F(EditTextUndoTest, AFieldThatGoesAwayTakesItsStepsWithIt) {
    TEditTextControl* first = NewField();
    TEditTextControl* second = NewField();
    ASSERT_TRUE(first && second);
    PostUndoAction(
        new TEditTextControlAction(kUndoTyping, second, Text(""), Text("old"), {}, {}, false));
    PostUndoAction(
        new TEditTextControlAction(kUndoTyping, first, Text(""), Text("a"), {}, {}, false));
    PostUndoAction(
        new TEditTextControlAction(kUndoPaste, second, Text("old"), Text("oldXY"), {}, {}, true));
    DisposeDialog(dialogs_[0]);
    dialogs_.erase(dialogs_.begin());
    // The gone field's step and every older one go; the newer one stays and
    // still undoes into its own field.
    EXPECT_EQ(Entries(), std::vector<std::string>{"old>oldXY"});
    ASSERT_EQ(undoer_.GetPosition(), 1u);
    undoer_.Undo();
    EXPECT_EQ(FieldText(second), "old");
}

// Counts the field's value messages.
class ValueMessageCounter : public LListener {
public:
    void ListenToMessage(MessageT message, void*) override {
        if (message == FourCC("Name"))
            ++heard;
    }
    int heard = 0;
};

// A settings window's field tells its listeners of each edit, undo and
// redo with its value message, once each, and of a text set by code not at
// all.
TEST_F(EditTextUndoTest, EachEditUndoAndRedoIsToldOnceAndATextSetByCodeNot) {
    ASSERT_TRUE(NewField());
    PXEditTextRef ref = PXDialogEditText(dialogs_.back(), kAddressItem);
    TEditTextControl* field = TEditTextControl::Adopt(ref);
    PXEditTextSetValueMessage(ref, FourCC("Name"));
    ValueMessageCounter counter;
    field->AddListener(&counter);
    ASSERT_EQ(PXPutClipboardText(Text("XY")), noErr);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
        int toldSoFar;
    };
    const Step steps[] = {
        {"text set by code", [&] { field->SetText(Text("old")); }, "old", 0},
        {"paste",
         [&] {
             field->SelectAll();
             field->Paste();
         },
         "XY", 1},
        {"undo", [&] { undoer_.Undo(); }, "old", 2},
        {"redo", [&] { undoer_.Redo(); }, "XY", 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(FieldText(field), step.text);
        EXPECT_EQ(counter.heard, step.toldSoFar);
    }
}

// Cut, copy and clear need a selection, Select All a text, Paste a text on
// the clipboard; a cut of nothing changes nothing and leaves no step.
TEST_F(EditTextUndoTest, TheFieldsCommandsAreOnWhereTheyHaveSomethingToDo) {
    TEditTextControl* field = NewField();
    ASSERT_TRUE(field);
    ASSERT_EQ(PXPutClipboardText(Text("XY")), noErr);
    struct Case {
        const char* text;
        SInt16 start, end;
        bool cut, selectAll;
    } cases[] = {
        {"", 0, 0, false, false},
        {"abc", 1, 1, false, true},
        {"abc", 1, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start));
        field->SetText(Text(c.text));
        field->SetSelection(c.start, c.end);
        for (CommandT command : {kCutCommand, kCopyCommand, kClearCommand}) {
            Boolean enabled = !c.cut;
            EXPECT_TRUE(field->FindCommandStatus(command, &enabled));
            EXPECT_EQ(enabled, c.cut) << command;
        }
        Boolean enabled = !c.selectAll;
        EXPECT_TRUE(field->FindCommandStatus(kSelectAllCommand, &enabled));
        EXPECT_EQ(enabled, c.selectAll);
        enabled = false;
        EXPECT_TRUE(field->FindCommandStatus(kPasteCommand, &enabled));
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(field->FindCommandStatus(kUndoCommand, &enabled)) << "the undoer's";
        field->Cut();
        EXPECT_EQ(undoer_.GetCount(), c.cut ? 1u : 0u);
        undoer_.ClearHistory();
    }
}

// Selects the window of the dialog and waits until its field has the keyboard
// focus.
testing::AssertionResult FocusField(TEditTextControl* field) {
    const unsigned long xid = PXTestFindShownWindow(getpid(), "Open Location");
    if (!xid)
        return testing::AssertionFailure() << "the dialog is not shown";
    Display* display = PXTestOpenDisplay();
    if (!display)
        return testing::AssertionFailure() << "no display";
    XSetInputFocus(display, Window(xid), RevertToParent, CurrentTime);
    XCloseDisplay(display);
    if (!PXTestWaitFor([&] { return TEditTextControl::GetFocused() == field; }))
        return testing::AssertionFailure() << "the field never had the keyboard focus";
    return testing::AssertionSuccess();
}

TEST_F(EditTextUndoTest, KeysTypedInADialogAreUndoneByTheEditMenusKeyAndRedone) {
    ASSERT_TRUE(PXSuiteWindowManager::Ready());
    ASSERT_EQ(MakeMenuBar(), noErr);
    DialogRef dialog = GetNewDialog(kOpenLocationDialog, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    dialogs_.push_back(dialog);
    TEditTextControl* field = TEditTextControl::Adopt(PXDialogEditText(dialog, kAddressItem));
    ASSERT_TRUE(field);
    PXShowDialog(dialog);
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Open Location"); }));
    ASSERT_TRUE(FocusField(field));

    ASSERT_TRUE(PXTestTypeKeys("a b c"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field) == "abc" && undoer_.GetCount() > 0; }));
    EXPECT_EQ(Entries(), std::vector<std::string>{">abc"}) << "one step for the typing";
    Boolean enabled = false;
    Str255 title;
    undoer_.FindUndoStatus(&enabled, title);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Undo Typing");

    // Keys typed right before the Undo key are part of the step it undoes.
    ASSERT_TRUE(PXTestTypeKeys("d ctrl+z"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field).empty(); })) << FieldText(field);
    ASSERT_TRUE(PXTestTypeKeys("ctrl+shift+z"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field) == "abcd"; })) << FieldText(field);

    // A paste after typing is a step of its own.
    ASSERT_EQ(PXPutClipboardText(Text("XY")), noErr);
    ASSERT_TRUE(PXTestTypeKeys("ctrl+v"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field) == "abcdXY"; })) << FieldText(field);
    EXPECT_EQ(Entries(), (std::vector<std::string>{">abcd", "abcd>abcdXY"}));

    // The menu bar's Clear reaches the field with the focus.
    ASSERT_TRUE(PXTestTypeKeys("ctrl+a"));
    ASSERT_TRUE(PXTestWaitFor([&] { return Selection(field) == "0-6"; }));
    EXPECT_TRUE(ProcessMenuCommand(kClearCommand));
    EXPECT_EQ(FieldText(field), "");
    undoer_.FindUndoStatus(&enabled, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Undo Delete");
    ASSERT_TRUE(PXTestTypeKeys("ctrl+z"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field) == "abcdXY"; })) << FieldText(field);
    EXPECT_EQ(Selection(field), "0-6") << "the selection of before the clear";
    ASSERT_TRUE(PXTestTypeKeys("ctrl+z"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field) == "abcd"; })) << FieldText(field);
    EXPECT_EQ(Selection(field), "4-4") << "the cursor of before the paste";
    ASSERT_TRUE(PXTestTypeKeys("ctrl+z"));
    ASSERT_TRUE(PXTestWaitFor([&] { return FieldText(field).empty(); })) << FieldText(field);
}

} // namespace
