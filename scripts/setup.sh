#!/usr/bin/env bash
# Installs every Debian package the project builds and runs with.
# Idempotent: packages already present are skipped; runs without standard input.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config
  # Qt 6 (Core, Gui, Widgets, PrintSupport, Network, Test)
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own texts in Spanish (qtbase_es.qm)
  qt6-translations-l10n
  # embedded browser (Chromium through Qt WebEngine); xdg-open for addresses
  qt6-webengine-dev xdg-utils
  # page messages of the embedded browser
  qt6-webchannel-dev
  # databases: embedded SQLite, SQL Server through unixODBC + FreeTDS
  libsqlite3-dev unixodbc-dev tdsodbc
  # libraries the program calls
  zlib1g-dev libjpeg-dev libpcre2-dev libdmtx-dev libxlsxwriter-dev libfmt-dev
  libcurl4-openssl-dev libssl-dev libfontconfig-dev
  # recording and playing audio notes (arecord, aplay)
  alsa-utils
  # tests
  libgtest-dev libgmock-dev xvfb xauth
  # test certificates made at test time
  openssl
  xdotool libxcb1-dev
  python3-openpyxl
  # a loopback SMTP server with STARTTLS and AUTH for the e-mail tests
  python3-aiosmtpd
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer, llvm-symbolizer for stacks
  clang-14 libclang-rt-14-dev llvm-14
  # documents: PDF pages rendered by Qt Pdf, RTF converted by unrtf
  qt6-pdf-dev unrtf
  # benchmarks: Qt's SQLite driver for the grid beside QTableView
  libqt6sql6-sqlite
  # charts (Qt Charts); PDF checks of printed pages (pdfinfo, pdftotext, qpdf)
  qt6-charts-dev poppler-utils qpdf
  # print engine: several PDF files merged into one
  libqpdf-dev
  # web services: JSON texts; the loopback HTTP server of the tests
  nlohmann-json3-dev libcpp-httplib-dev
  # scheduled tasks: the daily backup and status entries of the user's crontab
  cron
  # print engine: fonts with the metrics of the layouts' Arial, Times New Roman, Courier New
  fonts-liberation2
  # downloaded update packages: zip archives
  libzip-dev
  # the AI conversation page: Markdown with tables
  libcmark-gfm-dev libcmark-gfm-extensions-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: todos los paquetes ya están instalados"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: instalando ${missing[*]}"
$SUDO apt-get update -q </dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
