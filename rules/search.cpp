#include "rules/search.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "game/GameState.h"
#include "game/Step.h"
#include "rules/routes.h"

namespace {

// One of the games a plan is played in at once: its taps land a few frames
// off the plan's, as a hand would land them.
struct Shadow {
    GameState state;
    Schedule pending;   // taps still to land, frames rising
    int until = 0;      // a probe's last frame; 0 for a game played to the end
};

// A plan in the beam: the taps decided so far and the games they are played in.
struct Game {
    std::vector<Shadow> shadows;
    Schedule taps;
    int frame = 0;   // of the next step: its games may have ended before it
    int64_t rank = 0;
};

enum {
    DELIVERY_WORTH = 10000,   // beats any amount of progress
    TAP_COST = 4,             // as much as a car waiting two frames
};

// How far along its route a car of a kind is, in pixels, by the cell under
// its centre and its direction.
class Progress {
public:
    explicit Progress(const LevelBytes &level) : cells_(size_t(CAR_KINDS * BOARD_CELLS * 4), kNowhere) {
        for (const Route &route : TraceRoutes(level)) {
            const int depot = route.row * BOARD_COLUMNS + route.column;
            cells_[size_t(Key(route.kind, depot, (level[size_t(depot)] - DepotFirst) % 4))] = 0;
            for (size_t i = 0; i < route.steps.size(); i++) {
                const RouteStep &step = route.steps[i];
                const int cell = step.row * BOARD_COLUMNS + step.column;
                const int distance = int(i + 1) * CELL_SIZE;
                cells_[size_t(Key(route.kind, cell, step.entered))] = distance;
                cells_[size_t(Key(route.kind, cell, step.direction))] = distance;
            }
        }
    }

    int64_t Of(const GameState &game) const {
        int64_t total = 0;
        for (int i = 0; i < game.carCount; i++) {
            const int column = (game.carX[i] + CELL_SIZE / 2) / CELL_SIZE;
            const int row = (game.carY[i] + CELL_SIZE / 2) / CELL_SIZE;
            const int key = Key(game.carKind[i], row * BOARD_COLUMNS + column, game.carDir[i]);
            if (key < 0 || key >= int(cells_.size())) continue;
            if (cells_[size_t(key)] != kNowhere) total += cells_[size_t(key)];
        }
        return total;
    }

private:
    static constexpr int kNowhere = -1;   // no route of the kind passes this way
    static int Key(int kind, int cell, int direction) { return (kind * BOARD_CELLS + cell) * 4 + direction; }
    std::vector<int> cells_;
};

// What tells two games apart for the rest of the level.
uint64_t GameKey(const GameState &game) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void *data, size_t size) {
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(game.board, sizeof game.board);
    mix(&game.carCount, sizeof game.carCount);
    const size_t cars = size_t(std::clamp(game.carCount, 0, int(MAX_CARS))) * sizeof(int32_t);
    mix(game.carX, cars);
    mix(game.carY, cars);
    mix(game.carDir, cars);
    mix(game.carKind, cars);
    mix(game.wavesLeft, sizeof game.wavesLeft);
    mix(game.waveTimer, sizeof game.waveTimer);
    return hash;
}

std::vector<Tap> Crossings(const GameState &game) {
    std::vector<Tap> crossings;
    for (int cell = 0; cell < BOARD_CELLS; cell++)
        if (StepSwitch(game.board[cell]) != game.board[cell])
            crossings.push_back({0, cell % BOARD_COLUMNS, cell / BOARD_COLUMNS});
    return crossings;
}

// Takes the shorter schedule when it still wins: the game is played on from
// the first tap it drops.
bool Shortened(Recording *game, Schedule shorter) {
    if (game->Play(shorter).ending != Ending::Won) return false;
    *game = Recording(*game, shorter);
    return true;
}

// A way of making a plan more robust or shorter, a piece at a time: Step
// does one trial and says whether the way has ended.
class Improvement {
public:
    virtual ~Improvement() = default;
    virtual bool Step() = 0;
    virtual Schedule Result() const = 0;
};

// Drops the taps the win does not need: single ones, from the last, then a
// tap together with the next one on the same crossing, which the search may
// add to nudge a car. A trial a step.
class Simplifying : public Improvement {
public:
    Simplifying(const LevelBytes &level, const Schedule &kept) : game_(level, kept), single_(kept.size()) {}

    bool Step() override {
        if (single_ > 0) {
            Schedule shorter = game_.schedule();
            shorter.erase(shorter.begin() + long(--single_));
            Shortened(&game_, shorter);
            return false;
        }
        const Schedule &schedule = game_.schedule();
        if (pair_ >= schedule.size()) return true;
        size_t j = pair_ + 1;
        while (j < schedule.size() &&
               (schedule[j].column != schedule[pair_].column || schedule[j].row != schedule[pair_].row))
            j++;
        if (j < schedule.size()) {
            Schedule shorter = schedule;
            shorter.erase(shorter.begin() + long(j));
            shorter.erase(shorter.begin() + long(pair_));
            if (Shortened(&game_, shorter)) return false;
        }
        pair_++;
        return false;
    }

    Schedule Result() const override { return game_.schedule(); }

private:
    Recording game_;
    size_t single_;     // taps still to try alone, from the last
    size_t pair_ = 0;   // the first tap of the next pair tried
};

constexpr int kWindowScan = 40;   // frames a tap's window is looked for, each way
constexpr int kCentringPasses = 8;

// Whether tap i may stand on `frame` as far as the hand goes: far enough from
// its neighbours, and no window of frames made too busy.
bool HandAllows(const Schedule &schedule, size_t i, int frame, const HandRule &rule) {
    if (frame < 0) return false;
    if (i > 0 && frame - schedule[i - 1].frame < rule.minGap) return false;
    if (i + 1 < schedule.size() && schedule[i + 1].frame - frame < rule.minGap) return false;
    Schedule moved = schedule;
    moved[i].frame = frame;
    return BusiestWindow(moved) <= rule.maxTapsInWindow;
}

// The last frame, going `direction` from tap i's own, on which it alone may
// stand and the level is still won.
int WindowEnd(const Recording &game, size_t i, int direction, const HandRule &rule) {
    const Schedule &schedule = game.schedule();
    int end = schedule[i].frame;
    for (int by = 1; by <= kWindowScan; by++) {
        const int frame = schedule[i].frame + direction * by;
        if (!HandAllows(schedule, i, frame, rule)) break;
        Schedule moved = schedule;
        moved[i].frame = frame;
        if (game.Replay(moved, std::min(frame, schedule[i].frame)).ending != Ending::Won) break;
        end = frame;
    }
    return end;
}

// Moves each tap to the middle of its window, over and over until none
// moves. A tap's window a step.
class Centring : public Improvement {
public:
    Centring(const LevelBytes &level, const Schedule &schedule, const HandRule &rule)
        : schedule_(schedule), game_(level, schedule), rule_(rule) {}

    bool Step() override {
        if (tap_ < schedule_.size()) {
            const int middle = (WindowEnd(game_, tap_, -1, rule_) + WindowEnd(game_, tap_, 1, rule_)) / 2;
            if (middle != schedule_[tap_].frame) {
                schedule_[tap_].frame = middle;
                game_ = Recording(game_, schedule_);
                moved_ = true;
            }
            tap_++;
            return false;
        }
        tap_ = 0;
        const bool ended = !moved_ || ++pass_ >= kCentringPasses;
        moved_ = false;
        return ended;
    }

    Schedule Result() const override { return schedule_; }

private:
    Schedule schedule_;
    Recording game_;
    HandRule rule_;
    size_t tap_ = 0;
    int pass_ = 0;
    bool moved_ = false;
};

bool MeetsRule(const HandFigures &figures, const HandRule &rule) { return HandProblems(figures, rule).empty(); }

// Better first: meeting the rule, then fewer taps, then more games won under
// jitter, then more slack.
bool Better(const SearchResult &a, const SearchResult &b, const HandRule &rule) {
    const bool aMeets = MeetsRule(a.hand, rule), bMeets = MeetsRule(b.hand, rule);
    if (aMeets != bMeets) return aMeets;
    if (aMeets && a.schedule.size() != b.schedule.size()) return a.schedule.size() < b.schedule.size();
    if (a.hand.jitterWon != b.hand.jitterWon) return a.hand.jitterWon > b.hand.jitterWon;
    if (a.hand.leastSlack != b.hand.leastSlack) return a.hand.leastSlack > b.hand.leastSlack;
    return a.schedule.size() < b.schedule.size();
}

int TapsSince(const Schedule &taps, int frame) {
    int count = 0;
    for (size_t i = taps.size(); i-- > 0 && taps[i].frame > frame - kHandWindowFrames;) count++;
    return count;
}

// The plan itself, and all its taps as early and as late as one may move.
constexpr int kFixedShadows = 3;
// A tap moved alone shows what it does to the game within this many frames.
constexpr int kProbeFrames = 60;

// How far shadow `shadow` lands tap `tap` from the plan: the plan itself, all
// taps as early and as late as the hand may move one, then taps spread at
// random within the jitter, the same for the same tap in every run.
int ShadowOffset(int shadow, size_t tap, const HandRule &rule) {
    switch (shadow) {
    case 0: return 0;
    case 1: return -rule.soloSlack;
    case 2: return rule.soloSlack;
    default: break;
    }
    uint32_t mixed = uint32_t(shadow) * 2654435761u ^ uint32_t(tap) * 40503u;
    mixed ^= mixed >> 15;
    mixed *= 2246822519u;
    mixed ^= mixed >> 13;
    return int(mixed % uint32_t(2 * rule.jitter + 1)) - rule.jitter;
}

// A shadow's game through one step of the beam with no new tap: the records
// after each frame and the taps landed by then. A plan with a new tap plays
// as this game until its tap falls due.
struct StepFrames {
    std::vector<GameState> states = {};   // after 0, 1, ... frames, while playing
    std::vector<size_t> landed = {};
};

// Plays the shadow's game `frames` frames on, landing its pending taps; two
// that fall in one frame land one frame apart. The records go to *kept.
void PlayShadow(Shadow *shadow, int frames, int64_t *framesPlayed, StepFrames *kept = 0) {
    GameState &game = shadow->state;
    size_t landed = 0;
    if (kept) {
        kept->states.reserve(size_t(frames) + 1);
        kept->landed.reserve(size_t(frames) + 1);
        kept->states.assign(1, game);
        kept->landed.assign(1, 0);
    }
    for (int frame = 0; frame < frames && game.state == Playing; frame++) {
        const bool due = !shadow->pending.empty() && shadow->pending.front().frame <= StepFramesPlayed(&game);
        PlayFrame(&game, due ? &shadow->pending.front() : 0);
        if (due) shadow->pending.erase(shadow->pending.begin()), landed++;
        (*framesPlayed)++;
        if (kept) kept->states.push_back(game), kept->landed.push_back(landed);
    }
}

// Plays the shadow through the step whose first frame is `start`: until its
// new tap lands, on the frame `landing`, it is the game without that tap, so
// it is taken from there and played on.
void PlayShadowFrom(Shadow *shadow, const StepFrames &untapped, int start, int landing, int frames,
                    int64_t *framesPlayed) {
    const size_t same = std::min(size_t(std::clamp(landing - start, 0, frames)), untapped.states.size() - 1);
    shadow->state = untapped.states[same];
    shadow->pending.erase(shadow->pending.begin(), shadow->pending.begin() + long(untapped.landed[same]));
    PlayShadow(shadow, frames - int(same), framesPlayed);
}

void AddPending(Shadow *shadow, const Tap &tap) {
    Schedule &pending = shadow->pending;
    pending.insert(std::upper_bound(pending.begin(), pending.end(), tap,
                                    [](const Tap &a, const Tap &b) { return a.frame < b.frame; }),
                   tap);
}

// The plan with one more tap, landed by each shadow at its own offset, played
// through the step: the plan's tap is due rule.soloSlack frames after the
// step, so the earliest shadow lands it at once. Two probes start from the
// plan's own game and land every tap as planned but the new one, moved alone
// as early or as late as the hand may move it; they are played for
// kProbeFrames. `untapped` holds the step of each of the plan's shadows
// played without the tap.
Game WithTap(const Game &game, const Tap &crossing, const std::vector<StepFrames> &untapped, const HandRule &rule,
             int64_t *framesPlayed) {
    const int frame = game.frame;
    Game tapped = game;
    Tap tap = crossing;
    tap.frame = frame + rule.soloSlack;
    tapped.taps.push_back(tap);
    for (size_t i = 0; i < tapped.shadows.size(); i++) {
        Tap landed = tap;
        if (tapped.shadows[i].until == 0) landed.frame += ShadowOffset(int(i), tapped.taps.size() - 1, rule);
        AddPending(&tapped.shadows[i], landed);
        PlayShadowFrom(&tapped.shadows[i], untapped[i], frame, landed.frame, rule.minGap, framesPlayed);
    }
    for (int direction : {-1, 1}) {
        Shadow probe = game.shadows[0];
        probe.until = frame + kProbeFrames;
        const Tap moved = {tap.frame + direction * rule.soloSlack, tap.column, tap.row};
        AddPending(&probe, moved);
        PlayShadowFrom(&probe, untapped[0], frame, moved.frame, rule.minGap, framesPlayed);
        tapped.shadows.push_back(std::move(probe));
    }
    tapped.frame += rule.minGap;
    return tapped;
}

// Probes whose time is up leave the plan.
void DropEndedProbes(Game *game) {
    auto ended = [game](const Shadow &shadow) {
        return shadow.until > 0 && (game->frame >= shadow.until || shadow.state.state == LevelDone);
    };
    game->shadows.erase(std::remove_if(game->shadows.begin(), game->shadows.end(), ended), game->shadows.end());
}

bool AllWon(const Game &game) {
    return std::all_of(game.shadows.begin(), game.shadows.end(),
                       [](const Shadow &shadow) { return shadow.state.state == LevelDone; });
}

bool AnyLost(const Game &game) {
    return std::any_of(game.shadows.begin(), game.shadows.end(), [](const Shadow &shadow) {
        return shadow.state.state != Playing && shadow.state.state != LevelDone;
    });
}

// The plan's worth so far: its worst game's cars delivered and come along
// their routes, less a little for every tap.
int64_t Rank(const Game &game, const Progress &progress) {
    int64_t worst = INT64_MAX;
    for (const Shadow &shadow : game.shadows) {
        if (shadow.until > 0) continue;
        worst = std::min(worst, int64_t(shadow.state.score / 5) * DELIVERY_WORTH + progress.Of(shadow.state));
    }
    return worst - int64_t(game.taps.size()) * TAP_COST;
}

// One plan of the beam carried rule.minGap frames on, with no tap and with a
// tap on each crossing: each played at once in games whose taps land early
// and late as a hand's do. Plans won in all of them go to *wins, up to
// options.winsTried; the rest that are new go to *next.
void Expand(const Game &game, const std::vector<Tap> &crossings, const Progress &progress, const HandRule &rule,
            const SearchOptions &options, std::vector<Game> *next, std::unordered_set<uint64_t> *seen,
            std::vector<Schedule> *wins, int64_t *framesPlayed) {
    Game untapped = game;
    std::vector<StepFrames> steps(untapped.shadows.size());
    for (size_t i = 0; i < steps.size(); i++) PlayShadow(&untapped.shadows[i], rule.minGap, framesPlayed, &steps[i]);
    untapped.frame += rule.minGap;
    for (int option = -1; option < int(crossings.size()); option++) {
        if (option >= 0 && TapsSince(game.taps, game.frame + rule.soloSlack) >= rule.maxTapsInWindow) break;
        Game played = option < 0 ? untapped : WithTap(game, crossings[size_t(option)], steps, rule, framesPlayed);
        if (AnyLost(played)) continue;
        DropEndedProbes(&played);
        if (AllWon(played)) {
            if (int(wins->size()) < options.winsTried) wins->push_back(std::move(played.taps));
            continue;
        }
        if (!seen->insert(GameKey(played.shadows[0].state)).second) continue;
        played.rank = Rank(played, progress);
        next->push_back(std::move(played));
    }
}

// The best options.beamWidth of the plans carried on.
std::vector<Game> Narrowed(std::vector<Game> next, const SearchOptions &options) {
    const size_t width = std::min(next.size(), size_t(options.beamWidth));
    std::partial_sort(next.begin(), next.begin() + long(width), next.end(),
                      [](const Game &a, const Game &b) { return a.rank > b.rank; });
    next.resize(width);
    return next;
}

SearchResult Judged(const LevelBytes &level, const Schedule &schedule, const HandRule &rule) {
    SearchResult judged;
    judged.schedule = schedule;
    const Recording game(level, schedule);
    judged.play = game.result();
    judged.won = judged.play.ending == Ending::Won;
    if (judged.won) judged.hand = MeasureHand(game, rule);
    return judged;
}

// The best of the plans found, as they come from the beam, are improved.
constexpr int kWinsImproved = 3;

// Games of its own a nudge is judged on, not those the figures are measured on.
constexpr unsigned kNudgeSeed = kJitterSeed + 1;
constexpr int kNudgeGames = 300;

// Moves single taps a frame or two where the plan then wins more games with
// every tap landing a little off.
class Nudging : public Improvement {
public:
    Nudging(const LevelBytes &level, const Schedule &kept, const HandRule &rule)
        : best_(level, kept), rule_(rule), bestWon_(JitterWins(best_, rule.jitter, kNudgeGames, kNudgeSeed)) {}

    bool Step() override {
        static constexpr int kMoves[] = {-2, -1, 1, 2};
        if (tap_ >= best_.schedule().size()) return true;
        Try(tap_, kMoves[move_]);
        if (++move_ == 4) move_ = 0, tap_++;
        return false;
    }

    Schedule Result() const override { return best_.schedule(); }

private:
    void Try(size_t i, int by) {
        const Schedule &schedule = best_.schedule();
        const int frame = schedule[i].frame + by;
        if (!HandAllows(schedule, i, frame, rule_)) return;
        Schedule moved = schedule;
        moved[i].frame = frame;
        Recording game(best_, moved);
        if (game.result().ending != Ending::Won) return;
        const int won = JitterWins(game, rule_.jitter, kNudgeGames, kNudgeSeed);
        if (won <= bestWon_) return;
        bestWon_ = won;
        best_ = std::move(game);
    }

    Recording best_;
    HandRule rule_;
    int bestWon_;
    size_t tap_ = 0;
    int move_ = 0;
};

// The improvement tried in turn `step` of a round, or none: fewer taps, or taps
// in the middle of their windows or where jitter harms them least.
std::unique_ptr<Improvement> ImprovementOf(const LevelBytes &level, const SearchResult &from, int step,
                                          const HandRule &rule) {
    switch (step) {
    case 0: return std::make_unique<Centring>(level, from.schedule, rule);
    case 1: return std::make_unique<Simplifying>(level, from.schedule);
    default: break;
    }
    const bool jitterShort = from.hand.jitterWon * 100 < rule.minWonPercent * kJitterGames;
    if (!jitterShort) return nullptr;
    return std::make_unique<Nudging>(level, from.schedule, rule);
}

constexpr int kImprovementSteps = 3;

bool ByTaps(const Schedule &a, const Schedule &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const Tap &x, const Tap &y) {
        return std::tie(x.frame, x.column, x.row) < std::tie(y.frame, y.column, y.row);
    });
}

}  // namespace

// The search's state between slices. The beam goes a step at a time, one
// plan carried on per unit of work; then each win found is judged, one a
// unit; then the best are improved, one trial of an improvement a unit. Each
// round of improvement starts from the plan as the round found it.
struct ScheduleSearch::State {
    enum Phase { Beam, Judge, Improve, Ended };

    LevelBytes level;
    HandRule rule;
    SearchOptions options;
    Phase phase = Beam;
    int64_t framesPlayed = 0;
    int levelFrames = 1;

    Progress progress;
    std::vector<Tap> crossings;
    std::vector<Game> beam, next;
    std::unordered_set<uint64_t> seen;
    size_t planned = 0;   // plans of the beam carried on in this step
    std::vector<Schedule> wins;

    std::vector<SearchResult> judged;   // then the wins improved, in order
    size_t win = 0;
    SearchResult improving, roundStart;
    int step = 0;
    std::unique_ptr<Improvement> improvement;   // of the step, under way
    bool roundBetter = false;
    SearchResult best;

    State(const LevelBytes &levelBytes, const HandRule &handRule, const SearchOptions &searchOptions)
        : level(levelBytes), rule(handRule), options(searchOptions), progress(levelBytes) {
        const GameState start = LevelStartState(level);
        levelFrames = std::max(1, int(start.timeLeft));
        crossings = Crossings(start);
        beam.resize(1);
        beam[0].shadows.resize(size_t(kFixedShadows + options.randomShadows));
        for (Shadow &shadow : beam[0].shadows) shadow.state = start;
    }

    void BeamUnit() {
        if (planned < beam.size()) {
            Expand(beam[planned++], crossings, progress, rule, options, &next, &seen, &wins, &framesPlayed);
            return;
        }
        beam = Narrowed(std::move(next), options);
        next.clear();
        seen.clear();
        planned = 0;
        if (!beam.empty() && int(wins.size()) < options.winsTried) return;
        beam.clear();
        std::sort(wins.begin(), wins.end(), ByTaps);
        wins.erase(std::unique(wins.begin(), wins.end()), wins.end());
        phase = Judge;
    }

    void JudgeUnit() {
        if (judged.size() < wins.size()) {
            judged.push_back(Judged(level, wins[judged.size()], rule));
            return;
        }
        std::sort(judged.begin(), judged.end(), [this](const SearchResult &a, const SearchResult &b) {
            return a.won && (!b.won || Better(a, b, rule));
        });
        if (judged.size() > size_t(kWinsImproved)) judged.resize(kWinsImproved);
        phase = Improve;
        StartWin();
    }

    void StartWin() {
        if (win >= judged.size()) {
            best.framesPlayed = framesPlayed;
            phase = Ended;
            return;
        }
        improving = judged[win];
        roundStart = improving;
        step = 0;
        roundBetter = false;
        if (!improving.won) EndWin();
    }

    void EndWin() {
        if (improving.won && (!best.won || Better(improving, best, rule))) best = std::move(improving);
        win++;
        StartWin();
    }

    void ImproveUnit() {
        if (!improvement) {
            improvement = ImprovementOf(level, roundStart, step, rule);
            if (improvement) return;
        } else if (!improvement->Step()) {
            return;
        }
        const Schedule schedule = improvement ? improvement->Result() : roundStart.schedule;
        improvement.reset();
        step++;
        if (schedule != improving.schedule) {
            SearchResult candidate = Judged(level, schedule, rule);
            if (candidate.won && Better(candidate, improving, rule)) {
                improving = std::move(candidate);
                roundBetter = true;
            }
        }
        if (step < kImprovementSteps) return;
        if (!roundBetter) return EndWin();
        roundStart = improving;
        step = 0;
        roundBetter = false;
    }

    int Percent() const {
        switch (phase) {
        case Beam: return std::min(49, int(int64_t(beam.empty() ? 0 : beam[0].frame) * 50 / levelFrames));
        case Judge: return 50 + int(judged.size() * 10 / std::max<size_t>(1, wins.size()));
        case Improve: return 60 + int(win * 40 / std::max<size_t>(1, judged.size()));
        case Ended: break;
        }
        return 100;
    }
};

ScheduleSearch::ScheduleSearch(const LevelBytes &level, const HandRule &rule, const SearchOptions &options)
    : state_(std::make_unique<State>(level, rule, options)) {}

ScheduleSearch::~ScheduleSearch() = default;

bool ScheduleSearch::Run(int units) {
    for (int unit = 0; unit < units && !Done(); unit++) {
        switch (state_->phase) {
        case State::Beam: state_->BeamUnit(); break;
        case State::Judge: state_->JudgeUnit(); break;
        case State::Improve: state_->ImproveUnit(); break;
        case State::Ended: break;
        }
    }
    return Done();
}

bool ScheduleSearch::Done() const { return state_->phase == State::Ended; }

int ScheduleSearch::Percent() const { return state_->Percent(); }

const SearchResult &ScheduleSearch::Result() const { return state_->best; }

SearchResult SearchSchedule(const LevelBytes &level, const HandRule &rule, const SearchOptions &options) {
    ScheduleSearch search(level, rule, options);
    while (!search.Run(1 << 20)) {}
    return search.Result();
}
