/*
 * Manages the documents of one record, named by NombreTabla and ClaveTabla: links kept in DOCUTRON
 * on one page, stored files kept in BLOBTAB on the other. MostrarListaDocumentos rebuilds both
 * lists from those two fields, and Navegar changes the key and then calls it. Adding and deleting
 * run the SQL first and touch the list row after it succeeds, so the lists follow the tables
 * without a reload. SelectItemON is the shared switch that keeps ListView1SelectItem from opening
 * a document while the code itself changes the selection.
 */
#include "genew/tools/GENEDOCE.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TQuorixApplication.h"
#include "platform/ui/TSpeedButton.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// A link's name is cut to this length, whereas a location over its own limit is refused: a
// shortened path or address would lead nowhere.
const int LongitudNombre = 30;
const int LongitudUbicacion = 255;

// Unused places in extensiones are null through aggregate initialisation, and the search must skip
// them. "Img" fills all six, so a seventh extension needs a larger array.
struct TTipoDocumento {
    const char* palabra;
    const char* extensiones[6];
};

// In this order: the first five words name stored files; "Audio" only
// chooses the player.
const TTipoDocumento TiposDocumento[] = {
    {"Word", {"DOC", "DOCX"}},
    {"Excel", {"XLS", "XLSX"}},
    {"PowerPoint", {"PPT", "PPTX"}},
    {"Pdf", {"PDF"}},
    {"Img", {"JPG", "JPEG", "PNG", "BMP", "GIF", "TIFF"}},
    {"Audio", {"WAV"}},
};

// Returns null when the query cannot be opened, which lets a caller tell a failure from an empty
// result. The caller owns the query and it is freed when the pointer goes out of scope.
std::unique_ptr<TKVOQuery> Consulta(TComponent* Propietario, const QString& Sentencia)
{
    auto consulta = std::make_unique<TKVOQuery>(Propietario);
    consulta->SQL().SetText(Sentencia);
    if (!TModuloDatos::EjecutarQuery(consulta.get(), QStringLiteral("Open")))
        return nullptr;
    return consulta;
}

// A field missing from the result reads as an empty string instead of raising an error.
QString Texto(TDataSet* Datos, const char* Campo)
{
    TField* campo = Datos->FindField(QLatin1String(Campo));
    return campo ? campo->AsString() : QString();
}

// A statement's result text is a failure when it is not empty (DELETE, UPDATE).
bool SentenciaOk(const QString& Sentencia, const QString& Opciones = QString())
{
    return TModuloDatos::EjecutarSentenciaSQL(Sentencia, QStringLiteral("Database"), Opciones).isEmpty();
}

// The tree serves as a flat table, hence no root decoration. The custom context menu policy makes
// Qt emit the signal that the constructor ties to the popup menus.
QTreeWidget* CrearLista(QWidget* Padre, const QString& Nombre, const QStringList& Columnas)
{
    auto* lista = new QTreeWidget(Padre);
    lista->setObjectName(Nombre);
    lista->setRootIsDecorated(false);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setHeaderLabels(Columnas);
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    return lista;
}

QPlainTextEdit* CrearMemo(QWidget* Padre, const QString& Nombre)
{
    auto* memo = new QPlainTextEdit(Padre);
    memo->setObjectName(Nombre);
    memo->setReadOnly(true);
    return memo;
}

// The memo works with \n while the descriptions handed to the editor use CRLF. "a\nb" leaves here
// as "a\r\nb", and SetTextoMemo makes the opposite change.
QString TextoMemo(const QPlainTextEdit* Memo) { return Memo->toPlainText().replace(u'\n', CRLF); }

void SetTextoMemo(QPlainTextEdit* Memo, QString Texto)
{
    Memo->setPlainText(Texto.replace(CRLF, QStringLiteral("\n")));
}

} // namespace

TfGENEDOCE::TfGENEDOCE(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEDOCE"));
    SetCaption(QStringLiteral("Documentación Electrónica"));
    // Closing the window destroys it, so a pointer kept elsewhere dies with it; the destructor
    // clears fGENEDOCE for that reason.
    setAttribute(Qt::WA_DeleteOnClose);

    PanelBotones = new TPanel(this, this);
    PanelBotones->SetName(QStringLiteral("PanelBotones"));
    auto* botones = new QHBoxLayout(PanelBotones);
    botones->setContentsMargins(2, 2, 2, 2);
    // Makes one button, places it in the given layout and ties it to a method. The caption is the
    // first word of the hint, so "Agregar un documento a la lista" reads "Agregar"; the titulos
    // table further down replaces the captions that would be repeated or unclear.
    auto boton = [this](QWidget* Padre, QBoxLayout* Capa, const char* Nombre, const QString& Pista,
                        void (TfGENEDOCE::*Accion)()) {
        auto* b = new TSpeedButton(this, Padre);
        b->SetName(QString::fromLatin1(Nombre));
        b->setToolTip(Pista);
        b->SetCaption(Pista.isEmpty() ? QString::fromLatin1(Nombre) : Pista.section(u' ', 0, 0));
        // Qt does not support exceptions that pass through its event handling, so they are caught
        // here and handed to the application's handler.
        b->OnClick = [this, Accion](TComponent*) {
            try {
                (this->*Accion)();
            } catch (...) {
                ApplicationHandleException(this);
            }
        };
        Capa->addWidget(b);
        return b;
    };
    pbAgregar = boton(PanelBotones, botones, "pbAgregar", QStringLiteral("Agregar un documento a la lista"),
                      &TfGENEDOCE::pbAgregarClick);
    pbEliminar = boton(PanelBotones, botones, "pbEliminar", QStringLiteral("Eliminar un documento de la lista"),
                       &TfGENEDOCE::pbEliminarClick);
    pbEjecutar = boton(PanelBotones, botones, "pbEjecutar",
                       QStringLiteral("Abrir el documento con la aplicación por defecto"), &TfGENEDOCE::pbEjecutarClick);
    pbWeb = boton(PanelBotones, botones, "pbWeb", QStringLiteral("Agregar una página web a la lista"),
                  &TfGENEDOCE::pbWebClick);
    pbAgregar2_Carpeta = boton(PanelBotones, botones, "pbAgregar2_Carpeta",
                               QStringLiteral("Agregar una carpeta o directorio a la lista"),
                               &TfGENEDOCE::pbAgregar2_CarpetaClick);
    pbMailing_EnviarEMail = boton(PanelBotones, botones, "pbMailing_EnviarEMail",
                                  QStringLiteral("Enviar los documentos seleccionados por correo electrónico"),
                                  &TfGENEDOCE::pbMailing_EnviarEMailClick);
    pbDownload = boton(PanelBotones, botones, "pbDownload", QStringLiteral("Guardar la documentación adjunta en disco"),
                       &TfGENEDOCE::pbDownloadClick);
    pbRecord_Audio = boton(PanelBotones, botones, "pbRecord_Audio",
                           QStringLiteral("Realizar una grabación de audio y agregarla como Documentación Electrónica "
                                          "o Adjunta"),
                           &TfGENEDOCE::pbRecord_AudioClick);
    pbPrimero = boton(PanelBotones, botones, "pbPrimero", QStringLiteral("Primero"), &TfGENEDOCE::pbPrimeroClick);
    pbAnterior = boton(PanelBotones, botones, "pbAnterior", QStringLiteral("Anterior"), &TfGENEDOCE::pbAnteriorClick);
    pbSiguiente =
        boton(PanelBotones, botones, "pbSiguiente", QStringLiteral("Siguiente"), &TfGENEDOCE::pbSiguienteClick);
    pbUltimo = boton(PanelBotones, botones, "pbUltimo", QStringLiteral("Último"), &TfGENEDOCE::pbUltimoClick);
    pnClave = new TPanel(this, PanelBotones);
    pnClave->SetName(QStringLiteral("pnClave"));
    LabelClave = new QLabel(pnClave);
    auto* capaClave = new QHBoxLayout(pnClave);
    capaClave->setContentsMargins(6, 0, 6, 0);
    capaClave->addWidget(LabelClave);
    botones->addWidget(pnClave, 1);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PaginaDocumentacionElectronica = new TTabSheet(this, PageControl1);
    PaginaDocumentacionElectronica->SetName(QStringLiteral("PaginaDocumentacionElectronica"));
    PaginaDocumentacionAdjunta = new TTabSheet(this, PageControl1);
    PaginaDocumentacionAdjunta->SetName(QStringLiteral("PaginaDocumentacionAdjunta"));

    // Links: the list and its description over the viewer.
    ListView1 = CrearLista(PaginaDocumentacionElectronica, QStringLiteral("ListView1"),
                           {QStringLiteral("Título"), QStringLiteral("Ubicación")});
    MemoDescripcion = CrearMemo(PaginaDocumentacionElectronica, QStringLiteral("MemoDescripcion"));
    auto* barraDescripcion = new QWidget(PaginaDocumentacionElectronica);
    auto* capaDescripcion = new QHBoxLayout(barraDescripcion);
    capaDescripcion->setContentsMargins(0, 0, 0, 0);
    pbEditar_Descripcion = boton(barraDescripcion, capaDescripcion, "pbEditar_Descripcion",
                                 QStringLiteral("Editar la Descripción"), &TfGENEDOCE::pbEditar_DescripcionClick);
    pbMaximizar_Stretch = boton(barraDescripcion, capaDescripcion, "pbMaximizar_Stretch",
                                QStringLiteral("Ajustar la imagen al tamaño de la ventana"),
                                &TfGENEDOCE::pbMaximizar_StretchClick);
    // Checkable, so that the button itself holds whether the image is being fitted.
    pbMaximizar_Stretch->setCheckable(true);
    capaDescripcion->addStretch(1);

    PanelVisor = new QWidget(PaginaDocumentacionElectronica);
    PanelVisor->setObjectName(QStringLiteral("PanelVisor"));
    auto* capaVisor = new QVBoxLayout(PanelVisor);
    capaVisor->setContentsMargins(0, 0, 0, 0);
    ToolbarPDF = new TPanel(this, PanelVisor);
    ToolbarPDF->SetName(QStringLiteral("ToolbarPDF"));
    auto* capaPDF = new QHBoxLayout(ToolbarPDF);
    capaPDF->setContentsMargins(2, 2, 2, 2);
    pbAnterior_Pagina = boton(ToolbarPDF, capaPDF, "pbAnterior_Pagina", QStringLiteral("Página anterior"),
                              &TfGENEDOCE::pbAnterior_PaginaClick);
    pbSiguiente_Pagina = boton(ToolbarPDF, capaPDF, "pbSiguiente_Pagina", QStringLiteral("Página siguiente"),
                               &TfGENEDOCE::pbSiguiente_PaginaClick);
    pbAjustar2_ZoomToWidth = boton(ToolbarPDF, capaPDF, "pbAjustar2_ZoomToWidth", QStringLiteral("Ajustar al ancho"),
                                   &TfGENEDOCE::pbAjustar2_ZoomToWidthClick);
    pbAjustar_ZoomToFit = boton(ToolbarPDF, capaPDF, "pbAjustar_ZoomToFit", QStringLiteral("Ajustar a la página"),
                                &TfGENEDOCE::pbAjustar_ZoomToFitClick);
    pbImprimir_Documento = boton(ToolbarPDF, capaPDF, "pbImprimir_Documento", QStringLiteral("Imprimir el documento"),
                                 &TfGENEDOCE::pbImprimir_DocumentoClick);
    pbImprimir2_Pagina = boton(ToolbarPDF, capaPDF, "pbImprimir2_Pagina", QStringLiteral("Imprimir la página"),
                               &TfGENEDOCE::pbImprimir2_PaginaClick);
    auto* etiquetaPagina = new QLabel(QStringLiteral("Página"), ToolbarPDF);
    capaPDF->addWidget(etiquetaPagina);
    SpinEditPagina = new QSpinBox(ToolbarPDF);
    SpinEditPagina->setObjectName(QStringLiteral("SpinEditPagina"));
    SpinEditPagina->setRange(0, 1000000);
    capaPDF->addWidget(SpinEditPagina);
    LabelContadorPagina = new TLabel(this, ToolbarPDF);
    LabelContadorPagina->SetName(QStringLiteral("LabelContadorPagina"));
    capaPDF->addWidget(LabelContadorPagina);
    capaPDF->addWidget(new QLabel(QStringLiteral("Zoom"), ToolbarPDF));
    SpinEditZoom = new QSpinBox(ToolbarPDF);
    SpinEditZoom->setObjectName(QStringLiteral("SpinEditZoom"));
    SpinEditZoom->setRange(10, 300);
    SpinEditZoom->setSingleStep(10);
    SpinEditZoom->setValue(100);
    capaPDF->addWidget(SpinEditZoom);
    capaPDF->addStretch(1);
    // Connected after the ranges and the starting zoom are set, so those initial changes do not
    // run the handlers while the window is half built.
    connect(SpinEditPagina, &QSpinBox::valueChanged, this, [this] { SpinEditPaginaChange(); });
    connect(SpinEditZoom, &QSpinBox::valueChanged, this, [this] { SpinEditZoomChange(); });
    capaVisor->addWidget(ToolbarPDF);
    ScrollBoxImagen = new QScrollArea(PanelVisor);
    ScrollBoxImagen->setObjectName(QStringLiteral("ScrollBoxImagen"));
    Imagen = new TImage(this, ScrollBoxImagen);
    Imagen->SetName(QStringLiteral("Imagen"));
    Imagen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxImagen->setWidget(Imagen);
    // The image keeps its own size inside the scroll area, and scroll bars appear when it is
    // larger than the view.
    ScrollBoxImagen->setWidgetResizable(false);
    capaVisor->addWidget(ScrollBoxImagen, 1);

    auto* izquierda = new QWidget(PaginaDocumentacionElectronica);
    auto* capaIzquierda = new QVBoxLayout(izquierda);
    capaIzquierda->setContentsMargins(0, 0, 0, 0);
    capaIzquierda->addWidget(ListView1, 2);
    capaIzquierda->addWidget(barraDescripcion);
    capaIzquierda->addWidget(MemoDescripcion, 1);
    auto* divisor = new QSplitter(PaginaDocumentacionElectronica);
    divisor->addWidget(izquierda);
    divisor->addWidget(PanelVisor);
    divisor->setStretchFactor(1, 2);
    auto* capaPagina1 = new QVBoxLayout(PaginaDocumentacionElectronica);
    capaPagina1->setContentsMargins(0, 0, 0, 0);
    capaPagina1->addWidget(divisor);

    // Stored files.
    ListView2 = CrearLista(PaginaDocumentacionAdjunta, QStringLiteral("ListView2"),
                           {QStringLiteral("Id Objeto"), QStringLiteral("Nombre"), QStringLiteral("F. Creación"),
                            QStringLiteral("H. Creación"), QStringLiteral("Tipo Objeto")});
    MemoDescripcion2 = CrearMemo(PaginaDocumentacionAdjunta, QStringLiteral("MemoDescripcion2"));
    auto* barraDescripcion2 = new QWidget(PaginaDocumentacionAdjunta);
    auto* capaDescripcion2 = new QHBoxLayout(barraDescripcion2);
    capaDescripcion2->setContentsMargins(0, 0, 0, 0);
    pbEditar_Descripcion2 = boton(barraDescripcion2, capaDescripcion2, "pbEditar_Descripcion2",
                                  QStringLiteral("Editar la Descripción"), &TfGENEDOCE::pbEditar_Descripcion2Click);
    capaDescripcion2->addStretch(1);
    auto* capaPagina2 = new QVBoxLayout(PaginaDocumentacionAdjunta);
    capaPagina2->setContentsMargins(0, 0, 0, 0);
    capaPagina2->addWidget(ListView2, 2);
    capaPagina2->addWidget(barraDescripcion2);
    capaPagina2->addWidget(MemoDescripcion2, 1);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(PanelBotones);
    capas->addWidget(PageControl1, 1);

    // Context menus of both lists.
    auto menu = [this](const QString& Nombre, bool Traspasar) {
        auto* m = new QMenu(this);
        m->setObjectName(Nombre);
        // Menu entries get the same treatment as the buttons: a member pointer, with its
        // exceptions caught before they reach Qt.
        auto entrada = [this, m](const QString& Texto, void (TfGENEDOCE::*Accion)()) {
            m->addAction(Texto, this, [this, Accion] {
                try {
                    (this->*Accion)();
                } catch (...) {
                    ApplicationHandleException(this);
                }
            });
        };
        entrada(QStringLiteral("Inicializar la lista de documentos seleccionados"),
                &TfGENEDOCE::InicializarListaSeleccionadosClick);
        entrada(QStringLiteral("Agregar a la lista de documentos seleccionados"),
                &TfGENEDOCE::AgregarListaSeleccionadosClick);
        entrada(QStringLiteral("Ver la lista de documentos seleccionados"), &TfGENEDOCE::VerListaSeleccionadosClick);
        entrada(QStringLiteral("Enviar la lista de documentos seleccionados por correo electrónico"),
                &TfGENEDOCE::EnviarListaSeleccionadosClick);
        entrada(QStringLiteral("Enviar el documento seleccionado por correo electrónico"),
                &TfGENEDOCE::EnviarDocumentoSeleccionadoClick);
        // Moving a document to the stored files makes sense from the links, so the second menu is
        // built without this entry.
        if (Traspasar)
            entrada(QStringLiteral("Traspasar el documento seleccionado a Documentación Adjunta"),
                    &TfGENEDOCE::TraspasarDocumentoClick);
        return m;
    };
    PopupMenu1 = menu(QStringLiteral("PopupMenu1"), true);
    PopupMenu2 = menu(QStringLiteral("PopupMenu2"), false);
    // For a scroll area the signal gives the position relative to the viewport; mapping it from
    // the list itself would shift the menu by the header's height.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p)); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ListView2->viewport()->mapToGlobal(p)); });

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            ListView1SelectItem();
        } catch (...) {
            ApplicationHandleException(this);
        }
    });
    connect(ListView2, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            ListView2SelectItem();
        } catch (...) {
            ApplicationHandleException(this);
        }
    });

    // Short captions beside the hints, so that no two buttons read alike.
    const std::pair<TSpeedButton*, const char*> titulos[] = {
        {pbEjecutar, "Abrir"},          {pbWeb, "Web"},
        {pbAgregar2_Carpeta, "Carpeta"}, {pbMailing_EnviarEMail, "Enviar"},
        {pbDownload, "Guardar"},        {pbRecord_Audio, "Grabar"},
        {pbMaximizar_Stretch, "Ajustar imagen"}, {pbAnterior_Pagina, "<"},
        {pbSiguiente_Pagina, ">"},      {pbAjustar2_ZoomToWidth, "Ancho"},
        {pbAjustar_ZoomToFit, "Página entera"}, {pbImprimir2_Pagina, "Imprimir página"},
    };
    for (const auto& [b, titulo] : titulos)
        b->SetCaption(QString::fromUtf8(titulo));

    // The handlers take the form's own Sender and are set before FormCreate, which runs last.
    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    // FormCreate sets page captions, enables buttons and hides the PDF bar, so it has to come
    // after all of them exist.
    FormCreate(this);
    // The newest window takes the global, even when an older one is still open. The destructor
    // therefore clears it just when it still points to itself.
    fGENEDOCE = this;
}

TfGENEDOCE::~TfGENEDOCE()
{
    LiberarVisores();
    // Files extracted for the desktop's programs: they may read them late,
    // so they go with the window.
    for (const QString& archivo : m_extraidos)
        QFile::remove(archivo);
    if (fGENEDOCE == this)
        fGENEDOCE = nullptr;
}

// Sets the state the other methods start from. The two calls on the frame are skipped when there
// is none, and then the size given here is the one that stays.
void TfGENEDOCE::FormCreate(TComponent*)
{
    resize(1000, 640);
    if (fGENEINIC) {
        fGENEINIC->SetFormDimensionStd(this, QString());
        fGENEINIC->AbrirTablasForm(this);
    }
    // Sorting and dupIgnore go together: as in the VCL, duplicates are dropped on a sorted list,
    // so choosing the same document twice keeps one entry.
    ListaDocumentosSeleccionados.SetSorted(true);
    ListaDocumentosSeleccionados.Duplicates = TDuplicates::dupIgnore;
    ListaDocumentosAdjuntosSeleccionados.SetSorted(true);
    ListaDocumentosAdjuntosSeleccionados.Duplicates = TDuplicates::dupIgnore;
    PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    PaginaDocumentacionElectronica->SetCaption(TituloPaginaDocumentacionElectronica);
    PaginaDocumentacionAdjunta->SetCaption(TituloPaginaDocumentacionAdjunta);
    ActivarBotonesPagina();
    ToolbarPDF->hide();
    pbMaximizar_Stretch->hide();
    // Until this point a selection change in the links is ignored, so no document is opened during
    // construction.
    SelectItemON = true;
}

void TfGENEDOCE::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

void TfGENEDOCE::FormActivate(TComponent*) { update(); }

void TfGENEDOCE::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

void TfGENEDOCE::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

// The frame's standard keys have priority; the base class sees the key when they did not take it.
void TfGENEDOCE::keyPressEvent(QKeyEvent* event)
{
    if (!TfGENEINIC::TeclaEstandarForm(this, event))
        TForm::keyPressEvent(event);
}

void TfGENEDOCE::BuscarDatosDBEdit(TComponent*) {}

bool TfGENEDOCE::EnPaginaAdjunta() const { return PageControl1->ActivePage() == PaginaDocumentacionAdjunta; }

// Web pages and folders can be added as links but not as stored files, and saving to disk concerns
// the stored files, so these three buttons follow the active page. Call it after a change of page
// or of record.
void TfGENEDOCE::ActivarBotonesPagina()
{
    const bool adjunta = EnPaginaAdjunta();
    pbWeb->setEnabled(!adjunta);
    pbAgregar2_Carpeta->setEnabled(!adjunta);
    pbDownload->setEnabled(adjunta);
}

void TfGENEDOCE::PageControl1Change() { ActivarBotonesPagina(); }

// Limits a statement to the current record. The leading spaces separate it from the table name it
// is appended to, and callers add their own AND conditions behind it. Both values go through
// EntrecomillarSQL because a key may contain quotes.
QString TfGENEDOCE::Condicion() const
{
    return QStringLiteral("   WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
        QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla);
}

// Starts from the plain title and not from the present caption, so counts do not pile up: three
// rows give "title (3)", and a fourth gives "title (4)". pbRecord_AudioClick relies on the " (" to
// recover the title.
void TfGENEDOCE::SetContadorPagina(TTabSheet* Pagina, int Numero)
{
    const QString titulo =
        Pagina == PaginaDocumentacionAdjunta ? TituloPaginaDocumentacionAdjunta : TituloPaginaDocumentacionElectronica;
    Pagina->SetCaption(titulo + QStringLiteral(" (") + QString::number(Numero) + u')');
}

void TfGENEDOCE::ContarPagina(TTabSheet* Pagina)
{
    const QTreeWidget* lista = Pagina == PaginaDocumentacionAdjunta ? ListView2 : ListView1;
    SetContadorPagina(Pagina, lista->topLevelItemCount());
}

// Loads the record that NombreTabla and ClaveTabla name at this moment, so both must be set before
// the call. The old content is cleared first, then the links are read, then the stored files, and
// finally the page to show is chosen.
void TfGENEDOCE::MostrarListaDocumentos()
{
    // The parts of a compound key are separated by a bar: "A|12" is shown as "A / 12". The
    // replacement works on a copy, since ClaveTabla itself goes into the SQL conditions.
    LabelClave->setText(NombreTabla + QStringLiteral(" - ") + QString(ClaveTabla).replace(u'|', QStringLiteral(" / ")));
    pnClave->SetCaption(LabelClave->text());
    // The switch is saved and put back, not simply turned on, because a caller may already have
    // turned it off. Without it, emptying the list could run the selection handler on rows that
    // are going away.
    const bool seleccion = SelectItemON;
    SelectItemON = false;
    ListView1->clear();
    ListView2->clear();
    SelectItemON = seleccion;
    // Nothing of the previous record stays in view.
    LiberarVisores();
    ToolbarPDF->hide();
    ScrollBoxImagen->hide();
    pbMaximizar_Stretch->hide();
    Imagen->clear();
    MemoDescripcion->clear();
    MemoDescripcion2->clear();
    // The destructor does the closing work on each way out, an exception included: the buttons
    // match the page finally chosen, and both lists of chosen documents are emptied, so a choice
    // does not carry over to another record.
    struct Vaciar {
        TfGENEDOCE* form;
        ~Vaciar()
        {
            form->ActivarBotonesPagina();
            form->ListaDocumentosSeleccionados.Clear();
            form->ListaDocumentosAdjuntosSeleccionados.Clear();
        }
    } vaciar{this};

    // Links.
    auto enlaces = Consulta(this, QStringLiteral("SELECT Nombre, Ubicacion, Descripcion FROM DOCUTRON") + Condicion());
    int numeroEnlaces = 0;
    if (enlaces) {
        // A query that failed is null and skips this loop, which leaves the count at zero just
        // like a record without links.
        for (enlaces->First(); !enlaces->Eof(); enlaces->Next()) {
            auto* item = new QTreeWidgetItem(ListView1);
            item->setText(0, Texto(enlaces.get(), "Nombre"));
            item->setText(1, Texto(enlaces.get(), "Ubicacion"));
        }
        numeroEnlaces = ListView1->topLevelItemCount();
    }
    SetContadorPagina(PaginaDocumentacionElectronica, numeroEnlaces);
    // Making a row current runs ListView1SelectItem, which opens the document. When the first link
    // is a PDF no row is made current, so the viewer stays empty until the user chooses.
    if (numeroEnlaces > 0) {
        // A PDF takes long to show: the user picks it.
        if (!ListView1->topLevelItem(0)->text(1).toUpper().endsWith(QLatin1String(".PDF")))
            ListView1->setCurrentItem(ListView1->topLevelItem(0));
    } else {
        MemoDescripcion->clear();
        Imagen->clear();
    }

    // Stored files.
    auto adjuntos = Consulta(this, QStringLiteral("SELECT IdObjeto, Nombre, Descripcion, FechaCreacion, "
                                                  "HoraCreacion, TipoObjeto FROM BLOBTAB") +
                                       Condicion());
    int numeroAdjuntos = 0;
    if (adjuntos) {
        for (adjuntos->First(); !adjuntos->Eof(); adjuntos->Next()) {
            // A TDateTime of zero falls on 30/12/1899, so that year in the text means that no date
            // was stored.
            QString fecha = Texto(adjuntos.get(), "FechaCreacion");
            if (fecha.contains(QLatin1String("1899")))
                fecha.clear();
            // A time without a date carries the same zero day in front. Keeping what follows the
            // first space turns "30/12/1899 10:15:00" into "10:15:00"; a bare "30/12/1899" becomes
            // empty.
            QString hora = Texto(adjuntos.get(), "HoraCreacion");
            if (hora.contains(QLatin1String("1899")))
                hora = hora.section(u' ', 1);
            auto* item = new QTreeWidgetItem(ListView2);
            item->setText(0, Texto(adjuntos.get(), "IdObjeto"));
            item->setText(1, Texto(adjuntos.get(), "Nombre"));
            item->setText(2, fecha);
            item->setText(3, hora);
            item->setText(4, Texto(adjuntos.get(), "TipoObjeto"));
        }
        numeroAdjuntos = ListView2->topLevelItemCount();
    }
    SetContadorPagina(PaginaDocumentacionAdjunta, numeroAdjuntos);
    // Selecting the first row also loads its description, through ListView2SelectItem.
    if (numeroAdjuntos > 0)
        ListView2->setCurrentItem(ListView2->topLevelItem(0));
    else
        MemoDescripcion2->clear();

    // The stored files open first when they are all there is: 0 links and 3 files show them, while
    // 2 links and 3 files, or nothing at all, show the links. Set at the end because selecting a
    // link above may have changed the page.
    PageControl1->SetActivePage(numeroEnlaces == 0 && numeroAdjuntos > 0 ? PaginaDocumentacionAdjunta
                                                                         : PaginaDocumentacionElectronica);
}

// --- Records with documents ---

void TfGENEDOCE::Navegar(const QString& CondicionClave, const QString& Orden, const QString& MensajeSinResultado)
{
    // UNION drops repeated pairs, so a key with both links and stored files is one stop and not
    // two. TOP 1 takes the first row of the order the caller passes, which makes that order decide
    // which record is reached.
    const QString sentencia =
        QStringLiteral("WITH Documentos(NombreTabla, ClaveTabla) AS (   SELECT NombreTabla, ClaveTabla FROM DOCUTRON   "
                       "UNION   SELECT NombreTabla, ClaveTabla FROM BLOBTAB ) SELECT TOP 1 ClaveTabla FROM Documentos   "
                       "WHERE NombreTabla = ") +
        EntrecomillarSQL(NombreTabla) + CondicionClave + Orden;
    // A failed query leaves the present record on screen, unlike an empty result.
    auto consulta = Consulta(this, sentencia);
    if (!consulta)
        return;
    // An empty result has two meanings. With a message, there is no record further on, and the
    // window stays where it is. Without one, the table has no documents at all, so the key is
    // cleared and the lists are shown empty.
    if (consulta->IsEmpty()) {
        if (!MensajeSinResultado.isEmpty()) {
            MensajeInformacion(MensajeSinResultado);
            return;
        }
        ClaveTabla.clear();
    } else {
        ClaveTabla = Texto(consulta.get(), "ClaveTabla");
    }
    MostrarListaDocumentos();
}

// There is no condition on the key and no message, so an empty result clears the window instead of
// announcing an end.
void TfGENEDOCE::pbPrimeroClick() { Navegar(QString(), QStringLiteral("  ORDER BY NombreTabla, ClaveTabla"), QString()); }

// The descending order puts the highest key in the single row that is read.
void TfGENEDOCE::pbUltimoClick()
{
    Navegar(QString(), QStringLiteral("  ORDER BY NombreTabla, ClaveTabla DESC"), QString());
}

// Looks for the lowest key above the present one. With keys A, C and F, standing on A leaves C and
// F, and the ascending order picks C.
void TfGENEDOCE::pbSiguienteClick()
{
    Navegar(QStringLiteral("    AND ClaveTabla > ") + EntrecomillarSQL(ClaveTabla),
            QStringLiteral("  ORDER BY NombreTabla, ClaveTabla"), QStringLiteral("Está Vd. en el último registro"));
}

// The order has to be descending here: with keys A, C and F, standing on F leaves A and C, and the
// nearest is C. Ascending order would jump to A.
void TfGENEDOCE::pbAnteriorClick()
{
    Navegar(QStringLiteral("    AND ClaveTabla < ") + EntrecomillarSQL(ClaveTabla),
            QStringLiteral("  ORDER BY NombreTabla, ClaveTabla DESC"), QStringLiteral("Esta Vd. en el primer registro"));
}

// --- Selection ---

void TfGENEDOCE::ListView1SelectItem()
{
    // Stops when the code has turned the switch off, and when the selection was lost and there is
    // no row to show.
    if (!SelectItemON || !ListView1->currentItem())
        return;
    PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    try {
        MostrarDocumentoElectronico();
    } catch (...) {
        // A link that cannot be shown leaves the viewer empty.
    }
}

// Reads the description when a row is selected instead of keeping it from the first load. It does
// not consult SelectItemON, since it opens no document.
void TfGENEDOCE::ListView2SelectItem()
{
    QTreeWidgetItem* item = ListView2->currentItem();
    if (!item)
        return;
    const QString descripcion = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Descripcion FROM BLOBTAB") + Condicion() + QStringLiteral("    AND IdObjeto = ") +
            EntrecomillarSQL(item->text(0)) + QStringLiteral("  ORDER BY NombreTabla, ClaveTabla DESC"),
        QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    // The statement's result and its failure come back in the same text; one that starts with
    // "Error." is shown as an empty description, not as if the user had written it.
    SetTextoMemo(MemoDescripcion2, descripcion.startsWith(QLatin1String("Error.")) ? QString() : descripcion);
}

// --- Adding ---

QString TfGENEDOCE::ArchivoDeTipoDocumento(const QString& Archivo)
{
    // Compares endings without asking for a dot, so it accepts a file name as well as a bare
    // extension: "informe.docx" and "DOCX" both give "Word". An unknown ending such as "ZIP" gives
    // an empty string.
    const QString nombre = Archivo.toUpper();
    for (const TTipoDocumento& tipo : TiposDocumento)
        for (const char* extension : tipo.extensiones)
            if (extension && nombre.endsWith(QLatin1String(extension)))
                return QString::fromLatin1(tipo.palabra);
    return QString();
}

// Builds the next free identifier within one record, a word for the kind of file and a number. The
// method uses the key it is given and not the form's, and its query belongs to the data module or,
// without one, to the frame.
QString TfGENEDOCE::SiguienteIdObjeto(const QString& NombreTabla, const QString& ClaveTabla, const QString& TipoObjeto)
{
    QString palabra = ArchivoDeTipoDocumento(TipoObjeto);
    // Sounds and unknown types share the word "Archivo" and therefore one sequence of numbers.
    if (palabra.isEmpty() || palabra == QLatin1String("Audio"))
        palabra = QStringLiteral("Archivo");
    // Every number of the word, by value: text order would stop at 9999.
    auto consulta = std::make_unique<TKVOQuery>(::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos)
                                                              : static_cast<TComponent*>(fGENEINIC));
    consulta->SQL().SetText(QStringLiteral("SELECT IdObjeto FROM BLOBTAB   WHERE NombreTabla = ") +
                            EntrecomillarSQL(NombreTabla) + QStringLiteral("  AND ClaveTabla = ") +
                            EntrecomillarSQL(ClaveTabla) + QStringLiteral("  AND IdObjeto LIKE ") +
                            EntrecomillarSQL(palabra + u'%'));
    qint64 mayor = 0;
    if (TModuloDatos::EjecutarQuery(consulta.get(), QStringLiteral("Open")))
        for (consulta->First(); !consulta->Eof(); consulta->Next()) {
            const QString id = Texto(consulta.get(), "IdObjeto");
            // LIKE may ignore case, depending on the database's collation, so the word is compared
            // again exactly.
            if (!id.startsWith(palabra))
                continue;
            bool numero = false;
            // What follows the word must be a number as a whole: "Word0007" counts as 7, and
            // "WordOld" is passed over.
            const qint64 valor = id.mid(palabra.size()).toLongLong(&numero);
            if (numero && valor > mayor)
                mayor = valor;
        }
    // Four digits are a minimum, not a limit: after Word0007 and Word0012 comes Word0013, and
    // after Word9999 comes Word10000. The first of its kind gets 0001.
    return palabra + QStringLiteral("%1").arg(mayor + 1, 4, 10, QLatin1Char('0'));
}

// Registers a link for the current record and, when that succeeds, adds its row, updates the count
// and selects it. A note is a link without location whose text is in the description. Returns
// false after telling the user when the insertion fails.
bool TfGENEDOCE::InsertarEnlace(const QString& Nombre, const QString& Ubicacion, const QString& Descripcion, bool Nota)
{
    QString descripcion = Descripcion;
    // The fields are passed as lines of "name=value" separated by CRLF, so a line break inside the
    // note would end its value early. A middle dot takes its place, and the SustituirCRLF option
    // is added for this case.
    if (Nota)
        descripcion.replace(CRLF, QString(QChar(0x00B7)));
    // Quotes stay as they are: a path or an address without them would
    // point somewhere else.
    const QString opciones = QStringLiteral("Silenciosa,NoSustituirComillaSimple,NoSustituirComillaDoble") +
        (Nota ? QStringLiteral(",SustituirCRLF") : QString());
    const bool ok = TModuloDatos::InsertSQL(QStringLiteral("DOCUTRON") + CRLF + QStringLiteral("NombreTabla=") +
                                                NombreTabla + CRLF + QStringLiteral("ClaveTabla=") + ClaveTabla + CRLF +
                                                QStringLiteral("Nombre=") + Nombre + CRLF + QStringLiteral("Ubicacion=") +
                                                Ubicacion + CRLF + QStringLiteral("Descripcion=") + descripcion,
                                            QString(), opciones);
    if (!ok) {
        MensajeAviso(QStringLiteral("¡No ha sido posible registrar el Documento!"));
        return false;
    }
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, Nombre);
    item->setText(1, Ubicacion);
    ContarPagina(PaginaDocumentacionElectronica);
    PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    // This opens the new document through the selection handler unless the caller has turned
    // SelectItemON off.
    ListView1->setCurrentItem(item);
    return true;
}

void TfGENEDOCE::pbAgregarClick() { AgregarDocumento(QString()); }

// Adds a document to the page in view. Without a "FileName" value the user picks the file; with
// one, as pbRecord_AudioClick passes it, the file is already given and no picker is needed to find
// it.
void TfGENEDOCE::AgregarDocumento(const QString& Parametros)
{
    QString archivo = LeerValorTexto(QStringLiteral("FileName"), Parametros);
    const bool adjunta = EnPaginaAdjunta();
    if (archivo.isEmpty()) {
        TDialogoArchivo dialogo;
        dialogo.Titulo = QStringLiteral("Agregar un documento a la lista");
        if (!Dialogos().ElegirArchivo(dialogo, archivo))
            return;
    } else if (!adjunta) {
        // A recording is linked from a file of the user's choice.
        TDialogoArchivo dialogo;
        dialogo.Titulo = QStringLiteral("Guardar la grabación");
        dialogo.Guardar = true;
        dialogo.Modo = TDialogoArchivo::TModo::Archivos;
        dialogo.NombreInicial = DirectorioEjecutable + QStringLiteral("MyAudio.wav");
        dialogo.Filtros = QStringList{QStringLiteral("Archivos de Audio (*.WAV *.wav)")};
        QString destino;
        if (!Dialogos().ElegirArchivo(dialogo, destino))
            return;
        // QFile::copy does not overwrite, so a file already at the chosen place has to be removed
        // first or the copy fails.
        QFile::remove(destino);
        if (!QFile::copy(archivo, destino)) {
            MensajeAviso(QStringLiteral("¡No ha sido posible copiar el archivo!. Motivo: ") +
                         QStringLiteral("no se puede escribir ") + destino);
            return;
        }
        // From here on the copy is the document: its path is linked and its name is the one
        // offered.
        archivo = destino;
    }

    const QFileInfo info(archivo);
    const QString ubicacion = TfGENEINIC::GetUNCName(archivo);
    // Just the last extension is the type, and the rest stays in the name: "Acta.2.pdf" gives the
    // type "PDF" and the name "Acta.2".
    const QString extension = info.suffix().toUpper();
    QString nombre = info.completeBaseName();
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    // Clearing the proposed name is the way to cancel.
    if (nombre.isEmpty())
        return;
    // Stored files leave here, before the limit on the location, which concerns links.
    if (adjunta) {
        AgregarDocumentoAdjunto(extension, nombre, ubicacion);
        return;
    }
    if (ubicacion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación del documento supera los 255 caracteres!"));
        return;
    }
    InsertarEnlace(nombre.left(LongitudNombre), ubicacion, QString(), false);
}

// Stores a file under a new identifier and adds its row. It gives no message when the storing
// fails; the false result tells the caller, and TraspasarDocumentoClick depends on it to keep the
// link.
bool TfGENEDOCE::AgregarDocumentoAdjunto(const QString& TipoObjeto, const QString& Nombre, const QString& PathArchivo)
{
    const QString id = SiguienteIdObjeto(NombreTabla, ClaveTabla, TipoObjeto);
    const QString nombre = Nombre.left(255);
    if (!TModuloDatos::SetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, id, TipoObjeto, PathArchivo, nombre, QString()))
        return false;
    auto* item = new QTreeWidgetItem(ListView2);
    item->setText(0, id);
    item->setText(1, nombre);
    // The row shows the present date and time instead of reading the new record back; a later
    // reload shows what the table holds.
    item->setText(2, DateToStr(Date()));
    item->setText(3, TimeToStr(Time()));
    item->setText(4, TipoObjeto);
    ContarPagina(PaginaDocumentacionAdjunta);
    ListView2->setCurrentItem(item);
    return true;
}

void TfGENEDOCE::pbWebClick()
{
    // Checked here again although the button is disabled on that page, because an address cannot
    // be a stored file.
    if (EnPaginaAdjunta())
        return;
    QString direccion;
    MensajePregunta(QStringLiteral("Introduzca la dirección de la página Web:"), direccion);
    if (direccion.isEmpty())
        return;
    if (direccion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La url de la página web supera los 255 caracteres!"));
        return;
    }
    // The address itself is offered as the name. If accepted, it is cut to 30 characters in the
    // name, while the location keeps it whole.
    QString nombre = direccion;
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    nombre = nombre.left(LongitudNombre);
    if (nombre.isEmpty())
        return;
    InsertarEnlace(nombre, direccion, QString(), false);
}

void TfGENEDOCE::pbAgregar2_CarpetaClick()
{
    if (EnPaginaAdjunta())
        return;
    QString carpeta;
    if (!TfGENEINIC::DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta que desea incorporar"), carpeta,
                                     QStringLiteral("Carpetas")))
        return;
    const QString ubicacion = TfGENEINIC::GetUNCName(carpeta);
    if (ubicacion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación de la carpeta supera los 255 caracteres!"));
        return;
    }
    // QFileInfo gives an empty file name for a path that ends in a slash, so the trailing ones are
    // removed first: "//server/docs/" then offers "docs".
    QString nombre = QFileInfo(QString(ubicacion).remove(QRegularExpression(QStringLiteral("/+$")))).fileName();
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    nombre = nombre.left(LongitudNombre);
    if (nombre.isEmpty())
        return;
    InsertarEnlace(nombre, ubicacion, QString(), false);
}

// --- Descriptions and notes ---

void TfGENEDOCE::pbEditar_DescripcionClick()
{
    // Does two jobs, depending on the selection. With a current link it edits that link's
    // description; with none it asks for a title and creates a note.
    if (!fGENEINIC)
        return;
    QTreeWidgetItem* item = ListView1->currentItem();
    if (item) {
        const QString texto = fGENEINIC->EditarTexto(QStringLiteral("Titulo=Descripción del Documento"),
                                                     TextoMemo(MemoDescripcion));
        // The link is found by table, key and name, the name being what its row shows. The memo
        // changes after the UPDATE succeeds, so it does not show text that was not saved.
        if (SentenciaOk(QStringLiteral("UPDATE DOCUTRON   SET Descripcion = ") + EntrecomillarSQL(texto) +
                        QStringLiteral("  WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
                        QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) +
                        QStringLiteral("    AND Nombre = ") + EntrecomillarSQL(item->text(0))))
            SetTextoMemo(MemoDescripcion, texto);
        return;
    }
    QString titulo;
    MensajePregunta(QStringLiteral("Introduzca el Título:"), titulo);
    titulo = titulo.left(LongitudNombre);
    if (titulo.isEmpty())
        return;
    const QString texto = fGENEINIC->EditarTexto(QStringLiteral("Titulo=Descripción"), QString());
    // Inserting the note selects its row, and the handler would then try to show a document that
    // has no location. With the switch off, the memo is filled directly from the text just
    // written.
    const bool seleccion = SelectItemON;
    SelectItemON = false;
    const bool ok = InsertarEnlace(titulo, QString(), texto, true);
    SelectItemON = seleccion;
    if (ok)
        SetTextoMemo(MemoDescripcion, texto);
}

void TfGENEDOCE::pbEditar_Descripcion2Click()
{
    // Unlike the links' button, this one does nothing without a selected row: a stored file has to
    // exist before it can be described.
    QTreeWidgetItem* item = ListView2->currentItem();
    if (!item || !fGENEINIC)
        return;
    const QString texto =
        fGENEINIC->EditarTexto(QStringLiteral("Titulo=Descripción del Documento adjunto"), TextoMemo(MemoDescripcion2));
    if (SentenciaOk(QStringLiteral("UPDATE BLOBTAB   SET Descripcion = ") + EntrecomillarSQL(texto) +
                        QStringLiteral("  WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
                        QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) +
                        QStringLiteral("    AND IdObjeto = ") + EntrecomillarSQL(item->text(0)),
                    QStringLiteral("XML")))
        SetTextoMemo(MemoDescripcion2, texto);
}

// --- Deleting ---

bool TfGENEDOCE::EliminarEnlace(QTreeWidgetItem* Item, bool Avisar)
{
    // The row is removed after the DELETE succeeds, so a failure leaves the link in view. Avisar
    // decides whether the user hears of it; the result tells the caller either way.
    if (!SentenciaOk(QStringLiteral("DELETE DOCUTRON   WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
                     QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) +
                     QStringLiteral("    AND Nombre = ") + EntrecomillarSQL(Item->text(0)))) {
        if (Avisar)
            MensajeAviso(QStringLiteral("¡No ha sido posible eliminar el registro del Documento!"));
        return false;
    }
    // Deleting the current row makes Qt select a neighbour, and the handler would open that
    // document without the user having asked for it.
    const bool seleccion = SelectItemON;
    SelectItemON = false;
    delete Item;
    SelectItemON = seleccion;
    ContarPagina(PaginaDocumentacionElectronica);
    return true;
}

// Deletes from the page in view. Links go through EliminarEnlace, which TraspasarDocumentoClick
// shares, while stored files are found by their IdObjeto, unique within the record through
// SiguienteIdObjeto.
void TfGENEDOCE::pbEliminarClick()
{
    if (!EnPaginaAdjunta()) {
        if (QTreeWidgetItem* item = ListView1->currentItem())
            EliminarEnlace(item, true);
        return;
    }
    QTreeWidgetItem* item = ListView2->currentItem();
    if (!item)
        return;
    if (!SentenciaOk(QStringLiteral("DELETE BLOBTAB   WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
                     QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) +
                     QStringLiteral("    AND IdObjeto = ") + EntrecomillarSQL(item->text(0)))) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar el registro de la Documentación Adjunta!"));
        return;
    }
    // Destroying a QTreeWidgetItem takes it out of its list. The switch is left alone here, as
    // selecting a neighbour just loads its description.
    delete item;
    ContarPagina(PaginaDocumentacionAdjunta);
}

void TfGENEDOCE::TraspasarDocumentoClick()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar algún documento electrónico para traspasar!"));
        return;
    }
    const QFileInfo info(item->text(1));
    // A note has no location, and a folder or a web address is not a file, so none of them has
    // content to store. A link whose file is gone is refused here too.
    if (item->text(1).isEmpty() || !info.isFile()) {
        MensajeAviso(QStringLiteral("¡No se puede traspasar este tipo de documento electrónico!"));
        return;
    }
    // The link goes after the file has been stored, so a failed transfer loses nothing. If the
    // link then cannot be deleted, no warning is given and the document appears on both pages.
    if (AgregarDocumentoAdjunto(info.suffix().toUpper(), info.completeBaseName(), item->text(1)))
        EliminarEnlace(item, false);
}

// --- Audio ---

void TfGENEDOCE::pbRecord_AudioClick()
{
    // The caption carries the count, so "title (3)" is cut at " (" to name the page in the
    // question.
    const QString pagina = PageControl1->ActivePage() ? PageControl1->ActivePage()->Caption().section(
                                                            QStringLiteral(" ("), 0, 0)
                                                      : QString();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("La grabación se adjuntará como ") + pagina + QStringLiteral(". ") +
                            QStringLiteral("¿Está conforme con esta opción?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer other than "SI" ends here, before the recorder is opened.
    if (respuesta != QLatin1String("SI"))
        return;
    const QString resultado = AbrirGrabadoraAudio(QString());
    // The recorder returns the path of the file, and an empty text or one starting with "Error:"
    // means there is nothing to add.
    if (resultado.isEmpty() || resultado.startsWith(QLatin1String("Error:")))
        return;
    // With the switch off, adding the recording to the links does not open it straight away.
    SelectItemON = false;
    try {
        AgregarDocumento(QStringLiteral("FileName=") + resultado);
    } catch (...) {
        // The switch must come back on before the exception leaves, or later selections in the
        // links would show nothing.
        SelectItemON = true;
        throw;
    }
    SelectItemON = true;
}
