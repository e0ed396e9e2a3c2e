# Shared by the project's scripts: installs what is missing and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

PACKAGES=(build-essential cmake pkg-config qt6-base-dev libusb-1.0-0-dev
          libgtest-dev libgmock-dev libbenchmark-dev locales libshp-dev
          qt6-translations-l10n)

# Installs only the Debian packages that are not there yet.
install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  ensure_russian_locale
}

# The tests also run under a Russian locale, where the decimal separator is a comma.
ensure_russian_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -f /etc/locale.gen ]; then
      $sudo sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
      grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
  fi
}

# build <dir> [cmake options...] [-- build options...]
build() {
  local dir="$1"; shift
  local configure=()
  while (($#)) && [ "$1" != "--" ]; do configure+=("$1"); shift; done
  (($#)) && shift
  cmake -S "$ROOT" -B "$ROOT/$dir" "${configure[@]}"
  cmake --build "$ROOT/$dir" -j "$JOBS" "$@"
}
