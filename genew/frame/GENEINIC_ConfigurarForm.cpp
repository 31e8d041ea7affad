/*
 * Turns a freshly created form, or another component, into its working state by walking its
 * component tree in a fixed series of steps. Each step finds its targets by component name or
 * class, so a form that lacks them passes through unchanged by it. The order matters: scaling
 * comes before sizes are frozen, and the form's caption is used as a lookup key before the texts
 * are set for the language. The menu items, buttons and activation events created here call back
 * later into the other methods of the frame. Those methods share global lists, namely the hidden
 * controls and the forms already positioned.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/Published.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TFormTabsBar.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>

using namespace aspecto;

namespace {

// The cast yields null both for a missing name and for a component of another class, so callers
// need a single test.
TMenuItem* ItemMenu(TComponent* Propietario, const QString& Nombre)
{
    return dynamic_cast<TMenuItem*>(BuscarComponente(Propietario, Nombre, false));
}

// Goes through AsQObject because a component need not be a widget; a name that belongs to a
// non-visual component gives null, like a missing one.
QWidget* ControlNombrado(TComponent* Propietario, const QString& Nombre)
{
    TComponent* c = BuscarComponente(Propietario, Nombre, false);
    return c ? qobject_cast<QWidget*>(c->AsQObject()) : nullptr;
}

// Looks only at the components the form lists directly. ConfigurarForm uses the answer to decide
// whether a fixed dialog has to grow.
bool TieneMenuPrincipal(const TComponent* Form)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (dynamic_cast<TMainMenu*>(Form->Components(i)))
            return true;
    return false;
}

QString Traducir(const QString& Texto) { return TModuloDatos::GetMsgIdioma(Texto, QString(), QString()); }

// The window that moves a form: its MDI frame, or the form itself.
QWidget* Marco(TForm* Form)
{
    // Inside an MDI area the form fills a sub-window, and moving the form itself would only shift
    // it within that frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(Form->parentWidget()))
        return sub;
    return Form;
}

// The application's hint: while the administrator mode shows component
// names, the control under the mouse tells the frame its hint.
class VigilanteHints : public QObject {
public:
    // Returns false on each path, so the filter only observes and the event still reaches its
    // receiver.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The filter belongs to the application and can get events while the frame does not exist,
        // hence the fGENEINIC test. A control without a tooltip is passed over, which leaves the
        // last hint in place.
        if (evento->type() == QEvent::Enter && fGENEINIC)
            if (auto* w = qobject_cast<QWidget*>(objeto); w && !w->toolTip().isEmpty())
                if (TComponent* c = ComponentOf(w))
                    fGENEINIC->ApplicationOnHint(c);
        return false;
    }
};

// The tabbed interface: a bar of the main form's windows under its menu.
void CrearBarraPestanas(TfGENEINIC* Frame, TForm* Principal)
{
    // The bar needs a main menu. The second lookup uses the name given just below, so configuring
    // the main form again adds no second bar.
    if (!BuscarComponente(Principal, QStringLiteral("MainMenu1"), false)
        || BuscarComponente(Principal, QStringLiteral("FTabsBarMainForm"), false))
        return;
    auto* barra = new TFormTabsBar(Principal, Principal);
    barra->SetName(QStringLiteral("FTabsBarMainForm"));
    barra->resize(Principal->width(), TfGENEINIC::ScaleValue(22));
    barra->SetShowTabsMenuButton(true);
    barra->SetShowSystemMenu(true);
    barra->SetShowCloseButton(true);
    barra->SetShowHintForTruncatedCaption(true);
    barra->SetShowMinimizedForms(true);
    // In this mode one window stays up at a time: accepting or clicking a form in the bar
    // minimizes the others. The callbacks keep the Frame pointer, so the frame has to outlive the
    // bar.
    if (ModalidadInterfazOperativa == QLatin1String("Auto")) {
        barra->SetShowTabsMenuButton(false);
        barra->SetShowMinimizedForms(false);
        barra->OnFormAccepted = [Frame](TComponent*) { Frame->MinimizarOtrasVentanas(); };
        barra->OnMouseActivate = [Frame](TComponent*) { Frame->MinimizarOtrasVentanas(); };
    }
    // The logo makes room for the bar: with a bar 22 pixels high, a logo at y = 40 goes to y = 62.
    if (QWidget* logotipo = ControlNombrado(Principal, QStringLiteral("ImagenLogotipo")))
        logotipo->move(logotipo->x(), logotipo->y() + barra->height());
}

void CallFormActivate(TForm* Form)
{
    // FormActivate may be published with or without a Sender parameter. The form without one is
    // tried only when the first call reports false, so the method runs once at most.
    if (!CallPublishedMethod(Form, QStringLiteral("FormActivate"), Form))
        CallPublishedMethod(Form, QStringLiteral("FormActivate"));
}

} // namespace

TStringList ListaOrdenadaSinDuplicados()
{
    // Ignoring duplicates works only on a sorted list, so both settings go together: adding a text
    // that is already there leaves the list as it was.
    TStringList lista;
    lista.Duplicates = TDuplicates::dupIgnore;
    lista.SetSorted(true);
    return lista;
}

void TfGENEINIC::ConfigurarForm(TComponent* Sender, const QString& Opciones)
{
    // Null and data modules leave before any step runs.
    if (!Sender || EsDeAlgunaClase(Sender, {"TModuloDatos", "TDataModule"}))
        return;
    // Null when Sender is some other component. The steps that walk components still run then,
    // while those that need a window test this pointer.
    TForm* form = dynamic_cast<TForm*>(Sender);

    // 1. Scaled unless designed with a Tag.
    if (Sender->Tag() == 0)
        EscalaFormulario(Sender, DPIAplicacion, true);

    // 2. A fixed dialog becomes sizeable with its size held by its limits.
    if (form && form->BorderStyle() == bsSingle) {
        // Outside this platform name the dialog grows by 6 pixels each way unless it has a main
        // menu: 400 by 300 becomes 406 by 306. It must happen before the limits below are taken
        // from the size.
        if (PlataformaWindows != QLatin1String("Windows XP")) {
            if (AnularModalidadCoat != QLatin1String("SI") && !EstiloDelSistema())
                if (QWidget* panel = ControlNombrado(form, QStringLiteral("PanelNavegador")))
                    panel->move(panel->x() - 2, panel->y());
            if (!TieneMenuPrincipal(form))
                form->resize(form->width() + 6, form->height() + 6);
        }
        // The border style changes first, and then both limits take the same current size. The
        // window gets a sizeable border but cannot be dragged larger or smaller.
        form->SetBorderStyle(bsSizeable);
        form->SetAutoSize(true);
        form->setMinimumSize(form->size());
        form->setMaximumSize(form->size());
        // Without the right anchor a control keeps its left position and its width when the form's
        // width changes, instead of following the right edge.
        ParaCadaComponente(form, [](TComponent* c) {
            if (qobject_cast<QWidget*>(c->AsQObject()))
                QuitarDeConjunto(c, "Anchors", QStringLiteral("akRight"));
        });
    }

    // 3. The main form's AI entry, after the SQL queries.
    if (form && EsFormularioPrincipal(form)) {
        // The entry needs both its neighbour and the main menu, and the lookup of its own name
        // keeps a second configuration from adding it twice.
        TMenuItem* consultas = ItemMenu(form, QStringLiteral("ConsultasSQL1"));
        auto* menu = dynamic_cast<TMainMenu*>(BuscarComponente(form, QStringLiteral("MainMenu1"), false));
        if (consultas && menu && !BuscarComponente(form, QStringLiteral("ConsultarIA"), false)) {
            auto* ia = new TMenuItem(menu->Owner());
            ia->SetName(QStringLiteral("ConsultarIA"));
            ia->SetCaption(QStringLiteral("Consultar a la IA"));
            ia->SetEnabled(true);
            ia->OnClick = [](TComponent*) {
                // The service is called with empty texts, and the click does nothing while no
                // service is registered.
                QString respuesta;
                if (ServicioConsultarIA)
                    ServicioConsultarIA(QString(), QString(), respuesta);
            };
            // An item without a parent is taken as top level, so the new one goes into the menu's
            // own list. With the queries at index 3, the new entry lands at 4.
            TMenuItem* padre = consultas->Parent() ? consultas->Parent() : menu->Items();
            padre->Insert(padre->IndexOf(consultas) + 1, ia);
        }
    }

    // 4. The context-menu button that repeats the record menu.
    TMenuItem* ficha = form ? ItemMenu(form, QStringLiteral("Ficha1")) : nullptr;
    // Kept outside the block because step 6 depends on it too.
    QWidget* panelControl = form ? ControlNombrado(form, QStringLiteral("PanelControl")) : nullptr;
    // Needs the record menu and the control panel together. A PopupMainMenu1 found from the form's
    // owner means that no further popup is made.
    if (ficha && panelControl && !(form->Owner() && BuscarComponente(form->Owner(), QStringLiteral("PopupMainMenu1"), false))) {
        auto* popup = new TPopupMenu(form);
        popup->SetName(QStringLiteral("PopupMainMenu1"));
        // Both items are inserted at index 0, the separator first, so the user fields entry ends
        // up on top with the separator under it. They go into the record menu before the copy
        // below, so that the popup gets them as well.
        if (form->Name() != QLatin1String("fGENEUSER")) {
            auto* separador = new TMenuItem(ficha);
            separador->SetCaption(QStringLiteral("-"));
            ficha->Insert(0, separador);
            // Its owner is the record menu, and CamposUsuarioClick climbs from the item to its
            // owner's owner to find the form. The copy owned by the popup resolves in the same
            // way.
            auto* campos = new TMenuItem(ficha);
            campos->SetShortCut(TextToShortCut(QStringLiteral("Ctrl++")));
            campos->SetCaption(Traducir(QStringLiteral("Campos de Usuario")));
            campos->OnClick = [this](TComponent* s) { CamposUsuarioClick(s); };
            ficha->Insert(0, campos);
        }
        // Each copy takes the index of its original. MostrarMenuContextual relies on this to pair
        // them by position, so an item inserted in only one of the menus would shift the pairs.
        for (int i = 0; i < ficha->Count(); ++i) {
            TMenuItem* original = ficha->Items(i);
            auto* copia = new TMenuItem(popup);
            copia->SetShortCut(original->ShortCut());
            copia->SetCaption(Traducir(original->Caption()));
            // The handler is read once, here; visibility and enabled state are not copied but
            // brought up to date each time the button opens the menu.
            copia->OnClick = original->OnClick.handler();
            popup->Items()->Insert(i, copia);
        }
        auto* panel = new TPanel(form, form);
        panel->SetName(QStringLiteral("PanelPopupMainMenu1"));
        const QWidget* contenedor = panelControl->parentWidget() ? panelControl->parentWidget() : form;
        // The panel is 17 pixels wide, so taking 8 from the middle centres it: in a container 800
        // wide it spans from 392 to 409.
        panel->setGeometry(contenedor->width() / 2 - 8, 1, 17, 9);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(QString());
        panel->show();
        panel->raise();
        // The button gets the record menu's owner because MostrarMenuContextual looks for both
        // menus from the button's owner; another owner could leave it without them.
        auto* boton = new TSpeedButton(ficha->Owner(), panel);
        boton->SetName(QStringLiteral("pbContextMenuPanelControl"));
        boton->SetGlyph(BMPContextMenuPanelControl);
        boton->SetTransparent(true);
        boton->SetCaption(QString());
        boton->setGeometry(0, -1, panel->width(), panel->height());
        boton->SetLayout(blGlyphTop);
        boton->SetNumGlyphs(1);
        boton->SetFlat(true);
        boton->setToolTip(QStringLiteral("Pulse para ver las opciones disponibles"));
        boton->SetPopupMenu(popup);
        // A plain click goes through the method and not straight to the popup, because the copied
        // items must first take the state of their originals.
        boton->OnClick = [this](TComponent* s) { MostrarMenuContextual(s); };
        boton->show();
    }

    // 5. The "contains" filter entry, before the filter by value.
    if (form) {
        // Forms name this entry in one of two ways; the second name is tried only when the first
        // is missing.
        TMenuItem* filtro = ItemMenu(form, QStringLiteral("FiltrarRegistros1"));
        if (!filtro)
            filtro = ItemMenu(form, QStringLiteral("FiltrarRegistrosporValorIgualA"));
        auto* popup = filtro ? dynamic_cast<TPopupMenu*>(filtro->GetParentMenu()) : nullptr;
        // The position is searched for among the popup's top-level items only, so a filter entry
        // inside a submenu gets no companion.
        if (popup && filtro->Parent() == popup->Items()) {
            auto* contiene = new TMenuItem(form);
            contiene->SetName(QStringLiteral("FiltrarRegistrosporContieneA"));
            contiene->SetCaption(Traducir(QStringLiteral("Filtrar Registros por Valor Contiene a...")));
            contiene->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+N")));
            contiene->OnClick = [this](TComponent* s) { FiltrarPorContieneClick(s); };
            // The new entry takes the index of the filter and pushes it down: with the filter at 4
            // it becomes 4 and the filter 5. A caption that is not found gives -1, which qMax
            // turns into the first position.
            popup->Items()->Insert(qMax(0, IndiceItemPorCaption(popup, filtro->Caption())), contiene);
        }
    }

    // 6. A flat navigator beside the control panel.
    if (panelControl)
        if (auto* navegador = dynamic_cast<TPanel*>(BuscarComponente(form, QStringLiteral("PanelNavegador"), false)))
            navegador->SetBevelOuter(bvNone);

    // 7. Tables under their names in SQL.
    {
        // The braces end the life of the wait cursor object together with this walk.
        TCursorEspera espera;
        ParaCadaComponente(Sender, [](TComponent* c) {
            if (!EsDeClase(c, "TKVOTable"))
                return;
            // A table still without a name has nothing to translate and is left alone.
            const QString tabla = Propiedad(c, "TableName").toString();
            if (!tabla.isEmpty())
                AsignarPropiedad(c, "TableName", TModuloDatos::NombreTablaReal(tabla));
        });
    }

    // 8. Numeric display formats.
    {
        TCursorEspera espera;
        ReasignaPlantillaComponentes(Sender);
    }

    // 9. The administrator sees component names as hints.
    if (ModoAdministradorActivado) {
        // Static, so one filter serves the whole process however many forms are configured. As a
        // child of the application it is destroyed with it.
        static VigilanteHints* vigilante = nullptr;
        if (!vigilante && qApp) {
            vigilante = new VigilanteHints;
            vigilante->setParent(qApp);
            qApp->installEventFilter(vigilante);
        }
        // Writes the hints that the filter above later reports.
        ReasignaHint(Sender);
    }

    // 10. The user's right to the program.
    if (form && ModuloDatosCreado && ModuloDatos) {
        // The form's caption is the key of the lookup, so a step that changed it earlier would ask
        // about another program.
        const QString acceso = ModuloDatos->TipoAccesoPrograma(CodigoUsuarioActual, form->Caption(), QStringLiteral("Silenciosa"));
        // The two answers compared here are the ones that restrict the form; with any other it
        // stays as designed.
        if (acceso == QLatin1String("Solo Lectura"))
            ReasignaSoloLectura(form);
        else if (acceso == QLatin1String("Ninguno"))
            form->close();
    }

    // 11, 12. Dataset and form handlers.
    InstalarManejadoresEstandar(Sender, TFaseManejadores::Tablas);
    // A Sender that is not a form gets only the dataset handlers installed above.
    if (form) {
        InstalarManejadoresEstandar(Sender, TFaseManejadores::Formulario);
        InstalarManejadoresActividad(form);
    }

    // 13. Exchange rates read from the left.
    ParaCadaComponente(Sender, [](TComponent* c) {
        // The name must match exactly, capitals included: a field called "CambioMedio" keeps its
        // alignment.
        if (auto* campo = dynamic_cast<TField*>(c); campo && campo->FieldName() == QLatin1String("Cambio"))
            campo->SetAlignment(taLeftJustify);
    });

    // 14. Fields the user may not see.
    OcultarControlesNoVisiblesUsuario(Sender);

    // 15. The user's decimal-point setting.
    if (ModuloDatosCreado)
        DesactivarPuntoPorComaDecimal =
            TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("DesactivarPuntoPorComaDecimal"),
                                                  QStringLiteral("NO"))
            == QLatin1String("SI");

    // 16. The preview switch follows the installation's setting.
    if (TComponent* previa = BuscarComponente(Sender, QStringLiteral("VisualizacionPrevia"), false))
        AsignarPropiedad(previa, "Checked", VisualizacionPreviaActivada);

    // 17 to 21. Electronic documentation, drawing, resizing, double click, float texts.
    if (form && BuscarComponente(form, QStringLiteral("DocumentacionElectronica1"), false)
        && BuscarComponente(form, QStringLiteral("Table1"), false))
        InstalarManejadoresEstandar(Sender, TFaseManejadores::DocumentacionElectronica);
    // With no application language set, the list drawing handlers are not installed.
    if (!IdiomaAplicacion.isEmpty())
        InstalarManejadoresEstandar(Sender, TFaseManejadores::DibujoListas);
    if (form)
        InstalarManejadoresEstandar(Sender, TFaseManejadores::Redimension);
    InstalarManejadoresEstandar(Sender, TFaseManejadores::DobleClick);
    InstalarManejadoresEstandar(Sender, TFaseManejadores::TextoReales);

    // 22, 23. Client datasets: titles sort, filters ignore case.
    ParaCadaComponente(Sender, [](TComponent* c) {
        // The new option is joined to those already set, so the grid keeps its designed behaviour.
        // The dataset is tested first because a grid may have none.
        if (auto* rejilla = dynamic_cast<TDBGrid*>(c)) {
            if (rejilla->DataSet() && EsDeClase(rejilla->DataSet(), "TClientDataSet"))
                rejilla->SetOptions(rejilla->Options() | TDBGrid::dgTitleClick);
        } else if (auto* datos = dynamic_cast<TDataSet*>(c); datos && EsDeClase(c, "TClientDataSet")) {
            datos->SetFilterOptions(datos->FilterOptions() | foCaseInsensitive);
        }
    });

    // 24 to 26. Styled mode: menus and labels measured for the new size.
    const bool estilo = ModoEstilo();
    // Menus and labels were measured at the design DPI, so nothing has to be measured again when
    // the application runs at that same DPI.
    if (estilo && DPIAplicacion != DPIFormularios) {
        // A caller whose labels must keep their designed size passes this word in Opciones; the
        // popup menus are still changed.
        const bool etiquetas = !Opciones.contains(QLatin1String("ExcluirTLabelAutosize"));
        ParaCadaComponente(Sender, [etiquetas](TComponent* c) {
            if (auto* popup = dynamic_cast<TPopupMenu*>(c))
                popup->SetOwnerDraw(true);
            else if (auto* etiqueta = dynamic_cast<TLabel*>(c); etiqueta && etiquetas)
                etiqueta->SetAutoSize(true);
        });
    }
    // Main menus are drawn by the owner in styled mode at any DPI, unlike the popup menus above.
    if (estilo) {
        ParaCadaComponente(Sender, [](TComponent* c) {
            if (auto* menu = dynamic_cast<TMainMenu*>(c))
                menu->SetOwnerDraw(true);
        });
        InstalarManejadoresEstandar(Sender, TFaseManejadores::MenusEstilo);
    }

    // 27. Combo box items at the scaled height.
    ParaCadaComponente(Sender, [](TComponent* c) {
        if (EsDeAlgunaClase(c, {"TComboBox", "TDBComboBox"}))
            AsignarPropiedad(c, "ItemHeight", ScaleValue(16));
    });

    // 28. The interface mode.
    if (form && ModalidadInterfazOperativa == QLatin1String("Lateral") && !EsFormularioPrincipal(form)) {
        // Forgetting the form's name makes its next activation count as the first, so a form
        // opened again is positioned again.
        const int linea = ListaFormulariosPosicionados.IndexOf(form->Name());
        if (linea >= 0)
            ListaFormulariosPosicionados.Delete(linea);
        // This takes over the form's activation event, which is why FormActivateLateral itself
        // calls the form's published FormActivate.
        form->OnActivate = [this](TComponent* s) { FormActivateLateral(s); };
    } else if (form && EsFormularioPrincipal(form)
               && (ModalidadInterfazOperativa == QLatin1String("Tabulada") || ModalidadInterfazOperativa == QLatin1String("Auto"))) {
        CrearBarraPestanas(this, form);
    }

    // 29.
    ConfigurarFormFinal(Sender);
    ConfigurarAspecto(Sender);
}

void TfGENEINIC::ConfigurarFormFinal(TComponent* Sender)
{
    // In administrator mode nothing is hidden, so the administrator still reaches the controls
    // whose names are shown as hints.
    if (!ModoAdministradorActivado && ModoControlesNoVisiblesActivado)
        ReasignaVisible(Sender);
    SetInternacionalizacion(Sender, QString());
}

void TfGENEINIC::ReasignaPlantillaComponentes(TComponent* Sender)
{
    ParaCadaComponente(Sender, [this](TComponent* c) { ReasignaPlantillaComponente(c); });
}

// Works on one component: it looks for a name in the way its class offers, replaces the designed
// number mask according to that name, and then treats date fields apart.
void TfGENEINIC::ReasignaPlantillaComponente(TComponent* Componente)
{
    if (!Componente)
        return;
    QString nombre;
    if (auto* campo = dynamic_cast<TField*>(Componente))
        nombre = campo->FieldName();
    else if (EsDeClase(Componente, "TQRExpr"))
        nombre = Propiedad(Componente, "Expression").toString();
    else if (EsDeClase(Componente, "TQRDBText"))
        nombre = Propiedad(Componente, "DataField").toString();
    // Only this exact text marks a format as replaceable. A field designed with "#,##0.000" keeps
    // its own.
    const QString plantillaDisenada = QStringLiteral("#,###.##");
    for (const char* propiedad : {"DisplayFormat", "Mask"}) {
        // A component without the property gives an invalid value, so both property names can be
        // tried on each class.
        const QVariant valor = Propiedad(Componente, propiedad);
        if (valor.isValid() && valor.toString() == plantillaDisenada)
            AsignarPropiedad(Componente, propiedad, ReasignaPlantilla(nombre));
    }
    // The component's name, not its field name, tells a time from a date: "Table1HoraInicio"
    // contains HORA in capitals and gets the time handlers. Other date fields only get a handler
    // for the text they show.
    if (auto* fecha = dynamic_cast<TDateTimeField*>(Componente)) {
        if (Componente->Name().toUpper().contains(QLatin1String("HORA"))) {
            fecha->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
            AsignarPropiedad(Componente, "EditMask", QString());
            fecha->OnSetText = &TModuloDatos::SetTextHora;
            fecha->OnGetText = &TModuloDatos::GetTextHora;
        } else {
            fecha->OnGetText = &TModuloDatos::GetTextFecha;
        }
    }
}

// The first match wins, so the order of the tests is the rule: "PrecioTotal" contains both PRECIO
// and TOTAL and takes template 1, not 2.
QString TfGENEINIC::ReasignaPlantilla(const QString& NombreCampo)
{
    const QString nombre = NombreCampo.toUpper();
    if (nombre.contains(QLatin1String("PRECIO")))
        return PlantillasNumericas[1];
    if (nombre.contains(QLatin1String("IMPORTE")))
        return PlantillasNumericas[2];
    // One index runs over both arrays, so there must be a template for each list of words. Empty
    // words are skipped because any name contains an empty text.
    for (size_t k = 0; k < CamposPlantillasNumericas.size(); ++k)
        for (const QString& palabra : CamposPlantillasNumericas[k])
            if (!palabra.isEmpty() && nombre.contains(palabra.toUpper()))
                return PlantillasNumericas[k];
    // Tested after the configured words, so one of them can claim a total field for another
    // template.
    if (nombre.contains(QLatin1String("TOTAL")))
        return PlantillasNumericas[2];
    return FormatoImporte;
}

void TfGENEINIC::ReasignaHint(TComponent* Componente)
{
    if (!Componente)
        return;
    {
        TCursorEspera espera;
        ParaCadaComponente(Componente, [Componente](TComponent* c) {
            // The hint has the form "form.component", the same text ReasignaVisible looks for, so
            // it shows which line would hide the control.
            if (TienePropiedad(c, "Hint"))
                AsignarPropiedad(c, "Hint", Componente->Name() + QLatin1Char('.') + c->Name());
        });
    }
    // A list that is already loaded is kept, and the setting is read only while it is empty.
    if (ListaControlesNoVisibles.IsEmpty() && ModuloDatosCreado)
        ListaControlesNoVisibles.SetText(
            TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("ControlesNoVisibles"), QString()));
}

void TfGENEINIC::ApplicationOnHint(TComponent* Sender)
{
    TForm* principal = FormularioPrincipal();
    if (!principal || !Sender)
        return;
    const QString pista = Propiedad(Sender, "Hint").toString();
    // The long part of a hint follows its "|".
    const qsizetype barra = pista.indexOf(QLatin1Char('|'));
    // The text is shown in the main form's title: "Guardar|Guarda el registro" gives "Guarda el
    // registro", and a hint without a bar is shown whole.
    principal->SetCaption(barra >= 0 ? pista.mid(barra + 1) : pista);
}

void TfGENEINIC::ReasignaVisible(TComponent* Componente)
{
    if (!Componente || !ModuloDatosCreado)
        return;
    QString ocultos =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("ControlesNoVisibles"), QString());
    // A user with nothing hidden leaves early, and the shared list keeps its earlier contents.
    if (ocultos.isEmpty())
        return;
    // The setting separates names by commas and the list by lines: "fA.Edit1,fA.Grid1" becomes two
    // lines. The list covers the user's other forms too, hence the form prefix below.
    ListaControlesNoVisibles.SetText(ocultos.replace(QLatin1Char(','), QStringLiteral("\r\n")));
    const QString formulario = Componente->Name() + QLatin1Char('.');
    ParaCadaComponente(Componente, [&formulario](TComponent* c) {
        try {
            auto* control = qobject_cast<QWidget*>(c->AsQObject());
            if (!control)
                return;
            if (ListaControlesNoVisibles.IndexOf(formulario + c->Name()) >= 0) {
                // A page is hidden through its tab, so that the tab goes away along with the
                // contents.
                if (auto* pagina = dynamic_cast<TTabSheet*>(c))
                    pagina->SetTabVisible(false);
                else
                    control->setVisible(false);
            }
            // A grid is examined further even when it was not hidden as a whole, since single
            // columns can be listed.
            auto* rejilla = dynamic_cast<TDBGrid*>(c);
            if (!rejilla)
                return;
            // Grid columns: "<form>.<grid>.<dataset><field>", or with no data
            // source any line of the grid that ends with the column's field.
            const QString prefijo = formulario + rejilla->Name() + QLatin1Char('.');
            if (rejilla->DataSource()) {
                if (TDataSet* datos = rejilla->DataSet())
                    for (int i = 0; i < datos->FieldCount(); ++i) {
                        const QString campo = datos->Fields(i)->FieldName();
                        // Dataset and field are joined without a separator: on form fA,
                        // "fA.Grid1.Table1Precio" hides the field Precio of Table1. The grid may
                        // have no column for a field, so the result is tested.
                        if (ListaControlesNoVisibles.IndexOf(prefijo + datos->Name() + campo) >= 0)
                            if (TColumn* columna = GetDBGridColumn(rejilla, campo))
                                columna->SetVisible(false);
                    }
                // Leaves only this callback; the walk goes on with the next component.
                return;
            }
            for (int i = 0; i < rejilla->Columns()->Count(); ++i) {
                TColumn* columna = rejilla->Columns()->Items(i);
                // Columns without a field are excluded because each line ends with an empty text.
                // One match is enough, so the search stops there.
                for (const QString& linea : ListaControlesNoVisibles)
                    if (!columna->FieldName().isEmpty() && linea.startsWith(prefijo)
                        && linea.endsWith(columna->FieldName())) {
                        columna->SetVisible(false);
                        break;
                    }
            }
        } catch (const std::exception&) {
            // One control that cannot be hidden does not stop the others.
        }
    });
}

void TfGENEINIC::ReasignaSoloLectura(TComponent* Componente)
{
    if (!Componente || !ModuloDatosCreado)
        return;
    // The lock is set on the tables and not on the controls: buttons and edit boxes keep their
    // state, and datasets of other kinds are left as they are.
    ParaCadaComponente(Componente, [](TComponent* c) {
        if (EsTablaKVO(c))
            AsignarPropiedad(c, "ReadOnly", true);
    });
}

void TfGENEINIC::MostrarMenuContextual(TComponent* Sender)
{
    if (!Sender || !Sender->Owner())
        return;
    auto* popup = dynamic_cast<TPopupMenu*>(BuscarComponente(Sender->Owner(), QStringLiteral("PopupMainMenu1"), false));
    if (!popup)
        return;
    // Pairs the items by index up to the shorter of the two menus, because the originals may have
    // been hidden or disabled since the copies were made.
    if (TMenuItem* ficha = ItemMenu(Sender->Owner(), QStringLiteral("Ficha1")))
        for (int i = 0; i < ficha->Count() && i < popup->Items()->Count(); ++i) {
            popup->Items()->Items(i)->SetVisible(ficha->Items(i)->Visible());
            popup->Items()->Items(i)->SetEnabled(ficha->Items(i)->Enabled());
        }
    auto* boton = qobject_cast<QWidget*>(Sender->AsQObject());
    QPoint punto = boton ? boton->mapToGlobal(QPoint(0, 0)) : QPoint();
    // Opens just under the button and 148 pixels to its left: a button 9 pixels high at (500, 100)
    // gives (352, 110).
    punto += QPoint(-148, (boton ? boton->height() : 0) + 1);
    popup->SetPopupComponent(Sender);
    popup->Popup(punto.x(), punto.y());
}

void TfGENEINIC::CamposUsuarioClick(TComponent* Sender)
{
    if (!Sender)
        return;
    // The form is sought in three ways: as the owner of a menu item's owner, as the owner of
    // Sender, and as Sender itself.
    TForm* form = nullptr;
    if (dynamic_cast<TMenuItem*>(Sender) && Sender->Owner())
        form = dynamic_cast<TForm*>(Sender->Owner()->Owner());
    if (!form)
        form = dynamic_cast<TForm*>(Sender->Owner());
    if (!form)
        form = dynamic_cast<TForm*>(Sender);
    if (!form)
        return;
    TDataSet* datos = nullptr;
    // A focused grid decides which record is shown, even if it has no dataset; DataSource1 is used
    // only when the focus is elsewhere.
    if (auto* rejilla = dynamic_cast<TDBGrid*>(ComponentOf(form->focusWidget()))) {
        datos = rejilla->DataSet();
    } else if (auto* fuente = dynamic_cast<TDataSource*>(BuscarComponente(form, QStringLiteral("DataSource1"), false))) {
        datos = fuente->DataSet();
    }
    if (datos)
        VisualizarCamposUsuarioRegistro(datos);
}

void TfGENEINIC::FiltrarPorContieneClick(TComponent* Sender)
{
    // The filtering itself is the form's own method, called by name; Sender is passed on as its
    // argument.
    if (TForm* form = FormularioPropietario(Sender))
        EjecutarMetodoConObjeto(form, QStringLiteral("FiltrarRegistrosporValorClick"), Sender);
}

// Compares without regard to capitals and returns the first match, or -1 when there is no popup or
// no such caption.
int TfGENEINIC::IndiceItemPorCaption(TPopupMenu* Popup, const QString& Texto)
{
    if (!Popup)
        return -1;
    for (int i = 0; i < Popup->Items()->Count(); ++i)
        if (Popup->Items()->Items(i)->Caption().compare(Texto, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfGENEINIC::MinimizarOtrasVentanas()
{
    TForm* principal = FormularioPrincipal();
    if (!principal)
        return;
    // The last child in the list is left as it is: with four children, indexes 2, 1 and 0 are
    // visited. With one child or none the loop does not run.
    for (int i = principal->MDIChildCount() - 2; i >= 0; --i) {
        TForm* hijo = principal->MDIChildren(i);
        if (!hijo || hijo->Name() == QLatin1String("fGENECIAG"))
            continue;
        Marco(hijo)->showMinimized();
    }
}

void TfGENEINIC::FormActivateLateral(TComponent* Sender)
{
    auto* form = dynamic_cast<TForm*>(Sender);
    if (!form)
        return;
    // A form already in the list was placed before, so it stays where the user left it and only
    // its own activation runs.
    if (ListaFormulariosPosicionados.IndexOf(form->Name()) >= 0) {
        CallFormActivate(form);
        return;
    }
    TForm* principal = FormularioPrincipal();
    if (!principal || !BuscarComponente(principal, QStringLiteral("PanelGroupBarMenu"), false))
        return;
    // The name is noted only once the side menu is known to exist; without that panel, a later
    // activation tries again.
    ListaFormulariosPosicionados.Add(form->Name());
    if (form->Name() == QLatin1String("fGENECIAG"))
        return;
    QWidget* marco = Marco(form);
    const int desplazamiento = DesplazamientoMenuLateral;
    // An ordinary window moves right by the offset when it is narrower than the main form.
    // Otherwise, if sizeable, it takes the main form's width and stays in place.
    if (form->FormStyle() == fsNormal || form->FormStyle() == fsStayOnTop) {
        if (principal->width() > marco->width())
            marco->move(marco->x() + desplazamiento, marco->y());
        else if (form->BorderStyle() == bsSizeable)
            marco->resize(principal->width(), marco->height());
    } else {
        // Other styles move left instead. With an offset of 100, a main form 1000 wide and a frame
        // of 900, 1000 is less than 1100, so the frame goes to x = 0 and, if sizeable, becomes 800
        // wide.
        marco->move(marco->x() - desplazamiento, marco->y());
        if (principal->width() < marco->width() + 2 * desplazamiento) {
            marco->move(0, marco->y());
            if (form->BorderStyle() == bsSizeable)
                marco->resize(principal->width() - 2 * desplazamiento, marco->height());
        }
    }
    // The shift to the left can pass the edge: x = 30 less an offset of 100 gives -70, which is
    // brought back to 0.
    if (marco->x() < 0)
        marco->move(0, marco->y());
    // The form's own activation comes last, so it already finds the final position and size.
    CallFormActivate(form);
}
