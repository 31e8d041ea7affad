#!/usr/bin/env bash
# Start-up to the main window: ZAVUVO logging in with U=/P= on a new
# installation, beside a bare main window, in one virtual X display.
#   arranque.sh <build> [runs]     (after scripts/build.sh; runs: 10)
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "uso: $0 <build> [ejecuciones]" >&2
  exit 2
fi
build=$(realpath "$1") runs=${2:-10}
origen=$(realpath "$(dirname "$0")/../installation")
buscar() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }
zavuvo=$(buscar ZAVUVO) medir=$(buscar bench_arranque) vacia=$(buscar bench_ventana_vacia) cifrar=$(buscar cifrar_texto)
for programa in "$zavuvo" "$medir" "$vacia" "$cifrar"; do
  [ -n "$programa" ] || { echo "faltan programas en $build: cmake --build $build" >&2; exit 1; }
done

if [ -z "${ARRANQUE_EN_PANTALLA:-}" ]; then
  export ARRANQUE_EN_PANTALLA=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
instalacion="$trabajo/instalacion"
export XDG_RUNTIME_DIR="$trabajo/xdg" QT_QPA_PLATFORM=xcb
mkdir -m 0700 "$XDG_RUNTIME_DIR"

. "$(cd "$(dirname "$0")/.." && pwd)/scripts/ini.sh"

mkdir -p "$instalacion" && cp -R "$origen/." "$instalacion/" || exit 1
ini="$instalacion/ZAVUVO.INI"
usuario_sistema=$(id -un 2>/dev/null || echo Unknown)
fijar_clave "$ini" "Configuración $usuario_sistema" "Notificaciones_v26_Wexo" "Tema,"
fijar_clave "$ini" "Configuración" "DesactivarDiagnostico" "SI"
administrador=$(leer_clave "$ini" "Configuración" "CodigoUsuarioAdministrador")
administrador=${administrador:-ADMIN}
clave_cifrada=$("$cifrar" "Prueba2026" "$(leer_clave "$ini" "Configuración" "ClaveCifradoTextos")") || exit 1
titulo='Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales'

# The first run sets the administrator's password and makes the catalogs:
# not counted.
"$medir" 1 "$titulo" "$instalacion" "$zavuvo" "U=$administrador" "P=$clave_cifrada" >/dev/null || exit 1
"$medir" "$runs" "$titulo" "$instalacion" "$zavuvo" "U=$administrador" "P=$clave_cifrada" || exit 1
"$medir" "$runs" "Ventana vacía" "$trabajo" "$vacia" || exit 1
