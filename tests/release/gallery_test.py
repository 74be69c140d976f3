#!/usr/bin/env python3
"""The gallery: every example parameter file is listed in examples/gallery.list
and nothing else is; each runs cleanly from the examples directory (status 0,
no error or warning, a page Ghostscript accepts or a PDF figure with its
fonts, the band file it is asked for) and has as many pages as the gallery shows pictures; docs/gallery.md is
what the gallery gives.

Usage: gallery_test.py MIRANO SOURCE_DIR
"""
import ctypes.util
import glob
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

MIRANO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "mirano"
ROOT = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ".").resolve()
EXAMPLES = ROOT / "examples"


def gallery():
    rows = []
    for line in (EXAMPLES / "gallery.list").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, *words = line.split()
            rows.append((name, words))
    return rows


class Gallery(unittest.TestCase):
    def test_the_list_names_every_example_and_no_other(self):
        listed = sorted(name for name, _ in gallery())
        present = sorted(p.stem for p in EXAMPLES.glob("*.mrp"))
        self.assertEqual(listed, present)

    def test_the_gallery_page_is_current(self):
        run = subprocess.run([sys.executable, str(ROOT / "tools" / "make_gallery.py"), "--check", str(ROOT)],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_the_speech_textgrid_is_what_the_synthesis_gives(self):
        """speech.TextGrid holds the synthesiser's own word and phone times
        for speech.wav, each word after a pause starting where its sound
        does (the script checks it against the recording)."""
        if ctypes.util.find_library("espeak-ng") is None or shutil.which("sox") is None:
            self.skipTest("needs libespeak-ng and sox")
        run = subprocess.run([sys.executable, str(EXAMPLES / "make-speech-textgrid.py"), "--check"],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)

    def eps_pages(self, eps):
        gs = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", eps],
                            capture_output=True, text=True)
        self.assertEqual(gs.returncode, 0, gs.stderr)
        return gs.stderr.count("%%BoundingBox")

    def figure_pages(self, pdf):
        """A figure's pages: the PDF is sound and embeds its fonts."""
        check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True, check=True).stdout
        self.assertGreater(len(fonts.splitlines()), 2, "the figure embeds a font")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))

    def test_each_example_plots_cleanly_with_the_pages_shown(self):
        env = {k: v for k, v in os.environ.items() if k != "MIRANO"}
        with tempfile.TemporaryDirectory() as work:
            for pattern in ("*.mrp", "*.wav", "*.tsd", "*.TextGrid"):
                for f in glob.glob(str(EXAMPLES / pattern)):
                    shutil.copy(f, work)
            for name, words in gallery():
                with self.subTest(name):
                    figure = "-Ppdf" in words
                    out = os.path.join(work, f"{name}.pdf" if figure else f"{name}.eps")
                    device = [] if figure else ["-Pps"]
                    run = subprocess.run([MIRANO, "-q"] + device + ["-o", out, f"{name}.mrp"] + words,
                                         cwd=work, env=env, capture_output=True, text=True,
                                         stdin=subprocess.DEVNULL, timeout=120)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    for line in run.stderr.splitlines():
                        self.assertNotRegex(line, r"(?i)error|warning|invalid|can't", name)
                    pages = self.figure_pages(out) if figure else self.eps_pages(out)
                    shown = len([p for p in (ROOT / "docs" / "gallery").glob(f"{name}-*.png")
                                 if re.fullmatch(re.escape(name) + r"-[0-9]+", p.stem)])
                    self.assertEqual(pages, shown, f"{name}: {pages} pages, the gallery shows {shown}")
                    for word in words:
                        if word.startswith("--bands="):
                            rows = pathlib.Path(work, word.split("=", 1)[1]).read_text().splitlines()
                            self.assertTrue(rows[0].startswith("time_s,"), rows[:1])
                            self.assertGreater(len(rows), 100, "a row per analysis frame")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
