# INI files with CRLF lines, for the scripts that prepare an installation.
# Sourced, not run.

# Sets Clave=Valor in [Seccion]: right under the section's line (an earlier
# value of the key is dropped), or in a new section at the end.
fijar_clave() {
  local archivo=$1 seccion=$2 clave=$3 valor=$4
  awk -v s="[$seccion]" -v k="$clave" -v v="$valor" '
    { sub(/\r$/, "") }
    /^\[/ { dentro = ($0 == s) }
    dentro && index($0, k "=") == 1 { next }
    { print $0 "\r" }
    dentro && $0 == s && !hecho { print k "=" v "\r"; hecho = 1 }
    END { if (!hecho) { print "\r"; print s "\r"; print k "=" v "\r" } }' "$archivo" > "$archivo.nuevo" &&
    mv "$archivo.nuevo" "$archivo"
}

# The value of Clave in [Seccion]; nothing when it is absent.
leer_clave() {
  awk -v s="[$2]" -v k="$3" '
    { sub(/\r$/, "") }
    /^\[/ { dentro = ($0 == s); next }
    dentro && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$1"
}
