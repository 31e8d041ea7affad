// Reports put on paper, with or without the print dialog, and written as
// PDF files.
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>

namespace {

// The company's SolicitarDialogoImpresora; the dialog is asked for unless it says "NO".
bool SinDialogoImpresora(const TModuloDatos& Modulo)
{
    TKVOTable* parametros = Modulo.ParamGenerales;
    TField* campo = parametros && parametros->Active()
        ? parametros->FindField(QStringLiteral("SolicitarDialogoImpresora"))
        : nullptr;
    return campo && campo->AsString().trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
}

bool Imprimir(TQuickRep& Informe)
{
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

bool TModuloDatos::ImprimirQR(TQuickRep* QuickRep, const QString& ImpresoraPorDefecto)
{
    if (!QuickRep)
        return false;
    if (!ImpresoraPorDefecto.isEmpty()) {
        // The program's printer only: the system's default belongs to every other program.
        for (const QString& nombre : ImpresorasInstaladas()) {
            if (!nombre.contains(ImpresoraPorDefecto) || !SeleccionarImpresora(nombre))
                continue;
            QuickRep->PrinterSettings.PrinterName = nombre;
            return Imprimir(*QuickRep);
        }
        return false;
    }
    if (!SinDialogoImpresora(*this) && !DialogoImpresoraQR(QuickRep))
        return false;
    return Imprimir(*QuickRep);
}

bool TModuloDatos::DialogoImpresoraQR(TQuickRep* QuickRep)
{
    if (!QuickRep)
        return false;
    // The dialog opens on what the report would print.
    QPrinter& impresora = Impresora();
    impresora.setPageOrientation(QuickRep->Page.Orientation == TQRPrinterOrientation::poLandscape
                                     ? QPageLayout::Landscape
                                     : QPageLayout::Portrait);
    impresora.setCopyCount(qMax(1, QuickRep->PrinterSettings.Copies));
    const bool aceptado = PrintDialog1 ? PrintDialog1->Execute() : Dialogos().ElegirImpresora(false);
    if (!aceptado)
        return false;
    TQRPrinterSettings& ajustes = QuickRep->PrinterSettings;
    ajustes.PrinterName = ImpresoraSeleccionada();
    ajustes.Copies = impresora.copyCount();
    QuickRep->Page.Orientation = impresora.pageLayout().orientation() == QPageLayout::Landscape
        ? TQRPrinterOrientation::poLandscape
        : TQRPrinterOrientation::poPortrait;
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
    if (!QDir().mkpath(carpeta)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible crear la carpeta ") + carpeta + QStringLiteral("!"));
        return false;
    }
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Exportación de Informe"), QStringLiteral("Generando PDF..."),
                    QString());
    QString error;
    bool bien = false;
    try {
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
