// Test support for the writers of user files: a child process that writes over and over is killed
// with SIGKILL at many moments, or writes under a file size limit (a full disk), so a test can
// check that the old file or the new one is there whole and the writer said what went wrong.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/base/file_error.h"

namespace melodrix::faults {

// A child process that runs `body` with the writing end of a pipe to this process and ends with
// its result; returns the child's pid and the reading end.
inline std::pair<pid_t, int> forkWithPipe(const std::function<int(int toParent)>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int status = 3;
        try {
            status = body(fds[1]);
        } catch (...) {
        }
        _exit(status);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Runs `writeOnce(0)`, `writeOnce(1)`, ... in a child until it is killed with SIGKILL, `rounds`
// times at moments spread over `longest` from the start of the writing; `check(round)` runs in
// this process after each kill. The moments start after the child's first write, so the file
// exists and every kill lands among writes.
inline void killWhileWriting(int rounds, std::chrono::microseconds longest,
                             const std::function<void(long)>& writeOnce,
                             const std::function<void(int)>& check) {
    for (int round = 0; round < rounds; ++round) {
        const auto [pid, fromChild] = forkWithPipe([&](int toParent) {
            writeOnce(0);
            const char ready = 'r';
            if (write(toParent, &ready, 1) != 1) return 4;
            for (long i = 1;; ++i) writeOnce(i);
        });
        char ready = 0;
        const bool started = read(fromChild, &ready, 1) == 1;
        close(fromChild);
        if (started) {
            // Spread over the range, with an odd step so the moments fall at different points
            // of one write.
            std::this_thread::sleep_for(longest * (round + 1) / rounds +
                                        std::chrono::microseconds((round * 379) % 997));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!started || !WIFSIGNALED(status)) {
            throw std::runtime_error("the writing child ended by itself (status " +
                                     std::to_string(status) + ")");
        }
        check(round);
    }
}

// What a write under a file size limit did.
struct LimitedWrite {
    bool threwFileError = false;
    std::string reason;  // FileError::reason(), or what else went wrong
};

// Runs `write` in a child whose files may not grow beyond `limitBytes` (as on a full disk: the
// write that would pass it fails with EFBIG).
inline LimitedWrite writeWithFileSizeLimit(std::size_t limitBytes,
                                           const std::function<void()>& write) {
    const auto [pid, fromChild] = forkWithPipe([&](int toParent) {
        signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string out;
        try {
            write();
            out = "-no error";
        } catch (const FileError& e) {
            out = "+" + e.reason();
        } catch (const std::exception& e) {
            out = std::string("-") + e.what();
        }
        return ::write(toParent, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0
                                                                                             : 1;
    });
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fromChild, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fromChild);
    waitpid(pid, nullptr, 0);
    if (out.empty()) return {false, "the child said nothing"};
    return {out[0] == '+', out.substr(1)};
}

// In this process, while it lives: no file may grow beyond `limitBytes` (as on a full disk, the
// write that would pass it fails with EFBIG instead of ending the process).
class FileSizeLimitScope {
public:
    explicit FileSizeLimitScope(std::size_t limitBytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimitScope() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_handler);
    }
    FileSizeLimitScope(const FileSizeLimitScope&) = delete;
    FileSizeLimitScope& operator=(const FileSizeLimitScope&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
};

}  // namespace melodrix::faults
