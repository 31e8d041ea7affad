#pragma once
// The document print engine: reads a layout (table IMPRESO) into its six
// sections, runs its settings, and places layout coordinates on the page,
// the screen bitmap, the printer and the PDF writer.
#include "genew/printing/PdfVectorial.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/TForm.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QResizeEvent;
class QScrollArea;
class QSpinBox;
class TButton;
class TImage;
class TLabel;
class TPanel;
class TSpeedButton;
class QPaintDevice;
class TField;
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

    // --- Text elements (DADERAVA_Textos.cpp) ---
    // A canvas's font: a bitmap page starts with the default one, the
    // printer keeps its font from page to page. A negative size is pixels.
    struct TFuenteLienzo {
        QString Nombre = QStringLiteral("Arial");
        int Size = 8;
        TColor Color = clBlack;
        TFontStyles Estilo;
    };
    TFuenteLienzo FuentePantalla, FuenteImpresora;
    // The font of the canvas the elements draw on now (Dispositivo).
    TFuenteLienzo& FuenteLienzo();
    // The colour, size and style kept while one text is drawn.
    TColor Fuente_Color = clBlack;
    int Fuente_Size = 8;
    TFontStyles Fuente_Stilo;
    // The marks read at the start of a text.
    struct TMarcas {
        QString Color;
        QString Estilos[3];
        int NumeroEstilos = 0;
        int Size = 0;
    };
    // Text: X|Y|W|text|alignment, every element's text goes through it.
    void DibujarTexto(const QString& Parametros);
    // Vari: X|Y|W|variable|alignment.
    void DibujarVariable(const QString& Parametros);
    // Font: name|size|colour|styles.
    void AsignarFuente(const QString& Parametros);
    // The marks at the start of Texto applied to the canvas font; the text without them.
    QString DibujarTextoConMarcas(const QString& Texto);
    // Adds one mark to Marcas; false for a mark that is not one.
    static bool AplicarMarca(const QString& Marca, TMarcas& Marcas);
    // The marks at the start of a memo line: Prefijo gets them without blanks.
    bool LeerMarcasIniciales(const QString& Texto, QString& Prefijo);
    // The PDF writer's font set from the canvas font (PDF output only).
    void FuentePDFDesdeLienzo();
    // The canvas font as a Qt font.
    static QFont FuenteQt(const TFuenteLienzo& Fuente);

    // --- The preview (DADERAVA_Vista.cpp) ---
    TPanel* Panel1 = nullptr;
    TPanel *P1 = nullptr, *P2 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
    QSpinBox* SpinEditPagina = nullptr;
    QSpinBox* SpinEditZoom = nullptr;
    TSpeedButton *pbPrimero_Pagina = nullptr, *pbUltimo_Pagina = nullptr;
    TSpeedButton *pbAjustar_ZoomToFit = nullptr, *pb_ZoomTo100 = nullptr, *pbAjustar2_ZoomToWidth = nullptr;
    TSpeedButton *pbImprimir = nullptr, *pbImprimir2_Pagina = nullptr;
    TSpeedButton *pbExcel_Exportar = nullptr, *pbPDF_Exportar = nullptr, *pbAyuda = nullptr;
    TButton* pbSalir = nullptr;
    TImage* ImagenCodigoBarras = nullptr;
    // The ruler behind the pages; null when there is none.
    std::unique_ptr<QImage> Fondo;
    void DibujarFondo();
    void MostrarPagina(int Pagina);
    void FormShow();
    void FormClose();
    void SpinEditPaginaChange();
    void pbPrimero_PaginaClick();
    void pbUltimo_PaginaClick();
    void SpinEditZoomChange();
    void pbAjustar_ZoomToFitClick();
    void pb_ZoomTo100Click();
    void pbAjustar2_ZoomToWidthClick();
    void pbImprimirClick();
    void pbImprimir2_PaginaClick();
    void pbSalirClick();
    void ScrollBox1MouseWheelDown(Qt::KeyboardModifiers Shift);
    void ScrollBox1MouseWheelUp(Qt::KeyboardModifiers Shift);

    // --- Field, memo, expression and sum elements (DADERAVA_Campos.cpp) ---
    // The tables opened for connection fields, freed when the preview closes.
    std::vector<TKVOTable*> PoolTablasConexion;
    void LiberarPoolTablasConexion();
    // Camp: X|Y|W|field|alignment or lines|format or alignment|format|format|language.
    void DibujarCampo(const QString& Parametros, TKVOTable* Tabla);
    void DibujarCampoConexion(const QString& Parametros, TKVOTable* Tabla);
    // The pooled open table of a connected table; null for a name that is
    // no table of the company.
    TKVOTable* TablaConexion(const QString& NombreTabla);
    bool BuscarRegistroConexion(TKVOTable* Conectada, TKVOTable* Tabla, const QString& Calificador);
    QString ValorCampoConexion(const QString& NombreCampo, TKVOTable* Tabla);
    // A memo wrapped to the element's width: printed, and in the lines
    // section its further lines written as sub-lines of Lineas.
    void DividirCampoMemo(const QString& Parametros, TKVOTable* Origen, TKVOTable* Lineas);
    // Continuous mode: the memos of the document's lines split before they print.
    void DividirMemosPrevio();
    static bool EsGrupoAnalisis(const QString& Nombre);
    void ValorGrupoAnalisis(const QString& Clave, TKVOTable* Tabla, QString& Valor);
    void DibujarExpresion(const QString& Parametros, TKVOTable* Tabla);
    QString EvaluarConcatenacion(const QString& Concatenacion, TKVOTable* Tabla);
    void DibujarConcatenacion(const QString& Parametros, TKVOTable* Tabla);
    void DibujarSuma(const QString& Parametros);
    void IniciarSuma(const QString& Parametros);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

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
    // The preview's controls, built once by the constructor.
    void CrearVista();
    // The marks at the start of Texto: what they set, where they end.
    struct TLecturaMarcas {
        TMarcas Marcas;
        int Blancos = 0, Fin = 0, FinPrefijo = 0;
        bool Cancelado = false;
    };
    static TLecturaMarcas LeerMarcas(const QString& Texto);
    void AplicarMarcasLienzo(const TMarcas& Marcas);
    // The text of a field as the element's formats and language ask.
    QString ValorDeCampo(TField* F, const QStringList& P, int Parte);
    // A value printed as a text element at P's X, Y and W.
    void DibujarValor(const QStringList& P, const QString& Valor, const QString& Alineacion);
    // What texts are measured on for the current device.
    QPaintDevice* DispositivoMedida();
    // The display lines of a memo at a width in device units.
    QStringList LineasMemo(const QString& Texto, double AnchoW);
    void GrabarSublineas(TKVOTable* Lineas, const std::vector<Variant>& Claves, const QString& CampoMemo,
                         const QStringList& Salida);
};

// A part of a document reference ("OF:1234/2"): "Doc", "Lin", "OF", "SEC"...
QString ExtraerParteReferencia(const QString& Parte, const QString& Referencia);
