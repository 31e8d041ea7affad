#pragma once
// The drawing surface that owner-draw handlers receive: a font colour, a
// brush, and text written inside a rectangle. It draws on the painter of
// the control being painted, for the duration of one handler call; what
// the handler changes on the painter is undone when the canvas goes.
#include "platform/rtl/TEvent.h"
#include "platform/ui/Graphics.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

class TCanvas {
public:
    TCanvas(QPainter& Painter, const QFont& Font, TColor FontColor, TColor BrushColor);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter& Painter() const { return m_painter; }
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& value) { m_font = value; }
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor value) { m_fontColor = value; }
    TColor BrushColor() const { return m_brushColor; }
    void SetBrushColor(TColor value) { m_brushColor = value; }

    // Fills the rectangle with the brush.
    void FillRect(const QRect& Rect);
    // Fills the rectangle with the brush and writes the text with its top
    // left corner at (X, Y), cut to the rectangle.
    void TextRect(const QRect& Rect, int X, int Y, const QString& Text);

private:
    QPainter& m_painter;
    QFont m_font;
    TColor m_fontColor;
    TColor m_brushColor;
};

// How an item of a list is being drawn.
enum TOwnerDrawStateFlag { odSelected = 1, odFocused = 2, odDisabled = 4, odComboBoxEdit = 8 };
using TOwnerDrawState = int;

class QWidget;
// A list or combo box item drawn by the form: Control, Canvas, item Index, Rect, State.
using TDrawItemEvent = TEvent<QWidget*, TCanvas&, int, const QRect&, TOwnerDrawState>;
