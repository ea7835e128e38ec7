// Makes the game's eight sound effects as mono Ogg Vorbis files.
//
// Usage: pellani_sfx OUT_FOLDER
//
// Every effect is modelled rather than sampled: struck wood and ceramic are sums of
// exponentially decaying modes excited by a short noise burst, slides and swishes are
// band-passed noise, and a small synthetic room gives them the air of a recording. The
// output is the same on every build (fixed seeds, fixed encoder settings). Each file is
// high-passed against DC, faded in and out over a few milliseconds and peaks at -3 dBFS.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 48000;
constexpr double PI = 3.14159265358979323846;
constexpr double PEAK_DBFS = -3.0;
constexpr double FADE_IN_S = 0.002;
constexpr double DC_CUT_HZ = 25.0;
constexpr float VORBIS_QUALITY = 0.6f;

using Buffer = std::vector<float>;

// Small deterministic generator, so every build writes the same files.
struct Rng {
    uint64_t s;
    double next() { // uniform in [0, 1)
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) / double(1ull << 53);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
    double noise() { return 2.0 * next() - 1.0; }
};

Buffer make_buffer(double seconds) {
    return Buffer(size_t(seconds * RATE), 0.0f);
}

int sample_at(double t) {
    return int(std::lround(t * RATE));
}

// One resonance of a struck body: amp * e^(-t/tau) * sin(2 pi f t).
void add_mode(Buffer& b, double t0, double freq, double amp, double tau, double phase = 0) {
    int start = sample_at(t0);
    int length = std::min(int(b.size()) - start, int(tau * 9 * RATE));
    double w = 2 * PI * freq / RATE, decay = std::exp(-1.0 / (tau * RATE));
    double env = amp;
    for (int i = 0; i < length; ++i) {
        b[size_t(start + i)] += float(env * std::sin(w * i + phase));
        env *= decay;
    }
}

// The contact itself: a burst of low-passed noise under a half-sine envelope.
void add_burst(Buffer& b, Rng& rng, double t0, double seconds, double amp, double lowpass_hz) {
    int start = sample_at(t0), length = std::max(2, int(seconds * RATE));
    double a = 1.0 - std::exp(-2 * PI * lowpass_hz / RATE), y = 0;
    for (int i = 0; i < length && start + i < int(b.size()); ++i) {
        y += a * (rng.noise() - y);
        b[size_t(start + i)] += float(amp * std::sin(PI * i / length) * y * 2.0);
    }
}

struct Mode {
    double freq, amp, tau;
};

// A strike on a body with the given modes; `amp` scales the whole strike.
void add_strike(Buffer& b, Rng& rng, double t0, double amp, const Mode* modes, int count,
                double burst_amp, double burst_s, double burst_lowpass_hz) {
    add_burst(b, rng, t0, burst_s, amp * burst_amp, burst_lowpass_hz);
    for (int i = 0; i < count; ++i)
        add_mode(b, t0, modes[i].freq, amp * modes[i].amp, modes[i].tau, rng.range(0, 2 * PI));
}

// Band-passed noise whose loudness and centre follow functions of time (seconds from t0).
template <class Envelope, class Centre>
void add_noise_band(Buffer& b, Rng& rng, double t0, double seconds, double q, Envelope envelope,
                    Centre centre) {
    int start = sample_at(t0), length = int(seconds * RATE);
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < length && start + i < int(b.size()); ++i) {
        double t = double(i) / RATE;
        if (i % 32 == 0) { // band-pass biquad, constant peak gain
            double w = 2 * PI * centre(t) / RATE, alpha = std::sin(w) / (2 * q);
            double a0 = 1 + alpha;
            b0 = alpha / a0;
            b2 = -alpha / a0;
            a1 = -2 * std::cos(w) / a0;
            a2 = (1 - alpha) / a0;
        }
        double x = rng.noise();
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        b[size_t(start + i)] += float(y * envelope(t));
    }
}

// Slow random wobble in [1 - depth, 1], for the unevenness of a real slide.
struct Roughness {
    Rng rng;
    double rate_hz, depth, y = 0, z = 0;
    double operator()() {
        double a = 1.0 - std::exp(-2 * PI * rate_hz / RATE);
        y += a * (rng.noise() - y);
        z += a * (y - z);
        return 1.0 - depth * std::min(1.0, std::fabs(z) * 6.0);
    }
};

// A small wooden room: a few early reflections and a short diffuse tail, mixed in.
void add_room(Buffer& b, Rng& rng, double wet, double tail_s) {
    struct Reflection {
        double delay_s, gain;
    };
    constexpr Reflection EARLY[] = {{0.0031, 0.45}, {0.0057, -0.32}, {0.0089, 0.27},
                                    {0.0131, -0.2}, {0.0173, 0.16},  {0.0229, 0.12}};
    int tail = int(tail_s * RATE), first = sample_at(0.012);
    Buffer ir(size_t(tail), 0.0f);
    for (const Reflection& r : EARLY) ir[size_t(sample_at(r.delay_s))] += float(r.gain);
    double lp = 0, a = 1.0 - std::exp(-2 * PI * 5000.0 / RATE);
    for (int i = first; i < tail; ++i) {
        lp += a * (rng.noise() - lp);
        double t = double(i - first) / RATE;
        double fade_in = std::min(1.0, t / 0.01);
        ir[size_t(i)] += float(0.22 * fade_in * std::exp(-t / (tail_s / 6.9)) * lp * 2.0);
    }
    Buffer out(b.size() + ir.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        float x = b[i];
        if (x == 0.0f) continue;
        out[i] += x;
        float xw = float(wet) * x;
        for (size_t k = 0; k < ir.size(); ++k) out[i + k] += xw * ir[k];
    }
    out.resize(b.size());
    b.swap(out);
}

// Low-pass over the whole sound: the softening of a microphone at a distance.
void soften(Buffer& b, double hz) {
    double a = 1.0 - std::exp(-2 * PI * hz / RATE), y1 = 0, y2 = 0;
    for (float& x : b) {
        y1 += a * (x - y1);
        y2 += a * (y1 - y2);
        x = float(y2);
    }
}

// DC cut, fades at both ends (the tail fade may be long for ringing tones), peak level.
void finish(Buffer& b, double fade_out_s) {
    double r = std::exp(-2 * PI * DC_CUT_HZ / RATE), x1 = 0, y1 = 0;
    for (float& x : b) {
        double y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        x = float(y);
    }
    double mean = 0;
    for (float x : b) mean += x;
    mean /= double(b.size());
    for (float& x : b) x = float(x - mean);
    int in = sample_at(FADE_IN_S), out = sample_at(fade_out_s), n = int(b.size());
    for (int i = 0; i < in && i < n; ++i) b[size_t(i)] *= float(0.5 - 0.5 * std::cos(PI * i / in));
    for (int i = 0; i < out && i < n; ++i)
        b[size_t(n - 1 - i)] *= float(0.5 - 0.5 * std::cos(PI * i / out));
    float peak = 0;
    for (float x : b) peak = std::max(peak, std::fabs(x));
    if (peak <= 0) return;
    float gain = float(std::pow(10.0, PEAK_DBFS / 20.0)) / peak;
    for (float& x : b) x *= gain;
}

// ---- The effects ----

// A soft wooden tick: a fingertip on a small wooden button.
Buffer make_click() {
    Rng rng{11};
    Buffer b = make_buffer(0.16);
    constexpr Mode WOOD[] = {
        {1850, 0.9, 0.009}, {2730, 0.55, 0.006}, {4120, 0.3, 0.004}, {640, 0.35, 0.016}};
    add_strike(b, rng, 0.0012, 1.0, WOOD, 4, 0.35, 0.0007, 6000);
    add_room(b, rng, 0.14, 0.12);
    soften(b, 9000);
    finish(b, 0.01);
    return b;
}

// A piece set on the board: its edge touches first, then it lands flat.
Buffer make_place() {
    Rng rng{23};
    Buffer b = make_buffer(0.3);
    constexpr Mode LAND[] = {{190, 0.8, 0.045},  {305, 0.55, 0.035},  {520, 0.45, 0.025},
                             {1320, 0.4, 0.012}, {2260, 0.25, 0.008}, {3400, 0.15, 0.005}};
    add_strike(b, rng, 0.0012, 0.22, LAND + 3, 3, 0.3, 0.0005, 7000);
    add_strike(b, rng, 0.0125, 1.0, LAND, 6, 0.3, 0.0015, 3000);
    add_room(b, rng, 0.16, 0.16);
    soften(b, 7000);
    finish(b, 0.012);
    return b;
}

// Four small pyramid dice falling on wood, bouncing, knocking together and settling.
Buffer make_dice() {
    Rng rng{41};
    Buffer b = make_buffer(0.66);
    for (int die = 0; die < 4; ++die) {
        double t = 0.002 + die * 0.019 + rng.range(0, 0.012);
        double gap = rng.range(0.085, 0.12), amp = rng.range(0.8, 1.0);
        double tone = rng.range(2500, 3300);
        while (t < 0.5 && amp > 0.04) {
            Mode modes[] = {{tone * rng.range(0.97, 1.03), 1.0, rng.range(0.003, 0.005)},
                            {tone * rng.range(1.52, 1.68), 0.6, 0.003},
                            {tone * rng.range(2.3, 2.7), 0.35, 0.002},
                            {rng.range(230, 260), 0.35, 0.025},
                            {rng.range(400, 430), 0.25, 0.02},
                            {rng.range(690, 740), 0.2, 0.015}};
            add_strike(b, rng, t, amp, modes, 6, 0.4, 0.0004, 8000);
            t += gap;
            gap *= rng.range(0.55, 0.7);
            amp *= rng.range(0.5, 0.65);
        }
        // A pyramid rocks on its base before it stops.
        double rock = t + rng.range(0.01, 0.03);
        for (int k = 0; k < 2 && rock < 0.56; ++k, rock += rng.range(0.012, 0.02)) {
            Mode modes[] = {{tone * rng.range(0.97, 1.03), 1.0, 0.003},
                            {rng.range(400, 430), 0.4, 0.012}};
            add_strike(b, rng, rock, 0.05, modes, 2, 0.3, 0.0003, 8000);
        }
    }
    for (int k = 0; k < 5; ++k) { // dice knocking against each other in the air
        double f = rng.range(3800, 5200);
        Mode modes[] = {{f, 1.0, 0.0025}, {f * 1.6, 0.5, 0.0018}};
        add_strike(b, rng, rng.range(0.02, 0.22), rng.range(0.15, 0.3), modes, 2, 0.3, 0.0003,
                   10000);
    }
    add_room(b, rng, 0.16, 0.16);
    soften(b, 10000);
    finish(b, 0.02);
    return b;
}

// A hard knock of piece on piece, and the taken piece sliding away.
Buffer make_take() {
    Rng rng{53};
    Buffer b = make_buffer(0.5);
    constexpr Mode KNOCK[] = {{2100, 1.0, 0.01}, {3350, 0.7, 0.007}, {5200, 0.4, 0.004},
                              {240, 0.6, 0.04},  {420, 0.45, 0.03},  {880, 0.3, 0.018}};
    add_strike(b, rng, 0.0012, 1.0, KNOCK, 6, 0.6, 0.0008, 9000);
    add_strike(b, rng, 0.0095, 0.28, KNOCK, 3, 0.3, 0.0005, 9000);
    Roughness rough{Rng{54}, 50, 0.5};
    add_noise_band(
        b, rng, 0.035, 0.4, 1.0,
        [&](double t) { return 2.5 * std::min(1.0, t / 0.02) * std::exp(-t / 0.1) * rough(); },
        [](double t) { return 1900 - 2400 * t; });
    add_room(b, rng, 0.18, 0.16);
    soften(b, 10000);
    finish(b, 0.015);
    return b;
}

// A soft swish played backwards: it swells and is cut off by a reversed wooden tick.
Buffer make_undo() {
    Rng rng{67};
    Buffer b = make_buffer(0.4);
    constexpr double PEAK_T = 0.3;
    add_noise_band(
        b, rng, 0.001, 0.37, 0.7,
        [&](double t) {
            return t < PEAK_T ? 0.6 * std::exp((t - PEAK_T) / 0.075)
                              : 0.6 * std::exp(-(t - PEAK_T) / 0.012);
        },
        [](double t) { return 2600 - 5000 * std::min(t, 0.3); });
    // Reversed decays: the tick grows into the moment the swish stops.
    constexpr Mode TICK[] = {{1500, 0.5, 0.012}, {2450, 0.3, 0.008}, {620, 0.35, 0.02}};
    int peak = sample_at(PEAK_T);
    for (const Mode& m : TICK) {
        for (int i = 0; i < int(m.tau * 8 * RATE) && i <= peak; ++i) {
            double t = double(i) / RATE;
            b[size_t(peak - i)] +=
                float(m.amp * std::exp(-t / m.tau) * std::sin(2 * PI * m.freq * t));
        }
    }
    add_room(b, rng, 0.12, 0.12);
    soften(b, 6000);
    finish(b, 0.02);
    return b;
}

// A struck ceramic bowl: inharmonic partials, the fundamental as a beating pair.
void add_ceramic(Buffer& b, Rng& rng, double t0, double freq, double amp) {
    constexpr Mode PARTIALS[] = {
        {1.0, 1.0, 0.3}, {2.76, 0.32, 0.14}, {5.40, 0.13, 0.06}, {8.93, 0.05, 0.03}};
    add_burst(b, rng, t0, 0.001, amp * 0.15, 5000);
    for (const Mode& p : PARTIALS) add_mode(b, t0, freq * p.freq, amp * p.amp, p.tau);
    add_mode(b, t0, freq * 1.0018, amp * 0.45, 0.26, 1.0);
}

// A bright rising two-note chime.
Buffer make_start() {
    Rng rng{71};
    Buffer b = make_buffer(0.95);
    add_ceramic(b, rng, 0.0012, 783.99, 0.8); // G5
    add_ceramic(b, rng, 0.13, 1046.5, 1.0);   // C6
    add_room(b, rng, 0.2, 0.25);
    soften(b, 11000);
    finish(b, 0.15);
    return b;
}

// A wooden bar struck with a soft mallet: fundamental, the tuned fourth partial, a tenth.
void add_bar(Buffer& b, Rng& rng, double t0, double freq, double amp, double tau) {
    add_burst(b, rng, t0, 0.002, amp * 0.12, 2000);
    add_mode(b, t0, freq, amp, tau);
    add_mode(b, t0, freq * 3.93, amp * 0.22, tau * 0.22);
    add_mode(b, t0, freq * 9.2, amp * 0.06, tau * 0.06);
}

// A short warm arpeggio on wooden bars, the last note held with a soft ceramic shimmer.
Buffer make_win() {
    Rng rng{83};
    Buffer b = make_buffer(1.85);
    constexpr double NOTES[] = {523.25, 659.26, 783.99, 1046.5}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) add_bar(b, rng, 0.0012 + 0.11 * i, NOTES[i], 0.8, 0.42);
    add_bar(b, rng, 0.0012 + 0.33, 261.63, 0.35, 0.6); // C4 under the last note
    add_bar(b, rng, 0.0012 + 0.33, 1318.5, 0.3, 0.5);  // E6 over it
    add_ceramic(b, rng, 0.0012 + 0.33, 2093.0, 0.12);
    add_room(b, rng, 0.22, 0.3);
    soften(b, 9000);
    finish(b, 0.3);
    return b;
}

// ---- Encoding ----

bool write_ogg(const std::string& path, const Buffer& samples, uint32_t serial) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, RATE, VORBIS_QUALITY) != 0) {
        std::fclose(file);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "pellani_sfx");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    bool ok = true;
    ogg_page page;
    auto write_page = [&] {
        ok = ok &&
             std::fwrite(page.header, 1, size_t(page.header_len), file) == size_t(page.header_len);
        ok = ok && std::fwrite(page.body, 1, size_t(page.body_len), file) == size_t(page.body_len);
    };
    while (ogg_stream_flush(&os, &page)) write_page();

    size_t at = 0;
    bool done = false;
    while (!done) {
        size_t n = std::min<size_t>(1024, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** in = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(in[0], samples.data() + at, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    write_page();
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        if (n == 0) done = true;
    }
    while (ogg_stream_flush(&os, &page)) write_page();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

struct Effect {
    const char* name;
    Buffer (*make)();
};
constexpr Effect EFFECTS[] = {{"click", make_click}, {"place", make_place}, {"dice", make_dice},
                              {"take", make_take},   {"undo", make_undo},   {"win", make_win},
                              {"start", make_start}};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
        return 2;
    }
    uint32_t serial = 0x50454C4C; // fixed, so the files are the same on every build
    for (const Effect& e : EFFECTS) {
        std::string path = std::string(argv[1]) + "/" + e.name + ".ogg";
        if (!write_ogg(path, e.make(), serial++)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
