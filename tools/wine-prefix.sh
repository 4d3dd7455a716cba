# Sourced by tools/wine-session.sh: copies a ready Wine prefix.
#
# A prefix's first start (wineboot) writes about 700 MB of Windows modules
# and registers them, tens of seconds of a core; a test run starts a session
# for every end-to-end scenario and input session. The modules are Wine's own
# builtin files, which no program here writes, so a copy hard-links them and
# copies only the rest (the registry, the user's folders, configuration files),
# which each session's programs change for themselves.

# copy_prefix TEMPLATE PREFIX: PREFIX (an empty or missing folder) becomes a
# copy of TEMPLATE, a prefix no wineserver is running on.
copy_prefix() {
  local template=$1 prefix=$2
  local modules=(-type f \( -name '*.dll' -o -name '*.exe' -o -name '*.sys' -o -name '*.drv'
                 -o -name '*.nls' -o -name '*.ocx' -o -name '*.cpl' -o -name '*.acm'
                 -o -name '*.tlb' -o -name '*.ax' \))
  mkdir -p "$prefix"
  (cd "$template" &&
    find . -mindepth 1 -type d -print0 | (cd "$prefix" && xargs -0 -r mkdir -p) &&
    find . "${modules[@]}" -print0 | xargs -0 -r cp -l --parents -t "$prefix" &&
    find . ! -type d ! \( "${modules[@]}" \) -print0 | xargs -0 -r cp -a --parents -t "$prefix")
}
