#include "genew/tools/GENEBUSG.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

TfGENEBUSG::TfGENEBUSG(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBUSG"));
    SetCaption(QStringLiteral("Búsqueda de Registros"));
    SetPosition(TPosition::poMainFormCenter);
    Tabla = new TKVOTable(this);
    Tabla->SetName(QStringLiteral("Tabla"));
    Tabla->SetReadOnly(true);
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Tabla);

    EditBusqueda = new TEdit(this, this);
    EditBusqueda->SetName(QStringLiteral("EditBusqueda"));
    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    pbAceptar = CrearBotonDialogo(this, this, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    pbAceptar->SetDefault(true);
    pbCancelar = CrearBotonDialogo(this, this, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(EditBusqueda);
    columna->addWidget(DBGrid1, 1);
    columna->addLayout(botones);
    resize(TfGENEINIC::ScaleValue(560), TfGENEINIC::ScaleValue(420));

    connect(EditBusqueda, &QLineEdit::textEdited, this, [this] { EditBusquedaChange(EditBusqueda); });
}

bool TfGENEBUSG::Preparar(const QString& NombreTabla, int Indice)
{
    Tabla->Close();
    Tabla->SetTableName(TModuloDatos::NombreTablaReal(NombreTabla));
    Tabla->SetIndexName(Indice > 0 ? TModuloDatos::NombreTablaOriginal(NombreTabla) + QStringLiteral("_Clave") +
                                         QString::number(Indice + 1)
                                   : QString());
    if (!fGENEINIC)
        return false;
    if (!fGENEINIC->AperturaTablaOK(Tabla))
        return false;

    SetCaption(QStringLiteral("Búsqueda de Registros: ") + TModuloDatos::NombreTablaOriginal(NombreTabla));
    return true;
}

Variant TfGENEBUSG::ValoresClave()
{
    if (!Tabla->Active() || Tabla->IsEmpty() || Tabla->IndexFieldCount() == 0)
        return Variant::Null();
    return Variant(Tabla->ObtenerValoresClave());
}

void TfGENEBUSG::EditBusquedaChange(TComponent*)
{
    if (Tabla->Active() && Tabla->IndexFieldCount() > 0)
        Tabla->FindNearest({Variant(EditBusqueda->Text())});
}

bool BuscarDatosGENEBUSG(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Q_UNUSED(Opciones);
    Valores = Variant::Null();
    // Owned by the application, as every form: its table finds the frame's
    // connections through its owners.
    auto form = std::make_unique<TfGENEBUSG>(Application());
    if (!form->Preparar(NombreTabla, Indice))
        return false;
    if (form->ShowModal() != mrOk)
        return false;
    Valores = form->ValoresClave();
    return !Valores.IsNull();
}

void RegistrarBusquedaDatos()
{
    OnBuscarDatos = &BuscarDatosGENEBUSG;
}
