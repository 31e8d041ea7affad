#pragma once
// A one-line edit. A PasswordChar other than the null character masks
// every typed character with it.
#include "platform/component/TComponent.h"

#include <QChar>
#include <QLineEdit>

class TEdit : public QLineEdit, public TComponent {
    Q_OBJECT
public:
    TEdit(TComponent* owner, QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c);

private:
    QChar m_passwordChar;
};
