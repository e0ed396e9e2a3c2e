#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the machine controller.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build build -DCMAKE_BUILD_TYPE=Release
if [ -x "$ROOT/build/bin/cncctl" ]; then
  cd "$ROOT/build/bin"
  exec ./cncctl
fi
echo "Built everything into build/bin; cncctl is not part of the build yet."
