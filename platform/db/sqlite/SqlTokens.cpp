/*
 * Cuts a T-SQL text into tokens, nests them by parentheses, and writes the result back in the
 * embedded engine's dialect or as T-SQL for messages. TokenizeSql runs first and drops blanks and
 * comments; GroupTokens turns a range of its tokens into a tree; NodesToSql and NodeToSql then
 * call each other to walk down that tree. A token keeps both its text as written and its bare
 * value, so quoting is undone once on reading and applied anew on writing. Malformed input raises
 * EDatabaseError instead of being repaired.
 */
#include "platform/db/sqlite/SqlTokens.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextScan.h"

#include <QSet>
#include <optional>


namespace {

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}

// Also reads the rest of a variable or ":name", so @a#1 is one token while @a-1 is three.
bool IsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

[[noreturn]] void Fail(const QString& message)
{
    throw EDatabaseError(message);
}

} // namespace

// At each position the token forms are tried in a fixed order, and every branch moves i forward or
// raises, so the loop ends. The order matters where forms share a first character: N'text' comes
// before names, 0x before numbers, and comments before the operators "-" and "/".
std::vector<SqlToken> TokenizeSql(const QString& sql)
{
    std::vector<SqlToken> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Without a value the token's value is its text. An empty value has to be passed explicitly:
    // '' must give an empty string, not its two quotes.
    auto push = [&](TokKind kind, qsizetype start, qsizetype end, std::optional<QString> value = std::nullopt) {
        SqlToken t;
        t.kind = kind;
        t.text = sql.mid(start, end - start);
        t.value = value ? *value : t.text;
        t.pos = int(start);
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 0;
            const qsizetype start = i;
            while (i < n) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
                    --depth;
                    i += 2;
                    if (depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                Fail(QStringLiteral("Falta la marca de fin de comentario '*/' (posición %1).").arg(start + 1));
            continue;
        }
        // Must be tested before plain names, or N'abc' would become the name N followed by a
        // string.
        const bool national = (c == u'N' || c == u'n') && i + 1 < n && sql[i + 1] == u'\'';
        if (c == u'\'' || national) {
            const qsizetype start = i;
            if (national)
                ++i;
            ++i;
            QString value;
            // Here i stands just past the opening quote; afterwards it has to be past the closing
            // one, because the token's text runs from start to i.
            if (!LeerDelimitado(sql, i, u'\'', value))
                Fail(QStringLiteral("Falta la comilla de cierre tras la cadena de caracteres '%1'.").arg(value));
            push(TokKind::String, start, i, value);
            out.back().national = national;
            continue;
        }
        // Double quotes delimit a name here, never a string. What differs is only the closing
        // character that is searched for.
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const qsizetype start = i++;
            QString value;
            if (!LeerDelimitado(sql, i, close, value))
                Fail(QStringLiteral("Falta el cierre del identificador delimitado '%1'.").arg(value));
            push(TokKind::QuotedIdent, start, i, value);
            continue;
        }
        if (c == u'0' && i + 1 < n && (sql[i + 1] == u'x' || sql[i + 1] == u'X')) {
            const qsizetype start = i;
            i += 2;
            while (i < n && isxdigit(sql[i].toLatin1()))
                ++i;
            // The value holds the digits without "0x"; a bare 0x gives an empty one.
            push(TokKind::Binary, start, i, sql.mid(start + 2, i - start - 2));
            continue;
        }
        // A leading dot counts as a number only when a digit follows, so .5 is one token and the
        // dot in T.Name remains a Dot.
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                // The exponent is looked at through j and taken only if a digit follows the
                // optional sign. Thus 1e5 is one number, while 1else is the number 1 followed by
                // the word else.
                qsizetype j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(TokKind::Number, start, i);
            continue;
        }
        if (c == u'@') {
            const qsizetype start = i;
            const bool global = i + 1 < n && sql[i + 1] == u'@';
            i += global ? 2 : 1;
            while (i < n && IsIdentPart(sql[i]))
                ++i;
            // The value leaves out "@" or "@@"; NodeToSql puts the single "@" of a variable back.
            push(global ? TokKind::GlobalVar : TokKind::Variable, start, i,
                 sql.mid(start + (global ? 2 : 1), i - start - (global ? 2 : 1)));
            continue;
        }
        if (c == u'?') {
            push(TokKind::Param, i, i + 1);
            // With an empty value NodeToSql writes a bare "?"; a value set later is appended to
            // the mark, as in ?3.
            out.back().value.clear();
            ++i;
            continue;
        }
        // A colon not followed by the start of a name matches no other branch either and ends in
        // the syntax error below.
        if (c == u':' && i + 1 < n && IsIdentStart(sql[i + 1])) {
            const qsizetype start = i++;
            while (i < n && IsIdentPart(sql[i]))
                ++i;
            push(TokKind::Param, start, i, sql.mid(start + 1, i - start - 1));
            continue;
        }
        if (IsIdentStart(c)) {
            const qsizetype start = i;
            while (i < n && IsIdentPart(sql[i]))
                ++i;
            push(TokKind::Ident, start, i);
            // Only plain words get upper and reserved. A bracketed [ORDER] keeps both unset, so
            // IsWord does not match it and it is written as a quoted name.
            out.back().upper = out.back().text.toUpper();
            out.back().reserved = IsReservedWord(out.back().upper);
            continue;
        }
        // The continue in each case resumes the outer while loop; other characters leave the
        // switch and are tried as operators.
        switch (c.unicode()) {
        case u'(': push(TokKind::LParen, i, i + 1); ++i; continue;
        case u')': push(TokKind::RParen, i, i + 1); ++i; continue;
        case u',': push(TokKind::Comma, i, i + 1); ++i; continue;
        case u'.': push(TokKind::Dot, i, i + 1); ++i; continue;
        case u';': push(TokKind::Semicolon, i, i + 1); ++i; continue;
        default: break;
        }
        // Pairs go before single characters, or <= would be split into two operators. A lone "!"
        // is in neither list and is refused.
        static const char* const twoChar[] = {"<>", "!=", ">=", "<=", "!<", "!>", "||"};
        bool matched = false;
        if (i + 1 < n) {
            const QString two = sql.mid(i, 2);
            for (const char* op : twoChar) {
                if (two == QLatin1String(op)) {
                    push(TokKind::Op, i, i + 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("+-*/%=<>&|^~").contains(c)) {
            push(TokKind::Op, i, i + 1);
            ++i;
            continue;
        }
        Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(c));
    }
    return out;
}

void FailNestedTooDeeply()
{
    throw EDatabaseError(QStringLiteral("Alguna parte de la instrucción SQL está anidada a demasiada profundidad. "
                                        "Vuelva a escribir la consulta o divídala en consultas más pequeñas."));
}

// Deeper nesting is refused here, before anything recurses over the tree.
SqlNodes GroupTokens(const std::vector<SqlToken>& tokens, size_t begin, size_t end)
{
    SqlNodes root;
    // The stack holds the child list of each open group, innermost last, with root at the bottom.
    // Only the innermost list grows, so the lists further out are not reallocated and the pointers
    // to them stay valid until their groups close.
    std::vector<SqlNodes*> stack{&root};
    std::vector<SqlNode*> openers;
    // nesting at each open group; NOT and signs in a row nest as parentheses do
    std::vector<size_t> depth{0};
    // Counts the prefix operators met in a row since the last other token.
    size_t prefixes = 0;
    for (size_t i = begin; i < end; ++i) {
        const SqlToken& t = tokens[i];
        // Signs are counted without telling unary from binary: in a - b the minus counts 1 and b
        // sets the count back to 0.
        if (t.IsWord("NOT") || t.IsOp("-") || t.IsOp("+") || t.IsOp("~")) {
            if (depth.back() + ++prefixes > kMaxSqlNesting)
                FailNestedTooDeeply();
        } else if (t.kind != TokKind::LParen) {
            prefixes = 0;
        }
        if (t.kind == TokKind::LParen) {
            // A group lies one level below the prefixes before it: at the top level, NOT NOT (
            // opens at depth 0 + 2 + 1 = 3. Those levels last until the group closes, and counting
            // starts over inside it.
            depth.push_back(depth.back() + prefixes + 1);
            prefixes = 0;
            if (depth.back() > kMaxSqlNesting)
                FailNestedTooDeeply();
            SqlNode g;
            g.tok = t;
            g.group = true;
            stack.back()->push_back(std::move(g));
            // Taken after the push, as the node must already be in its final place when its child
            // list goes on the stack.
            SqlNode* node = &stack.back()->back();
            stack.push_back(&node->kids);
        } else if (t.kind == TokKind::RParen) {
            // Only root is left on the stack, so this parenthesis closes nothing.
            if (stack.size() == 1)
                throw EDatabaseError(QStringLiteral("Sintaxis incorrecta cerca de ')'."));
            stack.pop_back();
            depth.pop_back();
        } else {
            SqlNode node;
            node.tok = t;
            stack.back()->push_back(std::move(node));
        }
    }
    if (stack.size() != 1)
        throw EDatabaseError(QStringLiteral("Sintaxis incorrecta: falta un paréntesis de cierre ')'."));
    return root;
}

// NodeToSql writes a Raw token through its default branch with no quoting, so names and strings in
// the text must be quoted beforehand.
SqlNode RawNode(const QString& text)
{
    SqlNode n;
    n.tok.kind = TokKind::Raw;
    n.tok.text = text;
    n.tok.value = text;
    return n;
}

// The parentheses come from the group flag when the node is written, so kids must not contain
// them.
SqlNode GroupNode(SqlNodes kids)
{
    SqlNode n;
    n.group = true;
    n.tok.kind = TokKind::LParen;
    n.tok.text = QStringLiteral("(");
    n.kids = std::move(kids);
    return n;
}

// A quote inside the name is doubled: a"b becomes "a""b".
QString QuoteName(const QString& name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

QString QuoteString(const QString& text)
{
    QString s = text;
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

// Decides how NodeToSql writes a plain word: one in the list goes out bare in capitals, any other
// as a quoted name. Adding a word here therefore changes every unbracketed column or table of that
// name. The set is built once, on first use.
bool IsReservedWord(const QString& word)
{
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN",
            "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED",
            "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTINUE",
            "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_USER", "CURSOR", "DATABASE", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC",
            "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE",
            "EXISTS", "EXIT", "FETCH", "FILE", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT",
            "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT",
            "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "MERGE", "NATIONAL", "NOCHECK",
            "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPTION", "OR",
            "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRIMARY", "PRINT", "PROC", "PROCEDURE",
            "PUBLIC", "RAISERROR", "READ", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN",
            "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "RULE", "SAVE", "SCHEMA", "SELECT",
            "SESSION_USER", "SET", "SETUSER", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE", "TEXTSIZE", "THEN",
            "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "UNION", "UNIQUE", "UNPIVOT", "UPDATE",
            "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH"};
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words.contains(word.toUpper());
}

bool IsParameterLiteral(const SqlToken& t)
{
    if (t.kind == TokKind::String)
        return true;
    // Digits only: a number with a dot or an exponent is refused and stays in the statement's
    // text.
    if (t.kind != TokKind::Number || t.text.isEmpty() || t.text.size() > 19)
        return false;
    for (const QChar c : t.text)
        if (c < u'0' || c > u'9')
            return false;
    // Up to 18 digits always fit. At 19 both texts have equal length, so comparing them as text
    // orders them as numbers: 9223372036854775807 passes and 9223372036854775808 does not.
    return t.text.size() < 19 || t.text <= QLatin1String("9223372036854775807");
}

// Expects a token that IsParameterLiteral accepted; the conversion is not checked, and a text such
// as 1.5 would silently give 0.
Variant LiteralValue(const SqlToken& t)
{
    if (t.kind == TokKind::Number)
        return Variant(int64_t(t.text.toLongLong()));
    return Variant(t.value);
}

QString LiteralParameter(int slot)
{
    return QStringLiteral("$q") + QString::number(slot);
}

QString NodeToSql(const SqlNode& node)
{
    if (node.group)
        return u'(' + NodesToSql(node.kids) + u')';
    const SqlToken& t = node.tok;
    // Tested before the kind, so the literal's own text is left out and its value has to be bound
    // under the parameter's name.
    if (t.verbatim && t.slot >= 0)
        return LiteralParameter(t.slot);
    switch (t.kind) {
    case TokKind::Ident:
        return t.reserved ? t.upper : QuoteName(t.value);
    case TokKind::QuotedIdent: return QuoteName(t.value);
    // The N of a national text is not written: N'it''s' comes out as 'it''s'.
    case TokKind::String: return QuoteString(t.value);
    // The engine's X'..' needs whole bytes, so an odd count of digits gets a zero in front: 0xABC
    // becomes X'0ABC'.
    case TokKind::Binary: return QStringLiteral("X'") + (t.value.size() % 2 ? u'0' + t.value : t.value) + u'\'';
    case TokKind::Variable:
    case TokKind::Param: {
        // variables keep their "@": the engine binds them from the batch's own
        const QString p = t.kind == TokKind::Variable ? u'@' + t.value
                          : t.text == QLatin1String("?") ? u'?' + t.value
                                                         : u':' + t.value;
        return t.asDate ? QStringLiteral("tsql_todate(") + p + u')' : p;
    }
    case TokKind::Op:
        // "Not less than" and "not greater than" have no such spelling in SQLite and turn into
        // their equivalents.
        if (t.text == QLatin1String("!<"))
            return QStringLiteral(">=");
        if (t.text == QLatin1String("!>"))
            return QStringLiteral("<=");
        return t.text;
    default: return t.text;
    }
}

QString NodesToSql(const SqlNodes& nodes)
{
    QString out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SqlNode& n = nodes[i];
        const bool dot = n.Is(TokKind::Dot);
        const bool prevDot = i > 0 && nodes[i - 1].Is(TokKind::Dot);
        // No blank goes around a dot or before a comma, so dbo.T , x is written as "dbo"."T", "x".
        if (i > 0 && !dot && !prevDot && !n.Is(TokKind::Comma))
            out += u' ';
        out += NodeToSql(n);
    }
    return out;
}

// Uses each token's text as written, brackets and case included. Comments are gone and spacing is
// evened out: a  +b reads a + b.
QString NodesToText(const SqlNodes& nodes)
{
    QString out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SqlNode& n = nodes[i];
        const bool dot = n.Is(TokKind::Dot);
        const bool prevDot = i > 0 && nodes[i - 1].Is(TokKind::Dot);
        if (i > 0 && !dot && !prevDot && !n.Is(TokKind::Comma))
            out += u' ';
        out += n.group ? u'(' + NodesToText(n.kids) + u')' : n.tok.text;
    }
    return out;
}
