// The headless runner against hostile files and a broken system, run as a process: links,
// FIFOs, devices and full disks where snapshots and dumps go; scripts that are folders, devices,
// too large or too long a line; a closed, full or broken standard output; a memory limit. Each
// case is a small tree of files and says what the runner must answer (status, message, the end
// of its log) and which files are left inside OUTDIR and outside it.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "runner_process.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
using namespace zk::testing;

// base/out is OUTDIR; base/elsewhere and base/victim.txt lie outside it.
struct Tree {
    fs::path base, out, elsewhere;

    explicit Tree(const std::string& name) {
        std::string folder = name;
        std::replace(folder.begin(), folder.end(), '/', '_');
        base = fs::temp_directory_path() / ("zk_hostile_" + std::to_string(::getpid())) / folder;
        fs::remove_all(base);
        out = base / "out";
        elsewhere = base / "elsewhere";
        fs::create_directories(out);
        fs::create_directories(elsewhere);
        write(base / "victim.txt", "victim\n");
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(base, ec);
        fs::remove(base.parent_path(), ec);  // when it is the last case's
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
};

// Every name under a folder, links not followed, as "name" or "folder/name"; a link shows as
// "name@", a FIFO as "name|".
std::string listing(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
        const auto st = it->symlink_status();
        std::string n = it->path().lexically_relative(dir).string();
        if (fs::is_symlink(st)) n += "@";
        if (fs::is_fifo(st)) n += "|";
        names.insert(n);
    }
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

std::string log_tail(const std::string& log) {
    const std::size_t at = log.rfind("end ");
    return at == std::string::npos ? "" : log.substr(at);
}

constexpr const char* kDumpOf = "64768";  // a graphics dump: 64000 pixels and 768 palette bytes

struct Case {
    const char* what = "";
    std::function<void(Tree&)> setup = {};
    std::string script = {};
    int status = 0;
    std::string message = {};  // found in standard error ("" : standard error is empty)
    std::string inside = {};   // listing of OUTDIR afterwards
    std::string outside = {};  // listing of base/elsewhere afterwards
    std::function<void(Tree&, const ProcessResult&)> check = {};
    ProcessSetup process = {};
    std::function<std::string(Tree&)> outdir = {};    // OUTDIR argument, default base/out
    std::function<fs::path(Tree&)> script_path = {};  // default base/script.txt, holding `script`
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.what);
        Tree::write(t.base / "script.txt", c.script);
        if (c.setup) c.setup(t);
        const std::string outdir = c.outdir ? c.outdir(t) : t.out.string();
        const fs::path script = c.script_path ? c.script_path(t) : t.base / "script.txt";
        const ProcessResult r = run_runner({script.string(), outdir}, c.process);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.message.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (c.process.out == Stream::captured) { EXPECT_EQ(log_tail(r.out), "end " + std::to_string(c.status) + "\n"); }
        EXPECT_EQ(listing(t.out), c.inside);
        EXPECT_EQ(listing(t.elsewhere), c.outside);
        EXPECT_EQ(Tree::read(t.base / "victim.txt"), "victim\n");
        if (c.check) c.check(t, r);
    }
}

TEST(HostileFiles, SnapsAndDumpsStayInsideOutdir) {
    auto link = [](const char* target, const char* name) {
        return [=](Tree& t) { fs::create_symlink(target, t.out / name); };
    };
    const std::vector<Case> cases = {
        {"folder link", link("../elsewhere", "link"), "wait\nsnap link/escaped.png\n", 2,
         "line 2: snap: cannot write 'link/escaped.png': cannot open the folder link", "link@", ""},
        {"dump name is a link", link("../victim.txt", "a.bin"), "wait\ndump a.bin\n", 2,
         "line 2: dump: cannot write 'a.bin': the name is a link", "a.bin@", ""},
        {"dangling link", link("../elsewhere/created.txt", "d.bin"), "wait\ndump d.bin\n", 2, "the name is a link",
         "d.bin@", ""},
        {"link to /dev/full", link("/dev/full", "full.bin"), "wait\ndump full.bin\n", 2, "the name is a link",
         "full.bin@", ""},
        {"FIFO as a dump", [](Tree& t) { ::mkfifo((t.out / "f.bin").c_str(), 0600); }, "wait\ndump f.bin\n", 2,
         "line 2: dump: cannot write 'f.bin': the name is not a regular file", "f.bin|", ""},
        {"folder as a dump", [](Tree& t) { fs::create_directory(t.out / "sub"); }, "wait\ndump sub\n", 2,
         "the name is not a regular file", "sub", ""},
        {"FIFO on the way", [](Tree& t) { ::mkfifo((t.out / "p").c_str(), 0600); }, "wait\nsnap p/x.png\n", 2,
         "cannot open the folder p", "p|", ""},
        {"hard link: the other name keeps its contents",
         [](Tree& t) {
             Tree::write(t.elsewhere / "hard.txt", "kept\n");
             fs::create_hard_link(t.elsewhere / "hard.txt", t.out / "h.bin");
         },
         "wait\ndump h.bin\n", 0, "", "h.bin", "hard.txt",
         [](Tree& t, const ProcessResult&) {
             EXPECT_EQ(Tree::read(t.elsewhere / "hard.txt"), "kept\n");
             EXPECT_EQ(std::to_string(fs::file_size(t.out / "h.bin")), kDumpOf);
         }},
        {"file over a size limit (RLIMIT_FSIZE)",
         {},
         "wait\nsnap small.png\ndump big.bin\n",
         2,
         "line 3: dump: cannot write 'big.bin': File too large",
         "small.png",
         "",
         [](Tree& t, const ProcessResult&) { EXPECT_GT(fs::file_size(t.out / "small.png"), 0u); },
         ProcessSetup{.file_size_limit = 30000}},  // a compressed snapshot fits, a 64768-byte dump does not
        {"a real folder, and a name with .. inside one component", [](Tree& t) { fs::create_directory(t.out / "sub"); },
         "wait\nsnap sub/a..b.png\ndump sub/x.bin\n", 0, "", "sub sub/a..b.png sub/x.bin", ""},
        {"an old file is replaced whole", [](Tree& t) { Tree::write(t.out / "old.bin", std::string(100000, 'x')); },
         "wait\ndump old.bin\n", 0, "", "old.bin", "",
         [](Tree& t, const ProcessResult&) { EXPECT_EQ(std::to_string(fs::file_size(t.out / "old.bin")), kDumpOf); }},
        {"no OUTDIR",
         {},
         "wait\ndump x.bin\n",
         2,
         "line 2: dump: cannot write 'x.bin': cannot open the output folder",
         "",
         "",
         {},
         {},
         [](Tree& t) { return (t.base / "missing").string(); }},
        {"OUTDIR is a FIFO",
         [](Tree& t) { ::mkfifo((t.base / "fifo").c_str(), 0600); },
         "wait\ndump x.bin\n",
         2,
         "cannot open the output folder",
         "",
         "",
         {},
         {},
         [](Tree& t) { return (t.base / "fifo").string(); }},
    };
    run_cases(cases);
}

// A disk that fills up: a tmpfs of 100 KB where this test may mount one (as root), which takes
// one 63 KB dump and not a second.
TEST(HostileFiles, FullDiskLeavesNoPartialFile) {
    Tree t("full disk");
    if (::mount("tmpfs", t.out.c_str(), "tmpfs", 0, "size=100k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here; the file-size limit case stands in for it";
    Tree::write(t.base / "script.txt", "wait\ndump a.bin\ndump b.bin\n");
    const ProcessResult r = run_runner({(t.base / "script.txt").string(), t.out.string()});
    const std::string inside = listing(t.out);
    ::umount(t.out.c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3: dump: cannot write 'b.bin': No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(log_tail(r.out), "end 2\n");
    EXPECT_EQ(inside, "a.bin");
}

TEST(HostileFiles, ScriptsAndStandardStreams) {
    auto sparse_64_mb_and_a_byte = [](Tree& t) { fs::resize_file(t.base / "script.txt", (64u << 20) + 1); };
    auto elsewhere = [](Tree& t) { return t.elsewhere; };
    auto dev_zero = [](Tree&) { return fs::path("/dev/zero"); };
    const rlim_t one_gb = kSanitized ? 0 : rlim_t{1} << 30;
    const std::vector<Case> cases = {
        {.what = "script is a folder", .status = 2, .message = "cannot run", .script_path = elsewhere},
        {.what = "script is /dev/zero",
         .status = 2,
         .message = "cannot run '/dev/zero': not a regular file",
         .script_path = dev_zero},
        {.what = "script is a FIFO",
         .setup = [](Tree& t) { ::mkfifo((t.base / "fifo").c_str(), 0600); },
         .status = 2,
         .message = "not a regular file",
         .script_path = [](Tree& t) { return t.base / "fifo"; }},
        {.what = "script over 64 MB", .setup = sparse_64_mb_and_a_byte, .status = 2, .message = "larger than 64 MB"},
        {.what = "line over 1 MB",
         .script = "wait\ntype " + std::string(1u << 20, 'a') + "\n",
         .status = 2,
         .message = "line 2: line longer than 1048576 bytes"},
        {.what = "standard output is /dev/full",
         .script = "wait\nquit\n",
         .status = 2,
         .message = "cannot write the run log: No space left on device",
         .process = {.out = Stream::dev_full}},
        {.what = "standard output is closed",
         .script = "wait\nquit\n",
         .status = 2,
         .message = "cannot write the run log: Bad file descriptor",
         .process = {.out = Stream::closed}},
        {.what = "standard output's reader has gone",
         .script = "wait\nquit\n",
         .status = 2,
         .message = "cannot write the run log: Broken pipe",
         .process = {.out = Stream::reader_gone}},
        {.what = "standard error closed: the log still ends",
         .script = "fly away\n",
         .status = 2,
         .process = {.err = Stream::closed}},
        {.what = "standard input closed",
         .script = "wait\ndump a.bin\n",
         .status = 0,
         .inside = "a.bin",
         .process = {.stdin_closed = true}},
        {.what = "the 64 MB script under a 1 GB memory limit",
         .setup = sparse_64_mb_and_a_byte,
         .status = 2,
         .message = "larger than 64 MB",
         .process = {.memory_limit = one_gb}},
        {.what = "/dev/zero under a 1 GB memory limit",
         .status = 2,
         .message = "not a regular file",
         .process = {.memory_limit = one_gb},
         .script_path = dev_zero},
    };
    run_cases(cases);
}

// Memory runs out while the script is read: one line, exit 2 and the log's end, not an abort.
// And a script of the largest size stays within a few times its size in memory.
TEST(HostileFiles, MemoryForTheLargestScript) {
    if (kSanitized) GTEST_SKIP() << "address limits and peaks mean nothing under a sanitizer";
    Tree t("memory");
    // 64 MB of the shortest command, after one that ends the run: all of it is read and kept.
    std::string text = "quit\n";
    const std::string line = "key a\n";
    while (text.size() + line.size() <= (64u << 20)) text += line;
    Tree::write(t.base / "script.txt", text);
    const std::string script = (t.base / "script.txt").string();

    const ProcessResult fits = run_runner({script, t.out.string()});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, "mode 13\nend 0\n");
    const double times = static_cast<double>(fits.peak_kib) * 1024.0 / static_cast<double>(text.size());
    std::printf("[ figure   ] peak memory for a %zu-byte script: %ld KiB (%.1f times its size)\n", text.size(),
                fits.peak_kib, times);
    EXPECT_LT(times, 5.0);

    const ProcessResult starved = run_runner({script, t.out.string()}, {.memory_limit = 160u << 20});
    EXPECT_EQ(starved.status, 2) << starved.err;
    EXPECT_NE(starved.err.find("zun-korba-headless: "), std::string::npos);
    EXPECT_EQ(std::count(starved.err.begin(), starved.err.end(), '\n'), 1) << starved.err;
    EXPECT_EQ(starved.out, "end 2\n");
}

}  // namespace
}  // namespace zk
