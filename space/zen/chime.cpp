/*
 * Computes a short two-note chime and plays it from memory as a WAV file. add_note mixes each note
 * into a float buffer, chime_samples turns that into 16-bit samples, and chime_wav puts the header
 * before them. Nothing is cached: each call to play_chime computes the sound again, and a failure
 * to play is ignored.
 */
#include "space/zen/chime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plat/sound.h"

namespace zen {

namespace {

// The C above middle C, in hertz; the table below holds the major pentatonic steps above it in
// semitones.
constexpr double kBase = 523.25;
constexpr int kSemitones[] = {0, 2, 4, 7, 9};
constexpr double kLimit = 0.9;

// Adds to what the buffer already holds and only ever lengthens it, so notes may overlap and come
// in any order.
void add_note(std::vector<float>& buffer, double frequency, int start) {
    if (buffer.size() < static_cast<std::size_t>(start + kChimeNoteSamples))
        buffer.resize(static_cast<std::size_t>(start + kChimeNoteSamples), 0.0f);
    double phase = 0;
    for (int i = 0; i < kChimeNoteSamples; ++i) {
        const double t = static_cast<double>(i) / kChimeRate;
        phase += frequency / kChimeRate;
        // A rise over 4 ms from silence avoids a click at the start; the exponential then lets the
        // note die away.
        const double attack = std::min(t / 0.004, 1.0);
        const double envelope = std::exp(-4.5 * t) * attack * 0.22;
        const double value =
            (std::sin(2 * std::numbers::pi * phase) + 0.35 * std::sin(2 * std::numbers::pi * 2 * phase)) * envelope;
        buffer[static_cast<std::size_t>(start + i)] += static_cast<float>(value);
    }
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put_text(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}

}  // namespace

// Five steps make an octave: step 5 is 12 semitones up, 1046.5 Hz, and step 9 is 21 up, about 1760
// Hz. The step must not be negative, as its remainder indexes the table.
double pentatonic_frequency(int step) {
    const int octave = step / 5;
    return kBase * std::pow(2.0, (12.0 * octave + kSemitones[step % 5]) / 12.0);
}

std::vector<std::int16_t> chime_samples() {
    std::vector<float> buffer;
    add_note(buffer, pentatonic_frequency(5), 0);
    add_note(buffer, pentatonic_frequency(9), kChimeSecondNoteStart);
    float peak = 0;
    for (float v : buffer) peak = std::max(peak, std::abs(v));
    // One note peaks below 1.35 * 0.22 = 0.297, so two stay under 0.6 and are left as they are;
    // louder or more notes would be scaled down together.
    if (peak > kLimit)
        for (float& v : buffer) v *= static_cast<float>(kLimit / peak);
    std::vector<std::int16_t> samples;
    samples.reserve(buffer.size());
    for (float v : buffer) {
        const double scaled = std::clamp(static_cast<double>(std::clamp(v, -1.0f, 1.0f)) * 32767, -32768.0, 32767.0);
        samples.push_back(static_cast<std::int16_t>(scaled));
    }
    return samples;
}

std::vector<std::uint8_t> chime_wav() {
    const std::vector<std::int16_t> samples = chime_samples();
    const auto data_size = static_cast<std::uint32_t>(2 * samples.size());
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + data_size);
    put_text(wav, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    put_u32(wav, data_size + 36);
    put_text(wav, "WAVEfmt ");
    put_u32(wav, 16);
    // Uncompressed, one channel; the byte rate and the block size of 2 below follow from 16-bit
    // mono and must change with it.
    put_u16(wav, 1);
    put_u16(wav, 1);
    put_u32(wav, kChimeRate);
    put_u32(wav, 2 * kChimeRate);
    put_u16(wav, 2);
    put_u16(wav, 16);
    put_text(wav, "data");
    put_u32(wav, data_size);
    for (std::int16_t s : samples) put_u16(wav, static_cast<std::uint16_t>(s));
    return wav;
}

void play_chime() { (void)plat::play_sound(chime_wav()); }

}  // namespace zen
