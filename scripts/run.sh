#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the embedded
# database of a local installation folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ ! -x "$root/build/bin/ZAVUVO" ]; then
  echo "ZAVUVO: la ventana principal del programa aún no está construida; por ahora sólo se pueden ejecutar las pruebas (scripts/test.sh)." >&2
  exit 1
fi
mkdir -p "$root/instalacion"
cd "$root/instalacion"
exec "$root/build/bin/ZAVUVO" "$@"
