/*
 * Lets the user compose a filter for a data set from field, operator and value, or load a saved
 * one, and then applies it. FiltrarRegistros drives the dialog: it opens the table of saved
 * filters, narrows it to the data set at hand, fills the memo and the field list, and shows the
 * form modally. The memo holds the working condition; adding, choosing and resetting only change
 * its text, and AplicarFiltro receives it when the result is mrOk. Saving, choosing and deleting
 * share the cursor of Table1, which has to be open for them and is closed again when the form
 * hides.
 */
#include "genew/tools/GENEFILT.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Line break of the condition outside the memo; TextoFiltro and SetTextoFiltro convert on the way
// out and in.
const QString CRLF = QStringLiteral("\r\n");
const QString CampoDescripcion = QStringLiteral("Descripcion");
const QString CampoFiltro = QStringLiteral("Filtro");
const QString MensajeFiltroIncorrecto = QStringLiteral("¡La lista de filtros es incorrecta! Inténtelo de nuevo.");

// One list both fills the operator combo and checks the operator in AgregarCondicion, so an
// operator added here is offered and accepted at once.
const QStringList& Operadores()
{
    static const QStringList operadores = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                           QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return operadores;
}

// Cancel itself leaves a row that is not being edited alone.
void CancelarSinMensaje(TKVOTable* Tabla)
{
    // Called from catch blocks and while the form hides, where a second exception would escape the
    // handling of the first; so a failed Cancel is swallowed.
    try {
        Tabla->Cancel();
    } catch (const std::exception&) {
    }
}

// The condition goes into the user filter of a suite table, else into the
// data set's own filter. Whatever the engine refuses is told and leaves the
// data set unfiltered and showing its records.
void AplicarFiltro(TDataSet* Tabla, const QString& Condicion)
{
    // Null for a data set that is not a TKVOTable, which selects the plain Filter branch
    // throughout.
    auto* kvo = dynamic_cast<TKVOTable*>(Tabla);
    // Noted before the filter is touched, because a refused condition can leave the table closed.
    // The recovery below reopens only a table that was open on entry.
    const bool activa = Tabla->Active();
    try {
        if (kvo) {
            kvo->SetFiltroUsuario(Condicion);
            // An empty condition switches filtering off, which is how a reset reaches the table.
            kvo->SetFiltered(!Condicion.isEmpty());
        } else {
            Tabla->SetFilter(Condicion);
            Tabla->SetFiltered(!Condicion.isEmpty());
        }
    } catch (const std::exception&) {
        ::MensajeAviso(MensajeFiltroIncorrecto);
        // The wrong condition is dropped too: kept, the next filter by value
        // would build on it and fail again.
        try {
            if (kvo) {
                kvo->SetFiltered(false);
                kvo->SetFiltroUsuario(QString());
                if (activa && !kvo->Active()) {
                    // A failed open keeps its statement: closing drops it.
                    kvo->Close();
                    kvo->Open();
                }
            } else {
                Tabla->SetFiltered(false);
                Tabla->SetFilter(QString());
                if (activa && !Tabla->Active())
                    Tabla->Open();
            }
        } catch (const std::exception&) {
        }
    }
    // Runs after success and after recovery alike, so the data set ends on its first record
    // whenever it is open. A failure to move is ignored, since the filter itself is already
    // settled.
    try {
        if (kvo && kvo->Active())
            kvo->First();
        else if (!kvo && Tabla->Active())
            Tabla->First();
    } catch (const std::exception&) {
    }
}

} // namespace

// Returns the form that already exists, or creates one owned by Propio. The caller has to keep
// Propio alive while it uses the pointer, because the new form dies with it. The constructor also
// registers the form in fGENEFILT, so calls made meanwhile get that same form.
TfGENEFILT* DialogoFiltro(std::unique_ptr<TfGENEFILT>& Propio)
{
    if (fGENEFILT)
        return fGENEFILT;
    Propio = std::make_unique<TfGENEFILT>(Application());
    return Propio.get();
}

// Builds the whole form in code: data components first, since the combo needs DataSource1, then
// controls, layouts and menu. Table1 is only named here; FiltrarRegistros opens it.
TfGENEFILT::TfGENEFILT(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEFILT"));
    SetCaption(QStringLiteral("Filtrar Registros de la Tabla"));
    setWindowFlags(Qt::Dialog);

    Table1 = new TKVOTable(this);
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("FILTRO")));
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);

    const auto etiqueta = [this](QWidget* Padre, const QString& Nombre, const QString& Texto) {
        auto* l = new TLabel(this, Padre);
        l->SetName(Nombre);
        l->SetCaption(Texto);
        return l;
    };
    const auto boton = [this](QWidget* Padre, const QString& Nombre, const QString& Texto, const QString& Ayuda) {
        auto* b = new TButton(this, Padre);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Ayuda);
        return b;
    };

    PanelCondicion = new TPanel(this, this);
    PanelCondicion->SetName(QStringLiteral("PanelCondicion"));
    LabelCampo = etiqueta(PanelCondicion, QStringLiteral("LabelCampo"), QStringLiteral("Campo"));
    ListaCampos = new TComboBox(this, PanelCondicion);
    ListaCampos->SetName(QStringLiteral("ListaCampos"));
    // Editable, so a field name can be typed; AgregarCondicion therefore checks the text against
    // the list.
    ListaCampos->SetStyle(csDropDown);
    LabelOperador = etiqueta(PanelCondicion, QStringLiteral("LabelOperador"), QStringLiteral("Operador"));
    Operador = new TComboBox(this, PanelCondicion);
    Operador->SetName(QStringLiteral("Operador"));
    Operador->SetStyle(csDropDownList);
    Operador->addItems(Operadores());
    Operador->setCurrentIndex(0);
    LabelValor = etiqueta(PanelCondicion, QStringLiteral("LabelValor"), QStringLiteral("Valor"));
    Valor = new TEdit(this, PanelCondicion);
    Valor->SetName(QStringLiteral("Valor"));
    pbAgregar = boton(PanelCondicion, QStringLiteral("pbAgregar"), QStringLiteral("&Agregar"),
                      QStringLiteral("Agregar el filtro a la lista"));
    connect(pbAgregar, &QPushButton::clicked, this, [this] { AgregarCondicion(); });
    auto* rejilla = new QGridLayout(PanelCondicion);
    rejilla->addWidget(LabelCampo, 0, 0);
    rejilla->addWidget(LabelOperador, 0, 1);
    rejilla->addWidget(LabelValor, 0, 2);
    rejilla->addWidget(ListaCampos, 1, 0);
    rejilla->addWidget(Operador, 1, 1);
    rejilla->addWidget(Valor, 1, 2);
    rejilla->addWidget(pbAgregar, 1, 3);
    rejilla->setColumnStretch(0, 3);
    rejilla->setColumnStretch(2, 3);

    LabelFiltro = etiqueta(this, QStringLiteral("LabelFiltro"), QStringLiteral("Filtro"));
    MemoFiltros = new QPlainTextEdit(this);
    MemoFiltros->setObjectName(QStringLiteral("MemoFiltros"));
    MemoFiltros->setLineWrapMode(QPlainTextEdit::NoWrap);

    LabelDescripcionFiltro =
        etiqueta(this, QStringLiteral("LabelDescripcionFiltro"), QStringLiteral("Descripción del Filtro"));
    EditDescripcionFiltro = new TDBLookupComboBox(this, this);
    EditDescripcionFiltro->SetName(QStringLiteral("EditDescripcionFiltro"));
    // Key and displayed text are the same column, so the key value of the combo can be passed
    // straight to IrAFila as a description.
    EditDescripcionFiltro->SetKeyField(CampoDescripcion);
    EditDescripcionFiltro->SetListField(CampoDescripcion);
    EditDescripcionFiltro->SetListSource(DataSource1);
    // After the combo has taken the choice as its key.
    connect(EditDescripcionFiltro, qOverload<int>(&QComboBox::activated), this, [this](int) { ElegirDescripcion(); });

    PanelBotones = new TPanel(this, this);
    PanelBotones->SetName(QStringLiteral("PanelBotones"));
    // Has no click handler of its own: the mrOk result is what makes FiltrarRegistros apply the
    // memo.
    pbAplicar = CrearBotonDialogo(this, PanelBotones, QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"), mrOk);
    pbAplicar->setToolTip(QStringLiteral("Aplicar el filtro indicado"));
    pbCancelar =
        CrearBotonDialogo(this, PanelBotones, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    pbCancelar->setToolTip(QStringLiteral("No aplicar el filtro"));
    pbRestablecer = boton(PanelBotones, QStringLiteral("pbRestablecer"), QStringLiteral("&Restablecer"),
                          QStringLiteral("Eliminar el filtro actual y aplicar"));
    connect(pbRestablecer, &QPushButton::clicked, this, [this] { RestablecerFiltro(); });
    auto* botones = new QHBoxLayout(PanelBotones);
    botones->addStretch(1);
    botones->addWidget(pbAplicar);
    botones->addWidget(pbCancelar);
    botones->addWidget(pbRestablecer);
    botones->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PanelCondicion);
    capas->addWidget(LabelFiltro);
    capas->addWidget(MemoFiltros, 1);
    capas->addWidget(LabelDescripcionFiltro);
    capas->addWidget(EditDescripcionFiltro);
    capas->addWidget(PanelBotones);

    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    const auto opcion = [this](TMenuItem* Padre, const QString& Nombre, const QString& Texto) {
        auto* item = new TMenuItem(this);
        item->SetName(Nombre);
        item->SetCaption(Texto);
        Padre->Add(item);
        return item;
    };
    Archivo1 = opcion(MainMenu1->Items(), QStringLiteral("Archivo1"), QStringLiteral("&Archivo"));
    Guardar1 = opcion(Archivo1, QStringLiteral("Guardar1"), QStringLiteral("&Guardar"));
    GuardarComo1 = opcion(Archivo1, QStringLiteral("GuardarComo1"), QStringLiteral("Guardar &Como..."));
    EliminarFiltro1 = opcion(Archivo1, QStringLiteral("EliminarFiltro1"), QStringLiteral("&Eliminar"));
    opcion(Archivo1, QStringLiteral("N1"), QStringLiteral("-"));
    Salir1 = opcion(Archivo1, QStringLiteral("Salir1"), QStringLiteral("&Salir"));
    Guardar1->OnClick = [this](TComponent*) { GuardarFiltro(); };
    GuardarComo1->OnClick = [this](TComponent*) { GuardarFiltroComo(); };
    EliminarFiltro1->OnClick = [this](TComponent*) { EliminarFiltro(); };
    Salir1->OnClick = [this](TComponent*) {
        // Sets the result explicitly so that leaving through the menu counts as a cancel and the
        // filter in force stays.
        if (Modal())
            SetModalResult(mrCancel);
        close();
    };
    SetFormMenu(this, MainMenu1);

    resize(560, 380);
    SetPosition(TPosition::poMainFormCenter);
    OnShow = [this](TComponent*) { FormShow(); };
    OnHide = [this](TComponent*) { FormClose(); };

    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    // Published last, so an exception earlier in the constructor cannot leave the global pointing
    // at a half-built form.
    fGENEFILT = this;
}

TfGENEFILT::~TfGENEFILT()
{
    // The handlers capture this, so they are dropped before teardown; a hide during destruction
    // then cannot call FormClose on members already gone.
    OnShow = nullptr;
    OnHide = nullptr;
    // The global may refer to another instance, which must stay registered.
    if (fGENEFILT == this)
        fGENEFILT = nullptr;
}

// QPlainTextEdit separates lines with a single \n, so each one is widened to CRLF: two lines of 3
// characters give 7 in the memo and 8 here.
QString TfGENEFILT::TextoFiltro() const
{
    QString texto = MemoFiltros->toPlainText();
    return texto.replace(u'\n', CRLF);
}

void TfGENEFILT::SetTextoFiltro(const QString& Texto)
{
    MemoFiltros->setPlainText(SustituirSaltosLinea(Texto, QStringLiteral("\n")));
}

// Edits and applies the filter of Tabla. A null Tabla, or a filter table that does not open, ends
// the call with no dialog and the current filter untouched.
void TfGENEFILT::FiltrarRegistros(TDataSet* Tabla)
{
    if (!Tabla)
        return;
    auto* kvo = dynamic_cast<TKVOTable*>(Tabla);
    // This name is the first key part of the saved filters and has to be formed the same way every
    // time, or earlier filters are not found. Other data sets have no table name to offer here, so
    // their component name in upper case stands in.
    NombreTabla = TModuloDatos::NombreTablaOriginal(kvo ? kvo->TableName() : Tabla->Name().toUpper());

    bool abierta = false;
    try {
        abierta = fGENEINIC && fGENEINIC->AperturaTablaOK(Table1);
    } catch (const EAbort&) {
        // the frame has told why the table could not be created
    }
    if (!abierta)
        return;
    // Both ends of the range are the same name, which leaves only the filters saved for this
    // table; First and IsEmpty then refer to those rows alone.
    Table1->SetRange({NombreTabla}, {NombreTabla});
    Table1->First();
    MostrarFilaActual();
    // A filter already in force takes precedence over the saved row just shown, so this comes
    // after MostrarFilaActual, which would overwrite it.
    const QString vigente = kvo ? kvo->FiltroUsuario() : Tabla->Filter();
    if (!vigente.isEmpty())
        SetTextoFiltro(vigente);

    // One call's list: gone however the call ends.
    TStringList tipos;
    // The member points at a local list. The guard below is declared after the list and so is
    // destroyed before it, clearing the pointer while the list still exists, even on an exception.
    ListaTiposCampo = &tipos;
    struct Olvidar {
        TStringList*& lista;
        ~Olvidar() { lista = nullptr; }
    } olvidar{ListaTiposCampo};

    ListaCampos->clear();
    for (int i = 0; i < Tabla->FieldCount(); ++i) {
        const TField* campo = Tabla->Fields(i);
        // Skipped fields are left out of both lists. The name and its type must be added together,
        // because AgregarCondicion uses the combo index to look up the type.
        if (IsMemoType(campo->DataType()) || campo->FieldKind() == fkCalculated ||
            TModuloDatos::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            continue;
        ListaCampos->addItem(campo->FieldName());
        ListaTiposCampo->Add(NombreTipoCampo(campo->DataType()));
    }

    SetCaption(TModuloDatos::GetMsgIdioma(QStringLiteral("Filtrar Registros de la Tabla"), QString(), QString()) +
               u' ' + NombreTabla);
    ListaCampos->setCurrentIndex(ListaCampos->count() > 0 ? 0 : -1);
    Operador->setCurrentIndex(0);
    Valor->clear();
    ListaCampos->setFocus();

    // Reset also ends with mrOk but with an empty memo, so it arrives here as an empty condition
    // and removes the filter.
    if (ShowModal() == mrOk)
        AplicarFiltro(Tabla, TextoFiltro());
}

// Appends one condition to the memo as a new line. Every check returns before the memo is
// rewritten, so a rejected value leaves the existing conditions in place.
void TfGENEFILT::AgregarCondicion()
{
    QString texto = TextoFiltro();
    // A memo holding just one line break counts as empty; otherwise AND would be attached to a
    // blank line.
    if (texto == CRLF) {
        MemoFiltros->clear();
        texto.clear();
    }
    QString valor = Valor->Text();
    if (valor.isEmpty())
        return;

    // The field is chosen or typed: only the fields offered are taken.
    const QString escrito = ListaCampos->currentText().trimmed();
    // MatchFixedString ignores case, so a typed "codigo" finds "CODIGO"; the spelling of the list
    // is the one used from here on.
    const int indice = ListaCampos->findText(escrito, Qt::MatchFixedString);
    if (escrito.isEmpty() || indice < 0) {
        ::MensajeAviso(QStringLiteral("¡El campo \"%1\" no pertenece a la tabla %2!").arg(escrito, NombreTabla));
        return;
    }
    const QString campo = ListaCampos->itemText(indice);
    const QString tipo =
        ListaTiposCampo && indice < ListaTiposCampo->Count() ? ListaTiposCampo->Strings(indice) : QString();
    const QString operador = Operador->currentText();
    if (!Operadores().contains(operador))
        return;

    // Turns a decimal comma into the point: "12,5" becomes "12.5".
    if (tipo == QLatin1String("ftFloat")) {
        const qsizetype coma = valor.indexOf(u',');
        if (coma >= 0)
            valor[coma] = u'.';
    } else if (tipo == QLatin1String("ftDateTime") || tipo == QLatin1String("ftDate")) {
        // A date field with "Hora" in its name, in that exact case, is treated as a time. The
        // literal of date zero is cut at its first space, leaving the date part, and the typed
        // text follows: "10:30" becomes that date, a space and 10:30.
        if (campo.contains(QLatin1String("Hora"))) {
            // A time is kept on the empty date.
            const QString fechaVacia =
                VariantALiteralSQL(Variant::FromDateTime(0), QStringLiteral("Desentrecomillar")).section(u' ', 0, 0);
            valor = fechaVacia + u' ' + valor;
        } else {
            TDateTime fecha = 0;
            // The input is parsed and written out again in the SQL format, so the condition does
            // not depend on how the user typed the date.
            if (!TryStrToDateTime(valor.trimmed(), fecha)) {
                ::MensajeAviso(QStringLiteral("¡La fecha introducida no es válida!"));
                return;
            }
            valor = FormatDateTime(FormatoFechaSQLGeneral, fecha);
        }
    }

    TStringList lineas;
    lineas.SetText(texto);
    // AND goes at the end of the previous last line, not at the start of the new one. With "(A =
    // x)" in the memo, adding B > y gives "(A = x) AND" and, below it, "(B > y)", the values being
    // quoted.
    if (!texto.isEmpty() && lineas.Count() > 0)
        lineas.SetStrings(lineas.Count() - 1, lineas[lineas.Count() - 1] + QStringLiteral(" AND"));
    lineas.Add(u'(' + campo + u' ' + operador + u' ' + EntrecomillarSQL(valor) + u')');
    SetTextoFiltro(lineas.Lines().join(CRLF));
}

void TfGENEFILT::RestablecerFiltro()
{
    MemoFiltros->clear();
    if (Modal())
        SetModalResult(mrOk);
    close();
}

// Moves Table1 to the saved filter with this description and tells whether it is there. False also
// covers a closed table and an empty description. A row that already matches is kept without a new
// search.
bool TfGENEFILT::IrAFila(const QString& Descripcion)
{
    if (!Table1->Active() || Descripcion.isEmpty())
        return false;
    const TField* actual = Table1->FindField(CampoDescripcion);
    if (actual && !Table1->IsEmpty() && actual->AsString() == Descripcion)
        return true;
    // The key needs both parts, in this order, because the same description may exist for several
    // tables.
    return Table1->FindKey({Variant(NombreTabla), Variant(Descripcion)});
}

// Brings combo and memo in line with the cursor of Table1; with no row, both are emptied.
void TfGENEFILT::MostrarFilaActual()
{
    if (!Table1->Active() || Table1->IsEmpty()) {
        EditDescripcionFiltro->SetKeyValue(Variant::Null());
        SetTextoFiltro(QString());
        return;
    }
    EditDescripcionFiltro->SetKeyValue(Variant(Table1->FieldByName(CampoDescripcion)->AsString()));
    SetTextoFiltro(Table1->FieldByName(CampoFiltro)->AsString());
}

void TfGENEFILT::ElegirDescripcion()
{
    const Variant clave = EditDescripcionFiltro->KeyValue();
    if (clave.IsNull() || clave.IsEmpty())
        return;
    try {
        if (IrAFila(clave.AsString()))
            SetTextoFiltro(Table1->FieldByName(CampoFiltro)->AsString());
    } catch (const std::exception&) {
        // a row that cannot be read leaves the memo as it is
    }
}

// Overwrites the saved filter named in the combo with the memo text; without a name it becomes a
// save under a new one.
void TfGENEFILT::GuardarFiltro()
{
    const QString descripcion = EditDescripcionFiltro->Text();
    if (descripcion.isEmpty()) {
        GuardarFiltroComo();
        return;
    }
    try {
        // A description with no row is thrown as an error, so it shares the path of a failed edit:
        // warning, then cancel.
        if (!IrAFila(descripcion))
            throw EDatabaseError(DBText::RecordNotFound);
        Table1->Edit();
        Table1->FieldByName(CampoFiltro)->SetAsString(TextoFiltro());
        Table1->Post();
    } catch (const std::exception&) {
        ::MensajeAviso(QStringLiteral("¡El registro está siendo utilizado por otro usuario!"));
        CancelarSinMensaje(Table1);
    }
}

// Stores the memo as a new row under a description the user is asked for. A blank answer saves
// nothing.
void TfGENEFILT::GuardarFiltroComo()
{
    if (!Table1->Active())
        return;
    QString respuesta;
    ::MensajePregunta(QStringLiteral("Introduzca la Descripción del Filtro: "), respuesta);
    const QString descripcion = respuesta.trimmed();
    if (descripcion.isEmpty())
        return;
    const QString texto = TextoFiltro();
    try {
        Table1->Append();
        // Without this name the new row would fall outside the range and not appear among the
        // filters of this table.
        Table1->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
        Table1->FieldByName(CampoDescripcion)->SetAsString(descripcion);
        Table1->FieldByName(CampoFiltro)->SetAsString(texto);
        Table1->Post();
    } catch (const std::exception&) {
        ::MensajeAviso(QStringLiteral("¡Imposible grabar el registro!"));
        // Drops the half-filled row so that Table1 is not left inserting.
        CancelarSinMensaje(Table1);
        return;
    }
    // Separate from the block above because the row is already stored: failing to show it must not
    // be reported as a failed save.
    try {
        if (IrAFila(descripcion)) {
            EditDescripcionFiltro->SetKeyValue(Variant(descripcion));
            SetTextoFiltro(Table1->FieldByName(CampoFiltro)->AsString());
        }
    } catch (const std::exception&) {
    }
}

// Deletes the row under the cursor of Table1, then shows the first one left, or empty controls if
// none remains.
void TfGENEFILT::EliminarFiltro()
{
    try {
        if (Table1->Active() && !Table1->IsEmpty())
            Table1->Delete();
    } catch (const std::exception&) {
        CancelarSinMensaje(Table1);
    }
    try {
        if (Table1->Active())
            Table1->First();
        MostrarFilaActual();
    } catch (const std::exception&) {
    }
}

void TfGENEFILT::FormShow()
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

// Runs on hide. A pending edit is cancelled before closing, and the next FiltrarRegistros opens
// the table anew.
void TfGENEFILT::FormClose()
{
    CancelarSinMensaje(Table1);
    Table1->Close();
}
