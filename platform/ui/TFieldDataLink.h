#pragma once
// The link of a control that shows one field of its data source's current
// record: it finds the field by name, tells the control when to show the
// field again, and asks the control for its pending text when the record
// is written (UpdateRecord) or the control is left.
#include "platform/db/TDataSource.h"

#include <QPointer>
#include <QString>
#include <functional>

class QObject;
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

// What every control bound to one field shares: the link and the
// DataSource, DataField and ReadOnly properties over it.
class TFieldDataControl {
public:
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource* value) { m_link.SetDataSource(value); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& value) { m_link.SetFieldName(value); }
    // The field shown; null while the data source is inactive or has no such field.
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void SetReadOnly(bool value) { m_link.SetReadOnly(value); }
    // The text typed goes to the field now (nothing when unchanged).
    void UpdateRecord() { m_link.UpdateRecord(); }
    TFieldDataLink& DataLink() { return m_link; }

protected:
    TFieldDataControl() = default;
    ~TFieldDataControl() = default;
    TFieldDataControl(const TFieldDataControl&) = delete;
    TFieldDataControl& operator=(const TFieldDataControl&) = delete;

    // Something typed or chosen (not while the field is being shown): the
    // dataset goes into edit state and the change is pending; when the field
    // cannot change the record is shown again. Going into edit state shows
    // the record again too, so keep() is asked first for what puts the
    // user's text back.
    void Edited(const std::function<std::function<void()>()>& keep);
    // The control is left: the pending text goes to the field, then after().
    // An error is told and the text stays (still pending) for the user to
    // correct.
    void WriteOnLeave(QObject* control, const std::function<void()>& after = {});

    TFieldDataLink m_link;
    // The control is showing the field: its own change signals are not typing.
    bool m_showing = false;
};
