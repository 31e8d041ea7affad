/*
 * Maintains the rows of table USUARIO on one form with tabs for general data, companies, programs,
 * configuration, hidden controls and favourites. Recargar rebuilds what is not bound to a field
 * when the current row changes; the bound controls follow DataSource1. Changes take three routes:
 * companies, favourites and hidden controls alter fields of the row under edit and are stored by
 * its post; program marks are written at once through TModuloDatos; configuration lines are
 * collected by ValidarRegistro and written by Table1AfterPost. A menu option also fills rows from
 * one .cfg file for each user.
 */
#include "manager/GENEUSER.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TTreeView.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace {

// Fills the category box and is also the list ColorCategoria checks against, so a category added
// here is accepted in both places.
const QStringList Categorias = {QStringLiteral("Administrador"), QStringLiteral("Configurador"),
                                QStringLiteral("Normal")};
// Background of the category box when its text is not one of Categorias.
constexpr TColor ColorCategoriaErronea = 0xD5D5FF;

// Inserting counts as editing, so a new row can be changed without another call to Edit and is not
// refreshed away by the buttons.
bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

// The values under these two names are shown as a mask and are never written back while they still
// hold it. Another password key would have to be added here to get the same treatment.
bool EsClaveCorreo(const QString& Nombre)
{
    return Nombre == QLatin1String("ClaveAccesoSMTP") || Nombre == QLatin1String("ClaveAccesoSMTP(Masivo)");
}

QString ValorDefectoClave(const QString& Nombre)
{
    return Nombre == QLatin1String("ContadorAccesos") ? QStringLiteral("0") : QString();
}

// Splits on CRLF or LF and drops empty lines at the end only: "A\r\n\r\nB\r\n" gives A, an empty
// line and B. Empty text gives an empty list, not a list with one empty entry.
QStringList Lineas(const QString& Texto)
{
    QString t = Texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList l = t.split(u'\n');
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

// The order here is the order of the lines on the configuration page and in its editor. A key
// missing from this list is not shown there, which is how the program lists and
// ControlesNoVisibles stay out: they have pages of their own.
const QStringList& TfGENEUSER::ClavesConfiguracion()
{
    static const QStringList claves = {
        "ProcesosNoAutorizados", "OperariosNoAccesibles", "TablasNoAccesibles", "ContadorAccesos",
        "DesactivarPuntoPorComaDecimal", "CamposNoVisibles", "ClienteSMTP", "ServidorSMTP", "CodigoUsuarioSMTP",
        "ClaveAccesoSMTP", "PuertoSSL", "NivelSeguridad", "CuentaFromSMTP", "CuentaSMTPCopiasDocumentos",
        "SolicitarConfirmacionEntrega", "SolicitarConfirmacionLectura", "ClienteSMTP(Masivo)",
        "ServidorSMTP(Masivo)", "CodigoUsuarioSMTP(Masivo)", "ClaveAccesoSMTP(Masivo)", "PuertoSSL(Masivo)",
        "NivelSeguridad(Masivo)", "CuentaFromSMTP(Masivo)", "CuentaSMTPCopiasDocumentos(Masivo)", "AspectoAplicacion",
        "MagnificacionAplicacion", "NivelAccesoIA",
        // Point of sale.
        "CodigoAgenteTickets", "SerieTickets", "CodigoClienteTickets", "AlmacenSalidaTickets", "CabeceraTicket",
        "CuentaCajaTicket", "TieneCajonTPV", "PuertoCajonTPV", "SecuenciaActivacionCajonTPV", "TieneImpresoraTPV",
        "PuertoImpresoraTPV", "VelocidadImpresoraTPV", "ParidadImpresoraTPV", "BitsStopImpresoraTPV",
        "BitsDatosImpresoraTPV", "TieneDisplayTPV", "PuertoDisplayTPV", "VelocidadDisplayTPV", "ParidadDisplayTPV",
        "BitsStopDisplayTPV", "BitsDatosDisplayTPV", "SecuenciaActDisplayTPV", "SecuenciaDesDisplayTPV",
        "ChrInicializacionImpresoraTickets", "ChrColorRojoImpresoraTickets", "ChrColorNegroImpresoraTickets",
        "ChrAnchuraSimpleImpresoraTickets", "ChrAnchuraDobleImpresoraTickets", "NumeroCaracteresVisor"};
    return claves;
}

// Gives one "key=value" line for each key, with an empty value when nothing is stored, so each
// setting can be seen and filled in.
QStringList TfGENEUSER::LineasConfiguracion(const QString& CodUsuario)
{
    QStringList l;
    for (const QString& clave : ClavesConfiguracion()) {
        QString valor = TModuloDatos::LeerConfiguracionUsuario(CodUsuario, clave, ValorDefectoClave(clave));
        // The mask replaces the password only when there is one, so an empty line still tells that
        // none is stored.
        if (EsClaveCorreo(clave) && !valor.isEmpty())
            valor = MascaraClave();
        l << clave + u'=' + valor;
    }
    return l;
}

// Each line pairs a key with its choices, separated by commas, for the editor opened in
// EditarRegistroINI. The names must match those of ClavesConfiguracion to the letter; a key
// without a line here, such as PuertoSSL, gets no choices from this text.
QString TfGENEUSER::OpcionesConfiguracion()
{
    const QString puertos = QStringLiteral("COM1,COM2,COM3,COM4,Impresora Paralelo");
    const QString velocidades = QStringLiteral("300,600,1200,2400,4800,9600,14400,19200,38400,57600,115200");
    const QString niveles = QStringLiteral("Auto,SSLv2.0,SSLv2.3,SSLv3.0,TLSv1.0,TLSv1.1,TLSv1.2,Ninguno");
    const QString clientes = QStringLiteral("Por Defecto,Indy,Outlook");
    QStringList l;
    l << QStringLiteral("DesactivarPuntoPorComaDecimal=SI,NO") << QStringLiteral("ClienteSMTP=") + clientes
      << QStringLiteral("ClienteSMTP(Masivo)=") + clientes << QStringLiteral("NivelSeguridad=") + niveles
      << QStringLiteral("NivelSeguridad(Masivo)=") + niveles
      << QStringLiteral("AspectoAplicacion=Windows,Basic,") + TfGENEINIC::GetListaEstilos()
      << QStringLiteral("MagnificacionAplicacion=Auto,100%,112%,125%,137%,150%,162%,175%,187%,200%")
      << QStringLiteral("NivelAccesoIA=Ninguno,Consultas,Total") << QStringLiteral("TieneCajonTPV=SI,NO")
      << QStringLiteral("TieneImpresoraTPV=SI,NO") << QStringLiteral("TieneDisplayTPV=SI,NO")
      << QStringLiteral("PuertoCajonTPV=") + puertos << QStringLiteral("PuertoImpresoraTPV=") + puertos
      << QStringLiteral("PuertoDisplayTPV=") + puertos << QStringLiteral("VelocidadImpresoraTPV=") + velocidades
      << QStringLiteral("VelocidadDisplayTPV=") + velocidades << QStringLiteral("ParidadImpresoraTPV=Ninguna,Par,Impar")
      << QStringLiteral("ParidadDisplayTPV=Ninguna,Par,Impar") << QStringLiteral("BitsStopImpresoraTPV=1,2")
      << QStringLiteral("BitsStopDisplayTPV=1,2") << QStringLiteral("BitsDatosImpresoraTPV=7,8")
      << QStringLiteral("BitsDatosDisplayTPV=7,8");
    return l.join(QLatin1String("\r\n"));
}

TfGENEUSER::TfGENEUSER(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
{
    // The global pointer follows the form created last; the destructor relies on this when it
    // decides whether to clear it.
    fGENEUSER = this;
    SetName(QStringLiteral("fGENEUSER"));
    SetCaption(QStringLiteral("Configuración de Usuarios"));
    Table1->SetTableName(QStringLiteral("USUARIO"));

    const auto etiqueta = [this](QWidget* Padre, const QString& Texto) {
        auto* l = new TLabel(this, Padre);
        l->SetCaption(Texto);
        return l;
    };
    // Connects the click to a method given by pointer and passes the button itself as Sender.
    const auto boton = [this](QWidget* Padre, const QString& Nombre, const QString& Texto,
                              void (TfGENEUSER::*Metodo)(TComponent*)) {
        auto* b = new TButton(this, Padre);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        return b;
    };

    PanelCabecera = new TPanel(this, this);
    PanelCabecera->SetName(QStringLiteral("PanelCabecera"));
    auto* cabecera = new QHBoxLayout(PanelCabecera);
    cabecera->addWidget(etiqueta(PanelCabecera, QStringLiteral("Código")));
    EditCodigo = new TDBEdit(this, PanelCabecera);
    EditCodigo->SetName(QStringLiteral("EditCodigo"));
    EditCodigo->SetDataSource(DataSource1);
    EditCodigo->SetDataField(QStringLiteral("Codigo"));
    cabecera->addWidget(EditCodigo);
    cabecera->addWidget(etiqueta(PanelCabecera, QStringLiteral("Nombre")));
    EditNombre = new TDBEdit(this, PanelCabecera);
    EditNombre->SetName(QStringLiteral("EditNombre"));
    EditNombre->SetDataSource(DataSource1);
    EditNombre->SetDataField(QStringLiteral("Nombre"));
    cabecera->addWidget(EditNombre, 1);
    pbDuplicar = new TSpeedButton(this, PanelCabecera);
    pbDuplicar->SetName(QStringLiteral("pbDuplicar"));
    pbDuplicar->SetCaption(QStringLiteral("Duplicar"));
    pbDuplicar->setToolTip(QStringLiteral("Duplicar el usuario actual en otro nuevo"));
    connect(pbDuplicar, &QToolButton::clicked, this, [this] { pbDuplicarClick(pbDuplicar); });
    cabecera->addWidget(pbDuplicar);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    const auto pagina = [this](const QString& Nombre, const QString& Texto) {
        auto* p = new TTabSheet(this, PageControl1);
        p->SetName(Nombre);
        p->SetCaption(Texto);
        return p;
    };
    PaginaGeneral = pagina(QStringLiteral("PaginaGeneral"), QStringLiteral("General"));
    PaginaEmpresas = pagina(QStringLiteral("PaginaEmpresas"), QStringLiteral("Empresas"));
    PagProgramas = pagina(QStringLiteral("PagProgramas"), QStringLiteral("Programas"));
    PagConfiguracion = pagina(QStringLiteral("PagConfiguracion"), QStringLiteral("Configuración"));
    PagControlesNoVisibles = pagina(QStringLiteral("PagControlesNoVisibles"), QStringLiteral("Controles No Visibles"));
    pagFavoritos = pagina(QStringLiteral("pagFavoritos"), QStringLiteral("Favoritos"));

    // General.
    auto* general = new QGridLayout(PaginaGeneral);
    general->addWidget(etiqueta(PaginaGeneral, QStringLiteral("Clave de Acceso")), 0, 0);
    EditClaveAcceso = new TEdit(this, PaginaGeneral);
    EditClaveAcceso->SetName(QStringLiteral("EditClaveAcceso"));
    EditClaveAcceso->SetPasswordChar(u'*');
    general->addWidget(EditClaveAcceso, 0, 1);
    general->addWidget(etiqueta(PaginaGeneral, QStringLiteral("Categoría")), 1, 0);
    EditCategoria = new TDBComboBox(this, PaginaGeneral);
    EditCategoria->SetName(QStringLiteral("EditCategoria"));
    EditCategoria->addItems(Categorias);
    EditCategoria->SetDataSource(DataSource1);
    EditCategoria->SetDataField(QStringLiteral("Categoria"));
    general->addWidget(EditCategoria, 1, 1);
    general->addWidget(etiqueta(PaginaGeneral, QStringLiteral("Código de Usuario para Perfil")), 2, 0);
    EditCodigoUsuarioPerfil = new TDBComboBox(this, PaginaGeneral);
    EditCodigoUsuarioPerfil->SetName(QStringLiteral("EditCodigoUsuarioPerfil"));
    EditCodigoUsuarioPerfil->SetDataSource(DataSource1);
    EditCodigoUsuarioPerfil->SetDataField(QStringLiteral("CodigoUsuarioPerfil"));
    general->addWidget(EditCodigoUsuarioPerfil, 2, 1);
    pbReinicializar = boton(PaginaGeneral, QStringLiteral("pbReinicializar"),
                            QStringLiteral("Inicializar el contador de accesos"), &TfGENEUSER::pbReinicializarClick);
    general->addWidget(pbReinicializar, 3, 1);
    general->setRowStretch(4, 1);
    general->setColumnStretch(1, 1);

    // Companies.
    auto* empresas = new QGridLayout(PaginaEmpresas);
    empresas->addWidget(etiqueta(PaginaEmpresas, QStringLiteral("Empresas Accesibles")), 0, 0);
    empresas->addWidget(etiqueta(PaginaEmpresas, QStringLiteral("Empresas No Accesibles")), 0, 2);
    ListBoxAccesibles = new TListBox(this, PaginaEmpresas);
    ListBoxAccesibles->SetName(QStringLiteral("ListBoxAccesibles"));
    ListBoxNoAccesibles = new TListBox(this, PaginaEmpresas);
    ListBoxNoAccesibles->SetName(QStringLiteral("ListBoxNoAccesibles"));
    // Both lists share selection mode and drawing. Extended selection lets several companies be
    // moved in one step.
    for (TListBox* l : {ListBoxAccesibles, ListBoxNoAccesibles}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->OnDrawItem = [this](QWidget* c, TCanvas& canvas, int i, const QRect& r, TOwnerDrawState s) {
            ListBoxDrawItem(c, canvas, i, r, s);
        };
    }
    empresas->addWidget(ListBoxAccesibles, 1, 0);
    empresas->addWidget(ListBoxNoAccesibles, 1, 2);
    auto* botonesEmpresas = new QVBoxLayout();
    pb_ANoAccesibles = boton(PaginaEmpresas, QStringLiteral("pb_ANoAccesibles"), QStringLiteral(">"),
                             &TfGENEUSER::pb_ANoAccesiblesClick);
    pb_ANoAccesiblesTodo = boton(PaginaEmpresas, QStringLiteral("pb_ANoAccesiblesTodo"), QStringLiteral(">>"),
                                 &TfGENEUSER::pb_ANoAccesiblesTodoClick);
    pb_AAccesibles = boton(PaginaEmpresas, QStringLiteral("pb_AAccesibles"), QStringLiteral("<"),
                           &TfGENEUSER::pb_AAccesiblesClick);
    pb_AAccesiblesTodo = boton(PaginaEmpresas, QStringLiteral("pb_AAccesiblesTodo"), QStringLiteral("<<"),
                               &TfGENEUSER::pb_AAccesiblesTodoClick);
    botonesEmpresas->addStretch(1);
    for (TButton* b : {pb_ANoAccesibles, pb_ANoAccesiblesTodo, pb_AAccesibles, pb_AAccesiblesTodo})
        botonesEmpresas->addWidget(b);
    botonesEmpresas->addStretch(1);
    empresas->addLayout(botonesEmpresas, 1, 1);

    // Configuration: read-only; a double click opens the editor.
    auto* configuracion = new QVBoxLayout(PagConfiguracion);
    EditConfiguracion = new QPlainTextEdit(PagConfiguracion);
    EditConfiguracion->setObjectName(QStringLiteral("EditConfiguracion"));
    EditConfiguracion->setReadOnly(true);
    EditConfiguracion->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Qt delivers the mouse events of a text editor to its viewport, so the filter is installed
    // there; on the editor itself it would not see the double click.
    EditConfiguracion->viewport()->installEventFilter(this);
    configuracion->addWidget(EditConfiguracion);

    // Favourites.
    auto* favoritos = new QVBoxLayout(pagFavoritos);
    EditFavoritos = new TDBMemo(this, pagFavoritos);
    EditFavoritos->SetName(QStringLiteral("EditFavoritos"));
    EditFavoritos->SetDataSource(DataSource1);
    EditFavoritos->SetDataField(QStringLiteral("Favoritos"));
    // The text cannot be typed over; pbLimpiarClick changes it through the field.
    EditFavoritos->SetReadOnly(true);
    favoritos->addWidget(EditFavoritos, 1);
    pbLimpiar = boton(pagFavoritos, QStringLiteral("pbLimpiar"), QStringLiteral("Limpiar Favoritos"),
                      &TfGENEUSER::pbLimpiarClick);
    favoritos->addWidget(pbLimpiar);

    auto* separador = new TMenuItem(this);
    separador->SetName(QStringLiteral("N10"));
    separador->SetCaption(QStringLiteral("-"));
    // The separator goes right behind DocumentacionElectronica1 and the import option right behind
    // the separator. Each position is looked up at the moment of its insertion, since inserting
    // moves the later items.
    Ficha1->Insert(Ficha1->IndexOf(DocumentacionElectronica1) + 1, separador);
    CopiarDatosUsuariosDesdeArchivoConfiguracion = new TMenuItem(this);
    CopiarDatosUsuariosDesdeArchivoConfiguracion->SetName(QStringLiteral("CopiarDatosUsuariosDesdeArchivoConfiguracion"));
    CopiarDatosUsuariosDesdeArchivoConfiguracion->SetCaption(
        QStringLiteral("Copiar Datos de Usuarios desde los Archivos de Configuración"));
    CopiarDatosUsuariosDesdeArchivoConfiguracion->OnClick = [this](TComponent* s) {
        CopiarDatosUsuariosDesdeArchivoConfiguracionClick(s);
    };
    Ficha1->Insert(Ficha1->IndexOf(separador) + 1, CopiarDatosUsuariosDesdeArchivoConfiguracion);

    // Creates LBProgramas and TreeView1, which Recargar uses, so it has to run before the data
    // handler is connected and the form is started below.
    CrearPaginasProgramasControles();

    // Relies on the base class having installed a vertical layout. What it placed at position 0
    // stays on top, the header and the pages follow, and the pages take the spare height.
    auto* capas = static_cast<QVBoxLayout*>(layout());
    capas->insertWidget(1, PanelCabecera);
    capas->insertWidget(2, PageControl1, 1);
    resize(720, 520);

    // Connected only now that the controls exist: the handler reaches the lists, the tree and the
    // category box, and a data change before this point would find null pointers.
    DataSource1->OnDataChange = [this](TComponent* s, TField* f) { DataSource1DataChange(s, f); };
    SetEditClave(EditCodigo);
    CrearFormulario();
    CampoClave = QStringLiteral("Codigo");
}

TfGENEUSER::~TfGENEUSER()
{
    // The data source belongs to the base part and outlives this destructor body, so its handler
    // is removed before it can call into a form already half destroyed.
    DataSource1->OnDataChange = nullptr;
    // A newer form may have taken the pointer over in the meantime; in that case it is left alone.
    if (fGENEUSER == this)
        fGENEUSER = nullptr;
}

// Fills what does not depend on the current row, the profile codes, icons and program list, and
// then calls Recargar for what does.
void TfGENEUSER::FormCreatePropio()
{
    EditCodigoUsuarioPerfil->clear();
    // The blank first entry lets a user have no profile.
    EditCodigoUsuarioPerfil->addItem(QString());
    const QString codigos = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT DISTINCT Codigo FROM USUARIO ORDER BY Codigo"), QStringLiteral("DatabaseGeneral"),
        QStringLiteral("Silenciosa"));
    // The query's answer is text, and failure shows only as a leading "Error". The box then keeps
    // just its blank entry.
    if (!codigos.startsWith(QLatin1String("Error")))
        for (const QString& c : Lineas(codigos))
            EditCodigoUsuarioPerfil->addItem(c);
    // The login hides ClaveAcceso on every form; passwords are set here.
    EditClaveAcceso->setVisible(true);
    CargarIconosProgramas();
    CargarProgramas();
    PageControl1->SetActivePage(PaginaGeneral);
    Recargar();
}

// ---------------------------------------------------------------- rows

void TfGENEUSER::ValoresDefecto()
{
    // New rows start as Normal, one of Categorias, so they pass the category check without the
    // user choosing one.
    if (TField* c = Table1->FindField(QStringLiteral("Categoria")))
        c->SetAsString(QStringLiteral("Normal"));
    PageControl1->SetActivePage(PaginaGeneral);
}

// Runs both list checks before touching anything, so a refused row keeps its password field and
// the earlier pending settings.
bool TfGENEUSER::ValidarRegistro()
{
    if (!TModuloDatos::ValidacionPickList(EditCategoria, Table1->FieldByName(QStringLiteral("Categoria"))))
        return false;
    if (!TModuloDatos::ValidacionPickList(EditCodigoUsuarioPerfil,
                                          Table1->FieldByName(QStringLiteral("CodigoUsuarioPerfil"))))
        return false;
    // An empty box means "leave the password as it is", which is why Recargar and Table1AfterPost
    // empty it. The field receives the result of GenerarHashClaveAcceso, not the typed text.
    if (!EditClaveAcceso->Text().isEmpty())
        Table1->FieldByName(QStringLiteral("ClaveAcceso"))
            ->SetAsString(TModuloDatos::GenerarHashClaveAcceso(EditClaveAcceso->Text()));
    // Taken before the post, because Recargar afterwards overwrites the editor with the stored
    // values and the changes would be lost.
    TomarConfiguracionPendiente();
    return true;
}

void TfGENEUSER::Table1AfterPost(TDataSet* DataSet)
{
    TfMantenimientoEstandar::Table1AfterPost(DataSet);
    EditClaveAcceso->clear();
    // The configuration values go through the user services, which know
    // the profile rules and keep SMTP passwords protected; they are written
    // once the row itself is saved, so its post cannot overwrite them.
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // The list is moved out and left empty in one step, so a later post cannot write the same
    // settings again.
    const QList<QPair<QString, QString>> pendientes = std::exchange(m_configuracionPendiente, {});
    for (const auto& [nombre, valor] : pendientes)
        TModuloDatos::GrabarConfiguracionUsuario(codigo, nombre, valor);
    // The services wrote outside Table1, so its copy of the row is out of date until it is read
    // again.
    if (!pendientes.isEmpty())
        Table1->Refresh();
    Recargar();
}

void TfGENEUSER::TomarConfiguracionPendiente()
{
    // Only what changed is written, so an unchanged mask keeps the stored
    // SMTP password.
    m_configuracionPendiente.clear();
    for (const QString& linea : Lineas(EditConfiguracion->toPlainText())) {
        // Whole lines are compared. If "PuertoSSL=465" was read and "PuertoSSL=587" is there now,
        // the pair PuertoSSL and 587 is kept for writing. A line that was deleted leaves no pair,
        // so its stored value stays; to blank a setting, its line must remain as "PuertoSSL=".
        if (m_configuracionLeida.contains(linea))
            continue;
        const int igual = linea.indexOf(u'=');
        // Drops lines without an equals sign or without a name. Only the first equals sign
        // separates, so a value may contain others.
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual);
        const QString valor = linea.mid(igual + 1);
        // Covers a mask in a line that differs from those read, for instance one typed where no
        // password was stored: the mask must not become the password itself.
        if (EsClaveCorreo(nombre) && valor == MascaraClave())
            continue;
        m_configuracionPendiente.append({nombre, valor});
    }
}

// A null Field tells that the row as a whole changed, not one field of it. During an edit nothing
// is reloaded, since that would discard the typed password and configuration lines not yet in the
// row. Inserting is let through, so the pages are rebuilt for the new row.
void TfGENEUSER::DataSource1DataChange(TComponent*, TField* Field)
{
    if (!Field && Table1->Active() && Table1->State() != dsEdit)
        Recargar();
    ColorCategoria();
}

// Rebuilds the unbound controls from the stored data. With a closed table, no rows or a row
// without a code, codigo is empty and the configuration, program marks and hidden controls are
// emptied.
void TfGENEUSER::Recargar()
{
    EditClaveAcceso->clear();
    CargarEmpresas();
    const QString codigo = Table1->Active() && !Table1->IsEmpty()
                               ? Table1->FieldByName(QStringLiteral("Codigo"))->AsString()
                               : QString();
    // This copy is what TomarConfiguracionPendiente compares with, so it and the editor must be
    // set from the same lines; otherwise untouched settings would count as changed.
    m_configuracionLeida = codigo.isEmpty() ? QStringList() : LineasConfiguracion(codigo);
    EditConfiguracion->setPlainText(m_configuracionLeida.join(u'\n'));
    CargarListasProgramas(codigo);
    CargarControlesNoVisibles(codigo);
    ColorCategoria();
}

void TfGENEUSER::ColorCategoria()
{
    const QString categoria = EditCategoria->currentText();
    // An empty category is not marked; only text outside Categorias is.
    const bool erronea = !categoria.isEmpty() && !Categorias.contains(categoria);
    ApplyControlColor(EditCategoria, QPalette::Base, erronea ? ColorCategoriaErronea : clWindow);
}

// Puts the row in edit mode unless it is already being edited or inserted, and reports whether it
// can now be changed. Callers must stop on false and change no list or field before asking, so
// that a refused edit leaves screen and row in agreement.
bool TfGENEUSER::PonerEnEdicion()
{
    if (!Table1->Active() || Table1->IsEmpty())
        return false;
    if (EsEdicion(Table1->State()))
        return true;
    try {
        Table1->Edit();
    } catch (const Exception& e) {
        MensajeAviso(e.Message());
        return false;
    }
    // The state is read again instead of assuming success, in case Edit returned without an
    // exception and without starting the edit.
    return EsEdicion(Table1->State());
}

// ---------------------------------------------------------------- companies

void TfGENEUSER::CargarEmpresas()
{
    // Holds the name for each numeric code; TextoEmpresa reads it, so it is filled before the
    // tooltips below are set.
    m_empresas.clear();
    const QString filas = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"), QStringLiteral("DatabaseGeneral"),
        QStringLiteral("Silenciosa"));
    if (!filas.startsWith(QLatin1String("Error")))
        for (const QString& fila : Lineas(filas)) {
            // Each row arrives as text with a bar between the fields: "7|Norte" gives code 7 and
            // name Norte. Without a bar, left(-1) returns the whole row, so it is still read as a
            // code, with an empty name. Rows whose code is not an integer are skipped.
            const int barra = fila.indexOf(u'|');
            bool ok = false;
            const int codigo = fila.left(barra).trimmed().toInt(&ok);
            if (ok)
                m_empresas.insert(codigo, barra < 0 ? QString() : fila.mid(barra + 1));
        }
    ListBoxAccesibles->clear();
    ListBoxNoAccesibles->clear();
    QList<int> accesibles;
    // Accessible companies come from the row's own field, in its order, even when EMPRESA no
    // longer has them. The other list is the remainder: with companies 1, 2 and 3 and the field
    // holding 2, it shows 1 and 3. Without a current row both lists stay empty.
    if (Table1->Active() && !Table1->IsEmpty()) {
        for (const QString& l : Lineas(Table1->FieldByName(QStringLiteral("Empresas"))->AsString())) {
            if (l.trimmed().isEmpty())
                continue;
            ListBoxAccesibles->addItem(l.trimmed());
            accesibles << l.trimmed().toInt();
        }
        for (auto it = m_empresas.cbegin(); it != m_empresas.cend(); ++it)
            if (!accesibles.contains(it.key()))
                ListBoxNoAccesibles->addItem(QString::number(it.key()));
    }
    for (TListBox* l : {ListBoxAccesibles, ListBoxNoAccesibles})
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setToolTip(TextoEmpresa(l->item(i)->text()));
    EstadoBotonesEmpresas();
}

// Gives "7 - Norte" for a company in m_empresas, and "9 - No Definida" for a code that is not
// there or not a number.
QString TfGENEUSER::TextoEmpresa(const QString& Codigo) const
{
    bool ok = false;
    const int codigo = Codigo.trimmed().toInt(&ok);
    if (ok && m_empresas.contains(codigo))
        return Codigo + QStringLiteral(" - ") + m_empresas.value(codigo);
    return Codigo + QStringLiteral(" - No Definida");
}

void TfGENEUSER::ListBoxDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, TOwnerDrawState)
{
    auto* lista = qobject_cast<QListWidget*>(Control);
    if (!lista || Index < 0 || Index >= lista->count())
        return;
    // The name is only painted. The item's text stays the bare code, because MoverEmpresas writes
    // the item texts into the field.
    Canvas.FillRect(Rect);
    Canvas.TextRect(Rect, Rect.left() + 2, Rect.top(), TextoEmpresa(lista->item(Index)->text()));
}

// The buttons depend on whether their source list has entries, not on whether some are selected;
// MoverEmpresas handles an empty selection.
void TfGENEUSER::EstadoBotonesEmpresas()
{
    const bool hayAccesibles = ListBoxAccesibles->count() > 0;
    const bool hayNoAccesibles = ListBoxNoAccesibles->count() > 0;
    pb_ANoAccesibles->setEnabled(hayAccesibles);
    pb_ANoAccesiblesTodo->setEnabled(hayAccesibles);
    pb_AAccesibles->setEnabled(hayNoAccesibles);
    pb_AAccesiblesTodo->setEnabled(hayNoAccesibles);
}

// Shared by the four arrow buttons. It takes the lines out of Origen, adds them to Destino and
// then rebuilds the field Empresas, which is stored when the row is posted. Edit mode is requested
// before any line is removed, so a refused edit leaves both lists as they were.
void TfGENEUSER::MoverEmpresas(TListBox* Origen, TListBox* Destino, bool Todas)
{
    if (Origen->count() == 0 || !PonerEnEdicion())
        return;
    int primera = -1;
    const QStringList movidas = QuitarLineas(Origen, Todas, primera);
    if (movidas.isEmpty())
        return;
    Destino->clearSelection();
    for (const QString& m : movidas) {
        Destino->addItem(m);
        Destino->item(Destino->count() - 1)->setToolTip(TextoEmpresa(m));
    }
    // Only the list of companies without access is sorted. The accessible one keeps its order,
    // with moved codes at the end, because that order is what goes into the field.
    if (Destino == ListBoxNoAccesibles)
        Destino->sortItems();
    SituarTrasMover(Origen, Destino, Todas, primera);
    // The field is written again in full from the accessible list, whichever way the move went,
    // one code to a line as CargarEmpresas reads it.
    QStringList accesibles;
    for (int i = 0; i < ListBoxAccesibles->count(); ++i)
        accesibles << ListBoxAccesibles->item(i)->text();
    Table1->FieldByName(QStringLiteral("Empresas"))->SetAsString(accesibles.join(QLatin1String("\r\n")));
    EstadoBotonesEmpresas();
}

void TfGENEUSER::pb_ANoAccesiblesClick(TComponent*) { MoverEmpresas(ListBoxAccesibles, ListBoxNoAccesibles, false); }
void TfGENEUSER::pb_ANoAccesiblesTodoClick(TComponent*)
{
    MoverEmpresas(ListBoxAccesibles, ListBoxNoAccesibles, true);
}
void TfGENEUSER::pb_AAccesiblesClick(TComponent*) { MoverEmpresas(ListBoxNoAccesibles, ListBoxAccesibles, false); }
void TfGENEUSER::pb_AAccesiblesTodoClick(TComponent*) { MoverEmpresas(ListBoxNoAccesibles, ListBoxAccesibles, true); }

// ---------------------------------------------------------------- buttons

void TfGENEUSER::pbReinicializarClick(TComponent*)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Esta acción inicializará el contador de accesos del usuario actual. "
                                       "¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // Written at once through the user services, without waiting for the row to be saved.
    TModuloDatos::GrabarConfiguracionUsuario(Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
                                             QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
    // With an edit under way the reload is left out, since it would drop changes not yet saved.
    if (!EsEdicion(Table1->State())) {
        Table1->Refresh();
        Recargar();
    }
}

void TfGENEUSER::pbLimpiarClick(TComponent*)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar todos los Favoritos?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == QLatin1String("NO") || !PonerEnEdicion())
        return;
    // Empties the field of the row under edit only: posting makes it final, cancelling brings the
    // favourites back.
    Table1->FieldByName(QStringLiteral("Favoritos"))->SetAsString(QString());
}

void TfGENEUSER::pbDuplicarClick(TComponent*)
{
    // Duplicating is refused while the row is being edited, so the copy is made from a saved row.
    if (!Table1->Active() || EsEdicion(Table1->State()) || !ModuloDatos)
        return;
    // The outcome comes back as text: "Cancelada" ends silently, text containing "Error" gives a
    // warning, and anything else counts as done and is followed by a refresh.
    const QString resultado = ModuloDatos->DuplicarCabecerasLineas(Table1, nullptr);
    if (resultado == QLatin1String("Cancelada"))
        return;
    if (resultado.contains(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error al duplicar el registro!"));
        return;
    }
    Table1->Refresh();
}

// Opens the configuration lines in a separate editor. The row goes into edit mode first, because
// the changed lines are stored only as part of saving the row.
void TfGENEUSER::EditConfiguracionDblClick(TComponent*)
{
    if (!PonerEnEdicion())
        return;
    // Builds the default for each key: "Por Defecto" for ClienteSMTP, 0 for the access counter and
    // empty for the rest.
    QStringList defecto;
    for (const QString& clave : ClavesConfiguracion())
        defecto << clave + u'='
                       + (clave == QLatin1String("ClienteSMTP") ? QStringLiteral("Por Defecto") : ValorDefectoClave(clave));
    const QString valores = Lineas(EditConfiguracion->toPlainText()).join(QLatin1String("\r\n"));
    const QString resultado = TModuloDatos::EditarRegistroINI(
        defecto.join(QLatin1String("\r\n")), valores, QStringLiteral("Datos de Configuración del Usuario"),
        QStringLiteral("Dato;Valor"), OpcionesConfiguracion(), QStringLiteral("Formato=0,0,400,0"));
    if (resultado == QLatin1String("Cancelada"))
        return;
    // Only the page's text changes here. TomarConfiguracionPendiente finds the differences when
    // the row is validated, so cancelling the edit stores none of them.
    EditConfiguracion->setPlainText(Lineas(resultado).join(u'\n'));
}

// ---------------------------------------------------------------- import

namespace {

// A user code names a file in the program's folder only when it is a plain
// file name: nothing is read or created anywhere else.
bool EsNombreArchivoSimple(const QString& Codigo)
{
    // Both kinds of slash are refused on any platform: VENTAS passes, while "..", "a/b", "a\b" and
    // a blank code do not.
    return !Codigo.trimmed().isEmpty() && Codigo != QLatin1String(".") && Codigo != QLatin1String("..")
           && !Codigo.contains(u'/') && !Codigo.contains(u'\\') && !Codigo.contains(QChar(0));
}

// Texto's name=value lines with Nombre's line replaced (removed when Valor is empty).
QString FijarLinea(const QString& Texto, const QString& Nombre, const QString& Valor)
{
    // Names are compared without regard to case. The first match is replaced where it stands,
    // further matches are dropped, and a name not found is added at the end. Setting B to 5 in the
    // lines A=1, B=2 gives A=1, B=5; setting B to empty leaves A=1.
    QStringList salida;
    bool puesta = false;
    for (const QString& l : Lineas(Texto)) {
        if (l.section(u'=', 0, 0).compare(Nombre, Qt::CaseInsensitive) == 0) {
            if (!puesta && !Valor.isEmpty())
                salida << Nombre + u'=' + Valor;
            puesta = true;
            continue;
        }
        salida << l;
    }
    if (!puesta && !Valor.isEmpty())
        salida << Nombre + u'=' + Valor;
    return salida.join(QLatin1String("\r\n"));
}

} // namespace

// Loads one user's .cfg file into the current row and posts it, so the caller must already stand
// on the row whose code is given. Returns false when the row could not be edited or saved.
bool TfGENEUSER::ImportarArchivoConfiguracion(const QString& Carpeta, const QString& Codigo)
{
    const QString ruta = QDir(Carpeta).filePath(Codigo + QStringLiteral(".cfg"));
    QFile archivo(ruta);
    QString texto;
    // If the file cannot be opened for reading, an empty one is created under the same name and
    // the row goes on with empty text. Failure to create it gives a warning but does not stop the
    // import.
    if (archivo.open(QIODevice::ReadOnly)) {
        texto = QString::fromUtf8(archivo.readAll());
    } else {
        QFile nuevo(ruta);
        if (!nuevo.open(QIODevice::WriteOnly))
            MensajeAviso(QStringLiteral("¡Imposible crear el archivo ") + ruta + QStringLiteral("!"));
    }
    if (!PonerEnEdicion())
        return false;
    TField* configuracion = Table1->FieldByName(QStringLiteral("Configuracion"));
    QString valor = configuracion->AsString();
    // These three are lines inside the field Configuracion, so they are replaced one by one and
    // its other lines are kept.
    for (const char* nombre : {"DatosBusqueda", "ContadorAccesos", "ControlesNoVisibles"})
        valor = FijarLinea(valor, QString::fromLatin1(nombre), LeerValorTexto(QString::fromLatin1(nombre), texto));
    configuracion->SetAsString(valor);
    // These three are fields of their own. The file separates titles with commas and the field
    // holds one to a line, so "A,B" becomes A and B on two lines.
    for (const char* nombre : {"ProgramasSoloLectura", "ProgramasNoAccesibles", "ProgramasActivos"})
        Table1->FieldByName(QString::fromLatin1(nombre))
            ->SetAsString(LeerValorTexto(QString::fromLatin1(nombre), texto).replace(u',', QLatin1String("\r\n")));
    try {
        Table1->Post();
    } catch (const Exception&) {
        // Ends the failed edit, so the table is out of edit mode before the caller moves to the
        // next user.
        Table1->Cancel();
        return false;
    }
    return true;
}

void TfGENEUSER::CopiarDatosUsuariosDesdeArchivoConfiguracionClick(TComponent*)
{
    QString respuesta;
    MensajeConfirmacion(
        QStringLiteral("¿Está seguro de querer copiar datos de los usuarios desde los archivos de configuración?"),
        QStringLiteral("NO"), respuesta);
    // Only the exact answer SI starts the import, and not during an edit, because the loop moves
    // through the whole table and posts rows.
    if (respuesta != QLatin1String("SI") || !Table1->Active() || EsEdicion(Table1->State()))
        return;
    const QString carpeta = CarpetaArchivosConfiguracion.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                    : CarpetaArchivosConfiguracion;
    // Remembered because the loop leaves the table at its end; Locate returns to this user
    // afterwards.
    const QString actual = Table1->IsEmpty() ? QString() : Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    Table1->First();
    while (!Table1->Eof()) {
        const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
        // The result is not looked at: a row that failed has already been cancelled, and the
        // remaining users are still imported.
        if (EsNombreArchivoSimple(codigo))
            ImportarArchivoConfiguracion(carpeta, codigo);
        else
            MensajeAviso(QStringLiteral("¡El código de usuario «") + codigo
                         + QStringLiteral("» no sirve como nombre de archivo; se omite!"));
        Table1->Next();
    }
    if (!actual.isEmpty())
        Table1->Locate(QStringLiteral("Codigo"), Variant(actual));
}

bool TfGENEUSER::eventFilter(QObject* watched, QEvent* event)
{
    // The first test covers events that arrive before the configuration editor exists. Returning
    // true consumes the double click, so the editor does not also select the word under the
    // pointer.
    if (EditConfiguracion && watched == EditConfiguracion->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        EditConfiguracionDblClick();
        return true;
    }
    return TfMantenimientoEstandar::eventFilter(watched, event);
}

// ---------------------------------------------------------------- programs and hidden controls

namespace {

// The context number of a help-topic map line; -1 when it is not an integer.
int ContextoLinea(int Linea)
{
    // Accepts any number, so callers may pass a failed search result or the line after the last
    // one without checking first.
    if (Linea < 0 || Linea >= ListaZAVUVOMAP.Count())
        return -1;
    bool ok = false;
    const int contexto = ListaZAVUVOMAP.ValueFromIndex(Linea).trimmed().toInt(&ok);
    return ok ? contexto : -1;
}

// The lower limit also rejects the -1 that ContextoLinea gives for a missing or non-numeric
// context.
bool EsContextoPrograma(int Contexto) { return Contexto >= 1 && Contexto <= 10999; }

void AnadirUnaVez(QStringList& Lista, const QString& Titulo)
{
    if (!Lista.contains(Titulo))
        Lista << Titulo;
}

// Draws a 16 by 16 icon on a transparent ground. Forma selects the figure, and any letter without
// a case of its own, such as the 'b' passed by CargarIconosProgramas, gives the bulb.
QPixmap IconoPintado(const QColor& Color, char Forma)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Color.darker(150), 1));
    g.setBrush(Color);
    switch (Forma) {
    case 'v': // accessible: a tick
        g.setPen(QPen(Color, 3));
        g.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 3)}));
        break;
    case 'x': // not accessible: a cross
        g.setPen(QPen(Color, 3));
        g.drawLine(3, 3, 13, 13);
        g.drawLine(13, 3, 3, 13);
        break;
    case 'l': // read-only: an open book
        g.drawRect(2, 3, 5, 10);
        g.drawRect(8, 3, 5, 10);
        break;
    default: // opened at start: a bulb
        g.drawEllipse(3, 1, 10, 10);
        g.setBrush(Color.darker(160));
        g.drawRect(6, 11, 4, 4);
        break;
    }
    return p;
}

// The path of a node: the labels from the root down to it, joined by ".".
QString RutaNodo(const QTreeWidgetItem* Nodo)
{
    // Climbs from the node to the root, putting each label in front. The result must have the same
    // form as an entry of ControlesNoVisibles, because Eliminardelalista1Click removes the entry
    // equal to it.
    QStringList partes;
    for (const QTreeWidgetItem* n = Nodo; n; n = n->parent())
        partes.prepend(n->text(0));
    return partes.join(u'.');
}

void CaptionsMenu(const TMenuItem* Item, QStringList& Captions)
{
    for (int i = 0; Item && i < Item->Count(); ++i) {
        const TMenuItem* hijo = Item->Items(i);
        // Only items tagged 1 to 49 give a caption, but the submenus of all items are searched.
        // The & of the shortcut key is removed because EsCabeceraGrupo compares captions with
        // plain list texts: "&Ventas" must match "Ventas".
        if (hijo->Tag() >= 1 && hijo->Tag() <= 49)
            Captions << QString(hijo->Caption()).remove(u'&');
        CaptionsMenu(hijo, Captions);
    }
}

} // namespace

void TfGENEUSER::CrearPaginasProgramasControles()
{
    auto* programas = new QHBoxLayout(PagProgramas);
    LBProgramas = new TListBox(this, PagProgramas);
    LBProgramas->SetName(QStringLiteral("LBProgramas"));
    LBProgramas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBProgramas->SetItemHeight(18);
    // The list items hold only titles; icons, bold type and indent come from this handler at each
    // repaint.
    LBProgramas->OnDrawItem = [this](QWidget* c, TCanvas& canvas, int i, const QRect& r, TOwnerDrawState s) {
        LBProgramasDrawItem(c, canvas, i, r, s);
    };
    programas->addWidget(LBProgramas, 1);
    auto* botones = new QVBoxLayout;
    const auto marca = [this, botones](const QString& Nombre, const QString& Texto, const QString& Pista,
                                       void (TfGENEUSER::*Metodo)(TComponent*)) {
        auto* b = new TSpeedButton(this, PagProgramas);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Pista);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        botones->addWidget(b);
        return b;
    };
    pbMarcaSeleccionado = marca(QStringLiteral("pbMarcaSeleccionado"), QStringLiteral("Accesible"),
                                QStringLiteral("Marcar como ACCESIBLES los programas seleccionados"),
                                &TfGENEUSER::pbMarcaSeleccionadoClick);
    pbMarcaSeleccionado2_ReadOnly =
        marca(QStringLiteral("pbMarcaSeleccionado2_ReadOnly"), QStringLiteral("Solo Lectura"),
              QStringLiteral("Marcar como accesibles en modo SOLO LECTURA los programas seleccionados"),
              &TfGENEUSER::pbMarcaSeleccionado2_ReadOnlyClick);
    pbMarcaDeseleccionado = marca(QStringLiteral("pbMarcaDeseleccionado"), QStringLiteral("No Accesible"),
                                  QStringLiteral("Marcar como NO ACCESIBLES los programas seleccionados"),
                                  &TfGENEUSER::pbMarcaDeseleccionadoClick);
    pbMarcaSeleccionado3_Activos = marca(QStringLiteral("pbMarcaSeleccionado3_Activos"), QStringLiteral("Activo"),
                                         QStringLiteral("Marcar como ACTIVOS AL INICIAR los programas seleccionados"),
                                         &TfGENEUSER::pbMarcaSeleccionado3_ActivosClick);
    pbDesmarcar = marca(QStringLiteral("pbDesmarcar"), QStringLiteral("Desmarcar"),
                        QStringLiteral("Desmarcar todas las opciones de los programas seleccionados"),
                        &TfGENEUSER::pbDesmarcarClick);
    botones->addStretch(1);
    programas->addLayout(botones);

    auto* controles = new QVBoxLayout(PagControlesNoVisibles);
    TreeView1 = new TTreeView(this, PagControlesNoVisibles);
    TreeView1->SetName(QStringLiteral("TreeView1"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    controles->addWidget(TreeView1);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    const auto opcion = [this](const QString& Nombre, const QString& Texto, void (TfGENEUSER::*Metodo)(TComponent*)) {
        auto* m = new TMenuItem(this);
        m->SetName(Nombre);
        m->SetCaption(Texto);
        // The separators pass a null method and so get no click handler.
        if (Metodo)
            m->OnClick = [this, Metodo](TComponent* s) { (this->*Metodo)(s); };
        PopupMenu1->Items()->Add(m);
        return m;
    };
    Expandirlalista1 = opcion(QStringLiteral("Expandirlalista1"), QStringLiteral("&Expandir todo el árbol de la lista"),
                              &TfGENEUSER::Expandirlalista1Click);
    Colapsarlalista1 = opcion(QStringLiteral("Colapsarlalista1"), QStringLiteral("&Colapsar todo el árbol de la lista"),
                              &TfGENEUSER::Colapsarlalista1Click);
    opcion(QStringLiteral("N20"), QStringLiteral("-"), nullptr);
    BuscarunControl1 = opcion(QStringLiteral("BuscarunControl1"), QStringLiteral("&Buscar un Control en la lista"),
                              &TfGENEUSER::BuscarunControl1Click);
    opcion(QStringLiteral("N21"), QStringLiteral("-"), nullptr);
    Eliminardelalista1 = opcion(QStringLiteral("Eliminardelalista1"), QStringLiteral("E&liminar el Control de la lista"),
                                &TfGENEUSER::Eliminardelalista1Click);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu1->SetPopupComponent(TreeView1);
        const QPoint g = TreeView1->viewport()->mapToGlobal(p);
        PopupMenu1->Popup(g.x(), g.y());
    });
}

void TfGENEUSER::CargarIconosProgramas()
{
    BMPSelected = IconoPintado(QColor(0, 150, 0), 'v');
    BMPReadOnly = IconoPintado(QColor(40, 90, 200), 'l');
    BMPDeSelected = IconoPintado(QColor(200, 0, 0), 'x');
    BMPOpenActive = IconoPintado(QColor(240, 200, 0), 'b');
    // The painted icons serve as the fallback. The theme works on a copy, so when it hands back a
    // null picture the painted one stays.
    if (aspecto::ModoEstilo() && fGENEINIC) {
        // The theme's icon when it has one for the button.
        const auto tema = [](const char* Boton, QPixmap& Icono) {
            QPixmap p = Icono;
            fGENEINIC->AsignarIcono(QString::fromLatin1(Boton), p);
            if (!p.isNull())
                Icono = p;
        };
        tema("pbMarcaSeleccionado", BMPSelected);
        tema("pbMarcaSeleccionado2", BMPReadOnly);
        tema("pbMarcaDeseleccionado", BMPDeSelected);
        tema("pbMarcaSeleccionado3", BMPOpenActive);
    }
    pbMarcaSeleccionado->setIcon(BMPSelected);
    pbMarcaSeleccionado2_ReadOnly->setIcon(BMPReadOnly);
    pbMarcaDeseleccionado->setIcon(BMPDeSelected);
    pbMarcaSeleccionado3_Activos->setIcon(BMPOpenActive);
}

// A negative result means that the title has no line in the help map; MarcarProgramas and
// CargarProgramas depend on that.
int TfGENEUSER::LineaMapaAyuda(const QString& Titulo) const { return ListaZAVUVOMAP.IndexOfName(Titulo); }

void TfGENEUSER::CargarProgramas()
{
    LBProgramas->clear();
    // Texts that count as group headings: two fixed ones, the main form's caption and its tagged
    // menu captions. In map mode the group names are added further down.
    m_cabeceras = {QStringLiteral("Generales"), QStringLiteral("TrevloApp")};
    if (TForm* principal = aspecto::FormularioPrincipal()) {
        m_cabeceras << principal->Caption();
        if (auto* menu = dynamic_cast<TMainMenu*>(principal->FindComponent(QStringLiteral("MainMenu1"))))
            CaptionsMenu(menu->Items(), m_cabeceras);
    }
    // Map mode needs both the expected program name, compared without regard to case, and a map
    // with lines. FormatoPrograma and MarcarProgramas also follow this flag.
    const QString ejecutable = NombreEjecutable.isEmpty() ? QCoreApplication::applicationFilePath() : NombreEjecutable;
    m_modoMapa = QFileInfo(ejecutable).completeBaseName().compare(QLatin1String("QuorixERP"), Qt::CaseInsensitive) == 0
                 && !ListaQuorixERPMAP.IsEmpty();
    // Without the map, each named help line with a context from 1 to 10999 is listed in file
    // order, without groups.
    if (!m_modoMapa) {
        for (int i = 0; i < ListaZAVUVOMAP.Count(); ++i)
            if (!ListaZAVUVOMAP.Names(i).isEmpty() && EsContextoPrograma(ContextoLinea(i)))
                LBProgramas->addItem(ListaZAVUVOMAP.Names(i));
        return;
    }
    // Each map line names a group and, after the equals sign, the help titles that open its
    // blocks, separated by commas. The group is listed first and its blocks follow.
    for (int i = 0; i < ListaQuorixERPMAP.Count(); ++i) {
        const QString grupo = ListaQuorixERPMAP.Names(i);
        if (grupo.isEmpty())
            continue;
        LBProgramas->addItem(grupo);
        // The map's own group captions head their blocks.
        m_cabeceras << grupo;
        for (const QString& clave : ListaQuorixERPMAP.ValueFromIndex(i).split(u',')) {
            // Copies a block of consecutive help lines, starting at the key's own line. It ends
            // before the next context that is a multiple of 100: from contexts 200, 201, 202, 300
            // it takes the first three. A line outside the program range ends it too, and a key
            // not found starts at a negative index and adds nothing.
            for (int j = LineaMapaAyuda(clave.trimmed()); j >= 0 && j < ListaZAVUVOMAP.Count(); ++j) {
                if (!EsContextoPrograma(ContextoLinea(j)))
                    break;
                LBProgramas->addItem(ListaZAVUVOMAP.Names(j));
                if (ContextoLinea(j + 1) >= 0 && ContextoLinea(j + 1) % 100 == 0)
                    break;
            }
        }
    }
}

// Reads the three lists of titles, one to a line, through the user services. An empty code empties
// them. The list items do not change, so only a repaint is asked for, which draws the icons from
// the new lists.
void TfGENEUSER::CargarListasProgramas(const QString& Codigo)
{
    const auto leer = [&Codigo](const char* Clave) {
        return Codigo.isEmpty() ? QStringList()
                                : Lineas(TModuloDatos::LeerConfiguracionUsuario(Codigo, QString::fromLatin1(Clave),
                                                                                QString()));
    };
    ListaProgramasNoAccesibles = leer("ProgramasNoAccesibles");
    ListaProgramasSoloLectura = leer("ProgramasSoloLectura");
    ListaProgramasActivos = leer("ProgramasActivos");
    LBProgramas->viewport()->update();
}

bool TfGENEUSER::EsCabeceraGrupo(const QString& Texto) const { return m_cabeceras.contains(Texto); }

// Decides how a row looks from its text and the row after it. In map mode, take the rows Ventas,
// Ventas, Facturas with contexts 200, 200, 201, where Ventas is a group: the first is a heading
// without icons, the second a block title indented by 10, and the third a program indented by 20.
// Outside map mode only headings are told apart.
TfGENEUSER::TFormatoPrograma TfGENEUSER::FormatoPrograma(int Index) const
{
    TFormatoPrograma f;
    if (Index < 0 || Index >= LBProgramas->count())
        return f;
    const QString texto = LBProgramas->item(Index)->text();
    // A group may carry the same text as the first title of its block. Being followed by its twin
    // is what marks the row as the group.
    const bool mismaSiguiente =
        Index + 1 < LBProgramas->count() && LBProgramas->item(Index + 1)->text() == texto;
    f.Cabecera = EsCabeceraGrupo(texto);
    if (!m_modoMapa)
        return f;
    const int contexto = ContextoLinea(LineaMapaAyuda(texto));
    // The title test comes before the heading test and clears Cabecera, so a block title that is
    // also a menu caption still gets its icons and can be told from a group.
    if (contexto >= 0 && contexto % 100 == 0 && !mismaSiguiente) {
        f.Titulo = true;
        f.Cabecera = false;
        f.Sangria = 10;
    } else if (!f.Cabecera) {
        f.Sangria = 20;
    }
    f.Iconos = !f.Cabecera;
    return f;
}

void TfGENEUSER::LBProgramasDrawItem(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect,
                                     TOwnerDrawState)
{
    if (Control != LBProgramas || Index < 0 || Index >= LBProgramas->count())
        return;
    const QString texto = LBProgramas->item(Index)->text();
    const TFormatoPrograma f = FormatoPrograma(Index);
    QFont fuente = Canvas.Font();
    fuente.setBold(f.Cabecera);
    fuente.setItalic(f.Titulo);
    Canvas.SetFont(fuente);
    Canvas.FillRect(Rect);
    constexpr int ancho = 18;
    // Three columns of 18 pixels are kept free on the left, the first two for icons, so the text
    // of a program indented by 20 starts 74 pixels from the edge.
    const int x = Rect.left() + 3 * ancho + f.Sangria;
    // The text's own rectangle: writing it fills only that part.
    Canvas.TextRect(QRect(x, Rect.top(), std::max(0, Rect.right() - x + 1), Rect.height()), x, Rect.top(), texto);
    // Centres the 16 pixel icon in the row: one pixel down in a row of 18, and none in a row lower
    // than the icon.
    const int arriba = Rect.top() + std::max(0, (Rect.height() - 16) / 2);
    if (f.Iconos) {
        // Read-only wins over not accessible when a title is in both lists, the same order
        // MarcarProgramas enforces when saving. A title in neither list is accessible. The active
        // mark has its own column and does not depend on the access.
        const QPixmap& primero = ListaProgramasSoloLectura.contains(texto)    ? BMPReadOnly
                                 : ListaProgramasNoAccesibles.contains(texto) ? BMPDeSelected
                                                                              : BMPSelected;
        Canvas.Painter().drawPixmap(Rect.left() + 1, arriba, primero);
        if (ListaProgramasActivos.contains(texto))
            Canvas.Painter().drawPixmap(Rect.left() + 1 + ancho, arriba, BMPOpenActive);
    }
}

// Common path of the five mark buttons: Marca changes the three lists in memory for each selected
// title, and then all three are written at once through the user services. Nothing waits for the
// row to be posted, so cancelling an edit does not undo a mark.
void TfGENEUSER::MarcarProgramas(const std::function<void(const QString&)>& Marca)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    for (int i = 0; i < LBProgramas->count(); ++i) {
        if (!LBProgramas->item(i)->isSelected())
            continue;
        const QString titulo = LBProgramas->item(i)->text();
        // Leaves out group rows in map mode: those without a help line, and those followed by a
        // row with the same text, whose twin below is the one to select. Otherwise a heading could
        // be stored as if it were a program.
        if (m_modoMapa
            && (LineaMapaAyuda(titulo) < 0
                || (i + 1 < LBProgramas->count() && LBProgramas->item(i + 1)->text() == titulo)))
            continue;
        Marca(titulo);
    }
    // This only queues a repaint, so the icons are drawn after the clean-up below has run.
    LBProgramas->viewport()->update();
    // A read-only program must not also be listed as not accessible. This is why the read-only
    // button only adds its title, while the not accessible button has to take it out of the
    // read-only list, or this loop would undo its mark.
    for (const QString& t : ListaProgramasSoloLectura)
        ListaProgramasNoAccesibles.removeAll(t);
    TModuloDatos::GrabarConfiguracionUsuario(codigo, QStringLiteral("ProgramasNoAccesibles"),
                                             ListaProgramasNoAccesibles.join(QLatin1String("\r\n")));
    TModuloDatos::GrabarConfiguracionUsuario(codigo, QStringLiteral("ProgramasSoloLectura"),
                                             ListaProgramasSoloLectura.join(QLatin1String("\r\n")));
    TModuloDatos::GrabarConfiguracionUsuario(codigo, QStringLiteral("ProgramasActivos"),
                                             ListaProgramasActivos.join(QLatin1String("\r\n")));
    // The rows read again, so that a later save of them starts from what is stored.
    if (!EsEdicion(Table1->State()))
        Table1->Refresh();
}

void TfGENEUSER::pbMarcaSeleccionadoClick(TComponent*)
{
    // A program is accessible when it is in neither restricting list, so marking it means removing
    // it from both. Its active mark is kept.
    MarcarProgramas([this](const QString& t) {
        ListaProgramasSoloLectura.removeAll(t);
        ListaProgramasNoAccesibles.removeAll(t);
    });
}

void TfGENEUSER::pbMarcaSeleccionado2_ReadOnlyClick(TComponent*)
{
    MarcarProgramas([this](const QString& t) { AnadirUnaVez(ListaProgramasSoloLectura, t); });
}

void TfGENEUSER::pbMarcaDeseleccionadoClick(TComponent*)
{
    MarcarProgramas([this](const QString& t) {
        AnadirUnaVez(ListaProgramasNoAccesibles, t);
        ListaProgramasSoloLectura.removeAll(t);
    });
}

void TfGENEUSER::pbMarcaSeleccionado3_ActivosClick(TComponent*)
{
    // Changes only the opening at start; the access of the program stays as it was.
    MarcarProgramas([this](const QString& t) { AnadirUnaVez(ListaProgramasActivos, t); });
}

void TfGENEUSER::pbDesmarcarClick(TComponent*)
{
    // With no entry in any list, the program is drawn as accessible and without the bulb.
    MarcarProgramas([this](const QString& t) {
        ListaProgramasActivos.removeAll(t);
        ListaProgramasSoloLectura.removeAll(t);
        ListaProgramasNoAccesibles.removeAll(t);
    });
}

// Turns the comma-separated paths into a tree. Each path adds all its beginnings as nodes:
// fA.Panel.Boton gives fA, fA.Panel and fA.Panel.Boton, and paths with a common beginning share
// those nodes.
void TfGENEUSER::CargarControlesNoVisibles(const QString& Codigo)
{
    TreeView1->clear();
    if (Codigo.isEmpty())
        return;
    QStringList prefijos;
    const QString valor = TModuloDatos::LeerConfiguracionUsuario(Codigo, QStringLiteral("ControlesNoVisibles"), QString());
    for (const QString& ruta : valor.split(u',', Qt::SkipEmptyParts)) {
        const QStringList partes = ruta.trimmed().split(u'.');
        for (int n = 1; n <= partes.size(); ++n)
            AnadirUnaVez(prefijos, partes.mid(0, n).join(u'.'));
    }
    // A beginning sorts before any longer path that continues it, so each parent node exists by
    // the time its children look it up.
    prefijos.sort();
    QHash<QString, QTreeWidgetItem*> nodos;
    for (const QString& prefijo : prefijos) {
        const int punto = prefijo.lastIndexOf(u'.');
        QTreeWidgetItem* padre = punto < 0 ? nullptr : nodos.value(prefijo.left(punto));
        nodos.insert(prefijo, TreeView1->Add(padre, prefijo.mid(punto + 1)));
    }
    // Colours depend on the number of children, so they are set only once the tree is complete.
    for (QTreeWidgetItem* n : TreeView1->Nodes())
        TreeView1CustomDrawItem(n);
}

// Nodes without children are shown in red, or in the theme's version of it; the others return to
// the default colour. Null is accepted because removing a top-level node passes its missing parent
// here.
void TfGENEUSER::TreeView1CustomDrawItem(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    TColor rojo = clRed;
    if (fGENEINIC)
        rojo = fGENEINIC->GetStyleSystemColor(clRed);
    Node->setForeground(0, Node->childCount() == 0 ? QBrush(ColorToQColor(rojo)) : QBrush());
}

void TfGENEUSER::Expandirlalista1Click(TComponent*)
{
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->expandAll();
}

void TfGENEUSER::Colapsarlalista1Click(TComponent*)
{
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->collapseAll();
}

void TfGENEUSER::BuscarunControl1Click(TComponent*)
{
    QString respuesta;
    MensajePregunta(QStringLiteral("Introduzca el nombre del Control a buscar: "), respuesta);
    if (respuesta.isEmpty())
        return;
    // Looks at each node's own label, not its full path, ignoring case, and stops at the first
    // match. If none matches, the selection stays where it was.
    for (QTreeWidgetItem* n : TreeView1->Nodes())
        if (n->text(0).contains(respuesta, Qt::CaseInsensitive)) {
            TreeView1->SetSelected(n);
            TreeView1->MakeVisible(n);
            return;
        }
}

void TfGENEUSER::Eliminardelalista1Click(TComponent*)
{
    if (TreeView1->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* nodo = TreeView1->Selected();
    if (!nodo)
        return;
    // A node with children stands for several entries, so only end nodes can be removed, one at a
    // time.
    if (nodo->childCount() > 0) {
        MensajeInformacion(QStringLiteral("No es posible eliminar un nodo cualificado"));
        return;
    }
    bool editado = false;
    try {
        // Edit is called directly instead of through PonerEnEdicion, so a failure gives this
        // method's single warning and not the exception's text as well.
        if (Table1->Active() && !Table1->IsEmpty() && !EsEdicion(Table1->State()))
            Table1->Edit();
        editado = EsEdicion(Table1->State());
    } catch (const Exception&) {
        editado = false;
    }
    if (!editado) {
        MensajeAviso(QStringLiteral("¡No se puede editar el registro!"));
        return;
    }
    // Whole entries of the list only: a path that ends another is kept.
    const QString ruta = RutaNodo(nodo);
    TField* configuracion = Table1->FieldByName(QStringLiteral("Configuracion"));
    const QString texto = configuracion->AsString();
    QStringList entradas = LeerValorTexto(QStringLiteral("ControlesNoVisibles"), texto).split(u',');
    entradas.removeAll(ruta);
    const QString valor = entradas.join(u',');
    // The field is written only when an entry really went. If the last one is removed, valor is
    // empty and FijarLinea drops the whole line. The change is stored when the row is posted.
    if (valor != LeerValorTexto(QStringLiteral("ControlesNoVisibles"), texto))
        configuracion->SetAsString(FijarLinea(texto, QStringLiteral("ControlesNoVisibles"), valor));
    // Read before the delete, after which the node can no longer be asked. Deleting an item also
    // takes it out of the tree, and a parent left without children is then coloured as an end
    // node.
    QTreeWidgetItem* padre = nodo->parent();
    delete nodo;
    TreeView1CustomDrawItem(padre);
}
