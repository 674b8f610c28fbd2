#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: does nothing when all packages are already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6sql6-sqlite qt6-translations-l10n
  qt6-multimedia-dev
  unixodbc unixodbc-dev tdsodbc freetds-bin
  libsqlite3-dev sqlite3
  libssl-dev libcurl4-openssl-dev libxlsxwriter-dev libgsf-1-dev liborcus-dev libfreexl-dev
  libbenchmark-dev
  python3-openpyxl python3-xlrd poppler-utils
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
