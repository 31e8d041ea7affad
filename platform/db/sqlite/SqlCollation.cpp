/*
 * Makes SQLite compare, sort and search text by the rules of the server's collations. Characters
 * are turned into weights made of base letter, accent and case, and flags derived from the
 * collation's name decide which of these parts count. CollationCompare uses the weights for
 * ordering, while LIKE, search and replace mask out the ignored parts and test for equality. The
 * weights sit in two tables shared by the whole process and filled on demand, also from several
 * threads. RegisterCollations ties all this to a connection and has to run on each one before its
 * statements rely on these rules.
 */
#include "platform/db/sqlite/SqlCollation.h"

#include <QVector>
#include <algorithm>
#include <array>
#include <atomic>
#include <sqlite3.h>
#include <vector>

namespace {

// weight = (base << 8) | (accent << 1) | upper; base = folded code point * 2.
// The Spanish collations give "ñ" the odd slot just after "n"; the others
// read it as "n" with a tilde.
constexpr uint32_t kBaseMask = 0xFFFFFF00u;
// Seven bits, so an accent value runs from 0 (none) to 127.
constexpr uint32_t kAccentMask = 0xFEu;
constexpr uint32_t kCaseMask = 0x01u;

// With 'a' as 0x61, the doubled base gives 0xC200 for 'a' and 0xC201 for 'A'. 'á' splits into 'a'
// and U+0301, whose accent value is 2, and gives 0xC204; 'Á' gives 0xC205.
uint32_t ComputeWeight(char32_t cp, bool spanish)
{
    // Must come before the decomposition, which would turn it into an accented n. The slot 0xDD
    // lies between n at 0xDC and o at 0xDE, so it sorts as a letter of its own.
    if (spanish && (cp == 0xF1 || cp == 0xD1)) // ñ Ñ
        return ((uint32_t('n') * 2 + 1) << 8) | (cp == 0xD1 ? 1u : 0u);
    // Characters beyond 0xFFFF do not fit a QChar and get no accent or case. Even the highest code
    // point, doubled and shifted, fits 32 bits.
    if (cp > 0xFFFF)
        return (uint32_t(cp) * 2) << 8;
    QChar c{char16_t(cp)};
    uint32_t accent = 0;
    if (c.decompositionTag() == QChar::Canonical) {
        const QString d = c.decomposition();
        if (!d.isEmpty()) {
            // The base letter goes on alone. Subtracting 0x2FF makes the first combining mark,
            // U+0300, count as 1, because 0 means no accent; larger results are capped to stay
            // within seven bits.
            c = d[0];
            if (d.size() > 1)
                accent = std::min<uint32_t>(0x7F, uint32_t(d[1].unicode() - 0x2FF));
        }
    }
    bool upper = c.isUpper();
    const QChar lower = c.toLower();
    if (spanish && lower.unicode() == 0xF1) // a decomposed capital with tilde never reaches here
        return ((uint32_t('n') * 2 + 1) << 8) | (upper ? 1u : 0u);
    return ((uint32_t(lower.unicode()) * 2) << 8) | ((accent & 0x7F) << 1) | (upper ? 1u : 0u);
}

// The weights of the code points below 0x10000 by pages of 256, each worked
// out the first time one of its characters is compared: text is mostly of a
// few pages, and the whole table took longer than opening a connection.
// Pages are kept for the life of the process.
class WeightPages {
public:
    explicit WeightPages(bool spanish) : m_spanish(spanish) {}
    // cp must be below 0x10000, as there are only 256 pages and the index is not checked; WeightOf
    // makes sure of it. U+0416 is read from page 4, slot 0x16. The acquire load pairs with the
    // exchange in Build, so a visible page is also a filled one.
    uint32_t operator[](char32_t cp) const
    {
        const uint32_t* page = m_pages[cp >> 8].load(std::memory_order_acquire);
        if (!page)
            page = Build(cp >> 8);
        return page[cp & 0xFF];
    }

private:
    // Takes no lock: two threads may work out the same page at once, with equal contents, and only
    // one copy is published.
    const uint32_t* Build(uint32_t n) const
    {
        auto* fresh = new uint32_t[256];
        for (uint32_t i = 0; i < 256; ++i)
            fresh[i] = ComputeWeight(char32_t((n << 8) | i), m_spanish);
        const uint32_t* before = nullptr;
        // Another thread may have built it meanwhile: the first one stays.
        if (!m_pages[n].compare_exchange_strong(before, fresh, std::memory_order_acq_rel)) {
            // The failed exchange has stored the other thread's page in before, so this copy was
            // never visible to anyone and can be deleted.
            delete[] fresh;
            return before;
        }
        return fresh;
    }

    bool m_spanish;
    mutable std::array<std::atomic<const uint32_t*>, 256> m_pages{};
};

// Case and accent are handled by masks later, so two tables serve all the collations. The statics
// are built once, even when threads race for them.
const WeightPages& WeightTable(uint32_t flags)
{
    static const WeightPages general(false);
    static const WeightPages spanish(true);
    return (flags & CollationSpanish) ? spanish : general;
}

// Clears the bits that a collation ignores. Without either flag the mask is 0xFFFFFF00, and 'Á'
// (0xC205) and 'a' (0xC200) both become 0xC200.
inline uint32_t MaskOf(uint32_t flags)
{
    uint32_t mask = ~0u;
    if (!(flags & CollationCaseSensitive))
        mask &= ~kCaseMask;
    if (!(flags & CollationAccentSensitive))
        mask &= ~kAccentMask;
    return mask;
}

inline uint32_t WeightOf(char32_t cp, const WeightPages& table)
{
    // The second formula repeats the one in ComputeWeight for characters outside the pages; the
    // two must stay equal.
    return cp <= 0xFFFF ? table[cp] : (uint32_t(cp) * 2) << 8;
}

// Decodes one UTF-8 character; malformed bytes count as themselves.
inline char32_t NextUtf8(const unsigned char*& p, const unsigned char* end)
{
    // The caller must make sure that p is before end. At least one byte is consumed on each call,
    // so loops over the text come to an end.
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    if (extra == 0)
        return c;
    while (extra-- > 0) {
        // A sequence cut short gives the replacement character and leaves the offending byte
        // unread, so it starts the next character.
        if (p >= end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

// Masked weights of the characters of s; starts, when asked, gets the index
// in s of each character, and s.size() at the end.
std::vector<uint32_t> Weights(const QString& s, uint32_t flags, std::vector<qsizetype>* starts = nullptr)
{
    const auto& table = WeightTable(flags);
    const uint32_t mask = MaskOf(flags);
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (starts)
            starts->push_back(i);
        char32_t cp = s[i].unicode();
        // A surrogate pair gives a single weight, so there can be fewer weights than QChars. For
        // "a", one character above U+FFFF and "b", starts holds 0, 1, 3 and 4.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        out.push_back(WeightOf(cp, table) & mask);
    }
    if (starts)
        starts->push_back(s.size());
    return out;
}

QString ValueText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

int CollationCallback(void* arg, int na, const void* a, int nb, const void* b)
{
    return CollationCompare(static_cast<const char*>(a), na, static_cast<const char*>(b), nb,
                            uint32_t(reinterpret_cast<uintptr_t>(arg)));
}

void RegisterOne(sqlite3* db, const char* name, uint32_t flags)
{
    // The flags travel inside the user pointer itself, so there is no memory behind it and no
    // destructor to pass.
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, reinterpret_cast<void*>(uintptr_t(flags)),
                                CollationCallback, nullptr);
}

// SQLite calls this when a statement uses a collation it does not have. Any name is accepted; one
// without a recognised part gets no flags and so ignores case and accents.
void NeededCallback(void*, sqlite3* db, int textRep, const char* name)
{
    Q_UNUSED(textRep);
    RegisterOne(db, name, CollationFlagsOf(QString::fromUtf8(name)));
}

void Like(sqlite3_context* ctx, sqlite3_value* text, sqlite3_value* pattern, sqlite3_value* escapeValue,
          uint32_t flags)
{
    // As in SQL, LIKE with a NULL operand gives NULL, not false.
    if (sqlite3_value_type(text) == SQLITE_NULL || sqlite3_value_type(pattern) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    // A NULL escape leaves the null QChar, which CollationLike takes as no escape. An empty or
    // longer one is an error.
    if (escapeValue && sqlite3_value_type(escapeValue) != SQLITE_NULL) {
        const QString e = ValueText(escapeValue);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "El carácter de escape de LIKE debe ser un solo carácter.", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, CollationLike(ValueText(pattern), ValueText(text), escape, flags) ? 1 : 0);
}

// The LIKE operator of statements the dialect did not write: like(pattern, text[, escape]).
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // SQLite passes the pattern first, the reverse of tsql_like, so the arguments are swapped.
    // This function does not learn the column's collation and uses the default one.
    Like(ctx, argv[1], argv[0], argc == 3 ? argv[2] : nullptr, CollationFlagsOf(DefaultCollationName()));
}

// tsql_like(text, pattern, escape, flags)
void TsqlLikeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Like(ctx, argv[0], argv[1], argv[2], uint32_t(sqlite3_value_int(argv[3])));
}

// Pattern matching over weights; set members are compared by weight too.
struct LikeItem {
    // One uses weight, Set uses ranges and negated; Any stands for "_" and Many for "%", which
    // need no data.
    enum Kind { One, Any, Many, Set } kind = One;
    uint32_t weight = 0;
    bool negated = false;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// Matches by backtracking. For a%c on "abcc", the rest "c" is tried after the "%" at each
// position: index 2 fits but leaves a character over, and index 3 uses up the text and succeeds.
bool MatchFrom(const std::vector<LikeItem>& pat, size_t pi, const std::vector<uint32_t>& txt, size_t ti)
{
    while (pi < pat.size()) {
        const LikeItem& it = pat[pi];
        if (it.kind == LikeItem::Many) {
            // A run of "%" means the same as one, and taking it whole avoids a level of recursion
            // for each sign.
            while (pi < pat.size() && pat[pi].kind == LikeItem::Many)
                ++pi;
            if (pi == pat.size())
                return true;
            for (size_t k = ti; k <= txt.size(); ++k)
                if (MatchFrom(pat, pi, txt, k))
                    return true;
            return false;
        }
        // Comes after the "%" case, because a trailing "%" may still match when no text is left.
        if (ti >= txt.size())
            return false;
        const uint32_t w = txt[ti];
        bool ok = false;
        switch (it.kind) {
        case LikeItem::One: ok = w == it.weight; break;
        case LikeItem::Any: ok = true; break;
        case LikeItem::Set: {
            bool in = false;
            for (const auto& r : it.ranges)
                if (w >= r.first && w <= r.second) {
                    in = true;
                    break;
                }
            // A plain set accepts a member and a negated one accepts anything else.
            ok = in != it.negated;
            break;
        }
        default: break;
        }
        if (!ok)
            return false;
        ++pi;
        ++ti;
    }
    // The pattern must cover the whole text, not just its start.
    return ti == txt.size();
}

} // namespace

QString DefaultCollationName()
{
    return QStringLiteral("SQL_Latin1_General_CP1_CI_AI");
}

// Reads the name from the right: first the options, then an all-digit version, and what is left
// must be a known family. "latin1_general_100_ci_as" becomes "Latin1_General_100_CI_AS". An
// unknown name gives an empty string.
QString CanonicalCollationName(const QString& name)
{
    static const char* const families[] = {"SQL_Latin1_General_CP1",    "SQL_Latin1_General_CP1250",
                                           "SQL_Latin1_General_CP1251", "SQL_Latin1_General_CP437",
                                           "SQL_Latin1_General_CP850",  "Latin1_General",
                                           "Modern_Spanish",            "Traditional_Spanish"};
    static const QStringList options = {"CI", "CS", "AI", "AS", "KS", "WS", "SC", "UTF8", "BIN", "BIN2"};
    QStringList parts = name.split(u'_');
    QStringList tail;
    while (!parts.isEmpty() && options.contains(parts.last().toUpper()))
        tail.prepend(parts.takeLast().toUpper());
    QString version;
    // The isEmpty test is needed because all_of is true for an empty part, which would then pass
    // as a version.
    if (!parts.isEmpty() && !parts.last().isEmpty() &&
        std::all_of(parts.last().begin(), parts.last().end(), [](QChar c) { return c.isDigit(); }))
        version = u'_' + parts.takeLast();
    const QString family = parts.join(u'_');
    for (const char* f : families) {
        if (family.compare(QLatin1String(f), Qt::CaseInsensitive) != 0)
            continue;
        const bool binary = tail.contains(QLatin1String("BIN")) || tail.contains(QLatin1String("BIN2"));
        const bool kase = tail.contains(QLatin1String("CI")) != tail.contains(QLatin1String("CS"));
        const bool accent = tail.contains(QLatin1String("AI")) != tail.contains(QLatin1String("AS"));
        // A binary option must stand alone. Otherwise exactly one of CI and CS and one of AI and
        // AS is required, so "Modern_Spanish_CI" is refused; KS, WS and the like may be added.
        if (binary ? tail.size() != 1 : !(kase && accent))
            return QString();
        return QLatin1String(f) + version + u'_' + tail.join(u'_');
    }
    return QString();
}

// Reads the flags from parts of the name without checking that the collation exists. Without _CS
// or _AS the matching part is ignored in comparisons.
uint32_t CollationFlagsOf(const QString& name)
{
    const QString n = name.toUpper();
    uint32_t flags = 0;
    if (n.startsWith(QLatin1String("MODERN_SPANISH")) || n.startsWith(QLatin1String("TRADITIONAL_SPANISH")))
        flags |= CollationSpanish;
    if (n.contains(QLatin1String("_CS")) || n.contains(QLatin1String("_BIN")) || n == QLatin1String("BINARY"))
        flags |= CollationCaseSensitive;
    if (n.contains(QLatin1String("_AS")) || n.contains(QLatin1String("_BIN")) || n == QLatin1String("BINARY"))
        flags |= CollationAccentSensitive;
    return flags;
}

// Letters decide first over the whole text; only texts of the same letters
// are then ordered by their first accent difference (_AS), then by their
// first case difference (_CS), as the server's collations sort.
int CollationCompare(const char* a, int na, const char* b, int nb, uint32_t flags)
{
    // Trailing spaces do not count, so "abc" and "abc  " are equal. The lengths are in bytes, and
    // the text need not end in a zero.
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const auto& table = WeightTable(flags);
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* ea = pa + na;
    const unsigned char* eb = pb + nb;
    int accent = 0, kase = 0;
    while (pa < ea && pb < eb) {
        uint32_t wa, wb;
        if (*pa < 0x80 && *pb < 0x80) {
            // Equal ASCII bytes have equal weights, so the common case needs no table lookup.
            if (*pa == *pb) {
                ++pa;
                ++pb;
                continue;
            }
            wa = table[*pa++];
            wb = table[*pb++];
        } else {
            wa = WeightOf(NextUtf8(pa, ea), table);
            wb = WeightOf(NextUtf8(pb, eb), table);
        }
        if (wa == wb)
            continue;
        // A different letter settles the order at once, whatever the flags and whatever accents
        // came before: "cáb" sorts before "cac", although á against a was noted first.
        if ((wa ^ wb) & kBaseMask)
            return (wa & kBaseMask) < (wb & kBaseMask) ? -1 : 1;
        if (!accent && ((wa ^ wb) & kAccentMask))
            accent = (wa & kAccentMask) < (wb & kAccentMask) ? -1 : 1;
        if (!kase && ((wa ^ wb) & kCaseMask))
            kase = (wa & kCaseMask) < (wb & kCaseMask) ? -1 : 1;
    }
    // The longer text sorts after its own beginning, and this too is decided before accents and
    // case are looked at.
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    // Differences the collation ignores fall through to 0, so under CI_AI "Ávila" and "avila" are
    // equal.
    if ((flags & CollationAccentSensitive) && accent)
        return accent;
    if ((flags & CollationCaseSensitive) && kase)
        return kase;
    return 0;
}

int CollationCompare(const QString& a, const QString& b, uint32_t flags)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    // Goes through the same comparison that SQLite calls, so sorting in the program and in a query
    // agree.
    return CollationCompare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()), flags);
}

// Translates the pattern into items once and then matches them against the text's weights, both
// under the same mask.
bool CollationLike(const QString& pattern, const QString& text, QChar escape, uint32_t flags)
{
    const uint32_t mask = MaskOf(flags);
    const auto& table = WeightTable(flags);
    auto weight = [&](QChar c) { return table[c.unicode()] & mask; };
    std::vector<LikeItem> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        LikeItem it;
        // The character after the escape loses its special meaning. An escape at the very end of
        // the pattern has nothing to act on and is read like any other character.
        if (!escape.isNull() && c == escape && i + 1 < pattern.size()) {
            it.weight = weight(pattern[++i]);
        } else if (c == u'%') {
            it.kind = LikeItem::Many;
        } else if (c == u'_') {
            it.kind = LikeItem::Any;
        } else if (c == u'[') {
            // The search starts two places on, so a "]" right after the "[" is a member: "[]]"
            // matches "]".
            const qsizetype close = pattern.indexOf(u']', i + 2);
            // The server reads an unclosed set as a pattern nothing matches.
            if (close < 0)
                return false;
            {
                it.kind = LikeItem::Set;
                qsizetype j = i + 1;
                if (pattern[j] == u'^') {
                    it.negated = true;
                    ++j;
                }
                for (; j < close; ++j) {
                    const uint32_t lo = weight(pattern[j]);
                    // A "-" makes a range only with a character on both sides inside the set;
                    // "[a-]" holds "a" and "-". The ends are masked weights, so [a-c] also takes
                    // "B" when case is ignored.
                    if (j + 2 < close && pattern[j + 1] == u'-') {
                        it.ranges.push_back({lo, weight(pattern[j + 2])});
                        j += 2;
                    } else {
                        it.ranges.push_back({lo, lo});
                    }
                }
                // The loop's own increment then steps past the closing bracket.
                i = close;
            }
        } else {
            it.weight = weight(c);
        }
        items.push_back(std::move(it));
    }
    if (MatchFrom(items, 0, Weights(text, flags), 0))
        return true;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    // Second try without the trailing spaces, so 'abc' matches the text "abc  ". The full text
    // goes first because a pattern may ask for those spaces itself.
    return end < text.size() && MatchFrom(items, 0, Weights(text.left(end), flags), 0);
}

// Returns a position counted from 1, or 0 when nothing is found or the needle is empty. A start
// below 1 counts as 1. Searching "B" in "abab" from 3 with case ignored gives 4.
int CollationIndexOf(const QString& needle, const QString& text, int start, uint32_t flags)
{
    const std::vector<uint32_t> n = Weights(needle, flags), t = Weights(text, flags);
    if (n.empty())
        return 0;
    // Written as a sum because the difference of the unsigned sizes would wrap around when the
    // needle is longer than the text.
    for (size_t i = size_t(std::max(1, start) - 1); i + n.size() <= t.size(); ++i)
        if (std::equal(n.begin(), n.end(), t.begin() + i))
            return int(i + 1);
    return 0;
}

QString CollationReplace(const QString& text, const QString& find, const QString& with, uint32_t flags,
                         qsizetype maxSize, bool* tooBig)
{
    std::vector<qsizetype> starts;
    const std::vector<uint32_t> f = Weights(find, flags), t = Weights(text, flags, &starts);
    // An empty search text would match everywhere, so the text comes back unchanged.
    if (f.empty())
        return text;
    // A negative maxSize means no limit, and sizes are in QChars. tooBig is only ever set to true,
    // so the caller has to start it as false.
    if (maxSize >= 0 && with.size() > find.size()) {
        // the size of the result, before anything is built
        qint64 size = text.size();
        for (size_t i = 0; i + f.size() <= t.size();) {
            if (!std::equal(f.begin(), f.end(), t.begin() + qsizetype(i))) {
                ++i;
                continue;
            }
            const size_t next = i + f.size();
            // Adds the replacement and takes off the QChars actually matched. Replacing "x" by
            // "--" in "aXbx" with case ignored goes from 4 to 5 to 6.
            size += with.size() - ((next < starts.size() ? starts[next] : text.size()) - starts[i]);
            if (size > maxSize) {
                if (tooBig)
                    *tooBig = true;
                return QString();
            }
            i = next;
        }
    }
    QString out;
    size_t copied = 0;
    for (size_t i = 0; i + f.size() <= t.size();) {
        if (!std::equal(f.begin(), f.end(), t.begin() + qsizetype(i))) {
            ++i;
            continue;
        }
        // The text between matches is copied from the original, so its case and accents survive.
        // Replaced text is not searched again.
        out += QStringView(text).mid(starts[copied], starts[i] - starts[copied]);
        out += with;
        i += f.size();
        copied = i;
    }
    // After a match at the very end, copied points at the extra last entry of starts, and the
    // remainder is empty.
    out += QStringView(text).mid(starts[copied]);
    return out;
}

void RegisterCollations(sqlite3* db)
{
    RegisterOne(db, "Modern_Spanish_CI_AI", CollationFlagsOf(QStringLiteral("Modern_Spanish_CI_AI")));
    RegisterOne(db, "SQL_Latin1_General_CP1_CI_AI", CollationFlagsOf(DefaultCollationName()));
    // The two collations above are registered at once; any other is added by NeededCallback the
    // first time a statement needs it.
    sqlite3_collation_needed(db, nullptr, NeededCallback);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering "like" with two and three arguments replaces the built-in function, so the LIKE
    // operator follows these rules as well. SQLITE_DETERMINISTIC holds because the result depends
    // on the arguments alone.
    sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "tsql_like", 4, flags, nullptr, TsqlLikeFunction, nullptr, nullptr);
}
