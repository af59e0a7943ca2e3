#!/usr/bin/env bash
# Lines parsed per second by our Twitch line parser and, in the same run and on the same
# capture, by tmi.js's parser under node (pinned in package.json, installed here from npm;
# a benchmark comparison only, not a dependency of the game). Prints both and the ratio.
#   bench/compare/run.sh [BUILD_DIR]   (default build/default, built beforehand)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/default}"
work="$build/bench/compare"
mkdir -p "$work"

capture="$work/chat_capture.txt"
"$build/tools/make_chat_capture" "$capture" 10000

if [ ! -d "$here/node_modules/tmi.js" ]; then
  echo "run.sh: installing tmi.js from npm (bench/compare/package.json)"
  (cd "$here" && npm install --no-audit --no-fund --silent)
fi

ours_json="$work/ours.json"
HALVORY_CHAT_CAPTURE="$capture" "$build/bench/bench_twitch_parse" --benchmark_min_time=2 \
  --benchmark_format=json --benchmark_out="$ours_json" --benchmark_out_format=json >/dev/null
theirs_json="$(cd "$here" && node tmi_parse.js "$capture" 3)"

python3 - "$ours_json" "$theirs_json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))["benchmarks"][0]["lines_per_s"]
theirs = json.loads(sys.argv[2])["lines_per_s"]
print(f"ours:   {ours:,.0f} lines/s ({1e9 / ours:.0f} ns/line)")
print(f"tmi.js: {theirs:,.0f} lines/s ({1e9 / theirs:.0f} ns/line)")
print(f"ratio:  {ours / theirs:.1f}x")
PY
