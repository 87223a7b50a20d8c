// Stand-ins for the desktop around the program, for tests of its requests to
// the desktop: a file manager on the session bus that records what it is
// asked, and the default application for folders in the test's own XDG
// folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Owns org.freedesktop.FileManager1 on the session bus while it lives, on a
// thread of its own, and records every call of ShowItems, ShowFolders and
// ShowItemProperties. A refusing one answers each call with an error.
class FakeFileManager {
public:
    struct Call {
        std::string method;
        std::vector<std::string> uris;
        std::string startupId;
    };
    explicit FakeFileManager(bool refuses = false);
    ~FakeFileManager(); // gives the name back
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;
    // True once the service owns its name (waited for up to ten seconds).
    bool Running() const;
    std::vector<Call> Calls() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Owns com.canonical.AppMenu.Registrar on the session bus while it lives, as
// a desktop's global menu does, and records every window registered with it
// at once; the top-level labels of the menu that window's program exports are
// filled in when they have been read back from the program over the dbusmenu
// protocol (empty until then, and if the program never answers).
class FakeMenuRegistrar {
public:
    struct Registration {
        unsigned window;
        std::string path;
        std::vector<std::string> topLabels;
    };
    FakeMenuRegistrar();
    ~FakeMenuRegistrar(); // gives the name back
    FakeMenuRegistrar(const FakeMenuRegistrar&) = delete;
    FakeMenuRegistrar& operator=(const FakeMenuRegistrar&) = delete;
    bool Running() const;
    std::vector<Registration> Registrations() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Owns a screen saver's name on the session bus while it lives (name, object
// path and interface as the desktop's screen saver has them), answers
// GetActive with its state, counts every call made to it, and tells each
// change of its state with the ActiveChanged signal.
class FakeScreenSaver {
public:
    FakeScreenSaver(const std::string& name, const std::string& path, const std::string& interface,
                    bool active);
    ~FakeScreenSaver(); // gives the name back
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;
    bool Running() const;
    // Changes the state and emits ActiveChanged.
    void SetActive(bool active);
    // The method calls this test's process has made so far (the programs
    // of other tests on the bus are answered but not counted).
    int Calls() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// True when a file manager owns org.freedesktop.FileManager1 on the session
// bus or could be started for it.
bool FileManagerServiceAvailable();

// The session bus's answer to ListNames (the names owned now) or
// ListActivatableNames (those it can start a service for); empty when the
// bus does not answer.
std::vector<std::string> PXTestSessionBusNames(const char* method);

// Makes the desktop entry "pelorix-test-folders.desktop" in $XDG_DATA_HOME
// with the command line exec (its "%f" is the folder's path) the default
// application for folders in $XDG_CONFIG_HOME/mimeapps.list.
void SetDefaultFolderApplication(const std::string& exec);
