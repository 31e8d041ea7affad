/*
 * Lets the user choose companies and either copies a table's records to them or returns the chosen
 * codes for a consolidation. The copy entry points all lead to EjecutarCopiaRegistros, which asks
 * for confirmation, prepares the form, shows it modally and then works through the chosen
 * companies one at a time. Each company is served either by CopiarAEmpresa, which uses table
 * components, or by CopiarRegistrosSQL, which writes each header by SQL before its lines. Both
 * share TablaDestino, which AbrirDestino repoints for every table, and an error in one company
 * ends the whole run. The list and CodigosEmpresas run in parallel, so they must be filled
 * together.
 */
#include "genew/tools/GENECOPI.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/rtl/ExceptionText.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The method panel as designed: its title, the three methods and the
// consistency box, each row this high.
constexpr int kAlturaFila = 30;
// Three rows of 30 make 90 pixels: the title at 0, the methods at 30 and the consistency box at
// 60.
constexpr int kAlturaPanelMetodo = 3 * kAlturaFila;
// Without line tables the consistency row is not shown.
constexpr int kSinLineas = 30;

QString Texto(const QString& Clave)
{
    return TModuloDatos::GetMsgIdioma(Clave, QString(), QString());
}

// The catalog a table's DatabaseName names ("?" + catalog: the same).
QString Catalogo(const TKVOTable* Tabla)
{
    // For example "?EMP2" and "EMP2" both give "EMP2"; only one leading mark is taken off, because
    // the rest goes into SQL as the catalog name.
    QString nombre = Tabla->DatabaseName();
    if (nombre.startsWith(u'?'))
        nombre.remove(0, 1);
    return nombre;
}

// The table named with its catalog and schema.
QString NombreCompleto(const QString& Base, const QString& Tabla)
{
    // A name that already has a dot keeps its own schema: with base EMP2, "CLIENTES" becomes
    // "EMP2.dbo.CLIENTES" and "ventas.CLIENTES" becomes "EMP2.ventas.CLIENTES".
    return Base + u'.' + (Tabla.contains(u'.') ? Tabla : QStringLiteral("dbo.") + Tabla);
}

} // namespace

// Builds the controls in code, then hands FormCreate to EjecutarCreacion near the end, because
// FormCreate measures PanelMetodo and needs its height already fixed. The form registers itself in
// fGENECOPI last, which is how SeleccionarEmpresasAConsolidar finds it.
TfGENECOPI::TfGENECOPI(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECOPI"));
    SetCaption(QStringLiteral("Copiar datos desde la empresa"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsDialog);

    Empresa = new TKVOTable(this);
    Empresa->SetName(QStringLiteral("Empresa"));
    Empresa->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("EMPRESA")));
    TablaDestino = new TKVOTable(this);
    TablaDestino->SetName(QStringLiteral("TablaDestino"));

    LabelLista = new TLabel(this, this);
    LabelLista->SetName(QStringLiteral("LabelLista"));
    QFont negrita = LabelLista->font();
    negrita.setBold(true);
    LabelLista->setFont(negrita);
    ListaEmpresas = new TListBox(this, this);
    ListaEmpresas->SetName(QStringLiteral("ListaEmpresas"));
    // Several companies can be marked by plain clicks; EmpresasSeleccionadas reads the marks item
    // by item.
    ListaEmpresas->setSelectionMode(QAbstractItemView::MultiSelection);

    PanelEmpresaOrigen = new TPanel(this, this);
    PanelEmpresaOrigen->SetName(QStringLiteral("PanelEmpresaOrigen"));
    PanelEmpresaOrigen->SetBevelOuter(bvLowered);
    LabelEmpresaOrigen = new TLabel(this, PanelEmpresaOrigen);
    LabelEmpresaOrigen->SetName(QStringLiteral("LabelEmpresaOrigen"));
    LabelEmpresaOrigen->SetCaption(QStringLiteral("Empresa Origen:"));
    EditEmpresaOrigen = new TLabel(this, PanelEmpresaOrigen);
    EditEmpresaOrigen->SetName(QStringLiteral("EditEmpresaOrigen"));
    EditEmpresaOrigen->setFont(negrita);
    auto* filaOrigen = new QHBoxLayout(PanelEmpresaOrigen);
    filaOrigen->addWidget(LabelEmpresaOrigen);
    filaOrigen->addWidget(EditEmpresaOrigen, 1);

    PanelMetodo = new TPanel(this, this);
    PanelMetodo->SetName(QStringLiteral("PanelMetodo"));
    PanelMetodo->SetBevelOuter(bvLowered);
    LabelMetodo = new TLabel(this, PanelMetodo);
    LabelMetodo->SetName(QStringLiteral("LabelMetodo"));
    LabelMetodo->SetCaption(QStringLiteral("Método"));
    // The buttons share PanelMetodo as parent, and Qt makes radio buttons of one parent exclusive,
    // so exactly one method stays checked. Inside this lambda Texto is the parameter, not the
    // function above.
    const auto metodo = [this](const QString& Nombre, const QString& Texto) {
        auto* b = new QRadioButton(Texto, PanelMetodo);
        b->setObjectName(Nombre);
        return b;
    };
    AgregarYSustituir = metodo(QStringLiteral("AgregarYSustituir"), QStringLiteral("Agregar y Sustituir"));
    Agregar = metodo(QStringLiteral("Agregar"), QStringLiteral("Agregar"));
    Sustituir = metodo(QStringLiteral("Sustituir"), QStringLiteral("Sustituir"));
    // Set only here: the form is reused, so a later copy starts with the method chosen the time
    // before.
    AgregarYSustituir->setChecked(true);
    MantenerConsistencia = new TCheckBox(this, PanelMetodo);
    MantenerConsistencia->SetName(QStringLiteral("MantenerConsistencia"));
    MantenerConsistencia->SetCaption(QStringLiteral("Consistencia entre cabeceras y líneas"));
    // Fixed rows from the top: hiding the last one leaves the others where
    // they are while the panel loses its height.
    LabelMetodo->setGeometry(8, 6, 300, kAlturaFila - 10);
    AgregarYSustituir->setGeometry(8, kAlturaFila, 150, kAlturaFila - 6);
    Agregar->setGeometry(164, kAlturaFila, 100, kAlturaFila - 6);
    Sustituir->setGeometry(270, kAlturaFila, 110, kAlturaFila - 6);
    // This row starts at 60, which is also the panel's height once the 30 pixels are taken off, so
    // nothing above it is cut.
    MantenerConsistencia->setGeometry(8, 2 * kAlturaFila, 370, kAlturaFila - 6);
    PanelMetodo->setFixedHeight(kAlturaPanelMetodo);

    PanelBotones = new TPanel(this, this);
    PanelBotones->SetName(QStringLiteral("PanelBotones"));
    // The mrOk result is what both callers of ShowModal test; with another result they copy
    // nothing or return no codes.
    pbConforme = CrearBotonDialogo(this, PanelBotones, QStringLiteral("pbConforme"), QStringLiteral("&Conforme"), mrOk);
    pbConforme->setToolTip(QStringLiteral("Iniciar el proceso"));
    pbConforme->SetDefault(true);
    pbCancelar = CrearBotonDialogo(this, PanelBotones, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    auto* botones = new QHBoxLayout(PanelBotones);
    botones->addStretch(1);
    botones->addWidget(pbConforme);
    botones->addWidget(pbCancelar);
    botones->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(LabelLista);
    capas->addWidget(ListaEmpresas, 1);
    capas->addWidget(PanelEmpresaOrigen);
    capas->addWidget(PanelMetodo);
    capas->addWidget(PanelBotones);
    resize(400, 420);
    SetPosition(TPosition::poMainFormCenter);

    OnShow = [this](TComponent*) { FormShow(); };
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
    fGENECOPI = this;
}

// The handler captures this, so it is dropped before the base class is torn down. The global
// pointer is cleared only if it still names this form, so destroying an older instance does not
// unregister a newer one.
TfGENECOPI::~TfGENECOPI()
{
    OnShow = nullptr;
    if (fGENECOPI == this)
        fGENECOPI = nullptr;
}

// The height is read after ConfigurarForm so that a change made there is kept;
// EjecutarCopiaRegistros later sets the panel from this value rather than from the constant.
void TfGENECOPI::FormCreate()
{
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    AlturaPanelMetodo = static_cast<int16_t>(PanelMetodo->height());
}

// Runs on every showing, not once, and after the callers have set the captions, since they do so
// before ShowModal.
void TfGENECOPI::FormShow()
{
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresas(TKVOTable* Tabla, const QString& Opciones)
{
    // An empty line list hides the consistency box and rules out the SQL route, so the records
    // always go through CopiarAEmpresa.
    EjecutarCopiaRegistros(Tabla, {}, Opciones);
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin(TKVOTable* Tabla1, TKVOTable* Tabla2)
{
    // With no options the two confirmations are asked. The CabLin variants differ only in how many
    // line tables they put in the list, and null entries in it are skipped during the copy.
    EjecutarCopiaRegistros(Tabla1, {Tabla2}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin2(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3)
{
    EjecutarCopiaRegistros(Tabla1, {Tabla2, Tabla3}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin3(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                                      TKVOTable* Tabla4)
{
    EjecutarCopiaRegistros(Tabla1, {Tabla2, Tabla3, Tabla4}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin4(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                                      TKVOTable* Tabla4, TKVOTable* Tabla5)
{
    EjecutarCopiaRegistros(Tabla1, {Tabla2, Tabla3, Tabla4, Tabla5}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin5(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                                      TKVOTable* Tabla4, TKVOTable* Tabla5, TKVOTable* Tabla6)
{
    EjecutarCopiaRegistros(Tabla1, {Tabla2, Tabla3, Tabla4, Tabla5, Tabla6}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin6(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                                      TKVOTable* Tabla4, TKVOTable* Tabla5, TKVOTable* Tabla6,
                                                      TKVOTable* Tabla7)
{
    EjecutarCopiaRegistros(Tabla1, {Tabla2, Tabla3, Tabla4, Tabla5, Tabla6, Tabla7}, QString());
}

// Rebuilds the list and its parallel codes from the EMPRESA table, keeping the companies named in
// the user's profile. The returned name is that of the current company even when it is left out of
// the list; it is empty if the table cannot be opened or has no such company. Empresa stays open
// on return, and the callers close it after the dialog.
QString TfGENECOPI::LlenarListaEmpresas(bool IncluirActual)
{
    ListaEmpresas->clear();
    CodigosEmpresas.clear();
    ListaEmpresas->addItem(Texto(QStringLiteral("Todas")));
    // The zero holds the place of "Todas", so that list row i and CodigosEmpresas[i] speak of the
    // same company.
    CodigosEmpresas << 0;

    // The companies of the user's profile, one code a line.
    QStringList permitidas;
    QString texto = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Empresas FROM USUARIO WHERE Codigo = ") +
            EntrecomillarSQL(TModuloDatos::GetCodigoUsuarioPerfil(CodigoUsuarioActual)),
        QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    // If the query fails, permitidas stays empty and no company is offered; choosing "Todas" then
    // yields no codes.
    if (!texto.startsWith(QLatin1String("Error."))) {
        if (texto.startsWith(QLatin1String("(Memo)")))
            texto = texto.mid(6);
        // The middle dot counts as a line break too. "1\r\n3" gives "1" and "3", so company 2
        // would not be listed; blank pieces are dropped.
        static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n|\u00B7"));
        for (const QString& linea : texto.split(saltos))
            if (!linea.trimmed().isEmpty())
                permitidas << linea.trimmed();
    }

    QString nombreActual;
    Empresa->Close();
    bool abierta = false;
    try {
        abierta = fGENEINIC && fGENEINIC->AperturaTablaOK(Empresa);
    } catch (const EAbort&) {
        // the frame has told why the table could not be created
    }
    if (!abierta)
        return nombreActual;
    Empresa->SetIndexName(QString());
    for (Empresa->First(); !Empresa->Eof(); Empresa->Next()) {
        const int codigo = static_cast<int>(Empresa->FieldByName(QStringLiteral("Codigo"))->AsInteger());
        const QString nombre = Empresa->FieldByName(QStringLiteral("Nombre"))->AsString();
        // The name is taken before the profile check, so the origin caption is filled even if the
        // profile does not allow the current company.
        if (codigo == CodigoEmpresaActual) {
            nombreActual = nombre;
            if (!IncluirActual)
                continue;
        }
        // The comparison is between texts: code 7 matches a line "7" but not "07".
        if (!permitidas.contains(QString::number(codigo)))
            continue;
        ListaEmpresas->addItem(nombre);
        CodigosEmpresas << codigo;
    }
    return nombreActual;
}

// Starts at 1 to pass over "Todas". If that item is marked, the other marks do not matter: with
// codes 0, 2, 5 and "Todas" selected, the result is 2, 5.
QList<int> TfGENECOPI::EmpresasSeleccionadas() const
{
    QList<int> codigos;
    const bool todas = ListaEmpresas->count() > 0 && ListaEmpresas->item(0)->isSelected();
    for (int i = 1; i < ListaEmpresas->count() && i < CodigosEmpresas.size(); ++i)
        if (todas || ListaEmpresas->item(i)->isSelected())
            codigos << CodigosEmpresas[i];
    return codigos;
}

// These words are the mode that TModuloDatos::CopiarRegistros receives, so they must not be
// translated or reworded. Adding and replacing is the fallback when neither of the other buttons
// is checked.
QString TfGENECOPI::ModoElegido() const
{
    if (Agregar->isChecked())
        return QStringLiteral("Agregar");
    if (Sustituir->isChecked())
        return QStringLiteral("Sustituir");
    return QStringLiteral("Agregar/Sustituir");
}

void TfGENECOPI::AvisarError(int CodigoEmpresa, const QString& Motivo)
{
    // The code goes in a separate "Empresa=" argument, so the sentence given to GetMsgIdioma is
    // the same for every company.
    MensajeAviso(TModuloDatos::GetMsgIdioma(QStringLiteral("No se han podido copiar los registros a la empresa $Empresa"),
                                            QStringLiteral("Empresa=") + QString::number(CodigoEmpresa), QString()) +
                 QStringLiteral(". ") + QStringLiteral("Motivo: ") + Motivo);
}

// Motivo is written only on failure, so callers that test it afterwards must pass it empty. On
// success TablaDestino is left open for the copy, and it stays so until the next call or the end
// of EjecutarCopiaRegistros.
bool TfGENECOPI::AbrirDestino(int CodigoEmpresa, const QString& NombreTabla, QString& Motivo)
{
    TablaDestino->Close();
    if (!fGENEINIC) {
        Motivo = QStringLiteral("No hay conexión con las bases de datos");
        return false;
    }
    try {
        // The company's database is assigned before the table is named and opened, since the same
        // component served another company or table before.
        fGENEINIC->AsignarDatabaseNameAlternativo(TablaDestino, CodigoEmpresa);
        TablaDestino->SetTableName(NombreTabla);
        if (fGENEINIC->AperturaTablaOK(TablaDestino))
            return true;
        Motivo = QStringLiteral("No ha sido posible abrir la tabla ") + NombreTabla;
    } catch (const std::exception& e) {
        Motivo = MotivoDe(e);
    }
    TablaDestino->Close();
    return false;
}

// Nothing is opened until the confirmations are passed, so the early returns have nothing to
// close. From there on, accepted or cancelled, control reaches the two Close calls at the end.
void TfGENECOPI::EjecutarCopiaRegistros(TKVOTable* Tabla, const QList<TKVOTable*>& Lineas, const QString& Opciones)
{
    if (!Tabla)
        return;
    // Looked for inside the text, so the option may stand among others.
    if (!Opciones.contains(QLatin1String("SinPreguntar"))) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¡Esta opción copiará todos los registros activos de la tabla!. Puede "
                                           "utilizar previamente opciones de filtrado para limitar los registros a "
                                           "copiar. ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
        // Anything other than "SI", an empty answer included, gives the copy up.
        if (respuesta != QLatin1String("SI"))
            return;
        respuesta.clear();
        MensajeConfirmacion(
            QStringLiteral("¿Está Vd. realmente seguro de querer copiar todos los registros activos de la tabla?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
    }

    LabelLista->SetCaption(QStringLiteral(" ") + Texto(QStringLiteral("Copiar Datos a las Empresas...")));
    // SeleccionarEmpresas hides these two panels on the same form, so they have to be shown again
    // here.
    PanelEmpresaOrigen->show();
    PanelMetodo->show();
    const QString nombreActual = LlenarListaEmpresas(false);
    EditEmpresaOrigen->SetCaption(nombreActual);
    SetCaption(Texto(QStringLiteral("Copiar datos desde la empresa")) + u' ' + nombreActual);
    ListaEmpresas->setFocus();
    MantenerConsistencia->SetChecked(false);
    MantenerConsistencia->setVisible(!Lineas.isEmpty());
    // With a measured height of 90, a copy without line tables gets 60 and one with them gets 90.
    // The value is worked out from the stored height each time, so repeated calls do not keep
    // shrinking the panel.
    PanelMetodo->setFixedHeight(Lineas.isEmpty() ? AlturaPanelMetodo - kSinLineas : AlturaPanelMetodo);

    if (ShowModal() == mrOk) {
        const TCursorEspera cursor;
        const QString modo = ModoElegido();
        // Consistency applies only when there are line tables and the method can add headers; with
        // "Sustituir" alone the copy goes through CopiarAEmpresa even if the box is checked.
        // CopiarRegistrosSQL therefore has just two methods to tell apart.
        const bool consistencia = !Lineas.isEmpty() && MantenerConsistencia->Checked() && !Sustituir->isChecked();
        for (const int codigo : EmpresasSeleccionadas()) {
            // The list was filled without the current company; this keeps the source from being
            // copied onto itself should that change.
            if (codigo == CodigoEmpresaActual)
                continue;
            const bool bien =
                consistencia ? CopiarRegistrosSQL(codigo, Tabla, Lineas) : CopiarAEmpresa(codigo, Tabla, Lineas, modo);
            // The cause has already been told where it arose. The remaining companies are not
            // tried, and those copied before are not undone here.
            if (!bien) {
                MostrarProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
                break;
            }
        }
    }
    TablaDestino->Close();
    Empresa->Close();
}

namespace {

// Runs Accion on every active record of Tabla from the first and puts the
// table back on the record it was on; stops when Accion answers false.
bool ParaCadaRegistro(TKVOTable* Tabla, const std::function<bool()>& Accion)
{
    // The key is saved before First moves the cursor. An empty table leaves it empty, the loop
    // does not run and the answer is true.
    TArrayVariant clave;
    if (!Tabla->IsEmpty())
        for (const QString& campo :
             TModuloDatos::NombreCamposIndice(Tabla, QString()).split(u';', Qt::SkipEmptyParts))
            if (const TField* f = Tabla->FindField(campo))
                clave.push_back(f->AsVariant());
    bool bien = true;
    // After a failing record Next still runs once before the loop ends, so the cursor stands
    // beyond it until the key search below.
    for (Tabla->First(); bien && !Tabla->Eof(); Tabla->Next())
        bien = Accion();
    try {
        if (!clave.empty())
            Tabla->FindKey(clave);
    } catch (const std::exception&) {
        // the record is gone: the table stays where the copy left it
    }
    return bien;
}

} // namespace

// Copies all the headers first, then one line table at a time, going over the headers again for
// each. With 3 headers and 2 line tables that is 3 openings of TablaDestino and 1 + 2 * 3 = 7
// calls to CopiarRegistros. An empty text from CopiarRegistros means success.
bool TfGENECOPI::CopiarAEmpresa(int CodigoEmpresa, TKVOTable* Tabla, const QList<TKVOTable*>& Lineas,
                                const QString& Modo)
{
    QString motivo;
    if (!AbrirDestino(CodigoEmpresa, Tabla->TableName(), motivo)) {
        AvisarError(CodigoEmpresa, motivo);
        return false;
    }
    motivo = TModuloDatos::CopiarRegistros(Tabla, TablaDestino, Modo);
    if (!motivo.isEmpty()) {
        AvisarError(CodigoEmpresa, motivo);
        return false;
    }
    // The lines of each header: line tables follow the header's record.
    for (TKVOTable* lineas : Lineas) {
        if (!lineas)
            continue;
        if (!AbrirDestino(CodigoEmpresa, lineas->TableName(), motivo)) {
            AvisarError(CodigoEmpresa, motivo);
            return false;
        }
        // TablaDestino is opened once for the line table and serves all its headers. The cause is
        // kept in motivo, outside the lambda, because ParaCadaRegistro passes on only true or
        // false.
        const bool bien = ParaCadaRegistro(Tabla, [&] {
            motivo = TModuloDatos::CopiarRegistros(lineas, TablaDestino, Modo);
            return motivo.isEmpty();
        });
        if (!bien) {
            AvisarError(CodigoEmpresa, motivo);
            return false;
        }
    }
    return true;
}

// Works header by header: the key values of the current record select the row, SQL writes it in
// the company's table, and only then are its line tables copied. All names are resolved and
// checked once before the loop, since they do not change from record to record.
bool TfGENECOPI::CopiarRegistrosSQL(int CodigoEmpresa, TKVOTable* Tabla, const QList<TKVOTable*>& Lineas)
{
    if (!Tabla || !fGENEINIC)
        return false;
    const TCursorEspera cursor;
    // The company's header table, created there when missing.
    auto temporal = std::make_unique<TKVOTable>(this);
    QString motivo;
    try {
        fGENEINIC->AsignarDatabaseNameAlternativo(temporal.get(), CodigoEmpresa);
        temporal->SetTableName(Tabla->TableName());
        if (!fGENEINIC->AperturaTablaOK(temporal.get()))
            motivo = QStringLiteral("No ha sido posible abrir la tabla ") + Tabla->TableName();
    } catch (const std::exception& e) {
        motivo = MotivoDe(e);
    }
    if (!motivo.isEmpty()) {
        AvisarError(CodigoEmpresa, motivo);
        return false;
    }

    const QString origen = Tabla->TableName();
    // Read while temporal still exists: the catalog is the one AsignarDatabaseNameAlternativo gave
    // it, and the component is not needed after this.
    const QString baseDestino = Catalogo(temporal.get());
    const QString destino = NombreCompleto(baseDestino, origen);
    temporal.reset();
    const QStringList claves =
        TModuloDatos::NombreCamposIndice(origen, QString()).split(u';', Qt::SkipEmptyParts);
    // Names are joined into the SQL text as they are, so each must pass as an identifier. Without
    // key fields the WHERE would have no condition to pick out the header, so that case is refused
    // too.
    bool nombresValidos = !claves.isEmpty() && TModuloDatos::EsIdentificadorSQL(origen) &&
        TModuloDatos::EsIdentificadorSQL(destino);
    for (const QString& campo : claves)
        nombresValidos = nombresValidos && TModuloDatos::EsIdentificadorSQL(campo);
    if (!nombresValidos) {
        AvisarError(CodigoEmpresa, QStringLiteral("los nombres de tabla o base de datos no son válidos"));
        return false;
    }
    // Rows go in by name: a user field may stand elsewhere in the other company.
    const QString comunes = TModuloDatos::GetCommonFields(origen, destino, QString());
    if (comunes.isEmpty() || comunes.startsWith(QLatin1String("Error."))) {
        AvisarError(CodigoEmpresa, comunes.isEmpty() ? QStringLiteral("las tablas no tienen columnas comunes") : comunes);
        return false;
    }
    // Brackets allow column names with spaces or reserved words; a closing bracket inside a name
    // is doubled, so "A]B" becomes "[A]]B]".
    QStringList nombres;
    for (const QString& c : comunes.split(u','))
        nombres << u'[' + QString(c).replace(u']', QStringLiteral("]]")) + u']';
    const QString columnas = nombres.join(QStringLiteral(", "));
    const bool agregar = Agregar->isChecked();
    const QString modoLineas = agregar ? QStringLiteral("Agregar") : QStringLiteral("Agregar/Sustituir");

    return ParaCadaRegistro(Tabla, [&] {
        // A cast without length keeps 30 characters: longer keys would
        // collide, so the cast holds any key the server can index.
        QStringList condiciones;
        // AsString gives text, so the column is cast to text as well. Every key field adds one
        // comparison, and they are joined with AND: a key of two fields gives two, which together
        // pick out one header.
        for (const QString& campo : claves)
            condiciones << QStringLiteral("CAST(") + campo + QStringLiteral(" AS NVARCHAR(4000)) = ") +
                    EntrecomillarSQL(Tabla->FieldByName(campo)->AsString());
        const QString condicion = condiciones.join(QStringLiteral(" AND "));
        // The same column list serves the INSERT and the SELECT, so values and columns pair up
        // whatever their order in either table.
        const QString insercion = QStringLiteral("INSERT INTO ") + destino + QStringLiteral(" (") + columnas +
            QStringLiteral(") SELECT ") + columnas + QStringLiteral(" FROM ") + origen + QStringLiteral(" WHERE ") +
            condicion;
        bool copiada = false;
        if (agregar) {
            // A header already in the company fails quietly and keeps its lines.
            copiada = TModuloDatos::EjecutarSentenciaSQL(insercion, QStringLiteral("Database"),
                                                         QStringLiteral("Silenciosa"))
                          .isEmpty();
        } else {
            // The header's deletion and insertion go together: a failed
            // insertion must not leave the company without its row.
            const bool propia = !TransaccionActiva && fGENEINIC->IniciarTransaccion(nullptr);
            // An empty result means success. The insertion is tried only after a successful
            // deletion, and resultado keeps the first error of the two.
            QString resultado = TModuloDatos::EjecutarSentenciaSQL(
                QStringLiteral("DELETE FROM ") + destino + QStringLiteral(" WHERE ") + condicion,
                QStringLiteral("Database"), QString());
            if (resultado.isEmpty())
                resultado = TModuloDatos::EjecutarSentenciaSQL(insercion, QStringLiteral("Database"), QString());
            // propia is true only if no transaction was active and one was begun here, and then it
            // is closed here, confirmed or undone. Inside a caller's transaction neither is done,
            // as that would end the caller's work as well; a failure just raises
            // CambiosEnTransaccion.
            if (propia) {
                if (resultado.isEmpty())
                    fGENEINIC->FinalizarTransaccion(nullptr);
                else
                    fGENEINIC->FinalizarTransaccionSinCambiosSinConfirmar(nullptr);
            } else if (!resultado.isEmpty() && TransaccionActiva) {
                CambiosEnTransaccion = true;
            }
            // The warning waits until an own transaction has been closed, so it is not held open
            // while the user reads the message.
            if (!resultado.isEmpty()) {
                AvisarError(CodigoEmpresa, resultado);
                return false;
            }
            copiada = true;
        }
        // True here means go on with the next header: one that was not added is no error and does
        // not stop the company.
        if (!copiada)
            return true;
        // All the line tables are copied while Tabla stands on this header, so TablaDestino is
        // reopened for each table and header: 3 written headers with 2 line tables make 6
        // openings.
        for (TKVOTable* lineas : Lineas) {
            if (!lineas)
                continue;
            QString causa;
            // causa ends up empty only if both the opening and the copy succeed; a failed opening
            // fills it and skips the copy.
            if (AbrirDestino(CodigoEmpresa, lineas->TableName(), causa))
                causa = TModuloDatos::CopiarRegistros(lineas, TablaDestino, modoLineas);
            if (!causa.isEmpty()) {
                AvisarError(CodigoEmpresa, causa);
                return false;
            }
        }
        return true;
    });
}

// Uses the same form with the copy panels hidden and the current company included. TablaDestino is
// not touched, so only Empresa has to be closed.
QList<int> TfGENECOPI::SeleccionarEmpresas()
{
    LabelLista->SetCaption(QStringLiteral(" ") + Texto(QStringLiteral("Consolidar Datos de las Empresas...")));
    PanelEmpresaOrigen->hide();
    PanelMetodo->hide();
    LlenarListaEmpresas(true);
    SetCaption(QStringLiteral("Seleccionar las Empresas a Consolidar"));
    ListaEmpresas->setFocus();
    QList<int> codigos;
    // The codes are read from the list after the dialog has closed; the items remain until the
    // next LlenarListaEmpresas.
    if (ShowModal() == mrOk)
        codigos = EmpresasSeleccionadas();
    Empresa->Close();
    return codigos;
}

QList<int> SeleccionarEmpresasAConsolidar()
{
    // Without the form the answer is the same empty list as for a cancelled choice, so the caller
    // cannot tell the two apart.
    return fGENECOPI ? fGENECOPI->SeleccionarEmpresas() : QList<int>();
}
