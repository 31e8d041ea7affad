/*
 * Runs a record search dialog over one table and returns the primary key of the row chosen.
 * Showing the form resets the query and loads the searchable fields with the user's stored choice.
 * A search then turns the typed text, the mode and the caller's Filtro into a SELECT, caps its
 * rows and opens it in Query1 for the grid. Accepting a row writes its key into Resultado, stores
 * the search options and ends the dialog. NombreTabla, Filtro and CamposVisibles must be set
 * before each showing, because hiding the form clears the last two. EsInicializacionControles
 * mutes the option handlers while code fills the controls.
 */
#include "genew/tools/GENEBUSQ.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Separates the key values in Resultado and the entries of the stored options while they are
// handled as text lines.
const QString CRLF = QStringLiteral("\r\n");
const QString MensajeFiltroFallido = QStringLiteral("¡No ha sido posible filtrar registros!");

// Doubles each quote so that the value stays inside its SQL literal: O'Brien becomes 'O''Brien'.
// The copy is needed because replace changes the string it is called on.
QString Literal(const QString& Valor)
{
    return u'\'' + QString(Valor).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// A value typed in approximate mode: a date in the server's date format, a
// time (for a time field) as a date and time in that format.
QString ValorAproximado(const QString& Campo, const QString& Valor)
{
    TDateTime fecha = 0;
    if (TryStrToDate(Valor, fecha))
        return FormatDateTime(FormatoFechaSQLGeneral, fecha);
    // A time is tried only when the text is not a date and the field name contains "Hora", matched
    // with this exact casing. Text that fits neither goes to the server as typed.
    if (Campo.contains(QLatin1String("Hora")) && TryStrToTime(Valor, fecha))
        return FormatDateTime(FormatoFechaSQLGeneral + QStringLiteral(" hh:nn:ss"), fecha);
    return Valor;
}

// One test for both kinds of general table. It selects the database, the name used for the catalog
// and the automatic search on showing, and it keeps these tables out of the stored user options.
bool EsTablaGeneralBusqueda(const QString& Tabla)
{
    return EsTablaBaseDatosGeneral(Tabla) || EsTablaGeneral(Tabla);
}

// The name the catalog is read by: a general table with its schema, which
// tells the catalog readers its database.
QString NombreCatalogo(const QString& Tabla)
{
    return EsTablaGeneralBusqueda(Tabla) ? TModuloDatos::NombreTablaReal(Tabla) : Tabla;
}

// Gives an empty name when the main form does not exist or has no such connection, so callers get
// no error here.
QString NombreBaseDatos(const QString& Conexion)
{
    TKVODatabase* base = fGENEINIC ? fGENEINIC->ConexionKVO(Conexion) : nullptr;
    return base ? base->DatabaseName() : QString();
}

// Memo cells on one line; "(MEMO)" as it is.
void TextoMemoEnRejilla(TField* Campo, QString& Texto, bool)
{
    // The two-character line break is replaced before the single characters, so one break leaves
    // one space and not two.
    Texto = Campo->AsString();
    if (Texto != QLatin1String("(MEMO)"))
        Texto.replace(CRLF, QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

// Builds the SELECT by pairing the fields, separated by semicolons, with the typed values,
// separated by semicolons or commas. Fields "A;B" with text "1;2" give (A = '1') AND (B >= '2') in
// approximate mode, and (A LIKE '1%') AND (B LIKE '2%') in partial mode. Columnas, Tabla, Campos
// and Filtro enter the statement unquoted, so they must already be valid SQL; only the values are
// turned into literals.
QString SentenciaBusqueda(const QString& Columnas, const QString& Tabla, const QString& Campos,
                          const QString& Texto, TModoBusqueda Modo, const QString& Filtro, bool Ordenados)
{
    const QStringList campos = Campos.split(u';');
    // Splitting an empty text would still give one empty value and so a condition; the explicit
    // empty list makes an empty search list the table without one.
    const QStringList valores = Texto.isEmpty() ? QStringList() : QString(Texto).replace(u',', u';').split(u';');
    // Fields or values without a partner are ignored. With three fields and two values, the second
    // field counts as the last one and gets the ">=".
    const qsizetype pares = std::min(campos.size(), valores.size());
    // Each value gets its operator and its "%" before it is quoted, so that
    // nothing it holds can leave its literal.
    QString condiciones;
    for (qsizetype i = 0; i < pares; ++i) {
        const QString& campo = campos[i];
        QString condicion;
        switch (Modo) {
        case TModoBusqueda::Aproximada:
            // Leading fields of a composite index must match exactly and only the last one given
            // opens a range, so the result starts at the typed key within its group.
            condicion = campo + (i + 1 < pares ? QStringLiteral(" = ") : QStringLiteral(" >= ")) +
                Literal(ValorAproximado(campo, valores[i]));
            break;
        case TModoBusqueda::Parcial:
            condicion = campo + QStringLiteral(" LIKE ") + Literal(valores[i] + u'%');
            break;
        case TModoBusqueda::Fonetica:
            condicion = campo + QStringLiteral(" LIKE ") + Literal(u'%' + valores[i] + u'%');
            break;
        }
        condiciones += QStringLiteral(" (") + condicion + QStringLiteral(") AND ");
    }
    // Takes off the last "AND " with its space. On an empty string chop does nothing, which the
    // tests below rely on.
    condiciones.chop(4);

    // The caller's filter is put in parentheses when it joins the conditions, because an OR inside
    // it would otherwise bind more loosely than the AND before it.
    QString where;
    if (!condiciones.isEmpty() && !Filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + condiciones + QStringLiteral(" AND (") + Filtro + u')';
    else if (!condiciones.isEmpty())
        where = QStringLiteral(" WHERE ") + condiciones;
    else if (!Filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + Filtro;
    QString orden;
    // Orders by every field of the chosen index, including those for which no value was typed.
    if (Ordenados)
        orden = QStringLiteral(" ORDER BY ") + campos.join(u',');
    // NOLOCK lets the search read without waiting for other sessions' locks, so rows not yet
    // committed can appear in the list.
    return QStringLiteral("SELECT ") + Columnas + QStringLiteral(" FROM ") + Tabla + QStringLiteral(" WITH(NOLOCK) ") +
        where + orden;
}

// Limits the rows by putting TOP into the statement: "100" turns "SELECT A FROM T" into "SELECT
// TOP 100 A FROM T". Without an ORDER BY, the server is free to choose which rows make up those
// 100.
QString SentenciaConMaximo(const QString& Sentencia, const QString& Maximo)
{
    // This word must be the same as the last entry the constructor puts in NumeroMaximoRegistros;
    // with any other spelling it would be read as a bad number and give one row.
    if (Maximo == QLatin1String("Ilimitado"))
        return Sentencia;
    bool numero = false;
    int n = Maximo.trimmed().toInt(&numero);
    // Text that is not a number, zero and negative values all fall back to one row instead of
    // producing an invalid TOP.
    if (!numero || n <= 0)
        n = 1;
    QString resultado = Sentencia;
    // Only the first upper-case SELECT is changed, so a subquery further on keeps its own form. A
    // statement without one is returned untouched.
    const qsizetype p = resultado.indexOf(QLatin1String("SELECT"));
    if (p >= 0)
        resultado.replace(p, 6, QStringLiteral("SELECT TOP ") + QString::number(n));
    return resultado;
}

// Creates the controls, sets their starting values and only then connects the signals, so that
// those first values do not run handlers while the form is half built. The form registers itself
// in fGENEBUSQ and is handed to the main form's configuration at the end, when all its controls
// exist.
TfGENEBUSQ::TfGENEBUSQ(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBUSQ"));
    SetCaption(QStringLiteral("Buscar"));
    SetPosition(TPosition::poMainFormCenter);

    DatoABuscar = new TEdit(this, this);
    DatoABuscar->SetName(QStringLiteral("DatoABuscar"));
    DatoABuscar->setToolTip(QStringLiteral("Introduzca aquí el dato a buscar"));
    pbConfigurar_PersonalizarBusqueda = new TButton(this, this);
    pbConfigurar_PersonalizarBusqueda->SetName(QStringLiteral("pbConfigurar_PersonalizarBusqueda"));
    pbConfigurar_PersonalizarBusqueda->setText(QStringLiteral("..."));
    pbConfigurar_PersonalizarBusqueda->setToolTip(QStringLiteral("Personalizar la búsqueda (F4)"));
    pbConfigurar_PersonalizarBusqueda->setCheckable(true);
    // Without focus of its own, the button leaves the keyboard in the search box or grid when it
    // is clicked.
    pbConfigurar_PersonalizarBusqueda->setFocusPolicy(Qt::NoFocus);

    PanelPersonalizarBusqueda = new TPanel(this, this);
    PanelPersonalizarBusqueda->SetName(QStringLiteral("PanelPersonalizarBusqueda"));
    // The three radio buttons share this parent, which is what makes Qt treat them as one
    // exclusive group.
    BusquedaAproximada = new QRadioButton(QStringLiteral("Búsqueda Aproximada"), PanelPersonalizarBusqueda);
    BusquedaAproximada->setObjectName(QStringLiteral("BusquedaAproximada"));
    BusquedaAproximada->setChecked(true);
    BusquedaParcial = new QRadioButton(QStringLiteral("Búsqueda Parcial"), PanelPersonalizarBusqueda);
    BusquedaParcial->setObjectName(QStringLiteral("BusquedaParcial"));
    BusquedaFonetica = new QRadioButton(QStringLiteral("Búsqueda Fonética"), PanelPersonalizarBusqueda);
    BusquedaFonetica->setObjectName(QStringLiteral("BusquedaFonetica"));
    ListaCamposBusqueda = new TComboBox(this, PanelPersonalizarBusqueda);
    ListaCamposBusqueda->SetName(QStringLiteral("ListaCamposBusqueda"));
    NumeroMaximoRegistros = new TComboBox(this, PanelPersonalizarBusqueda);
    NumeroMaximoRegistros->SetName(QStringLiteral("NumeroMaximoRegistros"));
    NumeroMaximoRegistros->addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                     QStringLiteral("1000"), QStringLiteral("Ilimitado")});
    NumeroMaximoRegistros->setCurrentIndex(2);
    ResultadosOrdenados = new TCheckBox(this, PanelPersonalizarBusqueda);
    ResultadosOrdenados->SetName(QStringLiteral("ResultadosOrdenados"));
    ResultadosOrdenados->SetCaption(QStringLiteral("Mostrar Resultados Ordenados"));
    MostrarCamposMemo = new TCheckBox(this, PanelPersonalizarBusqueda);
    MostrarCamposMemo->SetName(QStringLiteral("MostrarCamposMemo"));
    MostrarCamposMemo->SetCaption(QStringLiteral("Mostrar Campos Memo"));

    auto* modos = new QVBoxLayout;
    modos->addWidget(BusquedaAproximada);
    modos->addWidget(BusquedaParcial);
    modos->addWidget(BusquedaFonetica);
    auto* listas = new QVBoxLayout;
    auto* etiquetaCampos = new TLabel(this, PanelPersonalizarBusqueda);
    etiquetaCampos->SetCaption(QStringLiteral("Búsqueda por"));
    listas->addWidget(etiquetaCampos);
    listas->addWidget(ListaCamposBusqueda);
    auto* etiquetaMaximo = new TLabel(this, PanelPersonalizarBusqueda);
    etiquetaMaximo->SetCaption(QStringLiteral("Número Máx.de Registros a Mostrar"));
    listas->addWidget(etiquetaMaximo);
    listas->addWidget(NumeroMaximoRegistros);
    auto* marcas = new QVBoxLayout;
    marcas->addWidget(ResultadosOrdenados);
    marcas->addWidget(MostrarCamposMemo);
    auto* panel = new QHBoxLayout(PanelPersonalizarBusqueda);
    panel->addLayout(modos);
    panel->addLayout(listas, 1);
    panel->addLayout(marcas);
    PanelPersonalizarBusqueda->setVisible(false);

    Query1 = new TKVOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    // The rows reach the grid through this chain, query to data source to grid, so reopening
    // Query1 is enough to renew what is shown.
    DataSource1->SetDataSet(Query1);
    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);

    pbConforme = new TButton(this, this);
    pbConforme->SetName(QStringLiteral("pbConforme"));
    pbConforme->setText(QStringLiteral("&Conforme"));
    pbConforme->setToolTip(QStringLiteral("Aceptar el dato indicado"));
    pbCancelar = CrearBotonDialogo(this, this, QStringLiteral("pbCancelar"), QStringLiteral("C&ancelar"), mrCancel);
    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetSimplePanel(true);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(DatoABuscar, 1);
    arriba->addWidget(pbConfigurar_PersonalizarBusqueda);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(pbConforme);
    botones->addWidget(pbCancelar);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(PanelPersonalizarBusqueda);
    columna->addWidget(DBGrid1, 1);
    columna->addLayout(botones);
    columna->addWidget(StatusBar1);
    resize(TfGENEINIC::ScaleValue(620), TfGENEINIC::ScaleValue(440));

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    const auto opcion = [this](const QString& Nombre, const QString& Texto) {
        return AgregarOpcionMenu(PopupMenu1, this, Nombre, Texto);
    };
    LetraPequena1 = opcion(QStringLiteral("LetraPequena1"), QStringLiteral("&Letra Pequeña"));
    FiltrarIgual1 = opcion(QStringLiteral("FiltrarRegistrosporValorIgualA"),
                           QStringLiteral("Filtrar Registros por Valor &Igual a..."));
    FiltrarDesde1 = opcion(QStringLiteral("FiltrarRegistrosporValorDesde"),
                           QStringLiteral("Filtrar Registros por Valor &Desde..."));
    FiltrarHasta1 = opcion(QStringLiteral("FiltrarRegistrosporValorHasta"),
                           QStringLiteral("Filtrar Registros por Valor &Hasta..."));
    FiltrarDesdeHasta1 = opcion(QStringLiteral("FiltrarRegistrosporValoresDesdeHasta"),
                                QStringLiteral("&Filtrar Registros por Valores Desde-Hasta..."));
    CancelarFiltros1 = opcion(QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"));
    LetraPequena1->OnClick = [this](TComponent*) { LetraPequenaClick(); };
    // These three options share one handler and differ only in the SQL operator, from which the
    // handler also picks its question.
    FiltrarIgual1->OnClick = [this](TComponent*) { FiltrarPorValor(QStringLiteral("=")); };
    FiltrarDesde1->OnClick = [this](TComponent*) { FiltrarPorValor(QStringLiteral(">=")); };
    FiltrarHasta1->OnClick = [this](TComponent*) { FiltrarPorValor(QStringLiteral("<=")); };
    FiltrarDesdeHasta1->OnClick = [this](TComponent*) { FiltrarDesdeHasta(); };
    CancelarFiltros1->OnClick = [this](TComponent*) { CancelarFiltros(); };
    // The programmable listing over the rows found.
    auto* listadoProgramable = opcion(QStringLiteral("ListadoProgramable1"), QStringLiteral("Listado &Programable..."));
    // NombreTabla is read when the option is clicked, so the listing title follows the table the
    // form is showing at that moment.
    listadoProgramable->OnClick = [this](TComponent*) {
        if (ModuloDatos)
            ModuloDatos->ListadoProgramableDataSet(Query1, QStringLiteral("L.Tabla"),
                                                   QStringLiteral("Listado de la tabla ") + NombreTabla);
    };
    DBGrid1->SetPopupMenu(PopupMenu1);

    connect(pbConfigurar_PersonalizarBusqueda, &QAbstractButton::clicked, this,
            [this] { pbConfigurar_PersonalizarBusquedaClick(); });
    connect(pbConforme, &QAbstractButton::clicked, this, [this] { pbConformeClick(); });
    for (QRadioButton* boton : {BusquedaAproximada, BusquedaParcial, BusquedaFonetica})
        connect(boton, &QRadioButton::toggled, this, [this, boton](bool activo) {
            // Changing the mode fires toggled twice, once for the button going off and once for
            // the one going on; only the second is handled.
            if (!activo)
                return;
            // Matches anywhere have no useful order.
            if (boton == BusquedaFonetica && !EsInicializacionControles)
                ResultadosOrdenados->SetChecked(false);
            CambioOpcion();
        });
    connect(ListaCamposBusqueda, &QComboBox::currentIndexChanged, this, [this] { CambioOpcion(); });
    connect(NumeroMaximoRegistros, &QComboBox::currentIndexChanged, this, [this] { CambioOpcion(); });
    connect(MostrarCamposMemo, &QCheckBox::toggled, this, [this] {
        // The column list is kept until the form closes, so a change of this box does not affect
        // the rows on view. The notice is held back while stored options are being loaded or the
        // form is hidden.
        if (!EsInicializacionControles && isVisible())
            MensajeInformacion(
                QStringLiteral("Para hacer efectiva esta opción debe escoger algún registro y volver a realizar la búsqueda"));
    });
    connect(DatoABuscar, &QLineEdit::returnPressed, this, [this] { pbBuscarClick(DatoABuscar); });
    // Without rows, pbConformeClick would end the dialog as cancelled, so a double click on an
    // empty grid is ignored.
    DBGrid1->OnDblClick = [this](TComponent*) {
        if (Query1->Active() && !Query1->IsEmpty())
            pbConformeClick();
    };
    DBGrid1->OnEditButtonClick = [this](TComponent* Sender) { DBGrid1EditButtonClick(Sender); };
    // A focused child gets its keys before the form does; the filter lets eventFilter see them
    // first.
    DatoABuscar->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    OnShow = [this](TComponent*) { FormShow(); };
    OnHide = [this](TComponent*) { FormClose(); };
    fGENEBUSQ = this;
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
}

// The global pointer is cleared only if it still points here, so destroying an older form does not
// unregister a newer one.
TfGENEBUSQ::~TfGENEBUSQ()
{
    if (fGENEBUSQ == this)
        fGENEBUSQ = nullptr;
}

// Approximate is what remains when neither of the other buttons is checked, the same mode the
// constructor starts with. A new mode needs a place here and in SetModo, SentenciaBusqueda,
// TextoConfiguracion and MostrarModoBusqueda.
TModoBusqueda TfGENEBUSQ::Modo() const
{
    if (BusquedaParcial->isChecked())
        return TModoBusqueda::Parcial;
    if (BusquedaFonetica->isChecked())
        return TModoBusqueda::Fonetica;
    return TModoBusqueda::Aproximada;
}

// Works through the radio buttons, so a real change also runs their toggled handler, with its
// status bar update, unless EsInicializacionControles is set.
void TfGENEBUSQ::SetModo(TModoBusqueda Modo)
{
    switch (Modo) {
    case TModoBusqueda::Aproximada: BusquedaAproximada->setChecked(true); break;
    case TModoBusqueda::Parcial: BusquedaParcial->setChecked(true); break;
    case TModoBusqueda::Fonetica: BusquedaFonetica->setChecked(true); break;
    }
}

// Prepares the form for the table in NombreTabla. Filtro, CamposVisibles and IndiceBusqueda are
// left as the caller set them, while the filters added from the grid menu start empty.
void TfGENEBUSQ::FormShow()
{
    FiltroManual.clear();
    FiltroAutomatico.clear();
    // Done before anything else uses the name, since the caption, the database, the catalog lookup
    // and the stored options all depend on it.
    NombreTabla = TModuloDatos::NombreTablaOriginal(NombreTabla);
    NumeroMaximoRegistros->setEnabled(true);
    Query1->Close();
    Query1->SetFilter(QString());
    SetCaption(TModuloDatos::GetMsgIdioma(QStringLiteral("Buscar en la tabla"), QString(), QString()) + u' ' +
               NombreTabla);
    const bool general = EsTablaGeneralBusqueda(NombreTabla);
    Query1->SetDatabaseName(NombreBaseDatos(general ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database")));
    DatoABuscar->setFocus();
    DatoABuscar->selectAll();
    // Emptying the field list and setting the row limit both raise change signals; the flag keeps
    // CambioOpcion from reacting to them. The empty list is also what makes the next call load the
    // fields of this table.
    EsInicializacionControles = true;
    ListaCamposBusqueda->clear();
    NumeroMaximoRegistros->setCurrentIndex(NumeroMaximoRegistros->findText(QStringLiteral("100")));
    EsInicializacionControles = false;
    pbConfigurar_PersonalizarBusquedaClick();

    bool numero = false;
    int maximo = NumeroMaximoRegistros->currentText().toInt(&numero);
    if (!numero)
        maximo = 1000;
    // The null sender marks a search the user did not ask for, so an empty result gives no
    // message. General tables and searches with a caller's Filtro list their rows at once.
    if (general || !Filtro.isEmpty() || (!DatoABuscar->Text().isEmpty() && maximo <= 50))
        pbBuscarClick(nullptr);
    // The search may have moved the focus to the grid; typing should start in the search box.
    DatoABuscar->setFocus();
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

// Clears what belongs to one use of the form, so that the next table does not inherit a filter or
// column list. Resultado is kept, and the caller can still read it after the form is hidden.
void TfGENEBUSQ::FormClose()
{
    Query1->Close();
    Query1->SetFilter(QString());
    DatoABuscar->SetText(QString());
    Filtro.clear();
    CamposVisibles.clear();
}

// Stored options hold one entry per table, such as "Clientes:Codigo(P)(O),Pedidos:Numero(A)".
// Turning ":" into "=" and "," into line breaks gives name=value lines, from which the entry of
// NombreTabla is read: here "Codigo(P)(O)" for Clientes.
QString TfGENEBUSQ::ConfiguracionGuardada() const
{
    QString datos = TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("DatosBusqueda"), QString());
    datos.replace(u':', u'=').replace(u',', CRLF);
    return LeerValorTexto(NombreTabla, datos);
}

// Writes the field text followed by its marks, for example "Codigo(P)(O)" for a partial search
// with ordered results. The marks must match those that pbConfigurar_PersonalizarBusquedaClick
// reads and strips.
QString TfGENEBUSQ::TextoConfiguracion() const
{
    QString texto = ListaCamposBusqueda->currentText();
    switch (Modo()) {
    case TModoBusqueda::Fonetica: texto += QStringLiteral("(F)"); break;
    case TModoBusqueda::Parcial: texto += QStringLiteral("(P)"); break;
    case TModoBusqueda::Aproximada: texto += QStringLiteral("(A)"); break;
    }
    if (ResultadosOrdenados->Checked())
        texto += QStringLiteral("(O)");
    if (MostrarCamposMemo->Checked())
        texto += QStringLiteral("(M)");
    return texto;
}

// Shows or hides the options panel and, when the field list is empty, fills it and restores the
// stored options. FormShow calls it for that loading even while the panel stays hidden.
void TfGENEBUSQ::pbConfigurar_PersonalizarBusquedaClick()
{
    PanelPersonalizarBusqueda->setVisible(pbConfigurar_PersonalizarBusqueda->isChecked());
    if (ListaCamposBusqueda->count() == 0) {
        EsInicializacionControles = true;
        // The indexes first (the primary key, then Clave2, Clave3...), then
        // every single column.
        QStringList items;
        const QString tabla = NombreCatalogo(NombreTabla);
        const QString primario = TModuloDatos::NombreCamposIndice(tabla, QString());
        if (!primario.isEmpty())
            items << primario;
        // Stops at the first number without an index, so Clave2 and Clave4 with no Clave3 would
        // list only Clave2.
        for (int n = 2;; ++n) {
            const QString campos =
                TModuloDatos::NombreCamposIndice(tabla, QStringLiteral("Clave") + QString::number(n));
            if (campos.isEmpty())
                break;
            items << campos;
        }
        // Taken before the single columns are added, so that IndiceBusqueda can later be checked
        // against the indexes alone.
        const int indices = static_cast<int>(items.size());
        for (const QString& campo : TStringList::TextLines(TModuloDatos::ListaCamposTabla(tabla, QString())))
            if (!campo.isEmpty() && !items.contains(campo))
                items << campo;
        ListaCamposBusqueda->addItems(items);

        // The first mode mark found wins, and with none the current mode stays. The two check
        // boxes, in contrast, are switched off when their mark is absent.
        QString guardada = ConfiguracionGuardada();
        if (guardada.contains(QLatin1String("(F)")))
            SetModo(TModoBusqueda::Fonetica);
        else if (guardada.contains(QLatin1String("(P)")))
            SetModo(TModoBusqueda::Parcial);
        else if (guardada.contains(QLatin1String("(A)")))
            SetModo(TModoBusqueda::Aproximada);
        ResultadosOrdenados->SetChecked(guardada.contains(QLatin1String("(O)")));
        MostrarCamposMemo->SetChecked(guardada.contains(QLatin1String("(M)")));
        // Only the field text may remain, because it is looked up in the list next; "Codigo(P)(O)"
        // becomes "Codigo".
        for (const char* marca : {"(F)", "(P)", "(A)", "(O)", "(M)"})
            guardada.remove(QLatin1String(marca));
        // MatchFixedString ignores case. A stored field that is no longer in the list gives -1 and
        // ends up at the first entry.
        int elegido = guardada.isEmpty() ? -1 : ListaCamposBusqueda->findText(guardada, Qt::MatchFixedString);
        // Without a stored choice the caller's index is offered first.
        if (elegido < 0 && guardada.isEmpty() && IndiceBusqueda > 0 && IndiceBusqueda < indices)
            elegido = IndiceBusqueda;
        ListaCamposBusqueda->setCurrentIndex(elegido < 0 ? 0 : elegido);
        EsInicializacionControles = false;
    }
    MostrarModoBusqueda();
}

void TfGENEBUSQ::MostrarModoBusqueda()
{
    QString modo;
    switch (Modo()) {
    case TModoBusqueda::Parcial: modo = QStringLiteral("Parcial"); break;
    case TModoBusqueda::Aproximada: modo = QStringLiteral("Aproximada"); break;
    case TModoBusqueda::Fonetica: modo = QStringLiteral("Fonética"); break;
    }
    // The $Campos mark is filled in by the main form when there is one, and otherwise by the plain
    // replacement below.
    const QString mensaje = QStringLiteral("Búsqueda ") + modo + QStringLiteral(" por $Campos");
    const QString campos = TModuloDatos::GetCamposIdioma(ListaCamposBusqueda->currentText(), QString());
    if (fGENEINIC)
        fGENEINIC->MensajeStatusBar(StatusBar1, mensaje, QStringLiteral("Campos=") + campos, QString());
    else
        StatusBar1->SetSimpleText(QString(mensaje).replace(QStringLiteral("$Campos"), campos));
}

// Common reaction to a change of mode, field or row limit. It refreshes the status bar but does
// not search again; the rows on view stay until the user starts a search.
void TfGENEBUSQ::CambioOpcion()
{
    if (EsInicializacionControles)
        return;
    MostrarModoBusqueda();
    if (isVisible())
        DatoABuscar->setFocus();
}

// Builds and opens the search from the current controls. Sender decides only whether an empty
// result is reported: null keeps it silent.
void TfGENEBUSQ::pbBuscarClick(TComponent* Sender)
{
    if (ListaCamposBusqueda->currentIndex() < 0)
        return;
    TCursorEspera espera;
    // Without text there are no conditions for a mode to shape, so it goes back to approximate,
    // which the status bar then shows.
    if (DatoABuscar->Text().isEmpty())
        SetModo(TModoBusqueda::Aproximada);
    const QString campos = ListaCamposBusqueda->currentText();
    // A list set by the caller is used as it is. Otherwise it is worked out on the first search
    // and kept until FormClose.
    if (CamposVisibles.isEmpty()) {
        if (MostrarCamposMemo->Checked()) {
            CamposVisibles = QStringLiteral("*");
        } else {
            QStringList columnas = TModuloDatos::NombreCamposTabla(NombreCatalogo(NombreTabla), QStringLiteral("SinMemos")).split(u';');
            // An empty name would leave a stray comma in the SELECT list.
            columnas.removeAll(QString());
            CamposVisibles = columnas.join(u',');
        }
    }
    const QString sentencia = SentenciaBusqueda(CamposVisibles, NombreTabla, campos, DatoABuscar->Text(), Modo(), Filtro,
                                                ResultadosOrdenados->Checked());
    AbrirConsultaBusqueda(SentenciaConMaximo(sentencia, NumeroMaximoRegistros->currentText()));

    // The outcome is read from the query itself, so a statement that failed to open is handled
    // like one that found nothing.
    if (Query1->Active() && !Query1->IsEmpty()) {
        DBGrid1->setFocus();
        // A composite index such as "A;B" is not the name of a column, so the grid selection moves
        // only for a single field.
        if (!campos.contains(u';')) {
            if (TColumn* columna = DBGrid1->Columns()->ColumnOfField(campos); columna && columna->Index() > 1)
                DBGrid1->SetSelectedIndex(columna->Index());
        }
    } else {
        if (Sender)
            MensajeInformacion(QStringLiteral("No hay datos que coincidan con el criterio de búsqueda"));
        DatoABuscar->setFocus();
    }
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

bool TfGENEBUSQ::AbrirConsultaBusqueda(const QString& Sentencia)
{
    Query1->Close();
    // A filter left from the previous result would go on hiding rows of the new one, or name
    // columns it does not have.
    Query1->SetFilter(QString());
    Query1->SetFiltered(true);
    Query1->SQL().SetText(Sentencia);
    // Returns before the grid is touched, since the adjustments below need the fields of an open
    // query.
    if (!TModuloDatos::EjecutarQuery(Query1, QStringLiteral("Open,Silencio")))
        return false;
    Query1->First();
    OcultarControlesNoVisiblesUsuario(this);
    AjustarColumnas();
    return true;
}

// Sets captions, widths and text formats from the field types of the open query. It runs after
// each successful opening, as the fields may differ from one statement to the next.
void TfGENEBUSQ::AjustarColumnas()
{
    for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
        TColumn* columna = DBGrid1->Columns()->Items(i);
        columna->Title().SetCaption(AbreviarTexto(columna->FieldName(), 1));
        TField* campo = columna->Field();
        if (!campo)
            continue;
        if (IsMemoType(campo->DataType())) {
            columna->SetButtonStyle(cbsEllipsis);
            columna->SetWidth(200);
            campo->OnGetText = &TextoMemoEnRejilla;
        } else if (auto* numero = dynamic_cast<TFloatField*>(campo)) {
            numero->SetDisplayFormat(TfGENEINIC::ReasignaPlantilla(campo->FieldName()));
        } else if (campo->DataType() == ftDateTime || campo->DataType() == ftDate) {
            campo->SetDisplayWidth(10);
            // A date-time field shows only its time or only its date, decided by whether its name
            // contains "HORA" in any casing.
            if (campo->FieldName().toUpper().contains(QLatin1String("HORA")))
                campo->OnGetText = &TModuloDatos::GetTextHora;
            else
                campo->OnGetText = &TModuloDatos::GetTextFecha;
        }
    }
}

void TfGENEBUSQ::DBGrid1EditButtonClick(TComponent*)
{
    TField* campo = DBGrid1->SelectedField();
    if (!campo || !IsMemoType(campo->DataType()) || !Query1->Active() || Query1->IsEmpty())
        return;
    try {
        VerCampoTexto(Query1, QStringLiteral("Búsqueda; Campo ") + campo->FieldName(), campo->FieldName());
    } catch (const std::exception&) {
        // The grid stays as it was.
    }
}

// Joins the primary key values of the current row in key order, one per line, and ends the dialog
// with mrYes. With no row or no key value it ends with mrCancel. The values must be read before
// the query is closed at the end.
void TfGENEBUSQ::pbConformeClick()
{
    Resultado.clear();
    if (Query1->Active() && !Query1->IsEmpty()) {
        const QStringList clave =
            TModuloDatos::NombreCamposIndice(NombreCatalogo(NombreTabla), QString()).split(u';');
        for (qsizetype i = 0; i < clave.size(); ++i) {
            TField* campo = Query1->FindField(clave[i]);
            // Key fields missing from the selected columns are passed over, so Resultado then has
            // fewer lines than the key has fields.
            if (!campo)
                continue;
            QString valor = campo->AsString();
            // Keeps an empty last key value visible: "12" and "" give "12", a line break and
            // "NULL". With a one-field key it also keeps Resultado from being empty, which would
            // count as a cancel.
            if (valor.isEmpty() && i == clave.size() - 1)
                valor = QStringLiteral("NULL");
            Resultado += valor + CRLF;
        }
        Resultado.chop(CRLF.size());
    }
    if (!Resultado.isEmpty()) {
        GuardarConfiguracion();
        SetModalResult(mrYes);
    } else {
        SetModalResult(mrCancel);
    }
    Query1->Close();
    Query1->SetFilter(QString());
}

// Stores the field, mode and marks for this table, reached only when a row was accepted. An
// unchanged choice is not written again.
void TfGENEBUSQ::GuardarConfiguracion()
{
    if (DesactivarIndicesPorUsuarioEnBusquedas || EsTablaGeneralBusqueda(NombreTabla))
        return;
    const QString nuevo = TextoConfiguracion();
    // Names are compared as the server does, ignoring case.
    if (nuevo.compare(ConfiguracionGuardada(), Qt::CaseInsensitive) == 0)
        return;
    // The whole text is read again because it also holds the entries of the other tables, which
    // must be written back along with the new one.
    QString datos = TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("DatosBusqueda"), QString());
    datos.replace(u':', u'=').replace(u',', CRLF);
    GrabarValorTexto(NombreTabla, nuevo, datos);
    // Closing line breaks would turn into commas at the end of the stored text.
    while (datos.endsWith(CRLF))
        datos.chop(CRLF.size());
    datos.replace(u'=', u':').replace(CRLF, QStringLiteral(","));
    TModuloDatos::GrabarConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("DatosBusqueda"), datos);
}

// Asks for a value, offering the one in the selected cell, and builds a condition such as (Importe
// >= '100'). An empty answer counts as cancelled and leaves Condicion as it was. There must be a
// selected field; both callers check this first.
void TfGENEBUSQ::PreguntarValor(const QString& Texto, const QString& Operador, QString& Condicion, bool& Cancelado)
{
    TField* campo = DBGrid1->SelectedField();
    QString respuesta = campo->DisplayText();
    MensajePregunta(Texto + AbreviarTexto(campo->FieldName(), 1), respuesta);
    Cancelado = respuesta.isEmpty();
    if (!Cancelado)
        Condicion = u'(' + campo->FieldName() + u' ' + Operador + u' ' + Literal(respuesta) + u')';
}

// Applies Nuevo, joined to FiltroAutomatico when there is one, to the open query. FiltroManual
// changes only after the filter has been accepted, so on failure it still holds the earlier text.
bool TfGENEBUSQ::AplicarFiltroManual(const QString& Nuevo)
{
    QString filtro = Nuevo;
    if (!FiltroAutomatico.isEmpty())
        filtro = filtro.isEmpty() ? FiltroAutomatico : filtro + QStringLiteral(" AND ") + FiltroAutomatico;
    try {
        // A condition typed by the user: one boolean expression, nothing more.
        ComprobarCondicionSQL(filtro, QStringLiteral("Filter"));
        Query1->SetFilter(filtro);
        Query1->SetFiltered(true);
        FiltroManual = Nuevo;
        return true;
    } catch (const std::exception&) {
        MensajeAviso(MensajeFiltroFallido);
        // Putting the earlier filter back can throw as well; the user has already been told, so
        // the second error is dropped.
        try {
            Query1->SetFilter(FiltroManual);
        } catch (const std::exception&) {
        }
        return false;
    }
}

void TfGENEBUSQ::FiltrarPorValor(const QString& Operador)
{
    TField* campo = DBGrid1->SelectedField();
    if (!campo || !Query1->Active() || Query1->State() == dsEdit || Query1->State() == dsInsert || campo->Calculated())
        return;
    const QString texto = Operador == QLatin1String("=")    ? QStringLiteral("Introduzca el valor del campo ")
                          : Operador == QLatin1String(">=") ? QStringLiteral("Introduzca el valor Desde ")
                                                            : QStringLiteral("Introduzca el valor Hasta ");
    QString condicion;
    bool cancelado = true;
    PreguntarValor(texto, Operador, condicion, cancelado);
    if (cancelado)
        return;
    // Each new condition narrows the ones already there: (Pais = 'ES') followed by an amount gives
    // (Pais = 'ES') AND (Importe >= '100').
    AplicarFiltroManual(FiltroManual.isEmpty() ? condicion : FiltroManual + QStringLiteral(" AND ") + condicion);
}

// Asks for both ends of a range on the selected field. Either may be left empty, which gives a
// range open on that side.
void TfGENEBUSQ::FiltrarDesdeHasta()
{
    TField* campo = DBGrid1->SelectedField();
    if (!campo || !Query1->Active() || Query1->State() == dsEdit || Query1->State() == dsInsert || campo->Calculated())
        return;
    QString desde, hasta;
    bool sinDesde = true, sinHasta = true;
    PreguntarValor(QStringLiteral("Introduzca el valor Desde "), QStringLiteral(">="), desde, sinDesde);
    PreguntarValor(QStringLiteral("Introduzca el valor Hasta "), QStringLiteral("<="), hasta, sinHasta);
    QString nuevo = FiltroManual;
    for (const QString& condicion : {sinDesde ? QString() : desde, sinHasta ? QString() : hasta})
        if (!condicion.isEmpty())
            nuevo = nuevo.isEmpty() ? condicion : nuevo + QStringLiteral(" AND ") + condicion;
    // When both questions were cancelled nothing has changed, and the filter is not applied again.
    if (nuevo != FiltroManual)
        AplicarFiltroManual(nuevo);
}

// Removes the conditions added from the menu without running the search again. The caller's Filtro
// stays in force because it is part of the SQL.
void TfGENEBUSQ::CancelarFiltros()
{
    FiltroManual.clear();
    Query1->SetFilter(QString());
}

void TfGENEBUSQ::LetraPequenaClick()
{
    LetraPequena1->SetChecked(!LetraPequena1->Checked());
    for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
        TColumn* columna = DBGrid1->Columns()->Items(i);
        columna->SetWidth(LetraPequena1->Checked() ? columna->Width() / 2 : columna->Width() * 2);
    }
    QFont fuente = FuenteAplicacion.value_or(QApplication::font());
    // Qt gives -1 as the point size of a font defined in pixels; 9 then serves as the base, which
    // makes the grid font 7 points.
    const qreal puntos = fuente.pointSizeF() > 0 ? fuente.pointSizeF() : 9;
    fuente.setPointSizeF(std::max<qreal>(1, puntos - 2));
    DBGrid1->setFont(fuente);
    DBGrid1->SetTitleFont(fuente);
}

void TfGENEBUSQ::keyPressEvent(QKeyEvent* event)
{
    const int tecla = event->key();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && tecla >= Qt::Key_1 && tecla <= Qt::Key_9) {
        // The digits count from one and the list from zero, so Ctrl+3 picks index 2, the third
        // entry. A digit beyond the list is taken but does nothing.
        const int n = tecla - Qt::Key_1;
        if (n < ListaCamposBusqueda->count())
            ListaCamposBusqueda->setCurrentIndex(n);
        return;
    }
    if (control && tecla == Qt::Key_L) {
        // The grid and its titles in a font of the user's choice.
        TfGENEINIC::ElegirFuenteRejilla(DBGrid1, DBGrid1->font());
        return;
    }
    switch (tecla) {
    case Qt::Key_F2:
        if (ListaCamposBusqueda->count() > 1)
            ListaCamposBusqueda->setCurrentIndex(1);
        SetModo(TModoBusqueda::Fonetica);
        return;
    case Qt::Key_F3:
        // Goes round from approximate to phonetic to partial and back to approximate.
        SetModo(Modo() == TModoBusqueda::Aproximada ? TModoBusqueda::Fonetica
                : Modo() == TModoBusqueda::Fonetica ? TModoBusqueda::Parcial
                                                    : TModoBusqueda::Aproximada);
        return;
    case Qt::Key_F4:
        // toggle does not emit clicked, so the handler has to be called here for the panel to
        // follow the button.
        pbConfigurar_PersonalizarBusqueda->toggle();
        pbConfigurar_PersonalizarBusquedaClick();
        return;
    default: break;
    }
    TForm::keyPressEvent(event);
}

// Sees the keys of the search box and the grid before they do. Returning true ends the event
// there; everything else goes on to the base form.
bool TfGENEBUSQ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int k = tecla->key();
        const bool control = tecla->modifiers().testFlag(Qt::ControlModifier);
        // The form's own keys come first wherever the focus is.
        if ((control && ((k >= Qt::Key_1 && k <= Qt::Key_9) || k == Qt::Key_L)) || k == Qt::Key_F2 ||
            k == Qt::Key_F3 || k == Qt::Key_F4) {
            // The keys tested above must match those handled in keyPressEvent. One added only
            // there would arrive just when the focused control leaves it unused.
            keyPressEvent(tecla);
            return true;
        }
        // Only the point on the numeric keypad carries KeypadModifier, so the one on the main
        // keyboard is still typed as a point.
        if (watched == DatoABuscar && k == Qt::Key_Period && tecla->modifiers().testFlag(Qt::KeypadModifier) &&
            !DesactivarPuntoPorComaDecimal) {
            DatoABuscar->insert(QStringLiteral(","));
            return true;
        }
        // Tab leaves the grid for the accept button; with Shift or another modifier it keeps its
        // usual effect.
        if (watched == DBGrid1 && k == Qt::Key_Tab && tecla->modifiers() == Qt::NoModifier) {
            pbConforme->setFocus();
            return true;
        }
        if (watched == DBGrid1 && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            if (Query1->Active() && !Query1->IsEmpty())
                pbConformeClick();
            // Enter is consumed even when there are no rows, so it cannot trigger anything else in
            // the dialog.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == DatoABuscar) {
        // A double click in the search box searches just as Enter does, including the message when
        // nothing is found.
        pbBuscarClick(DatoABuscar);
        return true;
    }
    return TForm::eventFilter(watched, event);
}
