"""The tree's files, for the checks in scripts/ (check-doc-paths, check-source-lists)."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def tree_files():
    """The tree's files: git's (tracked and new, not ignored), or outside a checkout every file but
    the build folders'."""
    try:
        out = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT, capture_output=True,
                             text=True, check=True).stdout.splitlines()
        return [p for p in out if os.path.exists(os.path.join(ROOT, p))]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, names in os.walk(ROOT):
            subfolders[:] = [d for d in subfolders if not d.startswith(("build", ".")) and d != "node_modules"]
            found += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
        return found
