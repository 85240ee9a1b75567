/*
 * Runs xdotool as a child process and writes it one text command a line; nothing is read back, so
 * true means the line went into the pipe, not that the pointer has moved.
 */
#include "xdotool_pipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

Hand::~Hand() {
    if (pipe_ >= 0) close(pipe_);   // xdotool ends at the end of its input
    // Only after the close above: with the pipe still open xdotool would read on and this wait
    // would hang.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

bool Hand::Start(std::string *error) {
    signal(SIGPIPE, SIG_IGN);   // a hand that has gone is a false answer, not a signal
    int ends[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open; the copy made on descriptor 0 stays open.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = "no pipe for xdotool";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char name[] = "xdotool", fromInput[] = "-";
    char *argv[] = {name, fromInput, nullptr};
    const int failed = posix_spawnp(&pid_, "xdotool", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With no reader left here, a write fails once xdotool exits.
    close(ends[0]);
    if (failed) {
        close(ends[1]);
        pid_ = -1;
        *error = "cannot start xdotool";
        return false;
    }
    pipe_ = ends[1];
    return true;
}

bool Hand::Say(const std::string &line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(pipe_, text.data() + done, text.size() - done);
        // Interrupted before writing anything: the same bytes go again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

bool Hand::MoveTo(int screenX, int screenY) {
    return Say("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY));
}

bool Hand::Tap() { return Say("click 1"); }

bool Hand::Key(const std::string &name) { return Say("key " + name); }
