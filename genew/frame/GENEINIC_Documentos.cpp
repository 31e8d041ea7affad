// Word and RTF text, the page rectangle of a rich-text control, and the
// operations handed to the document tool KVOLEXTDX.
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Dialogos.h"
#include "platform/os/DocumentosTexto.h"
#include "platform/os/Impresoras.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TRichEdit.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// The exchange files of one operation, all named after one fresh GUID in
// the temporary folder; they go when the operation ends, however it ends.
class TArchivosIntercambio {
public:
    TArchivosIntercambio() : m_nombre(NombreUnico()) {}
    ~TArchivosIntercambio()
    {
        for (const QString& archivo : m_escritos)
            QFile::remove(archivo);
    }
    TArchivosIntercambio(const TArchivosIntercambio&) = delete;
    TArchivosIntercambio& operator=(const TArchivosIntercambio&) = delete;

    QString Ruta(const QString& Extension) const
    {
        return QDir(DirectorioTemporalWindows).filePath(m_nombre + Extension);
    }
    // Texto's lines in Windows-1252, each ended by CR LF.
    QString Escribir(const QString& Extension, const QString& Texto)
    {
        const QString ruta = Ruta(Extension);
        m_escritos << ruta;
        TStringList lineas;
        lineas.SetText(Texto);
        lineas.SaveToFile(ruta, TTextEncoding::Windows1252);
        return ruta;
    }

private:
    QString m_nombre;
    QStringList m_escritos;
};

// Runs the tool with the command word and the parameter file and waits for
// its end. The program is started directly (no command file, no shell), so
// folders with blanks are safe and an empty command word stays an argument.
void EjecutarHerramientaDocumentos(const QString& Comando, const QString& ArchivoParametros)
{
    const QString programa = QDir(DirectorioEjecutable).filePath(QStringLiteral("KVOLEXTDX"));
    const int error = LanzadorProcesos().IniciarYEsperar(programa, {Comando, ArchivoParametros});
    if (error != 0)
        Dialogos().MostrarMensaje(QStringLiteral("Error de Creación del Proceso: ") +
                                  QString::number(CodigoErrorLanzamiento(error, programa)));
}

void OperacionConValores(const QString& Comando, const QString& PathDocumento, const QString& Valores)
{
    TArchivosIntercambio archivos;
    const QString val = archivos.Escribir(QStringLiteral(".VAL"), Valores);
    const QString ini = archivos.Escribir(QStringLiteral(".INI"), QStringLiteral("PathDocumento=") + PathDocumento +
                                                                      QStringLiteral("\r\nPathArchivoValores=") + val);
    EjecutarHerramientaDocumentos(Comando, ini);
    QDir::setCurrent(DirectorioEjecutable);
}

// Margin in printer dots: halves go to the even neighbour.
int PuntosMargen(long double Pulgadas, int Resolucion)
{
    return int(std::nearbyint(double(Pulgadas * Resolucion)));
}

} // namespace

QString TfGENEINIC::GetTextFromWordDocument(const QString& FullPathDocumento)
{
    return TextoDocumentoWord(FullPathDocumento);
}

QString TfGENEINIC::GetTextFromRTFDocument(const QString& FullPathDocumento)
{
    return TextoDocumentoRTF(FullPathDocumento);
}

bool TfGENEINIC::SetRichEditPageRect(TRichEdit* TheRichEdit, long double RTLeftMargin, long double RTRightMargin,
                                     long double RTTopMargin, long double RTBottomMargin,
                                     const QString& MeasurementType)
{
    if (MeasurementType.isEmpty() || !TheRichEdit)
        return true;
    const long double aPulgadas = MeasurementType == QLatin1String("Centimeters") ? 2.54L : 1.0L;
    const TMedidasImpresora m = MedidasImpresora();
    const int izquierdo = PuntosMargen(RTLeftMargin / aPulgadas, m.ResolucionX);
    const int derecho = PuntosMargen(RTRightMargin / aPulgadas, m.ResolucionX);
    const int superior = PuntosMargen(RTTopMargin / aPulgadas, m.ResolucionY);
    const int inferior = PuntosMargen(RTBottomMargin / aPulgadas, m.ResolucionY);
    TheRichEdit->PageRect.setCoords(izquierdo - m.DesplazamientoX, superior - m.DesplazamientoY,
                                    m.AnchoPagina - derecho - m.DesplazamientoX,
                                    m.AltoPagina - inferior - m.DesplazamientoY);
    return true;
}

void TfGENEINIC::SetStandardMargins(QWidget* Control)
{
    if (!Control)
        return;
    const int margen = ScaleValue(3);
    Control->setContentsMargins(margen, margen, margen, margen);
}

void TfGENEINIC::ReemplazarValoresDocumentoWord(const QString& PathDocumento, const QString& Valores)
{
    OperacionConValores(QStringLiteral("ReemplazarValoresDocumentoWord"), PathDocumento, Valores);
}

void TfGENEINIC::AbrirDocumentoWord(const QString& PathDocumento, const QString& Valores)
{
    OperacionConValores(QStringLiteral("AbrirDocumentoWord"), PathDocumento, Valores);
}

void TfGENEINIC::ImprimirDocumentoExt(const QString& PathDocumento, const QString& NombreImpresora,
                                      const QString& TipoDocumento)
{
    QString comando;
    if (TipoDocumento == QLatin1String("DOC"))
        comando = QStringLiteral("ImprimirDocumentoWord");
    else if (TipoDocumento == QLatin1String("PDF"))
        comando = QStringLiteral("ImprimirDocumentoPDF");
    TArchivosIntercambio archivos;
    const QString ini = archivos.Escribir(QStringLiteral(".INI"), QStringLiteral("PathDocumento=") + PathDocumento +
                                                                      QStringLiteral("\r\nNombreImpresora=") +
                                                                      NombreImpresora);
    EjecutarHerramientaDocumentos(comando, ini);
    QDir::setCurrent(DirectorioEjecutable);
}

bool TfGENEINIC::VerificarFirmaElectronica(const QString& PathDocumento, QString& DatosFirma)
{
    DatosFirma.clear();
    TArchivosIntercambio archivos;
    const QString ini = archivos.Ruta(QStringLiteral(".INI"));
    archivos.Escribir(QStringLiteral(".INI"),
                      QStringLiteral("PathDocumento=") + PathDocumento + QStringLiteral("\r\nPathResultado=") + ini);
    QFile escrito(ini);
    const QByteArray parametros = escrito.open(QIODevice::ReadOnly) ? escrito.readAll() : QByteArray();
    escrito.close();
    EjecutarHerramientaDocumentos(QStringLiteral("VerificarFirmaElectronica"), ini);
    QDir::setCurrent(DirectorioEjecutable);

    // Only a result the tool wrote counts: the parameter file left as it
    // was, a short file or an "Error" line is no signature.
    QFile resultado(ini);
    if (!resultado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = resultado.readAll();
    if (bytes == parametros)
        return false;
    TStringList lineas;
    lineas.SetText(DecodeText(bytes));
    if (lineas.Count() < 2 || lineas[1] == QLatin1String("Error"))
        return false;
    DatosFirma = lineas.Text();
    return true;
}
