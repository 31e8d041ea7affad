#!/usr/bin/env bash
# Configures and builds the project (Release with assertions) into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# ccache: paths relative to the source root, so another clone reuses the cache.
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
jobs="$(nproc)"
# Configure every time: new folders are found by glob at configure time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > build-configure.log || { cat build-configure.log; exit 1; }
# A header added to a folder changes the folder's moc list, which this CMake
# does not notice on its own: make those targets run moc again.
find build -name AutogenInfo.json -path '*_autogen.dir/*' | while read -r info; do
  dir="$(dirname "$(dirname "$(dirname "$info")")")"
  target="$(basename "$(dirname "$info")" .dir)"
  stamp="$dir/$target/timestamp"
  if [ -f "$stamp" ] && [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done
cmake --build build -j "$jobs"
