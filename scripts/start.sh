#!/usr/bin/env bash
# Installs what is missing, builds the five programs in Release and starts
# the machine controller. Only the programs: the tests and benchmarks were
# most of the build (126 s of 150 on two cores) and the operator waited for
# them before the window showed. The build has a folder of its own, so it
# never reconfigures the test script's build-test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build build-app -DCMAKE_BUILD_TYPE=Release -DCNC_BUILD_TESTS=OFF -DCNC_BUILD_BENCH=OFF \
  -- --target cncctl spindlesetup contourcam snakegen millcalc
cd "$ROOT/build-app/bin"
exec ./cncctl
