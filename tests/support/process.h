// Programs a test starts (the game, an X server, xdotool), and waiting for what
// they do with a deadline instead of a fixed time.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Polls condition until it holds; false when it still does not at the deadline.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit);

// A program the test started, ended (SIGTERM, then SIGKILL) when the test lets go of it.
class Child {
public:
    struct Options {
        std::vector<std::string> environment;   // "NAME=value", over the test's own
        std::string output;                     // standard output and error; inherited when empty
        std::string directory;                  // where it starts; the test's own when empty
    };

    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { Stop(); }

    // Starts args[0], looked up on PATH; false when it cannot be started.
    bool Start(const std::vector<std::string> &args, const Options &options);
    bool Start(const std::vector<std::string> &args) { return Start(args, Options{}); }
    bool Running();
    // Sends it a signal while it runs.
    void Signal(int signal);
    // Waits until it ends; false when it has not by the deadline.
    bool Wait(std::chrono::milliseconds limit);
    // Its exit status, or 128 + the signal that ended it; -1 while it runs.
    int Status() const { return status_; }
    void Stop();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs a program to its end; its status as Child::Status, -1 when it did not end
// within the limit (it is then killed) or could not start.
int RunProgram(const std::vector<std::string> &args,
               std::chrono::milliseconds limit = std::chrono::seconds(30));
