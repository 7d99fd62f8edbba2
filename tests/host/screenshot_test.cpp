/*
 * Checks where screenshots are saved, how they are scaled and named, how a queue of them is
 * written, and how the volume behaves. The environment and the time are passed in as arguments, so
 * the results do not hang on the machine's own settings, and files go into temporary folders that
 * are removed again. save_screenshot does one shot in a single call and reports through a stream,
 * while ScreenshotWriter accepts shots, has them written in turn and keeps the reports until they
 * are taken.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "host/common/png.h"
#include "host/common/screenshot.h"
#include "host/common/volume.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and removes it with everything inside on destruction. The
// process id keeps concurrent test runs apart, and a folder left over under the same name is
// emptied first.
class TempDir {
public:
    TempDir() {
        path_ =
            fs::temp_directory_path() / ("zk_shot_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    // Gives each instance in this process its own folder; the increment is unsynchronised, so
    // instances belong on one thread.
    static inline int counter_ = 0;
    fs::path path_;
};

// The rows walk down the order of preference: the environment variable, the user-dirs.dirs entry,
// Pictures under HOME, and the working folder when nothing else exists.
TEST(PicturesFolder, XdgThenUserDirsThenPicturesThenWorkingFolder) {
    TempDir t;
    const fs::path home = t.path() / "home", config = t.path() / "config", xdg = t.path() / "xdg";
    fs::create_directories(home / "Shots");
    fs::create_directories(config);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. The reader has to pass over the comment and the desktop entry, and expand $HOME
    // from the environment it was given.
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    struct Case {
        std::map<std::string, std::string> env;
        // These say which folders exist on disk for the row, independently of what its environment
        // names.
        bool make_pictures, make_xdg;
        std::string want;
    };
    const std::string h = home.string();
    const Case cases[] = {
        {{{"HOME", h}, {"XDG_PICTURES_DIR", xdg.string()}, {"XDG_CONFIG_HOME", config.string()}},
         true,
         true,
         xdg.string()},
        // a named folder that does not exist is passed over
        {{{"HOME", h}, {"XDG_PICTURES_DIR", xdg.string()}, {"XDG_CONFIG_HOME", config.string()}},
         true,
         false,
         h + "/Shots"},
        {{{"HOME", h}, {"XDG_CONFIG_HOME", config.string()}}, true, false, h + "/Shots"},
        {{{"HOME", h}, {"XDG_CONFIG_HOME", (t.path() / "none").string()}}, true, false, h + "/Pictures"},
        {{{"HOME", h}}, true, false, h + "/Pictures"},  // ~/.config has no user-dirs.dirs
        {{{"HOME", h}}, false, false, "."},
        {{}, false, false, "."},
    };
    for (const Case& c : cases) {
        // Folders made for an earlier row would otherwise satisfy a later one that expects them
        // missing.
        fs::remove_all(home / "Pictures");
        fs::remove_all(xdg);
        if (c.make_pictures) fs::create_directories(home / "Pictures");
        if (c.make_xdg) fs::create_directories(xdg);
        // Answers like getenv, with null for an unset name; the returned pointer belongs to the
        // row's map and lives as long as the row.
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(pictures_folder(env), c.want) << c.want;
    }
}

// Column and row sit in separate bits: x is at most 319 and starts at bit 12, y is at most 199 and
// stays below it. Pixel (1, 2) is 0xFF001002, and neither part reaches the alpha byte.
Picture checkerboard() {
    // Every logical pixel its own colour, so a scaled copy shows which one it sampled.
    Picture p;
    p.width = 320, p.height = 200;
    p.argb.resize(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p.argb[static_cast<std::size_t>(y * 320 + x)] = 0xFF000000u | std::uint32_t(x) << 12 | std::uint32_t(y);
    return p;
}

// Takes calendar numbers and converts them to what std::tm holds: years since 1900 and months from
// 0, so 2026 and 12 become 126 and 11.
std::tm at(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    return t;
}

// From twice the size up every logical pixel covers whole output pixels at its centre: only the
// seams between them are blended.
TEST(Screenshot, IsThePictureAt43WithEachLogicalPixelAtItsCentre) {
    TempDir t;
    const Picture src = checkerboard();
    // All four sizes are 4:3 and at least twice 320 x 200, but the scale need not be whole: 480
    // rows over 200 is 2.4.
    for (const auto& [w, h] : {std::pair{640, 480}, {960, 720}, {1440, 1080}, {1024, 768}}) {
        std::ostringstream said;
        const auto path = save_screenshot(src, w, h, t.path().string(), at(2026, 12, 23, 9, 5, 7), said);
        ASSERT_TRUE(path.has_value()) << said.str();
        Picture shot;
        ASSERT_TRUE(read_png(*path, shot));
        ASSERT_EQ(shot.width, w);
        ASSERT_EQ(shot.height, h);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // The output pixel under the logical pixel's centre: at 640 x 480, logical (0, 0)
                // gives column 1 and row 1, from 1.0 and 1.2.
                const int cx = static_cast<int>((x + 0.5) * w / 320), cy = static_cast<int>((y + 0.5) * h / 200);
                wrong +=
                    shot.argb[static_cast<std::size_t>(cy * w + cx)] != src.argb[static_cast<std::size_t>(y * 320 + x)];
            }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
        // Every size uses the same time, so removing the file frees its name for the next.
        fs::remove(*path);
    }
}

TEST(Screenshot, NamedByTheTimeNeverOverwritingAndSaidInOneLine) {
    TempDir t;
    const Picture src = checkerboard();
    const std::string dir = t.path().string();
    // Takes the plain name beforehand, so the two shots of the same second must move on to -2 and
    // -3.
    std::ofstream(t.path() / "zun-korba-20261223-090507.png") << "a player's own file";
    std::ostringstream said;
    const auto first = save_screenshot(src, 640, 480, dir, at(2026, 12, 23, 9, 5, 7), said);
    const auto second = save_screenshot(src, 640, 480, dir, at(2026, 12, 23, 9, 5, 7), said);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, dir + "/zun-korba-20261223-090507-2.png");
    EXPECT_EQ(*second, dir + "/zun-korba-20261223-090507-3.png");
    EXPECT_EQ(said.str(),
              "zun-korba: screenshot saved as " + *first + "\nzun-korba: screenshot saved as " + *second + "\n");
    std::ifstream kept(t.path() / "zun-korba-20261223-090507.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "a player's own file");
    EXPECT_EQ(screenshot_name(at(2027, 1, 2, 23, 59, 0)), "zun-korba-20270102-235900.png");
}

TEST(Screenshot, AFolderThatCannotBeWrittenGetsOneLineAndNoFile) {
    TempDir t;
    std::ofstream(t.path() / "a-file") << "x";
    fs::create_directories(t.path() / "locked");
    // Without write permission the folder can be entered and listed, but no file can be created in
    // it.
    fs::permissions(t.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes into a read-only folder anyway
    std::vector<std::string> folders = {(t.path() / "missing").string(), (t.path() / "a-file").string()};
    if (!root) folders.push_back((t.path() / "locked").string());
    for (const std::string& folder : folders) {
        std::ostringstream said;
        EXPECT_FALSE(save_screenshot(checkerboard(), 640, 480, folder, at(2026, 1, 1, 0, 0, 0), said));
        const std::string line = said.str();
        // Only the start of the message is fixed; the reason after the colon may vary, though it
        // must not add a second line.
        EXPECT_EQ(line.rfind("zun-korba: cannot save a screenshot in " + folder + ": ", 0), 0u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    fs::permissions(t.path() / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(t.path() / "locked"));
    std::ostringstream said;
    // The folder is writable here, so the refusal comes from the empty picture and has its own
    // message.
    EXPECT_FALSE(save_screenshot(Picture{}, 640, 480, t.path().string(), at(2026, 1, 1, 0, 0, 0), said));
    EXPECT_NE(said.str().find("nothing is shown yet"), std::string::npos);
}

// One writer, a short queue: shots beyond it are refused while it writes, and every accepted one
// is written, in order.
TEST(ScreenshotWriter, RefusesBeyondItsQueueAndWritesTheRestInOrder) {
    // Declared before the writer so that they outlive it: the callback still uses them for the
    // last shot, "d", while the writer is being destroyed.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::string> written;
    ScreenshotWriter w(3, [&](const ScreenshotWriter::Shot& shot) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return open; });  // held until the test lets the writer go
        written.push_back(shot.folder);
        return ScreenshotWriter::Report{shot.folder, "saved " + shot.folder + "\n"};
    });
    const std::tm t = at(2026, 12, 23, 9, 5, 7);
    EXPECT_TRUE(w.submit(checkerboard(), 640, 480, "a", t));
    EXPECT_TRUE(w.submit(checkerboard(), 640, 480, "b", t));
    EXPECT_TRUE(w.submit(checkerboard(), 640, 480, "c", t));
    // The shot being written counts towards the limit of three, so this is refused whether or not
    // "a" has already left the queue.
    EXPECT_FALSE(w.submit(checkerboard(), 640, 480, "refused", t));
    EXPECT_EQ(w.under_way(), 3u);
    EXPECT_TRUE(w.take_reports().empty());
    {
        // The flag changes under the mutex; otherwise the callback could see it false and miss the
        // notification just before it starts to wait.
        std::lock_guard<std::mutex> lock(m);
        open = true;
    }
    cv.notify_all();
    // Waits for the accepted shots, which is why the list can be read below without the lock.
    w.finish();
    EXPECT_EQ(w.under_way(), 0u);
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b", "c"}));
    const auto reports = w.take_reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].line, "saved c\n");
    EXPECT_TRUE(w.take_reports().empty());
    // Finishing does not close the writer. The flag stays true, so this last shot cannot block the
    // destructor.
    EXPECT_TRUE(w.submit(checkerboard(), 640, 480, "d", t));  // room again
}

// Quitting at once still writes what was accepted, each under a name of its own.
TEST(ScreenshotWriter, WritesWhatIsQueuedBeforeItGoes) {
    TempDir t;
    const std::string dir = t.path().string();
    std::ofstream(t.path() / "zun-korba-20261223-090507.png") << "a player's own file";
    {
        // No call to finish here: leaving the scope must itself wait for all three files, which
        // are read straight afterwards.
        ScreenshotWriter w;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.submit(checkerboard(), 960, 720, dir, at(2026, 12, 23, 9, 5, 7)));
    }
    for (const char* name :
         {"zun-korba-20261223-090507-2.png", "zun-korba-20261223-090507-3.png", "zun-korba-20261223-090507-4.png"}) {
        Picture shot;
        EXPECT_TRUE(read_png((t.path() / name).string(), shot)) << name;
        EXPECT_EQ(shot.width, 960) << name;
    }
    std::ifstream kept(t.path() / "zun-korba-20261223-090507.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "a player's own file");
}

TEST(Volume, StepsByTenWithinZeroToHundredAndMuteKeepsTheLevel) {
    Volume v(35);
    v.louder();
    EXPECT_EQ(v.level(), 45);
    // Eight steps from 45 would reach 125, so the level has to stop at 100.
    for (int i = 0; i < 8; ++i) v.louder();
    EXPECT_EQ(v.level(), 100);
    EXPECT_FLOAT_EQ(v.gain(), 1.0f);
    v.toggle_mute();
    EXPECT_EQ(v.gain(), 0.0f);
    EXPECT_EQ(v.describe(), "volume 100, muted");
    // The level drops from 100 to 90 while the gain stays 0, and unmuting then shows 0.9.
    v.quieter();  // the level moves under the mute
    v.toggle_mute();
    EXPECT_FLOAT_EQ(v.gain(), 0.9f);
    for (int i = 0; i < 12; ++i) v.quieter();
    EXPECT_EQ(v.level(), 0);
    EXPECT_EQ(v.describe(), "volume 0");
    EXPECT_EQ(Volume(250).level(), 100);
    EXPECT_EQ(Volume(-5).level(), 0);
}

TEST(Volume, GainRampsAcrossABufferWithoutAStep) {
    std::vector<float> s(100, 1.0f);
    apply_gain(s.data(), 100, 1.0f, 0.0f);
    EXPECT_EQ(s.back(), 0.0f);
    // Going from 1 to 0 over 100 samples takes about 0.01 per sample; the limit leaves a little
    // room for float rounding.
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LE(std::abs(s[i] - s[i - 1]), 0.011f);
    // Equal gains at both ends must act as a constant factor: -0.8 times 0.5 is -0.4 in every
    // sample.
    std::vector<float> half(10, -0.8f);
    apply_gain(half.data(), 10, 0.5f, 0.5f);
    for (float x : half) EXPECT_FLOAT_EQ(x, -0.4f);
}

}  // namespace
}  // namespace zk
