/*
 * Lists the rows of MSESSION in a read-only grid and lets an administrator delete the selected
 * mobile ones. CargarSesiones is the common path: the first load, the refresh button, the view
 * selector, the filter by value and the purge all go through it to close and reopen Query1. While
 * rows are read, Query1CalcFields adds the names and the type, and the record filter applies the
 * chosen view. EsSesionMovilidad is the single test behind the filter, the type column, the grey
 * drawing and the purge, so changing it changes what can be deleted.
 */
#include "manager/GENESESS.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENEFILT.h"
#include "manager/MenuFiltrado.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStatusBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString VerTodo = QStringLiteral("Ver Todo");
// The record filter compares the selector's current text with this same constant, so the list
// entry and the comparison must keep sharing it.
const QString VerMovilidad = QStringLiteral("Ver Sesiones de Movilidad");
// EjecutarSentenciaSQL answers with text, and a failure is recognised by this beginning. Nombre
// depends on the wording matching exactly.
const QString ErrorSentencia = QStringLiteral("Error. No es posible ejecutar la sentencia SQL");

// The first value a lookup on the general database answers; empty when none.
QString Nombre(const QString& Sentencia)
{
    const QString r = TModuloDatos::EjecutarSentenciaSQL(Sentencia, QStringLiteral("DatabaseGeneral"),
                                                         QStringLiteral("Silenciosa"));
    // Without the prefix test the error message would appear in the grid as a name. Of several
    // rows the first is taken: "Ana\r\nLuis" gives "Ana".
    return r.startsWith(ErrorSentencia) ? QString() : r.section(QStringLiteral("\r\n"), 0, 0);
}

} // namespace

// Looks for "App" anywhere in the name and with exact case: "VentasApp" counts as mobile,
// "ventasapp" doesn't.
bool TfGENESESS::EsSesionMovilidad(const QString& Aplicacion) { return Aplicacion.contains(QLatin1String("App")); }

TfGENESESS::TfGENESESS(TComponent* owner) : TForm(owner)
{
    // The most recently created monitor takes the global pointer; the destructor clears it only if
    // it still points to the form being destroyed.
    fGENESESS = this;
    SetName(QStringLiteral("fGENESESS"));
    SetCaption(QStringLiteral("Monitor de Sesiones de Movilidad"));
    SetFormStyle(fsMDIChild);

    Query1 = new TKVOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetDatabaseName(QStringLiteral("DatabaseGeneral"));
    // Fields marked as calculated get their value in Query1CalcFields; the others come from the
    // columns of MSESSION. A size of 0 goes with the types that have no text length.
    const auto campo = [this](TFieldType Tipo, const QString& Nombre, int Tamano, bool Calculado) {
        return CreatePersistentField(this, Query1, Tipo, Nombre, Tamano, Calculado);
    };
    campo(ftString, QStringLiteral("CodigoUsuario"), 50, false);
    campo(ftString, QStringLiteral("NombreUsuario"), 50, true);
    campo(ftString, QStringLiteral("Aplicacion"), 50, false);
    campo(ftString, QStringLiteral("Tipo"), 10, true);
    campo(ftString, QStringLiteral("Id"), 50, false);
    campo(ftDateTime, QStringLiteral("FechaUltimaAccion"), 0, false);
    campo(ftSmallint, QStringLiteral("CodigoEmpresa"), 0, false);
    campo(ftString, QStringLiteral("NombreEmpresa"), 50, true);
    Query1->OnCalcFields = [this](TDataSet* d) { Query1CalcFields(d); };
    Query1->SetOnFilterRecord([this](TDataSet* d, bool& Accept) {
        Accept = cbVista->currentText() != VerMovilidad ||
                 EsSesionMovilidad(d->FieldByName(QStringLiteral("Aplicacion"))->AsString());
    });

    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query1);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    auto* botones = new QHBoxLayout(PanelControl);
    cbVista = new TComboBox(this, PanelControl);
    cbVista->SetName(QStringLiteral("cbVista"));
    cbVista->SetStyle(csDropDownList);
    cbVista->addItems({VerTodo, VerMovilidad});
    cbVista->setCurrentIndex(0);
    botones->addWidget(cbVista);
    // Connected after the entries are added and the index is set. Connected earlier, those calls
    // would start a load while the grid doesn't exist yet.
    connect(cbVista, &QComboBox::currentIndexChanged, this, [this] { CargarSesiones(); });
    // Buttons enter the row in the order they are created here, so the stretch added before
    // pbSalir pushes that one to the right edge.
    const auto boton = [&](const QString& Nombre, const QString& Texto, const QString& Hint,
                           void (TfGENESESS::*Metodo)(TComponent*)) {
        auto* b = new TButton(this, PanelControl);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Hint);
        botones->addWidget(b);
        // Captures b and Metodo by value, since the click comes long after this helper's local
        // variables are gone.
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        return b;
    };
    pbPurgar = boton(QStringLiteral("pbPurgar"), QStringLiteral("Purgar"),
                     QStringLiteral("Purgar las sesiones de movilidad seleccionadas"), &TfGENESESS::pbPurgarClick);
    pbRefrescar = boton(QStringLiteral("pbRefrescar"), QStringLiteral("Refrescar"),
                        QStringLiteral("Refrescar la lista de sesiones"), &TfGENESESS::pbRefrescarClick);
    pbSeleccionarTodo = boton(QStringLiteral("pbSeleccionarTodo"), QStringLiteral("Seleccionar Todo"),
                              QStringLiteral("Seleccionar todas las sesiones"), &TfGENESESS::pbSeleccionarTodoClick);
    pbDeseleccionarTodo = boton(QStringLiteral("pbDeseleccionarTodo"), QStringLiteral("Deseleccionar Todo"),
                                QStringLiteral("Deseleccionar todas las sesiones"),
                                &TfGENESESS::pbDeseleccionarTodoClick);
    botones->addStretch(1);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QString(), &TfGENESESS::pbSalirClick);

    // Both callbacks end in methods of this form. The entries are copied to members so that they
    // can be reached by name, as the other controls are.
    const TMenuFiltrado menu = CrearMenuFiltrado(
        this, [this](TComponent* s) { FiltrarRegistrosClick(s); },
        [this](TComponent* s) { FiltrarRegistrosporValorClick(s); });
    PopupMenu1 = menu.Menu;
    FiltrarRegistros = menu.FiltrarRegistros;
    FiltrarRegistrosporValorIgualA = menu.FiltrarRegistrosporValorIgualA;
    FiltrarRegistrosporValorDesde = menu.FiltrarRegistrosporValorDesde;
    FiltrarRegistrosporValorHasta = menu.FiltrarRegistrosporValorHasta;

    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    // Adds to the options already set instead of replacing them. Multiple selection is what fills
    // SelectedRows, from which the purge works.
    DBGrid1->SetOptions(DBGrid1->Options() | TDBGrid::dgMultiSelect);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->SetColor(ColorFondoInfo);
    DBGrid1->OnDrawColumnCell = [this](TDBGrid* g, TCanvas& c, const QRect& r, int d, TColumn* col, TGridDrawState s) {
        DBGrid1DrawColumnCell(g, c, r, d, col, s);
    };

    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(PanelControl);
    capas->addWidget(DBGrid1, 1);
    capas->addWidget(StatusBar1);
    resize(760, 460);

    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // FormCreate loads the sessions, which needs the query, the selector and the grid, so it is
    // handed over after they have been built.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

TfGENESESS::~TfGENESESS()
{
    if (fGENESESS == this)
        fGENESESS = nullptr;
}

void TfGENESESS::FormCreate()
{
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
    CargarSesiones();
    if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design"));
    // The load may have left the query closed, and moving in a closed dataset is an error.
    if (Query1->Active())
        Query1->First();
}

void TfGENESESS::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

void TfGENESESS::FormActivate(TComponent*) { update(); }

void TfGENESESS::CargarSesiones()
{
    // The marks are bookmarks of the result about to be closed, so they are dropped before it
    // goes.
    DBGrid1->SelectedRows().Clear();
    Query1->Close();
    // Id breaks the tie between sessions with the same last action, which keeps their order stable
    // from one refresh to the next.
    Query1->SQL().SetText(QStringLiteral("SELECT * FROM MSESSION ORDER BY FechaUltimaAccion DESC, Id DESC"));
    // Switched on before the query opens, so the chosen view already applies to the first rows
    // fetched.
    Query1->SetFiltered(true);
    TModuloDatos::EjecutarQuery(Query1, QString());
}

// Called by the dataset for the record being read. It costs one lookup for the user and another
// for the company, so a long list means many small queries on the general database.
void TfGENESESS::Query1CalcFields(TDataSet* DataSet)
{
    const QString usuario = DataSet->FieldByName(QStringLiteral("CodigoUsuario"))->AsString();
    TField* empresa = DataSet->FieldByName(QStringLiteral("CodigoEmpresa"));
    DataSet->FieldByName(QStringLiteral("NombreUsuario"))
        ->SetAsString(Nombre(QStringLiteral("SELECT Nombre FROM USUARIO   WHERE Codigo = ") + EntrecomillarSQL(usuario)));
    // A session without a company gets an empty name and saves the lookup; quoting a null value
    // would search for an empty code instead.
    DataSet->FieldByName(QStringLiteral("NombreEmpresa"))
        ->SetAsString(empresa->IsNull() ? QString()
                                        : Nombre(QStringLiteral("SELECT Nombre FROM EMPRESA   WHERE Codigo = ") +
                                                 EntrecomillarSQL(empresa->AsString())));
    DataSet->FieldByName(QStringLiteral("Tipo"))
        ->SetAsString(EsSesionMovilidad(DataSet->FieldByName(QStringLiteral("Aplicacion"))->AsString())
                          ? QStringLiteral("Movilidad")
                          : QStringLiteral("Normal"));
}

void TfGENESESS::DBGrid1DrawColumnCell(TDBGrid*, TCanvas& Canvas, const QRect& Rect, int, TColumn* Column, int State)
{
    TField* campo = Column ? Column->Field() : nullptr;
    // Returning here leaves the cell as the grid drew it: mobile sessions, selected cells and
    // columns without a field keep their normal look. The application is read from Query1's
    // current record, so this relies on the query standing on the row being drawn.
    if (!campo || (State & gdSelected) ||
        EsSesionMovilidad(Query1->FieldByName(QStringLiteral("Aplicacion"))->AsString()))
        return;
    Canvas.SetFontColor(fGENEINIC ? fGENEINIC->GetBetterColor(clGray) : clGray);
    const QFontMetrics medida(Canvas.Font());
    const QRect interior = Rect.adjusted(2, 0, -2, 0);
    // simplified() turns line breaks into spaces so the text fits one line. A column narrower than
    // the two margins would give a negative width: 3 pixels less 4 is -1, which becomes 0.
    const QString texto = medida.elidedText(campo->DisplayText().simplified(), Qt::ElideRight,
                                            std::max(0, interior.width()));
    // Centres the line vertically: in a row 20 high with a font 14 high it starts 3 pixels below
    // the top.
    Canvas.TextRect(Rect, interior.left(), Rect.top() + (Rect.height() - medida.height()) / 2, texto);
}

// Works in two passes. The first visits the selected rows and writes a DELETE for each mobile one;
// the second closes the query, runs them and reloads. They can't be merged, because bookmarks and
// field values are available only while the query is open.
void TfGENESESS::pbPurgarClick(TComponent*)
{
    if (!ModuloDatos || !ModuloDatos->EsUsuarioAdministrador(CodigoUsuarioActual, QString()))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Las sesiones de movilidad seleccionadas serán purgadas. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    // Anything but an explicit "SI" cancels, including an answer left empty.
    if (respuesta != QLatin1String("SI") || !Query1->Active())
        return;
    QStringList borrados;
    for (int i = 0; i < DBGrid1->SelectedRows().Count(); ++i) {
        try {
            Query1->GotoBookmark(DBGrid1->SelectedRows().Items(i));
        } catch (const std::exception&) {
            // A bookmark that can no longer be reached is skipped, and the remaining ones are
            // still handled.
            continue;
        }
        const QString aplicacion = Query1->FieldByName(QStringLiteral("Aplicacion"))->AsString();
        if (!EsSesionMovilidad(aplicacion))
            continue;
        // User, application and Id together identify the session, so another session of the same
        // user stays.
        borrados << QStringLiteral("DELETE FROM MSESSION WHERE CodigoUsuario = ") +
                        EntrecomillarSQL(Query1->FieldByName(QStringLiteral("CodigoUsuario"))->AsString()) +
                        QStringLiteral(" AND Aplicacion = ") + EntrecomillarSQL(aplicacion) +
                        QStringLiteral(" AND Id = ") +
                        EntrecomillarSQL(Query1->FieldByName(QStringLiteral("Id"))->AsString());
    }
    Query1->Close();
    for (const QString& sentencia : borrados)
        TModuloDatos::EjecutarSentenciaSQL(sentencia, QStringLiteral("DatabaseGeneral"), QString());
    // Reads the table again, so the list shows what is really left whatever the statements
    // answered.
    CargarSesiones();
}

void TfGENESESS::pbSeleccionarTodoClick(TComponent*)
{
    DBGrid1->SelectedRows().Clear();
    if (!Query1->Active())
        return;
    // The walk moves the query's cursor through the list; with the controls disabled the grid
    // doesn't follow each step. Records hidden by the view's filter aren't visited, so they stay
    // unselected.
    Query1->DisableControls();
    for (Query1->First(); !Query1->Eof(); Query1->Next())
        DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    Query1->First();
    Query1->EnableControls();
    DBGrid1->update();
}

void TfGENESESS::pbDeseleccionarTodoClick(TComponent*)
{
    DBGrid1->SelectedRows().Clear();
    DBGrid1->update();
}

void TfGENESESS::pbRefrescarClick(TComponent*) { CargarSesiones(); }

void TfGENESESS::pbSalirClick(TComponent*) { close(); }

void TfGENESESS::FiltrarRegistrosClick(TComponent*)
{
    // Declared before the dialog is used, so that a dialog handed to this pointer lives until the
    // method ends.
    std::unique_ptr<TfGENEFILT> propio;
    TfGENEFILT* filtro = DialogoFiltro(propio);
    filtro->NombreTabla = QStringLiteral("MSESSION");
    filtro->FiltrarRegistros(Query1);
    // The view selector filters as well.
    Query1->SetFiltered(true);
}

void TfGENESESS::FiltrarRegistrosporValorClick(TComponent* Sender)
{
    // Reloads only when the call reports true, and the load then applies the view's filter again.
    if (fGENEINIC && fGENEINIC->FiltrarRegistrosporValorClick(Sender, DBGrid1, QString()))
        CargarSesiones();
}
