// The player's hand: one xdotool that takes its commands as they come, so a
// tap costs a line on a pipe rather than the start of a program.
#pragma once
#include <string>
#include <sys/types.h>

class Hand {
public:
    Hand() = default;
    ~Hand();
    Hand(const Hand &) = delete;
    Hand &operator=(const Hand &) = delete;

    bool Start(std::string *error);
    // Each false when xdotool has gone.
    bool MoveTo(int screenX, int screenY);
    bool Tap();                      // press and release where the pointer is
    bool Key(const std::string &name);

private:
    bool Say(const std::string &line);

    pid_t pid_ = -1;
    int pipe_ = -1;
};
