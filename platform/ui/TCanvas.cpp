/*
 * Paints filled rectangles and clipped text on a borrowed painter, whose state is saved at
 * construction and restored at destruction.
 */
#include "platform/ui/TCanvas.h"

#include <QFontMetrics>
#include <QPainter>

TCanvas::TCanvas(QPainter& Painter, const QFont& Font, TColor FontColor, TColor BrushColor)
    : m_painter(Painter), m_font(Font), m_fontColor(FontColor), m_brushColor(BrushColor)
{
    m_painter.save();
}

TCanvas::~TCanvas() { m_painter.restore(); }

void TCanvas::FillRect(const QRect& Rect) { m_painter.fillRect(Rect, ColorToQColor(m_brushColor)); }

void TCanvas::TextRect(const QRect& Rect, int X, int Y, const QString& Text)
{
    FillRect(Rect);
    m_painter.save();
    m_painter.setClipRect(Rect, Qt::IntersectClip);
    m_painter.setFont(m_font);
    m_painter.setPen(ColorToQColor(m_fontColor));
    // Qt draws from the baseline, so the ascent turns a top edge into one: Y 10 with ascent 12
    // draws at 22.
    m_painter.drawText(X, Y + QFontMetrics(m_font).ascent(), Text);
    m_painter.restore();
}
