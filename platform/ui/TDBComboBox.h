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

class TDBComboBox : public TComboBox, public TFieldDataControl {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBComboBox(TComponent* owner, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowField();
    void SetComboText(const QString& value);
    void Chosen();
    // The style decides whether there is an edit line; follow it.
    void ConnectEdit();

    QPointer<QLineEdit> m_edit;
};
