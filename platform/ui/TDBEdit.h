#pragma once
// An edit bound to one field of a data source: it shows the field of the
// current record, typing puts the dataset in edit state (when the field may
// change), and the text goes to the field when the edit is left or the
// record is written.
#include "platform/ui/TEdit.h"
#include "platform/ui/TFieldDataLink.h"

class TDBEdit : public TEdit, public TFieldDataControl {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBEdit(TComponent* owner, QWidget* parent);

    using TFieldDataControl::ReadOnly;
    void SetReadOnly(bool value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowField();
};
