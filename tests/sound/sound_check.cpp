// Sound at real speed, as a player hears it: `play` runs the demo's bounces, a reward and a
// penalty through the real Machine and SdlHost and writes down the tones the speaker model
// scheduled; `analyze` takes a recording of the sound device (48 kHz mono 32-bit floats, as parec
// writes it) and finds every tone of each sequence in it, with its length and the silences between.
//
//   zk_sound_check play SCHEDULE
//   zk_sound_check analyze RECORDING SCHEDULE
//   zk_sound_check play-long SCHEDULE SECONDS LISTENING
//   zk_sound_check analyze-tail RECORDING SCHEDULE
//
// `play-long` keeps the demo bouncing for SECONDS of game time, through the sound server going
// away and coming back; SCHEDULE gets the tones scheduled once the file LISTENING exists (the
// recording runs by then). `analyze-tail` finds those tones at the end of a recording that may
// begin with earlier ones, and checks them as `analyze` does and their pace against the schedule.
//
// The analysis lays the schedule on the recording with the program's own synthesiser: a tone at a
// frequency sounds as that waveform and nothing else, so every boundary between tones (where one
// ends and the next begins, with or without a silence between) is fitted to the recording, to the
// sample, until the synthesised sound explains what was recorded. What is left over must be small,
// or the recording holds something the schedule does not.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "games/play_field.h"
#include "host/common/tone_synth.h"
#include "host/sdl/audio.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/screens.h"

namespace zk {
namespace {

constexpr double kRate = 48000;
constexpr double kMismatch = 0.25;  // a tone differing from its waveform by more is not that tone

// --- play ------------------------------------------------------------------------------------

// The real host, with the keys the screens wait for typed at once and the demo ended after its
// bounces; it keeps the tones the game scheduled.
class Recorder final : public Host {
public:
    explicit Recorder(Host& inner) : inner_(inner) {}
    double monotonic_seconds() override { return inner_.monotonic_seconds(); }
    TimeOfDay time_of_day() override { return inner_.time_of_day(); }
    void sleep_until(double t) override { inner_.sleep_until(t); }
    bool real_time() const override { return inner_.real_time(); }
    void pump(InputSink& sink, PumpReason why) override {
        if (why == PumpReason::waiting_for_key || stop_demo_after == 0) {
            (void)sink.key(" ");
            stop_demo_after = -1;
        }
        inner_.pump(sink, why);
    }
    void present(const Screen& s) override { inner_.present(s); }
    Showing showing() const override { return inner_.showing(); }
    void speaker(const ToneSchedule& t) override {
        tones.push_back(t);
        if (stop_demo_after > 0 && t.requested_hz == 400) --stop_demo_after;
        if (stop_at > 0 && t.start >= stop_at) stop_demo_after = 0, stop_at = 0;
        if (sound && t.length > 0) {
            if (!sound->sound_active())
                ++silent;
            else if (silent > 0)
                ++after_loss;
        }
        if (listening && heard_from < 0 && std::ifstream(listening)) heard_from = static_cast<long>(tones.size()) - 1;
        inner_.speaker(t);
    }
    void playing(bool on) override { inner_.playing(on); }
    void game_time(double t) override { inner_.game_time(t); }

    std::vector<ToneSchedule> tones;
    int stop_demo_after = -1;        // bounces still to come before a key ends the demo
    double stop_at = 0;              // or the game time from which a key ends it
    const SdlHost* sound = nullptr;  // counts the tones scheduled while it has no sound, and after
    int silent = 0, after_loss = 0;
    const char* listening = nullptr;  // once this file exists, tones are recorded from heard_from on
    long heard_from = -1;

private:
    Host& inner_;
};

// Sound on, game 1, and the screens before the demo, as a player reaches it.
void to_the_demo(Machine& m, Program& p) {
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    p.setup.sound_on = 1;
    p.setup.game_number = 1;
    show_title_screen(m, p.sprites);
    show_instructions_screen(m, p.sprites, p.setup);
}

int play(const char* schedule_path) {
    SdlHost sdl;
    if (!sdl.sound_active()) {
        std::fprintf(stderr, "sound_check: the audio device did not open\n");
        return 1;
    }
    Recorder host(sdl);
    Machine m(host);
    Program p(m);
    to_the_demo(m, p);
    host.stop_demo_after = 4;
    run_bounce_demo(m, p.sprites, p.setup);
    auto quiet = [&](double s) { m.pacer.idle_until(m.pacer.now() + s); };
    quiet(0.5);
    play_reward_sound(m);
    quiet(0.5);
    play_penalty_sound(m);
    quiet(0.8);  // the last tones reach the device

    if (sdl.sound_active())
        std::printf("audio latency %.2f ms; the callback rendered at most %.2f ms ahead of the host's clock\n",
                    sdl.audio_latency() * 1000, sdl.largest_lead() * 1000);
    std::ofstream out(schedule_path);
    char line[128];
    for (const ToneSchedule& t : host.tones) {
        if (t.length <= 0) continue;
        std::snprintf(line, sizeof line, "%.9f %.9f %.6f %d\n", t.start, t.length, t.frequency, t.requested_hz);
        out << line;
    }
    return out ? 0 : 1;
}

// The demo bouncing for `seconds` of game time whatever becomes of the sound device, then a
// comparison of game time with a clock of our own: losing the device must not change the pace.
int play_long(const char* schedule_path, double seconds, const char* listening) {
    SdlHost sdl;
    if (!sdl.sound_active()) {
        std::fprintf(stderr, "sound_check: the audio device did not open\n");
        return 1;
    }
    Recorder host(sdl);
    host.sound = &sdl;
    host.listening = listening;
    Machine m(host);
    Program p(m);
    to_the_demo(m, p);
    const double game0 = m.pacer.now();
    const auto wall0 = std::chrono::steady_clock::now();
    host.stop_at = game0 + seconds;
    run_bounce_demo(m, p.sprites, p.setup);
    m.pacer.idle_until(m.pacer.now() + 0.8);  // the last tones reach the device
    const double game = m.pacer.now() - game0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    long bounces = 0, heard = 0;
    for (std::size_t i = 0; i < host.tones.size(); ++i)
        if (host.tones[i].length > 0) {
            ++bounces;
            if (host.heard_from >= 0 && static_cast<long>(i) >= host.heard_from) ++heard;
        }
    const bool pace_ok = std::abs(wall - game) < 0.05;
    std::printf(
        "%ld bounces over %.3f s of game time in %.3f s of real time%s; %d while silent, %d after, %ld recorded\n",
        bounces, game, wall, pace_ok ? "" : "  FAULT", host.silent, host.after_loss, heard);
    if (!sdl.sound_active()) {
        std::printf("sound_check: the sound did not come back  FAULT\n");
        return 1;
    }
    if (host.heard_from < 0) {
        std::printf("sound_check: never told the recording runs  FAULT\n");
        return 1;
    }
    std::ofstream out(schedule_path);
    char line[128];
    for (std::size_t i = static_cast<std::size_t>(host.heard_from); i < host.tones.size(); ++i) {
        const ToneSchedule& t = host.tones[i];
        if (t.length <= 0) continue;
        std::snprintf(line, sizeof line, "%.9f %.9f %.6f %d\n", t.start, t.length, t.frequency, t.requested_hz);
        out << line;
    }
    return out && pace_ok ? 0 : 1;
}

// --- analyze ---------------------------------------------------------------------------------

struct Tone {
    double start, length, hz;
    int requested;
    bool audible() const { return hz <= ToneSynth::kHighestAudible; }
};

// Tones that follow one another without a pause in game time make one sequence.
std::vector<std::vector<Tone>> sequences(const std::vector<Tone>& tones) {
    std::vector<std::vector<Tone>> out;
    for (const Tone& t : tones) {
        if (out.empty() || t.start > out.back().back().start + out.back().back().length + 1e-6) out.emplace_back();
        out.back().push_back(t);
    }
    return out;
}

// The boundaries of a sequence as fitted: tone i sounds over [on[i], off[i]).
struct Fit {
    std::vector<long> on, off;
    double residual = 0;           // energy left unexplained, as a share of the recorded energy
    std::vector<double> mismatch;  // the same over each tone, as a share of the tone's own energy
};

class Analyzer {
public:
    Analyzer(const std::vector<float>& rec, const std::vector<Tone>& seq) : rec_(rec), seq_(seq) {}

    // Fits the sequence with its first tone heard near `onset`. Each boundary is searched around
    // where the design puts it, measured from the last end heard (ends keep their time even when
    // a start is late): an end within 2 ms of it, a start from that end to 20 ms after.
    bool fit(long onset, Fit& f) {
        const std::size_t n = seq_.size();
        std::vector<long> nominal(n + 1);
        for (std::size_t i = 0; i < n; ++i) nominal[i] = std::lround((seq_[i].start - seq_[0].start) * kRate);
        nominal[n] = std::lround((seq_[n - 1].start + seq_[n - 1].length - seq_[0].start) * kRate);
        f.on.assign(n, 0);
        f.off.assign(n, 0);
        long anchor = onset;          // where nominal 0 lies in the recording
        bool anchor_at_start = true;  // taken from a start, which may have come late
        ToneSynth synth(kRate);
        for (std::size_t b = 0; b <= n; ++b) {
            const bool prev = b > 0 && seq_[b - 1].audible();  // the end before is heard
            const bool next = b < n && seq_[b].audible();      // the start after is heard
            const long nom = anchor + nominal[b];
            long e_lo = nom, e_hi = nom, s_span = 0;
            if (b == 0) {
                e_lo = onset - 2 * kEarly, e_hi = onset + kRamp;  // the ramp hides the first samples
            } else if (prev) {
                e_lo = nom - (anchor_at_start ? kLate : kEarly), e_hi = nom + kEarly, s_span = next ? kLate : 0;
            } else if (next) {
                e_lo = nom - kEarly, e_hi = nom + kLate;  // after a pause only the start is heard
            }
            // Nothing before the boundary fitted last can move any more.
            const long done = static_cast<long>(synth.position());
            e_lo = std::max(e_lo, done + (b == 0 ? 0 : kRamp));
            e_hi = std::max(e_hi, e_lo);
            const long w0 = std::max(e_lo - kRamp, done);
            long w1 = b < n ? anchor + nominal[b + 1] - kRamp / 2 : e_hi + 6 * kRamp;
            w1 = std::max(w1, w0 + 2 * kRamp);
            ToneSynth snap = synth;
            run_to(snap, w0);
            long best_e = nom, best_s = nom;
            double best = 1e300, seamless = 1e300;
            long seamless_e = nom;
            auto try_pair = [&](long e, long s) {
                if (s < e) return;
                ToneSynth c = snap;
                if (b > 0) c.silence_from(e);
                if (b < n) c.add(s, s + kForever, seq_[b].hz);
                const double err = window_error(c, w0, w1);
                if (err < best) best = err, best_e = e, best_s = s;
                if (s == e && err < seamless) seamless = err, seamless_e = e;
            };
            if (prev || next) {
                auto search = [&](long elo, long ehi, long span, long step) {
                    for (long e = elo; e <= ehi; e += step)
                        for (long s = e; s <= e + span; s += step) try_pair(e, s);
                };
                // A seamless join first, to the sample: when it explains the window all but
                // exactly, no gap is looked for (which is most of the work).
                bool settled = false;
                if (s_span) {
                    search(e_lo, e_hi, 0, 1);
                    settled = best <= kNoise * static_cast<double>(w1 - w0);
                }
                if (!settled) {
                    search(e_lo, e_hi, s_span, 8);  // coarse, then to the sample
                    const long ce = best_e, cs = best_s;
                    for (long e = ce - 8; e <= ce + 8; ++e)
                        for (long s = std::max(e, cs - 8); s <= (s_span ? cs + 8 : e); ++s) try_pair(e, s);
                    // Between low tones (an edge every few milliseconds) a short gap and a
                    // seamless join sound nearly alike: a gap is heard only if it explains the
                    // recording clearly better.
                    if (s_span && best_s > best_e && seamless < 2 * best + kNoise * static_cast<double>(w1 - w0))
                        best = seamless, best_e = best_s = seamless_e;
                }
            }
            if (b > 0) f.off[b - 1] = best_e;
            if (b < n) f.on[b] = best_s;
            if (prev) anchor = best_e - nominal[b];
            if (b == 0 || !prev) anchor = best_s - nominal[b];
            anchor_at_start = b == 0 || !prev;
            run_to(synth, std::min(best_e, best_s));
            if (b > 0) synth.silence_from(best_e);
            if (b < n) synth.add(best_s, best_s + kForever, seq_[b].hz);
        }
        // What the fitted schedule leaves unexplained over the whole sequence.
        ToneSynth c(kRate);
        const long from = f.on[0] - 4 * kRamp, to = f.off[n - 1] + 8 * kRamp;
        std::vector<float> out(static_cast<std::size_t>(to - from));
        run_to(c, from);
        for (std::size_t i = 0; i < n; ++i) c.add(f.on[i], f.off[i], seq_[i].hz);
        c.render(out.data(), static_cast<int>(out.size()));
        double res = 0, sig = 0;
        for (long i = from; i < to; ++i) {
            const double r = at(i), d = r - gain_ * out[static_cast<std::size_t>(i - from)];
            res += d * d, sig += r * r;
        }
        f.residual = sig > 0 ? res / sig : 1;
        // Tone by tone: a tone at another frequency than its own leaves its whole energy over.
        f.mismatch.assign(n, 0);
        for (std::size_t t = 0; t < n; ++t) {
            double r2 = 0, m2 = 0;
            for (long i = f.on[t]; i < f.off[t]; ++i) {
                const double m = gain_ * out[static_cast<std::size_t>(i - from)], d = at(i) - m;
                r2 += d * d, m2 += m * m;
            }
            f.mismatch[t] = m2 > 0 ? r2 / m2 : 0;
        }
        return sig > 0;
    }

private:
    static constexpr long kRamp = 48;         // 1 ms
    static constexpr long kEarly = 96;        // 2 ms
    static constexpr long kLate = 960;        // 20 ms
    static constexpr long kForever = 480000;  // a tone's end not yet fitted
    static constexpr double kNoise = 1e-6;    // squared error per sample that is no difference

    double at(long i) const {
        return i >= 0 && i < static_cast<long>(rec_.size()) ? rec_[static_cast<std::size_t>(i)] : 0.0;
    }

    static void run_to(ToneSynth& s, long sample) {
        static std::vector<float> sink;
        const long n = sample - static_cast<long>(s.position());
        if (n <= 0) return;
        sink.resize(static_cast<std::size_t>(n));
        s.render(sink.data(), static_cast<int>(n));
    }

    double window_error(ToneSynth& s, long w0, long w1) const {
        static std::vector<float> buf;
        run_to(s, w0);
        const long n = std::max(1L, w1 - w0);
        buf.resize(static_cast<std::size_t>(n));
        s.render(buf.data(), static_cast<int>(n));
        double e = 0;
        for (long i = 0; i < n; ++i) {
            const double d = at(w0 + i) - gain_ * buf[static_cast<std::size_t>(i)];
            e += d * d;
        }
        return e;
    }

    const std::vector<float>& rec_;
    const std::vector<Tone>& seq_;
    double gain_ = 1;
};

bool load(const char* recording_path, const char* schedule_path, std::vector<float>& rec, std::vector<Tone>& tones) {
    std::ifstream in(recording_path, std::ios::binary);
    {
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rec.resize(bytes.size() / sizeof(float));
        std::memcpy(rec.data(), bytes.data(), rec.size() * sizeof(float));
    }
    {
        std::ifstream s(schedule_path);
        Tone t{};
        while (s >> t.start >> t.length >> t.hz >> t.requested) tones.push_back(t);
    }
    if (rec.empty() || tones.empty()) {
        std::printf("sound_check: nothing recorded (%zu samples) or nothing scheduled (%zu tones)\n", rec.size(),
                    tones.size());
        return false;
    }
    return true;
}

constexpr double kQuiet = 0.002;      // a sample this small is silence
constexpr double kPaceError = 0.003;  // a tone heard this far off its place against the one before

// Checks each sequence of `tones` in `rec`, the first being the first sound from sample `first`.
// With `pace`, the time from each sequence's first tone to the next must be the schedule's.
int check(const std::vector<float>& rec, const std::vector<Tone>& tones, long first, bool pace) {
    const auto seqs = sequences(tones);
    // Sequences are found in the recording in order: each begins with the first sound after the
    // one before has ended, and is placed against the game time between them.
    bool ok = true;
    long search_from = first, search_to = static_cast<long>(rec.size());
    long last_start = -1;
    const double quiet = kQuiet;
    double worst_pace = 0;
    int paced = 0;
    std::printf("%zu samples recorded (%.2f s), %zu tones in %zu sequences\n", rec.size(),
                static_cast<double>(rec.size()) / kRate, tones.size(), seqs.size());
    for (std::size_t q = 0; q < seqs.size(); ++q) {
        const auto& seq = seqs[q];
        // The first sequence is the first sound; each later one is looked for where the game time
        // since the one before puts it.
        if (last_start >= 0) {
            const long expected = last_start + std::lround((seq[0].start - seqs[q - 1][0].start) * kRate);
            search_from = std::max(search_from, expected - static_cast<long>(0.03 * kRate));
            search_to = std::min(static_cast<long>(rec.size()), expected + static_cast<long>(0.06 * kRate));
        }
        long onset = search_from;
        while (onset < search_to && std::abs(rec[static_cast<std::size_t>(onset)]) < quiet) ++onset;
        if (onset >= search_to) {
            std::printf("sequence %zu (%zu tones): not heard where it belongs  FAULT\n", q + 1, seq.size());
            ok = false;
            continue;
        }
        Analyzer a(rec, seq);
        Fit f;
        a.fit(onset, f);
        // Lengths and silences as heard.
        int wrong_lengths = 0, silences = 0, designed = 0;
        double worst = 0;
        std::string detail;
        bool in_silence = false;
        for (std::size_t i = 0; i < seq.size(); ++i) {
            const bool audible = seq[i].audible();
            if (!audible) ++designed;
            // The gap before this tone, if it is heard and follows a heard tone.
            if (i > 0 && audible && seq[i - 1].audible() && f.on[i] - f.off[i - 1] >= 12) {
                if (!in_silence) ++silences;
                char b[96];
                std::snprintf(b, sizeof b, "  gap of %.2f ms before tone %zu (%d Hz)\n",
                              static_cast<double>(f.on[i] - f.off[i - 1]) / kRate * 1000, i + 1, seq[i].requested);
                detail += b;
            }
            if (!audible && !in_silence) ++silences;
            in_silence = !audible;
            // A pause lasts from the end of the tone before it to the start of the tone after it.
            const long from = audible || i == 0 ? f.on[i] : f.off[i - 1];
            const long to = audible || i + 1 == seq.size() ? f.off[i] : f.on[i + 1];
            const double heard = static_cast<double>(to - from) / kRate;
            if (audible && f.mismatch[i] > kMismatch) {
                ++wrong_lengths;
                char b[96];
                std::snprintf(b, sizeof b, "  tone %zu (%d Hz): not its waveform (%.0f %% differs)\n", i + 1,
                              seq[i].requested, f.mismatch[i] * 100);
                detail += b;
                continue;
            }
            const double err = heard - seq[i].length;
            worst = std::max(worst, std::abs(err));
            if (std::abs(err) > 0.001) {
                ++wrong_lengths;
                char b[96];
                std::snprintf(b, sizeof b, "  tone %zu (%d Hz): %.2f ms, designed %.2f ms\n", i + 1, seq[i].requested,
                              heard * 1000, seq[i].length * 1000);
                detail += b;
            }
        }
        const bool single = seq.size() == 1;
        const char* what = single ? "bounce" : (seq.size() > 125 ? "reward" : "penalty");
        const bool seq_ok = wrong_lengths == 0 && silences == designed && f.residual < 0.02;
        std::printf(
            "%-7s %3zu tones: %zu at their frequency and length (worst %.3f ms off), %d silences (%d designed), "
            "unexplained %.2f %%%s\n",
            what, seq.size(), seq.size() - static_cast<std::size_t>(wrong_lengths), worst * 1000, silences, designed,
            f.residual * 100, seq_ok ? "" : "  FAULT");
        if (single)
            std::printf("        length %.2f ms (designed %.2f ms)\n",
                        static_cast<double>(f.off[0] - f.on[0]) / kRate * 1000, seq[0].length * 1000);
        if (!seq_ok) std::fputs(detail.c_str(), stdout);
        ok &= seq_ok;
        search_from = f.off.back() + static_cast<long>(0.02 * kRate);  // past the filters' ringing
        if (last_start >= 0 && q > 0) {
            const double heard = static_cast<double>(f.on[0] - last_start) / kRate;
            worst_pace = std::max(worst_pace, std::abs(heard - (seq[0].start - seqs[q - 1][0].start)));
            ++paced;
        }
        last_start = f.on[0];
    }
    if (pace) {
        const bool pace_ok = paced > 0 && worst_pace <= kPaceError;
        std::printf("pace: %d intervals between sequences, worst %.3f ms off the schedule (at most %.1f ms)%s\n", paced,
                    worst_pace * 1000, kPaceError * 1000, pace_ok ? "" : "  FAULT");
        ok &= pace_ok;
    }
    return ok ? 0 : 1;
}

int analyze(const char* recording_path, const char* schedule_path) {
    std::vector<float> rec;
    std::vector<Tone> tones;
    if (!load(recording_path, schedule_path, rec, tones)) return 1;
    return check(rec, tones, 0, false);
}

// The recording may begin with tones from before the schedule: the sound's last onset is the last
// sequence's, and the first sequence is the onset where the schedule puts it from there.
int analyze_tail(const char* recording_path, const char* schedule_path) {
    std::vector<float> rec;
    std::vector<Tone> tones;
    if (!load(recording_path, schedule_path, rec, tones)) return 1;
    std::vector<long> onsets;
    long silent = 0;
    const long gap = static_cast<long>(0.02 * kRate);
    for (std::size_t i = 0; i < rec.size(); ++i) {
        if (std::abs(rec[i]) >= kQuiet) {
            if (silent >= gap || onsets.empty()) onsets.push_back(static_cast<long>(i));
            silent = 0;
        } else {
            ++silent;
        }
    }
    const auto seqs = sequences(tones);
    if (onsets.empty()) {
        std::printf("sound_check: the recording is silent  FAULT\n");
        return 1;
    }
    const long expected = onsets.back() - std::lround((seqs.back()[0].start - seqs.front()[0].start) * kRate);
    long first = onsets.front();
    for (long o : onsets)
        if (std::abs(o - expected) < std::abs(first - expected)) first = o;
    std::printf("%zu sounds recorded; the first of the %zu scheduled at %.3f s of the recording\n", onsets.size(),
                seqs.size(), static_cast<double>(first) / kRate);
    if (std::abs(first - expected) > static_cast<long>(0.03 * kRate)) {
        std::printf("sound_check: no sound where the first sequence belongs (%.1f ms off)  FAULT\n",
                    static_cast<double>(first - expected) / kRate * 1000);
        return 1;
    }
    return check(rec, tones, first, true);
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return zk::play(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "analyze") == 0) return zk::analyze(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "play-long") == 0) return zk::play_long(argv[2], std::atof(argv[3]), argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "analyze-tail") == 0) return zk::analyze_tail(argv[2], argv[3]);
    std::fprintf(
        stderr,
        "usage: zk_sound_check play SCHEDULE | analyze RECORDING SCHEDULE | play-long SCHEDULE SECONDS LISTENING | "
        "analyze-tail RECORDING SCHEDULE\n");
    return 2;
}
