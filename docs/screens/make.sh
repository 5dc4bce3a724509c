#!/bin/sh
# Writes docs/screens/*.png from screens.jsonl with the dev build, under Xvfb, over a fresh store.
set -e
cd "$(dirname "$0")/../.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s '-screen 0 1280x720x24' build/dev/src/prankhouse --headless --drive docs/screens/screens.jsonl --data-dir "$data" --seed 1
