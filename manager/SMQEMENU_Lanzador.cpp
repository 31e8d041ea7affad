// The launcher: the special-application items and the picture buttons of
// the main window, and the start of the module programs.
#include "manager/SMQEMENU.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLayout>
#include <QMdiArea>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QTextOption>
#include <exception>
#include <vector>

namespace {

// Builds the grid of twelve picture buttons and turns menu choices into started programs. A button
// starts nothing itself: it clicks the enabled menu items whose Tag equals its number, so grid and
// menu share one path that ends in Lanzar. Commands come from this INI section, or for special
// applications first from the Configuracion table. Pictures are drawn as QImage, possibly ahead of
// time in a background task, and become pixmaps in the image list of the current look before the
// buttons take them. Buttons and filled lists are kept, so the grid can be built again.
const QString SeccionAplicaciones = QStringLiteral("Aplicaciones");

// Ties a program to its INI key and to the command used when that key has no value. Both texts are
// read as Latin-1, so they should stay plain ASCII.
struct TDefinicionPrograma {
    TProgramaGestor programa;
    const char* clave;
    const char* defecto;
};

// A program without a row here resolves to an empty command in EjecutableProgramaGestor. The
// special applications are not listed because their keys are built from their number.
const TDefinicionPrograma Programas[] = {
    {TProgramaGestor::Finanzas, "EjecutableFinanzas", "QXFINANZAS"},
    {TProgramaGestor::Comercial, "EjecutableComercial", "QXCOMERCIAL"},
    {TProgramaGestor::Almacen, "EjecutableAlmacen", "QXALMACEN"},
    {TProgramaGestor::Compras, "EjecutableCompras", "QXCOMPRAS"},
    {TProgramaGestor::Calidad, "EjecutableCalidad", "QXCALIDAD"},
    {TProgramaGestor::Produccion, "EjecutableProduccion", "QXPRODUCCION"},
    {TProgramaGestor::Obras, "EjecutableObras", "QXOBRAS"},
    {TProgramaGestor::Personal, "EjecutablePersonal", "QXPERSONAL"},
    {TProgramaGestor::ConversorIBAN, "EjecutableConversorIBAN", "QXCCCIBAN"},
    {TProgramaGestor::ConversorIVA, "EjecutableConversorIVA", "QXTIPOSIVA"},
};

QString LeerAplicacion(const QString& Clave, const QString& Defecto)
{
    return TModuloDatos::LeerValorArchivoINI(ArchivoINI, SeccionAplicaciones, Clave, Defecto).trimmed();
}

// A program named without a folder is the one beside this program, as the
// start in the program's folder finds it; without one there the name is
// looked for on the system's path. ".exe" names find the binary without it.
QString ComandoEnCarpetaPrograma(const QString& Comando)
{
    const QString texto = Comando.trimmed();
    QString programa;
    qsizetype fin = 0;
    if (texto.startsWith(QLatin1Char('"'))) {
        // For "Mi Prog.exe" /a with its quotes, the closing quote is at 12, the name is the 11
        // characters between the quotes, and fin is 13, where the arguments begin. Without a
        // closing quote the whole rest is the name and no arguments remain.
        const qsizetype cierre = texto.indexOf(QLatin1Char('"'), 1);
        programa = texto.mid(1, cierre < 0 ? -1 : cierre - 1);
        fin = cierre < 0 ? texto.size() : cierre + 1;
    } else {
        // An unquoted name ends at the first space, so a program name containing spaces has to be
        // quoted.
        fin = texto.indexOf(QLatin1Char(' '));
        if (fin < 0)
            fin = texto.size();
        programa = texto.left(fin);
    }
    // A name with a "/" already says where the program is and is left alone.
    if (programa.isEmpty() || programa.contains(QLatin1Char('/')) || DirectorioEjecutable.isEmpty())
        return texto;
    QString sinExtension = programa;
    if (sinExtension.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        sinExtension.chop(4);
    const QDir carpeta(DirectorioEjecutable);
    QString hallado;
    // File names are case sensitive here, so the folder is listed and compared without regard to
    // case: QXFINANZAS finds qxfinanzas. The name as written goes through the whole folder first,
    // so it wins over the one without ".exe". Files lacking execute permission are not considered.
    for (const QString& candidato : {programa, sinExtension}) {
        for (const QFileInfo& f : carpeta.entryInfoList(QDir::Files | QDir::Executable)) {
            if (f.fileName().compare(candidato, Qt::CaseInsensitive) == 0) {
                hallado = f.fileName();
                break;
            }
        }
        if (!hallado.isEmpty())
            break;
    }
    if (hallado.isEmpty())
        return texto;
    // The "./" holds only while the current folder is DirectorioEjecutable, which Lanzar sets
    // before it asks for the command. "QXFINANZAS.exe /a" may thus become "./qxfinanzas /a".
    QString ruta = QStringLiteral("./") + hallado;
    // The quotes around the original name were removed above, so a found name with a space needs
    // them again.
    if (ruta.contains(QLatin1Char(' ')))
        ruta = QLatin1Char('"') + ruta + QLatin1Char('"');
    // The rest starts with the separating space, if there is one, so the arguments follow exactly
    // as written.
    return ruta + texto.mid(fin);
}

void Lanzar(const QString& Comando)
{
    // This changes the current folder of the whole process and it is not put back, so relative
    // paths used afterwards start from the program's folder.
    if (!DirectorioEjecutable.isEmpty())
        QDir::setCurrent(DirectorioEjecutable);
    EjecutarPrograma(ComandoEnCarpetaPrograma(Comando), QStringLiteral("Normal"));
}

QString ParametrosEntrada() { return fGENEINIC ? fGENEINIC->GetParametrosEntrada() : QString(); }

// The text after "BackgroundColor=" up to the next ",", as a colour.
TColor ColorFuenteTema(const QString& Caracteristicas)
{
    const qsizetype inicio = Caracteristicas.indexOf(QLatin1String("BackgroundColor="));
    if (inicio < 0)
        return clWhite;
    // 16 is the length of "BackgroundColor=". The value ends at the next comma or at the end of
    // the text.
    QString valor = Caracteristicas.mid(inicio + 16).section(QLatin1Char(','), 0, 0).trimmed();
    bool numero = false;
    int color = 0;
    // A leading "$" marks hexadecimal, so "$FF" and "255" give the same colour. Text that does not
    // parse gives white, as a missing entry does.
    if (valor.startsWith(QLatin1Char('$')))
        color = valor.mid(1).toInt(&numero, 16);
    else
        color = valor.toInt(&numero);
    return numero ? TColor(color) : clWhite;
}

// The box the name is written in on a launcher picture.
const QRectF CajaTextoImagen(14, 14, 100, 100);

// A launcher picture: the module's name on a coloured tile, and beside it
// the same tile greyed for the disabled button.
QImage ImagenModulo(const QString& Texto, const QColor& Fondo, const QColor& Letra, int Pixeles)
{
    // Two cells of 128 by 128 side by side, normal on the left and disabled on the right; the
    // buttons split the picture with SetNumGlyphs(2), so both must change together.
    QImage imagen(256, 128, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QFont fuente = FuenteImagenesLanzador(Pixeles);
    pintor.setFont(fuente);
    // The name's lines are laid out once for both tiles.
    QStaticText texto(Texto);
    texto.setTextFormat(Qt::PlainText);
    // The width makes long names wrap at their spaces, which is why LetraImagenesLanzador measures
    // single words.
    texto.setTextWidth(CajaTextoImagen.width());
    texto.setTextOption(QTextOption(Qt::AlignHCenter));
    // Laid out with the same font the painter uses, so that the size read next is the size drawn.
    texto.prepare(QTransform(), fuente);
    const QSizeF tamano = texto.size();
    for (int celda = 0; celda < 2; ++celda) {
        const QRectF marco(celda * 128 + 8, 8, 112, 112);
        QColor fondo = Fondo;
        QColor letra = Letra;
        if (celda == 1) {
            // The disabled tile keeps the brightness of its colour as a grey and is partly
            // transparent.
            const int gris = qGray(Fondo.rgb());
            fondo = QColor(gris, gris, gris, 160);
            letra = QColor(235, 235, 235);
        }
        QPainterPath camino;
        camino.addRoundedRect(marco, 14, 14);
        pintor.fillPath(camino, fondo);
        pintor.setPen(letra);
        const QRectF caja = CajaTextoImagen.translated(celda * 128, 0);
        // Centres the lines by their total height: a text 40 high starts at 14 + (100 - 40) / 2 =
        // 44.
        pintor.drawStaticText(QPointF(caja.left(), caja.top() + (caja.height() - tamano.height()) / 2), texto);
    }
    return imagen;
}

} // namespace

// Measuring and drawing both take their font from here, so a word that was found to fit also fits
// when drawn. The size is in pixels because the tiles have a fixed pixel size.
QFont FuenteImagenesLanzador(int Pixeles)
{
    QFont fuente;
    fuente.setBold(true);
    fuente.setPixelSize(Pixeles);
    return fuente;
}

int LetraImagenesLanzador(const QStringList& Nombres)
{
    // Sized for the longest word, never per name: the tiles side by side
    // would otherwise show their names in different sizes.
    constexpr int kMayor = 17;
    constexpr int kMenor = 8;
    // Sizes 17 down to 9 are measured, and the first at which every word fits the box's width of
    // 100 is taken. If none fits, 8 is returned without measuring. An empty list gives 17.
    for (int pixeles = kMayor; pixeles > kMenor; --pixeles) {
        const QFontMetricsF medidas(FuenteImagenesLanzador(pixeles));
        bool caben = true;
        for (const QString& nombre : Nombres)
            for (const QString& palabra : nombre.split(u' ', Qt::SkipEmptyParts))
                caben = caben && medidas.horizontalAdvance(palabra) <= CajaTextoImagen.width();
        if (caben)
            return pixeles;
    }
    return kMenor;
}

QString EjecutableProgramaGestor(TProgramaGestor Programa)
{
    for (const TDefinicionPrograma& p : Programas)
        if (p.programa == Programa)
            return LeerAplicacion(QString::fromLatin1(p.clave), QString::fromLatin1(p.defecto));
    return QString();
}

QString EjecutableApEspecialDefecto(int n)
{
    // For n = 3 the key is EjecutableApEspecial3 and the default QXESPECIAL3.
    return LeerAplicacion(QStringLiteral("EjecutableApEspecial%1").arg(n), QStringLiteral("QXESPECIAL%1").arg(n));
}

namespace {

// The twelve pictures of a look; drawn off the window's thread.
std::vector<QImage> DibujarImagenesLanzador(TAspectoLanzador Aspecto)
{
    // The order is that of the buttons and menu Tags less one: "Finanzas" at 0 belongs to button
    // 1. The colours below follow the same order, so a change in one list needs the same change in
    // the other.
    const char* const nombres[] = {"Finanzas", "Comercial", "Almacén", "Compras", "Calidad", "Producción",
                                   "Obras", "Personal", "Aplicación Especial 1", "Aplicación Especial 2",
                                   "Aplicación Especial 3", "Aplicación Especial 4"};
    const QColor colores[] = {QColor(0x1F, 0x6F, 0xB2), QColor(0x2E, 0x8B, 0x57), QColor(0xB8, 0x86, 0x0B),
                              QColor(0x8B, 0x45, 0x13), QColor(0x6A, 0x5A, 0xCD), QColor(0xC0, 0x39, 0x2B),
                              QColor(0x5D, 0x6D, 0x7E), QColor(0x16, 0xA0, 0x85), QColor(0x7F, 0x8C, 0x8D),
                              QColor(0x7F, 0x8C, 0x8D), QColor(0x7F, 0x8C, 0x8D), QColor(0x7F, 0x8C, 0x8D)};
    QStringList textos;
    for (const char* nombre : nombres)
        textos << QString::fromUtf8(nombre);
    const int pixeles = LetraImagenesLanzador(textos);
    // QImage can be painted outside the window's thread, which QPixmap does not generally allow;
    // the conversion is left to CrearImagenesLanzador.
    std::vector<QImage> imagenes;
    for (int i = 0; i < 12; ++i) {
        const QString& texto = textos[i];
        switch (Aspecto) {
        case TAspectoLanzador::Claro:
            imagenes.push_back(ImagenModulo(texto, colores[i].lighter(115), Qt::white, pixeles));
            break;
        case TAspectoLanzador::Sencillo:
            imagenes.push_back(ImagenModulo(texto, QColor(0xD4, 0xD0, 0xC8), colores[i].darker(130), pixeles));
            break;
        case TAspectoLanzador::Oscuro:
            imagenes.push_back(ImagenModulo(texto, colores[i].darker(170), QColor(0xF0, 0xF0, 0xF0), pixeles));
            break;
        }
    }
    return imagenes;
}

} // namespace

TAspectoLanzador TfSMQEMENU::AspectoLanzador() const
{
    const QString caracteristicas = fGENEINIC ? fGENEINIC->ThemeFeatures : QString();
    // A styled look needs "Coat" among the modes and an appearance other than Windows or Basic.
    // Otherwise the plain look is used, whatever the theme's features say.
    const bool conEstilo = ModosAplicacion.contains(QLatin1String("Coat"))
                           && AspectoAplicacion != QLatin1String("Windows") && AspectoAplicacion != QLatin1String("Basic");
    if (!conEstilo)
        return TAspectoLanzador::Sencillo;
    return caracteristicas.contains(QLatin1String("Dark")) ? TAspectoLanzador::Oscuro : TAspectoLanzador::Claro;
}

TImageList* TfSMQEMENU::ListaImagenes(TAspectoLanzador Aspecto) const
{
    // The list numbers do not follow the order of the looks: the plain one uses ImageList2,
    // reached after the switch.
    switch (Aspecto) {
    case TAspectoLanzador::Claro: return ImageList1;
    case TAspectoLanzador::Oscuro: return ImageList3;
    case TAspectoLanzador::Sencillo: break;
    }
    return ImageList2;
}

void TfSMQEMENU::EmpezarImagenesLanzador()
{
    // Drawn on another core while the login is checked.
    const TAspectoLanzador aspecto = AspectoLanzador();
    // The future is valid from the start of the task until its result is taken, so a second call
    // cannot start another drawing, nor can one for a list already filled.
    if (m_imagenesEnCurso.valid() || ListaImagenes(aspecto)->Count() > 0)
        return;
    // Kept beside the future so that CrearImagenesLanzador can tell whether the pictures being
    // drawn are for the look it needs.
    m_aspectoEnCurso = aspecto;
    // The async policy is given explicitly because the default one may put off the work until
    // get(), and nothing would be gained during the login.
    m_imagenesEnCurso = std::async(std::launch::async, DibujarImagenesLanzador, m_aspectoEnCurso);
}

void TfSMQEMENU::CrearImagenesLanzador(TAspectoLanzador Aspecto)
{
    // Only the look in use is drawn, the first time the launcher shows it.
    TImageList* lista = ListaImagenes(Aspecto);
    if (lista->Count() > 0)
        return;
    std::vector<QImage> imagenes;
    // get() waits if the drawing is still going on, rethrows an exception from it, and leaves the
    // future invalid. If the look has changed since, the pictures are drawn here instead.
    if (m_imagenesEnCurso.valid() && m_aspectoEnCurso == Aspecto)
        imagenes = m_imagenesEnCurso.get();
    else
        imagenes = DibujarImagenesLanzador(Aspecto);
    // Added in drawing order, so button i finds its picture at index i - 1.
    for (QImage& imagen : imagenes)
        lista->Add(QPixmap::fromImage(std::move(imagen)));
}

void TfSMQEMENU::ConstruirMenuAplicaciones()
{
    TMenuItem* aplicaciones = Item(QStringLiteral("Aplicaciones1"));
    for (int i = 0; i < aplicaciones->Count(); ++i)
        aplicaciones->Items(i)->SetEnabled(true);

    // Indexed by application number from 1 to 5; element 0 stays unused.
    QString nombres[6];
    bool abierta = false;
    try {
        // Without the main frame the table is opened directly, and the comma expression gives true
        // unless Open() throws.
        abierta = fGENEINIC ? fGENEINIC->AperturaTablaOK(Configuracion) : (Configuracion->Open(), true);
    } catch (const std::exception&) {
        abierta = false; // already told; no special applications
    }
    // An empty table or a missing field leaves the name empty, which hides the menu entry below.
    if (abierta && !Configuracion->IsEmpty())
        for (int n = 1; n <= 5; ++n)
            if (TField* campo = Configuracion->FindField(QStringLiteral("NombreApEspecial%1").arg(n)))
                nombres[n] = campo->AsString();
    Configuracion->Close();
    bool terceraFila = false;
    for (int n = 1; n <= 5; ++n) {
        TMenuItem* item = Item(QStringLiteral("AplicacionEspecial%1").arg(n));
        item->SetCaption(nombres[n]);
        item->SetVisible(!nombres[n].isEmpty());
        // The grid has eight modules and four special applications. The fifth one exists in the
        // menu alone, so it does not call for a third row.
        if (n <= 4 && !nombres[n].isEmpty())
            terceraFila = true;
    }

    const QString caracteristicas = fGENEINIC ? fGENEINIC->ThemeFeatures : QString();
    const TAspectoLanzador aspecto = AspectoLanzador();
    TImageList* glifos = ListaImagenes(aspecto);
    // Has to come before the loop, which takes its glyphs from this list.
    CrearImagenesLanzador(aspecto);
    const QFont base = FuenteAplicacion ? *FuenteAplicacion : font();
    const int W = FormClientWidth / 4;
    const int H = FormClientHeight / 3;

    // The menu items by Tag, taken once.
    std::vector<TMenuItem*> items;
    for (int k = 0; k < ComponentCount(); ++k)
        if (auto* item = dynamic_cast<TMenuItem*>(Components(k)))
            items.push_back(item);

    for (int i = 1; i <= 12; ++i) {
        // Created on the first pass and reused afterwards, which is why the loop sets visibility
        // and glyph afresh each time.
        if (!Imagenes[i])
            Imagenes[i] = new TSpeedButton(Panel1, Panel1);
        TSpeedButton* boton = Imagenes[i];
        boton->setParent(Panel1);
        // Undoes the hiding of an earlier pass, in case the application has a name now.
        boton->setVisible(true);
        boton->SetFlat(true);
        QFont fuente = boton->font();
        fuente.setFamily(base.family());
        boton->OnClick = [this](TComponent* s) { ImagenesClick(s); };
        // ImagenesClick reads the button's number from this name, so its form must not change.
        if (boton->Name().isEmpty())
            boton->SetName(QStringLiteral("Imagen%1").arg(i));
        boton->SetLayout(blGlyphTop);
        boton->SetNumGlyphs(2);
        boton->SetTransparent(true);
        if (caracteristicas.contains(QLatin1String("BackgroundColor"))) {
            QPalette paleta = boton->palette();
            paleta.setColor(QPalette::ButtonText, ColorToQColor(ColorFuenteTema(caracteristicas)));
            boton->setPalette(paleta);
        }
        QPixmap glifo;
        if (glifos->GetBitmap(i - 1, glifo))
            boton->SetGlyph(glifo);
        // Copies caption and enabled state from the menu item with the button's number; if several
        // share the Tag, the last one decides.
        for (TMenuItem* item : items) {
            if (item->Tag() != i)
                continue;
            const QString titulo = item->Caption().remove(QLatin1Char('&'));
            // The first eight pictures already carry the module's name, so the caption is a space:
            // an empty one would hide the button below. Buttons 9 to 12 show the configured name
            // under the general picture.
            boton->SetCaption(i <= 8 ? QStringLiteral(" ") : AbreviarTexto(titulo, 1));
            boton->setEnabled(item->Enabled());
        }
        if (boton->Caption().isEmpty()) {
            boton->SetGlyph(QPixmap());
            boton->setVisible(false);
        }
        // Four columns, counted from zero: button 6 gives column 5 % 4 = 1 and row 5 / 4 = 1, so
        // it sits at (W, H).
        boton->setGeometry(W * ((i - 1) % 4), H * ((i - 1) / 4), W, H);
        // pointSize() is -1 for a font set in pixels, in which case 9 is used. The lower limit of
        // 1 is there because Qt does not accept a point size of 0 or less.
        fuente.setPointSize(qMax(1, TfGENEINIC::ScaleValue(base.pointSize() > 0 ? base.pointSize() : 9)));
        boton->setFont(fuente);
    }

    // Two rows of buttons, or three when special applications 1..4 have one;
    // the window keeps that size.
    const int altoCliente = terceraFila ? FormClientHeight : FormClientHeight - H;
    // Lifts the fixed size left by an earlier pass, which would otherwise hold back the resize.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Brings pending layout changes up to date, as the frame is measured from the real sizes just
    // below.
    if (layout())
        layout()->activate();
    // The space taken by everything around the client area: a window of 800 by 600 with a client
    // of 780 by 520 gives 20 by 80. Adding it to the wanted client size gives the window's size.
    const QSize marco = size() - ClienteMDI->size();
    const QSize total(FormClientWidth + marco.width(), altoCliente + marco.height());
    resize(total);
    setFixedSize(total);
    if (layout())
        layout()->activate();
}

void TfSMQEMENU::ImagenesClick(TComponent* Sender)
{
    if (!Sender)
        return;
    // The digits start after the six letters of "Imagen", and two are taken so that "Imagen12"
    // gives 12.
    const int tag = Sender->Name().mid(6, 2).toInt();
    // The items are gathered before any is clicked, so the walk over the components is over by the
    // time their handlers run.
    std::vector<TMenuItem*> destino;
    for (int k = 0; k < ComponentCount(); ++k)
        if (auto* item = dynamic_cast<TMenuItem*>(Components(k)))
            if (item->Tag() == tag && item->Enabled())
                destino.push_back(item);
    for (TMenuItem* item : destino)
        item->Click();
}

void TfSMQEMENU::LanzarPrograma(TProgramaGestor Programa)
{
    // The program receives this one's start parameters after its name, so the command has to keep
    // the space between them.
    Lanzar(EjecutableProgramaGestor(Programa) + QLatin1Char(' ') + ParametrosEntrada());
}

void TfSMQEMENU::Finanzas1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Finanzas); }
void TfSMQEMENU::Comercial1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Comercial); }
void TfSMQEMENU::Almacn1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Almacen); }
void TfSMQEMENU::Compras1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Compras); }
void TfSMQEMENU::Calidad1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Calidad); }
void TfSMQEMENU::Produccin1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Produccion); }
void TfSMQEMENU::ControldeObras1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Obras); }
void TfSMQEMENU::Personal1Click(TComponent*) { LanzarPrograma(TProgramaGestor::Personal); }
void TfSMQEMENU::ConversindeCCCaIBANyBIC1Click(TComponent*) { LanzarPrograma(TProgramaGestor::ConversorIBAN); }
void TfSMQEMENU::AplicacionEspecial1Click(TComponent* Sender) { EjecutarAplicacionEspecial(Sender); }
void TfSMQEMENU::AplicacionEspecial2Click(TComponent* Sender) { EjecutarAplicacionEspecial(Sender); }
void TfSMQEMENU::AplicacionEspecial3Click(TComponent* Sender) { EjecutarAplicacionEspecial(Sender); }
void TfSMQEMENU::AplicacionEspecial4Click(TComponent* Sender) { EjecutarAplicacionEspecial(Sender); }
void TfSMQEMENU::AplicacionEspecial5Click(TComponent* Sender) { EjecutarAplicacionEspecial(Sender); }

void TfSMQEMENU::EjecutarAplicacionEspecial(TComponent* Sender)
{
    if (!Sender)
        return;
    QString nombre = Sender->Name();
    const qsizetype p = nombre.indexOf(QLatin1String("AplicacionEspecial"));
    // 18 is the length of "AplicacionEspecial", so "AplicacionEspecial3" leaves "3". The number
    // comes from the sender's name, which lets the five handlers share this method.
    if (p >= 0)
        nombre.remove(p, 18);
    bool numero = false;
    int n = nombre.toInt(&numero);
    if (!numero)
        n = 0;
    // Text that is not a number was set to 0 above and is turned away here together with numbers
    // out of range.
    if (n < 1 || n > 5)
        return;

    QString comando;
    bool abierta = false;
    try {
        abierta = fGENEINIC ? fGENEINIC->AperturaTablaOK(Configuracion) : (Configuracion->Open(), true);
    } catch (const std::exception&) {
        abierta = false;
    }
    // The table is read at each click, so a changed command takes effect without building the menu
    // again.
    if (abierta && !Configuracion->IsEmpty())
        if (TField* campo = Configuracion->FindField(QStringLiteral("EjecutableApEspecial%1").arg(n)))
            comando = campo->AsString().trimmed();
    Configuracion->Close();
    // An empty command, also the result of a table that could not be opened, falls back to the INI
    // file and then to QXESPECIAL with the number.
    if (comando.isEmpty())
        comando = EjecutableApEspecialDefecto(n);
    // A configured command with its own parameters runs as configured.
    if (!comando.contains(QLatin1Char(' ')))
        comando += QLatin1Char(' ') + ParametrosEntrada();
    Lanzar(comando);
}
