// seam_check FOLDER: the system seam's promises, each case one line of what it found. Built for
// Linux and for Windows, run natively and under Wine in an empty folder each: the lines must be
// the same, so that what the program above the seam sees of files is the same on each system.
#include <cstdio>
#include <ctime>
#include <string>

#include "host/common/os.h"

namespace {

void say(const std::string& what, const std::string& found) { std::printf("%s: %s\n", what.c_str(), found.c_str()); }

std::string read_all(const std::string& path) {
    std::string text;
    const zk::os::ReadResult r = zk::os::read_regular_file(path, 1 << 20, text);
    if (r.kind == zk::os::ReadResult::ok) return text;
    std::string told = "(kind ";
    told += std::to_string(r.kind);
    told += ' ';
    told += r.error;
    return told + ')';
}

std::string shown(std::string s) {
    std::string out;
    for (const char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

const char* entry_name(zk::os::Folder::Entry e) {
    switch (e) {
        case zk::os::Folder::Entry::absent: return "absent";
        case zk::os::Folder::Entry::regular: return "regular";
        case zk::os::Folder::Entry::link: return "link";
        case zk::os::Folder::Entry::other: return "other";
        case zk::os::Folder::Entry::failed: return "failed";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    zk::os::prepare_standard_streams();
    if (argc != 2) {
        std::fprintf(stderr, "usage: seam_check FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string why;
    bool exists = false;

    // Created afresh, binary, and never twice.
    zk::os::WriteFile f = zk::os::create_new(dir + "/a.txt", why, &exists);
    say("create a new file", f.is_open() ? "open" : why);
    say("it is a regular file", f.regular() ? "yes" : "no");
    why = f.write_all("one\ntwo\nthr", 11);
    say("write lines", why + "|" + f.close());
    say("the bytes as written", shown(read_all(dir + "/a.txt")));
    zk::os::WriteFile again = zk::os::create_new(dir + "/a.txt", why, &exists);
    say("create it again", again.is_open() ? "open" : why + (exists ? " (exists)" : ""));

    // Opened as it is, cut back to its whole lines, locked against a second locker.
    zk::os::WriteFile g = zk::os::open_for_writing(dir + "/a.txt", why);
    say("open it for writing", g.is_open() ? "open" : why);
    why = g.cut_to(8);
    say("cut to 8 and write on", why + "|" + g.write_all("2\n", 2));
    say("lock it", g.lock_exclusively(why) ? "locked" : why);
    zk::os::WriteFile h = zk::os::open_for_writing(dir + "/a.txt", why);
    say("a second lock", h.lock_exclusively(why) ? "locked" : why);
    h = zk::os::WriteFile();
    g = zk::os::WriteFile();
    say("after cutting", shown(read_all(dir + "/a.txt")));
    zk::os::WriteFile k = zk::os::open_for_writing(dir + "/a.txt", why);
    say("locked again once closed", k.lock_exclusively(why) ? "locked" : why);
    k = zk::os::WriteFile();
    say("open a missing file", zk::os::open_for_writing(dir + "/none/x", why).is_open() ? "open" : why);

    // Reading: a folder, a missing file, one too large.
    std::string text;
    say("read a folder", std::to_string(zk::os::read_regular_file(dir, 100, text).kind));
    const zk::os::ReadResult missing = zk::os::read_regular_file(dir + "/missing.txt", 100, text);
    say("read a missing file", std::to_string(missing.kind) + " " + missing.error);
    say("read past a limit", std::to_string(zk::os::read_regular_file(dir + "/a.txt", 5, text).kind));
    say("is a folder",
        std::string(zk::os::is_folder(dir) ? "yes" : "no") + " " + (zk::os::is_folder(dir + "/a.txt") ? "yes" : "no"));

    // A folder held open: its entries, a new file in a folder inside it, a name replaced whole.
    zk::os::Folder top;
    say("open the folder", top.open(dir).empty() ? "open" : "failed");
    zk::os::Folder none;
    say("open a missing folder", none.open(dir + "/none"));
    say("open a file as a folder", none.open(dir + "/a.txt"));
    zk::os::WriteFile made = zk::os::create_new(dir + "/sub", why, &exists);
    made = zk::os::WriteFile();
    zk::os::Folder sub;
    say("a file on the way", top.open_sub("sub", sub, why) == zk::os::Folder::Sub::not_a_folder ? "not a folder" : why);
    say("no folder on the way", top.open_sub("nothere", sub, why) == zk::os::Folder::Sub::failed ? why : "opened");
    say("entries", std::string(entry_name(top.entry("a.txt", why))) + " " + entry_name(top.entry("nothere", why)));
    zk::os::WriteFile t = top.create_new(".t.tmp", why, &exists);
    say("a temporary name", t.is_open() ? "open" : why);
    why = t.write_all("new\n", 4);
    say("written whole", why + "|" + t.close());
    why = top.rename(".t.tmp", "a.txt");
    say("replaced by the rename", why + "|" + shown(read_all(dir + "/a.txt")));
    say("renamed from nothing", top.rename(".t.tmp", "a.txt"));
    top.remove("a.txt");
    say("removed", entry_name(top.entry("a.txt", why)));
    zk::os::remove_file(dir + "/sub");

    // The local time of a moment, in the zone both systems are told (TZ).
    const std::tm t0 = zk::os::local_time(1767225600);  // 2026-01-01 00:00:00 UTC
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &t0);
    say("local time", stamp);
    return 0;
}
