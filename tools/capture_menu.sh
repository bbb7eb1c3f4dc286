#!/usr/bin/env bash
# Captures the menu's screens as a player reaches them, clicked by input scripts on a fresh
# in-memory store: the start screen, the garage with a bought car, each customisation tab, the
# gallery picker (on the packaged liveries), the track choice, the loading bar, and the drive that
# tests/garage/menu_to_drive.txt ends in.
# Usage: tools/capture_menu.sh [OUT_DIR]   (default build/captures/menu; needs build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/captures/menu}"
mkdir -p "$out"
scripts="$(mktemp -d)"
trap 'rm -rf "$scripts"' EXIT

# Clicks on the 1280 x 720 layout (tests/garage/menu_to_drive.txt names each one).
garage="at frame 20 click 264,258"
buy_sedan="$garage
at frame 40 click 1188,390
at frame 60 click 640,82"
customise="$buy_sedan
at frame 80 click 800,82"

shot() {  # NAME FRAMES SCRIPT-LINES
    printf 'scene Menu\n%s\nframes %s\n' "$3" "$2" > "$scripts/$1.txt"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/jalan --headless --memory-prefs \
        ${JALAN_ARGS:-} --script "$scripts/$1.txt" --capture "$out/$1.png" 2>&1 | { grep -v "^\[info\]" || true; }
    echo "$out/$1.png"
}

shot menu 240 ""
shot garage_bought 240 "$buy_sedan"
shot custom_livery 240 "$customise
at frame 100 click 1158,469"
shot custom_front_bumper 240 "$customise
at frame 100 click 112,510
at frame 120 click 1046,326"
shot custom_spoiler 240 "$customise
at frame 100 click 112,270
at frame 120 click 1046,234"
shot custom_rims 240 "$customise
at frame 100 click 112,190
at frame 120 click 1046,311
at frame 140 click 937,198
at frame 150 click 977,169"
shot custom_camber 240 "$customise
at frame 100 click 112,110
at frame 120 click 1158,483
at frame 130 click 956,373
at frame 140 click 961,263"
XDG_PICTURES_DIR="$PWD/assets/Livery" shot gallery 300 "$customise
at frame 100 click 948,77"
shot tracks 240 "at frame 20 click 264,370"
# Without the interstitial advert that a real start shows over the loading panel first.
JALAN_ARGS="--ads off" shot loading 239 "at frame 20 click 264,370
at frame 236 click 260,440"

# The whole hand-written visit, ending in the free drive of the bought and fitted sedan.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/jalan --headless --memory-prefs \
    --ads off --script tests/garage/menu_to_drive.txt --capture "$out/drive.png" 2>&1 |
    { grep -v "^\[info\]" || true; }
echo "$out/drive.png"
