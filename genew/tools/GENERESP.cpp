/*
 * Keeps the row of RESPDOC that says who registered, made and approved a document, and when, for
 * the table name and key left in global variables. The constructor builds one panel per role and
 * then runs FormCreate, which reads the requested fields from the configuration, stamps the
 * registration by itself and leaves the row in edit for the other two roles. The buttons and date
 * boxes write to Table1's fields, and the data source answers changes by calling MostrarDatos,
 * which copies the fields back to the boxes. Nothing the user changes is stored until
 * pbGrabarClick validates and posts it.
 */
#include "genew/tools/GENERESP.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// These texts are field names and also the endings of the box, panel and button names, and
// DBEditFechaExit gets the field back from the box's name. Changing one changes all of these uses.
const QString RealizadoPor = QStringLiteral("RealizadoPor");
const QString AprobadoPor = QStringLiteral("AprobadoPor");
const QString RegistradoPor = QStringLiteral("RegistradoPor");
const QString FechaRealizacion = QStringLiteral("FechaRealizacion");
const QString FechaAprobacion = QStringLiteral("FechaAprobacion");
const QString FechaRegistro = QStringLiteral("FechaRegistro");

// Anything other than the first two roles gets the registration date, so pass only one of the
// three role names.
QString FechaDelRol(const QString& Rol)
{
    return Rol == RealizadoPor ? FechaRealizacion : Rol == AprobadoPor ? FechaAprobacion : FechaRegistro;
}

// A code or date field that is null counts as 0.
int Codigo(const TField* Campo)
{
    return Campo && !Campo->IsNull() ? static_cast<int>(Campo->AsInteger()) : 0;
}

// Cancel itself leaves a row that is not being edited alone.
void CancelarSinMensaje(TKVOTable* Tabla)
{
    try {
        Tabla->Cancel();
    } catch (const std::exception&) {
    }
}

} // namespace

TfGENERESP::TfGENERESP(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENERESP"));
    SetCaption(QStringLiteral("Responsabilidad Documental"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsDialog);
    fGENERESP = this;

    Operario = new TKVOTable(this);
    Operario->SetName(QStringLiteral("Operario"));
    Operario->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("OPERARIO")));

    Table1 = new TKVOTable(this);
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("RESPDOC")));
    // The fields are created before the table is opened, so that the calculated names exist beside
    // the stored columns.
    const auto campo = [this](TFieldType Tipo, const QString& Nombre, int Tamano, bool Calculado) {
        return CreatePersistentField(this, Table1, Tipo, Nombre, Tamano, Calculado);
    };
    campo(ftString, QStringLiteral("NombreTabla"), 30, false);
    campo(ftString, QStringLiteral("ClaveTabla"), 136, false);
    campo(ftSmallint, RealizadoPor, 0, false);
    campo(ftDateTime, FechaRealizacion, 0, false);
    campo(ftSmallint, AprobadoPor, 0, false);
    campo(ftDateTime, FechaAprobacion, 0, false);
    campo(ftSmallint, RegistradoPor, 0, false);
    campo(ftDateTime, FechaRegistro, 0, false);
    // NombreRealizadoPor, NombreAprobadoPor and NombreRegistradoPor are calculated, not stored:
    // Table1CalcFields fills them from the operator codes.
    for (const QString& rol : {RealizadoPor, AprobadoPor, RegistradoPor})
        campo(ftString, QStringLiteral("Nombre") + rol, 40, true);
    Table1->OnCalcFields = [this](TDataSet* DataSet) { Table1CalcFields(DataSet); };

    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    // MostrarDatos writes to boxes that are created further down, so Table1 must stay closed until
    // the constructor has made them.
    DataSource1->OnDataChange = [this](TComponent*, TField*) { MostrarDatos(); };
    DataSource1->OnStateChange = [this](TComponent*) { MostrarDatos(); };

    // Boxes start read-only and out of the tab order; FormCreate opens up the ones whose fields
    // are requested.
    const auto caja = [this](QWidget* Padre, const QString& Nombre) {
        auto* c = new TEdit(this, Padre);
        c->SetName(Nombre);
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::NoFocus);
        return c;
    };
    const auto boton = [this](QWidget* Padre, const QString& Nombre, const QString& Texto) {
        auto* b = new TButton(this, Padre);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        return b;
    };
    // One panel per role: its title, the operator and the date, and for the
    // assigned roles the two buttons.
    const auto panel = [&](const QString& Rol, const QString& Titulo, TEdit*& Operador, TEdit*& Fecha,
                           TButton** Asignar, TButton** Desasignar) {
        auto* p = new TPanel(this, this);
        p->SetName(QStringLiteral("Panel") + Rol);
        p->SetCaption(Titulo);
        p->SetBevelOuter(bvLowered);
        auto* titulo = new TLabel(this, p);
        titulo->SetName(QStringLiteral("Label") + Rol);
        titulo->SetCaption(Titulo);
        Operador = caja(p, QStringLiteral("DBEdit") + Rol);
        Fecha = caja(p, QStringLiteral("DBEdit") + FechaDelRol(Rol));
        auto* rejilla = new QGridLayout(p);
        rejilla->addWidget(titulo, 0, 0, 1, 2);
        rejilla->addWidget(Operador, 1, 0);
        rejilla->addWidget(Fecha, 1, 1);
        rejilla->setColumnStretch(0, 3);
        rejilla->setColumnStretch(1, 2);
        if (Asignar) {
            *Asignar = boton(p, QStringLiteral("pbAsignar_") + Rol, QStringLiteral("Asignar el Operario/Fecha"));
            *Desasignar =
                boton(p, QStringLiteral("pbCancelar_") + Rol, QStringLiteral("Desasignar el Operario/Fecha"));
            rejilla->addWidget(*Asignar, 2, 0);
            rejilla->addWidget(*Desasignar, 2, 1);
        }
        return p;
    };
    PanelRegistradoPor = panel(RegistradoPor, QStringLiteral("Registrado Por (última modificación)"),
                               DBEditRegistradoPor, DBEditFechaRegistro, nullptr, nullptr);
    PanelRealizadoPor = panel(RealizadoPor, QStringLiteral("Realizado Por"), DBEditRealizadoPor,
                              DBEditFechaRealizacion, &pbAsignar_RealizadoPor, &pbCancelar_RealizadoPor);
    PanelAprobadoPor = panel(AprobadoPor, QStringLiteral("Aprobado Por"), DBEditAprobadoPor, DBEditFechaAprobacion,
                             &pbAsignar_AprobadoPor, &pbCancelar_AprobadoPor);
    connect(pbAsignar_RealizadoPor, &QPushButton::clicked, this, &TfGENERESP::pbAsignar_RealizadoPorClick);
    connect(pbCancelar_RealizadoPor, &QPushButton::clicked, this, &TfGENERESP::pbCancelar_RealizadoPorClick);
    connect(pbAsignar_AprobadoPor, &QPushButton::clicked, this, &TfGENERESP::pbAsignar_AprobadoPorClick);
    connect(pbCancelar_AprobadoPor, &QPushButton::clicked, this, &TfGENERESP::pbCancelar_AprobadoPorClick);
    // editingFinished comes with Enter as well as on leaving the box, so a date can reach its
    // field while the focus stays put.
    for (TEdit* fecha : {DBEditFechaRegistro, DBEditFechaRealizacion, DBEditFechaAprobacion})
        connect(fecha, &QLineEdit::editingFinished, this, [this, fecha] { DBEditFechaExit(fecha); });

    auto* botones = new TPanel(this, this);
    botones->SetName(QStringLiteral("PanelBotones"));
    pbGrabar = boton(botones, QStringLiteral("pbGrabar"), QStringLiteral("&Grabar"));
    pbGrabar->setToolTip(QStringLiteral("Grabar los datos en el registro"));
    pbCancelar = boton(botones, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin grabar los datos en el registro"));
    pbCancelar->SetCancel(true);
    connect(pbGrabar, &QPushButton::clicked, this, &TfGENERESP::pbGrabarClick);
    connect(pbCancelar, &QPushButton::clicked, this, &TfGENERESP::pbCancelarClick);
    auto* filaBotones = new QHBoxLayout(botones);
    filaBotones->addStretch(1);
    filaBotones->addWidget(pbGrabar);
    filaBotones->addWidget(pbCancelar);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PanelRegistradoPor);
    capas->addWidget(PanelRealizadoPor);
    capas->addWidget(PanelAprobadoPor);
    capas->addWidget(botones);
    resize(440, 330);

    OnShow = [this](TComponent*) { FormShow(); };
    OnHide = [this](TComponent*) { FormClose(); };

    // Comes last because FormCreate uses the tables, boxes, panels and buttons made above.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

TfGENERESP::~TfGENERESP()
{
    // FormDestroy: no handler may run on a form half taken down.
    DataSource1->OnDataChange = nullptr;
    DataSource1->OnStateChange = nullptr;
    Table1->OnCalcFields = nullptr;
    // Only the window that the global points to clears it; another instance may have taken its
    // place.
    if (fGENERESP == this)
        fGENERESP = nullptr;
}

// Works in stages, each of which can end it: position and tables, requested fields, the user's
// operator, the automatic registration, and last the row to edit. With Table1 closed it stops with
// all panels disabled; with only registration fields requested it stops once they are stamped.
void TfGENERESP::FormCreate()
{
    if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
    // Both coordinates at zero mean that no position has been remembered, and the window is
    // centred. FormClose stores them.
    if (PosicionXResponsabilidad != 0 || PosicionYResponsabilidad != 0) {
        SetPosition(TPosition::poDesigned);
        move(PosicionXResponsabilidad, PosicionYResponsabilidad);
    } else {
        SetPosition(TPosition::poScreenCenter);
    }

    NombreTabla = TModuloDatos::NombreTablaOriginal(NombreTablaResponsabilidad);
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);

    // Requested fields, one per line: "Campo" or "Campo:operators".
    const Variant configuracion =
        TModuloDatos::MirarRegistroSinTabla(QStringLiteral("CONFRESP"), NombreTabla, QStringLiteral("CamposSolicitados"));
    TStringList lineas;
    if (configuracion.IsArray() && configuracion.ArrayCount() > 0)
        lineas.SetText(configuracion[0].AsString());
    for (const QString& linea : lineas.Lines()) {
        // Only the first colon separates: "AprobadoPor: 3,7" requests the field AprobadoPor and
        // keeps "3,7" as its list of operators. A line without a colon requests the field with an
        // empty list, which means no restriction by list.
        const QString nombre = linea.section(u':', 0, 0).trimmed();
        if (nombre.isEmpty())
            continue;
        ListaCamposSolicitados.Add(nombre);
        const QString operarios = linea.section(u':', 1).trimmed();
        if (nombre.compare(RealizadoPor, Qt::CaseInsensitive) == 0)
            OperariosPorDefectoRealizadoPor = operarios;
        else if (nombre.compare(AprobadoPor, Qt::CaseInsensitive) == 0)
            OperariosPorDefectoAprobadoPor = operarios;
    }

    const QString operario = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT TOP 1 Codigo FROM OPERARIO WHERE CodigoUsuario = ") + EntrecomillarSQL(CodigoUsuarioActual) +
            QStringLiteral(" ORDER BY Codigo"),
        QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    // Only the first line of the result is used. A user without an operator gives an empty text,
    // which becomes 0, the value for "no operator" throughout the form.
    OperarioUsuario = operario.section(QStringLiteral("\r\n"), 0, 0).trimmed().toInt();

    const TColor colorEditable = fGENEINIC ? fGENEINIC->GetStyleSystemColor(clWindow) : clWindow;
    for (const QString& nombre : {RegistradoPor, FechaRegistro, RealizadoPor, FechaRealizacion, AprobadoPor, FechaAprobacion}) {
        TEdit* c = CajaDe(nombre);
        if (Solicitado(nombre)) {
            c->SetColor(colorEditable);
            c->setFocusPolicy(Qt::StrongFocus);
            // The operator boxes show a name: operators come by the buttons.
            c->setReadOnly(!nombre.startsWith(QLatin1String("Fecha")));
        }
    }
    // Disabled until the table is known to be open. Further down only the panels of the two
    // assignable roles are enabled again, so the registration stays for display.
    for (TPanel* p : {PanelRegistradoPor, PanelRealizadoPor, PanelAprobadoPor})
        p->setEnabled(false);

    if (!Table1->Active())
        return;

    // The registration is posted here, before the user touches anything, so cancelling the window
    // later does not take it back. A failure drops the change and lets the form go on.
    if (Solicitado(RegistradoPor) || Solicitado(FechaRegistro)) {
        try {
            if (BuscarResponsabilidad()) {
                Table1->Edit();
            } else {
                Table1->Append();
                // The flag outlives the Post: the search further down then finds this row, yet it
                // still receives the default values of a new one.
                RegistroNuevo = true;
            }
            // Written even on a row already there: one found by its key with a trailing "|" is
            // stored from now on without it.
            Table1->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
            Table1->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTablaResponsabilidad);
            if (Solicitado(RegistradoPor))
                Table1->FieldByName(RegistradoPor)->SetAsInteger(OperarioUsuario);
            if (Solicitado(FechaRegistro))
                Table1->FieldByName(FechaRegistro)->SetAsDateTime(Date());
            Table1->Post();
        } catch (const std::exception&) {
            CancelarSinMensaje(Table1);
        }
    }

    PanelRealizadoPor->setEnabled(Solicitado(RealizadoPor) || Solicitado(FechaRealizacion));
    PanelAprobadoPor->setEnabled(Solicitado(AprobadoPor) || Solicitado(FechaAprobacion));

    // True only if some field other than the two of the registration is requested; otherwise there
    // is nothing to ask the user.
    MostrarResponsabilidadDocumental = false;
    for (const QString& nombre : ListaCamposSolicitados)
        if (nombre.compare(RegistradoPor, Qt::CaseInsensitive) != 0 &&
            nombre.compare(FechaRegistro, Qt::CaseInsensitive) != 0)
            MostrarResponsabilidadDocumental = true;
    if (!MostrarResponsabilidadDocumental)
        return;

    // If the registration step has just posted the row, this finds it and no second one is
    // appended.
    if (!BuscarResponsabilidad()) {
        Table1->Append();
        RegistroNuevo = true;
        Table1->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
        Table1->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTablaResponsabilidad);
    }
    SetCaption(Caption() + QStringLiteral(" (") + NombreTabla + QStringLiteral(": ") + ClaveTablaResponsabilidad +
               u')');
    // Does nothing after the Append, which already leaves the table inserting; a row that was
    // found goes into edit.
    PonerEnEdicion();

    // Existing rows keep what they have; only a new one gets the user and today's date as
    // proposals.
    if (RegistroNuevo) {
        for (const QString& rol : {RealizadoPor, AprobadoPor}) {
            const QString lista = ListaDe(rol);
            TField* operador = Table1->FieldByName(rol);
            if (Solicitado(rol) && Codigo(operador) == 0 &&
                (lista.isEmpty() || OperarioEnLista(OperarioUsuario, lista)))
                operador->SetAsInteger(OperarioUsuario);
            TField* fecha = Table1->FieldByName(FechaDelRol(rol));
            // The date does not depend on the operator. With the list "3,7" and user operator 5,
            // the code stays 0 while the date becomes today; on saving, ValidarOperarios sets that
            // date back to 0 if both fields are requested.
            if (Solicitado(FechaDelRol(rol)) && (fecha->IsNull() || fecha->AsFloat() == 0))
                fecha->SetAsDateTime(Date());
        }
    }
    pbGrabar->setFocus();
}

void TfGENERESP::FormShow()
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENERESP::FormClose()
{
    // Runs on hiding, whichever way the window was closed, and leaves the position for the next
    // one opened.
    PosicionXResponsabilidad = pos().x();
    PosicionYResponsabilidad = pos().y();
}

void TfGENERESP::BuscarDatosDBEdit(TComponent* Sender)
{
    Q_UNUSED(Sender);
}

void TfGENERESP::Table1CalcFields(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    // Looks up each code in Operario by key and so moves that table's current row: don't rely on
    // its position elsewhere. A code of 0, a closed table or a code not found leaves the name
    // empty.
    for (const QString& rol : {RealizadoPor, AprobadoPor, RegistradoPor}) {
        TField* nombre = DataSet->FindField(QStringLiteral("Nombre") + rol);
        if (!nombre)
            continue;
        QString texto;
        const int codigo = Codigo(DataSet->FindField(rol));
        try {
            if (codigo != 0 && Operario->Active() && Operario->FindKey({Variant(codigo)}))
                texto = Operario->FieldByName(QStringLiteral("Nombre"))->AsString();
        } catch (const std::exception&) {
            // an operator that cannot be read shows no name
        }
        nombre->SetAsString(texto);
    }
}

// Rewrites all six boxes from the fields, so text typed and not yet passed to its field is lost.
// The flag stops the method from entering itself through the data source events, and makes
// DBEditFechaExit ignore the boxes meanwhile.
void TfGENERESP::MostrarDatos()
{
    if (MostrandoDatos)
        return;
    MostrandoDatos = true;
    // An appended row not yet posted must show even if the table holds no other, hence the check
    // of the edit state.
    const bool conFila = Table1->Active() && (!Table1->IsEmpty() || EnEdicion());
    for (const QString& rol : {RegistradoPor, RealizadoPor, AprobadoPor}) {
        QString nombre, fecha;
        if (conFila) {
            nombre = Table1->FieldByName(QStringLiteral("Nombre") + rol)->AsString();
            TModuloDatos::GetTextFecha(Table1->FieldByName(FechaDelRol(rol)), fecha, true);
        }
        CajaDe(rol)->SetText(nombre);
        CajaDe(FechaDelRol(rol))->SetText(fecha);
    }
    MostrandoDatos = false;
}

// Passes a typed date to its field. False means only that the text is not a date; a box that is
// not requested, is unchanged or has no field gives true, so that pbGrabarClick can go on.
bool TfGENERESP::DBEditFechaExit(TEdit* Caja)
{
    // The field name is the box's name without its prefix: DBEditFechaRegistro gives
    // FechaRegistro.
    const QString nombre = Caja->Name().mid(QStringLiteral("DBEdit").size());
    if (MostrandoDatos || !Solicitado(nombre) || !Table1->Active())
        return true;
    TField* campo = Table1->FindField(nombre);
    if (!campo)
        return true;
    QString actual;
    TModuloDatos::GetTextFecha(campo, actual, true);
    const QString texto = Caja->Text().trimmed();
    // Compared with the text the field itself would show, so merely passing through a box does not
    // put the row in edit.
    if (texto == actual)
        return true;
    // An empty box leaves the value at 0, which is how the form stores "no date".
    TDateTime valor = 0;
    if (!texto.isEmpty() && !TryStrToDateTime(texto, valor)) {
        ::MensajeAviso(QStringLiteral("¡La fecha introducida no es válida!"));
        MostrarDatos();
        return false;
    }
    // The text has to be converted before this: the change of state can call MostrarDatos, which
    // overwrites the box with the old date.
    PonerEnEdicion();
    campo->SetAsDateTime(valor);
    return true;
}

bool TfGENERESP::Solicitado(const QString& Campo) const
{
    return ListaCamposSolicitados.IndexOf(Campo) >= 0;
}

TEdit* TfGENERESP::CajaDe(const QString& Campo) const
{
    if (Campo == RegistradoPor)
        return DBEditRegistradoPor;
    if (Campo == FechaRegistro)
        return DBEditFechaRegistro;
    if (Campo == RealizadoPor)
        return DBEditRealizadoPor;
    if (Campo == FechaRealizacion)
        return DBEditFechaRealizacion;
    if (Campo == AprobadoPor)
        return DBEditAprobadoPor;
    if (Campo == FechaAprobacion)
        return DBEditFechaAprobacion;
    // Reached by a name that is none of the six, matched with exact case; callers use the result
    // without checking it, so they must pass the constants.
    return nullptr;
}

bool TfGENERESP::EnEdicion() const
{
    return Table1->State() == dsEdit || Table1->State() == dsInsert;
}

void TfGENERESP::PonerEnEdicion()
{
    // Calling Edit only when needed keeps an insertion under way as it is.
    if (!EnEdicion())
        Table1->Edit();
}

// Empty means that the role has no list, and Asignar and Desasignar then follow the rule of one's
// own assignment.
QString TfGENERESP::ListaDe(const QString& Rol) const
{
    return Rol == RealizadoPor ? OperariosPorDefectoRealizadoPor
        : Rol == AprobadoPor   ? OperariosPorDefectoAprobadoPor
                               : QString();
}

// Tries the key as given and then with a "|" at the end: for "123" it looks for "123" and "123|".
// On success Table1 stands on the row found, which callers go on to edit.
bool TfGENERESP::BuscarResponsabilidad()
{
    return Table1->FindKey({Variant(NombreTabla), Variant(ClaveTablaResponsabilidad)}) ||
        Table1->FindKey({Variant(NombreTabla), Variant(ClaveTablaResponsabilidad + u'|')});
}

// Blanks around each item are ignored: 7 is in "3, 7". An empty list contains nobody, so callers
// must test for it first if it is to mean no restriction.
bool TfGENERESP::OperarioEnLista(int Codigo, const QString& Lista)
{
    for (const QString& item : Lista.split(u','))
        if (item.trimmed() == QString::number(Codigo))
            return true;
    return false;
}

QString TfGENERESP::FiltroOperarios(const QString& Lista)
{
    // The list is configuration text: only whole numbers reach the filter.
    QStringList partes;
    for (const QString& item : Lista.split(u',')) {
        bool numero = false;
        const int codigo = item.trimmed().toInt(&numero);
        if (numero)
            partes << QStringLiteral("(Codigo=") + QString::number(codigo) + u')';
    }
    // "3, x, 7" gives "(Codigo=3) OR (Codigo=7)"; a list without numbers gives an empty filter.
    return partes.join(QStringLiteral(" OR "));
}

// With a role it checks just that one, after an assignment. With an empty text it checks both
// before saving, and may then clear dates. An operator outside the list brings a warning but stays
// in the field; a code of 0 passes.
bool TfGENERESP::ValidarOperarios(const QString& Rol)
{
    // With the focus on Cancelar the data is about to be dropped, so no warning is shown.
    if (!EnEdicion() || (pbCancelar && focusWidget() == pbCancelar))
        return true;
    const QStringList roles = Rol.isEmpty() ? QStringList{RealizadoPor, AprobadoPor} : QStringList{Rol};
    bool valido = true;
    for (const QString& rol : roles) {
        const QString lista = ListaDe(rol);
        const int codigo = Codigo(Table1->FieldByName(rol));
        if (!lista.isEmpty() && codigo != 0 && !OperarioEnLista(codigo, lista)) {
            ::MensajeAviso(rol == RealizadoPor ? QStringLiteral("¡El Operario de Realizado Por no está autorizado!")
                                               : QStringLiteral("¡El Operario de Aprobado Por no está autorizado!"));
            valido = false;
        }
    }
    if (valido && Rol.isEmpty()) {
        // A date means nothing without its operator.
        for (const QString& rol : roles)
            if (Solicitado(rol) && Solicitado(FechaDelRol(rol)) && Codigo(Table1->FieldByName(rol)) == 0)
                Table1->FieldByName(FechaDelRol(rol))->SetAsDateTime(0);
    }
    return valido;
}

// Follows one of two ways. With a list, the operator is picked from a search limited to it;
// without one, the user assigns himself, and only if the role is free or already his.
void TfGENERESP::Asignar(const QString& Rol)
{
    if (!Table1->Active())
        return;
    const QString lista = ListaDe(Rol);
    TField* operador = Table1->FieldByName(Rol);
    TField* fecha = Table1->FieldByName(FechaDelRol(Rol));
    const bool fechaEditable = Solicitado(FechaDelRol(Rol));
    if (!lista.isEmpty()) {
        if (OperarioUsuario != 0 && !OperarioEnLista(OperarioUsuario, lista))
            return;
        Variant valores;
        // The row goes into edit only after a valid choice, so leaving the search changes nothing.
        if (!BuscarDatosFiltrados(QStringLiteral("OPERARIO"), 0, FiltroOperarios(lista), QString(), valores) ||
            !valores.IsArray() || valores.ArrayCount() == 0)
            return;
        bool numero = false;
        const int elegido = valores[0].AsString().trimmed().toInt(&numero);
        if (!numero)
            return;
        PonerEnEdicion();
        operador->SetAsInteger(elegido);
        // The date is set only once the chosen operator passes the check against the list.
        if (ValidarOperarios(Rol) && fechaEditable)
            fecha->SetAsDateTime(Date());
        return;
    }
    const int actual = Codigo(operador);
    // With operator 5 assigned and a user who is operator 3, nothing changes.
    if (actual != 0 && actual != OperarioUsuario)
        return;
    PonerEnEdicion();
    if (Solicitado(Rol) && OperarioUsuario != 0)
        operador->SetAsInteger(OperarioUsuario);
    if (fechaEditable)
        fecha->SetAsDateTime(Date());
}

void TfGENERESP::Desasignar(const QString& Rol)
{
    if (!Table1->Active())
        return;
    TField* operador = Table1->FieldByName(Rol);
    // Without a list of operators only one's own assignment can be removed.
    const int actual = Codigo(operador);
    if (ListaDe(Rol).isEmpty() && actual != 0 && actual != OperarioUsuario)
        return;
    // Zero stands for "none" in the code and in the date alike, and Codigo reads a null the same
    // way. A field that is not requested keeps its value.
    PonerEnEdicion();
    if (Solicitado(Rol))
        operador->SetAsInteger(0);
    if (Solicitado(FechaDelRol(Rol)))
        Table1->FieldByName(FechaDelRol(Rol))->SetAsDateTime(0);
}

void TfGENERESP::pbAsignar_RealizadoPorClick()
{
    Asignar(RealizadoPor);
}

void TfGENERESP::pbAsignar_AprobadoPorClick()
{
    Asignar(AprobadoPor);
}

void TfGENERESP::pbCancelar_RealizadoPorClick()
{
    Desasignar(RealizadoPor);
}

void TfGENERESP::pbCancelar_AprobadoPorClick()
{
    Desasignar(AprobadoPor);
}

void TfGENERESP::pbGrabarClick()
{
    // A date typed and not yet left counts.
    for (TEdit* c : {DBEditFechaRegistro, DBEditFechaRealizacion, DBEditFechaAprobacion})
        if (!DBEditFechaExit(c))
            return;
    // Comes after the dates have reached their fields, because it may clear the date of a role
    // without an operator. If it fails, the window stays open with the row still in edit.
    if (!ValidarOperarios(QString()))
        return;
    if (EnEdicion()) {
        try {
            // The key is set again so that a row found with the trailing "|" is saved under the
            // plain key.
            Table1->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
            Table1->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTablaResponsabilidad);
            Table1->Post();
        } catch (const std::exception&) {
            ::MensajeAviso(
                QStringLiteral("¡Imposible modificar el registro. Es posible que esté siendo modificado por otro usuario.!"));
            CancelarSinMensaje(Table1);
        }
    }
    Cerrar(mrOk);
}

void TfGENERESP::pbCancelarClick()
{
    // Drops the pending changes, or the whole row if it was appended and not posted.
    CancelarSinMensaje(Table1);
    Cerrar(mrCancel);
}

void TfGENERESP::Cerrar(int Resultado)
{
    // The result has to be set before closing, for a caller waiting on the modal window. close()
    // then hides the form, and OnHide stores its position.
    if (Modal())
        SetModalResult(Resultado);
    close();
}
