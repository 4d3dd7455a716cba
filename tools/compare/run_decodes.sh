#!/usr/bin/env bash
# Runs every file of a list through each build's decode_report, in parallel,
# under the Wine session this runs in (tools/wine-session.sh). Each build's
# lines land in OUTDIR/LABEL.*.tsv, one file per batch of files.
# The builds' batches are interleaved, so that a change in the machine's load
# falls on all builds alike.
# Usage: run_decodes.sh JOBS TIMEOUT_SECONDS LIST OUTDIR LABEL=EXE...
set -euo pipefail
jobs=$1 timeout=$2 list=$3 outdir=$4
shift 4
# Files per decode_report run: each file still decodes in a process of its
# own; the batch only saves Wine starting the parent again.
batch=8

mkdir -p "$outdir/batches"
split -l "$batch" -d -a 5 "$list" "$outdir/batches/batch."
tasks=$outdir/tasks
: >"$tasks"
for batch_file in "$outdir"/batches/batch.*; do
  for build in "$@"; do
    printf '%s\t%s\n' "$build" "$batch_file" >>"$tasks"
  done
done

run_batch() {
  local build=$1 batch_file=$2 outdir=$RUN_DECODES_OUTDIR timeout=$RUN_DECODES_TIMEOUT
  local label=${build%%=*} exe=${build#*=}
  local -a files=()
  local path
  while IFS= read -r path; do
    files+=("Z:${path//\//\\}")
  done <"$batch_file"
  /usr/lib/wine/wine64 "$exe" run "$timeout" "${files[@]}" </dev/null \
    >"$outdir/$label.${batch_file##*.}.tsv" 2>>"$outdir/$label.stderr" ||
    echo "run_decodes: $label stopped on $batch_file" >&2
}
export -f run_batch
export RUN_DECODES_OUTDIR=$outdir RUN_DECODES_TIMEOUT=$timeout
tr '\t' '\n' <"$tasks" | xargs -d '\n' -n 2 -P "$jobs" bash -c 'run_batch "$1" "$2"' _
