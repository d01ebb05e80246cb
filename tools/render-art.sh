#!/usr/bin/env bash
# Regenerates the program's BMP and ICO artwork from its SVG sources.
#
# The build embeds the committed BMP/ICO files so that it needs no image tools;
# run this after editing an SVG and commit the sources together with the outputs.
# The outputs depend only on the sources, so running it twice changes nothing.
#
# An icon size N uses <name>-N.svg when that file exists (a simplified drawing that
# stays crisp at small sizes), otherwise <name>.svg.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

fail() {
    echo "render-art: $*" >&2
    exit 1
}

require() {
    command -v "$1" >/dev/null 2>&1 ||
        fail "'$1' not found; install it with: apt-get install -y --no-install-recommends $2"
}

require rsvg-convert librsvg2-bin
require convert imagemagick
convert -version 2>/dev/null | grep -q ImageMagick || fail "'convert' is not ImageMagick's"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Little-endian unsigned integers from a file at a byte offset.
u8() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }
u16() { od -An -tu2 -j"$2" -N2 --endian=little "$1" | tr -d ' '; }
s32() { od -An -td4 -j"$2" -N4 --endian=little "$1" | tr -d ' '; }

# render SVG WIDTH HEIGHT PNG
render() {
    [ -f "$1" ] || fail "missing source $1"
    rsvg-convert --width "$2" --height "$3" --format png --output "$4" "$1"
}

# LoadImage/LoadBitmap want a plain BITMAPINFOHEADER bitmap, uncompressed and bottom-up
# (positive height); the result is checked because ImageMagick picks formats by content.
check_bitmap() {
    local file=$1 width=$2 height=$3 bits=$4
    [ "$(u16 "$file" 0)" = 19778 ] || fail "$file: not a BMP"
    [ "$(s32 "$file" 14)" = 40 ] || fail "$file: not a BMP3 (BITMAPINFOHEADER) file"
    [ "$(s32 "$file" 18)" = "$width" ] || fail "$file: width is not $width"
    [ "$(s32 "$file" 22)" = "$height" ] || fail "$file: height is not $height (or not bottom-up)"
    [ "$(u16 "$file" 28)" = "$bits" ] || fail "$file: not $bits bits per pixel"
    [ "$(s32 "$file" 30)" = 0 ] || fail "$file: compressed"
}

# side_picture SVG BMP BITS: the wizard's 118 x 218 side picture, 8 (palette) or 24 bits per pixel.
side_picture() {
    local svg=$1 bmp=$2 bits=$3
    local png=$work/side.png out=$work/side.bmp
    render "$svg" 118 218 "$png"
    case $bits in
        8) convert "$png" -alpha off -dither None -colors 256 -type Palette -compress None "BMP3:$out" ;;
        24) convert "$png" -alpha off -type TrueColor -compress None "BMP3:$out" ;;
        *) fail "unsupported bit depth $bits" ;;
    esac
    check_bitmap "$out" 118 218 "$bits"
    mv "$out" "$bmp"
    echo "render-art: $bmp"
}

# icon SVG ICO SIZE...: one 32-bit image with alpha per size; ImageMagick stores
# the 256 px image PNG-compressed, as Windows expects.
icon() {
    local svg=$1 ico=$2
    shift 2
    local pngs=() size source
    for size in "$@"; do
        source=${svg%.svg}-$size.svg
        [ -f "$source" ] || source=$svg
        render "$source" "$size" "$size" "$work/icon-$size.png"
        pngs+=("PNG32:$work/icon-$size.png")
    done
    convert "${pngs[@]}" -alpha set -define png:exclude-chunks=date,time "ICO:$work/icon.ico"
    [ "$(u16 "$work/icon.ico" 4)" = $# ] || fail "$ico: wrong number of images"
    local i=0 entry
    for size in "$@"; do
        entry=$((6 + 16 * i))
        [ "$(u8 "$work/icon.ico" "$entry")" = $((size % 256)) ] || fail "$ico: image $i is not $size px"
        [ "$(u16 "$work/icon.ico" $((entry + 6)))" = 32 ] || fail "$ico: image $i is not 32 bits per pixel"
        i=$((i + 1))
    done
    mv "$work/icon.ico" "$ico"
    echo "render-art: $ico"
}

side_picture "$root/dialogs/art/wizard-default.svg" "$root/dialogs/art/wizard-default.bmp" 8
side_picture "$root/shell/art/trevalle-wizard.svg" "$root/shell/art/trevalle-wizard.bmp" 24

# The message windows show their icons at 32 px and scale with the screen's DPI.
icon "$root/dialogs/art/upgrade-question.svg" "$root/dialogs/art/upgrade-question.ico" 32 48 64
icon "$root/dialogs/art/password.svg" "$root/dialogs/art/password.ico" 32 48 64

icon "$root/shell/art/trevalle.svg" "$root/shell/art/trevalle.ico" 16 24 32 48 64 256
