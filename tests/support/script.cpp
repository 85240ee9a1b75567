/*
 * Runs the whole program with OnWait as its idle hook, which performs at most one step per wait.
 * The script and its counters are shared by the file, so scripts must run one after another.
 */
#include "script.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/main.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"

namespace {

std::vector<Step> script;
size_t nextStep;
int waits;
void (*beforeStep)();
enum { MAX_WAITS = 100000 };

void OnWait() {
    if (beforeStep) beforeStep();
    if (++waits > MAX_WAITS) return HeadlessQuit();
    if (nextStep < script.size() && script[nextStep].ready()) script[nextStep++].act();
}

}  // namespace

void RunScript(std::vector<Step> steps, void (*everyWait)()) {
    script = std::move(steps);
    nextStep = 0;
    waits = 0;
    beforeStep = everyWait;
    HeadlessSetIdleHook(OnWait);
    EXPECT_EQ(PilotMain(1), 0u);
    HeadlessSetIdleHook(nullptr);
    beforeStep = nullptr;
    EXPECT_EQ(nextStep, script.size()) << "the script stalled at step " << nextStep;
}

int ScriptWaits() { return waits; }

std::function<bool()> HeldFor(std::function<bool()> condition, uint32_t ms) {
    // Copies of the returned function share this start time, and a lapse of the condition does not
    // reset it: first true at 200 with ms 50, it is ready from 250 whenever the condition holds.
    auto since = std::make_shared<uint32_t>(0);
    auto seen = std::make_shared<bool>(false);
    return [=] {
        if (!condition()) return false;
        if (!*seen) *since = TimGetTicks(), *seen = true;
        return TimGetTicks() - *since >= ms;
    };
}
