/*
 * Splits connection text into pairs in one left-to-right pass, then fills the named fields by
 * looking keys up in those pairs through Value. A repeated key therefore resolves the same way for
 * the fields and for later lookups. The provider tests look at Provider alone and trim it first,
 * since a quoted value is stored untrimmed.
 */
#include "platform/db/ConnectionString.h"

#include "platform/rtl/TextScan.h"

QString ConnectionString::Value(const QString& key) const
{
    // Runs backwards so that the last pair written is found first.
    for (qsizetype i = Items.size() - 1; i >= 0; --i)
        if (Items[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return Items[i].second;
    return QString();
}

bool ConnectionString::Contains(const QString& key) const
{
    for (const auto& item : Items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ConnectionString::IsEmbedded() const
{
    return Provider.trimmed().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool ConnectionString::IsSqlServer() const
{
    const QString p = Provider.trimmed();
    return p.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0 ||
           p.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0 ||
           p.startsWith(QLatin1String("MSOLEDBSQL"), Qt::CaseInsensitive);
}

ConnectionString ParseConnectionString(const QString& text)
{
    ConnectionString cs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // key
        qsizetype eq = text.indexOf(u'=', i);
        qsizetype semi = text.indexOf(u';', i);
        // A ";" before the next "=" ends a piece that has no value: in "abc;Server=x" the scan
        // jumps from 0 to 4 and reads "Server" next.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar q = text[i++];
            LeerDelimitado(text, i, q, value); // an unclosed quote runs to the end
            // Whatever follows the quoted value up to the next ";" is dropped, so it cannot become
            // part of the next key.
            semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            semi = text.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            // Without a closing ";" this is n + 1, which still ends the loop.
            i = end + 1;
        }
        if (!key.isEmpty())
            cs.Items.append({key, value});
    }
    cs.Provider = cs.Value(QStringLiteral("Provider"));
    cs.DataSource = cs.Value(QStringLiteral("Data Source"));
    // The second key name counts when the first is absent or empty.
    if (cs.DataSource.isEmpty())
        cs.DataSource = cs.Value(QStringLiteral("Server"));
    cs.InitialCatalog = cs.Value(QStringLiteral("Initial Catalog"));
    if (cs.InitialCatalog.isEmpty())
        cs.InitialCatalog = cs.Value(QStringLiteral("Database"));
    cs.ApplicationName = cs.Value(QStringLiteral("Application Name"));
    cs.UserId = cs.Value(QStringLiteral("User ID"));
    cs.Password = cs.Value(QStringLiteral("Password"));
    const QString integrated = cs.Value(QStringLiteral("Integrated Security")).trimmed();
    cs.IntegratedSecurity = integrated.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
                            integrated.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                            integrated.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    return cs;
}
