// A session recorded on a host with its own clock replays on the headless runner to the same end:
// the same game time, tones and last screen.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/runner.h"
#include "app/startup.h"
#include "host/common/frontend.h"
#include "host/common/keys.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/headless/headless_host.h"
#include "input/keyboard.h"
#include "machine/machine.h"
#include "support/fake_platform.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

// A seeded player on a host whose wall clock runs apart from game time (a little fast, with a
// stall now and then), as a real window's does: the play clock it reads is not game time, so a
// replay that read game time instead would end its games at other passes.
class PlayerHost final : public Host {
public:
    PlayerHost(std::uint64_t seed, int game, double limit, bool fail = false) : s_(seed), limit_(limit), fail_(fail) {
        opening_ = {" ", " ", "A", "d", "a", "\r", "y", "\r", std::string(1, static_cast<char>('0' + game)), "\r", " "};
    }
    double monotonic_seconds() override { return 5000.25 + t_ * 1.02 + stall_; }
    TimeOfDay time_of_day() override { return {23, 59, 41, 37}; }
    void sleep_until(double) override {}
    bool real_time() const override { return true; }
    void game_time(double t) override { t_ = t; }
    void present(const Screen&) override {}
    void speaker(const ToneSchedule& tone) override { tones += tone_line(tone); }
    void pump(InputSink& sink, PumpReason why) override {
        if (t_ > limit_) {
            if (fail_) throw HostError("the window went away", ExitStatus::game_error);
            throw QuitRequested();
        }
        if (chance(0.0005)) stall_ += 0.5;
        // The opening screens: a key every half second (some screens animate while they wait).
        if (next_ < opening_.size()) {
            if (!sink.keys_waiting() && t_ - typed_at_ >= 0.5 && sink.key(opening_[next_])) ++next_, typed_at_ = t_;
            return;
        }
        if (why == PumpReason::waiting_for_key) {
            if (chance(0.05)) {
                static const char* const kAnswers[] = {" ", "\r", "y", "n", "1", "2", "3", "Q", "\x1b"};
                sink.key(kAnswers[pick(9)]);
            }
            return;
        }
        if (chance(0.1)) sink.mouse_motion(static_cast<int>(pick(81)) - 40);
        if (chance(0.01)) sink.mouse_button(0, left_ = !left_);
        if (chance(0.003)) sink.mouse_button(1, right_ = !right_);
        if (chance(0.0002)) {  // a hostile mouse: the driver's counter saturates
            sink.mouse_motion(2000000000);
            sink.mouse_motion(-7);
            sink.mouse_motion(2000000000);
        }
        if (chance(0.0004)) {  // a flood: the buffer takes 15, the rest are lost
            for (int i = 0; i < 30; ++i) sink.key(std::string(1, static_cast<char>(33 + pick(90))));
            sink.key(keys::extended(keys::kScanF1));
            sink.key(std::string(1, '#'));
        }
    }
    static std::string tone_line(const ToneSchedule& tone) { return tone_log_line(tone); }
    double game_seconds() const { return t_; }

    std::string tones;

private:
    std::uint64_t next_random() {
        s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
        return s_ >> 33;
    }
    std::uint64_t pick(std::uint64_t n) { return next_random() % n; }
    bool chance(double p) { return static_cast<double>(next_random() % 1000000) < p * 1e6; }

    std::uint64_t s_;
    double limit_;
    bool fail_;
    double t_ = 0, stall_ = 0, typed_at_ = 0;
    std::vector<std::string> opening_;
    std::size_t next_ = 0;
    bool left_ = false, right_ = false;
};

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Recorded {
    std::string script, tones;
};

Recorded record(std::uint64_t seed, int game, double limit, bool fail = false) {
    const std::string path =
        (fs::temp_directory_path() / ("zk_record_" + std::to_string(::getpid()) + ".txt")).string();
    std::string why;
    os::WriteFile file = SessionRecorder::open_file(path, why);
    EXPECT_TRUE(file.is_open()) << why;
    PlayerHost player(seed, game, limit, fail);
    {
        SessionRecorder recorder(player, std::move(file), path, nullptr);
        std::ostringstream err;
        EXPECT_EQ(run_program(recorder, err), fail ? 1 : 0) << err.str();
        EXPECT_FALSE(recorder.failed());
    }
    Recorded r{read_text(path), player.tones};
    if (!std::getenv("ZK_KEEP_RECORDING")) fs::remove(path);
    return r;
}

struct Replay {
    int status;
    std::string log, err;
};

Replay replay(const std::string& script, bool check = true) {
    std::ostringstream log, err;
    const int status = run_headless(script, "", log, err, nullptr, check);
    return {status, log.str(), err.str()};
}

// The tone lines of a run's log.
std::string tones_of(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("tone ", 0) == 0) out += line + '\n';
    return out;
}

TEST(Recorder, EachGameReplaysToTheSameEnd) {
    const struct {
        int game;
        double limit;  // game time at which the window is closed
    } cases[] = {{1, 100}, {2, 100}, {3, 100}, {1, 25}, {3, 14.5}};
    for (const auto& c : cases) {
        for (std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE("game " + std::to_string(c.game) + " limit " + std::to_string(c.limit) + " seed " +
                         std::to_string(seed));
            const Recorded rec = record(seed, c.game, c.limit);
            ASSERT_EQ(rec.script.rfind("# ", 0), 0u);
            EXPECT_NE(rec.script.find("\ntime 23:59:41.37\n"), std::string::npos);
            EXPECT_NE(rec.script.find("\nclock "), std::string::npos);
            // Closed in play, or ended by the player's answers.
            EXPECT_TRUE(rec.script.find("\nquit\nexpect end ") != std::string::npos ||
                        rec.script.find("\nrun 3600\nexpect end ") != std::string::npos);
            const Replay r = replay(rec.script);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.log.find("check same\n"), std::string::npos) << r.log.substr(r.log.size() - 300);
            EXPECT_EQ(tones_of(r.log), rec.tones);
        }
    }
}

// The same recordings played by the kit's frontend on a platform with real time (a window's, in
// game time here: its clock moves when the kit waits) while the devices type, click, move, pause
// and mute: the runner's log line for line, every tone and the check of the end. The pointer
// stays free (the player watches), and the host's keys still work.
TEST(Recorder, ARecordingReplaysInAWindowAsItDoesHeadless) {
    struct NoFiles final : ScriptPlayer::Files {
        void snap(const ScriptCommand&, const Screen*) override {}
        void dump(const ScriptCommand&, const Screen*) override {}
    };
    const struct {
        int game;
        double limit;
        std::uint64_t seed;
    } cases[] = {{1, 100, 1}, {2, 100, 2}, {3, 14.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("game " + std::to_string(c.game) + " seed " + std::to_string(c.seed));
        const Recorded rec = record(c.seed, c.game, c.limit);
        const Replay headless = replay(rec.script);
        ASSERT_NE(headless.log.find("check same\n"), std::string::npos) << headless.err;

        testing::FakePlatform platform;
        platform.audio_rate = 0;
        platform.send(Resized{640, 480});
        int waits = 0;
        platform.on_wait = [&](testing::FakePlatform& p) {
            ++waits;
            if (waits % 7 == 0) {
                p.send(KeyDown{KeyId::escape, 0, false});
                p.send(KeyDown{KeyId::enter, 0, false});
                p.send(Text{"a"});
                p.send(PointerMotion{30, 0});
                p.send(PointerButton{0, true});
                p.send(PointerButton{0, false});
                p.send(PadButtonChange{0, PadButton::start, true});
                p.send(PadButtonChange{0, PadButton::a, true});
            }
            if (waits == 501) p.send(KeyDown{KeyId::f8, kModCtrl, false});  // mute
            if (waits == 1001) p.send(KeyDown{KeyId::pause, 0, false});     // resumed by the next key
        };
        Script script = parse_script(rec.script);
        const auto expect = script.expect;
        NoFiles files;
        ScriptPlayer player(std::move(script), files);
        FrontendOptions o;
        o.notices = [](const std::string&) {};
        std::ostringstream log, err;
        {
            Frontend window(platform, o);
            window.play_script(player);
            EXPECT_EQ(run_replay_logged(window, expect, log, err), 0) << err.str();
            EXPECT_TRUE(window.volume().muted());
        }
        EXPECT_EQ(log.str(), headless.log);
        EXPECT_FALSE(platform.captured);
        EXPECT_GT(waits, 1001);
    }
}

// A host that fails in play: the recording ends at that request, and replays to the same end.
TEST(Recorder, AHostFailureEndsTheRecordingAtItsRequest) {
    const Recorded rec = record(5, 3, 30, true);
    EXPECT_EQ(rec.script.find("\nquit\n"), std::string::npos);
    EXPECT_EQ(rec.script.find("\nrun 3600\n"), std::string::npos);
    const Replay r = replay(rec.script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("check same\n"), std::string::npos);
    EXPECT_EQ(tones_of(r.log), rec.tones);
}

// What the check is for: a replay that reads another clock, loses an input or has another end
// is named by its first difference.
TEST(Recorder, CheckNamesTheFirstDifference) {
    const Recorded rec = record(7, 1, 75);
    auto without = [&](const std::string& prefix) {
        std::istringstream in(rec.script);
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) != 0) out += line + '\n';
        return out;
    };
    auto edit_expect = [&](std::size_t word, const std::string& value) {
        const std::size_t at = rec.script.rfind("expect ");
        std::istringstream in(rec.script.substr(at));
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        w.at(word) = value;
        std::string line;
        for (const auto& s : w) line += (line.empty() ? "" : " ") + s;
        return rec.script.substr(0, at) + line + "\n";
    };
    const struct {
        std::string script;
        const char* names;
    } cases[] = {
        {without("clock "), "the replay ended at game time"},  // the minute ends at another pass
        {edit_expect(2, "1.5"), "the replay ended at game time"},
        {edit_expect(4, "99999"), "tones, the recording 99999"},
        {edit_expect(5, "0123456789abcdef"), "the tones differ"},
        {edit_expect(7, "0123456789abcdef"), "the last screen differs"},
    };
    for (const auto& c : cases) {
        const Replay r = replay(c.script);
        EXPECT_EQ(r.status, 1) << c.names;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_NE(r.log.find("check differs: "), std::string::npos);
    }
    // Without --check the recording is a plain script.
    EXPECT_EQ(replay(edit_expect(7, "0"), false).status, 0);
}

// A file cut short by a crash: every whole line parses, and the run goes up to its last request.
TEST(Recorder, AFileCutShortReplaysWithoutAParseError) {
    const Recorded rec = record(3, 2, 60);
    for (double part : {0.1, 0.5, 0.9}) {
        const std::size_t cut =
            rec.script.rfind('\n', static_cast<std::size_t>(static_cast<double>(rec.script.size()) * part));
        const std::string head = rec.script.substr(0, cut + 1);
        const Replay r = replay(head, false);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Replay checked = replay(head);
        EXPECT_EQ(checked.status, 2);  // nothing to compare with
        EXPECT_NE(checked.err.find("no 'expect' line"), std::string::npos);
    }
}

// The session goes out as it is played, at least once a second of game time however fast the host
// runs (a crash keeps what was written; the page keeps only that): whole lines each time, and
// what was written by any moment replays.
TEST(Recorder, LinesGoOutAtLeastOnceASecondOfGameTime) {
    PlayerHost player(4, 1, 30);
    std::vector<std::pair<double, std::string>> writes;  // the game time of each write, its bytes
    {
        SessionRecorder recorder(
            player,
            [&](const char* data, std::size_t size) {
                writes.emplace_back(player.game_seconds(), std::string(data, size));
                return std::string();
            },
            "in memory", nullptr);
        std::ostringstream err;
        EXPECT_EQ(run_program(recorder, err), 0) << err.str();
    }
    ASSERT_GE(writes.size(), 2u);
    double last = 0;
    for (const auto& [t, bytes] : writes) {
        EXPECT_LE(t - last, SessionRecorder::kFlushSeconds + 0.05) << "at " << t;
        EXPECT_EQ(bytes.back(), '\n');
        last = t;
    }
    EXPECT_GT(last, 30);
    std::string head;
    for (std::size_t i = 0; i < writes.size() / 2; ++i) head += writes[i].second;
    const Replay r = replay(head, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(Recorder, AFileThatCannotBeWrittenIsRefusedOrStopsTheRecording) {
    std::string why;
    EXPECT_FALSE(SessionRecorder::open_file("/nonexistent-folder/x.txt", why).is_open());
    EXPECT_NE(why, "");
    os::WriteFile file = SessionRecorder::open_file("/dev/full", why);
    ASSERT_TRUE(file.is_open()) << why;
    PlayerHost player(1, 1, 5);
    std::vector<std::string> notices;
    SessionRecorder recorder(player, std::move(file), "'/dev/full'",
                             [&](const std::string& n) { notices.push_back(n); });
    std::ostringstream err;
    EXPECT_EQ(run_program(recorder, err), 0);  // the game went on
    EXPECT_TRUE(recorder.failed());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("cannot write the recording '/dev/full'"), std::string::npos);
}

TEST(Recorder, AnExistingFileIsReplacedOnlyOnceTheSessionIsRecorded) {
    const fs::path dir = fs::temp_directory_path() / ("zk_keep_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string keep = (dir / "keep.txt").string();
    const std::string precious = std::string(1 << 20, 'x') + "\nprecious\n";  // longer than the recording
    std::ofstream(keep, std::ios::binary) << precious;
    std::string why;
    bool created = true;
    // Opened and closed with nothing recorded (the window could not open): the file is as it was.
    os::WriteFile file = SessionRecorder::open_file(keep, why, &created);
    ASSERT_TRUE(file.is_open()) << why;
    EXPECT_FALSE(created);
    EXPECT_EQ(file.close(), "");
    EXPECT_EQ(read_text(keep), precious);
    // Recorded: the recording alone, none of the old bytes after it.
    file = SessionRecorder::open_file(keep, why, &created);
    ASSERT_TRUE(file.is_open()) << why;
    PlayerHost player(3, 1, 5);
    {
        SessionRecorder recorder(player, std::move(file), keep, nullptr);
        std::ostringstream err;
        EXPECT_EQ(run_program(recorder, err), 0);
    }
    const std::string script = read_text(keep);
    EXPECT_EQ(script.rfind("# ZUN KORBA session", 0), 0u);
    EXPECT_EQ(script.find("precious"), std::string::npos);
    EXPECT_EQ(script.find("xxxx"), std::string::npos);
    const Replay r = replay(script);
    EXPECT_EQ(r.status, 0) << r.err;
    // A new file says so (the window's program removes it when nothing was recorded).
    file = SessionRecorder::open_file((dir / "new.txt").string(), why, &created);
    ASSERT_TRUE(file.is_open()) << why;
    EXPECT_TRUE(created);
    EXPECT_EQ(file.close(), "");
    fs::remove_all(dir);
}

// One recording at a time into a file: a second opening is refused, with nothing touched, until
// the first is closed. Devices are not files: two recordings may go to /dev/null.
TEST(Recorder, AFileBeingRecordedIntoIsRefusedToASecondRecording) {
    const fs::path dir = fs::temp_directory_path() / ("zk_twice_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "session.txt").string();
    std::string why;
    bool created = false;
    os::WriteFile first = SessionRecorder::open_file(path, why, &created);
    ASSERT_TRUE(first.is_open()) << why;
    EXPECT_TRUE(created);
    ASSERT_EQ(first.write_all("# kept\n", 7), "");
    bool second_created = true;
    EXPECT_FALSE(SessionRecorder::open_file(path, why, &second_created).is_open());
    EXPECT_EQ(why, "another program is recording into it");
    EXPECT_FALSE(second_created);
    EXPECT_EQ(read_text(path), "# kept\n");
    EXPECT_EQ(first.close(), "");
    EXPECT_TRUE(SessionRecorder::open_file(path, why).is_open()) << why;

    const os::WriteFile null1 = SessionRecorder::open_file("/dev/null", why);
    const os::WriteFile null2 = SessionRecorder::open_file("/dev/null", why);
    EXPECT_TRUE(null1.is_open());
    EXPECT_TRUE(null2.is_open()) << why;
    fs::remove_all(dir);
}

// A disk that fills up in the middle of a line: the file is cut back to its last whole line, so
// that it parses and replays up to there, and the game goes on. The file-size limit stands in for
// the full disk (the same partial write, then EFBIG); a small tmpfs where one can be mounted.
TEST(Recorder, AWriteThatFailsLeavesOnlyWholeLines) {
    const fs::path dir = fs::temp_directory_path() / ("zk_full_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* what;
        rlim_t limit;  // RLIMIT_FSIZE, or 0 on the tmpfs
    };
    const bool tmpfs = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8k") == 0;
    const Case cases[] = {{"1000 bytes", 1000}, {"4097 bytes", 4097}, {"20000 bytes", 20000}, {"8 KB tmpfs", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.limit == 0 && !tmpfs) continue;
        const std::string path = (dir / "rec.txt").string();
        fs::remove(path);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);  // as the program does: a failed write, not a killed process
            if (c.limit) {
                const rlimit l{c.limit, c.limit};
                ::setrlimit(RLIMIT_FSIZE, &l);
            }
            std::string why;
            os::WriteFile file = SessionRecorder::open_file(path, why);
            if (!file.is_open()) ::_exit(3);
            PlayerHost player(122, 3, 300);  // a session long enough to fill the largest limit
            int notices = 0;
            bool failed = false;
            {
                SessionRecorder recorder(player, std::move(file), path, [&](const std::string&) { ++notices; });
                std::ostringstream err;
                if (run_program(recorder, err) != 0) ::_exit(4);  // the game goes on
                failed = recorder.failed();
            }
            ::_exit(failed && notices == 1 ? 0 : 5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string script = read_text(path);
        // All the first second's lines or none of them (the header alone is a whole line).
        if (script.empty()) continue;
        EXPECT_EQ(script.back(), '\n');
        if (c.limit) { EXPECT_LE(script.size(), c.limit); }
        EXPECT_NO_THROW(parse_script(script));
        const Replay r = replay(script, false);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    if (tmpfs) ::umount(dir.c_str());
    fs::remove_all(dir);
}

// The motion each take of the mouse's counter found, whatever pumps it came at: a replay reads the
// same at every take (function 11 read it, a reset cleared it), the driver's saturation included,
// and motion at every pass costs no `run` line of its own.
TEST(Recorder, EachTakeOfTheMotionCounterReadsTheSameOnReplay) {
    // One request of the program: a pump (with the motion given there) and then the call.
    struct Step {
        std::vector<int> motion;
        int call;  // 11: read the counter; 0: reset the driver; -1: poll the keyboard only
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::size_t most_runs;  // `run` lines the recording may hold
    };
    std::vector<Step> steady, sparse;
    for (int i = 0; i < 300; ++i) steady.push_back({{i % 7 + 1}, -1}), steady.push_back({{}, 11});
    for (int i = 0; i < 60; ++i) sparse.push_back({{}, 11});
    sparse.insert(sparse.begin() + 3, Step{{4}, 11});
    sparse.insert(sparse.begin() + 7, Step{{-9}, 11});
    sparse.push_back({{5}, 11});
    const Case cases[] = {
        {"motion at several pumps between two reads", {{{3}, -1}, {{4, -1}, -1}, {{}, 11}, {{2}, -1}, {{}, 11}}, 2},
        // Saturated one way, then back: the plain sum (0) would read otherwise.
        {"saturated, then back", {{{2000000000}, -1}, {{-2000000000}, -1}, {{}, 11}, {{}, 11}}, 2},
        {"saturated the other way", {{{-2000000000, -2000000000}, -1}, {{}, 11}, {{7}, 11}}, 2},
        {"a reset clears what came before it", {{{5}, -1}, {{}, 0}, {{2}, -1}, {{}, 11}}, 2},
        {"takes that find nothing, few and many", sparse, 4},
        {"motion at every pass", steady, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hand gives each step's motion at the pump of its request.
        struct Hand final : Host {
            double t = 0;
            std::vector<int> give;
            double monotonic_seconds() override { return t; }
            TimeOfDay time_of_day() override { return {}; }
            void sleep_until(double) override {}
            bool real_time() const override { return false; }
            void game_time(double at) override { t = at; }
            void pump(InputSink& sink, PumpReason) override {
                for (int dx : give) sink.mouse_motion(dx);
                give.clear();
            }
            void present(const Screen&) override {}
            void speaker(const ToneSchedule&) override {}
        } hand;
        auto play = [&](Machine& m, bool giving) {
            std::vector<int> reads;
            for (const Step& s : c.steps) {
                if (giving) hand.give = s.motion;
                MouseRegisters r;
                r.m1 = static_cast<std::int16_t>(s.call);
                if (s.call < 0)
                    (void)m.poll_key();
                else
                    m.mouse_driver_call(r);
                if (s.call == 11) reads.push_back(r.m3);
            }
            return reads;
        };
        std::string script;
        std::vector<int> recorded;
        {
            SessionRecorder recorder(
                hand,
                [&](const char* d, std::size_t n) {
                    script.append(d, n);
                    return std::string();
                },
                "test", nullptr);
            Machine m(recorder);
            recorded = play(m, true);
            recorder.finished(m.screen);
        }
        HeadlessHost replay(parse_script(script), "", nullptr);
        Machine again(replay);
        EXPECT_EQ(play(again, false), recorded) << script;
        std::size_t runs = 0;
        for (std::size_t at = script.find("\nrun "); at != std::string::npos; at = script.find("\nrun ", at + 1))
            ++runs;
        EXPECT_LE(runs, c.most_runs + 1) << script;  // and the `run 3600` after the end
        EXPECT_EQ(script.find("\nmouse "), std::string::npos) << script;
    }
}

TEST(Recorder, EveryKeyCodeHasANameThatReadsBack) {
    std::vector<std::string> codes;
    for (int c = 0; c < 256; ++c) codes.emplace_back(1, static_cast<char>(c));
    for (int s = 1; s < 256; ++s) codes.push_back(keys::extended(s));
    for (const std::string& code : codes) {
        const std::string name = key_name_for_code(code);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_of(" \t#"), std::string::npos) << name;
        EXPECT_EQ(key_code_for_name(name), code) << name;
        // And through the parser, as the recorder writes it among other keys.
        const Script s = parse_script("key " + name + " a\n");
        ASSERT_EQ(s.commands[0].codes.size(), 2u);
        EXPECT_EQ(s.commands[0].codes[0], code) << name;
    }
    EXPECT_EQ(key_code_for_name("chr:256"), "");
    EXPECT_EQ(key_code_for_name("scan:0"), "");
}

TEST(Script, ClockAndExpectLines) {
    const Script s =
        parse_script("clock 5123.0625\nexpect end 12.5 tones 3 00000000000000ff screen FFFFFFFFFFFFFFFF\nrun 1\n");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::play_clock);
    EXPECT_EQ(s.commands[0].seconds, 5123.0625);
    ASSERT_TRUE(s.expect);
    EXPECT_EQ(s.expect->game_seconds, 12.5);
    EXPECT_EQ(s.expect->tones, 3u);
    EXPECT_EQ(s.expect->tone_hash, 0xffu);
    EXPECT_EQ(s.expect->screen_hash, ~0ull);
    EXPECT_EQ(s.expect->line, 2);
    for (const char* bad : {"clock\n", "clock soon\n", "clock inf\n", "expect end 1 tones 2 ff\n",
                            "expect end 1 tones 2 ff screen 12345678901234567\n",
                            "expect end 1 tones 2 ff screen 1\nexpect end 1 tones 2 ff screen 1\n"}) {
        EXPECT_THROW(parse_script(bad), ScriptError) << bad;
    }
}

}  // namespace
}  // namespace zk
