/*
 * Keeps the process-wide list of database engines and creates sessions from it. An engine
 * registers a name pattern with a factory; CreateDbSession finds the first pattern that fits the
 * provider and runs its factory. One mutex guards the list during registration, removal and
 * lookup, but is not held while a factory runs.
 */
#include "platform/db/DbSession.h"

#include "platform/db/ConnectionString.h"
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

// Built on first use, so an engine may register from a static initializer in another source file.
// Callers must hold RegistryMutex while they use the reference.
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

// Returns a copy of the factory, which stays valid after the lock is gone even if the engine is
// unregistered meanwhile. Patterns are tried in the order of registration, so "MSOLEDBSQL*"
// registered first wins over a later "MSOLEDBSQL19".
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
            // Replaced in place, so the pattern keeps its rank in the search.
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
    // An unknown provider and a factory that returns null end in the same error.
    std::unique_ptr<TDbSession> session = factory ? factory() : nullptr;
    if (!session)
        DatabaseError(ADOText::ProviderNotFound);
    return session;
}

QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    return ParseConnectionString(connectionString).Value(key);
}

SqlResult TDbSession::ExecuteReadOnly(const QString&, const std::vector<SqlParam>&, int)
{
    DatabaseError(QStringLiteral("Este motor de base de datos no puede ejecutar una sentencia de solo lectura."));
}
