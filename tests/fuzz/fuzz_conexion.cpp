// The connection-text parser on any text: it never fails, and the parts it
// reports are the values of its own key list.
#include "FuzzApoyo.h"
#include "platform/db/ConnectionString.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConnectionString c = ParseConnectionString(fuzz::Texto(data, size));
    for (const auto& item : c.Items)
        if (!c.Contains(item.first))
            std::abort();
    if (c.Contains(QStringLiteral("Data Source")) && c.Value(QStringLiteral("Data Source")) != c.DataSource)
        std::abort();
    c.IsEmbedded();
    c.IsSqlServer();
    return 0;
}
