#pragma once
// A static text.
#include "platform/component/TComponent.h"

#include <QLabel>

class TLabel : public QLabel, public TComponent {
    Q_OBJECT
public:
    TLabel(TComponent* owner, QWidget* parent) : QLabel(parent), TComponent(this, owner) {}

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
