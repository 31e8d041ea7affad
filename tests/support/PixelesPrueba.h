#pragma once
// Reading what a widget painted: its picture and the pixels of one colour.
#include "platform/ui/Graphics.h"

#include <QImage>
#include <QWidget>

// Pixels of exactly that colour inside the rectangle of a picture.
inline int Pixeles(const QImage& imagen, const QRect& rect, TColor color)
{
    const QRgb buscado = ColorToQColor(color).rgb();
    int n = 0;
    const QRect r = rect.intersected(imagen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += imagen.pixel(x, y) == buscado;
    return n;
}

inline QImage Captura(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
