#pragma once
// Fields: typed views of one column of a dataset's current record (or of
// a value the dataset calculates). Persistent fields are created by a form
// with the form as owner and bound to their column by name when the
// dataset opens; dynamic fields are created by the dataset itself, one per
// column, when it has no persistent fields, and freed when it closes.
#include "platform/component/TComponent.h"
#include "platform/db/DB.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TEvent.h"
#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>

class TDataSet;
class TField;

// Text of a field for display (DisplayText true) or editing.
using TFieldGetTextEvent = TEvent<TField*, QString&, bool>;
using TFieldSetTextEvent = TEvent<TField*, const QString&>;

class TField : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
public:
    ~TField() override;

    TDataSet* DataSet() const { return m_dataSet; }
    // Makes this a persistent field of the dataset (which must be closed).
    void SetDataSet(TDataSet* dataSet);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return m_fieldKind != fkData; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    // 1-based column of a bound data field; 0 otherwise.
    int FieldNo() const { return m_fieldNo; }
    // Position among the dataset's fields; -1 without dataset. Setting it
    // moves the field there (clamped to the fields' range); the others keep
    // their relative order and the controls are told of the new layout.
    // Moved dynamic fields keep their order while the dataset opens again
    // on the same columns.
    int Index() const;
    void SetIndex(int value);
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label);
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : DefaultWidth(); }
    void SetDisplayWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    bool Required() const { return m_required; }
    void SetRequired(bool value) { m_required = value; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

    // Value of the current record (Null without one).
    bool IsNull() const;
    Variant Value() const;
    void SetValue(const Variant& value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant& value) { SetValue(value); }
    void Clear() { SetValue(Variant::Null()); }

    virtual QString AsString() const;
    virtual void SetAsString(const QString& value);
    virtual qint64 AsInteger() const;
    virtual void SetAsInteger(qint64 value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);

    // OnGetText decides when assigned; otherwise the field's own format.
    QString Text() const;
    QString DisplayText() const;
    // OnSetText decides when assigned; otherwise SetAsString.
    void SetText(const QString& text);

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Lookup fields: the value of LookupResultField in the row of
    // LookupDataSet whose LookupKeyFields equal this dataset's KeyFields.
    TDataSet* LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

protected:
    TField(TComponent* owner, TFieldType type);

    virtual QString GetText(bool displayText) const;
    // The value as this field stores it; conversion errors raise.
    virtual Variant Convert(const Variant& value) const;
    virtual int DefaultWidth() const { return 10; }
    [[noreturn]] void AccessError(const QString& typeName) const;
    // Display properties changed: layout (true) or the shown values.
    void PropertyChanged(bool layout);

private:
    friend class TDataSet;

    TDataSet* m_dataSet = nullptr;
    QString m_fieldName;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_fieldNo = 0;
    int m_calcIndex = -1;
    bool m_dynamic = false;
    int m_size = 0;
    QString m_displayLabel;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    TAlignment m_alignment = taLeftJustify;
};

class TStringField : public TField {
    Q_OBJECT
public:
    // type: ftString, ftFixedChar or ftWideString.
    explicit TStringField(TComponent* owner = nullptr, TFieldType type = ftString);
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;

protected:
    Variant Convert(const Variant& value) const override;
    int DefaultWidth() const override { return Size() > 0 ? Size() : 20; }
};

// Numbers: right-aligned, shown with DisplayFormat (FormatFloat patterns).
class TNumericField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);

protected:
    TNumericField(TComponent* owner, TFieldType type);
    QString GetText(bool displayText) const override;

private:
    QString m_displayFormat;
};

class TIntegerField : public TNumericField {
    Q_OBJECT
public:
    // type: ftInteger, ftWord or ftLargeint.
    explicit TIntegerField(TComponent* owner = nullptr, TFieldType type = ftInteger);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    qint64 MinValue() const { return m_min; }
    qint64 MaxValue() const { return m_max; }

protected:
    Variant Convert(const Variant& value) const override;
    int DefaultWidth() const override;

private:
    qint64 m_min;
    qint64 m_max;
};

class TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    explicit TSmallintField(TComponent* owner = nullptr) : TIntegerField(owner, ftSmallint) {}
};

class TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    explicit TAutoIncField(TComponent* owner = nullptr) : TIntegerField(owner, ftAutoInc) {}
};

class TFloatField : public TNumericField {
    Q_OBJECT
public:
    // type: ftFloat or ftCurrency.
    explicit TFloatField(TComponent* owner = nullptr, TFieldType type = ftFloat);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    int Precision() const { return m_precision; }
    void SetPrecision(int value) { m_precision = value; }

protected:
    TFloatField(TComponent* owner, TFieldType type, int precision);
    Variant Convert(const Variant& value) const override;

private:
    int m_precision;
};

// Decimal column; Size holds its scale, Precision its digits.
class TBCDField : public TFloatField {
    Q_OBJECT
public:
    explicit TBCDField(TComponent* owner = nullptr);

protected:
    int DefaultWidth() const override { return Precision() > 0 ? Precision() + 2 : 10; }
};

class TBooleanField : public TField {
    Q_OBJECT
public:
    explicit TBooleanField(TComponent* owner = nullptr);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    bool AsBoolean() const override;

protected:
    Variant Convert(const Variant& value) const override;
    int DefaultWidth() const override { return 5; }
};

// Date and time; DisplayFormat uses FormatDateTime patterns.
class TDateTimeField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    explicit TDateTimeField(TComponent* owner = nullptr) : TDateTimeField(owner, ftDateTime) {}
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    TDateTime AsDateTime() const override;
    double AsFloat() const override;

protected:
    TDateTimeField(TComponent* owner, TFieldType type);
    QString GetText(bool displayText) const override;
    Variant Convert(const Variant& value) const override;
    int DefaultWidth() const override { return 18; }

private:
    QString m_displayFormat;
};

class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TDateField(TComponent* owner = nullptr) : TDateTimeField(owner, ftDate) {}

protected:
    int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TTimeField(TComponent* owner = nullptr) : TDateTimeField(owner, ftTime) {}

protected:
    int DefaultWidth() const override { return 10; }
};

// Binary data (ftBlob, ftGraphic, ftBytes...).
class TBlobField : public TField {
    Q_OBJECT
public:
    explicit TBlobField(TComponent* owner = nullptr, TFieldType type = ftBlob);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);
    // Exceptions (EFOpenError, EFCreateError) carry the file name.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

protected:
    QString GetText(bool displayText) const override;
    Variant Convert(const Variant& value) const override;
};

// Long text (ftMemo, ftFmtMemo, ftWideMemo).
class TMemoField : public TBlobField {
    Q_OBJECT
public:
    explicit TMemoField(TComponent* owner = nullptr, TFieldType type = ftMemo);
    QString AsString() const override;
    void SetAsString(const QString& value) override;

protected:
    Variant Convert(const Variant& value) const override;
};

// The field class the platform uses for a column type.
TField* CreateField(TFieldType type, TComponent* owner);
// A persistent field of a data set, as a form description makes it: named
// after the data set and the column, owned by owner; size 0 keeps the type's.
TField* CreatePersistentField(TComponent* owner, TDataSet* dataSet, TFieldType type, const QString& fieldName,
                              int size = 0, bool calculated = false);
