/*
 * Lets the user pass texts between two list boxes, either the selected ones or the whole list. The
 * four click handlers differ only in which list they pass as source and which as destination to
 * MoverSeleccionados and MoverTodos; nothing outside the two boxes changes. The caller sets titles
 * and items before showing the window, because FormShow builds the button hints from the titles at
 * that moment. FormActivate shifts the window once per showing, and hiding it arms that shift
 * again.
 */
#include "genew/tools/GENEXLIS.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The move buttons' hints as designed; on showing the list names become
// the two titles.
const QString HintAListaB = QStringLiteral("Pasar los elementos seleccionados en la lista ListaA a la lista ListaB");
const QString HintAListaBTodo = QStringLiteral("Pasar todos los elementos de la lista ListaA a la lista ListaB");
const QString HintAListaA = QStringLiteral("Pasar los elementos seleccionados en la lista ListaB a la lista ListaA");
const QString HintAListaATodo = QStringLiteral("Pasar todos los elementos de la lista ListaB a la lista ListaA");

// Both names replaced in one pass, so a title holding the other name stays as it is.
QString HintConTitulos(const QString& Hint, const QString& TituloA, const QString& TituloB)
{
    QString resultado;
    // With the titles "ListaB vieja" and "Nueva", two replacements in a row would turn the first
    // title into "Nueva vieja". Here the scan jumps over the six letters of the name and never
    // looks at the text it has inserted.
    for (qsizetype i = 0; i < Hint.size();) {
        const QStringView resto = QStringView(Hint).mid(i);
        if (resto.startsWith(u"ListaA")) {
            resultado += TituloA;
            i += 6;
        } else if (resto.startsWith(u"ListaB")) {
            resultado += TituloB;
            i += 6;
        } else {
            resultado += Hint[i++];
        }
    }
    return resultado;
}

// Case is ignored, so "Norte" counts as present when the list holds "NORTE". The whole list is
// scanned for every item moved.
bool Contiene(const TListBox* Lista, const QString& Texto)
{
    for (int i = 0; i < Lista->count(); ++i)
        if (Lista->item(i)->text().compare(Texto, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Seleccionar(TListBox* Lista, int Indice)
{
    Lista->clearSelection();
    // Sets the current row as well as the selection, so the keyboard goes on from the same item.
    Lista->setCurrentRow(Indice, QItemSelectionModel::ClearAndSelect);
}

// The selected items go to the end of Destino unless it holds them already;
// all of them leave Origen, where the item now at the place of the first
// one added is selected.
void MoverSeleccionados(TListBox* Origen, TListBox* Destino)
{
    // Row of the first item really added, or -1 while none is. Take A, B, C, D with B and D
    // selected and a destination that holds B: only D is added, so this becomes 3. Once both are
    // gone, A and C remain and the smaller of 3 and 1 selects C.
    int posicion = -1;
    QList<int> seleccionados;
    for (int i = 0; i < Origen->count(); ++i) {
        if (!Origen->item(i)->isSelected())
            continue;
        // Noted before the duplicate check, so an item the destination already holds still leaves
        // the source.
        seleccionados << i;
        const QString texto = Origen->item(i)->text();
        if (Contiene(Destino, texto))
            continue;
        Destino->addItem(texto);
        if (posicion < 0)
            posicion = i;
    }
    // Goes from the last row to the first, since removing a row shifts those below it and would
    // spoil the row numbers still to be used. takeItem hands the item over to the caller, hence
    // the delete.
    for (qsizetype i = seleccionados.size() - 1; i >= 0; --i)
        delete Origen->takeItem(seleccionados[i]);
    Origen->clearSelection();
    // When every selected item was a duplicate, or the source is now empty, nothing is left
    // selected.
    if (posicion >= 0 && Origen->count() > 0)
        Seleccionar(Origen, qMin(posicion, Origen->count() - 1));
}

// Every item, duplicates included.
void MoverTodos(TListBox* Origen, TListBox* Destino)
{
    // Only the text is carried over, in the source's order and after what the destination holds;
    // clear then deletes the source's items.
    for (int i = 0; i < Origen->count(); ++i)
        Destino->addItem(Origen->item(i)->text());
    Origen->clear();
    // The selection goes to the top of the destination here, whereas MoverSeleccionados leaves it
    // in the source. This happens even when the source was empty.
    if (Destino->count() > 0)
        Seleccionar(Destino, 0);
}

// Owner is the form and Parent the widget the button is laid out in; the caller connects the
// click.
TButton* BotonMover(TComponent* Owner, QWidget* Parent, const char* Nombre, const char* Caption, const QString& Hint)
{
    auto* boton = new TButton(Owner, Parent);
    boton->SetName(QLatin1String(Nombre));
    boton->SetCaption(QLatin1String(Caption));
    boton->setToolTip(Hint);
    return boton;
}

} // namespace

TfGENEXLIS::TfGENEXLIS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEXLIS"));
    SetCaption(QStringLiteral("Intercambiador de Listas"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    TituloListaA = new TLabel(this, this);
    TituloListaA->SetName(QStringLiteral("TituloListaA"));
    TituloListaA->SetCaption(QStringLiteral("Lista A"));
    TituloListaB = new TLabel(this, this);
    TituloListaB->SetName(QStringLiteral("TituloListaB"));
    TituloListaB->SetCaption(QStringLiteral("Lista B"));
    ListaA = new TListBox(this, this);
    ListaA->SetName(QStringLiteral("ListaA"));
    ListaB = new TListBox(this, this);
    ListaB->SetName(QStringLiteral("ListaB"));
    // Lets the user mark several rows with Shift or Ctrl, which MoverSeleccionados expects to
    // find.
    for (TListBox* lista : {ListaA, ListaB})
        lista->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* movimientos = new QWidget(this);
    pb_AListaB = BotonMover(this, movimientos, "pb_AListaB", ">", HintAListaB);
    pb_AListaBTodo = BotonMover(this, movimientos, "pb_AListaBTodo", ">>", HintAListaBTodo);
    pb_AListaA = BotonMover(this, movimientos, "pb_AListaA", "<", HintAListaA);
    pb_AListaATodo = BotonMover(this, movimientos, "pb_AListaATodo", "<<", HintAListaATodo);
    connect(pb_AListaB, &QPushButton::clicked, this, &TfGENEXLIS::pb_AListaBClick);
    connect(pb_AListaBTodo, &QPushButton::clicked, this, &TfGENEXLIS::pb_AListaBTodoClick);
    connect(pb_AListaA, &QPushButton::clicked, this, &TfGENEXLIS::pb_AListaAClick);
    connect(pb_AListaATodo, &QPushButton::clicked, this, &TfGENEXLIS::pb_AListaATodoClick);
    auto* columna = new QVBoxLayout(movimientos);
    columna->addStretch(1);
    for (TButton* b : {pb_AListaB, pb_AListaBTodo, pb_AListaA, pb_AListaATodo})
        columna->addWidget(b);
    columna->addStretch(1);

    auto* panel = new TPanel(this, this);
    panel->SetName(QStringLiteral("PanelBotones"));
    // The two buttons close the dialog with mrOk or mrCancel. The moves are made in the boxes at
    // once and are not undone on cancel, so the caller must look at the result before reading the
    // lists.
    pbAceptar = CrearBotonDialogo(this, panel, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    pbAceptar->SetDefault(true);
    pbCancelar = CrearBotonDialogo(this, panel, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    auto* botones = new QHBoxLayout(panel);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(TituloListaA, 0, 0);
    rejilla->addWidget(TituloListaB, 0, 2);
    rejilla->addWidget(ListaA, 1, 0);
    rejilla->addWidget(movimientos, 1, 1);
    rejilla->addWidget(ListaB, 1, 2);
    rejilla->addWidget(panel, 2, 0, 1, 3, Qt::AlignHCenter);
    // Extra room goes to the row and the two columns of the lists; the move buttons between them
    // keep their width.
    rejilla->setRowStretch(1, 1);
    rejilla->setColumnStretch(0, 1);
    rejilla->setColumnStretch(2, 1);

    OnShow = [this](TComponent*) { FormShow(); };
    OnActivate = [this](TComponent*) { FormActivate(); };
    // Re-arms the shift made by FormActivate, for a form that is shown again.
    OnHide = [this](TComponent*) { m_desplazada = false; };
    fGENEXLIS = this;
}

TfGENEXLIS::~TfGENEXLIS()
{
    // The global may already point at a newer window, which must keep it.
    if (fGENEXLIS == this)
        fGENEXLIS = nullptr;
}

void TfGENEXLIS::FormShow()
{
    PrepararDialogoTamano(this, AnchoGENEXLIS, AltoGENEXLIS, 525, 600);
    // Read on each showing because the titles can change after construction. The hints are rebuilt
    // from the constants and not from the current tool tips, where the list names have already
    // been replaced.
    const QString a = TituloListaA->Caption();
    const QString b = TituloListaB->Caption();
    pb_AListaB->setToolTip(HintConTitulos(HintAListaB, a, b));
    pb_AListaBTodo->setToolTip(HintConTitulos(HintAListaBTodo, a, b));
    pb_AListaA->setToolTip(HintConTitulos(HintAListaA, a, b));
    pb_AListaATodo->setToolTip(HintConTitulos(HintAListaATodo, a, b));
    pbAceptar->setFocus();
}

// Out of the side menu's way, once per showing.
void TfGENEXLIS::FormActivate()
{
    // Activation comes again whenever the window regains the focus; without this flag it would
    // creep sideways by DesplazamientoMenuLateral each time.
    if (m_desplazada)
        return;
    m_desplazada = true;
    move(x() + DesplazamientoMenuLateral, y());
}

void TfGENEXLIS::pb_AListaBClick() { MoverSeleccionados(ListaA, ListaB); }
void TfGENEXLIS::pb_AListaBTodoClick() { MoverTodos(ListaA, ListaB); }
void TfGENEXLIS::pb_AListaAClick() { MoverSeleccionados(ListaB, ListaA); }
void TfGENEXLIS::pb_AListaATodoClick() { MoverTodos(ListaB, ListaA); }
