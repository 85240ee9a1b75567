/*
 * Counts the pixels of each colour, gives every colour its own palette entry when they fit, and
 * otherwise merges similar colours by median cut. Quantise builds the histogram; MedianCut puts
 * the shades to be merged in one box and splits a box at a time until the boxes, with any kept
 * colour, fill the palette. Either way a map from colour to palette index is filled, and the
 * pixels are translated through it at the end. A box's totals come from Measure, which must run
 * after its shades change and before it is compared, split or averaged.
 */
#include "quantise.h"

#include <algorithm>
#include <map>

namespace {

enum { PALETTE_SIZE = 256 };

struct Shade {
    uint16_t colour;
    uint32_t count;
};

// Channels on one 0..255 scale so that ranges compare fairly.
int Channel(uint16_t colour, int channel) {
    switch (channel) {
    case 0: return (colour >> 11) << 3;
    case 1: return ((colour >> 5) & 0x3F) << 2;
    default: return (colour & 0x1F) << 3;
    }
}

struct Box {
    std::vector<Shade> shades;
    uint64_t pixels = 0;
    int widest = 0;   // channel of the largest range
    int range = 0;

    void Measure() {
        pixels = 0;
        // Starting below zero lets even a single shade, whose range is 0, set range and widest.
        range = -1;
        for (const Shade &shade : shades) pixels += shade.count;
        for (int channel = 0; channel < 3; channel++) {
            int low = 255, high = 0;
            for (const Shade &shade : shades) {
                low = std::min(low, Channel(shade.colour, channel));
                high = std::max(high, Channel(shade.colour, channel));
            }
            if (high - low > range) {
                range = high - low;
                widest = channel;
            }
        }
    }

    uint16_t Mean() const {
        uint64_t sum[3] = {0, 0, 0};
        for (const Shade &shade : shades)
            for (int channel = 0; channel < 3; channel++)
                sum[channel] += uint64_t(Channel(shade.colour, channel)) * shade.count;
        int mean[3];
        // Adding half the divisor rounds to the nearest; the box must hold pixels, or this divides
        // by zero.
        for (int channel = 0; channel < 3; channel++)
            mean[channel] = int((sum[channel] + pixels / 2) / pixels);
        return uint16_t(((mean[0] >> 3) << 11) | ((mean[1] >> 2) << 5) | (mean[2] >> 3));
    }
};

// Splits at the pixel-weighted median of the widest channel, both halves non-empty.
std::pair<Box, Box> Split(Box box) {
    int channel = box.widest;
    std::sort(box.shades.begin(), box.shades.end(), [channel](const Shade &a, const Shade &b) {
        int ca = Channel(a.colour, channel), cb = Channel(b.colour, channel);
        // Equal channel values fall back to the colour, so the order, and with it the cut, is
        // fully determined.
        return ca != cb ? ca < cb : a.colour < b.colour;
    });
    uint64_t half = box.pixels / 2, seen = 0;
    // The low half takes the first cut shades, from 1 to size - 1, so the box needs at least two.
    // Counts 5, 1, 1, 1 give half 4 and cut 1; counts 1, 1, 1, 5 run on to cut 3.
    size_t cut = 1;
    for (; cut < box.shades.size() - 1; cut++) {
        seen += box.shades[cut - 1].count;
        if (seen >= half) break;
    }
    Box high;
    high.shades = std::vector<Shade>(box.shades.begin() + long(cut), box.shades.end());
    box.shades.resize(cut);
    box.Measure();
    high.Measure();
    return {box, high};
}

}   // namespace

namespace {

// Cuts the colours into boxes until the palette is full; each box becomes the
// mean of its colours, never the kept colour.
void MedianCut(const std::map<uint16_t, uint32_t> &histogram, int keep, IndexedPicture *result,
               std::map<uint16_t, uint8_t> *indexOf) {
    std::vector<Box> boxes(1);
    for (const auto &entry : histogram)
        if (entry.first != keep) boxes[0].shades.push_back({entry.first, entry.second});
    boxes[0].Measure();
    while (result->palette.size() + boxes.size() < PALETTE_SIZE) {
        // The box whose colours spread widest over the most pixels goes next.
        auto worst = boxes.end();
        for (auto box = boxes.begin(); box != boxes.end(); ++box)
            if (box->shades.size() > 1 &&
                (worst == boxes.end() ||
                 box->pixels * uint64_t(box->range) > worst->pixels * uint64_t(worst->range)))
                worst = box;
        if (worst == boxes.end()) break;
        auto halves = Split(*worst);
        *worst = halves.first;
        // Growing the vector may invalidate worst, so the first half is stored before this.
        boxes.push_back(halves.second);
    }
    for (const Box &box : boxes) {
        uint16_t mean = box.Mean();
        // Flipping the lowest blue bit keeps this entry apart from the kept colour: 0xF81F becomes
        // 0xF81E.
        if (mean == keep) mean = uint16_t(mean ^ 1);
        for (const Shade &shade : box.shades) (*indexOf)[shade.colour] = uint8_t(result->palette.size());
        result->palette.push_back(mean);
    }
}

}   // namespace

IndexedPicture Quantise(const std::vector<uint16_t> &pixels, int keep) {
    std::map<uint16_t, uint32_t> histogram;
    for (uint16_t pixel : pixels) histogram[pixel]++;
    if (keep >= 0 && histogram.count(uint16_t(keep)) == 0) keep = -1;

    std::map<uint16_t, uint8_t> indexOf;
    IndexedPicture result;
    if (histogram.size() <= PALETTE_SIZE) {
        for (const auto &entry : histogram) {
            indexOf[entry.first] = uint8_t(result.palette.size());
            result.palette.push_back(entry.first);
        }
    } else {
        if (keep >= 0) {
            indexOf[uint16_t(keep)] = 0;
            result.palette.push_back(uint16_t(keep));
        }
        MedianCut(histogram, keep, &result, &indexOf);
    }
    result.indices.reserve(pixels.size());
    // Each colour of the picture has its index by now, so this lookup adds no entries.
    for (uint16_t pixel : pixels) result.indices.push_back(indexOf[pixel]);
    return result;
}
