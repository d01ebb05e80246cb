#!/usr/bin/env bash
# Regenerates the program's PNG and ICO artwork from its SVG sources.
#
# The build embeds the committed PNG/ICO files so that it needs no image tools;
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
require python3 python3
require convert imagemagick
convert -version 2>/dev/null | grep -q ImageMagick || fail "'convert' is not ImageMagick's"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Little-endian unsigned integers from a file at a byte offset.
u16() { od -An -tu2 -j"$2" -N2 --endian=little "$1" | tr -d ' '; }

# render SVG WIDTH HEIGHT PNG
render() {
    [ -f "$1" ] || fail "missing source $1"
    rsvg-convert --width "$2" --height "$3" --format png --output "$4" "$1"
}

# png_file FILE WIDTH HEIGHT: checks a PNG's signature and size.
check_png() {
    local file=$1 width=$2 height=$3
    [ "$(od -An -tx1 -N8 "$file" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$file: not a PNG"
    [ "$(identify -format '%w %h' "$file")" = "$width $height" ] || fail "$file: not $width x $height"
}

# The smallest lossless PNG of an image, without the time stamps that would
# make every run differ.
png_options=(-strip -define png:compression-level=9 -define png:exclude-chunks=date,time)

# side_picture SVG PNG COLOURS: the wizard's 118 x 218 side picture, as a
# palette of at most 256 colours (a flat drawing) or in full colour. The
# program decodes it with the system's imaging component.
side_picture() {
    local svg=$1 png=$2 colours=$3
    local out=$work/side.png
    render "$svg" 118 218 "$work/rendered.png"
    case $colours in
        # Quantised on its own first: the PNG writer would pick other colours.
        256) convert "$work/rendered.png" -alpha off -dither None -colors 256 -type Palette "MIFF:$work/quantised.miff"
             convert "$work/quantised.miff" "${png_options[@]}" "PNG8:$out" ;;
        full) convert "$work/rendered.png" -alpha off "${png_options[@]}" "PNG24:$out" ;;
        *) fail "unsupported colours $colours" ;;
    esac
    check_png "$out" 118 218
    mv "$out" "$png"
    echo "render-art: $png"
}

# icon SVG ICO SIZE...: one 32-bit image with alpha per size, each stored
# PNG-compressed, as Windows reads icon images since Vista (a quarter of
# the bytes of the uncompressed form).
icon() {
    local svg=$1 ico=$2
    shift 2
    local pngs=() size source
    for size in "$@"; do
        source=${svg%.svg}-$size.svg
        [ -f "$source" ] || source=$svg
        render "$source" "$size" "$size" "$work/rendered-$size.png"
        convert "$work/rendered-$size.png" -alpha set "${png_options[@]}" "PNG32:$work/icon-$size.png"
        check_png "$work/icon-$size.png" "$size" "$size"
        pngs+=("$work/icon-$size.png")
    done
    python3 - "$work/icon.ico" "$@" "${pngs[@]}" <<'PY'
import struct, sys
out, rest = sys.argv[1], sys.argv[2:]
sizes, pngs = [int(s) for s in rest[:len(rest) // 2]], rest[len(rest) // 2:]
images = [open(p, "rb").read() for p in pngs]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, image in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(out, "wb").write(header + entries + b"".join(images))
PY
    [ "$(u16 "$work/icon.ico" 4)" = $# ] || fail "$ico: wrong number of images"
    mv "$work/icon.ico" "$ico"
    echo "render-art: $ico"
}

side_picture "$root/dialogs/art/wizard-default.svg" "$root/dialogs/art/wizard-default.png" 256
side_picture "$root/shell/art/trevalle-wizard.svg" "$root/shell/art/trevalle-wizard.png" full

# The message windows show their icons at 32 px and scale with the screen's DPI.
icon "$root/dialogs/art/upgrade-question.svg" "$root/dialogs/art/upgrade-question.ico" 32 48 64
icon "$root/dialogs/art/password.svg" "$root/dialogs/art/password.ico" 32 48 64

# The sizes Windows shows a program's icon at (title bar, task bar, Explorer's
# views, at 96 and 144 dpi); it scales the 256 px image for the others.
icon "$root/shell/art/trevalle.svg" "$root/shell/art/trevalle.ico" 16 24 32 48 256
