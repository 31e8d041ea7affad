// The programmable listing's SQL texts.
#include "genew/tools/GENECPRO.h"

#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

// Builds SQL text from the values typed in the listing designer and touches no table.
// LineaFiltroListado turns one field, operator and value into a condition and AgregarLineaFiltro
// joins it to the memo, while CondicionRangosListado does the same for the From/To bounds.
// SentenciaListado puts both texts and the selected fields into one SELECT. Typed values are
// turned into SQL literals on the way, but field names and operators go in as given. The constant
// caps how many selected fields are looked at for the ORDER BY.
constexpr int kMaximoCamposOrden = 10;

// A date typed with the program's settings, in the listing's format; empty
// when it does not parse.
QString FechaListado(const QString& Valor, const QString& FormatoFecha)
{
    TDateTime fecha = 0;
    if (!TryStrToDate(Valor.trimmed(), fecha))
        return QString();
    return FormatDateTime(FormatoFecha, fecha);
}

bool EsTipoFecha(const QString& Tipo)
{
    return Tipo == QLatin1String("ftDate") || Tipo == QLatin1String("ftDateTime");
}

} // namespace

QString FormatoFechaListado(bool ModoDataSet)
{
    return ModoDataSet ? QStringLiteral("dd/mm/yyyy") : FormatoFechaSQLGeneral;
}

QString LineaFiltroListado(const QString& Campo, const QString& Operador, const QString& Valor,
                           const QString& TipoCampo, const QString& FormatoFecha)
{
    QString literal;
    if (EsTipoFecha(TipoCampo)) {
        const QString fecha = FechaListado(Valor, FormatoFecha);
        if (fecha.isEmpty())
            return QString();
        literal = EntrecomillarSQL(fecha);
    } else if (TipoCampo == QLatin1String("ftFloat")) {
        // Either separator marks the decimals.
        QString numero = Valor;
        // "12.5" becomes "12,5" before TextoAReal reads it; a value that already has a comma, such
        // as "1.234,5", is passed on as typed.
        if (numero.contains(u'.') && !numero.contains(u','))
            numero.replace(u'.', u',');
        literal = VariantALiteralSQL(Variant(TextoAReal(numero, QString())), QString());
    } else {
        literal = EntrecomillarSQL(Valor);
    }
    return QStringLiteral("(%1 %2 %3)").arg(Campo, Operador, literal);
}

QString AgregarLineaFiltro(const QString& Memo, const QString& Linea)
{
    if (Linea.isEmpty())
        return Memo;
    QString texto = Memo;
    // "(A = '1')\r\n" plus "(B > '2')" gives "(A = '1') AND\r\n(B > '2')"; with the line ends left
    // on, the AND would start a line of its own.
    while (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        texto.chop(1);
    if (texto.trimmed().isEmpty())
        return Linea;
    return texto + QStringLiteral(" AND\r\n") + Linea;
}

QString CondicionRangosListado(const QList<TRangoListado>& Rangos, const QString& FormatoFecha, bool Calculados)
{
    QString condicion;
    // Adds one bound. True means go on to the next: an empty From still lets the To apply, while a
    // From date that does not parse drops the To as well.
    auto limite = [&](const TRangoListado& r, const QString& Valor, const QString& Op) {
        if (Valor.isEmpty())
            return true;
        QString texto = Valor;
        if (EsTipoFecha(r.TipoCampo)) {
            texto = FechaListado(Valor, FormatoFecha);
            if (texto.isEmpty())
                return false; // the field's bounds end here
        }
        const QString literal = EntrecomillarSQL(texto);
        condicion += Calculados ? QStringLiteral(" AND %1 %2 %3").arg(r.Campo, Op, literal)
                                : QStringLiteral(" AND (%1 %2 %3)").arg(r.Campo, Op, literal);
        return true;
    };
    for (const TRangoListado& r : Rangos)
        if (limite(r, r.Desde, QStringLiteral(">=")))
            limite(r, r.Hasta, QStringLiteral("<="));
    if (condicion.isEmpty())
        return condicion;
    // Each bound begins with " AND ", five characters, so cutting them off the front leaves "(A >=
    // '1') AND (A <= '5')".
    condicion.remove(0, 5);
    return Calculados ? condicion : QStringLiteral("(") + condicion + QStringLiteral(")");
}

QString CampoGrupoAnalisis(const QString& Categoria)
{
    QString nombre = Categoria;
    nombre.remove(u' ');
    return QStringLiteral("GA_") + nombre;
}

QString PerfilGrupoAnalisis(const QString& TablaPlana)
{
    const QString tabla = TablaPlana.toUpper();
    if (tabla == QLatin1String("ARTICULO"))
        return QStringLiteral("Articulo");
    if (tabla == QLatin1String("CLIENTE"))
        return QStringLiteral("Cliente");
    if (tabla == QLatin1String("PROVEEDR"))
        return QStringLiteral("Proveedor");
    if (tabla == QLatin1String("CUENTA"))
        return QStringLiteral("Cuenta");
    return QString();
}

QString SentenciaListado(const TConsultaListado& c)
{
    QStringList orden;
    // The limit counts places in the selection, not sortable fields: with 12 selected and a memo
    // in third place, nine fields reach the ORDER BY.
    for (int i = 0; i < c.Seleccionados.size() && i < kMaximoCamposOrden; ++i) {
        const QString& campo = c.Seleccionados[i];
        if (!c.NoOrdenables.contains(campo, Qt::CaseInsensitive))
            orden << campo;
    }
    // The analysis-group columns are computed in an inner SELECT because SQL does not let a WHERE
    // use an alias of its own SELECT; from outside, filters and ranges can name them like table
    // columns. TOP 1 keeps each subquery to a single value.
    QString interna = QStringLiteral("SELECT *\r\n");
    for (const QString& categoria : c.CategoriasGA)
        interna += QStringLiteral(", (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER JOIN GRANALIS GR ON "
                                  "GR.Codigo = GT.GrupoAnalisis AND GR.CategoriaGrupo = %1   WHERE GT.NombreTabla = "
                                  "%2 AND GT.ClaveTabla = %3.Codigo) AS %4\r\n")
                       .arg(EntrecomillarSQL(categoria), EntrecomillarSQL(c.NombreTablaGA), c.TablaSQL,
                            CampoGrupoAnalisis(categoria));
    interna += QStringLiteral("FROM ") + c.TablaSQL;

    QString sentencia =
        QStringLiteral("SELECT ") + c.Seleccionados.join(u',') + QStringLiteral(" FROM (") + interna + QStringLiteral(") Tabla");
    QStringList condiciones;
    // Without the parentheses, an OR in the memo would bind more loosely than the AND before the
    // ranges and let rows outside them through.
    if (!c.Filtros.trimmed().isEmpty())
        condiciones << QStringLiteral("(") + c.Filtros + QStringLiteral(")");
    if (!c.Rangos.isEmpty())
        condiciones << c.Rangos;
    if (!condiciones.isEmpty())
        sentencia += QStringLiteral("\r\nWHERE ") + condiciones.join(QStringLiteral(" AND "));
    if (c.Clasificado && !orden.isEmpty())
        sentencia += QStringLiteral("\r\nORDER BY ") + orden.join(u',');
    return sentencia;
}
