#pragma once
// Text comparison as the server's Spanish collations do it: case and accents
// ignored or kept as the collation name says (_CI/_CS, _AI/_AS), "ñ" a letter
// of its own after "n", trailing blanks ignored.
#include <QString>
#include <cstdint>

struct sqlite3;

enum CollationFlags : uint32_t {
    CollationCaseSensitive = 1,
    CollationAccentSensitive = 2,
};

// The collation given to new text columns when the database names none.
QString DefaultCollationName();
// Flags read from a server collation name ("Modern_Spanish_CI_AI" ...).
uint32_t CollationFlagsOf(const QString& name);

// Compares two UTF-8 texts; <0, 0, >0.
int CollationCompare(const char* a, int na, const char* b, int nb, uint32_t flags);
int CollationCompare(const QString& a, const QString& b, uint32_t flags);

// LIKE with % _ [set] [^set] and an optional escape character, compared
// with the given flags.
bool CollationLike(const QString& pattern, const QString& text, QChar escape, uint32_t flags);
// 1-based position of needle in text from start (1-based), 0 when absent.
int CollationIndexOf(const QString& needle, const QString& text, int start, uint32_t flags);

// Registers the collations on a handle (known names now, any other server
// collation name when SQLite first needs it) and the LIKE operator.
void RegisterCollations(sqlite3* db);
