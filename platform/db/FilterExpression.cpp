/*
 * Compiles a dataset filter text into a tree of nodes and tests that tree against the dataset's
 * current field values. Tokenize cuts the text into tokens, Parser turns them into nodes by
 * recursive descent and binds field names to the dataset's fields, and Test and Eval walk the
 * result. Syntax errors and unknown fields are raised while parsing, type mismatches only while
 * evaluating. The tree holds plain pointers to the fields and reads their values on each
 * evaluation, so one parsed filter serves many rows but must not be evaluated after its fields are
 * gone.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/TDataSet.h"
#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TextScan.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

enum class Tok { End, Ident, String, Number, Op, LParen, RParen, Keyword };

struct Token {
    Tok kind = Tok::End;
    QString text; // upper-case for keywords
    int pos = 0;
};

// Positions are counted from 0 inside and shown from 1. The filter text is put in last, so a "%1"
// within it is left alone.
[[noreturn]] void SyntaxError(const QString& text, int pos)
{
    throw EDatabaseError(QStringLiteral("Expresión de filtro no válida (posición %1): %2").arg(pos + 1).arg(text));
}

// Parentheses and NOT nest by recursion: a bound keeps a hostile text from
// exhausting the stack, far above what anyone writes by hand.
constexpr int kMaxNesting = 256;

// Cuts the whole text before parsing starts, so a bad character anywhere is reported ahead of any
// grammar error or unknown field. The list ends with one End token, which lets the parser look at
// the current token without a bounds test.
std::vector<Token> Tokenize(const QString& s)
{
    static const QStringList keywords = {"AND", "OR", "NOT", "LIKE", "IS", "NULL", "TRUE", "FALSE"};
    std::vector<Token> out;
    int i = 0;
    const int n = static_cast<int>(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == u'\'') {
            QString value;
            qsizetype pos = i + 1;
            const bool closed = LeerDelimitado(s, pos, u'\'', value);
            i = static_cast<int>(pos);
            if (!closed)
                SyntaxError(s, t.pos);
            t.kind = Tok::String;
            t.text = value;
        } else if (c == u'[') {
            // Brackets keep the name exactly as written, blanks included, and skip the keyword
            // test: [And] is a field, while a bare And is the operator.
            const int close = static_cast<int>(s.indexOf(u']', i + 1));
            if (close < 0)
                SyntaxError(s, i);
            t.kind = Tok::Ident;
            t.text = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            bool separator = false;
            // Takes at most one separator, point or comma, and only with a digit after it. Both
            // "1.5" and "1,5" give 1.5; in "1,2,3" the number stops at "1,2" and the second comma
            // is then refused as an unknown character.
            while (j < n) {
                if (s[j].isDigit()) {
                    ++j;
                } else if (!separator && (s[j] == u'.' || s[j] == u',') && j + 1 < n && s[j + 1].isDigit()) {
                    separator = true;
                    ++j;
                } else {
                    break;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            t.text.replace(u',', u'.');
            i = j;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            // A point belongs to the name, so "C.Name" is a single identifier and is looked up as
            // such.
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'.'))
                ++j;
            t.text = s.mid(i, j - i);
            if (keywords.contains(t.text.toUpper())) {
                t.kind = Tok::Keyword;
                t.text = t.text.toUpper();
            } else {
                t.kind = Tok::Ident;
            }
            i = j;
        } else if (c == u'(') {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == u')') {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == u'=' ) {
            t.kind = Tok::Op;
            t.text = QStringLiteral("=");
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'!') {
            t.kind = Tok::Op;
            // Two-character operators are tried first; otherwise "<=" would break into "<" and
            // "=". A "!" counts only as part of "!=".
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                t.text = s.mid(i, 2);
                i += 2;
            } else if (c == u'!') {
                SyntaxError(s, i);
            } else {
                t.text = QString(c);
                ++i;
            }
            // One spelling for "not equal", so that Test has just "<>" to look for.
            if (t.text == QLatin1String("!="))
                t.text = QStringLiteral("<>");
        } else {
            SyntaxError(s, i);
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

enum class Kind { Text, Number, Date, Boolean, Other };

// Groups the field types by the way their values are compared. Types that fall into Other leave
// the choice to the values themselves in Test.
Kind KindOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return Kind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD: return Kind::Number;
    case ftDate:
    case ftTime:
    case ftDateTime: return Kind::Date;
    case ftBoolean: return Kind::Boolean;
    default: return Kind::Other;
    }
}

[[noreturn]] void TypeMismatch() { throw EDatabaseError(DBText::TypeMismatchInExpression); }

// Text is tried with the current format settings first and with the invariant ones second, so a
// number written in either form compares. Text that is no number raises a type mismatch instead of
// counting as 0, and so do bytes and arrays.
double ToNumber(const Variant& v)
{
    if (v.VarType() == TVarType::String) {
        double d = 0;
        const QString s = v.AsString().trimmed();
        if (TryStrToFloat(s, d) || TryStrToFloat(s, d, TFormatSettings::Invariant()))
            return d;
        TypeMismatch();
    }
    if (v.VarType() == TVarType::Bytes || v.IsArray())
        TypeMismatch();
    return v.AsFloat();
}

// Works like ToNumber: the date format of the current settings comes first, then ISO text such as
// 2024-05-01T10:30, and a mismatch is raised when neither fits.
double ToDate(const Variant& v)
{
    if (v.VarType() == TVarType::String) {
        const QString s = v.AsString().trimmed();
        TDateTime d = 0;
        if (TryStrToDateTime(s, d))
            return d;
        const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
        if (iso.isValid())
            return QDateTimeToDateTime(iso);
        TypeMismatch();
    }
    if (v.VarType() == TVarType::Bytes || v.IsArray())
        TypeMismatch();
    return v.AsDateTime();
}

// Text must spell True or False, in any case; "1" or "yes" is a type mismatch.
bool ToBoolean(const Variant& v)
{
    if (v.VarType() == TVarType::String) {
        const QString s = v.AsString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        TypeMismatch();
    }
    if (v.VarType() == TVarType::Bytes || v.IsArray())
        TypeMismatch();
    return v.AsBoolean();
}

// Gives -1, 0 or 1, the form Test expects from every comparison. It needs nothing but "<" from the
// type.
template <typename T>
int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// One element of the parsed filter; type decides which members count. Field and Const use field
// and value, Compare uses op with left and right, Like uses negate with both sides, IsNull uses
// negate with left, Not uses left, and And and Or use terms. A node owns its children but not its
// field.
struct TFilterExpression::Node {
    enum Type { Field, Const, NullConst, Compare, Like, IsNull, And, Or, Not } type;
    TField* field = nullptr;
    Variant value;
    QString op;
    bool negate = false;
    std::unique_ptr<Node> left, right;
    // The terms of And and Or side by side: a long chain stays one level deep.
    std::vector<std::unique_ptr<Node>> terms;

    explicit Node(Type t) : type(t) {}

    Variant Eval(TFilterOptions options) const;
    bool Test(TFilterOptions options) const;
};

namespace {

// Recursive descent with one method per level of precedence, loosest first: OR, AND, NOT,
// comparison, operand. "A = 1 OR B = 2 AND NOT C = 3" is thus read as A = 1 OR (B = 2 AND (NOT C =
// 3)). A parser serves for one text, since m_pos only moves forward.
class Parser {
public:
    Parser(const QString& text, const TDataSet* dataSet) : m_text(text), m_tokens(Tokenize(text)), m_dataSet(dataSet) {}

    std::unique_ptr<TFilterExpression::Node> Parse()
    {
        auto node = ParseOr();
        // ParseOr stops at the first token it cannot use. Without this test the rest would be
        // silently ignored: "A = 1 B" fails here at position 7.
        if (Peek().kind != Tok::End)
            SyntaxError(m_text, Peek().pos);
        return node;
    }

private:
    using NodePtr = std::unique_ptr<TFilterExpression::Node>;
    using N = TFilterExpression::Node;

    const Token& Peek() const { return m_tokens[m_pos]; }
    Token Take() { return m_tokens[m_pos++]; }
    bool IsKeyword(const char* k) const { return Peek().kind == Tok::Keyword && Peek().text == QLatin1String(k); }

    // A single term is returned as it is, so an Or node has at least two terms. ParseAnd does the
    // same for And.
    NodePtr ParseOr()
    {
        NodePtr first = ParseAnd();
        if (!IsKeyword("OR"))
            return first;
        auto node = std::make_unique<N>(N::Or);
        node->terms.push_back(std::move(first));
        while (IsKeyword("OR")) {
            Take();
            node->terms.push_back(ParseAnd());
        }
        return node;
    }

    NodePtr ParseAnd()
    {
        NodePtr first = ParseNot();
        if (!IsKeyword("AND"))
            return first;
        auto node = std::make_unique<N>(N::And);
        node->terms.push_back(std::move(first));
        while (IsKeyword("AND")) {
            Take();
            node->terms.push_back(ParseNot());
        }
        return node;
    }

    // One level deeper for as long as it lives.
    class Nested {
    public:
        Nested(Parser& parser, int pos) : m_parser(parser)
        {
            // Level 256 is still accepted and the next one raises. As the constructor throws
            // there, the destructor does not run and the depth is not taken back, which is
            // harmless because the exception ends the whole parse.
            if (++m_parser.m_depth > kMaxNesting)
                throw EDatabaseError(QStringLiteral("Expresión de filtro no válida (posición %1): anida más de %2 "
                                                    "niveles de paréntesis o NOT")
                                         .arg(pos + 1)
                                         .arg(kMaxNesting));
        }
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
    };

    NodePtr ParseNot()
    {
        if (IsKeyword("NOT")) {
            // Take runs first, so NOT is consumed here and its position is at hand for the error.
            // The guard lives until the inner ParseNot returns, so "NOT NOT A" counts two levels.
            const Nested nested(*this, Take().pos);
            auto node = std::make_unique<N>(N::Not);
            node->left = ParseNot();
            return node;
        }
        return ParseComparison();
    }

    // Reads one operand and at most one test on it. Comparisons do not chain: in "A = B = C" the
    // second "=" is left over and Parse refuses it. An operand without a test is returned alone,
    // as for a Boolean field.
    NodePtr ParseComparison()
    {
        NodePtr left = ParseOperand();
        if (Peek().kind == Tok::Op) {
            auto node = std::make_unique<N>(N::Compare);
            node->op = Take().text;
            node->left = std::move(left);
            node->right = ParseOperand();
            return node;
        }
        bool negate = false;
        // Looking one token ahead is within bounds, as the current token is NOT and End comes
        // after it at the latest. A NOT without LIKE is not taken, so it remains for Parse to
        // report.
        if (IsKeyword("NOT") && m_tokens[m_pos + 1].kind == Tok::Keyword && m_tokens[m_pos + 1].text == QLatin1String("LIKE")) {
            Take();
            negate = true;
        }
        if (IsKeyword("LIKE")) {
            Take();
            auto node = std::make_unique<N>(N::Like);
            node->negate = negate;
            node->left = std::move(left);
            node->right = ParseOperand();
            return node;
        }
        if (IsKeyword("IS")) {
            Take();
            auto node = std::make_unique<N>(N::IsNull);
            if (IsKeyword("NOT")) {
                Take();
                node->negate = true;
            }
            if (!IsKeyword("NULL"))
                SyntaxError(m_text, Peek().pos);
            Take();
            node->left = std::move(left);
            return node;
        }
        return left;
    }

    // Takes its token before knowing whether it fits. This may step past End, but then the error
    // below is raised and nothing is read after it. Empty text fails in this way, at position 1.
    NodePtr ParseOperand()
    {
        const Token t = Take();
        switch (t.kind) {
        case Tok::LParen: {
            const Nested nested(*this, t.pos);
            // Starts again at the loosest level, so parentheses may hold a whole condition.
            NodePtr inner = ParseOr();
            if (Peek().kind != Tok::RParen)
                SyntaxError(m_text, Peek().pos);
            Take();
            return inner;
        }
        case Tok::Ident: {
            TField* f = m_dataSet->FindField(t.text);
            if (!f)
                DatabaseError(DBText::FieldNotFound(t.text));
            auto node = std::make_unique<N>(N::Field);
            node->field = f;
            return node;
        }
        case Tok::String: {
            auto node = std::make_unique<N>(N::Const);
            node->value = Variant(t.text);
            return node;
        }
        case Tok::Number: {
            auto node = std::make_unique<N>(N::Const);
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            // Integers stay exact as 64-bit values. A decimal point or a value out of range makes
            // the conversion fail, and the number becomes a double: "1.5" and
            // "9223372036854775808" both go that way.
            node->value = ok ? Variant(static_cast<int64_t>(i)) : Variant(t.text.toDouble());
            return node;
        }
        case Tok::Keyword:
            if (t.text == QLatin1String("NULL"))
                return std::make_unique<N>(N::NullConst);
            if (t.text == QLatin1String("TRUE") || t.text == QLatin1String("FALSE")) {
                auto node = std::make_unique<N>(N::Const);
                node->value = Variant(t.text == QLatin1String("TRUE"));
                return node;
            }
            break;
        default: break;
        }
        SyntaxError(m_text, t.pos);
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    const TDataSet* m_dataSet;
};

// Translates a LIKE pattern into a regular expression for the whole value: "a_c%" becomes
// \Aa.c.*\z. Other characters are escaped, so a point or parenthesis in the pattern stands for
// itself. The dot also matches line breaks; without that option a memo of several lines would not
// match "%text%".
QRegularExpression LikePattern(const QString& pattern, bool caseInsensitive)
{
    QString rx = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == u'%' || c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QStringLiteral("\\z");
    QRegularExpression::PatternOptions opts = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(rx, opts);
}

} // namespace

// Value of a node as an operand. Conditions go through Test and give a Boolean, which allows a
// condition in parentheses on one side of a comparison. Test calls back only for operands and for
// lone values, so the two do not call each other endlessly on one node.
Variant TFilterExpression::Node::Eval(TFilterOptions options) const
{
    switch (type) {
    case Field: return field->Value();
    case Const: return value;
    case NullConst: return Variant::Null();
    default: return Variant(Test(options));
    }
}

// Truth of a node for the current row. There are only two outcomes, not SQL's third, unknown: a
// test on a null value is false, and Not simply inverts it. With A null, "A <> 5" is false but
// "NOT A = 5" is true.
bool TFilterExpression::Node::Test(TFilterOptions options) const
{
    const bool caseless = options & foCaseInsensitive;
    switch (type) {
    case And:
        // Stops at the first false term, as Or stops at the first true one, so a type mismatch in
        // a later term may not show on every row.
        return std::all_of(terms.begin(), terms.end(), [options](const auto& t) { return t->Test(options); });
    case Or:
        return std::any_of(terms.begin(), terms.end(), [options](const auto& t) { return t->Test(options); });
    case Not: return !left->Test(options);
    case IsNull: {
        const Variant v = left->Eval(options);
        // negate flips the result: for "A IS NOT NULL" with A null this is true != true, hence
        // false.
        return (v.IsNull() || v.IsEmpty()) != negate;
    }
    case Like: {
        const Variant v = left->Eval(options);
        const Variant p = right->Eval(options);
        // Comes before negate is applied, so a null value fails both LIKE and NOT LIKE.
        if (v.IsNull() || p.IsNull())
            return false;
        return LikePattern(p.AsString(), caseless).match(v.AsString()).hasMatch() != negate;
    }
    case Compare: {
        // "X = NULL" and "X <> NULL" test for null.
        if (right->type == NullConst || left->type == NullConst) {
            const Node* other = right->type == NullConst ? left.get() : right.get();
            const Variant v = other->Eval(options);
            const bool isNull = v.IsNull() || v.IsEmpty();
            if (op == QLatin1String("="))
                return isNull;
            if (op == QLatin1String("<>"))
                return !isNull;
            // Ordering against NULL, as in "A < NULL", is false for every row.
            return false;
        }
        const Variant a = left->Eval(options);
        const Variant b = right->Eval(options);
        if (a.IsNull() || a.IsEmpty() || b.IsNull() || b.IsEmpty())
            return false;
        // The field decides how both sides are compared, the left one if both are fields. A text
        // field against 9 is compared as text, a number field against '9' as numbers. Without a
        // field of a known kind, both values must be numeric for a numeric comparison; otherwise
        // text is used.
        Kind kind = Kind::Other;
        if (left->type == Field)
            kind = KindOf(left->field->DataType());
        else if (right->type == Field)
            kind = KindOf(right->field->DataType());
        if (kind == Kind::Other)
            kind = (a.IsNumeric() && b.IsNumeric()) ? Kind::Number : Kind::Text;

        int cmp = 0;
        switch (kind) {
        case Kind::Number: cmp = Order(ToNumber(a), ToNumber(b)); break;
        case Kind::Date: cmp = Order(ToDate(a), ToDate(b)); break;
        case Kind::Boolean: cmp = Order(ToBoolean(a), ToBoolean(b)); break;
        default: {
            const QString sa = a.AsString();
            QString sb = b.AsString();
            // A literal ending in "*" matches as a prefix.
            if ((op == QLatin1String("=") || op == QLatin1String("<>")) && right->type == Const &&
                !(options & foNoPartialCompare) && sb.endsWith(u'*')) {
                // With "Name = 'Ab*'" the value "Abel" passes, and with "<>" it fails. The star
                // works only in a constant on the right side; elsewhere it is compared as an
                // ordinary character.
                sb.chop(1);
                const bool prefix = sa.startsWith(sb, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive);
                return op == QLatin1String("=") ? prefix : !prefix;
            }
            cmp = caseless ? AnsiCompareText(sa, sb) : AnsiCompareStr(sa, sb);
        }
        }
        if (op == QLatin1String("="))
            return cmp == 0;
        if (op == QLatin1String("<>"))
            return cmp != 0;
        if (op == QLatin1String("<"))
            return cmp < 0;
        if (op == QLatin1String(">"))
            return cmp > 0;
        if (op == QLatin1String("<="))
            return cmp <= 0;
        // Only ">=" is left, as Tokenize produces no other operators.
        return cmp >= 0;
    }
    case Field:
    case Const:
    case NullConst: {
        // A lone value: a Boolean field or constant.
        const Variant v = Eval(options);
        // A null Boolean field counts as false, while a lone value of another type, as in the
        // filter "5", is an error.
        if (v.IsNull() || v.IsEmpty())
            return false;
        if (v.VarType() != TVarType::Boolean)
            TypeMismatch();
        return v.AsBoolean();
    }
    }
    return false;
}

// Defined here because destroying the tree needs the full Node type, which is declared only in
// this source file.
TFilterExpression::~TFilterExpression() = default;

// Returns a finished expression or raises; a caller never gets one without a root, which Evaluate
// depends on.
std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString& text, const TDataSet* dataSet)
{
    std::unique_ptr<TFilterExpression> expr(new TFilterExpression);
    Parser parser(text, dataSet);
    expr->m_root = parser.Parse();
    return expr;
}

bool TFilterExpression::Evaluate(TFilterOptions options) const { return m_root->Test(options); }
