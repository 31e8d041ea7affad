#pragma once
// Option texts: "Name=Value" lines (CR LF; CR or LF alone also end a line
// when read), names matched ignoring case, the first line of a name counts.
#include "platform/rtl/TStringList.h"

#include <QString>

void LeerValorTexto(const QString& Nombre, const QString& Texto, QString& Valor);
QString LeerValorTexto(const QString& Nombre, const QString& Texto);
void LeerValorTextoDefecto(const QString& Nombre, const QString& Texto, const QString& Defecto, QString& Valor);
QString LeerValorTextoDefecto(const QString& Nombre, const QString& Texto, const QString& Defecto);
void LeerValorLista(const QString& Nombre, const TStringList& Lista, QString& Valor);
// Sets the line of Nombre, or removes it when Valor is empty.
void GrabarValorLista(const QString& Nombre, const QString& Valor, TStringList& Lista);
void GrabarValorTexto(const QString& Nombre, const QString& Valor, QString& Texto);
// The lines of one "[Section]" of a sectioned text.
void SeccionTexto(const QString& Seccion, const QString& Texto, QString& Resultado);
QString SeccionTexto(const QString& Seccion, const QString& Texto);
QString SiNo(bool Valor);
