#pragma once
// Colours and font styles written as texts: Spanish colour names, the "cl"
// constant names, decimal numbers and style names. Names match exactly
// (case-sensitive).
#include "genew/common/TiposGraficos.h"

#include <QString>
#include <cstdint>

// Colour of a Spanish or "cl" name; 0 (black) for any other text.
TColor ColorDeNombre(const QString& Nombre);
// ColorDeNombre, or else the text read as an integer; 0 when it is neither.
TColor ColorDeNombreONumero(const QString& Texto);
// Spanish name of a colour of the table, or the value in decimal.
QString NombreColor(TColor Color);
// Six upper-case hexadecimal digits, blue first: red gives "0000FF".
QString ColorAHexadecimal(TColor Color);
// Style ordinal (fsBold 0 ... fsStrikeOut 3), 255 for an unknown name.
uint8_t EstiloFuenteDeNombre(const QString& Nombre);
// Name of the only style of the set; empty for none or several.
QString NombreEstiloFuente(TFontStyles Estilos);

// The current 0x00BBGGRR value of a system colour index (0 to 30). Without a
// resolver the standard light desktop scheme answers; the user interface may
// install one that reads its palette or theme.
using TResolverColorSistema = TColor (*)(int Indice);
void AsignarResolverColorSistema(TResolverColorSistema Resolver);
