#include "frame_clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Long enough that a millisecond's error in one sighting moves the pace by a
// few microseconds a frame, short enough to follow a machine whose load changes.
constexpr double kPaceWindowMs = 10000;
// Over less, one late frame or one look's delay would sway it.
constexpr double kShortestSpanMs = 1000;

// A change sooner than this after a frame's first is the rest of its picture:
// the next frame comes a whole frame after it.
constexpr double kSameFrame = 0.8;
// A frame this much later than due is still the next one; later than this,
// one that moved nothing came between, and the count goes by the time.
constexpr double kLateFrame = 0.9;

int Nearest(double value) { return int(std::floor(value + 0.5)); }

}  // namespace

FrameClock::FrameClock(double nominalMs, std::vector<bool> moves)
    : nominal_(nominalMs), moves_(std::move(moves)) {}

int FrameClock::Counted(double ms) const {
    const Sighting &last = sightings_.back();
    const double frames = (ms - last.ms) / Pace();
    if (frames < kSameFrame) return last.frame;
    if (missed_) return last.frame + std::max(1, Nearest(frames));
    if (frames < 1 + kLateFrame) return last.frame + 1;
    // Two frames on or a little more: one frame very late, or a first that
    // moved nothing and a second a little late.
    const size_t next = size_t(last.frame + 1);
    if (frames < 2 + kLateFrame && (next >= moves_.size() || moves_[next])) return last.frame + 1;
    return last.frame + Nearest(frames);
}

int FrameClock::Shown(double ms) {
    if (sightings_.empty()) return -1;
    const int frame = Counted(ms);
    if (frame <= sightings_.back().frame) return -1;
    sightings_.push_back({frame, ms, false});
    missed_ = false;
    return frame;
}

void FrameClock::Known(int frame, double ms) {
    if (!sightings_.empty() && Counted(ms) != frame) {
        recounts_++;
        while (!sightings_.empty() && !sightings_.back().known) sightings_.pop_back();
    }
    while (!sightings_.empty() && sightings_.back().frame >= frame) sightings_.pop_back();
    sightings_.push_back({frame, ms, true});
    missed_ = false;
}

double FrameClock::Pace() const {
    // From the newest sighting at least the window before the last one.
    const Sighting &last = sightings_.back();
    const Sighting *first = &sightings_.front();
    for (const Sighting &s : sightings_) {
        if (last.ms - s.ms < kPaceWindowMs) break;
        first = &s;
    }
    if (last.ms - first->ms < kShortestSpanMs) return nominal_;
    return std::max(nominal_, (last.ms - first->ms) / (last.frame - first->frame));
}

double FrameClock::Expected(int frame) const {
    const Sighting &last = sightings_.back();
    return last.ms + (frame - last.frame) * Pace();
}

double FrameClock::TapMoment(int frame) const { return Expected(frame - 1) - Pace() / 2; }

int FrameClock::FrameAt(double ms) const {
    auto after = std::upper_bound(sightings_.begin(), sightings_.end(), ms,
                                  [](double t, const Sighting &s) { return t < s.ms; });
    double frame;
    if (after == sightings_.begin()) {
        frame = after->frame - (after->ms - ms) / nominal_;
    } else if (after == sightings_.end()) {
        frame = sightings_.back().frame + (ms - sightings_.back().ms) / Pace();
    } else {
        const Sighting &before = *(after - 1);
        frame = before.frame + (ms - before.ms) * (after->frame - before.frame) / (after->ms - before.ms);
    }
    return Nearest(frame);
}

double FrameClock::Behind(int frame, double ms) const {
    const Sighting &first = sightings_.front();
    return ms - first.ms - (frame - first.frame) * nominal_;
}
