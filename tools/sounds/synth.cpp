/*
 * Builds sounds as floating-point sums in a Mix and turns them into 16-bit samples at the end. The
 * effects are fixed formulas, each scaled to a chosen peak. Music takes two calls: ParseScore
 * reads and checks the text, then RenderScore adds up the notes. RenderScore relies on those
 * checks, since it divides by the tempo and the decay and takes the piece's length from the first
 * voice alone.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr double NYQUIST = SAMPLE_RATE / 2.0;

// Equal temperament around A4: pitch 69 gives 440 Hz, 60 about 261.6.
double Frequency(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// Partials of a waveform, amplitude by harmonic number; those at or above the
// Nyquist frequency are left out so nothing folds back.
double Wave(const std::string &wave, double phase, double frequency, double age) {
    double sum = 0;
    auto partial = [&](int n, double amplitude) {
        if (n * frequency < NYQUIST * 0.95) sum += amplitude * std::sin(n * phase);
    };
    if (wave == "sine") {
        partial(1, 1);
    } else if (wave == "soft") {
        partial(1, 1);
        partial(2, 0.3);
        partial(3, 0.12);
    } else if (wave == "pluck") {
        // Upper partials die first, as on a plucked string.
        for (int n = 1; n <= 6; n++) partial(n, std::exp(-age * 9.0 * n) / n);
    } else {
        // Odd harmonics with alternating signs sum towards a triangle: 1, -1/9, 1/25, -1/49, 1/81.
        // A name not matched above ends up here too, so names need KnownWave first.
        for (int n = 1; n <= 9; n += 2) partial(n, ((n / 2) % 2 ? -1.0 : 1.0) / (n * n));
    }
    return sum;
}

// A mono buffer of fixed length. Values may go past 1 while mixing; the range is dealt with only
// on conversion to samples.
struct Mix {
    std::vector<double> signal;
    explicit Mix(double seconds) : signal(size_t(seconds * SAMPLE_RATE), 0.0) {}

    // Drops what falls past the end, so callers whose rounding overshoots need no check of their
    // own.
    void Add(size_t at, double value) {
        if (at < signal.size()) signal[at] += value;
    }

    // Here `peak` is the factor applied to each value, not the resulting maximum. Clamping comes
    // before the cast because int16_t can't hold a larger value.
    std::vector<int16_t> Pcm(double peak) const {
        std::vector<int16_t> out;
        out.reserve(signal.size());
        for (double value : signal)
            out.push_back(int16_t(std::lround(std::clamp(value * peak, -32767.0, 32767.0))));
        return out;
    }

    // Scaled so that the loudest sample is `peak`.
    std::vector<int16_t> Normalised(double peak) const {
        double loudest = 0;
        for (double value : signal) loudest = std::max(loudest, std::abs(value));
        // A silent mix gets factor 0, which avoids dividing by zero. A mix peaking at 1.25 with
        // `peak` 10000 gets factor 8000.
        return Pcm(loudest > 0 ? peak / loudest : 0);
    }
};

// The effects are heard at one loudness, about -10 dBFS at their peaks. The
// game plays the wave warning at a quarter of the others' volume, so it is
// made at nearly full scale and is heard under 3 dB below them.
constexpr double EFFECT_PEAK = 10000, WARNING_PEAK = 30000;

// A fixed-seed noise source: the same crash on every build.
struct Noise {
    uint32_t state = 0xC0FFEE;
    double Next() {
        // Relies on unsigned wrap-around. The low bits of such a generator repeat soonest, so the
        // top 24 are used, giving values from -1 to just under 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 23) - 1.0;
    }
};

// A latch snapping over: two low tones and a little grit, gone in 30 ms. The
// 2 ms attack lets the ADPCM step grow with the sound instead of trailing it.
std::vector<int16_t> Click() {
    Mix mix(0.03);
    Noise noise;
    for (size_t i = 0; i < mix.signal.size(); i++) {
        double t = double(i) / SAMPLE_RATE;
        double body = std::sin(2 * M_PI * 820 * t) * 0.7 + std::sin(2 * M_PI * 380 * t) * 0.6;
        double envelope = std::min(1.0, t / 0.002) * std::exp(-t / 0.006);
        mix.Add(i, (body + 0.12 * noise.Next()) * envelope);
    }
    return mix.Normalised(EFFECT_PEAK);
}

std::vector<int16_t> Crash() {
    Mix mix(0.75);
    Noise noise;
    double rumble = 0, thumpPhase = 0;
    for (size_t i = 0; i < mix.signal.size(); i++) {
        double t = double(i) / SAMPLE_RATE;
        // Low-passed noise: the crunch, darkening as it fades.
        double cutoff = 0.25 * std::exp(-t / 0.4) + 0.06;
        // A one-pole low-pass: `rumble` moves a share of the way towards each new noise value, and
        // that share falls from 0.31 towards 0.06.
        rumble += cutoff * (noise.Next() - rumble);
        double crunch = rumble * 2.2 * std::exp(-t / 0.16);
        // The pitch slides from 133 Hz towards 38, so the phase is summed sample by sample;
        // multiplying the current frequency by `t` would give the wrong pitch.
        thumpPhase += 2 * M_PI * (95 * std::exp(-t / 0.15) + 38) / SAMPLE_RATE;
        double thump = std::sin(thumpPhase) * std::exp(-t / 0.12);
        double ring = std::sin(2 * M_PI * 1330 * t) * 0.25 * std::exp(-t / 0.05);
        // The 0.75 here is the mix's length from above; the two must change together, or the fade
        // misses the end.
        double attack = std::min(1.0, t / 0.002), fade = std::min(1.0, (0.75 - t) / 0.05);
        mix.Add(i, std::tanh((crunch + thump + ring) * 1.3) * attack * fade);
    }
    return mix.Normalised(EFFECT_PEAK);
}

// Short enough to restart every 50 ms frame and still sound like one beep each time.
std::vector<int16_t> Beep() {
    const double length = 0.04;
    Mix mix(length);
    for (size_t i = 0; i < mix.signal.size(); i++) {
        double t = double(i) / SAMPLE_RATE;
        double envelope = std::min({1.0, t / 0.004, (length - t) / 0.008});
        double tone = std::sin(2 * M_PI * 880 * t) + 0.15 * std::sin(2 * M_PI * 1760 * t);
        mix.Add(i, tone * envelope);
    }
    return mix.Normalised(WARNING_PEAK);
}

std::vector<int16_t> Chime() {
    const double length = 0.5;
    Mix mix(length);
    // A rising C major arpeggio; the octave partial, fading fast, gives the shine.
    const struct { double start, frequency; } strikes[] = {{0, 523.25}, {0.08, 783.99}, {0.16, 1046.5}};
    for (const auto &strike : strikes)
        for (size_t i = size_t(strike.start * SAMPLE_RATE); i < mix.signal.size(); i++) {
            double t = double(i) / SAMPLE_RATE - strike.start;
            double bell = std::sin(2 * M_PI * strike.frequency * t) +
                          0.3 * std::sin(2 * M_PI * strike.frequency * 2 * t) * std::exp(-t / 0.06);
            // `t` runs from the strike, so the last factor measures the time left in the whole
            // mix: all three notes fade out together over its final 30 ms.
            double envelope = std::min(1.0, t / 0.003) * std::exp(-t / 0.13) *
                              std::min(1.0, (length - strike.start - t) / 0.03);
            mix.Add(i, 0.45 * bell * envelope);
        }
    return mix.Normalised(EFFECT_PEAK);
}

}   // namespace

std::vector<int16_t> SynthesiseEffect(int effect) {
    switch (effect) {
    case 0: return Click();
    case 1: return Crash();
    case 2: return Beep();
    default: return Chime();
    }
}

// ---- scores -------------------------------------------------------------------

namespace {

// "C4" is middle C (60); sharps with '#', flats with 'b'.
bool ParsePitch(const std::string &name, int *pitch) {
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
    if (name == "-") {
        *pitch = -1;
        return true;
    }
    if (name.size() < 2 || !steps.count(name[0])) return false;
    int value = steps.at(name[0]);
    size_t at = 1;
    if (name[at] == '#') value++, at++;
    else if (name[at] == 'b') value--, at++;
    // Exactly one octave digit must be left. "Bb3" gives 11 - 1 + 12 * 4 = 58, and "Cb0" gives 11,
    // well clear of the -1 that marks a rest.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
    *pitch = value + 12 * (name[at] - '0' + 1);
    return true;
}

// A name added here also needs a branch in Wave, or it will sound as a triangle.
bool KnownWave(const std::string &wave) {
    return wave == "sine" || wave == "soft" || wave == "pluck" || wave == "triangle";
}

}   // namespace

namespace {

// One score being read; each command reads its line's words or says what is wrong.
struct ScoreReader {
    // Belongs to ParseScore's caller and is filled in place, so a failed parse can leave it partly
    // filled.
    Score *score;
    std::vector<int> voiceLines;   // where each voice was declared
    std::string problem;

    bool Fail(const std::string &message) {
        problem = message;
        return false;
    }

    // The lower bound keeps RenderScore's 60 / tempo finite. Without a tempo line the default of
    // 120 stands, and a later line replaces an earlier one.
    bool Tempo(std::istringstream &words, int) {
        if (!(words >> score->tempo) || score->tempo < 20 || score->tempo > 400)
            return Fail("expected \"tempo BEATS-PER-MINUTE\" between 20 and 400");
        return true;
    }

    bool DeclareVoice(std::istringstream &words, int line) {
        Voice voice;
        if (!(words >> voice.name >> voice.wave >> voice.volume >> voice.decay))
            return Fail("expected \"voice NAME WAVE VOLUME DECAY\"");
        if (!KnownWave(voice.wave)) return Fail("unknown wave \"" + voice.wave + "\"");
        if (voice.volume <= 0 || voice.volume > 1 || voice.decay <= 0)
            return Fail("volume must be in (0, 1] and decay above 0");
        if (Find(voice.name)) return Fail("voice \"" + voice.name + "\" is declared twice");
        // Both lists grow together: voiceLines[i] belongs to voices[i], and ParseScore uses that
        // to report the right line.
        score->voices.push_back(voice);
        voiceLines.push_back(line);
        return true;
    }

    bool Notes(std::istringstream &words, int) {
        std::string name, token;
        words >> name;
        // A missing name stays empty and matches no voice. The pointer leads into score->voices,
        // so it holds only until another voice is declared.
        Voice *voice = Find(name);
        if (!voice) return Fail("notes for an undeclared voice \"" + name + "\"");
        while (words >> token) {
            size_t colon = token.find(':');
            Note note{};
            if (colon == std::string::npos || !ParsePitch(token.substr(0, colon), &note.pitch))
                return Fail("expected PITCH:BEATS, got \"" + token + "\"");
            std::string beats = token.substr(colon + 1);
            char *end = nullptr;
            note.beats = std::strtod(beats.c_str(), &end);
            if (beats.empty() || *end != '\0' || note.beats <= 0)
                return Fail("a note's length in beats must be above 0, got \"" + token + "\"");
            voice->notes.push_back(note);
        }
        return true;
    }

    Voice *Find(const std::string &name) {
        for (Voice &voice : score->voices)
            if (voice.name == name) return &voice;
        return nullptr;
    }
};

// A new command needs a method of this signature and a row in the table, which ParseScore searches
// by a line's first word.
typedef bool (ScoreReader::*ScoreCommand)(std::istringstream &words, int line);
const struct {
    const char *name;
    ScoreCommand read;
} SCORE_COMMANDS[] = {
    {"tempo", &ScoreReader::Tempo},
    {"voice", &ScoreReader::DeclareVoice},
    {"notes", &ScoreReader::Notes},
};

double Beats(const Voice &voice) {
    double beats = 0;
    for (const Note &note : voice.notes) beats += note.beats;
    return beats;
}

}   // namespace

bool ParseScore(const std::string &text, const std::string &fileName, Score *score, std::string *error) {
    *score = Score();
    ScoreReader reader{score, {}, {}};
    auto fail = [&](int line, const std::string &message) {
        *error = fileName + ":" + std::to_string(line) + ": " + message;
        return false;
    };
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        number++;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string command;
        if (!(words >> command)) continue;
        auto known = std::find_if(std::begin(SCORE_COMMANDS), std::end(SCORE_COMMANDS),
                                  [&](const auto &entry) { return command == entry.name; });
        if (known == std::end(SCORE_COMMANDS)) return fail(number, "unknown command \"" + command + "\"");
        if (!(reader.*(known->read))(words, number)) return fail(number, reader.problem);
    }
    if (score->voices.empty()) return fail(number, "no voice");
    double length = Beats(score->voices[0]);
    if (length <= 0) return fail(reader.voiceLines[0], "voice \"" + score->voices[0].name + "\" has no notes");
    // Lengths such as 0.1 have no exact binary form, so sums are compared with a tolerance: ten
    // times 0.1 adds up to slightly less than 1.
    for (size_t i = 1; i < score->voices.size(); i++)
        if (std::fabs(Beats(score->voices[i]) - length) > 1e-9)
            return fail(reader.voiceLines[i], "voice \"" + score->voices[i].name + "\" lasts " +
                                                  std::to_string(Beats(score->voices[i])) + " beats, not " +
                                                  std::to_string(length));
    return true;
}

std::vector<int16_t> RenderScore(const Score &score) {
    if (score.voices.empty()) return {};
    double beatSeconds = 60.0 / score.tempo, total = 0;
    for (const Note &note : score.voices[0].notes) total += note.beats;
    Mix mix(total * beatSeconds);
    const double attack = 0.006, release = 0.03;
    for (const Voice &voice : score.voices) {
        double start = 0;
        for (const Note &note : voice.notes) {
            double length = note.beats * beatSeconds;
            if (note.pitch >= 0) {
                double frequency = Frequency(note.pitch);
                // The start is kept in seconds and rounded afresh for each note, so rounding
                // errors don't pile up over the piece.
                size_t first = size_t(std::lround(start * SAMPLE_RATE));
                size_t count = size_t(length * SAMPLE_RATE);
                for (size_t i = 0; i < count; i++) {
                    double t = double(i) / SAMPLE_RATE;
                    // The lowest of full level, a 6 ms rise and a 30 ms fall. A note under 36 ms
                    // never reaches full level: one of 18 ms peaks at 0.5 after 3 ms, before the
                    // decay is applied.
                    double envelope = std::min({1.0, t / attack, (length - t) / release}) *
                                      std::exp(-t / voice.decay);
                    double phase = 2 * M_PI * frequency * t;
                    mix.Add(first + i, voice.volume * envelope * Wave(voice.wave, phase, frequency, t));
                }
            }
            // Rests take up time too, so this stands outside the pitch test.
            start += length;
        }
    }
    // Not normalised: volumes are shares of full scale, and voices that together go past 1 are
    // clipped in Pcm.
    return mix.Pcm(32767);
}
