#include "genew/tools/GENESELE.h"

#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TMenuItem* Opcion(TComponent* owner, TMenuItem* padre, const char* nombre, const QString& caption)
{
    auto* item = new TMenuItem(owner);
    item->SetName(QLatin1String(nombre));
    item->SetCaption(caption);
    padre->Add(item);
    return item;
}

} // namespace

TfGENESELE::TfGENESELE(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENESELE"));
    SetCaption(QStringLiteral("Selección de Opciones"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    Descripcion = new TLabel(this, this);
    Descripcion->SetName(QStringLiteral("Descripcion"));
    Descripcion->setWordWrap(true);

    ListBox1 = new TListBox(this, this);
    ListBox1->SetName(QStringLiteral("ListBox1"));
    QFont negrita = ListBox1->font();
    negrita.setBold(true);
    ListBox1->setFont(negrita);

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbAceptar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    pbAceptar->SetDefault(true);
    pbCancelar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    auto* botones = new QHBoxLayout(Panel1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);

    // Panel1 stays centred under the list whatever the width.
    auto* capas = new QVBoxLayout(this);
    capas->addWidget(Descripcion);
    capas->addWidget(ListBox1, 1);
    capas->addWidget(Panel1, 0, Qt::AlignHCenter);

    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    auto* seleccion = Opcion(this, MainMenu1->Items(), "miSeleccion", QStringLiteral("&Selección"));
    miMarcarTodas = Opcion(this, seleccion, "miMarcarTodas", QStringLiteral("&Marcar todas"));
    miDesmarcarTodas = Opcion(this, seleccion, "miDesmarcarTodas", QStringLiteral("&Desmarcar todas"));
    miMarcarTodas->OnClick = [this](TComponent*) {
        if (ListBox1->selectionMode() == QAbstractItemView::ExtendedSelection)
            ListBox1->selectAll();
    };
    miDesmarcarTodas->OnClick = [this](TComponent*) { ListBox1->clearSelection(); };
    SetFormMenu(this, MainMenu1);

    resize(320, 300);
    AplicarGeometriaDialogo(this, GeometriaGENESELE);
    fGENESELE = this;
}

TfGENESELE::~TfGENESELE()
{
    if (fGENESELE == this)
        fGENESELE = nullptr;
}

void TfGENESELE::hideEvent(QHideEvent* event)
{
    GuardarGeometriaDialogo(this, GeometriaGENESELE);
    TForm::hideEvent(event);
}
