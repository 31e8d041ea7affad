/*
 * Shows a table of texts whose fixed cells are ordinary cells painted differently, as the Qt
 * headers and the built-in grid lines are switched off. The delegate asks the grid for the fixed
 * area, the fixed colour and the options at each paint, so a change to those needs only a viewport
 * repaint. The methods here take the column first, while Qt's item calls take the row first.
 */
#include "platform/ui/TStringGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Fixed cells in the fixed colour, and the lines the options ask for.
class DelegadoRejilla : public QStyledItemDelegate {
public:
    explicit DelegadoRejilla(TStringGrid* rejilla) : QStyledItemDelegate(rejilla), m_rejilla(rejilla) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool fija = m_rejilla->IsFixedCell(index.column(), index.row());
        if (fija)
            painter->fillRect(option.rect, ColorToQColor(m_rejilla->FixedColor()));
        // The order matters: the text goes over the fixed colour, and the lines come last so that
        // a cell's own background cannot cover them.
        QStyledItemDelegate::paint(painter, option, index);
        const auto opciones = m_rejilla->Options();
        const bool vertical = opciones.testFlag(fija ? TStringGrid::goFixedVertLine : TStringGrid::goVertLine);
        const bool horizontal = opciones.testFlag(fija ? TStringGrid::goFixedHorzLine : TStringGrid::goHorzLine);
        painter->save();
        painter->setPen(ColorToQColor(fija ? cl3DDkShadow : clBtnFace));
        if (vertical)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (horizontal)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The hook runs after the option is filled from the model, so its changes win; they alter
        // this option only, not the stored cell.
        if (m_rejilla->OnDrawCell)
            m_rejilla->OnDrawCell(index.column(), index.row(), *option);
    }

private:
    TStringGrid* m_rejilla;
};

} // namespace

TStringGrid::TStringGrid(TComponent* owner, QWidget* parent) : QTableWidget(parent), TComponent(this, owner)
{
    setColumnCount(5);
    setRowCount(5);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setItemDelegate(new DelegadoRejilla(this));
}

void TStringGrid::SetFixedRows(int value)
{
    m_fixedRows = value < 0 ? 0 : value;
    viewport()->update();
}

void TStringGrid::SetFixedCols(int value)
{
    m_fixedCols = value < 0 ? 0 : value;
    viewport()->update();
}

QString TStringGrid::Cells(int ACol, int ARow) const
{
    // Items are created on the first write, so null means either a cell outside the grid or one
    // not written yet.
    const QTableWidgetItem* celda = item(ARow, ACol);
    return celda ? celda->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& value)
{
    if (ACol < 0 || ARow < 0 || ACol >= columnCount() || ARow >= rowCount())
        return;
    // An existing item is reused, which keeps its flags and other data; a new one passes to the
    // table's ownership.
    if (QTableWidgetItem* celda = item(ARow, ACol))
        celda->setText(value);
    else
        setItem(ARow, ACol, new QTableWidgetItem(value));
}

void TStringGrid::SetColor(TColor value)
{
    m_color = value;
    ApplyControlColor(this, QPalette::Base, value);
}

void TStringGrid::SetFixedColor(TColor value)
{
    m_fixedColor = value;
    viewport()->update();
}

void TStringGrid::SetOptions(TGridOptions value)
{
    m_options = value;
    viewport()->update();
}

void TStringGrid::SetDrawingStyle(TGridDrawingStyle value)
{
    m_drawingStyle = value;
    viewport()->update();
}
