#!/bin/bash
# Usage: soffice_metafiles.sh PROFILES SLOTS SECONDS EMF_DIR WMF_DIR INPUT...
# Exports each input to EMF_DIR/NAME.emf and WMF_DIR/NAME.wmf with LibreOffice, allowing
# SECONDS a document.
#
# A LibreOffice start costs more than most conversions, so one start converts all the
# inputs to one format; when that run fails or passes its time, each input gets a start
# of its own, so one bad input costs only itself.
# LibreOffice refuses to run twice on one profile, and a new profile costs it some
# seconds, so each run takes one of SLOTS profiles kept under PROFILES and locks it.
set -u
profiles=$1 slots=$2 seconds_per_file=$3 emf_dir=$4 wmf_dir=$5
shift 5

slot=0
while :; do
  exec 9>"$profiles/slot-$slot.lock"
  flock -n 9 && break
  exec 9>&-
  slot=$(( (slot + 1) % slots ))
  [ "$slot" = 0 ] && sleep 1
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

convert() { # convert KIND SECONDS INPUT...
  local kind=$1 seconds=$2
  shift 2
  timeout -k 10 "$seconds" soffice "-env:UserInstallation=file://$profiles/profile-$slot" --headless --norestore \
    --convert-to "$kind" --outdir "$folder" "$@" >/dev/null 2>&1
}

wrote=1
for kind in emf wmf; do
  target_dir=$emf_dir
  [ "$kind" = wmf ] && target_dir=$wmf_dir
  if ! convert "$kind" $(( 30 + seconds_per_file * $# )) "$@"; then
    # A run cut short may have left its last file half written: start again, one input a run.
    rm -f "$folder"/*
    for input in "$@"; do
      convert "$kind" "$seconds_per_file" "$input"
    done
  fi
  for input in "$@"; do
    name=$(basename "${input%.*}")
    if [ -s "$folder/$name.$kind" ]; then
      mv "$folder/$name.$kind" "$target_dir/$name.$kind"
      wrote=0
    fi
  done
done
exit $wrote
