/*
 * Builds pieces of SQL text and reads names and conditions out of finished statements. Lists,
 * values, dates and ranges all pass their text through EntrecomillarSQL, so quote doubling happens
 * in one place. Whole statements take another path: they are cut into code, literals and comments,
 * and NormalizarCondicionesVacias uses that map to tell which comparisons it may rewrite.
 * TraducirNombreConsulta is the one function that queries a database, through a runner that must
 * be set beforehand; the rest work on their arguments and on shared constants or settings.
 */
#include "genew/common/RutinasSQL.h"

#include "genew/common/RutinasFechas.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <QStringList>
#include <exception>
#include <iterator>
#include <vector>

QString Entrecomillar(const QString& Texto)
{
    return u'\'' + Texto + u'\'';
}

QString EntrecomillarSQL(const QString& Texto)
{
    // Doubling has to come before wrapping, or the two outer quotes would be doubled as well:
    // O'Brien becomes 'O''Brien'.
    QString doblado = Texto;
    doblado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doblado + u'\'';
}

QString EntrecomillarLista(const QString& Lista)
{
    QString texto = Lista;
    if (texto.endsWith(u','))
        texto.chop(1);
    // One space on either side of a comma is dropped and further ones stay in the item. "a , b"
    // turns into "a ,b" here and into "a,b" on the next line.
    texto.replace(QStringLiteral(", "), QStringLiteral(","));
    texto.replace(QStringLiteral(" ,"), QStringLiteral(","));
    QStringList items;
    for (const QString& item : texto.split(u','))
        if (!item.isEmpty())
            items << EntrecomillarSQL(item);
    // TraducirNombreConsulta places the result inside IN (...), where an empty pair of parentheses
    // would be a syntax error; '' keeps the statement valid.
    return items.isEmpty() ? QStringLiteral("''") : items.join(u',');
}

// The value becomes plain text according to its type and is quoted at the end, so numbers come out
// as quoted literals too: the integer 7 gives '7'. A null leaves the text empty and gives '', not
// the keyword NULL.
QString VariantALiteralSQL(const Variant& Valor, const QString& Opciones)
{
    QString texto;
    try {
        switch (Valor.VarType()) {
        case TVarType::Float:
            // Writes six fixed decimals, then turns the separator of the active format settings
            // into the point SQL expects. Where that separator is a comma, 1.5 passes through
            // 1,500000 and ends as 1.500000.
            texto = FormatFloat(QStringLiteral("0.000000"), Valor.AsFloat());
            texto.replace(FormatSettings().DecimalSeparator, u'.');
            break;
        case TVarType::Integer: texto = QString::number(Valor.AsInteger()); break;
        case TVarType::String: texto = Valor.AsString(); break;
        case TVarType::DateTime: {
            const TDateTime fecha = Valor.AsDateTime();
            // A date equal to 0 is written as FechaCeroSQL instead of being formatted; other dates
            // carry their time down to the second.
            texto = fecha == 0 ? FechaCeroSQL
                               : FormatDateTime(FormatoFechaSQLGeneral + QStringLiteral(" hh:nn:ss"), fecha);
            break;
        }
        case TVarType::Null: break;
        default: texto = Valor.AsString(); break;
        }
    } catch (const std::exception&) {
        // A failed conversion counts as an empty text, so the caller gets a literal and not an
        // exception.
        texto.clear();
    }
    // This return comes before EntrecomillarSQL, so quotes inside the text are not doubled; a
    // caller that puts it in a literal still has that to do.
    if (Opciones.contains(QStringLiteral("Desentrecomillar")))
        return texto;
    return EntrecomillarSQL(texto);
}

namespace {

// CAST_AS_INTEGER counts as an integer so that its bounds are prepared like the others. Type names
// that none of these three helpers know, such as ftWord or ftCurrency, end up compared as quoted
// text.
bool EsTipoEntero(const QString& Tipo)
{
    return Tipo == QStringLiteral("ftInteger") || Tipo == QStringLiteral("ftSmallint") ||
        Tipo == QStringLiteral("CAST_AS_INTEGER");
}

bool EsTipoReal(const QString& Tipo)
{
    return Tipo == QStringLiteral("ftFloat") || Tipo == QStringLiteral("ftBCD");
}

bool EsTipoFecha(const QString& Tipo)
{
    return Tipo == QStringLiteral("ftDate") || Tipo == QStringLiteral("ftDateTime");
}

// True for "0", "" and "abc" alike, because 0 is also the default for text that does not read as
// an integer.
bool EsEnteroCero(const QString& Texto)
{
    return StrToInt64Def(Texto, 0) == 0;
}

// The text goes to a date and back, so the literal has the SQL format whichever form the bound was
// typed in.
QString FechaSQL(const QString& Texto)
{
    return EntrecomillarSQL(FormatDateTime(FormatoFechaSQLGeneral, TextoAFechaHora(Texto)));
}

} // namespace

// Works in three steps: prepare numeric bounds, decide whether NULL belongs in the range, then
// write one equality or two comparisons. Campo is inserted as it comes, so it must already be a
// valid column expression. An ftInteger C with Desde empty and Hasta "5" gives ((C >= 0 AND C <=
// 5) OR (C IS NULL)).
QString CondicionRangoSQL(const QString& Campo, const QString& Desde, const QString& Hasta,
                          const QString& TipoCampo)
{
    const bool entero = EsTipoEntero(TipoCampo);
    const bool real = EsTipoReal(TipoCampo);
    const bool fecha = EsTipoFecha(TipoCampo);

    // Numbers go into the text bare: anything that does not read as a
    // number is written as 0, so no other text reaches the statement.
    QString desde = Desde;
    QString hasta = Hasta;
    bool incluirNulos = false;
    try {
        // The bounds are settled before they are compared with each other: an empty one and "00"
        // both turn into "0", so that range shrinks to (C = 0).
        if (entero) {
            if (EsEnteroCero(desde))
                desde = QStringLiteral("0");
            if (EsEnteroCero(hasta))
                hasta = QStringLiteral("0");
        } else if (real) {
            if (TextoAReal(desde, QString()) == 0)
                desde = QStringLiteral("0");
            if (TextoAReal(hasta, QString()) == 0)
                hasta = QStringLiteral("0");
        }
        // NULL ranks as the lowest value: a lower bound that is empty, or zero for numbers, lets
        // those rows in, and Hasta plays no part. An ftString range from "" to "M" includes NULL,
        // one from "A" to "M" does not.
        incluirNulos = (TipoCampo == QStringLiteral("ftString") && Desde.isEmpty()) || (entero && EsEnteroCero(Desde))
                       || (real && TextoAReal(Desde, QString()) == 0) || (fecha && Desde.isEmpty());
    } catch (const std::exception&) {
        incluirNulos = true;
    }

    const bool numero = entero || real;
    const bool cast = TipoCampo == QStringLiteral("CAST_AS_INTEGER");
    QString condicion;
    // The bounds are compared as text. "5" and "05" differ here and take the two-sided form, which
    // still selects the same rows.
    if (desde == hasta) {
        // The cast test must precede the number test, here and in the other branch:
        // CAST_AS_INTEGER satisfies both, and in the reverse order the CAST would be lost.
        if (cast)
            condicion = QStringLiteral("(CAST(") + Campo + QStringLiteral(" AS INTEGER) = ") + desde + u')';
        else if (numero)
            condicion = u'(' + Campo + QStringLiteral(" = ") + desde + u')';
        else if (fecha)
            condicion = u'(' + Campo + QStringLiteral(" = ") + FechaSQL(desde) + u')';
        else
            condicion = u'(' + Campo + QStringLiteral(" = ") + EntrecomillarSQL(desde) + u')';
    } else {
        if (cast)
            condicion = QStringLiteral("(CAST(") + Campo + QStringLiteral(" AS INTEGER) >= ") + desde +
                QStringLiteral(" AND  CAST(") + Campo + QStringLiteral(" AS INTEGER) <= ") + hasta + u')';
        else if (numero)
            condicion = u'(' + Campo + QStringLiteral(" >= ") + desde + QStringLiteral(" AND ") + Campo +
                QStringLiteral(" <= ") + hasta + u')';
        else if (fecha)
            condicion = u'(' + Campo + QStringLiteral(" >= ") + FechaSQL(desde) + QStringLiteral(" AND ") + Campo +
                QStringLiteral(" <= ") + FechaSQL(hasta) + u')';
        else
            condicion = u'(' + Campo + QStringLiteral(" >= ") + EntrecomillarSQL(desde) + QStringLiteral(" AND ") +
                Campo + QStringLiteral(" <= ") + EntrecomillarSQL(hasta) + u')';
    }
    // The outer parentheses keep this OR from mixing with an AND that a caller places next to the
    // condition.
    if (incluirNulos)
        condicion = u'(' + condicion + QStringLiteral(" OR (") + Campo + QStringLiteral(" IS NULL))");
    return condicion;
}

namespace {

enum class Trozo : unsigned char { Codigo, Literal, Comentario };

// What each character of a statement belongs to: code, a '...' literal
// (quotes included) or a comment.
std::vector<Trozo> ClasificarSQL(const QString& S)
{
    const qsizetype n = S.size();
    // Everything starts as code and the scan marks only the rest. Element k describes character k
    // of S, so an edit that shifts characters makes the vector stale.
    std::vector<Trozo> clase(static_cast<size_t>(n), Trozo::Codigo);
    qsizetype i = 0;
    auto marcar = [&](qsizetype desde, qsizetype hasta, Trozo t) {
        for (qsizetype k = desde; k < hasta; ++k)
            clase[static_cast<size_t>(k)] = t;
    };
    while (i < n) {
        const QChar c = S[i];
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (S[j] == u'\'') {
                    // A doubled quote belongs to the value, so both characters are skipped. In
                    // 'a''b' the scan jumps from position 2 to 4 and closes at 5; a literal left
                    // open runs to the end of the text.
                    if (j + 1 < n && S[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            marcar(i, j, Trozo::Literal);
            i = j;
        } else if (c == u'-' && i + 1 < n && S[i + 1] == u'-') {
            // The line break stays outside the comment and remains code, where it can delimit an
            // operand.
            qsizetype j = i;
            while (j < n && S[j] != u'\n' && S[j] != u'\r')
                ++j;
            marcar(i, j, Trozo::Comentario);
            i = j;
        } else if (c == u'/' && i + 1 < n && S[i + 1] == u'*') {
            const qsizetype fin = S.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype j = fin < 0 ? n : fin + 2;
            marcar(i, j, Trozo::Comentario);
            i = j;
        } else {
            ++i;
        }
    }
    return clase;
}

// Double quotes outside literals and comments become single quotes. A "..."
// text becomes a '...' literal of the same value: its single quotes are
// doubled and its doubled double quotes undoubled, so a value holding either
// quote stays inside its literal.
QString ComillasDoblesASimples(const QString& S)
{
    if (!S.contains(u'"'))
        return S;
    // The map belongs to S and is read with i, a position in S; r grows at its own pace.
    const std::vector<Trozo> clase = ClasificarSQL(S);
    const qsizetype n = S.size();
    QString r;
    r.reserve(n + 8);
    qsizetype i = 0;
    while (i < n) {
        if (S[i] != u'"' || clase[static_cast<size_t>(i)] != Trozo::Codigo) {
            r += S[i++];
            continue;
        }
        // A double-quoted text: up to its closing quote (or the end).
        r += u'\'';
        ++i;
        while (i < n) {
            const QChar c = S[i];
            if (c == u'"') {
                // Traced on "a""b'c": the doubled pair gives one double quote, the apostrophe is
                // doubled, and the result is 'a"b''c'.
                if (i + 1 < n && S[i + 1] == u'"') {
                    r += u'"';
                    i += 2;
                    continue;
                }
                r += u'\'';
                ++i;
                break;
            }
            r += c;
            if (c == u'\'')
                r += u'\'';
            ++i;
        }
    }
    return r;
}

// Operators are not in this set, so A+B written without spaces counts as one operand.
bool EsDelimitadorOperando(QChar c)
{
    return c == u' ' || c == u'(' || c == u')' || c == u'\n' || c == u'\r';
}

// A character absent from S, to mark the empty literals still to widen.
QChar MarcaLibre(const QString& S)
{
    // The search starts in the private use area of Unicode, which has no standard characters, so
    // the first candidate is normally free.
    for (char16_t c = 0xE000; c < 0xF8FF; ++c)
        if (!S.contains(QChar(c)))
            return QChar(c);
    return QChar(0xF8FF);
}

} // namespace

// "WHERE Nombre = ''" becomes "WHERE (Nombre = '' OR Nombre IS NULL)", and with <> it becomes
// "(Nombre <> '' AND Nombre IS NOT NULL)". A first phase marks the empty literals and a second one
// expands marked comparisons. A statement without WHERE only gets its double quotes changed.
QString NormalizarCondicionesVacias(const QString& Sentencia)
{
    const QString resultado = ComillasDoblesASimples(Sentencia);
    const qsizetype p = resultado.indexOf(QStringLiteral("WHERE"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return resultado;

    // Mark the empty literals compared with " = " or " <> " (in code, never
    // inside another literal or a comment).
    const QChar marca = MarcaLibre(resultado);
    // Two marks replace two quotes, so the length stays the same and both p and the indexes of
    // clase hold during the marking.
    const QString vacio = QString(2, marca);
    QString s = resultado;
    const std::vector<Trozo> clase = ClasificarSQL(s);
    auto esCodigo = [&](qsizetype desde, qsizetype hasta) {
        for (qsizetype k = desde; k < hasta; ++k)
            if (clase[static_cast<size_t>(k)] != Trozo::Codigo)
                return false;
        return true;
    };
    bool hayComparaciones = false;
    for (const QString& op : {QStringLiteral(" = ''"), QStringLiteral(" <> ''")}) {
        const qsizetype largoOp = op.size() - 2;
        for (qsizetype m = s.indexOf(op); m >= 0; m = s.indexOf(op, m + 1)) {
            const qsizetype lit = m + largoOp;
            // The literal must open exactly at lit and no third quote may follow. In " = '''a'"
            // the first two quotes look like an empty text, but the third shows that the value
            // begins with an apostrophe.
            const bool literalVacio = clase[static_cast<size_t>(lit)] == Trozo::Literal
                                      && (lit == 0 || clase[static_cast<size_t>(lit - 1)] != Trozo::Literal)
                                      && (lit + 2 >= s.size() || s[lit + 2] != u'\'');
            if (esCodigo(m, lit) && literalVacio) {
                s[lit] = marca;
                s[lit + 1] = marca;
                hayComparaciones = true;
            }
        }
    }
    if (!hayComparaciones)
        return resultado;

    struct Regla {
        QString buscado;
        QString union_;
        QString nulo;
    };
    const Regla reglas[] = {
        {QStringLiteral(" = ") + vacio, QStringLiteral(" = '' OR "), QStringLiteral(" IS NULL)")},
        {QStringLiteral(" <> ") + vacio, QStringLiteral(" <> '' AND "), QStringLiteral(" IS NOT NULL)")},
    };
    bool cambio = true;
    // A round expands at most one comparison per rule. The new text holds real quotes and no
    // marks, so it cannot match again, and the loop ends when a round changes nothing.
    while (cambio) {
        cambio = false;
        for (const Regla& regla : reglas) {
            const qsizetype m = s.indexOf(regla.buscado);
            if (m <= p)
                continue;
            // Classified again each time, because an earlier replacement may have moved the
            // characters.
            const std::vector<Trozo> claseActual = ClasificarSQL(s);
            qsizetype inicio = m;
            // Walks back to the nearest delimiter that is code; a space or parenthesis inside a
            // literal or comment does not stop it. In "(A = ''" it stops after the parenthesis and
            // takes A.
            while (inicio > 0
                   && !(claseActual[static_cast<size_t>(inicio - 1)] == Trozo::Codigo
                        && EsDelimitadorOperando(s[inicio - 1])))
                --inicio;
            const QString operando = s.mid(inicio, m - inicio);
            // In "UPPER(A) = ''" a parenthesis stands right before the operator, so there is no
            // operand to repeat. The whole expansion is then given up, earlier rounds included,
            // and only the change of double quotes remains.
            if (operando.isEmpty())
                return resultado;
            s.replace(
                inicio, m + regla.buscado.size() - inicio, u'(' + operando + regla.union_ + operando + regla.nulo);
            cambio = true;
        }
    }
    // Marks that were not expanded turn back into quotes, otherwise the private character would
    // reach the server.
    s.replace(vacio, QStringLiteral("''"));
    return s;
}

QString DescripcionRangos(const QString& Rangos)
{
    QString r;
    for (QString linea : Rangos.split(u'\n')) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const QString campo = SepararPalabras(ExtraerElemento(0, linea, QStringLiteral("|")));
        const QString desde = ExtraerElemento(1, linea, QStringLiteral("|"));
        const QString hasta = ExtraerElemento(2, linea, QStringLiteral("|"));
        // Without either bound the line limits nothing and gets no caption. One bound is enough,
        // and the other is then shown blank.
        if (desde.isEmpty() && hasta.isEmpty())
            continue;
        r += QStringLiteral("Desde ") + campo + QStringLiteral(": ") + desde + QStringLiteral(", ") +
            QStringLiteral("Hasta ") + campo + QStringLiteral(": ") + hasta + QStringLiteral(", ");
    }
    return r;
}

// "SELECT * FROM Clientes WHERE (A = 1)" is reduced to "SELECT *|Clientes WHERE A = 1"; the part
// after the bar, up to its first space, gives CLIENTES.
QString TablaDeSentenciaSQL(const QString& Sentencia)
{
    QString s = Sentencia;
    s.replace(u'(', u' ');
    s.replace(u')', u' ');
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s = RecortarControl(s);
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    // This match is case-sensitive: with a lower-case "from" there is no second element and the
    // result is empty.
    s.replace(QStringLiteral(" FROM "), QStringLiteral("|"));
    s = RecortarControl(s);
    const QString resto = RecortarControl(ExtraerElemento(1, s, QStringLiteral("|")));
    return RecortarControl(ExtraerElemento(0, resto, QStringLiteral(" "))).toUpper();
}

QString NombreTipoCampo(int Tipo)
{
    // The position in the table is the ordinal, so the order must not change. Ordinals 6 and 8
    // share "ftFloat", which sends both to the real-number branch of CondicionRangoSQL.
    static const char16_t* const nombres[] = {
        u"ftUnknown",    u"ftString",   u"ftSmallint", u"ftInteger",     u"ftWord",     u"ftBoolean",
        u"ftFloat",      u"ftCurrency", u"ftFloat",    u"ftDate",        u"ftTime",     u"ftDateTime",
        u"ftBytes",      u"ftVarBytes", u"ftAutoInc",  u"ftBlob",        u"ftMemo",     u"ftGraphic",
        u"ftFmtMemo",    u"ftParadoxOle", u"ftDBaseOle", u"ftTypedBinary",
    };
    if (Tipo < 0 || Tipo >= int(std::size(nombres)))
        return QStringLiteral("ftUnknown");
    return QString::fromUtf16(nombres[Tipo]);
}

namespace {

// Bytes a value of the field takes in a record buffer, as the platform's
// data-access layer counts them (texts with their terminator).
int TamanoDatosCampo(const TField& Campo)
{
    switch (Campo.DataType()) {
    case ftString:
    case ftFixedChar: return Campo.Size() + 1;
    // The terminator takes two bytes as well: a Size of 10 gives (10 + 1) * 2 = 22.
    case ftWideString: return (Campo.Size() + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftBCD: return 34;
    case ftBytes: return Campo.Size();
    case ftVarBytes: return Campo.Size() + 2;
    default: return 0; // blobs and memos live outside the record
    }
}

} // namespace

int AnchoCampo(const TField* Campo)
{
    if (!Campo)
        return 0;
    // Types without a width of their own fall back on their record size: an ftString of Size 20
    // gives 21, terminator included, and a blob gives 0.
    switch (Campo->DataType()) {
    case ftSmallint: return 5;
    case ftInteger:
    case ftFloat:
    case ftBCD: return 13;
    case ftDate:
    case ftDateTime:
    case ftMemo: return 10;
    case ftTime: return 8;
    default: return TamanoDatosCampo(*Campo);
    }
}

namespace {

QString TablaSinPrefijo(const QString& Tabla)
{
    return Tabla.contains(u'.') ? ExtraerElemento(1, Tabla, QStringLiteral(".")) : Tabla;
}

} // namespace

bool EsTablaTemporal(const QString& Tabla)
{
    const QString nombre = TablaSinPrefijo(Tabla);
    // The prefix matches in either case. "TEMPORAL", with exactly 8 characters, is not temporary;
    // "TEMP_LIS1", with 9, is.
    return nombre.left(4).toUpper() == QStringLiteral("TEMP") && nombre.size() > 8;
}

bool EsTablaBaseDatosGeneral(const QString& Tabla)
{
    if (Tabla.startsWith(AliasBaseDatosGeneral))
        return true;
    // The listed names count only behind a prefix and in exact upper case: "dbo.EMPRESA" is
    // general, plain "EMPRESA" is not.
    if (!Tabla.contains(u'.'))
        return false;
    static const QStringList generales = {
        QStringLiteral("EMPRESA"),  QStringLiteral("USUARIO"),  QStringLiteral("CONFAPLI"),
        QStringLiteral("CAMPOUSR"), QStringLiteral("INCAPLIC"), QStringLiteral("NOMBTTEM"),
        QStringLiteral("IDIOMA"),   QStringLiteral("TXIDIOMA"), QStringLiteral("MENSAJE"),
        QStringLiteral("UDADCALC"), QStringLiteral("VPART"),    QStringLiteral("MSESSION"),
    };
    return generales.contains(TablaSinPrefijo(Tabla));
}

QString TraducirNombreConsulta(const QString& Nombre, const QString& TipoFiltro)
{
    // The runner must be tested before its first use, because calling an empty std::function
    // throws.
    if (IdiomaAplicacion.isEmpty() || !EjecutarSentenciaSQLModuloDatos)
        return Nombre;
    const QString descripciones = EjecutarSentenciaSQLModuloDatos(
        QStringLiteral("SELECT Descripcion FROM FILTRO   WHERE NombreTabla = ") + EntrecomillarSQL(TipoFiltro),
        QStringLiteral("Database"), QString());
    // Failures arrive as ordinary text, so they have to be caught before that text is used as a
    // list of descriptions.
    if (descripciones.startsWith(QStringLiteral("Error.")))
        return Nombre;
    QString lista = descripciones;
    lista.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    // The IN list limits the search to descriptions of this filter kind, so the same translated
    // text under an unrelated key is not picked.
    const QString clave = EjecutarSentenciaSQLModuloDatos(
        QStringLiteral("SELECT TOP 1 ClaveTexto FROM TXIDIOMA   WHERE Texto = ") + EntrecomillarSQL(Nombre)
            + QStringLiteral("    AND ClaveTexto IN (") + EntrecomillarLista(lista) + u')',
        QStringLiteral("DatabaseGeneral"), QString());
    if (clave.isEmpty() || clave.startsWith(QStringLiteral("Error.")))
        return Nombre;
    // The key comes as row text; a line break left at its end would keep it from equalling the
    // stored description.
    return QuitarCRLFFinal(clave);
}

bool EsIdentificadorSimpleSQL(const QString& Nombre)
{
    const auto letra = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    // The empty test comes first because Nombre[0] needs a character. Only ASCII letters pass, so
    // "Año" is refused.
    if (Nombre.isEmpty() || Nombre.size() > 128 || !(letra(Nombre[0]) || Nombre[0] == u'_'))
        return false;
    for (const QChar c : Nombre)
        if (!letra(c) && !(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    return true;
}
