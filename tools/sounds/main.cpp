// vantorel-sounds SCORE OUTDIR: synthesises the effects and the menu music,
// compresses them, and writes OUTDIR/sndr-0.bin .. sndr-3.bin and zik_-0.bin.
#include <cstdio>

#include "adpcm_encoder.h"
#include "synth.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCORE OUTDIR\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!ReadFileText(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    Score score;
    std::string error;
    // Parsing comes before the first write, so a bad score ends the tool with OUTDIR untouched.
    // The message already carries the file name and line.
    if (!ParseScore(text, argv[1], &score, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string dir = argv[2];
    for (int effect = 0; effect < EFFECT_COUNT; effect++) {
        std::string path = dir + "/sndr-" + std::to_string(effect) + ".bin";
        // Files go out one by one, so a failed write leaves the earlier ones in place. The -1
        // makes an effect play once.
        if (!WriteFileBytes(path, SoundResource(EncodeAdpcm(SynthesiseEffect(effect)), -1))) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    std::string music = dir + "/zik_-0.bin";
    // Loop control 0 makes the music repeat from its start.
    if (!WriteFileBytes(music, SoundResource(EncodeAdpcm(RenderScore(score)), 0))) {
        std::fprintf(stderr, "%s: cannot write\n", music.c_str());
        return 1;
    }
    return 0;
}
