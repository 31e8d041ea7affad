/*
 * Rebuilds the icon whenever the glyph or its count changes: a 32 by 16 strip of 2 pictures gives
 * 16 by 16 icons.
 */
#include "platform/ui/TBitBtn.h"

#include "platform/ui/TSpeedButton.h"

void TBitBtn::SetGlyph(const QPixmap& value)
{
    m_glyph = value;
    ActualizarIcono();
}

void TBitBtn::SetNumGlyphs(int value)
{
    m_numGlyphs = value < 1 ? 1 : value;
    ActualizarIcono();
}

void TBitBtn::ActualizarIcono()
{
    setIcon(IconFromGlyph(m_glyph, m_numGlyphs));
    if (!m_glyph.isNull())
        setIconSize(QSize(m_glyph.width() / m_numGlyphs, m_glyph.height()));
}
