#pragma once
// The data grid: the rows of a data link's window (as many as fit on
// screen) under a title row, an indicator column marking the current
// record, one column per field or per defined column. The grid keeps no
// rows of its own: its keys, the mouse and its vertical scroll bar move the
// dataset, and the window follows the dataset's cursor.
//
// Key-down and vertical-scroll notifications arrive at virtual handlers
// (WMKeyDown, WMVScroll) before the grid acts on them, so a descendant can
// turn them into moves of its own; calling the base handler is "the grid's
// own handling". The vertical scroll bar stands for the rows held: its
// range is 0 .. rows - 1 and its thumb the current row.
#include "platform/component/TComponent.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/Menus.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDBGrid;
class TDBGridColumns;
class TField;
class QPainter;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

class TColumn;

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : m_column(column) {}
    // The caption set, or the field's display label while none is.
    QString Caption() const;
    void SetCaption(const QString& value);
    bool CaptionAssigned() const { return m_captionSet; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

private:
    friend class TDBGridColumns;
    TColumn* m_column;
    QString m_caption;
    bool m_captionSet = false;
    TAlignment m_alignment = taLeftJustify;
};

class TColumn {
public:
    explicit TColumn(TDBGridColumns* collection);
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    TDBGrid* Grid() const;
    int Index() const;

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& value);
    // The field of that name in the grid's dataset; null while there is none.
    TField* Field() const;

    TColumnTitle& Title() { return m_title; }
    const TColumnTitle& Title() const { return m_title; }
    // Pixels; the field's display width in characters while none is set.
    int Width() const;
    void SetWidth(int value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    // The field's alignment while none is set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    QStringList& PickList() { return m_pickList; }
    const QStringList& PickList() const { return m_pickList; }
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TColumnButtonStyle value) { m_buttonStyle = value; }
    // Moves the column to Value (0 .. Count-1) among the grid's columns; the
    // grid's columns stop following the dataset's fields.
    void SetIndex(int Value);

private:
    friend class TDBGridColumns;
    friend class TColumnTitle;
    void Changed();

    TDBGridColumns* m_collection;
    QString m_fieldName;
    mutable QPointer<TField> m_field;
    TColumnTitle m_title;
    int m_width = -1;
    bool m_visible = true;
    TAlignment m_alignment = taLeftJustify;
    bool m_alignmentSet = false;
    bool m_readOnly = false;
    QStringList m_pickList;
    TColumnButtonStyle m_buttonStyle = cbsAuto;
};

// The grid's columns. While none has been added by code (csDefault) the
// grid makes one per visible field of its dataset; those keep their width
// and visibility when the dataset reopens with the same fields.
class TDBGridColumns {
public:
    enum TColumnsState { csDefault, csCustomized };

    explicit TDBGridColumns(TDBGrid* grid) : m_grid(grid) {}
    TDBGrid* Grid() const { return m_grid; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. Count()-1.
    TColumn* Items(int index) const;
    TColumn* operator[](int index) const { return Items(index); }
    // The first column of that field (names compared ignoring case); null when none.
    TColumn* ColumnOfField(const QString& fieldName) const;
    // A column of the program's own: the grid stops making its columns.
    TColumn* Add();
    void Delete(int index);
    void Clear();
    TColumnsState State() const { return m_state; }
    // csDefault: the columns are made from the fields again.
    void SetState(TColumnsState value);

private:
    friend class TColumn;
    friend class TDBGrid;
    void RebuildDefault();

    TDBGrid* m_grid;
    std::vector<std::unique_ptr<TColumn>> m_items;
    TColumnsState m_state = csDefault;
};

// Bookmarks of the rows chosen in a multi-select grid, in the order chosen.
class TBookmarkList {
public:
    explicit TBookmarkList(TDBGrid* grid) : m_grid(grid) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    TBookmark Items(int index) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    bool Contains(const TBookmark& bookmark) const;
    void Clear();

private:
    TDBGrid* m_grid;
    std::vector<TBookmark> m_items;
};

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

using TDBGridClickEvent = TEvent<TColumn*>;
// A data cell drawn by the form after the grid drew it: Sender, Canvas,
// Rect, DataCol (index in Columns), Column, State.
using TDrawColumnCellEvent = TEvent<TDBGrid*, TCanvas&, const QRect&, int, TColumn*, TGridDrawState>;
// The user moved a column: Sender (the grid), FromIndex, ToIndex.
using TMovedEvent = TEvent<TComponent*, int, int>;

class TDBGrid : public QAbstractScrollArea, public TComponent {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE SetTitleFont)
    Q_PROPERTY(int TitleFontColor READ TitleFontColor WRITE SetTitleFontColor)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(TGridDrawingStyle DrawingStyle READ DrawingStyle WRITE SetDrawingStyle)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
public:
    enum TDBGridOption {
        dgEditing = 0x0001,
        dgTitles = 0x0002,
        dgIndicator = 0x0004,
        dgColumnResize = 0x0008,
        dgColLines = 0x0010,
        dgRowLines = 0x0020,
        dgTabs = 0x0040,
        dgRowSelect = 0x0080,
        dgAlwaysShowSelection = 0x0100,
        dgConfirmDelete = 0x0200,
        dgCancelOnExit = 0x0400,
        dgMultiSelect = 0x0800,
        dgTitleClick = 0x1000,
    };
    Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
    Q_FLAG(TDBGridOptions)
    enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
    Q_ENUM(TGridDrawingStyle)

    // The platform's standard set.
    static constexpr int DefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                          dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    static constexpr int IndicatorWidth = 11;

    TDBGrid(TComponent* owner, QWidget* parent = nullptr);
    ~TDBGrid() override;

    virtual TDataSource* DataSource() const;
    virtual void SetDataSource(TDataSource* value);
    // The dataset of the data source; null without one.
    TDataSet* DataSet() const;
    TDataLink& DataLink() const;

    TDBGridOptions Options() const { return m_options; }
    virtual void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }

    TDBGridColumns* Columns() const { return m_columns.get(); }
    // Index in Columns of the selected column; -1 without columns.
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    TBookmarkList& SelectedRows() { return m_selectedRows; }

    // Rows: the title row (with dgTitles) is row 0, data rows follow.
    int TitleOffset() const { return m_options.testFlag(dgTitles) ? 1 : 0; }
    int IndicatorOffset() const { return m_options.testFlag(dgIndicator) ? 1 : 0; }
    // Data rows that fit whole on screen (at least one row is kept).
    int VisibleRowCount() const { return m_visibleRows; }
    int RowCount() const { return static_cast<int>(m_rowHeights.size()); }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Rows without a height of their own take it.
    void SetDefaultRowHeight(int value);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int value);

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor value);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont& value);
    TColor TitleFontColor() const { return m_titleFontColor; }
    void SetTitleFontColor(TColor value);
    TGridDrawingStyle DrawingStyle() const { return m_drawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle value);

    // The vertical scroll bar's range and thumb.
    void GetVertScrollRange(int& Min, int& Max) const;
    void SetVertScrollRange(int Min, int Max);
    int VertScrollPos() const;
    void SetVertScrollPos(int Pos, bool Redraw = true);

    // The context menu, opened on the grid with the grid as its PopupComponent.
    TPopupMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu* value) { m_popupMenu = value; }

    // The control has a window of its own (it has been shown once).
    bool HandleAllocated() const;

    // The form's handlers.
    TKeyEvent OnKeyDown;
    TDBGridClickEvent OnTitleClick;
    // A double click of the mouse on the grid; Sender is the grid.
    TNotifyEvent OnDblClick;
    TDrawColumnCellEvent OnDrawColumnCell;
    TMovedEvent OnColumnMoved;
    // The ellipsis button of the current cell of a column with the
    // cbsEllipsis button style was clicked; Sender is the grid.
    TNotifyEvent OnEditButtonClick;
    // Where the current cell shows its ellipsis button; empty when it shows none.
    QRect EditButtonRect() const;
    // The user's move of a column (a title dragged onto another with
    // dgColumnResize): the column goes to ToIndex, then OnColumnMoved runs.
    void ColumnMoved(int FromIndex, int ToIndex);

    // The notifications, as the grid receives them.
    // Key-down: the form's OnKeyDown, then the grid's own keys (KeyDown).
    virtual void WMKeyDown(int& Key, TShiftState Shift);
    // Vertical scroll bar: the grid's own moves by code.
    virtual void WMVScroll(TScrollCode Code, int Pos);

protected:
    // The window now exists (the first time the grid is shown).
    virtual void CreateWnd() {}
    // Draws one cell; ACol counts the indicator column, ARow the title row.
    virtual void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // The grid's own keys; an unknown key is left to the form.
    virtual void KeyDown(int& Key, TShiftState Shift);
    QPainter* Canvas() const { return m_canvas; }
    // Where the thumb stands for the current row; the row's place among
    // the rows held.
    virtual int ThumbPosition() const;

    // The dataset told the grid what changed.
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void LayoutChanged();

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    class TGridDataLink;
    friend class TGridDataLink;
    friend class TBookmarkList;
    friend class TDBGridColumns;
    friend class TColumn;

    void ColumnsChanged();
    void UpdateRowCount();
    void UpdateScrollBar();
    void UpdateHorzScrollBar();
    // The cursor moved by distance rows of the window.
    void DataScrolled(int distance);
    // Moves the pixels of the rows that stay in the window; false when
    // the window must be drawn whole.
    bool ScrollRows(int distance);
    // A cell's text on one line, cut with an ellipsis when it does not fit.
    static void DrawCellText(QPainter& p, const QRect& ARect, TAlignment alignment, const QString& text);
    // Asks to repaint one data row of the window (0 is the top one).
    void UpdateRow(int row);
    void UpdateActiveRow();
    void VertAction(int action);
    void VertActionCode(int action);
    void VertReleased();
    void RestoreThumb();
    bool CanEditGrid() const;
    void MoveColumn(int step);
    void EnsureColumnShown();
    std::vector<int> ShownColumns() const;
    // Column (in Columns) and data row (in the window) under a point; -1 outside.
    void CellAt(const QPoint& point, int& column, int& row, bool& title) const;
    int RowTop(int row) const;
    // Left edge of a column in the viewport; -1 when it is out of sight.
    int ColumnLeft(int column) const;

    std::unique_ptr<TGridDataLink> m_link;
    std::unique_ptr<TDBGridColumns> m_columns;
    TBookmarkList m_selectedRows{this};
    TDBGridOptions m_options = TDBGridOptions::fromInt(DefaultOptions);
    bool m_readOnly = false;
    int m_selectedIndex = -1;
    int m_leftColumn = 0; // first shown column (among the visible ones)
    std::vector<int> m_rowHeights;
    int m_defaultRowHeight = 18;
    int m_visibleRows = 1;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    QFont m_titleFont;
    TColor m_titleFontColor = clBtnText;
    TGridDrawingStyle m_drawingStyle = gdsThemed;
    int m_vertPos = 0;
    int m_shownActive = 0; // current row and rows of the window as last asked to repaint
    int m_shownRows = 0;
    bool m_wndCreated = false;
    bool m_keyLeftToForm = false;
    int m_wheelDelta = 0;
    QPainter* m_canvas = nullptr;
    QPointer<TPopupMenu> m_popupMenu;
    int m_titleDragColumn = -1; // column whose title the left button went down on
    bool m_drawnRowSelected = false; // the row being drawn is among SelectedRows
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGrid::TDBGridOptions)
