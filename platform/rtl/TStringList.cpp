/*
 * Keeps a list of strings that can stay sorted, announces its changes and converts to and from
 * plain text, delimited text, name and value pairs, and files. Edits are wrapped in Changing and
 * Changed, and an update block merges many of them into one notification. The bulk loaders feed
 * their lines through Add, so on a sorted list the order and the duplicate rule apply to them too.
 * Sorted lookup and insertion share the binary search in Find, which relies on the items being
 * ordered by CompareStrings.
 */
#include "platform/rtl/TStringList.h"

#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextScan.h"

#include <QFile>
#include <algorithm>

// The update count and the pending-change mark are not taken over, so a copy made inside an update
// block is not itself in that block.
TStringList::TStringList(const TStringList& other)
    : Duplicates(other.Duplicates), LineBreak(other.LineBreak), NameValueSeparator(other.NameValueSeparator),
      Delimiter(other.Delimiter), QuoteChar(other.QuoteChar), StrictDelimiter(other.StrictDelimiter),
      m_items(other.m_items), m_sorted(other.m_sorted), m_caseSensitive(other.m_caseSensitive)
{
}

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        Changing();
        Duplicates = other.Duplicates;
        LineBreak = other.LineBreak;
        NameValueSeparator = other.NameValueSeparator;
        Delimiter = other.Delimiter;
        QuoteChar = other.QuoteChar;
        StrictDelimiter = other.StrictDelimiter;
        // Items, sorted flag and case rule travel together: the order holds only for the
        // comparison it was made with, so no new sort is needed.
        m_items = other.m_items;
        m_sorted = other.m_sorted;
        m_caseSensitive = other.m_caseSensitive;
        Changed();
    }
    return *this;
}

// The reference points into the list, so it must not be kept across a change to the items.
const QString& TStringList::Get(int index) const
{
    // In an empty list the limit is -1, so no index passes.
    CheckIndex(index, Count() - 1);
    return m_items[index];
}

void TStringList::CheckIndex(int index, int limit) const
{
    if (index < 0 || index > limit)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return m_caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

bool TStringList::SameStrings(const QString& a, const QString& b) const
{
    return m_caseSensitive ? a == b : AnsiSameText(a, b);
}

// Must run before the items are touched, with Changed after them, so the handlers see the old and
// the new state. Inside an update block it stays silent, because BeginUpdate has already announced
// the change.
void TStringList::Changing()
{
    if (m_updateCount == 0)
        OnChanging();
}

void TStringList::Changed()
{
    if (m_updateCount == 0)
        OnChange();
    else
        m_changedInUpdate = true;
}

// Blocks nest, and only the outermost one notifies. OnChanging fires at its start even if no edit
// follows, whereas OnChange waits for the end and needs a real change.
void TStringList::BeginUpdate()
{
    if (m_updateCount == 0) {
        m_changedInUpdate = false;
        OnChanging();
    }
    ++m_updateCount;
}

void TStringList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // below zero.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_changedInUpdate) {
        m_changedInUpdate = false;
        OnChange();
    }
}

void TStringList::SetStrings(int index, const QString& s)
{
    // Replacing a line in place could break the order that Find depends on.
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index, Count() - 1);
    Changing();
    m_items[index] = s;
    Changed();
}

int TStringList::InsertSorted(const QString& s)
{
    int index = 0;
    // Find sets the index even when the text is absent, and it is then the place where the text
    // belongs. With dupIgnore the existing position is returned and no event fires; with dupAccept
    // the new line goes in front of its equals.
    if (Find(s, index)) {
        switch (Duplicates) {
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::dupAccept:
            break;
        }
    }
    Changing();
    m_items.insert(index, s);
    Changed();
    return index;
}

int TStringList::Add(const QString& s)
{
    // Duplicates is consulted on this path alone; an unsorted list takes repeated lines whatever
    // it says.
    if (m_sorted)
        return InsertSorted(s);
    Changing();
    m_items.append(s);
    Changed();
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other)
{
    AddStrings(other.m_items);
}

void TStringList::AddStrings(const QStringList& lines)
{
    // The block turns the notifications of the single additions into one.
    BeginUpdate();
    for (const QString& s : lines)
        Add(s);
    EndUpdate();
}

// Replaces the lines but keeps this list's own separators, sorting and duplicate rule, unlike the
// assignment operator, which takes over those as well.
void TStringList::Assign(const TStringList& other)
{
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

void TStringList::Insert(int index, const QString& s)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // The limit is Count() rather than Count() - 1, so a line can be inserted after the last one.
    CheckIndex(index, Count());
    Changing();
    m_items.insert(index, s);
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count() - 1);
    Changing();
    m_items.removeAt(index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list is no change and fires no event.
    if (m_items.isEmpty())
        return;
    Changing();
    m_items.clear();
    Changed();
}

void TStringList::Exchange(int a, int b)
{
    CheckIndex(a, Count() - 1);
    CheckIndex(b, Count() - 1);
    Changing();
    m_items.swapItemsAt(a, b);
    Changed();
}

void TStringList::Move(int from, int to)
{
    if (from == to)
        return;
    CheckIndex(from, Count() - 1);
    CheckIndex(to, Count() - 1);
    Changing();
    m_items.move(from, to);
    Changed();
}

int TStringList::IndexOf(const QString& s) const
{
    // A sorted list uses the binary search and returns the first of several equal lines; otherwise
    // the lines are compared one by one.
    if (m_sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (SameStrings(m_items[i], s))
            return i;
    return -1;
}

bool TStringList::Find(const QString& s, int& index) const
{
    // First position whose text is not below s.
    int lo = 0;
    // The search range excludes hi, so the result may equal Count() when all lines are below s. In
    // a, c, e the text "d" moves lo past "c" and stops at 2: the answer is false, with 2 as the
    // insertion point.
    int hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareStrings(m_items[mid], s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(m_items[lo], s) == 0;
}

// Splits at the first separator, as ValueFromIndex does, so with "=" the line "a=b=c" has the name
// "a" and the value "b=c". A line without a separator yields an empty text for both.
QString TStringList::Names(int index) const
{
    const QString& s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p < 0 ? QString() : s.left(p);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p < 0 ? QString() : s.mid(p + 1);
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    // An empty value removes the whole line instead of leaving a bare name, and SetValues follows
    // the same rule.
    if (value.isEmpty()) {
        Delete(index);
        return;
    }
    // Has to be read before the line is deleted below. On a sorted list the line may end up at
    // another index, since Add chooses the place.
    const QString name = Names(index);
    if (m_sorted) {
        Delete(index);
        Add(name + NameValueSeparator + value);
    } else {
        SetStrings(index, name + NameValueSeparator + value);
    }
}

// Scans from the start even on a sorted list, because the order covers whole lines rather than
// names. The length is compared first, which spares the text comparison for most mismatches.
int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[i];
        const qsizetype p = s.indexOf(NameValueSeparator);
        if (p >= 0 && p == name.size() &&
            QStringView(s).left(p).compare(name, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    // An empty result can mean a missing name as well as an empty value; IndexOfName tells them
    // apart.
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + NameValueSeparator + value;
    if (i < 0) {
        Add(line);
    } else if (m_sorted) {
        // SetStrings refuses sorted lists, so the line is taken out and added again, and the block
        // makes that a single notification.
        BeginUpdate();
        Delete(i);
        Add(line);
        EndUpdate();
    } else {
        SetStrings(i, line);
    }
}

QString TStringList::Text() const
{
    QString out;
    // Adds up the exact length first, so the text is built without growing step by step. The last
    // line gets its break as well.
    qsizetype size = 0;
    for (const QString& s : m_items)
        size += s.size() + LineBreak.size();
    out.reserve(size);
    for (const QString& s : m_items) {
        out += s;
        out += LineBreak;
    }
    return out;
}

QStringList TStringList::TextLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // A carriage return followed by a line feed is one break, while either of them alone
            // counts too: "a\r\n\r\nb" gives "a", an empty line and "b".
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A final break does not open another line, so what Text writes comes back with the same
    // number of lines: "a\n" is one line and "a\n\n" is two.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

void TStringList::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    for (const QString& line : TextLines(text))
        Add(line);
    EndUpdate();
}

QString TStringList::DelimitedText() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[i];
        bool quote = s.contains(QuoteChar) || s.contains(Delimiter);
        // When not strict, blanks and control characters separate items on reading, so an item
        // that holds one must be quoted to come back whole.
        if (!StrictDelimiter)
            quote = quote || std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= u' '; });
        if (i > 0)
            out += Delimiter;
        if (quote) {
            QString q = s;
            // Quotes inside an item are doubled so that they are not taken for its end: a"b is
            // written as "a""b".
            q.replace(QuoteChar, QString(2, QuoteChar));
            out += QuoteChar + q + QuoteChar;
        } else {
            out += s;
        }
    }
    // A single empty item would otherwise give the same empty text as an empty list.
    if (Count() == 1 && m_items[0].isEmpty())
        return QString(2, QuoteChar);
    return out;
}

void TStringList::SetDelimitedText(const QString& text)
{
    auto isBreak = [this](QChar c) { return c == Delimiter || (!StrictDelimiter && c.unicode() <= u' '); };
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        // The delimiter may itself be a blank such as a tab, so it is excluded here; skipping it
        // would lose empty items.
        if (!StrictDelimiter)
            while (i < n && text[i].unicode() <= u' ' && text[i] != Delimiter)
                ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QuoteChar) {
            ++i;
            LeerDelimitado(text, i, QuoteChar, item); // an unclosed quote runs to the end
        } else {
            const qsizetype start = i;
            // When not strict, "a b,,c" breaks at the blank and at both commas into "a", "b", an
            // empty item and "c".
            while (i < n && !isBreak(text[i]))
                ++i;
            item = text.mid(start, i - start);
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == Delimiter) {
            ++i;
            skipBlanks();
            // The loop ends at this point, so for "a," the empty item after the comma has to be
            // added here.
            if (i >= n)
                Add(QString()); // a trailing delimiter ends with an empty item
        }
    }
    EndUpdate();
}

QString TStringList::CommaText() const
{
    // Works on a copy, so the comma rules never touch the settings of this const list.
    TStringList copy(*this);
    copy.Delimiter = u',';
    copy.QuoteChar = u'"';
    copy.StrictDelimiter = false;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(const QString& text)
{
    // The parser reads its rules from the members, so they are swapped for the call and put back
    // afterwards.
    const QChar d = Delimiter;
    const QChar q = QuoteChar;
    const bool strict = StrictDelimiter;
    Delimiter = u',';
    QuoteChar = u'"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
    StrictDelimiter = strict;
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // The items are put in order before the flag is set, since from then on Find trusts it.
    // Existing duplicates stay, as the rule for them applies to additions only.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::Sort()
{
    if (Count() < 2)
        return;
    Changing();
    // Lines that compare equal, such as those differing only in case when case is ignored, keep
    // their relative order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const QString& a, const QString& b) { return CompareStrings(a, b) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    if (Count() < 2)
        return;
    // Sort positions, since the comparer reads the list by index.
    std::vector<int> order(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        order[static_cast<size_t>(i)] = i;
    // The items stay put while positions are sorted, so the indexes given to the comparer remain
    // valid: c, a, b yields the order 1, 2, 0. The comparer must be consistent, as
    // std::stable_sort requires.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QStringList sorted;
    sorted.reserve(Count());
    for (int i : order)
        sorted.append(m_items[i]);
    Changing();
    m_items = std::move(sorted);
    Changed();
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == m_caseSensitive)
        return;
    // Set before sorting, because CompareStrings reads it. The old order may not suit the new
    // rule, and the binary search would then miss lines.
    m_caseSensitive = value;
    if (m_sorted)
        Sort();
}

void TStringList::LoadFromFile(const QString& path, TTextEncoding encoding)
{
    QFile f(path);
    // Fails before the list is touched, so the old lines survive a file that cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    switch (encoding) {
    case TTextEncoding::Auto:
        SetText(DecodeText(bytes));
        break;
    case TTextEncoding::UTF8:
        // Cuts off the three-byte order mark, which is not part of the first line.
        SetText(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
        break;
    case TTextEncoding::Windows1252:
        SetText(FromWindows1252(bytes));
        break;
    }
}

void TStringList::SaveToFile(const QString& path, TTextEncoding encoding) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    const QString text = Text();
    // Auto writes UTF-8 as well, and no byte order mark is added.
    const QByteArray bytes = encoding == TTextEncoding::Windows1252 ? ToWindows1252(text) : text.toUtf8();
    // A short write also raises an error; by then the previous content is gone, because opening
    // truncated the file.
    if (f.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}
