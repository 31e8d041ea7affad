#pragma once
// Basic text routines shared by every unit: "|"-separated records,
// marker-delimited values, replacement, counting and character classes.
// All comparisons are ordinal and case-sensitive unless said otherwise.
#include <QChar>
#include <QString>

// Element Indice (from 0) of Texto split at Separador (empty means "|").
QString ExtraerElemento(int Indice, const QString& Texto, const QString& Separador);
// Text after the first Inicio, cut at the next Fin or the next Inicio.
QString ExtraerValorEntre(const QString& Texto, const QString& Inicio, const QString& Fin);
// Replaces every occurrence (no rescanning of inserted text).
void SustituirTexto(const QString& Buscado, const QString& Nuevo, QString& Texto, QString& Resultado);
// Replaces until nothing changes; safe when Nuevo contains Buscado.
QString SustituirHastaEstable(const QString& Buscado, const QString& Nuevo, const QString& Texto);
// First of the codes 255..0 absent from Texto, or empty.
QString CaracterLibre(const QString& Texto);
int NumeroApariciones(const QString& Buscado, const QString& Texto);
int NumeroCaracteres(QChar Caracter, const QString& Texto);
bool EsLetraMinuscula(const QString& Caracter);
bool EsLetraMayuscula(const QString& Caracter);
bool EsDigito(const QString& Caracter);
QString Espacios(int N);
QString QuitarCRLFFinal(const QString& Texto);
// Every line break (CR LF, LF or CR) replaced by Por.
QString SustituirSaltosLinea(QString Texto, const QString& Por);
// Blanks and control characters off both ends.
QString RecortarControl(const QString& Texto);
QString QuitarTerminacion(const QString& Texto, const QString& Terminacion);
bool EsTextoVacio(const QString& Texto);
QString OrdenarLineas(const QString& Texto);
// New GUID: 36 upper-case characters, no braces.
QString NombreUnico();
QString TextosEntreParentesis(const QString& Texto);
// The address of a web page (http or https, a bare host taken as http),
// fully encoded; empty for any other text, so a value never opens a local
// file or program.
QString DireccionPaginaWeb(const QString& Direccion);
