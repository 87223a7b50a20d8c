// A recording client: the pxevent tool run with --record against a
// program's event socket, printing each event the program records for
// scripting as the command that repeats it.
#pragma once

#include "support/TestEnvironment.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The pxevent tool of the build.
inline std::string PXTestEventClientPath() {
    const std::string bundle(PX_BUNDLE_DIR);
    return bundle.substr(0, bundle.rfind('/')) + "/bin/pxevent";
}

// A pxevent client recording until it has printed that many commands.
struct Recorder {
    pid_t pid = 0;
    int out = -1, err = -1;
    std::string printed;
    size_t waited = 0; // how much of printed the waits have passed

    bool Start(const std::string& socket, const char* count = "1") {
        const std::string client = PXTestEventClientPath();
        int o[2], e[2];
        if (pipe(o) != 0 || pipe(e) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(o[1], 1);
            dup2(e[1], 2);
            execl(client.c_str(), client.c_str(), "--socket", socket.c_str(), "--record", "--count",
                  count, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(o[1]);
        close(e[1]);
        out = o[0];
        err = e[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
        fcntl(err, F_SETFL, O_NONBLOCK);
        std::string said;
        return PXTestWaitFor(
            [&] { return ReadSome(err, &said) && said.find("recording") != std::string::npos; });
    }
    static bool ReadSome(int fd, std::string* s) {
        char buf[1024];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            s->append(buf, size_t(n));
        return true;
    }
    std::string Line() {
        std::string s;
        PXTestWaitFor([&] { return ReadSome(out, &s) && s.find('\n') != std::string::npos; });
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return s;
    }
    // Waits for a line printed since the last wait that starts with the
    // words; false when none comes. Everything printed is kept in printed.
    bool WaitForLine(const std::string& start) {
        return PXTestWaitFor([&] {
            ReadSome(out, &printed);
            for (size_t end; (end = printed.find('\n', waited)) != std::string::npos;) {
                const bool found = printed.compare(waited, start.size(), start) == 0;
                waited = end + 1;
                if (found)
                    return true;
            }
            return false;
        });
    }
    ~Recorder() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        if (err >= 0)
            close(err);
    }
};
