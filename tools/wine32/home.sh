# Sourced: where the private 32-bit Wine lives. One folder per version of the
# machine's wine64, because the 32-bit clients share its wineserver and must
# speak the same protocol; a new wine64 version gets a fresh set-up.
wine64_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || wine64_version=none
TREVALLE_WINE32_HOME="${TREVALLE_WINE32_CACHE:-/var/cache/trevalle-wine32}/wine-$wine64_version-1"
unset wine64_version
