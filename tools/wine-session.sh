#!/usr/bin/env bash
# wine-session.sh start|stop|link-fonts ROOT
#
# start: makes the prefix under ROOT once (fonts for title bars, a shared
#        virtual desktop), starts an Xvfb display and a persistent wineserver
#        and boots the prefix, every process detached from our output.
# stop:  ends the wineserver and the display again.
# link-fonts: links the dialog fonts again (Wine rewrites the links whenever
#        a program runs in a locale of another code page), in a running
#        session.
set -euo pipefail
cmd=${1:?usage: wine-session.sh start|stop|link-fonts ROOT}
here=$(cd "$(dirname "$0")" && pwd)
TREVALLE_WINE_ROOT=${2:?usage: wine-session.sh start|stop|link-fonts ROOT}
. "$here/wine-env.sh"
mkdir -p "$TREVALLE_WINE_ROOT" "$HOME"
root=$TREVALLE_WINE_ROOT

# Children never keep the session lock (fd 9): the display and the wineserver
# outlive this script, and a later start would wait on them for ever.
quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

make_prefix() {
  [ -f "$WINEPREFIX/.trevalle-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  quiet wine wineboot -i
  quiet wineserver -w
  # One virtual desktop with title bars for every run of this prefix.
  quiet wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  quiet wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
  # Marlett and friends draw the title-bar buttons.
  if [ -d /usr/share/wine/fonts ]; then
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  quiet wineserver -w
  touch "$WINEPREFIX/.trevalle-ready"
}

# Windows finds the scripts that its dialog fonts lack through font links
# (FontLink\SystemLink) and the system's script fallbacks; Wine follows the
# same links. Link the dialog face to the fonts with those scripts that
# tools/setup.sh installs: Thai, Devanagari, Bengali, Tamil, Hebrew, the whole
# Arabic alphabet (Urdu), and Chinese, Japanese and Korean.
link_fonts() {
  local links='NotoSansThaiUI-Regular.ttf,Noto Sans Thai UI\0Lohit-Devanagari.ttf,Lohit Devanagari\0Lohit-Bengali.ttf,Lohit Bengali'
  links+='\0Lohit-Tamil.ttf,Lohit Tamil\0DejaVuSans.ttf,DejaVu Sans\0Scheherazade-Regular.ttf,Scheherazade\0wqy-microhei.ttc,WenQuanYi Micro Hei'
  # Only the face that exists here: a link for an absent face (Microsoft Sans
  # Serif, the dialog face under some code pages) would make Wine draw with
  # the first linked font instead of looking for a substitute.
  quiet wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d "$links" /f
}

start_display() {
  if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then
    return 0
  fi
  local fifo="$root/displayfd"
  rm -f "$fifo" "$root/display"
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 9>&- &
  echo $! >"$root/xvfb.pid"
  local number
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  echo ":$number" >"$root/display"
}

case $cmd in
  start)
    exec 9>"$root/.lock"
    flock 9
    # A server left from an earlier run may still be bound to a display that
    # is gone; booting against it would hang.
    quiet wineserver -k || true
    start_display
    export DISPLAY=$(cat "$root/display")
    make_prefix
    if [ ! -f "$WINEPREFIX/.trevalle-fonts-linked" ]; then
      link_fonts
      quiet wineserver -w
      touch "$WINEPREFIX/.trevalle-fonts-linked"
    fi
    quiet wineserver -p
    quiet wine wineboot
    echo "wine prefix $WINEPREFIX on display $DISPLAY"
    ;;
  link-fonts)
    export DISPLAY=$(cat "$root/display")
    link_fonts
    ;;
  stop)
    quiet wineserver -k || true
    if [ -f "$root/xvfb.pid" ]; then
      kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
      rm -f "$root/xvfb.pid" "$root/display"
    fi
    ;;
  *) echo "usage: wine-session.sh start|stop|link-fonts ROOT" >&2; exit 2 ;;
esac
