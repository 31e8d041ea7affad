/*
 * Runs a search dialog that narrows a list of options as the user types and leaves the chosen text
 * in Resultado. ListaInicial must be filled before the dialog is shown: each showing copies it
 * into the list box, and each change of the search text filters it anew. The Down key leads from
 * the search box to the list, where Enter or a left click accepts the selected row with mrOk.
 */
#include "genew/tools/GENEBOPC.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

TfGENEBOPC::TfGENEBOPC(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBOPC"));
    SetCaption(QStringLiteral("Búsqueda y selección"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    LabelBuscar = new TLabel(this, this);
    LabelBuscar->SetName(QStringLiteral("LabelBuscar"));
    LabelBuscar->SetCaption(QStringLiteral("Buscar"));
    EditBuscar = new TEdit(this, this);
    EditBuscar->SetName(QStringLiteral("EditBuscar"));
    ListaOpciones = new TListBox(this, this);
    ListaOpciones->SetName(QStringLiteral("ListaOpciones"));
    ListaOpciones->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* panel = new TPanel(this, this);
    panel->SetName(QStringLiteral("PanelBotones"));
    pbCancelar = CrearBotonDialogo(this, panel, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    auto* botones = new QHBoxLayout(panel);
    botones->addWidget(pbCancelar);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(LabelBuscar);
    capas->addWidget(EditBuscar);
    capas->addWidget(ListaOpciones, 1);
    capas->addWidget(panel, 0, Qt::AlignHCenter);

    connect(EditBuscar, &QLineEdit::textChanged, this, [this] { EditBuscarChange(); });
    EditBuscar->installEventFilter(this);
    ListaOpciones->installEventFilter(this);
    // Mouse events of an item view arrive at its viewport, key and focus events at the view
    // itself, so both need the filter.
    ListaOpciones->viewport()->installEventFilter(this);

    OnShow = [this](TComponent*) { FormShow(); };
    OnActivate = [this](TComponent*) { FormActivate(); };
    OnHide = [this](TComponent*) { m_desplazada = false; };
    fGENEBOPC = this;
}

TfGENEBOPC::~TfGENEBOPC()
{
    // The child controls are deleted by the base class after this body has run, so their events
    // must stop coming here first.
    EditBuscar->removeEventFilter(this);
    ListaOpciones->removeEventFilter(this);
    ListaOpciones->viewport()->removeEventFilter(this);
    // A newer dialog may have taken the global pointer, which then must stay.
    if (fGENEBOPC == this)
        fGENEBOPC = nullptr;
}

void TfGENEBOPC::FormShow()
{
    PrepararDialogoTamano(this, AnchoGENEBOPC, AltoGENEBOPC, 400, 600);
    ListaOpciones->clear();
    ListaOpciones->addItems(ListaInicial.Lines());
    EditBuscar->setFocus();
}

// Out of the side menu's way, once per showing.
void TfGENEBOPC::FormActivate()
{
    // Activation comes each time the window regains focus; without the flag it would shift again
    // every time. OnHide clears it for the next showing.
    if (m_desplazada)
        return;
    m_desplazada = true;
    move(x() + DesplazamientoMenuLateral, y());
}

void TfGENEBOPC::EditBuscarChange()
{
    // Filtering starts from ListaInicial, not from the shown rows, so deleting letters brings
    // options back. Case is ignored and a match may stand anywhere: "ca" keeps Caja and Banca.
    const QString buscado = EditBuscar->text().toLower();
    QStringList opciones;
    for (const QString& opcion : ListaInicial.Lines())
        if (buscado.isEmpty() || opcion.toLower().contains(buscado))
            opciones << opcion;
    ListaOpciones->setUpdatesEnabled(false);
    ListaOpciones->clear();
    ListaOpciones->addItems(opciones);
    ListaOpciones->setUpdatesEnabled(true);
}

void TfGENEBOPC::ListaOpcionesEnter()
{
    // Gives Enter a row to accept at once; an empty list has no row 0 to select.
    if (ListaOpciones->count() > 0)
        ListaOpciones->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

// With no row selected Resultado keeps its value, and the modal result is still mrOk.
void TfGENEBOPC::AceptarOpcion()
{
    for (int i = 0; i < ListaOpciones->count(); ++i) {
        if (ListaOpciones->item(i)->isSelected()) {
            Resultado = ListaOpciones->item(i)->text();
            break;
        }
    }
    SetModalResult(mrOk);
}

bool TfGENEBOPC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditBuscar && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // This focus reason lets the FocusIn branch below select the first row; returning true
        // keeps the key from the edit box.
        ListaOpciones->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == ListaOpciones) {
        // Coming back to the window is no entering of the list.
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
            ListaOpcionesEnter();
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                AceptarOpcion();
                return true;
            }
        }
    }
    // The view selects on the press; the release accepts what it chose.
    if (watched == ListaOpciones->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        AceptarOpcion();
    return TForm::eventFilter(watched, event);
}
