#pragma once
// Records where a widget was repainted, so tests can tell a row's repaint from the whole view's,
// and reads what its window shows, to check that moved pixels match a fresh paint.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

// The region a widget was painted in, summed over its paint events.
class TPintado : public QObject {
public:
    explicit TPintado(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            zona += static_cast<QPaintEvent*>(ev)->region();
        return false;
    }
    QRegion zona;
};

// What the window shows where w is (the window's pixels, not a new paint of w).
inline QImage Pantalla(QWidget* w)
{
    QCoreApplication::processEvents();
    const QPoint en = w->mapTo(w->window(), QPoint(0, 0));
    return w->screen()->grabWindow(w->window()->winId(), en.x(), en.y(), w->width(), w->height()).toImage();
}

// The same after w is painted whole again.
inline QImage PantallaRedibujada(QWidget* w)
{
    w->repaint();
    return Pantalla(w);
}
