#!/usr/bin/env bash
# The finished program in a virtual X display: a new installation made from
# installation/, the administrator's first login from the command line, the
# main window (saved as a picture), the first launcher button starting a
# module program with the session's arguments, and a clean end when the
# window is asked to close.
#   zavuvo_extremo.sh <ZAVUVO> <modulo_prueba> <cifrar_texto> <ventana_x> <installation/> <artifacts/>
set -uo pipefail

if [ $# -ne 6 ]; then
  echo "uso: $0 <ZAVUVO> <modulo_prueba> <cifrar_texto> <ventana_x> <installation> <artifacts>" >&2
  exit 2
fi
mkdir -p "$6" || { echo "FALLO: no se puede crear $6"; exit 1; }
# Absolute paths: the program runs inside its installation folder.
zavuvo=$(realpath "$1") modulo=$(realpath "$2") cifrar=$(realpath "$3") ventana_x=$(realpath "$4")
origen=$(realpath "$5") artefactos=$(realpath "$6")
limite=${ZAVUVO_LIMITE_SEGUNDOS:-120}

# Outside the display: start one and run again inside it, bounded in time.
if [ -z "${ZAVUVO_EN_PANTALLA:-}" ]; then
  for orden in xvfb-run xauth Xvfb xdotool timeout setsid; do
    command -v "$orden" >/dev/null || { echo "FALLO: falta '$orden' (scripts/setup.sh lo instala)"; exit 1; }
  done
  export ZAVUVO_EN_PANTALLA=1
  timeout -k 5 "$limite" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
  rc=$?
  [ $rc -eq 124 ] && echo "FALLO: la prueba no terminó en $limite s"
  exit $rc
fi

titulo='Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales'
rm -f "$artefactos"/zavuvo-*.png
trabajo=$(mktemp -d)
instalacion="$trabajo/instalacion"
argumentos="$trabajo/argumentos.txt"
errores="$trabajo/zavuvo.err"
# Qt's per-user runtime folder, private to this run.
export XDG_RUNTIME_DIR="$trabajo/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
pid=""

terminar_programa() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$pid" 2>/dev/null
  fi
}
limpiar() {
  terminar_programa
  rm -rf "$trabajo"
}
trap limpiar EXIT
trap 'fallo "tiempo agotado"' TERM INT

fallo() {
  echo "FALLO: $*"
  # What is on the screen: a message box waiting for an answer, usually.
  local n=0 w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    n=$((n + 1))
    echo "ventana visible: «$(xdotool getwindowname "$w" 2>/dev/null)» ($artefactos/zavuvo-fallo-$n.png)"
    "$ventana_x" capturar "$w" "$artefactos/zavuvo-fallo-$n.png" 2>/dev/null
  done
  echo "--- salida de error de ZAVUVO ---"
  cat "$errores" 2>/dev/null
  echo "--- fin ---"
  exit 1
}

. "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/ini.sh"

# A new installation, as scripts/run.sh makes one.
mkdir -p "$instalacion" || fallo "no se pueden crear las carpetas de trabajo"
cp -R "$origen/." "$instalacion/" || fallo "no se puede copiar $origen"
ini="$instalacion/ZAVUVO.INI"
usuario_sistema=$(id -un 2>/dev/null || echo Unknown)
# No first-time notice may wait for an answer: the theme notice of this
# version counts as given and the installation diagnostics are off.
fijar_clave "$ini" "Configuración $usuario_sistema" "Notificaciones_v26_Wexo" "Tema,"
fijar_clave "$ini" "Configuración" "DesactivarDiagnostico" "SI"
# The finance module of the launcher is the stand-in program.
fijar_clave "$ini" "Aplicaciones" "EjecutableFinanzas" "$modulo"

administrador=$(leer_clave "$ini" "Configuración" "CodigoUsuarioAdministrador")
administrador=${administrador:-ADMIN}
clave="Prueba2026"
clave_cifrada=$("$cifrar" "$clave" "$(leer_clave "$ini" "Configuración" "ClaveCifradoTextos")") ||
  fallo "no se puede cifrar la contraseña"

# One run of the program on the installation: the main window (saved as
# <captura> when given), the first launcher button, the module's arguments,
# and the end when the window is asked to close.
sesion() {
  local nombre=$1 captura=$2 ventana="" rc
  rm -f "$argumentos"
  # In a process group of its own, so that it and what it starts can be
  # ended together.
  (cd "$instalacion" && QT_QPA_PLATFORM=xcb QUORIX_MODULO_ARGUMENTOS="$argumentos" \
    exec setsid "$zavuvo" "U=$administrador" "P=$clave_cifrada" >"$trabajo/zavuvo.out" 2>"$errores") &
  pid=$!

  for _ in $(seq 1 150); do
    ventana=$(xdotool search --onlyvisible --name "^${titulo}\$" 2>/dev/null | head -n 1)
    [ -n "$ventana" ] && break
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fallo "$nombre: ZAVUVO terminó (código $?) sin mostrar la ventana principal"; }
    sleep 0.2
  done
  [ -n "$ventana" ] || fallo "$nombre: la ventana principal «$titulo» no apareció"
  # Whatever the first show opens (login, menu, launcher) is painted by now.
  sleep 2
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fallo "$nombre: ZAVUVO terminó (código $?) tras mostrar la ventana principal"; }
  # The splash (512 x 315) is gone before the main window shows.
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "${WIDTH}x${HEIGHT}" = "512x315" ] && fallo "$nombre: la pantalla de inicio sigue visible con la ventana principal"
  done

  if [ -n "$captura" ]; then
    # The pointer away from the window: no button shows as hovered.
    xdotool mousemove 0 0
    "$ventana_x" capturar "$ventana" "$captura" || fallo "$nombre: no se pudo capturar la ventana principal"
    echo "$nombre: captura de la ventana principal: $captura"
  fi

  # The first launcher button: the top left cell of the launcher's grid of
  # four columns (two or three rows) under the menu bar.
  eval "$(xdotool getwindowgeometry --shell "$ventana")"
  xdotool mousemove --window "$ventana" $((WIDTH / 8)) $((25 + (HEIGHT - 25) / 4)) click 1 ||
    fallo "$nombre: no se pudo pulsar el lanzador"
  for _ in $(seq 1 50); do
    [ -f "$argumentos" ] && break
    sleep 0.2
  done
  [ -f "$argumentos" ] || fallo "$nombre: el módulo no se inició al pulsar el primer botón del lanzador"
  local esperados recibidos
  esperados=$(printf '%s\n' "U=$administrador" "I=" "T=" "P=$clave_cifrada")
  recibidos=$(cat "$argumentos")
  if [ "$recibidos" != "$esperados" ]; then
    echo "argumentos esperados:"; echo "$esperados"
    echo "argumentos recibidos:"; echo "$recibidos"
    fallo "$nombre: el módulo no recibió los argumentos de la sesión"
  fi
  echo "$nombre: el módulo recibió: $(echo "$recibidos" | sed 's/^P=.*/P=<cifrada>/' | tr '\n' ' ')"

  # Closed as a window manager's close button does; the program ends cleanly.
  "$ventana_x" cerrar "$ventana" || fallo "$nombre: no se pudo pedir el cierre de la ventana principal"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    "$ventana_x" capturar "$ventana" "$artefactos/zavuvo-cierre.png" 2>/dev/null &&
      echo "$nombre: captura al no cerrarse: $artefactos/zavuvo-cierre.png"
    fallo "$nombre: ZAVUVO no terminó al cerrar la ventana principal"
  fi
  wait "$pid"
  rc=$?
  pid=""
  [ $rc -eq 0 ] || fallo "$nombre: ZAVUVO terminó con el código $rc"
  echo "$nombre: ZAVUVO terminó con el código 0"
}

# The first run sets the administrator's password from the command line;
# the second one logs in with it on the installation the first one made.
sesion "instalación nueva" "$artefactos/zavuvo-main.png"
sesion "segundo arranque" ""
exit 0
