// Filters: three SQL conditions that go into the WHERE of every block while
// Filtered, and two tests run on the client for each row read (the form's
// OnFilterRecord and the table's own calculated filter).
#include "genew/kvo/KVOTable.h"

#include "genew/common/RutinasSQL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <QSet>

namespace {

// Words that begin or run statements: a condition holding one could do more
// than select rows.
const QSet<QString>& PalabrasProhibidas()
{
    // Built on first use and then shared. The entries must be in capitals, since the word looked
    // up is turned to capitals first. Whole words are compared, so a column called UPDATED passes.
    static const QSet<QString> palabras = {
        QStringLiteral("INSERT"),      QStringLiteral("UPDATE"),     QStringLiteral("DELETE"),
        QStringLiteral("DROP"),        QStringLiteral("CREATE"),     QStringLiteral("ALTER"),
        QStringLiteral("TRUNCATE"),    QStringLiteral("EXEC"),       QStringLiteral("EXECUTE"),
        QStringLiteral("MERGE"),       QStringLiteral("GRANT"),      QStringLiteral("REVOKE"),
        QStringLiteral("DENY"),        QStringLiteral("BACKUP"),     QStringLiteral("RESTORE"),
        QStringLiteral("SHUTDOWN"),    QStringLiteral("USE"),        QStringLiteral("DECLARE"),
        QStringLiteral("WAITFOR"),     QStringLiteral("DBCC"),       QStringLiteral("KILL"),
        QStringLiteral("RECONFIGURE"), QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENDATASOURCE"), QStringLiteral("BULK"),    QStringLiteral("INTO"),
        QStringLiteral("GO"),
    };
    return palabras;
}

// Never returns, so the checks that call it need no exit of their own.
[[noreturn]] void CondicionNoValida(const QString& Propiedad, const QString& Motivo)
{
    throw EDatabaseError(QStringLiteral("La condición de %1 no es válida: %2.").arg(Propiedad, Motivo));
}

// A digit cannot begin a word but can continue one, so the number 15 is not read as a name while
// Campo15 is one word.
bool EmpiezaPalabra(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }
bool SiguePalabra(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// For dates and numbers, which are parsed without quotes: '10' becomes 10. Text values keep
// theirs.
QString SinComillas(const QString& Valor)
{
    QString r = Valor;
    return r.remove(u'\'');
}

// The text cut at each Separador that stands outside a quoted literal.
QStringList PartesFueraDeLiterales(const QString& Texto, const QString& Separador)
{
    QStringList partes;
    bool enLiteral = false;
    qsizetype inicio = 0;
    qsizetype i = 0;
    while (i < Texto.size()) {
        // A doubled quote inside a literal flips the state twice and leaves it as it was. In A =
        // 'x AND y' AND B = 1 just the second AND cuts.
        if (Texto[i] == u'\'') {
            enLiteral = !enLiteral;
        } else if (!enLiteral && QStringView(Texto).mid(i).startsWith(Separador)) {
            // Separators are matched with their case and blanks, and are dropped from the parts.
            partes << Texto.mid(inicio, i - inicio);
            i += Separador.size();
            inicio = i;
            continue;
        }
        ++i;
    }
    // The tail is added even when empty, so the result has at least one part.
    partes << Texto.mid(inicio);
    return partes;
}

// The value compared by a condition "Campo Operador Valor": a quoted literal
// whole, blanks and doubled quotes included; otherwise the third word.
QString ValorCondicion(const QString& Condicion, const QStringList& Palabras)
{
    if (Palabras.size() < 3)
        return QString();
    // Start of the value: both words plus one blank after each. In Nombre = 'San José' that is 6 +
    // 1 + 2 = 9, the position of the opening quote.
    const qsizetype inicio = Palabras[0].size() + Palabras[1].size() + 2;
    if (inicio >= Condicion.size() || Condicion[inicio] != u'\'')
        return Palabras[2];
    qsizetype j = inicio + 1;
    while (j < Condicion.size()) {
        if (Condicion[j] == u'\'') {
            // Two quotes together are one quote of the text, not its end.
            if (j + 1 < Condicion.size() && Condicion[j + 1] == u'\'') {
                j += 2;
                continue;
            }
            return Condicion.mid(inicio, j + 1 - inicio);
        }
        ++j;
    }
    // A literal left open takes the rest of the condition.
    return Condicion.mid(inicio);
}

// Gives -1, 0 or 1, the same signs a text comparison gives, so one set of operator tests serves
// all types. Both arguments must have the same type.
template <typename T>
int Comparar(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Reads the condition once from left to right and throws at the first thing it does not allow;
// returning means it was accepted, and an empty text is. Conditions from the user have two further
// limits: no SELECT and no name of three parts.
void ComprobarCondicionSQL(const QString& Condicion, const QString& Propiedad, TOrigenCondicion Origen)
{
    const bool deUsuario = Origen == TOrigenCondicion::Usuario;
    const qsizetype n = Condicion.size();
    int nivel = 0;
    qsizetype i = 0;
    // The dotted name being read: a third part names another database.
    int puntos = 0;
    // These tell whether the last thing read was a name or a dot. Blanks leave them alone, so "a .
    // b" counts like "a.b".
    bool trasNombre = false;
    bool trasPunto = false;
    const auto leidoNombre = [&] {
        // A name that follows a dot continues the dotted name and keeps the count; any other
        // begins a new one.
        if (!trasPunto)
            puntos = 0;
        trasNombre = true;
        trasPunto = false;
    };
    while (i < n) {
        const QChar c = Condicion[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // In a.b.c the dots count 1 and 2, and the second is refused. In a..c the second dot
        // follows a dot and counts too. The point in 1.5 follows no name and is not counted.
        if (c == u'.' && (trasNombre || (trasPunto && puntos > 0))) {
            if (++puntos >= 2 && deUsuario)
                CondicionNoValida(Propiedad, QStringLiteral("nombra una tabla de otra base de datos"));
            trasNombre = false;
            trasPunto = true;
            ++i;
            continue;
        }
        const bool nombreEntreSignos = c == u'"' || c == u'[';
        // An operator, a digit or a parenthesis ends the dotted name, so the dots in a.b = c.d are
        // counted apart.
        if (!nombreEntreSignos && !EmpiezaPalabra(c)) {
            puntos = 0;
            trasNombre = trasPunto = false;
        }
        // Literals and quoted names are skipped whole: a forbidden word, a semicolon or a
        // parenthesis inside them means nothing to the SQL.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar cierre = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            bool cerrado = false;
            while (j < n) {
                if (Condicion[j] == cierre) {
                    // A doubled closing sign stands for the sign itself, as in 'O''Hara' or
                    // [a]]b].
                    if (j + 1 < n && Condicion[j + 1] == cierre) {
                        j += 2;
                        continue;
                    }
                    cerrado = true;
                    break;
                }
                ++j;
            }
            if (!cerrado)
                CondicionNoValida(Propiedad, QStringLiteral("tiene un literal o un nombre sin cerrar"));
            // A quoted name counts in a dotted name just like a bare one; a text literal does not.
            if (nombreEntreSignos)
                leidoNombre();
            i = j + 1;
            continue;
        }
        if (c == u';')
            CondicionNoValida(Propiedad, QStringLiteral("contiene «;» fuera de un literal"));
        if ((c == u'-' && i + 1 < n && Condicion[i + 1] == u'-') || (c == u'/' && i + 1 < n && Condicion[i + 1] == u'*'))
            CondicionNoValida(Propiedad, QStringLiteral("contiene un comentario"));
        if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            // Checked at each closing sign and not just at the end: "a) OR (b" has as many of
            // each, yet would close a parenthesis opened outside the condition.
            if (--nivel < 0)
                CondicionNoValida(Propiedad, QStringLiteral("cierra un paréntesis que no abrió"));
        } else if (EmpiezaPalabra(c)) {
            qsizetype j = i + 1;
            while (j < n && SiguePalabra(Condicion[j]))
                ++j;
            // The word is taken whole before it is looked up, so a forbidden word inside a longer
            // name is not found.
            const QString palabra = Condicion.mid(i, j - i).toUpper();
            if (PalabrasProhibidas().contains(palabra))
                CondicionNoValida(Propiedad, QStringLiteral("contiene la palabra «%1»").arg(palabra));
            if (deUsuario && palabra == QLatin1String("SELECT"))
                CondicionNoValida(Propiedad, QStringLiteral("contiene una consulta (SELECT) y un filtro no puede "
                                                            "leer otras tablas"));
            leidoNombre();
            i = j;
            continue;
        }
        ++i;
    }
    if (nivel != 0)
        CondicionNoValida(Propiedad, QStringLiteral("deja paréntesis sin cerrar"));
}

// ---------------------------------------------------------------- properties

void TKVOTable::SetFilter(const QString& value)
{
    // Checked before anything changes: a refused condition leaves the table open with the filter
    // it had.
    ComprobarCondicionSQL(value, QStringLiteral("Filter"));
    if (Abierta() && Filtered()) {
        Close();
        TDataSet::SetFilter(value);
        // Clearing the filter clears the user's as well, and before Open, so that the rows are
        // read without either.
        if (value.isEmpty())
            fFiltroUsuario.clear();
        Open();
    } else {
        TDataSet::SetFilter(value);
        if (value.isEmpty())
            fFiltroUsuario.clear();
    }
}

void TKVOTable::SetFiltered(bool value)
{
    // Setting the same value again costs no reading and does not move the cursor.
    if (value == Filtered())
        return;
    if (Abierta()) {
        Close();
        TDataSet::SetFiltered(value);
        Open();
    } else {
        TDataSet::SetFiltered(value);
    }
}

void TKVOTable::SetFiltroWHERE(const QString& value)
{
    // Marked as coming from the program, so subqueries and three-part names are accepted; the
    // other checks still apply.
    ComprobarCondicionSQL(value, QStringLiteral("FiltroWHERE"), TOrigenCondicion::Programa);
    fFiltroWHERE = value;
    if (Abierta() && Filtered()) {
        Close();
        Open();
    }
}

void TKVOTable::SetFiltroUsuario(const QString& value)
{
    ComprobarCondicionSQL(value, QStringLiteral("FiltroUsuario"));
    fFiltroUsuario = value;
    // The rows held were chosen under the old condition, so they are read again. When not
    // Filtered, the value just waits.
    if (Abierta() && Filtered()) {
        Close();
        Open();
    }
}

void TKVOTable::SetFiltroCalculado(const QString& value)
{
    // This text is not SQL for the server but is read by EvaluarFiltroCalculado row by row, so a
    // mistake in it shows when rows are read, not here.
    fFiltroCalculado = value;
    if (Abierta() && Filtered()) {
        Close();
        Open();
    }
}

void TKVOTable::SetOnFilterRecord(TFilterRecordEvent::Handler handler)
{
    FExtOnFilterRecord = std::move(handler);
    // The dataset is given the table's own test and not the handler, which FiltrarRegistro calls;
    // otherwise the calculated filter would be lost.
    TDataSet::SetOnFilterRecord([this](TDataSet* DataSet, bool& Accept) { FiltrarRegistro(DataSet, Accept); });
}

// ---------------------------------------------------------------- record filter

void TKVOTable::FiltrarRegistro(TDataSet* DataSet, bool& Accept)
{
    Accept = true;
    if (FExtOnFilterRecord.assigned())
        FExtOnFilterRecord(DataSet, Accept);
    // The calculated filter can reject a row the handler accepted, but never bring back one it
    // rejected.
    if (Accept && !fFiltroCalculado.isEmpty())
        EvaluarFiltroCalculado(DataSet, Accept);
}

void TKVOTable::EvaluarFiltroCalculado(TDataSet* DataSet, bool& Accept)
{
    const QStringList enY = PartesFueraDeLiterales(fFiltroCalculado, QStringLiteral(" AND "));
    // The conditions are joined by AND or by OR, not by a mixture: once an AND is found, the text
    // is not cut at OR.
    const bool todas = enY.size() > 1;
    const QStringList condiciones = todas ? enY : PartesFueraDeLiterales(fFiltroCalculado, QStringLiteral(" OR "));
    for (const QString& condicion : condiciones) {
        const QString texto = condicion.trimmed();
        // Field, operator and value must be parted by single blanks, as in Precio >= 10.
        const QStringList palabras = texto.split(u' ');
        const QString operador = palabras.value(1);
        const QString valor = ValorCondicion(texto, palabras);
        const TField* campo = DataSet->FieldByName(palabras.value(0));
        int comparacion = 0;
        switch (campo->DataType()) {
        case ftString:
            // Both sides are compared as quoted literals, with upper and lower case distinct.
            comparacion = EntrecomillarSQL(campo->AsString()).compare(valor);
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            // A text that is no date raises an exception here, while in the number cases below it
            // counts as 0.
            comparacion = Comparar(campo->AsDateTime(), StrToDateTime(SinComillas(valor)));
            break;
        case ftInteger:
        case ftSmallint:
            comparacion = Comparar(campo->AsInteger(), StrToInt64Def(SinComillas(valor), 0));
            break;
        case ftFloat:
            comparacion = Comparar(campo->AsFloat(), StrToFloatDef(SinComillas(valor), 0));
            break;
        // Fields of other types are not tested, and Accept keeps the value it had; an unknown
        // operator does the same.
        default: continue;
        }
        if (operador == QLatin1String(">="))
            Accept = comparacion >= 0;
        else if (operador == QLatin1String("<="))
            Accept = comparacion <= 0;
        else if (operador == QLatin1String(">"))
            Accept = comparacion > 0;
        else if (operador == QLatin1String("<"))
            Accept = comparacion < 0;
        else if (operador == QLatin1String("="))
            Accept = comparacion == 0;
        else if (operador == QLatin1String("<>"))
            Accept = comparacion != 0;
        else
            continue;
        // With AND the first false condition decides, with OR the first true one. For A > 1 AND B
        // < 5 with A = 0, the comparison gives -1, Accept becomes false and B is not looked at.
        if (todas ? !Accept : Accept)
            break;
    }
}
