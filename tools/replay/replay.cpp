// vantorel-replay unlock --game DIR [--pack NAME] --level N
// vantorel-replay play --game DIR [--pack NAME] --level N --taps FILE [--late-by MS] [--verbose]
// unlock: the game in DIR, started headless, unlocks level N of the pack as if
// the levels before it had been won, and saves that as it saves any progress.
// play: with the real program running from DIR in a window on the X display,
// chooses the level through the menu as a person would and plays the kept
// schedule in real time, a tap at a time, timed from what the window shows:
// the frames are reckoned from the first frame of play and set right whenever
// the time bar moves. It must end on the level summary. Prints one line of
// figures and exits 0 when the level is won; else says why and exits 1.
// --late-by plays a slow hand, each tap MS after its moment: the taps must be
// seen landing that late on average, else it exits 1. --verbose adds a line
// a tap: when it was sent and where it landed.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "frame_clock.h"
#include "game/GameState.h"
#include "game_window.h"
#include "platform/SDLinterface.h"
#include "xdotool_pipe.h"
#include "rehearsal.h"
#include "tool_files.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

double Now() { return std::chrono::duration<double, std::milli>(Clock::now() - kStart).count(); }
void SleepUntil(double ms) { std::this_thread::sleep_until(kStart + std::chrono::duration<double, std::milli>(ms)); }

constexpr double kFrameMs = 1000.0 / double(FRAMES_PER_SECOND);
constexpr double kLookMs = 3;             // how often the screen is read: well inside a frame
constexpr double kBlindMs = 15;           // a change seen after a longer gap is not timed
// A time bar's move seen after a gap up to a frame still tells its frame, and
// its moment to half the gap: better than a count a busy machine's bunched
// pictures have set wrong.
constexpr double kBarBlindMs = kFrameMs;
constexpr int kFramesToSeeATap = 10;      // a tap not seen this many frames after its own is lost
constexpr double kStalledMs = 5000;       // a time bar this late has stopped, not lagged on a busy machine
constexpr double kScreenWaitMs = 10000;   // for a menu page, the window, the level summary
constexpr double kWindowWaitSeconds = 30;
constexpr double kMenuLikeness = 1;          // one level number differs from the next in a few dozen pixels
constexpr double kBoardLikeness = 0.97;   // the first cars may already stand on their depots
constexpr double kSummaryLikeness = 0.95;
// A hand late by some frames lands that many frames late on average; a loaded
// machine's clicks and looks lag by up to a frame more, and there one tap's
// reckoning can be two frames off, so only the mean is judged.
constexpr double kLateBelow = 1, kLateAbove = 1.5;

struct Options {
    std::string command, game, tapsFile;
    Choice choice{"", 0};
    double lateByMs = 0;
    bool verbose = false;
};

bool ParseOptions(int argc, char **argv, Options *options) {
    if (argc < 2) return false;
    options->command = argv[1];
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            options->verbose = true;
            i--;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string value = argv[i + 1];
        if (name == "--game") options->game = value;
        else if (name == "--pack") options->choice.pack = value;
        else if (name == "--level") options->choice.level = std::atoi(value.c_str());
        else if (name == "--taps") options->tapsFile = value;
        else if (name == "--late-by") options->lateByMs = std::atof(value.c_str());
        else return false;
    }
    const bool play = options->command == "play";
    return (play || options->command == "unlock") && !options->game.empty() && options->choice.level > 0 &&
           play == !options->tapsFile.empty();
}

int Failure(const std::string &message) {
    std::fprintf(stderr, "vantorel-replay: %s\n", message.c_str());
    return 1;
}

bool ReadSchedule(const std::string &path, Schedule *schedule, uint32_t *hash, std::string *error) {
    std::string text;
    if (!ReadFileText(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    if (!ScheduleFromText(text, schedule, hash, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

double LoadAverage() {
    double load = -1;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = -1;
        std::fclose(file);
    }
    return load;
}

// Looks until every picture shows, or the deadline passes.
bool WaitToSee(GameWindow &window, const std::vector<Picture> &pictures, double likeness, double waitMs) {
    const double deadline = Now() + waitMs;
    for (;;) {
        bool all = true;
        for (const Picture &picture : pictures) all = all && Likeness(window.Grab(picture.area), picture) >= likeness;
        if (all) return true;
        if (Now() > deadline) return false;
        SleepUntil(Now() + 20);
    }
}

bool Touch(Hand &hand, const GameWindow &window, int deviceX, int deviceY) {
    return hand.MoveTo(window.ScreenX(deviceX), window.ScreenY(deviceY)) && hand.Tap();
}

// A tap as it went: when it was meant and sent, and when the crossing was
// seen to switch.
struct TapRecord {
    double aimedMs = 0, sentMs = -1, seenMs = -1;
};

// Plays the level from its first frame, seen on screen, to its summary,
// watching the whole logical screen every few milliseconds: every new picture
// there is a frame, and the time bar tells some of them exactly.
class RealTimePlay {
public:
    RealTimePlay(const Rehearsal &rehearsal, GameWindow &window, Hand &hand, double lateByMs)
        : rehearsal_(rehearsal), window_(window), hand_(hand), lateByMs_(lateByMs), clock_(kFrameMs, rehearsal.moves),
          taps_(rehearsal.taps.size()) {
        for (int frame = 1; frame <= rehearsal.wonInFrame; frame++)
            if (rehearsal.barAfter[size_t(frame)] != rehearsal.barAfter[size_t(frame) - 1]) barMoves_.push_back(frame);
    }

    // start: the menu's tap that starts the level. The screen is watched from
    // before it, so the first frame is seen as it comes.
    bool Play(const MenuStep &start, std::string *error) {
        if (!window_.Watch(LogicalArea(0, 0, LOGICAL_SIZE - 1, LOGICAL_SIZE - 1), error)) return false;
        double seen, blind;
        TakeAgain(&seen, &blind);
        if (!Touch(hand_, window_, start.deviceX, start.deviceY)) {
            *error = "xdotool has gone";
            return false;
        }
        // The hand goes to the first crossing at once: a pointer moved just
        // after a click reaches the game some milliseconds later.
        if (!MoveToTap(0, error) || !FirstFrame(error)) return false;
        while (!wonSooner_ && (nextTap_ < taps_.size() || watching_ < taps_.size() || nextMove_ < barMoves_.size())) {
            if (!SendDueTap(error) || !LookAgain(error)) return false;
            SleepUntil(NextLook());
        }
        if (!wonSooner_ && !WaitToSee(window_, {rehearsal_.summary}, kSummaryLikeness, kScreenWaitMs)) {
            *error = "not won: no level summary on screen " + std::to_string(int(kScreenWaitMs / 1000)) +
                     " s after frame " + std::to_string(rehearsal_.wonInFrame) + ", in which the game itself won it";
            return false;
        }
        return true;
    }

    // When each tap was sent, from the first frame's picture, and the frame
    // it landed in against its own.
    std::string EachTap() const {
        std::string lines;
        for (size_t i = 0; i < nextTap_; i++) {
            const Tap &tap = rehearsal_.taps[i].tap;
            char line[160];
            std::snprintf(line, sizeof line, "  tap %zu on column %d row %d for frame %d: sent at %.1f ms (%+.1f), ",
                          i + 1, tap.column, tap.row, tap.frame, taps_[i].sentMs - firstMs_,
                          taps_[i].sentMs - taps_[i].aimedMs);
            lines += line;
            if (taps_[i].seenMs < 0) {
                lines += "not seen\n";
            } else {
                std::snprintf(line, sizeof line, "landed %+d\n", clock_.FrameAt(taps_[i].seenMs) - tap.frame);
                lines += line;
            }
        }
        return lines;
    }

    std::string Figures() const {
        const std::vector<int> landed = Landings();
        int latest = INT_MIN, earliest = INT_MAX;
        for (int off : landed) {
            latest = std::max(latest, off);
            earliest = std::min(earliest, off);
        }
        if (landed.empty()) latest = earliest = 0;
        double slowestSend = 0;
        for (const TapRecord &record : taps_)
            if (record.seenMs >= 0) slowestSend = std::max(slowestSend, record.sentMs - record.aimedMs);
        const int lastFrame = lastMoveFrame_;
        const double pace = lastFrame > 0 ? (lastMoveMs_ - firstMs_) / lastFrame : kFrameMs;
        char line[300];
        std::snprintf(line, sizeof line,
                      "taps=%zu/%zu landed=%+d..%+d frames mean=%+.2f send-delay-max=%.1fms frame=%.2fms "
                      "behind=%.0fms recounts=%d frames=%d%s",
                      landed.size(), taps_.size(), earliest, latest, MeanLanding(), slowestSend, pace,
                      Behind(lastFrame),
                      clock_.Recounts(), rehearsal_.wonInFrame + 1,
                      rehearsal_.afterTheWin ? (" after-the-win=" + std::to_string(rehearsal_.afterTheWin)).c_str() : "");
        return line;
    }

    // A hand lateByMs slow must be seen landing that late.
    bool SeenLate(double lateByMs, std::string *error) const {
        const double frames = lateByMs / kFrameMs, mean = MeanLanding();
        if (mean >= frames - kLateBelow && mean <= frames + kLateAbove) return true;
        char line[200];
        std::snprintf(line, sizeof line, "a hand %.0f ms late (%.1f frames) was seen landing %+.2f frames on average",
                      lateByMs, frames, mean);
        *error = line;
        return false;
    }

private:
    // For each tap seen, the frame it landed in against its own.
    std::vector<int> Landings() const {
        std::vector<int> landed;
        for (size_t i = 0; i < taps_.size(); i++)
            if (taps_[i].seenMs >= 0) landed.push_back(clock_.FrameAt(taps_[i].seenMs) - rehearsal_.taps[i].tap.frame);
        return landed;
    }

    double MeanLanding() const {
        const std::vector<int> landed = Landings();
        double sum = 0;
        for (int off : landed) sum += off;
        return landed.empty() ? 0 : sum / double(landed.size());
    }

    // Frames never come early: a little ahead is the first sighting's own delay.
    double Behind(int frame) const { return std::max(0.0, clock_.Behind(frame, lastMoveMs_)); }

    // A take of the screen, and when: halfway through reading it, and for a
    // change, halfway since the take before, with how long that was.
    bool TakeAgain(double *seenMs, double *blindMs) {
        const double before = Now();
        const bool changed = window_.Take();
        const double moment = (before + Now()) / 2;
        *blindMs = lastTakeMs_ < 0 ? INFINITY : moment - lastTakeMs_;
        *seenMs = moment - *blindMs / 2;
        lastTakeMs_ = moment;
        return changed;
    }

    int BarWidth() const { return WholeMatch(window_.Part(rehearsal_.timeBar[0].area), rehearsal_.timeBar); }

    // The first frame of play is the first with the time bar short of full.
    bool FirstFrame(std::string *error) {
        const double deadline = Now() + kScreenWaitMs;
        for (;;) {
            double seen, blind;
            TakeAgain(&seen, &blind);
            if (BarWidth() == rehearsal_.barAfter[0]) {
                firstMs_ = seen;
                clock_.Known(0, seen);
                if (blind > kBlindMs) clock_.Missed();
                break;
            }
            if (Now() > deadline) {
                *error = "the level's first frame never showed";
                return false;
            }
            SleepUntil(Now() + kLookMs);
        }
        if (Likeness(window_.Part(rehearsal_.board.area), rehearsal_.board) < kBoardLikeness) {
            *error = "the window shows another board than " + rehearsal_.levelName;
            return false;
        }
        return true;
    }

    bool MoveToTap(size_t tap, std::string *error) {
        if (tap >= taps_.size()) return true;
        const TapSight &sight = rehearsal_.taps[tap];
        if (!hand_.MoveTo(window_.ScreenX(sight.deviceX), window_.ScreenY(sight.deviceY))) {
            *error = "xdotool has gone";
            return false;
        }
        return true;
    }

    double Moment(size_t tap) const { return clock_.TapMoment(rehearsal_.taps[tap].tap.frame) + lateByMs_; }

    bool SendDueTap(std::string *error) {
        if (nextTap_ >= taps_.size()) return true;
        TapRecord &record = taps_[nextTap_];
        record.aimedMs = Moment(nextTap_);
        if (Now() < record.aimedMs) return true;
        if (!hand_.Tap()) {
            *error = "xdotool has gone";
            return false;
        }
        record.sentMs = Now();
        return MoveToTap(++nextTap_, error);
    }

    // One take, and all that it shows: a frame, perhaps known by the time bar,
    // and crossings switched by taps.
    bool LookAgain(std::string *error) {
        double seen, blind;
        if (!TakeAgain(&seen, &blind)) return Running(seen, error);
        const bool timed = blind <= kBlindMs;
        if (!timed) clock_.Missed();
        const int width = BarWidth();
        const int shown = nextMove_ < barMoves_.size() ? rehearsal_.barAfter[size_t(barMoves_[nextMove_]) - 1]
                                                       : rehearsal_.barAfter.back();
        if (nextMove_ < barMoves_.size() && width == rehearsal_.barAfter[size_t(barMoves_[nextMove_])]) {
            if (blind <= kBarBlindMs) clock_.Known(barMoves_[nextMove_], seen);
            if (timed) {
                lastMoveFrame_ = barMoves_[nextMove_];
                lastMoveMs_ = seen;
            }
            nextMove_++;
        } else if (width == shown) {
            if (timed) clock_.Shown(seen);
        } else if (width > shown) {
            *error = "lost: the level began again, a tap falling on \"yes\" of the screen that ends a lost game";
            return false;
        } else {
            *error = "the time bar shows " + (width < 0 ? std::string("nothing it can show") : std::to_string(width)) +
                     " where " + std::to_string(shown) + " or less by one was due: the level is not in play";
            return false;
        }
        return SeeTappedCrossings(seen, error);
    }

    // Nothing new on screen: fine while the time bar is not overdue.
    // Frames that stop before the win the game itself played are a level
    // lost, unless it was won a little sooner.
    bool Running(double ms, std::string *error) {
        if (nextMove_ >= barMoves_.size() || ms <= clock_.Expected(barMoves_[nextMove_]) + kStalledMs) return true;
        if (Likeness(window_.Part(rehearsal_.summary.area), rehearsal_.summary) >= kSummaryLikeness) {
            wonSooner_ = true;
            return true;
        }
        *error = "lost: the frames stopped before frame " + std::to_string(barMoves_[nextMove_]) +
                 ", and no level summary shows (a crash?)";
        return false;
    }

    bool SeeTappedCrossings(double seen, std::string *error) {
        for (size_t i = watching_; i < nextTap_; i++) {
            TapRecord &record = taps_[i];
            if (record.seenMs >= 0) continue;
            const TapSight &sight = rehearsal_.taps[i];
            if (WhichOfTwo(window_.Part(sight.crossing[0].area), sight.crossing[0], sight.crossing[1]) == sight.opens) {
                record.seenMs = seen;
            } else if (seen > clock_.Expected(sight.tap.frame + kFramesToSeeATap)) {
                *error = "the tap for frame " + std::to_string(sight.tap.frame) + " on column " +
                         std::to_string(sight.tap.column) + " row " + std::to_string(sight.tap.row) +
                         " did not switch the crossing";
                return false;
            }
        }
        while (watching_ < nextTap_ && taps_[watching_].seenMs >= 0) watching_++;
        return true;
    }

    double NextLook() const {
        const double next = Now() + kLookMs;
        return nextTap_ < taps_.size() ? std::min(next, Moment(nextTap_)) : next;
    }

    const Rehearsal &rehearsal_;
    GameWindow &window_;
    Hand &hand_;
    double lateByMs_;
    FrameClock clock_;
    std::vector<TapRecord> taps_;
    std::vector<int> barMoves_;   // the frames after which the time bar is shorter
    size_t nextTap_ = 0, watching_ = 0, nextMove_ = 0;
    double firstMs_ = 0, lastMoveMs_ = 0, lastTakeMs_ = -1;
    int lastMoveFrame_ = 0;
    bool wonSooner_ = false;
};

int Play(const Options &options) {
    Schedule schedule;
    uint32_t hash = 0;
    std::string error;
    if (!ReadSchedule(options.tapsFile, &schedule, &hash, &error)) return Failure(error);
    Rehearsal rehearsal;
    if (!Rehearse(options.game, options.choice, schedule, hash, &rehearsal, &error))
        return Failure(LevelName(options.choice) + ": " + error);

    GameWindow window;
    Hand hand;
    if (!hand.Start(&error) || !window.Find("Vantorel", kWindowWaitSeconds, &error)) return Failure(error);
    if (!WaitToSee(window, rehearsal.menu, kMenuLikeness, kScreenWaitMs))
        return Failure("the window does not show the menu");
    for (size_t i = 0; i + 1 < rehearsal.steps.size(); i++) {
        const MenuStep &step = rehearsal.steps[i];
        if (!Touch(hand, window, step.deviceX, step.deviceY)) return Failure("xdotool has gone");
        if (!WaitToSee(window, step.shows, kMenuLikeness, kScreenWaitMs))
            return Failure("the menu did not answer its tap " + std::to_string(i + 1) + " on the way to " +
                           rehearsal.levelName);
    }
    RealTimePlay play(rehearsal, window, hand, options.lateByMs);
    if (!play.Play(rehearsal.steps.back(), &error) ||
        (options.lateByMs > 0 && !play.SeenLate(options.lateByMs, &error))) {
        if (options.verbose) std::fputs(play.EachTap().c_str(), stderr);
        return Failure(rehearsal.levelName + ": " + error + "; " + play.Figures());
    }
    std::printf("%s: won %s load=%.2f\n%s", rehearsal.levelName.c_str(), play.Figures().c_str(), LoadAverage(),
                options.verbose ? play.EachTap().c_str() : "");
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: vantorel-replay unlock --game DIR [--pack NAME] --level N\n"
                     "       vantorel-replay play --game DIR [--pack NAME] --level N --taps FILE [--late-by MS] "
                     "[--verbose]\n");
        return 2;
    }
    if (options.command == "unlock") {
        std::string error;
        return Unlock(options.game, options.choice, &error) ? 0 : Failure(error);
    }
    return Play(options);
}
