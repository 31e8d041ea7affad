// The standard keys of every form: the same key does the same thing
// everywhere, reaching the form's commands by the suite's naming rules.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasComunes.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/ui/KeyEvents.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <functional>

namespace {

// Gives null when the sender is not a form, and both key handlers count on that: one stops there,
// the other passes the null on to ControlActivo.
TForm* FormDe(TComponent* Sender)
{
    return dynamic_cast<TForm*>(Sender);
}

// Accepts a null form, so FormKeyPressStandard can call it before it has checked its sender.
TComponent* ControlActivo(TForm* Form)
{
    return Form ? ComponentOf(Form->focusWidget()) : nullptr;
}

// A null widget fails both casts and counts as no memo, so callers may pass focusWidget()
// unchecked.
bool EsMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

TDataSet* DataSetDe(TDBGrid* Rejilla)
{
    return Rejilla && Rejilla->DataSource() ? Rejilla->DataSource()->DataSet() : nullptr;
}

// Needs a valid form. The result is null both when the form has no "DataSource1" and when that
// source has no dataset.
TDataSet* DataSetFuente(TForm* Form)
{
    auto* fuente = ComponentCast<TDataSource>(Form->FindComponent(QStringLiteral("DataSource1")));
    return fuente ? fuente->DataSet() : nullptr;
}

// Ctrl+Z, Ctrl+A: the record of the active grid or data-aware edit, else of "DataSource1".
TDataSet* DataSetRegistro(TForm* Form, TComponent* Activo)
{
    // An active grid or data-aware edit decides the answer even when it has no dataset. The result
    // is then null, with no fallback to "DataSource1", so that the key does not act on an
    // unrelated record.
    if (auto* rejilla = dynamic_cast<TKVODBGrid*>(Activo))
        return DataSetDe(rejilla);
    if (auto* edit = dynamic_cast<TDBEdit*>(Activo))
        return edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
    return DataSetFuente(Form);
}

// Integer fields do not count: on them F2 falls through to the double click or the search.
bool EsCampoCalculadora(const TField* Campo)
{
    return Campo && (Campo->DataType() == ftFloat || Campo->DataType() == ftBCD);
}

// F2 on a number: the calculator's answer goes to the field.
void CalculadoraEnCampo(TfGENEINIC* Marco, TField* Campo, TDBEdit* Edit)
{
    try {
        // The order matters: the dataset enters edit mode first, then the edit's pending text goes
        // into the field, and only then does AsFloat read the starting value for the calculator.
        // Reading earlier would hand it the old number. A grid passes a null Edit and starts from
        // the field as it is.
        Campo->DataSet()->Edit();
        if (Edit)
            Edit->UpdateRecord(); // what was typed counts
        Campo->SetAsFloat(Marco->Calculadora(Campo->AsFloat()));
    } catch (const std::exception&) {
        ::MensajeAviso(QStringLiteral("El registro está siendo bloqueado por otro usuario"));
    }
}

// Enter as Tab: the focus goes on to the next control once the key is done.
void EnfocarSiguiente(TForm* Form)
{
    QWidget* actual = Form->focusWidget();
    if (!actual)
        return;
    // The focus chain is a ring, so the walk ends when it comes back to the starting control, and
    // the focus then stays put. Controls outside the form, hidden, disabled or without Tab focus
    // are passed over, as are those that hand their focus to a proxy.
    for (QWidget* w = actual->nextInFocusChain(); w && w != actual; w = w->nextInFocusChain())
        if (Form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(Form) && w->isEnabled() &&
            !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

// A published service of the frame or the data module: nothing when it is not there.
void Servicio(TComponent* Destino, const QString& Nombre, TComponent* Argumento)
{
    // The null checks let callers pass a dataset or control straight from a lookup: with none
    // found, the key does nothing.
    if (Destino && Argumento)
        EjecutarMetodoConObjeto(Destino, Nombre, Argumento);
}

// Ctrl+T: the stored text joined to what the control holds, as a new last line.
QString JuntarTexto(const QString& Texto, const QString& Actual)
{
    // With "A" in the control and "B" stored, the result is "A", a line break and "B". When either
    // is empty the other stands alone, so no blank line appears.
    const QString junto = Texto.isEmpty() ? Actual : Actual.isEmpty() ? Texto : Actual + QStringLiteral("\r\n") + Texto;
    return RecortarControl(QuitarCRLFFinal(junto));
}

// The control's content is first used as the code to look the text up, and the text found is then
// joined to that content. The branches run from the data-aware controls to the plain ones, and the
// first match wins.
void AsignarTextoFijo(TForm* Form, TComponent* Activo, const QString& Buffer)
{
    try {
        // The data-aware controls take the text into their field, joined to the field's value.
        auto* dbedit = dynamic_cast<TDBEdit*>(Activo);
        auto* dbmemo = dynamic_cast<TDBMemo*>(Activo);
        if (dbedit || dbmemo) {
            TField* enlazado = dbedit ? dbedit->Field() : dbmemo->Field();
            // The code comes from what the control shows, which may not have reached the field
            // yet, while the join below uses the field's own value.
            const QString codigo = dbedit ? dbedit->Text() : dbmemo->Text();
            if (!enlazado || !enlazado->DataSet())
                return;
            // The lookup comes before Edit(), so an unknown code leaves the dataset in the state
            // it had.
            const QString texto = TModuloDatos::GetTextoFromTEXTO(codigo);
            if (texto.isEmpty())
                return;
            enlazado->DataSet()->Edit();
            enlazado->SetAsString(JuntarTexto(texto, enlazado->AsString()));
        } else if (auto* rejilla = dynamic_cast<TKVODBGrid*>(Activo)) {
            TField* campo = rejilla->SelectedField();
            TDataSet* ds = DataSetDe(rejilla);
            if (!campo || !ds)
                return;
            // In a grid the code is taken from the recorded keystrokes, cut at "|", and not from
            // the cell's content.
            const QString texto = TModuloDatos::GetTextoFromTEXTO(ExtraerElementoDesdeFinal(1, Buffer, QStringLiteral("|")));
            if (texto.isEmpty())
                return;
            ds->Edit();
            campo->SetAsString(JuntarTexto(texto, campo->AsString()));
        } else if (auto* edit = dynamic_cast<TEdit*>(Activo)) {
            const QString texto = TModuloDatos::GetTextoFromTEXTO(edit->Text());
            if (!texto.isEmpty())
                edit->SetText(JuntarTexto(texto, edit->Text()));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(Form->focusWidget())) {
            // A plain memo is reached through the focused widget instead of Activo, and its whole
            // content serves as the code.
            const QString texto = TModuloDatos::GetTextoFromTEXTO(memo->toPlainText());
            if (!texto.isEmpty())
                memo->setPlainText(JuntarTexto(texto, memo->toPlainText()));
        }
    } catch (const std::exception& e) {
        ::MensajeAviso(QStringLiteral("¡No ha sido posible asignar el texto! Motivo: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// Searches depth first, an item before its children, and clicks only the first match. A disabled
// or hidden item is not clicked, but its children are still searched. A shortcut of 0 matches
// nothing, so items without a shortcut cannot be fired by accident.
bool TfGENEINIC::EjecutarShortCutMenu(TMenuItem* Item, int Atajo)
{
    if (!Item)
        return false;
    if (Item->ShortCut() == Atajo && Atajo != 0 && Item->Enabled() && Item->Visible()) {
        Item->Click();
        return true;
    }
    for (int i = 0; i < Item->Count(); ++i)
        if (EjecutarShortCutMenu(Item->Items(i), Atajo))
            return true;
    return false;
}

// Records the key, then offers it to a table of rows, each pairing a key and its exact modifiers
// with an action. Key is also an output: plain Enter comes back as Tab when IntroComoTabulador is
// on. FormKeyPressStandard relies on the last key recorded here, so this method has to run first.
void TfGENEINIC::FormKeyDownStandard(TComponent* Sender, int& Key, TShiftState Shift, const QString& Parametros,
                                     const QString& Opciones)
{
    Q_UNUSED(Parametros);
    Q_UNUSED(Opciones);
    // Other modifier bits, such as the one Qt sets for the keypad, are dropped. Otherwise Ctrl
    // with the keypad's plus would not equal the plain Ctrl that the rows compare with.
    const TShiftState mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);

    // The record is dropped whole once it passes 10000 characters, which keeps it from growing for
    // as long as the program runs.
    if (BufferFormKeyDown.size() > 10000)
        BufferFormKeyDown.clear();
    // Only unmodified keys from 40 to 122 are kept as characters; the rest, space and Tab among
    // them, become a "|" separator. Qt's letter codes are the capitals, so typing a, b, Tab, 7
    // adds "AB|7".
    if (mods != Qt::NoModifier || Key < 40 || Key > 122)
        BufferFormKeyDown += u'|';
    else
        BufferFormKeyDown += QChar(Key);
    // One pass turns "|||" into "||", hence the loop: it ends when no two separators are adjacent,
    // so splitting the record gives no empty piece between two codes.
    while (BufferFormKeyDown.contains(QLatin1String("||")))
        BufferFormKeyDown.replace(QLatin1String("||"), QLatin1String("|"));
    // Stored before Enter may turn into Tab and before the sender is checked, so it holds the key
    // that was really pressed.
    UltimaTeclaPulsada = Key;

    TForm* form = FormDe(Sender);
    if (!form)
        return;
    TComponent* activo = ControlActivo(form);
    auto* rejilla = dynamic_cast<TKVODBGrid*>(activo);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // A memo keeps its Enter because there it starts a new line. Enter with a modifier is left
    // alone too, which the Ctrl+Enter rows further down depend on.
    if (IntroComoTabulador && mods == Qt::NoModifier && enter && !EsMemo(form->focusWidget()))
        Key = Qt::Key_Tab;

    // Taken after the change above, so the rows see Tab in place of a converted Enter.
    const int tecla = Key;
    // Rows are independent tests, not an else chain: one key can run several of them in the order
    // written, as plain Escape does. Modifiers must match exactly, so Ctrl+F5 does not run the
    // plain F5 row.
    auto fila = [&](int k, TShiftState s, const std::function<void()>& accion) {
        if (tecla != k || mods != s)
            return;
        try {
            accion();
        } catch (const std::exception&) {
            // a standard key never stops the form
        }
    };
    const TShiftState ninguno = Qt::NoModifier, ctrl = Qt::ControlModifier,
                      ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    fila(Qt::Key_F5, ctrl, [&] {
        // The menu item's check mark holds the state, and the caption is rewritten from it so that
        // both agree.
        if (auto* agregar = ComponentCast<TMenuItem>(form->FindComponent(QStringLiteral("Agregar")))) {
            agregar->SetChecked(!agregar->Checked());
            agregar->SetCaption(agregar->Checked() ? QStringLiteral("&Agregar con Duplicación")
                                                   : QStringLiteral("&Agregar"));
        }
    });
    fila(Qt::Key_F5, Qt::ShiftModifier, [&] {
        // The field takes its value in the last record with the same leading key.
        auto* tabla = qobject_cast<TKVOTable*>(DataSetDe(rejilla));
        // A non-null tabla implies a grid, because DataSetDe gives null without one; that is why
        // rejilla needs no test of its own. The field is filled only while the table is in a state
        // that takes values.
        if (tabla && rejilla->SelectedField() &&
            (tabla->State() == dsEdit || tabla->State() == dsInsert || tabla->State() == dsSetKey))
            TModuloDatos::DuplicarValorCampo(tabla, rejilla->SelectedField()->FieldName(),
                                             TModuloDatos::PosicionUltima(tabla));
    });
    fila(Qt::Key_C, ctrlAlt, [&] {
        if (rejilla)
            TModuloDatos::CopiarRegistroAlBuffer(DataSetDe(rejilla));
    });
    fila(Qt::Key_V, ctrlAlt, [&] {
        TDataSet* ds = DataSetDe(rejilla);
        // Pasting writes to fields, so a dataset that is merely being browsed is left alone.
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey))
            TModuloDatos::PegarRegistroDelBuffer(ds, QStringLiteral("SinIndices"));
    });
    fila(Qt::Key_Z, ctrl, [&] {
        Servicio(this, QStringLiteral("VisualizarCamposRegistro"), DataSetRegistro(form, activo));
    });
    fila(Qt::Key_Plus, ctrl, [&] { CamposUsuarioClick(form); });
    fila(Qt::Key_R, ctrl, [&] {
        TDataSet* ds = rejilla ? DataSetDe(rejilla) : DataSetFuente(form);
        // From a grid the dataset may be in any state; through "DataSource1" it must be browsing,
        // so a record being entered on the form is not used.
        if (ds && (rejilla || ds->State() == dsBrowse))
            Servicio(this, QStringLiteral("VisualizarResponsabilidadDocumental"), ds);
    });
    fila(Qt::Key_G, ctrl, [&] {
        if (rejilla)
            Servicio(ModuloDatos, QStringLiteral("RedimensionarDBGrid"), rejilla);
    });
    fila(Qt::Key_H, ctrl, [&] {
        if (rejilla)
            rejilla->Columns()->SetState(TDBGridColumns::csDefault);
    });
    fila(Qt::Key_L, ctrl, [&] {
        // A grid takes its own route, which also sets the title font. For other controls the
        // dialog opens with their present font, but the choice is applied only to string grids and
        // memos.
        QWidget* foco = form->focusWidget();
        if (!foco || !ModuloDatos || !ModuloDatos->FontDialog1)
            return;
        if (rejilla) {
            ElegirFuenteRejilla(rejilla, foco->font());
            return;
        }
        TFontDialog* dialogo = ModuloDatos->FontDialog1;
        dialogo->SetFont(foco->font());
        if (dialogo->Execute() && (dynamic_cast<TStringGrid*>(activo) || EsMemo(foco)))
            foco->setFont(dialogo->Font());
    });
    fila(Qt::Key_F2, ninguno, [&] {
        if (rejilla) {
            TField* campo = rejilla->SelectedField();
            // A number that can be changed opens the calculator. A read-only grid or a field of
            // another type gets the grid's double click instead.
            if (EsCampoCalculadora(campo) && !rejilla->ReadOnly() && campo->DataSet())
                CalculadoraEnCampo(this, campo, nullptr);
            else
                rejilla->OnDblClick(rejilla);
            return;
        }
        if (auto* dbedit = dynamic_cast<TDBEdit*>(activo)) {
            TField* campo = dbedit->Field();
            if (EsCampoCalculadora(campo) && !dbedit->ReadOnly() && campo->DataSet())
                CalculadoraEnCampo(this, campo, dbedit);
            else
                EjecutarMetodoConObjeto(form, QStringLiteral("BuscarDatosDBEdit"), dbedit);
            return;
        }
        // For the remaining controls the form's own search goes first. Without one, the double
        // click runs only for a plain TEdit: comparing the meta-object shuts out derived classes,
        // which a cast would let in.
        if (ExisteMetodo(form, QStringLiteral("BuscarDatosDBEdit")) && activo)
            EjecutarMetodoConObjeto(form, QStringLiteral("BuscarDatosDBEdit"), activo);
        else if (auto* edit = dynamic_cast<TEdit*>(activo); edit && edit->metaObject() == &TEdit::staticMetaObject)
            OnDblClick(edit);
    });
    // This very keystroke has already added a separator to the buffer, so a code typed just before
    // it is closed: typing 12 and then Ctrl+T leaves "12|" at the end.
    fila(Qt::Key_T, ctrl, [&] { AsignarTextoFijo(form, activo, BufferFormKeyDown); });
    fila(Qt::Key_B, ctrl, [&] {
        TComponent* boton = form->FindComponent(QStringLiteral("pbBuscar_BusquedaEspecial"));
        // A speed button has its handler called directly, with a null sender. Other buttons go
        // through click(), which does nothing while the button is disabled.
        if (auto* rapido = dynamic_cast<TSpeedButton*>(boton))
            rapido->OnClick(nullptr);
        else if (auto* b = dynamic_cast<QAbstractButton*>(boton ? boton->AsQObject() : nullptr))
            b->click();
    });
    fila(Qt::Key_I, ctrl, [&] { Servicio(ModuloDatos, QStringLiteral("InicializaCampoControl"), activo); });
    fila(Qt::Key_S, ctrl, [&] {
        // The exclusive or flips this one option and keeps the others, so a second press undoes
        // the first.
        if (rejilla)
            rejilla->SetOptions(rejilla->Options() ^ TDBGrid::dgMultiSelect);
    });
    fila(Qt::Key_F8, ninguno, [&] {
        // The main form's caption names the control last under the mouse.
        auto* principal = dynamic_cast<TForm*>(Application()->MainForm());
        if (!ModoAdministradorActivado || !principal)
            return;
        // The first word of the caption is read as form and control. For "fVentas.Rejilla1 texto",
        // primero is "fVentas.Rejilla1" and control is "Rejilla1"; with no dot, control is empty
        // and no lookup is made.
        const QString primero = principal->Caption().section(u' ', 0, 0);
        const QString control = primero.section(u'.', 1);
        auto* conRejilla = dynamic_cast<TKVODBGrid*>(control.isEmpty() ? nullptr : form->FindComponent(control));
        // Anything that is not a grid on this form goes into the list whole, without a question.
        if (!conRejilla) {
            ListaControlesNoVisibles.Add(primero);
            return;
        }
        QString respuesta;
        ::MensajeConfirmacion(QStringLiteral("¿Desea agregar la rejilla completa a la lista de controles?"),
                              QStringLiteral("NO"), respuesta);
        // Only "SI" adds the whole grid. Any other answer means the selected column, stored as
        // primero, a dot and the field's name, which requires a data source with fields.
        if (respuesta == QLatin1String("SI")) {
            ListaControlesNoVisibles.Add(primero);
        } else if (!conRejilla->DataSource()) {
            ::MensajeAviso(QStringLiteral("¡No ha sido agregada la columna a la lista de controles!. Intente activar "
                                          "los datos asociados a la rejilla."));
        } else if (TDataSet* ds = DataSetDe(conRejilla); ds && ds->FieldCount() > 0 && conRejilla->SelectedField()) {
            ListaControlesNoVisibles.Add(primero + u'.' + conRejilla->SelectedField()->Name());
        }
    });
    fila(Qt::Key_F3, ninguno, [&] {
        // Only the focus moves; the button is not pressed. "pbAceptar" is preferred, and
        // "pbGrabar" is the substitute.
        TComponent* boton = BuscarComponente(form, QStringLiteral("pbAceptar"), false);
        if (!boton)
            boton = BuscarComponente(form, QStringLiteral("pbGrabar"), false);
        if (auto* w = dynamic_cast<QWidget*>(boton ? boton->AsQObject() : nullptr))
            w->setFocus();
    });
    fila(Qt::Key_F7, ninguno, [&] {
        if (ConmutarDictado && form->focusWidget())
            ConmutarDictado(form->focusWidget());
    });
    // The plain keys here reach the form's handlers by method name. Renaming such a handler in a
    // form cuts it off from its key, and the compiler will not notice.
    fila(Qt::Key_F5, ninguno, [&] { EjecutarMetodoPorNombre(form, QStringLiteral("AgregarClick")); });
    fila(Qt::Key_F6, ninguno, [&] { EjecutarMetodoPorNombre(form, QStringLiteral("Eliminar1Click")); });
    fila(Qt::Key_F10, ninguno, [&] {
        // Only the first main menu found is searched, whether or not it has an item for F10.
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<TMainMenu*>(form->Components(i))) {
                EjecutarShortCutMenu(menu->Items(), Qt::Key_F10);
                break;
            }
    });
    fila(Qt::Key_F11, ninguno, [&] { EjecutarMetodoPorNombre(form, QStringLiteral("Buscar1Click")); });
    fila(Qt::Key_F12, ninguno, [&] { EjecutarMetodoPorNombre(form, QStringLiteral("FiltrarRegistros1Click")); });
    fila(Qt::Key_Escape, ninguno, [&] { EjecutarMetodoPorNombre(form, QStringLiteral("pbCancelarClick")); });
    // The numbers 0 to 7 run through every mix of the three modifiers, one bit each: 5 is Shift
    // with Alt. Escape therefore raises CancelarListado whatever is held down, and for plain
    // Escape this happens after the cancel row above.
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7}) {
        TShiftState estado;
        if (s & 1)
            estado |= Qt::ShiftModifier;
        if (s & 2)
            estado |= Qt::ControlModifier;
        if (s & 4)
            estado |= Qt::AltModifier;
        fila(Qt::Key_Escape, estado, [&] { CancelarListado = true; });
    }
    // Qt has separate codes for the main Enter and the keypad's, so both get a row. A grid named
    // "DBGrid1" calls the form's "DBGrid1EditButtonClick".
    for (int k : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        fila(k, ctrl, [&] {
            if (rejilla)
                EjecutarMetodoConObjeto(form, rejilla->Name() + QStringLiteral("EditButtonClick"), rejilla);
        });
    fila(Qt::Key_M, ctrl, [&] { AccesoMensajeriaInterna(QString()); });
    fila(Qt::Key_A, ctrl, [&] {
        Servicio(this, QStringLiteral("VisualizarHistorialRegistroAccesos"), DataSetRegistro(form, activo));
    });
    fila(Qt::Key_Q, ctrl, [&] {
        // a dialog gives way to the related form
        TField* campo = nullptr;
        if (rejilla)
            campo = rejilla->SelectedField();
        else if (auto* dbedit = dynamic_cast<TDBEdit*>(activo))
            campo = dbedit->Field();
        // The related record is opened first, and the form closes only if that succeeded. An MDI
        // child stays open beside it.
        if (campo && IrARegistroRelacionado(campo, form) && form->FormStyle() != fsMDIChild)
            form->close();
    });
    fila(Qt::Key_D, ctrl, [&] {
        if (TComponent* doc = form->FindComponent(QStringLiteral("DocumentacionElectronica1")))
            EjecutarMetodoConObjeto(form, QStringLiteral("DocumentacionElectronica1Click"), doc);
    });
    fila(Qt::Key_P, ctrl, [&] {
        // The layout of a layout-code control opens in the layout maintenance.
        auto* formato = dynamic_cast<TDBLookupComboBox*>(activo);
        if (!formato || formato->Name() != QLatin1String("EditFormatoImpreso") || !ModuloDatos ||
            !ModuloDatos->AccesoProgramaAutorizado(CodigoUsuarioActual, QStringLiteral("Configuración de Impresos"),
                                                   QString()))
            return;
        ModoAperturaImpresos = QStringLiteral("Contexto");
        TForm* impresos = nullptr;
        try {
            TModuloDatos::LlamarPrograma(QStringLiteral("TfGENEIMPR"), impresos, QStringLiteral("fGENEIMPR"),
                                         QString());
        } catch (const std::exception&) {
        }
        // The form may be destroyed while it is shown. The guarded pointer then turns null and the
        // final delete does nothing, instead of freeing it twice.
        QPointer<TForm> vivo(impresos);
        try {
            if (impresos) {
                // The table is moved to the control's layout before the form appears. The form is
                // shown even if the key is not found.
                if (auto* tabla = ComponentCast<TKVOTable>(impresos->FindComponent(QStringLiteral("Table1"))))
                    tabla->FindKey({formato->KeyValue()});
                impresos->ShowModal();
            }
        } catch (const std::exception&) {
        }
        delete vivo.data();
    });
}

// Key is the answer to the caller: a null character means the key has been dealt with.
// TeclaEstandarForm calls this right after the key-down step.
void TfGENEINIC::FormKeyPressStandard(TComponent* Sender, QChar& Key, const QString& Parametros,
                                      const QString& Opciones)
{
    Q_UNUSED(Parametros);
    Q_UNUSED(Opciones);
    TForm* form = FormDe(Sender);
    TComponent* activo = ControlActivo(form);
    if (IntroComoTabulador && Key == u'\r' && form) {
        if (dynamic_cast<TKVODBGrid*>(activo) || dynamic_cast<TStringGrid*>(activo)) {
            Key = u'\t';
        } else if (!EsMemo(form->focusWidget())) {
            // The key is swallowed and the focus move is queued, so it happens once the current
            // event is over. The guarded pointer covers a form that is gone by then.
            Key = QChar();
            QPointer<TForm> destino(form);
            QMetaObject::invokeMethod(
                form, [destino] { if (destino) EnfocarSiguiente(destino); }, Qt::QueuedConnection);
        }
    }
    // A time cell takes ":" from the keypad's decimal key instead of ",".
    auto esHora = [&]() {
        TField* campo = nullptr;
        if (auto* rejilla = dynamic_cast<TKVODBGrid*>(activo))
            campo = rejilla->SelectedField();
        else if (auto* edit = dynamic_cast<TDBEdit*>(activo))
            campo = edit->Field();
        return campo && TModuloDatos::EsCampoHora(campo);
    };
    // The character alone cannot tell the keypad's decimal key from the main full stop, so the key
    // code saved at key down decides. In a number the keypad key gives "12,5", in a time cell
    // "12:5". DesactivarPuntoPorComaDecimal turns off the comma but not the colon.
    if (Key == u'.' && UltimaTeclaPulsada == TeclaDecimalNumerico) {
        const bool hora = esHora();
        if (!DesactivarPuntoPorComaDecimal && !hora)
            Key = u',';
        else if (hora)
            Key = u':';
    }
}

// Returns true only when a font was chosen. Without a grid or a dialog, or on cancel, the grid is
// left unchanged.
bool TfGENEINIC::ElegirFuenteRejilla(TDBGrid* Rejilla, const QFont& Inicial)
{
    TFontDialog* dialogo = ModuloDatos ? ModuloDatos->FontDialog1 : nullptr;
    if (!Rejilla || !dialogo)
        return false;
    dialogo->SetFont(Inicial);
    if (!dialogo->Execute())
        return false;
    Rejilla->SetTitleFont(dialogo->Font());
    // The title colour starts as navy and passes through GetBetterColor, so a theme can replace
    // it; without the frame it stays navy.
    Rejilla->SetTitleFontColor(fGENEINIC ? fGENEINIC->GetBetterColor(clNavy) : clNavy);
    Rejilla->setFont(dialogo->Font());
    return true;
}

// Runs both steps for one Qt key event, key down before key press, and returns true when either
// reports the key as used up. Both work on local copies, so the event itself is not altered.
bool TfGENEINIC::TeclaEstandarForm(TComponent* Sender, QKeyEvent* Event)
{
    if (!fGENEINIC)
        return false;
    int tecla = Event->key();
    fGENEINIC->FormKeyDownStandard(Sender, tecla, ShiftStateOf(Event));
    if (tecla == 0)
        return true;
    // Keys that produce no text, such as the function keys, end here and are reported as not used
    // up, even if a row has acted on them.
    QChar caracter = Event->text().isEmpty() ? QChar() : Event->text().at(0);
    if (caracter.isNull())
        return false;
    fGENEINIC->FormKeyPressStandard(Sender, caracter);
    return caracter.isNull();
}
