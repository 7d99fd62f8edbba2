#!/usr/bin/env python3
"""The Windows build's runner under Wine against the native runner.

Every script of tests/scripts through both: the same status, log and standard error byte for byte,
the same files in OUTDIR, dumps byte-equal and pictures pixel-equal (the encoders differ), and no
'\\r' of a text-mode write in anything Windows wrote. Then a table of hostile scripts, OUTDIRs and
command lines: the same status and the same one-line message from each.

Exit 0, 1 (a difference, each told), or 77 (no Wine or no Windows build here).
"""
import argparse
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "libretro"))
from png_same import pixels  # noqa: E402  (the tests' own PNG reader)

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def run(cmd, cwd=None):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return p.returncode, p.stdout, p.stderr


def png_whole(data):
    """Whether a PNG's chunks are all there with their CRCs right: a '\\n' written as "\\r\\n" breaks both."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return False
    at = 8
    while at + 12 <= len(data):
        n, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if len(body) != n or struct.unpack(">I", data[at + 8 + n:at + 12 + n])[0] != zlib.crc32(tag + body):
            return False
        at += 12 + n
        if tag == b"IEND":
            return at == len(data)
    return False


def files_under(root):
    out = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            out[os.path.relpath(path, root)] = path
    return out


def compare_script(args, script):
    name = os.path.splitext(os.path.basename(script))[0]
    native_out = os.path.join(args.work, "native", name)
    windows_out = os.path.join(args.work, "windows", name)
    os.makedirs(native_out)
    os.makedirs(windows_out)
    native = run([args.native, script, native_out])
    windows = run([args.wine_run, args.wine_dir, args.exe, script, windows_out])
    if windows[0] == 77:
        return "skip"
    if native[0] != windows[0]:
        fail(f"{name}: status {windows[0]} on Windows, {native[0]} natively: {windows[2][:300]!r}")
    if native[1] != windows[1]:
        fail(f"{name}: the logs differ")
        if windows[1].count(b"\r") != native[1].count(b"\r"):
            fail(f"{name}: the log written on Windows has a '\\r' the native one lacks")
    if native[2] != windows[2]:
        fail(f"{name}: standard error differs: {native[2][:200]!r} against {windows[2][:200]!r}")
    nf, wf = files_under(native_out), files_under(windows_out)
    if sorted(nf) != sorted(wf):
        fail(f"{name}: files {sorted(nf)} natively, {sorted(wf)} on Windows")
    pictures = 0
    for rel in sorted(set(nf) & set(wf)):
        a = open(nf[rel], "rb").read()
        b = open(wf[rel], "rb").read()
        if rel.endswith(".png"):
            pictures += 1
            if not png_whole(b):
                fail(f"{name}: {rel} written on Windows is not a whole PNG (a text-mode write?)")
            elif pixels(nf[rel]) != pixels(wf[rel]):
                fail(f"{name}: {rel} shows other pixels on Windows")
        elif a != b:
            fail(f"{name}: {rel} differs")
    return f"{name}: status {native[0]}, {len(native[1].splitlines())} log lines, {len(nf)} files ({pictures} pictures)"


# The hostile table: (what, script text or None, OUTDIR relative to the case's folder or None, the
# command line's arguments if not SCRIPT [OUTDIR], what Windows answers where it must differ).
# Each case's folder holds out/ (with a file `file` and a folder `dir`), and what the case makes.
# Links are not here: Wine 8 shows a Unix link to a Windows program as what it points to, and makes
# no junction or symbolic link of its own, so there is no link under Wine to refuse.
NOT_A_WINDOWS_NAME = (2, "Invalid argument (not a name Windows can hold)")
HOSTILE = [
    ("escape sequence in a verb", "wait\n\033[7mboo\n", "out", None, None),
    ("runaway verb", "z" * 100000 + "\n", "out", None, None),
    ("C1 control in UTF-8", "\u009b31m\n", "out", None, None),
    ("NUL inside a file name", "wait\ndump a\0b.bin\n", "out", None, None),
    ("byte-order mark", "\ufeffwait\nquit\n", "out", None, None),
    ("time overflowing an int", "time 4294967308:00:00.00\n", "out", None, None),
    ("run beyond an hour", "run 10000000\n", "out", None, None),
    ("moves beyond a mouse line's range", "moves 1 -1000000001\n", "out", None, None),
    (".. as a component", "wait\ndump x/../y\n", "out", None, None),
    ("absolute", "wait\ndump /tmp/x\n", "out", None, None),
    ("empty component", "wait\ndump a//b\n", "out", None, None),
    ("a backslash", "wait\ndump a\\b.bin\n", "out", None, NOT_A_WINDOWS_NAME),
    ("a stream's colon", "wait\ndump a:b.bin\n", "out", None, NOT_A_WINDOWS_NAME),
    ("a device's name as a file", "wait\ndump nul.txt\n", "out", None, NOT_A_WINDOWS_NAME),
    ("a trailing dot", "wait\ndump a.\n", "out", None, NOT_A_WINDOWS_NAME),
    ("no such OUTDIR", "wait\ndump x.bin\n", "missing", None, None),
    ("OUTDIR is a file", "wait\ndump x.bin\n", "out/file", None, None),
    ("a file on the way", "wait\ndump file/x.bin\n", "out", None, None),
    ("no such folder on the way", "wait\ndump nothere/x.bin\n", "out", None, None),
    ("a folder at the name", "wait\ndump dir\n", "out", None, None),
    ("a snapshot into a folder", "wait\nsnap dir/s.png\nquit\n", "out", None, None),
    ("no such script", None, "out", ["nothere.txt"], None),
    ("a folder as the script", None, "out", ["out"], None),
    ("no script at all", None, None, [], None),
    ("three arguments", None, None, ["a", "b", "c"], None),
    ("--check without an expect line", "wait\nquit\n", "out", ["--check", "script.txt", "out"], None),
]


def hostile_case(args, index, what, script, outdir, argv, windows_differs):
    base = {}
    for side in ("native", "windows"):
        folder = os.path.join(args.work, "hostile", f"{index:02d}-{side}")
        os.makedirs(os.path.join(folder, "out", "dir"))
        open(os.path.join(folder, "out", "file"), "wb").close()
        if script is not None:
            with open(os.path.join(folder, "script.txt"), "wb") as f:
                f.write(script.encode("utf-8", "surrogatepass"))
        base[side] = folder
    line = argv if argv is not None else ["script.txt"] + ([outdir] if outdir else [])
    native = run([args.native] + line, cwd=base["native"])
    windows = run([args.wine_run, args.wine_dir, args.exe] + line, cwd=base["windows"])
    if windows[0] == 77:
        return
    if windows_differs:
        status, message = windows_differs
        if windows[0] != status or message.encode() not in windows[2]:
            fail(f"hostile: {what}: Windows answers {windows[0]} {windows[2][:200]!r}, not {status} '{message}'")
    elif (native[0], native[2]) != (windows[0], windows[2]):
        fail(f"hostile: {what}: native {native[0]} {native[2][:200]!r}, Windows {windows[0]} {windows[2][:200]!r}")
    if not windows_differs and native[1] != windows[1]:
        fail(f"hostile: {what}: the logs differ")
    if len(windows[2].splitlines()) > 1:
        fail(f"hostile: {what}: more than one line on standard error: {windows[2][:300]!r}")
    if b"\r" in windows[1] + windows[2]:
        fail(f"hostile: {what}: a '\\r' in what Windows wrote")
    # Nothing written outside out/ (the case's own script aside).
    left = sorted(n for n in os.listdir(base["windows"]) if n not in ("out", "script.txt"))
    if left:
        fail(f"hostile: {what}: Windows left {left} beside OUTDIR")


def names_beyond_ascii(args):
    """A script, an OUTDIR and files whose names are not ASCII: UTF-8 on the command line and in
    the script, UTF-16 where Windows takes them; the same files under the same names."""
    found = {}
    for side in ("native", "windows"):
        base = os.path.join(args.work, f"names-{side}")
        os.makedirs(os.path.join(base, "out ö", "dirä"))
        with open(os.path.join(base, "skript é.txt"), "w", encoding="utf-8") as f:
            f.write("wait\ndump dirä/Straße日本.bin\nsnap ñ.png\n")
        cmd = [args.native] if side == "native" else [args.wine_run, args.wine_dir, args.exe]
        status, log, err = run(cmd + ["skript é.txt", "out ö"], cwd=base)
        found[side] = (status, log, err, sorted(files_under(os.path.join(base, "out ö"))))
    if found["native"] != found["windows"] or found["windows"][0] != 0:
        fail(f"names beyond ASCII: native {found['native'][::2]}, Windows {found['windows'][::2]}")
    print(f"names beyond ASCII: status {found['windows'][0]}, files {found['windows'][3]}")


def log_nobody_reads(args):
    """Standard output closed, or a full device: the run fails with the same one line from each."""
    script = os.path.join(args.work, "log.txt")
    with open(script, "w") as f:
        f.write("wait\nquit\n")
    for what, redirect in (("closed", ">&-"), ("full", ">/dev/full")):
        answers = []
        for cmd in ([args.native], [args.wine_run, args.wine_dir, args.exe]):
            p = subprocess.run(["sh", "-c", f'exec "$@" {redirect}', "sh"] + cmd + [script, args.work],
                               stderr=subprocess.PIPE, timeout=120)
            answers.append((p.returncode, p.stderr))
        if answers[0] != answers[1] or answers[1][0] != 2:
            fail(f"standard output {what}: native {answers[0]}, Windows {answers[1]}")
        print(f"standard output {what}: status {answers[1][0]}, {answers[1][1].decode().strip()}")


def full_disk(args):
    """A disk that fills up under OUTDIR (a 100 KB tmpfs, where this test may mount one): the first
    63 KB dump is written, the second refused with the same words, and nothing of it left."""
    answers = {}
    for side in ("native", "windows"):
        out = os.path.join(args.work, f"full-{side}")
        os.makedirs(out)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=100k", "tmpfs", out],
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("full disk: cannot mount a tmpfs here (not root?); skipped")
            return
        script = os.path.join(args.work, "full.txt")
        with open(script, "w") as f:
            f.write("wait\ndump a.bin\ndump b.bin\n")
        try:
            cmd = [args.native] if side == "native" else [args.wine_run, args.wine_dir, args.exe]
            answers[side] = run(cmd + [script, out]) + (sorted(os.listdir(out)),)
        finally:
            subprocess.run(["umount", out])
    native, windows = answers["native"], answers["windows"]
    want = b"line 3: dump: cannot write 'b.bin': No space left on device"
    if windows[0] != 2 or want not in windows[2] or (native[0], native[2]) != (windows[0], windows[2]):
        fail(f"full disk: native {native[0]} {native[2]!r}, Windows {windows[0]} {windows[2]!r}")
    if windows[3] != ["a.bin"]:
        fail(f"full disk: Windows left {windows[3]} in OUTDIR, not a.bin alone")
    print(f"full disk: status {windows[0]}, {windows[2].decode().strip()}; left {windows[3]}")


def main():
    ap = argparse.ArgumentParser()
    for opt in ("--wine-dir", "--native", "--exe", "--scripts", "--work"):
        ap.add_argument(opt, required=True)
    args = ap.parse_args()
    for key in ("wine_dir", "native", "exe", "scripts", "work"):
        setattr(args, key, os.path.abspath(getattr(args, key)))
    args.wine_run = os.path.join(HERE, "wine_run.sh")
    probe = run([args.wine_run, args.wine_dir, args.exe, "--version-probe-only"])
    if probe[0] == 77:
        print(probe[2].decode().strip(), "- skipped")
        return 77
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    start = time.monotonic()
    scripts = sorted(os.path.join(args.scripts, n) for n in os.listdir(args.scripts) if n.endswith(".txt"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for told in pool.map(lambda s: compare_script(args, s), scripts):
            print(told)
    print(f"{len(scripts)} scripts in {time.monotonic() - start:.1f} s")
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(lambda c: hostile_case(args, c[0], *c[1]), enumerate(HOSTILE)))
    print(f"{len(HOSTILE)} hostile cases in {time.monotonic() - start:.1f} s")
    names_beyond_ascii(args)
    log_nobody_reads(args)
    full_disk(args)
    if failures:
        print(f"{len(failures)} differences")
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
