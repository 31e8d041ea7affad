/*
 * Paints a one-line bar by hand: the setters store the state and schedule a repaint, and
 * paintEvent draws either the simple text or the panels from left to right.
 */
#include "platform/ui/TStatusBar.h"

#include <QFontMetrics>
#include <QPainter>

TStatusBar::TStatusBar(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(this, owner) {}

void TStatusBar::SetSimplePanel(bool value)
{
    m_simplePanel = value;
    update();
}

void TStatusBar::SetSimpleText(const QString& text)
{
    m_simpleText = text;
    update();
}

TStatusPanel& TStatusBar::AddPanel()
{
    m_panels.emplace_back();
    update();
    // The reference points into the vector, so a later AddPanel or ClearPanels can invalidate it.
    // Changes made through it schedule no repaint.
    return m_panels.back();
}

void TStatusBar::ClearPanels()
{
    m_panels.clear();
    update();
}

int TStatusBar::TextWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

QSize TStatusBar::sizeHint() const { return {200, QFontMetrics(font()).height() + 6}; }

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int margin = 3;
    if (m_simplePanel) {
        painter.drawText(rect().adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft, m_simpleText);
        return;
    }
    int x = 0;
    for (TStatusPanel& panel : m_panels) {
        const QRect cell(x, 0, panel.Width, height());
        painter.drawText(cell.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft, panel.Text);
        if (panel.Style == psOwnerDraw && OnDrawPanel.assigned()) {
            TCanvas canvas(painter, font(), QColorToColor(palette().color(QPalette::WindowText)),
                           QColorToColor(palette().color(QPalette::Window)));
            OnDrawPanel(this, canvas, panel, cell.adjusted(1, 1, -1, -1));
        }
        // A panel takes its width plus 2 pixels for the divider: with widths 50 and 80 the lines
        // fall at x = 50 and 132, and the second panel starts at 52.
        x += panel.Width;
        painter.drawLine(x, 2, x, height() - 3);
        x += 2;
    }
}
