#pragma once
// An edit bound to one field of a data source: it shows the field of the
// current record, typing puts the dataset in edit state (when the field may
// change), and the text goes to the field when the edit is left or the
// record is written.
#include "platform/ui/TEdit.h"
#include "platform/ui/TFieldDataLink.h"

class TDataSource;
class TField;

class TDBEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBEdit(TComponent* owner, QWidget* parent);

    TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource* value) { m_link.SetDataSource(value); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& value) { m_link.SetFieldName(value); }
    // The field shown; null while the data source is inactive or has no such field.
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void SetReadOnly(bool value);
    // The text typed goes to the field now (nothing when unchanged).
    void UpdateRecord() { m_link.UpdateRecord(); }
    TFieldDataLink& DataLink() { return m_link; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowField();
    void Edited();

    TFieldDataLink m_link;
    bool m_showing = false;
};
