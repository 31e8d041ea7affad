#pragma once
// A combo box that chooses a row of another dataset (ListSource): it lists
// the rows showing ListField and holds the chosen row's KeyField value
// (KeyValue). Bound to a field (DataSource, DataField), KeyValue follows
// the field, and a choice puts the dataset in edit state and writes the key
// into the field at once.
#include "platform/component/TComponent.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/TFieldDataLink.h"

#include <QComboBox>
#include <vector>

class TDataSource;

class TDBLookupComboBox : public QComboBox, public TComponent, public TFieldDataControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* ListSource READ ListSource WRITE SetListSource)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBLookupComboBox(TComponent* owner, QWidget* parent);
    ~TDBLookupComboBox() override;

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* value);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString& value);
    // The field shown for each row; of several names (";") the first.
    QString ListField() const { return m_listField; }
    void SetListField(const QString& value);

    // The key of the row shown; Null when none. Setting it selects the row
    // with that key (none when no row has it).
    Variant KeyValue() const { return m_keyValue; }
    void SetKeyValue(const Variant& value);
    // The ListField of the row shown.
    QString Text() const { return currentText(); }
    // Reads the list dataset's rows again.
    void RefreshList();

private:
    class TListLink;
    friend class TListLink;

    void ShowField();
    void Choose(int index);
    void SelectKey();

    TListLink* m_listLink;
    QString m_keyField;
    QString m_listField;
    Variant m_keyValue = Variant::Null();
    std::vector<Variant> m_keys;
};
