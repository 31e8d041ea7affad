/*
 * Fills a read-only grid from INCAPLIC, adding two calculated fields that carry the start of the
 * Descripcion and Condiciones memos as single-line text. The constructor creates the table and its
 * fields, the data source, the menu and the grid in that order, because the later ones are given
 * the earlier ones, and then has FormCreate open the table. After that the table calls
 * Table1CalcFields for the calculated fields, and the popup menu leads to the two filter methods,
 * which work on the same table and grid. fGENECINA points to the form until its destructor runs.
 */
#include "manager/GENECINA.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEFILT.h"
#include "manager/MenuFiltrado.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"

#include <QVBoxLayout>
#include <memory>

// Works on a copy, so the caller's text is unchanged. Only the pair counts: "a\r\nb" gives "a. b",
// a lone LF stays, and an empty line between gives "a. . b".
QString TfGENECINA::EnUnaLinea(const QString& Texto) { return QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral(". ")); }

TfGENECINA::TfGENECINA(TComponent* owner) : TForm(owner)
{
    fGENECINA = this;
    SetName(QStringLiteral("fGENECINA"));
    SetCaption(QStringLiteral("Consulta de Incidencias de la Aplicación"));
    SetFormStyle(fsMDIChild);

    Table1 = new TKVOTable(this);
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetTableName(QStringLiteral("INCAPLIC"));
    // Tamano is set for the text fields and 0 for the others. Calculado marks fields that are
    // filled by OnCalcFields instead of being read from the table.
    const auto campo = [this](TFieldType Tipo, const QString& Nombre, int Tamano, bool Calculado) {
        return CreatePersistentField(this, Table1, Tipo, Nombre, Tamano, Calculado);
    };
    campo(ftInteger, QStringLiteral("NumeroIncidencia"), 0, false);
    campo(ftDateTime, QStringLiteral("Fecha"), 0, false);
    campo(ftDateTime, QStringLiteral("Hora"), 0, false);
    campo(ftString, QStringLiteral("CodigoUsuario"), 50, false);
    campo(ftSmallint, QStringLiteral("CodigoEmpresa"), 0, false);
    campo(ftMemo, QStringLiteral("Descripcion"), 0, false);
    campo(ftMemo, QStringLiteral("Condiciones"), 0, false);
    campo(ftSmallint, QStringLiteral("NumeroUsuariosActivos"), 0, false);
    campo(ftString, QStringLiteral("Aplicacion"), 30, false);
    campo(ftString, QStringLiteral("Programa"), 100, false);
    campo(ftString, QStringLiteral("SistemaOperativo"), 20, false);
    campo(ftMemo, QStringLiteral("Observaciones"), 0, false);
    // The size 200 matches the cut in Table1CalcFields; change both together.
    campo(ftString, QStringLiteral("DescripcionStr"), 200, true);
    campo(ftString, QStringLiteral("CondicionesStr"), 200, true);
    Table1->OnCalcFields = [this](TDataSet* d) { Table1CalcFields(d); };

    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);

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
    DBGrid1->SetPopupMenu(PopupMenu1);
    // The two long memos are shown through their calculated fields, while Observaciones is bound
    // to the memo itself. The titles hold accents and are therefore read as UTF-8 below.
    const std::pair<const char*, const char*> columnas[] = {
        {"NumeroIncidencia", "Número"},   {"Fecha", "Fecha"},
        {"Hora", "Hora"},                 {"Aplicacion", "Aplicación"},
        {"Programa", "Programa"},         {"DescripcionStr", "Descripción"},
        {"CondicionesStr", "Condiciones"}, {"CodigoUsuario", "C.Usuario"},
        {"CodigoEmpresa", "C.Empresa"},   {"SistemaOperativo", "S.O."},
        {"NumeroUsuariosActivos", "Us.Act."}, {"Observaciones", "Observaciones"},
    };
    for (const auto& [nombre, titulo] : columnas) {
        TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(nombre));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(DBGrid1);
    resize(760, 420);

    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // Comes last because FormCreate uses Table1 and DBGrid1.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

TfGENECINA::~TfGENECINA()
{
    // The handler captures this form and the table still exists here, so it is detached before the
    // form goes away.
    Table1->OnCalcFields = nullptr;
    // A form created later has taken over the pointer, and must keep it.
    if (fGENECINA == this)
        fGENECINA = nullptr;
}

void TfGENECINA::FormCreate()
{
    // Without the main form nothing is opened here, which is why Active is tested before moving to
    // the first row.
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
    DBGrid1->SetColor(ColorFondoInfo);
    if (Table1->Active())
        Table1->First();
}

void TfGENECINA::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

void TfGENECINA::FormActivate(TComponent*) { update(); }

void TfGENECINA::Table1CalcFields(TDataSet* DataSet)
{
    // The cut comes after the replacement so that it can't split a line break: with CR as
    // character 200, cutting first would leave a stray CR, while this order ends the text in a
    // full stop.
    DataSet->FieldByName(QStringLiteral("DescripcionStr"))
        ->SetAsString(EnUnaLinea(DataSet->FieldByName(QStringLiteral("Descripcion"))->AsString()).left(200));
    DataSet->FieldByName(QStringLiteral("CondicionesStr"))
        ->SetAsString(EnUnaLinea(DataSet->FieldByName(QStringLiteral("Condiciones"))->AsString()).left(200));
}

void TfGENECINA::FiltrarRegistrosClick(TComponent*)
{
    if (!Table1->Active())
        return;
    // Declared outside the call so that a dialog placed in it lives until the filter has run, and
    // is then freed on return.
    std::unique_ptr<TfGENEFILT> propio;
    TfGENEFILT* filtro = DialogoFiltro(propio);
    filtro->FiltrarRegistros(Table1);
}

void TfGENECINA::FiltrarRegistrosporValorClick(TComponent* Sender)
{
    // Sender is passed on because several menu entries share this handler.
    if (fGENEINIC)
        fGENEINIC->FiltrarRegistrosporValorClick(Sender, DBGrid1, QString());
}
