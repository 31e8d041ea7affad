#pragma once
// A push button with a picture (Glyph of NumGlyphs pictures side by side:
// normal, then disabled).
#include "platform/ui/TButton.h"

#include <QPixmap>

class TBitBtn : public TButton {
    Q_OBJECT
public:
    TBitBtn(TComponent* owner, QWidget* parent) : TButton(owner, parent) {}

    const QPixmap& Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int value);

private:
    void ActualizarIcono();

    QPixmap m_glyph;
    int m_numGlyphs = 1;
};
