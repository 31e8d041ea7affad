/*
 * Builds the print preview window of a report and drives it from showing the pages to printing or
 * exporting them. A report is attached with SetQuickReport, and showing the window queues Generar,
 * whose page callbacks raise UltimaPagina, widen the page box and set the first zoom. The spin
 * boxes are the hub of navigation: the first, last and 100% buttons and the mouse wheel change
 * their values, and their change handlers move the preview. SituacionImpresion and the preview's
 * Generando state hold back closing and new print jobs while work is under way.
 */
#include "genew/tools/GENEPREV.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/ZorExcel.h"
#include "platform/component/TApplication.h"
#include "platform/os/CarpetaTemporal.h"
#include "platform/os/Impresoras.h"
#include "platform/os/Procesos.h"
#include "platform/report/TQRPreview.h"
#include "platform/report/TQuickRep.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TSpeedButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// SituacionImpresion holds one of these texts and is compared by value, so closeEvent and
// pbImprimirClick depend on the exact wording.
const QString kEnProgreso = QStringLiteral("En Progreso");
const QString kFinalizada = QStringLiteral("Finalizada");
const QString kNoGrabado = QStringLiteral("¡No ha sido posible grabar el informe!");

// The report's texts, page after page, a row a line and a cell a text.
bool GrabarXLS(TQuickRep& Informe, const QString& Archivo, QString& Error)
{
    // All pages are taken as text before the workbook is created, so the report must already be
    // able to supply them.
    const QList<QList<QStringList>> paginas = Informe.TextosPaginas();
    TZorExcel libro;
    // The chain stops at the first step that fails. The column section is opened and closed empty,
    // and it has to be finished before the sheet rows begin.
    if (!libro.CrearDocumentoMasivo(Archivo, Error) || !libro.IniciarDatosColumnas() || !libro.CerrarDatosColumnas() ||
        !libro.IniciarDatosHoja())
        return false;
    // The row number runs on across pages, so nothing marks a page break in the sheet: after a
    // first page of 3 lines, the second page starts at row 4. Rows and columns count from 1, hence
    // ++fila and c + 1.
    int fila = 0;
    for (const auto& pagina : paginas)
        for (const QStringList& linea : pagina) {
            libro.IniciarFilaMasivo(++fila);
            for (qsizetype c = 0; c < linea.size(); ++c)
                libro.AsignarValorCeldaStringMasivo(fila, int(c) + 1, linea[c]);
            libro.CerrarFilaMasivo();
        }
    libro.CerrarDatosHoja();
    return libro.CerrarDocumentoMasivo(Error);
}

// Letter case is ignored, so "informe.txt" matches ".TXT".
bool TerminaEn(const QString& Nombre, const QString& Extension)
{
    return Nombre.endsWith(Extension, Qt::CaseInsensitive);
}

} // namespace

// The widgets are created first, in the order they appear on the bar, and the handlers are
// attached afterwards. Setting the starting zoom therefore can't reach a handler that uses
// QRPreview1 before it exists.
TfGENEPREV::TfGENEPREV(TComponent* owner) : TForm(owner)
{
    QString nombre = QStringLiteral("fGENEPREV");
    // Several previews can share one owner, so the name is made unique among its components: with
    // fGENEPREV and fGENEPREV_1 taken, this window becomes fGENEPREV_2. Without an owner the plain
    // name is kept.
    for (int n = 1; owner && owner->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPREV_%1").arg(n);
    SetName(nombre);
    SetCaption(QStringLiteral("Previsualización de Informes"));
    // An accepted close destroys the window, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);

    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    raiz->addLayout(barra);
    // Each call adds its button at the end of the bar, so the order of the calls is the order on
    // screen. Without a text of its own, the button shows its hint as caption.
    auto boton = [&](const char* Nombre, const QString& Pista, const QString& Texto = QString()) {
        auto* b = new TSpeedButton(this, this);
        b->SetName(QLatin1String(Nombre));
        b->setToolTip(Pista);
        b->SetCaption(Texto.isEmpty() ? Pista : Texto);
        barra->addWidget(b);
        return b;
    };
    pbPrimero_Pagina = boton("pbPrimero_Pagina", QStringLiteral("Primera página"), QStringLiteral("|<"));
    SpinEditPagina = new QSpinBox(this);
    SpinEditPagina->setObjectName(QStringLiteral("SpinEditPagina"));
    barra->addWidget(SpinEditPagina);
    pbUltimo_Pagina = boton("pbUltimo_Pagina", QStringLiteral("Última página"), QStringLiteral(">|"));
    SpinEditZoom = new QSpinBox(this);
    SpinEditZoom->setObjectName(QStringLiteral("SpinEditZoom"));
    SpinEditZoom->setRange(TQRPreview::ZoomMinimo, TQRPreview::ZoomMaximo);
    SpinEditZoom->setSingleStep(10);
    SpinEditZoom->setValue(100);
    barra->addWidget(SpinEditZoom);
    pbAjustar_ZoomToFit = boton("pbAjustar_ZoomToFit", QStringLiteral("Ajustar el área visual a la página completa"),
                                QStringLiteral("Página"));
    pb_ZoomTo100 = boton("pb_ZoomTo100", QStringLiteral("Visualizar con Zoom=100%"), QStringLiteral("100"));
    pbAjustar2_ZoomToWidth =
        boton("pbAjustar2_ZoomToWidth", QStringLiteral("Ajustar el área visual al ancho de página completo"),
              QStringLiteral("Ancho"));
    pbImprimir = boton("pbImprimir", QStringLiteral("Imprimir el documento"), QStringLiteral("Imprimir"));
    pbImprimirPagina = boton("pbImprimirPagina", QStringLiteral("Imprimir solo la página actual"),
                             QStringLiteral("Imprimir página"));
    pbExportar = boton("pbExportar", QStringLiteral("Exportar el informe a formato ASCII"), QStringLiteral("Exportar"));
    pbExcel_Exportar =
        boton("pbExcel_Exportar", QStringLiteral("Exportar los datos de la tabla principal del informe a formato Excel"),
              QStringLiteral("Excel"));
    pbPDF_Exportar = boton("pbPDF_Exportar", QStringLiteral("Exportar los datos del informe a formato PDF"), QStringLiteral("PDF"));
    pbAyuda = boton("pbAyuda", QStringLiteral("Acceso a la ayuda"), QStringLiteral("Ayuda"));
    pbIAG = boton("pbIAG", QStringLiteral("Preguntar a la IA sobre este informe"), QStringLiteral("IA"));
    pbSalir = boton("pbSalir", QStringLiteral("Salir"), QStringLiteral("&Salir"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setVisible(false);
    barra->addWidget(ProgressBar1);
    barra->addStretch();
    QRPreview1 = new TQRPreview(this, this);
    QRPreview1->SetName(QStringLiteral("QRPreview1"));
    raiz->addWidget(QRPreview1, 1);

    CancelarelListado1 = new QAction(QStringLiteral("&Cancelar el Listado"), this);
    CancelarelListado1->setObjectName(QStringLiteral("CancelarelListado1"));
    CancelarelListado1->setShortcut(QKeySequence(Qt::Key_Escape));
    CancelarelListado1->setShortcutContext(Qt::WindowShortcut);
    // The action is added twice for two purposes: to the window, so that Escape works wherever the
    // focus is inside it, and to the preview, so that it appears in the context menu.
    addAction(CancelarelListado1);
    QRPreview1->setContextMenuPolicy(Qt::ActionsContextMenu);
    QRPreview1->addAction(CancelarelListado1);
    connect(CancelarelListado1, &QAction::triggered, this, [this] { CancelarelListado1Click(); });

    pbPrimero_Pagina->OnClick = [this](TComponent*) { SpinEditPagina->setValue(1); };
    // UltimaPagina is the last page made so far, so during generation this goes to the newest page
    // available and not to the report's final one.
    pbUltimo_Pagina->OnClick = [this](TComponent*) { SpinEditPagina->setValue(UltimaPagina); };
    // The preview works out the zoom itself and the box then takes the result. If the value
    // differs, SpinEditZoomChange sends the same zoom back to the preview.
    pbAjustar_ZoomToFit->OnClick = [this](TComponent*) {
        QRPreview1->ZoomToFit();
        SpinEditZoom->setValue(QRPreview1->Zoom());
    };
    pbAjustar2_ZoomToWidth->OnClick = [this](TComponent*) {
        QRPreview1->ZoomToWidth();
        SpinEditZoom->setValue(QRPreview1->Zoom());
    };
    pb_ZoomTo100->OnClick = [this](TComponent*) { SpinEditZoom->setValue(100); };
    pbImprimir->OnClick = [this](TComponent* s) { pbImprimirClick(s); };
    pbImprimirPagina->OnClick = [this](TComponent* s) { pbImprimirClick(s); };
    pbExportar->OnClick = [this](TComponent*) { pbExportarClick(); };
    pbExcel_Exportar->OnClick = [this](TComponent*) { pbExcel_ExportarClick(); };
    pbPDF_Exportar->OnClick = [this](TComponent*) { pbPDF_ExportarClick(); };
    pbAyuda->OnClick = [this](TComponent*) { pbAyudaClick(); };
    pbIAG->OnClick = [this](TComponent*) { pbIAGClick(); };
    pbSalir->OnClick = [this](TComponent*) { close(); };
    connect(SpinEditPagina, &QSpinBox::valueChanged, this, [this] { SpinEditPaginaChange(); });
    connect(SpinEditZoom, &QSpinBox::valueChanged, this, [this] { SpinEditZoomChange(); });
    QRPreview1->OnPageAvailable = [this](TComponent* s, int n) { QRPreview1PageAvailable(s, n); };
    QRPreview1->OnProgressUpdate = [this](TComponent* s, int n) { QRPreview1ProgressUpdate(s, n); };
    QRPreview1->OnMouseWheelUp = [this](TComponent*, bool ctrl) { QRPreview1MouseWheelUp(ctrl); };
    QRPreview1->OnMouseWheelDown = [this](TComponent*, bool ctrl) { QRPreview1MouseWheelDown(ctrl); };
    OnShow = [this](TComponent*) { FormShow(); };

    ListadoNoCancelable = false;
    ListadoDesdePrevisualizacion = false;
    // The global points to the preview created last; older windows stay open but are no longer
    // reachable through it.
    fGENEPREV = this;
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
}

TfGENEPREV::~TfGENEPREV()
{
    // The report may live longer than this window, so its links back here are cut. VentanaPrevia
    // is cleared only when it still names this window, because another preview may have taken the
    // report over.
    if (m_informe) {
        m_informe->AfterPrint = nullptr;
        if (m_informe->VentanaPrevia.data() == this)
            m_informe->VentanaPrevia = nullptr;
    }
    // A newer preview may already own the global, and closing an older one must not clear it.
    if (fGENEPREV == this)
        fGENEPREV = nullptr;
}

// The report and the window point at each other after this call; the destructor undoes the
// report's side. Passing null leaves the preview without a report, and showEvent then generates
// nothing.
void TfGENEPREV::SetQuickReport(TQuickRep* Informe)
{
    QuickReport = Informe;
    m_informe = Informe;
    QRPreview1->QuickRep = Informe;
    if (Informe)
        Informe->VentanaPrevia = this;
}

// Ends the state that makes closeEvent refuse to close and pbImprimirClick refuse a new job.
void TfGENEPREV::QuickReportAfterPrint(TComponent*)
{
    SituacionImpresion = kFinalizada;
}

void TfGENEPREV::FormShow()
{
    // Signals are blocked because no page exists yet and a change would ask the preview for one.
    // The wide range is provisional: QRPreview1PageAvailable cuts it down to the pages really
    // made.
    SpinEditPagina->blockSignals(true);
    SpinEditPagina->setRange(1, 999999);
    SpinEditPagina->setValue(1);
    SpinEditPagina->blockSignals(false);
    TfGENEINIC::SetInternacionalizacion(this, QString());
    EsPrimeraVez = true;
}

void TfGENEPREV::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    ColocarEnEsquina();
    // The pages are made once the window is on screen, so the first shows at once.
    if (EsPrimeraVez && QuickReport && !QRPreview1->Generando())
        QTimer::singleShot(0, this, [this] {
            // Checked again because events can run between queuing and this call: if Generar was
            // called directly in the meantime, the report must not be made twice.
            if (EsPrimeraVez && !QRPreview1->Generando())
                Generar();
        });
}

// Makes all the pages and returns whether that worked. While it runs, the preview reports back
// through QRPreview1PageAvailable and QRPreview1ProgressUpdate. A failure is shown to the user
// only when it comes with a text.
bool TfGENEPREV::Generar()
{
    // Setting both again lets a repeated generation behave like the first: page 1 is selected and
    // the initial zoom applied when the first page arrives.
    EsPrimeraVez = true;
    UltimaPagina = 0;
    QString error;
    const bool bien = QRPreview1->Generar(&error);
    unsetCursor();
    ProgressBar1->setVisible(false);
    // Nothing to cancel once every page is made.
    ListadoNoCancelable = true;
    if (!bien && !error.isEmpty())
        MensajeAviso(error);
    return bien;
}

void TfGENEPREV::ColocarEnEsquina()
{
    // The preview covers the main window's corner wherever it is moved.
    auto* principal = Application() ? dynamic_cast<QWidget*>(Application()->MainForm()) : nullptr;
    if (!principal || principal == this || m_colocando)
        return;
    // move() can raise moveEvent, which calls this method again; the flag stops that recursion.
    m_colocando = true;
    move(principal->geometry().topLeft());
    m_colocando = false;
}

void TfGENEPREV::moveEvent(QMoveEvent* event)
{
    TForm::moveEvent(event);
    // Before the window is visible its position doesn't matter, since showEvent places it.
    if (isVisible())
        ColocarEnEsquina();
}

void TfGENEPREV::closeEvent(QCloseEvent* event)
{
    // Closing would delete the window while the report is still using it, so the event is ignored
    // until both generation and printing have ended.
    if (QRPreview1->Generando() || SituacionImpresion == kEnProgreso) {
        MensajeAviso(QStringLiteral("¡Debe esperar a que finalice el informe para cerrar la previsualización!"));
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

// Called as pages become ready, with the number of the newest one. Signals are blocked while the
// limit changes so that the page being viewed isn't requested again.
void TfGENEPREV::QRPreview1PageAvailable(TComponent*, int PageNum)
{
    unsetCursor();
    UltimaPagina = PageNum;
    SpinEditPagina->blockSignals(true);
    // A maximum below 1 would contradict the box's minimum, so 1 is kept even with no pages.
    SpinEditPagina->setMaximum(qMax(1, UltimaPagina));
    if (EsPrimeraVez)
        SpinEditPagina->setValue(1);
    SpinEditPagina->blockSignals(false);
    // Only the first page sets the zoom; doing it for later pages would override a zoom the user
    // has chosen while the rest are being made.
    if (EsPrimeraVez) {
        EsPrimeraVez = false;
        ZoomInicial();
    }
}

void TfGENEPREV::ZoomInicial()
{
    ZoomInicial(ModuloDatos ? ModuloDatos->ParamGeneral(QStringLiteral("FmtVisualizacionPrevia")) : QString());
}

// Accepts the two fitting modes, "Normal", or a number: "75" gives 75. An empty or unreadable text
// gives 100. The comparison with the mode names is case-sensitive, though outer spaces are
// dropped.
void TfGENEPREV::ZoomInicial(const QString& Formato)
{
    const QString formato = Formato.trimmed();
    if (formato == QLatin1String("Pagina Completa")) {
        QRPreview1->ZoomToFit();
    } else if (formato == QLatin1String("Ancho Ajustado")) {
        QRPreview1->ZoomToWidth();
    } else {
        bool ok = false;
        const int zoom = formato.toInt(&ok);
        QRPreview1->SetZoom(formato == QLatin1String("Normal") || !ok ? 100 : zoom);
    }
    // The box shows the zoom the preview ended up with. Blocking its signal avoids a second
    // SetZoom right after a fit.
    SpinEditZoom->blockSignals(true);
    SpinEditZoom->setValue(QRPreview1->Zoom());
    SpinEditZoom->blockSignals(false);
}

void TfGENEPREV::QRPreview1ProgressUpdate(TComponent*, int Progress)
{
    ProgressBar1->setValue(Progress);
    // The bar hides itself on reaching its maximum of 100 and reappears with any lower value.
    ProgressBar1->setVisible(Progress < ProgressBar1->maximum());
}

void TfGENEPREV::SpinEditPaginaChange()
{
    // Until the first page arrives the box accepts large numbers. With UltimaPagina at 0, typing 7
    // gives 1; with 3 pages made, anything above 3 gives 3.
    const int pagina = qBound(1, SpinEditPagina->value(), qMax(1, UltimaPagina));
    if (pagina != SpinEditPagina->value()) {
        // The corrected number is written back silently, otherwise this handler would run again
        // for the same change.
        SpinEditPagina->blockSignals(true);
        SpinEditPagina->setValue(pagina);
        SpinEditPagina->blockSignals(false);
    }
    QRPreview1->SetPageNumber(pagina);
}

void TfGENEPREV::SpinEditZoomChange()
{
    QRPreview1->SetZoom(SpinEditZoom->value());
}

// With Ctrl the wheel zooms by the box's step, from 100 to 110, and stops at ZoomMaximo; without
// it, it goes back one page. Both go through the spin boxes so that box and preview stay in step.
void TfGENEPREV::QRPreview1MouseWheelUp(bool Ctrl)
{
    if (Ctrl)
        SpinEditZoom->setValue(qMin(TQRPreview::ZoomMaximo, SpinEditZoom->value() + SpinEditZoom->singleStep()));
    else if (SpinEditPagina->value() > 1)
        SpinEditPagina->setValue(SpinEditPagina->value() - 1);
}

// The counterpart of wheel up: zoom stops at ZoomMinimo, and paging stops at the last page made so
// far.
void TfGENEPREV::QRPreview1MouseWheelDown(bool Ctrl)
{
    if (Ctrl)
        SpinEditZoom->setValue(qMax(TQRPreview::ZoomMinimo, SpinEditZoom->value() - SpinEditZoom->singleStep()));
    else if (SpinEditPagina->value() < UltimaPagina)
        SpinEditPagina->setValue(SpinEditPagina->value() + 1);
}

// Serves both print buttons and tells them apart by Sender. Any sender other than pbImprimirPagina
// prints the whole report.
void TfGENEPREV::pbImprimirClick(TComponent* Sender)
{
    if (!QuickReport)
        return;
    if (QRPreview1->Generando() || SituacionImpresion == kEnProgreso) {
        MensajeAviso(QStringLiteral("¡Debe esperar a que finalice el informe en curso!"));
        return;
    }
    ListadoNoCancelable = false;
    // Tells CancelarelListado1Click that a cancelled job should also close this window.
    ListadoDesdePrevisualizacion = true;
    PrimeraCabeceraListado = true;
    const bool soloActual = Sender == pbImprimirPagina;
    const int actual = QRPreview1->PageNumber();
    // The dialog is the default: only the value "NO", in any letter case, skips it.
    const bool conDialogo = !ModuloDatos ||
        ModuloDatos->ParamGeneral(QStringLiteral("SolicitarDialogoImpresora")).trimmed().compare(
            QLatin1String("NO"), Qt::CaseInsensitive) != 0;
    QString error;
    bool bien = false;
    if (conDialogo) {
        // Leaving here, by cancelling or for lack of ModuloDatos, happens before the state becomes
        // "En Progreso"; set earlier, it would keep the window from closing.
        if (!ModuloDatos || !ModuloDatos->DialogoImpresoraQR(QuickReport))
            return;
        // Read after the dialog, so that the device settings reflect what was accepted there.
        const TAjustesDispositivo ajustes = AjustesDispositivoImpresora();
        QuickReport->PrinterSettings.Duplex = ajustes.Duplex != QPrinter::DuplexNone;
        QuickReport->PrinterSettings.Color = ajustes.Color == QPrinter::Color;
        QuickReport->PrinterSettings.OutputBin = int(ajustes.Bandeja);
        // Set after the dialog so that the current page replaces any page range held in the
        // printer settings.
        if (soloActual)
            QuickReport->PrinterSettings.FirstPage = QuickReport->PrinterSettings.LastPage = actual;
        SituacionImpresion = kEnProgreso;
        bien = QuickReport->Print(&error);
    } else {
        SituacionImpresion = kEnProgreso;
        const TAjustesDispositivo ajustes = AjustesDispositivoImpresora();
        QuickReport->PrinterSettings.Duplex = ajustes.Duplex != QPrinter::DuplexNone;
        QuickReport->PrinterSettings.Color = ajustes.Color == QPrinter::Color;
        QuickReport->PrinterSettings.OutputBin = int(ajustes.Bandeja);
        // This branch prints the pages the preview already holds, whereas the dialog branch calls
        // the report's own Print. For page 4 alone the limits are 4 and 4; for the whole report, 1
        // and 0.
        bien = QuickReport->ImprimirPaginas(QRPreview1->Paginas(), soloActual ? actual : 1, soloActual ? actual : 0,
                                            &error);
    }
    // A failed job must not keep the window from closing.
    SituacionImpresion = kFinalizada;
    if (!bien)
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + error);
}

void TfGENEPREV::pbExportarClick()
{
    if (!QuickReport || !ModuloDatos || !ModuloDatos->SaveDialog1)
        return;
    // The dialog belongs to ModuloDatos and is shared, so its filter is put back after use, also
    // when the user cancels.
    TSaveDialog* dialogo = ModuloDatos->SaveDialog1;
    const QString filtroAnterior = dialogo->Filter();
    dialogo->SetFilter(QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Formato CSV (*.CSV)|*.CSV|Documento HTML "
                                      "(*.HTM)|*.HTM|Documento XLS (*.XLS)|*.XLS"));
    dialogo->SetFileName(QStringLiteral("INFORME"));
    const bool elegido = dialogo->Execute();
    QString archivo = dialogo->FileName();
    dialogo->SetFilter(filtroAnterior);
    if (!elegido)
        return;
    // The format is the one the typed extension names; none typed: plain text, its extension added.
    static const QStringList extensiones{QStringLiteral(".TXT"), QStringLiteral(".CSV"), QStringLiteral(".HTM"),
                                         QStringLiteral(".XLS")};
    // The index found here selects the case of the switch below, so the list and the cases must
    // keep the same order. "ventas.csv" gives 1, while "ventas.dat" matches nothing and becomes
    // "ventas.dat.TXT".
    qsizetype tipo = 0;
    while (tipo < extensiones.size() && !TerminaEn(archivo, extensiones[tipo]))
        ++tipo;
    if (tipo == extensiones.size()) {
        tipo = 0;
        archivo += extensiones[0];
    }
    QString error;
    bool bien = false;
    try {
        switch (tipo) {
        case 0:
            bien = QuickReport->ExportToFilter(TQuickRep::TQRFiltro::Texto, archivo, &error);
            break;
        case 1:
            bien = QuickReport->ExportToFilter(TQuickRep::TQRFiltro::CSV, archivo, &error);
            break;
        case 2:
            // PrimeraCabeceraListado is raised again before this export, as pbImprimirClick does
            // before printing.
            PrimeraCabeceraListado = true;
            bien = QuickReport->ExportToFilter(TQuickRep::TQRFiltro::HTML, archivo, &error);
            break;
        default:
            bien = GrabarXLS(*QuickReport, archivo, error);
            break;
        }
    } catch (const std::exception& e) {
        error = MotivoDe(e);
    }
    if (!bien)
        MensajeAviso(kNoGrabado);
}

// Proposes a file name from the report's title or, if that is empty, from its owner's name.
// Without either it is empty.
QString TfGENEPREV::NombreArchivoInforme() const
{
    QString nombre = QuickReport ? QuickReport->ReportTitle : QString();
    if (nombre.isEmpty() && QuickReport && QuickReport->Owner())
        nombre = QuickReport->Owner()->Name();
    // A slash would be read as a folder and a dot as the start of an extension: "Stock 1/2.5"
    // becomes "Stock 1-2 5".
    return nombre.replace(u'/', u'-').replace(u':', u' ').replace(u'.', u' ');
}

// Exports the records behind the report, not its laid-out pages, and so the user is asked first.
// Only the answer "NO" stops it.
void TfGENEPREV::pbExcel_ExportarClick()
{
    if (!QuickReport || !ModuloDatos)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("No se garantiza que la exportación a hoja Excel desde la previsualización "
                                       "muestre todos los datos que espera. ¿Desea continuar en cualquier caso?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("NO"))
        return;
    // cab is the header data and lin its detail lines. An active QR_Export_Table takes precedence
    // over the report's own data; in that case the detail comes from QR_Export_LTable or stays
    // null, and the report's bands aren't searched.
    TDataSet* cab = QuickReport->DataSet;
    TDataSet* lin = nullptr;
    if (ModuloDatos->QR_Export_Table && ModuloDatos->QR_Export_Table->Active()) {
        cab = ModuloDatos->QR_Export_Table;
        if (ModuloDatos->QR_Export_LTable && ModuloDatos->QR_Export_LTable->Active())
            lin = ModuloDatos->QR_Export_LTable;
    } else {
        // Only the first detail band among the report's direct children counts. Its dataset is
        // used if assigned, otherwise it is looked up by name in the report's owner.
        for (QObject* hijo : QuickReport->children())
            if (auto* sub = qobject_cast<TQRSubDetail*>(hijo)) {
                lin = sub->DataSet ? sub->DataSet
                                   : (QuickReport->Owner() ? ComponentCast<TDataSet>(QuickReport->Owner()->FindComponent(
                                                                 sub->DataSetName))
                                                           : nullptr);
                break;
            }
    }
    ModuloDatos->ExportarRegistrosAExcel(cab, lin, NombreArchivoInforme(), QString());
}

void TfGENEPREV::pbPDF_ExportarClick()
{
    if (!QuickReport || !ModuloDatos || !ModuloDatos->SaveDialog1)
        return;
    TSaveDialog* dialogo = ModuloDatos->SaveDialog1;
    const QString filtroAnterior = dialogo->Filter();
    dialogo->SetFilter(QStringLiteral("Archivos PDF (*.PDF)|*.PDF"));
    dialogo->SetFileName(NombreArchivoInforme());
    const bool elegido = dialogo->Execute();
    QString archivo = dialogo->FileName();
    dialogo->SetFilter(filtroAnterior);
    if (!elegido)
        return;
    // The extension is added only if missing, in any letter case, so "ventas.PDF" stays as typed.
    if (!TerminaEn(archivo, QStringLiteral(".pdf")))
        archivo += QStringLiteral(".pdf");
    TModuloDatos::ExportarQR(QuickReport, archivo);
}

// Exports the report to a temporary PDF and hands its path to OnPreguntarIA. Without a handler or
// a report the button does nothing, and failing to create the file ends it silently.
void TfGENEPREV::pbIAGClick()
{
    if (!QuickReport || !OnPreguntarIA)
        return;
    QString archivo;
    try {
        // A file of this user only, under a name nobody can guess beforehand.
        QTemporaryFile reserva(CrearCarpetaTemporalPrivada() + QStringLiteral("fGENEPREV_IA_XXXXXX.pdf"));
        // The file must outlast this object, which goes out of scope before the export writes to
        // it; deletion is left to TBorrado.
        reserva.setAutoRemove(false);
        if (!reserva.open())
            return;
        archivo = reserva.fileName();
    } catch (const std::exception&) {
        return;
    }
    // Deletes the PDF on every way out from here, including a failed export or an exception. The
    // handler must therefore finish with the file before it returns.
    struct TBorrado {
        QString Archivo;
        ~TBorrado() { QFile::remove(Archivo); }
    } borrado{archivo};
    try {
        if (!TModuloDatos::ExportarQR(QuickReport, archivo))
            return;
        // Access is limited to the owner once the export has written the file and before its path
        // is passed on.
        QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString respuesta;
        OnPreguntarIA(archivo, QStringLiteral("Origen:TfGENEPREV"), respuesta);
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("No ha sido posible consultar a la IA. Motivo: ") + MotivoDe(e));
    }
}

// Handles Escape and the context menu entry. It records the user's decision in CancelarListado and
// closes the window only for a job started from the preview.
void TfGENEPREV::CancelarelListado1Click()
{
    TDataSet* ds = QuickReport ? QuickReport->DataSet : nullptr;
    auto* tabla = dynamic_cast<TKVOTable*>(ds);
    // While cancelling is possible, a report over a TKVOTable that isn't temporary ignores the
    // command without a message. Other kinds of dataset, or none, go on to the question.
    if (!ListadoNoCancelable && tabla && !EsTablaTemporal(tabla->TableName()))
        return;
    if (ListadoNoCancelable) {
        MensajeAviso(QStringLiteral("¡No es posible cancelar el listado en este momento!"));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("El listado será cancelado a continuación. ¿Desea continuar con el listado?"),
                        QStringLiteral("NO"), respuesta);
    // The question is whether to go on with the listing, so "SI" keeps it and any other answer
    // cancels it.
    CancelarListado = respuesta != QLatin1String("SI");
    if (CancelarListado && ListadoDesdePrevisualizacion) {
        // Must come before close(), because closeEvent refuses while the state is "En Progreso".
        // If pages are still being generated, it refuses all the same.
        SituacionImpresion = kFinalizada;
        close();
    }
}

void TfGENEPREV::pbAyudaClick()
{
    // The desktop's default program opens the help file; a result other than 0 means it could not
    // be started and is reported.
    if (LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {GetArchivoAyuda()}) != 0)
        MensajeAviso(QStringLiteral("¡ No ha sido posible abrir la ayuda de la aplicación !"));
}
