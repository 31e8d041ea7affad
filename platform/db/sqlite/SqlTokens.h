#pragma once
// T-SQL text cut into tokens, and tokens grouped by parentheses. The dialect
// layer rewrites these, so literals, bracketed names and comments are never
// touched by a text search.
#include "platform/rtl/Variant.h"

#include <QString>
#include <vector>

enum class TokKind {
    Ident,       // plain word: keyword or name
    QuotedIdent, // [name] or "name"
    String,      // 'text' (N'text' too, see National)
    Number,
    Binary,      // 0x0A1B
    Variable,    // @name
    GlobalVar,   // @@NAME
    Param,       // ? or :name
    Op,          // + - * / % = <> != < > <= >= !< !> & | ^ ~ ||
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    Raw, // already in the engine's dialect: written as it stands
};

struct SqlToken {
    TokKind kind = TokKind::Raw;
    QString text;  // as written (Raw: the output text)
    QString value; // name without brackets, string without quotes
    QString upper; // plain identifiers: the text in capitals
    bool national = false;
    bool reserved = false; // plain identifier that is a reserved word
    bool asDate = false;   // parameter that stands for a DATETIME value
    int pos = 0;           // offset in the statement text
    // Translation by shape: a literal with a slot that the dialect copies
    // unchanged (verbatim) is written as the parameter "$q<slot>", which the
    // engine binds to the literal's value (LiteralValue).
    int slot = -1;
    bool verbatim = false;
    // A text compared with a number converts to the number's type, as on the
    // server: the castSpan nodes this one starts are written as a conversion
    // to castTo from castFrom.
    QString castTo, castFrom;
    int castSpan = 0;

    // Plain identifier, compared without regard to case.
    template <size_t N>
    bool IsWord(const char (&word)[N]) const
    {
        return kind == TokKind::Ident && upper.size() == qsizetype(N - 1) && upper == QLatin1String(word, N - 1);
    }
    template <size_t N>
    bool IsOp(const char (&op)[N]) const
    {
        return kind == TokKind::Op && text.size() == qsizetype(N - 1) && text == QLatin1String(op, N - 1);
    }
    bool IsName() const { return kind == TokKind::Ident || kind == TokKind::QuotedIdent; }
};

// Raises EDatabaseError for an unclosed quote, bracket or comment.
std::vector<SqlToken> TokenizeSql(const QString& sql);

// One token, or a parenthesised group with its content.
struct SqlNode {
    SqlToken tok;       // the token, or "(" of a group
    bool group = false; // kids hold what stands between the parentheses
    std::vector<SqlNode> kids;

    template <size_t N>
    bool IsWord(const char (&word)[N]) const
    {
        return !group && tok.IsWord(word);
    }
    template <size_t N>
    bool IsOp(const char (&op)[N]) const
    {
        return !group && tok.IsOp(op);
    }
    bool Is(TokKind k) const { return !group && tok.kind == k; }
};
using SqlNodes = std::vector<SqlNode>;

// Deepest nesting of a statement (parentheses, NOT, operands of one chain)
// the engine follows: below the stack's reach and SQLite's expression depth.
constexpr size_t kMaxSqlNesting = 256;
// The server's refusal of a statement nested deeper than that.
[[noreturn]] void FailNestedTooDeeply();

// Raises EDatabaseError for unbalanced parentheses and too deep nesting.
SqlNodes GroupTokens(const std::vector<SqlToken>& tokens, size_t begin, size_t end);

SqlNode RawNode(const QString& text);
SqlNode GroupNode(SqlNodes kids);

// Writes nodes back as text in the engine's dialect (names double-quoted,
// keywords upper-case, one blank between tokens).
QString NodesToSql(const SqlNodes& nodes);
QString NodeToSql(const SqlNode& node);
// The original T-SQL text of nodes, for messages.
QString NodesToText(const SqlNodes& nodes);

// A literal that can stand for a parameter: any text, and integers that fit
// in 64 bits (other numbers keep their exact text).
bool IsParameterLiteral(const SqlToken& token);
// Its value, as SQLite reads the literal.
Variant LiteralValue(const SqlToken& token);
// "$q<slot>": no statement can write one, as "$" starts no token of the dialect.
QString LiteralParameter(int slot);

QString QuoteName(const QString& name);      // "name"
QString QuoteString(const QString& text);    // 'text' with quotes doubled
bool IsReservedWord(const QString& word);    // T-SQL reserved keyword
