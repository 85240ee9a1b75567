/*
 * Starts programs with fork and exec, polls them, and ends them with signals. A positive pid_
 * means a child not yet reaped; Running reaps it, records its status and resets pid_, so Wait,
 * Signal and Stop all go through Running.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char **environ;

bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even with a limit of
        // zero.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// The pointers lead into the strings' own buffers, so the strings must outlive them unchanged; the
// closing null is what exec expects.
std::vector<char *> Pointers(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (std::string &string : strings) pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool Child::Start(const std::vector<std::string> &args, const Options &options) {
    Stop();
    status_ = -1;
    // Everything the child needs is built before the fork: after it, only calls
    // that are safe in a copy of a threaded process.
    std::vector<std::string> argStrings(args);
    std::vector<std::string> envStrings(options.environment);
    // Added after the options' entries, so a lookup that takes the first match finds the test's
    // override.
    for (char **entry = environ; *entry; entry++) envStrings.push_back(*entry);
    std::vector<char *> argv = Pointers(argStrings), envp = Pointers(envStrings);
    int errors[2];
    // Pointers always adds a null, so a size below 2 means no program was named.
    if (argv.size() < 2 || pipe2(errors, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
        int output = options.output.empty() ? -1 : open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ready = (options.output.empty() || (output >= 0 && dup2(output, 1) == 1 && dup2(output, 2) == 2)) &&
                     (options.directory.empty() || chdir(options.directory.c_str()) == 0);
        if (ready) execvpe(argv[0], argv.data(), envp.data());
        char failed = 1;
        (void)!write(errors[1], &failed, 1);
        // Leaves without running the exit handlers or flushing the stream buffers copied from the
        // parent.
        _exit(127);
    }
    // The parent's copy must go before the read, which would otherwise never see the pipe end.
    close(errors[1]);
    // The pipe closes unread when the program image starts, and carries a byte when it could not.
    char failed = 0;
    bool started = pid_ > 0 && read(errors[0], &failed, 1) == 0;
    close(errors[0]);
    if (!started && pid_ > 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return started;
}

bool Child::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // A child ended by SIGTERM, signal 15, gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return false;
}

bool Child::Wait(std::chrono::milliseconds limit) {
    return WaitUntil([this] { return !Running(); }, limit);
}

void Child::Signal(int signal) {
    if (Running()) kill(pid_, signal);
}

void Child::Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (Wait(std::chrono::seconds(10))) return;
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(10));
}

int RunProgram(const std::vector<std::string> &args, std::chrono::milliseconds limit) {
    Child child;
    // On a timeout the return destroys child, whose destructor stops the program.
    if (!child.Start(args) || !child.Wait(limit)) return -1;
    return child.Status();
}
