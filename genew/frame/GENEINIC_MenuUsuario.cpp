// The user's own entries of the main menu (his saved queries under
// "Adicional", his custom reports under "Informes"), what they open, and the
// personal configuration.
#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TForm.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>

using namespace aspecto;

namespace {

// The Tag that tells the entries this routine added.
constexpr int TagMenuUsuario = 100;

// A menu line's height at 96 dots per inch.
constexpr int AlturaLineaMenu = 20;

QString SinAmpersand(QString Texto) { return Texto.remove(u'&'); }

// A top-level item by caption, "&" and case ignored.
TMenuItem* ItemPorCaption(TMenuItem* Raiz, const QString& Caption)
{
    for (int i = 0; i < Raiz->Count(); ++i)
        if (SinAmpersand(Raiz->Items(i)->Caption()).compare(Caption, Qt::CaseInsensitive) == 0)
            return Raiz->Items(i);
    return nullptr;
}

// Matches the component name exactly, case included, among the root's direct children only. The
// name stays the same when the visible caption changes, so it is what the adding steps and the
// click handler go by.
TMenuItem* ItemPorNombre(TMenuItem* Raiz, const QString& Nombre)
{
    for (int i = 0; i < Raiz->Count(); ++i)
        if (Raiz->Items(i)->Name() == Nombre)
            return Raiz->Items(i);
    return nullptr;
}

// The top-level item an entry hangs from.
TMenuItem* ItemSuperior(TMenuItem* Item)
{
    // The climb stops at the item whose parent is the root, which has no parent itself. For an
    // entry inside a submenu of Informes1 it passes the submenu and ends at Informes1. A null item
    // gives null.
    while (Item && Item->Parent() && Item->Parent()->Parent())
        Item = Item->Parent();
    return Item;
}

// Opens the form of the class through the data module; the form or null.
TForm* AbrirPrograma(const QString& Clase, const QString& Nombre, const QString& Opciones)
{
    TForm* form = nullptr;
    if (!TModuloDatos::LlamarPrograma(Clase, form, Nombre, Opciones))
        return nullptr;
    return form;
}

} // namespace

// Can be run again on the same menu: entries of an earlier run are deleted by their Tag before new
// ones are added. The lists are asked for CodigoUsuarioActual, not for the user passed in.
void TfGENEINIC::PersonalizarMenuUsuario(const QString& CodUsuario, const QString& Aplicacion,
                                         TMainMenu* MenuPrincipal)
{
    Q_UNUSED(CodUsuario);
    if (!MenuPrincipal)
        return;
    TMenuItem* raiz = MenuPrincipal->Items();
    // Counting down keeps the remaining indexes valid while deleted items leave the list. These
    // menus are found by caption and the additions below by component name, so a menu needs both
    // to match for its old entries to be replaced.
    for (const QString& titulo : {QStringLiteral("Adicional"), QStringLiteral("Informes")})
        if (TMenuItem* item = ItemPorCaption(raiz, titulo))
            for (int i = item->Count() - 1; i >= 0; --i)
                if (item->Items(i)->Tag() == TagMenuUsuario)
                    delete item->Items(i);

    const bool estilo = ModoEstilo();
    // Adds one entry at the end of Padre; a null Click makes a plain separator. The item is owned
    // by the menu's owner, so nothing here frees it.
    auto anadir = [&](TMenuItem* Padre, const QString& Caption, const QString& Icono, void (TfGENEINIC::*Click)(TComponent*)) {
        auto* item = new TMenuItem(MenuPrincipal->Owner());
        item->SetCaption(Caption);
        item->SetTag(TagMenuUsuario);
        if (Click) {
            // The item belongs to the menu's owner and may outlive this frame. The guarded pointer
            // turns a click into a no-op once the frame is gone.
            QPointer<TfGENEINIC> marco(this);
            item->OnClick = [marco, Click](TComponent* s) {
                if (marco)
                    (marco.data()->*Click)(s);
            };
        }
        if (estilo && !Icono.isEmpty())
            AsignarIcono(Icono, item->Bitmap());
        Padre->Add(item);
    };

    // The saved titles come as one text, one title per line. The separator is added only when
    // there is something to put under it.
    if (TMenuItem* adicional = ItemPorNombre(raiz, QStringLiteral("Adicional1"))) {
        const QStringList consultas = TStringList::TextLines(
            TModuloDatos::GetFormatosPersonalizados(CodigoUsuarioActual, Aplicacion, QStringLiteral("ConsultasSQL")));
        if (!consultas.isEmpty())
            anadir(adicional, QStringLiteral("-"), QString(), nullptr);
        for (const QString& titulo : consultas)
            anadir(adicional, titulo, QStringLiteral("mbSQL2"), &TfGENEINIC::ItemMenuUsuarioOnClick);
    }
    if (TMenuItem* informes = ItemPorNombre(raiz, QStringLiteral("Informes1"))) {
        // The separator and the configuration entry are added even when the user has no reports.
        // With two reports the menu grows by five items: separator, configuration, separator and
        // the two titles.
        anadir(informes, QStringLiteral("-"), QString(), nullptr);
        anadir(informes, QStringLiteral("Configuración de Informes Personalizados"), QStringLiteral("mbConfigurar"),
               &TfGENEINIC::ItemConfiguracionInformesPersonalizadosOnClick);
        const QStringList titulos = TStringList::TextLines(TModuloDatos::GetFormatosPersonalizados(
            CodigoUsuarioActual, Aplicacion, QStringLiteral("GeneradorInformes")));
        if (!titulos.isEmpty())
            anadir(informes, QStringLiteral("-"), QString(), nullptr);
        for (const QString& titulo : titulos)
            anadir(informes, titulo, QStringLiteral("mbImprimir2"), &TfGENEINIC::ItemMenuUsuarioOnClick);
    }

    // Done after the entries are in place, so the top-level menus are handed over with their new
    // children.
    if (estilo) {
        MenuPrincipal->SetOwnerDraw(true);
        for (int i = 0; i < raiz->Count(); ++i)
            AsignarDrawItem(raiz->Items(i));
    }

    const QScreen* pantalla = QGuiApplication::primaryScreen();
    // Must come last, since the breaks depend on the final number of entries. A screen 1080 high
    // with a line of 20 gives 54 rows; with no screen the 0 makes the call return at once.
    AsignarSaltosColumna(MenuPrincipal, pantalla ? pantalla->geometry().height() / ScaleValue(AlturaLineaMenu) : 0);
}

void TfGENEINIC::AsignarSaltosColumna(TMainMenu* Menu, int Filas)
{
    if (!Menu || Filas <= 0)
        return;
    TMenuItem* raiz = Menu->Items();
    for (int i = 0; i < raiz->Count(); ++i) {
        TMenuItem* item = raiz->Items(i);
        if (item->Count() <= Filas)
            continue;
        // Breaks fall at every multiple of Filas: with 54 rows and 120 entries, items 54 and 108
        // start new columns, which makes three. A menu of exactly 54 entries was skipped above and
        // stays in one column.
        for (int j = Filas; j < item->Count(); j += Filas)
            item->Items(j)->SetBreak(mbBarBreak);
    }
}

// Shared by queries and reports: the caption says which one to open, and the name of the top-level
// menu says of which kind it is.
void TfGENEINIC::ItemMenuUsuarioOnClick(TComponent* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    QString titulo = item->Caption();
    if (const qsizetype amp = titulo.indexOf(u'&'); amp >= 0)
        titulo.remove(amp, 1);
    TMenuItem* padre = ItemSuperior(item);
    const QString nombrePadre = padre ? padre->Name() : QString();

    // An open window with the same title is closed first, so the entry is opened afresh. The loop
    // ends after one, as closing changes the list being walked.
    if (TForm* principal = FormularioPrincipal())
        for (int i = principal->MDIChildCount() - 1; i >= 0; --i) {
            TForm* hijo = principal->MDIChildren(i);
            if (hijo && hijo->Caption() == titulo) {
                TModuloDatos::CerrarForm(hijo, QStringLiteral("Delay=0"));
                break;
            }
        }

    // AbrirPrograma is given no title, so it is left in InformeSeleccionado, and this has to
    // happen before the form is created.
    if (nombrePadre == QLatin1String("Informes1")) {
        InformeSeleccionado = titulo;
        AbrirPrograma(QStringLiteral("TfGENEUINF"), QStringLiteral("fGENEUINF"), QStringLiteral("Create"));
    } else if (nombrePadre == QLatin1String("Adicional1")) {
        // The query is started by method name, so this code needs no knowledge of the form's
        // class. The method must be invokable with one QString; the direct connection runs it
        // before this handler returns.
        if (TForm* consulta = AbrirPrograma(QStringLiteral("TfGENEUSQL"), QStringLiteral("fGENEUSQL"),
                                            QStringLiteral("Create")))
            QMetaObject::invokeMethod(consulta, "EjecutarConsultaSQL", Qt::DirectConnection, Q_ARG(QString, titulo));
    }
}

void TfGENEINIC::ItemConfiguracionInformesPersonalizadosOnClick(TComponent* Sender)
{
    // Two checks must pass: the user has to be a configurator, and then needs access to the
    // program under the title taken from the menu entry.
    if (!ModuloDatos || !ModuloDatos->EsUsuarioConfigurador(CodigoUsuarioActual, QString()))
        return;
    const QString titulo = TModuloDatos::ExtraerCaptiondeArbol(Sender);
    if (ModuloDatos->AccesoProgramaAutorizado(CodigoUsuarioActual, titulo, QString()))
        AbrirPrograma(QStringLiteral("TfGENECINF"), QStringLiteral("fGENECINF"), QString());
}

void TfGENEINIC::ConfiguracionPersonalManager()
{
    // Access is looked up under this fixed title, so it must stay equal to the one the permissions
    // use. Without a data module nothing opens.
    if (ModuloDatos &&
        ModuloDatos->AccesoProgramaAutorizado(CodigoUsuarioActual, QStringLiteral("Configuración Personal"), QString()))
        AbrirPrograma(QStringLiteral("TfGENECUSR"), QStringLiteral("fGENECUSR"), QString());
}
