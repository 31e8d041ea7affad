#pragma once
// A multi-line text bound to one field of a data source (a memo or text
// field): it shows the field of the current record, typing puts the dataset
// in edit state (when the field may change), and the text goes to the field
// when the memo is left or the record is written. Lines end in CR LF in the
// field.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TFieldDataLink.h"

#include <QPlainTextEdit>

class TDBMemo : public QPlainTextEdit, public TComponent, public TFieldDataControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    TDBMemo(TComponent* owner, QWidget* parent);

    void SetReadOnly(bool value);
    // The text, lines joined by CR LF.
    QString Text() const;
    TColor Color() const { return m_color; }
    void SetColor(TColor value)
    {
        m_color = value;
        ApplyControlColor(this, QPalette::Base, value);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowField();

    TColor m_color = clWindow;
};
