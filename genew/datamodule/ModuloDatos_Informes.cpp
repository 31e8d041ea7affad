// Reports put on paper, with or without the print dialog, and written as
// PDF files.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEGRAF.h"
#include "platform/component/TApplication.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/os/DocumentosTexto.h"
#include "platform/os/Impresoras.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOutline.h"
#include "platform/ui/TRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QTextDocument>

namespace {

// The company's SolicitarDialogoImpresora; the dialog is asked for unless it says "NO".
bool SinDialogoImpresora(const TModuloDatos& Modulo)
{
    TKVOTable* parametros = Modulo.ParamGenerales;
    // A missing or closed table, or one without the field, gives a null campo and so leads to the
    // dialog.
    TField* campo = parametros && parametros->Active()
        ? parametros->FindField(QStringLiteral("SolicitarDialogoImpresora"))
        : nullptr;
    return campo && campo->AsString().trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
}

bool DialogoImpresora(TModuloDatos& Modulo)
{
    // The module's own print dialog has priority; the general one stands in when there is none.
    // False means that the user did not accept.
    return Modulo.PrintDialog1 ? Modulo.PrintDialog1->Execute() : Dialogos().ElegirImpresora(false);
}

bool Imprimir(TQuickRep& Informe)
{
    // These three settings are taken from the printer just before printing and replace whatever
    // the report held. Duplex is reduced to yes or no: every mode except DuplexNone counts as yes.
    const TAjustesDispositivo ajustes = AjustesDispositivoImpresora();
    Informe.PrinterSettings.Duplex = ajustes.Duplex != QPrinter::DuplexNone;
    Informe.PrinterSettings.Color = ajustes.Color == QPrinter::Color;
    Informe.PrinterSettings.OutputBin = int(ajustes.Bandeja);
    QString error;
    if (Informe.Print(&error))
        return true;
    MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + error);
    return false;
}

} // namespace

// A named printer prints without a dialog; otherwise the dialog comes first unless the company's
// setting turns it off. False covers a null report, a cancelled dialog, a printer that was not
// found and a failed print; of these, Imprimir gives a message only for the last.
bool TModuloDatos::ImprimirQR(TQuickRep* QuickRep, const QString& ImpresoraPorDefecto)
{
    if (!QuickRep)
        return false;
    if (!ImpresoraPorDefecto.isEmpty()) {
        // The program's printer only: the system's default belongs to every other program.
        for (const QString& nombre : ImpresorasInstaladas()) {
            // Part of the name is enough, with capitals respected: "Laser" finds "Oficina Laser
            // 2". The first match that can also be selected is used.
            if (!nombre.contains(ImpresoraPorDefecto) || !SeleccionarImpresora(nombre))
                continue;
            QuickRep->PrinterSettings.PrinterName = nombre;
            return Imprimir(*QuickRep);
        }
        // With no usable match nothing is printed, and the dialog is not offered in its place.
        return false;
    }
    if (!SinDialogoImpresora(*this) && !DialogoImpresoraQR(QuickRep))
        return false;
    return Imprimir(*QuickRep);
}

// Settings go from the report to the shared printer, through the dialog, and back to the report.
// On cancel the report keeps its values, but the printer already has the new orientation and copy
// count.
bool TModuloDatos::DialogoImpresoraQR(TQuickRep* QuickRep)
{
    if (!QuickRep)
        return false;
    // The dialog opens on what the report would print.
    QPrinter& impresora = Impresora();
    impresora.setPageOrientation(QuickRep->Page.Orientation == TQRPrinterOrientation::poLandscape
                                     ? QPageLayout::Landscape
                                     : QPageLayout::Portrait);
    // A copy count of zero or less is raised to 1.
    impresora.setCopyCount(qMax(1, QuickRep->PrinterSettings.Copies));
    if (!DialogoImpresora(*this))
        return false;
    TQRPrinterSettings& ajustes = QuickRep->PrinterSettings;
    ajustes.PrinterName = ImpresoraSeleccionada();
    ajustes.Copies = impresora.copyCount();
    QuickRep->Page.Orientation = impresora.pageLayout().orientation() == QPageLayout::Landscape
        ? TQRPrinterOrientation::poLandscape
        : TQRPrinterOrientation::poPortrait;
    // Qt gives 0 for both pages when no range has been set.
    ajustes.FirstPage = impresora.fromPage();
    ajustes.LastPage = impresora.toPage();
    ajustes.Duplex = impresora.duplex() != QPrinter::DuplexNone;
    return true;
}

bool TModuloDatos::ExportarQR(TQuickRep* QuickRep, const QString& NombreArchivo)
{
    if (!QuickRep)
        return false;
    const QString carpeta = QFileInfo(NombreArchivo).absolutePath();
    // mkpath creates missing parent folders too, and succeeds if the folder already exists.
    if (!QDir().mkpath(carpeta)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible crear la carpeta ") + carpeta + QStringLiteral("!"));
        return false;
    }
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Exportación de Informe"), QStringLiteral("Generando PDF..."),
                    QString());
    QString error;
    bool bien = false;
    // A standard exception becomes error text here, so that the "OFF" call below is still reached
    // and the progress message doesn't stay on screen.
    try {
        // Shared program state, set again for each export so that a value left by an earlier
        // report has no effect.
        PrimeraCabeceraListado = true;
        bien = QuickRep->ExportToPDF(NombreArchivo, &error);
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    if (!bien)
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ") + error);
    return bien;
}

QStringList TModuloDatos::LineasListarOutline(const TOutline& Outline, const QString& Titulo)
{
    QStringList lineas{QString(10, u' ') + QStringLiteral("LISTADO DE ") + Titulo.toUpper(), QString()};
    // Outline items are numbered from 1. Each level adds ten blanks: level 1 starts after 10,
    // level 3 after 30.
    for (int i = 1; i <= Outline.ItemCount(); ++i)
        lineas << QString(10 * Outline.Items(i).Level, u' ') + Outline.Items(i).Text;
    return lineas;
}

bool TModuloDatos::ListarOutline(TOutline* Outline, const QString& Titulo)
{
    // A null outline and a cancelled dialog both return false without a message; only a failed
    // print gives a warning.
    if (!Outline || !DialogoImpresora(*this))
        return false;
    const QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (ImprimirLineasTexto(LineasListarOutline(*Outline, Titulo), fuente, Titulo))
        return true;
    MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") +
                 QStringLiteral("la impresora no ha podido imprimir el listado"));
    return false;
}

int TModuloDatos::MaxNivelOutline(const TOutline* Outline)
{
    int nivel = 0;
    // The null test sits in the loop condition, so a missing outline gives 0, as an empty one
    // does.
    for (int i = 1; Outline && i <= Outline->ItemCount(); ++i)
        nivel = qMax(nivel, Outline->Items(i).Level);
    return nivel;
}

void TModuloDatos::EliminaHojasOutline(TOutline* Outline)
{
    if (!Outline)
        return;
    const QString hoja = QStringLiteral("hoja");
    // The leaves are marked before any is deleted. Testing HasItems during the deletion would also
    // remove parents that had just lost their last child.
    for (int i = 1; i <= Outline->ItemCount(); ++i)
        if (!Outline->HasItems(i))
            Outline->Items(i).Text = hoja;
    // Runs backwards so that a deletion doesn't shift the items still to be visited. The check
    // against ItemCount covers a deletion that shortens the list by more than one.
    for (int i = Outline->ItemCount(); i >= 1; --i)
        if (i <= Outline->ItemCount() && Outline->Items(i).Text == hoja)
            Outline->Delete(i);
}

bool TModuloDatos::ImprimirDocumentoRTF(const QString& FullPathDocumento, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    QTextDocument documento;
    try {
        // The conversion comes before the dialog, so a document that can't be converted is
        // reported without first asking for a printer.
        documento.setHtml(HtmlDocumentoRTF(FullPathDocumento));
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // The page within margins of an inch, in the printer's dots from its printable corner.
    TRichEdit control(nullptr, nullptr);
    // The control is never shown; it only carries the PageRect from which the page size and offset
    // are taken below.
    TfGENEINIC::SetRichEditPageRect(&control, 1, 1, 1, 1, QStringLiteral("Inches"));
    if (!DialogoImpresora(*this))
        return false;
    QPrinter& impresora = PrepararTrabajoImpresion(QFileInfo(FullPathDocumento).fileName());
    // An invalid rectangle is replaced by one of a single dot, so the layout never gets an empty
    // page size.
    const QRect pagina = control.PageRect.isValid() ? control.PageRect : QRect(0, 0, 1, 1);
    QPainter pintor;
    bool bien = pintor.begin(&impresora);
    if (bien) {
        // Makes the layout measure text in the printer's resolution; it must be set before the
        // pages are counted and drawn.
        documento.documentLayout()->setPaintDevice(&impresora);
        documento.setPageSize(pagina.size());
        for (int i = 0; bien && i < documento.pageCount(); ++i) {
            // The job starts with its first page open, so a new one is asked for only from the
            // second on. A failure ends the loop after this round.
            if (i > 0)
                bien = impresora.newPage();
            pintor.save();
            // Moves page i of the long document to the top of the paper. With a height of 3000 and
            // a top of 300, the second page starts at 3000 in the document, is shifted by -2700
            // and lands at 300.
            pintor.translate(pagina.left(), pagina.top() - i * pagina.height());
            documento.drawContents(&pintor, QRectF(0, i * pagina.height(), pagina.width(), pagina.height()));
            pintor.restore();
        }
        // end() stands first so that it also runs after a failed page; with the operands swapped
        // it would be skipped.
        bien = pintor.end() && bien;
    }
    if (!bien)
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") +
                     QStringLiteral("la impresora no ha podido imprimir el documento"));
    return bien;
}

QString TModuloDatos::NombreLicenciaListados() { return NombreEmpresaActual; }

void TModuloDatos::VisualizarGrafico(const QString& Parametros, const QString& Datos)
{
    // The form lives only for this call: both texts must be set before ShowModal, which returns
    // when the form is closed.
    TfGENEGRAF grafico(Application());
    grafico.ParametrosGrafico = Parametros;
    grafico.DatosGrafico = Datos;
    grafico.ShowModal();
}
