// The side menu of the "Lateral" mode (the main menu as groups of entries
// and the user's favourite options), the search over the menu options, the
// window menu of styled mode, the drawing of menu items and the parameter
// forms' closing.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/os/Sistema.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TGroupBar.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

using namespace aspecto;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The parameter is a copy, so the caller's caption keeps its accelerator mark.
QString SinAmpersand(QString Texto) { return Texto.remove(u'&'); }

// Top-level items that hold no options of their own.
bool EsGrupoExcluido(const TMenuItem* Item)
{
    return Item->Caption() == QLatin1String("-") || Item->Caption() == QLatin1String("&Ventana");
}

// Options never offered: leaving the program, changing company and the
// personal configuration.
bool EsOpcionReservada(const TMenuItem* Item)
{
    // Marks are removed first, so "&Salir" and "Sa&lir" both match.
    const QString titulo = SinAmpersand(Item->Caption());
    return titulo == QLatin1String("Salir") || titulo == QLatin1String("Cambio de Empresa") ||
           titulo == QStringLiteral("Configuración Personal");
}

QFont FuenteMenuLateral()
{
    QFont fuente = FuenteAplicacion.value_or(QFont());
    // A font sized in pixels reports -1 points, so 9 stands in before scaling.
    const int puntos = fuente.pointSize() > 0 ? fuente.pointSize() : 9;
    fuente.setPointSize(TfGENEINIC::ScaleValue(puntos));
    return fuente;
}

// The lookup is repeated on each call and gives null when the main form or the component is
// missing or has another type. Callers test the result rather than assume the side menu exists.
template <typename T>
T* DelPrincipal(const char* Nombre)
{
    TForm* principal = FormularioPrincipal();
    return principal ? dynamic_cast<T*>(BuscarComponente(principal, QLatin1String(Nombre), true)) : nullptr;
}

// Keeps the side panel along the form's left edge, below its menu bar,
// and the form's own layout clear of it.
class AjustePanelLateral : public QObject {
public:
    // The panel is the parent, so this object and its event filter go away with it. The left
    // margin is added to once, here, which means a second instance on the same form would push the
    // layout over twice.
    AjustePanelLateral(TForm* Form, QWidget* Panel) : QObject(Panel), m_form(Form), m_panel(Panel)
    {
        Form->installEventFilter(this);
        if (QLayout* capa = Form->layout()) {
            QMargins margenes = capa->contentsMargins();
            margenes.setLeft(margenes.left() + Panel->width());
            capa->setContentsMargins(margenes);
        }
        Colocar();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false afterwards lets the form still handle the event itself.
        if (watched == m_form && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            Colocar();
        return false;
    }

private:
    void Colocar()
    {
        // A hidden or absent menu bar takes no height. With a form 600 high and a bar of 22, the
        // panel starts at 22 and is 578 high; qMax avoids a negative height on a very small form.
        int arriba = 0;
        if (QMenuBar* barra = m_form->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            barra && barra->isVisible())
            arriba = barra->height();
        m_panel->setGeometry(0, arriba, m_panel->width(), qMax(0, m_form->height() - arriba));
        m_panel->raise();
    }

    TForm* m_form;
    QWidget* m_panel;
};

// A toolbar button: "*" before the caption asks for the themed icon alone.
TSpeedButton* CrearBotonMenuLateral(TfGENEINIC* Marco, TForm* Form, QWidget* Barra, const QString& Nombre,
                                    const QString& Hint, const QString& Caption, bool Conmutable)
{
    auto* boton = new TSpeedButton(Form, Barra);
    boton->SetName(Nombre);
    boton->setToolTip(Hint);
    boton->setFont(FuenteMenuLateral());
    QString titulo = Caption;
    titulo.remove(u'*');
    QPixmap icono;
    // The switch button is always shown by its text, since that text changes with the list on
    // view.
    if (Nombre != QLatin1String("pbConmutarMenu"))
        Marco->AsignarIcono(Nombre, icono);
    // Without an icon the caption is kept, so "*CF" falls back to showing "CF" instead of an empty
    // button.
    if (!icono.isNull()) {
        boton->SetGlyph(icono);
        if (Caption.startsWith(u'*'))
            titulo.clear();
    }
    boton->SetCaption(titulo);
    // The height is that of the bar less its upper and lower margins, and must follow the values
    // used in CreacionMenuLateral. At a scale of one it is 28 - 2 * 3 = 22, giving 22 by 22 for
    // icon buttons and 66 by 22 for text ones.
    const int alto = TfGENEINIC::ScaleValue(28) - 2 * TfGENEINIC::ScaleValue(3);
    // Caption is tested here, not titulo, because the asterisk has already been taken out of
    // titulo.
    if (Caption.startsWith(u'*') || Caption.isEmpty()) {
        boton->SetFlat(true);
        boton->setFixedSize(alto, alto);
    } else {
        boton->SetFlat(false);
        boton->setFixedSize(3 * alto, alto);
    }
    boton->setCheckable(Conmutable);
    Barra->layout()->addWidget(boton);
    return boton;
}

// The lines of a section of an INI-like text (blank lines left out).
QStringList LineasSeccion(const QString& Texto, const QString& Seccion)
{
    QStringList lineas;
    bool dentro = false;
    for (const QString& linea : TStringList::TextLines(Texto)) {
        const QString limpia = linea.trimmed();
        if (limpia.startsWith(u'[') && limpia.endsWith(u']')) {
            // Each header switches reading on or off, so a section that appears twice gives the
            // lines of both blocks. Names match in any case of letters.
            dentro = limpia.mid(1, limpia.size() - 2).compare(Seccion, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (dentro && !limpia.isEmpty())
            lineas << limpia;
    }
    return lineas;
}

// The text with the section's block taken out and the new one at its end.
QString SustituirSeccion(const QString& Texto, const QString& Seccion, const QStringList& Lineas)
{
    // With "[A] x [B] y" on separate lines, replacing A by z gives [B], y, a blank line, [A], z.
    // Other sections keep their order, and the replaced one moves to the end even if it was first
    // or did not exist.
    QStringList resultado;
    bool dentro = false;
    for (const QString& linea : TStringList::TextLines(Texto)) {
        const QString limpia = linea.trimmed();
        if (limpia.startsWith(u'[') && limpia.endsWith(u']'))
            dentro = limpia.mid(1, limpia.size() - 2).compare(Seccion, Qt::CaseInsensitive) == 0;
        // The header sets the flag before this test, so the old header line is dropped along with
        // its contents.
        if (dentro)
            continue;
        // Blank lines at the start are dropped and runs of them shrink to one, so repeated saves
        // do not make the text grow.
        if (limpia.isEmpty() && (resultado.isEmpty() || resultado.last().trimmed().isEmpty()))
            continue;
        resultado << linea;
    }
    // Trailing blanks go first and exactly one is put back, which keeps a single separating line
    // before the new section.
    while (!resultado.isEmpty() && resultado.last().trimmed().isEmpty())
        resultado.removeLast();
    if (!resultado.isEmpty())
        resultado << QString();
    resultado << QLatin1Char('[') + Seccion + QLatin1Char(']');
    resultado << Lineas;
    return resultado.join(CRLF) + CRLF;
}

// Compared as the locale does ignoring case and accents ("ñ" as "n").
QString ClaveComparacion(const QString& Texto)
{
    // Form D splits an accented letter into its base and a combining mark, and the loop then drops
    // the marks: "Configuración" gives "configuracion".
    const QString descompuesto = Texto.normalized(QString::NormalizationForm_D);
    QString clave;
    clave.reserve(descompuesto.size());
    for (const QChar c : descompuesto)
        if (c.category() != QChar::Mark_NonSpacing)
            clave += c;
    return clave.toCaseFolded();
}

} // namespace

QString TfGENEINIC::RutaOpcionMenu(TMenuItem* Item)
{
    // This path without accelerator marks is the key that favourites are saved under and that the
    // search looks up, so renaming or moving an option breaks its link with a saved favourite.
    return SinAmpersand(TModuloDatos::ExtraerCaptiondeArbol(Item));
}

QString TfGENEINIC::SeccionFavoritos()
{
    // Program and company both take part: a program file named "app" with company 3 uses section
    // "app_3", so each pair has its own favourites inside one text per user.
    return QFileInfo(ArchivoEjecutable()).completeBaseName() + QLatin1Char('_') + QString::number(CodigoEmpresaActual);
}

QStringList TfGENEINIC::LeerFavoritos()
{
    return LineasSeccion(
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("Favoritos"), QString()),
        SeccionFavoritos());
}

void TfGENEINIC::CreacionMenuLateral(TForm* Form)
{
    // The panel's name marks the job as done, so calling this again for the same form changes
    // nothing.
    if (!Form || Form->FindComponent(QStringLiteral("PanelGroupBarMenu")))
        return;
    TCursorEspera espera;
    auto* panel = new TPanel(Form, Form);
    panel->SetName(QStringLiteral("PanelGroupBarMenu"));
    panel->SetBevelOuter(bvNone);
    // The width has to be set before AjustePanelLateral is created, since that object reads it for
    // the form's margin.
    panel->resize(2 * DesplazamientoMenuLateral, Form->height());
    auto* capa = new QVBoxLayout(panel);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    auto* barra = new TPanel(Form, panel);
    barra->SetName(QStringLiteral("ToolBarGroupBarMenu"));
    barra->SetBevelOuter(bvNone);
    barra->setFixedHeight(ScaleValue(28));
    auto* botones = new QHBoxLayout(barra);
    const int margen = ScaleValue(3);
    botones->setContentsMargins(margen, margen, margen, margen);
    botones->setSpacing(margen);
    capa->addWidget(barra);

    // The component names given to the buttons are also keys: AsignarIcono receives them, and the
    // switching methods find pbConmutarMenu by name.
    CrearBotonMenuLateral(this, Form, barra, QStringLiteral("pbConfigurar"), QStringLiteral("Configurar Favoritos"),
                          QStringLiteral("*CF"), false)
        ->OnClick = [this](TComponent*) { ConfigurarFavoritos(); };
    CrearBotonMenuLateral(this, Form, barra, QStringLiteral("pbExpandir"),
                          QStringLiteral("Expandir todos los grupos"), QStringLiteral("*EX"), false)
        ->OnClick = [this](TComponent*) { ExpandirGruposMenuLateral(true); };
    CrearBotonMenuLateral(this, Form, barra, QStringLiteral("pbCompactar"),
                          QStringLiteral("Colapsar todos los grupos"), QStringLiteral("*CO"), false)
        ->OnClick = [this](TComponent*) { ExpandirGruposMenuLateral(false); };
    CrearBotonMenuLateral(this, Form, barra, QStringLiteral("pbBuscar"),
                          QStringLiteral("Buscar Opción de Menú (Alt + F11)"), QStringLiteral("*BU"), false)
        ->OnClick = [this](TComponent* s) { pbBuscarOpcionMenu(s); };
    CrearBotonMenuLateral(this, Form, barra, QStringLiteral("pbConmutarMenu"),
                          QStringLiteral("Conmutar Menú/Favoritos"), QStringLiteral("Menú"), true)
        ->OnClick = [this](TComponent*) { ConmutarMenuFavoritos(); };
    // The stretch takes up the spare width, so the buttons stay together on the left.
    botones->addStretch(1);

    const QFont fuente = FuenteMenuLateral();
    auto* menu = new TGroupBar(Form, panel);
    menu->SetName(QStringLiteral("GroupBarMenu"));
    menu->GroupBorderSize = 8;
    menu->setFont(fuente);
    // Both bars start hidden, and MostrarBarraMenuLateral later shows one of them once they are
    // filled.
    menu->hide();
    capa->addWidget(menu, 1);
    // Without a main menu there is no favourites bar, and the methods that need both bars then
    // return early. The image list is created once and shared by the two.
    if (BuscarComponente(FormularioPrincipal(), QStringLiteral("MainMenu1"), true)) {
        if (!ImagenesMenuLateral) {
            ImagenesMenuLateral = new TImageList(this);
            ImagenesMenuLateral->SetWidth(16);
            ImagenesMenuLateral->SetHeight(16);
        }
        menu->Images = ImagenesMenuLateral;
        auto* favoritos = new TGroupBar(Form, panel);
        favoritos->SetName(QStringLiteral("GroupBarFavoritos"));
        favoritos->GroupBorderSize = 8;
        favoritos->setFont(fuente);
        favoritos->Images = ImagenesMenuLateral;
        favoritos->hide();
        capa->addWidget(favoritos, 1);
    }
    // No pointer is kept because the panel owns the object.
    new AjustePanelLateral(Form, panel);
    panel->show();
}

void TfGENEINIC::RebuildMainMenu(TMainMenu* MainMenu)
{
    // In any other interface mode this returns at once, so callers need not check the mode.
    if (ModalidadInterfazOperativa != QLatin1String("Lateral"))
        return;
    if (!MainMenu)
        MainMenu = DelPrincipal<TMainMenu>("MainMenu1");
    if (!MainMenu)
        return;
    // Both lists must be filled before the last call, which counts the favourite entries to decide
    // which bar to show.
    ConstruirGruposMenu(MainMenu, nullptr);
    ConstruirFavoritos(MainMenu, nullptr);
    MostrarBarraMenuLateral();
}

namespace {

TGroup* NuevoGrupo(const QString& Caption)
{
    auto* grupo = new TGroup;
    grupo->Caption = Caption;
    grupo->OpenedHeight = 67;
    grupo->DividerVisible = false;
    grupo->Font = FuenteMenuLateral();
    grupo->CaptionFont = grupo->Font;
    grupo->CaptionHeight = TfGENEINIC::ScaleValue(15);
    grupo->ItemHeight = TfGENEINIC::ScaleValue(15);
    return grupo;
}

} // namespace

// One recursive walk serves both bars. With BarraMenu true it flattens the whole menu, submenu
// entries included, using Nivel as indentation; with false it takes just the options without
// children whose path is in Favoritos. A hidden item is skipped together with everything below it.
void TfGENEINIC::AgregarOpcionesGrupo(TMenuItem* Padre, TGroup* Grupo, int Nivel, bool BarraMenu,
                                      const QStringList& Favoritos, const QString& Separador)
{
    for (int i = 0; i < Padre->Count(); ++i) {
        TMenuItem* item = Padre->Items(i);
        if (!item->Visible())
            continue;
        if (BarraMenu && item->IsLine() && i != 0 && i != Padre->Count() - 1) {
            const bool repetido = !Padre->Items(i - 1)->Visible() && Grupo->Count() > 0 &&
                                  Grupo->Items(Grupo->Count() - 1)->Caption == QLatin1String("-");
            if (!repetido) {
                TGroupItem* linea = Grupo->AddItem();
                linea->Caption = Separador;
                linea->Enabled = false;
            }
            continue;
        }
        const QString ruta = RutaOpcionMenu(item);
        // The full path is compared, not the caption, so two options called "Listado" in different
        // menus are separate favourites.
        const bool incluir = BarraMenu || (item->Count() == 0 && Favoritos.contains(ruta, Qt::CaseInsensitive));
        if (incluir) {
            TGroupItem* entrada = Grupo->AddItem();
            // A favourite shows its whole path because the flat list has no parent entries to give
            // it context, and for the same reason it gets no indentation.
            entrada->Caption = BarraMenu ? item->Caption() : ruta;
            entrada->Enabled = item->Enabled();
            entrada->Visible = item->Visible();
            entrada->Hint = item->Hint();
            entrada->IndentLevel = BarraMenu ? Nivel : 0;
            // The condition groups as (own picture or BarraMenu), so only a favourite without a
            // picture borrows its parent's.
            const QPixmap& dibujo = !item->Bitmap().isNull() || BarraMenu ? item->Bitmap() : Padre->Bitmap();
            if (ImagenesMenuLateral && !dibujo.isNull())
                entrada->ImageIndex = ImagenesMenuLateral->Add(dibujo);
            // The entry keeps the menu item it stands for, which OnClickOpcionMenuLateral reads
            // back. Entries with children get no click handler, as they serve as headings.
            entrada->Tag = item;
            if (item->Count() == 0)
                entrada->OnClick = [this](TComponent* s) { OnClickOpcionMenuLateral(s); };
        }
        if (item->Count() > 0)
            AgregarOpcionesGrupo(item, Grupo, Nivel + 1, BarraMenu, Favoritos, Separador);
    }
}

void TfGENEINIC::ConstruirGruposMenu(TMainMenu* MainMenu, TGroupBar* GroupBar)
{
    if (!GroupBar)
        GroupBar = DelPrincipal<TGroupBar>("GroupBarMenu");
    if (!MainMenu || !GroupBar)
        return;
    TCursorEspera espera;
    GroupBar->ClearGroups();
    TMenuItem* raiz = MainMenu->Items();
    for (int i = 0; i < raiz->Count(); ++i) {
        TMenuItem* item = raiz->Items(i);
        if (EsGrupoExcluido(item))
            continue;
        TGroup* grupo = NuevoGrupo(SinAmpersand(item->Caption()));
        // Only the group called "Procesos" starts open. The test uses the caption with its
        // accelerator mark already removed.
        grupo->Opened = grupo->Caption == QLatin1String("Procesos");
        grupo->Enabled = item->Enabled();
        grupo->Visible = item->Visible();
        GroupBar->AddGroup(grupo);
        // The separator is a row of dots as long as the bar: with a scaled width of 300 and a dot
        // 4 wide it has 75. A zero dot width gives an empty text instead of a division by zero.
        const int punto = QFontMetrics(GroupBar->font()).horizontalAdvance(QChar(0x00B7));
        const QString separador(punto > 0 ? ScaleValue(GroupBar->width()) / punto : 0, QChar(0x00B7));
        AgregarOpcionesGrupo(item, grupo, 0, true, {}, separador);
    }
}

void TfGENEINIC::ConstruirFavoritos(TMainMenu* MainMenu, TGroupBar* GroupBar)
{
    if (!GroupBar)
        GroupBar = DelPrincipal<TGroupBar>("GroupBarFavoritos");
    if (!MainMenu || !GroupBar)
        return;
    TCursorEspera espera;
    // The stored list is read once, before the walks, and passed down to them.
    const QStringList favoritos = LeerFavoritos();
    GroupBar->ClearGroups();
    TGroup* grupo = NuevoGrupo(QStringLiteral("Favoritos"));
    grupo->Opened = true;
    GroupBar->AddGroup(grupo);
    TMenuItem* raiz = MainMenu->Items();
    // The entries of all top-level menus land in the one group, in menu order, so the order in
    // which favourites were saved does not show. A saved path that no longer matches a visible
    // option adds nothing.
    for (int i = 0; i < raiz->Count(); ++i)
        if (!EsGrupoExcluido(raiz->Items(i)))
            AgregarOpcionesGrupo(raiz->Items(i), grupo, 0, false, favoritos, QString());
}

void TfGENEINIC::MostrarBarraMenuLateral()
{
    auto* menu = DelPrincipal<TGroupBar>("GroupBarMenu");
    auto* favoritos = DelPrincipal<TGroupBar>("GroupBarFavoritos");
    if (!menu || !favoritos || !DelPrincipal<TPanel>("ToolBarGroupBarMenu"))
        return;
    menu->hide();
    favoritos->hide();
    // The first group is the one ConstruirFavoritos adds. A user without favourites gets the full
    // menu instead of an empty bar.
    const bool conFavoritos = favoritos->GroupCount() > 0 && favoritos->Groups(0)->Count() > 0;
    (conFavoritos ? favoritos : menu)->show();
    if (auto* boton = DelPrincipal<TSpeedButton>("pbConmutarMenu")) {
        // Checked means the favourites are on view, while the caption names the other list, the
        // one a click leads to.
        boton->setChecked(conFavoritos);
        boton->SetCaption(conFavoritos ? QStringLiteral("Menú") : QStringLiteral("Favoritos"));
    }
}

void TfGENEINIC::ConmutarMenuFavoritos()
{
    auto* menu = DelPrincipal<TGroupBar>("GroupBarMenu");
    auto* favoritos = DelPrincipal<TGroupBar>("GroupBarFavoritos");
    if (!menu || !favoritos)
        return;
    // The second line reads the state just set by the first, so exactly one bar ends up shown.
    // isHidden reports the bar's own setting, which isVisible would mix with that of its parents.
    menu->setVisible(menu->isHidden());
    favoritos->setVisible(menu->isHidden());
    if (auto* boton = DelPrincipal<TSpeedButton>("pbConmutarMenu")) {
        boton->setChecked(!favoritos->isHidden());
        boton->SetCaption(boton->isChecked() ? QStringLiteral("Menú") : QStringLiteral("Favoritos"));
    }
}

void TfGENEINIC::ExpandirGruposMenuLateral(bool Expandir)
{
    auto* boton = DelPrincipal<TSpeedButton>("pbConmutarMenu");
    // The button's checked state tells which bar is on view; with no button the full menu is
    // taken.
    auto* barra = DelPrincipal<TGroupBar>(boton && boton->isChecked() ? "GroupBarFavoritos" : "GroupBarMenu");
    if (barra)
        barra->OpenAll(Expandir);
}

void TfGENEINIC::OnClickOpcionMenuLateral(TComponent* Sender)
{
    auto* entrada = dynamic_cast<TGroupItem*>(Sender);
    if (!entrada)
        return;
    entrada->FontColor = TColor(0xFF0000);
    // The colour is stored in the entry and also put in the palette of its existing widget.
    // Nothing in this method sets it back.
    if (TGroup* grupo = entrada->Group(); grupo && grupo->GroupBar())
        if (QWidget* boton = grupo->GroupBar()->ItemWidget(entrada)) {
            QPalette paleta = boton->palette();
            paleta.setColor(QPalette::ButtonText, ColorToQColor(entrada->FontColor));
            boton->setPalette(paleta);
        }
    // Minimizing windows below can run other handlers, and one could delete the menu item. The
    // guarded pointer then turns null, which is why it is tested again before the click.
    QPointer<TMenuItem> item(qobject_cast<TMenuItem*>(entrada->Tag.data()));
    if (!item)
        return;
    // Windows named fGENECIAG are minimized before the option runs, except for options whose
    // caption starts with "Ayuda de".
    if (!item->Caption().startsWith(QLatin1String("Ayuda de")))
        if (TForm* principal = FormularioPrincipal())
            for (int i = 0; i < principal->MDIChildCount(); ++i) {
                TForm* hijo = principal->MDIChildren(i);
                if (hijo && hijo->Name() == QLatin1String("fGENECIAG"))
                    if (auto* ventana = qobject_cast<QMdiSubWindow*>(hijo->parentWidget()))
                        ventana->showMinimized();
            }
    if (item && item->Enabled())
        item->Click();
}

QStringList TfGENEINIC::ListarOpcionesMenu()
{
    QStringList opciones;
    auto* menu = DelPrincipal<TMainMenu>("MainMenu1");
    if (!menu)
        return opciones;
    // A std::function is used so that the lambda can call itself. It captures by reference and
    // must not outlive this call.
    std::function<void(TMenuItem*)> recorrer = [&](TMenuItem* Padre) {
        for (int i = 0; i < Padre->Count(); ++i) {
            TMenuItem* item = Padre->Items(i);
            if (!item || !item->Visible() || item->IsLine() || EsOpcionReservada(item))
                continue;
            // A submenu adds its final options but not itself, so each listed path can be run.
            // Skipping a reserved or hidden submenu skips its contents too.
            if (item->Count() > 0)
                recorrer(item);
            else
                opciones << RutaOpcionMenu(item);
        }
    };
    TMenuItem* raiz = menu->Items();
    for (int i = 0; i < raiz->Count(); ++i)
        if (!EsGrupoExcluido(raiz->Items(i)))
            recorrer(raiz->Items(i));
    return opciones;
}

void TfGENEINIC::ConfigurarFavoritos()
{
    auto* menu = DelPrincipal<TMainMenu>("MainMenu1");
    if (!menu)
        return;
    QStringList disponibles = ListarOpcionesMenu();
    const QStringList actuales = LeerFavoritos();
    // What is already a favourite leaves the available list, so no option is offered on both
    // sides. Here the match is exact, letter case included.
    for (const QString& favorito : actuales)
        disponibles.removeAll(favorito);
    QString listaA = disponibles.join(CRLF);
    QString listaB = actuales.join(CRLF);
    // The lists travel as text with one path per line, and the contents of listaB after the call
    // become the new favourites.
    IntercambiarListas(QStringLiteral("Titulo=Configuración de Favoritos") + CRLF +
                           QStringLiteral("TituloListaA=Programas Disponibles") + CRLF +
                           QStringLiteral("TituloListaB=Favoritos") + CRLF + QStringLiteral("Comportamiento=Modo1"),
                       listaA, listaB);
    // The text is read again after the exchange, so the other sections are written back as they
    // are stored now and not as they were before the user began.
    const QString texto =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("Favoritos"), QString());
    QStringList nuevos;
    for (const QString& linea : TStringList::TextLines(listaB))
        if (!linea.trimmed().isEmpty())
            nuevos << linea.trimmed();
    TModuloDatos::GrabarConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("Favoritos"),
                                             SustituirSeccion(texto, SeccionFavoritos(), nuevos));
    auto* favoritos = DelPrincipal<TGroupBar>("GroupBarFavoritos");
    // The bar is rebuilt after saving because ConstruirFavoritos reads the stored list.
    ConstruirFavoritos(menu, favoritos);
    // The favourites are shown even if the new list is empty, unlike in MostrarBarraMenuLateral,
    // so the user sees the outcome of the change.
    if (favoritos)
        favoritos->show();
    if (auto* barra = DelPrincipal<TGroupBar>("GroupBarMenu"))
        barra->hide();
    if (auto* boton = DelPrincipal<TSpeedButton>("pbConmutarMenu")) {
        boton->setChecked(true);
        boton->SetCaption(QStringLiteral("Menú"));
    }
}

TMenuItem* TfGENEINIC::BuscarOpcionMenuPorRuta(const QString& Ruta)
{
    auto* menu = DelPrincipal<TMainMenu>("MainMenu1");
    if (!menu)
        return nullptr;
    // Both sides go through ClaveComparacion, so a path typed or returned without accents or in
    // other letter case still matches.
    const QString buscada = ClaveComparacion(Ruta);
    std::function<TMenuItem*(TMenuItem*)> buscar = [&](TMenuItem* Padre) -> TMenuItem* {
        for (int i = 0; i < Padre->Count(); ++i) {
            TMenuItem* item = Padre->Items(i);
            if (!item->Visible())
                continue;
            // An item is tested before its children and the first match in menu order wins. A
            // submenu can match too, whereas ListarOpcionesMenu offers final options only.
            if (ClaveComparacion(RutaOpcionMenu(item)) == buscada)
                return item;
            if (TMenuItem* hallado = buscar(item))
                return hallado;
        }
        return nullptr;
    };
    return buscar(menu->Items());
}

void TfGENEINIC::pbBuscarOpcionMenu(TComponent* Sender)
{
    Q_UNUSED(Sender);
    if (!DelPrincipal<TMainMenu>("MainMenu1"))
        return;
    const QString ruta = BuscarYSeleccionarOpcion(QStringLiteral("Titulo=Buscar y Seleccionar una Opción de Menú"),
                                                  ListarOpcionesMenu().join(CRLF));
    // An empty path means there is nothing to run, so no message is shown.
    if (ruta.isEmpty())
        return;
    TMenuItem* item = BuscarOpcionMenuPorRuta(ruta);
    if (!item) {
        MensajeInformacion(QStringLiteral("No se ha encontrado la opción de menú ") + ruta);
        return;
    }
    // A disabled option is not the user's to run.
    if (item->Enabled())
        item->Click();
}

void TfGENEINIC::OnClickWindowMenu(TComponent* Sender)
{
    auto* ventana = dynamic_cast<TMenuItem*>(Sender);
    if (!ventana)
        return;
    // The first entry stays and the rest are rebuilt on each opening. Deleting from the end leaves
    // the remaining positions unchanged, and the loop relies on each deletion lowering Count.
    while (ventana->Count() > 1)
        delete ventana->Items(ventana->Count() - 1);
    TForm* principal = FormularioPrincipal();
    if (!principal || principal->MDIChildCount() == 0)
        return;
    // New items share the menu's owner. The handlers are assigned after each Add because
    // AsignarDrawItem only reaches items already in the menu.
    auto anadir = [&](const QString& Caption) {
        auto* item = new TMenuItem(ventana->Owner());
        item->SetCaption(Caption);
        ventana->Add(item);
        AsignarDrawItem(ventana);
        return item;
    };
    anadir(QStringLiteral("-"));
    TForm* activo = principal->ActiveMDIChild();
    // The separator is added before this loop, and the check mark is fixed now from the child
    // active at this moment.
    for (int i = 0; i < principal->MDIChildCount(); ++i) {
        TForm* hijo = principal->MDIChildren(i);
        if (!hijo)
            continue;
        TMenuItem* item = anadir(hijo->Caption());
        item->SetChecked(hijo == activo);
        item->OnClick = [this](TComponent* s) { OnClickWindowMenuSubItem(s); };
    }
}

void TfGENEINIC::OnClickWindowMenuSubItem(TComponent* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TForm* principal = FormularioPrincipal();
    if (!item || !principal)
        return;
    // A window whose own caption holds "&" is found by the caption as listed.
    const QString titulo = SinAmpersand(item->Caption());
    // The window is found by caption alone, so the first child that matches is the one brought
    // forward.
    for (int i = 0; i < principal->MDIChildCount(); ++i) {
        TForm* hijo = principal->MDIChildren(i);
        if (!hijo || (hijo->Caption() != titulo && hijo->Caption() != item->Caption()))
            continue;
        // A minimized frame has to be restored first, since show and BringToFront act on the form
        // inside it.
        if (auto* marco = qobject_cast<QMdiSubWindow*>(hijo->parentWidget()); marco && marco->isMinimized())
            marco->showNormal();
        hijo->show();
        hijo->BringToFront();
        return;
    }
}

void TfGENEINIC::AsignarDrawItem(TMenuItem* MenuItem)
{
    if (!MenuItem)
        return;
    const bool estilo = ModoEstilo();
    // Every submenu is walked. In styled mode each item gets the measuring handler, while drawing
    // is taken over just for "--" items, which are also disabled so that they cannot be chosen.
    for (int i = 0; i < MenuItem->Count(); ++i) {
        TMenuItem* item = MenuItem->Items(i);
        if (estilo)
            item->OnMeasureItem = [this](TComponent* s, int& w, int& h) { OnMeasureMenuItem(s, w, h); };
        if (item->Caption() == QLatin1String("--")) {
            item->SetEnabled(false);
            item->OnDrawItem = [this](TComponent* s, TCanvas& c, const QRect& r, bool sel) {
                OnDrawMenuItem(s, c, r, sel);
            };
        }
        AsignarDrawItem(item);
    }
}

void TfGENEINIC::OnMeasureMenuItem(TComponent* Sender, int& Width, int& Height)
{
    // Only the height is decided here; the width passed in stays as it was.
    Q_UNUSED(Width);
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    if (item->Caption() == QLatin1String("-"))
        Height = ScaleValue(8);
    else if (item->Caption() == QLatin1String("--"))
        Height = ScaleValue(4);
    else
        Height = DPIAplicacion == DPISistema ? 22 : ScaleValue(18);
}

void TfGENEINIC::OnDrawMenuItem(TComponent* Sender, TCanvas& ACanvas, const QRect& ARect, bool Selected)
{
    Q_UNUSED(Selected);
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || item->Caption() != QLatin1String("--"))
        return;
    QPainter& pintor = ACanvas.Painter();
    // The painter is shared with whoever called, so its state is saved and restored to keep this
    // pen from affecting later drawing.
    pintor.save();
    pintor.setPen(QPen(ColorToQColor(GetStyleSystemColor(clBtnShadow)), 1, Qt::SolidLine));
    // The offset of 2 is half the height of 4 that OnMeasureMenuItem gives these items, so the
    // line runs through the middle, 10 scaled units in from each side.
    const int y = ARect.top() + ScaleValue(2);
    pintor.drawLine(ARect.left() + ScaleValue(10), y, ARect.right() - ScaleValue(10), y);
    pintor.restore();
}

void TfGENEINIC::ParametrosFormClose(TForm* AForm)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Para hacer efectivos los cambios realizados puede ser necesario reiniciar la "
                                       "aplicación. ¿Desea hacerlo ahora?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer other than "SI" just closes the form and leaves the program running; the form may
    // be null.
    if (respuesta != QLatin1String("SI")) {
        if (AForm)
            AForm->close();
        return;
    }
    // The program under its own name (file names are case-sensitive here),
    // started in the installation folder it runs in now.
    if (!DirectorioTrabajo.isEmpty())
        QDir::setCurrent(DirectorioTrabajo);
    // The quotes keep a path with spaces as one argument, and the parameters this run was started
    // with follow it. The new process is launched before this one ends, so the two can overlap for
    // a moment.
    ExecuteWindowsProgram(QLatin1Char('"') + ArchivoEjecutable() + QStringLiteral("\" ") + GetParametrosEntrada(),
                          QStringLiteral("Normal"));
    ApplicationTerminate();
}
