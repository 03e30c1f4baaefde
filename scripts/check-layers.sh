#!/usr/bin/env bash
# Checks that source folders depend one way only: a file may include headers of its own
# folder and of the layers below it, never of a layer above (tests may use any layer).
#   base <- platform <- json, log <- settings <- printing <- station <- agent <- cmd
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    core/base) echo 0 ;;
    platform) echo 1 ;;
    core/json | core/log) echo 2 ;;
    core/settings) echo 3 ;;
    core/printing) echo 4 ;;
    core/station) echo 5 ;;
    core/agent) echo 6 ;;
    cmd/tagwright) echo 7 ;;
    *) echo "unknown folder $1" >&2; exit 2 ;;
  esac
}

folder() { case "$1" in platform/*) echo platform ;; *) dirname "$1" ;; esac; }

bad=0
while IFS= read -r file; do
  own=$(folder "$file")
  ownRank=$(rank "$own")
  while IFS= read -r header; do
    target=$(folder "$header")
    [ "$target" = "$own" ] && continue
    if [ "$(rank "$target")" -ge "$ownRank" ]; then
      echo "$file includes $header: $target is not below $own" >&2
      bad=1
    fi
  done < <(grep -oE '^#include "(core|platform|cmd)/[^"]+"' "$file" | sed -E 's/#include "(.*)"/\1/')
done < <(git ls-files 'core/*.cpp' 'core/*.h' 'platform/*.cpp' 'platform/*.h' 'cmd/*.cpp' 'cmd/*.h' |
  grep -v '_test\.cpp$')
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers: every include points down"
