#!/usr/bin/env bash
# The slow-disk stutter run in short: the game headless in the unattended mode with the overlay
# page open, 50 chat lines a second, a right answer every 4 s, every fsync/fdatasync 20 ms late;
# prints the busiest frame's work and the longest frame period. The same run as the soak test,
# SECONDS long (60 by default; about a minute more for the game's last stats line).
#   bench/stutter.sh [SECONDS] [BUILD_DIR]   (default build/default, built beforehand)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build/default}"
HALVORY_STUTTER_SECONDS="${1:-60}" "$build/tests/soak/test_soak" \
  --gtest_filter='SoakTest.HalfAnHourOnASlowDiskWithoutAStutter' | grep -E 'stutter soak|slow frame|Failure|Expected|actual|OK|FAILED'
