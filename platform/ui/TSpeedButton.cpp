#include "platform/ui/TSpeedButton.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Menus.h"

#include <QEvent>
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

bool TSpeedButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
    case QEvent::WindowDeactivate:
        // Once the pointer has left, or the window has gone behind the
        // program the button started (whose leave the window system may not
        // report), the button is no longer drawn as hovered.
        if (testAttribute(Qt::WA_UnderMouse)) {
            setAttribute(Qt::WA_UnderMouse, false);
            update();
        }
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void TSpeedButton::ActualizarIcono()
{
    setIcon(IconFromGlyph(m_glyph, m_numGlyphs));
    if (!m_glyph.isNull())
        setIconSize(QSize(m_glyph.width() / m_numGlyphs, m_glyph.height()));
}
