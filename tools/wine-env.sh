# Sourced by the Wine scripts: the environment of every Wine run of a build
# folder. TREVALLE_WINE_ROOT is the folder that holds its prefix;
# TREVALLE_WINE_ARCH (x86_64, the default, or i686) the build's architecture.
# For i686, `wine` and `wineserver` are the private 32-bit Wine that
# tools/wine32/setup.sh makes; for x86_64 the machine's own wine64.
: "${TREVALLE_WINE_ROOT:?TREVALLE_WINE_ROOT is not set}"
export TREVALLE_WINE_ROOT
export TREVALLE_WINE_ARCH=${TREVALLE_WINE_ARCH:-x86_64}
case $TREVALLE_WINE_ARCH in
  x86_64) ;;
  i686)
    . "$(dirname "${BASH_SOURCE[0]}")/wine32/home.sh"
    if [ ! -f "$TREVALLE_WINE32_HOME/ready" ]; then
      echo "32-bit Wine is not set up: run tools/setup.sh" >&2
      exit 1
    fi
    case :$PATH: in *":$TREVALLE_WINE32_HOME/bin:"*) ;; *) export PATH="$TREVALLE_WINE32_HOME/bin:$PATH" ;; esac
    ;;
  *) echo "unknown Wine architecture: $TREVALLE_WINE_ARCH" >&2; exit 2 ;;
esac
export WINEPREFIX="$TREVALLE_WINE_ROOT/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# A new prefix links Desktop, Documents and so on to $HOME: keep them here.
export HOME="$TREVALLE_WINE_ROOT/home"
if [ -f "$TREVALLE_WINE_ROOT/display" ]; then
  DISPLAY=$(cat "$TREVALLE_WINE_ROOT/display")
  export DISPLAY
fi
