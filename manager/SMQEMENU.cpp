/*
 * Runs the main window of the manager: an MDI area with a launcher panel beneath it, and a menu
 * built from one table of rows. The constructor makes the components and the menu, and the first
 * FormShow then checks the user's access, builds the launcher and asks about a pending database
 * update. Menu items are found by name, so that name ties a table row to its handler. EsFormCreate
 * separates the first show from later ones. Most handlers check for administrator rights and then
 * open a tool as a modal form, while closing the window ends the program.
 */
#include "manager/SMQEMENU.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEACTS.h"
#include "manager/GENEACER.h"
#include "manager/GENEBSQL.h"
#include "manager/GENECCHR.h"
#include "manager/GENETEST.h"
#include "manager/GENETVNE.h"
#include "manager/GENECAUS.h"
#include "manager/GENEIDMA.h"
#include "manager/GENEEMPR.h"
#include "manager/GENEEFMT.h"
#include "manager/GENECRES.h"
#include "manager/GENECONF.h"
#include "manager/GENEUSER.h"
#include "manager/MantenimientoEstandar.h"
#include "platform/component/TApplication.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMetaObject>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <exception>

namespace {

// AyudadelGestordeAplicaciones1Click cuts the product name and dash off the front of this caption,
// so a change to that beginning must be made there too.
const QString TituloFormulario = QStringLiteral("Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales");

// How an entry of the menu behaves here.
enum class TAccion {
    Ninguna,      // a menu title or a separator
    Propia,       // a handler of this form
    Administrador // an administration entry whose tool is not available: only the check runs
};

// One row per menu item. A row must come after the row it names as padre, because CrearMenu looks
// the parent up among the items already made.
struct TDefinicionItem {
    const char* padre; // null: the menu bar
    // The key of the row: it becomes the component's name, by which Item, the handler table and
    // Disponible find it. It is read as Latin-1 and the caption as UTF-8, so accents belong only
    // in the caption.
    const char* nombre;
    const char* caption;
    // Copied to the item's tag: 1 to 13 on the application entries, 0 on all other rows.
    int tag;
    TAccion accion;
};

// The whole menu in its order. Entries whose tools are not available are
// disabled (administration forms, backups, help, version download...).
const TDefinicionItem DefinicionMenu[] = {
    {nullptr, "BaseDatos1", "&Base Datos", 0, TAccion::Ninguna},
    {"BaseDatos1", "Empresas1", "Maestro de &Empresas", 0, TAccion::Propia},
    {"BaseDatos1", "N1", "-", 0, TAccion::Ninguna},
    {"BaseDatos1", "CamposdeUsuarioPersonalizados", "Maestro de &Campos de Usuario Personalizados", 0,
     TAccion::Propia},
    {"BaseDatos1", "N2", "-", 0, TAccion::Ninguna},
    {"BaseDatos1", "Salir1", "&Salir", 0, TAccion::Propia},

    {nullptr, "Aplicaciones1", "&Aplicaciones", 0, TAccion::Ninguna},
    {"Aplicaciones1", "Finanzas1", "Finanzas", 1, TAccion::Propia},
    {"Aplicaciones1", "Comercial1", "Comercial", 2, TAccion::Propia},
    {"Aplicaciones1", "Almacn1", "Almacén", 3, TAccion::Propia},
    {"Aplicaciones1", "Compras1", "Compras", 4, TAccion::Propia},
    {"Aplicaciones1", "Calidad1", "Calidad", 5, TAccion::Propia},
    {"Aplicaciones1", "Produccin1", "Producción", 6, TAccion::Propia},
    {"Aplicaciones1", "ControldeObras1", "Obras", 7, TAccion::Propia},
    {"Aplicaciones1", "Personal1", "Personal", 8, TAccion::Propia},
    {"Aplicaciones1", "SeparadorAplicaciones", "-", 0, TAccion::Ninguna},
    {"Aplicaciones1", "AplicacionEspecial1", "Aplicación Especial &1", 9, TAccion::Propia},
    {"Aplicaciones1", "AplicacionEspecial2", "Aplicación Especial &2", 10, TAccion::Propia},
    {"Aplicaciones1", "AplicacionEspecial3", "Aplicación Especial &3", 11, TAccion::Propia},
    {"Aplicaciones1", "AplicacionEspecial4", "Aplicación Especial &4", 12, TAccion::Propia},
    {"Aplicaciones1", "AplicacionEspecial5", "Aplicación Especial &5", 13, TAccion::Propia},

    {nullptr, "Configuracin1", "&Configuración", 0, TAccion::Ninguna},
    {"Configuracin1", "ConfiguracindelSistema1", "Configuración del &Sistema", 0, TAccion::Propia},
    {"Configuracin1", "N3", "-", 0, TAccion::Ninguna},
    {"Configuracin1", "ConfiguracindeAplicaciones1", "&Configuración de Aplicaciones", 0, TAccion::Propia},
    {"Configuracin1", "ConfiguracindeUsuarios1", "Configuración de &Usuarios", 0, TAccion::Propia},
    {"Configuracin1", "ConfiguracindeImpresos1", "Configuración de &Impresos", 0, TAccion::Administrador},
    {"Configuracin1", "ConfiguracindeResponsabilidadDocumental1", "Configuración de &Responsabilidad Documental", 0,
     TAccion::Propia},
    {"Configuracin1", "ConfiguracindeFormatosdeCorreoElectrnico1",
     "Configuración de &Formatos de Correo Electrónico", 0, TAccion::Propia},
    {"Configuracin1", "N4", "-", 0, TAccion::Ninguna},
    {"Configuracin1", "ConfiguracindeInternacionalizacin1", "Configuración de Internacionalización", 0,
     TAccion::Propia},

    {nullptr, "Utilidades1", "&Utilidades", 0, TAccion::Ninguna},
    {"Utilidades1", "ActualizacindelaBasedeDatos1", "Actualización de la Base de Datos", 0, TAccion::Administrador},
    {"Utilidades1", "ConversordeJuegosdeCaracteres1", "Conversor de Juegos de Caracteres", 0, TAccion::Propia},
    {"Utilidades1", "ConversindeTiposdeIVA1", "Conversión de Tipos de IVA", 0, TAccion::Propia},
    {"Utilidades1", "ConversindeCCCaIBANyBIC1", "Conversión de CCC a IBAN y BIC", 0, TAccion::Propia},
    {"Utilidades1", "GestindeTareasVelnaNetExchange1", "Gestión de Tareas Velna Net Exchange", 0, TAccion::Propia},
    {"Utilidades1", "N5", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "GestindeCopiasdeSeguridad1", "Gestión de Copias de Seguridad", 0, TAccion::Propia},
    {"Utilidades1", "CopiadeSeguridadInstantneadeunaEmpresa1", "Copia de Seguridad Instantánea de una Empresa", 0,
     TAccion::Propia},
    {"Utilidades1", "RestaurarCopiadeSeguridadsobreunaEmpresa1", "Restaurar Copia de Seguridad sobre una Empresa", 0,
     TAccion::Propia},
    {"Utilidades1", "VerlaUbicacindelosArchivosdeCopiadeSeguridad1",
     "Ver la Ubicación de los Archivos de Copia de Seguridad", 0, TAccion::Propia},
    {"Utilidades1", "N6", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "IntroduccindeIncidenciasdelaAplicacin1", "&Introducción de Incidencias de la Aplicación", 0,
     TAccion::Propia},
    {"Utilidades1", "ConsultadeIncidenciasdelaAplicacin1", "&Consulta de Incidencias de la Aplicación", 0,
     TAccion::Propia},
    {"Utilidades1", "N7", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "RegistrarunaLibreradeEnlaceDinmicoDLL1", "Registrar una Librería de Enlace Dinámico (DLL)", 0,
     TAccion::Propia},
    {"Utilidades1", "DesregistrarunaLibreradeEnlaceDinmicoDLL1", "Desregistrar una Librería de Enlace Dinámico (DLL)",
     0, TAccion::Propia},
    {"Utilidades1", "RegistrarlasLibrerasdeKVOPDFCreator1", "Registrar las Librerías de enlace a .Net", 0,
     TAccion::Propia},
    {"Utilidades1", "N8", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "estdeRendimientodelSistema1", "&Test de Rendimiento del Sistema", 0, TAccion::Propia},
    {"Utilidades1", "N9", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "MonitordeSesionesdeMovilidad1", "Monitor de Sesiones de Movilidad", 0, TAccion::Propia},
    {"Utilidades1", "InformacindeConflictosdeBloqueo1", "Información de Conflictos de Bloqueo", 0, TAccion::Propia},
    {"Utilidades1", "InformacindelSistema1", "Información del &Sistema", 0, TAccion::Propia},
    {"Utilidades1", "N10", "-", 0, TAccion::Ninguna},
    {"Utilidades1", "DescargadelaUltimaVersindeQuorixERP1", "Descarga de la Ultima Versión de Quorix ERP", 0,
     TAccion::Propia},

    {nullptr, "Ventana1", "&Ventana", 0, TAccion::Ninguna},

    {nullptr, "Ayuda1", "A&yuda", 0, TAccion::Ninguna},
    {"Ayuda1", "AyudadelGestordeAplicaciones1", "&Ayuda del Gestor de Aplicaciones", 0, TAccion::Propia},
    {"Ayuda1", "LoNuevodelaVersin1", "Lo Nuevo de la Versión", 0, TAccion::Ninguna},
    {"Ayuda1", "N11", "-", 0, TAccion::Ninguna},
    {"Ayuda1", "AcercadelGestordeAplicaciones1", "A&cerca del Gestor de Aplicaciones", 0, TAccion::Propia},
};

// Items that work: the form's own handlers, the menu titles and separators.
bool Disponible(const TDefinicionItem& d)
{
    // The captions and names are wrapped in QByteArray so that == compares text and not pointers.
    // ConfiguracindeImpresos1 and ActualizacindelaBasedeDatos1 are both Administrador rows, but
    // only the second is named here, so the first stays disabled. LoNuevodelaVersin1 is disabled
    // too: it has a parent, is no separator and has no action.
    return d.accion == TAccion::Propia || !d.padre || QByteArray(d.caption) == "-" ||
        // administration entries whose tools exist
        QByteArray(d.nombre) == "ActualizacindelaBasedeDatos1";
}

} // namespace

// Company 0 stands for the model database and gets the bare alias. Any other code is appended in
// decimal without padding, so company 12 gives the alias followed by "12".
QString NombreBaseDatosEmpresa(int CodEmpresa)
{
    return CodEmpresa == 0 ? AliasBaseDatosModelo : AliasBaseDatosModelo + QString::number(CodEmpresa);
}

// Only builds the window. Work that needs the database or the user waits for FormShow.
TfSMQEMENU::TfSMQEMENU(TComponent* owner) : TForm(owner)
{
    fSMQEMENU = this;
    SetName(QStringLiteral("fSMQEMENU"));
    SetCaption(TituloFormulario);
    SetFormStyle(fsMDIForm);
    SetPosition(TPosition::poScreenCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ClienteMDI = new QMdiArea(this);
    ClienteMDI->setObjectName(QStringLiteral("ClienteMDI"));
    ClienteMDI->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ClienteMDI);

    // The launcher lies under the MDI children, filling the client area.
    Panel1 = new TPanel(this, ClienteMDI->viewport());
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBevelOuter(bvNone);
    Panel1->lower();
    Image1 = new TImage(this, Panel1);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // No layout manages the panel or its image, so eventFilter sizes both. The filters go in only
    // after Panel1 and Image1 exist, because eventFilter uses those pointers unchecked.
    ClienteMDI->viewport()->installEventFilter(this);
    Panel1->installEventFilter(this);

    Configuracion = new TKVOTable(this);
    Configuracion->SetName(QStringLiteral("Configuracion"));
    Configuracion->SetTableName(QStringLiteral("CONFAPLI"));
    Empresa = new TKVOTable(this);
    Empresa->SetName(QStringLiteral("Empresa"));
    Empresa->SetTableName(QStringLiteral("EMPRESA"));

    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ImageList2 = new TImageList(this);
    ImageList2->SetName(QStringLiteral("ImageList2"));
    ImageList3 = new TImageList(this);
    ImageList3->SetName(QStringLiteral("ImageList3"));
    for (TImageList* lista : {ImageList1, ImageList2, ImageList3}) {
        lista->SetWidth(256);
        lista->SetHeight(128);
    }

    // Must come before SetFormMenu, the lookup of Ventana1 and the call to FormCreate below, which
    // all use what it makes.
    CrearMenu();
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    VerMenu1 = new TMenuItem(this);
    VerMenu1->SetName(QStringLiteral("VerMenu1"));
    VerMenu1->SetCaption(QStringLiteral("&Ver Menú"));
    VerMenu1->SetChecked(true);
    VerMenu1->OnClick = [this](TComponent* s) { VerMenu1Click(s); };
    PopupMenu1->Items()->Add(VerMenu1);
    // With this policy Qt emits customContextMenuRequested instead of handling the event itself.
    // The point arrives in the form's coordinates, hence mapToGlobal before the popup is placed.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->Popup(mapToGlobal(p).x(), mapToGlobal(p).y()); });

    SetFormMenu(this, MainMenu1);
    SetFormWindowMenu(this, Item(QStringLiteral("Ventana1")));
    // Read after SetFormMenu, which is what gives the form its bar. The bar's height is added to
    // the 541 of the form, so a hint of 24 gives a window 565 high, and no bar adds 0.
    const int barra = FormMenuBar(this) ? FormMenuBar(this)->sizeHint().height() : 0;
    resize(584, 541 + barra);

    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // Called by hand and last, since it looks up an item that CrearMenu made. FormShow and
    // FormActivate run later, from their events.
    FormCreate(this);
}

TfSMQEMENU::~TfSMQEMENU()
{
    // The callback set in FormCreate captures this form, so it has to be dropped here. Otherwise
    // the next change of active form would call into a destroyed object.
    Screen()->OnActiveFormChange = nullptr;
    // Cleared only while it still points here, so that another instance which has taken the
    // pointer over in its constructor keeps it.
    if (fSMQEMENU == this)
        fSMQEMENU = nullptr;
}

// Gives null when no component has that name or when it is not a menu item. The callers here use
// the result unchecked, so the name must match a row of DefinicionMenu exactly.
TMenuItem* TfSMQEMENU::Item(const QString& Nombre) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(Nombre));
}

// Makes all the items in one pass over the table, then attaches the handlers in a second step,
// when every name can be found.
void TfSMQEMENU::CrearMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    for (const TDefinicionItem& d : DefinicionMenu) {
        auto* item = new TMenuItem(this);
        item->SetName(QString::fromLatin1(d.nombre));
        item->SetCaption(QString::fromUtf8(d.caption));
        item->SetTag(d.tag);
        item->SetEnabled(Disponible(d));
        // A row without padre hangs from the root of the main menu. For the others the lookup
        // works because the parent's row has already been through this loop.
        TMenuItem* padre = d.padre ? Item(QString::fromLatin1(d.padre)) : MainMenu1->Items();
        padre->Add(item);
        // Gives these rows a handler that runs the check and drops its result.
        if (d.accion == TAccion::Administrador)
            item->OnClick = [this](TComponent*) { Administrador(); };
    }
    Item(QStringLiteral("Ayuda1"))->SetShortCut(TextToShortCut(QStringLiteral("F1")));
    // Replaces the check-only handler that the loop gave this row. The returned bool matters only
    // to PreguntarActualizacionPendiente and is ignored here.
    Item(QStringLiteral("ActualizacindelaBasedeDatos1"))->OnClick = [this](TComponent*) { ActualizacionBaseDatos(); };

    // The form's own handlers, by the item's name.
    const std::pair<const char*, void (TfSMQEMENU::*)(TComponent*)> propios[] = {
        {"Salir1", &TfSMQEMENU::Salir1Click},
        {"Finanzas1", &TfSMQEMENU::Finanzas1Click},
        {"Comercial1", &TfSMQEMENU::Comercial1Click},
        {"Almacn1", &TfSMQEMENU::Almacn1Click},
        {"Compras1", &TfSMQEMENU::Compras1Click},
        {"Calidad1", &TfSMQEMENU::Calidad1Click},
        {"Produccin1", &TfSMQEMENU::Produccin1Click},
        {"ControldeObras1", &TfSMQEMENU::ControldeObras1Click},
        {"Personal1", &TfSMQEMENU::Personal1Click},
        {"ConversindeCCCaIBANyBIC1", &TfSMQEMENU::ConversindeCCCaIBANyBIC1Click},
        {"AplicacionEspecial1", &TfSMQEMENU::AplicacionEspecial1Click},
        {"AplicacionEspecial2", &TfSMQEMENU::AplicacionEspecial2Click},
        {"AplicacionEspecial3", &TfSMQEMENU::AplicacionEspecial3Click},
        {"AplicacionEspecial4", &TfSMQEMENU::AplicacionEspecial4Click},
        {"AplicacionEspecial5", &TfSMQEMENU::AplicacionEspecial5Click},
        {"AcercadelGestordeAplicaciones1", &TfSMQEMENU::AcercadelGestordeAplicaciones1Click},
        // Scheduled backups and the exchange platform's status task.
        {"GestindeCopiasdeSeguridad1", &TfSMQEMENU::GestindeCopiasdeSeguridad1Click},
        {"GestindeTareasVelnaNetExchange1", &TfSMQEMENU::GestindeTareasVelnaNetExchange1Click},
        // The character-set converter.
        {"ConversordeJuegosdeCaracteres1", &TfSMQEMENU::ConversordeJuegosdeCaracteres1Click},
        // The performance test.
        {"estdeRendimientodelSistema1", &TfSMQEMENU::estdeRendimientodelSistema1Click},
        {"CamposdeUsuarioPersonalizados", &TfSMQEMENU::CamposdeUsuarioPersonalizadosClick},
        // The companies.
        {"Empresas1", &TfSMQEMENU::Empresas1Click},
        {"ConfiguracindeAplicaciones1", &TfSMQEMENU::ConfiguracindeAplicaciones1Click},
        // The users.
        {"ConfiguracindeUsuarios1", &TfSMQEMENU::ConfiguracindeUsuarios1Click},
        {"AyudadelGestordeAplicaciones1", &TfSMQEMENU::AyudadelGestordeAplicaciones1Click},
        // administration
        {"VerlaUbicacindelosArchivosdeCopiadeSeguridad1",
         &TfSMQEMENU::VerlaUbicacindelosArchivosdeCopiadeSeguridad1Click},
        {"ConversindeTiposdeIVA1", &TfSMQEMENU::ConversindeTiposdeIVA1Click},
        {"CopiadeSeguridadInstantneadeunaEmpresa1", &TfSMQEMENU::CopiadeSeguridadInstantneadeunaEmpresa1Click},
        {"RestaurarCopiadeSeguridadsobreunaEmpresa1", &TfSMQEMENU::RestaurarCopiadeSeguridadsobreunaEmpresa1Click},
        {"InformacindeConflictosdeBloqueo1", &TfSMQEMENU::InformacindeConflictosdeBloqueo1Click},
        {"InformacindelSistema1", &TfSMQEMENU::InformacindelSistema1Click},
        {"RegistrarunaLibreradeEnlaceDinmicoDLL1", &TfSMQEMENU::RegistrarunaLibreradeEnlaceDinmicoDLL1Click},
        {"DesregistrarunaLibreradeEnlaceDinmicoDLL1", &TfSMQEMENU::DesregistrarunaLibreradeEnlaceDinmicoDLL1Click},
        {"RegistrarlasLibrerasdeKVOPDFCreator1", &TfSMQEMENU::RegistrarlasLibrerasdeKVOPDFCreator1Click},
        {"ConfiguracindelSistema1", &TfSMQEMENU::ConfiguracindelSistema1Click},
        // The interface languages and their texts.
        {"ConfiguracindeInternacionalizacin1", &TfSMQEMENU::ConfiguracindeInternacionalizacin1Click},
        // Incidents and the mobility sessions.
        {"IntroduccindeIncidenciasdelaAplicacin1", &TfSMQEMENU::IntroduccindeIncidenciasdelaAplicacin1Click},
        {"ConsultadeIncidenciasdelaAplicacin1", &TfSMQEMENU::ConsultadeIncidenciasdelaAplicacin1Click},
        {"MonitordeSesionesdeMovilidad1", &TfSMQEMENU::MonitordeSesionesdeMovilidad1Click},
        // The version download.
        {"DescargadelaUltimaVersindeQuorixERP1", &TfSMQEMENU::DescargadelaUltimaVersindeQuorixERP1Click},
        // The e-mail formats of a company.
        {"ConfiguracindeFormatosdeCorreoElectrnico1", &TfSMQEMENU::ConfiguracindeFormatosdeCorreoElectrnico1Click},
        // Which fields of responsibility each company table asks for.
        {"ConfiguracindeResponsabilidadDocumental1", &TfSMQEMENU::ConfiguracindeResponsabilidadDocumental1Click},
    };
    // Each item gets a lambda that holds the form and the member pointer. A new Propia row needs
    // its pair in the list above as well, or it would be enabled but do nothing when clicked. A
    // pair whose name has no row would make Item return null.
    for (const auto& [nombre, metodo] : propios)
        Item(QString::fromLatin1(nombre))->OnClick = [this, metodo](TComponent* s) { (this->*metodo)(s); };
}

void TfSMQEMENU::FormCreate(TComponent*)
{
    // Marks the first show as still to come; FormShow clears it.
    EsFormCreate = true;
    // The form set-up may replace it with the frame's, which calls FormResize too.
    OnResize = [this](TComponent* Sender) { FormResize(Sender); };
    Screen()->OnActiveFormChange = [this] { RefrescarFormularioActivo(); };
    // Overrides the caption from DefinicionMenu, so the version text is changed here and not in
    // the table.
    Item(QStringLiteral("LoNuevodelaVersin1"))->SetCaption(QStringLiteral("Lo Nuevo de la Versión 26 Wexo"));
}

void TfSMQEMENU::FormShow(TComponent*)
{
    // Only the first show logs in and builds the launcher.
    if (!EsFormCreate)
        return;
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
    // The tabbed interface's bar of windows goes between the menu and the client area.
    auto* caja = qobject_cast<QVBoxLayout*>(layout());
    // Only direct children are searched, so a widget of the same name deeper in the window is not
    // taken. The indexOf test below skips a bar that the layout already holds.
    if (QWidget* pestanas = findChild<QWidget*>(QStringLiteral("FTabsBarMainForm"), Qt::FindDirectChildrenOnly))
        if (caja && caja->indexOf(pestanas) < 0) {
            // Fixed at its present height so that the layout gives the spare room to the client
            // area and not to the bar.
            pestanas->setFixedHeight(pestanas->height());
            caja->insertWidget(0, pestanas);
        }
    // Cleared before the access check, so a refused user is not checked again on a later show.
    // ConfiguracindeAplicaciones1Click also reads it before it rebuilds the launcher.
    EsFormCreate = false;
    Configuracion->Close();
    Empresa->Close();

    EmpezarImagenesLanzador();
    // A missing data module counts as refused access. The close is queued because the window is
    // still inside its own show event here.
    if (!ModuloDatos || !ModuloDatos->AccesoAutorizado(CodigoUsuarioActual)) {
        // Closed once the show is over; the program ends.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        ApplicationTerminate();
        return;
    }

    // Applies the pending layout at once. The bar may just have been inserted, and without this
    // step the width and height read next could still be those from before it.
    if (layout())
        layout()->activate();
    FormClientWidth = ClienteMDI->width();
    FormClientHeight = ClienteMDI->height();
    ConstruirMenuAplicaciones();
    // Sets the available items to enabled again, whatever state the steps above left them in. Rows
    // that Disponible rejects are not touched.
    for (const TDefinicionItem& d : DefinicionMenu)
        if (Disponible(d))
            Item(QString::fromLatin1(d.nombre))->SetEnabled(true);
    // Comes last, so that the menu and the launcher are ready before a question or the update
    // itself holds the user up.
    PreguntarActualizacionPendiente();
}

// Decides whether the pending mark stays in the INI file. It is written back as SI in two cases:
// the user accepts but no update runs, or declines and then asks to keep it pending. Answering NO
// to both questions writes NO, and the next start does not ask.
void TfSMQEMENU::PreguntarActualizacionPendiente()
{
    const QString clave = QStringLiteral("ActualizacionBDPendiente");
    // Anything other than an exact SI ends here, without a question and without writing to the
    // file.
    if (TModuloDatos::LeerValorArchivoINI(ArchivoINI, clave, QStringLiteral("NO")) != QLatin1String("SI"))
        return;
    QString grabar = QStringLiteral("NO");
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Tiene pendiente la actualización de las bases de datos. ¿Desea iniciar la "
                                       "actualización en este momento?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI")) {
        // Pending until an update has really run.
        if (!ActualizacionBaseDatos())
            grabar = QStringLiteral("SI");
    } else {
        // The variable is used for both questions, so it is emptied to keep the first answer from
        // passing for the second.
        respuesta.clear();
        MensajeConfirmacion(QStringLiteral("¿Desea dejar pendiente la actualización?"), QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            grabar = QStringLiteral("SI");
    }
    // A failed write is only reported, so the program still starts. The platform's Exception
    // carries its text in Message(), while other exceptions give it through what().
    try {
        TModuloDatos::GrabarValorArchivoINI(ArchivoINI, QStringLiteral("Actualización de la Base de Datos"), clave,
                                            grabar);
    } catch (const Exception& e) {
        MensajeAviso(e.Message());
    } catch (const std::exception& e) {
        MensajeAviso(QString::fromUtf8(e.what()));
    }
}

// Returns true only when the assistant has left a message in MensajeActualizacionBD. Missing
// rights, other sessions, a declined question or an assistant closed without a message all give
// false, which keeps a pending update pending.
bool TfSMQEMENU::ActualizacionBaseDatos()
{
    if (!Administrador())
        return false;
    // The limit is 1 and not 0 because this program's own session is counted: 1 means it is alone,
    // 2 that something else is connected.
    if (TModuloDatos::GetNumeroSesionesActivas(QString()) > 1) {
        MensajeInformacion(QStringLiteral("¡Hay otros usuarios utilizando la aplicación, o bien, tiene Vd. otras "
                                          "aplicaciones abiertas. Debe cerrar todas las aplicaciones para utilizar "
                                          "esta opción."));
        return false;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de que desea Actualizar la Base de Datos?"), QStringLiteral("NO"),
                        respuesta);
    // Only an exact SI goes on; any other answer, an empty one included, leaves the database as it
    // is.
    if (respuesta != QLatin1String("SI"))
        return false;
    // The update works on its own connection while nothing holds the tables open.
    TComponent* propietario = ModuloDatos ? ModuloDatos->Owner() : nullptr;
    // The owner was read just above because the module cannot be asked for it after this. Deleting
    // a null pointer does nothing, so a missing module needs no test.
    delete ModuloDatos;
    // Emptied so that text from an earlier run is not taken as proof that this one did something.
    MensajeActualizacionBD.clear();
    {
        // The inner block destroys the assistant before the database is activated again and the
        // data module is made anew.
        TfGENEACTS asistente(nullptr);
        asistente.ShowModal();
    }
    // Goes back to company 0, the model database. A failure is shown but does not return, so the
    // data module is still created below.
    try {
        if (fGENEINIC)
            fGENEINIC->ActivarBaseDatosEmpresa(0);
    } catch (const Exception& e) {
        MensajeError(e.Message());
    }
    // Takes the place of the module deleted above, under the same owner, or under the application
    // when there was none.
    new TModuloDatos(propietario ? propietario : Application());
    const bool ejecutada = !MensajeActualizacionBD.isEmpty();
    // The incident is recorded only for an update that left a message, and only after the new data
    // module exists.
    if (ejecutada && fGENEINIC)
        fGENEINIC->GeneracionIncidenciaAplicacion(
            QStringLiteral("Actualización de la Base de Datos.\r\n") + MensajeActualizacionBD, QString(), this);
    return ejecutada;
}

// A missing data module counts as no rights. The handlers that call this simply return on false
// and show nothing themselves.
bool TfSMQEMENU::Administrador() const
{
    return ModuloDatos && ModuloDatos->EsUsuarioAdministrador(CodigoUsuarioActual, QString());
}

// Runs on each activation, not just the first, so the theme's background is applied again every
// time the window comes to the front. Without the frame only the repaint happens.
void TfSMQEMENU::FormActivate(TComponent*)
{
    update();
    if (!fGENEINIC)
        return;
    fGENEINIC->AsignarBackgroundTema(this);
    fGENEINIC->MainFormActivateStandard(this);
}

// Just repaints. The sizes are handled by the layout and by eventFilter.
void TfSMQEMENU::FormResize(TComponent*) { update(); }

void TfSMQEMENU::FormClose(TComponent* Sender)
{
    if (fGENEINIC)
        fGENEINIC->FormCloseMenu(this, Sender);
}

void TfSMQEMENU::closeEvent(QCloseEvent* event)
{
    // The close question first; the close handler runs only for a close
    // that goes ahead.
    TForm::closeEvent(event);
    // A refused close leaves the window and the program running; neither the close handler nor the
    // terminate call is reached.
    if (!event->isAccepted())
        return;
    // Guards against re-entry. If FormClose itself leads to another close, that inner call finds
    // the flag set and skips the handler instead of running it twice.
    if (!m_cerrando) {
        m_cerrando = true;
        FormClose(this);
        m_cerrando = false;
    }
    // Closing the main window ends the program.
    ApplicationTerminate();
}

// Passes sizes down in two steps. When the viewport becomes 800 by 600, Panel1 is set to the same
// rectangle, and the resize event this causes on Panel1 then sizes Image1. Events are only
// observed: each one still goes to the base class, whose result is returned.
bool TfSMQEMENU::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (ClienteMDI && watched == ClienteMDI->viewport())
            Panel1->setGeometry(ClienteMDI->viewport()->rect());
        else if (watched == Panel1)
            Image1->setGeometry(Panel1->rect());
    }
    return TForm::eventFilter(watched, event);
}

void TfSMQEMENU::VerMenu1Click(TComponent*)
{
    VerMenu1->SetChecked(!VerMenu1->Checked());
    // Null takes the menu off the form and the same MainMenu1 is put back later. The popup menu
    // does not depend on the bar, so it remains the way to bring the menu back.
    SetFormMenu(this, VerMenu1->Checked() ? MainMenu1 : nullptr);
}

// Goes through close() so that closeEvent can still ask its question and be refused.
void TfSMQEMENU::Salir1Click(TComponent*) { close(); }

void TfSMQEMENU::AcercadelGestordeAplicaciones1Click(TComponent*)
{
    TfGENEACER acerca(Application());
    // The prefix and the caption go through GetMsgIdioma as two separate texts and are then
    // joined, while the product name below shows the caption as it stands.
    acerca.SetCaption(TModuloDatos::GetMsgIdioma(QStringLiteral("Acerca de Quorix ERP - "), QString(), QString()) +
                      TModuloDatos::GetMsgIdioma(Caption(), QString(), QString()));
    acerca.NombreProducto->SetCaption(Caption());
    acerca.ShowModal();
}

void TfSMQEMENU::RefrescarFormularioActivo()
{
    // The active child is tested as well as the count, since children can exist while none of them
    // is active.
    if (MDIChildCount() > 0)
        if (TForm* hijo = ActiveMDIChild())
            hijo->update();
}

// Administrator only: the forms of the scheduled tasks, modal.
void TfSMQEMENU::GestindeCopiasdeSeguridad1Click(TComponent*)
{
    if (!Administrador())
        return;
    // A local object, so the form is destroyed when the handler returns after the modal loop. The
    // other tools here are opened the same way.
    TfGENEBSQL forma(Application());
    forma.ShowModal();
}

void TfSMQEMENU::GestindeTareasVelnaNetExchange1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENETVNE forma(Application());
    forma.ShowModal();
}

// Open to every user: unlike the neighbouring tools, this one does not call Administrador.
void TfSMQEMENU::estdeRendimientodelSistema1Click(TComponent*)
{
    TfGENETEST forma(Application());
    forma.ShowModal();
}

// Administrator only, with no other program connected, after the question.
void TfSMQEMENU::ConversordeJuegosdeCaracteres1Click(TComponent*)
{
    if (!Administrador())
        return;
    // The same limit as in ActualizacionBaseDatos: the program's own session counts as 1, so only
    // a count of 2 or more stops the conversion.
    if (TModuloDatos::GetNumeroSesionesActivas(QString()) > 1) {
        MensajeInformacion(QStringLiteral("¡Hay otros usuarios utilizando la aplicación, o bien, tiene Vd. otras "
                                          "aplicaciones abiertas. Debe finalizar todas las aplicaciones para utilizar "
                                          "esta opción."));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer seguir con la Conversión de Caracteres ?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    TfGENECCHR forma(Application());
    forma.ShowModal();
}

void TfSMQEMENU::CamposdeUsuarioPersonalizadosClick(TComponent*)
{
    if (!Administrador())
        return;
    TfGENECAUS campos(Application());
    campos.ShowModal();
}

void TfSMQEMENU::Empresas1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENEEMPR empresas(Application());
    empresas.ShowModal();
}

void TfSMQEMENU::ConfiguracindeInternacionalizacin1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENEIDMA idiomas(Application());
    idiomas.ShowModal();
}

void TfSMQEMENU::ConfiguracindeFormatosdeCorreoElectrnico1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENEEFMT formatos(Application());
    // A cancelled company choice closes the form unshown.
    if (formatos.EmpresaElegida())
        formatos.ShowModal();
}

void TfSMQEMENU::ConfiguracindeResponsabilidadDocumental1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENECRES responsabilidad(Application());
    // The company has already been chosen, or the choice cancelled, by the time the constructor
    // returns. On false the form is destroyed without being shown.
    if (responsabilidad.EmpresaElegida())
        responsabilidad.ShowModal();
}

void TfSMQEMENU::ConfiguracindeAplicaciones1Click(TComponent*)
{
    if (!Administrador())
        return;
    {
        // The block destroys the form before the launcher is rebuilt. The rebuild is skipped while
        // the first show is still pending, because FormShow will build the launcher itself.
        TfGENECONF configuracion(Application());
        configuracion.ShowModal();
    }
    // The launcher shows what the form left in CONFAPLI.
    if (!EsFormCreate)
        ConstruirMenuAplicaciones();
}

void TfSMQEMENU::ConfiguracindeUsuarios1Click(TComponent*)
{
    if (!Administrador())
        return;
    TfGENEUSER usuarios(Application());
    usuarios.ShowModal();
}

void TfSMQEMENU::AyudadelGestordeAplicaciones1Click(TComponent*)
{
    QString nombre = Caption();
    const QString prefijo = QStringLiteral("Quorix ERP - ");
    // Leaves the part after the product name, "Gestor de Aplicaciones Comerciales e Industriales"
    // for the standard title, as the caption to look up in the help-topic map. A caption without
    // the prefix is passed on whole.
    if (nombre.startsWith(prefijo))
        nombre = nombre.mid(prefijo.size());
    AbrirAyudaAplicacion(nombre);
}
