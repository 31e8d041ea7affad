#pragma once
// The platform's Variant: Empty, Null, integer, float, Boolean, string,
// date-time (its own kind, over a TDateTime number), byte string and arrays.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

enum class TVarType { Empty, Null, Integer, Float, Boolean, String, DateTime, Bytes, Array };

class Variant {
public:
    Variant() = default;
    Variant(int v) : m_value(static_cast<int64_t>(v)) {}
    Variant(int64_t v) : m_value(v) {}
    Variant(long long v) : m_value(static_cast<int64_t>(v)) {}
    Variant(double v) : m_value(v) {}
    Variant(bool v) : m_value(v) {}
    Variant(const QString& v) : m_value(v) {}
    Variant(const char* v) : m_value(QString::fromUtf8(v)) {}
    Variant(const char16_t* v) : m_value(QString::fromUtf16(v)) {}
    Variant(const QByteArray& v) : m_value(v) {}
    Variant(std::vector<Variant> items);

    static Variant Null();
    static Variant FromDateTime(double dateTime);
    static Variant Array(std::initializer_list<Variant> items);

    TVarType VarType() const;
    bool IsEmpty() const { return VarType() == TVarType::Empty; }
    bool IsNull() const { return VarType() == TVarType::Null; }
    bool IsArray() const { return VarType() == TVarType::Array; }
    bool IsNumeric() const;
    // Name of the kind, as conversion errors write it.
    QString TypeName() const;

    // Null and Empty give the empty text (VarToStr).
    QString AsString() const;
    // Empty gives 0; Null and unconvertible texts raise EVariantTypeCastError.
    int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QByteArray AsBytes() const;

    int ArrayCount() const;
    int ArrayHighBound() const { return ArrayCount() - 1; }
    const Variant& operator[](int index) const;
    Variant& operator[](int index);
    const std::vector<Variant>& Items() const;

    QVariant ToQVariant() const;
    static Variant FromQVariant(const QVariant& v);

    // Same kind and value; integers, floats and date-times compare by number.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    struct NullTag {
        bool operator==(const NullTag&) const { return true; }
    };
    struct DateTag {
        double value;
    };
    using Items_t = std::shared_ptr<std::vector<Variant>>;
    [[noreturn]] void CastError(const char* to) const;

    std::variant<std::monostate, NullTag, int64_t, double, bool, QString, DateTag, QByteArray, Items_t> m_value;
};

inline Variant Null() { return Variant::Null(); }
inline Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::Array(items); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline QString VarToStr(const Variant& v) { return v.AsString(); }
