#include "platform/rtl/AnsiStrings.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator& Collator(bool caseSensitive)
{
    // QCollator is not thread-safe: one pair per thread.
    thread_local QCollator ci = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Spain));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    thread_local QCollator cs = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Spain));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return caseSensitive ? cs : ci;
}

} // namespace

int AnsiCompareText(const QString& a, const QString& b)
{
    const int r = Collator(false).compare(a, b);
    return r;
}

int AnsiCompareStr(const QString& a, const QString& b)
{
    const int r = Collator(true).compare(a, b);
    if (r != 0)
        return r;
    // The collator may call distinct texts equal; keep the order total.
    return a.compare(b);
}

bool AnsiSameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
