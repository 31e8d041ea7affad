#pragma once
// The document print engine: reads a layout (table IMPRESO) into its six
// sections, runs its settings, and places layout coordinates on the page,
// the screen bitmap, the printer and the PDF writer.
#include "genew/printing/PdfVectorial.h"
#include "platform/ui/TForm.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QScrollArea;
class TImage;
class TKVODataSource;
class TKVOTable;

// Names and running sums of the fields a footer adds up ("Suma" lines).
struct TSumaYSigue {
    static constexpr int Capacidad = 100;
    QString Campo[Capacidad];
    double Valor[Capacidad] = {};
};

// The unit's running sums, shared with the document loop.
inline TSumaYSigue SumaYSigue;

// Asks the first label position on a sheet; false when the user cancels.
// Tests replace it; by default a Qt input dialog.
using TPreguntarPosicionEtiqueta = std::function<bool(const QString& Pregunta, QString& Respuesta)>;
// Installs another question (empty: the dialog again); returns the previous one.
TPreguntarPosicionEtiqueta SetPreguntarPosicionEtiqueta(TPreguntarPosicionEtiqueta Pregunta);

// The unit settings the caller sets before creating the form.
inline QString FormularioLlamador;
inline bool PrevisualizarImpreso = false;
inline QString CodigoImpresoActual;
inline QString MarcaAguaImpreso;
inline bool OmitirDialogoImpresora = false;

class TfDADERAVA;
// The engine of the job being printed; null when there is none.
inline TfDADERAVA* fDADERAVA = nullptr;

class TfDADERAVA : public TForm {
    Q_OBJECT
public:
    explicit TfDADERAVA(TComponent* owner = nullptr);
    ~TfDADERAVA() override;

    // Creation: the layouts open, the preview dropped for the modes that
    // never show one, the print dialog setting read.
    void FormCreate();
    // Destruction: the working tables closed and dropped, the unit
    // settings that live for one job cleared.
    void FormDestroy();

    // --- The run ---
    // Prints the documents of Temporal (lines in LTemporal) with the layout
    // CodigoImpresoActual: preview, printer or "PDF:" file; messages report
    // failures.
    void ImprimirDocumento();
    // Each document followed by the files stored for its record (option
    // "DocumentosAdjuntos=Auto"), on one printer or merged into the PDF file.
    void ImprimirConDocumentosAdjuntos();
    // One pass over the documents on Dispositivo: set-up, document loop, end.
    void ProcesarDocumentos();
    // Paper, orientation and job title of the print job from the layout.
    void ConfigurarImpresora();
    // The files of ListaArchivosPDF into the file named after "PDF:" (one
    // copied, several merged), each removed afterwards.
    void UnirArchivosPDF();

    // The section runners and the page moves of the document loop.
    void ProcesarCabecera();
    void ProcesarLinea();
    void ProcesarPieSumaYSigue();
    void ProcesarPie();
    void ProcesarPiePagina();
    void NuevaPagina(const QString& EnDispositivo);
    // The next position on the sheet; a break inside a document starts the
    // printer's next page when the sheet is full.
    void AvanzarPosicionHoja(bool SaltoEnDocumento);
    // Continuous mode: the carried-forward footer moved down, the header's
    // boxes of the lines area stretched, by Distancia mm.
    void DesplazarPieSumaYSigue(int Distancia);
    void AmpliarRecuadrosCabecera(int Distancia);

    // The page store: page n is BitMap[n - 1].
    static constexpr int MaximoPaginas = 10000;
    std::vector<QImage> BitMap;
    // Per page, the record position of the document drawn on it.
    QStringList ListaClavesTemporal;
    // The page being drawn on the screen; null when there is none.
    QImage* PaginaActual();
    // The painter of the print job while one is open.
    std::unique_ptr<QPainter> PintorImpresora;
    // The printer's page before a job changed it, given back at its end.
    std::optional<QPageLayout> DisposicionAnterior;

    // The layout Codigo (else CodigoImpresoActual) of Impreso: page size,
    // Texto mode and the print control. False, changing nothing, when
    // neither is there.
    bool CargarFormato(const QString& Codigo);
    // The page format of a layout row: its Formato and Modo.
    void AplicarFormato(const QString& Formato, const QString& Modo);
    // Splits Instrucciones into the sections and runs the settings.
    void CargarInstrucciones(const QString& Instrucciones);
    // Runs one layout line.
    virtual void EjecutarInstruccion(const QString& Linea);

    double PosicionX(double X) const;
    double PosicionY(double Y) const;
    int PixelesPantallaX(double P) const;
    int PixelesPantallaY(double P) const;
    int PixelesImpresoraX(double P) const;
    int PixelesImpresoraY(double P) const;
    double EscalarX(double P) const { return P * CompresionX; }
    double EscalarY(double P) const { return P * CompresionY; }
    // The PDF output, drawn beside the screen pages when the destination is
    // "PDF:" and a file; each does nothing otherwise. Layout coordinates in,
    // colours as names or numbers, styles by their Spanish names.
    bool EsSalidaPDF() const;
    void NuevaPaginaPDF();
    void TextoPDF(const QString& Texto, double X, double Y);
    void LineaPDF(double X1, double Y1, double X2, double Y2, int AnchoPx, const QString& Color,
                  const QString& Estilo);
    void RectanguloPDF(double X1, double Y1, double X2, double Y2, double RadioX, double RadioY, int AnchoPx,
                       const QString& ColorPluma, const QString& EstiloPluma, const QString& ColorRelleno,
                       const QString& EstiloRelleno);
    void GraficoPDF(const QImage& Grafico, double X1, double Y1, double X2, double Y2);

    // The paper of the printer the run uses, in its device pixels.
    int AnchoFisicoImpresora() const;
    int AltoFisicoImpresora() const;

    // The character of highest code (255 down to 0) missing from Texto;
    // empty when all 256 occur.
    static QString CaracterLibre(const QString& Texto);
    // The value of option Nombre (case ignored) among Lineas; empty when missing.
    static QString ValorOpcion(const QStringList& Lineas, const QString& Nombre);

    // The layouts (IMPRESO of the company), and the working tables of a run:
    // one row per document, and its lines through DataSource1.
    TKVOTable* Impreso = nullptr;
    TKVOTable* Temporal = nullptr;
    TKVOTable* LTemporal = nullptr;
    TKVODataSource* DataSource1 = nullptr;
    // The preview's page area: its width sizes the page bitmaps.
    QScrollArea* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;

    int ResolucionPDF = 0;
    int ContadorPaginas = 0;
    int NumeroPagina = 0;
    QString DriverAlternativo;
    int PaginaWidth = 210, PaginaHeight = 297;
    int PantallaVisualWidth = 0, PantallaVisualHeight = 0;
    int PantallaVisualWidthAnt = 0, PantallaVisualHeightAnt = 0;
    QStringList InstrucSis, InstrucCab, InstrucLin, InstrucPieSumaYSigue, InstrucPie, InstrucPiePag;
    double MargenX = 0, MargenY = 0;
    int AlturaLinea = 0, FinLineas = 0, InicioLineas = 0;
    int NumColumnasX = 1, NumColumnasY = 1;
    double MedidasX = 0, MedidasY = 0;
    double CompresionX = 1, CompresionY = 1;
    int NumeroLinea = 0, NumeroLineasMax = 0;
    int FinLineasContinuo = 9999, NumeroLineasMaxContinuo = 0;
    bool EstaProcesandoLineas = false, EstaProcesandoPie = false;
    QString Dispositivo;
    bool EsModoTexto = false;
    QString ControlImpresion;
    QStringList ListaConexion, ListaGruposAnalisis;
    int AnchuraPaginaImpresora = 0, LongitudPaginaImpresora = 0;
    int PosYModoTexto = 0;
    int NumeroCopias = 0, NumeroCopia = 0;
    int NumeroImpresosPorHoja = 1, ContadorImpresosPorHoja = 2;
    QString Instruccion;
    double CambioMoneda = 0;
    int CodigoMoneda = 0;
    bool MensajeAvisoMaxPaginasContestado = false;
    int PosicionContadorImpresosPorHoja = 1;
    bool TieneInstrucciones = false;
    bool ImprimirDocumentoDePaginaActual = false;
    QString ImpresoraParaDocumentosAdjuntos;
    QString DelimitadorStdAlt;
    QStringList ListaArchivosPDF;
    bool PantallaVisualAjustado = false;
    QString ImpresoraIncondicional;
    std::unique_ptr<TPdfVectorialWriter> PdfVectorWriter;
    // The loop stops: the 25-page answer, the page store full, a layout
    // this program cannot run.
    bool DetenerBucle = false;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // The document loop between the set-up and the end of a pass.
    void BucleDocumentos();
    // The lines of the current document (LTemporal) through [LINEAS].
    void ProcesarLineas();
    // Empty, or why the loaded layout cannot be run in this program yet.
    QString CaracteristicaNoDisponible() const;
    // The program's temporary folder, ending in "/".
    static QString CarpetaTemporal();
    // The page store emptied.
    void LiberarPaginas();
    void AnadirMarcaAgua();
    void LeerFormatoEtiqueta(const QStringList& Parametros);
};
