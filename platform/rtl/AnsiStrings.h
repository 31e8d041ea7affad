#pragma once
// Locale-aware text comparison, as the platform's Ansi... routines: the
// program's locale is Spanish ("ñ" after "n", accents next to their letter).
#include <QString>

// < 0, 0 or > 0; ignoring case.
int AnsiCompareText(const QString& a, const QString& b);
// < 0, 0 or > 0; case-sensitive.
int AnsiCompareStr(const QString& a, const QString& b);
// Equality ignoring case (accents stay significant).
bool AnsiSameText(const QString& a, const QString& b);
