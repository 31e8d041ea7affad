#include "genew/tools/GENEMLIS.h"

#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfGENEMLIS::TfGENEMLIS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEMLIS"));
    SetCaption(QStringLiteral("Mantenimiento de Lista"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    Temporal = new TKVOTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    Temporal->Mostrar100Percent = true;
    Temporal->OnNewRecord = [this](TDataSet* DataSet) { TemporalNewRecord(DataSet); };
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);

    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbRestablecer = new TButton(this, Panel1);
    pbRestablecer->SetName(QStringLiteral("pbRestablecer"));
    pbRestablecer->SetCaption(QStringLiteral("&Restablecer"));
    // Undoes the changes of the row being edited.
    connect(pbRestablecer, &QPushButton::clicked, this, [this] { Temporal->Cancel(); });
    pbAceptar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    pbCancelar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    auto* botones = new QHBoxLayout(Panel1);
    botones->addWidget(pbRestablecer);
    botones->addStretch(1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(DBGrid1, 1);
    capas->addWidget(Panel1);

    resize(560, 380);
    AplicarGeometriaDialogo(this, GeometriaGENEMLIS);
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    GuardarGeometriaDialogo(this, GeometriaGENEMLIS);
    fGENEMLIS = this;
}

TfGENEMLIS::~TfGENEMLIS()
{
    if (fGENEMLIS == this)
        fGENEMLIS = nullptr;
}

void TfGENEMLIS::TemporalNewRecord(TDataSet* DataSet)
{
    if (!PermitirInsercion)
        throw EAbort();
    if (TField* linea = DataSet->FindField(QStringLiteral("GENEMLISLinea")))
        linea->SetAsInteger(++UltimaLinea);
}
