"""Generated blocks in the READMEs: text between a begin and an end marker
that a report script writes from its data, and checks for being in step.
"""
import difflib
import re
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent


def markers(name, writer):
    return (f"<!-- begin: {name} (written by {writer} --update-readme) -->",
            f"<!-- end: {name} -->")


def find(text, name):
    """The span of the block's body, between its two marker lines."""
    found = re.search(r"^<!-- begin: %s\b.*-->\n(.*?)^<!-- end: %s -->$"
                      % (re.escape(name), re.escape(name)), text, re.M | re.S)
    if not found:
        raise SystemExit(f"no '{name}' block (between its markers) in the README")
    return found


def with_block(text, name, writer, body):
    found = find(text, name)
    begin, end = markers(name, writer)
    return text[:found.start()] + begin + "\n" + body.rstrip("\n") + "\n" + end + text[found.end():]


def update_or_check(name, writer, body, readmes, check):
    """Writes the block into each README, or with check tells which are out
    of step (with a diff) and returns 1 if any is."""
    status = 0
    for readme in readmes:
        path = TOP / readme
        text = path.read_text()
        wanted = with_block(text, name, writer, body)
        if wanted == text:
            continue
        if not check:
            path.write_text(wanted)
            print(f"{writer}: rewrote the '{name}' block of {readme}")
            continue
        status = 1
        print(f"{readme}: the '{name}' block is out of step with {writer}; "
              f"run {writer} --update-readme", file=sys.stderr)
        sys.stderr.writelines(difflib.unified_diff(
            text.splitlines(True), wanted.splitlines(True), readme, f"{readme} as written"))
    return status
