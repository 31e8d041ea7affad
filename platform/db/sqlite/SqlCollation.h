#pragma once
// Text comparison as the server's collations do it: case and accents ignored
// or kept as the collation name says (_CI/_CS, _AI/_AS), "ñ" a letter of its
// own after "n" only in the Spanish collations, trailing blanks ignored.
#include <QString>
#include <cstdint>

struct sqlite3;

enum CollationFlags : uint32_t {
    CollationCaseSensitive = 1,
    CollationAccentSensitive = 2,
    CollationSpanish = 4, // "ñ" is a letter after "n", not an accented "n"
};

// Version of the comparison rules; an index built under an older one must be
// rebuilt before it is used.
constexpr int kCollationVersion = 2;

// The collation given to new text columns when the database names none.
QString DefaultCollationName();
// The server's spelling of a collation name ("sql_latin1_general_cp1_ci_ai" ->
// "SQL_Latin1_General_CP1_CI_AI"); empty when the server knows no such name.
QString CanonicalCollationName(const QString& name);
// Flags read from a server collation name ("Modern_Spanish_CI_AI" ...).
uint32_t CollationFlagsOf(const QString& name);

// Compares two UTF-8 texts; <0, 0, >0.
int CollationCompare(const char* a, int na, const char* b, int nb, uint32_t flags);
int CollationCompare(const QString& a, const QString& b, uint32_t flags);

// LIKE with % _ [set] [^set] and an optional escape character, compared
// with the given flags; trailing blanks of the text do not count.
bool CollationLike(const QString& pattern, const QString& text, QChar escape, uint32_t flags);
// 1-based position of needle in text from start (1-based), 0 when absent.
int CollationIndexOf(const QString& needle, const QString& text, int start, uint32_t flags);
// Every occurrence of find in text, left to right, replaced by with.
QString CollationReplace(const QString& text, const QString& find, const QString& with, uint32_t flags,
                         qsizetype maxSize = -1, bool* tooBig = nullptr);

// Registers the collations on a handle (known names now, any other server
// collation name when SQLite first needs it), the LIKE operator and
// tsql_like(value, pattern, escape, flags), whose flags the dialect decides.
void RegisterCollations(sqlite3* db);
