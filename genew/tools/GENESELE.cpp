/*
 * Shows a list of options for the user to mark and leaves the answer in two places, the modal
 * result and the selection of ListBox1. The constructor builds controls and menu but no options,
 * so the list has to be filled before the form is shown. FormShow then records which items are
 * selected, and RestaurarSeleccionInicial goes back to that record. GeometriaGENESELE is shared
 * between openings: it is applied on construction and written again when the form hides.
 */
#include "genew/tools/GENESELE.h"

#include "genew/frame/GENEINIC.h"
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

// Hands the new item back because the constructor still needs it: Opciones1 becomes the padre of
// the four entries below it, and those get their OnClick.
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
    Opciones1 = Opcion(this, MainMenu1->Items(), "Opciones1", QStringLiteral("Opciones"));
    SeleccionarTodo1 = Opcion(this, Opciones1, "SeleccionarTodo1", QStringLiteral("Seleccionar todo"));
    DeseleccionarTodo1 = Opcion(this, Opciones1, "DeseleccionarTodo1", QStringLiteral("Deseleccionar todo"));
    InvertirSeleccion1 = Opcion(this, Opciones1, "InvertirSeleccion1", QStringLiteral("Invertir la selección"));
    RestaurarSeleccionInicial1 =
        Opcion(this, Opciones1, "RestaurarSeleccionInicial1", QStringLiteral("Restaurar la selección inicial"));
    SeleccionarTodo1->OnClick = [this](TComponent*) { SeleccionarTodo(); };
    DeseleccionarTodo1->OnClick = [this](TComponent*) { DeseleccionarTodo(); };
    InvertirSeleccion1->OnClick = [this](TComponent*) { InvertirSeleccion(); };
    RestaurarSeleccionInicial1->OnClick = [this](TComponent*) { RestaurarSeleccionInicial(); };
    SetFormMenu(this, MainMenu1);

    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin modificar la selección"));
    // A double click on an item answers mrOk, the same result as pbAceptar.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
    // The selection can't be recorded here, as the list is still empty; that waits for the show.
    OnShow = [this](TComponent*) { FormShow(); };

    resize(320, 300);
    // Has to follow the resize, which would otherwise overwrite the remembered size with the
    // default one.
    AplicarGeometriaDialogo(this, GeometriaGENESELE);
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    fGENESELE = this;
}

TfGENESELE::~TfGENESELE()
{
    // A newer form may have taken the global over; clearing it then would lose a live form.
    if (fGENESELE == this)
        fGENESELE = nullptr;
}

void TfGENESELE::FormShow()
{
    // Emptied first, or a second showing would add its indexes to those of the earlier one.
    SeleccionInicial.clear();
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            SeleccionInicial += u'"' + QString::number(i) + u'"';
    pbAceptar->setFocus();
    TfGENEINIC::SetInternacionalizacion(this, QString());
    // Again, so that the wrapping fits the translated width.
    Descripcion->SetCaption(Descripcion->Caption());
}

void TfGENESELE::SeleccionarTodo()
{
    if (ListBox1->selectionMode() != QAbstractItemView::SingleSelection)
        ListBox1->selectAll();
}

void TfGENESELE::DeseleccionarTodo() { ListBox1->clearSelection(); }

void TfGENESELE::InvertirSeleccion()
{
    // Selecting an item of a single-choice list drops the previous one, so turning each over would
    // end on an item nobody chose. In a multiple list of four with 0 and 3 selected, 1 and 2
    // remain.
    if (ListBox1->selectionMode() == QAbstractItemView::SingleSelection)
        return;
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSelected(!ListBox1->item(i)->isSelected());
}

void TfGENESELE::RestaurarSeleccionInicial()
{
    // The loop only adds, so items marked since the showing must be dropped first. Items are known
    // by index: the list must not be reordered or refilled while the form is open.
    ListBox1->clearSelection();
    // The quotes make the match exact: with only item 10 recorded, a search for a bare 1 would
    // find it, the quoted one does not.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (SeleccionInicial.contains(u'"' + QString::number(i) + u'"'))
            ListBox1->item(i)->setSelected(true);
}

void TfGENESELE::hideEvent(QHideEvent* event)
{
    // Runs on accepting and cancelling alike, so a cancelled dialog also leaves its geometry.
    GuardarGeometriaDialogo(this, GeometriaGENESELE);
    TForm::hideEvent(event);
}
