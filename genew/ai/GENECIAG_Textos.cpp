#include "genew/ai/GENECIAG_Textos.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

QString NormalizeLineBreaks(const QString& Text)
{
    QString r = Text;
    r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    r.replace(u'\r', u'\n');
    r.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return r;
}

QString StripInsTags(const QString& Text)
{
    static const QRegularExpression ins(QStringLiteral("</?ins\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    QString r = Text;
    r.remove(ins);
    r.replace(blancos, QStringLiteral(" "));
    return r.trimmed();
}

QString FormatSqlText(const QString& Sql)
{
    struct TCorte {
        const char* patron;
        const char* texto;
    };
    static const TCorte cortes[] = {
        {"\\s+SELECT\\s+", "\r\nSELECT "},
        {"\\s+FROM\\s+", "\r\nFROM "},
        {"\\s+WHERE\\s+", "\r\nWHERE "},
        {"\\s+GROUP\\s+BY\\s+", "\r\nGROUP BY "},
        {"\\s+HAVING\\s+", "\r\nHAVING "},
        {"\\s+ORDER\\s+BY\\s+", "\r\nORDER BY "},
        {"\\s+INNER\\s+JOIN\\s+", "\r\nINNER JOIN "},
        {"\\s+LEFT\\s+JOIN\\s+", "\r\nLEFT JOIN "},
        {"\\s+RIGHT\\s+JOIN\\s+", "\r\nRIGHT JOIN "},
        {"\\s+FULL\\s+JOIN\\s+", "\r\nFULL JOIN "},
        {"(?<!INNER|LEFT|RIGHT|FULL)\\s+JOIN\\s+", "\r\nJOIN "},
        {"\\s+ON\\s+", "\r\n  ON "},
        {"\\s+AND\\s+", "\r\n  AND "},
        {"\\s+OR\\s+", "\r\n  OR "},
    };
    QString r = StripInsTags(Sql);
    for (const TCorte& c : cortes) {
        const QRegularExpression patron(QString::fromLatin1(c.patron), QRegularExpression::CaseInsensitiveOption);
        r.replace(patron, QString::fromLatin1(c.texto));
    }
    return r.trimmed();
}

QString GetReferencedDataSets(const QString& Question, const QList<TStoredDataSet>& DataSets)
{
    static const QRegularExpression referencia(QStringLiteral("@\\d+"));
    QStringList nombres;
    QSet<QString> vistos;
    for (auto it = referencia.globalMatch(Question); it.hasNext();) {
        const QString nombre = it.next().captured();
        if (!vistos.contains(nombre.toLower())) {
            vistos.insert(nombre.toLower());
            nombres << nombre;
        }
    }
    std::sort(nombres.begin(), nombres.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList partes;
    for (const QString& nombre : nombres)
        for (const TStoredDataSet& d : DataSets)
            if (d.Id.compare(nombre, Qt::CaseInsensitive) == 0) {
                partes << d.Id + QStringLiteral(" | ") + d.Description + QStringLiteral("\r\n") + d.DataSetText;
                break;
            }
    return partes.join(QStringLiteral("\r\n\r\n"));
}

namespace {

// The statement's words and semicolons, outside comments, string literals
// and delimited identifiers.
QStringList Fichas(const QString& Sql, bool& Cerrado)
{
    QStringList fichas;
    Cerrado = true;
    QString palabra;
    const auto cerrar = [&] {
        if (!palabra.isEmpty())
            fichas << palabra.toUpper();
        palabra.clear();
    };
    for (qsizetype i = 0; i < Sql.size(); ++i) {
        const QChar c = Sql[i];
        const QChar sig = i + 1 < Sql.size() ? Sql[i + 1] : QChar();
        if (c == u'-' && sig == u'-') {
            cerrar();
            while (i < Sql.size() && Sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && sig == u'*') {
            cerrar();
            const qsizetype fin = Sql.indexOf(QLatin1String("*/"), i + 2);
            if (fin < 0) {
                Cerrado = false;
                break;
            }
            i = fin + 1;
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            cerrar();
            const QChar final = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= Sql.size()) {
                    Cerrado = false;
                    return fichas;
                }
                if (Sql[j] == final) {
                    if (j + 1 < Sql.size() && Sql[j + 1] == final) { // a doubled closing character
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            fichas << QStringLiteral("'"); // a literal or a name: never a keyword
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$') {
            palabra += c;
        } else {
            cerrar();
            if (c == u';')
                fichas << QStringLiteral(";");
        }
    }
    cerrar();
    return fichas;
}

} // namespace

QString MotivoSentenciaNoLectura(const QString& Sql)
{
    bool cerrado = true;
    QStringList fichas = Fichas(Sql, cerrado);
    if (!cerrado)
        return QStringLiteral("la sentencia tiene un texto, un nombre o un comentario sin cerrar.");
    while (!fichas.isEmpty() && fichas.last() == QLatin1String(";"))
        fichas.removeLast();
    if (fichas.isEmpty())
        return QStringLiteral("la sentencia está vacía.");
    if (fichas.first() != QLatin1String("SELECT") && fichas.first() != QLatin1String("WITH"))
        return QStringLiteral("solo se permiten consultas SELECT.");
    if (fichas.contains(QStringLiteral(";")))
        return QStringLiteral("solo se permite una sentencia.");
    static const QSet<QString> prohibidas = {
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),    QStringLiteral("DROP"),     QStringLiteral("ALTER"),
        QStringLiteral("CREATE"),   QStringLiteral("TRUNCATE"), QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),  QStringLiteral("INTO"),     QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("DENY"),     QStringLiteral("BACKUP"),
        QStringLiteral("RESTORE"),  QStringLiteral("DBCC"),     QStringLiteral("BULK"),
        QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"), QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("SHUTDOWN"), QStringLiteral("KILL"),     QStringLiteral("USE"),
        QStringLiteral("SET"),      QStringLiteral("DECLARE"),  QStringLiteral("WAITFOR"),
        QStringLiteral("RECONFIGURE"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),   QStringLiteral("VACUUM"),   QStringLiteral("REINDEX"),
    };
    for (const QString& ficha : std::as_const(fichas))
        if (prohibidas.contains(ficha))
            return QStringLiteral("la consulta no puede usar %1; solo se permite leer datos.").arg(ficha);
    if (!fichas.contains(QStringLiteral("SELECT")))
        return QStringLiteral("solo se permiten consultas SELECT.");
    return QString();
}
