#!/usr/bin/env python3
"""Runs trevalle-publish inspect as a publisher would, on the info files in
cases/, and checks what it prints and its exit codes.

  inspect_cli_test.py NATIVE_BINARY [--windows EXE WINE_RUNNER]

With --windows, every run is repeated with the Windows build under Wine and
both must print the same (apart from the console's CR LF line ends) and end
with the same exit code.
"""
import json
import os
import sys

from tool_run import run_tool

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
BY_NUMBER = ["--by", "number", "--local-version", "2.0", "--today", "03/15/2024"]
APP = ["--app-folder", "C:\\Program Files\\Trevalle"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(command, args):
    result = run_tool(command, ["inspect"] + args, CASES)
    return result.returncode, result.stdout.replace(b"\r\n", b"\n").decode("utf-8"), result.stderr


def inspect(programs, args):
    """Runs every program with the same arguments; all must agree."""
    results = [run(p, args) for p in programs]
    for other in results[1:]:
        check(other[:2] == results[0][:2], "different output for %s:\n--- native (exit %d)\n%s--- windows (exit %d)\n%s"
              % (args, results[0][0], results[0][1], other[0], other[1]))
    return results[0]


def inspect_json(programs, args):
    code, out, err = inspect(programs, args + ["--json"])
    check(code == 0, "exit %d for %s: %s" % (code, args, err))
    return json.loads(out)


def main():
    programs = [[os.path.abspath(sys.argv[1])]]
    if len(sys.argv) > 2 and sys.argv[2] == "--windows":
        programs.append([os.path.abspath(sys.argv[4]), os.path.abspath(sys.argv[3])])

    release = inspect_json(programs, ["release.txt"] + BY_NUMBER + APP)
    check([f["key"] for f in release["files"]] == ["#url", "#url0", "#url3"], "release keys %s" % release["files"])
    check(release["files"][0]["url"] == "http://updates.example.test/2.1/Trevalle.exe", "release url")
    check(release["files"][0]["target"] == "%current%Trevalle.exe", "release target")
    check(release["files"][0]["expanded"] == "C:\\Program Files\\Trevalle\\Trevalle.exe", "release expanded")
    check("expanded" not in release["files"][1], "a line without target is not expanded")
    check(release["newer"] is True and release["available"] is True, "release decision %s" % release)
    check("component 2 decides" in release["reason"], "release reason %s" % release["reason"])
    check(release["message"] == "Version 2.1 brings\r\nfaster downloads.", "release message")
    check(release["method"] == 1 and release["warnings"] == [], "release method/warnings %s" % release)

    by_date = inspect_json(programs, ["release.txt", "--local-date", "03/20/2024", "--today", "03/15/2024"])
    check(by_date["newer"] is False and by_date["available"] is False, "same date is not newer")
    check(by_date["version_control"] == "date", "date is the default")

    traps = inspect_json(programs, ["traps.txt"] + BY_NUMBER)
    check(traps["files"][0]["url"] == "http://old.example.test/x.zip is gone}", "key inside the message is read")
    check(traps["newer"] is False, "2.0 against 2.0 is not newer")
    check(traps["method"] == 0, "a method without final CR LF reads as absent")
    expected = [
        "cut short because the file does not end with CR LF",
        "\"#message\" appears 2 times",
        "\"#url\" is first found inside the value of \"#message\"",
        "\"#url1\" is never read",
        "\"#url5\" is never read",
        "dropped as a duplicate",
        "a URL cannot hold \"=\"",
        "\"#version =\" has a blank before \"=\"",
    ]
    for part in expected:
        check(any(part in w for w in traps["warnings"]), "no warning with %r in %s" % (part, traps["warnings"]))

    codepage = inspect_json(programs, ["codepage.txt"] + BY_NUMBER + APP)
    check(codepage["message"] == "Pr\u00eat \u20ac 5", "code page message %r" % codepage["message"])
    check(codepage["files"][0]["expanded"] == "C:\\Program Files\\Trevalle\\Caf\u00e9\\caf\u00e9.zip",
          "code page target %r" % codepage["files"][0])

    empty = inspect_json(programs, ["empty.txt"] + BY_NUMBER)
    check(empty["files"] == [] and empty["newer"] is False, "empty file")

    for case in ["release.txt", "traps.txt", "codepage.txt"]:
        code, out, _ = inspect(programs, [case] + BY_NUMBER + APP)
        check(code == 0 and out.startswith("File lines ("), "text output of %s:\n%s" % (case, out))

    for unreadable in ("no-such-file.txt", "."):
        code, out, err = inspect(programs, [unreadable])
        check(code == 1 and out == "" and b"cannot read " + unreadable.encode() in err,
              "unreadable %s: %d %r" % (unreadable, code, err))
    for bad in (["release.txt", "--by", "size"], [], ["release.txt", "--today", "tomorrow"]):
        code, out, err = inspect(programs, bad)
        check(code == 2 and b"usage:" in err, "bad arguments %s: exit %d" % (bad, code))

    for failure in failures:
        print("FAILED:", failure)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
