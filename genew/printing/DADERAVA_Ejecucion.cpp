// The document run of the print engine: device and printer set-up, the
// document loop with its sections, pages, copies, label positions and
// running sums, and the PDF files of a run merged into the target.
#include "genew/printing/DADERAVA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TScreen.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>
#include <climits>
#include <list>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// Dispositivo holds one of these two words. A PDF run also uses the screen word, because its pages
// are drawn as bitmaps first.
const QString kPantalla = QStringLiteral("Pantalla");
const QString kImpresora = QStringLiteral("Impresora");
constexpr int kPaginasAviso = 25;

// With the default rounding mode, halves go to the even neighbour, so 2.5 gives 2. A 210 mm page
// at 150 dots per inch gives 1240.16 and so 1240.
int Redondear(double Valor)
{
    return static_cast<int>(std::nearbyint(Valor));
}

// A whole number at the start of Texto (after blanks); 0 when none.
int EnteroInicial(const QString& Texto)
{
    // "150-Apaisado" gives 150. A leading sign is not a digit, so "-5" gives 0, and so does a
    // number too long for an int.
    const QString Limpio = Texto.trimmed();
    int Fin = 0;
    while (Fin < Limpio.size() && Limpio[Fin].isDigit())
        ++Fin;
    return Limpio.left(Fin).toInt();
}

// A null table, a closed one and a missing field all give an empty text, so callers cannot tell
// them from a blank value.
QString Campo(TKVOTable* Tabla, const QString& Nombre)
{
    TField* F = Tabla && Tabla->Active() ? Tabla->FindField(Nombre) : nullptr;
    return F ? F->AsString() : QString();
}

// A company's general parameter as text; empty when it cannot be read.
QString ParametroGeneral(const QString& Nombre)
{
    TKVOTable* Parametros = ::ModuloDatos ? ::ModuloDatos->ParamGenerales : nullptr;
    TField* F = Parametros && Parametros->Active() ? Parametros->FindField(Nombre) : nullptr;
    return F ? F->AsString().trimmed() : QString();
}

// A layout line cut at ";" with the pieces a rebuilt line keeps.
QStringList Piezas(const QString& Linea)
{
    // "Text=10;20;Hola" gives P[0] "Text=10", P[1] "20" and P[2] "Hola". Padding to 16 lets
    // callers index the coordinate and colour pieces without a size check.
    QStringList P = Linea.split(u';');
    while (P.size() < 16)
        P.append(QString());
    return P;
}

// The first 16 pieces, each followed by ";".
QString Recomponer(const QStringList& P)
{
    // Pieces after the sixteenth are dropped, so a longer line does not come back whole.
    QString Linea;
    for (int I = 0; I < 16; ++I)
        Linea += P.value(I) + u';';
    return Linea;
}

// Cuts towards zero: 12.7 gives 12 and -3.9 gives -3. Text that is not a number counts as 0.
int Truncar(const QString& Texto)
{
    return static_cast<int>(std::trunc(StrToFloatDef(Texto.trimmed(), 0)));
}

bool EmpiezaPorAlguno(const QString& Linea, std::initializer_list<const char*> Claves)
{
    for (const char* Clave : Claves)
        if (Linea.startsWith(QLatin1String(Clave)))
            return true;
    return false;
}

} // namespace

// The shared form keys get the event first; the base class sees it when they did not take it.
void TfDADERAVA::keyPressEvent(QKeyEvent* Event)
{
    if (!TfGENEINIC::TeclaEstandarForm(this, Event))
        TForm::keyPressEvent(Event);
}

// ContadorPaginas counts from 1 and BitMap from 0. On the printer the counter rises without
// bitmaps, so the bounds check is what yields null there. The pointer aims into BitMap and must
// not be kept after LiberarPaginas.
QImage* TfDADERAVA::PaginaActual()
{
    if (ContadorPaginas < 1 || ContadorPaginas > static_cast<int>(BitMap.size()))
        return nullptr;
    return &BitMap[ContadorPaginas - 1];
}

void TfDADERAVA::LiberarPaginas()
{
    // Both lists go together because they run in parallel: entry n of each belongs to page n + 1.
    // ContadorPaginas keeps its value.
    BitMap.clear();
    ListaClavesTemporal.clear();
}

// Returns the notice for the first unsupported feature found, or an empty text when the layout can
// run. It reads the instruction lists, so CargarInstrucciones must come first, both at the start
// of a run and at each change of layout.
QString TfDADERAVA::CaracteristicaNoDisponible() const
{
    const QStringList Todas = InstrucSis + InstrucCab + InstrucLin + InstrucPieSumaYSigue + InstrucPie + InstrucPiePag;
    // "Auto" passes because ImprimirDocumento handles that case itself; any other non-empty value
    // stops the run.
    const QString Adjuntos = ValorOpcion(Todas, QStringLiteral("DocumentosAdjuntos"));
    if (!Adjuntos.isEmpty() && Adjuntos != QLatin1String("Auto"))
        return QStringLiteral("¡La lista de Documentos Adjuntos del Impreso todavía no está disponible!");
    if (ParametroGeneral(QStringLiteral("TieneTicketBAI")) == QLatin1String("SI")
        && ValorOpcion(InstrucSis, QStringLiteral("Directiva")).contains(QLatin1String("TicketBAI")))
        return QStringLiteral("¡La página TicketBAI del Impreso todavía no está disponible!");
    if (!ControlImpresion.isEmpty() && ControlImpresion != QLatin1String("Ninguno"))
        return QStringLiteral("¡El Control de Impresión \"%1\" todavía no está disponible!").arg(ControlImpresion);
    return QString();
}

void TfDADERAVA::ImprimirDocumento()
{
    if (CancelarListado)
        return;
    const bool HayImpreso =
        Impreso->Active() && Impreso->Locate(QStringLiteral("Codigo"), Variant(CodigoImpresoActual));
    // The instructions are read straight from the table here, as the lists of the run are not
    // loaded until ProcesarDocumentos.
    const QStringList Opciones =
        HayImpreso ? Impreso->FieldByName(QStringLiteral("Instrucciones"))->AsString().split(QStringLiteral("\r\n")) : QStringList();
    const bool ConAdjuntos = ValorOpcion(Opciones, QStringLiteral("DocumentosAdjuntos")) == QLatin1String("Auto");
    // Without a preview the attachments routine takes over the whole job, PDF targets included.
    if (ConAdjuntos && !PrevisualizarImpreso) {
        ImprimirConDocumentosAdjuntos();
        return;
    }

    PosicionContadorImpresosPorHoja = 1;
    ListaArchivosPDF.clear();
    // The target path follows the "PDF:" prefix in the same text; UnirArchivosPDF cuts it off
    // again.
    const bool EsPDF = ImpresoraIncondicional.startsWith(QLatin1String("PDF:"));
    if (EsPDF) {
        Dispositivo = kPantalla;
        PdfVectorWriter->Clear();
    } else {
        Dispositivo = PrevisualizarImpreso ? kPantalla : kImpresora;
    }

    ProcesarDocumentos();

    // With attachments this point is reached just in a preview, as the other case returned above.
    // The pages drawn so far are released before the attachments routine starts.
    if (EsPDF && ConAdjuntos) {
        LiberarPaginas();
        ImprimirConDocumentosAdjuntos();
        return;
    }
    if (EsPDF) {
        const QString Modo = HayImpreso ? Impreso->FieldByName(QStringLiteral("Modo"))->AsString() : QString();
        // A run that stopped early has no pages, and then no temporary file is written and the
        // merge list gains nothing.
        if (Modo != QLatin1String("MSWord") && ContadorPaginas > 0) {
            TCursorEspera Espera;
            const QString Ruta = CarpetaTemporal() + QStringLiteral("KVOPDFCreatorTempDoc.pdf");
            PdfVectorWriter->SaveToFile(Ruta);
            ListaArchivosPDF.append(Ruta);
            if (!PrevisualizarImpreso)
                LiberarPaginas();
        }
        UnirArchivosPDF();
        return;
    }

    // The pages and the background must live until the modal preview closes, so they are released
    // after ShowModal returns.
    if (PrevisualizarImpreso) {
        if (ContadorPaginas > 0)
            ShowModal();
        LiberarPaginas();
        Fondo.reset();
    }
}

// Order matters here: the layout is found and loaded, then checked, then the printer and page
// sizes are set, and the data is refreshed before any dialog or print job opens. Whatever starts a
// job must be undone at the end of this method or in the failed begin branch.
void TfDADERAVA::ProcesarDocumentos()
{
    PosYModoTexto = 0;
    QString NombreImpresora = ImpresoraIncondicional;
    ImpresoraParaDocumentosAdjuntos = QStringLiteral("Ninguna");
    ContadorPaginas = 0;
    DetenerBucle = false;

    QString Codigo = CodigoImpresoActual;
    if (Temporal->Active()) {
        Temporal->First();
        // The first record may name its own layout, which wins over CodigoImpresoActual unless it
        // is blank or "Por Defecto".
        const QString Propio = Campo(Temporal, QStringLiteral("CodigoImpreso"));
        if (!Propio.isEmpty() && Propio != QLatin1String("Por Defecto"))
            Codigo = Propio;
    }
    if (Codigo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El formato del Impreso no está definido!"));
        return;
    }
    if (!Impreso->Active() || !Impreso->Locate(QStringLiteral("Codigo"), Variant(Codigo))) {
        MensajeAviso(QStringLiteral("¡No existe el formato del Impreso!"));
        return;
    }
    // The layout's own printer serves as a fallback when no unconditional printer was given.
    if (NombreImpresora.isEmpty())
        NombreImpresora = Campo(Impreso, QStringLiteral("ImpresoraPorDefecto"));

    const QString Modo = Campo(Impreso, QStringLiteral("Modo"));
    if (Modo == QLatin1String("ASCII") || Modo == QLatin1String("MSWord")) {
        // Those modes print through their own routines, not in this program yet.
        MensajeAviso(QStringLiteral("¡El modo de impresión \"%1\" todavía no está disponible!").arg(Modo));
        return;
    }

    CargarFormato(Codigo);
    FinLineasContinuo = 9999;
    CargarInstrucciones(Campo(Impreso, QStringLiteral("Instrucciones")));
    const QString NoDisponible = CaracteristicaNoDisponible();
    if (!NoDisponible.isEmpty()) {
        MensajeAviso(NoDisponible);
        return;
    }

    SeleccionarImpresora(ImpresoraPredeterminada());
    if (!NombreImpresora.isEmpty() && NombreImpresora != QLatin1String("Ninguna")
        && NombreImpresora != QLatin1String("Predeterminada"))
        SeleccionarImpresora(NombreImpresora); // a printer not installed leaves the default one

    const bool EsPDF = ImpresoraIncondicional.startsWith(QLatin1String("PDF:"));
    // Done once, so later runs keep the size. 210 mm fills the scroll box: at 840 pixels wide, a
    // page of 105 x 148 mm becomes 420 x 592 pixels.
    if (!PantallaVisualAjustado) {
        PantallaVisualWidth = Redondear(ScrollBox1->width() / 210.0 * PaginaWidth);
        PantallaVisualHeight = Redondear(double(PaginaHeight) / PaginaWidth * PantallaVisualWidth);
        PantallaVisualAjustado = true;
    }
    if (EsPDF) {
        // A missing, zero or non-numeric parameter ends up as 150 dots per inch.
        ResolucionPDF = StrToIntDef(ParametroGeneral(QStringLiteral("ResolucionImpresosPDF")), 0);
        if (ResolucionPDF == 0)
            ResolucionPDF = 150;
        // The screen sizes are put aside before the PDF sizes overwrite them. An A4 page at 150
        // dots per inch becomes 1240 x 1754 pixels.
        PantallaVisualWidthAnt = PantallaVisualWidth;
        PantallaVisualHeightAnt = PantallaVisualHeight;
        PantallaVisualWidth = Redondear(ResolucionPDF * PaginaWidth / 25.4);
        PantallaVisualHeight = Redondear(ResolucionPDF * PaginaHeight / 25.4);
    }

    // The refresh comes before the emptiness test, so the test sees the current records.
    if (Temporal->Active())
        TModuloDatos::RefrescarTabla(Temporal, QString());
    if (!Temporal->Active() || Temporal->IsEmpty()) {
        MensajeAviso(QStringLiteral("¡No hay datos para procesar!"));
        return;
    }
    Temporal->First();

    if (!EsPDF && Dispositivo == kPantalla) {
        // The background is optional: an exception while making it leaves Fondo null and the run
        // goes on.
        try {
            Fondo = std::make_unique<QImage>(std::max(PantallaVisualWidth, 1), std::max(PantallaVisualHeight, 1),
                                             QImage::Format_RGB32);
            DibujarFondo();
        } catch (const std::exception&) {
            Fondo.reset();
        }
    }
    FuenteImpresora = TFuenteLienzo();
    if (!EsPDF && Dispositivo == kImpresora) {
        // A named printer such as "Laser" skips the dialog, and "Predeterminada" skips it when
        // OmitirDialogoImpresora is set. An empty name, "Ninguna" or a layout without instructions
        // brings the dialog up.
        const bool SinDialogo = TieneInstrucciones && !NombreImpresora.isEmpty()
                                && NombreImpresora != QLatin1String("Ninguna")
                                && (OmitirDialogoImpresora || NombreImpresora != QLatin1String("Predeterminada"));
        if (!SinDialogo) {
            const bool Aceptado = ::ModuloDatos && ::ModuloDatos->PrintDialog1 ? ::ModuloDatos->PrintDialog1->Execute()
                                                                                 : Dialogos().ElegirImpresora(false);
            // Cancelling leaves before the page layout is touched, so there is nothing to restore.
            if (!Aceptado)
                return;
        }
        if (TieneInstrucciones) {
            // The paper of this layout is for its job only.
            DisposicionAnterior = Impresora().pageLayout();
            ConfigurarImpresora();
            PintorImpresora = std::make_unique<QPainter>();
            if (!PintorImpresora->begin(&Impresora())) {
                PintorImpresora.reset();
                Impresora().setPageLayout(*DisposicionAnterior);
                DisposicionAnterior.reset();
                MensajeAviso(QStringLiteral("¡No se ha podido comenzar la impresión en \"%1\"!").arg(ImpresoraSeleccionada()));
                return;
            }
        }
        // Read after the dialog, so it is the printer finally chosen. Other runs leave "Ninguna"
        // here.
        ImpresoraParaDocumentosAdjuntos = ImpresoraSeleccionada();
        AnchuraPaginaImpresora = AnchoFisicoImpresora();
        LongitudPaginaImpresora = AltoFisicoImpresora();
    }

    {
        // The inner block limits the wait cursor to the loop itself.
        TCursorEspera Espera;
        BucleDocumentos();
    }
    if (Dispositivo == kPantalla && SpinEditPagina) {
        SpinEditPagina->setEnabled(ContadorPaginas > 0);
        if (ContadorPaginas > 0) {
            // Signals are blocked so that going back to page 1 does not set off the handlers of a
            // value change.
            const QSignalBlocker Bloqueo(SpinEditPagina);
            SpinEditPagina->setValue(1);
        }
    }

    // The painter ends first, which closes the job with its own paper; the previous page layout
    // goes back afterwards.
    if (PintorImpresora) {
        PintorImpresora->end();
        PintorImpresora.reset();
    }
    if (DisposicionAnterior) {
        Impresora().setPageLayout(*DisposicionAnterior);
        DisposicionAnterior.reset();
    }
}

void TfDADERAVA::ConfigurarImpresora()
{
    // "A4-Apaisado" gives A4 in landscape, and "80x200" gives a portrait page of 80 x 200 mm. A
    // text that fits no case leaves the size as PrepararTrabajoImpresion returned it.
    const QString Formato = Campo(Impreso, QStringLiteral("Formato"));
    QString Titulo = Campo(Impreso, QStringLiteral("Descripcion"));
    if (Titulo.isEmpty())
        Titulo = QStringLiteral("Listado de Impreso ") + CodigoImpresoActual;
    QPrinter& P = PrepararTrabajoImpresion(Titulo);

    if (Formato.contains(QLatin1String("A4"))) {
        P.setPageSize(QPageSize(QPageSize::A4));
    } else if (Formato.contains(QLatin1String("A5"))) {
        P.setPageSize(QPageSize(QPageSize::A5));
    } else if (Formato.contains(u'x')) {
        const int Ancho = EnteroInicial(Formato.section(u'x', 0, 0));
        const int Largo = EnteroInicial(Formato.section(u'x', 1, 1));
        // An exact match keeps a custom size from being replaced by a standard one close to it.
        if (Ancho > 0 && Largo > 0)
            P.setPageSize(QPageSize(QSizeF(Ancho, Largo), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    }
    P.setPageOrientation(Formato.section(u'-', 1, 1) == QLatin1String("Apaisado") ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
}

void TfDADERAVA::UnirArchivosPDF()
{
    // Skips the four characters of "PDF:". With one file the result is a plain copy, with several
    // they are joined in list order, and with none the target is left alone.
    const QString Destino = ImpresoraIncondicional.mid(4);
    if (ListaArchivosPDF.size() == 1) {
        // QFile::copy does not overwrite, so an earlier target has to be removed first.
        QFile::remove(Destino);
        if (!QFile::copy(ListaArchivosPDF.first(), Destino))
            MensajeAviso(QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: "
                                        "no se puede escribir ") + Destino);
    } else if (ListaArchivosPDF.size() > 1) {
        TCursorEspera Espera;
        try {
            QPDF Salida;
            Salida.emptyPDF();
            QPDFPageDocumentHelper Paginas(Salida);
            std::list<QPDF> Fuentes; // each source must outlive the write
            for (const QString& Archivo : std::as_const(ListaArchivosPDF)) {
                // The list keeps each QPDF at a fixed address while further sources are added.
                QPDF& Fuente = Fuentes.emplace_back();
                Fuente.processFile(QFile::encodeName(Archivo).constData());
                for (QPDFPageObjectHelper& Pagina : QPDFPageDocumentHelper(Fuente).getAllPages())
                    Paginas.addPage(Pagina, false);
            }
            QPDFWriter Escritor(Salida, QFile::encodeName(Destino).constData());
            Escritor.write();
        } catch (const std::exception& Error) {
            MensajeAviso(QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: ")
                         + QString::fromLocal8Bit(Error.what()));
        }
    }
    // The temporary files are removed after an error too. By now the block above has ended and its
    // source documents are closed.
    for (const QString& Archivo : std::as_const(ListaArchivosPDF))
        QFile::remove(Archivo);
}

// --- The document loop ---

void TfDADERAVA::ProcesarCabecera()
{
    // BucleDocumentos sets this to 0 for each copy, so the first header of a copy is page 1 and
    // each further page of it adds one.
    ++NumeroPagina;
    EstaProcesandoLineas = EstaProcesandoPie = false;
    if (EsModoTexto)
        AsignarFuente(QStringLiteral("Courier New|12"));
    for (const QString& Linea : std::as_const(InstrucCab))
        EjecutarInstruccion(Linea);
}

void TfDADERAVA::ProcesarLinea()
{
    // The sums grow before the line's instructions run, so these see a total that includes the
    // current line. A first slot without a name switches the sums off, and a line marked
    // "Inst=NoSumaYSigue" is left out.
    if (!SumaYSigue.Campo[0].isEmpty() && Campo(LTemporal, QStringLiteral("Instrucciones")) != QLatin1String("Inst=NoSumaYSigue")) {
        for (int I = 0; I < LTemporal->FieldCount(); ++I) {
            TField* F = LTemporal->Fields(I);
            for (int S = 0; S < TSumaYSigue::Capacidad; ++S) {
                if (SumaYSigue.Campo[S] != F->FieldName())
                    continue;
                // Null or non-numeric values add nothing.
                double Valor = 0;
                if (!F->IsNull() && TryStrToFloat(F->AsString().trimmed(), Valor))
                    SumaYSigue.Valor[S] += Valor;
                // A field adds to the first slot bearing its name and no other.
                break;
            }
        }
    }
    EstaProcesandoLineas = true;
    EstaProcesandoPie = false;
    for (const QString& Linea : std::as_const(InstrucLin))
        EjecutarInstruccion(Linea);
}

namespace {

void EjecutarPie(TfDADERAVA& Motor, const QStringList& Lineas)
{
    // In text mode with no real end of the lines area (9999), the footer rows count from 0 again.
    if (Motor.EsModoTexto && Motor.FinLineas == 9999)
        Motor.PosYModoTexto = 0;
    Motor.EstaProcesandoLineas = false;
    Motor.EstaProcesandoPie = true;
    for (const QString& Linea : Lineas)
        Motor.EjecutarInstruccion(Linea);
}

} // namespace

// The three footers run over a copy of their list, so an instruction that changes the member list
// does not disturb the loop.
void TfDADERAVA::ProcesarPieSumaYSigue() { EjecutarPie(*this, QStringList(InstrucPieSumaYSigue)); }
void TfDADERAVA::ProcesarPie() { EjecutarPie(*this, QStringList(InstrucPie)); }
void TfDADERAVA::ProcesarPiePagina() { EjecutarPie(*this, QStringList(InstrucPiePag)); }

// Relies on the label counter. On the printer it feeds paper between documents once the last
// position is used; on screen it adds a bitmap once the counter has gone past the last position.
void TfDADERAVA::NuevaPagina(const QString& EnDispositivo)
{
    if (!TieneInstrucciones)
        return;
    if (EnDispositivo == kImpresora) {
        PosYModoTexto = 0;
        // With 8 labels per sheet, a counter of 7 stays on the sheet and 8 feeds the next one.
        if (ContadorImpresosPorHoja >= NumeroImpresosPorHoja && PintorImpresora)
            Impresora().newPage();
        return;
    }
    if (ContadorImpresosPorHoja <= NumeroImpresosPorHoja)
        return;
    if (ContadorPaginas >= MaximoPaginas) {
        // DetenerBucle doubles as the mark that the notice was shown, so it appears once. It also
        // ends the document and line loops.
        if (!DetenerBucle)
            MensajeAviso(QStringLiteral("¡El informe supera el máximo de %1 páginas! Se muestran las primeras %1.")
                             .arg(MaximoPaginas));
        DetenerBucle = true;
        ContadorImpresosPorHoja = 1;
        return;
    }
    ++ContadorPaginas;
    ContadorImpresosPorHoja = 1;
    QImage Pagina(std::max(PantallaVisualWidth, 1), std::max(PantallaVisualHeight, 1), QImage::Format_RGB32);
    Pagina.fill(Qt::white);
    if (ImpresoraIncondicional.startsWith(QLatin1String("PDF:")) && ResolucionPDF > 0) {
        // Stores the resolution in the unit QImage uses: 150 dots per inch are 5905.5 per metre,
        // rounded to 5906.
        const int PuntosPorMetro = Redondear(ResolucionPDF / 0.0254);
        Pagina.setDotsPerMeterX(PuntosPorMetro);
        Pagina.setDotsPerMeterY(PuntosPorMetro);
    }
    BitMap.push_back(std::move(Pagina));
    FuentePantalla = TFuenteLienzo(); // a new bitmap has the default font
    NuevaPaginaPDF();
    FuentePDFDesdeLienzo();
    // Remembers which record the page belongs to, so that BucleDocumentos can later print just the
    // document of the page on view.
    ListaClavesTemporal.append(TModuloDatos::PosicionActual(Temporal));
}

// Moves to the next label position and opens a sheet when the current one is full. With 8 per
// sheet, 8 becomes 9 and goes back to 1.
void TfDADERAVA::AvanzarPosicionHoja(bool SaltoEnDocumento)
{
    ++ContadorImpresosPorHoja;
    if (Dispositivo != kImpresora) {
        NuevaPagina(kPantalla);
        return;
    }
    if (ContadorImpresosPorHoja <= NumeroImpresosPorHoja)
        return;
    ++ContadorPaginas;
    // Only the first printed sheet can start at a later position, which lets a partly used label
    // sheet be finished.
    ContadorImpresosPorHoja = ContadorPaginas == 1 ? PosicionContadorImpresosPorHoja : 1;
    // Between documents NuevaPagina has already fed the paper, so a feed here is for breaks within
    // a document; doing both would leave a blank sheet.
    if (SaltoEnDocumento && PintorImpresora)
        Impresora().newPage();
}

// Changes InstrucPieSumaYSigue in place, so a second call would shift it again; BucleDocumentos
// restores the list after each copy. With a distance of 50, a coordinate of 205 becomes 50 + 206 =
// 256.
void TfDADERAVA::DesplazarPieSumaYSigue(int Distancia)
{
    for (QString& Linea : InstrucPieSumaYSigue) {
        const bool DosCoordenadas = EmpiezaPorAlguno(Linea, {"Rect=", "Line=", "Graf=", "CBar=", "DMtx=", "QRCd="});
        if (!DosCoordenadas && !EmpiezaPorAlguno(Linea, {"Text=", "Vari=", "Camp=", "Conc=", "Expr=", "Suma="}))
            continue;
        // Each coordinate moves to just below its own value, d further down.
        const auto Desplazado = [Distancia](const QString& Valor) {
            return QString::number(Distancia + static_cast<int>(std::trunc(StrToFloatDef(Valor.trimmed(), 0) + 1)));
        };
        QStringList P = Piezas(Linea);
        P[1] = Desplazado(P[1]);
        if (DosCoordenadas)
            P[3] = Desplazado(P[3]);
        Linea = Recomponer(P);
    }
}

// Works on copies of the header lines, so the next header is drawn at its usual size. With
// FinLineas 200 and a distance of 50, a box from 80 to 200 is erased and drawn again from 80 to
// 250.
void TfDADERAVA::AmpliarRecuadrosCabecera(int Distancia)
{
    QStringList Recuadros;
    for (const QString& Linea : std::as_const(InstrucCab))
        if (EmpiezaPorAlguno(Linea, {"Rect=", "Line="}))
            Recuadros.append(Linea);
    if (Recuadros.isEmpty())
        return;
    int Mayor = INT_MIN;
    for (const QString& Linea : std::as_const(Recuadros))
        Mayor = std::max(Mayor, Truncar(Piezas(Linea)[3]));

    // First the boxes reaching the lines area's end are erased in white.
    for (const QString& Linea : std::as_const(Recuadros)) {
        QStringList P = Piezas(Linea);
        if (Truncar(P[3]) < FinLineas)
            continue;
        P[5] = P[7] = QStringLiteral("Blanco");
        EjecutarInstruccion(Recomponer(P));
    }
    // Then they are drawn again reaching further down.
    for (const QString& Linea : std::as_const(Recuadros)) {
        QStringList P = Piezas(Linea);
        const int Y1 = Truncar(P[1]), Y2 = Truncar(P[3]);
        const int G = std::max(Y1, Y2);
        if (G < FinLineas || G > Mayor)
            continue;
        const QString Nuevo = QString::number(G + Distancia);
        P[3] = Nuevo;
        // A horizontal line moves down whole; changing just its second end would make it slant.
        if (Linea.startsWith(QLatin1String("Line=")) && Y1 == Y2)
            P[1] = Nuevo;
        EjecutarInstruccion(Recomponer(P));
    }
}

// Prints the lines of one document and breaks pages as needed. In continuous mode a page may hold
// more lines than NumeroLineasMax by running into the footer area, and the carried-sum footer and
// header boxes then move down to match.
void TfDADERAVA::ProcesarLineas()
{
    // The lines follow the current document: the link is applied again, as
    // a reopened master does not move its detail.
    if (TDataSource* Maestro = LTemporal->MasterSource())
        LTemporal->SetMasterSource(Maestro);

    if (TField* Memo = LTemporal->FindField(QStringLiteral("LineaMemo"))) {
        // Continuation lines of an earlier pass go before the lines are
        // printed, from the last one up.
        try {
            // Bookmarks are collected first because deleting during the scan would move the
            // cursor. A failure leaves the remaining lines in place and printing goes on.
            std::vector<TBookmark> Continuaciones;
            for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
                if (Memo->AsInteger() > 0)
                    Continuaciones.push_back(LTemporal->GetBookmark());
            for (auto I = Continuaciones.rbegin(); I != Continuaciones.rend(); ++I) {
                LTemporal->GotoBookmark(*I);
                LTemporal->Delete();
            }
        } catch (const std::exception&) {
        }
    }

    NumeroLinea = 1;
    LTemporal->First();
    const bool Continuo = NumeroLineasMaxContinuo >= 1 && NumeroLineasMaxContinuo <= 9998;
    const int Distancia = FinLineasContinuo - FinLineas;
    if (Continuo) {
        DividirMemosPrevio();
        // Counting starts at 1 again, whatever the memo pass left here.
        NumeroLinea = 1;
        DesplazarPieSumaYSigue(Distancia);
    }
    const int Capacidad = Continuo ? NumeroLineasMaxContinuo : NumeroLineasMax;
    const bool TieneInstruccionesLinea = LTemporal->FindField(QStringLiteral("Instrucciones")) != nullptr;

    while (!LTemporal->Eof() && !DetenerBucle) {
        // Tested before a line is printed, so a page breaks just when another line is waiting:
        // with a capacity of 20, exactly 20 lines leave NumeroLinea at 21 but the loop ends
        // without an extra page.
        if (NumeroLinea > Capacidad) {
            ProcesarPieSumaYSigue();
            if (Continuo)
                AmpliarRecuadrosCabecera(Distancia);
            ProcesarPiePagina();
            AvanzarPosicionHoja(true);
            NumeroLinea = 1;
            ProcesarCabecera();
        }
        if (TieneInstruccionesLinea) {
            // A line's own instruction runs before the common line instructions, so it can affect
            // how that line is printed.
            const QString Propia = Campo(LTemporal, QStringLiteral("Instrucciones"));
            if (!Propia.isEmpty())
                EjecutarInstruccion(Propia);
        }
        ProcesarLinea();
        if (!Continuo)
            TModuloDatos::RefrescarTabla(LTemporal, QString());
        ++NumeroLinea;
        LTemporal->Next();
    }

    const bool TicketBAI = ParametroGeneral(QStringLiteral("TieneTicketBAI")) == QLatin1String("SI")
                           && ValorOpcion(InstrucSis, QStringLiteral("Directiva")).contains(QLatin1String("TicketBAI"));
    // With NumeroLineasMax 20, a last page of 20 lines ends at 21 and keeps the footer, while 25
    // lines end at 26 and send it to a new page.
    if (Continuo && NumeroLinea > NumeroLineasMax + 1 && !TicketBAI) {
        // The document footer does not fit under the lines: a page of its own.
        ProcesarPieSumaYSigue();
        AmpliarRecuadrosCabecera(Distancia);
        AvanzarPosicionHoja(true);
        ProcesarCabecera();
    }
}

// Each full pass prints one copy, not one document: Temporal moves on when no copies are left.
// NumeroCopias counts the copies still to print, and 0 means it has to be read from the record.
void TfDADERAVA::BucleDocumentos()
{
    NumeroCopias = 0;
    NumeroCopia = 1;
    EstaProcesandoLineas = EstaProcesandoPie = false;
    QString CodigoAnterior = CodigoImpresoActual;
    const bool CampoCodigo = Temporal->FindField(QStringLiteral("CodigoImpreso")) != nullptr;

    while (!Temporal->Eof() && !DetenerBucle) {
        // Lets pending events run, so that a cancel from the user can reach CancelarListado
        // between copies.
        QCoreApplication::processEvents();
        if (CancelarListado)
            break;
        // Skips the records that do not match the one stored for the page on view. If the
        // comparison fails with an exception, the document is printed.
        if (ImprimirDocumentoDePaginaActual && SpinEditPagina) {
            bool Otro = false;
            try {
                Otro = ListaClavesTemporal.value(SpinEditPagina->value() - 1) != TModuloDatos::PosicionActual(Temporal);
            } catch (const std::exception&) {
            }
            if (Otro) {
                Temporal->Next();
                continue;
            }
        }

        QString Codigo = CodigoImpresoActual;
        if (CampoCodigo) {
            Codigo = Campo(Temporal, QStringLiteral("CodigoImpreso"));
            if (Codigo == QLatin1String("Por Defecto"))
                Codigo.clear();
        }
        // The layout is loaded again only when the code changes, and the new one has to pass the
        // same feature check.
        if (Codigo != CodigoAnterior) {
            CargarFormato(Codigo);
            CargarInstrucciones(Campo(Impreso, QStringLiteral("Instrucciones")));
            const QString NoDisponible = CaracteristicaNoDisponible();
            if (!NoDisponible.isEmpty()) {
                MensajeAviso(NoDisponible);
                break;
            }
        }

        CambioMoneda = StrToFloatDef(Campo(Temporal, QStringLiteral("Cambio")).trimmed(), 0);
        // A missing or zero exchange rate becomes 1, which leaves amounts unchanged.
        if (CambioMoneda == 0)
            CambioMoneda = 1;
        CodigoMoneda = StrToIntDef(Campo(Temporal, QStringLiteral("CodigoMoneda")).trimmed(), 0);
        if (CodigoMoneda == 0)
            CodigoMoneda = 1;

        for (double& Valor : SumaYSigue.Valor)
            Valor = 0;
        NumeroPagina = 0;

        if (NumeroCopias == 0) {
            // Values outside 1 to 9999 count as one copy, and on screen one copy is enough
            // whatever the record says.
            NumeroCopias = StrToIntDef(Campo(Temporal, QStringLiteral("NumeroCopias")).trimmed(), 1);
            if (NumeroCopias > 9999 || NumeroCopias < 1)
                NumeroCopias = 1;
            NumeroCopia = 1;
            if (Dispositivo == kPantalla)
                NumeroCopias = 1;
        }

        AvanzarPosicionHoja(false);
        if (DetenerBucle)
            break;
        // Kept before the lines run, because continuous mode shifts this footer in place. Without
        // the restore below, the next copy would start from coordinates already moved.
        const QStringList PieSumaYSigueCargado = InstrucPieSumaYSigue;
        ProcesarCabecera();
        NumeroLinea = 0;
        if (!InstrucLin.isEmpty() && LTemporal->Active())
            ProcesarLineas();

        const QStringList PieCargado = InstrucPie;
        ProcesarPie();
        ProcesarPiePagina();
        InstrucPie = PieCargado;
        InstrucPieSumaYSigue = PieSumaYSigueCargado;

        --NumeroCopias;
        ++NumeroCopia;
        if (NumeroCopias <= 0) {
            NumeroCopias = 0;
            Temporal->Next();
        }
        // The end test avoids feeding a blank sheet after the last document.
        if (Dispositivo == kImpresora && !Temporal->Eof())
            NuevaPagina(kImpresora);

        // Asked once, when more than 25 pages exist and documents remain; the flag prevents a
        // second question.
        if (Dispositivo == kPantalla && ContadorPaginas > kPaginasAviso && !MensajeAvisoMaxPaginasContestado
            && !Temporal->Eof()) {
            MensajeAvisoMaxPaginasContestado = true;
            QString Respuesta;
            MensajeConfirmacion(QStringLiteral("¡El número de páginas del informe es mayor que %1!. Superar este número "
                                               "puede ocasionarle un bloqueo del sistema en caso de no disponer de "
                                               "recursos suficientes. ¿Desea continuar?")
                                    .arg(kPaginasAviso),
                                QStringLiteral("NO"), Respuesta);
            if (Respuesta == QLatin1String("NO")) {
                // In a silent process, a notice tells at which page the report stopped.
                if (ProcesoSilencioso())
                    MensajeAviso(QStringLiteral("El informe se ha detenido en la página %1.").arg(ContadorPaginas));
                break;
            }
        }
        // Skipped records do not get here, so this stays the code of the layout that is really
        // loaded.
        CodigoAnterior = Codigo;
    }
}
