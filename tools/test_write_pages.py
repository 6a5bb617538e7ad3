#!/usr/bin/env python3
"""Checks the page and completion writer on a made-up program: the roff
escapes, the marks of the template and the completion's cases."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import write_pages  # noqa: E402

LISTING = (
    "version\t9.8\n"
    "step\t--open\tfile\tFILE\tFile > Open of FILE\n"
    "step\t--emboss1\tnone\t\tEmboss \u2116\\1\n"
    "step\t--ordered\tnumbers\tR,G,B\t.starts with a dot (R: 2 to 255)\n"
    "step\t--emission\tswitch\ton|off\t'quoted\n"
    "option\t--record\tfile\tSCRIPT\twrite the steps to SCRIPT\n"
)


class Roff(unittest.TestCase):
    def test_escapes(self):
        for text, expected in [
            ("a-b", "a\\-b"),
            ("back\\slash", "back\\eslash"),
            ("Emboss \u2116", "Emboss \\[u2116]"),
            ("\U0001F600", "\\[u1F600]"),
            (".TH", "\\&.TH"),
            ("'x", "\\&'x"),
            ("plain", "plain"),
        ]:
            self.assertEqual(write_pages.roff(text), expected, text)

    def test_item_breaks_after_commas(self):
        self.assertEqual(write_pages.item("--ordered R,G,B", "levels"),
                         ".TP\n.B \\-\\-ordered R,\\:G,\\:B\nlevels\n")


class Writer(unittest.TestCase):
    def test_page_and_completion_from_the_listing(self):
        with tempfile.TemporaryDirectory() as d:
            program = os.path.join(d, "prog")
            with open(os.path.join(d, "listing"), "w", encoding="utf-8") as f:
                f.write(LISTING)
            with open(program, "w") as f:
                f.write('#!/bin/sh\n[ "$1" = --list-steps ] || exit 2\ncat "%s"\n'
                        % os.path.join(d, "listing"))
            os.chmod(program, stat.S_IRWXU)
            template = os.path.join(d, "prog.1.in")
            with open(template, "w") as f:
                f.write('.TH PROG 1 "" "Prog @VERSION@"\n.SH STEPS\n@STEPS@\n'
                        ".SH OPTIONS\n@WINDOW_OPTIONS@\n.SH END\n")
            man, completion = os.path.join(d, "prog.1"), os.path.join(d, "prog.bash")
            subprocess.run([sys.executable, write_pages.__file__, "--program", program,
                            "--name", "prog", "--template", template, "--man", man,
                            "--completion", completion], check=True)
            with open(man, encoding="utf-8") as f:
                page = f.read()
            with open(completion, encoding="utf-8") as f:
                bash = f.read()
        self.assertEqual(page,
                         '.TH PROG 1 "" "Prog 9.8"\n.SH STEPS\n'
                         ".TP\n.B \\-\\-open FILE\nFile > Open of FILE\n"
                         ".TP\n.B \\-\\-emboss1\nEmboss \\[u2116]\\e1\n"
                         ".TP\n.B \\-\\-ordered R,\\:G,\\:B\n\\&.starts with a dot (R: 2 to 255)\n"
                         ".TP\n.B \\-\\-emission on|off\n\\&'quoted\n"
                         ".SH OPTIONS\n.TP\n.B \\-\\-record SCRIPT\nwrite the steps to SCRIPT\n"
                         ".SH END\n")
        self.assertIn("# bash completion for prog 9.8\n", bash)
        self.assertIn("    --open|--record)\n        compopt -o filenames\n", bash)
        self.assertIn("    --emission)\n        mapfile -t COMPREPLY < <(compgen -W 'on off'", bash)
        self.assertIn("    --ordered)\n        COMPREPLY=()\n", bash)
        self.assertIn("compgen -W '--open --emboss1 --ordered --emission --quiet --help "
                      "--version --record' -- \"$cur\"", bash)
        self.assertTrue(bash.endswith("complete -F _prog prog\n"))

    def test_a_garbled_listing_stops_the_build(self):
        with tempfile.TemporaryDirectory() as d:
            program = os.path.join(d, "prog")
            with open(program, "w") as f:
                f.write("#!/bin/sh\necho 'step\tonly two'\n")
            os.chmod(program, stat.S_IRWXU)
            with self.assertRaises(SystemExit):
                write_pages.read_listing([program])


if __name__ == "__main__":
    unittest.main()
