// GIF decoding speed: our decoder against giflib (DGifSlurp, then each index
// looked up into RGB565) and stb_image (RGBA, then packed into RGB565), on a
// menu-sized 256-colour picture, a whole screen and a tile, each written by
// giflib's encoder. Prints nanoseconds per pixel and the faster peer's time
// over ours (above 1: we are faster).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gif/gifint.h"
#include "gif_fixtures.h"
#include "platform/video.h"

namespace {

struct Sample {
    const char *name;
    Bytes file;
    int pixels;
};

// Smooth shading with flat shapes on it, in 256 colours: like the menu picture.
Picture MenuPicture() {
    Picture p{240, 240, std::vector<uint8_t>(240 * 240)};
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 240; x++) {
            double v = 128 + 50 * std::sin(x / 19.0) + 50 * std::sin(y / 13.0) +
                       25 * std::sin((x + y) / 7.0);
            bool disc = (x - 80) * (x - 80) + (y - 150) * (y - 150) < 40 * 40;
            bool panel = x > 140 && x < 220 && y > 30 && y < 90;
            p.indices[y * 240 + x] = disc ? 3 : panel ? uint8_t(200 + y % 4) : uint8_t(int(v) & 255);
        }
    }
    return p;
}

// A board of 24 x 24 cells in 32 colours: tracks on grass, with the strips.
Picture ScreenPicture() {
    Picture p{240, 320, std::vector<uint8_t>(240 * 320)};
    for (int y = 0; y < 320; y++) {
        for (int x = 0; x < 240; x++) {
            int cx = x % 24, cy = y % 24, cell = (x / 24 + y / 24 * 10) % 7;
            bool track = (cell & 1 && cy > 8 && cy < 16) || (cell & 2 && cx > 8 && cx < 16);
            bool edge = track && (cy == 9 || cy == 15 || cx == 9 || cx == 15);
            int grass = 4 + (x * 7 + y * 13) % 5;
            int strip = y < 24 || y >= 264 ? 20 + (x / 40 + (y % 8 == 0)) % 8 : -1;
            p.indices[y * 240 + x] = uint8_t(strip >= 0 ? strip : edge ? 1 : track ? 2 : grass);
        }
    }
    return p;
}

// A car: key colour around a shaded body with windows, in 16 colours.
Picture TilePicture() {
    Picture p{24, 24, std::vector<uint8_t>(24 * 24)};
    for (int y = 0; y < 24; y++) {
        for (int x = 0; x < 24; x++) {
            bool body = x > 5 && x < 18 && y > 2 && y < 21;
            bool window = body && x > 7 && x < 16 && (y == 7 || y == 8 || y == 15);
            p.indices[y * 24 + x] = uint8_t(!body ? 0 : window ? 9 : 2 + (x + y / 3) % 6);
        }
    }
    return p;
}

Sample Encode(const char *name, Picture picture, int colours) {
    EncodeRequest request;
    request.picture = picture;
    request.global = MakePalette(colours, 17);
    return Sample{name, EncodeWithGiflib(request), picture.width * picture.height};
}

const std::vector<Sample> &Samples() {
    static const std::vector<Sample> samples = {
        Encode("menu_240x240", MenuPicture(), 256),
        Encode("screen_240x320", ScreenPicture(), 32),
        Encode("tile_24x24", TilePicture(), 16),
    };
    return samples;
}

// As BmpCreateFromGifRsc does it, once the resource is in memory.
void DecodeOurs(benchmark::State &state, const Sample &sample) {
    for (auto _ : state) {
        Image_ = sample.file.data();
        ImagePtrSize = uint32_t(sample.file.size());
        PtrPos = 0;
        uint16_t width, height;
        if (InitGIF(&width, &height) != GIF_READY) state.SkipWithError("not decoded");
        BitmapRecord *bitmap = _BmpCreate(width, height);
        doGIF(_BmpGetBits(bitmap));
        FreeGIF();
        benchmark::DoNotOptimize(_BmpGetBits(bitmap)[0]);
        _BmpDelete(bitmap);
    }
}

struct MemoryReader {
    const Bytes *file;
    size_t at;
};

int ReadMemory(GifFileType *gif, GifByteType *bytes, int count) {
    auto *reader = static_cast<MemoryReader *>(gif->UserData);
    size_t n = std::min(size_t(count), reader->file->size() - reader->at);
    std::memcpy(bytes, reader->file->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

void DecodeGiflib(benchmark::State &state, const Sample &sample) {
    std::vector<uint16_t> out(size_t(sample.pixels));
    for (auto _ : state) {
        MemoryReader reader{&sample.file, 0};
        int error;
        GifFileType *gif = DGifOpen(&reader, ReadMemory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("not decoded");
        const SavedImage &image = gif->SavedImages[0];
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        uint16_t colours[256];
        for (int i = 0; i < map->ColorCount; i++)
            colours[i] = ToRgb565(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        for (int i = 0; i < sample.pixels; i++) out[i] = colours[image.RasterBits[i]];
        benchmark::DoNotOptimize(out.data());
        DGifCloseFile(gif, &error);
    }
}

void DecodeStb(benchmark::State &state, const Sample &sample) {
    std::vector<uint16_t> out(size_t(sample.pixels));
    for (auto _ : state) {
        int width, height, channels;
        stbi_uc *rgba = stbi_load_from_memory(sample.file.data(), int(sample.file.size()), &width,
                                              &height, &channels, 4);
        if (!rgba) state.SkipWithError("not decoded");
        for (int i = 0; i < sample.pixels; i++)
            out[i] = ToRgb565(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
        benchmark::DoNotOptimize(out.data());
        stbi_image_free(rgba);
    }
}

// The console output, then one table: ns per pixel per decoder and image.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            std::string name = run.run_name.function_name;   // decoder/image
            size_t slash = name.find('/');
            double pixels = run.counters.at("pixels");
            nsPerPixel_[name.substr(slash + 1)][name.substr(0, slash)] =
                run.GetAdjustedCPUTime() / pixels;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-16s %10s %10s %10s %14s\n", "image", "ours", "giflib", "stb",
                    "peer / ours");
        for (auto &[image, byDecoder] : nsPerPixel_) {
            double ours = byDecoder["ours"], peer = std::min(byDecoder["giflib"], byDecoder["stb"]);
            std::printf("%-16s %10.2f %10.2f %10.2f %13.2fx\n", image.c_str(), ours,
                        byDecoder["giflib"], byDecoder["stb"], peer / ours);
        }
        std::printf("(CPU ns per pixel; medians when repeated)\n");
    }

private:
    std::map<std::string, std::map<std::string, double>> nsPerPixel_;
};

void Register() {
    using Decoder = void (*)(benchmark::State &, const Sample &);
    const std::pair<const char *, Decoder> decoders[] = {
        {"ours", DecodeOurs}, {"giflib", DecodeGiflib}, {"stb", DecodeStb}};
    for (const Sample &sample : Samples()) {
        for (const auto &decoder : decoders) {
            Decoder run = decoder.second;
            std::string name = std::string(decoder.first) + "/" + sample.name;
            benchmark::RegisterBenchmark(name.c_str(), [run, &sample](benchmark::State &state) {
                run(state, sample);
                state.counters["pixels"] = sample.pixels;
            })->Unit(benchmark::kNanosecond);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The table compares decoders, which is fair only when the machine's noise
    // falls on all of them alike: by default their repetitions are interleaved.
    // Flags given on the command line come later and win.
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    Register();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
