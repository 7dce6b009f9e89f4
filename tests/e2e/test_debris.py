"""Whole-program runs of rvane generate that end badly: every signal that asks a process to end,
a second interrupt while the run tidies up, a file-size limit, a full file system and a signal
held inside the commit. Afterwards the output directory is byte for byte what it was (or, for
the commit, the whole new dataset), and the next run into it succeeds.

strace holds the run at one system call where a case needs it to: inside the tidying, inside
the commit, or failing the removals after it. Without strace those cases are skipped.

Usage: test_debris.py <path to the rvane binary>
"""

import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from test_generate import LARGE, wait_for, write

RVANE = None
STRACE = shutil.which("strace")

INTERRUPTED = ("error: stopped before the dataset was complete. No output file was left behind and the "
               "temporary files this run made are gone\n")
TERMINATED = ("error: stopped by the system before the dataset was complete. No output file was left "
              "behind and the temporary files this run made are gone\n")
STOPPED_TRY = "       try: nothing was left behind, so the same command can simply be run again\n"
# A write the disk or a size limit stopped is told so rather than as a path or a permission.
ROOM_TRY = ("       try: the disk, a quota or the limit on how large a file may grow (ulimit -f) stopped the write, and "
            "nothing was left behind. Make room or raise the limit, or write elsewhere with --out\n")

# What a run replacing files finds there before it starts.
EARLIER = {"alpha.csv": b"earlier alpha\n", "bulk.csv": b"earlier bulk\n", "run-note.json": b"earlier note\n"}
# Three tables, so that a commit has a rename before and after the one it is held at.
SMALL = """version: "0.1"
entities:
  alpha:
    count: 3
    fields:
      x:
        type: integer
  bulk:
    count: 3
    fields:
      y:
        type: integer
"""


def tree(top):
    """Every entry under top, hidden ones included, by its path below top, with the bytes of each
    file (None for a directory); None when top does not exist."""
    if not os.path.isdir(top):
        return None
    seen = {}
    for where, dirs, files in os.walk(top):
        for name in dirs:
            seen[os.path.relpath(os.path.join(where, name), top)] = None
        for name in files:
            with open(os.path.join(where, name), "rb") as f:
                seen[os.path.relpath(os.path.join(where, name), top)] = f.read()
    return seen


def strace(log, *rules):
    """The command prefix that runs the binary under strace with the given rules, logging to log."""
    return [STRACE, "-o", log, *rules]


def child_of(proc):
    """The pid of the one process proc started: the binary, when proc is strace."""
    with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
        return int(f.read().split()[0])


def big_table_begun(out):
    def writing():
        parts = glob.glob(os.path.join(out, ".bulk.csv.*.part"))
        return bool(parts) and os.path.getsize(parts[0]) > 4_000_000
    return writing


def logged(log, call, times=1):
    """Whether the strace log shows the binary entering call at least times times."""
    def entered():
        try:
            with open(log) as f:
                return f.read().count(call + "(") >= times
        except FileNotFoundError:
            return False
    return entered


class EveryEnding(unittest.TestCase):
    """Each trouble starts a run writing to out (relative to the scratch directory), makes it end,
    and gives its status and both channels."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rvane-debris-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def at(self, *parts):
        return os.path.join(self.dir, *parts)

    def start(self, prefix, recipe, out, flags, limit=None):
        def limited():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        proc = subprocess.Popen([*prefix, RVANE, "generate", recipe, "--out", out, *flags], cwd=self.dir,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        return proc

    def ended(self, proc):
        stdout, err = proc.communicate(timeout=120)
        return proc.returncode, stdout, err.decode()

    def stopped_by(self, *signals):
        def trouble(out, flags):
            proc = self.start([], LARGE, out, flags)
            self.assertTrue(wait_for(big_table_begun(self.at(out)), proc), "the run never got to its big table")
            for sig in signals:
                proc.send_signal(sig)
            return self.ended(proc)
        return trouble

    def interrupted_while_tidying(self, out, flags):
        # The first removal of the tidying is held for a second, and the second interrupt
        # arrives while it is.
        log = self.at("tidy.log")
        proc = self.start(strace(log, "-e", "trace=unlink,unlinkat",
                                 "-e", "inject=unlink,unlinkat:delay_enter=1000000:when=1"), LARGE, out, flags)
        self.assertTrue(wait_for(big_table_begun(self.at(out)), proc), "the run never got to its big table")
        binary = child_of(proc)
        os.kill(binary, signal.SIGINT)
        self.assertTrue(wait_for(logged(log, "unlink"), proc), "the run never began to tidy up")
        os.kill(binary, signal.SIGINT)
        return self.ended(proc)

    def limited(self, out, flags):
        return self.ended(self.start([], LARGE, out, flags, limit=1 << 20))

    def filled(self, out, flags):
        return self.ended(self.start([], LARGE, out, flags))

    def held_in_the_commit(self, out, flags):
        # The rename that places the second file is held for a second; a signal the run does not
        # watch, whose default action ends the process, arrives while it is.
        log = self.at("commit.log")
        proc = self.start(strace(log, "-e", "trace=renameat2",
                                 "-e", "inject=renameat2:delay_enter=1000000:when=2"), self.small, out, flags)
        self.assertTrue(wait_for(logged(log, "renameat2", 2), proc), "the run never got to its commit")
        os.kill(child_of(proc), signal.SIGUSR1)
        return self.ended(proc)

    def mount_small(self, where):
        """A file system of 2 MiB at where; False when none can be mounted here."""
        os.makedirs(where)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", where], capture_output=True)
        if mounted.returncode != 0:
            return False
        self.addCleanup(subprocess.run, ["umount", where], capture_output=True)
        return True

    def test_the_directory_is_as_it_was_and_the_next_run_succeeds(self):
        self.small = self.at("small.yaml")
        write(self.small, SMALL)
        # The next run writes the same names as the stopped one, a thousand rows rather than half a
        # million: any claim, temporary file or directory left behind would stand in its way.
        with open(LARGE, encoding="utf-8") as f:
            write(self.at("next.yaml"), f.read().replace("count: 500000", "count: 1000"))

        cases = [
            # name, flags, what the directory holds before (None: neither it nor its parent
            # exists), trouble, whether strace is needed, status, log channel
            ("hang-up", [], None, self.stopped_by(signal.SIGHUP), False, 129, TERMINATED + STOPPED_TRY),
            ("quit", ["--overwrite"], EARLIER, self.stopped_by(signal.SIGQUIT), False, 131,
             INTERRUPTED + STOPPED_TRY),
            ("a second interrupt while the run tidies up", [], {}, self.interrupted_while_tidying, True, 130,
             INTERRUPTED + STOPPED_TRY),
            ("a file-size limit", [], None, self.limited, False, 6,
             "error: cannot write the dataset: File too large\n" + ROOM_TRY),
            ("a full file system", ["--overwrite"], EARLIER, self.filled, False, 6,
             "error: cannot write the dataset: No space left on device\n" + ROOM_TRY),
            # Once the signal is let through the set is whole: every new file is in place.
            ("a signal held inside the commit", ["--overwrite"], EARLIER, self.held_in_the_commit, True,
             -signal.SIGUSR1, ""),
        ]
        for name, flags, earlier, trouble, traced, status, log in cases:
            with self.subTest(name):
                if traced and STRACE is None:
                    self.skipTest("strace is not installed, and this case holds the run inside a system call")
                home = name.replace(" ", "-")
                out = os.path.join(home, "a", "b") if earlier is None else os.path.join(home, "out")
                if trouble == self.filled and not self.mount_small(self.at(home)):
                    self.skipTest("no file system can be mounted here, and the file-size limit stands in for one")
                if earlier is not None:
                    os.makedirs(self.at(out), exist_ok=True)
                    for file, data in earlier.items():
                        with open(self.at(out, file), "wb") as f:
                            f.write(data)
                before = tree(self.at(home))
                if log == "":
                    # What the commit puts in place: the same run, undisturbed, from elsewhere.
                    os.makedirs(self.at("whole"), exist_ok=True)
                    self.assertEqual(subprocess.run([RVANE, "generate", self.small, "--out", out],
                                                    cwd=self.at("whole"), capture_output=True).returncode, 0)
                    before = tree(self.at("whole", home))

                code, stdout, err = trouble(out, flags)
                self.assertEqual((code, stdout, err), (status, b"", log))
                self.assertEqual(tree(self.at(home)), before)

                again = subprocess.run([RVANE, "generate", self.at("next.yaml"), "--out", out, *flags],
                                       cwd=self.dir, capture_output=True, timeout=120)
                self.assertEqual(again.returncode, 0, again.stderr.decode())
                self.assertEqual(sorted(os.listdir(self.at(out))), ["alpha.csv", "bulk.csv", "run-note.json"])


class Tidying(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rvane-debris-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.small = os.path.join(self.dir, "small.yaml")
        write(self.small, SMALL)

    def generate(self, *args, prefix=()):
        proc = subprocess.run([*prefix, RVANE, "generate", *args], cwd=self.dir, capture_output=True, timeout=120)
        return proc.returncode, proc.stdout, proc.stderr.decode()

    @unittest.skipIf(STRACE is None, "strace is not installed, and it is what makes the removals fail")
    def test_what_the_commit_cannot_remove_is_named_for_the_user_to_delete(self):
        cases = [
            # flags, what is there before, the file left for each name, why it matters
            ([], {}, r"out/\.%s\.claim", "While it is there, every later run that writes out/%s is refused"),
            (["--overwrite"], EARLIER, r"out/\.%s\.[0-9]+\.old", "It is the earlier out/%s, which this run replaced"),
        ]
        for flags, earlier, left, why in cases:
            with self.subTest(flags=flags):
                out = os.path.join(self.dir, "out")
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                for file, data in earlier.items():
                    with open(os.path.join(out, file), "wb") as f:
                        f.write(data)
                code, stdout, err = self.generate(
                    self.small, "--out", "out", *flags,
                    prefix=strace(os.devnull, "-e", "trace=unlink,unlinkat", "-e", "inject=unlink,unlinkat:error=EACCES"))
                self.assertEqual((code, stdout), (0, b""), err)
                warnings = [line for line in err.splitlines() if line.startswith("warning: ")]
                self.assertEqual(len(warnings), 3, err)
                named = []
                for line, name in zip(warnings, ["alpha.csv", "bulk.csv", "run-note.json"]):
                    self.assertRegex(line, "^warning: the files are in place, but (%s) could not be deleted "
                                     r"\(Permission denied\)\. %s, so delete it by hand$" % (left % re.escape(name),
                                                                                          re.escape(why % name)))
                    named.append(re.search(r"but (\S+) could not", line).group(1))
                # Deleting what the warnings name leaves the dataset alone, and the next run goes ahead.
                for path in named:
                    os.unlink(os.path.join(self.dir, path))
                self.assertEqual(sorted(os.listdir(out)), ["alpha.csv", "bulk.csv", "run-note.json"])
                code, _, err = self.generate(self.small, "--out", "out", "--overwrite")
                self.assertEqual(code, 0, err)

    def test_a_taken_name_refuses_the_run_before_its_first_row(self):
        # The run note is the last file a run stages; its name is claimed with the others, up front.
        out = os.path.join(self.dir, "out")
        os.makedirs(out)
        with open(os.path.join(out, "run-note.json"), "wb") as f:
            f.write(b"theirs\n")
        log = os.path.join(self.dir, "opened.log")
        prefix = strace(log, "-e", "trace=open,openat") if STRACE else ()
        code, stdout, err = self.generate(LARGE, "--out", "out", prefix=prefix)
        self.assertEqual((code, stdout, err), (
            6, b"", "error: out/run-note.json already exists, and nothing has been written\n"
            "       try: delete it, choose another directory with --out, or add --overwrite to replace it\n"))
        self.assertEqual(os.listdir(out), ["run-note.json"])
        if STRACE:
            with open(log) as f:
                self.assertNotIn(".part", f.read())  # no data file was ever begun

if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
