#pragma once
// List of texts with the platform's name-value rules: "Name=Value" lines,
// names matched ignoring case, the first match wins, a value may hold "=",
// and setting an empty value removes the line.
#include "platform/rtl/TEvent.h"

#include <QString>
#include <QStringList>
#include <functional>

enum class TDuplicates { dupIgnore, dupAccept, dupError };
enum class TTextEncoding { Auto, UTF8, Windows1252 };

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(const QStringList& lines) : m_items(lines) {}
    // Copies contents and settings, not the event handlers.
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QString& operator[](int index) const { return Get(index); }
    const QString& Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString& s);
    const QStringList& Lines() const { return m_items; }
    QStringList::const_iterator begin() const { return m_items.cbegin(); }
    QStringList::const_iterator end() const { return m_items.cend(); }

    int Add(const QString& s);
    void Append(const QString& s) { Add(s); }
    void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& lines);
    void Assign(const TStringList& other);
    void Insert(int index, const QString& s);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);

    int IndexOf(const QString& s) const;
    // Binary search on a sorted list; Index is where the text is or would go.
    bool Find(const QString& s, int& index) const;

    // Name-value access.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);

    // Lines each followed by LineBreak; setting splits at CR LF, CR or LF.
    QString Text() const;
    void SetText(const QString& text);
    // The lines SetText makes of a text, without a list.
    static QStringList TextLines(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool value);

    QString LineBreak = QStringLiteral("\r\n");
    QChar NameValueSeparator = u'=';
    QChar Delimiter = u',';
    QChar QuoteChar = u'"';
    bool StrictDelimiter = false;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }
    TEvent<> OnChanging;
    TEvent<> OnChange;

    void LoadFromFile(const QString& path, TTextEncoding encoding = TTextEncoding::Auto);
    void SaveToFile(const QString& path, TTextEncoding encoding = TTextEncoding::UTF8) const;

private:
    const QString& Get(int index) const;
    void CheckIndex(int index, int limit) const;
    int CompareStrings(const QString& a, const QString& b) const;
    bool SameStrings(const QString& a, const QString& b) const;
    void Changing();
    void Changed();
    int InsertSorted(const QString& s);

    QStringList m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    int m_updateCount = 0;
    bool m_changedInUpdate = false;
};
