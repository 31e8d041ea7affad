// PDF services: signing through an outside signer, printing page by page,
// and the PDF printer's registry settings.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/os/ImpresionPDF.h"
#include "platform/os/Impresoras.h"
#include "platform/os/ProcesoSalida.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Item N of the comma list, or Defecto when it is missing or empty; a text
// that is not an integer counts as 0.
int ElementoPosicion(const QStringList& Elementos, int N, int Defecto)
{
    const QString texto = Elementos.value(N).trimmed();
    return texto.isEmpty() ? Defecto : texto.toInt();
}

QString RaizClave(const QString& Clave) { return Clave.section(u'\\', 0, 0); }

// The key text of the PDF printer: the caller's, else the INI line, else the default.
QString ClavePDFCreator(const QString& ClaveRegistro)
{
    if (!ClaveRegistro.isEmpty())
        return ClaveRegistro;
    return TModuloDatos::LeerValorArchivoINI(ArchivoINIParametro, QStringLiteral("ClaveRegistroPDFCreator"),
                                             QStringLiteral("HKEY_CURRENT_USER\\Software\\PDFCreator\\Program"));
}

// The path after the root: the key text with the first occurrence of the root removed.
QString RutaClave(const QString& Clave)
{
    QString ruta = Clave;
    return ruta.remove(ruta.indexOf(RaizClave(Clave)), RaizClave(Clave).size());
}

// Runs the signer of the setting; true when it ran and ended well. Its
// error output is the error text; a failure to run or a non-zero exit is
// an error raised ("Error: " and the reason).
bool EjecutarFirmador(const QStringList& Argumentos, QString& Error)
{
    const QString linea = TModuloDatos::LeerValorArchivoINI(QString(), QStringLiteral("ProgramaFirmaPDF"), QString());
    if (linea.trimmed().isEmpty()) {
        Error = QStringLiteral("Error: la firma de archivos PDF no disponible en esta plataforma");
        return false;
    }
    QStringList partes = DividirLineaComandos(linea.trimmed());
    QString programa = partes.takeFirst();
    if (programa.contains(u'/') && QFileInfo(programa).isRelative())
        programa = QDir(DirectorioTrabajo).absoluteFilePath(programa);
    const TResultadoProceso r = EjecutarConSalida(programa, partes + Argumentos);
    const QString errores = QString::fromUtf8(r.Errores).trimmed();
    if (r.Error != 0) {
        Error = QStringLiteral("Error: no se puede iniciar el programa de firma %1 (%2)")
                    .arg(programa)
                    .arg(CodigoErrorLanzamiento(r.Error, programa));
        return false;
    }
    if (!r.Terminado || r.CodigoSalida != 0) {
        Error = QStringLiteral("Error: ") +
                (errores.isEmpty() ? QStringLiteral("el programa de firma terminó con el código %1").arg(r.CodigoSalida)
                                   : errores);
        return false;
    }
    Error = errores;
    return true;
}

} // namespace

bool TfGENEINIC::FirmarPDF(const QString& PathPDFOrigen, const QString& PathPDFDestino)
{
    QString posicion, huella;
    if (ModuloDatos) {
        if (ModuloDatos->ParamGenerales)
            if (TField* campo = ModuloDatos->ParamGenerales->FindField(QStringLiteral("PosicionCertificadoFirma")))
                posicion = campo->AsString();
        huella = ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica();
    }
    return FirmarPDF(PathPDFOrigen, PathPDFDestino, posicion, huella);
}

bool TfGENEINIC::FirmarPDF(const QString& PathPDFOrigen, const QString& PathPDFDestino,
                           const QString& PosicionCertificadoFirma, const QString& HuellaDigitalCertificado)
{
    const QStringList elementos = PosicionCertificadoFirma.split(u',');
    const int x1 = ElementoPosicion(elementos, 0, 20), y1 = ElementoPosicion(elementos, 1, 0),
              x2 = ElementoPosicion(elementos, 2, 100), y2 = ElementoPosicion(elementos, 3, 100);
    QString error;
    // An error text without a failed run also counts as a failure: the file
    // may not be signed.
    EjecutarFirmador({PathPDFOrigen, PathPDFDestino, HuellaDigitalCertificado, QStringLiteral("True"),
                      QString::number(x1), QString::number(y1), QString::number(x2), QString::number(y2)},
                     error);
    if (error.isEmpty())
        return true;
    ::MensajeAviso(QStringLiteral("Se ha producido un error al firmar el archivo PDF. Motivo: ") + error);
    return false;
}

bool TfGENEINIC::SetConfigPDFCreator(const QString& Opciones, const QString& ClaveRegistro)
{
    const QString clave = ClavePDFCreator(ClaveRegistro);
    TStringList lineas;
    lineas.SetText(Opciones);
    for (int i = 0; i < lineas.Count(); ++i) {
        const QString valor = lineas.ValueFromIndex(i);
        if (!valor.isEmpty())
            GrabarValorRegistro(RaizClave(clave), RutaClave(clave), lineas.Names(i), valor, QStringLiteral("string"));
    }
    return true;
}

QString TfGENEINIC::GetConfigPDFCreator(const QString& Opciones, const QString& ClaveRegistro)
{
    const QString clave = ClavePDFCreator(ClaveRegistro);
    QStringList lineas;
    for (const QString& nombre : Opciones.split(u','))
        lineas << nombre + u'=' +
                      LeerValorRegistro(QStringLiteral("RootKey=%1\r\nClave=%2\r\nNombreValor=%3\r\nTipo=string\r\n"
                                                       "Opciones=Silenciosa")
                                            .arg(RaizClave(clave), RutaClave(clave), nombre));
    return lineas.join(QStringLiteral("\r\n"));
}

void TfGENEINIC::ImprimirPDF(const QString& NombreArchivo, const QString& NombreImpresora)
{
    SeleccionarImpresora(ImpresoraPredeterminada());
    if (!NombreImpresora.isEmpty()) {
        SeleccionarImpresora(NombreImpresora); // an unknown name leaves the default one
    } else {
        const bool elegida = ModuloDatos && ModuloDatos->PrintDialog1 ? ModuloDatos->PrintDialog1->Execute()
                                                                      : Dialogos().ElegirImpresora(false);
        if (!elegida)
            return;
    }
    ImprimirArchivoPDF(NombreArchivo, QFileInfo(NombreArchivo).fileName());
}
