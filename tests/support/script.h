// The whole program on the headless platform, driven by a script of what a
// player does once the game shows what they wait for.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// A step of a script: once ready() holds while the game waits for an event,
// act() queues what the player does next.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs PilotMain with the steps fed in order from the platform's idle hook;
// everyWait, when given, runs first at each wait. A script that stalls ends the
// program after a bound of waits, and the test fails naming the step.
void RunScript(std::vector<Step> steps, void (*everyWait)() = nullptr);

// How many times the game has waited for an event in this script so far.
int ScriptWaits();

// Ready once the virtual clock has run ms past the moment condition first held.
std::function<bool()> HeldFor(std::function<bool()> condition, uint32_t ms);
