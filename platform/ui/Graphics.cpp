/*
 * Turns stored colour values into what Qt paints with and applies them to widgets and pictures.
 * Widget colours pass through ColorToQColor to ColorToRGB, which keeps plain values and resolves
 * negative ones by the active style, or by the table here when no style is active. A control's
 * font colour is also kept as a dynamic property, so reading it back gives the value that was set,
 * not the resolved one.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/TStyleManager.h"

#include <QBitmap>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace {

// Red goes in the lowest byte: Bgr(0, 120, 215) is 0xD77800.
constexpr TColor Bgr(int r, int g, int b) { return TColor(r | g << 8 | b << 16); }

// The position in the table is the colour's index, so order matters. Index 25 has no colour and
// holds a nameless entry, which keeps clHotLight at 26.
struct ColorSistema {
    const char* nombre;
    TColor valor;
};

// The standard light desktop scheme, by index.
constexpr ColorSistema kColoresSistema[NumeroColoresSistema] = {
    {"clScrollBar", Bgr(200, 200, 200)},
    {"clBackground", Bgr(0, 0, 0)},
    {"clActiveCaption", Bgr(153, 180, 209)},
    {"clInactiveCaption", Bgr(191, 205, 219)},
    {"clMenu", Bgr(240, 240, 240)},
    {"clWindow", Bgr(255, 255, 255)},
    {"clWindowFrame", Bgr(100, 100, 100)},
    {"clMenuText", Bgr(0, 0, 0)},
    {"clWindowText", Bgr(0, 0, 0)},
    {"clCaptionText", Bgr(0, 0, 0)},
    {"clActiveBorder", Bgr(180, 180, 180)},
    {"clInactiveBorder", Bgr(244, 247, 252)},
    {"clAppWorkSpace", Bgr(171, 171, 171)},
    {"clHighlight", Bgr(0, 120, 215)},
    {"clHighlightText", Bgr(255, 255, 255)},
    {"clBtnFace", Bgr(240, 240, 240)},
    {"clBtnShadow", Bgr(160, 160, 160)},
    {"clGrayText", Bgr(109, 109, 109)},
    {"clBtnText", Bgr(0, 0, 0)},
    {"clInactiveCaptionText", Bgr(0, 0, 0)},
    {"clBtnHighlight", Bgr(255, 255, 255)},
    {"cl3DDkShadow", Bgr(105, 105, 105)},
    {"cl3DLight", Bgr(227, 227, 227)},
    {"clInfoText", Bgr(0, 0, 0)},
    {"clInfoBk", Bgr(255, 255, 225)},
    {"", Bgr(0, 0, 0)},
    {"clHotLight", Bgr(0, 102, 204)},
    {"clGradientActiveCaption", Bgr(185, 209, 234)},
    {"clGradientInactiveCaption", Bgr(215, 228, 242)},
    {"clMenuHighlight", Bgr(0, 120, 215)},
    {"clMenuBar", Bgr(240, 240, 240)},
};

} // namespace

QString SystemColorName(int Index)
{
    if (Index < 0 || Index >= NumeroColoresSistema)
        return QString();
    return QString::fromLatin1(kColoresSistema[Index].nombre);
}

int SystemColorIndex(const QString& Name)
{
    // An empty name would otherwise match the nameless entry and return 25.
    if (Name.isEmpty())
        return -1;
    for (int i = 0; i < NumeroColoresSistema; ++i)
        if (Name == QLatin1String(kColoresSistema[i].nombre))
            return i;
    return -1;
}

TColor StandardSystemColor(int Index)
{
    if (Index < 0 || Index >= NumeroColoresSistema)
        return clBlack;
    return kColoresSistema[Index].valor;
}

TColor ColorToRGB(TColor Color)
{
    if (Color >= 0)
        return Color;
    if (const TCustomStyle* estilo = TStyleManager::ActiveStyle())
        return estilo->GetSystemColor(Color);
    // The lowest byte is the index: clBtnFace, 0xFF00000F, gives 15 and so RGB 240, 240, 240.
    return StandardSystemColor(Color & 0xFF);
}

QColor ColorToQColor(TColor Color)
{
    const uint32_t rgb = uint32_t(ColorToRGB(Color));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& Color)
{
    // Alpha is dropped and the high byte stays 0, so the result is never negative and never reads
    // as a system colour.
    return TColor(Color.red() | Color.green() << 8 | Color.blue() << 16);
}

namespace {
constexpr const char* PropiedadColorFuente = "_FontColor";
}

void ApplyControlColor(QWidget* Control, int Role, TColor Color)
{
    if (!Control)
        return;
    QPalette paleta = Control->palette();
    paleta.setColor(QPalette::ColorRole(Role), ColorToQColor(Color));
    Control->setPalette(paleta);
    // A plain child widget does not paint its Window role by itself; without this the parent's
    // background would show through.
    if (Role == QPalette::Window)
        Control->setAutoFillBackground(true);
}

TColor ControlFontColor(const QWidget* Control)
{
    if (!Control)
        return clWindowText;
    const QVariant valor = Control->property(PropiedadColorFuente);
    return valor.isValid() ? TColor(valor.toInt()) : clWindowText;
}

void SetControlFontColor(QWidget* Control, TColor Color)
{
    if (!Control)
        return;
    // Stored unresolved, so a system colour reads back as such.
    Control->setProperty(PropiedadColorFuente, int(Color));
    QPalette paleta = Control->palette();
    const QColor color = ColorToQColor(Color);
    // The Disabled group is left as it was, so a disabled control keeps its own text colour.
    for (QPalette::ColorRole rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        paleta.setColor(QPalette::Active, rol, color), paleta.setColor(QPalette::Inactive, rol, color);
    Control->setPalette(paleta);
}

QPixmap AutoTransparent(const QPixmap& Picture)
{
    if (Picture.isNull())
        return Picture;
    const QImage imagen = Picture.toImage();
    const QColor esquina = imagen.pixelColor(0, imagen.height() - 1);
    // A corner that is already partly transparent means the picture brings its own transparency,
    // so it is returned unchanged.
    if (esquina.alpha() < 255)
        return Picture;
    QPixmap resultado = Picture;
    // Each pixel of exactly the corner's colour becomes transparent, also inside the drawing and
    // not just around its edge.
    resultado.setMask(Picture.createMaskFromColor(esquina, Qt::MaskInColor));
    return resultado;
}
