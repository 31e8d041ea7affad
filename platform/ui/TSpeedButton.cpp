#include "platform/ui/TSpeedButton.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Menus.h"

#include <QIcon>

QIcon IconFromGlyph(const QPixmap& Glyph, int NumGlyphs)
{
    QIcon icono;
    if (Glyph.isNull())
        return icono;
    const int partes = NumGlyphs < 1 ? 1 : NumGlyphs;
    const int ancho = Glyph.width() / partes;
    if (ancho <= 0)
        return icono;
    // Each picture's bottom-left colour is see-through, as glyphs are drawn.
    icono.addPixmap(AutoTransparent(Glyph.copy(0, 0, ancho, Glyph.height())), QIcon::Normal);
    if (partes >= 2)
        icono.addPixmap(AutoTransparent(Glyph.copy(ancho, 0, ancho, Glyph.height())), QIcon::Disabled);
    return icono;
}

TSpeedButton::TSpeedButton(TComponent* owner, QWidget* parent) : QToolButton(parent), TComponent(this, owner)
{
    connect(this, &QToolButton::clicked, this, [this] { OnClick(this); });
}

void TSpeedButton::SetCaption(const QString& value)
{
    setText(value);
    SetLayout(m_layout);
}

void TSpeedButton::SetGlyph(const QPixmap& value)
{
    m_glyph = value;
    ActualizarIcono();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    m_numGlyphs = value < 1 ? 1 : value;
    ActualizarIcono();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    m_layout = value;
    if (text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (value == blGlyphTop || value == blGlyphBottom)
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// A flat tool button draws no background of its own anyway.
void TSpeedButton::SetTransparent(bool value) { m_transparent = value; }

TPopupMenu* TSpeedButton::PopupMenu() const { return qobject_cast<TPopupMenu*>(m_popupMenu.data()); }

void TSpeedButton::SetPopupMenu(TPopupMenu* value) { m_popupMenu = value; }

void TSpeedButton::ActualizarIcono()
{
    setIcon(IconFromGlyph(m_glyph, m_numGlyphs));
    if (!m_glyph.isNull())
        setIconSize(QSize(m_glyph.width() / m_numGlyphs, m_glyph.height()));
}
