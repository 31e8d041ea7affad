#pragma once
// Routines the data-access components share: the connection string of a
// set of connection parameters, SQL literals by column type, the values of
// a key range, a SELECT read as text, and small list helpers.
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstddef>

class TADOConnection;

// Connection parameters ("DRIVER NAME", "AUTENTICACION WINDOWS", "USER NAME",
// "PASSWORD", "DATABASE NAME", "SERVER NAME", "APPLICATION NAME", looked up
// ignoring case) as an OLE DB connection string; empty without a list.
QString CadenaConexionDeParametros(const TStringList* Params);
// A value as it goes into a connection string: unchanged when it cannot
// end its item (no ";", no quote at the start, no blank at either end),
// otherwise quoted, so no value can add keywords of its own.
QString ValorCadenaConexion(const QString& Valor);

// Valor as a SQL literal for a column of SQL Server type Tipo ("decimal",
// "int", "varchar", "datetime"...); dates use FormatoFechaSQLActivo, and a
// "datetime" field whose name holds "Hora" keeps only its time, on day zero.
QString ValorALiteralSQL(const QString& Valor, const QString& Tipo, const QString& NombreCampo);

// One element of an open array of constants (the key values of a range).
// Only the kinds below exist: a caller cannot pass any other.
class TVarRec {
public:
    enum TTipo {
        vtInteger,
        vtBoolean,
        vtChar,       // 8-bit character (Windows-1252)
        vtExtended,   // floating point
        vtString,     // 8-bit text (Windows-1252)
        vtWideChar,   // 16-bit character
        vtVariant,
        vtUnicodeString,
        vtPointer,    // nil pointer or object reference
    };

    TVarRec(int Valor) : m_tipo(vtInteger), m_valor(Valor) {}
    TVarRec(bool Valor) : m_tipo(vtBoolean), m_valor(Valor) {}
    TVarRec(char Valor);
    TVarRec(double Valor) : m_tipo(vtExtended), m_valor(Valor) {}
    TVarRec(const QByteArray& Valor);
    TVarRec(const char* Valor) : m_tipo(vtString), m_valor(QString::fromUtf8(Valor)) {} // source text
    TVarRec(QChar Valor) : m_tipo(vtWideChar), m_valor(QString(Valor)) {}
    TVarRec(const Variant& Valor) : m_tipo(vtVariant), m_valor(Valor) {}
    TVarRec(const QString& Valor) : m_tipo(vtUnicodeString), m_valor(Valor) {}
    TVarRec(std::nullptr_t) : m_tipo(vtPointer), m_valor(Variant::Null()) {}

    TTipo Tipo() const { return m_tipo; }
    // The element's value; characters and 8-bit texts already as text.
    const Variant& Valor() const { return m_valor; }

private:
    TTipo m_tipo;
    Variant m_valor;
};

// A floating-point element becomes the text of its date and time, or stays
// a number outside the range of dates; nil gives Null.
Variant VarRecAVariant(const TVarRec& Elemento);

// Rows of a SELECT as text: a single column one value per line, several
// columns joined by "|" (line breaks of memo values become blanks there);
// no final CR LF. Runs on Conexion when given (open), else on its own
// CadenaConexion; empty, and nothing run, when neither can be used.
// Errors of the server or the data layer reach the caller.
QString ConsultaATexto(const QString& SentenciaSQL, TADOConnection* Conexion, const QString& CadenaConexion);

// «dbo.CLIENTE» -> «CLIENTE»; a name without exactly one "." is returned as it is.
QString NombreTablaSinEsquema(const QString& NombreTabla);

// The names of Name=Value lines (a line without "=" whole) joined by ",".
QString ListaNombresLista(const TStringList& Lista);
// Element Elemento of line Linea (from 0); a line outside the list raises
// the list's index error.
QString ExtraerElementoLinea(const TStringList& Lista, int Linea, int Elemento, const QString& Separador);
