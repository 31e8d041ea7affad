// The document window's viewers (picture, PDF, audio player, web view), the
// opening of links and stored files with the desktop's programs, saving a
// stored file to disk, the selection lists and the e-mail of documents.
#include "genew/tools/GENEDOCE.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/frame/GENEMDIA.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBoxLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTreeWidget>

namespace {

// The line break of the mail bodies; stored descriptions also use it and have it turned into "\n"
// before they are shown.
const QString CRLF = QStringLiteral("\r\n");

// A list entry is split at its first bar: "0007|Contrato.PDF" gives "0007" here and "Contrato.PDF"
// from Resto. Later bars stay in the rest, and an entry without a bar has an empty rest. Also used
// on ClaveTabla, where it gives the first key value.
QString Primero(const QString& Entrada) { return Entrada.section(u'|', 0, 0); }
QString Resto(const QString& Entrada) { return Entrada.section(u'|', 1); }

// A name made plain: no folder can be named through it.
QString NombrePlano(QString Nombre)
{
    // Separators of both kinds become underscores and null characters go, so "../a" turns into
    // ".._a".
    Nombre.replace(u'/', u'_').replace(u'\\', u'_').remove(QChar(0));
    // Tested after the replacements, so a name that becomes empty or a dot name by losing null
    // characters is also caught.
    if (Nombre.isEmpty() || Nombre == QLatin1String(".") || Nombre == QLatin1String(".."))
        Nombre = QStringLiteral("documento");
    return Nombre;
}

// Decides whether a type may be appended to a file name. At least one character is needed, so an
// empty type adds no dot.
bool EsExtensionSegura(const QString& Tipo)
{
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z0-9]+$"));
    return patron.match(Tipo).hasMatch();
}

} // namespace

QString TfGENEDOCE::NombreArchivoPlano(const QString& Nombre, const QString& TipoObjeto)
{
    // "Contrato 1/2" of type "DOC" gives "Contrato 1_2.doc". Nombre is taken to come without its
    // extension: "a.pdf" of type "PDF" would give "a.pdf.pdf".
    return NombrePlano(Nombre) + (EsExtensionSegura(TipoObjeto) ? u'.' + TipoObjeto.toLower() : QString());
}

QString TfGENEDOCE::AbrirGrabadoraAudio(const QString& Parametros)
{
    // When this service is set it takes the whole call with Parametros unchanged, and no form is
    // created.
    if (ServicioGrabadoraAudio) {
        QString resultado;
        ServicioGrabadoraAudio(Parametros, resultado);
        return resultado;
    }
    // Owned here, so the form is destroyed on return; Resultado is copied out before that.
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENEMDIA"), true);
    auto* grabadora = qobject_cast<TfGENEMDIA*>(form.get());
    // The cast gives null both for a null form and for a form of another class, so one test covers
    // both.
    if (!grabadora)
        return QStringLiteral("Error: la grabadora de audio no está disponible");
    // The options must be in place before ShowModal, which returns once the recorder closes; only
    // then is Resultado read.
    grabadora->Opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);
    grabadora->ShowModal();
    return grabadora->Resultado;
}

bool TfGENEDOCE::AbrirConLanzador(const QString& Ruta)
{
    // The path travels as one element of the argument list, so spaces in it need no quoting. A
    // result of 0 counts as success.
    return LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {Ruta}) == 0;
}

// Returns the path of the extracted copy, which the caller must remove or add to m_extraidos, or
// an empty string when the extraction yields nothing. It throws when the file can't be created or
// the extraction throws; no file is left behind in these cases.
QString TfGENEDOCE::ExtraerAdjunto(const QString& IdObjeto, const QString& TipoObjeto)
{
    QString carpeta = DirectorioTemporalWindows.isEmpty() ? QDir::tempPath() : DirectorioTemporalWindows;
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    // Created here with a unique name and mode 0600; the extraction only
    // writes into it.
    QTemporaryFile archivo(carpeta + QStringLiteral("Adjunto_XXXXXX") +
                           (EsExtensionSegura(TipoObjeto) ? u'.' + TipoObjeto.toLower() : QString()));
    // The QTemporaryFile object ends with this method but the file must outlive it, so removal is
    // left to the code that uses the path.
    archivo.setAutoRemove(false);
    if (!archivo.open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(archivo.fileTemplate(),
                                                                              archivo.errorString()));
    // The real name exists only once the file is open, when the XXXXXX has been replaced.
    const QString ruta = archivo.fileName();
    // Closed first because the extraction reaches the file by its path, not through this object.
    archivo.close();
    try {
        if (TModuloDatos::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto, ruta).isEmpty()) {
            QFile::remove(ruta);
            return QString();
        }
    } catch (...) {
        // The empty or partial file is removed and the original exception goes on to the caller.
        QFile::remove(ruta);
        throw;
    }
    return ruta;
}

// --- Showing a link ---

void TfGENEDOCE::LiberarVisores()
{
    // The pointers are nulled because the other methods test them to know whether a viewer exists.
    // The PDF view goes before the document it displays, and a page count of 0 makes PaginaPDF
    // return 0 and the page, fit and print methods do nothing.
    delete WebBrowser;
    WebBrowser = nullptr;
    delete FCtrl;
    FCtrl = nullptr;
    delete DocumentoPDF;
    DocumentoPDF = nullptr;
    ContadorPaginas = 0;
}

void TfGENEDOCE::MostrarDocumentoElectronico()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item)
        return;
    const QString titulo = item->text(0);
    const QString ubicacion = item->text(1);
    // The description is looked up by the link's title within the record. The query runs in its
    // silent mode: a failure comes back as text beginning with "Error.", which is shown as an
    // empty description.
    const QString descripcion = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Descripcion FROM DOCUTRON") + Condicion() + QStringLiteral("    AND Nombre = ") +
            EntrecomillarSQL(titulo) + QStringLiteral("  ORDER BY NombreTabla, ClaveTabla DESC"),
        QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    MemoDescripcion->setPlainText(
        descripcion.startsWith(QLatin1String("Error.")) ? QString() : QString(descripcion).replace(CRLF, QStringLiteral("\n")));

    // Each link gets a new web view, hidden until the location proves to be neither a picture, a
    // PDF, a WAV nor a folder.
    delete WebBrowser;
    WebBrowser = new TEdgeBrowser(this, PanelVisor);
    WebBrowser->SetName(QStringLiteral("WebBrowser"));
    WebBrowser->setFocusPolicy(Qt::NoFocus);
    WebBrowser->hide();
    static_cast<QBoxLayout*>(PanelVisor->layout())->addWidget(WebBrowser, 1);
    // A finished page load gives the focus back to the list, so the keyboard keeps moving through
    // the links. With ListView1 as context object, the connection also ends if the list is
    // destroyed.
    connect(WebBrowser, &TEdgeBrowser::NavigationCompleted, ListView1, [this] { ListView1->setFocus(); });
    // Everything is hidden first and each branch below shows just what it needs. A PDF view from
    // an earlier link is only hidden; it is replaced at the next PDF or freed by LiberarVisores.
    ToolbarPDF->hide();
    ScrollBoxImagen->hide();
    pbMaximizar_Stretch->hide();
    Imagen->clear();
    if (FCtrl)
        FCtrl->hide();

    // Upper case makes the comparison ignore case: "plano.Pdf" gives ".PDF". A location without
    // suffix gives ".", which matches no branch by extension.
    const QString extension = u'.' + QFileInfo(ubicacion).suffix().toUpper();
    static const QStringList imagenes = {QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".JPEG"),
                                         QStringLiteral(".WMF"), QStringLiteral(".PNG")};
    if (imagenes.contains(extension)) {
        pbMaximizar_Stretch->show();
        ScrollBoxImagen->show();
        QPixmap imagen;
        // A picture that can't be loaded leaves the image empty, as cleared above.
        if (imagen.load(ubicacion))
            Imagen->SetPicture(imagen);
        // Called directly to apply the button's present state to the new picture.
        pbMaximizar_StretchClick();
    } else if (extension == QLatin1String(".PDF")) {
        // The old view is deleted before the document it shows, and both pointers are set again at
        // once.
        delete FCtrl;
        delete DocumentoPDF;
        DocumentoPDF = new QPdfDocument(this);
        FCtrl = new QPdfView(PanelVisor);
        FCtrl->setObjectName(QStringLiteral("FCtrl"));
        FCtrl->setStyleSheet(QStringLiteral("background: grey;"));
        FCtrl->setPageMode(QPdfView::PageMode::SinglePage);
        FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        FCtrl->setDocument(DocumentoPDF);
        static_cast<QBoxLayout*>(PanelVisor->layout())->addWidget(FCtrl, 1);
        ToolbarPDF->show();
        FCtrl->show();
        DocumentoPDF->load(ubicacion);
        // Loading a local file is finished when load returns. A damaged or password-protected file
        // is not Ready and counts as 0 pages, which turns off paging, fitting and printing.
        ContadorPaginas = DocumentoPDF->status() == QPdfDocument::Status::Ready ? DocumentoPDF->pageCount() : 0;
        LabelContadorPagina->SetCaption(u'/' + QString::number(ContadorPaginas));
        // While this flag is set, SpinEditPaginaChange returns at once, so setting the range and
        // value causes no jump.
        m_ajustandoPagina = true;
        // With 0 pages the range is still 1 to 1, and the box is disabled below.
        SpinEditPagina->setRange(1, qMax(1, ContadorPaginas));
        SpinEditPagina->setValue(1);
        m_ajustandoPagina = false;
        SpinEditPagina->setEnabled(ContadorPaginas > 0);
        MostrarPaginaPDF(1);
    } else if (extension == QLatin1String(".WAV")) {
        // The player is modal: the method goes on only after it closes.
        AbrirGrabadoraAudio(QStringLiteral("Opciones=PlayOnly,FileName:") + ubicacion);
    } else if (!ubicacion.isEmpty() && QFileInfo(ubicacion).isDir()) {
        // A folder is opened on the desktop, not in this window.
        AbrirConLanzador(ubicacion);
    } else if (!ubicacion.isEmpty()) {
        // What remains is a web address or a file of another type.
        WebBrowser->show();
        WebBrowser->Navigate(QStringLiteral("about:blank"));
        WebBrowser->Navigate(QFileInfo(ubicacion).isFile() ? QUrl::fromLocalFile(ubicacion).toString() : ubicacion);
    }
    ListView1->setFocus();
}

void TfGENEDOCE::pbMaximizar_StretchClick()
{
    // Checked, the image fills the scroll area and the picture is scaled to it. Unchecked,
    // adjustSize brings the image back to the picture's own size, and the area scrolls when that
    // is larger.
    const bool ajustar = pbMaximizar_Stretch->isChecked();
    Imagen->setScaledContents(ajustar);
    ScrollBoxImagen->setWidgetResizable(ajustar);
    if (!ajustar)
        Imagen->adjustSize();
}

// --- PDF ---

int TfGENEDOCE::PaginaPDF() const
{
    // The navigator counts from 0 and the user from 1. The result is 0 while no page is loaded.
    return FCtrl && ContadorPaginas > 0 ? FCtrl->pageNavigator()->currentPage() + 1 : 0;
}

void TfGENEDOCE::MostrarPaginaPDF(int Pagina)
{
    if (!FCtrl || ContadorPaginas <= 0)
        return;
    // The buttons rely on this limit: "previous" on page 1 asks for 0 and gets 1, and "next" on
    // page 5 of 5 asks for 6 and gets 5.
    Pagina = qBound(1, Pagina, ContadorPaginas);
    // The jump goes to the top of the page and passes the present zoom factor so that it is kept.
    FCtrl->pageNavigator()->jump(Pagina - 1, QPointF(), FCtrl->zoomFactor());
    // The page box follows the jump; the flag stops its change from starting another one.
    m_ajustandoPagina = true;
    SpinEditPagina->setValue(Pagina);
    m_ajustandoPagina = false;
}

void TfGENEDOCE::pbAnterior_PaginaClick() { MostrarPaginaPDF(PaginaPDF() - 1); }

void TfGENEDOCE::pbSiguiente_PaginaClick() { MostrarPaginaPDF(PaginaPDF() + 1); }

void TfGENEDOCE::SpinEditPaginaChange()
{
    // Skips changes made by the code itself and a value that is already the page shown.
    if (m_ajustandoPagina || SpinEditPagina->value() == PaginaPDF())
        return;
    MostrarPaginaPDF(SpinEditPagina->value());
}

void TfGENEDOCE::SpinEditZoomChange()
{
    if (!FCtrl || m_ajustandoPagina)
        return;
    // The box holds percent: 150 becomes a factor of 1.5.
    const qreal factor = SpinEditZoom->value() / 100.0;
    // Compared with tolerance, as the factor is a floating-point number.
    if (FCtrl->zoomMode() == QPdfView::ZoomMode::Custom && qFuzzyCompare(FCtrl->zoomFactor(), factor))
        return;
    // The factor takes effect only in Custom mode; a fit mode works out its own. Editing the zoom
    // box therefore leaves the fit mode.
    FCtrl->setZoomMode(QPdfView::ZoomMode::Custom);
    FCtrl->setZoomFactor(factor);
}

namespace {

// The zoom a fit mode gives the page shown, in percent of its size at the
// screen's resolution.
int ZoomAjustado(QPdfView* Vista, QPdfDocument* Documento, int Pagina, bool SoloAncho)
{
    // The size is in points, 72 to the inch.
    const QSizeF puntos = Documento->pagePointSize(Pagina);
    // A page without size would make the divisions below divide by zero.
    if (puntos.isEmpty())
        return 100;
    const qreal escala = Vista->logicalDpiX() / 72.0;
    const QMargins margenes = Vista->documentMargins();
    // An A4 page, 595 by 842 points, measures about 793 by 1123 pixels at 96 dpi. In a viewport of
    // 812 by 600 with margins of 6, the width gives 800/793, about 1.01, and the height 588/1123,
    // about 0.52.
    const qreal ancho = (Vista->viewport()->width() - margenes.left() - margenes.right()) / (puntos.width() * escala);
    const qreal alto = (Vista->viewport()->height() - margenes.top() - margenes.bottom()) / (puntos.height() * escala);
    // With those numbers fit to width gives 101 and fit to page 52, the smaller of the two ratios.
    // The result is kept between 10 and 300.
    return qBound(10, qRound((SoloAncho ? ancho : qMin(ancho, alto)) * 100), 300);
}

} // namespace

void TfGENEDOCE::pbAjustar2_ZoomToWidthClick()
{
    if (!FCtrl || ContadorPaginas <= 0)
        return;
    // The view does the fitting itself; the percent worked out below is only for the zoom box.
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // Without the flag SpinEditZoomChange would switch the view to Custom and end the fit just
    // chosen.
    m_ajustandoPagina = true;
    SpinEditZoom->setValue(ZoomAjustado(FCtrl, DocumentoPDF, PaginaPDF() - 1, true));
    m_ajustandoPagina = false;
}

void TfGENEDOCE::pbAjustar_ZoomToFitClick()
{
    if (!FCtrl || ContadorPaginas <= 0)
        return;
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitInView);
    m_ajustandoPagina = true;
    // The last argument asks for the smaller of the width and height ratios, so the percent is
    // that of the whole page in view.
    SpinEditZoom->setValue(ZoomAjustado(FCtrl, DocumentoPDF, PaginaPDF() - 1, false));
    m_ajustandoPagina = false;
}

void TfGENEDOCE::ImprimirPDF(bool SoloPaginaActual)
{
    if (!DocumentoPDF || ContadorPaginas <= 0)
        return;
    // Returning false here ends the job before the printer is touched.
    if (!Dialogos().ElegirImpresora(false))
        return;
    QPrinter& impresora = Impresora();
    QPainter pintor;
    if (!pintor.begin(&impresora))
        return;
    // Both limits count from 0: with page 3 shown, printing just that page gives 2 to 2, and a
    // whole document of 5 pages gives 0 to 4.
    const int desde = SoloPaginaActual ? PaginaPDF() - 1 : 0;
    const int hasta = SoloPaginaActual ? PaginaPDF() - 1 : ContadorPaginas - 1;
    // The printable area in pixels at the printer's resolution; only its size is used below.
    const QRect hoja = impresora.pageLayout().paintRectPixels(impresora.resolution());
    QPdfDocumentRenderOptions opciones;
    // Annotations in the document are printed with the page.
    opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int pagina = desde; pagina <= hasta; ++pagina) {
        // A new sheet is started before each page but the first, so no blank sheet comes out at
        // either end.
        if (pagina > desde)
            impresora.newPage();
        // Rendered at the pixel size of the printable area, so the image is drawn without further
        // scaling. Memory grows with the printer's resolution, one page at a time.
        const QImage imagen = DocumentoPDF->render(pagina, hoja.size(), opciones);
        pintor.drawImage(QRect(QPoint(0, 0), hoja.size()), imagen);
    }
    pintor.end();
}

void TfGENEDOCE::pbImprimir_DocumentoClick() { ImprimirPDF(false); }

void TfGENEDOCE::pbImprimir2_PaginaClick() { ImprimirPDF(true); }

// --- Opening and saving ---

void TfGENEDOCE::pbEjecutarClick()
{
    // A link is opened from its own location; a stored file, further down, must first be extracted
    // to a temporary copy.
    if (!EnPaginaAdjunta()) {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (!item)
            return;
        Imagen->clear();
        if (WebBrowser)
            WebBrowser->Navigate(QStringLiteral("about:blank"));
        // An empty location counts as a failure and nothing is launched.
        if (item->text(1).isEmpty() || !AbrirConLanzador(item->text(1)))
            MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        return;
    }
    QTreeWidgetItem* item = ListView2->currentItem();
    if (!item)
        return;
    const QString tipo = item->text(4);
    const QString ruta = ExtraerAdjunto(item->text(0), tipo);
    // Nothing was extracted, so there is nothing to open or remove.
    if (ruta.isEmpty())
        return;
    const QString palabra = ArchivoDeTipoDocumento(tipo);
    if (palabra == QLatin1String("Img") || palabra == QLatin1String("Audio")) {
        // Both viewers are modal: the copy is not needed once they close.
        if (palabra == QLatin1String("Img")) {
            // Without the main window the picture is not shown, but the copy is still removed
            // below.
            if (fGENEINIC)
                fGENEINIC->ShowWebBrowser(ruta, QString());
        } else {
            AbrirGrabadoraAudio(QStringLiteral("Opciones=PlayOnly,FileName:") + ruta);
        }
        QFile::remove(ruta);
        return;
    }
    // The desktop's program may read the file after this returns: it stays
    // until the window closes.
    m_extraidos << ruta;
    // The copy is already in m_extraidos, so it stays tracked even when the launch fails.
    if (!AbrirConLanzador(ruta))
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

void TfGENEDOCE::pbDownloadClick()
{
    QTreeWidgetItem* item = ListView2->currentItem();
    // Saving applies to stored files only; on the links page this does nothing.
    if (!EnPaginaAdjunta() || !item)
        return;
    QString carpeta;
    // False means that no folder was chosen, and the method ends without a message.
    if (!TfGENEINIC::DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta donde guardar el documento adjunto"),
                                     carpeta, QStringLiteral("Carpetas")))
        return;
    carpeta = TfGENEINIC::GetUNCName(carpeta);
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    // The plain name keeps the file directly inside the chosen folder, even when the stored name
    // holds separators.
    const QString destino = carpeta + NombreArchivoPlano(item->text(1), item->text(4));
    try {
        // An empty result is turned into an exception so that it ends in the same message as a
        // failed extraction.
        if (TModuloDatos::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, item->text(0), destino).isEmpty())
            throw Exception(QStringLiteral("Sin objeto"));
    } catch (...) {
        MensajeAviso(QStringLiteral("No se ha podido guardar el documento adjunto"));
        return;
    }
    MensajeInformacion(QStringLiteral("Documento adjunto guardado correctamente"));
}

// --- Selection lists ---

TStringList& TfGENEDOCE::ListaPagina()
{
    // Returned by reference, so callers change the page's own list. Each page keeps its picks
    // while the other is in use.
    return EnPaginaAdjunta() ? ListaDocumentosAdjuntosSeleccionados : ListaDocumentosSeleccionados;
}

QString TfGENEDOCE::EntradaSeleccionada() const
{
    if (!EnPaginaAdjunta()) {
        const QTreeWidgetItem* item = ListView1->currentItem();
        // Gives "Plano|/docs/plano.pdf" for a link; an empty string means that nothing is
        // selected.
        return item ? item->text(0) + u'|' + item->text(1) : QString();
    }
    const QTreeWidgetItem* item = ListView2->currentItem();
    // The identifier comes first because the mail code extracts by it; the rest, "Contrato.PDF" in
    // "0007|Contrato.PDF", becomes the attachment's name.
    return item ? item->text(0) + u'|' + item->text(1) + u'.' + item->text(4) : QString();
}

void TfGENEDOCE::InicializarListaSeleccionadosClick() { ListaPagina().Clear(); }

void TfGENEDOCE::AgregarListaSeleccionadosClick()
{
    const QString entrada = EntradaSeleccionada();
    if (!entrada.isEmpty())
        ListaPagina().Add(entrada);
}

void TfGENEDOCE::VerListaSeleccionadosClick()
{
    if (!fGENEINIC)
        return;
    const bool adjunta = EnPaginaAdjunta();
    // The two field definitions match the two parts of an entry on each page, separated by the
    // bar.
    const QString parametros = adjunta
        ? QStringLiteral("Titulo=Lista de Documentación Adjunta Seleccionadas\r\nFormato=0,0,530,0;\r\n"
                         "NumeroCampos=2\r\nDefinicionCampos=IdObjeto,ftString,40;Nombre,ftString,255;\r\n"
                         "Modo=Consulta,Eliminar")
        : QStringLiteral("Titulo=Lista de Documentos Seleccionados\r\nFormato=0,0,530,0;\r\nNumeroCampos=2\r\n"
                         "DefinicionCampos=Titulo,ftString,125;Ubicacion,ftString,255;\r\nModo=Consulta,Eliminar");
    TStringList& lista = ListaPagina();
    // The list goes out as text and the text that comes back replaces it whole. It must be read
    // before the Clear; an empty result leaves an empty list.
    const QString resultado = fGENEINIC->MantenimientoLista(parametros, lista.Text());
    lista.Clear();
    for (const QString& linea : TStringList::TextLines(resultado))
        if (!linea.isEmpty())
            lista.Add(linea);
}

void TfGENEDOCE::EnviarListaSeleccionadosClick() { EnviarDocumentosPorCorreo(); }

void TfGENEDOCE::EnviarDocumentoSeleccionadoClick()
{
    TStringList& lista = ListaPagina();
    // Earlier picks of this page are dropped, so only the selected document is sent. With none
    // selected the list stays empty and the send method shows its warning.
    lista.Clear();
    const QString entrada = EntradaSeleccionada();
    if (!entrada.isEmpty())
        lista.Add(entrada);
    EnviarDocumentosPorCorreo();
}

void TfGENEDOCE::pbMailing_EnviarEMailClick()
{
    // Picked documents take precedence; the selected one is sent only when the page's list is
    // empty.
    if (ListaPagina().Count() > 0) {
        EnviarDocumentosPorCorreo();
        return;
    }
    EnviarDocumentoSeleccionadoClick();
}

// --- E-mail ---

void TfGENEDOCE::EnviarDocumentosPorCorreo()
{
    const bool adjunta = EnPaginaAdjunta();
    TStringList& lista = ListaPagina();
    if (lista.Count() == 0) {
        MensajeAviso(adjunta ? QStringLiteral("¡Debe seleccionar algún documento adjunto!")
                             : QStringLiteral("¡Debe seleccionar algún documento!"));
        return;
    }
    // A folder can't be attached, so one sent alone is refused. Among several links it is just
    // left out of the text and the attachments.
    if (!adjunta && lista.Count() == 1 && QFileInfo(Resto(lista.Strings(0))).isDir() &&
        !Resto(lista.Strings(0)).isEmpty()) {
        MensajeAviso(QStringLiteral("¡No se puede enviar este tipo de documento!"));
        return;
    }

    // The recipient: a customer's or supplier's own address.
    QString destinatario;
    const QString tabla = NombreTabla.toUpper();
    if (tabla == QLatin1String("CLIENTE") || tabla == QLatin1String("PROVEEDR")) {
        // The first key value is taken as the code: a ClaveTabla of "123|1" looks up '123'. Only
        // the two table names tested above can reach the statement.
        destinatario = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT DirecCorreoElectronico FROM ") + tabla +
                                                              QStringLiteral("  WHERE Codigo = ") +
                                                              EntrecomillarSQL(Primero(ClaveTabla)),
                                                          QStringLiteral("Database"), QStringLiteral("Silenciosa"))
                           .trimmed();
        // A failed query is treated like a record without an address.
        if (destinatario.startsWith(QLatin1String("Error.")))
            destinatario.clear();
    }
    // A prompt text fills the recipient when there is no address, for the user to overwrite.
    if (destinatario.isEmpty())
        destinatario = QStringLiteral("Introduzca aquí la dirección de correo del destinatario...");

    // The stored files go out from a folder of this send only, removed with it.
    std::unique_ptr<QTemporaryDir> carpeta;
    // adjuntos holds full paths, each followed by a bar: "/docs/a.pdf|/docs/b.doc|".
    QString adjuntos, asunto, texto;
    const QString varios = QStringLiteral("Documentos/referencias de su interés");
    const QString apertura = QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: ") + CRLF;
    if (!adjunta) {
        for (int i = 0; i < lista.Count(); ++i) {
            const QString ubicacion = Resto(lista.Strings(i));
            // Only existing files are attached; web addresses are mentioned in the text.
            if (QFileInfo(ubicacion).isFile())
                adjuntos += ubicacion + u'|';
        }
        if (lista.Count() == 1) {
            const QString titulo = Primero(lista.Strings(0));
            const QString ubicacion = Resto(lista.Strings(0));
            asunto = titulo;
            // A single link that is not a file has nothing to attach, so its title and location go
            // in the text itself.
            texto = QFileInfo(ubicacion).isFile()
                ? QStringLiteral("Ver documentos adjuntos...")
                : QStringLiteral("La referencia siguiente puede ser de su interés: ") + titulo + QStringLiteral(" (") +
                    ubicacion + u')';
        } else {
            asunto = varios;
            texto = apertura;
            for (int i = 0; i < lista.Count(); ++i) {
                const QString ubicacion = Resto(lista.Strings(i));
                const QFileInfo info(ubicacion);
                if (!ubicacion.isEmpty() && info.isDir())
                    continue;
                // A file is named without its folder: "Plano|/docs/plano.pdf" gives the line
                // "Plano (plano.pdf)". Other locations appear in full.
                texto += Primero(lista.Strings(i)) + QStringLiteral(" (") + (info.isFile() ? info.fileName() : ubicacion) +
                    u')' + CRLF;
            }
        }
    } else {
        QString base = DirectorioTemporalWindows.isEmpty() ? QDir::tempPath() : DirectorioTemporalWindows;
        if (!base.endsWith(u'/'))
            base += u'/';
        // The pointer is declared outside this branch so that the folder still exists when
        // EnviarEMail is called; it goes when the method ends, also by an exception.
        carpeta = std::make_unique<QTemporaryDir>(base + QStringLiteral("Correo_XXXXXX"));
        if (!carpeta->isValid())
            throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(carpeta->path()));
        QStringList usados;
        for (int i = 0; i < lista.Count(); ++i) {
            QString nombre = NombrePlano(Resto(lista.Strings(i)));
            // Two stored files may share a name, and the second would overwrite the first in the
            // folder. "0001|Foto.JPG" and "0002|foto.jpg" become "Foto.JPG" and "0002_foto.jpg";
            // case is ignored in the comparison.
            if (usados.contains(nombre, Qt::CaseInsensitive))
                nombre = NombrePlano(Primero(lista.Strings(i))) + u'_' + nombre;
            usados << nombre;
            const QString ruta = carpeta->filePath(nombre);
            // Only a file that was really extracted is attached.
            if (!TModuloDatos::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, Primero(lista.Strings(i)), ruta).isEmpty())
                adjuntos += ruta + u'|';
        }
        if (lista.Count() == 1) {
            asunto = Resto(lista.Strings(0));
            texto = QStringLiteral("Ver documentos adjuntos...");
        } else {
            asunto = varios;
            texto = apertura;
            for (int i = 0; i < lista.Count(); ++i)
                texto += Primero(lista.Strings(i)) + QStringLiteral(" (") + Resto(lista.Strings(i)) + u')' + CRLF;
        }
    }

    if (::ModuloDatos &&
        ::ModuloDatos->ParamGeneral(QStringLiteral("CfgCorreoElectronico")).contains(QLatin1String("ClienteSMTP=Indy"))) {
        // With this mail setting the recipient is asked for here, starting from the address or
        // prompt found above. An empty answer cancels the send and keeps the list.
        MensajePregunta(QStringLiteral("Introduzca la dirección de correo electrónica del destinatario:"), destinatario);
        if (destinatario.isEmpty())
            return;
    }
    // The attachments must still exist during this call, as the temporary folder is removed after
    // it.
    if (fGENEINIC && ::ModuloDatos)
        fGENEINIC->EnviarEMail(::ModuloDatos->GetCfgCorreoElectronico(CodigoUsuarioActual, QString()), destinatario,
                               asunto, texto, adjuntos, QString(), QString());
    // Reached only past the early returns, so a refused or cancelled send keeps the picks.
    lista.Clear();
}
