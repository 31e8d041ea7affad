/*
 * Builds an about box and settles its look in three stages. The constructor creates the controls
 * at their design coordinates and ends by calling FormCreate, which takes the background picture
 * from the main form and the theme colours and form settings from fGENEINIC. FormShow then fills
 * in the version and the notice, applies the translation and lets AjustarATextos size the box, in
 * that order, because the measuring needs the final texts and fonts. Clicks on logos, links and
 * the button open web pages through TModuloDatos, or pass to fGENEINIC for the support mail.
 */
#include "manager/GENEACER.h"

#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/GENEPANT.h"
#include "platform/component/TApplication.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

const QString TfGENEACER::CIFFabricante = QStringLiteral("CIF: B-00000000");
const QString TfGENEACER::URLWebProducto = QStringLiteral("https://www.quorixerp.es/");
const QString TfGENEACER::URLSoporteRemoto = QStringLiteral("https://www.quorixerp.es/soporte-remoto/");

namespace {

// Design size before magnification. AjustarATextos scales the width and treats it as a lower
// bound; the height grows from whatever the form has by then.
constexpr int AnchoFormulario = 230;
constexpr int AltoFormulario = 330;

// Returns the same type it receives, so a TLabelEnlace stays one and the caller can still set its
// OnClick. The word wrap set here is what ZonaTexto assumes when it measures.
template <typename Etiqueta>
Etiqueta* NuevaEtiqueta(Etiqueta* etiqueta, const QString& nombre, const QRect& zona, int puntos, bool negrita)
{
    etiqueta->SetName(nombre);
    etiqueta->setGeometry(zona);
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->setWordWrap(true);
    QFont fuente = etiqueta->font();
    fuente.setPointSize(puntos);
    fuente.setBold(negrita);
    etiqueta->setFont(fuente);
    return etiqueta;
}

// Owner and parent are separate because ImageLogo belongs to the form but sits inside PanelLogo.
TImage* NuevaImagen(TComponent* owner, QWidget* parent, const QString& nombre)
{
    auto* imagen = new TImage(owner, parent);
    imagen->SetName(nombre);
    return imagen;
}

// "$BBGGRR" as the theme writes colours; white when it cannot be read.
TColor ColorTema(const QString& Texto)
{
    QString hex = Texto.trimmed();
    if (hex.startsWith(u'$'))
        hex.remove(0, 1);
    bool ok = false;
    const uint valor = hex.toUInt(&ok, 16);
    // The mask keeps the low 24 bits: "$80FF8000" gives 0xFF8000, that is blue FF, green 80, red
    // 00. Text that is empty, not hexadecimal or too large for 32 bits leaves ok false and gives
    // white.
    return ok && !hex.isEmpty() ? TColor(valor & 0xFFFFFF) : TColor(0xFFFFFF);
}

// The label's text wrapped at Ancho, as the label lays it out.
QRect ZonaTexto(const QLabel* Etiqueta, int Ancho)
{
    // Wrapping happens between words, so one long word can make the result wider than Ancho;
    // AnchoNecesario checks the width for that reason.
    return QFontMetrics(Etiqueta->font())
        .boundingRect(QRect(0, 0, Ancho, QWIDGETSIZE_MAX), int(Etiqueta->alignment()) | Qt::TextWordWrap,
                      Etiqueta->text());
}

// The narrowest width at which the label's text takes no more lines than
// its height holds: a longer text widens the box before it makes it taller.
int AnchoNecesario(const QLabel* Etiqueta)
{
    if (Etiqueta->text().isEmpty())
        return 0;
    // A label lower than one line of its font counts as one line high; otherwise no width could
    // pass the height test below.
    const int alto = qMax(Etiqueta->height(), QFontMetrics(Etiqueta->font()).height());
    int estrecho = 1;
    int ancho = ZonaTexto(Etiqueta, QWIDGETSIZE_MAX).width() + 1;
    // Binary search: ancho holds the best width so far and estrecho the lowest one still possible.
    // A text 300 wide starts with 1 and 301 and tries 151; if it fits, ancho becomes 151 and 76 is
    // next, if not, estrecho becomes 152. When nothing narrower fits, the unwrapped width is
    // returned.
    while (estrecho < ancho) {
        const int medio = (estrecho + ancho) / 2;
        const QRect zona = ZonaTexto(Etiqueta, medio);
        if (zona.width() <= medio && zona.height() <= alto)
            ancho = medio;
        else
            estrecho = medio + 1;
    }
    return ancho;
}

} // namespace

void TLabelEnlace::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts when the left button is released still inside the label, so dragging off
    // before letting go cancels it.
    TLabel::mouseReleaseEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick(this);
}

TfGENEACER::TfGENEACER(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEACER"));
    SetCaption(QStringLiteral("Acerca de..."));
    SetBorderStyle(bsSingle);
    // CustomizeWindowHint turns off the default decorations, which leaves the title, the system
    // menu and the close button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetPosition(TPosition::poMainFormCenter);
    SetColor(clWindow);
    setFixedSize(AnchoFormulario, AltoFormulario);

    Image1 = NuevaImagen(this, this, QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());
    // Stacked below its siblings so that the picture never covers a control; resizeEvent keeps it
    // as large as the form.
    Image1->lower();

    LogoQuorixERP = NuevaImagen(this, this, QStringLiteral("LogoQuorixERP"));
    LogoQuorixERPDark = NuevaImagen(this, this, QStringLiteral("LogoQuorixERPDark"));
    for (TImage* logo : {LogoQuorixERP, LogoQuorixERPDark}) {
        logo->setToolTip(QStringLiteral("Acceso a la Página Web de QUORIX"));
        logo->setCursor(Qt::PointingHandCursor);
        logo->setScaledContents(true);
        logo->OnClick = [this](TComponent* s) { LogoQuorixERPClick(s); };
    }
    LogoQuorixERP->SetPicture(LogoProducto(false));
    LogoQuorixERP->setGeometry(15, 10, 200, 80);
    LogoQuorixERPDark->SetPicture(LogoProducto(true));
    LogoQuorixERPDark->setGeometry(LogoQuorixERP->geometry());
    // Hidden from the start. FormCreate copies its picture into LogoQuorixERP for a dark theme, so
    // the visible logo stays the same control with the same click and position.
    LogoQuorixERPDark->hide();

    // 230 - 16 = 214, which leaves the 8 pixels at each side that AjustarATextos later reads back
    // from NombreProducto as its margin.
    const int ancho = AnchoFormulario - 16;
    NombreProducto = NuevaEtiqueta(new TLabel(this, this), QStringLiteral("NombreProducto"), QRect(8, 96, ancho, 36), 9,
                                   true);
    NombreProducto->SetCaption(QStringLiteral("Gestor de Aplicaciones Comerciales e Industriales"));
    Version = NuevaEtiqueta(new TLabel(this, this), QStringLiteral("Version"), QRect(8, 134, ancho, 30), 8, false);
    DireccionEMail = NuevaEtiqueta(new TLabelEnlace(this, this), QStringLiteral("DireccionEMail"),
                                   QRect(8, 166, ancho, 18), 8, false);
    DireccionEMail->SetCaption(DireccionEMailSoporte);
    DireccionEMail->setCursor(Qt::PointingHandCursor);
    DireccionEMail->OnClick = [this](TComponent* s) { DireccionEMailClick(s); };
    CIF = NuevaEtiqueta(new TLabelEnlace(this, this), QStringLiteral("CIF"), QRect(8, 186, ancho, 18), 8, false);
    CIF->SetCaption(CIFFabricante);
    CIF->setCursor(Qt::PointingHandCursor);
    CIF->OnClick = [this](TComponent* s) { CIFClick(s); };

    PanelLogo = new TPanel(this, this);
    PanelLogo->SetName(QStringLiteral("PanelLogo"));
    PanelLogo->SetBevelOuter(bvNone);
    PanelLogo->setGeometry((AnchoFormulario - 120) / 2, 208, 120, 44);
    ImageLogo = NuevaImagen(this, PanelLogo, QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(PanelLogo->rect());
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setCursor(Qt::PointingHandCursor);
    ImageLogo->SetPicture(LogoFabricante());
    ImageLogo->OnClick = [this](TComponent* s) { ImageLogoClick(s); };

    Button1 = new TButton(this, this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetCaption(QStringLiteral("Acceso a Soporte Remoto"));
    Button1->setGeometry(15, 260, 200, 26);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

    Aviso = NuevaEtiqueta(new TLabel(this, this), QStringLiteral("Aviso"), QRect(8, 292, ancho, 30), 7, false);

    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // An instance that finds the global taken leaves it alone, and the destructor clears it only
    // for the instance that holds it.
    if (!fGENEACER)
        fGENEACER = this;
    // Last, because FormCreate uses the labels and images made above.
    FormCreate(this);
}

TfGENEACER::~TfGENEACER()
{
    if (fGENEACER == this)
        fGENEACER = nullptr;
}

QPixmap TfGENEACER::LogoProducto(bool Oscuro)
{
    QPixmap logo(200, 80);
    // A new pixmap has undefined contents; the transparent fill lets the form's background show
    // around the mark.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinta = Oscuro ? QColor(0xE8, 0xF6, 0xF5) : QColor(0x0B, 0x5F, 0x6B);
    // The splash's mark, small, for a light or a dark background.
    DibujarMarcaProducto(p, {tinta, 6, QRectF(10, 16, 46, 46), QLineF(46, 52, 62, 68), tinta, 30,
                             QRect(72, 8, 128, 40), Oscuro ? QColor(0x9C, 0xD9, 0xD4) : QColor(0x1E, 0x9C, 0x9A),
                             16, QRect(74, 46, 126, 24)});
    return logo;
}

QPixmap TfGENEACER::LogoFabricante()
{
    // At 110 x 40 it fits the 120 x 44 design panel, so at that size FormShow leaves it unscaled.
    QPixmap logo(110, 40);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DegradadoProducto(logo.size()));
    p.drawRoundedRect(QRectF(logo.rect()), 6, 6);
    QFont fuente(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the word in proportion to the pixmap whatever the screen's
    // resolution.
    fuente.setPixelSize(18);
    fuente.setBold(true);
    p.setFont(fuente);
    p.setPen(Qt::white);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("QUORIX"));
    return logo;
}

QString TfGENEACER::TextoVersion(const QString& ArchivoEjecutable)
{
    const QString edicion = ArchivoEjecutable.contains(QLatin1String("/Trevlo")) ? QStringLiteral("Trevlo")
                                                                                  : QStringLiteral("ERP");
    const QFileInfo info(ArchivoEjecutable);
    // A path that does not exist leaves the date empty, and the text then ends in "- ()".
    const QString fecha = info.exists() ? DateTimeToStr(QDateTimeToDateTime(info.lastModified())) : QString();
    return QStringLiteral("Quorix ") + edicion + u' ' + EtiquetaVersion + QStringLiteral(" - (") + fecha + u')';
}

void TfGENEACER::FormCreate(TComponent*)
{
    // The main form's background picture behind everything.
    if (TComponent* principal = Application()->MainForm())
        if (auto* fondo = dynamic_cast<TImage*>(principal->FindComponent(QStringLiteral("Image1"))))
            Image1->SetPicture(fondo->Picture());

    const QString temas = fGENEINIC ? fGENEINIC->ThemeFeatures : QString();
    if (temas.contains(QLatin1String("BackgroundFontColor"))) {
        // The value runs up to the next comma: "BackgroundFontColor=$00FFFF,Dark" yields
        // "$00FFFF", which is yellow in blue-green-red order. An empty value falls back to white.
        QString texto = ExtraerValorEntre(temas, QStringLiteral("BackgroundFontColor="), QStringLiteral(","));
        const TColor color = ColorTema(texto.isEmpty() ? QStringLiteral("$FFFFFF") : texto);
        for (TLabel* etiqueta : {NombreProducto, Version, static_cast<TLabel*>(DireccionEMail),
                                 static_cast<TLabel*>(CIF), Aviso})
            SetControlFontColor(etiqueta, color);
    }
    if (temas.contains(QLatin1String("Dark")))
        LogoQuorixERP->SetPicture(LogoQuorixERPDark->Picture());
    if (ModosAplicacion.contains(QLatin1String("Coat")))
        for (TLabel* etiqueta : {static_cast<TLabel*>(DireccionEMail), Aviso}) {
            QFont fuente = etiqueta->font();
            // One point below the product name, 9 - 1 = 8 at the design size. A font sized in
            // pixels reports -1 here, and setPointSize needs a value above zero, hence the lower
            // limit of 1.
            fuente.setPointSize(qMax(1, NombreProducto->font().pointSize() - 1));
            etiqueta->setFont(fuente);
        }
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this, QStringLiteral("ExcluirTLabelAutosize"));
        fGENEINIC->ConfigurarAspecto(this);
    }
}

void TfGENEACER::FormShow(TComponent*)
{
    const QString ejecutable = TModuloDatos::EjecutablePrograma();
    Version->SetCaption(TextoVersion(ejecutable));
    int anio = 0, mes = 0, dia = 0;
    DecodeDate(Date(), anio, mes, dia);
    Aviso->SetCaption(TfGENEPANT::AvisoFabricante(anio));
    TfGENEINIC::SetInternacionalizacion(this, QString());
    AjustarATextos();

    QWidget* padre = LogoQuorixERP->parentWidget();
    // Centred again in its parent; a logo wider than the parent starts at the left edge instead of
    // at a negative position.
    LogoQuorixERP->move(qMax(0, (padre->width() - LogoQuorixERP->width()) / 2), LogoQuorixERP->y());
    LogoQuorixERPDark->move(LogoQuorixERP->pos());
    const QSize logo = ImageLogo->Picture().size();
    // Only a picture larger than the panel is shrunk to it; a smaller one keeps its size and is
    // centred by the label's alignment.
    ImageLogo->setScaledContents(logo.width() > PanelLogo->width() || logo.height() > PanelLogo->height());
}

void TfGENEACER::AjustarATextos()
{
    // The design width at the session's magnification, wider when a text,
    // at the installation's font, needs it; never wider than the screen.
    const QList<QLabel*> etiquetas = {NombreProducto, Version, DireccionEMail, CIF, Aviso};
    // Read from the label instead of fixed at 8, so it follows any change the form settings made
    // to the label's position.
    const int margen = NombreProducto->x();
    int ancho = TfGENEINIC::ScaleValue(AnchoFormulario);
    for (const QLabel* etiqueta : etiquetas)
        ancho = qMax(ancho, AnchoNecesario(etiqueta) + 2 * margen);
    ancho = qMax(ancho, Button1->sizeHint().width() + 2 * margen);
    ancho = qMax(ancho, LogoQuorixERP->width() + 2 * margen);
    // The scaled design width wins over a narrower screen. With no screen at all there is no upper
    // limit.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen())
        ancho = qMin(ancho, qMax(TfGENEINIC::ScaleValue(AnchoFormulario), pantalla->availableGeometry().width()));

    // The controls keep their order; one that grows pushes down those below.
    QList<QWidget*> controles = {LogoQuorixERP, NombreProducto, Version, DireccionEMail, CIF, PanelLogo, Button1, Aviso};
    // Growth is passed on from top to bottom, so the controls must be visited by their current
    // height on the form; those at the same height keep the order of the list.
    std::stable_sort(controles.begin(), controles.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    // Sum of the growth so far. If Version at 134 grows from 30 to 45, DireccionEMail moves from
    // 166 to 181 and the form ends 15 higher.
    int desplazamiento = 0;
    for (QWidget* control : controles) {
        QRect zona = control->geometry().translated(0, desplazamiento);
        // Only the measured texts take the full width between the margins; any other QLabel is
        // centred at its own size like the rest.
        if (auto* etiqueta = qobject_cast<QLabel*>(control); etiqueta && etiquetas.contains(etiqueta)) {
            zona.setLeft(margen);
            zona.setWidth(ancho - 2 * margen);
            const int alto = ZonaTexto(etiqueta, zona.width()).height();
            if (alto > zona.height()) {
                desplazamiento += alto - zona.height();
                zona.setHeight(alto);
            }
        } else if (control == Button1) {
            zona.setWidth(qMax(zona.width(), Button1->sizeHint().width()));
            zona.moveLeft((ancho - zona.width()) / 2);
        } else {
            zona.moveLeft((ancho - zona.width()) / 2);
        }
        control->setGeometry(zona);
    }
    LogoQuorixERPDark->setGeometry(LogoQuorixERP->geometry());
    setFixedSize(ancho, height() + desplazamiento);
}

void TfGENEACER::FormActivate(TComponent*) { repaint(); }

void TfGENEACER::DireccionEMailClick(TComponent* Sender)
{
    // Without the main frame the click does nothing.
    if (fGENEINIC)
        fGENEINIC->EnviarEMailASoporte(Sender);
}

// The CIF label and the maker's logo lead to the same page.
void TfGENEACER::CIFClick(TComponent*) { TModuloDatos::AbrirPaginaWeb(URLWebFabricante); }

void TfGENEACER::LogoQuorixERPClick(TComponent*) { TModuloDatos::AbrirPaginaWeb(URLWebProducto); }

void TfGENEACER::ImageLogoClick(TComponent*) { TModuloDatos::AbrirPaginaWeb(URLWebFabricante); }

void TfGENEACER::Button1Click(TComponent*) { TModuloDatos::AbrirPaginaWeb(URLSoporteRemoto); }

void TfGENEACER::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the keypad's. With a modifier held, or for any
    // other key, the event goes on to TForm.
    const bool intro = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((intro || event->key() == Qt::Key_Escape) && ShiftStateOf(event) == Qt::NoModifier) {
        close();
        return;
    }
    TForm::keyPressEvent(event);
}

void TfGENEACER::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    // Image1 is null until the constructor creates it, so an earlier resize has nothing to
    // stretch.
    if (Image1)
        Image1->setGeometry(rect());
}
