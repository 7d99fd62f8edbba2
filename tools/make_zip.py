#!/usr/bin/env python3
"""make_zip.py OUT.zip FOLDER FILE...: the files in a zip, under FOLDER/, compressed, the same bytes
from the same files (a fixed date, no owners or access times)."""
import os
import sys
import zipfile

DATE = (2026, 1, 1, 0, 0, 0)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write("usage: make_zip.py OUT.zip FOLDER FILE...\n")
        return 2
    out, folder, files = argv[1], argv[2], argv[3:]
    with zipfile.ZipFile(out + ".part", "w") as z:
        for path in files:
            info = zipfile.ZipInfo(f"{folder}/{os.path.basename(path)}", DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, for the mode bits
            executable = path.endswith((".exe", ".dll"))
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".part", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
