#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the embedded
# database of a local installation folder (instalacion/ at the repository
# root, made from installation/ on first use). Arguments go to the program
# (for example U=<user> P=<scrambled password>).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
programa="$root/build/bin/ZAVUVO"
if [ ! -x "$programa" ]; then
  echo "ZAVUVO: el programa no se ha construido (build/bin/ZAVUVO); revise la salida de scripts/build.sh." >&2
  exit 1
fi
instalacion="$root/instalacion"
# A new installation only where none exists: a user's files are never replaced.
if [ ! -e "$instalacion/ZAVUVO.INI" ]; then
  mkdir -p "$instalacion"
  cp -R -n "$root/installation/." "$instalacion/"
  chmod 0660 "$instalacion/ZAVUVO.INI"
  echo "ZAVUVO: instalación nueva en $instalacion"
fi
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "ZAVUVO: no hay pantalla gráfica (DISPLAY); ejecútelo desde una sesión gráfica o con xvfb-run." >&2
  exit 1
fi
cd "$instalacion"
exec "$programa" "$@"
