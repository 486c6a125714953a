#!/usr/bin/env bash
# The costliest steps of the last build in a build folder, from ninja's own log: the
# wall time of each object file, precompiled header and link, longest first, then the sum
# of all steps (on N cores a build's wall time is about that sum over N).
#
#   scripts/build-costs.sh [BUILD_DIR] [COUNT]      (default build, 10)
set -euo pipefail
build=${1:-build}
count=${2:-10}
log="$build/.ninja_log"
if [ ! -f "$log" ]; then
  echo "build-costs: no $log; build there first" >&2
  exit 1
fi
# ninja writes a line for each output of a step, all with the step's command hash: a step
# counts once, under its first output; one run more than once (rebuilt after an edit)
# counts by its last run.
steps=$(awk -F '\t' '
  !/^#/ { if (!($5 in name)) name[$5] = $4; took[$5] = $2 - $1 }
  END { for (h in took) print took[h] "\t" name[h] }' "$log" | sort -rn)
head -n "$count" <<<"$steps" | awk -F '\t' '{ printf "%7.1f s  %s\n", $1 / 1000, $2 }'
awk -F '\t' '{ total += $1 } END { printf "all %d steps: %.1f s\n", NR, total / 1000 }' <<<"$steps"
