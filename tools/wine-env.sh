# Sourced by the Wine scripts: the environment of every Wine run of a build
# folder. TREVALLE_WINE_ROOT is the folder that holds its prefix.
: "${TREVALLE_WINE_ROOT:?TREVALLE_WINE_ROOT is not set}"
export TREVALLE_WINE_ROOT
export WINEPREFIX="$TREVALLE_WINE_ROOT/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# A new prefix links Desktop, Documents and so on to $HOME: keep them here.
export HOME="$TREVALLE_WINE_ROOT/home"
if [ -f "$TREVALLE_WINE_ROOT/display" ]; then
  DISPLAY=$(cat "$TREVALLE_WINE_ROOT/display")
  export DISPLAY
fi
