#pragma once
// The documents of one record of any table: its links (files, folders, web
// pages and notes, table DOCUTRON) and the files stored in the database
// (BLOBTAB), with their viewers, opening, saving to disk and e-mail. The
// frame creates it by class name as an MDI child, sets NombreTabla and
// ClaveTabla and calls MostrarListaDocumentos; it frees itself when closed.
#include "platform/rtl/TStringList.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TForm.h"

#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TEdgeBrowser;
class TImage;
class TLabel;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;

class TfGENEDOCE : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString NombreTabla MEMBER NombreTabla)
    Q_PROPERTY(QString ClaveTabla MEMBER ClaveTabla)
public:
    explicit TfGENEDOCE(TComponent* owner = nullptr);
    ~TfGENEDOCE() override;

    // The record: its unqualified table and its key values joined by "|".
    QString NombreTabla;
    QString ClaveTabla;

    TPanel* PanelBotones;
    TSpeedButton* pbAgregar;
    TSpeedButton* pbEliminar;
    TSpeedButton* pbEjecutar;
    TSpeedButton* pbWeb;
    TSpeedButton* pbAgregar2_Carpeta;
    TSpeedButton* pbMailing_EnviarEMail;
    TSpeedButton* pbDownload;
    TSpeedButton* pbRecord_Audio;
    TSpeedButton* pbPrimero;
    TSpeedButton* pbAnterior;
    TSpeedButton* pbSiguiente;
    TSpeedButton* pbUltimo;
    TPanel* pnClave;
    QLabel* LabelClave;

    TPageControl* PageControl1;
    TTabSheet* PaginaDocumentacionElectronica;
    TTabSheet* PaginaDocumentacionAdjunta;
    QTreeWidget* ListView1; // Título, Ubicación
    QTreeWidget* ListView2; // Id Objeto, Nombre, F. Creación, H. Creación, Tipo Objeto
    QPlainTextEdit* MemoDescripcion;
    QPlainTextEdit* MemoDescripcion2;
    TSpeedButton* pbEditar_Descripcion;
    TSpeedButton* pbEditar_Descripcion2;

    // The viewer of the link shown: a picture, a PDF with its tool bar, or
    // the web view.
    QWidget* PanelVisor;
    QScrollArea* ScrollBoxImagen;
    TImage* Imagen;
    TSpeedButton* pbMaximizar_Stretch;
    TPanel* ToolbarPDF;
    TSpeedButton* pbAnterior_Pagina;
    TSpeedButton* pbSiguiente_Pagina;
    TSpeedButton* pbAjustar2_ZoomToWidth;
    TSpeedButton* pbAjustar_ZoomToFit;
    TSpeedButton* pbImprimir_Documento;
    TSpeedButton* pbImprimir2_Pagina;
    QSpinBox* SpinEditPagina;
    TLabel* LabelContadorPagina;
    QSpinBox* SpinEditZoom;

    QMenu* PopupMenu1;
    QMenu* PopupMenu2;

    // Picked for e-mail: "title|location" links and "IdObjeto|Nombre.Tipo"
    // stored files; sorted, without duplicates.
    TStringList ListaDocumentosSeleccionados;
    TStringList ListaDocumentosAdjuntosSeleccionados;
    QString TituloPaginaDocumentacionElectronica = QStringLiteral("Documentación Electrónica");
    QString TituloPaginaDocumentacionAdjunta = QStringLiteral("Documentación Adjunta");
    // Owned, made anew for each link shown.
    TEdgeBrowser* WebBrowser = nullptr;
    QPdfView* FCtrl = nullptr;
    QPdfDocument* DocumentoPDF = nullptr;
    int ContadorPaginas = 0;
    // While false, selecting a link does not show it.
    bool SelectItemON = true;

    // Fills both pages for NombreTabla and ClaveTabla.
    Q_INVOKABLE void MostrarListaDocumentos();

    // The type word of a file name by its extension: "Word", "Excel",
    // "PowerPoint", "Pdf", "Img", "Audio", or empty.
    static QString ArchivoDeTipoDocumento(const QString& Archivo);
    // The identifier the next stored file of that type (an upper-case
    // extension) gets for the record: its word ("Archivo" for any other
    // type, audio included) and the highest number stored for that word
    // plus one, at least four digits.
    static QString SiguienteIdObjeto(const QString& NombreTabla, const QString& ClaveTabla, const QString& TipoObjeto);
    // A stored name as a plain file name: no path separators, never "." or
    // "..", with the type as a lower-case extension when it is letters and
    // digits.
    static QString NombreArchivoPlano(const QString& Nombre, const QString& TipoObjeto);

    // Shows the audio recorder (registered as "TfGENEMDIA") modally with the
    // "Opciones" of Parametros; its result, or "Error: " and why.
    static QString AbrirGrabadoraAudio(const QString& Parametros);

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void BuscarDatosDBEdit(TComponent* Sender);

    void PageControl1Change();
    void ListView1SelectItem();
    void ListView2SelectItem();
    void pbAgregarClick();
    void pbEliminarClick();
    void pbEjecutarClick();
    void pbWebClick();
    void pbAgregar2_CarpetaClick();
    void pbMailing_EnviarEMailClick();
    void pbDownloadClick();
    void pbRecord_AudioClick();
    void pbPrimeroClick();
    void pbAnteriorClick();
    void pbSiguienteClick();
    void pbUltimoClick();
    void pbEditar_DescripcionClick();
    void pbEditar_Descripcion2Click();
    void pbMaximizar_StretchClick();
    void pbAnterior_PaginaClick();
    void pbSiguiente_PaginaClick();
    void pbAjustar2_ZoomToWidthClick();
    void pbAjustar_ZoomToFitClick();
    void pbImprimir_DocumentoClick();
    void pbImprimir2_PaginaClick();
    void SpinEditPaginaChange();
    void SpinEditZoomChange();
    // The context menus' entries (the page decides which list).
    void InicializarListaSeleccionadosClick();
    void AgregarListaSeleccionadosClick();
    void VerListaSeleccionadosClick();
    void EnviarListaSeleccionadosClick();
    void EnviarDocumentoSeleccionadoClick();
    void TraspasarDocumentoClick();

    // The page shown in the PDF viewer, from 1; 0 without a document.
    int PaginaPDF() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool EnPaginaAdjunta() const;
    void ActivarBotonesPagina();
    QString Condicion() const;
    // Adds a link or a stored file: a file chosen by the user, or the one
    // of "FileName=" in Parametros.
    void AgregarDocumento(const QString& Parametros);
    bool AgregarDocumentoAdjunto(const QString& TipoObjeto, const QString& Nombre, const QString& PathArchivo);
    // Inserts the link and adds its item, selected; false after the
    // failure message.
    bool InsertarEnlace(const QString& Nombre, const QString& Ubicacion, const QString& Descripcion, bool Nota);
    bool EliminarEnlace(QTreeWidgetItem* Item, bool Avisar);
    void ContarPagina(TTabSheet* Pagina);
    void SetContadorPagina(TTabSheet* Pagina, int Numero);
    void Navegar(const QString& Condicion, const QString& Orden, const QString& MensajeSinResultado);
    void MostrarDocumentoElectronico();
    void LiberarVisores();
    void MostrarPaginaPDF(int Pagina);
    void ImprimirPDF(bool SoloPaginaActual);
    // The entry of the selected link or stored file for the page's list.
    QString EntradaSeleccionada() const;
    TStringList& ListaPagina();
    void EnviarDocumentosPorCorreo();
    // Opens a document or folder with the desktop's program.
    bool AbrirConLanzador(const QString& Ruta);
    // The stored file extracted to a new private file of the temporary
    // folder (mode 0600); kept until the window closes.
    QString ExtraerAdjunto(const QString& IdObjeto, const QString& TipoObjeto);

    QStringList m_extraidos;
    bool m_ajustandoPagina = false;
};

inline TfGENEDOCE* fGENEDOCE = nullptr;
