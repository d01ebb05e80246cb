"""Runs one of the tool's builds and returns its exit code and both streams."""
import subprocess
import sys


def run_tool(command, args, cwd):
    result = subprocess.run(command + args, cwd=cwd, capture_output=True, timeout=120)
    if result.returncode != 0 and not result.stdout and not result.stderr:
        # Every failure of the tool names its reason; a silent one is Wine
        # failing to start the process on a busy machine: try once more.
        print("silent exit %d of %s, run again" % (result.returncode, args), file=sys.stderr)
        result = subprocess.run(command + args, cwd=cwd, capture_output=True, timeout=120)
    return result
