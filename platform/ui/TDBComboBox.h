#pragma once
// A combo box whose text is one field of a data source: csDropDown shows
// the field's text, the list styles select the item equal to it (none when
// there is none). Typing or choosing puts the dataset in edit state (when
// the field may change); the text goes to the field when the box is left
// or the record is written.
#include "platform/ui/TComboBox.h"
#include "platform/ui/TFieldDataLink.h"

#include <QLineEdit>
#include <QPointer>

class TDataSource;
class TField;

class TDBComboBox : public TComboBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBComboBox(TComponent* owner, QWidget* parent);

    TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource* value) { m_link.SetDataSource(value); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& value) { m_link.SetFieldName(value); }
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void SetReadOnly(bool value) { m_link.SetReadOnly(value); }
    void UpdateRecord() { m_link.UpdateRecord(); }
    TFieldDataLink& DataLink() { return m_link; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowField();
    void SetComboText(const QString& value);
    void Edited();
    // The style decides whether there is an edit line; follow it.
    void ConnectEdit();

    TFieldDataLink m_link;
    QPointer<QLineEdit> m_edit;
    bool m_showing = false;
};
