// The preview of a document run: one page at a time with navigation, zoom,
// the millimetre ruler behind the page, and printing the whole job or only
// the document of the page shown.
#include "genew/printing/DADERAVA.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWheelEvent>
#include <cmath>

namespace {

// The two values of Dispositivo used here: the print buttons switch to the second for the length
// of a run and then return to the first.
const QString kPantalla = QStringLiteral("Pantalla");
const QString kImpresora = QStringLiteral("Impresora");

QString ParametroGeneral(const QString& Nombre)
{
    // Empty text also stands for a missing module, a closed table or an unknown field, so callers
    // need only one default case.
    TKVOTable* Parametros = ::ModuloDatos ? ::ModuloDatos->ParamGenerales : nullptr;
    TField* F = Parametros && Parametros->Active() ? Parametros->FindField(Nombre) : nullptr;
    return F ? F->AsString().trimmed() : QString();
}

// Makes a panel with a horizontal row, starting with a label when a caption is given. Controls are
// added later through the panel's layout, so they appear in the order of creation.
TPanel* Grupo(TComponent* Owner, QWidget* Padre, const QString& Nombre, const QString& Etiqueta)
{
    auto* Panel = new TPanel(Owner, Padre);
    Panel->SetName(Nombre);
    auto* Fila = new QHBoxLayout(Panel);
    Fila->setContentsMargins(4, 2, 4, 2);
    if (!Etiqueta.isEmpty()) {
        auto* L = new TLabel(Owner, Panel);
        L->SetName(Nombre + QStringLiteral("_Etiqueta"));
        L->SetCaption(Etiqueta);
        Fila->addWidget(L);
    }
    return Panel;
}

// The panel must already have its layout, as those made by Grupo do, because the button is
// appended to it.
TSpeedButton* Boton(TComponent* Owner, TPanel* Panel, const QString& Nombre, const QString& Hint)
{
    auto* B = new TSpeedButton(Owner, Panel);
    B->SetName(Nombre);
    B->setToolTip(Hint);
    B->SetFlat(true);
    B->setFixedSize(26, 26);
    Panel->layout()->addWidget(B);
    return B;
}

} // namespace

// Builds the tool bar and connects the handlers. ScrollBox1 and Image1 are used but not created
// here, so they must exist before the call. Start values are set before the signals are connected,
// so that building the bar does not try to show a page.
void TfDADERAVA::CrearVista()
{
    SetBorderStyle(bsToolWindow);
    SetPosition(TPosition::poMainFormCenter);
    resize(787, 551);
    // The ruler's font: a small sans-serif where the old bitmap font is missing.
    QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto* Barra = new QHBoxLayout(Panel1);
    Barra->setContentsMargins(2, 2, 2, 2);

    P1 = Grupo(this, Panel1, QStringLiteral("P1"), QStringLiteral("Página"));
    SpinEditPagina = new QSpinBox(P1);
    SpinEditPagina->setObjectName(QStringLiteral("SpinEditPagina"));
    // The range reaches beyond the real pages on both sides; SpinEditPaginaChange brings the
    // number back to an existing page.
    SpinEditPagina->setRange(0, 999999);
    SpinEditPagina->setValue(1);
    P1->layout()->addWidget(SpinEditPagina);
    pbPrimero_Pagina = Boton(this, P1, QStringLiteral("pbPrimero_Pagina"), QStringLiteral("Ir a la primera página"));
    pbUltimo_Pagina = Boton(this, P1, QStringLiteral("pbUltimo_Pagina"), QStringLiteral("Ir a la última página"));

    P2 = Grupo(this, Panel1, QStringLiteral("P2"), QStringLiteral("Zoom"));
    SpinEditZoom = new QSpinBox(P2);
    SpinEditZoom->setObjectName(QStringLiteral("SpinEditZoom"));
    // These limits also hold for the fit buttons and the stored zoom: a computed 7 % becomes 10
    // and a 400 becomes 300.
    SpinEditZoom->setRange(10, 300);
    SpinEditZoom->setSingleStep(10);
    SpinEditZoom->setValue(100);
    P2->layout()->addWidget(SpinEditZoom);
    pbAjustar_ZoomToFit = Boton(this, P2, QStringLiteral("pbAjustar_ZoomToFit"),
                                QStringLiteral("Ajustar el área visual a la página completa"));
    pb_ZoomTo100 = Boton(this, P2, QStringLiteral("pb_ZoomTo100"), QStringLiteral("Visualizar con Zoom=100%"));
    pb_ZoomTo100->SetCaption(QStringLiteral("100"));
    pb_ZoomTo100->setFixedSize(34, 26);
    pbAjustar2_ZoomToWidth = Boton(this, P2, QStringLiteral("pbAjustar2_ZoomToWidth"),
                                   QStringLiteral("Ajustar el área visual al ancho de página completo"));

    Panel2 = Grupo(this, Panel1, QStringLiteral("Panel2"), QStringLiteral("Imprimir"));
    pbImprimir = Boton(this, Panel2, QStringLiteral("pbImprimir"), QStringLiteral("Imprimir todo"));
    pbImprimir2_Pagina = Boton(this, Panel2, QStringLiteral("pbImprimir2_Pagina"),
                               QStringLiteral("Imprimir solo el Documento Asociado a la página actual"));

    // Exporting and help come later: their buttons are there, disabled.
    Panel3 = Grupo(this, Panel1, QStringLiteral("Panel3"), QStringLiteral("Exportar"));
    pbExcel_Exportar = Boton(this, Panel3, QStringLiteral("pbExcel_Exportar"),
                             QStringLiteral("Exportar los registros base de este impreso a Excel"));
    pbPDF_Exportar = Boton(this, Panel3, QStringLiteral("pbPDF_Exportar"),
                           QStringLiteral("Exportar los datos del informe a formato PDF"));
    Panel4 = Grupo(this, Panel1, QStringLiteral("Panel4"), QString());
    pbAyuda = Boton(this, Panel4, QStringLiteral("pbAyuda"), QStringLiteral("Acceso a la ayuda"));
    for (TSpeedButton* B : {pbExcel_Exportar, pbPDF_Exportar, pbAyuda})
        B->setEnabled(false);

    pbSalir = new TButton(this, Panel1);
    pbSalir->SetName(QStringLiteral("pbSalir"));
    pbSalir->SetCaption(QStringLiteral("&Salir"));
    pbSalir->SetDefault(true);
    pbSalir->setDefault(true);

    // Hidden and left out of the bar's layout, so it takes no room there.
    ImagenCodigoBarras = new TImage(this, Panel1);
    ImagenCodigoBarras->SetName(QStringLiteral("ImagenCodigoBarras"));
    ImagenCodigoBarras->hide();

    // The order of this list is the order from left to right; the stretch after it pushes the exit
    // button to the right edge.
    for (TPanel* G : {P1, P2, Panel2, Panel3, Panel4})
        Barra->addWidget(G);
    Barra->addStretch(1);
    Barra->addWidget(pbSalir);

    // Panel1 on top, the page area below it (placed on every resize, so a
    // run before the form is shown keeps the area's own size).
    Panel1->setGeometry(0, 0, width(), 41);
    ScrollBox1->move(0, 41);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // The area must not resize its widget: MostrarPagina sets the size of Image1 itself, and that
    // size is the zoom.
    ScrollBox1->setWidgetResizable(false);
    // The picture is stretched to the size of the control, so zooming needs no new drawing of the
    // page.
    Image1->setScaledContents(true);
    // The filter sees the wheel before the scroll area does, so that it can turn pages or zoom.
    ScrollBox1->viewport()->installEventFilter(this);

    OnShow = [this](TComponent*) { FormShow(); };
    // Pages and zoom are driven by the spin boxes: the buttons and the wheel only set a value, and
    // this signal does the rest.
    connect(SpinEditPagina, &QSpinBox::valueChanged, this, [this] { SpinEditPaginaChange(); });
    connect(SpinEditZoom, &QSpinBox::valueChanged, this, [this] { SpinEditZoomChange(); });
    pbPrimero_Pagina->OnClick = [this](TComponent*) { pbPrimero_PaginaClick(); };
    pbUltimo_Pagina->OnClick = [this](TComponent*) { pbUltimo_PaginaClick(); };
    pbAjustar_ZoomToFit->OnClick = [this](TComponent*) { pbAjustar_ZoomToFitClick(); };
    pb_ZoomTo100->OnClick = [this](TComponent*) { pb_ZoomTo100Click(); };
    pbAjustar2_ZoomToWidth->OnClick = [this](TComponent*) { pbAjustar2_ZoomToWidthClick(); };
    pbImprimir->OnClick = [this](TComponent*) { pbImprimirClick(); };
    pbImprimir2_Pagina->OnClick = [this](TComponent*) { pbImprimir2_PaginaClick(); };
    connect(pbSalir, &QPushButton::clicked, this, [this] { pbSalirClick(); });
}

// Draws the ruler once as an image that MostrarPagina later combines with each page. When the
// general parameter turns the ruler off, Fondo is released, and a null Fondo is what tells
// MostrarPagina to show the page alone.
void TfDADERAVA::DibujarFondo()
{
    if (!Fondo || ParametroGeneral(QStringLiteral("PrevisualizacionSinRegla")) == QLatin1String("SI")) {
        Fondo.reset();
        return;
    }
    // The ruler shows layout units, whatever the compression.
    const double X = CompresionX, Y = CompresionY;
    // PixelesPantallaX and PixelesPantallaY are called below with both factors at 1; the saved
    // values must be back before a document is drawn.
    CompresionX = CompresionY = 1;
    Fondo->fill(Qt::white);
    QPainter Pintor(Fondo.get());
    QFont Fuente(QStringLiteral("Small Fonts"));
    // Qt rejects a point size of 0 or less, so a small scale stops at 1.
    Fuente.setPointSize(std::max(1, TfGENEINIC::ScaleValue(6)));
    Pintor.setFont(Fuente);
    const int Ascenso = Pintor.fontMetrics().ascent();
    const QColor Gris = ColorToQColor(clGray), Plata = ColorToQColor(clSilver);
    // A line and its number every 10 units, up to and including the page width. The number stands
    // one pixel to the right of its line, with the ascent added because drawText takes the
    // baseline.
    for (int Mm = 0; Mm <= PaginaWidth; Mm += 10) {
        const int P = PixelesPantallaX(Mm);
        Pintor.setPen(Gris);
        Pintor.drawText(P + 1, 1 + Ascenso, QString::number(Mm));
        Pintor.setPen(Plata);
        Pintor.drawLine(P, 0, P, Fondo->height());
    }
    // In text mode the horizontal lines are 6 units apart, at 0, 6, 12 and so on, instead of 10.
    const int Paso = EsModoTexto ? 6 : 10;
    for (int Mm = 0; Mm <= PaginaHeight; Mm += Paso) {
        const int P = PixelesPantallaY(Mm);
        Pintor.setPen(Gris);
        Pintor.drawText(1, P + 1 + Ascenso, QString::number(Mm));
        Pintor.setPen(Plata);
        Pintor.drawLine(0, P, Fondo->width(), P);
    }
    Pintor.end();
    // Back to the compression of the document, which AsignarFuente, among others, reads from these
    // same fields.
    CompresionX = X;
    CompresionY = Y;
}

// Shows a page, counted from 1, at the zoom of the spin box. A number outside the stored pages is
// ignored and the picture on view stays, which also covers a run without pages.
void TfDADERAVA::MostrarPagina(int Pagina)
{
    if (Pagina < 1 || Pagina > static_cast<int>(BitMap.size()))
        return;
    const double Zoom = SpinEditZoom->value() / 100.0;
    // Only the control changes size: a visual width of 800 at 150 % gives 1200 pixels, and the
    // bitmap keeps its own resolution.
    Image1->resize(static_cast<int>(std::nearbyint(Zoom * PantallaVisualWidth)),
                   static_cast<int>(std::nearbyint(Zoom * PantallaVisualHeight)));
    // A reference, not a copy: the ruler is drawn into the stored page and remains there.
    QImage& Imagen = BitMap[size_t(Pagina - 1)];
    if (Fondo) {
        // The ruler shows through the white of the page; twice is the same as once.
        QPainter Pintor(&Imagen);
        // The colours are combined bit by bit: white (255) over a silver line (192) gives 192,
        // while black (0) stays 0, so the text is not covered.
        Pintor.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        Pintor.drawImage(Imagen.rect(), *Fondo);
    }
    Image1->SetPicture(QPixmap::fromImage(Imagen));
    // The scroll area centres a page narrower or lower than itself.
}

// Prepares the preview when the form appears: title, first page and starting zoom, in that order.
void TfDADERAVA::FormShow()
{
    // A new preview starts with the whole job as what gets printed.
    ImprimirDocumentoDePaginaActual = false;
    const QString Descripcion =
        Impreso && Impreso->Active() && Impreso->FindField(QStringLiteral("Descripcion"))
            ? Impreso->FieldByName(QStringLiteral("Descripcion"))->AsString()
            : QString();
    SetCaption(Descripcion.isEmpty() ? QStringLiteral("Previsualización de Impresos")
                                     : QStringLiteral("Previsualización de ") + Descripcion);
    try {
        // Called directly because the zoom set below redraws only if its value really changes; at
        // an unchanged 100 % no page would be shown. An exception here does not keep the form from
        // opening.
        MostrarPagina(1);
    } catch (const std::exception&) {
    }
    // "Pagina Completa" fits the page to the window, a number such as "75" is taken as a
    // percentage within the limits of the spin box, and everything else, empty text included,
    // means 100 %.
    const QString Formato = ParametroGeneral(QStringLiteral("FmtVisualizacionPrevia"));
    if (Formato == QLatin1String("Pagina Completa")) {
        pbAjustar_ZoomToFitClick();
    } else if (Formato == QLatin1String("Normal") || Formato == QLatin1String("Ancho Ajustado")) {
        SpinEditZoom->setValue(100);
    } else {
        bool Ok = false;
        const int Valor = Formato.toInt(&Ok);
        SpinEditZoom->setValue(Ok ? Valor : 100);
    }
}

void TfDADERAVA::FormClose()
{
    // Closing hides the form (the run that showed it frees the pages); the
    // connected tables go now.
    LiberarPoolTablasConexion();
}

// Resize events can come before CrearVista has made the bar, hence the test. The page area gets
// what is left under the 41 pixels of the bar, and never a negative height.
void TfDADERAVA::resizeEvent(QResizeEvent* Event)
{
    TForm::resizeEvent(Event);
    if (!Panel1 || !ScrollBox1)
        return;
    Panel1->setGeometry(0, 0, width(), 41);
    ScrollBox1->setGeometry(0, 41, width(), std::max(height() - 41, 0));
}

// The base class decides first whether the form may close; the tables are released only when it
// does.
void TfDADERAVA::closeEvent(QCloseEvent* Event)
{
    TForm::closeEvent(Event);
    if (Event->isAccepted())
        FormClose();
}

// Brings the number into the range of existing pages and shows that page: with 5 pages, a 9
// becomes 5 and a 0 becomes 1. While Dispositivo is the printer it does nothing.
void TfDADERAVA::SpinEditPaginaChange()
{
    if (Dispositivo == kImpresora)
        return;
    int Pagina = SpinEditPagina->value();
    if (Pagina < 1)
        Pagina = 1;
    // Tested after the lower limit, so without pages the result is 0, which MostrarPagina ignores.
    if (Pagina > ContadorPaginas)
        Pagina = ContadorPaginas;
    if (Pagina != SpinEditPagina->value()) {
        // Without the blocker the corrected value would call this method again and show the page
        // twice.
        const QSignalBlocker Bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(Pagina);
    }
    MostrarPagina(Pagina);
}

// Works through the signal of the spin box, so nothing is redrawn when page 1 is already selected.
void TfDADERAVA::pbPrimero_PaginaClick()
{
    SpinEditPagina->setValue(1);
}

void TfDADERAVA::pbUltimo_PaginaClick()
{
    SpinEditPagina->setValue(ContadorPaginas);
}

// Shows the same page again, since MostrarPagina reads the zoom each time.
void TfDADERAVA::SpinEditZoomChange()
{
    MostrarPagina(SpinEditPagina->value());
}

void TfDADERAVA::pb_ZoomTo100Click()
{
    SpinEditZoom->setValue(100);
}

// Takes the smaller of the two percentages so that both sides fit. An area of 800 by 500 and a
// page of 1000 by 1250 give 80 and 40, so the zoom is 40. The divisions cut off fractions, which
// keeps the page within the area, and the 1 as minimum avoids dividing by zero before the page has
// a size.
void TfDADERAVA::pbAjustar_ZoomToFitClick()
{
    const QWidget* Area = ScrollBox1->viewport();
    const int Ancho = Area->width() * 100 / std::max(PantallaVisualWidth, 1);
    const int Alto = Area->height() * 100 / std::max(PantallaVisualHeight, 1);
    SpinEditZoom->setValue(std::min(Ancho, Alto));
}

// One percent less than the exact fit, so the page stays a little narrower than the area: 800 over
// 1000 gives 79.
void TfDADERAVA::pbAjustar2_ZoomToWidthClick()
{
    SpinEditZoom->setValue(ScrollBox1->viewport()->width() * 100 / std::max(PantallaVisualWidth, 1) - 1);
}

// Prints by running the documents again with the printer as device, not from the stored bitmaps.
// The page count of the preview is put back afterwards because the page box and the wheel use it
// as their limit, and Dispositivo must return to the screen or the page box would stop responding.
void TfDADERAVA::pbImprimirClick()
{
    const int Paginas = ContadorPaginas;
    Dispositivo = kImpresora;
    ProcesarDocumentos();
    Dispositivo = kPantalla;
    ContadorPaginas = Paginas;
}

// The same run as pbImprimirClick, with the flag that limits it to the document of the page shown.
// A cancellation left from before is cleared first. The flag has to be set before the run and
// removed after it, or the next full print would start with it still on.
void TfDADERAVA::pbImprimir2_PaginaClick()
{
    CancelarListado = false;
    const int Paginas = ContadorPaginas;
    ImprimirDocumentoDePaginaActual = true;
    Dispositivo = kImpresora;
    ProcesarDocumentos();
    Dispositivo = kPantalla;
    ContadorPaginas = Paginas;
    ImprimirDocumentoDePaginaActual = false;
}

// Goes through closeEvent, so the tables are released as with any other way of closing.
void TfDADERAVA::pbSalirClick()
{
    close();
}

// Ctrl on its own changes the zoom by one step, 100 to 90; with other keys or none the wheel
// changes the page, stopping at the first.
void TfDADERAVA::ScrollBox1MouseWheelDown(Qt::KeyboardModifiers Shift)
{
    if (Shift == Qt::ControlModifier) {
        SpinEditZoom->setValue(std::max(SpinEditZoom->minimum(), SpinEditZoom->value() - SpinEditZoom->singleStep()));
    } else if (SpinEditPagina->value() >= 2) {
        SpinEditPagina->setValue(SpinEditPagina->value() - 1);
    }
}

// The counterpart of ScrollBox1MouseWheelDown: zoom up to the maximum, or pages up to
// ContadorPaginas.
void TfDADERAVA::ScrollBox1MouseWheelUp(Qt::KeyboardModifiers Shift)
{
    if (Shift == Qt::ControlModifier) {
        SpinEditZoom->setValue(std::min(SpinEditZoom->maximum(), SpinEditZoom->value() + SpinEditZoom->singleStep()));
    } else if (SpinEditPagina->value() < ContadorPaginas) {
        SpinEditPagina->setValue(SpinEditPagina->value() + 1);
    }
}

// Takes the wheel events of the page area and returns true for them, so the scroll area does not
// scroll with the wheel; its scroll bars do that. Other events follow their normal way.
bool TfDADERAVA::eventFilter(QObject* Objeto, QEvent* Evento)
{
    if (Evento->type() == QEvent::Wheel && ScrollBox1 && Objeto == ScrollBox1->viewport()) {
        const auto* Rueda = static_cast<QWheelEvent*>(Evento);
        const int Giro = Rueda->angleDelta().y();
        // The handlers compare for exactly Ctrl, so the keypad flag is removed first.
        const Qt::KeyboardModifiers Teclas = Rueda->modifiers() & ~Qt::KeypadModifier;
        // A turn without a vertical part, as from a horizontal wheel, does nothing but is still
        // consumed.
        if (Giro < 0)
            ScrollBox1MouseWheelDown(Teclas);
        else if (Giro > 0)
            ScrollBox1MouseWheelUp(Teclas);
        return true;
    }
    return TForm::eventFilter(Objeto, Evento);
}
