/*
 * Adds, lists, selects and reveals nodes of a one-column tree, leaving their storage to Qt's tree
 * widget.
 */
#include "platform/ui/TTreeView.h"

TTreeView::TTreeView(TComponent* owner, QWidget* parent) : QTreeWidget(parent), TComponent(this, owner)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QTreeWidgetItem* TTreeView::Add(QTreeWidgetItem* Parent, const QString& Text)
{
    auto* nodo = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
    nodo->setText(0, Text);
    return nodo;
}

int TTreeView::Level(const QTreeWidgetItem* Node)
{
    int nivel = 0;
    // Counts the ancestors, so a grandchild of a top node gives 2. Null gives 0, the same as a top
    // node.
    for (const QTreeWidgetItem* p = Node ? Node->parent() : nullptr; p; p = p->parent())
        ++nivel;
    return nivel;
}

namespace {

void AnadirConHijos(QTreeWidgetItem* Nodo, QList<QTreeWidgetItem*>& Lista)
{
    // Appending the node before its children gives index order: A with child B, followed by C,
    // lists A, B, C.
    Lista.append(Nodo);
    for (int i = 0; i < Nodo->childCount(); ++i)
        AnadirConHijos(Nodo->child(i), Lista);
}

} // namespace

QList<QTreeWidgetItem*> TTreeView::Nodes() const
{
    QList<QTreeWidgetItem*> nodos;
    for (int i = 0; i < topLevelItemCount(); ++i)
        AnadirConHijos(topLevelItem(i), nodos);
    return nodos;
}

void TTreeView::SetSelected(QTreeWidgetItem* Node)
{
    if (!Node) {
        // Qt keeps the selection and the current node apart, and Selected() reads the current one,
        // so both are cleared.
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(Node, 0, QItemSelectionModel::ClearAndSelect);
}

void TTreeView::MakeVisible(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    // The ancestors open first, because a node under a collapsed one has no place to scroll to.
    // The node itself is not expanded.
    for (QTreeWidgetItem* p = Node->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(Node);
}

QPixmap TTreeView::VisibleArea() { return viewport()->grab(); }

void TTreeView::SetColor(TColor value)
{
    m_color = value;
    ApplyControlColor(this, QPalette::Base, value);
}
