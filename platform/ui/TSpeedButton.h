#pragma once
// A tool button that shows a picture (Glyph). The glyph holds NumGlyphs
// pictures side by side: the first is the normal look, the second the
// disabled one. A button with a PopupMenu still runs OnClick when clicked.
// The hovered look lasts only while the pointer is over the button.
#include "platform/component/TComponent.h"

#include <QPixmap>
#include <QPointer>
#include <QToolButton>

class TPopupMenu;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public QToolButton, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
public:
    TSpeedButton(TComponent* owner, QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value);
    const QPixmap& Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool value) { setAutoRaise(value); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* value);

    TNotifyEvent OnClick;

protected:
    bool event(QEvent* event) override;

private:
    void ActualizarIcono();

    QPixmap m_glyph;
    int m_numGlyphs = 1;
    TButtonLayout m_layout = blGlyphLeft;
    bool m_transparent = false;
    QPointer<QObject> m_popupMenu;
};

// The normal and the disabled look of a glyph of NumGlyphs pictures.
QIcon IconFromGlyph(const QPixmap& Glyph, int NumGlyphs);
