#!/usr/bin/env bash
# The demonstration: a small program, "Demo.exe" (the test probe), runs in a
# Wine prefix in version 1; the files of version 2 are laid out exactly as
# the update engine leaves them (queue file, ".uTMP" and ".ueTMP" pending
# files, Swaplet written as "Update Demo.exe" into the temporary folder), and
# Swaplet is started as the engine starts it. Swaplet waits for the program
# to end, swaps the files in, keeps the old program in the backup folder and
# starts the new version with the restart parameters. Runs headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}

"$top/tools/setup.sh"
# Only what the demonstration runs: Swaplet (both architectures) and the probe.
TREVALLE_BUILD_TARGETS="Swaplet probe" "$top/tools/build.sh" x86_64
TREVALLE_BUILD_TARGETS=Swaplet "$top/tools/build.sh" i686

export TREVALLE_WINE_ROOT="$root/demo/wine"
session="$top/tools/wine-session.sh"
"$session" start "$TREVALLE_WINE_ROOT" >/dev/null
trap '"$session" stop "$TREVALLE_WINE_ROOT"' EXIT
. "$top/tools/wine-env.sh"

step() { printf '\n== %s\n' "$*"; }
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
version_of() { { tr -d '\0' <"$1" | grep -ao 'PROBE-VERSION:[0-9]*' | tail -n 1 | cut -d: -f2; } || true; }
show() {
  (cd "$1" && find . -mindepth 1 | sort | while read -r f; do
    name=${f#./}; name=${name//\//\\}
    if [ -d "$f" ]; then echo "  $name\\"; else
      v=$(version_of "$f"); printf '  %-34s %7d bytes%s\n' "$name" "$(stat -c %s "$f")" "${v:+  (version $v)}"; fi
  done)
}

probe="$root/x86_64/tests/support/probe/probe.exe"
swaplet="$root/x86_64/swaplet/Swaplet.exe"
app_win='C:\Demo App'
app=$(unix_path "$app_win")
temp_win=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
temp=$(unix_path "$temp_win")

step "Version 1 of the demo program, installed in $app_win"
rm -rf "$app" "$temp/UpgraderQueue.txt" "$temp/Demo.exe.ueTMP" "$temp/Update Demo.exe"
mkdir -p "$app/data"
{ cat "$probe"; printf 'PROBE-VERSION:1'; } >"$app/Demo.exe"
echo "Read me, version 1" >"$app/readme.txt"
echo "levels of version 1" >"$app/data/levels.dat"
show "$app"

step "Start it (it keeps running until told to quit)"
wine "$app_win\\Demo.exe" --hold </dev/null >/dev/null 2>&1 &
program=$!
for _ in $(seq 100); do [ -s "$app/Demo.exe.log" ] && break; sleep 0.1; done
echo "  running: $(cut -f7 "$app/Demo.exe.log" | tr -d '\r')"

step "The engine's hand-off for version 2, in the temporary folder $temp_win"
printf '%s\r\n' "$app_win\\readme.txt" "$app_win\\data\\levels.dat" >"$temp/UpgraderQueue.txt"
echo "Read me, version 2" >"$app/readme.txt.uTMP"
echo "levels of version 2" >"$app/data/levels.dat.uTMP"
{ cat "$probe"; printf 'PROBE-VERSION:2'; } >"$temp/Demo.exe.ueTMP"
cp "$swaplet" "$temp/Update Demo.exe"
echo "  UpgraderQueue.txt:"; sed 's/\r$//; s/^/    /' "$temp/UpgraderQueue.txt"
echo "  pending executable: Demo.exe.ueTMP (version $(version_of "$temp/Demo.exe.ueTMP"))"
echo "  program folder now:"; show "$app"

step "Start Swaplet as the engine does: \"Update Demo.exe\" \"$app_win\\Demo.exe\" +/afterupgrade0"
wine "$temp_win\\Update Demo.exe" "$app_win\\Demo.exe" "+/afterupgrade0" </dev/null >/dev/null 2>&1 &
swaplet_run=$!
sleep 1
if kill -0 "$swaplet_run" 2>/dev/null; then
  echo "  Swaplet is waiting: Demo.exe (version 1) is still running"
fi

step "The program ends (as the engine's program does after starting Swaplet)"
touch "$app/Demo.exe.quit"
wait "$program" || true
wait "$swaplet_run" && echo "  Swaplet has ended with exit code 0"
for _ in $(seq 100); do [ "$(grep -c '^exit' "$app/Demo.exe.log")" -ge 2 ] && break; sleep 0.1; done

step "After the swap: the program folder"
show "$app" | grep -v 'Demo.exe.log'
echo "  readme.txt says: $(cat "$app/readme.txt")"
step "The backup folder keeps the replaced program"
show "$app/Demo Update Backup"
step "The hand-off is cleared away"
for f in UpgraderQueue.txt Demo.exe.ueTMP; do
  [ -e "$temp/$f" ] && echo "  $f: still there" || echo "  $f: gone"
done
echo "  Update Demo.exe stays in the temporary folder (the program deletes it at its next start)"

step "What the demo program logged: each start with its version and command line"
tr -d '\r' <"$app/Demo.exe.log" | awk -F'\t' '$1 == "start" { printf "  started: version %s, command line: %s\n", $6, $7 } $1 == "exit" { print "  ended" }'
restart=$(tr -d '\r' <"$app/Demo.exe.log" | awk -F'\t' '$1 == "start" { line = $7; v = $6 } END { print v "\t" line }')
if [ "${restart%%$'\t'*}" = 2 ] && [[ $restart == *'/afterupgrade' ]]; then
  echo; echo "Demo complete: version 2 was swapped in and restarted with /afterupgrade."
else
  echo; echo "Demo FAILED: the program was not restarted in version 2." >&2
  exit 1
fi
