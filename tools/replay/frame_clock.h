// When the frames of play appear on screen, as a watching player reckons it.
// Each new picture on screen is the next frame, or a later one when it comes
// clearly too late for that (a frame that moved nothing shows no new
// picture), as the game played beforehand says where it is unclear; a picture
// that tells its own frame (the time bar shortening) overrules the count when
// they disagree. Frames last at least their nominal
// time and a late one is never made up, so the reckoning goes on from the
// latest sighting at the pace lately measured.
#pragma once
#include <vector>

class FrameClock {
public:
    // moves: for each frame, whether it changes what the screen shows, as the
    // game played beforehand found; frames past its end count as moving.
    FrameClock(double nominalMs, std::vector<bool> moves);

    // A new picture first seen at ms: the frame it is, counted on from the
    // latest sighting, or -1 when it is that one's picture still being drawn.
    // Times rising.
    int Shown(double ms);
    // The picture of frame first seen at ms, known from what it shows. The
    // frames counted since the last known one go when the count disagrees.
    void Known(int frame, double ms);
    // A change that came into sight only after a gap in the watching, too
    // late to time: the next count goes by the time alone, since a frame may
    // have passed unseen.
    void Missed() { missed_ = true; }

    // The milliseconds per frame lately: over the last ten seconds of
    // sightings once they span that long, over all of them from the first
    // second on, the nominal time before; never less than nominal, since the
    // game never runs early.
    double Pace() const;
    // When frame should appear, reckoned ahead from the latest sighting.
    double Expected(int frame) const;
    // The moment a pen down lands in frame at best: the middle of the time
    // between the pictures of the two frames before it, since the game takes
    // one event a frame, right after showing the frame before.
    double TapMoment(int frame) const;
    // The frame a look at the screen at ms saw, reckoned from the sightings
    // on either side, to the nearest frame: a look comes a little after the
    // picture, and a pace between sightings spreads a late frame.
    int FrameAt(double ms) const;
    // How far behind the nominal pace frame appeared, from the first sighting.
    double Behind(int frame, double ms) const;
    // How often a known frame overruled the count.
    int Recounts() const { return recounts_; }

private:
    struct Sighting {
        int frame;
        double ms;
        bool known;
    };
    int Counted(double ms) const;

    double nominal_;
    std::vector<bool> moves_;
    std::vector<Sighting> sightings_;
    bool missed_ = false;
    int recounts_ = 0;
};
