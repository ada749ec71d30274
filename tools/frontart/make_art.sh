#!/bin/sh
# Writes the front end's pictures from the game itself, with the client program of build/:
#   assets/ui/loading/<region>.png  the world at a point deep inside each region, without HUD and
#                                   without floating labels (name plates, hints, damage numbers):
#                                   the upper band of the view, above the hero
#   assets/ui/classes/<class>.png   the showcase hero of each class on the hero stage
# Usage (from the repository root, after a build): sh tools/frontart/make_art.sh
set -e
out=assets/ui
mkdir -p "$out/loading" "$out/classes"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1 VOLMIR_DATA_DIR="$tmp/data"
build/tools/frontart/frontart spots | while read -r id x z; do
  build/volmir --class=guardiao --at="$x,$z" --nohud --nolabels --hour=9 --zoom=34 --yaw=30 \
    --shot="$tmp/$id.png" --delay=7 > /dev/null
  build/tools/frontart/frontart crop "$tmp/$id.png" "$out/loading/$id.png" 0 0 1280 300
done
# The hero stands in the middle of the selection screen; the portrait square (300 x 300 at
# 110, 40 of the picture) takes its head and chest.
for cls in guardiao berserker clerigo arcanista cacador sombra; do
  build/volmir --select --selclass="$cls" --shot="$tmp/$cls.png" --delay=2.5 > /dev/null
  build/tools/frontart/frontart crop "$tmp/$cls.png" "$out/classes/$cls.png" 380 110 520 380
done
