#pragma once
// A rich-text editor whose page rectangle (in printer dots) decides where
// its text lands on paper when printed.
#include "platform/component/TComponent.h"

#include <QRect>
#include <QTextEdit>

class TRichEdit : public QTextEdit, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
public:
    TRichEdit(TComponent* owner, QWidget* parent) : QTextEdit(parent), TComponent(this, owner) {}

    // The area of the printer's page the text is printed in, in dots from
    // the printable area's top-left corner.
    QRect PageRect;
};
