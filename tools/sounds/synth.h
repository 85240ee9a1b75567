// The game's sounds, synthesised at the output rate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sndmgr.h"

// Sounds carry no rate of their own: the game plays each at its output rate.
constexpr int SAMPLE_RATE = SND_RATE;

// The effects: 0 crossing switched, 1 crash, 2 depot about to release,
// 3 car delivered.
enum { EFFECT_COUNT = 4 };
std::vector<int16_t> SynthesiseEffect(int effect);

// A score: voices, each a sequence of notes, all of one length in beats.
struct Note {
    int pitch;        // MIDI note number; -1 a rest
    double beats;
};
struct Voice {
    std::string name;
    std::string wave;   // "sine", "soft", "pluck" or "triangle"
    double volume;      // 0..1 of full scale
    double decay;       // seconds for a note to fall to a third of its attack
    std::vector<Note> notes;
};
struct Score {
    double tempo = 120;   // beats per minute
    std::vector<Voice> voices;
};

// Parses the score text; on error returns false and says where in *error.
bool ParseScore(const std::string &text, const std::string &fileName, Score *score, std::string *error);

// Every note ends in silence inside its own length, so the piece's end joins
// its start without a click when it loops. A score without voices is silent
// and empty.
std::vector<int16_t> RenderScore(const Score &score);
