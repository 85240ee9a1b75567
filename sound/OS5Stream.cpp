// The mix of one output buffer: every channel this stream may play, scaled by
// its volume and summed with a clamp, then the master volume.
#include "sound/audiointerface.h"
#include "sound/channellock.h"

enum { MIX_LOWEST = -32767, MIX_HIGHEST = 32767 };

// Where a repeating channel goes on at its end. A loop of 0 repeats from the
// start; a positive loop L repeats from sample L (a point inside the sample,
// since the channel's loop never lies past its end), so a sample can have an
// attack played once and a tail that repeats. Either way the fraction of the
// overshoot is kept.
static int32_t RepeatPoint(const ChannelRecord *channel) {
    return channel->loop < channel->length ? channel->loop : 0;
}

// Adds one channel into the buffer; returns 0 when a one-shot sample ended.
static int MixChannel(ChannelRecord *channel, int16_t *buffer, int32_t count) {
    const int16_t *data = channel->data;
    const int32_t volume = channel->volume;
    const int32_t length = channel->length;
    const int32_t step = channel->step;
    const int32_t repeat = channel->loop < 0 ? -1 : RepeatPoint(channel);
    int32_t position = channel->position;
    for (int32_t j = 0; j < count; j++) {
        int32_t mixed = data[position >> 8] * volume / 256 + buffer[j];
        if (mixed < MIX_LOWEST) mixed = MIX_LOWEST;
        if (mixed > MIX_HIGHEST) mixed = MIX_HIGHEST;
        buffer[j] = int16_t(mixed);
        position += step;
        if (position < length) continue;
        if (repeat < 0) return 0;
        position = position - length + repeat;
        if (position >= length) position = repeat;
    }
    channel->position = position;
    return 1;
}

// The master pass has no clamp: a volume above unity wraps loud samples.
static void ApplyMasterVolume(int16_t *buffer, int32_t count) {
    const int64_t volume = Volume;
    for (int32_t j = 0; j < count; j++) buffer[j] = int16_t(buffer[j] * volume / 256);
}

int32_t OS5StreamCallback(ChannelRecord *table, int32_t stream, int16_t *buffer, int32_t count) {
    std::lock_guard<std::mutex> guard(ChannelLock);
    for (int32_t j = 0; j < count; j++) buffer[j] = 0;
    if (table) {
        for (int32_t i = 0; i < MIXER_CHANNELS; i++) {
            ChannelRecord *channel = &table[i];
            if (!channel->data || (channel->owner != 0 && channel->owner != stream)) continue;
            // From now on only this stream advances the channel.
            channel->owner = stream;
            if (MixChannel(channel, buffer, count)) continue;
            channel->position = 0;
            channel->data = 0;
        }
    }
    ApplyMasterVolume(buffer, count);
    return 1;
}
