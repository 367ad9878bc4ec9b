#!/bin/sh
# Draws the program's icons and pictures with ImageMagick. The generated
# files are committed, so building needs no ImageMagick; run this only to
# change a picture.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each picture is drawn at 8 times its size and scaled down, which smooths
# the edges.

# Application icon and header picture: a blue shield guarding a white
# "power on" sign, the start of the startup sequence.
convert -size 256x256 xc:none \
  -fill '#1f5fa8' -stroke '#123c6c' -strokewidth 8 \
  -draw "path 'M 128,12 L 228,50 C 228,150 190,214 128,244 C 66,214 28,150 28,50 Z'" \
  -fill none -stroke white -strokewidth 20 -draw "arc 78,78 178,178 -60,240" \
  -draw "line 128,62 128,128" \
  "$tmp/app.png"
convert "$tmp/app.png" -define icon:auto-resize=48,32,16 app.ico
convert "$tmp/app.png" -resize 48x48 header.ico

# List images, 16 x 16: a four-coloured window logo (Startup folders) and
# blue-green registry cubes (registry locations).
convert -size 128x128 xc:none \
  -fill '#e2452f' -draw "rectangle 8,8 60,60" -fill '#5ab031' -draw "rectangle 68,8 120,60" \
  -fill '#2f7fe2' -draw "rectangle 8,68 60,120" -fill '#f4c21c' -draw "rectangle 68,68 120,120" \
  -resize 16x16 list_startup.ico
cube() { # x y: the three faces of an isometric cube, 40 px wide
  x=$1 y=$2
  printf 'fill #2aa7a0 polygon %d,%d %d,%d %d,%d %d,%d ' $x $((y+12)) $((x+20)) $y $((x+40)) $((y+12)) $((x+20)) $((y+24))
  printf 'fill #1d6fb8 polygon %d,%d %d,%d %d,%d %d,%d ' $x $((y+12)) $((x+20)) $((y+24)) $((x+20)) $((y+50)) $x $((y+38))
  printf 'fill #15507f polygon %d,%d %d,%d %d,%d %d,%d ' $((x+20)) $((y+24)) $((x+40)) $((y+12)) $((x+40)) $((y+38)) $((x+20)) $((y+50))
}
convert -size 128x128 xc:none -stroke '#0c3350' -strokewidth 2 \
  -draw "$(cube 44 6)$(cube 18 60)$(cube 70 60)" -resize 16x16 list_registry.ico

# Button images, 24 x 24.
convert -size 192x192 xc:none -fill '#2e9e3e' -stroke '#1d6b28' -strokewidth 8 \
  -draw "circle 96,96 96,10" -fill none -stroke white -strokewidth 22 \
  -draw "polyline 52,100 84,132 144,66" -resize 24x24 btn_white.ico
convert -size 192x192 xc:none -fill '#d23a2a' -stroke '#8e2016' -strokewidth 8 \
  -draw "circle 96,96 96,10" -stroke white -strokewidth 22 \
  -draw "line 64,64 128,128" -draw "line 128,64 64,128" -resize 24x24 btn_black.ico
convert -size 192x192 xc:none -stroke '#c8281c' -strokewidth 36 \
  -draw "line 36,36 156,156" -draw "line 156,36 36,156" -resize 24x24 btn_remove.ico
convert -size 192x192 xc:none -fill '#6d737a' -stroke '#3c4046' -strokewidth 6 \
  -draw "roundrectangle 14,22 178,140 12,12" -fill '#3b8fe0' -stroke none \
  -draw "rectangle 30,38 162,124" -fill '#6d737a' -draw "rectangle 84,140 108,164" \
  -draw "roundrectangle 52,160 140,176 6,6" -resize 24x24 btn_run.ico

# About banner, 388 x 96: the shield on a blue gradient.
convert -size 388x96 gradient:'#1f5fa8'-'#7fb2e8' \
  \( "$tmp/app.png" -resize 80x80 \) -geometry +296+8 -composite \
  -fill none -stroke '#ffffff40' -strokewidth 2 -draw "line 16,76 280,76" \
  -type TrueColor BMP3:about_banner.bmp
