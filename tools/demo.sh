#!/usr/bin/env bash
# demo.sh [--headless]
#
# The demonstration: Trevalle's web install from "Download" to the restarted
# new release, against an update server of its own.
#
# Builds everything, starts a private nginx on 127.0.0.1 that publishes a demo
# release over HTTPS (Trevalle 2.0, a readme and a data file; its info file
# signed with the build's throw-away key that Trevalle trusts) at the
# info-file address built into Trevalle, installs Trevalle 1.0 in a Wine
# prefix of the demo's own that trusts the server's throw-away certificate
# authority, and runs it with the test servers' tunnelling proxy as its HTTP
# proxy, so the real program with its real address talks to the local server.
#
#   With a display ($DISPLAY set): Trevalle opens on it. Press "Download",
#   answer the question, watch the wizard, press "OK"; Swaplet swaps the files
#   and starts Trevalle 2.0. The demo ends when that window is closed.
#   Without a display, or with --headless: the same update on a private Xvfb
#   display, driven step by step, with a screenshot of each step saved into
#   build/demo/screenshots/.
#
# The server is stopped at the end, whatever happened.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
headless=0
[ "${1:-}" = --headless ] && headless=1
[ -n "${DISPLAY:-}" ] || headless=1
user_display=${DISPLAY:-}

step() { printf '\n== %s\n' "$*"; }

"$top/tools/setup.sh"
step "Building Trevalle and Swaplet (x86_64 runs under Wine here; i686 is the shipped 32-bit build)"
"$top/tools/build.sh" x86_64 i686
TREVALLE_BUILD_TARGETS=trevalle-publish "$top/tools/build.sh" native
x86="$root/x86_64"
publish="$root/native/tools/publish/trevalle-publish"
driver="$x86/tools/demo/demo_driver.exe"

demo="$root/demo"
www="$demo/www"
release="$www/downloads/corpupdates"
step "The update server's release, in $release"
rm -rf "$www"
mkdir -p "$release/2.0"
cp "$x86/shell/next/Trevalle.exe" "$release/2.0/Trevalle.exe"
printf 'Trevalle 2.0\r\n\r\nFaster downloads and a new toolbar.\r\n' >"$release/2.0/readme.txt"
head -c $((1536 * 1024)) /dev/zero | tr '\0' 'T' >"$release/2.0/samples.dat"
# Executables come without a local target: they go to the program's hand-off
# folder in the temporary folder and Swaplet moves them in. "#url" and
# "#url0" are both given, so the numbered lines go on at "#url3".
printf '%s\r\n' \
  '#version=2.0' \
  '#message={Trevalle 2.0: faster downloads and a new toolbar.}' \
  '#url=https://updates.trevalle.example/downloads/corpupdates/2.0/Trevalle.exe' \
  '#url0=https://updates.trevalle.example/downloads/corpupdates/2.0/readme.txt=%current%readme.txt' \
  '#url3=https://updates.trevalle.example/downloads/corpupdates/2.0/samples.dat=%current%data\samples.dat' \
  >"$demo/webinstall-unsigned.inf"
# Signed as a publisher signs a release, with the key built into Trevalle.
"$publish" sign --info "$demo/webinstall-unsigned.inf" --key "$x86/keys/release.private" \
  --files "$release" --base-url https://updates.trevalle.example/downloads/corpupdates/ \
  --out "$release/webinstall.inf" | sed 's/^/  /'
sed 's/\r$//; s/^/  /' "$release/webinstall.inf"

step "Starting the update server (nginx on 127.0.0.1 over HTTPS, throttled so the progress can be watched)"
server="$demo/server"
"$top/tests/servers/servers.sh" start "$server" --root "$www" --limit-rate 256k --idle 1800 | sed 's/^/  /'
# The proxy Trevalle is given: it tunnels HTTPS for any host to that nginx.
port=$(cat "$server/fault.port")

export TREVALLE_WINE_ROOT="$demo/wine"
session="$top/tools/wine-session.sh"
cleanup() {
  "$session" stop "$TREVALLE_WINE_ROOT" || true
  "$top/tests/servers/servers.sh" stop "$server" || true
  echo "  update server stopped"
}
trap cleanup EXIT
"$session" start "$TREVALLE_WINE_ROOT" >/dev/null
. "$top/tools/wine-env.sh"
wine "$driver" trust "Z:${server//\//\\}\\test-ca.der" </dev/null

quiet() { "$@" </dev/null >/dev/null 2>&1; }
app_win='C:\Trevalle'
app="$WINEPREFIX/drive_c/Trevalle"
temp=$(wine winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r')

step "Trevalle 1.0, installed in $app_win"
rm -rf "$app"
# What earlier runs handed over (each program's hand-off folder).
rm -rf "$temp"/"Swaplet "*
mkdir -p "$app"
cp "$x86/shell/Trevalle.exe" "$app/Trevalle.exe"
printf 'Trevalle 1.0\r\n' >"$app/readme.txt"
wine "$driver" list "$app_win" 2>/dev/null | tr -d '\r'

if [ $headless -eq 1 ]; then
  shots="$demo/screenshots"
  step "No display to show it on: the update runs on a private display, driven, with screenshots"
  rm -rf "$shots"
  mkdir -p "$shots"
  wine "$driver" run "$app_win\\Trevalle.exe" "$port" "Z:${shots//\//\\}" </dev/null 2>/dev/null \
    > >(sed -u 's/\r$//; s/^/  /') &
  run=$!
  # Each step asks for its screenshot with a ".ready" file, which lists the
  # X windows of the visible windows from the bottom up, and goes on at
  # ".done". Without a window manager the X server may stack a dialog under
  # its owner, so every window's own picture is laid over the screen's.
  shoot() {
    local png=$1 id geometry
    xwd -root -silent | convert xwd:- -crop 1024x768+0+0 +repage "$png"
    while read -r id; do
      geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                           END {printf "+%d+%d", x, y}')
      xwd -id "$id" -silent | convert "$png" xwd:- -geometry "$geometry" -composite "$png"
    done < <(tr -d '\r' <"$2")
  }
  while kill -0 "$run" 2>/dev/null; do
    for ready in "$shots"/*.ready; do
      [ -e "$ready" ] || continue
      shoot "${ready%.ready}.png" "$ready"
      rm -f "$ready"
      touch "${ready%.ready}.done"
    done
    sleep 0.1
  done
  wait "$run"
  sleep 0.2  # the last lines of the driver's report
else
  step "Trevalle 1.0 is opening on your display ($user_display)"
  echo "  Press \"Download\", answer \"Yes\", watch the wizard and press \"OK\"."
  echo "  Swaplet then swaps the files and starts Trevalle 2.0; close it to end the demo."
  "$session" stop "$TREVALLE_WINE_ROOT"
  export DISPLAY=$user_display
  http_proxy="http://127.0.0.1:$port" wine "$app_win\\Trevalle.exe" </dev/null >/dev/null 2>&1 &
  # Until Trevalle 1.0 has closed, then until Swaplet and the Trevalle it
  # started again have ended too.
  wait $! || true
  wineserver -w
fi

step "The program folder after the update"
wine "$driver" list "$app_win" 2>/dev/null | tr -d '\r'
if [ $headless -eq 1 ]; then
  step "Screenshots of each step, in $shots"
  ls "$shots"/*.png | sed 's/^/  /'
fi
