"""Whole-program runs of rvane verify on documents of gigabytes that break early, or that are
mostly white space: each ends with its sound status in seconds and in memory far below its size.
The large files are sparse (os.truncate), so they cost the disk nothing, in a scratch directory
the test removes.

Usage: test_broken_documents.py <path to the rvane binary>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

RVANE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANIFEST = os.path.join(ROOT, "examples", "verify", "expectation-manifest.json")
RECORD = os.path.join(ROOT, "examples", "verify", "response.json")
GIB = 1 << 30
# Generous bounds: a reading that held the file, or read it to its end, passes neither.
MOST_SECONDS = 20.0
MOST_PEAK = 256 << 20


def run(*args):
    """Exit status, standard error, wall seconds and the peak memory in bytes of one run. The run
    is measured by /usr/bin/time, which measures it alone: a process started straight from this
    one would count this one's memory, which it shares until it runs its program, as its own."""
    with tempfile.NamedTemporaryFile(prefix="rvane-broken-", suffix=".time") as measured:
        start = time.monotonic()
        proc = subprocess.run(["/usr/bin/time", "-q", "-o", measured.name, "-f", "%M", RVANE, *args],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.monotonic() - start
        with open(measured.name, encoding="ascii") as f:
            peak = int(f.read().split()[-1]) * 1024
    return proc.returncode, proc.stderr.decode("utf-8", "replace"), seconds, peak


class BrokenDocuments(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rvane-broken-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def sparse(self, name, head, size):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(head)
        os.truncate(path, size)
        return path

    def test_a_document_broken_early_is_refused_where_it_breaks(self):
        record_head = b'{"spec_version":"0.2","rows":[{"entity":"customer","row":1,"ver'
        manifest_head = b'{"spec_version":"0.2","defects":[{"id":"x","location":{"entity":"c'
        cases = [
            # what, manifest, record, where the first byte that cannot be JSON stands
            ("a record cut in a member name, then 4 GiB of NUL",
             lambda: MANIFEST, lambda: self.sparse("r.json", record_head, 4 * GIB),
             "line 1, column %d" % (len(record_head) + 1)),
            ("a record of 16 GiB of NUL",
             lambda: MANIFEST, lambda: self.sparse("nul.json", b"", 16 * GIB), "line 1, column 1"),
            ("a manifest cut in a text, then NUL to almost its bound",
             lambda: self.sparse("m.json", manifest_head, 1900 << 20), lambda: RECORD,
             "line 1, column %d" % (len(manifest_head) + 1)),
            ("a manifest cut after a line break, then NUL",
             lambda: self.sparse("m2.json", b'{"spec_version":"0.2",\n  "defects": [', GIB), lambda: RECORD,
             "line 2, column %d" % (len(b'  "defects": [') + 1)),
        ]
        for what, manifest, record, where in cases:
            with self.subTest(what):
                status, err, seconds, peak = run("verify", manifest(), record())
                self.assertEqual(status, 3, err)
                self.assertIn(where, err)
                self.assertLess(seconds, MOST_SECONDS, err)
                self.assertLess(peak, MOST_PEAK, err)

    def test_a_manifest_of_mostly_white_space_is_read_as_the_document_in_it(self):
        with open(MANIFEST, "rb") as f:
            manifest = f.read()
        padded = os.path.join(self.dir, "padded.json")
        with open(padded, "wb") as f:
            blanks = b" " * (1 << 20)
            for _ in range(256):
                f.write(blanks)
            f.write(manifest)
            for _ in range(256):
                f.write(b"\n" * (1 << 20))
        want = subprocess.run([RVANE, "verify", MANIFEST, RECORD], capture_output=True)
        status, err, seconds, peak = run("verify", padded, RECORD)
        self.assertEqual(status, want.returncode, err)
        self.assertEqual(err, want.stderr.decode("utf-8").replace(MANIFEST, padded))
        self.assertLess(seconds, MOST_SECONDS, err)
        self.assertLess(peak, 64 << 20, err)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
