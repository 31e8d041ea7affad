#pragma once
// A picture.
#include "platform/component/TComponent.h"

#include <QLabel>
#include <QPixmap>

class TImage : public QLabel, public TComponent {
    Q_OBJECT
public:
    TImage(TComponent* owner, QWidget* parent) : QLabel(parent), TComponent(this, owner) {}

    void SetPicture(const QPixmap& picture) { setPixmap(picture); }
};
