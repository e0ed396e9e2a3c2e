#!/usr/bin/env bash
# Installs what is missing, builds the five programs in Release and starts
# the machine controller. Only the programs, on every core: the first start
# waited for a build of every test and benchmark as well (126 s on two
# cores). The build has a folder of its own, so it never reconfigures the
# test script's build-test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build build-app -DCMAKE_BUILD_TYPE=Release -DCNC_BUILD_TESTS=OFF -DCNC_BUILD_BENCH=OFF
cd "$ROOT/build-app/bin"
exec ./cncctl
