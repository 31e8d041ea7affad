/*
 * A label that shows a pixmap and turns a left-button release inside its own area into OnClick,
 * passing itself as Sender.
 */
#pragma once
// A picture; clicking it runs OnClick.
#include "platform/component/TComponent.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

class TImage : public QLabel, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
public:
    TImage(TComponent* owner, QWidget* parent) : QLabel(parent), TComponent(this, owner) {}

    void SetPicture(const QPixmap& picture) { setPixmap(picture); }
    QPixmap Picture() const { return pixmap(); }

    TNotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget that was pressed, so dragging off the picture before
        // letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OnClick(this);
    }
};
