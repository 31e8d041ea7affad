/*
 * Builds the texts that the data-access classes hand to ADO and SQL Server, and reads query
 * results back as text. Each connection parameter passes through ValorCadenaConexion on its way
 * into the connection string. Column values become SQL literals according to their type, with
 * dates in the global pattern FormatoFechaSQLActivo. ConsultaATexto runs its SELECT on a local
 * query, so the caller's connection is borrowed and no dataset outlives the call.
 */
#include "genew/kvo/KVOHelpers.h"

#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/common/RutinasSQL.h"
#include "platform/db/TADOQuery.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <QStringList>
#include <cmath>

QString ValorCadenaConexion(const QString& Valor)
{
    if (Valor.isEmpty())
        return Valor;
    const QChar primero = Valor.front();
    const bool comillas = Valor.contains(u';') || primero == u'"' || primero == u'\'' || primero.isSpace() ||
        Valor.back().isSpace();
    if (!comillas)
        return Valor;
    // Single quotes spare the doubling when the text holds only double ones: a;"b becomes 'a;"b'.
    // With both kinds inside, double quotes enclose it and inner ones are doubled: a;"b'c becomes
    // "a;""b'c".
    if (Valor.contains(u'"') && !Valor.contains(u'\''))
        return u'\'' + Valor + u'\'';
    QString doblado = Valor;
    doblado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doblado + u'"';
}

QString CadenaConexionDeParametros(const TStringList* Params)
{
    if (!Params)
        return QString();
    auto valor = [Params](const char16_t* clave) { return ValorCadenaConexion(Params->Values(QString::fromUtf16(clave))); };

    // Kept unquoted, because the provider test at the end compares its first characters.
    QString proveedor = Params->Values(QStringLiteral("DRIVER NAME"));
    if (proveedor.isEmpty())
        proveedor = QStringLiteral("SQLOLEDB");
    QString cadena = QStringLiteral("Provider=") + ValorCadenaConexion(proveedor);
    // The comparison is exact, so "si" takes the branch with user and password. Both branches
    // write Initial Catalog directly before Data Source; CadenaConCatalogo relies on that order
    // and drops whatever stands between the two.
    if (Params->Values(QStringLiteral("AUTENTICACION WINDOWS")) == QLatin1String("SI"))
        cadena += QStringLiteral(";Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
            valor(u"DATABASE NAME") + QStringLiteral(";Data Source=") + valor(u"SERVER NAME") +
            QStringLiteral(";Application Name=") + valor(u"APPLICATION NAME");
    else
        cadena += QStringLiteral(";Persist Security Info=False;User ID=") + valor(u"USER NAME") +
            QStringLiteral(";Password=") + valor(u"PASSWORD") + QStringLiteral(";Connect Timeout=0;Initial Catalog=") +
            valor(u"DATABASE NAME") + QStringLiteral(";Data Source=") + valor(u"SERVER NAME") +
            QStringLiteral(";Application Name=") + valor(u"APPLICATION NAME");
    // Twelve characters are compared, so a provider name with a suffix, such as "MSOLEDBSQL19.1",
    // gets these options too, while plain "MSOLEDBSQL" does not.
    if (proveedor.left(12) == QLatin1String("MSOLEDBSQL19"))
        cadena += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
    return cadena;
}

QString ValorALiteralSQL(const QString& Valor, const QString& Tipo, const QString& NombreCampo)
{
    if (Tipo == QLatin1String("decimal")) {
        const double numero = StrToFloatDef(Valor, 0);
        if (numero == 0)
            return QStringLiteral("0");
        // FormatFloat writes the local decimal separator and SQL needs a point: with a decimal
        // comma, 12.5 gives "12,500000" and then 12.500000, without quotes.
        QString texto = FormatFloat(QStringLiteral("0.000000"), numero);
        texto.replace(FormatSettings().DecimalSeparator, u'.');
        return texto;
    }
    if (Tipo == QLatin1String("int") || Tipo == QLatin1String("smallint"))
        return u'\'' + IntToStr(StrToIntDef(Valor, 0)) + u'\'';
    if (Tipo == QLatin1String("datetime")) {
        // Text that is no date counts as 0, so it gives day zero at midnight and not an error.
        // Outside the "Hora" fields the time of day is dropped.
        const TDateTime fecha = StrToDateTimeDef(Valor, 0);
        if (NombreCampo.contains(QLatin1String("Hora")))
            return EntrecomillarSQL(FormatDateTime(FormatoFechaSQLActivo, 0) + u' ' +
                                    FormatDateTime(QStringLiteral("hh:nn:ss"), TimeOf(fecha)));
        return EntrecomillarSQL(FormatDateTime(FormatoFechaSQLActivo, fecha));
    }
    return EntrecomillarSQL(Valor);
}

TVarRec::TVarRec(char Valor) : m_tipo(vtChar), m_valor(FromWindows1252(QByteArray(1, Valor))) {}

TVarRec::TVarRec(const QByteArray& Valor) : m_tipo(vtString), m_valor(FromWindows1252(Valor)) {}

Variant VarRecAVariant(const TVarRec& Elemento)
{
    // Only the kind vtExtended is taken for a date. An integer, or a Variant that holds a double,
    // passes through unchanged, so a fractional key that is not a date has to come as a Variant.
    if (Elemento.Tipo() != TVarRec::vtExtended)
        return Elemento.Valor();
    const double valor = Elemento.Valor().AsFloat();
    // Dates run from 1 January of year 1 to the end of 31 December 9999.
    static const TDateTime primera = EncodeDate(1, 1, 1);
    static const TDateTime siguienteALaUltima = EncodeDate(9999, 12, 31) + 1;
    // The finite test is needed because NaN fails both comparisons and would go on to
    // DateTimeToStr. The upper limit is the day after the last one, excluded, so that 31 December
    // 9999 keeps its hours.
    if (!std::isfinite(valor) || valor < primera || valor >= siguienteALaUltima)
        return Variant(valor);
    return Variant(DateTimeToStr(valor));
}

QString ConsultaATexto(const QString& SentenciaSQL, TADOConnection* Conexion, const QString& CadenaConexion)
{
    if (!Conexion && CadenaConexion.isEmpty())
        return QString();
    if (Conexion && !Conexion->Connected())
        return QString();
    // A connection string that names no server ends here, before any attempt to connect. The empty
    // result looks the same to the caller as a SELECT without rows.
    if (!CadenaConexion.isEmpty() &&
        ExtraerValorEntre(CadenaConexion, QStringLiteral("Data Source="), QStringLiteral(";")).isEmpty())
        return QString();

    TADOQuery consulta;
    if (Conexion)
        consulta.SetConnection(Conexion);
    else
        consulta.SetConnectionString(CadenaConexion);
    consulta.SetCommandTimeout(0);
    consulta.SQL().SetText(SentenciaSQL);
    consulta.Open();

    const QString crlf = QStringLiteral("\r\n");
    QString texto;
    const int columnas = consulta.FieldCount();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        // A single column is copied as it is, so a memo with line breaks takes up several lines of
        // the result.
        if (columnas == 1) {
            texto += consulta.Fields(0)->AsString() + crlf;
            continue;
        }
        QStringList valores;
        for (int i = 0; i < columnas; ++i) {
            const TField* campo = consulta.Fields(i);
            QString valor = campo->AsString();
            if (IsMemoType(campo->DataType()))
                valor.replace(crlf, QStringLiteral(" "));
            valores << valor;
        }
        texto += valores.join(u'|') + crlf;
    }
    return QuitarCRLFFinal(texto);
}

QString NombreTablaSinEsquema(const QString& NombreTabla)
{
    // A name with two points, such as "BD.dbo.CLIENTE", comes back whole.
    if (NombreTabla.count(u'.') != 1)
        return NombreTabla;
    return NombreTabla.mid(NombreTabla.indexOf(u'.') + 1);
}

QString ListaNombresLista(const TStringList& Lista)
{
    QStringList nombres;
    for (const QString& linea : Lista) {
        // Only the first "=" divides: the lines "A=1=2" and "B" give "A,B".
        const qsizetype igual = linea.indexOf(u'=');
        nombres << (igual < 0 ? linea : linea.left(igual));
    }
    return nombres.join(u',');
}

QString ExtraerElementoLinea(const TStringList& Lista, int Linea, int Elemento, const QString& Separador)
{
    return ExtraerElemento(Elemento, Lista.Strings(Linea), Separador);
}
