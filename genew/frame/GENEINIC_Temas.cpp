/*
 * Applies the application's visual style and turns the matching theme settings into icons,
 * colours, backgrounds and logos for the forms. CargarEstiloAplicacion must come first, because
 * CargarConfiguracionTema looks up its section by the name of the active style.
 * CargarBitmapsEstandar should also precede it, since a theme replaces only the pictures it lists
 * and the built-in ones fill the gaps. The settings read stay in the Theme members, which the
 * colour getters, the background and the information image consult later. Without a style these
 * members are empty, and most getters hand back the colour they were given.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TStyleManager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStyle>

using namespace aspecto;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The parts are joined without a separator, so DirectorioEjecutable has to end in one.
QString CarpetaEstilos() { return DirectorioEjecutable + QStringLiteral("Styles/"); }

// The body of a section: the text after its header line up to the next "[".
QString CuerpoSeccion(const QString& Texto, const QString& Seccion)
{
    const QString cabecera = QLatin1Char('[') + Seccion + QLatin1Char(']');
    const qsizetype inicio = Texto.indexOf(cabecera);
    if (inicio < 0)
        return QString();
    // The body starts after the line break, so anything else on the header line is ignored. A
    // header on the very last line, with no break after it, has an empty body.
    qsizetype cuerpo = Texto.indexOf(QLatin1Char('\n'), inicio + cabecera.size());
    if (cuerpo < 0)
        return QString();
    ++cuerpo;
    // Any "[" ends the section, even one inside a value, so values in this file cannot contain
    // that character. With no further "[" the body runs to the end of the text.
    const qsizetype fin = Texto.indexOf(QLatin1Char('['), cuerpo);
    return Texto.mid(cuerpo, fin < 0 ? -1 : fin - cuerpo);
}

// A section that does not exist gives an empty list, so its lookups yield empty strings and the
// callers' defaults apply.
TStringList LineasSeccion(const QString& Texto, const QString& Seccion)
{
    TStringList lineas;
    lineas.SetText(CuerpoSeccion(Texto, Seccion));
    return lineas;
}

// Only the low byte of the index is combined with the system colour flag, so stray higher bits
// cannot alter the flag.
TColor ColorSistemaDelAspecto(int Indice) { return ColorToRGB(clSystemColor | (Indice & 0xFF)); }

// The embedded pictures must be registered before the first call, which CargarBitmapsEstandar sees
// to. An unknown name gives a null pixmap.
QPixmap Recurso(const char* Nombre) { return QPixmap(QStringLiteral(":/Bitmaps/%1.png").arg(QLatin1String(Nombre))); }

} // namespace

// The result tells whether the look asked for is in place. An empty name, "Windows" and "Basic"
// mean no style, and count as success. A missing or unreadable style file also ends with no style,
// but returns false.
bool CargarEstiloAplicacion(const QString& Nombre)
{
    // Set before the branches, so system colours are resolved the same way whether a style loads
    // or not.
    AsignarResolverColorSistema(&ColorSistemaDelAspecto);
    const QString archivo = CarpetaEstilos() + Nombre + QLatin1Char('.') + TStyleManager::FileExtension();
    if (Nombre.isEmpty() || Nombre == QLatin1String("Windows") || Nombre == QLatin1String("Basic")
        || !QFileInfo::exists(archivo)) {
        TStyleManager::SetStyle(nullptr);
        return Nombre.isEmpty() || Nombre == QLatin1String("Windows") || Nombre == QLatin1String("Basic");
    }
    try {
        TStyleManager::SetStyle(TStyleManager::LoadFromFile(archivo));
        return true;
    } catch (const EStyleError&) {
        TStyleManager::SetStyle(nullptr);
        return false;
    }
}

void TfGENEINIC::CargarBitmapsEstandar()
{
    // Registers the embedded pictures explicitly, which Qt requires when they are linked in from a
    // static library. It has to stay ahead of the Recurso calls.
    Q_INIT_RESOURCE(Bitmaps);
    BMPSeleccionado = Recurso("MANOD");
    BMPDocElectronicaON = Recurso("DOCEON");
    BMPDocElectronicaOFF = Recurso("DOCEOFF");
    // The general light starts out as the green picture. It is a separate member because a theme
    // can give it its own icon under "pbSemaforo".
    BMPSemaforo = Recurso("VNEVERDE");
    BMPSemaforoVNEVERDE = Recurso("VNEVERDE");
    BMPSemaforoVNEROJO = Recurso("VNEROJO");
    BMPSemaforoVNEAMBAR = Recurso("VNEAMBAR");
    BMPLedVerdeON = Recurso("LEDVON");
    BMPLedAmbarON = Recurso("LEDAON");
    BMPLedRojoON = Recurso("LEDRON");
    BMPContextMenuPanelControl = Recurso("CTXTMENU");
    BMPInformacion = Recurso("BTNINFORMACION");
}

// Everything from the previous theme is cleared first, so nothing of it survives a switch to no
// style. The BMP members are not reset here: going back to the built-in pictures takes a call to
// CargarBitmapsEstandar.
void TfGENEINIC::CargarConfiguracionTema()
{
    ThemeIcons = QPixmap();
    ThemeIconsList.Clear();
    ThemeColorSet.Clear();
    ThemeMenuIconsList.Clear();
    ThemeFeatures.clear();
    ThemeHintText.clear();
    if (!ModoEstilo())
        return;

    TStringList archivo;
    archivo.LoadFromFile(CarpetaEstilos() + QStringLiteral("ThemesConfig.ini"));
    const QString texto = archivo.Text();

    const TStringList porDefecto = LineasSeccion(texto, QStringLiteral("THEME_Default"));
    TStringList tema = LineasSeccion(texto, QStringLiteral("THEME_") + TStyleManager::ActiveStyleName());
    // A section without an IconSet is treated as missing: the whole of THEME_Default takes its
    // place, including the features and hint text read further down.
    QString juegoIconos = tema.Values(QStringLiteral("IconSet"));
    if (juegoIconos.isEmpty()) {
        tema = porDefecto;
        juegoIconos = tema.Values(QStringLiteral("IconSet"));
        if (juegoIconos.isEmpty())
            juegoIconos = QStringLiteral("DefaultIconSet");
    }
    // The same replacement applies here, but the icon set already chosen is kept. A theme with an
    // IconSet and no SectionColorSet thus uses its own icons with the colours, features and hint
    // of THEME_Default.
    QString juegoColores = tema.Values(QStringLiteral("SectionColorSet"));
    if (juegoColores.isEmpty()) {
        tema = porDefecto;
        juegoColores = tema.Values(QStringLiteral("SectionColorSet"));
        if (juegoColores.isEmpty())
            juegoColores = QStringLiteral("THEME_DEFAULTCOLORSET");
    }
    ThemeFeatures = tema.Values(QStringLiteral("ThemeFeatures"));
    ThemeHintText = tema.Values(QStringLiteral("ThemeHintText"));

    const QString rutaIconos = CarpetaEstilos() + juegoIconos + QStringLiteral(".png");
    QImage tira;
    // The icon strip is required, so failing to load it raises an error that tells a damaged file
    // from an absent one. At that point the features and hint text are set, while the colour and
    // icon lists are still empty.
    if (!tira.load(rutaIconos))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(rutaIconos, QFileInfo::exists(rutaIconos) ? QStringLiteral("Invalid picture")
                                                                              : QStringLiteral("No such file or directory")));

    // The colour set's name is used as the section name just as it stands, without the "THEME_"
    // prefix.
    ThemeColorSet = LineasSeccion(texto, juegoColores);

    // A button listed twice keeps its last position; an empty one is dropped.
    ThemeIconsList = LineasSeccion(texto, QStringLiteral("BUTTON_ICONS"));
    // SetValues writes to the first line with that name, the one a later lookup finds. With
    // "pbX=0,0" followed by "pbX=16,0", the step for the second line copies 16,0 into the first.
    for (int i = ThemeIconsList.Count() - 1; i >= 0; --i) {
        if (i >= ThemeIconsList.Count())
            continue;
        const QString nombre = ThemeIconsList.Names(i);
        if (!nombre.isEmpty())
            ThemeIconsList.SetValues(nombre, ThemeIconsList.ValueFromIndex(i));
    }

    const TStringList menus = LineasSeccion(texto, QStringLiteral("MENUBUTTONS"));
    for (int i = 0; i < menus.Count(); ++i) {
        if (menus[i].trimmed().isEmpty())
            continue;
        // The file lists an icon with its menu prefixes, and the list is built the other way round
        // for lookup by prefix: "pbNuevo=Agregar,Alta," becomes "Agregar=pbNuevo" and
        // "Alta=pbNuevo".
        QString prefijos = menus.ValueFromIndex(i);
        if (prefijos.endsWith(QLatin1Char(',')))
            prefijos.chop(1);
        for (const QString& prefijo : prefijos.split(QLatin1Char(',')))
            if (!prefijo.isEmpty())
                ThemeMenuIconsList.Add(prefijo + QLatin1Char('=') + menus.Names(i));
    }

    ThemeIcons = QPixmap(tira.size());
    // The strip is painted over the style's button face colour, so the icons cut from it are
    // opaque and blend into a button. This has to precede the AsignarIcono calls, which copy from
    // the result.
    ThemeIcons.fill(ColorToQColor(GetStyleSystemColor(clBtnFace)));
    {
        QPainter pintor(&ThemeIcons);
        pintor.drawImage(0, 0, tira);
    }

    AsignarIcono(QStringLiteral("pbSeleccionado"), BMPSeleccionado);
    AsignarIcono(QStringLiteral("pbDocumentacionElectronicaON"), BMPDocElectronicaON);
    AsignarIcono(QStringLiteral("pbDocumentacionElectronica"), BMPDocElectronicaOFF);
    AsignarIcono(QStringLiteral("pbSemaforoROJO"), BMPSemaforoVNEROJO);
    AsignarIcono(QStringLiteral("pbSemaforoAMBAR"), BMPSemaforoVNEAMBAR);
    AsignarIcono(QStringLiteral("pbSemaforoVERDE"), BMPSemaforoVNEVERDE);
    AsignarIcono(QStringLiteral("pbSemaforo"), BMPSemaforo);
    AsignarIcono(QStringLiteral("pbContextMenuPanelControl"), BMPContextMenuPanelControl);
    AsignarIcono(QStringLiteral("pbLedVerde"), BMPLedVerdeON);
    AsignarIcono(QStringLiteral("pbLedAmbar"), BMPLedAmbarON);
    AsignarIcono(QStringLiteral("pbLedRojo"), BMPLedRojoON);
    AsignarIcono(QStringLiteral("pbInformacion"), BMPInformacion);
}

void TfGENEINIC::AsignarIcono(const QString& NombreBoton, QPixmap& BitMap, const QString& Opciones) const
{
    Q_UNUSED(Opciones);
    // The theme gives a position as "x,y" in pixels: "32,16" copies the 16 by 16 square that
    // starts there. A button not listed yields an empty text, both numbers fail to parse and
    // become -1, and the picture passed in stays as it was.
    const QStringList posicion = ThemeIconsList.Values(NombreBoton).split(QLatin1Char(','));
    bool ok = false;
    int x = posicion.value(0).trimmed().toInt(&ok);
    if (!ok)
        x = -1;
    int y = posicion.value(1).trimmed().toInt(&ok);
    if (!ok)
        y = -1;
    if (x == -1 && y == -1)
        return;
    BitMap = ThemeIcons.copy(x, y, 16, 16);
}

TColor TfGENEINIC::GetStyleSystemColor(TColor Color) const
{
    // This exception goes first because otherwise the colour would be returned as the system
    // constant instead of plain black.
    if (AspectoSinEstilo() && Color == clWindowText)
        return clBlack;
    if (ModoEstilo())
        return TStyleManager::GetSystemColor(Color);
    return Color;
}

// Without a style the answer is the control's own Color property, or 0 if it cannot be read. With
// one, the class decides, and classes not named here share the panel's colour.
TColor TfGENEINIC::GetStyleColor(TComponent* Control) const
{
    if (!ModoEstilo()) {
        TColor color = 0;
        return LeerColor(Control, "Color", color) ? color : 0;
    }
    if (EsDeClase(Control, "TPanel"))
        return TStyleManager::GetStyleColor(QStringLiteral("scPanel"));
    if (EsDeClase(Control, "TDBEdit"))
        return TStyleManager::GetStyleColor(QStringLiteral("scEdit"));
    if (EsDeClase(Control, "TListView"))
        return TStyleManager::GetStyleColor(QStringLiteral("scListView"));
    if (EsDeClase(Control, "TTreeView")) {
        // The colour its own drawing fills with.
        if (auto* w = qobject_cast<QWidget*>(Control->AsQObject()))
            return QColorToColor(w->palette().color(QPalette::Base));
    }
    return TStyleManager::GetStyleColor(QStringLiteral("scPanel"));
}

TColor TfGENEINIC::GetStyleFontColor(const QString& StyleFont, TColor DefaultColor) const
{
    if (!ModoEstilo())
        return DefaultColor;
    // Only these two fonts are taken from the style; other names get the caller's default even
    // while a style is active.
    if (StyleFont == QLatin1String("sfGridItemNormal") || StyleFont == QLatin1String("sfTextLabelNormal"))
        return TStyleManager::GetStyleFontColor(StyleFont);
    return DefaultColor;
}

TColor TfGENEINIC::GetBetterColor(TColor Color) const
{
    if (AspectoSinEstilo() && Color == clWindowText)
        return clBlack;
    if (!ModoEstilo())
        return Color;
    // White and black stand for background and text, so they follow the style's window colours and
    // not the theme's colour set. Other colours are looked up there by name, and one without a
    // name is returned unchanged.
    if (Color == clWhite)
        return TStyleManager::GetSystemColor(clWindow);
    if (Color == clBlack)
        return TStyleManager::GetSystemColor(clWindowText);
    const QString nombre = NombreColorVCL(Color);
    if (nombre.isEmpty())
        return Color;
    try {
        return ColorDeTexto(ThemeColorSet.Values(nombre));
    } catch (const EConvertError&) {
        // A colour set line that is no colour counts as a missing one.
        return clBlack;
    }
}

// Grado is a percentage: 0 keeps the colour and 100 gives black. Values above 100 also end in
// black, and negative ones lighten up to the limit of 255. Only the three low bytes are used, so a
// system colour must be resolved to its real value before the call.
TColor TfGENEINIC::OscurecerColor(TColor Color, int Grado)
{
    const uint32_t valor = uint32_t(Color);
    // Exact arithmetic: channel × (100 − Grado) / 100, a half to the even neighbour.
    auto canal = [Grado](int c) {
        const qint64 n = qint64(c) * (100 - qint64(Grado));
        if (n <= 0)
            return 0;
        qint64 q = n / 100;
        const qint64 r = n % 100;
        // With Grado 50, channel 101 gives 50.5 and becomes 50, while 103 gives 51.5 and becomes
        // 52.
        if (r > 50 || (r == 50 && q % 2 != 0))
            ++q;
        return int(std::min<qint64>(q, 255));
    };
    // Red sits in the lowest byte and blue in the third, and the sum at the end puts them back in
    // that order.
    const int rojo = canal(int(valor & 0xFF));
    const int verde = canal(int((valor >> 8) & 0xFF));
    const int azul = canal(int((valor >> 16) & 0xFF));
    return TColor(rojo + verde * 256 + azul * 65536);
}

void TfGENEINIC::SetDBGridStyleColor(TComponent* DBGrid, const QString& Opciones) const
{
    if (!DBGrid)
        return;
    const bool estilo = ModoEstilo();
    // Each branch undoes the other, so a grid can switch between read-only and editable. Removing
    // "seClient" lets the grid's own Color show in place of the style's, and adding it gives the
    // client area back to the style. FixedColor is touched only while a style is active.
    if (Opciones.contains(QLatin1String("ReadOnly"))) {
        AsignarPropiedad(DBGrid, "Color", int(ColorFondoInfo));
        if (estilo)
            AsignarPropiedad(DBGrid, "FixedColor", int(ColorFondoFijo));
        QuitarDeConjunto(DBGrid, "StyleElements", QStringLiteral("seClient"));
    } else {
        AsignarPropiedad(DBGrid, "Color", int(GetStyleSystemColor(clWindow)));
        if (estilo)
            AsignarPropiedad(DBGrid, "FixedColor", int(GetStyleSystemColor(clBtnFace)));
        AgregarAConjunto(DBGrid, "StyleElements", QStringLiteral("seClient"));
    }
}

void TfGENEINIC::DrawBitmapInCanvas(QPainter* Canvas, const QPixmap& Bitmap, QRect DestRect, int OffSet)
{
    if (!Canvas || Bitmap.isNull())
        return;
    QRect r = DestRect;
    // The width passed in is ignored: the strip is 20 pixels, the icon plus 4. An OffSet other
    // than -1 moves only the left edge: with a strip from 100 to 119 and an OffSet of 104, 16
    // pixels remain.
    r.setWidth(16 + 4);
    if (OffSet != -1)
        r.setLeft(OffSet);
    const int x = r.left() + (r.width() - Bitmap.width()) / 2;
    const int y = r.top() + (r.height() - Bitmap.height()) / 2;
    // The cell's colour where the icon goes; a painter on a window gives its background.
    QColor fondo = Canvas->background().color();
    // The pixel has to be read before fillRect covers it. The bounds check keeps the painter's
    // background colour when the icon starts outside the image.
    if (auto* imagen = dynamic_cast<QImage*>(Canvas->device())) {
        if (imagen->rect().contains(x, y))
            fondo = imagen->pixelColor(x, y);
    } else if (auto* mapa = dynamic_cast<QPixmap*>(Canvas->device())) {
        if (mapa->rect().contains(x, y))
            fondo = mapa->toImage().pixelColor(x, y);
    }
    Canvas->fillRect(r, fondo);
    Canvas->drawPixmap(x, y, AutoTransparent(Bitmap));
}

QString TfGENEINIC::GetListaEstilos()
{
    TStringList lista;
    const QDir carpeta(CarpetaEstilos());
    const QStringList archivos = carpeta.entryList({QStringLiteral("*.") + TStyleManager::FileExtension()},
                                                   QDir::Files, QDir::Unsorted);
    // The name ends at the first dot. CargarEstiloAplicacion adds the extension back, so a style
    // file's name must contain no other dot to be found again.
    for (const QString& archivo : archivos)
        lista.Add(archivo.section(QLatin1Char('.'), 0, 0));
    return lista.Text();
}

// Looks for two images by name, ignoring case: "Image1" takes the background and "ImagenKVO"
// becomes the theme's information button. The "Basic" look leaves both untouched.
void TfGENEINIC::AsignarBackgroundTema(TForm* AForm)
{
    if (!AForm || AspectoAplicacion == QLatin1String("Basic"))
        return;
    for (int i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* c = AForm->Components(i);
        auto* imagen = dynamic_cast<TImage*>(c);
        if (!imagen)
            continue;
        if (c->Name().compare(QLatin1String("Image1"), Qt::CaseInsensitive) == 0) {
            QPixmap fondo;
            const QString propio = ModoEstilo() ? AspectoAplicacion + QStringLiteral("Background.jpg")
                                                : QStringLiteral("DefaultBackground.jpg");
            // The theme's own background is tried first, then the default one.
            if (!fondo.load(CarpetaEstilos() + propio) && !fondo.load(CarpetaEstilos() + QStringLiteral("DefaultBackground.jpg"))) {
                // No background: a picture one pixel high.
                fondo = QPixmap(qMax(1, imagen->width()), 1);
                fondo.fill(Qt::transparent);
            }
            imagen->SetPicture(fondo);
        } else if (c->Name().compare(QLatin1String("ImagenKVO"), Qt::CaseInsensitive) == 0) {
            // After this rename a later call on the same form no longer finds "ImagenKVO", so the
            // setup below is done once per form.
            c->SetName(QStringLiteral("InfoTheme"));
            QPixmap informacion;
            if (fGENEMENS && fGENEMENS->ImagenInformacion)
                informacion = fGENEMENS->ImagenInformacion->Picture();
            if (informacion.isNull())
                informacion = imagen->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
            imagen->SetPicture(informacion);
            // The size is settled before the position, because move() uses the image's width: in a
            // form 1000 wide, a 32 pixel picture goes to x = 944, which leaves 24 free on the
            // right.
            imagen->adjustSize();
            int arriba = 24;
            if (ModalidadInterfazOperativa == QLatin1String("Tabulada") || ModalidadInterfazOperativa == QLatin1String("Auto"))
                arriba += ScaleValue(22);
            const TForm* principal = FormularioPrincipal();
            const int anchoCliente = principal ? principal->width() : AForm->width();
            imagen->move(anchoCliente - imagen->width() - 24, arriba);
            imagen->setCursor(Qt::PointingHandCursor);
            QString pista = CRLF;
            // The hint's parts are separated by "·". A part starting with "URL=" is kept out of
            // the tooltip but still counts for visibility, so a theme that gives only an address
            // shows the button too.
            const QStringList elementos = ThemeHintText.isEmpty() ? QStringList() : ThemeHintText.split(u'·');
            for (const QString& elemento : elementos)
                if (elemento.section(QLatin1Char('='), 0, 0) != QLatin1String("URL") || !elemento.contains(QLatin1Char('=')))
                    pista += QStringLiteral("  ") + elemento + QStringLiteral("  ") + CRLF;
            imagen->setToolTip(pista);
            imagen->setVisible(!elementos.isEmpty());
            // The handler keeps a pointer to this frame, so the frame must outlive the image.
            imagen->OnClick = [this](TComponent* Sender) { OnImagenKVOClick(Sender); };
        }
    }
}

void TfGENEINIC::OnImagenKVOClick(TComponent* Sender)
{
    Q_UNUSED(Sender);
    // The hint text is read at the moment of the click, so the address belongs to the theme then
    // loaded. It runs from after "URL=" to the next "·" or to the end.
    const qsizetype inicio = ThemeHintText.indexOf(QLatin1String("URL="));
    if (inicio < 0)
        return;
    const QString direccion = ThemeHintText.mid(inicio + 4).section(u'·', 0, 0).trimmed();
    // Only a web page: the theme's text never opens files or programs.
    const QString pagina = DireccionPaginaWeb(direccion);
    if (!pagina.isEmpty())
        ShowWebBrowser(pagina, QString());
}

namespace {

// Judges by the file name alone, not its content. The type comes back in capitals with its dot,
// and an empty string means an extension not listed.
QString TipoLogo(const QString& Path)
{
    const QString ruta = Path.toUpper();
    for (const char* tipo : {".PNG", ".BMP", ".JPG", ".JPEG"})
        if (ruta.endsWith(QLatin1String(tipo)))
            return QLatin1String(tipo);
    return QString();
}

// The picture on white with its red drawn see-through.
QPixmap SobreBlanco(const QPixmap& Imagen)
{
    QPixmap resultado(Imagen.size());
    resultado.fill(Qt::white);
    {
        QPainter pintor(&resultado);
        pintor.drawPixmap(0, 0, Imagen);
    }
    // The mask is made after painting on white, and only exact pure red becomes see-through: a
    // half-transparent red has already mixed with the white and stays. The painter's block must be
    // closed first, since Qt does not allow a mask to be set on a pixmap still being painted.
    resultado.setMask(resultado.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    return resultado;
}

} // namespace

void TfGENEINIC::AsignarLogoEmpresa(TImage* Imagen, const QString& Path) const
{
    if (!Imagen)
        return;
    // Hidden at the start and shown only at the end, so a disabled option or an unreadable file
    // leaves no old logo on the menu.
    Imagen->hide();
    if (!VisualizarLogoEmpresaEnMenu)
        return;
    // Only a regular file is read: a FIFO or a device would block the menu.
    QPixmap logo;
    if (!LoadFromFile(&logo, Path))
        return;
    const QString tipo = TipoLogo(Path);
    if (tipo == QLatin1String(".PNG")) {
        logo = SobreBlanco(logo);
    } else if (tipo.isEmpty()) {
        // Only a picture of an unlisted type gets a border. The pen is 2 wide and centred on its
        // line, so insetting the rectangle by 1 keeps the whole stroke inside the picture.
        QPainter pintor(&logo);
        pintor.setPen(QPen(ColorToQColor(GetStyleSystemColor(clWindowText)), 2));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRect(QRectF(1, 1, logo.width() - 2, logo.height() - 2));
    }
    Imagen->SetPicture(logo);
    Imagen->show();
}

// Here JPEG pictures get the white ground and the see-through red as well, unlike in the menu. An
// unreadable file gives a null pixmap, and a control with no area gets the picture without bands.
QPixmap TfGENEINIC::LogoEmpresaInforme(const QString& Path, QSize Control)
{
    QPixmap imagen;
    if (!LoadFromFile(&imagen, Path))
        return QPixmap();
    const QString tipo = TipoLogo(Path);
    if (tipo == QLatin1String(".PNG") || tipo == QLatin1String(".JPG") || tipo == QLatin1String(".JPEG"))
        imagen = SobreBlanco(imagen);
    if (Control.width() <= 0 || Control.height() <= 0)
        return imagen;
    // The control's proportions, the picture's own kept: blank bands where it does not reach.
    QSize tamano;
    QPoint origen;
    if (imagen.width() >= imagen.height()) {
        // A 200 by 100 picture for a square control becomes 200 by 200, with the picture 50 pixels
        // down. The product is made in 64 bits so that large pictures do not overflow it.
        tamano = QSize(imagen.width(), int(qint64(imagen.width()) * Control.height() / Control.width()));
        origen = QPoint(0, (tamano.height() - imagen.height()) / 2);
    } else {
        // The upright case mirrors it: 100 by 200 for a control of 300 by 100 becomes 600 by 200,
        // with the picture 250 pixels in.
        tamano = QSize(int(qint64(imagen.height()) * Control.width() / Control.height()), imagen.height());
        origen = QPoint((tamano.width() - imagen.width()) / 2, 0);
    }
    // The division can round down to 0 for a very flat or narrow control. At least one pixel is
    // kept each way, because a painter cannot work on an empty pixmap.
    QPixmap resultado(tamano.expandedTo(QSize(1, 1)));
    resultado.fill(Qt::white);
    {
        QPainter pintor(&resultado);
        pintor.drawPixmap(origen, imagen);
    }
    return resultado;
}
