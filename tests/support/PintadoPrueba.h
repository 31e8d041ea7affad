#pragma once
// Records where a widget was repainted, so tests can tell a row's repaint from the whole view's.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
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
