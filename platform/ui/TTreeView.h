#pragma once
// A tree of texts in one column: nodes by level and in index order, the
// selected one, scrolling a node into view and a picture of what shows.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QList>
#include <QPixmap>
#include <QTreeWidget>

class TTreeView : public QTreeWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    TTreeView(TComponent* owner, QWidget* parent);

    // A new node after the last child of Parent (null: a top node).
    QTreeWidgetItem* Add(QTreeWidgetItem* Parent, const QString& Text);
    static QString Text(const QTreeWidgetItem* Node) { return Node ? Node->text(0) : QString(); }
    // 0 for a top node.
    static int Level(const QTreeWidgetItem* Node);
    // Every node in index order: a node, then its children, then its next
    // sibling; collapsed ones too.
    QList<QTreeWidgetItem*> Nodes() const;

    QTreeWidgetItem* Selected() const { return currentItem(); }
    // Node becomes the current node and the only selected one.
    void SetSelected(QTreeWidgetItem* Node);
    // Expands the nodes above Node and scrolls it into the visible area.
    void MakeVisible(QTreeWidgetItem* Node);
    // What the visible area shows now.
    QPixmap VisibleArea();

    TColor Color() const { return m_color; }
    void SetColor(TColor value);

private:
    TColor m_color = clWindow;
};
