#!/usr/bin/env python3
"""The wizard's desktop entry and AppStream metainfo: both pass their
validators, the entry has one main category and names the window's class,
and the metainfo names the project's version as its latest release and
1.1.0 as the one that brought the move, each with its description, and
screenshots.
Usage: desktop_files_test.py DESKTOP_FILE METAINFO_FILE VERSION"""
import configparser
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

MAIN_CATEGORIES = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics", "Network",
                   "Office", "Science", "Settings", "System", "Utility"}


class DesktopFiles(unittest.TestCase):
    desktop = metainfo = version = None

    def entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.desktop, encoding="utf-8")
        return parser["Desktop Entry"]

    def test_entry_validates_with_one_main_category_and_the_windows_class(self):
        check = subprocess.run(["desktop-file-validate", self.desktop], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        categories = [c for c in self.entry()["Categories"].split(";") if c]
        self.assertEqual(len(MAIN_CATEGORIES.intersection(categories)), 1, categories)
        # What GTK names the window's class after: the program's name.
        self.assertEqual(self.entry()["StartupWMClass"], "orvane-wizard")

    def test_metainfo_validates_and_names_this_release_with_what_it_brings(self):
        check = subprocess.run(["appstreamcli", "validate", "--no-net", self.metainfo], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        root = ElementTree.parse(self.metainfo).getroot()
        releases = root.findall("releases/release")
        self.assertEqual(releases[0].get("version"), self.version)
        for release in releases[:-1]:
            self.assertTrue(release.findall("description/p"), release.get("version") + " says what it brings")
        move = [r for r in releases if r.get("version") == "1.1.0"]
        self.assertEqual(len(move), 1)
        self.assertIn("moved", ElementTree.tostring(move[0].find("description"), encoding="unicode"))
        screenshots = root.findall("screenshots/screenshot")
        self.assertGreaterEqual(len(screenshots), 3)
        for screenshot in screenshots:
            self.assertTrue(screenshot.findtext("caption"))
            self.assertTrue(screenshot.findtext("image").startswith("https://"))
        categories = [c.text for c in root.findall("categories/category")]
        self.assertEqual(categories, [c for c in self.entry()["Categories"].split(";") if c and c != "GTK"])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    DesktopFiles.desktop, DesktopFiles.metainfo, DesktopFiles.version = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
