#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times over:
# a Release build with warnings as errors, an AddressSanitizer and
# UndefinedBehaviorSanitizer build, and a ThreadSanitizer build of the tests
# of what the GUI thread and the USB worker share.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
export QT_QPA_PLATFORM=offscreen
CTEST=(ctest --output-on-failure -j "$JOBS")

echo "== Release =="
build build-test -DCMAKE_BUILD_TYPE=Release -DCNC_WERROR=ON
(cd "$ROOT/build-test" && "${CTEST[@]}")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
build build-asan -DCMAKE_BUILD_TYPE=Debug -DCNC_WERROR=ON -DCNC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" -DCNC_SANITIZE=address,undefined
(cd "$ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 "${CTEST[@]}" -LE realtime)

echo "== ThreadSanitizer (thread tests) =="
build build-tsan -DCMAKE_BUILD_TYPE=Debug -DCNC_WERROR=ON -DCNC_BUILD_BENCH=OFF \
  -DCNC_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS="-O1" -DCNC_SANITIZE=thread
(cd "$ROOT/build-tsan" && TSAN_OPTIONS=halt_on_error=1 "${CTEST[@]}" -L thread)

echo "All tests passed."
