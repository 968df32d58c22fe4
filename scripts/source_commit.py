"""Which commit a measurement's code came from, for the reports that quote it."""
import os
import subprocess

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def commit_of(*paths):
    """The last commit that changed these paths of the tree, marked when
    they hold uncommitted changes since; "unknown" outside a git checkout."""
    def git(*words):
        done = subprocess.run(["git", "-C", TOP, *words], capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else ""
    commit = git("log", "-1", "--format=%h", "--", *paths) or "unknown"
    changed = git("status", "--porcelain", "--untracked-files=no", "--", *paths)
    return commit + (" with uncommitted changes" if changed else "")
