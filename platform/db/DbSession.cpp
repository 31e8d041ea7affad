#include "platform/db/DbSession.h"

#include "platform/db/TADOConnection.h"

#include <QMutex>
#include <algorithm>
#include <QPair>

namespace {

struct TProvider {
    QString Pattern;
    TDbSessionFactory Factory;
};

QMutex& RegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<TProvider>& Registry()
{
    static std::vector<TProvider> providers;
    return providers;
}

bool Matches(const QString& pattern, const QString& provider)
{
    if (pattern.endsWith(u'*'))
        return provider.startsWith(pattern.chopped(1), Qt::CaseInsensitive);
    return provider.compare(pattern, Qt::CaseInsensitive) == 0;
}

TDbSessionFactory FactoryOf(const QString& provider)
{
    const QString name = provider.trimmed();
    if (name.isEmpty())
        return {};
    QMutexLocker lock(&RegistryMutex());
    for (const TProvider& p : Registry())
        if (Matches(p.Pattern, name))
            return p.Factory;
    return {};
}

} // namespace

void RegisterDbProvider(const QString& pattern, TDbSessionFactory factory)
{
    const QString key = pattern.trimmed();
    QMutexLocker lock(&RegistryMutex());
    for (TProvider& p : Registry())
        if (p.Pattern.compare(key, Qt::CaseInsensitive) == 0) {
            p.Factory = std::move(factory);
            return;
        }
    Registry().push_back({key, std::move(factory)});
}

void UnregisterDbProvider(const QString& pattern)
{
    const QString key = pattern.trimmed();
    QMutexLocker lock(&RegistryMutex());
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const TProvider& p) { return p.Pattern.compare(key, Qt::CaseInsensitive) == 0; }),
            r.end());
}

bool DbProviderRegistered(const QString& provider) { return static_cast<bool>(FactoryOf(provider)); }

std::unique_ptr<TDbSession> CreateDbSession(const QString& provider)
{
    const TDbSessionFactory factory = FactoryOf(provider);
    std::unique_ptr<TDbSession> session = factory ? factory() : nullptr;
    if (!session)
        DatabaseError(ADOText::ProviderNotFound);
    return session;
}

QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    const QString& text = connectionString;
    const qsizetype n = text.size();
    QString found;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        qsizetype semi = text.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString name = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            found = value;
    }
    return found;
}
