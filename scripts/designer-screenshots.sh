#!/usr/bin/env bash
# Takes screenshots of the whole designer on a virtual screen, at scale 1 and 2, with a
# diagram loaded: scripts/designer-screenshots.sh [EDITOR] [DIAGRAM] [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
editor=${1:-$root/build/test/apps/editor/diagram-editor}
diagram=${2:-$root/data/libraries/decision-branch.dgr}
out=${3:-/tmp/designer-shots}
mkdir -p "$out"
for scale in 1 2; do
  size="1280x800"
  [ "$scale" = 2 ] && size="2560x1600"
  QT_SCALE_FACTOR=$scale ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    "$0" "$1" &
    pid=$!
    sleep 8
    /usr/bin/import -window root "$2"
    kill "$pid"
    wait "$pid" 2>/dev/null || true' "$editor" "$diagram" "$out/designer-scale$scale.png"
  echo "$out/designer-scale$scale.png"
done
