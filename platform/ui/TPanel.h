#pragma once
// A panel that holds other controls.
#include "platform/component/TComponent.h"

#include <QFrame>

class TPanel : public QFrame, public TComponent {
    Q_OBJECT
public:
    TPanel(TComponent* owner, QWidget* parent) : QFrame(parent), TComponent(this, owner) {}
};
