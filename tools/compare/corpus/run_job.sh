#!/bin/bash
# Runs one corpus job: a line "SECONDS<TAB>OUTPUT...<TAB>COMMAND". A producer that fails,
# hangs or writes nothing leaves no file behind, so the corpus holds only whole files.
IFS=$'\t' read -r limit outputs command <<<"$1"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if timeout -k 10 "$limit" bash -c "$command" >"$log" 2>&1; then
  for output in $outputs; do
    if [ ! -s "$output" ]; then
      rm -f "$output"
      echo "skipped (nothing written): $output"
    fi
  done
else
  status=$?
  rm -f $outputs
  reason="exit $status"
  [ "$status" = 124 ] || [ "$status" = 137 ] && reason="timeout after $limit s"
  echo "skipped ($reason): $outputs: $(tail -n 2 "$log" | tr '\n' ' ' | cut -c1-200)"
fi
exit 0
