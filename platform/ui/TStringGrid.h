/*
 * Puts a column-first interface over a Qt table widget. Sizes and texts stay in the table itself,
 * while the fixed area, colours, options and drawing style are held here. The item delegate reads
 * the fixed area, the fixed colour and the options back when it paints, and calls OnDrawCell with
 * the prepared option.
 */
#pragma once
// A grid of texts. The first FixedRows rows and FixedCols columns are the
// fixed (title) cells, painted in FixedColor; Options choose the lines drawn
// between fixed and between normal cells.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <functional>

class TStringGrid : public QTableWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TGridDrawingStyle DrawingStyle READ DrawingStyle WRITE SetDrawingStyle)
public:
    // Each option is one bit, so that several combine in TGridOptions. The default set is 0x1F,
    // which leaves out goEditing; TValueListEditor makes no value editable until that bit is set.
    enum TGridOption {
        goFixedVertLine = 0x01,
        goFixedHorzLine = 0x02,
        goVertLine = 0x04,
        goHorzLine = 0x08,
        goRangeSelect = 0x10,
        goRowSelect = 0x20,
        goEditing = 0x40,
    };
    Q_DECLARE_FLAGS(TGridOptions, TGridOption)
    Q_FLAG(TGridOptions)
    enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
    Q_ENUM(TGridDrawingStyle)

    TStringGrid(TComponent* owner, QWidget* parent);

    int ColCount() const { return columnCount(); }
    void SetColCount(int value) { setColumnCount(value); }
    int RowCount() const { return rowCount(); }
    void SetRowCount(int value) { setRowCount(value); }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int value);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int value);
    // Cells[ACol, ARow]; empty outside the grid.
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& value);

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor value);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions value);
    TGridDrawingStyle DrawingStyle() const { return m_drawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle value);

    // Either test is enough: with one fixed row and one fixed column, (0, 3) and (3, 0) are fixed
    // and (1, 1) is not. Indexes are not checked against the grid, and a negative one counts as
    // fixed.
    bool IsFixedCell(int ACol, int ARow) const { return ARow < m_fixedRows || ACol < m_fixedCols; }

    // Before a cell is painted: its font, colours and text may change.
    std::function<void(int ACol, int ARow, QStyleOptionViewItem& Option)> OnDrawCell;

private:
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TGridOptions m_options = TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    TGridDrawingStyle m_drawingStyle = gdsThemed;
};
// Lets single options be joined with | into TGridOptions. The default of m_options goes through a
// plain integer because these operators are declared only after the class.
Q_DECLARE_OPERATORS_FOR_FLAGS(TStringGrid::TGridOptions)
