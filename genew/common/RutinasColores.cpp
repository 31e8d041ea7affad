#include "genew/common/RutinasColores.h"

#include "platform/rtl/NumConv.h"

#include <iterator>

namespace {

struct ColorConNombre {
    const char16_t* espanol;
    const char16_t* constante;
    TColor valor;
};

// The first row of a value gives its Spanish name when written.
constexpr ColorConNombre kColores[] = {
    {u"Negro", u"clBlack", clBlack},
    {u"Rojo Oscuro", u"clMaroon", clMaroon},
    {u"Rojo", u"clRed", clRed},
    {u"Verde", u"clGreen", clGreen},
    {u"Oliva", u"clOlive", clOlive},
    {u"Verde Claro", u"clLime", clLime},
    {u"Amarillo", u"clYellow", clYellow},
    {u"Azul Marino", u"clNavy", clNavy},
    {u"Purpura", u"clPurple", clPurple},
    {u"Esmeralda", u"clTeal", clTeal},
    {u"Gris Oscuro", u"clDkGray", clDkGray},
    {u"Gris", u"clGray", clGray},
    {u"Gris Claro", u"clLtGray", clLtGray},
    {u"Plateado", u"clSilver", clSilver},
    {u"Azul", u"clBlue", clBlue},
    {u"Fucsia", u"clFuchsia", clFuchsia},
    {u"Aguamarina", u"clAqua", clAqua},
    {u"Blanco", u"clWhite", clWhite},
    {u"Gris Medio", u"clMedGray", clMedGray},
    {u"Verde Claro 2", u"clMoneyGreen", clMoneyGreen},
    {u"Azul Celeste", u"clSkyBlue", clSkyBlue},
    {u"Crema", u"clCream", clCream},
};

constexpr TColor Bgr(int r, int g, int b) { return TColor(r | g << 8 | b << 16); }

// Standard light desktop scheme, by system colour index.
constexpr TColor kColoresSistema[] = {
    Bgr(200, 200, 200), // 0 scroll bar
    Bgr(0, 0, 0),       // 1 desktop
    Bgr(153, 180, 209), // 2 active caption
    Bgr(191, 205, 219), // 3 inactive caption
    Bgr(240, 240, 240), // 4 menu
    Bgr(255, 255, 255), // 5 window
    Bgr(100, 100, 100), // 6 window frame
    Bgr(0, 0, 0),       // 7 menu text
    Bgr(0, 0, 0),       // 8 window text
    Bgr(0, 0, 0),       // 9 caption text
    Bgr(180, 180, 180), // 10 active border
    Bgr(244, 247, 252), // 11 inactive border
    Bgr(171, 171, 171), // 12 application workspace
    Bgr(0, 120, 215),   // 13 highlight
    Bgr(255, 255, 255), // 14 highlight text
    Bgr(240, 240, 240), // 15 button face
    Bgr(160, 160, 160), // 16 button shadow
    Bgr(109, 109, 109), // 17 grey text
    Bgr(0, 0, 0),       // 18 button text
    Bgr(0, 0, 0),       // 19 inactive caption text
    Bgr(255, 255, 255), // 20 button highlight
    Bgr(105, 105, 105), // 21 3D dark shadow
    Bgr(227, 227, 227), // 22 3D light
    Bgr(0, 0, 0),       // 23 info text
    Bgr(255, 255, 225), // 24 info background
    Bgr(0, 0, 0),       // 25 unused
    Bgr(0, 102, 204),   // 26 hot-tracked item
    Bgr(185, 209, 234), // 27 gradient active caption
    Bgr(215, 228, 242), // 28 gradient inactive caption
    Bgr(0, 120, 215),   // 29 menu highlight
    Bgr(240, 240, 240), // 30 menu bar
};

TResolverColorSistema& resolverSlot()
{
    static TResolverColorSistema resolver = nullptr;
    return resolver;
}

TColor ColorSistema(int indice)
{
    if (TResolverColorSistema resolver = resolverSlot())
        return resolver(indice);
    if (indice < 0 || indice >= int(std::size(kColoresSistema)))
        return clBlack;
    return kColoresSistema[indice];
}

} // namespace

void AsignarResolverColorSistema(TResolverColorSistema Resolver)
{
    resolverSlot() = Resolver;
}

TColor ColorDeNombre(const QString& Nombre)
{
    for (const ColorConNombre& c : kColores)
        if (Nombre == QStringView(c.espanol) || Nombre == QStringView(c.constante))
            return c.valor;
    return 0;
}

TColor ColorDeNombreONumero(const QString& Texto)
{
    const TColor color = ColorDeNombre(Texto);
    return color != 0 ? color : StrToIntDef(Texto, 0);
}

QString NombreColor(TColor Color)
{
    for (const ColorConNombre& c : kColores)
        if (c.valor == Color)
            return QString::fromUtf16(c.espanol);
    return QString::number(Color);
}

QString ColorAHexadecimal(TColor Color)
{
    // A system colour keeps its index in the lowest byte.
    const uint32_t rgb = uint32_t(Color < 0 ? ColorSistema(Color & 0xFF) : Color);
    return QStringLiteral("%1%2%3")
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

uint8_t EstiloFuenteDeNombre(const QString& Nombre)
{
    if (Nombre == u"fsBold" || Nombre == u"Negrita")
        return fsBold;
    if (Nombre == u"fsItalic" || Nombre == u"Italica")
        return fsItalic;
    if (Nombre == u"fsUnderline" || Nombre == u"Subrayado")
        return fsUnderline;
    if (Nombre == u"fsStrikeout" || Nombre == u"Tachado")
        return fsStrikeOut;
    return 255;
}

QString NombreEstiloFuente(TFontStyles Estilos)
{
    if (Estilos == TFontStyles{fsBold})
        return QStringLiteral("fsBold");
    if (Estilos == TFontStyles{fsItalic})
        return QStringLiteral("fsItalic");
    if (Estilos == TFontStyles{fsUnderline})
        return QStringLiteral("fsUnderline");
    if (Estilos == TFontStyles{fsStrikeOut})
        return QStringLiteral("fsStrikeout");
    return QString();
}
