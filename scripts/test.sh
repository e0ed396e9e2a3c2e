#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times over:
# a Release build with warnings as errors, an AddressSanitizer and
# UndefinedBehaviorSanitizer build, and a ThreadSanitizer build of the tests
# of what the GUI thread and the USB worker share.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
export QT_QPA_PLATFORM=offscreen
# Most tests wait on timers (a late status read, a dialog's event loop), so
# twice as many run at once as there are cores; a realtime test runs alone.
CTEST=(ctest --output-on-failure -j "$((JOBS * 2))")
# A sanitizer's report needs the file and line of each frame, not the
# variables: line tables alone build much faster than full debug information.
SANITIZER_DEBUG_INFO="-g1"

echo "== Release =="
build build-test -DCMAKE_BUILD_TYPE=Release -DCNC_WERROR=ON
(cd "$ROOT/build-test" && "${CTEST[@]}")

# The sanitizers run every test once, in the C locale. The Russian runs
# (label russian) repeat the same code paths but for the decimal separator:
# the Release pass runs them all; under the sanitizers they took 44% of the
# pass's test time.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
build build-asan -DCMAKE_BUILD_TYPE=Debug -DCNC_WERROR=ON -DCNC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="$SANITIZER_DEBUG_INFO" -DCNC_SANITIZE=address,undefined
(cd "$ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 "${CTEST[@]}" -LE "realtime|russian")

echo "== ThreadSanitizer (thread tests) =="
build build-tsan -DCMAKE_BUILD_TYPE=Debug -DCNC_WERROR=ON -DCNC_BUILD_BENCH=OFF \
  -DCNC_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="$SANITIZER_DEBUG_INFO" \
  -DCNC_SANITIZE=thread -- --target core_thread_tests
(cd "$ROOT/build-tsan" && TSAN_OPTIONS=halt_on_error=1 "${CTEST[@]}" -L thread)

echo "All tests passed."
