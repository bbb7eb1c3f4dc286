#!/usr/bin/env bash
# Captures the cab-view and Graphic-level pictures of docs/screenshots/ from the driving scene (headless-capable: runs on SDL's offscreen driver). Each is a fixed number of
# frames from the start with the autopilot driving, so a run gives the same pictures again.
#   tools/screenshots.sh            # all
#   tools/screenshots.sh graphic    # those whose name contains "graphic"
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
out=docs/screenshots
mkdir -p "$out"
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT

# name, Graphic level, time of day, camera, extra arguments
shoot() {
    local name=$1 graphic=$2 time=$3 camera=$4
    shift 4
    [[ -n "${ONLY:-}" && "$name" != *"$ONLY"* ]] && return 0
    local prefs="$store/$name.db"
    JALAN_PREFS="$prefs" build/release/jalan prefs set Graphic "$graphic" >/dev/null
    echo "screenshots: $name"
    build/release/jalan --scene Drive --prefs "$prefs" --autopilot --camera "$camera" \
        --opt time="$time" --capture "$out/$name.jpg" "$@" 2>&1 | grep -E "error|saved" || true
}

ONLY="${1:-}"
shoot cab-dashboard High 16:00 Driver --frames 420
shoot graphic-low Low 15:00 Follow --frames 420
shoot graphic-medium Medium 15:00 Follow --frames 420
shoot graphic-high High 15:00 Follow --frames 420
