#pragma once
// A one-line edit. A PasswordChar other than the null character masks
// every typed character with it.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QChar>
#include <QLineEdit>

class TEdit : public QLineEdit, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    TEdit(TComponent* owner, QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c);
    // Background colour (clWindow until set).
    TColor Color() const { return m_color; }
    void SetColor(TColor value)
    {
        m_color = value;
        ApplyControlColor(this, QPalette::Base, value);
    }

    // A double click of the mouse, after the edit's own word selection; Sender is the edit.
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TColor m_color = clWindow;
    QChar m_passwordChar;
};
