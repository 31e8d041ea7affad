#pragma once
// SQL texts written for SQL Server: literals for values, From/To range
// conditions, empty-text conditions that also match NULL, range captions,
// the table of a SELECT, field-type names and widths, table classes, and
// the stored name behind a translated query or report name.
#include "platform/rtl/Variant.h"

#include <QString>
#include <functional>

class TField;

// Texto between single quotes, nothing escaped: the caller escapes.
QString Entrecomillar(const QString& Texto);
// The one writer of SQL text literals: single quotes doubled, then wrapped.
QString EntrecomillarSQL(const QString& Texto);
// «a, b ,,c,» -> «'a','b','c'»; no item left gives «''».
QString EntrecomillarLista(const QString& Lista);
// The value as a SQL literal, quoted unless Opciones holds "Desentrecomillar".
QString VariantALiteralSQL(const Variant& Valor, const QString& Opciones);
// Parenthesised condition of Campo between Desde and Hasta; TipoCampo is a
// field-type name ("ftString", "ftInteger", "ftDate"...) or "CAST_AS_INTEGER".
QString CondicionRangoSQL(const QString& Campo, const QString& Desde, const QString& Hasta,
                          const QString& TipoCampo);
// Double quotes outside literals become single quotes; in the WHERE part,
// «X = ''» and «X <> ''» also treat NULL as the empty text.
QString NormalizarCondicionesVacias(const QString& Sentencia);
// «Campo|Desde|Hasta» lines as «Desde Campo: a, Hasta Campo: b, ».
QString DescripcionRangos(const QString& Rangos);
// Upper-case name of the table after the first " FROM ", or empty.
QString TablaDeSentenciaSQL(const QString& Sentencia);
// "ftString", "ftInteger"... for a field-type ordinal; BCD reads "ftFloat".
QString NombreTipoCampo(int Tipo);
// Display width in characters; 0 without a field.
int AnchoCampo(const TField* Campo);
// A regular SQL identifier that needs no quoting on any server: ASCII
// letters, digits and "_", not starting with a digit, at most 128 long.
bool EsIdentificadorSimpleSQL(const QString& Nombre);
// Names such as «dbo.TEMP_LISTADO»: "TEMP" and more than 8 characters.
bool EsTablaTemporal(const QString& Tabla);
// Tables kept in the general database (by alias prefix or by name).
bool EsTablaBaseDatosGeneral(const QString& Tabla);

// Statement runner of the data module: (statement, connection name, options)
// -> rows as text, or a text beginning "Error." on failure. The data module
// sets it when it starts; while unset, nothing is asked of any database.
using TEjecutarSentenciaSQL =
    std::function<QString(const QString& SentenciaSQL, const QString& NombreDatabase, const QString& Opciones)>;
inline TEjecutarSentenciaSQL EjecutarSentenciaSQLModuloDatos;

// FILTRO kinds of user queries and of custom reports.
inline const QString TipoFiltroConsultaSQL = QStringLiteral("SQL");
inline const QString TipoFiltroGeneradorInformes = QStringLiteral("GeneradorInformes");
// Stored FILTRO description behind the translated Nombre of a user query
// (or of a custom report, with TipoFiltroGeneradorInformes); Nombre itself
// when no language is active, nothing matches or the runner is unset.
QString TraducirNombreConsulta(const QString& Nombre, const QString& TipoFiltro = TipoFiltroConsultaSQL);
