#include "manager/GENEUSER.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace {

const QStringList Categorias = {QStringLiteral("Administrador"), QStringLiteral("Configurador"),
                                QStringLiteral("Normal")};
constexpr TColor ColorCategoriaErronea = 0xD5D5FF;

bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

bool EsClaveCorreo(const QString& Nombre)
{
    return Nombre == QLatin1String("ClaveAccesoSMTP") || Nombre == QLatin1String("ClaveAccesoSMTP(Masivo)");
}

QString ValorDefectoClave(const QString& Nombre)
{
    return Nombre == QLatin1String("ContadorAccesos") ? QStringLiteral("0") : QString();
}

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

QStringList TfGENEUSER::LineasConfiguracion(const QString& CodUsuario)
{
    QStringList l;
    for (const QString& clave : ClavesConfiguracion()) {
        QString valor = TModuloDatos::LeerConfiguracionUsuario(CodUsuario, clave, ValorDefectoClave(clave));
        if (EsClaveCorreo(clave) && !valor.isEmpty())
            valor = MascaraClave();
        l << clave + u'=' + valor;
    }
    return l;
}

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
    fGENEUSER = this;
    SetName(QStringLiteral("fGENEUSER"));
    SetCaption(QStringLiteral("Configuración de Usuarios"));
    Table1->SetTableName(QStringLiteral("USUARIO"));

    const auto etiqueta = [this](QWidget* Padre, const QString& Texto) {
        auto* l = new TLabel(this, Padre);
        l->SetCaption(Texto);
        return l;
    };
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
    EditConfiguracion->viewport()->installEventFilter(this);
    configuracion->addWidget(EditConfiguracion);

    // Favourites.
    auto* favoritos = new QVBoxLayout(pagFavoritos);
    EditFavoritos = new TDBMemo(this, pagFavoritos);
    EditFavoritos->SetName(QStringLiteral("EditFavoritos"));
    EditFavoritos->SetDataSource(DataSource1);
    EditFavoritos->SetDataField(QStringLiteral("Favoritos"));
    EditFavoritos->SetReadOnly(true);
    favoritos->addWidget(EditFavoritos, 1);
    pbLimpiar = boton(pagFavoritos, QStringLiteral("pbLimpiar"), QStringLiteral("Limpiar Favoritos"),
                      &TfGENEUSER::pbLimpiarClick);
    favoritos->addWidget(pbLimpiar);

    auto* separador = new TMenuItem(this);
    separador->SetName(QStringLiteral("N10"));
    separador->SetCaption(QStringLiteral("-"));
    Ficha1->Insert(Ficha1->IndexOf(DocumentacionElectronica1) + 1, separador);
    CopiarDatosUsuariosDesdeArchivoConfiguracion = new TMenuItem(this);
    CopiarDatosUsuariosDesdeArchivoConfiguracion->SetName(QStringLiteral("CopiarDatosUsuariosDesdeArchivoConfiguracion"));
    CopiarDatosUsuariosDesdeArchivoConfiguracion->SetCaption(
        QStringLiteral("Copiar Datos de Usuarios desde los Archivos de Configuración"));
    CopiarDatosUsuariosDesdeArchivoConfiguracion->OnClick = [this](TComponent* s) {
        CopiarDatosUsuariosDesdeArchivoConfiguracionClick(s);
    };
    Ficha1->Insert(Ficha1->IndexOf(separador) + 1, CopiarDatosUsuariosDesdeArchivoConfiguracion);

    auto* capas = static_cast<QVBoxLayout*>(layout());
    capas->insertWidget(1, PanelCabecera);
    capas->insertWidget(2, PageControl1, 1);
    resize(720, 520);

    DataSource1->OnDataChange = [this](TComponent* s, TField* f) { DataSource1DataChange(s, f); };
    SetEditClave(EditCodigo);
    CrearFormulario();
    CampoClave = QStringLiteral("Codigo");
}

TfGENEUSER::~TfGENEUSER()
{
    DataSource1->OnDataChange = nullptr;
    if (fGENEUSER == this)
        fGENEUSER = nullptr;
}

void TfGENEUSER::FormCreatePropio()
{
    EditCodigoUsuarioPerfil->clear();
    EditCodigoUsuarioPerfil->addItem(QString());
    const QString codigos = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT DISTINCT Codigo FROM USUARIO ORDER BY Codigo"), QStringLiteral("DatabaseGeneral"),
        QStringLiteral("Silenciosa"));
    if (!codigos.startsWith(QLatin1String("Error")))
        for (const QString& c : Lineas(codigos))
            EditCodigoUsuarioPerfil->addItem(c);
    // The login hides ClaveAcceso on every form; passwords are set here.
    EditClaveAcceso->setVisible(true);
    PageControl1->SetActivePage(PaginaGeneral);
    Recargar();
}

// ---------------------------------------------------------------- rows

void TfGENEUSER::ValoresDefecto()
{
    if (TField* c = Table1->FindField(QStringLiteral("Categoria")))
        c->SetAsString(QStringLiteral("Normal"));
    PageControl1->SetActivePage(PaginaGeneral);
}

bool TfGENEUSER::ValidarRegistro()
{
    if (!TModuloDatos::ValidacionPickList(EditCategoria, Table1->FieldByName(QStringLiteral("Categoria"))))
        return false;
    if (!TModuloDatos::ValidacionPickList(EditCodigoUsuarioPerfil,
                                          Table1->FieldByName(QStringLiteral("CodigoUsuarioPerfil"))))
        return false;
    if (!EditClaveAcceso->Text().isEmpty())
        Table1->FieldByName(QStringLiteral("ClaveAcceso"))
            ->SetAsString(TModuloDatos::GenerarHashClaveAcceso(EditClaveAcceso->Text()));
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
    const QList<QPair<QString, QString>> pendientes = std::exchange(m_configuracionPendiente, {});
    for (const auto& [nombre, valor] : pendientes)
        TModuloDatos::GrabarConfiguracionUsuario(codigo, nombre, valor);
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
        if (m_configuracionLeida.contains(linea))
            continue;
        const int igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual);
        const QString valor = linea.mid(igual + 1);
        if (EsClaveCorreo(nombre) && valor == MascaraClave())
            continue;
        m_configuracionPendiente.append({nombre, valor});
    }
}

void TfGENEUSER::DataSource1DataChange(TComponent*, TField* Field)
{
    if (!Field && Table1->Active() && Table1->State() != dsEdit)
        Recargar();
    ColorCategoria();
}

void TfGENEUSER::Recargar()
{
    EditClaveAcceso->clear();
    CargarEmpresas();
    const QString codigo = Table1->Active() && !Table1->IsEmpty()
                               ? Table1->FieldByName(QStringLiteral("Codigo"))->AsString()
                               : QString();
    m_configuracionLeida = codigo.isEmpty() ? QStringList() : LineasConfiguracion(codigo);
    EditConfiguracion->setPlainText(m_configuracionLeida.join(u'\n'));
    ColorCategoria();
}

void TfGENEUSER::ColorCategoria()
{
    const QString categoria = EditCategoria->currentText();
    const bool erronea = !categoria.isEmpty() && !Categorias.contains(categoria);
    ApplyControlColor(EditCategoria, QPalette::Base, erronea ? ColorCategoriaErronea : clWindow);
}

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
    return EsEdicion(Table1->State());
}

// ---------------------------------------------------------------- companies

void TfGENEUSER::CargarEmpresas()
{
    m_empresas.clear();
    const QString filas = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"), QStringLiteral("DatabaseGeneral"),
        QStringLiteral("Silenciosa"));
    if (!filas.startsWith(QLatin1String("Error")))
        for (const QString& fila : Lineas(filas)) {
            const int barra = fila.indexOf(u'|');
            bool ok = false;
            const int codigo = fila.left(barra).trimmed().toInt(&ok);
            if (ok)
                m_empresas.insert(codigo, barra < 0 ? QString() : fila.mid(barra + 1));
        }
    ListBoxAccesibles->clear();
    ListBoxNoAccesibles->clear();
    QList<int> accesibles;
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
    Canvas.FillRect(Rect);
    Canvas.TextRect(Rect, Rect.left() + 2, Rect.top(), TextoEmpresa(lista->item(Index)->text()));
}

void TfGENEUSER::EstadoBotonesEmpresas()
{
    const bool hayAccesibles = ListBoxAccesibles->count() > 0;
    const bool hayNoAccesibles = ListBoxNoAccesibles->count() > 0;
    pb_ANoAccesibles->setEnabled(hayAccesibles);
    pb_ANoAccesiblesTodo->setEnabled(hayAccesibles);
    pb_AAccesibles->setEnabled(hayNoAccesibles);
    pb_AAccesiblesTodo->setEnabled(hayNoAccesibles);
}

void TfGENEUSER::MoverEmpresas(TListBox* Origen, TListBox* Destino, bool Todas)
{
    if (Origen->count() == 0 || !PonerEnEdicion())
        return;
    int primera = -1;
    QStringList movidas;
    for (int i = Origen->count() - 1; i >= 0; --i)
        if (Todas || Origen->item(i)->isSelected()) {
            movidas.prepend(Origen->item(i)->text());
            delete Origen->takeItem(i);
            primera = i;
        }
    if (movidas.isEmpty())
        return;
    Destino->clearSelection();
    for (const QString& m : movidas) {
        Destino->addItem(m);
        Destino->item(Destino->count() - 1)->setToolTip(TextoEmpresa(m));
    }
    if (Destino == ListBoxNoAccesibles)
        Destino->sortItems();
    Origen->clearSelection();
    if (Todas) {
        Destino->setCurrentRow(0);
    } else if (Origen->count() > 0) {
        Origen->setCurrentRow(std::min(primera, Origen->count() - 1));
    }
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
    TModuloDatos::GrabarConfiguracionUsuario(Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
                                             QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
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
    Table1->FieldByName(QStringLiteral("Favoritos"))->SetAsString(QString());
}

void TfGENEUSER::pbDuplicarClick(TComponent*)
{
    if (!Table1->Active() || EsEdicion(Table1->State()) || !ModuloDatos)
        return;
    const QString resultado = ModuloDatos->DuplicarCabecerasLineas(Table1, nullptr);
    if (resultado == QLatin1String("Cancelada"))
        return;
    if (resultado.contains(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error al duplicar el registro!"));
        return;
    }
    Table1->Refresh();
}

void TfGENEUSER::EditConfiguracionDblClick(TComponent*)
{
    if (!PonerEnEdicion())
        return;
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
    EditConfiguracion->setPlainText(Lineas(resultado).join(u'\n'));
}

// ---------------------------------------------------------------- import

namespace {

// A user code names a file in the program's folder only when it is a plain
// file name: nothing is read or created anywhere else.
bool EsNombreArchivoSimple(const QString& Codigo)
{
    return !Codigo.trimmed().isEmpty() && Codigo != QLatin1String(".") && Codigo != QLatin1String("..")
           && !Codigo.contains(u'/') && !Codigo.contains(u'\\') && !Codigo.contains(QChar(0));
}

// Texto's name=value lines with Nombre's line replaced (removed when Valor is empty).
QString FijarLinea(const QString& Texto, const QString& Nombre, const QString& Valor)
{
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

bool TfGENEUSER::ImportarArchivoConfiguracion(const QString& Carpeta, const QString& Codigo)
{
    const QString ruta = QDir(Carpeta).filePath(Codigo + QStringLiteral(".cfg"));
    QFile archivo(ruta);
    QString texto;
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
    for (const char* nombre : {"DatosBusqueda", "ContadorAccesos", "ControlesNoVisibles"})
        valor = FijarLinea(valor, QString::fromLatin1(nombre), LeerValorTexto(QString::fromLatin1(nombre), texto));
    configuracion->SetAsString(valor);
    for (const char* nombre : {"ProgramasSoloLectura", "ProgramasNoAccesibles", "ProgramasActivos"})
        Table1->FieldByName(QString::fromLatin1(nombre))
            ->SetAsString(LeerValorTexto(QString::fromLatin1(nombre), texto).replace(u',', QLatin1String("\r\n")));
    try {
        Table1->Post();
    } catch (const Exception&) {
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
    if (respuesta != QLatin1String("SI") || !Table1->Active() || EsEdicion(Table1->State()))
        return;
    const QString carpeta = CarpetaArchivosConfiguracion.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                    : CarpetaArchivosConfiguracion;
    const QString actual = Table1->IsEmpty() ? QString() : Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    Table1->First();
    while (!Table1->Eof()) {
        const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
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
    if (EditConfiguracion && watched == EditConfiguracion->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        EditConfiguracionDblClick();
        return true;
    }
    return TfMantenimientoEstandar::eventFilter(watched, event);
}
