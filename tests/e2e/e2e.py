"""Running the built binary as a user would, shared by every whole-program test.

The environment is the test's own less NO_COLOR, so that a colour decision is the run's to make;
both channels are captured unless the caller hands standard output elsewhere.
"""

import os
import subprocess


def run(binary, *args, cwd=None, env=None, stdout=subprocess.PIPE, timeout=120, errors="strict"):
    """Runs the binary; gives the exit status, standard output (None when the caller took it)
    and standard error. Standard output is decoded as UTF-8 with the given error handling, so
    that a test of a data file fails on a bad byte unless it asks otherwise; standard error is
    read with bad bytes replaced."""
    full_env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    full_env.update(env or {})
    proc = subprocess.run([binary, *args], stdout=stdout, stderr=subprocess.PIPE, cwd=cwd, env=full_env,
                          timeout=timeout)
    out = proc.stdout.decode("utf-8", errors) if proc.stdout is not None else None
    return proc.returncode, out, proc.stderr.decode("utf-8", "replace")
