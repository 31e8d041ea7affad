#pragma once
// The link of a control that shows one field of its data source's current
// record: it finds the field by name, tells the control when to show the
// field again, and asks the control for its pending text when the record
// is written (UpdateRecord) or the control is left.
#include "platform/db/TDataSource.h"

#include <QPointer>
#include <QString>
#include <functional>

class TField;

class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& value);
    // The field of that name in the active dataset; null otherwise.
    TField* Field() const { return m_field; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    // The control may change its field: a data field of a dataset that can
    // be modified, and neither the link nor the field read-only.
    bool CanModify() const;
    // Puts the dataset in edit state (AutoEdit) when the field can change;
    // true when it is editing.
    bool Edit();
    // The control's text differs from the field.
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }
    // The control shows the field again and drops what was typed.
    void Reset();
    // A pending change goes to the field (OnUpdateData).
    void UpdateRecord();

    // The control shows the field (also without field: it empties itself).
    std::function<void()> OnDataChange;
    // The control writes its text into the field.
    std::function<void()> OnUpdateData;
    std::function<void()> OnEditingChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();

    QString m_fieldName;
    QPointer<TField> m_field;
    bool m_readOnly = false;
    bool m_modified = false;
};
