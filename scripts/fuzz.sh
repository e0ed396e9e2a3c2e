#!/usr/bin/env bash
# Builds the libFuzzer targets (core/*_fuzz.cpp) with clang and runs them all
# at once, each for the given number of seconds (default 60). Corpora grow in
# build-fuzz/corpus/<target>; a crashing input lands in build-fuzz/artifacts/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SECONDS_EACH="${1:-60}"
install_missing clang libclang-rt-14-dev

BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCNC_FUZZ=ON -DCNC_BUILD_GUI=OFF -DCNC_BUILD_TESTS=OFF -DCNC_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

# The interpreter starts from real programs, cut into short pieces so that
# the fuzzer works on inputs of a few lines.
GCODE_SEEDS="$BUILD/corpus/gcode_fuzz"
if [ ! -d "$GCODE_SEEDS" ]; then
  mkdir -p "$GCODE_SEEDS"
  for f in "$ROOT"/core/testdata/corpus/*.ngc "$ROOT"/core/testdata/corpus/*.gcode; do
    split -l 8 -a 4 "$f" "$GCODE_SEEDS/$(basename "$f")-"
  done
fi

mkdir -p "$BUILD/artifacts"
pids=()
for exe in "$BUILD"/fuzz/*_fuzz; do
  name="$(basename "$exe")"
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  extra=()
  [ -f "$ROOT/core/testdata/$name.dict" ] && extra+=("-dict=$ROOT/core/testdata/$name.dict")
  echo "== $name for ${SECONDS_EACH}s =="
  "$exe" "$corpus" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=10 \
    -artifact_prefix="$BUILD/artifacts/$name-" -print_final_stats=1 "${extra[@]}" \
    >"$BUILD/$name.log" 2>&1 &
  pids+=("$!:$name")
done

status=0
for entry in "${pids[@]}"; do
  pid="${entry%%:*}"; name="${entry#*:}"
  if wait "$pid"; then
    echo "$name: no crash ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$BUILD/$name.log"))"
  else
    echo "$name: FAILED, see $BUILD/$name.log and $BUILD/artifacts/"
    tail -30 "$BUILD/$name.log"
    status=1
  fi
done
exit "$status"
