// Cutting a T-SQL batch into statements. Statements in a batch need no ";":
// a statement ends where the next one begins, which each kind of statement
// decides for itself.
#include "platform/db/sqlite/TSqlDialect.h"

#include "platform/rtl/Exceptions.h"

#include <QSet>

namespace {

using Tokens = std::vector<SqlToken>;

// Decides where a statement without ";" stops, so the set also holds words that Parse refuses,
// such as PRINT or MERGE: they end the statement before them and are then named in the error. ELSE
// is here so that the body of an IF stops before it. The token kind is tested too, so a string
// literal 'SELECT' does not match.
bool IsStatementStart(const SqlToken& t)
{
    static const QSet<QString> words = {"USE",      "CREATE", "DROP",   "ALTER",  "EXEC",    "EXECUTE", "BACKUP",
                                        "RESTORE",  "IF",     "ELSE",   "BEGIN",  "COMMIT",  "ROLLBACK", "DECLARE",
                                        "TRUNCATE", "PRINT",  "GO",     "MERGE",  "WHILE",   "RETURN",  "INSERT",
                                        "DELETE",   "UPDATE", "SET",    "SELECT", "WITH",    "GRANT",   "REVOKE",
                                        "DENY"};
    return t.kind == TokKind::Ident && words.contains(t.upper);
}

// Walks the token list with one cursor, the index passed by reference to Parse. The Skip methods
// take an index and return the index after what they recognised, leaving the cursor alone, so they
// can be nested and combined freely. When what they look for is optional and absent, they mostly
// return the index unchanged.
class Splitter {
public:
    explicit Splitter(const QString& sql) : m_sql(sql), m_t(TokenizeSql(sql)) {}

    // Parse needs a valid index, so separators are skipped and the end is tested before each call.
    // A batch of nothing but ";" and GO gives an empty vector.
    std::vector<RawStatement> Run()
    {
        std::vector<RawStatement> out;
        size_t i = 0;
        while (true) {
            while (i < m_t.size() && (m_t[i].kind == TokKind::Semicolon || m_t[i].IsWord("GO")))
                ++i;
            if (i >= m_t.size())
                break;
            // Parse moves i past the statement it returns, which is what makes this loop advance.
            out.push_back(Parse(i));
        }
        return out;
    }

private:
    const SqlToken* At(size_t i) const { return i < m_t.size() ? &m_t[i] : nullptr; }
    // Bounds-checked comparison: an index past the end is simply no match, so callers can look one
    // or two tokens ahead without testing the size first.
    template <size_t N>
    bool Word(size_t i, const char (&w)[N]) const
    {
        return i < m_t.size() && m_t[i].IsWord(w);
    }

    // Builds a statement from the half-open token range [b, e); b must be a valid index, e may
    // equal the token count. The tokens are copied, so the numbering below leaves m_t as it was.
    RawStatement Make(size_t b, size_t e) const
    {
        RawStatement r;
        r.tokens.assign(m_t.begin() + qsizetype(b), m_t.begin() + qsizetype(e));
        const int start = m_t[b].pos;
        // The text runs up to the position of the following token, not to the end of the last one,
        // so whatever lies between them is included and the outer blanks are trimmed.
        const int end = e < m_t.size() ? m_t[e].pos : int(m_sql.size());
        r.text = m_sql.mid(start, end - start).trimmed();
        // positional parameters keep their order when clauses move (TOP becomes LIMIT)
        int n = 0;
        // The ordinal is stored in value and starts at 1 in every call: in "SELECT TOP ? a FROM t
        // WHERE b = ?" the first marker gets "1" and the second "2", wherever the translation
        // later puts them.
        for (SqlToken& t : r.tokens)
            if (t.kind == TokKind::Param && t.text == QLatin1String("?"))
                t.value = QString::number(++n);
        return r;
    }

    // Skips one parenthesised group starting at i ("("), returns the index after it.
    size_t SkipGroup(size_t i) const
    {
        // For "(a, (b))" depth goes 1, 2, 1, 0, and the index after the last ")" is returned.
        // Running out of tokens first means the group was left open, which is an error rather than
        // an end of statement.
        int depth = 0;
        for (; i < m_t.size(); ++i) {
            if (m_t[i].kind == TokKind::LParen)
                ++depth;
            else if (m_t[i].kind == TokKind::RParen && --depth == 0)
                return i + 1;
        }
        throw EDatabaseError(QStringLiteral("Sintaxis incorrecta: falta un paréntesis de cierre ')'."));
    }

    // A name, possibly qualified (a.b.c, a..c).
    size_t SkipName(size_t i) const
    {
        // Without a name at i the index comes back unchanged, so callers use this for optional
        // names as well.
        if (i >= m_t.size() || !m_t[i].IsName())
            return i;
        ++i;
        while (i < m_t.size() && m_t[i].kind == TokKind::Dot) {
            ++i;
            // Repeated dots stand for an omitted part: "db..t" is name, dot, dot, name, and the
            // result is i + 4.
            while (i < m_t.size() && m_t[i].kind == TokKind::Dot)
                ++i;
            if (i < m_t.size() && m_t[i].IsName())
                ++i;
        }
        return i;
    }

    // A value of a command: literal, name or variable, with an optional sign.
    size_t SkipValue(size_t i) const
    {
        if (i < m_t.size() && m_t[i].kind == TokKind::Op && (m_t[i].text == u'-' || m_t[i].text == u'+'))
            ++i;
        if (i >= m_t.size())
            return i;
        // A name is taken with its qualifiers; for other kinds exactly one token is taken,
        // whatever it is.
        if (m_t[i].IsName())
            return SkipName(i);
        return i + 1;
    }

    // Option lists: WORD [= value] {, WORD [= value]} and MOVE 'a' TO 'b'.
    size_t SkipOptions(size_t i) const
    {
        while (i < m_t.size()) {
            // MOVE is tested before the general case because it is an identifier too, but takes
            // two values joined by TO instead of "= value".
            if (Word(i, "MOVE")) {
                i = SkipValue(i + 1);
                if (Word(i, "TO"))
                    i = SkipValue(i + 1);
            } else if (m_t[i].kind == TokKind::Ident) {
                ++i;
                if (i < m_t.size() && m_t[i].IsOp("="))
                    i = SkipValue(i + 1);
            } else {
                break;
            }
            // Only a comma continues the list. In "WITH FILE = 1, REPLACE USE x" the list stops
            // after REPLACE, and USE is left to open the next statement.
            if (i < m_t.size() && m_t[i].kind == TokKind::Comma)
                ++i;
            else
                break;
        }
        return i;
    }

    // CASE ... END inside an expression: its ELSE and END start no statement.
    // True while t is part of such a CASE (cases counts the open ones).
    static bool InCase(const SqlToken& t, int& cases)
    {
        // Must see the tokens in order and once each, since it updates cases. In "CASE WHEN a = 1
        // THEN 2 ELSE 3 END SELECT" the count is 1 from CASE on, so ELSE is skipped; END brings it
        // back to 0 but still counts as part of the CASE; SELECT is then free to cut.
        if (t.IsWord("CASE")) {
            ++cases;
            return true;
        }
        if (cases > 0 && t.IsWord("END")) {
            --cases;
            return true;
        }
        return cases > 0;
    }

    // An expression runs to ";", to the first word that starts a statement or,
    // in a list, to the next comma.
    size_t SkipExpression(size_t i, bool inList) const
    {
        int depth = 0, cases = 0;
        for (; i < m_t.size(); ++i) {
            const SqlToken& t = m_t[i];
            if (t.kind == TokKind::LParen)
                ++depth;
            else if (t.kind == TokKind::RParen)
                --depth;
            else if (depth == 0 && !InCase(t, cases) &&
                     (t.kind == TokKind::Semicolon || (inList && t.kind == TokKind::Comma) || IsStatementStart(t)))
                break;
        }
        return i;
    }

    // A DML statement runs to ";" or to the first word that starts another one.
    size_t SkipDml(size_t i) const
    {
        const bool isInsert = Word(i, "INSERT");
        const bool isUpdate = Word(i, "UPDATE");
        const bool isWith = Word(i, "WITH");
        // A SELECT statement has already used up its own SELECT; for an INSERT the flag stays
        // false until the SELECT that supplies its rows appears.
        bool selectSeen = Word(i, "SELECT");
        bool setSeen = false;
        bool valuesSeen = false;
        bool mainSeen = !isWith;
        int depth = 0, cases = 0;
        // Steps over the opening keyword, which would otherwise count as the start of the next
        // statement.
        ++i;
        for (; i < m_t.size(); ++i) {
            const SqlToken& t = m_t[i];
            if (t.kind == TokKind::LParen) {
                ++depth;
                continue;
            }
            if (t.kind == TokKind::RParen) {
                --depth;
                continue;
            }
            // Subqueries, column lists and the bodies of common table expressions lie inside
            // parentheses and are passed over whole. InCase is not called there, so a
            // parenthesised CASE does not change the count.
            if (depth > 0 || InCase(t, cases))
                continue;
            if (t.kind == TokKind::Semicolon)
                return i;
            // After VALUES an INSERT has its rows, so in "INSERT INTO t VALUES (1) SELECT 2" the
            // SELECT is a statement of its own.
            if (t.IsWord("VALUES"))
                valuesSeen = true;
            if (!IsStatementStart(t))
                continue;
            const SqlToken* prev = i > 0 ? &m_t[i - 1] : nullptr;
            if (t.IsWord("SELECT")) {
                // A SELECT right after a set operator continues the same query; ALL covers UNION
                // ALL, where the operator is one token further back.
                if (prev && (prev->IsWord("UNION") || prev->IsWord("ALL") || prev->IsWord("EXCEPT") ||
                             prev->IsWord("INTERSECT")))
                    continue;
                // Accepts one SELECT that belongs to the statement: the source of "INSERT INTO t
                // SELECT ..." or the main query after "WITH c AS (...)". A second one at depth 0
                // starts a new statement, as in "INSERT INTO t SELECT 1 SELECT 2".
                if (((isInsert && !valuesSeen) || !mainSeen) && !selectSeen) {
                    selectSeen = true;
                    mainSeen = true;
                    continue;
                }
                return i;
            }
            if (t.IsWord("WITH")) {
                // table hints: WITH (NOLOCK); TOP n WITH TIES
                if (i + 1 < m_t.size() && (m_t[i + 1].kind == TokKind::LParen || m_t[i + 1].IsWord("TIES")))
                    continue;
                return i;
            }
            // The first SET belongs to the UPDATE; in "UPDATE t SET a = 1 SET NOCOUNT ON" the
            // second one cuts.
            if (t.IsWord("SET") && isUpdate && !setSeen) {
                setSeen = true;
                continue;
            }
            if (!mainSeen && (t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE"))) {
                mainSeen = true;
                continue;
            }
            return i;
        }
        return i;
    }

    // Takes the statement that starts at token i and leaves i on the first token after it. i must
    // be a valid index. The branches find the end from the grammar of each kind, and a form they
    // do not accept raises EDatabaseError, which abandons the whole batch.
    RawStatement Parse(size_t& i)
    {
        const size_t b = i;
        const SqlToken& t = m_t[i];
        // Moves the caller's cursor and builds the statement from b, the start saved before the
        // cursor changes.
        auto finish = [&](size_t e) {
            i = e;
            return Make(b, e);
        };
        if (t.kind == TokKind::LParen)
            return finish(SkipDml(i));
        // A statement opens with a word; a variable or a comma in this place is a syntax error.
        if (t.kind != TokKind::Ident)
            throw EDatabaseError(QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(t.text));
        if (t.IsWord("USE"))
            return finish(SkipName(i + 1));
        if (t.IsWord("SET")) {
            size_t j = i + 1;
            if (Word(j, "TRANSACTION")) {
                j += 1;
                if (Word(j, "ISOLATION"))
                    ++j;
                if (Word(j, "LEVEL"))
                    ++j;
                // READ UNCOMMITTED, READ COMMITTED and REPEATABLE READ are two words; the other
                // levels, such as SERIALIZABLE, are one.
                if (Word(j, "READ") || Word(j, "REPEATABLE"))
                    j += 2;
                else if (j < m_t.size())
                    ++j;
                // Adding 2 can go past the end when the second word is absent, so the index is
                // clamped before Make uses it.
                return finish(std::min(j, m_t.size()));
            }
            // Takes the table name and one more token, its ON or OFF.
            if (Word(j, "IDENTITY_INSERT"))
                return finish(std::min(SkipName(j + 1) + 1, m_t.size()));
            // The scan starts at the "=", which is passed like any other token. Commas do not stop
            // it, since a SET assigns a single variable.
            if (j < m_t.size() && m_t[j].kind == TokKind::Variable)
                return finish(SkipExpression(j + 1, false));
            // Other options are one word and one value, as in "SET NOCOUNT ON" or "SET DATEFORMAT
            // dmy". For a lone SET at the end j + 1 is past the last token, and the clamp brings
            // it back.
            return finish(std::min(SkipValue(j + 1), m_t.size()));
        }
        if (t.IsWord("IF")) {
            size_t j = i + 1;
            int depth = 0, cases = 0;
            // The condition has no closing word, so it ends at the first statement word outside
            // parentheses and CASE: in "IF EXISTS (SELECT 1 FROM t) DROP TABLE t" the SELECT is at
            // depth 1 and DROP ends it.
            for (; j < m_t.size(); ++j) {
                if (m_t[j].kind == TokKind::LParen)
                    ++depth;
                else if (m_t[j].kind == TokKind::RParen)
                    --depth;
                else if (depth == 0 && !InCase(m_t[j], cases) && IsStatementStart(m_t[j]))
                    break;
            }
            RawStatement r = Make(b, j);
            r.tokens.erase(r.tokens.begin()); // the IF: tokens keep the condition
            if (r.tokens.empty() || j >= m_t.size())
                throw EDatabaseError(QStringLiteral("Sintaxis incorrecta: falta la instrucción de IF."));
            i = j;
            // BEGIN TRAN is a statement of its own and may be the body; any other BEGIN would open
            // a block.
            if (Word(i, "BEGIN") && !Word(i + 1, "TRAN") && !Word(i + 1, "TRANSACTION"))
                Unsupported(QStringLiteral("bloques BEGIN ... END"));
            // The body is parsed by recursion, so in nested IFs an ELSE goes to the nearest one:
            // the inner call looks for it before this one does.
            r.body = std::make_shared<RawStatement>(Parse(i));
            if (Word(i, "ELSE")) {
                ++i;
                r.elseBody = std::make_shared<RawStatement>(Parse(i));
            }
            // Make saw the condition alone, so the text is taken again from the IF to the end of
            // its last branch.
            r.text = m_sql.mid(m_t[b].pos, (i < m_t.size() ? m_t[i].pos : int(m_sql.size())) - m_t[b].pos).trimmed();
            return r;
        }
        if (t.IsWord("DECLARE")) {
            // DECLARE @a type [= value] {, @b type [= value]}
            size_t j = i + 1;
            while (j < m_t.size() && m_t[j].kind == TokKind::Variable) {
                ++j;
                if (Word(j, "AS"))
                    ++j;
                if (Word(j, "TABLE") || Word(j, "CURSOR"))
                    Unsupported(QStringLiteral("DECLARE ... ") + m_t[j].text.toUpper());
                // The type is a name with an optional group for its size, such as VARCHAR(40) or
                // DECIMAL(18,2).
                j = SkipName(j);
                if (j < m_t.size() && m_t[j].kind == TokKind::LParen)
                    j = SkipGroup(j);
                // With inList the value stops at the comma: in "DECLARE @a INT = 1, @b INT" it is
                // just 1, and the loop goes on with @b.
                if (j < m_t.size() && m_t[j].IsOp("="))
                    j = SkipExpression(j + 1, true);
                if (j < m_t.size() && m_t[j].kind == TokKind::Comma)
                    ++j;
                else
                    break;
            }
            // The index has not moved, so no variable followed DECLARE.
            if (j == i + 1)
                Unsupported(QStringLiteral("DECLARE sin variable"));
            return finish(j);
        }
        if (t.IsWord("BEGIN")) {
            if (!Word(i + 1, "TRAN") && !Word(i + 1, "TRANSACTION"))
                Unsupported(QStringLiteral("bloques BEGIN ... END"));
            size_t j = i + 2;
            // The transaction name is optional. The second test keeps "BEGIN TRAN INSERT ..." from
            // taking INSERT as the name.
            if (j < m_t.size() && m_t[j].IsName() && !IsStatementStart(m_t[j]))
                ++j;
            return finish(j);
        }
        if (t.IsWord("KILL")) {
            // the process number; its form is checked with the statement
            size_t j = i + 1;
            if (j < m_t.size() && m_t[j].kind != TokKind::Semicolon && !IsStatementStart(m_t[j]))
                ++j;
            return finish(j);
        }
        if (t.IsWord("COMMIT") || t.IsWord("ROLLBACK")) {
            size_t j = i + 1;
            if (Word(j, "TRAN") || Word(j, "TRANSACTION") || Word(j, "WORK"))
                ++j;
            if (j < m_t.size() && m_t[j].IsName() && !IsStatementStart(m_t[j]))
                ++j;
            return finish(j);
        }
        if (t.IsWord("CREATE")) {
            size_t j = i + 1;
            if (Word(j, "DATABASE")) {
                j = SkipName(j + 1);
                if (Word(j, "COLLATE"))
                    j = SkipName(j + 1);
                // Refused here so that the message names the construct; left alone, ON would open
                // the next statement and be reported by itself.
                if (Word(j, "ON") || Word(j, "LOG"))
                    Unsupported(QStringLiteral("CREATE DATABASE ... ON (archivos)"));
                return finish(j);
            }
            if (Word(j, "TABLE")) {
                j = SkipName(j + 1);
                if (j >= m_t.size() || m_t[j].kind != TokKind::LParen)
                    throw EDatabaseError(QStringLiteral("Sintaxis incorrecta en CREATE TABLE."));
                // The whole definition is one balanced group, so inner parentheses such as
                // DECIMAL(18,2) do not end it.
                j = SkipGroup(j);
                if (Word(j, "ON") || Word(j, "TEXTIMAGE_ON"))
                    Unsupported(QStringLiteral("CREATE TABLE ... ON (grupo de archivos)"));
                return finish(j);
            }
            if (Word(j, "UNIQUE"))
                ++j;
            if (Word(j, "CLUSTERED") || Word(j, "NONCLUSTERED"))
                ++j;
            if (Word(j, "INDEX")) {
                j = SkipName(j + 1);
                if (!Word(j, "ON"))
                    throw EDatabaseError(QStringLiteral("Sintaxis incorrecta en CREATE INDEX: falta ON."));
                j = SkipName(j + 1);
                if (j >= m_t.size() || m_t[j].kind != TokKind::LParen)
                    throw EDatabaseError(QStringLiteral("Sintaxis incorrecta en CREATE INDEX."));
                j = SkipGroup(j);
                // WITH starts a statement elsewhere, so index options left here would be read as a
                // common table expression.
                if (Word(j, "WITH") || Word(j, "ON") || Word(j, "INCLUDE"))
                    Unsupported(QStringLiteral("opciones de CREATE INDEX (WITH, ON, INCLUDE)"));
                return finish(j);
            }
            // A view, trigger, function or procedure is a batch of its own on
            // the server: it runs to the end of the batch.
            if (Word(j, "VIEW") || Word(j, "TRIGGER") || Word(j, "FUNCTION") || Word(j, "PROCEDURE") ||
                Word(j, "PROC")) {
                size_t e = j;
                // GO is the one word that ends it; semicolons and statement words inside the body
                // stay in its tokens.
                while (e < m_t.size() && !m_t[e].IsWord("GO"))
                    ++e;
                return finish(e);
            }
            Unsupported(QStringLiteral("CREATE ") + (j < m_t.size() ? m_t[j].text.toUpper() : QString()));
        }
        if (t.IsWord("DROP")) {
            size_t j = i + 1;
            if (Word(j, "DATABASE") || Word(j, "TABLE") || Word(j, "INDEX") || Word(j, "VIEW") || Word(j, "TRIGGER") ||
                Word(j, "FUNCTION")) {
                const bool index = Word(j, "INDEX");
                ++j;
                while (true) {
                    j = SkipName(j);
                    // Each index in the list may carry its own table, as in "DROP INDEX a ON t, b
                    // ON u"; the form t.a is already covered by SkipName.
                    if (index && Word(j, "ON"))
                        j = SkipName(j + 1);
                    if (j < m_t.size() && m_t[j].kind == TokKind::Comma)
                        ++j;
                    else
                        break;
                }
                return finish(j);
            }
            Unsupported(QStringLiteral("DROP ") + (j < m_t.size() ? m_t[j].text.toUpper() : QString()));
        }
        if (t.IsWord("ALTER")) {
            size_t j = i + 1;
            if (Word(j, "DATABASE")) {
                j = SkipName(j + 1);
                if (Word(j, "SET")) {
                    ++j;
                    // Takes option words until something that is not a plain word or that starts a
                    // statement, so "SET RECOVERY SIMPLE SELECT 1" ends before SELECT.
                    while (j < m_t.size() && m_t[j].kind == TokKind::Ident && !IsStatementStart(m_t[j])) {
                        ++j;
                        if (j < m_t.size() && m_t[j].IsOp("=")) // COMPATIBILITY_LEVEL = 100
                            j = SkipValue(j + 1);
                    }
                    return finish(j);
                }
                if (Word(j, "MODIFY")) {
                    if (Word(j + 1, "FILE") && j + 2 < m_t.size() && m_t[j + 2].kind == TokKind::LParen)
                        return finish(SkipGroup(j + 2));
                    if (Word(j + 1, "NAME"))
                        Unsupported(QStringLiteral("ALTER DATABASE ... MODIFY NAME"));
                }
                if (Word(j, "COLLATE"))
                    return finish(SkipName(j + 1));
                Unsupported(QStringLiteral("esta forma de ALTER DATABASE"));
            }
            if (Word(j, "TABLE")) {
                j = SkipName(j + 1);
                if (Word(j, "DROP") && Word(j + 1, "COLUMN")) {
                    j += 2;
                    while (true) {
                        j = SkipName(j);
                        if (j < m_t.size() && m_t[j].kind == TokKind::Comma)
                            ++j;
                        else
                            break;
                    }
                    return finish(j);
                }
                if (Word(j, "ALTER") && Word(j + 1, "COLUMN")) {
                    // ALTER COLUMN name type [NULL | NOT NULL] [COLLATE x]
                    j = SkipName(SkipName(j + 2));
                    if (j < m_t.size() && m_t[j].kind == TokKind::LParen)
                        j = SkipGroup(j);
                    // NOT NULL takes two turns of the loop; COLLATE takes its name along.
                    while (Word(j, "NULL") || Word(j, "NOT") || Word(j, "COLLATE")) {
                        if (Word(j, "COLLATE"))
                            j = SkipName(j + 1);
                        else
                            ++j;
                    }
                    return finish(j);
                }
                // Other forms, such as DROP CONSTRAINT, end here with an error.
                if (!Word(j, "ADD"))
                    Unsupported(QStringLiteral("esta forma de ALTER TABLE"));
                int depth = 0, cases = 0;
                // Column definitions have no fixed length, so they run to ";" or the next
                // statement word; commas between several added columns stay inside.
                for (++j; j < m_t.size(); ++j) {
                    if (m_t[j].kind == TokKind::LParen)
                        ++depth;
                    else if (m_t[j].kind == TokKind::RParen)
                        --depth;
                    else if (depth == 0 && !InCase(m_t[j], cases) &&
                             (m_t[j].kind == TokKind::Semicolon || IsStatementStart(m_t[j])))
                        break;
                }
                return finish(j);
            }
            Unsupported(QStringLiteral("ALTER ") + (j < m_t.size() ? m_t[j].text.toUpper() : QString()));
        }
        if (t.IsWord("EXEC") || t.IsWord("EXECUTE")) {
            size_t j = i + 1;
            if (j < m_t.size() && m_t[j].kind == TokKind::LParen)
                Unsupported(QStringLiteral("EXEC de SQL dinámico"));
            j = SkipName(j);
            while (j < m_t.size()) {
                // A named argument "@p = value" is reduced to its value, so both forms share the
                // code below.
                if (m_t[j].kind == TokKind::Variable && j + 1 < m_t.size() && m_t[j + 1].IsOp("="))
                    j += 2;
                const size_t v = SkipValue(j);
                // At the end of the tokens SkipValue returns j itself, and that test comes first
                // so that m_t[j] is not read out of range. A statement word is no argument: "EXEC
                // p SELECT 1" calls p without any.
                if (v == j || IsStatementStart(m_t[j]))
                    break;
                j = v;
                if (j < m_t.size() && m_t[j].kind == TokKind::Comma)
                    ++j;
                else
                    break;
            }
            return finish(j);
        }
        if (t.IsWord("BACKUP") || t.IsWord("RESTORE")) {
            size_t j = i + 1;
            if (Word(j, "DATABASE"))
                j = SkipName(j + 1);
            else if (j < m_t.size())
                ++j; // FILELISTONLY, HEADERONLY ...
            if (Word(j, "TO") || Word(j, "FROM")) {
                ++j;
                if (Word(j, "DISK"))
                    ++j;
                if (j < m_t.size() && m_t[j].IsOp("="))
                    ++j;
                j = SkipValue(j);
            }
            // The options must be taken here, because a WITH left over would be parsed as the
            // start of a query.
            if (Word(j, "WITH"))
                j = SkipOptions(j + 1);
            return finish(j);
        }
        if (t.IsWord("SELECT") || t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE") ||
            t.IsWord("WITH") || t.IsWord("TRUNCATE"))
            return finish(SkipDml(i));
        // Reached by words that open a statement but have no branch above, such as MERGE, GRANT or
        // a stray ELSE. The call does not return, so the method needs no value here.
        Unsupported(t.text.toUpper());
    }

    // Kept for the statements' text: the tokens' pos values are offsets into it.
    QString m_sql;
    Tokens m_t;
};

} // namespace

// All or nothing: an error in a later statement raises before the earlier ones are handed out.
std::vector<RawStatement> SplitBatch(const QString& sql)
{
    return Splitter(sql).Run();
}

// The argument is put into the message as it is, so callers pass the construct as a user would
// recognise it.
void Unsupported(const QString& construct)
{
    throw EDatabaseError(
        QStringLiteral("Construcción T-SQL no soportada por el motor de base de datos embebido: %1.").arg(construct));
}
