// Rewriting one T-SQL statement into SQLite's dialect, on its tokens.
#include "platform/db/sqlite/TSqlDialect.h"

#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqlTypes.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>

namespace {

// Because this never returns, callers can write it as the last statement of a branch that owes a
// value. The exception abandons the whole translation, so a half-filled Statement does not reach
// the engine.
[[noreturn]] void Fail(const QString& message)
{
    throw EDatabaseError(message);
}

QString Lower(const QString& s)
{
    return s.toLower();
}

// The server's spelling of a collation a statement names.
QString CheckedCollationName(const QString& name)
{
    // An empty canonical name is how an unknown collation is told, and it ends the translation
    // here instead of letting SQLite meet a name it has no collation for.
    const QString canonical = CanonicalCollationName(name);
    if (canonical.isEmpty())
        Fail(QStringLiteral("La intercalación '%1' no es válida.").arg(name));
    return canonical;
}

// ---------------------------------------------------------------------------
// System views

struct ViewDef {
    // Lower case, as ViewOfName gives it and FindView compares it.
    const char* view;
    // True when every catalog has its own copy of the view, so that the catalog's schema becomes
    // part of the table's name. False for lists of the whole server, such as sysprocesses, whose
    // schema ResolveNew leaves empty.
    bool perSchema;
    // SystemViewColumns cuts this text at each comma and each piece at its first blank. A type
    // written with a comma inside, such as DECIMAL(10,2), would therefore be cut in two.
    const char* columns; // "name TYPE, ..."
};

// The declared types matter beyond listing the columns: they decide how comparisons with these
// columns are translated, for instance that a text compared with a DATETIME column is read as a
// date. The order of the columns is the order in which SystemViewColumns returns them.
const ViewDef kViews[] = {
    {"sysobjects", true,
     "id INTEGER, name VARCHAR(128), xtype CHAR(2), type CHAR(2), uid SMALLINT, parent_obj INTEGER, "
     "crdate DATETIME, status INTEGER"},
    {"syscolumns", true,
     "id INTEGER, name VARCHAR(128), colid SMALLINT, xtype TINYINT, length SMALLINT, xprec TINYINT, "
     "xscale TINYINT, isnullable INTEGER, colorder SMALLINT, collation VARCHAR(128), xusertype SMALLINT, "
     "usertype SMALLINT, status TINYINT, type TINYINT, prec SMALLINT, scale INTEGER, iscomputed INTEGER, "
     "cdefault INTEGER"},
    {"sysindexes", true,
     "id INTEGER, indid SMALLINT, name VARCHAR(128), keycnt SMALLINT, status INTEGER, groupid SMALLINT, "
     "rowcnt BIGINT, rows INTEGER, origfillfactor TINYINT"},
    {"sysindexkeys", true, "id INTEGER, indid SMALLINT, colid SMALLINT, keyno SMALLINT"},
    {"objects", true,
     "name VARCHAR(128), object_id INTEGER, principal_id INTEGER, schema_id INTEGER, parent_object_id INTEGER, "
     "type CHAR(2), type_desc VARCHAR(60), create_date DATETIME, modify_date DATETIME, is_ms_shipped BIT, "
     "is_published BIT, is_schema_published BIT"},
    {"columns", true,
     "TABLE_CATALOG VARCHAR(128), TABLE_SCHEMA VARCHAR(128), TABLE_NAME VARCHAR(128), COLUMN_NAME VARCHAR(128), "
     "ORDINAL_POSITION INTEGER, COLUMN_DEFAULT VARCHAR(4000), IS_NULLABLE VARCHAR(3), DATA_TYPE VARCHAR(128), "
     "CHARACTER_MAXIMUM_LENGTH INTEGER, CHARACTER_OCTET_LENGTH INTEGER, NUMERIC_PRECISION TINYINT, "
     "NUMERIC_PRECISION_RADIX SMALLINT, NUMERIC_SCALE INTEGER, DATETIME_PRECISION SMALLINT, "
     "CHARACTER_SET_NAME VARCHAR(128), COLLATION_NAME VARCHAR(128)"},
    {"tables", true,
     "TABLE_CATALOG VARCHAR(128), TABLE_SCHEMA VARCHAR(128), TABLE_NAME VARCHAR(128), TABLE_TYPE VARCHAR(10)"},
    {"systypes", false,
     "name VARCHAR(128), xtype TINYINT, status TINYINT, xusertype SMALLINT, length SMALLINT, xprec TINYINT, "
     "xscale TINYINT, usertype SMALLINT, variable BIT, allownulls BIT, type TINYINT, prec SMALLINT, "
     "scale TINYINT, collation VARCHAR(128)"},
    {"sysdatabases", false,
     "name VARCHAR(128), dbid SMALLINT, sid VARBINARY(85), mode SMALLINT, status INTEGER, crdate DATETIME, "
     "cmptlevel TINYINT, filename VARCHAR(260)"},
    {"databases", false,
     "name VARCHAR(128), database_id INTEGER, create_date DATETIME, compatibility_level TINYINT, "
     "collation_name VARCHAR(128), user_access_desc VARCHAR(60), state_desc VARCHAR(60), "
     "recovery_model_desc VARCHAR(60)"},
    {"sysaltfiles", false,
     "fileid SMALLINT, groupid SMALLINT, size INTEGER, maxsize INTEGER, growth INTEGER, status INTEGER, "
     "perf INTEGER, dbid SMALLINT, name VARCHAR(128), filename VARCHAR(260)"},
    {"sysprocesses", false,
     "spid SMALLINT, kpid SMALLINT, blocked SMALLINT, dbid SMALLINT, uid SMALLINT, cpu INTEGER, "
     "physical_io BIGINT, memusage INTEGER, login_time DATETIME, last_batch DATETIME, ecid SMALLINT, "
     "open_tran SMALLINT, status NCHAR(30), hostname NCHAR(128), program_name NCHAR(128), "
     "hostprocess NCHAR(10), cmd NCHAR(16), nt_domain NCHAR(128), nt_username NCHAR(128), "
     "net_address NCHAR(12), net_library NCHAR(12), loginame NCHAR(128)"},
};

// An exact, case-sensitive match; a null result means the name is not one of the system views.
const ViewDef* FindView(const QString& view)
{
    for (const ViewDef& v : kViews)
        if (view == QLatin1String(v.view))
            return &v;
    return nullptr;
}

// The view a table name stands for, by its schema part; "" when none.
QString ViewOfName(const QString& schema, const QString& name)
{
    // The schema decides which names are special. "objects" and "databases" are views under sys
    // alone, so a user table called objects stays reachable as dbo.objects or without a schema,
    // while sysobjects is the view in the three spellings. An unknown name under sys or
    // information_schema is refused here and not searched among the user tables.
    const QString s = Lower(schema), n = Lower(name);
    if (s == QLatin1String("information_schema")) {
        if (n == QLatin1String("columns") || n == QLatin1String("tables"))
            return n;
        Unsupported(QStringLiteral("INFORMATION_SCHEMA.") + name.toUpper());
    }
    if (s == QLatin1String("sys")) {
        if (n == QLatin1String("objects") || n == QLatin1String("databases"))
            return n;
    }
    if (s.isEmpty() || s == QLatin1String("dbo") || s == QLatin1String("sys")) {
        static const char* const plain[] = {"sysobjects", "syscolumns", "sysindexes", "sysindexkeys",
                                            "systypes",   "sysdatabases", "sysaltfiles", "sysprocesses"};
        for (const char* p : plain)
            if (n == QLatin1String(p))
                return n;
    }
    if (s == QLatin1String("sys"))
        Unsupported(QStringLiteral("la vista de catálogo sys.") + name);
    return QString();
}

// ---------------------------------------------------------------------------
// Node helpers

bool IsName(const SqlNode& n)
{
    // A quoted identifier is a name even when it spells a reserved word, so [Order] can be a
    // column while a bare ORDER cannot.
    if (n.group)
        return false;
    if (n.tok.kind == TokKind::QuotedIdent)
        return true;
    return n.tok.kind == TokKind::Ident && !n.tok.reserved;
}

bool IsGroup(const SqlNodes& l, size_t i)
{
    return i < l.size() && l[i].group;
}

template <size_t N>
bool WordAt(const SqlNodes& l, size_t i, const char (&w)[N])
{
    return i < l.size() && l[i].IsWord(w);
}

// Where the select list of the SELECT at i begins: after DISTINCT or ALL and TOP n [PERCENT].
size_t SelectListStart(const SqlNodes& l, size_t i)
{
    // For SELECT DISTINCT TOP 10 PERCENT A the index moves from 1 to 2 past DISTINCT, and as
    // PERCENT stands two nodes after TOP it moves three more, to 5, where A is. A count in
    // parentheses is a single group node, so TOP (10) takes as much room as TOP 10.
    size_t s = i + 1;
    if (WordAt(l, s, "DISTINCT") || WordAt(l, s, "ALL"))
        ++s;
    if (WordAt(l, s, "TOP"))
        s += WordAt(l, s + 2, "PERCENT") ? 3 : 2;
    return s;
}

// A BIT takes 'TRUE' and 'FALSE': the literal becomes 1 or 0.
bool BitLiteral(SqlNodes& l, size_t b, size_t e)
{
    if (e - b != 1 || !l[b].Is(TokKind::String))
        return false;
    const QString v = l[b].tok.value.trimmed().toUpper();
    if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE"))
        return false;
    // The token is changed in place from a string to a number. Its verbatim mark goes because the
    // text is no longer the one that was written, so it cannot stand for a parameter of a shared
    // translation. The result also tells the caller that nothing else needs converting.
    SqlToken& t = l[b].tok;
    t.kind = TokKind::Number;
    t.text = t.value = v == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
    t.verbatim = false;
    return true;
}

// Reserved words that are also functions.
bool IsFunctionWord(const SqlNode& n)
{
    // LEFT and RIGHT also begin joins. This test alone does not tell the two uses apart:
    // IsFunctionCall adds the parentheses that must follow.
    return n.IsWord("LEFT") || n.IsWord("RIGHT") || n.IsWord("CONVERT") || n.IsWord("COALESCE") ||
           n.IsWord("NULLIF");
}

// WITH Name (Column, ...) AS (SELECT ...): the column list of a common table expression.
bool IsCteColumnList(const SqlNodes& l, size_t i)
{
    // WITH itself is not looked for, so the test also holds for the second and later expressions
    // of a WITH list. The inner query must follow AS in parentheses, which keeps an ordinary call
    // such as F(A) from matching.
    if (!(i + 3 < l.size() && IsName(l[i]) && l[i + 1].group && l[i + 2].IsWord("AS") && l[i + 3].group))
        return false;
    for (const SqlNode& c : l[i + 1].kids)
        if (!c.Is(TokKind::Comma) && !IsName(c))
            return false;
    return true;
}

bool IsFunctionCall(const SqlNodes& l, size_t i)
{
    // Only a bare identifier can be a function here: the last condition leaves out a quoted name
    // followed by parentheses, as in INSERT INTO [T] (A).
    return i + 1 < l.size() && l[i + 1].group && (IsName(l[i]) || IsFunctionWord(l[i])) &&
           l[i].tok.kind == TokKind::Ident;
}

struct Chain {
    // For db..T the parts are "db", "" and "T", so the number of parts still tells which one is
    // the catalog.
    QStringList parts; // qualified name, "" for an omitted part (db..T), "*" for T.*
    size_t end = 0;    // index after the chain
};

// Name (. Name)* starting at i; nothing when l[i] is no name.
std::optional<Chain> ReadChain(const SqlNodes& l, size_t i)
{
    // For db..T the first dot is followed by another, which adds the empty part, and then T is
    // read: three parts and end 4. After a dot a reserved word is also taken as a name, as nothing
    // else can stand there. "*" closes the chain, and a dot with nothing usable behind it is a
    // syntax error.
    if (i >= l.size() || !IsName(l[i]))
        return std::nullopt;
    Chain c;
    c.parts << l[i].tok.value;
    size_t j = i + 1;
    while (j < l.size() && l[j].Is(TokKind::Dot)) {
        ++j;
        while (j < l.size() && l[j].Is(TokKind::Dot)) {
            c.parts << QString();
            ++j;
        }
        if (j < l.size() && (IsName(l[j]) || (l[j].tok.kind == TokKind::Ident && !l[j].group))) {
            c.parts << l[j].tok.value;
            ++j;
        } else if (j < l.size() && l[j].IsOp("*")) {
            c.parts << QStringLiteral("*");
            ++j;
            break;
        } else {
            Fail(QStringLiteral("Sintaxis incorrecta cerca de '.'."));
        }
    }
    c.end = j;
    return c;
}

// Splits a node list at top-level commas.
std::vector<std::pair<size_t, size_t>> SplitCommas(const SqlNodes& l, size_t b, size_t e)
{
    // Commas inside parentheses belong to groups and are not seen. Empty pieces are kept so that
    // callers can report them: "A," gives the piece A and an empty one, "A,,B" gives three. An
    // empty range gives no piece at all.
    std::vector<std::pair<size_t, size_t>> out;
    size_t s = b;
    for (size_t i = b; i < e; ++i)
        if (l[i].Is(TokKind::Comma)) {
            out.push_back({s, i});
            s = i + 1;
        }
    if (s < e || !out.empty())
        out.push_back({s, e});
    return out;
}

bool IsComparison(const SqlNode& n)
{
    return n.IsOp("=") || n.IsOp("<>") || n.IsOp("!=") || n.IsOp("<") || n.IsOp(">") || n.IsOp("<=") ||
           n.IsOp(">=") || n.IsOp("!<") || n.IsOp("!>");
}

// Target of the conversion of a text operand to a number's type.
QString NumberCastTarget(const ExprType& number)
{
    // The whole number types below bigint share INT; decimals and floating numbers are compared
    // with the text as FLOAT, so '1.5' keeps its fraction.
    if (number.IsInteger())
        return number.name == QLatin1String("bigint") ? QStringLiteral("BIGINT") : QStringLiteral("INT");
    return QStringLiteral("FLOAT");
}

QString ConvertSql(const QString& sql, const QString& target, const ExprType& source)
{
    // The arguments are the target type, the value, no style, 0 for a value that is not a date,
    // and the source type in lower case. A VARCHAR(10) column A compared with an int gives a call
    // such as tsql_convert('INT', "A", NULL, 0, 'varchar(10)').
    return QStringLiteral("tsql_convert(") + QuoteString(target) + QStringLiteral(", ") + sql +
           QStringLiteral(", NULL, 0, ") + QuoteString(source.Decl().toLower()) + u')';
}

bool IsBinaryOp(const SqlNode& n)
{
    return n.IsOp("+") || n.IsOp("-") || n.IsOp("*") || n.IsOp("/") || n.IsOp("%") || n.IsOp("||") ||
           n.IsOp("&") || n.IsOp("|") || n.IsOp("^");
}

// ---------------------------------------------------------------------------
// Keyset conditions: ((A = 7 AND B > 3) OR ((A > 7))) becomes (A, B) > (7, 3),
// which SQLite answers with an index seek.

struct Range {
    // A half-open range that points into somebody else's node list. It holds while that list is
    // unchanged, which is why RewriteKeyset copies what it needs into new nodes before it replaces
    // the list.
    const SqlNodes* l;
    size_t b, e;
};

// A range with redundant outer parentheses removed.
Range Unwrap(Range r)
{
    // Stops as soon as a level holds more than the single group, so (((A > 7))) comes down to the
    // three nodes A, > and 7.
    while (r.e - r.b == 1 && (*r.l)[r.b].group)
        r = {&(*r.l)[r.b].kids, 0, (*r.l)[r.b].kids.size()};
    return r;
}

struct Cmp {
    Range name;
    // The key and the value's text are what the terms are compared by; the two ranges are kept so
    // that the original nodes, with their literal slots, can be copied into the result.
    QString key; // lower-case name text
    QString op;
    Range value;
    QString valueText;
};

bool IsLiteralValue(const SqlNodes& l, size_t b, size_t e)
{
    // Numbers, strings and signed numbers are taken. A variable, a parameter or a column on the
    // right side makes the term unfit, and the condition is left as it was written.
    if (e - b == 1)
        return l[b].Is(TokKind::Number) || l[b].Is(TokKind::String);
    if (e - b == 2)
        return (l[b].IsOp("-") || l[b].IsOp("+")) && l[b + 1].Is(TokKind::Number);
    return false;
}

bool ParseConjunction(Range r, std::vector<Cmp>& out)
{
    r = Unwrap(r);
    const SqlNodes& l = *r.l;
    size_t s = r.b;
    // The loop runs one step past the last node so that the end closes the last comparison as an
    // AND would. Each piece must be a name, one of five operators and a literal. A BETWEEN is
    // turned down by the same rule, because the piece before its AND has no comparison after the
    // name.
    for (size_t i = r.b; i <= r.e; ++i) {
        if (i < r.e && !l[i].IsWord("AND"))
            continue;
        const auto chain = ReadChain(l, s);
        if (!chain || chain->end >= i || !IsComparison(l[chain->end]))
            return false;
        const QString op = l[chain->end].tok.text;
        if (op != QLatin1String("=") && op != QLatin1String(">") && op != QLatin1String("<") &&
            op != QLatin1String(">=") && op != QLatin1String("<="))
            return false;
        if (!IsLiteralValue(l, chain->end + 1, i))
            return false;
        Cmp c;
        c.name = {&l, s, chain->end};
        c.key = Lower(chain->parts.join(u'.'));
        c.op = op;
        c.value = {&l, chain->end + 1, i};
        for (size_t k = chain->end + 1; k < i; ++k)
            c.valueText += l[k].tok.text;
        out.push_back(std::move(c));
        s = i + 1;
    }
    return !out.empty();
}

void FlattenOr(Range r, std::vector<Range>& terms)
{
    // Nested alternatives become one flat list: X OR (Y OR Z) gives three terms. A term without an
    // OR at its own level is kept whole, even if a group inside it has one; ParseConjunction
    // refuses such a term later.
    r = Unwrap(r);
    const SqlNodes& l = *r.l;
    bool hasOr = false;
    for (size_t i = r.b; i < r.e; ++i)
        if (l[i].IsWord("OR"))
            hasOr = true;
    if (!hasOr) {
        terms.push_back(r);
        return;
    }
    size_t s = r.b;
    for (size_t i = r.b; i <= r.e; ++i) {
        if (i < r.e && !l[i].IsWord("OR"))
            continue;
        FlattenOr({&l, s, i}, terms);
        s = i + 1;
    }
}

bool RewriteKeyset(SqlNodes& kids, std::vector<std::pair<int, int>>& same)
{
    std::vector<Range> terms;
    FlattenOr({&kids, 0, kids.size()}, terms);
    if (terms.size() < 2)
        return false;
    std::vector<std::vector<Cmp>> conj;
    for (const Range& t : terms) {
        std::vector<Cmp> c;
        if (!ParseConjunction(t, c))
            return false;
        conj.push_back(std::move(c));
    }
    // Sorted from the longest term down, so the order in which the alternatives were written does
    // not matter. With n columns there must be n terms, of n, n-1 down to 1 comparisons.
    std::stable_sort(conj.begin(), conj.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    const size_t n = conj[0].size();
    if (conj.size() != n)
        return false;
    // The last operator of the longest term becomes the operator of the row comparison. (A = 7 AND
    // B >= 3) OR A > 7 is (A, B) >= (7, 3), so >= is allowed in that place while the shorter terms
    // must end in the strict form, found as its first character.
    const QString last = conj[0][n - 1].op;
    if (last == QLatin1String("="))
        return false;
    const QString strict = last.left(1);
    for (size_t t = 0; t < n; ++t) {
        // Each term has to repeat the columns and values of the longest one from the start, with
        // "=" in all places but its last. Any difference, such as A < 7 beside B > 3, means the
        // condition is no row comparison, and nothing has been changed yet.
        const auto& c = conj[t];
        if (c.size() != n - t)
            return false;
        for (size_t k = 0; k < c.size(); ++k) {
            if (c[k].key != conj[0][k].key || c[k].valueText != conj[0][k].valueText)
                return false;
            const bool lastOne = k + 1 == c.size();
            if (!lastOne && c[k].op != QLatin1String("="))
                return false;
            if (lastOne && c[k].op != (t == 0 ? last : strict))
                return false;
        }
    }
    // the values of the other terms are the same texts as those kept
    for (size_t t = 1; t < n; ++t)
        for (size_t k = 0; k < conj[t].size(); ++k) {
            // The rewrite keeps one copy of each value, which is right only while the dropped
            // literals equal the kept ones. The pairs of slots record that condition for a
            // translation that is used again with other literals in the same places.
            const Range& dropped = conj[t][k].value;
            const Range& kept = conj[0][k].value;
            for (size_t i = 0; i < dropped.e - dropped.b && i < kept.e - kept.b; ++i) {
                const int d = (*dropped.l)[dropped.b + i].tok.slot, keep = (*kept.l)[kept.b + i].tok.slot;
                if (d >= 0 && keep >= 0)
                    same.emplace_back(d, keep);
            }
        }
    // The names and the values are copied from the longest term, comma by comma, into two groups.
    // For (A = 7 AND B > 3) OR A > 7 this gives the three nodes (A, B), > and (7, 3), which take
    // the place of the whole group's contents.
    SqlNodes names, values;
    for (size_t k = 0; k < n; ++k) {
        const Cmp& c = conj[0][k];
        if (k > 0) {
            SqlNode comma;
            comma.tok.kind = TokKind::Comma;
            comma.tok.text = QStringLiteral(",");
            names.push_back(comma);
            values.push_back(comma);
        }
        for (size_t i = c.name.b; i < c.name.e; ++i)
            names.push_back((*c.name.l)[i]);
        for (size_t i = c.value.b; i < c.value.e; ++i)
            values.push_back((*c.value.l)[i]);
    }
    SqlNode op;
    op.tok.kind = TokKind::Op;
    op.tok.text = last;
    SqlNodes result;
    result.push_back(GroupNode(std::move(names)));
    result.push_back(op);
    result.push_back(GroupNode(std::move(values)));
    kids = std::move(result);
    return true;
}

void RewriteKeysets(SqlNodes& list, std::vector<std::pair<int, int>>& same)
{
    // Only the contents of parentheses are tried, so the condition must stand in a group of its
    // own. A group that was rewritten is not searched further, while one that was not may hold a
    // keyset condition deeper inside.
    for (SqlNode& n : list) {
        if (!n.group)
            continue;
        if (!RewriteKeyset(n.kids, same))
            RewriteKeysets(n.kids, same);
    }
}

// ---------------------------------------------------------------------------
// Literals that become parameters when statements are translated by shape:
// only those the translation copies unchanged, whatever their value.

void MarkVerbatim(SqlNodes& l, size_t b, size_t e)
{
    // A literal qualifies when it is alone in its range. Part of a larger expression such as 2 * 3
    // is left unmarked, because the literal's own type can shape the arithmetic that is written.
    if (e - b == 1 && !l[b].group && IsParameterLiteral(l[b].tok))
        l[b].tok.verbatim = true;
}

void ClearVerbatim(SqlNodes& l, size_t b, size_t e)
{
    for (size_t i = b; i < e; ++i) {
        l[i].tok.verbatim = false;
        if (l[i].group)
            ClearVerbatim(l[i].kids, 0, l[i].kids.size());
    }
}

// The text of an expression without alias names its result column, so
// nothing in a select list becomes a parameter.
void KeepSelectListsLiteral(SqlNodes& l)
{
    // Subqueries are reached through their groups. Inside a select list ClearVerbatim already goes
    // down into the groups, so the scan resumes at the word that ended the list instead of
    // visiting them again.
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].group) {
            KeepSelectListsLiteral(l[i].kids);
            continue;
        }
        if (!l[i].IsWord("SELECT"))
            continue;
        size_t e = i + 1;
        while (e < l.size() && !l[e].IsWord("FROM") && !l[e].IsWord("UNION") && !l[e].IsWord("EXCEPT") &&
               !l[e].IsWord("INTERSECT") && !l[e].IsWord("ORDER") && !l[e].IsWord("INTO"))
            ++e;
        ClearVerbatim(l, i + 1, e);
        i = e - 1;
    }
}

// ---------------------------------------------------------------------------
// The prior and last blocks: SELECT list FROM (SELECT TOP n list FROM ...
// ORDER BY k DESC) AS C ORDER BY k ASC only puts the rows of the inner query
// back in the opposite order. The engine runs the inner query and reverses
// its rows, instead of sorting them again in a temporary B-tree.

// "name [ASC|DESC]" or "position [ASC|DESC]"; descending is false for ASC.
struct OrderItem {
    // A lower-case column name or the digits of a position; the two cannot be confused, as
    // IsReversedDerivedTable tells them apart by the first character.
    QString key;
    bool descending = false;
};

bool ReadOrderItems(const SqlNodes& l, size_t b, size_t e, std::vector<OrderItem>& out)
{
    for (const auto& [ib, ie] : SplitCommas(l, b, e)) {
        // One or two nodes are allowed, so a qualified name such as T.A or an expression makes the
        // whole list unfit. A position may not start with 0.
        if (ie - ib < 1 || ie - ib > 2 || l[ib].group)
            return false;
        const SqlToken& t = l[ib].tok;
        OrderItem item;
        if (t.kind == TokKind::Number && !t.text.isEmpty() && t.text[0] != u'0' &&
            std::all_of(t.text.begin(), t.text.end(), [](QChar c) { return c.isDigit(); }))
            item.key = t.text;
        else if (IsName(l[ib]))
            item.key = Lower(t.value);
        else
            return false;
        if (ie - ib == 2) {
            if (l[ib + 1].IsWord("DESC"))
                item.descending = true;
            else if (!l[ib + 1].IsWord("ASC"))
                return false;
        }
        out.push_back(item);
    }
    return !out.empty();
}

// Looks at this level alone and answers l.size() when the word is missing, so callers can use the
// result as the end of a range without a further test.
size_t FindWord(const SqlNodes& l, size_t from, const char* word)
{
    for (size_t i = from; i < l.size(); ++i)
        if (!l[i].group && l[i].tok.kind == TokKind::Ident && l[i].tok.upper == QLatin1String(word))
            return i;
    return l.size();
}

// The select list: plain column names, or "*" alone; names in lower case.
bool PlainSelectList(const SqlNodes& l, size_t b, size_t e, QStringList& names)
{
    // "*" succeeds with an empty list of names. The caller reads that emptiness as "columns not
    // known" and skips the checks that need them.
    if (e - b == 1 && l[b].IsOp("*"))
        return true;
    for (const auto& [ib, ie] : SplitCommas(l, b, e)) {
        if (ie - ib != 1 || !IsName(l[ib]))
            return false;
        names << Lower(l[ib].tok.value);
    }
    return !names.isEmpty();
}

bool SameNodes(const SqlNodes& a, size_t ab, size_t ae, const SqlNodes& b, size_t bb, size_t be)
{
    // Texts are compared as written, letter case included. Two lists that differ just in case
    // count as different, and the statement is then translated in the ordinary way.
    if (ae - ab != be - bb)
        return false;
    for (size_t k = 0; k < ae - ab; ++k) {
        const SqlNode& x = a[ab + k];
        const SqlNode& y = b[bb + k];
        if (x.group || y.group || x.tok.kind != y.tok.kind || x.tok.text != y.tok.text)
            return false;
    }
    return true;
}

// True when the statement is the reversed derived table described above.
bool IsReversedDerivedTable(const SqlNodes& l)
{
    // An example that passes is SELECT A, B FROM (SELECT TOP 50 A, B FROM T ORDER BY A DESC) AS C
    // ORDER BY A ASC. An outer TOP or DISTINCT is refused because it would choose among the rows
    // and not merely turn them round.
    if (!WordAt(l, 0, "SELECT") || WordAt(l, 1, "TOP") || WordAt(l, 1, "DISTINCT") || WordAt(l, 1, "ALL"))
        return false;
    const size_t from = FindWord(l, 1, "FROM");
    if (from >= l.size() || !IsGroup(l, from + 1))
        return false;
    QStringList outerNames;
    if (!PlainSelectList(l, 1, from, outerNames))
        return false;
    size_t i = from + 2;
    if (WordAt(l, i, "AS"))
        ++i;
    if (i >= l.size() || !IsName(l[i]))
        return false;
    ++i;
    // ORDER BY must follow the alias directly and its items must reach the end of the statement,
    // so an outer WHERE, join or GROUP BY does not match.
    if (!WordAt(l, i, "ORDER") || !WordAt(l, i + 1, "BY"))
        return false;
    std::vector<OrderItem> outerOrder;
    if (!ReadOrderItems(l, i + 2, l.size(), outerOrder))
        return false;

    const SqlNodes& in = l[from + 1].kids;
    if (!WordAt(in, 0, "SELECT") || !WordAt(in, 1, "TOP") || in.size() < 4)
        return false;
    const size_t listStart = WordAt(in, 3, "PERCENT") ? 4 : 3;
    const size_t innerFrom = FindWord(in, listStart, "FROM");
    // Both lists must be the same columns in the same order, since the result will be the inner
    // query's own rows.
    if (innerFrom >= in.size() || !SameNodes(l, 1, from, in, listStart, innerFrom))
        return false;
    // The last ORDER BY at this level is the one that orders the inner query. Compound queries are
    // left out: their ORDER BY belongs to the whole compound.
    size_t order = in.size();
    for (size_t k = innerFrom + 1; k + 1 < in.size(); ++k) {
        if (in[k].IsWord("UNION") || in[k].IsWord("EXCEPT") || in[k].IsWord("INTERSECT"))
            return false;
        if (in[k].IsWord("ORDER") && in[k + 1].IsWord("BY"))
            order = k;
    }
    std::vector<OrderItem> innerOrder;
    if (order >= in.size() || !ReadOrderItems(in, order + 2, in.size(), innerOrder) ||
        innerOrder.size() != outerOrder.size())
        return false;
    for (size_t k = 0; k < outerOrder.size(); ++k) {
        const OrderItem& o = outerOrder[k];
        // Each key must be the same and run the other way, in the same order of keys. With A DESC,
        // B ASC inside, the outer order has to be A ASC, B DESC; one key running the same way
        // would need a real sort.
        if (o.key != innerOrder[k].key || o.descending == innerOrder[k].descending)
            return false;
        // the outer query names a column of the derived table, which must be in its list
        const bool position = o.key[0].isDigit();
        if (!position && !outerNames.isEmpty() && !outerNames.contains(o.key))
            return false;
        if (position && !outerNames.isEmpty() && o.key.toInt() > outerNames.size())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The translator

struct TableRef {
    // The schema is empty for views of the whole server too, which exist once and not per catalog.
    QString schema;    // SQLite schema ("main", attached alias) or "" for server views
    QString table;     // table name as written
    QString view;      // system view, or ""
    // Set for a subquery in FROM and for a common table expression. Such a reference has column
    // types but an empty column list, so FindColumn finds no collation through it.
    bool derived = false;
    QString pseudo; // inside a trigger: "NEW" or "OLD" for inserted and deleted
    std::vector<DialectColumn> columns;
    QHash<QString, ExprType> types; // by lower-case column name
};

// Translates one statement. For a query the nodes pass through Collect, which learns the tables
// and column types; Mark, which notes on the tokens what has to be converted; the collation pass,
// which adds COLLATE and replaces LIKE; and Rewrite, which writes the SQLite form. Each step
// relies on what the ones before left in the nodes or in the members, so their order is fixed. The
// result goes into the Statement given to the constructor.
class Translator {
public:
    // Both references are kept, not copied, so the catalog and the statement must outlive the
    // translator.
    Translator(DialectCatalog& catalog, Statement& st) : m_cat(catalog), m_st(st) {}

    void TranslateQuery(const std::vector<SqlToken>& tokens);
    void TranslateCondition(const std::vector<SqlToken>& tokens);
    DateOrder LiteralDateOrder() { return m_cat.LiteralDateOrder(); }
    void TranslateCreateTable(const std::vector<SqlToken>& tokens);
    void TranslateCreateIndex(const std::vector<SqlToken>& tokens);
    void TranslateDrop(const std::vector<SqlToken>& tokens);
    void TranslateAlterTable(const std::vector<SqlToken>& tokens);
    void TranslateTruncate(const std::vector<SqlToken>& tokens);
    void TranslateAlterColumn(const TableRef& ref, const SqlNodes& l, size_t i);
    // SELECT @a = x, @b = y FROM ...: the variables of each column.
    void TakeAssignments(SqlNodes& l);

    QString RewriteExpression(const SqlNodes& nodes);
    // Resolution of a table name: schema, real name, view.
    TableRef Resolve(const QStringList& parts);
    TableRef ResolveNew(const QStringList& parts);
    QString TableSql(const TableRef& ref) const;

    // The body of a row trigger on this table for this event (INSERT,
    // UPDATE or DELETE): "inserted" and "deleted" are its new and old row,
    // UPDATE(c) whether the value of c changed.
    QString triggerTable, triggerEvent;

private:
    // collection of the tables a statement names
    void Collect(const SqlNodes& list);
    // Returns the index after the reference, its hints and its alias, or the index it was given
    // when no table starts there.
    size_t CollectRef(const SqlNodes& list, size_t i);

    // typing and marking
    ExprType ColumnType(const QStringList& parts) const;
    ExprType PrimaryType(const SqlNodes& l, size_t b, size_t e) const;
    SqlClass PrimaryClass(const SqlNodes& l, size_t b, size_t e) const { return PrimaryType(l, b, e).cls; }
    size_t PrimaryEnd(const SqlNodes& l, size_t i) const; // i when no primary starts there
    // A chain is a run of operands joined by binary operators, such as A + B * 2. Comparisons and
    // words such as AND end it. The positions of the operators can be collected in ops.
    size_t ChainEnd(const SqlNodes& l, size_t i, std::vector<size_t>* ops = nullptr) const;
    ExprType ChainType(const SqlNodes& l, size_t b, size_t e) const;
    SqlClass ChainClass(const SqlNodes& l, size_t b, size_t e) const { return ChainType(l, b, e).cls; }
    // names: the column list of a common table expression, or none.
    void SelectListTypes(const SqlNodes& l, TableRef& ref, const QStringList& names = {}) const;
    // Returns the class of the first operand chain in the range, while its real work is on the
    // tokens.
    SqlClass Mark(SqlNodes& l, size_t b, size_t e);
    SqlClass MarkChain(SqlNodes& l, size_t b, size_t e);
    void MarkDateLiteral(SqlNodes& l, size_t b, size_t e);
    void MarkTextToNumber(SqlNodes& l, size_t lb, size_t le, size_t rb, size_t re);
    void MarkInsert(SqlNodes& list);
    void MarkUpdate(SqlNodes& list);
    void MarkDecimalTarget(SqlNodes& l, size_t b, size_t e, const ExprType& target) const;

    // rewriting
    SqlNodes Rewrite(const SqlNodes& in, bool topLevel);
    size_t ArithmeticEnd(const SqlNodes& in, size_t i) const; // i when the chain there needs no rewriting
    QString RewriteArithmetic(const SqlNodes& in, size_t b, size_t e);
    QString OperandSql(const SqlNodes& in, size_t b, size_t e, bool exact);
    size_t RewriteTableRef(const SqlNodes& in, size_t i, SqlNodes& out);
    size_t RewriteFunction(const SqlNodes& in, size_t i, SqlNodes& out);
    SqlNodes RewriteWindow(const SqlNodes& in);
    void RewriteTop(SqlNodes& out);
    void ComputeHints(const SqlNodes& list);
    void NeedView(const TableRef& ref);

    // collations: text operands that are neither columns nor COLLATE'd take
    // the database's, as literals and expressions do on the server
    struct Collation {
        QString name;
        int level = 0; // 0 the database's, 1 a column's, 2 a COLLATE clause
    };
    const DialectColumn* FindColumn(const QStringList& parts) const;
    Collation CollationOf(const SqlNodes& l, size_t b, size_t e);
    Collation CollationOf(const SqlNodes& l, std::pair<size_t, size_t> a, std::pair<size_t, size_t> b);
    bool TakesDatabaseCollation(const SqlNodes& l, size_t b, size_t e);
    size_t Collate(SqlNodes& l, size_t b, size_t e);
    void CollateList(SqlNodes& l);
    size_t CollateRange(SqlNodes& l, size_t b, size_t e);
    size_t CollateChain(SqlNodes& l, size_t b, size_t ce, size_t& e);
    void CollateComparison(SqlNodes& l, size_t lb, size_t le, size_t& rb, size_t& re);
    void CollateSelectLists(SqlNodes& l);
    // Filled at the first call of CollationOf. Collate writes it without checking, so a collation
    // must have been asked for before, as the callers do through TakesDatabaseCollation.
    QString m_dbCollation;

    DialectCatalog& m_cat;
    Statement& m_st;
    // A table is found by its own name even when it has an alias; a later reference under the same
    // key replaces the earlier one.
    std::map<QString, TableRef> m_refs; // by lower-case alias and table name
    std::map<QString, TableRef> m_ctes; // common table expressions, by lower-case name
    // Unqualified columns are looked up here in the order of appearance, and the first table that
    // has the column answers.
    std::vector<TableRef> m_tables;     // every table named, in order
    // Collect, MarkInsert and Rewrite ask for the same names; this asks the catalog once per name
    // and statement. The key is the dotted name in lower case.
    QHash<QString, TableRef> m_resolved;
};

TableRef Translator::Resolve(const QStringList& parts)
{
    const QString key = parts.join(u'.').toLower();
    auto cached = m_resolved.constFind(key);
    if (cached != m_resolved.constEnd())
        return cached.value();
    TableRef r = ResolveNew(parts);
    m_resolved.insert(key, r);
    return r;
}

TableRef Translator::ResolveNew(const QStringList& parts)
{
    TableRef r;
    // Inside a trigger an unqualified inserted or deleted stands for the new or old row of the
    // trigger's own table, and so takes its columns. A qualified name such as dbo.inserted is an
    // ordinary table.
    if (!triggerTable.isEmpty() && parts.size() == 1 &&
        (Lower(parts[0]) == QLatin1String("inserted") || Lower(parts[0]) == QLatin1String("deleted"))) {
        r.table = parts[0];
        r.schema = QStringLiteral("main");
        r.pseudo = Lower(parts[0]) == QLatin1String("inserted") ? QStringLiteral("NEW") : QStringLiteral("OLD");
        if (auto cols = m_cat.TableColumns(r.schema, triggerTable))
            r.columns = std::move(*cols);
        for (const DialectColumn& c : r.columns)
            r.types.insert(Lower(c.name), TypeOfDecl(c.type));
        return r;
    }
    QString catalog, schema, name;
    // The parts are read from the right: name, schema.name, catalog.schema.name. With db..T the
    // middle part is empty and the catalog is still found. The schema part is used just to
    // recognise system views; the SQLite schema comes from the catalog part, or is main.
    if (parts.size() == 1) {
        name = parts[0];
    } else if (parts.size() == 2) {
        schema = parts[0];
        name = parts[1];
    } else if (parts.size() == 3) {
        catalog = parts[0];
        schema = parts[1];
        name = parts[2];
    } else {
        Fail(QStringLiteral("El nombre de objeto '%1' contiene más prefijos de los permitidos.").arg(parts.join(u'.')));
    }
    r.table = name;
    r.view = ViewOfName(schema, name);
    const ViewDef* def = r.view.isEmpty() ? nullptr : FindView(r.view);
    if (def && !def->perSchema) {
        r.schema.clear();
    } else {
        r.schema = catalog.isEmpty() ? QStringLiteral("main") : m_cat.SchemaOfCatalog(catalog);
    }
    if (def) {
        // A table the catalog does not know is no error here. It stays without columns and types,
        // and the name goes into the SQL as written.
        r.columns = SystemViewColumns(r.view);
    } else if (auto cols = m_cat.TableColumns(r.schema, name)) {
        r.columns = std::move(*cols);
    }
    for (const DialectColumn& c : r.columns)
        r.types.insert(Lower(c.name), TypeOfDecl(c.type));
    return r;
}

QString Translator::TableSql(const TableRef& ref) const
{
    if (!ref.pseudo.isEmpty()) {
        // the trigger's row as a one-row table; none where the event has no such row
        const bool none = (ref.pseudo == QLatin1String("NEW") && triggerEvent == QLatin1String("DELETE")) ||
                          (ref.pseudo == QLatin1String("OLD") && triggerEvent == QLatin1String("INSERT"));
        // For a table with A and B the new row is written as (SELECT NEW."A" AS "A", NEW."B" AS
        // "B"), so that the body can select from it or join it. In a DELETE trigger there is no
        // new row: the same columns are NULL with WHERE 0, which gives no row but still has the
        // names.
        QStringList cols;
        for (const DialectColumn& c : ref.columns)
            cols << (none ? QStringLiteral("NULL") : ref.pseudo + u'.' + QuoteName(c.name)) + QStringLiteral(" AS ") +
                        QuoteName(c.name);
        return QStringLiteral("(SELECT ") + cols.join(QLatin1String(", ")) + (none ? QStringLiteral(" WHERE 0)") : QStringLiteral(")"));
    }
    if (!ref.view.isEmpty())
        return SystemViewTable({ref.schema, ref.view});
    if (ref.schema == QLatin1String("main"))
        return QuoteName(ref.table);
    return QuoteName(ref.schema) + u'.' + QuoteName(ref.table);
}

void Translator::NeedView(const TableRef& ref)
{
    if (ref.view.isEmpty())
        return;
    // A view named twice in a statement is listed once. The list also lets CREATE VIEW and CREATE
    // TRIGGER see that a query uses the system catalog.
    const SystemViewUse use{ref.schema, ref.view};
    if (std::find(m_st.views.begin(), m_st.views.end(), use) == m_st.views.end())
        m_st.views.push_back(use);
}

// ---- collection ----

size_t Translator::CollectRef(const SqlNodes& l, size_t i)
{
    TableRef ref;
    QString alias;
    if (IsGroup(l, i)) {
        // The subquery's own tables are collected before its select list is typed, because the
        // types of its columns come from them.
        Collect(l[i].kids);
        ref.derived = true;
        SelectListTypes(l[i].kids, ref);
        ++i;
    } else {
        const auto chain = ReadChain(l, i);
        if (!chain)
            return i;
        ref = Resolve(chain->parts);
        // A common table expression hides a table of the same name, but only where the name is
        // written without a schema.
        if (const auto cte = m_ctes.find(Lower(ref.table)); chain->parts.size() == 1 && cte != m_ctes.end())
            ref = cte->second;
        alias = ref.table;
        i = chain->end;
        m_refs[Lower(ref.table)] = ref;
    }
    // Hints after the table are stepped over, with or without WITH. For INSERT INTO T (A, B) the
    // same step passes the column list, so that it is not taken for anything else.
    if (WordAt(l, i, "WITH") && IsGroup(l, i + 1))
        i += 2;
    else if (IsGroup(l, i) && !ref.derived)
        ++i;
    if (WordAt(l, i, "AS"))
        ++i;
    if (i < l.size() && IsName(l[i]) && !l[i].IsWord("WHERE")) {
        alias = l[i].tok.value;
        ++i;
    }
    // Without an alias this stores the same reference under the table's own name again; a derived
    // table without an alias is reached through m_tables alone.
    if (!alias.isEmpty())
        m_refs[Lower(alias)] = ref;
    m_tables.push_back(ref);
    return i;
}

void Translator::Collect(const SqlNodes& l)
{
    // Tells whether a comma separates two tables or two expressions. The clause words further down
    // switch it off.
    bool from = false;
    for (size_t i = 0; i < l.size(); ++i) {
        const SqlNode& n = l[i];
        if (n.group) {
            Collect(n.kids);
            continue;
        }
        if (n.IsWord("WITH") && i == 0) {
            // WITH Name [(columns)] AS (query) [, ...]: the columns keep their types
            size_t j = 1;
            // Each expression is collected and typed before the next one, so a later one can
            // select from those before it. The loop ends at the first text that does not have the
            // expected form, and the scan goes on from there.
            while (j < l.size() && IsName(l[j])) {
                TableRef cte;
                cte.derived = true;
                cte.table = l[j].tok.value;
                QStringList names;
                size_t k = j + 1;
                if (IsCteColumnList(l, j)) {
                    for (const SqlNode& c : l[k].kids)
                        if (!c.Is(TokKind::Comma))
                            names << c.tok.value;
                    ++k;
                }
                if (!WordAt(l, k, "AS") || !IsGroup(l, k + 1))
                    break;
                Collect(l[k + 1].kids);
                SelectListTypes(l[k + 1].kids, cte, names);
                m_ctes[Lower(cte.table)] = cte;
                j = k + 2;
                if (j < l.size() && l[j].Is(TokKind::Comma))
                    ++j;
            }
            i = j - 1;
        } else if (n.IsWord("FROM") || n.IsWord("JOIN")) {
            from = true;
            // CollectRef returns the index after the reference and the loop adds one, hence the
            // minus one. When no table was found this comes back to the present word, and the scan
            // still advances.
            i = CollectRef(l, i + 1) - 1;
        } else if (n.IsWord("INTO") || (n.IsWord("UPDATE") && i == 0)) {
            i = CollectRef(l, i + 1) - 1;
        } else if (n.IsWord("INSERT") && i == 0 && !WordAt(l, 1, "INTO")) {
            i = CollectRef(l, i + 1) - 1;
        } else if (n.IsWord("DELETE") && i == 0 && !WordAt(l, 1, "FROM")) {
            i = CollectRef(l, i + 1) - 1;
        } else if (from && n.Is(TokKind::Comma)) {
            i = CollectRef(l, i + 1) - 1;
        } else if (n.IsWord("WHERE") || n.IsWord("GROUP") || n.IsWord("ORDER") || n.IsWord("HAVING") ||
                   n.IsWord("UNION") || n.IsWord("ON") || n.IsWord("SET") || n.IsWord("SELECT") ||
                   n.IsWord("VALUES") || n.IsWord("EXCEPT") || n.IsWord("INTERSECT")) {
            from = false;
        }
    }
}

// ---- typing ----

ExprType Translator::ColumnType(const QStringList& parts) const
{
    if (parts.isEmpty())
        return ExprType();
    const QString col = Lower(parts.last());
    auto typeIn = [&](const TableRef& r) -> std::optional<ExprType> {
        auto it = r.types.constFind(col);
        if (it != r.types.constEnd())
            return it.value();
        return std::nullopt;
    };
    // The part before the column is tried as an alias or table name first. If it is not known, or
    // that table lacks the column, the search goes on through the tables in order, so a type is
    // still found where one of them has a column of that name.
    if (parts.size() >= 2) {
        auto it = m_refs.find(Lower(parts[parts.size() - 2]));
        if (it != m_refs.end())
            if (auto c = typeIn(it->second))
                return *c;
    }
    for (const TableRef& r : m_tables)
        if (auto c = typeIn(r))
            return *c;
    return ExprType();
}

// A primary is one operand: a literal, a parameter, a group, a CASE, a call or a column name.
// Equality of the result with i is how callers learn that there is none, so a keyword or a comma
// must give back i.
size_t Translator::PrimaryEnd(const SqlNodes& l, size_t i) const
{
    if (i >= l.size())
        return i;
    const SqlNode& n = l[i];
    if (n.group)
        return i + 1;
    switch (n.tok.kind) {
    case TokKind::Number:
    case TokKind::String:
    case TokKind::Binary:
    case TokKind::Param:
    case TokKind::Variable:
    case TokKind::GlobalVar: return i + 1;
    case TokKind::Op:
        // A sign belongs to the operand behind it, so -5 ends after two nodes. A sign with no
        // operand is no primary.
        if (n.IsOp("-") || n.IsOp("+") || n.IsOp("~")) {
            const size_t e = PrimaryEnd(l, i + 1);
            return e == i + 1 ? i : e;
        }
        return i;
    default: break;
    }
    if (n.IsWord("NULL") || n.IsWord("CURRENT_TIMESTAMP") || n.IsWord("SYSTEM_USER"))
        return i + 1;
    if (n.IsWord("CASE")) {
        // The depth lets a CASE inside a CASE close with its own END; the range ends after the END
        // that brings it back to 0.
        int depth = 0;
        for (size_t j = i; j < l.size(); ++j) {
            if (l[j].IsWord("CASE"))
                ++depth;
            else if (l[j].IsWord("END") && --depth == 0)
                return j + 1;
        }
        Fail(QStringLiteral("Sintaxis incorrecta: CASE sin END."));
    }
    if (IsFunctionCall(l, i)) {
        // A call is a name and a group, and a window written with OVER (...) belongs to the same
        // operand.
        size_t e = i + 2;
        if (WordAt(l, e, "OVER") && IsGroup(l, e + 1))
            e += 2;
        return e;
    }
    if (const auto c = ReadChain(l, i)) {
        if (c->end < l.size() && l[c->end].group)
            return c->end + 1; // qualified function
        return c->end;
    }
    return i;
}

size_t Translator::ChainEnd(const SqlNodes& l, size_t i, std::vector<size_t>* ops) const
{
    // For A + B * 2 the first operand ends at 1; the operators at 1 and 3 each have an operand
    // behind them, so the end is 5 and ops holds 1 and 3. An operator with nothing usable after it
    // is left outside the chain.
    size_t e = PrimaryEnd(l, i);
    if (e == i)
        return i;
    while (true) {
        if (WordAt(l, e, "COLLATE") && e + 1 < l.size())
            e += 2;
        if (e < l.size() && IsBinaryOp(l[e])) {
            const size_t next = PrimaryEnd(l, e + 1);
            if (next == e + 1)
                return e;
            if (ops)
                ops->push_back(e);
            e = next;
            continue;
        }
        return e;
    }
}

SqlClass CombineAdd(SqlClass a, SqlClass b)
{
    // Text with an unknown operand is taken as text, so Name + @x becomes a concatenation. Text
    // with a number gives a number, as the server converts the text. Two unknown operands stay
    // unknown, and the "+" is left as it is.
    const bool aText = a == SqlClass::Text || a == SqlClass::Unknown;
    const bool bText = b == SqlClass::Text || b == SqlClass::Unknown;
    if ((a == SqlClass::Text && bText) || (b == SqlClass::Text && aText))
        return SqlClass::Text;
    if (a == SqlClass::Date || b == SqlClass::Date)
        return SqlClass::Date;
    if (a == SqlClass::Unknown && b == SqlClass::Unknown)
        return SqlClass::Unknown;
    return SqlClass::Number; // a text added to a number converts to the number
}

// The declared type of CAST(x AS type) or CONVERT(type, x), as written.
QString CastTypeText(const SqlNodes& args, bool convert)
{
    if (convert) {
        const auto parts = SplitCommas(args, 0, args.size());
        if (parts.empty())
            return QString();
        return NodesToText(SqlNodes(args.begin() + qsizetype(parts[0].first), args.begin() + qsizetype(parts[0].second)));
    }
    // Only an AS at the level of the call's own arguments is seen; one inside a nested CAST lies
    // in a group.
    for (size_t j = 0; j + 1 < args.size(); ++j)
        if (args[j].IsWord("AS"))
            return NodesToText(SqlNodes(args.begin() + qsizetype(j) + 1, args.end()));
    return QString();
}

ExprType Translator::PrimaryType(const SqlNodes& l, size_t b, size_t e) const
{
    if (b >= e)
        return ExprType();
    const SqlNode& n = l[b];
    if (n.group) {
        const SqlNodes& k = n.kids;
        // A scalar subquery has the type of its first select item. Other parentheses have the type
        // of the chain they hold.
        if (!k.empty() && k[0].IsWord("SELECT")) {
            size_t s = SelectListStart(k, 0);
            return ChainType(k, s, ChainEnd(k, s));
        }
        return ChainType(k, 0, ChainEnd(k, 0));
    }
    switch (n.tok.kind) {
    case TokKind::String: {
        ExprType t = TypeOfDecl(n.tok.national ? QStringLiteral("NVARCHAR") : QStringLiteral("VARCHAR"));
        // The size is that of the text and at least 1, so '' counts as one character. ISNULL
        // compares this size with the length of its first argument.
        t.size = std::max<int>(1, int(n.tok.value.size()));
        return t;
    }
    case TokKind::Number: return NumberLiteralType(n.tok.text);
    case TokKind::Binary: return NamedType("VARBINARY(8000)");
    case TokKind::GlobalVar: {
        const QString v = n.tok.value.toUpper();
        return v == QLatin1String("VERSION") || v == QLatin1String("SERVERNAME") ? NamedType("NVARCHAR(300)")
                                                                                 : NamedType("INT");
    }
    case TokKind::Op:
        // A minus or plus keeps its operand's type, while ~ gives an int.
        if (e - b > 1)
            return n.IsOp("~") ? NamedType("INT") : PrimaryType(l, b + 1, e);
        return ExprType();
    case TokKind::Raw: return TypeOfDecl(n.tok.value); // a rewritten expression carries its type
    default: break;
    }
    if (n.IsWord("CURRENT_TIMESTAMP"))
        return NamedType("DATETIME");
    if (n.IsWord("SYSTEM_USER"))
        return NamedType("NVARCHAR(128)");
    if (n.IsWord("CASE")) {
        // The first branch whose class is known gives the type, so in CASE WHEN A = 1 THEN NULL
        // ELSE Price END the NULL is passed over and Price decides.
        for (size_t j = b + 1; j < e; ++j)
            if (l[j].IsWord("THEN") || l[j].IsWord("ELSE")) {
                const ExprType t = ChainType(l, j + 1, ChainEnd(l, j + 1));
                if (t.cls != SqlClass::Unknown)
                    return t;
            }
        return ExprType();
    }
    // CAST and CONVERT name their type themselves. For other functions the arguments are typed
    // first, with DISTINCT or ALL skipped, because the result can depend on them.
    if (IsFunctionCall(l, b)) {
        const QString f = Lower(n.tok.text);
        const SqlNodes& args = l[b + 1].kids;
        if (f == QLatin1String("convert") || f == QLatin1String("cast"))
            return TypeOfDecl(CastTypeText(args, f == QLatin1String("convert")));
        std::vector<ExprType> types;
        for (const auto& [ab, ae] : SplitCommas(args, 0, args.size())) {
            size_t s = ab;
            if (WordAt(args, s, "DISTINCT") || WordAt(args, s, "ALL"))
                ++s;
            types.push_back(ChainType(args, s, ae));
        }
        return FunctionResultType(f, types);
    }
    if (const auto c = ReadChain(l, b)) {
        if (c->end < e && l[c->end].group) {
            const QString f = Lower(c->parts.last());
            if (f == QLatin1String("fnquorix_getserie"))
                return NamedType("INT");
            return f == QLatin1String("fnquorix_gettoken") ? NamedType("VARCHAR(8000)") : ExprType();
        }
        return ColumnType(c->parts);
    }
    return ExprType();
}

// Operands and operators of one chain, folded by the server's precedence:
// * / % first, then + - (and concatenation), then the bitwise & | ^.
namespace chain {

// Higher numbers bind first. ChainType and BuildTerms both fold with these levels, so the type
// found for a chain belongs to the same grouping as the SQL written for it.
int Level(const SqlNode& op)
{
    if (op.IsOp("*") || op.IsOp("/") || op.IsOp("%"))
        return 3;
    if (op.IsOp("+") || op.IsOp("-") || op.IsOp("||"))
        return 2;
    return 1;
}

} // namespace chain

ExprType Translator::ChainType(const SqlNodes& l, size_t b, size_t e) const
{
    if (b >= e)
        return ExprType();
    size_t p = PrimaryEnd(l, b);
    if (p == b)
        return ExprType();
    std::vector<ExprType> operands{PrimaryType(l, b, p)};
    std::vector<const SqlNode*> ops;
    while (p < e) {
        if (WordAt(l, p, "COLLATE")) {
            p += 2;
            continue;
        }
        const size_t q = PrimaryEnd(l, p + 1);
        if (q == p + 1 || !IsBinaryOp(l[p]))
            break;
        ops.push_back(&l[p]);
        operands.push_back(PrimaryType(l, p + 1, q));
        p = q;
    }
    // Folding A + B * C: at level 3 the "+" is passed and B and C become one operand, leaving A
    // and that result with one operator for level 2. After a fold the index stays where it is, so
    // A - B - C is taken from the left as (A - B) - C. One more operand than operators is left at
    // each moment.
    for (int level = 3; level >= 1; --level)
        for (size_t k = 0; k < ops.size();) {
            if (chain::Level(*ops[k]) != level) {
                ++k;
                continue;
            }
            operands[k] = ArithmeticType(ops[k]->tok.text, operands[k], operands[k + 1]);
            operands.erase(operands.begin() + qsizetype(k) + 1);
            ops.erase(ops.begin() + qsizetype(k));
        }
    return operands[0];
}

// Names and types of the columns a derived table's SELECT gives.
void Translator::SelectListTypes(const SqlNodes& l, TableRef& ref, const QStringList& names) const
{
    // Without a SELECT at the start nothing is learned and the derived table stays without types;
    // its columns then count as unknown.
    if (!WordAt(l, 0, "SELECT"))
        return;
    size_t position = 0;
    const size_t s = SelectListStart(l, 0);
    size_t e = s;
    while (e < l.size() && !l[e].IsWord("FROM") && !l[e].IsWord("UNION") && !l[e].IsWord("ORDER") &&
           !l[e].IsWord("WHERE") && !l[e].IsWord("EXCEPT") && !l[e].IsWord("INTERSECT"))
        ++e;
    for (const auto& [ib, ie] : SplitCommas(l, s, e)) {
        if (ie == ib)
            continue;
        size_t exprEnd = ie;
        QString name;
        // With a column list the name comes from the position, and an alias in the item is cut off
        // before the expression is typed. WITH C (X) AS (SELECT Price AS P ...) gives X the type
        // of Price.
        if (position < size_t(names.size())) {
            // the column list of a common table expression names the columns by position
            name = names[qsizetype(position++)];
            if (ie - ib >= 2 && IsName(l[ie - 1]) && !l[ie - 2].Is(TokKind::Dot) && !l[ie - 2].Is(TokKind::Op))
                exprEnd = l[ie - 2].IsWord("AS") ? ie - 2 : ie - 1;
        } else if (ie - ib >= 2 && IsName(l[ie - 1]) && !l[ie - 2].Is(TokKind::Dot) && !l[ie - 2].Is(TokKind::Op)) {
            name = l[ie - 1].tok.value;
            exprEnd = ie - 1;
            if (l[exprEnd - 1].IsWord("AS"))
                --exprEnd;
        } else if (ie - ib >= 3 && l[ib + 1].IsOp("=") && (IsName(l[ib]) || l[ib].Is(TokKind::String))) {
            name = l[ib].tok.value; // Alias = expression
            ref.types.insert(Lower(name), ChainType(l, ib + 2, ie));
            continue;
        } else if (const auto chain = ReadChain(l, ib); chain && chain->end == ie) {
            if (chain->parts.last() == QLatin1String("*"))
                continue;
            name = chain->parts.last();
        }
        if (!name.isEmpty())
            ref.types.insert(Lower(name), ChainType(l, ib, exprEnd));
    }
}

// A text compared with a number converts to the number's type (data type
// precedence): '10' > 8 is true. A plain column on the left of "=" keeps its
// value, as it may be the target of SET; a BIT takes 'TRUE' and 'FALSE'.
void Translator::MarkTextToNumber(SqlNodes& l, size_t lb, size_t le, size_t rb, size_t re)
{
    const ExprType lt = ChainType(l, lb, le), rt = ChainType(l, rb, re);
    // A BIT compared with 'TRUE' or 'FALSE' is settled first; after that the literal is a number
    // and needs no conversion.
    if ((lt.name == QLatin1String("bit") && BitLiteral(l, rb, re)) ||
        (rt.name == QLatin1String("bit") && BitLiteral(l, lb, le)))
        return;
    auto mark = [&](size_t b, size_t e, const ExprType& from, const ExprType& to) {
        // The mark sits on the first node and says how many nodes it covers. Rewrite wraps that
        // many in one conversion call, so the nodes in between must keep their places until then.
        SqlToken& t = l[b].tok;
        t.castSpan = int(e - b);
        t.castTo = NumberCastTarget(to);
        t.castFrom = from.Decl();
    };
    auto isColumn = [&](size_t b, size_t e) {
        const auto chain = ReadChain(l, b);
        return chain && chain->end == e;
    };
    // A literal that reads as a number: a column compares with it by its own
    // affinity; anything else gets the number itself.
    auto numberLiteral = [&](size_t b, size_t e, size_t ob, size_t oe, const ExprType& number) {
        if (e - b != 1 || !l[b].Is(TokKind::String))
            return false;
        bool ok = false;
        // With an INT column, N = '10' is left alone, while N + 1 > '10' gets the number 10. '1.5'
        // does not read as an integer, so against an int it is left to the conversion call.
        const QString v = l[b].tok.value.trimmed();
        if (number.IsInteger())
            v.toLongLong(&ok);
        else
            v.toDouble(&ok);
        if (!ok)
            return false;
        if (!isColumn(ob, oe)) {
            SqlToken& t = l[b].tok;
            t.kind = TokKind::Number;
            t.text = t.value = v;
            t.verbatim = false;
        }
        return true;
    };
    // At this point "=" in SET Name = 5 looks like a comparison. Converting the left side would
    // put a function call where SQLite needs the column to be set, so a lone column there is not
    // touched.
    const bool leftIsTarget = l[le].IsOp("=") && isColumn(lb, le);
    if (lt.cls == SqlClass::Text && rt.cls == SqlClass::Number && !rt.name.isEmpty() && !leftIsTarget) {
        if (!numberLiteral(lb, le, rb, re, rt))
            mark(lb, le, lt, rt);
    } else if (rt.cls == SqlClass::Text && lt.cls == SqlClass::Number && !lt.name.isEmpty()) {
        if (!numberLiteral(rb, re, lb, le, lt))
            mark(rb, re, rt, lt);
    }
}

void Translator::MarkDateLiteral(SqlNodes& l, size_t b, size_t e)
{
    // The value of a parameter or variable is not known yet, so the token only carries the note
    // that it is to be read as a date.
    if (e - b == 1 && (l[b].Is(TokKind::Param) || l[b].Is(TokKind::Variable))) {
        l[b].tok.asDate = true;
        return;
    }
    if (e - b != 1 || !l[b].Is(TokKind::String))
        return;
    // With the order day, month, year, '01/02/2024' means 1 February 2024, and the value is
    // replaced by its ISO form, which sorts and compares as text. A text that is no date fails
    // here, before the statement runs.
    SqlToken& t = l[b].tok;
    SqlStamp s;
    if (t.value.trimmed().isEmpty()) {
        s = SqlStamp(); // the server reads '' as 1 January 1900
    } else if (!ParseDateLiteral(t.value, m_cat.LiteralDateOrder(), s)) {
        Fail(DateConversionError() + QStringLiteral(" ('%1')").arg(t.value));
    }
    t.value = StampToIso(RoundToDatetime(s));
}

// Marks the parts of one operand chain: "+" between texts becomes "||".
SqlClass Translator::MarkChain(SqlNodes& l, size_t b, size_t e)
{
    // inner structures first
    for (size_t i = b; i < e; ++i) {
        // The contents of groups and CASE bodies are marked first. The CASE is handed over without
        // its first and last word, and the scan then continues after its END.
        if (l[i].group) {
            Mark(l[i].kids, 0, l[i].kids.size());
        } else if (l[i].IsWord("CASE")) {
            const size_t end = PrimaryEnd(l, i);
            Mark(l, i + 1, end - 1);
            i = end - 1;
        }
    }
    size_t p = PrimaryEnd(l, b);
    SqlClass cls = PrimaryClass(l, b, p);
    while (p < e) {
        if (WordAt(l, p, "COLLATE")) {
            p += 2;
            continue;
        }
        SqlNode& op = l[p];
        const size_t q = PrimaryEnd(l, p + 1);
        if (q == p + 1)
            break;
        const SqlClass right = PrimaryClass(l, p + 1, q);
        // Refused in both directions, since dates are kept as text in the ISO form and SQLite's
        // arithmetic on such a text would not give a date.
        if ((op.IsOp("+") || op.IsOp("-")) && (cls == SqlClass::Date || right == SqlClass::Date))
            Unsupported(QStringLiteral("la suma o resta de fechas con %1 (use DATEADD o DATEDIFF)").arg(op.tok.text));
        if (op.IsOp("+")) {
            // The class found so far is carried along the chain. In 'a' + 'b' + 'c' each "+"
            // becomes "||". For a text and a number the "+" stays, and RewriteArithmetic converts
            // the text later.
            const SqlClass r = CombineAdd(cls, right);
            if (r == SqlClass::Text)
                op.tok.text = QStringLiteral("||");
            cls = r;
        } else if (op.IsOp("||")) {
            cls = SqlClass::Text;
        } else if (op.IsOp("-") && cls == SqlClass::Date && right != SqlClass::Date) {
            cls = SqlClass::Date;
        } else {
            cls = SqlClass::Number;
        }
        p = q;
    }
    return cls;
}

SqlClass Translator::Mark(SqlNodes& l, size_t b, size_t e)
{
    SqlClass first = SqlClass::Unknown;
    bool firstSet = false;
    size_t i = b;
    while (i < e) {
        // The chain's end is limited to the range, because a CASE body is marked as part of a
        // longer list.
        const size_t ce = std::min(ChainEnd(l, i), e);
        if (ce == i) {
            if (l[i].group)
                Mark(l[i].kids, 0, l[i].kids.size());
            ++i;
            continue;
        }
        const SqlClass left = MarkChain(l, i, ce);
        if (!firstSet) {
            first = left;
            firstSet = true;
        }
        size_t j = ce;
        if (j < e && IsComparison(l[j])) {
            size_t rb = j + 1;
            // ANY, ALL and SOME stand between the operator and the subquery and are stepped over,
            // so that the right side is still found.
            if (WordAt(l, rb, "ANY") || WordAt(l, rb, "ALL") || WordAt(l, rb, "SOME"))
                ++rb;
            const size_t re = std::min(ChainEnd(l, rb), e);
            if (re == rb) {
                i = j + 1;
                continue;
            }
            const SqlClass right = MarkChain(l, rb, re);
            // Two groups can be row values such as (A, B) > (7, 3). They have no single type, so
            // they are not converted as a whole.
            if (!(l[i].group && l[rb].group))
                MarkTextToNumber(l, i, ce, rb, re);
            if (left == SqlClass::Date)
                MarkDateLiteral(l, rb, re);
            if (right == SqlClass::Date)
                MarkDateLiteral(l, i, ce);
            // Date literals are rewritten during translation and so cannot become parameters. In a
            // comparison without dates a lone literal is copied as it stands and may be marked.
            if (left != SqlClass::Date && right != SqlClass::Date) {
                MarkVerbatim(l, i, ce);
                MarkVerbatim(l, rb, re);
            }
            // row values: (A, B) > (7, '01/02/2024')
            if (ce - i == 1 && re - rb == 1 && l[i].group && l[rb].group) {
                // Row values are compared place by place, so each value takes the type of the
                // column in the same place. If the two sides differ in length nothing is marked.
                auto lp = SplitCommas(l[i].kids, 0, l[i].kids.size());
                auto rp = SplitCommas(l[rb].kids, 0, l[rb].kids.size());
                if (lp.size() == rp.size())
                    for (size_t k = 0; k < lp.size(); ++k) {
                        if (ChainClass(l[i].kids, lp[k].first, lp[k].second) == SqlClass::Date)
                            MarkDateLiteral(l[rb].kids, rp[k].first, rp[k].second);
                        else if (ChainClass(l[rb].kids, rp[k].first, rp[k].second) != SqlClass::Date)
                            MarkVerbatim(l[rb].kids, rp[k].first, rp[k].second);
                    }
            }
            i = re;
            continue;
        }
        if (WordAt(l, j, "NOT"))
            ++j;
        if (WordAt(l, j, "BETWEEN")) {
            // Both bounds take the class of the tested value: for a date column each literal is
            // read as a date by itself. Reading the AND here also keeps it from being taken for
            // the AND between conditions.
            const size_t ab = j + 1, ae = std::min(ChainEnd(l, ab), e);
            MarkChain(l, ab, ae);
            if (WordAt(l, ae, "AND")) {
                const size_t bb = ae + 1, be = std::min(ChainEnd(l, bb), e);
                MarkChain(l, bb, be);
                if (left == SqlClass::Date) {
                    MarkDateLiteral(l, ab, ae);
                    MarkDateLiteral(l, bb, be);
                } else {
                    MarkVerbatim(l, ab, ae);
                    MarkVerbatim(l, bb, be);
                }
                i = be;
            } else {
                i = ae;
            }
            continue;
        }
        if (WordAt(l, j, "IN") && IsGroup(l, j + 1)) {
            // The items of a list are treated like the right side of "=". A subquery in their
            // place has been marked as a query of its own and has no literals to match with the
            // left side.
            SqlNodes& items = l[j + 1].kids;
            Mark(items, 0, items.size());
            if (!(items.size() > 0 && items[0].IsWord("SELECT")))
                for (const auto& [pb, pe] : SplitCommas(items, 0, items.size())) {
                    if (left == SqlClass::Date)
                        MarkDateLiteral(items, pb, pe);
                    else
                        MarkVerbatim(items, pb, pe);
                }
            i = j + 2;
            continue;
        }
        i = ce;
    }
    return first;
}

// A value stored in a DECIMAL column is rounded to the column's scale, as
// the server stores it.
void Translator::MarkDecimalTarget(SqlNodes& l, size_t b, size_t e, const ExprType& target) const
{
    if (!target.IsDecimal() || e <= b || (e - b == 1 && l[b].IsWord("NULL")))
        return;
    // A source that is exact and has no more decimals and no more whole digits than the column
    // needs no conversion. DECIMAL(3,1) has 2 whole digits and 1 decimal and fits DECIMAL(10,2),
    // which has 8 and 2. DECIMAL(6,3) has a third decimal, so it is marked to be converted.
    const ExprType source = ChainType(l, b, e);
    if (source.IsExactNumber() && source.DecScale() <= target.DecScale() &&
        source.DecPrecision() - source.DecScale() <= target.DecPrecision() - target.DecScale())
        return; // fits as it is
    SqlToken& t = l[b].tok;
    t.castSpan = int(e - b);
    t.castTo = target.Decl();
    t.castFrom = source.Decl();
}

// UPDATE T SET column = value, ...: values stored in decimal columns.
void Translator::MarkUpdate(SqlNodes& l)
{
    // The assignments lie between SET and the next of WHERE, FROM and OPTION; without a SET both
    // indexes meet at the end and nothing is marked. For A = Price * 2 the target type is that of
    // A and the marked range is the three nodes after "=".
    size_t s = 1;
    while (s < l.size() && !l[s].IsWord("SET"))
        ++s;
    size_t e = s;
    while (e < l.size() && !l[e].IsWord("WHERE") && !l[e].IsWord("FROM") && !l[e].IsWord("OPTION"))
        ++e;
    if (s >= e)
        return;
    for (const auto& [b, pe] : SplitCommas(l, s + 1, e)) {
        const auto chain = ReadChain(l, b);
        if (chain && chain->end < pe && l[chain->end].IsOp("="))
            MarkDecimalTarget(l, chain->end + 1, pe, ColumnType(chain->parts));
    }
}

// INSERT INTO T (columns) VALUES (...): literals take the type of their column.
void Translator::MarkInsert(SqlNodes& l)
{
    size_t i = 1;
    if (WordAt(l, i, "INTO"))
        ++i;
    const auto chain = ReadChain(l, i);
    if (!chain)
        return;
    const TableRef ref = Resolve(chain->parts);
    i = chain->end;
    // One type for each value, in the order in which the values will come: that of the column list
    // if there is one, otherwise that of the table. A listed column the table does not have gets
    // an empty type, which keeps the later ones in their places.
    std::vector<QString> types;
    if (IsGroup(l, i)) {
        const SqlNodes& cols = l[i].kids;
        for (const auto& [b, e] : SplitCommas(cols, 0, cols.size())) {
            QString type;
            if (e > b) {
                const QString name = Lower(cols[e - 1].tok.value);
                for (const auto& col : ref.columns)
                    if (Lower(col.name) == name)
                        type = col.type;
            }
            types.push_back(type);
        }
        ++i;
    } else {
        for (const auto& col : ref.columns)
            types.push_back(col.type);
    }
    auto markItems = [&](SqlNodes& items, size_t b, size_t e) {
        const auto parts = SplitCommas(items, b, e);
        // Values beyond the known columns are left unmarked. A decimal is marked for conversion, a
        // date literal rewritten, and 'TRUE' or 'FALSE' for a BIT turned into 1 or 0.
        for (size_t k = 0; k < parts.size() && k < types.size(); ++k) {
            const auto [vb, ve] = parts[k];
            MarkDecimalTarget(items, vb, ve, TypeOfDecl(types[k]));
            if (SqlClassOfType(types[k]) == SqlClass::Date) {
                MarkDateLiteral(items, vb, ve);
            } else if (SqlTypeOf(types[k]).name == QLatin1String("bit")) {
                BitLiteral(items, vb, ve);
            }
        }
    };
    // With VALUES each group is one row and is marked by itself. With SELECT the items of its list
    // are matched with the columns in the same way.
    if (WordAt(l, i, "VALUES")) {
        for (size_t j = i + 1; j < l.size(); ++j)
            if (l[j].group)
                markItems(l[j].kids, 0, l[j].kids.size());
    } else if (WordAt(l, i, "SELECT")) {
        size_t b = SelectListStart(l, i);
        size_t e = b;
        while (e < l.size() && !l[e].IsWord("FROM"))
            ++e;
        markItems(l, b, e);
    }
}

// ---- rewriting ----

const QSet<QString>& HintWords()
{
    // Locking hints have no counterpart in SQLite. Listing the known words lets them be dropped
    // while a hint outside the list is reported.
    static const QSet<QString> words = {"nolock", "readuncommitted", "readcommitted", "rowlock", "paglock",
                                        "tablock", "tablockx", "updlock", "holdlock", "xlock", "readpast",
                                        "serializable", "repeatableread", "nowait", "readcommittedlock",
                                        "fastfirstrow", "noexpand"};
    return words;
}

bool IsHintGroup(const SqlNode& n)
{
    if (!n.group || n.kids.empty())
        return false;
    // Every word must be a hint, so the column list in INSERT INTO T (A, B) does not count as
    // hints and is kept.
    for (const SqlNode& k : n.kids) {
        if (k.Is(TokKind::Comma))
            continue;
        if (k.tok.kind != TokKind::Ident || !HintWords().contains(Lower(k.tok.text)))
            return false;
    }
    return true;
}

size_t Translator::RewriteTableRef(const SqlNodes& in, size_t i, SqlNodes& out)
{
    if (IsGroup(in, i)) {
        out.push_back(GroupNode(Rewrite(in[i].kids, false)));
        ++i;
    } else {
        const auto chain = ReadChain(in, i);
        if (!chain)
            return i;
        const TableRef ref = Resolve(chain->parts);
        NeedView(ref);
        // The name is written as finished SQL, so the main loop does not take it for a column and
        // quote it a second time.
        out.push_back(RawNode(TableSql(ref)));
        i = chain->end;
        if (WordAt(in, i, "WITH") && IsGroup(in, i + 1)) {
            if (!IsHintGroup(in[i + 1]))
                Unsupported(QStringLiteral("la sugerencia de tabla WITH ") + NodeToSql(in[i + 1]));
            i += 2;
        } else if (IsGroup(in, i) && IsHintGroup(in[i])) {
            ++i;
        }
        const bool hasAlias = WordAt(in, i, "AS") || (i < in.size() && IsName(in[i]));
        // A table written with a schema or a view's internal name would no longer answer to its
        // old name. An alias equal to that name keeps T.A valid: db..T becomes the attached table
        // followed by AS "T".
        if (!hasAlias && (!ref.view.isEmpty() || ref.schema != QLatin1String("main") || !ref.pseudo.isEmpty()))
            out.push_back(RawNode(QStringLiteral("AS ") + QuoteName(ref.table)));
        if (hasAlias) {
            // the alias, then the hints the server also takes after it
            if (WordAt(in, i, "AS"))
                out.push_back(in[i++]);
            if (i < in.size() && IsName(in[i]))
                out.push_back(RawNode(QuoteName(in[i++].tok.value)));
            if (WordAt(in, i, "WITH") && IsGroup(in, i + 1)) {
                if (!IsHintGroup(in[i + 1]))
                    Unsupported(QStringLiteral("la sugerencia de tabla WITH ") + NodeToSql(in[i + 1]));
                i += 2;
            } else if (IsGroup(in, i) && IsHintGroup(in[i])) {
                ++i;
            }
        }
    }
    return i;
}

// Writes the call that replaces the function and returns the index after its parentheses.
// Arguments are rewritten one by one through argSql. Functions with a rule of their own are
// handled first and end in a return; the plain renames in the table come last, and a name found in
// neither is refused.
size_t Translator::RewriteFunction(const SqlNodes& in, size_t i, SqlNodes& out)
{
    const QString f = Lower(in[i].tok.text);
    const SqlNodes& args = in[i + 1].kids;
    const auto parts = SplitCommas(args, 0, args.size());
    auto argSql = [&](size_t k) {
        const SqlNodes piece(args.begin() + qsizetype(parts[k].first), args.begin() + qsizetype(parts[k].second));
        return NodesToSql(Rewrite(piece, false));
    };
    auto call = [&](const QString& name, const QStringList& a) {
        out.push_back(RawNode(name + u'(' + a.join(QLatin1String(", ")) + u')'));
        return i + 2;
    };
    auto allArgs = [&]() {
        QStringList a;
        for (size_t k = 0; k < parts.size(); ++k)
            a << argSql(k);
        return a;
    };
    auto need = [&](size_t lo, size_t hi) {
        if (parts.size() < lo || parts.size() > hi)
            Fail(QStringLiteral("La función %1 necesita %2 argumentos.")
                     .arg(in[i].tok.text.toUpper(), lo == hi ? QString::number(lo)
                                                             : QStringLiteral("%1 a %2").arg(lo).arg(hi)));
    };
    // For words that are no values, such as the day in DATEADD(day, 1, D): they are passed as a
    // text, giving tsql_dateadd('day', 1, "D"). Rewritten as an expression, day would become a
    // column name.
    auto wordArg = [&](size_t k) {
        const SqlNodes piece(args.begin() + qsizetype(parts[k].first), args.begin() + qsizetype(parts[k].second));
        if (piece.size() != 1 || piece[0].group)
            Fail(QStringLiteral("Sintaxis incorrecta en el argumento de %1.").arg(in[i].tok.text.toUpper()));
        return QuoteString(piece[0].tok.value);
    };
    auto isDateArg = [&](size_t k) {
        return ChainClass(args, parts[k].first, parts[k].second) == SqlClass::Date ? QStringLiteral("1")
                                                                                   : QStringLiteral("0");
    };
    // Keys are in lower case, as f is. Most entries only change the name. LOG maps to ln because
    // SQLite's own log is the logarithm to base 10, while the server's is the natural one.
    static const QHash<QString, QString> direct = {
        {"isnull", "ifnull"},   {"coalesce", "coalesce"}, {"nullif", "nullif"},   {"abs", "abs"},
        {"count", "count"},     {"sum", "sum"},           {"min", "min"},         {"max", "max"},
        {"avg", "avg"},         {"ltrim", "ltrim"},       {"rtrim", "rtrim"},     {"replace", "replace"},
        {"floor", "floor"},     {"ceiling", "ceiling"},   {"power", "power"},     {"sqrt", "sqrt"},
        {"sign", "sign"},       {"exp", "exp"},           {"log", "ln"},          {"log10", "log10"},
        {"len", "tsql_len"},    {"left", "tsql_left"},    {"right", "tsql_right"}, {"charindex", "tsql_charindex"},
        {"substring", "tsql_substring"}, {"upper", "tsql_upper"}, {"lower", "tsql_lower"},
        {"space", "tsql_space"}, {"replicate", "tsql_replicate"}, {"str", "tsql_str"}, {"round", "tsql_round"},
        {"newid", "tsql_newid"}, {"getdate", "tsql_getdate"}, {"scope_identity", "tsql_scope_identity"},
        {"db_name", "tsql_db_name"}, {"db_id", "tsql_db_id"}, {"app_name", "tsql_app_name"},
        {"iif", "iif"},         {"ascii", "unicode"},     {"unicode", "unicode"}, {"char", "char"},
        {"nchar", "char"},      {"datalength", "length"}, {"fnquorix_gettoken", "tsql_fnquorix_gettoken"},
        {"fnquorix_getserie", "tsql_fnquorix_getserie"},
        {"isnumeric", "tsql_isnumeric"}, {"row_number", "row_number"}, {"rank", "rank"},
        {"dense_rank", "dense_rank"}, {"ntile", "ntile"}};
    // DISTINCT is taken off before the argument is rewritten and put back in front of the result,
    // so that what is rewritten is a plain expression.
    if (f == QLatin1String("count") && args.size() >= 1 && args[0].IsWord("DISTINCT")) {
        const SqlNodes rest(args.begin() + 1, args.end());
        return call(QStringLiteral("count"), {QStringLiteral("DISTINCT ") + NodesToSql(Rewrite(rest, false))});
    }
    // CAST and CONVERT know the source's type: a decimal keeps its scale in
    // text, an int too long for its text gives "*", decimals convert exactly.
    auto convertCall = [&](const QString& typeText, const QString& valueSql, const ExprType& source,
                           const QString& style, const QString& dateFlag) {
        // Decimals have a function of their own that receives the scale of the source, or -1 when
        // the source is not an exact number. Casting a DECIMAL(12,4) column X to DECIMAL(10,2)
        // gives tsql_dec_cast("X", 4, 10, 2, 1). Other targets go to tsql_convert with the source
        // type as text.
        const ExprType target = TypeOfDecl(typeText);
        if (target.name == QLatin1String("decimal") || target.name == QLatin1String("numeric")) {
            const int sourceScale = source.IsExactNumber() ? source.DecScale() : -1;
            return call(QStringLiteral("tsql_dec_cast"),
                        {valueSql, QString::number(sourceScale), QString::number(target.precision),
                         QString::number(target.scale), QStringLiteral("1")});
        }
        return call(QStringLiteral("tsql_convert"),
                    {QuoteString(typeText), valueSql, style, dateFlag, QuoteString(source.Decl().toLower())});
    };
    if (f == QLatin1String("convert")) {
        need(2, 3);
        const SqlNodes typeNodes(args.begin() + qsizetype(parts[0].first), args.begin() + qsizetype(parts[0].second));
        return convertCall(NodesToText(typeNodes), argSql(1), ChainType(args, parts[1].first, parts[1].second),
                           parts.size() > 2 ? argSql(2) : QStringLiteral("NULL"), isDateArg(1));
    }
    if (f == QLatin1String("cast")) {
        // The value is what stands before AS and the type what follows it. AS as the first word,
        // or none at all, is a syntax error.
        size_t as = args.size();
        for (size_t k = 0; k < args.size(); ++k)
            if (args[k].IsWord("AS"))
                as = k;
        if (as == args.size() || as == 0)
            Fail(QStringLiteral("Sintaxis incorrecta en CAST: falta AS."));
        const SqlNodes value(args.begin(), args.begin() + qsizetype(as));
        const SqlNodes type(args.begin() + qsizetype(as) + 1, args.end());
        const QString dateFlag = ChainClass(args, 0, as) == SqlClass::Date ? QStringLiteral("1") : QStringLiteral("0");
        return convertCall(NodesToText(type), NodesToSql(Rewrite(value, false)), ChainType(args, 0, as),
                           QStringLiteral("NULL"), dateFlag);
    }
    // Sums and averages of exact numbers stay exact; AVG of an int is an int.
    if ((f == QLatin1String("sum") || f == QLatin1String("avg")) && parts.size() == 1 && !args.empty() &&
        !args[0].IsWord("DISTINCT") && !args[0].IsWord("ALL") && !WordAt(in, i + 2, "OVER")) {
        const ExprType t = ChainType(args, 0, args.size());
        if (t.IsDecimal())
            return call(f == QLatin1String("sum") ? QStringLiteral("tsql_dec_sum") : QStringLiteral("tsql_dec_avg"),
                        {argSql(0), QString::number(t.DecScale()), QStringLiteral("1")});
        if (f == QLatin1String("avg") && t.IsInteger())
            return call(QStringLiteral("tsql_avg_int"), {argSql(0)});
    }
    // ISNULL takes its first argument's type and length.
    if (f == QLatin1String("isnull") && parts.size() == 2) {
        // For a VARCHAR(3) column Code, ISNULL(Code, 'unknown') has a second text of 7 characters,
        // so it is converted to VARCHAR(3) and cut as on the server. If the first argument is a
        // number and the second a text, the text is converted to the number's type. In other cases
        // ifnull takes both as they are.
        const ExprType first = ChainType(args, parts[0].first, parts[0].second);
        const ExprType second = ChainType(args, parts[1].first, parts[1].second);
        QString target;
        if (first.cls == SqlClass::Text && first.size > 0 && first.size < 8000 &&
            (second.cls != SqlClass::Text || second.size > first.size))
            target = QStringLiteral("%1VARCHAR(%2)").arg(first.IsNational() ? QStringLiteral("N") : QString()).arg(first.size);
        else if (first.cls == SqlClass::Number && !first.name.isEmpty() && second.cls == SqlClass::Text)
            target = first.IsDecimal() ? QStringLiteral("FLOAT") : first.Decl();
        if (!target.isEmpty())
            return call(QStringLiteral("ifnull"), {argSql(0), ConvertSql(argSql(1), target, second)});
    }
    if (f == QLatin1String("concat")) {
        // dates as CONVERT writes them; NULL and numbers are the function's
        need(2, 254);
        // A date column holds ISO text, so it goes through tsql_convert with the date flag set, to
        // be written the way a conversion to VARCHAR writes it.
        QStringList a;
        for (size_t k = 0; k < parts.size(); ++k)
            a << (isDateArg(k) == QLatin1String("1")
                      ? QStringLiteral("tsql_convert('VARCHAR(30)', %1, NULL, 1)").arg(argSql(k))
                      : argSql(k));
        return call(QStringLiteral("tsql_concat"), a);
    }
    if (f == QLatin1String("dateadd") || f == QLatin1String("datediff")) {
        need(3, 3);
        return call(QStringLiteral("tsql_") + f, {wordArg(0), argSql(1), argSql(2)});
    }
    if (f == QLatin1String("datepart")) {
        need(2, 2);
        return call(QStringLiteral("tsql_datepart"), {wordArg(0), argSql(1)});
    }
    if (f == QLatin1String("year") || f == QLatin1String("month") || f == QLatin1String("day")) {
        need(1, 1);
        return call(QStringLiteral("tsql_datepart"), {QuoteString(f), argSql(0)});
    }
    if (f == QLatin1String("object_id")) {
        need(1, 2);
        // The name has to be a literal because it is resolved now: it is read as SQL to find its
        // parts, and the call becomes a subquery on that catalog's sysobjects. A name that is not
        // there gives no row and so NULL.
        const SqlNodes first(args.begin() + qsizetype(parts[0].first), args.begin() + qsizetype(parts[0].second));
        if (first.size() != 1 || !first[0].Is(TokKind::String))
            Unsupported(QStringLiteral("OBJECT_ID con un argumento que no es un literal"));
        std::vector<SqlToken> nameTokens = TokenizeSql(first[0].tok.value);
        const SqlNodes nameNodes = GroupTokens(nameTokens, 0, nameTokens.size());
        const auto chain = ReadChain(nameNodes, 0);
        // A text that does not read as one name cannot belong to an object, so the answer is NULL
        // and not an error.
        if (!chain || chain->end != nameNodes.size()) {
            out.push_back(RawNode(QStringLiteral("NULL")));
            return i + 2;
        }
        QStringList p = chain->parts;
        TableRef ref;
        ref.schema = p.size() == 3 ? m_cat.SchemaOfCatalog(p[0]) : QStringLiteral("main");
        ref.view = QStringLiteral("sysobjects");
        NeedView(ref);
        QString cond = QStringLiteral("\"name\" = ") + QuoteString(p.last());
        if (parts.size() > 1)
            cond += QStringLiteral(" AND \"type\" = ") + argSql(1);
        out.push_back(RawNode(QStringLiteral("(SELECT \"id\" FROM ") + TableSql(ref) + QStringLiteral(" WHERE ") +
                              cond + QStringLiteral(")")));
        return i + 2;
    }
    auto it = direct.find(f);
    if (it != direct.end())
        return call(it.value(), allArgs());
    Unsupported(QStringLiteral("la función ") + in[i].tok.text.toUpper());
}

// One pass over one level of nodes; groups are rewritten by calling this again. The order of the
// tests matters: an expected table name comes first, then marked conversions, arithmetic, groups,
// keywords, functions and last plain names. What no test claims is copied as it is. topLevel is
// true for the statement itself, where UPDATE, INSERT and DELETE can stand.
SqlNodes Translator::Rewrite(const SqlNodes& in, bool topLevel)
{
    SqlNodes out;
    bool from = false;
    bool expectTable = false;
    for (size_t i = 0; i < in.size();) {
        const SqlNode& n = in[i];
        // The flag is lowered before the attempt. If no table starts here, the node is treated
        // like any other below.
        if (expectTable) {
            expectTable = false;
            const size_t next = RewriteTableRef(in, i, out);
            if (next != i) {
                i = next;
                continue;
            }
        }
        if (n.tok.castSpan > 0) {
            // The covered nodes are copied and the mark is taken off the copy; with the mark still
            // on, the inner call would meet the same node and never end. The range is limited to
            // the list in case the mark reaches past it.
            SqlNodes span(in.begin() + qsizetype(i), in.begin() + qsizetype(std::min(in.size(), i + size_t(n.tok.castSpan))));
            span[0].tok.castSpan = 0;
            out.push_back(RawNode(ConvertSql(NodesToSql(Rewrite(span, false)), n.tok.castTo,
                                             TypeOfDecl(n.tok.castFrom))));
            i += span.size();
            continue;
        }
        // Tested before groups and names, because a chain can begin with either: in (A + B) / C
        // the first node is a group but the whole chain must become one call.
        if (const size_t ae = ArithmeticEnd(in, i); ae > i) {
            out.push_back(RawNode(RewriteArithmetic(in, i, ae)));
            i = ae;
            continue;
        }
        if (n.group) {
            out.push_back(GroupNode(Rewrite(n.kids, false)));
            ++i;
            continue;
        }
        const SqlToken& t = n.tok;
        if (t.kind == TokKind::Ident) {
            if (n.IsWord("FROM") || n.IsWord("JOIN")) {
                from = true;
                expectTable = true;
                out.push_back(n);
                ++i;
                continue;
            }
            if (n.IsWord("INTO")) {
                // INTO is accepted just behind an INSERT that starts the statement. After a SELECT
                // it would make a new table, which is refused.
                if (!(topLevel && !out.empty() && out[0].IsWord("INSERT")))
                    Unsupported(QStringLiteral("SELECT ... INTO"));
                expectTable = true;
                out.push_back(n);
                ++i;
                continue;
            }
            // SQLite needs the INTO and FROM that T-SQL lets one leave out, so DELETE T becomes
            // DELETE FROM T. If INSERT has its INTO, the table is expected after that word and not
            // yet here.
            if (topLevel && i == 0 && (n.IsWord("UPDATE") || n.IsWord("INSERT") || n.IsWord("DELETE"))) {
                out.push_back(n);
                ++i;
                if (n.IsWord("UPDATE")) {
                    expectTable = true;
                } else if (n.IsWord("INSERT")) {
                    if (!WordAt(in, i, "INTO"))
                        out.push_back(RawNode(QStringLiteral("INTO")));
                    expectTable = !WordAt(in, i, "INTO");
                } else if (!WordAt(in, i, "FROM")) {
                    out.push_back(RawNode(QStringLiteral("FROM")));
                    expectTable = true;
                }
                if (WordAt(in, i, "TOP"))
                    Unsupported(QStringLiteral("TOP en ") + n.tok.text.toUpper());
                continue;
            }
            if (n.IsWord("WHERE") || n.IsWord("GROUP") || n.IsWord("ORDER") || n.IsWord("HAVING") ||
                n.IsWord("UNION") || n.IsWord("ON") || n.IsWord("SET") || n.IsWord("SELECT") ||
                n.IsWord("VALUES") || n.IsWord("EXCEPT") || n.IsWord("INTERSECT"))
                from = false;
            // Clauses without a translation are refused by name, so that they do not reach SQLite
            // as unknown words or pass for aliases.
            if (n.IsWord("OUTPUT") || n.IsWord("PIVOT") || n.IsWord("UNPIVOT") || n.IsWord("OPTION") ||
                n.IsWord("COMPUTE") || (n.IsWord("FOR") && (WordAt(in, i + 1, "XML") || WordAt(in, i + 1, "BROWSE"))))
                Unsupported(n.tok.text.toUpper());
            if (n.IsWord("TOP")) {
                // The count itself is moved by RewriteTop at the end. WITH TIES is refused already
                // here, looking past an optional PERCENT.
                size_t k = i + 2;
                if (WordAt(in, k, "PERCENT"))
                    ++k;
                if (WordAt(in, k, "WITH") && WordAt(in, k + 1, "TIES"))
                    Unsupported(QStringLiteral("TOP ... WITH TIES"));
            }
            if (n.IsWord("CURRENT_TIMESTAMP")) {
                out.push_back(RawNode(QStringLiteral("tsql_getdate()")));
                ++i;
                continue;
            }
            if (n.IsWord("SYSTEM_USER")) {
                out.push_back(RawNode(QStringLiteral("tsql_system_user()")));
                ++i;
                continue;
            }
            if (n.IsWord("OVER") && IsGroup(in, i + 1)) {
                out.push_back(n);
                out.push_back(GroupNode(RewriteWindow(in[i + 1].kids)));
                i += 2;
                continue;
            }
            // The name and its columns are only quoted. Handled as a call, the name followed by
            // parentheses would be looked up as a function.
            if (IsCteColumnList(in, i)) {
                out.push_back(RawNode(QuoteName(n.tok.value)));
                SqlNodes names;
                for (const SqlNode& c : in[i + 1].kids)
                    names.push_back(c.Is(TokKind::Comma) ? c : RawNode(QuoteName(c.tok.value)));
                out.push_back(GroupNode(std::move(names)));
                i += 2;
                continue;
            }
            if (!triggerTable.isEmpty() && n.IsWord("UPDATE") && IsGroup(in, i + 1)) {
                // UPDATE(C) asks whether the column was changed. IS NOT also sees a change from or
                // to NULL, which <> would miss. For an INSERT trigger the answer is 1 and for a
                // DELETE trigger 0.
                const SqlNodes& a = in[i + 1].kids;
                if (a.size() != 1 || !IsName(a[0]))
                    Fail(QStringLiteral("Sintaxis incorrecta en UPDATE()."));
                const QString c = QuoteName(a[0].tok.value);
                out.push_back(RawNode(triggerEvent == QLatin1String("UPDATE")
                                          ? QStringLiteral("(NEW.%1 IS NOT OLD.%1)").arg(c)
                                          : (triggerEvent == QLatin1String("INSERT") ? QStringLiteral("1") : QStringLiteral("0"))));
                i += 2;
                continue;
            }
            if (IsFunctionCall(in, i)) {
                i = RewriteFunction(in, i, out);
                continue;
            }
            if (IsName(n)) {
                const auto chain = ReadChain(in, i);
                if (chain->end < in.size() && in[chain->end].group) {
                    // The company database's own scalar functions are built into the engine.
                    const QStringList& fp = chain->parts;
                    if (fp.size() == 2 && Lower(fp[0]) == QLatin1String("dbo") &&
                        (Lower(fp[1]) == QLatin1String("fnquorix_gettoken") ||
                         Lower(fp[1]) == QLatin1String("fnquorix_getserie"))) {
                        // The schema is dropped and the name with its arguments is handed over as
                        // if it had been written alone, so both spellings share one translation.
                        const SqlNodes llamada{in[chain->end - 1], in[chain->end]};
                        RewriteFunction(llamada, 0, out);
                        i = chain->end + 1;
                        continue;
                    }
                    Unsupported(QStringLiteral("la función ") + chain->parts.join(u'.'));
                }
                // At most table and column are kept: db.dbo.T.A becomes "T"."A". That matches the
                // alias RewriteTableRef gives to tables of other catalogs.
                QStringList p = chain->parts;
                while (p.size() > 2)
                    p.removeFirst();
                QStringList quoted;
                for (const QString& part : p)
                    quoted << (part == QLatin1String("*") ? part : QuoteName(part));
                out.push_back(RawNode(quoted.join(u'.')));
                i = chain->end;
                continue;
            }
        }
        if (from && n.Is(TokKind::Comma)) {
            out.push_back(n);
            expectTable = true;
            ++i;
            continue;
        }
        if (t.kind == TokKind::GlobalVar) {
            // The server's variables become calls that are answered when the statement runs, so
            // the translated text does not depend on the session. @@VERSION is a fixed text and
            // @@ERROR is written as 0.
            const QString v = t.value.toUpper();
            if (v == QLatin1String("SPID"))
                out.push_back(RawNode(QStringLiteral("tsql_spid()")));
            else if (v == QLatin1String("VERSION"))
                out.push_back(RawNode(QuoteString(EngineVersionText())));
            else if (v == QLatin1String("IDENTITY"))
                out.push_back(RawNode(QStringLiteral("tsql_identity()")));
            else if (v == QLatin1String("ROWCOUNT"))
                out.push_back(RawNode(QStringLiteral("tsql_rowcount()")));
            else if (v == QLatin1String("TRANCOUNT"))
                out.push_back(RawNode(QStringLiteral("tsql_trancount()")));
            else if (v == QLatin1String("ERROR"))
                out.push_back(RawNode(QStringLiteral("0")));
            else
                Unsupported(QStringLiteral("@@") + t.value.toUpper());
            ++i;
            continue;
        }
        out.push_back(n);
        ++i;
    }
    // TOP is moved when the level is complete, since LIMIT has to stand behind everything else.
    // Subqueries had theirs moved by their own call.
    RewriteTop(out);
    return out;
}

// ---- arithmetic the server's way ----
// Decimals compute exactly, divisions and modulos by zero raise the server's
// error, and a text in arithmetic with a number converts to that number.

namespace {

// Tells whether the node can close an operand. It is how a minus that subtracts is told from a
// sign: the first has an operand in front of it, the second an operator, a comma or a keyword.
bool EndsOperand(const SqlNode& n)
{
    if (n.group)
        return true;
    switch (n.tok.kind) {
    case TokKind::Number:
    case TokKind::String:
    case TokKind::Binary:
    case TokKind::Variable:
    case TokKind::GlobalVar:
    case TokKind::Param:
    case TokKind::QuotedIdent: return true;
    case TokKind::Ident: return !n.tok.reserved || n.IsWord("END") || n.IsWord("NULL");
    default: return false;
    }
}

bool IsArithmetic(const QString& op)
{
    return op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*") ||
           op == QLatin1String("/") || op == QLatin1String("%");
}

// A node of the expression tree, kept in a vector and linked by index. Indexes are used because
// the vector grows while the tree is built and would move what a pointer refers to. A leaf has a
// range of nodes and no children; an inner term has an operator and two children.
struct ArithTerm {
    size_t b = 0, e = 0; // a leaf's nodes
    int left = -1, right = -1;
    QString op;
    ExprType type;
    bool IsLeaf() const { return left < 0; }
};

} // namespace

// The terms of the chain [b, e), folded by precedence; the root is the last.
static int BuildTerms(const SqlNodes& l, size_t b, size_t e, std::vector<ArithTerm>& terms,
                      const std::function<size_t(size_t)>& primaryEnd,
                      const std::function<ExprType(size_t, size_t)>& primaryType)
{
    std::vector<int> operands;
    std::vector<const SqlNode*> ops;
    size_t p = b;
    // First the operands become leaves and the operators are listed. A COLLATE clause stays with
    // the operand in front of it, so it is not lost when the operand is written again.
    while (p < e) {
        const size_t q = primaryEnd(p);
        if (q == p)
            break;
        ArithTerm leaf;
        leaf.b = p;
        leaf.e = q;
        leaf.type = primaryType(p, q);
        while (WordAt(l, leaf.e, "COLLATE") && leaf.e + 1 < e)
            leaf.e += 2;
        terms.push_back(leaf);
        operands.push_back(int(terms.size()) - 1);
        p = terms.back().e;
        if (p >= e || !IsBinaryOp(l[p]))
            break;
        // the terms are folded into a tree walked recursively
        if (ops.size() >= kMaxSqlNesting)
            FailNestedTooDeeply();
        ops.push_back(&l[p]);
        ++p;
    }
    // The same folding as in ChainType, but each step adds a term that points to its two parts
    // instead of only a type. A + B * C gives leaves 0, 1 and 2, term 3 for the product of 1 and
    // 2, and term 4 for the sum of 0 and 3. An empty range gives -1.
    for (int level = 3; level >= 1; --level)
        for (size_t k = 0; k < ops.size() && k + 1 < operands.size();) {
            if (chain::Level(*ops[k]) != level) {
                ++k;
                continue;
            }
            ArithTerm t;
            t.left = operands[size_t(k)];
            t.right = operands[size_t(k) + 1];
            t.op = ops[k]->tok.text;
            t.type = ArithmeticType(t.op, terms[size_t(t.left)].type, terms[size_t(t.right)].type);
            terms.push_back(t);
            operands[k] = int(terms.size()) - 1;
            operands.erase(operands.begin() + qsizetype(k) + 1);
            ops.erase(ops.begin() + qsizetype(k));
        }
    return operands.empty() ? -1 : operands[0];
}

// Division and modulo need the server's rules whatever their types are. Other operators need them
// if a decimal meets an exact number or a text meets a number. One such term anywhere in the tree
// is enough; a sum of plain integers stays in SQLite's own form.
static bool TermNeedsRewrite(const std::vector<ArithTerm>& terms, int k)
{
    const ArithTerm& t = terms[size_t(k)];
    if (t.IsLeaf())
        return false;
    const ExprType& a = terms[size_t(t.left)].type;
    const ExprType& b = terms[size_t(t.right)].type;
    if (t.op == QLatin1String("/") || t.op == QLatin1String("%"))
        return true;
    if (IsArithmetic(t.op)) {
        if (a.IsExactNumber() && b.IsExactNumber() && (a.IsDecimal() || b.IsDecimal()))
            return true;
        if ((a.cls == SqlClass::Text && b.cls == SqlClass::Number && !b.name.isEmpty()) ||
            (b.cls == SqlClass::Text && a.cls == SqlClass::Number && !a.name.isEmpty()))
            return true;
    }
    return TermNeedsRewrite(terms, t.left) || TermNeedsRewrite(terms, t.right);
}

size_t Translator::ArithmeticEnd(const SqlNodes& in, size_t i) const
{
    // Rewrite asks at each node. Behind a binary operator that has an operand before it, the node
    // belongs to a chain that was already asked about and turned down from its first node; asking
    // again would translate half an expression.
    if (i > 0 && IsBinaryOp(in[i - 1]) && (i < 2 || EndsOperand(in[i - 2])))
        return i; // inside a chain already judged from its start
    // An operator with an operand in front of it is the middle of a chain and not a sign, so no
    // chain starts there.
    if (i > 0 && in[i].Is(TokKind::Op) && EndsOperand(in[i - 1]))
        return i;
    std::vector<size_t> ops;
    const size_t ce = ChainEnd(in, i, &ops);
    if (ops.empty())
        return i;
    std::vector<ArithTerm> terms;
    const int root = BuildTerms(
        in, i, ce, terms, [&](size_t p) { return PrimaryEnd(in, p); },
        [&](size_t b, size_t e) { return PrimaryType(in, b, e); });
    return root >= 0 && TermNeedsRewrite(terms, root) ? ce : i;
}

QString Translator::OperandSql(const SqlNodes& in, size_t b, size_t e, bool exact)
{
    // Works on a copy, since the caller's nodes are constant and the mark is cleared only for this
    // use.
    SqlNodes copy(in.begin() + qsizetype(b), in.begin() + qsizetype(e));
    // the literal's digits decide the operation's type: never a parameter of a shared translation
    if (exact)
        for (SqlNode& n : copy)
            if (n.Is(TokKind::Number))
                n.tok.verbatim = false;
    return NodesToSql(Rewrite(copy, false));
}

QString Translator::RewriteArithmetic(const SqlNodes& in, size_t b, size_t e)
{
    std::vector<ArithTerm> terms;
    const int root = BuildTerms(
        in, b, e, terms, [&](size_t p) { return PrimaryEnd(in, p); },
        [&](size_t pb, size_t pe) { return PrimaryType(in, pb, pe); });
    std::function<QString(int, bool)> termSql = [&](int k, bool final) -> QString {
        const ArithTerm& t = terms[size_t(k)];
        if (t.IsLeaf())
            return OperandSql(in, t.b, t.e, true);
        // The types are copied because a conversion changes them: in A + '5' with an INT column,
        // the text is counted as an INT from here on. The flags are set before either type is
        // changed, as each depends on the other side.
        ExprType a = terms[size_t(t.left)].type, bt = terms[size_t(t.right)].type;
        const bool arithmetic = IsArithmetic(t.op);
        const bool toNumberA = arithmetic && a.cls == SqlClass::Text && bt.cls == SqlClass::Number && !bt.name.isEmpty();
        const bool toNumberB = arithmetic && bt.cls == SqlClass::Text && a.cls == SqlClass::Number && !a.name.isEmpty();
        if (toNumberA)
            a = TypeOfDecl(NumberCastTarget(bt));
        if (toNumberB)
            bt = TypeOfDecl(NumberCastTarget(a));
        const bool dec = arithmetic && a.IsExactNumber() && bt.IsExactNumber() && (a.IsDecimal() || bt.IsDecimal());
        // The last argument of tsql_dec is 1 where the exact calculation ends: at the root, or
        // where the operation above is not an exact one. An operand of another exact operation is
        // written with 0.
        QString ls = termSql(t.left, !dec), rs = termSql(t.right, !dec);
        if (toNumberA)
            ls = ConvertSql(ls, NumberCastTarget(bt), terms[size_t(t.left)].type);
        if (toNumberB)
            rs = ConvertSql(rs, NumberCastTarget(a), terms[size_t(t.right)].type);
        // The call carries precision and scale of both sides. For A of DECIMAL(10,2) times B of
        // DECIMAL(5,1) it is tsql_dec('*', "A", 10, 2, "B", 5, 1, 1).
        if (dec)
            return QStringLiteral("tsql_dec('%1', %2, %3, %4, %5, %6, %7, %8)")
                .arg(t.op, ls)
                .arg(a.DecPrecision())
                .arg(a.DecScale())
                .arg(rs)
                .arg(bt.DecPrecision())
                .arg(bt.DecScale())
                .arg(final ? 1 : 0);
        if (t.op == QLatin1String("/")) {
            // a decimal stored as an integer still divides with decimals
            if (a.IsDecimal() || bt.IsDecimal())
                ls = u'(' + ls + QStringLiteral(" * 1.0)");
            return QStringLiteral("tsql_div(") + ls + QStringLiteral(", ") + rs + u')';
        }
        if (t.op == QLatin1String("%"))
            return QStringLiteral("tsql_mod(") + ls + QStringLiteral(", ") + rs + u')';
        // Parentheses are written around each remaining operation, so SQLite follows the tree
        // built here and not its own precedence, which differs for the bitwise operators.
        return u'(' + ls + u' ' + t.op + u' ' + rs + u')';
    };
    return root < 0 ? QString() : termSql(root, true);
}

// The window of OVER (PARTITION BY ... ORDER BY ... ROWS ...): its own words
// are no names.
SqlNodes Translator::RewriteWindow(const SqlNodes& in)
{
    static const QSet<QString> words = {"PARTITION", "ROWS", "RANGE", "UNBOUNDED", "PRECEDING", "FOLLOWING", "ROW"};
    SqlNodes copy = in;
    // The words become finished SQL in upper case. Left as identifiers they would be quoted as
    // column names.
    for (SqlNode& n : copy)
        if (!n.group && n.tok.kind == TokKind::Ident && words.contains(n.tok.upper))
            n = RawNode(n.tok.upper);
    return Rewrite(copy, false);
}

// SELECT TOP n ... becomes SELECT ... LIMIT n at the end of that SELECT.
void Translator::RewriteTop(SqlNodes& out)
{
    // SELECT TOP 10 A FROM T ORDER BY A becomes SELECT A FROM T ORDER BY A LIMIT 10. It works on
    // nodes already rewritten, where the tables and expressions are finished pieces of SQL.
    for (size_t s = 0; s < out.size(); ++s) {
        if (!out[s].IsWord("SELECT"))
            continue;
        size_t t = s + 1;
        if (WordAt(out, t, "DISTINCT") || WordAt(out, t, "ALL"))
            ++t;
        if (!WordAt(out, t, "TOP"))
            continue;
        if (t + 1 >= out.size())
            Fail(QStringLiteral("Sintaxis incorrecta cerca de TOP."));
        const SqlNode count = out[t + 1];
        size_t topEnd = t + 2;
        const bool percent = WordAt(out, topEnd, "PERCENT");
        if (percent)
            ++topEnd;
        if (WordAt(out, topEnd, "WITH") && WordAt(out, topEnd + 1, "TIES"))
            Unsupported(QStringLiteral("TOP ... WITH TIES"));
        size_t end = topEnd;
        // In SQLite a LIMIT applies to the whole compound query, whereas TOP belongs to one
        // SELECT, so the two cannot be exchanged when a UNION follows.
        while (end < out.size() && !out[end].IsWord("UNION") && !out[end].IsWord("EXCEPT") &&
               !out[end].IsWord("INTERSECT"))
            ++end;
        if (end < out.size())
            Unsupported(QStringLiteral("TOP en una consulta con UNION"));
        QString countSql = NodeToSql(count);
        QString limit;
        if (!percent) {
            SqlNode rows = count;
            // The row count may change without changing the shape of the SQL, so a literal is
            // marked to serve as a parameter.
            if (!rows.group && rows.tok.kind == TokKind::Number && IsParameterLiteral(rows.tok))
                rows.tok.verbatim = true;
            limit = QStringLiteral("LIMIT ") + NodeToSql(rows);
        } else {
            bool ok = false;
            // A percentage of 100 or more needs no limit and one of 0 or less gives LIMIT 0.
            // Otherwise the rows are counted by a subquery and rounded up: 25 percent of 10 rows
            // is 2.5, so 3 rows.
            const double p = (count.group ? NodesToSql(count.kids) : count.tok.text).toDouble(&ok);
            if (ok && p >= 100)
                limit.clear();
            else if (ok && p <= 0)
                limit = QStringLiteral("LIMIT 0");
            else {
                // The counting query repeats everything from FROM up to ORDER BY, whose order does
                // not matter for a count. With DISTINCT the select list is repeated too, since it
                // decides how many rows there are.
                size_t fromAt = topEnd;
                while (fromAt < end && !out[fromAt].IsWord("FROM"))
                    ++fromAt;
                size_t orderAt = end;
                for (size_t k = fromAt; k + 1 < end; ++k)
                    if (out[k].IsWord("ORDER") && out[k + 1].IsWord("BY"))
                        orderAt = k;
                const SqlNodes body(out.begin() + qsizetype(fromAt), out.begin() + qsizetype(orderAt));
                QString inner = QStringLiteral("SELECT 1 ");
                if (t != s + 1 && out[s + 1].IsWord("DISTINCT")) {
                    const SqlNodes items(out.begin() + qsizetype(topEnd), out.begin() + qsizetype(fromAt));
                    inner = QStringLiteral("SELECT DISTINCT ") + NodesToSql(items) + u' ';
                }
                inner += NodesToSql(body);
                limit = QStringLiteral("LIMIT (SELECT CAST(ceil(COUNT(*) * (") + countSql +
                        QStringLiteral(") / 100.0) AS INTEGER) FROM (") + inner + QStringLiteral("))");
            }
        }
        // LIMIT is inserted before TOP is removed: it goes behind the TOP words, so their
        // positions are still right when they are erased.
        if (!limit.isEmpty())
            out.insert(out.begin() + qsizetype(end), RawNode(limit));
        out.erase(out.begin() + qsizetype(t), out.begin() + qsizetype(topEnd));
    }
}

void Translator::ComputeHints(const SqlNodes& l)
{
    if (!WordAt(l, 0, "SELECT"))
        return;
    const size_t s = SelectListStart(l, 0);
    size_t e = s;
    while (e < l.size() && !l[e].IsWord("FROM") && !l[e].IsWord("UNION") && !l[e].IsWord("ORDER"))
        ++e;
    std::vector<ColumnHint> hints;
    for (const auto& [b, ie] : SplitCommas(l, s, e)) {
        // An empty item or a "*" ends the method without hints, because the number of columns
        // would no longer match the list. Hints are stored only when the whole list has been read.
        if (ie == b)
            return;
        for (size_t k = b; k < ie; ++k)
            if (l[k].IsOp("*"))
                return;
        size_t exprEnd = ie;
        bool alias = false;
        if (ie - b >= 2 && IsName(l[ie - 1]) && !l[ie - 2].Is(TokKind::Dot) && !l[ie - 2].Is(TokKind::Op)) {
            alias = true;
            exprEnd = ie - 1;
            if (l[exprEnd - 1].IsWord("AS"))
                --exprEnd;
        }
        ColumnHint h;
        const ExprType type = ChainType(l, b, exprEnd);
        h.cls = type.cls;
        // The declared type is passed on for numbers, where the class alone would lose the scale
        // of a decimal. A column counts as unnamed when it has neither an alias nor a plain column
        // name.
        if (type.cls == SqlClass::Number)
            h.decl = type.Decl();
        const auto chain = ReadChain(l, b);
        const bool plainColumn = chain && chain->end == exprEnd;
        h.unnamed = !alias && !plainColumn;
        hints.push_back(h);
    }
    m_st.hints = std::move(hints);
}

SqlNode WordNode(const QString& word)
{
    // Going through the tokenizer gives the word the same marks as one that was written in the
    // statement, so later tests such as IsWord recognise it.
    return SqlNode{TokenizeSql(word).at(0), false, {}};
}

// One table of a FROM list: how it is joined, its reference and its ON condition.
struct FromItem {
    // How this table is tied to the ones before it. OUTER is not kept, as LEFT already says it.
    QString join; // "" for the first, "," or INNER, LEFT, RIGHT, FULL, CROSS
    size_t b = 0, e = 0;
    // The condition is kept apart from the reference because RewriteUpdateFrom may move it to
    // WHERE while the table stays in FROM.
    size_t onB = 0, onE = 0; // onB == onE: no condition
    QString table, alias; // lower case
    size_t aliasAt = 0;   // node of the alias, when there is one
};

bool IsJoinWord(const SqlNodes& l, size_t i)
{
    // LEFT(Name, 3) in a condition is a function and must not end it; the parentheses behind the
    // word tell them apart.
    if (i >= l.size() || IsFunctionCall(l, i))
        return false;
    return l[i].IsWord("JOIN") || l[i].IsWord("INNER") || l[i].IsWord("LEFT") || l[i].IsWord("RIGHT") ||
           l[i].IsWord("FULL") || l[i].IsWord("CROSS");
}

std::vector<FromItem> ReadFromItems(const SqlNodes& l, size_t b, size_t e)
{
    std::vector<FromItem> items;
    size_t i = b;
    QString join;
    // For A JOIN B ON A.K = B.K, C this gives A with no join word, B as INNER with its condition,
    // and C joined by a comma. The join word read at the end of one round belongs to the item of
    // the next.
    while (i < e) {
        FromItem item;
        item.join = join;
        item.b = i;
        while (i < e && !l[i].Is(TokKind::Comma) && !IsJoinWord(l, i) && !l[i].IsWord("ON"))
            ++i;
        item.e = i;
        if (WordAt(l, i, "ON")) {
            item.onB = ++i;
            while (i < e && !l[i].Is(TokKind::Comma) && !IsJoinWord(l, i))
                ++i;
            item.onE = i;
        }
        // A named table may have hints before its alias and these are stepped over. For a derived
        // table the last node, if it is a name, is the alias.
        if (const auto chain = ReadChain(l, item.b)) {
            item.table = Lower(chain->parts.last());
            size_t a = chain->end;
            if (WordAt(l, a, "WITH") && IsGroup(l, a + 1))
                a += 2;
            else if (IsGroup(l, a))
                ++a;
            if (WordAt(l, a, "AS"))
                ++a;
            if (a < item.e && IsName(l[a])) {
                item.alias = Lower(l[a].tok.value);
                item.aliasAt = a;
            }
        } else if (item.e > item.b + 1 && IsName(l[item.e - 1])) {
            item.alias = Lower(l[item.e - 1].tok.value);
            item.aliasAt = item.e - 1;
        }
        items.push_back(item);
        if (i >= e)
            break;
        if (l[i].Is(TokKind::Comma)) {
            join = QStringLiteral(",");
            ++i;
            continue;
        }
        // A bare JOIN is an INNER join. For LEFT OUTER JOIN the first word is kept and the scan
        // moves past JOIN.
        join = l[i].tok.upper == QLatin1String("JOIN") ? QStringLiteral("INNER") : l[i].tok.upper;
        while (i < e && !l[i].IsWord("JOIN"))
            ++i;
        ++i;
    }
    return items;
}

// UPDATE T SET ... FROM T JOIN X ON ... WHERE ...: SQLite takes the target
// only before SET (UPDATE T AS A SET ... FROM X WHERE ...), with unqualified
// names in SET. The join conditions of the target move to WHERE.
void RewriteUpdateFrom(SqlNodes& l)
{
    const auto target = ReadChain(l, 1);
    if (!target)
        return;
    size_t set = target->end;
    while (set < l.size() && !l[set].IsWord("SET"))
        ++set;
    const size_t from = FindWord(l, set, "FROM");
    // SET T.A = ...: the column alone
    for (const auto& [b, e] : SplitCommas(l, set + 1, std::min(from, FindWord(l, set, "WHERE")))) {
        const auto column = ReadChain(l, b);
        if (column && column->parts.size() >= 2 && column->end < e && l[column->end].IsOp("=")) {
            // SET T.A = 1 loses the nodes of T and the dot and keeps A. The removal shifts the
            // positions in the list, so the method starts again; each round removes one qualifier,
            // so it comes to an end.
            l.erase(l.begin() + qsizetype(b), l.begin() + qsizetype(column->end) - 1);
            return RewriteUpdateFrom(l);
        }
    }
    if (from >= l.size())
        return;
    const size_t where = FindWord(l, from, "WHERE");
    std::vector<FromItem> items = ReadFromItems(l, from + 1, where);
    const QString name = Lower(target->parts.last());
    size_t k = items.size();
    // The target can be named by alias or by table. An alias is tried first; a table that has an
    // alias of its own is matched by its table name only if the target is written without a
    // schema.
    for (size_t n = 0; n < items.size() && k == items.size(); ++n)
        if (items[n].alias == name)
            k = n;
    for (size_t n = 0; n < items.size() && k == items.size(); ++n)
        if (items[n].table == name && (items[n].alias.isEmpty() || target->parts.size() == 1))
            k = n;
    if (k == items.size())
        return; // the target is not in FROM: it is joined to it as SQLite does
    auto outer = [](const QString& join) {
        return join == QLatin1String("LEFT") || join == QLatin1String("RIGHT") || join == QLatin1String("FULL");
    };
    // The conditions of the target move to WHERE, where they filter rows. That is the same as an
    // inner join but not as an outer one, so a target in an outer join is refused.
    if (outer(items[k].join) || (k == 0 && items.size() > 1 && outer(items[1].join)))
        Unsupported(QStringLiteral("UPDATE ... FROM con la tabla de destino en una combinación externa (%1 JOIN)")
                        .arg(k == 0 ? items[1].join : items[k].join));
    std::vector<SqlNodes> conditions;
    auto conditionOf = [&](const FromItem& item) {
        if (item.onE > item.onB)
            conditions.emplace_back(l.begin() + qsizetype(item.onB), l.begin() + qsizetype(item.onE));
    };
    SqlNodes out;
    out.push_back(l[0]);
    // the target with its alias
    const FromItem& t = items[k];
    // The target is written from its FROM item, which has the real table name and the alias, even
    // if UPDATE named just the alias.
    const auto chain = ReadChain(l, t.b);
    out.insert(out.end(), l.begin() + qsizetype(t.b), l.begin() + qsizetype(chain->end));
    if (!t.alias.isEmpty()) {
        out.push_back(WordNode(QStringLiteral("AS")));
        out.push_back(l[t.aliasAt]);
    }
    out.insert(out.end(), l.begin() + qsizetype(set), l.begin() + qsizetype(from));
    conditionOf(t);
    SqlNodes rest;
    bool first = true;
    for (size_t n = 0; n < items.size(); ++n) {
        if (n == k)
            continue;
        const FromItem& item = items[n];
        // UPDATE T SET A = X.B FROM T JOIN X ON T.K = X.K WHERE X.C > 0 leaves X alone in FROM,
        // and the result is UPDATE T SET A = X.B FROM X WHERE (T.K = X.K) AND (X.C > 0). The later
        // tables keep their join and their ON.
        if (first) {
            // the first table left takes no join: its condition goes to WHERE
            first = false;
            conditionOf(item);
            rest.insert(rest.end(), l.begin() + qsizetype(item.b), l.begin() + qsizetype(item.e));
            continue;
        }
        if (item.join == QLatin1String(",")) {
            SqlNode comma;
            comma.tok.kind = TokKind::Comma;
            comma.tok.text = QStringLiteral(",");
            rest.push_back(comma);
        } else {
            if (item.join != QLatin1String("INNER"))
                rest.push_back(WordNode(item.join));
            rest.push_back(WordNode(QStringLiteral("JOIN")));
        }
        rest.insert(rest.end(), l.begin() + qsizetype(item.b), l.begin() + qsizetype(item.onE > item.onB ? item.onE : item.e));
    }
    if (!rest.empty()) {
        out.push_back(l[from]);
        out.insert(out.end(), rest.begin(), rest.end());
    }
    if (where < l.size())
        conditions.emplace_back(l.begin() + qsizetype(where) + 1, l.end());
    // Each condition gets its own parentheses, so that an OR inside one of them does not swallow
    // the AND that joins them.
    for (size_t n = 0; n < conditions.size(); ++n) {
        out.push_back(WordNode(n == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND")));
        out.push_back(GroupNode(std::move(conditions[n])));
    }
    l = std::move(out);
}

void Translator::TranslateQuery(const std::vector<SqlToken>& tokens)
{
    // The order of the steps is the rule here. The statement is first brought into its final
    // shape, then Collect learns the tables, because Mark needs their column types.
    // KeepSelectListsLiteral comes after Mark since it takes back some of its marks, and the
    // collation pass comes after the types are used for the hints.
    SqlNodes nodes = GroupTokens(tokens, 0, tokens.size());
    // Counted before UPDATE is reshaped, and used for DELETE: DELETE T FROM T JOIN X has the
    // target and a table list, which SQLite cannot express, so it is refused.
    int froms = 0;
    for (const SqlNode& n : nodes)
        froms += n.IsWord("FROM") ? 1 : 0;
    if (WordAt(nodes, 0, "UPDATE"))
        RewriteUpdateFrom(nodes);
    TakeAssignments(nodes);
    if (WordAt(nodes, 0, "DELETE") && (froms > 1 || (froms == 1 && !WordAt(nodes, 1, "FROM"))))
        Unsupported(QStringLiteral("DELETE ... FROM con varias tablas"));
    RewriteKeysets(nodes, m_st.sameLiterals);
    Collect(nodes);
    Mark(nodes, 0, nodes.size());
    if (WordAt(nodes, 0, "INSERT"))
        MarkInsert(nodes);
    if (WordAt(nodes, 0, "UPDATE"))
        MarkUpdate(nodes);
    KeepSelectListsLiteral(nodes);
    ComputeHints(nodes);
    // Judged before CollateList, which could add COLLATE behind ORDER BY items and so hide the
    // pattern.
    const bool reversed = IsReversedDerivedTable(nodes);
    CollateList(nodes);
    const SqlNodes out = Rewrite(nodes, true);
    if (reversed) {
        // the derived table is the first group after FROM in the rewritten statement too
        const size_t from = FindWord(out, 1, "FROM");
        // Only the inner query is sent, and its rows are delivered in reverse. The aliases and the
        // outer ORDER BY are not needed any more, since both select lists are the same.
        if (from + 1 < out.size() && out[from + 1].group) {
            m_st.sqls << NodesToSql(out[from + 1].kids);
            m_st.reverseRows = true;
        } else {
            m_st.sqls << NodesToSql(out);
        }
    } else {
        m_st.sqls << NodesToSql(out);
    }
    // Looks at the start of the statement to tell whether rows come back: SELECT, WITH or an
    // opening parenthesis. -1 stands for a statement without a rowset.
    const bool select = WordAt(nodes, 0, "SELECT") || WordAt(nodes, 0, "WITH") || IsGroup(nodes, 0);
    m_st.rowsetIndex = select ? 0 : -1;
}

void Translator::TakeAssignments(SqlNodes& l)
{
    if (!WordAt(l, 0, "SELECT"))
        return;
    size_t s = SelectListStart(l, 0);
    size_t e = s;
    while (e < l.size() && !l[e].IsWord("FROM") && !l[e].IsWord("WHERE") && !l[e].IsWord("GROUP") &&
           !l[e].IsWord("ORDER") && !l[e].IsWord("UNION") && !l[e].IsWord("EXCEPT") && !l[e].IsWord("INTERSECT") &&
           !l[e].IsWord("INTO"))
        ++e;
    const auto items = SplitCommas(l, s, e);
    QStringList variables;
    std::vector<size_t> at;
    // An assignment is a variable, "=" and at least one more node. A list must consist of
    // assignments entirely or not at all, as the server does not mix them with returned columns.
    for (const auto& [b, ie] : items)
        if (ie - b > 2 && l[b].Is(TokKind::Variable) && l[b + 1].IsOp("=")) {
            variables << l[b].tok.value;
            at.push_back(b);
        }
    if (variables.isEmpty())
        return;
    if (size_t(variables.size()) != items.size())
        Fail(QStringLiteral("Una instrucción SELECT que asigna un valor a una variable no debe combinarse con "
                            "operaciones de recuperación de datos."));
    // Variable and "=" are removed from the last item to the first, so the positions noted earlier
    // stay right. SELECT @a = X, @b = Y FROM T becomes SELECT X, Y FROM T with the names a and b,
    // and the session pairs column and name by position.
    for (auto it = at.rbegin(); it != at.rend(); ++it)
        l.erase(l.begin() + qsizetype(*it), l.begin() + qsizetype(*it) + 2);
    m_st.kind = StatementKind::Assign;
    m_st.names = variables;
}

void Translator::TranslateCondition(const std::vector<SqlToken>& tokens)
{
    SqlNodes nodes = GroupTokens(tokens, 0, tokens.size());
    Collect(nodes);
    Mark(nodes, 0, nodes.size());
    CollateList(nodes);
    const SqlNodes out = Rewrite(nodes, false);
    // A condition that is NULL falls to ELSE and gives 0, so IF takes its other branch, as on the
    // server.
    m_st.sqls << QStringLiteral("SELECT CASE WHEN ") + NodesToSql(out) + QStringLiteral(" THEN 1 ELSE 0 END");
}

// ---- DDL ----

struct ColumnOut {
    QString name;
    // The type is kept apart from the finished definition because ALTER COLUMN needs it for its
    // checks and conversions.
    QString type;
    QString sql;
    bool identity = false;
    qint64 seed = 1, increment = 1;
};

QString NormalizeType(const SqlNodes& l, size_t& i)
{
    if (i >= l.size() || l[i].tok.kind != TokKind::Ident)
        Fail(QStringLiteral("Sintaxis incorrecta: falta el tipo de la columna."));
    // The type is brought to one spelling, since later code compares the text: INT becomes
    // INTEGER, DOUBLE PRECISION becomes FLOAT, and varchar ( 10 ) becomes VARCHAR(10). The index
    // is moved past what was read, so the caller continues with the column's other clauses.
    QString type = l[i].tok.text.toUpper();
    ++i;
    if (type == QLatin1String("DOUBLE") && WordAt(l, i, "PRECISION")) {
        type = QStringLiteral("FLOAT");
        ++i;
    }
    if (type == QLatin1String("INT"))
        type = QStringLiteral("INTEGER");
    if (IsGroup(l, i)) {
        type += u'(' + NodesToText(l[i].kids).remove(u' ').toUpper() + u')';
        ++i;
    }
    // The embedded engine takes only numbers there; the catalog reads this
    // size back as MAX (length -1).
    type.replace(QLatin1String("(MAX)"), QLatin1String("(2147483647)"));
    static const QSet<QString> known = {"INTEGER", "SMALLINT", "TINYINT", "BIGINT", "BIT", "DECIMAL", "NUMERIC",
                                        "FLOAT", "REAL", "MONEY", "SMALLMONEY", "DATETIME", "SMALLDATETIME",
                                        "DATE", "CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT",
                                        "IMAGE", "VARBINARY", "BINARY", "UNIQUEIDENTIFIER", "SYSNAME"};
    // The list is checked by the name before the parenthesis. An unlisted type is refused, because
    // SQLite itself would accept nearly any word as a type.
    const QString base = type.section(u'(', 0, 0);
    if (!known.contains(base))
        Unsupported(QStringLiteral("el tipo de datos ") + base);
    return type;
}


QStringList IdentitySetup(const QString& schema, const QString& table, const ColumnOut& c)
{
    const QString s = schema == QLatin1String("main") ? QString() : QuoteName(schema) + u'.';
    const QString t = QuoteString(table);
    // Four statements come out, one per line of the text. With seed 10 and increment 5, the first
    // row inserted finds no last value and takes 10, the next ones 15 and 20. The AFTER trigger
    // finds its row by rowid, so such a table must have one; the BEFORE trigger refuses a value
    // given by hand. Inside the bodies the tables have no schema, as SQLite does not allow one
    // there.
    return QStringLiteral("DELETE FROM %1\"_quorix_identidad\" WHERE tabla = %2\n"
                          "INSERT INTO %1\"_quorix_identidad\"(tabla, columna, semilla, incremento, ultimo) "
                          "VALUES (%2, %3, %4, %5, NULL)\n"
                          "CREATE TRIGGER %1%6 AFTER INSERT ON %7 FOR EACH ROW WHEN NEW.%8 IS NULL BEGIN "
                          "UPDATE \"_quorix_identidad\" SET ultimo = CASE WHEN ultimo IS NULL THEN semilla "
                          "ELSE ultimo + incremento END WHERE tabla = %2; "
                          "UPDATE %7 SET %8 = tsql_set_identity((SELECT ultimo FROM \"_quorix_identidad\" "
                          "WHERE tabla = %2)) WHERE rowid = NEW.rowid; END\n"
                          "CREATE TRIGGER %1%9 BEFORE INSERT ON %7 FOR EACH ROW WHEN NEW.%8 IS NOT NULL BEGIN "
                          "SELECT RAISE(ABORT, %10); END")
        .arg(s, t, QuoteString(c.name))
        .arg(c.seed)
        .arg(c.increment)
        .arg(QuoteName(QStringLiteral("_quorix_identidad_") + table), QuoteName(table), QuoteName(c.name),
             QuoteName(QStringLiteral("_quorix_identidad_explicita_") + table),
             QuoteString(QStringLiteral("No se puede insertar un valor explícito en la columna de identidad de la "
                                        "tabla '%1' cuando IDENTITY_INSERT es OFF.")
                             .arg(table)))
        .split(u'\n');
}

QString SchemaPrefix(const QString& schema)
{
    return schema == QLatin1String("main") ? QString() : QuoteName(schema) + u'.';
}

// Parses one column definition of CREATE TABLE / ALTER TABLE ADD.
ColumnOut ColumnDefinition(const SqlNodes& l, size_t b, size_t e, bool keyColumn, const QString& collation,
                           Translator& tr, QStringList* columnKeys)
{
    // Reads the clauses in the order in which they were written but puts them together in a fixed
    // one: type, collation, NOT NULL, DEFAULT, key. i is the next unread node, and a clause that
    // is not known is refused, so nothing is dropped unseen.
    ColumnOut c;
    if (b >= e)
        Fail(QStringLiteral("Sintaxis incorrecta: falta la definición de la columna."));
    if (!IsName(l[b]))
        Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1' en la definición de columnas.").arg(l[b].tok.text));
    c.name = l[b].tok.value;
    size_t i = b + 1;
    QString type = NormalizeType(l, i);
    QString dflt, coll;
    bool notNull = false, pk = false, unique = false;
    while (i < e) {
        // The constraint's name is skipped; the clause it names is read by the next round.
        if (l[i].IsWord("CONSTRAINT")) {
            i += 2;
        } else if (l[i].IsWord("DEFAULT")) {
            ++i;
            if (i >= e)
                Fail(QStringLiteral("Sintaxis incorrecta: falta el valor de DEFAULT."));
            // The value is an optional sign, one node and, for a call, its parentheses: -1, 'x',
            // GETDATE() and (0) are all covered.
            size_t j = i;
            if (l[j].IsOp("-") || l[j].IsOp("+"))
                ++j;
            if (j >= e)
                Fail(QStringLiteral("Sintaxis incorrecta: falta el valor de DEFAULT."));
            if (j + 1 < e && l[j + 1].group)
                ++j;
            const SqlNodes value(l.begin() + qsizetype(i), l.begin() + qsizetype(j) + 1);
            i = j + 1;
            // A date default is read now, with the date order in force, and stored in ISO form.
            // Later changes of the date order therefore do not alter its meaning.
            if (value.size() == 1 && value[0].Is(TokKind::String) && SqlClassOfType(type) == SqlClass::Date) {
                SqlNodes v = value;
                SqlStamp s;
                if (v[0].tok.value.trimmed().isEmpty())
                    s = SqlStamp();
                else if (!ParseDateLiteral(v[0].tok.value, tr.LiteralDateOrder(), s))
                    Fail(DateConversionError() + QStringLiteral(" ('%1')").arg(v[0].tok.value));
                dflt = QuoteString(StampToIso(RoundToDatetime(s)));
            } else if (value.size() == 1 && !value[0].group) {
                dflt = NodeToSql(value[0]);
            } else {
                dflt = u'(' + tr.RewriteExpression(value) + u')';
            }
        } else if (l[i].IsWord("NOT") && WordAt(l, i + 1, "NULL")) {
            notNull = true;
            i += 2;
        } else if (l[i].IsWord("NULL")) {
            ++i;
        } else if (l[i].IsWord("IDENTITY")) {
            // Without parentheses the seed and increment stay at 1 and 1. An increment of 0 would
            // give the same value to each row and is refused.
            c.identity = true;
            ++i;
            if (IsGroup(l, i)) {
                const auto p = SplitCommas(l[i].kids, 0, l[i].kids.size());
                if (p.size() == 2) {
                    c.seed = NodesToText(SqlNodes(l[i].kids.begin() + qsizetype(p[0].first),
                                                  l[i].kids.begin() + qsizetype(p[0].second)))
                                 .remove(u' ')
                                 .toLongLong();
                    c.increment = NodesToText(SqlNodes(l[i].kids.begin() + qsizetype(p[1].first),
                                                       l[i].kids.begin() + qsizetype(p[1].second)))
                                      .remove(u' ')
                                      .toLongLong();
                }
                if (c.increment == 0)
                    Fail(QStringLiteral("El incremento de IDENTITY no puede ser 0."));
                ++i;
            }
        } else if (l[i].IsWord("PRIMARY") && WordAt(l, i + 1, "KEY")) {
            pk = true;
            i += 2;
            if (WordAt(l, i, "CLUSTERED") || WordAt(l, i, "NONCLUSTERED"))
                ++i;
        } else if (l[i].IsWord("UNIQUE")) {
            unique = true;
            ++i;
            if (WordAt(l, i, "CLUSTERED") || WordAt(l, i, "NONCLUSTERED"))
                ++i;
        } else if (l[i].IsWord("COLLATE") && i + 1 < e) {
            coll = l[i + 1].tok.value;
            i += 2;
        } else {
            Unsupported(QStringLiteral("'%1' en la definición de la columna %2").arg(l[i].tok.text, c.name));
        }
    }
    // DECIMAL and NUMERIC are allowed as on the server, so the message speaks of whole types while
    // the test looks at the base name only.
    if (c.identity) {
        const QString base = type.section(u'(', 0, 0);
        if (base != QLatin1String("INTEGER") && base != QLatin1String("BIGINT") && base != QLatin1String("SMALLINT") &&
            base != QLatin1String("TINYINT") && base != QLatin1String("DECIMAL") && base != QLatin1String("NUMERIC"))
            Fail(QStringLiteral("La columna de identidad '%1' debe ser de un tipo entero.").arg(c.name));
        if (base == QLatin1String("INTEGER"))
            type = QStringLiteral("INT"); // not the rowid: its value comes from the identity trigger
    }
    // A key is never SQLite's row number: NULL is refused and an omitted key
    // takes its default, as on the server.
    if ((pk || keyColumn) && type == QLatin1String("INTEGER"))
        type = QStringLiteral("INT");
    QString sql = QuoteName(c.name) + u' ' + type;
    // Text columns carry their collation in the definition, so comparisons and indexes use it
    // without a clause of their own. UNIQUEIDENTIFIER counts as text but is left without one.
    if (SqlClassOfType(type) == SqlClass::Text && type != QLatin1String("UNIQUEIDENTIFIER"))
        sql += QStringLiteral(" COLLATE ") + QuoteName(coll.isEmpty() ? collation : CheckedCollationName(coll));
    // An identity column must accept NULL: the row is inserted with NULL in it and the AFTER
    // trigger fills in the value.
    if ((notNull || pk || keyColumn) && !c.identity)
        sql += QStringLiteral(" NOT NULL");
    if (!dflt.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + dflt;
    if (pk)
        sql += QStringLiteral(" PRIMARY KEY");
    if (unique)
        sql += QStringLiteral(" UNIQUE");
    // Tells CREATE TABLE that a key was declared with the column. ALTER TABLE passes no list, as
    // it has no use for it.
    if (pk && columnKeys)
        *columnKeys << c.name;
    c.type = type;
    c.sql = sql;
    return c;
}

QString ColumnList(const SqlNodes& group)
{
    QStringList cols;
    for (const auto& [b, e] : SplitCommas(group, 0, group.size())) {
        // One quoted name with an optional direction is allowed for each column; an empty piece or
        // an expression is a syntax error.
        if (e == b || !IsName(group[b]))
            Fail(QStringLiteral("Sintaxis incorrecta en la lista de columnas."));
        QString c = QuoteName(group[b].tok.value);
        if (e - b == 2 && (group[b + 1].IsWord("ASC") || group[b + 1].IsWord("DESC")))
            c += u' ' + group[b + 1].tok.text.toUpper();
        else if (e - b != 1)
            Fail(QStringLiteral("Sintaxis incorrecta en la lista de columnas."));
        cols << c;
    }
    return cols.join(QLatin1String(", "));
}

} // namespace

// ---- collations ----

namespace {

SqlNode CommaNode()
{
    SqlNode comma;
    comma.tok.kind = TokKind::Comma;
    comma.tok.text = QStringLiteral(",");
    return comma;
}

// A call of one of the engine's functions, as one parenthesised primary.
SqlNode CallNode(const QString& function, SqlNodes args)
{
    // The outer group makes the call a single operand for PrimaryEnd. The function name is
    // finished SQL, so later passes do not take it for a T-SQL function and translate it again.
    return GroupNode({RawNode(function), GroupNode(std::move(args))});
}

bool IsTextual(SqlClass c)
{
    // An unknown class counts as text, because the value may turn out to be one and would then be
    // compared with the wrong collation.
    return c == SqlClass::Text || c == SqlClass::Unknown;
}

} // namespace

const DialectColumn* Translator::FindColumn(const QStringList& parts) const
{
    if (parts.isEmpty())
        return nullptr;
    const QString col = Lower(parts.last());
    auto in = [&](const TableRef& r) -> const DialectColumn* {
        for (const DialectColumn& c : r.columns)
            if (Lower(c.name) == col)
                return &c;
        return nullptr;
    };
    // Other than ColumnType, a known alias gives the final answer: if its table lacks the column,
    // the other tables are not searched.
    if (parts.size() >= 2) {
        auto it = m_refs.find(Lower(parts[parts.size() - 2]));
        if (it != m_refs.end())
            return in(it->second);
    }
    for (const TableRef& r : m_tables)
        if (const DialectColumn* c = in(r))
            return c;
    return nullptr;
}

Translator::Collation Translator::CollationOf(const SqlNodes& l, size_t b, size_t e)
{
    if (m_dbCollation.isEmpty())
        m_dbCollation = CanonicalCollationName(m_cat.DatabaseCollation(QStringLiteral("main")));
    // A COLLATE anywhere at this level of the operand decides, before columns are looked at. The
    // level returned tells the caller how strong the collation is.
    for (size_t k = b; k + 1 < e; ++k)
        if (l[k].IsWord("COLLATE"))
            return {CheckedCollationName(l[k + 1].tok.value), 2};
    // Parentheses around one expression are looked through, so (Name) still counts as the column
    // Name. A subquery or a list of values is not opened and ends with the database's collation.
    if (e - b == 1 && l[b].group && !WordAt(l[b].kids, 0, "SELECT") &&
        SplitCommas(l[b].kids, 0, l[b].kids.size()).size() == 1)
        return CollationOf(l[b].kids, 0, l[b].kids.size());
    const auto chain = ReadChain(l, b);
    if (chain && chain->end == e) {
        if (const DialectColumn* c = FindColumn(chain->parts)) {
            // A column without a collation that is recognised takes the database's name but keeps
            // level 1, so it is still treated as a column.
            const QString name = CanonicalCollationName(c->collation);
            return {name.isEmpty() ? m_dbCollation : name, 1};
        }
    }
    return {m_dbCollation, 0};
}

// The collation of an operation on two operands: a COLLATE clause before a
// column, a column before the database's; the left one on a tie.
Translator::Collation Translator::CollationOf(const SqlNodes& l, std::pair<size_t, size_t> a,
                                              std::pair<size_t, size_t> b)
{
    const Collation x = CollationOf(l, a.first, a.second), y = CollationOf(l, b.first, b.second);
    return y.level > x.level ? y : x;
}

// True for a text expression that SQLite would compare with BINARY: no column,
// no COLLATE clause.
bool Translator::TakesDatabaseCollation(const SqlNodes& l, size_t b, size_t e)
{
    return b < e && CollationOf(l, b, e).level == 0 && IsTextual(ChainClass(l, b, e));
}

// Writes COLLATE "<database collation>" after the operand [b, e); returns its new end.
size_t Translator::Collate(SqlNodes& l, size_t b, size_t e)
{
    const SqlNode collate = RawNode(QStringLiteral("COLLATE ") + QuoteName(m_dbCollation));
    // COLLATE binds tighter than the operators, so an operand of several parts is put in
    // parentheses first; otherwise it would apply to the last part. An operand at [3, 6) becomes
    // one group at 3 with the clause at 4, and 5 is returned. Callers must shift their own
    // positions by the difference.
    if (PrimaryEnd(l, b) != e) {
        SqlNodes operand(l.begin() + qsizetype(b), l.begin() + qsizetype(e));
        l.erase(l.begin() + qsizetype(b) + 1, l.begin() + qsizetype(e));
        l[b] = GroupNode(std::move(operand));
        e = b + 1;
    }
    l.insert(l.begin() + qsizetype(e), collate);
    return e + 1;
}

void Translator::CollateList(SqlNodes& l)
{
    // Checks the names of this level before anything is moved, so a wrong collation is reported
    // even where no operand makes use of it.
    for (size_t k = 0; k + 1 < l.size(); ++k)
        if (l[k].IsWord("COLLATE"))
            CheckedCollationName(l[k + 1].tok.value);
    CollateRange(l, 0, l.size());
    CollateSelectLists(l);
}

// Inner groups and CASE bodies of the chain [b, ce), then its REPLACE and
// CHARINDEX calls, which get the flags of their operands' collation.
size_t Translator::CollateChain(SqlNodes& l, size_t b, size_t ce, size_t& e)
{
    // Nodes are added and removed while the method works, so the chain's end is returned and the
    // end of the surrounding range, e, is adjusted by the same amount. A group stays one node
    // whatever happens inside it; a CASE body lies in this list and can grow.
    for (size_t k = b; k < ce; ++k) {
        if (l[k].group) {
            CollateList(l[k].kids);
        } else if (l[k].IsWord("CASE")) {
            const size_t end = PrimaryEnd(l, k);
            // The body without its END is processed; its new end plus one is the position after
            // END. The difference from the old end is added to both limits.
            const size_t newEnd = CollateRange(l, k + 1, end - 1) + 1;
            ce = ce + newEnd - end;
            e = e + newEnd - end;
            k = newEnd - 1;
        }
    }
    for (size_t k = b; k < ce; ++k) {
        if (!IsFunctionCall(l, k))
            continue;
        const QString f = Lower(l[k].tok.text);
        SqlNodes& args = l[k + 1].kids;
        const auto parts = SplitCommas(args, 0, args.size());
        const bool replace = f == QLatin1String("replace") && parts.size() == 3;
        const bool charindex = f == QLatin1String("charindex") && (parts.size() == 2 || parts.size() == 3);
        if (!replace && !charindex)
            continue;
        // The collation comes from the text searched and the text looked for. REPLACE(A, 'x', 'y')
        // becomes tsql_replace(A, 'x', 'y', flags). CHARINDEX with two arguments first gets the
        // start position 1, so the flags are in the same place in both of its forms.
        const uint32_t flags = CollationFlagsOf(CollationOf(args, parts[0], parts[1]).name);
        SqlNodes call = args;
        if (charindex && parts.size() == 2) {
            call.push_back(CommaNode());
            call.push_back(RawNode(QStringLiteral("1")));
        }
        call.push_back(CommaNode());
        call.push_back(RawNode(QString::number(flags)));
        l[k] = CallNode(replace ? QStringLiteral("tsql_replace") : QStringLiteral("tsql_charindex"), std::move(call));
        // Name and parentheses were two nodes and are now one, so both limits go down by one.
        l.erase(l.begin() + qsizetype(k) + 1);
        --ce;
        --e;
    }
    return ce;
}

// A comparison of [lb, le) with [rb, re): a text compared with no column and
// no COLLATE clause takes the database's collation, also value by value in
// row values such as (A, B) > ('x', 'y').
void Translator::CollateComparison(SqlNodes& l, size_t lb, size_t le, size_t& rb, size_t& re)
{
    if (le - lb == 1 && re - rb == 1 && l[lb].group && l[rb].group) {
        SqlNodes& left = l[lb].kids;
        SqlNodes& right = l[rb].kids;
        const auto lp = SplitCommas(left, 0, left.size());
        const auto rp = SplitCommas(right, 0, right.size());
        if (lp.size() > 1 && lp.size() == rp.size()) {
            // From the last pair to the first, because a clause added to one value moves those
            // behind it. The clause is put on the right-hand value, where the left one is neither
            // a column nor has a clause.
            for (size_t k = lp.size(); k-- > 0;) {
                if (CollationOf(left, lp[k].first, lp[k].second).level > 0 ||
                    !TakesDatabaseCollation(right, rp[k].first, rp[k].second))
                    continue;
                if (IsTextual(ChainClass(left, lp[k].first, lp[k].second)))
                    Collate(right, rp[k].first, rp[k].second);
            }
            return;
        }
    }
    // If either side is a column or has a COLLATE, SQLite already uses that collation. Just the
    // case of two plain texts would compare by bytes, and there the right side gets the clause.
    if (CollationOf(l, lb, le).level > 0 || !IsTextual(ChainClass(l, lb, le)) || !TakesDatabaseCollation(l, rb, re))
        return;
    re = Collate(l, rb, re);
}

// Goes through the range like Mark, operand by operand, but changes the number of nodes. The new
// end of the range is returned, and each branch must move i and e by what it added or removed, or
// the next operand would be read from the wrong place.
size_t Translator::CollateRange(SqlNodes& l, size_t b, size_t e)
{
    size_t i = b;
    while (i < e) {
        size_t ce = std::min(ChainEnd(l, i), e);
        if (ce == i) {
            if (l[i].group)
                CollateList(l[i].kids);
            ++i;
            continue;
        }
        ce = CollateChain(l, i, ce, e);
        size_t j = ce;
        if (j < e && IsComparison(l[j])) {
            size_t rb = j + 1;
            if (WordAt(l, rb, "ANY") || WordAt(l, rb, "ALL") || WordAt(l, rb, "SOME"))
                ++rb;
            size_t re = std::min(ChainEnd(l, rb), e);
            if (re == rb) {
                i = j + 1;
                continue;
            }
            re = CollateChain(l, rb, re, e);
            // The change made by CollateComparison alone is measured from here, as CollateChain
            // has already corrected e for its own.
            const size_t before = re;
            CollateComparison(l, i, ce, rb, re);
            e += re - before;
            i = re;
            continue;
        }
        const bool negated = WordAt(l, j, "NOT");
        if (negated)
            ++j;
        if (WordAt(l, j, "LIKE")) {
            const size_t pb = j + 1;
            size_t pe = std::min(ChainEnd(l, pb), e);
            if (pe == pb)
                Fail(QStringLiteral("Sintaxis incorrecta cerca de LIKE."));
            pe = CollateChain(l, pb, pe, e);
            size_t end = pe;
            SqlNodes escape{RawNode(QStringLiteral("NULL"))};
            // ESCAPE is optional; without it the third argument of the function is NULL.
            if (WordAt(l, pe, "ESCAPE")) {
                size_t ee = std::min(ChainEnd(l, pe + 1), e);
                if (ee == pe + 1)
                    Fail(QStringLiteral("Sintaxis incorrecta cerca de ESCAPE."));
                ee = CollateChain(l, pe + 1, ee, e);
                escape.assign(l.begin() + qsizetype(pe) + 1, l.begin() + qsizetype(ee));
                end = ee;
            }
            // LIKE becomes a function call because SQLite's own operator does not follow the
            // column's collation. A LIKE 'x%' turns into tsql_like(A, 'x%', NULL, flags), and NOT
            // LIKE into a group with NOT in front of it.
            const uint32_t flags = CollationFlagsOf(CollationOf(l, {i, ce}, {pb, pe}).name);
            SqlNodes args(l.begin() + qsizetype(i), l.begin() + qsizetype(ce));
            args.push_back(CommaNode());
            args.insert(args.end(), l.begin() + qsizetype(pb), l.begin() + qsizetype(pe));
            args.push_back(CommaNode());
            args.insert(args.end(), escape.begin(), escape.end());
            args.push_back(CommaNode());
            args.push_back(RawNode(QString::number(flags)));
            SqlNode call = CallNode(QStringLiteral("tsql_like"), std::move(args));
            if (negated)
                call = GroupNode({RawNode(QStringLiteral("NOT")), call});
            // The nodes from i up to end shrink to the one call. With i at 4 and end at 7, two
            // nodes are removed and e goes down by two.
            l[i] = std::move(call);
            l.erase(l.begin() + qsizetype(i) + 1, l.begin() + qsizetype(end));
            e -= end - i - 1;
            ++i;
            continue;
        }
        if (WordAt(l, j, "BETWEEN")) {
            size_t ab = j + 1, ae = std::min(ChainEnd(l, ab), e);
            ae = CollateChain(l, ab, ae, e);
            size_t next = ae;
            if (WordAt(l, ae, "AND")) {
                size_t bb = ae + 1, be = std::min(ChainEnd(l, bb), e);
                be = CollateChain(l, bb, be, e);
                next = be;
                // SQLite compares both bounds by the collation of the tested value, so the clause
                // goes there. It is added when neither the value nor a bound is a column or has a
                // clause. What lies behind moves by the number of nodes gained.
                if (TakesDatabaseCollation(l, i, ce) && CollationOf(l, ab, ae).level == 0 &&
                    CollationOf(l, bb, be).level == 0) {
                    const size_t newCe = Collate(l, i, ce);
                    next += newCe - ce;
                    e += newCe - ce;
                }
            }
            i = next;
            continue;
        }
        if (WordAt(l, j, "IN") && IsGroup(l, j + 1)) {
            CollateList(l[j + 1].kids);
            size_t next = j + 2;
            // For IN as well the collation of the left side decides, so it gets the clause unless
            // one of the listed values is a column or has its own. A subquery on the right does
            // not count as a column here.
            const SqlNodes& items = l[j + 1].kids;
            bool columns = false;
            if (!WordAt(items, 0, "SELECT"))
                for (const auto& [pb, pe] : SplitCommas(items, 0, items.size()))
                    columns = columns || CollationOf(items, pb, pe).level > 0;
            if (!columns && TakesDatabaseCollation(l, i, ce)) {
                const size_t newCe = Collate(l, i, ce);
                next += newCe - ce;
                e += newCe - ce;
            }
            i = next;
            continue;
        }
        i = ce;
    }
    return e;
}

// Select lists of DISTINCT and compound queries, and the ORDER BY and GROUP
// BY items of this level: text expressions sort, group and repeat by the
// database's collation.
void Translator::CollateSelectLists(SqlNodes& l)
{
    // DISTINCT and compound queries compare whole rows with each other, so the collation of their
    // select items changes which rows count as equal. In other queries the select list is left
    // alone.
    bool compound = false;
    for (const SqlNode& n : l)
        compound = compound || n.IsWord("UNION") || n.IsWord("EXCEPT") || n.IsWord("INTERSECT");
    auto endOfList = [&](size_t from) {
        size_t e = from;
        while (e < l.size() && !l[e].IsWord("FROM") && !l[e].IsWord("UNION") && !l[e].IsWord("EXCEPT") &&
               !l[e].IsWord("INTERSECT") && !l[e].IsWord("ORDER") && !l[e].IsWord("INTO") &&
               !l[e].IsWord("WHERE") && !l[e].IsWord("GROUP") && !l[e].IsWord("HAVING"))
            ++e;
        return e;
    };
    // expression of a select item, without its alias
    auto expression = [&](size_t b, size_t e) {
        if (e - b >= 2 && IsName(l[e - 1]) && !l[e - 2].Is(TokKind::Dot) && !l[e - 2].Is(TokKind::Op)) {
            --e;
            if (l[e - 1].IsWord("AS"))
                --e;
        }
        return e;
    };
    // ORDER BY can point at an item of the first select list by position or alias, so its range is
    // remembered and kept up to date while clauses are added.
    size_t firstList = l.size(), firstEnd = l.size();
    for (size_t s = 0; s < l.size(); ++s) {
        if (!l[s].IsWord("SELECT"))
            continue;
        const size_t b = SelectListStart(l, s);
        if (firstList == l.size()) {
            firstList = b;
            firstEnd = endOfList(b);
        }
        if (!compound && !WordAt(l, s + 1, "DISTINCT"))
            continue;
        auto items = SplitCommas(l, b, endOfList(b));
        // Processed from the end, so that adding a clause does not move the items still to come.
        for (size_t k = items.size(); k-- > 0;) {
            const size_t ib = items[k].first, ie = expression(items[k].first, items[k].second);
            if (ie > ib && l[ie - 1].IsOp("*"))
                continue;
            if (TakesDatabaseCollation(l, ib, ie)) {
                const size_t added = Collate(l, ib, ie) - ie;
                if (firstList == b)
                    firstEnd += added;
            }
        }
    }
    // the select item an ORDER BY position or alias stands for
    auto selected = [&](size_t b, size_t e) -> std::optional<std::pair<size_t, size_t>> {
        if (e - b != 1 || firstList >= l.size())
            return std::nullopt;
        // ORDER BY 2 stands for the second item and ORDER BY Total for the item with that alias. A
        // name is matched only with real aliases: if cutting off the alias changes nothing, the
        // item has none.
        const auto items = SplitCommas(l, firstList, firstEnd);
        if (l[b].Is(TokKind::Number)) {
            const int n = l[b].tok.text.toInt();
            if (n >= 1 && size_t(n) <= items.size())
                return std::make_pair(items[size_t(n) - 1].first, expression(items[size_t(n) - 1].first, items[size_t(n) - 1].second));
            return std::nullopt;
        }
        if (!IsName(l[b]))
            return std::nullopt;
        for (const auto& [ib, ie] : items) {
            const size_t x = expression(ib, ie);
            if (x != ie && Lower(l[ie - 1].tok.value) == Lower(l[b].tok.value))
                return std::make_pair(ib, x);
        }
        return std::nullopt;
    };
    for (size_t k = 0; k + 1 < l.size(); ++k) {
        const bool order = l[k].IsWord("ORDER");
        if (!(order || l[k].IsWord("GROUP")) || !l[k + 1].IsWord("BY"))
            continue;
        // The items reach up to the next clause, or to the end of the list.
        size_t end = k + 2;
        while (end < l.size() && !l[end].IsWord("HAVING") && !l[end].IsWord("ORDER") && !l[end].IsWord("UNION") &&
               !l[end].IsWord("EXCEPT") && !l[end].IsWord("INTERSECT"))
            ++end;
        const auto items = SplitCommas(l, k + 2, end);
        const size_t before = l.size();
        for (size_t n = items.size(); n-- > 0;) {
            auto [ib, ie] = items[n];
            if (ie > ib && (l[ie - 1].IsWord("ASC") || l[ie - 1].IsWord("DESC")))
                --ie;
            if (ie == ib)
                continue;
            bool collate;
            // What the position or alias stands for decides whether a clause is needed, while the
            // clause is written after the position or alias itself. For GROUP BY, and for items
            // that are expressions of their own, the item is judged directly, and a bare number is
            // left out.
            if (const auto target = order ? selected(ib, ie) : std::nullopt)
                collate = TakesDatabaseCollation(l, target->first, target->second) && CollationOf(l, ib, ie).level == 0;
            else
                collate = !l[ib].Is(TokKind::Number) && TakesDatabaseCollation(l, ib, ie);
            if (collate)
                Collate(l, ib, ie);
        }
        // Continues behind the items just handled, counting the nodes that were added; the minus
        // one makes up for the loop's own step.
        k = end + l.size() - before - 1;
    }
}

QString Translator::RewriteExpression(const SqlNodes& nodes)
{
    // For expressions outside a query, such as a column's DEFAULT. No tables are collected, so
    // column names in it would have no type.
    SqlNodes copy = nodes;
    Mark(copy, 0, copy.size());
    return NodesToSql(Rewrite(copy, false));
}

void Translator::TranslateCreateTable(const std::vector<SqlToken>& tokens)
{
    const SqlNodes l = GroupTokens(tokens, 0, tokens.size());
    // The name follows CREATE TABLE at index 2, and the definitions are the group behind it.
    const auto chain = ReadChain(l, 2);
    if (!chain || !IsGroup(l, chain->end))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TABLE."));
    const TableRef ref = Resolve(chain->parts);
    if (!ref.view.isEmpty())
        Fail(QStringLiteral("Ya hay un objeto con el nombre '%1' en la base de datos.").arg(ref.table));
    // These prefixes belong to the engine's own tables and to SQLite's.
    if (ref.table.startsWith(QLatin1String("_quorix_"), Qt::CaseInsensitive) ||
        ref.table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        Fail(QStringLiteral("El nombre de tabla '%1' está reservado.").arg(ref.table));
    const QString collation = m_cat.DatabaseCollation(ref.schema);
    const SqlNodes& items = l[chain->end].kids;
    const auto parts = SplitCommas(items, 0, items.size());
    // key columns first, so that they can be written NOT NULL
    QSet<QString> keys;
    for (const auto& [b, e] : parts) {
        // A PRIMARY KEY (A, B) clause usually stands after the columns it names, so its names are
        // gathered in a pass of their own. ColumnDefinition is then told that A and B are key
        // columns.
        size_t i = b;
        if (WordAt(items, i, "CONSTRAINT"))
            i += 2;
        if (WordAt(items, i, "PRIMARY") && WordAt(items, i + 1, "KEY")) {
            for (size_t k = i; k < e; ++k)
                if (items[k].group)
                    for (const SqlNode& c : items[k].kids)
                        if (IsName(c))
                            keys.insert(Lower(c.tok.value));
        }
    }
    QStringList defs, constraints, columnKeys;
    std::vector<ColumnOut> identities;
    for (size_t n = 0; n < parts.size(); ++n) {
        const auto& [b, e] = parts[n];
        // SQL Server accepts one comma after the last definition.
        if (e == b && n + 1 == parts.size() && n > 0)
            continue;
        if (e == b)
            Fail(QStringLiteral("Sintaxis incorrecta en CREATE TABLE: definición vacía."));
        size_t i = b;
        QString cname;
        if (WordAt(items, i, "CONSTRAINT")) {
            if (i + 1 >= e)
                Fail(QStringLiteral("Sintaxis incorrecta: falta el nombre de la restricción."));
            cname = items[i + 1].tok.value;
            i += 2;
        }
        const bool pk = WordAt(items, i, "PRIMARY") && WordAt(items, i + 1, "KEY");
        const bool unique = WordAt(items, i, "UNIQUE");
        if (pk || unique) {
            size_t g = i + (pk ? 2 : 1);
            if (WordAt(items, g, "CLUSTERED") || WordAt(items, g, "NONCLUSTERED"))
                ++g;
            // The column list must be the last node of the constraint; index options behind it are
            // a syntax error here.
            if (!IsGroup(items, g) || g + 1 != e)
                Fail(QStringLiteral("Sintaxis incorrecta en la restricción %1.").arg(cname));
            QString c = cname.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + QuoteName(cname) + u' ';
            c += (pk ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE (")) + ColumnList(items[g].kids) + u')';
            constraints << c;
            continue;
        }
        if (WordAt(items, i, "CHECK") || WordAt(items, i, "FOREIGN"))
            Unsupported(QStringLiteral("la restricción ") + items[i].tok.text.toUpper());
        if (!cname.isEmpty())
            Fail(QStringLiteral("Sintaxis incorrecta cerca de la restricción %1.").arg(cname));
        const ColumnOut c = ColumnDefinition(items, b, e, keys.contains(Lower(items[b].tok.value)), collation, *this,
                                             &columnKeys);
        defs << c.sql;
        if (c.identity)
            identities.push_back(c);
    }
    if (defs.isEmpty())
        Fail(QStringLiteral("CREATE TABLE sin columnas."));
    if (identities.size() > 1)
        Fail(QStringLiteral("No se permiten varias columnas de identidad en la tabla '%1'.").arg(ref.table));
    for (const QString& k : columnKeys)
        keys.insert(Lower(k));
    // The key keeps the rows in key order, as the server's clustered primary
    // key does: block reads need no second lookup per row.
    const bool clustered = !keys.isEmpty() && identities.empty();
    m_st.sqls << QStringLiteral("CREATE TABLE ") + SchemaPrefix(ref.schema) + QuoteName(ref.table) + QStringLiteral(" (") +
                     (defs + constraints).join(QLatin1String(", ")) + u')' +
                     (clustered ? QStringLiteral(" WITHOUT ROWID") : QString());
    // These come after CREATE TABLE, as their triggers refer to the table.
    for (const ColumnOut& c : identities)
        m_st.sqls << IdentitySetup(ref.schema, ref.table, c);
    m_st.schemaChange = true;
}

void Translator::TranslateCreateIndex(const std::vector<SqlToken>& tokens)
{
    const SqlNodes l = GroupTokens(tokens, 0, tokens.size());
    size_t i = 1;
    const bool unique = WordAt(l, i, "UNIQUE");
    if (unique)
        ++i;
    if (WordAt(l, i, "CLUSTERED") || WordAt(l, i, "NONCLUSTERED"))
        ++i;
    ++i; // INDEX
    const auto name = ReadChain(l, i);
    if (!name || name->parts.size() != 1 || !WordAt(l, name->end, "ON"))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE INDEX."));
    const auto table = ReadChain(l, name->end + 1);
    if (!table || !IsGroup(l, table->end))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE INDEX."));
    const TableRef ref = Resolve(table->parts);
    if (!ref.view.isEmpty())
        Fail(QStringLiteral("No se pueden crear índices sobre la vista del sistema '%1'.").arg(ref.table));
    // SQLite takes the schema in front of the index name and not in front of the table, whose name
    // has to stand alone.
    m_st.sqls << QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
                     SchemaPrefix(ref.schema) + QuoteName(name->parts[0]) + QStringLiteral(" ON ") +
                     QuoteName(ref.table) + QStringLiteral(" (") + ColumnList(l[table->end].kids) + u')';
    m_st.schemaChange = true;
}

void Translator::TranslateDrop(const std::vector<SqlToken>& tokens)
{
    const SqlNodes l = GroupTokens(tokens, 0, tokens.size());
    const bool index = WordAt(l, 1, "INDEX");
    size_t i = 2;
    while (i < l.size()) {
        const auto chain = ReadChain(l, i);
        if (!chain)
            Fail(QStringLiteral("Sintaxis incorrecta en DROP."));
        i = chain->end;
        if (index) {
            QStringList tableParts;
            QString indexName;
            // Both forms are read: DROP INDEX I ON T and the older DROP INDEX T.I. In either one
            // the table serves to find the schema, since in SQLite an index is dropped by its own
            // name.
            if (WordAt(l, i, "ON")) {
                const auto t = ReadChain(l, i + 1);
                if (!t)
                    Fail(QStringLiteral("Sintaxis incorrecta en DROP INDEX."));
                indexName = chain->parts.last();
                tableParts = t->parts;
                i = t->end;
            } else {
                if (chain->parts.size() < 2)
                    Fail(QStringLiteral("DROP INDEX necesita el nombre de la tabla y el del índice."));
                indexName = chain->parts.last();
                tableParts = chain->parts.mid(0, chain->parts.size() - 1);
            }
            const TableRef ref = Resolve(tableParts);
            m_st.sqls << QStringLiteral("DROP INDEX ") + SchemaPrefix(ref.schema) + QuoteName(indexName);
        } else {
            const TableRef ref = Resolve(chain->parts);
            if (!ref.view.isEmpty())
                Fail(QStringLiteral("No se puede eliminar la vista del sistema '%1'.").arg(ref.table));
            m_st.sqls << QStringLiteral("DROP TABLE ") + SchemaPrefix(ref.schema) + QuoteName(ref.table);
            // The identity counter is kept in a separate table and has to go with the table it
            // counts for, or a new table of the same name would find the old row.
            m_st.sqls << QStringLiteral("DELETE FROM ") + SchemaPrefix(ref.schema) +
                             QStringLiteral("\"_quorix_identidad\" WHERE tabla = ") + QuoteString(ref.table);
        }
        if (i < l.size() && l[i].Is(TokKind::Comma))
            ++i;
        else
            break;
    }
    m_st.schemaChange = true;
}

void Translator::TranslateAlterTable(const std::vector<SqlToken>& tokens)
{
    const SqlNodes l = GroupTokens(tokens, 0, tokens.size());
    const auto chain = ReadChain(l, 2);
    if (!chain)
        Fail(QStringLiteral("Sintaxis incorrecta en ALTER TABLE."));
    const TableRef ref = Resolve(chain->parts);
    const QString target = QStringLiteral("ALTER TABLE ") + SchemaPrefix(ref.schema) + QuoteName(ref.table);
    size_t i = chain->end;
    if (WordAt(l, i, "ALTER") && WordAt(l, i + 1, "COLUMN")) {
        TranslateAlterColumn(ref, l, i + 2);
        return;
    }
    if (WordAt(l, i, "DROP")) {
        i += 2;
        // One statement is written per column, because SQLite drops or adds a single column at a
        // time.
        for (const auto& [b, e] : SplitCommas(l, i, l.size())) {
            if (e - b != 1 || !IsName(l[b]))
                Fail(QStringLiteral("Sintaxis incorrecta en ALTER TABLE ... DROP COLUMN."));
            m_st.sqls << target + QStringLiteral(" DROP COLUMN ") + QuoteName(l[b].tok.value);
        }
    } else {
        ++i; // ADD
        if (WordAt(l, i, "COLUMN"))
            ++i;
        const QString collation = m_cat.DatabaseCollation(ref.schema);
        for (const auto& [b, e] : SplitCommas(l, i, l.size())) {
            if (e == b)
                Fail(QStringLiteral("Sintaxis incorrecta en ALTER TABLE ... ADD."));
            if (WordAt(l, b, "CONSTRAINT") || WordAt(l, b, "PRIMARY") || WordAt(l, b, "UNIQUE"))
                Unsupported(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT"));
            const ColumnOut c = ColumnDefinition(l, b, e, false, collation, *this, nullptr);
            if (c.identity)
                Unsupported(QStringLiteral("ALTER TABLE ... ADD de una columna IDENTITY"));
            m_st.sqls << target + QStringLiteral(" ADD COLUMN ") + c.sql;
        }
    }
    m_st.schemaChange = true;
}

// SQLite cannot change a column: the table is made again with the new
// definition, its rows copied with conversion, and its indexes and triggers
// made again; all in the statement's savepoint.
void Translator::TranslateAlterColumn(const TableRef& ref, const SqlNodes& l, size_t i)
{
    if (i >= l.size() || !IsName(l[i]))
        Fail(QStringLiteral("Sintaxis incorrecta en ALTER TABLE ... ALTER COLUMN."));
    const QString column = l[i].tok.value;
    // The first text is the CREATE TABLE and the others are the indexes and triggers that will be
    // made again at the end.
    const QStringList ddl = ref.view.isEmpty() ? m_cat.TableSchemaSql(ref.schema, ref.table) : QStringList();
    if (ddl.isEmpty())
        Fail(QStringLiteral("El nombre de objeto '%1' no es válido.").arg(ref.table));
    const QString prefix = SchemaPrefix(ref.schema);
    const QString table = prefix + QuoteName(ref.table);
    // An identity column is recognised by the assignment in its trigger, so this text has to stay
    // equal to what IdentitySetup writes. If one is changed without the other, the column would no
    // longer be refused here.
    const QString identityMarker = QStringLiteral("SET ") + QuoteName(column) + QStringLiteral(" = tsql_set_identity(");
    for (const QString& sql : ddl)
        if (sql.contains(identityMarker, Qt::CaseInsensitive))
            Unsupported(QStringLiteral("ALTER COLUMN de la columna de identidad %1").arg(column));

    // the column's definition among the table's: its place, and what stays of it
    const QString create = ddl[0];
    const std::vector<SqlToken> t = TokenizeSql(create);
    // Walks through the stored CREATE TABLE and notes text positions, not nodes, because the parts
    // around the column are copied unchanged. Depth 1 is the list of definitions; deeper tokens,
    // such as the 10 in VARCHAR(10), are passed over.
    int depth = 0;
    qsizetype listStart = -1, itemStart = -1, itemEnd = -1, keep = -1;
    bool inItem = false, key = false, found = false;
    size_t itemFirst = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        const SqlToken& tok = t[k];
        if (tok.kind == TokKind::LParen && ++depth == 1) {
            listStart = tok.pos;
            itemFirst = k + 1;
            continue;
        }
        // The count goes down as part of this test, and the test is true for the parenthesis that
        // closes the whole list.
        const bool closes = tok.kind == TokKind::RParen && depth-- == 1;
        if (depth != 1 && !closes)
            continue;
        if (closes || tok.kind == TokKind::Comma) {
            if (inItem && itemEnd < 0)
                itemEnd = tok.pos;
            inItem = false;
            itemFirst = k + 1;
            if (closes)
                break;
            continue;
        }
        if (k == itemFirst && tok.IsName() && !tok.reserved && tok.value.compare(column, Qt::CaseInsensitive) == 0) {
            inItem = found = true;
            itemStart = tok.pos;
        } else if (inItem && keep < 0 && (tok.IsWord("DEFAULT") || tok.IsWord("PRIMARY") || tok.IsWord("UNIQUE"))) {
            keep = tok.pos;
        } else if (!inItem && tok.IsWord("PRIMARY")) {
            // PRIMARY KEY ("A", "B"): the key's columns stay NOT NULL
            for (size_t g = k; g < t.size() && t[g].kind != TokKind::RParen; ++g)
                if (t[g].kind == TokKind::QuotedIdent && t[g].value.compare(column, Qt::CaseInsensitive) == 0)
                    key = true;
        }
        if (inItem && tok.IsWord("PRIMARY"))
            key = true;
    }
    if (!found || listStart < 0 || itemEnd < 0)
        Fail(QStringLiteral("El nombre de columna '%1' no es válido.").arg(column));
    // The new definition is read from the ALTER statement, with the knowledge of whether the
    // column is part of the key, because a key column must stay NOT NULL even if the statement
    // does not say so.
    const ColumnOut c = ColumnDefinition(l, i, l.size(), key, m_cat.DatabaseCollation(ref.schema), *this, nullptr);
    if (c.identity)
        Unsupported(QStringLiteral("ALTER COLUMN ... IDENTITY"));
    QString def = c.sql;
    if (keep >= 0)
        def += u' ' + create.mid(keep, itemEnd - keep).trimmed();
    const QString work = QStringLiteral("_quorix_alter_") + ref.table;
    // The table is made under a working name: the text before the column, the new definition, what
    // is kept of the old one and the text after it.
    const QString newCreate = QStringLiteral("CREATE TABLE ") + prefix + QuoteName(work) + u' ' +
                              create.mid(listStart, itemStart - listStart) + def + u' ' + create.mid(itemEnd);

    // as the server: nothing changes when a value does not fit or a NULL stays
    const SqlTypeInfo type = SqlTypeOf(c.type);
    const QString base = c.type.section(u'(', 0, 0);
    const bool sized = base == QLatin1String("CHAR") || base == QLatin1String("VARCHAR") ||
                       base == QLatin1String("NCHAR") || base == QLatin1String("NVARCHAR") ||
                       base == QLatin1String("BINARY") || base == QLatin1String("VARBINARY");
    // The checks are queries that run before anything is changed. If a row is too long for the new
    // size, tsql_error is evaluated for it and the statement stops; with no such row nothing
    // happens. For NVARCHAR(20) the condition is a length above 20.
    if (sized && c.type.contains(u'(') && type.size > 0 && type.size < 2147483647)
        m_st.sqls << QStringLiteral("SELECT tsql_error('String or binary data would be truncated.') FROM %1 WHERE "
                                    "length(%2) > %3 LIMIT 1")
                         .arg(table, QuoteName(column))
                         .arg(type.size);
    if (c.sql.contains(QLatin1String(" NOT NULL"))) {
        const QString catalog =
            ref.schema == QLatin1String("main") ? QStringLiteral("tsql_db_name()") : QuoteString(ref.schema);
        const QString message =
            QuoteString(QStringLiteral("No se puede insertar el valor NULL en la columna '%1', tabla '").arg(column)) +
            QStringLiteral(" || ") + catalog + QStringLiteral(" || ") +
            QuoteString(QStringLiteral(".dbo.%1'. La columna no admite valores NULL. Error de UPDATE.").arg(ref.table));
        m_st.sqls << QStringLiteral("SELECT tsql_error(%1) FROM %2 WHERE %3 IS NULL LIMIT 1")
                         .arg(message, table, QuoteName(column));
    }
    QStringList names, values;
    // The columns are named on both sides, so the copy does not rest on their order. Only the
    // changed one goes through the conversion, with the date flag taken from its old type.
    for (const DialectColumn& col : ref.columns) {
        names << QuoteName(col.name);
        if (col.name.compare(column, Qt::CaseInsensitive) == 0)
            values << QStringLiteral("tsql_convert(%1, %2, NULL, %3)")
                          .arg(QuoteString(c.type), QuoteName(col.name),
                               SqlClassOfType(col.type) == SqlClass::Date ? QStringLiteral("1") : QStringLiteral("0"));
        else
            values << QuoteName(col.name);
    }
    // The order is fixed: new table, copy, drop of the old one, rename. The old name is free only
    // after the drop, and the drop takes the indexes and triggers with it, which is why they
    // follow afterwards.
    m_st.sqls << newCreate;
    m_st.sqls << QStringLiteral("INSERT INTO %1%2 (%3) SELECT %4 FROM %5")
                     .arg(prefix, QuoteName(work), names.join(QLatin1String(", ")), values.join(QLatin1String(", ")),
                          table);
    m_st.sqls << QStringLiteral("DROP TABLE ") + table;
    m_st.sqls << QStringLiteral("ALTER TABLE %1%2 RENAME TO %3").arg(prefix, QuoteName(work), QuoteName(ref.table));
    // indexes and triggers, named in the table's schema
    for (qsizetype k = 1; k < ddl.size(); ++k) {
        const std::vector<SqlToken> d = TokenizeSql(ddl[k]);
        QString sql = ddl[k];
        for (size_t w = 0; w + 1 < d.size(); ++w)
            if (d[w].IsWord("INDEX") || d[w].IsWord("TRIGGER")) {
                // The stored text names the index or trigger without a schema, so the prefix is
                // put in front of the word after INDEX or TRIGGER. For main the prefix is empty.
                sql.insert(d[w + 1].pos, prefix);
                break;
            }
        m_st.sqls << sql;
    }
    m_st.schemaChange = true;
}

void Translator::TranslateTruncate(const std::vector<SqlToken>& tokens)
{
    const SqlNodes l = GroupTokens(tokens, 0, tokens.size());
    if (!WordAt(l, 1, "TABLE"))
        Fail(QStringLiteral("Sintaxis incorrecta en TRUNCATE."));
    const auto chain = ReadChain(l, 2);
    if (!chain || chain->end != l.size())
        Fail(QStringLiteral("Sintaxis incorrecta en TRUNCATE TABLE."));
    const TableRef ref = Resolve(chain->parts);
    // All rows are deleted and the last identity value is set to NULL, so that the next row starts
    // from the seed again.
    m_st.sqls << QStringLiteral("DELETE FROM ") + SchemaPrefix(ref.schema) + QuoteName(ref.table);
    m_st.sqls << QStringLiteral("UPDATE ") + SchemaPrefix(ref.schema) +
                     QStringLiteral("\"_quorix_identidad\" SET ultimo = NULL WHERE tabla = ") + QuoteString(ref.table);
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// Literal or name value of a command token.
QString ValueOf(const SqlToken& t)
{
    return t.value;
}

template <size_t N>
bool Word(const std::vector<SqlToken>& t, size_t i, const char (&w)[N])
{
    return i < t.size() && t[i].IsWord(w);
}

// A qualified name starting at i; returns its last part and moves i past it.
QString NameAt(const std::vector<SqlToken>& t, size_t& i)
{
    if (i >= t.size() || !(t[i].IsName() || t[i].kind == TokKind::String))
        Fail(QStringLiteral("Sintaxis incorrecta: falta un nombre."));
    // Just the last part counts: for dbo.T the result is T. A text literal is accepted as a name
    // as well, for procedures and commands that take either.
    QString name = t[i].value;
    ++i;
    while (i < t.size() && t[i].kind == TokKind::Dot) {
        ++i;
        if (i < t.size() && t[i].IsName()) {
            name = t[i].value;
            ++i;
        }
    }
    return name;
}

QStringList QualifiedNameAt(const std::vector<SqlToken>& t, size_t& i)
{
    QStringList parts;
    if (i >= t.size() || !t[i].IsName())
        Fail(QStringLiteral("Sintaxis incorrecta: falta un nombre."));
    parts << t[i++].value;
    // Keeps the parts, unlike NameAt. In db..T the second dot adds an empty part, so that the
    // result has three parts and the first is known to be the catalog.
    while (i < t.size() && t[i].kind == TokKind::Dot) {
        ++i;
        if (i < t.size() && t[i].kind == TokKind::Dot) {
            parts << QString();
            continue;
        }
        if (i < t.size() && t[i].IsName())
            parts << t[i++].value;
    }
    return parts;
}

void ExpectEnd(const std::vector<SqlToken>& t, size_t i, const QString& what)
{
    if (i < t.size())
        Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1' en %2.").arg(t[i].text, what));
}

template <size_t N>
QString FileAfter(const std::vector<SqlToken>& t, size_t& i, const char (&keyword)[N])
{
    // Expects the keyword, DISK, an optional "=" and the file as a text, and leaves i behind the
    // text so that WITH can be read next.
    if (!Word(t, i, keyword))
        Fail(QStringLiteral("Sintaxis incorrecta: falta %1.").arg(QLatin1String(keyword)));
    ++i;
    if (!Word(t, i, "DISK"))
        Unsupported(QStringLiteral("copias de seguridad en dispositivos que no son DISK"));
    ++i;
    if (i < t.size() && t[i].IsOp("="))
        ++i;
    if (i >= t.size() || t[i].kind != TokKind::String)
        Fail(QStringLiteral("Sintaxis incorrecta: el archivo debe ser un literal de texto."));
    return t[i++].value;
}

} // namespace

namespace {

// SET @v = value and the initial values of DECLARE: the value as a query.
Statement TranslateAssignment(const QString& variable, const std::vector<SqlToken>& value, const QString& text,
                              DialectCatalog& catalog)
{
    if (value.empty())
        Fail(QStringLiteral("Sintaxis incorrecta: falta el valor de la variable \"@%1\".").arg(variable));
    // Putting SELECT in front lets a value use whatever a query can, including subqueries. SET @v
    // = A + 1 is translated as SELECT A + 1, and the one column is assigned to the variable when
    // the statement runs.
    std::vector<SqlToken> tokens{TokenizeSql(QStringLiteral("SELECT")).at(0)};
    tokens.insert(tokens.end(), value.begin(), value.end());
    Statement st;
    st.text = text;
    Translator tr(catalog, st);
    tr.TranslateQuery(tokens);
    // The value was itself an assignment, as in SET @a = @b = 1, which is not accepted.
    if (st.kind == StatementKind::Assign)
        Fail(QStringLiteral("Sintaxis incorrecta cerca de '='."));
    st.kind = StatementKind::Assign;
    st.names = QStringList{variable};
    return st;
}

// DECLARE @a type [= value] {, @b type [= value]}
void TranslateDeclare(const std::vector<SqlToken>& t, Statement& st, DialectCatalog& catalog)
{
    st.kind = StatementKind::Declare;
    size_t i = 1;
    while (i < t.size()) {
        if (t[i].kind != TokKind::Variable)
            Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1' en DECLARE.").arg(t[i].text));
        const QString name = t[i].value;
        ++i;
        if (Word(t, i, "AS"))
            ++i;
        // The type reaches to the first comma or "=" outside parentheses, so DECIMAL(10, 2) stays
        // in one piece.
        size_t e = i;
        int depth = 0;
        for (; e < t.size(); ++e) {
            if (t[e].kind == TokKind::LParen)
                ++depth;
            else if (t[e].kind == TokKind::RParen)
                --depth;
            else if (depth == 0 && (t[e].kind == TokKind::Comma || t[e].IsOp("=")))
                break;
        }
        const SqlNodes typeNodes = GroupTokens(t, i, e);
        size_t k = 0;
        const QString type = NormalizeType(typeNodes, k);
        if (k != typeNodes.size())
            Fail(QStringLiteral("Sintaxis incorrecta en el tipo de la variable \"@%1\".").arg(name));
        if (st.names.contains(name, Qt::CaseInsensitive))
            Fail(QStringLiteral("El nombre de variable '@%1' ya se ha declarado. Los nombres de variable deben ser "
                                "únicos en un lote de consulta o un procedimiento almacenado.")
                     .arg(name));
        st.names << name;
        st.types << type;
        i = e;
        if (i < t.size() && t[i].IsOp("=")) {
            // The initial value is found in the same way, so the commas in DATEADD(day, 1, @d) do
            // not end it. It becomes an assignment in thenBody, which the session runs after the
            // variables of this DECLARE exist.
            size_t v = ++i;
            depth = 0;
            for (; v < t.size(); ++v) {
                if (t[v].kind == TokKind::LParen)
                    ++depth;
                else if (t[v].kind == TokKind::RParen)
                    --depth;
                else if (depth == 0 && t[v].kind == TokKind::Comma)
                    break;
            }
            st.thenBody.push_back(TranslateAssignment(
                name, std::vector<SqlToken>(t.begin() + qsizetype(i), t.begin() + qsizetype(v)), st.text, catalog));
            i = v;
        }
        if (i < t.size() && t[i].kind == TokKind::Comma)
            ++i;
    }
}

} // namespace

namespace {

// Functions whose code the engine provides: a CREATE FUNCTION of one of them
// is recorded, so that it is listed and can be dropped as on the server.
bool IsEngineFunction(const QString& name)
{
    const QString n = Lower(name);
    return n == QLatin1String("fnquorix_gettoken") || n == QLatin1String("fnquorix_getserie");
}

// Stored with its quotes, so it is put into the SQL as it is and must not be quoted again.
const QString kFunctionTable = QStringLiteral("\"_quorix_funciones\"");

// CREATE VIEW, CREATE TRIGGER (a row trigger of one event whose body is one
// INSERT, UPDATE or DELETE), CREATE FUNCTION of an engine function.
void TranslateCreateObject(const RawStatement& raw, Statement& st, DialectCatalog& catalog)
{
    const auto& t = raw.tokens;
    const QString kind = t[1].text.toUpper() == QLatin1String("PROC") ? QStringLiteral("PROCEDURE") : t[1].text.toUpper();
    size_t i = 2;
    const QStringList parts = QualifiedNameAt(t, i);
    if (parts.isEmpty() || parts.size() > 2)
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE %1.").arg(kind));
    const QString name = parts.last();
    if (name.startsWith(QLatin1String("_quorix_"), Qt::CaseInsensitive))
        Fail(QStringLiteral("El nombre '%1' está reservado por el motor de base de datos.").arg(name));
    const QString schema = QStringLiteral("main");
    // Token positions count from the start of the batch while raw.text starts at the statement's
    // first token, hence the subtraction. The body is taken as text because it is split and
    // translated as a batch of its own.
    auto bodyFrom = [&](size_t k) { return k < t.size() ? raw.text.mid(t[k].pos - t[0].pos) : QString(); };
    auto exists = [&] {
        if (!catalog.ObjectType(schema, name).isEmpty())
            Fail(QStringLiteral("Ya hay un objeto con el nombre '%1' en la base de datos.").arg(name));
    };
    if (kind == QLatin1String("FUNCTION")) {
        // The body of the function is not read, since the code is the engine's. Names other than
        // the engine's functions are refused.
        if (!IsEngineFunction(name))
            Unsupported(QStringLiteral("CREATE FUNCTION ") + parts.join(u'.'));
        exists();
        st.sqls << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (nombre TEXT PRIMARY KEY COLLATE NOCASE)").arg(kFunctionTable);
        st.sqls << QStringLiteral("INSERT INTO %1 (nombre) VALUES (%2)").arg(kFunctionTable, QuoteString(name));
        st.schemaChange = true;
        return;
    }
    if (kind == QLatin1String("VIEW")) {
        if (i < t.size() && t[i].kind == TokKind::LParen)
            Unsupported(QStringLiteral("CREATE VIEW con lista de columnas"));
        if (!Word(t, i, "AS") || !(Word(t, i + 1, "SELECT") || Word(t, i + 1, "WITH")))
            Fail(QStringLiteral("Sintaxis incorrecta en CREATE VIEW."));
        exists();
        // The body is split to make sure that it is one statement, and then translated as an
        // ordinary query into a Statement of its own.
        const std::vector<RawStatement> body = SplitBatch(bodyFrom(i + 1));
        if (body.size() != 1)
            Fail(QStringLiteral("Sintaxis incorrecta en CREATE VIEW: la vista es una sola consulta."));
        Statement q;
        Translator tr(catalog, q);
        tr.TranslateQuery(body[0].tokens);
        // System views are tables in the temp schema, and a stored view in SQLite cannot refer to
        // another schema than its own.
        if (!q.views.empty())
            Unsupported(QStringLiteral("vistas sobre el catálogo del sistema"));
        // A query delivered in reverse depends on the session turning the rows round, which a
        // stored view could not do.
        if (q.sqls.size() != 1 || q.reverseRows)
            Unsupported(QStringLiteral("esta consulta en CREATE VIEW"));
        st.sqls << QStringLiteral("CREATE VIEW ") + QuoteName(name) + QStringLiteral(" AS ") + q.sqls[0];
        st.schemaChange = true;
        return;
    }
    if (kind != QLatin1String("TRIGGER"))
        Unsupported(QStringLiteral("CREATE %1 %2").arg(kind, parts.join(u'.')));
    // CREATE TRIGGER name ON table {FOR | AFTER} event AS [SET NOCOUNT ON] statement
    if (!Word(t, i, "ON"))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TRIGGER."));
    ++i;
    const QStringList tableParts = QualifiedNameAt(t, i);
    if (tableParts.isEmpty() || tableParts.size() > 2)
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TRIGGER."));
    const QString table = tableParts.last();
    if (Word(t, i, "INSTEAD"))
        Unsupported(QStringLiteral("CREATE TRIGGER ... INSTEAD OF"));
    if (!Word(t, i, "FOR") && !Word(t, i, "AFTER"))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TRIGGER."));
    ++i;
    if (!(Word(t, i, "INSERT") || Word(t, i, "UPDATE") || Word(t, i, "DELETE")))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TRIGGER."));
    const QString event = t[i].text.toUpper();
    ++i;
    if (i < t.size() && t[i].kind == TokKind::Comma)
        Unsupported(QStringLiteral("CREATE TRIGGER de varias operaciones"));
    if (!Word(t, i, "AS"))
        Fail(QStringLiteral("Sintaxis incorrecta en CREATE TRIGGER."));
    // The table is checked here because its columns are needed to translate inserted and deleted.
    if (!catalog.TableColumns(schema, table))
        Fail(QStringLiteral("El nombre de objeto '%1' no es válido.").arg(table));
    exists();
    std::vector<RawStatement> body;
    // SET NOCOUNT ON is usual at the start of a trigger and has no effect here, so it is left out
    // before the statements are counted.
    for (RawStatement& b : SplitBatch(bodyFrom(i + 1)))
        if (!(b.tokens.size() == 3 && b.tokens[0].IsWord("SET") && b.tokens[1].IsWord("NOCOUNT")))
            body.push_back(std::move(b));
    if (body.size() != 1 || body[0].body ||
        !(body[0].tokens[0].IsWord("INSERT") || body[0].tokens[0].IsWord("UPDATE") ||
          body[0].tokens[0].IsWord("DELETE")))
        Unsupported(QStringLiteral("CREATE TRIGGER con un cuerpo que no es una sola instrucción INSERT, UPDATE o DELETE"));
    Statement q;
    Translator tr(catalog, q);
    // From here on inserted and deleted in the body mean the row of this trigger, and UPDATE(C) is
    // answered for this event. Both members have to be set before the query is translated.
    tr.triggerTable = table;
    tr.triggerEvent = event;
    tr.TranslateQuery(body[0].tokens);
    if (!q.views.empty() || q.sqls.size() != 1)
        Unsupported(QStringLiteral("esta instrucción en CREATE TRIGGER"));
    st.sqls << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN %4; END")
                   .arg(QuoteName(name), event, QuoteName(table), q.sqls[0]);
    st.schemaChange = true;
}

// DROP VIEW, DROP TRIGGER (of those made by CREATE TRIGGER), DROP FUNCTION
// (of those recorded). A missing object fails when the statement runs, as on
// the server, so that an IF in front of it can keep it from running.
void TranslateDropObject(const std::vector<SqlToken>& t, Statement& st, DialectCatalog& catalog)
{
    const QString kind = t[1].text.toUpper();
    size_t i = 2;
    auto missing = [&](const QString& message) {
        st.sqls << QStringLiteral("SELECT tsql_error(%1)").arg(QuoteString(message));
    };
    while (i < t.size()) {
        const QStringList parts = QualifiedNameAt(t, i);
        if (parts.isEmpty() || parts.size() > 2)
            Fail(QStringLiteral("Sintaxis incorrecta en DROP %1.").arg(kind));
        const QString name = parts.last();
        // The object is looked up while translating, but a missing one only adds a query that
        // raises the error, and that happens when it is run.
        const QString type = catalog.ObjectType(QStringLiteral("main"), name);
        const bool reserved = name.startsWith(QLatin1String("_quorix_"), Qt::CaseInsensitive);
        if (kind == QLatin1String("VIEW")) {
            if (type != QLatin1String("view"))
                missing(QStringLiteral("No se puede quitar la vista '%1' porque no existe o no tiene permiso.").arg(name));
            else
                st.sqls << QStringLiteral("DROP VIEW ") + QuoteName(name);
        } else if (kind == QLatin1String("TRIGGER")) {
            // The engine's own triggers are answered as if they did not exist, so that an identity
            // column cannot lose its trigger this way.
            if (type != QLatin1String("trigger") || reserved)
                missing(QStringLiteral("No se puede quitar el desencadenador '%1' porque no existe o no tiene permiso.")
                            .arg(name));
            else
                st.sqls << QStringLiteral("DROP TRIGGER ") + QuoteName(name);
        } else {
            if (type != QLatin1String("function"))
                missing(QStringLiteral("No se puede quitar la función '%1' porque no existe o no tiene permiso.").arg(name));
            else
                st.sqls << QStringLiteral("DELETE FROM %1 WHERE nombre = %2").arg(kFunctionTable, QuoteString(name));
        }
        if (i < t.size() && t[i].kind == TokKind::Comma)
            ++i;
        else if (i < t.size())
            Fail(QStringLiteral("Sintaxis incorrecta en DROP %1.").arg(kind));
    }
    st.schemaChange = true;
}

} // namespace

// Finds the kind of statement by its first words and fills in what that kind needs. Queries and
// table commands become SQL in st.sqls; commands about databases, transactions and settings leave
// just their arguments for the session to carry out. A statement that matches nothing is refused
// at the end.
Statement TranslateStatement(const RawStatement& raw, DialectCatalog& catalog)
{
    Statement st;
    st.text = raw.text;
    const auto& t = raw.tokens;
    Translator tr(catalog, st);
    // The condition becomes a query of its own and both branches are translated now, before it is
    // known which of them will run.
    if (raw.body) {
        st.kind = StatementKind::If;
        tr.TranslateCondition(t);
        st.thenBody.push_back(TranslateStatement(*raw.body, catalog));
        if (raw.elseBody)
            st.elseBody.push_back(TranslateStatement(*raw.elseBody, catalog));
        return st;
    }
    if (t.empty())
        Fail(QStringLiteral("Instrucción vacía."));
    if (t[0].kind == TokKind::LParen) {
        tr.TranslateQuery(t);
        return st;
    }
    const SqlToken& k = t[0];
    size_t i = 1;
    if (k.IsWord("USE")) {
        st.kind = StatementKind::Use;
        st.name = NameAt(t, i);
        return st;
    }
    if (k.IsWord("DECLARE")) {
        TranslateDeclare(t, st, catalog);
        return st;
    }
    if (k.IsWord("SET") && t.size() > 1 && t[1].kind == TokKind::Variable) {
        if (t.size() < 3 || !t[2].IsOp("="))
            Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(t.size() > 2 ? t[2].text : t[1].text));
        // The value is everything after "=", and the statement made for it replaces the one
        // prepared here.
        Statement a = TranslateAssignment(t[1].value, std::vector<SqlToken>(t.begin() + 3, t.end()), raw.text, catalog);
        return a;
    }
    if (k.IsWord("SET")) {
        if (Word(t, 1, "TRANSACTION")) {
            st.kind = StatementKind::SetIsolation;
            QStringList words;
            // The words after LEVEL are joined with one blank in upper case, the form the session
            // compares with.
            for (size_t j = 4; j < t.size(); ++j)
                words << t[j].text.toUpper();
            st.name = words.join(u' ');
            static const QStringList levels = {"READ UNCOMMITTED", "READ COMMITTED", "REPEATABLE READ",
                                               "SERIALIZABLE", "SNAPSHOT"};
            if (!Word(t, 2, "ISOLATION") || !Word(t, 3, "LEVEL") || !levels.contains(st.name))
                Fail(QStringLiteral("Sintaxis incorrecta en SET TRANSACTION ISOLATION LEVEL."));
            return st;
        }
        if (Word(t, 1, "DATEFORMAT")) {
            // SQL Server also takes ydm, myd and dym; this engine reads dates in three orders only.
            const QString order = t.size() == 3 ? ValueOf(t[2]).toLower() : QString();
            static const QStringList supported = {"mdy", "dmy", "ymd"};
            static const QStringList others = {"ydm", "myd", "dym"};
            if (others.contains(order))
                Unsupported(QStringLiteral("SET DATEFORMAT ") + order);
            if (!supported.contains(order))
                Fail(QStringLiteral("No se admite el orden de fecha '%1' de SET DATEFORMAT.")
                         .arg(t.size() > 2 ? t[2].text : QString()));
            st.kind = StatementKind::SetDateFormat;
            // mdy is what remains when neither of the others matches; the lists above have already
            // refused everything else.
            st.dateOrder = order == u"dmy" ? DateOrder::DMY : order == u"ymd" ? DateOrder::YMD : DateOrder::MDY;
            return st;
        }
        static const QStringList ignored = {"NOCOUNT", "ANSI_NULLS", "QUOTED_IDENTIFIER", "ANSI_WARNINGS",
                                            "ANSI_PADDING", "CONCAT_NULL_YIELDS_NULL", "ARITHABORT",
                                            "XACT_ABORT", "LOCK_TIMEOUT", "DEADLOCK_PRIORITY", "TEXTSIZE",
                                            "ANSI_NULL_DFLT_ON", "NUMERIC_ROUNDABORT"};
        // Accepted without effect. The name stays empty, so the session has no catalog to check
        // for these either.
        if (t.size() >= 2 && ignored.contains(t[1].text.toUpper())) {
            st.kind = StatementKind::Ignored;
            return st;
        }
        Unsupported(QStringLiteral("SET ") + (t.size() > 1 ? t[1].text.toUpper() : QString()));
    }
    if (k.IsWord("KILL")) {
        bool ok = false;
        // A failed conversion leaves ok false, so a missing, non-numeric or non-positive number
        // ends in the same message.
        st.level = t.size() == 2 ? t[1].text.toInt(&ok) : 0;
        if (!ok || st.level <= 0)
            Fail(QStringLiteral("Sintaxis incorrecta en KILL: se espera el número de un proceso."));
        st.kind = StatementKind::Kill;
        return st;
    }
    if (k.IsWord("BEGIN")) {
        st.kind = StatementKind::BeginTran;
        return st;
    }
    if (k.IsWord("COMMIT")) {
        st.kind = StatementKind::Commit;
        return st;
    }
    if (k.IsWord("ROLLBACK")) {
        st.kind = StatementKind::Rollback;
        return st;
    }
    if (k.IsWord("CREATE")) {
        if (Word(t, 1, "DATABASE")) {
            st.kind = StatementKind::CreateDatabase;
            i = 2;
            st.name = NameAt(t, i);
            if (Word(t, i, "COLLATE")) {
                ++i;
                st.collation = CheckedCollationName(NameAt(t, i));
            }
            ExpectEnd(t, i, QStringLiteral("CREATE DATABASE"));
            return st;
        }
        if (Word(t, 1, "VIEW") || Word(t, 1, "TRIGGER") || Word(t, 1, "FUNCTION") || Word(t, 1, "PROCEDURE") ||
            Word(t, 1, "PROC")) {
            TranslateCreateObject(raw, st, catalog);
            return st;
        }
        // What is neither a database, a view, a routine nor a table is read as an index, and
        // TranslateCreateIndex reports it if it is none.
        if (Word(t, 1, "TABLE"))
            tr.TranslateCreateTable(t);
        else
            tr.TranslateCreateIndex(t);
        return st;
    }
    if (k.IsWord("DROP")) {
        if (Word(t, 1, "DATABASE")) {
            st.kind = StatementKind::DropDatabase;
            i = 2;
            while (i < t.size()) {
                st.names << NameAt(t, i);
                if (i < t.size() && t[i].kind == TokKind::Comma)
                    ++i;
            }
            return st;
        }
        if (Word(t, 1, "VIEW") || Word(t, 1, "TRIGGER") || Word(t, 1, "FUNCTION")) {
            TranslateDropObject(t, st, catalog);
            return st;
        }
        tr.TranslateDrop(t);
        return st;
    }
    if (k.IsWord("TRUNCATE")) {
        tr.TranslateTruncate(t);
        return st;
    }
    if (k.IsWord("ALTER")) {
        if (Word(t, 1, "TABLE")) {
            tr.TranslateAlterTable(t);
            return st;
        }
        i = 2;
        st.name = NameAt(t, i);
        if (Word(t, i, "SET") && Word(t, i + 1, "COMPATIBILITY_LEVEL")) {
            // SET COMPATIBILITY_LEVEL = 90 is exactly four tokens, so more or fewer are a syntax
            // error. The range of the level is checked when the statement runs.
            if (i + 4 != t.size() || !t[i + 2].IsOp("=") || t[i + 3].kind != TokKind::Number)
                Fail(QStringLiteral("Sintaxis incorrecta en ALTER DATABASE ... SET COMPATIBILITY_LEVEL."));
            st.kind = StatementKind::CompatLevel;
            st.level = t[i + 3].text.toInt();
            return st;
        }
        if (Word(t, i, "SET")) {
            static const QStringList models = {"SIMPLE", "FULL", "BULK_LOGGED"};
            if (!Word(t, i + 1, "RECOVERY") || i + 3 != t.size())
                Unsupported(QStringLiteral("ALTER DATABASE ... SET ") +
                            (i + 1 < t.size() ? t[i + 1].text.toUpper() : QString()));
            if (!models.contains(t[i + 2].text.toUpper()))
                Fail(QStringLiteral("Modelo de recuperación '%1' no válido.").arg(t[i + 2].text));
            st.kind = StatementKind::SetRecovery;
            // The recovery model travels in the collation field, and the session reads it from
            // there for this kind of statement.
            st.collation = t[i + 2].text.toUpper();
            return st;
        }
        if (Word(t, i, "COLLATE")) {
            ++i;
            st.kind = StatementKind::AlterCollation;
            st.collation = CheckedCollationName(NameAt(t, i));
            return st;
        }
        // MODIFY FILE (NAME = 'a', NEWNAME = 'b')
        st.kind = StatementKind::ModifyFile;
        // The tokens inside the parentheses: MODIFY, FILE and the opening one are skipped in front
        // and the closing one at the end. They are read in threes, key, "=" and value, with an
        // optional comma between them.
        const std::vector<SqlToken> inner(t.begin() + qsizetype(i) + 3, t.end() - 1);
        for (size_t j = 0; j < inner.size();) {
            if (inner[j].kind != TokKind::Ident || j + 2 >= inner.size() || !inner[j + 1].IsOp("="))
                Fail(QStringLiteral("Sintaxis incorrecta en ALTER DATABASE ... MODIFY FILE."));
            const QString key = inner[j].text.toUpper();
            const QString value = ValueOf(inner[j + 2]);
            if (key == QLatin1String("NAME"))
                st.logicalName = value;
            else if (key == QLatin1String("NEWNAME"))
                st.newLogicalName = value;
            else if (key == QLatin1String("FILENAME"))
                Unsupported(QStringLiteral("ALTER DATABASE ... MODIFY FILE (FILENAME = ...)"));
            j += 3;
            if (j < inner.size() && inner[j].kind == TokKind::Comma)
                ++j;
        }
        if (st.logicalName.isEmpty())
            Fail(QStringLiteral("Falta NAME en ALTER DATABASE ... MODIFY FILE."));
        // The name of the database is kept, so the session still checks that it exists although
        // nothing is changed.
        if (st.newLogicalName.isEmpty())
            st.kind = StatementKind::Ignored; // size or growth changes: nothing to do here
        return st;
    }
    if (k.IsWord("EXEC") || k.IsWord("EXECUTE")) {
        const QString proc = NameAt(t, i).toLower();
        std::vector<SqlToken> args;
        // Commas are dropped, so the arguments can be counted and addressed by their place.
        for (; i < t.size(); ++i)
            if (t[i].kind != TokKind::Comma)
                args.push_back(t[i]);
        if (proc == QLatin1String("sp_dbcmptlevel")) {
            if (args.size() != 2 || args[1].kind != TokKind::Number)
                Unsupported(QStringLiteral("sp_dbcmptlevel sin nivel"));
            st.kind = StatementKind::CompatLevel;
            st.name = args[0].value;
            st.level = args[1].text.toInt();
            return st;
        }
        if (proc == QLatin1String("sp_helpindex")) {
            if (args.size() != 1)
                Fail(QStringLiteral("sp_helpindex necesita el nombre de una tabla."));
            // The table can be given as 'dbo.T' or as a bare name; a text is read as SQL so that
            // both end in the same parts.
            std::vector<SqlToken> nameTokens = args[0].kind == TokKind::String ? TokenizeSql(args[0].value)
                                                                                : std::vector<SqlToken>{args[0]};
            size_t j = 0;
            QStringList parts = QualifiedNameAt(nameTokens, j);
            st.kind = StatementKind::HelpIndex;
            const TableRef ref = tr.Resolve(parts);
            st.schema = ref.schema;
            st.table = ref.table;
            return st;
        }
        if (proc == QLatin1String("sp_rename")) {
            // A table, or a table's primary key: the engine names a key after
            // its table ("<table>_Clave1"), so renaming the key to that name
            // is already done by renaming the table.
            if (args.size() < 2 || args.size() > 3 || args[0].kind != TokKind::String ||
                args[1].kind != TokKind::String)
                Fail(QStringLiteral("sp_rename necesita el nombre actual y el nuevo como textos."));
            const QString kind = args.size() == 3 ? args[2].value.toUpper() : QString();
            if (!kind.isEmpty() && kind != QLatin1String("OBJECT"))
                Unsupported(QStringLiteral("sp_rename de tipo ") + kind);
            const std::vector<SqlToken> oldTokens = TokenizeSql(args[0].value);
            size_t j = 0;
            const QStringList parts = QualifiedNameAt(oldTokens, j);
            const QString newName = args[1].value.trimmed();
            // The new name is one plain name; a dot in it would mean a schema, which a rename
            // cannot change.
            if (j != oldTokens.size() || parts.isEmpty() || newName.isEmpty() || newName.contains(u'.'))
                Fail(QStringLiteral("Sintaxis incorrecta en sp_rename."));
            const QString schema = catalog.SchemaOfCatalog(parts.size() == 3 ? parts[0] : QString());
            if (catalog.TableColumns(schema, parts.last())) {
                if (catalog.TableColumns(schema, newName))
                    Fail(QStringLiteral("Ya hay un objeto con el nombre '%1' en la base de datos.").arg(newName));
                st.kind = StatementKind::Query;
                // As on the server, views and triggers that name other tables
                // are left alone: a table rebuilt under a work name is renamed
                // while a trigger or view elsewhere names the dropped original.
                st.sqls << QStringLiteral("PRAGMA legacy_alter_table=ON");
                st.sqls << QStringLiteral("ALTER TABLE %1%2 RENAME TO %3")
                               .arg(SchemaPrefix(schema), QuoteName(parts.last()), QuoteName(newName));
                st.sqls << QStringLiteral("PRAGMA legacy_alter_table=OFF");
                // the engine's own triggers of the table name it in their bodies
                for (const QString& ddl : catalog.TableSchemaSql(schema, parts.last())) {
                    const std::vector<SqlToken> d = TokenizeSql(ddl);
                    if (d.size() < 3 || !d[0].IsWord("CREATE") || !d[1].IsWord("TRIGGER") ||
                        !d[2].value.startsWith(QLatin1String("_quorix_")))
                        continue;
                    QString sql = ddl;
                    // Replaced from the last token to the first, because each replacement can
                    // change the length of the text and would move the positions behind it.
                    for (auto it = d.rbegin(); it != d.rend(); ++it)
                        if (it->IsName() && it->value.compare(parts.last(), Qt::CaseInsensitive) == 0)
                            sql.replace(it->pos, it->text.size(), QuoteName(newName));
                    st.sqls << QStringLiteral("DROP TRIGGER ") + SchemaPrefix(schema) + QuoteName(d[2].value);
                    if (!SchemaPrefix(schema).isEmpty())
                        sql.insert(d[2].pos, SchemaPrefix(schema));
                    st.sqls << sql;
                }
                st.schemaChange = true;
                return st;
            }
            // With a table named New, renaming its key to New_Clave1 is accepted and does nothing.
            // Both names must end in the suffix and the table must already have its new name.
            const QString suffix = QStringLiteral("_Clave1");
            if (parts.last().endsWith(suffix, Qt::CaseInsensitive) && newName.endsWith(suffix, Qt::CaseInsensitive) &&
                catalog.TableColumns(schema, newName.chopped(suffix.size()))) {
                st.kind = StatementKind::Ignored;
                return st;
            }
            Fail(QStringLiteral("No se encuentra el objeto '%1' en la base de datos actual.").arg(parts.join(u'.')));
        }
        Unsupported(QStringLiteral("el procedimiento almacenado ") + proc);
    }
    if (k.IsWord("BACKUP")) {
        if (!Word(t, 1, "DATABASE"))
            Unsupported(QStringLiteral("BACKUP ") + (t.size() > 1 ? t[1].text.toUpper() : QString()));
        st.kind = StatementKind::Backup;
        i = 2;
        st.name = NameAt(t, i);
        st.file = FileAfter(t, i, "TO");
        if (Word(t, i, "WITH")) {
            // Options with a value, such as STATS = 10, are three tokens; i moves two further and
            // the loop does the third step. Options that have no effect here are passed over, and
            // unknown ones are refused.
            for (++i; i < t.size(); ++i) {
                const QString opt = t[i].text.toUpper();
                if (opt == QLatin1String("FORMAT") || opt == QLatin1String("INIT"))
                    st.overwrite = true;
                else if (opt == QLatin1String("STATS") || opt == QLatin1String("NAME") ||
                         opt == QLatin1String("DESCRIPTION"))
                    i += 2;
                else if (opt != QLatin1String(",") && opt != QLatin1String("SKIP") &&
                         opt != QLatin1String("NOREWIND") && opt != QLatin1String("NOUNLOAD"))
                    Unsupported(QStringLiteral("BACKUP ... WITH ") + opt);
            }
        }
        return st;
    }
    if (k.IsWord("RESTORE")) {
        if (Word(t, 1, "FILELISTONLY")) {
            st.kind = StatementKind::RestoreFileList;
            i = 2;
            st.file = FileAfter(t, i, "FROM");
            return st;
        }
        if (!Word(t, 1, "DATABASE"))
            Unsupported(QStringLiteral("RESTORE ") + (t.size() > 1 ? t[1].text.toUpper() : QString()));
        st.kind = StatementKind::Restore;
        i = 2;
        st.name = NameAt(t, i);
        st.file = FileAfter(t, i, "FROM");
        if (Word(t, i, "WITH")) {
            for (++i; i < t.size(); ++i) {
                const QString opt = t[i].text.toUpper();
                if (opt == QLatin1String(","))
                    continue;
                if (opt == QLatin1String("REPLACE")) {
                    st.replace = true;
                } else if (opt == QLatin1String("MOVE")) {
                    // MOVE 'data' TO 'file' is four tokens: the logical name at i + 1, the new
                    // file at i + 3. Several MOVE options add one pair each.
                    if (i + 3 >= t.size() || !t[i + 2].IsWord("TO"))
                        Fail(QStringLiteral("Sintaxis incorrecta en RESTORE ... MOVE."));
                    st.moves.append({t[i + 1].value, t[i + 3].value});
                    i += 3;
                } else if (opt == QLatin1String("STATS")) {
                    i += 2;
                } else if (opt == QLatin1String("FILE")) {
                    // FILE = 1 names the first backup set in the file, and no other number is
                    // accepted.
                    if (i + 2 >= t.size() || t[i + 2].text != QLatin1String("1"))
                        Unsupported(QStringLiteral("RESTORE ... WITH FILE distinto de 1"));
                    i += 2;
                } else if (opt != QLatin1String("RECOVERY") && opt != QLatin1String("NOREWIND") &&
                           opt != QLatin1String("NOUNLOAD")) {
                    Unsupported(QStringLiteral("RESTORE ... WITH ") + opt);
                }
            }
        }
        return st;
    }
    if (k.IsWord("SELECT") || k.IsWord("INSERT") || k.IsWord("UPDATE") || k.IsWord("DELETE") || k.IsWord("WITH")) {
        tr.TranslateQuery(t);
        return st;
    }
    Unsupported(k.text.toUpper());
}

QString SystemViewTable(const SystemViewUse& use)
{
    // Server-wide views are named by the view alone, such as qx_sysprocesses; the others also
    // carry the schema, so the sysobjects of main is qx_main_sysobjects. Both live in temp, so the
    // user's catalogs do not contain them.
    if (use.schema.isEmpty())
        return QStringLiteral("temp.") + QuoteName(QStringLiteral("qx_") + use.view);
    return QStringLiteral("temp.") + QuoteName(QStringLiteral("qx_") + use.schema + u'_' + use.view);
}

std::vector<DialectColumn> SystemViewColumns(const QString& view)
{
    std::vector<DialectColumn> cols;
    // An unknown view gives an empty list and not an error.
    const ViewDef* def = FindView(view);
    if (!def)
        return cols;
    // Each piece is "name TYPE": the text before the first blank is the name and the rest the
    // type. Text columns get the default collation, so comparisons with them follow it; other
    // types have none.
    for (const QString& c : QString::fromLatin1(def->columns).split(u',')) {
        const QString def = c.trimmed();
        const qsizetype sp = def.indexOf(u' ');
        const QString type = def.mid(sp + 1);
        cols.push_back({def.left(sp), type, SqlClassOfType(type) == SqlClass::Text ? DefaultCollationName() : QString()});
    }
    return cols;
}
