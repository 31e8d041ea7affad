#!/usr/bin/env bash
# Builds the libFuzzer programs of tests/fuzz with clang, ASan and UBSan in
# build-fuzz/ (the normal build/ is untouched) and runs each, one after the
# other, for the given seconds (default 60) from its seeds in
# tests/fuzz/semillas/<program>. New inputs go to build-fuzz/corpus/, a
# crash to build-fuzz/hallazgos/<program>/ and the script then fails.
# Environment: FUZZ_JOBS (build jobs, default all cores), FUZZ_TARGETS (the
# programs to run, default all), FUZZ_MAX_LEN (largest input, default 4096).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-$(nproc)}"
max_len="${FUZZ_MAX_LEN:-4096}"

"$root/scripts/setup.sh"
cc="$(command -v clang-14 || command -v clang || true)"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "fuzz: falta clang (scripts/setup.sh lo instala)" >&2
  exit 1
fi

export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
out="$root/build-fuzz"
mkdir -p "$out"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIX_FUZZ=ON \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" > "$out/configure.log" 2>&1 \
  || { cat "$out/configure.log"; exit 1; }
# Only the fuzz programs and the libraries they link.
cmake --build "$out" --target fuzz -j "$jobs"

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<< "$FUZZ_TARGETS"
else
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
# llvm-symbolizer names the functions of a crash's stack
if [ -d /usr/lib/llvm-14/bin ]; then export PATH="$PATH:/usr/lib/llvm-14/bin"; fi
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  seeds="$root/tests/fuzz/semillas/$name"
  corpus="$out/corpus/$name"
  found="$out/hallazgos/$name"
  work="$out/trabajo/$name"   # statements may write files: never in the tree
  mkdir -p "$corpus" "$found" "$work"
  dict=()
  if [ -f "$root/tests/fuzz/$name.dict" ]; then dict=(-dict="$root/tests/fuzz/$name.dict"); fi
  echo "fuzz: $t durante ${seconds}s"
  if ! (cd "$work" && "$out/bin/$t" "$corpus" "$seeds" "${dict[@]}" \
          -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix="$found/" -print_final_stats=1 > "$out/$name.log" 2>&1); then
    tail -n 60 "$out/$name.log" >&2
    failed+=("$t")
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$out/$name.log" | tail -n 2 || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: fallos en ${failed[*]}; entradas en $out/hallazgos/" >&2
  exit 1
fi
echo "fuzz: sin fallos"
