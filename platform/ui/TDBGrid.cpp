/*
 * Shows a window of a dataset's records as a grid of columns. A data link reports changes of the
 * dataset, and the grid answers by rebuilding columns, moving pixels or repainting rows; keys,
 * mouse and scroll bar only ask the dataset to move, and the picture follows from the link's
 * reports. The number of rows that fit sets the link's buffer count, so sizes must be settled
 * before rows are read. Column numbers count hidden columns too, while m_leftColumn counts only
 * the shown ones. Painting points the link at each row in turn and gives it back afterwards.
 */
#include "platform/ui/TDBGrid.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------- the data link

class TDBGrid::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid* grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->LinkActive(Active()); }
    void DataSetChanged() override { m_grid->DataChanged(); }
    void DataSetScrolled(int distance) override { m_grid->DataScrolled(distance); }
    void LayoutChanged() override { m_grid->LayoutChanged(); }
    // A field of the current record: only its row shows it.
    void RecordChanged(TField* field) override
    {
        // Without a field the change may concern more than the current record, so the whole
        // viewport is repainted.
        if (field)
            m_grid->UpdateActiveRow();
        else
            m_grid->viewport()->update();
    }
    // Going into or out of edit state changes the mark in the indicator, which only the current
    // row carries.
    void EditingChanged() override { m_grid->UpdateActiveRow(); }

private:
    TDBGrid* m_grid;
};

// ---------------------------------------------------------------- columns

QString TColumnTitle::Caption() const
{
    // The flag decides, not the text, so a caption set to an empty string stays empty and does not
    // fall back to the field's label.
    if (m_captionSet)
        return m_caption;
    const TField* field = m_column->Field();
    return field ? field->DisplayLabel() : m_column->FieldName();
}

void TColumnTitle::SetCaption(const QString& value)
{
    m_caption = value;
    m_captionSet = true;
    m_column->Changed();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    m_alignment = value;
    m_column->Changed();
}

TColumn::TColumn(TDBGridColumns* collection) : m_collection(collection), m_title(this) {}

TDBGrid* TColumn::Grid() const { return m_collection->Grid(); }

int TColumn::Index() const
{
    const auto& items = m_collection->m_items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return static_cast<int>(i);
    // Reached only by a column its collection does not hold; SetIndex then does nothing.
    return -1;
}

void TColumn::SetIndex(int Value)
{
    const int desde = Index();
    auto& items = m_collection->m_items;
    const int hasta = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
    if (desde < 0 || desde == hasta)
        return;
    std::unique_ptr<TColumn> propia = std::move(items[static_cast<size_t>(desde)]);
    items.erase(items.begin() + desde);
    // The target counts positions after the removal, so the column ends exactly at hasta in both
    // directions: with A B C D, moving A to 2 leaves B C D and then gives B C A D.
    items.insert(items.begin() + hasta, std::move(propia));
    // A moved column makes the set customized; in the default state the next RebuildDefault would
    // put the columns back in field order.
    m_collection->m_state = TDBGridColumns::csCustomized;
    Changed();
}

void TColumn::SetFieldName(const QString& value)
{
    m_fieldName = value;
    // Drops the field found under the old name, so that the next Field call looks up the new one.
    m_field = nullptr;
    Changed();
}

TField* TColumn::Field() const
{
    TDataSet* ds = Grid()->DataSet();
    if (!ds || m_fieldName.isEmpty())
        return nullptr;
    // The field is looked up by name once and kept until the name changes or the grid shows
    // another dataset; a name the dataset lacks is looked up at each call.
    if (!m_field || m_field->DataSet() != ds)
        m_field = ds->FindField(m_fieldName);
    return m_field;
}

int TColumn::Width() const
{
    // Zero is a width that was set; only a negative value means it has to be worked out.
    if (m_width >= 0)
        return m_width;
    const QFontMetrics fm(Grid()->font());
    const TField* field = Field();
    const int caracteres = field ? field->DisplayWidth() : 10;
    const int titulo = QFontMetrics(Grid()->TitleFont()).horizontalAdvance(m_title.Caption()) + 4;
    // The 4 extra pixels are the 2-pixel margins that drawing leaves on each side. A display width
    // of 10 with digits 7 pixels wide gives 74; a title that needs 90 makes the column 90 wide.
    return std::max(caracteres * fm.horizontalAdvance(QLatin1Char('0')) + 4, titulo);
}

void TColumn::SetWidth(int value)
{
    m_width = std::max(0, value);
    Changed();
}

void TColumn::SetVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    // Once set, the column's alignment wins over the field's, even when it is left. The value
    // itself cannot tell set from unset, hence the flag.
    if (m_alignmentSet)
        return m_alignment;
    const TField* field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    m_alignment = value;
    m_alignmentSet = true;
    Changed();
}

void TColumn::Changed() { Grid()->ColumnsChanged(); }

TColumn* TDBGridColumns::Items(int index) const
{
    // Callers rely on the null for an index out of range, such as -1 when nothing is selected, and
    // test the result rather than the index.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

TColumn* TDBGridColumns::ColumnOfField(const QString& fieldName) const
{
    // Names compare without regard to case, and the first match wins when two columns show the
    // same field.
    for (const auto& column : m_items)
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    return nullptr;
}

TColumn* TDBGridColumns::Add()
{
    // The first column added by hand replaces the generated ones, so the two kinds are not mixed,
    // and later rebuilds leave the set alone.
    if (m_state == csDefault) {
        m_items.clear();
        m_state = csCustomized;
    }
    m_items.push_back(std::make_unique<TColumn>(this));
    m_grid->ColumnsChanged();
    return m_items.back().get();
}

void TDBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    m_grid->ColumnsChanged();
}

void TDBGridColumns::Clear()
{
    // The state stays as it was: a customized set remains empty until columns are added, while a
    // default one is filled again by the next RebuildDefault with an open dataset.
    m_items.clear();
    m_grid->ColumnsChanged();
}

void TDBGridColumns::SetState(TColumnsState value)
{
    m_state = value;
    if (value == csDefault) {
        // Emptied before the rebuild so that no widths, titles or hidden columns are carried over.
        // If the dataset is closed, the grid is left without columns until it opens.
        m_items.clear();
        RebuildDefault();
    }
    m_grid->ColumnsChanged();
}

void TDBGridColumns::RebuildDefault()
{
    if (m_state != csDefault)
        return;
    TDataSet* ds = m_grid->DataSet();
    // A closed dataset keeps the columns it had, hidden ones hidden.
    if (!ds || !ds->Active())
        return;
    // The old columns are kept aside only to copy their settings, then destroyed. A TColumn
    // pointer obtained before a rebuild of the default columns must not be used after it.
    std::vector<std::unique_ptr<TColumn>> anteriores = std::move(m_items);
    m_items.clear();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields(i);
        if (!field->Visible())
            continue;
        auto columna = std::make_unique<TColumn>(this);
        columna->m_fieldName = field->FieldName();
        // Settings follow the field name, not the position, so a width or title stays with its
        // field when fields are reordered. A field that was not shown before finds no match and
        // starts with the defaults.
        for (const auto& a : anteriores) {
            if (a->m_fieldName.compare(field->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            columna->m_width = a->m_width;
            columna->m_visible = a->m_visible;
            columna->m_alignment = a->m_alignment;
            columna->m_alignmentSet = a->m_alignmentSet;
            columna->m_title.m_alignment = a->m_title.m_alignment;
            if (a->m_title.m_captionSet) {
                columna->m_title.m_caption = a->m_title.m_caption;
                columna->m_title.m_captionSet = true;
            }
            break;
        }
        m_items.push_back(std::move(columna));
    }
}

// ---------------------------------------------------------------- selected rows

TBookmark TBookmarkList::Items(int index) const
{
    // An empty bookmark stands for no row, and Contains rejects it too.
    if (index < 0 || index >= Count())
        return TBookmark();
    return m_items[static_cast<size_t>(index)];
}

bool TBookmarkList::Contains(const TBookmark& bookmark) const
{
    return !bookmark.isEmpty() && std::find(m_items.begin(), m_items.end(), bookmark) != m_items.end();
}

bool TBookmarkList::CurrentRowSelected() const
{
    const TDataSet* ds = m_grid->DataSet();
    return ds && ds->Active() && Contains(ds->GetBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    const TDataSet* ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        return;
    const TBookmark current = ds->GetBookmark();
    if (current.isEmpty())
        return;
    // The list holds each row once: selecting a selected row or clearing an unselected one changes
    // nothing, though the row is still repainted.
    const auto at = std::find(m_items.begin(), m_items.end(), current);
    if (value && at == m_items.end())
        m_items.push_back(current);
    else if (!value && at != m_items.end())
        m_items.erase(at);
    m_grid->UpdateActiveRow();
}

void TBookmarkList::Clear()
{
    if (m_items.empty())
        return;
    // Any row on screen may have been marked, so the whole viewport is repainted and not just the
    // current row.
    m_items.clear();
    m_grid->viewport()->update();
}

// ---------------------------------------------------------------- the grid

TDBGrid::TDBGrid(TComponent* owner, QWidget* parent)
    : QAbstractScrollArea(parent), TComponent(this, owner), m_link(std::make_unique<TGridDataLink>(this)),
      m_columns(std::make_unique<TDBGridColumns>(this)), m_titleFont(font())
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    // Qt sends actionTriggered after it has moved the slider but before the value changes, which
    // leaves the grid time to put the thumb where the dataset really went. Setting the value from
    // code does not send it, so the grid's own updates do not come back as scroll requests.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { VertAction(action); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { VertReleased(); });
    // The bar receives wheel events itself; the filter hands them to the grid's own wheel
    // handling.
    verticalScrollBar()->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_leftColumn = value;
        viewport()->update();
    });
    m_defaultRowHeight = QFontMetrics(font()).height() + 4;
    UpdateRowCount();
}

TDBGrid::~TDBGrid()
{
    // The link leaves its data source before the columns it reads go.
    m_link.reset();
}

TDataSource* TDBGrid::DataSource() const { return m_link->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* value)
{
    if (value == m_link->DataSource())
        return;
    // Bookmarks mean something only in the dataset they came from, so the selection goes before
    // the source changes.
    m_selectedRows.Clear();
    m_link->SetDataSource(value);
    // With no active dataset the columns, row count and scroll bar are brought up to date here.
    if (!m_link->Active())
        LinkActive(false);
}

TDataSet* TDBGrid::DataSet() const { return m_link->DataSet(); }

TDataLink& TDBGrid::DataLink() const { return *m_link; }

void TDBGrid::SetOptions(TDBGridOptions value)
{
    const bool multi = m_options.testFlag(dgMultiSelect);
    m_options = value;
    // Marked rows cannot be left behind once multiple selection is off, because then neither
    // painting nor clicks look at the list.
    if (multi && !value.testFlag(dgMultiSelect))
        m_selectedRows.Clear();
    // Titles and row lines take height, so the number of records that fit may have changed.
    UpdateRowCount();
    viewport()->update();
}

void TDBGrid::SetSelectedIndex(int value)
{
    const TColumn* columna = m_columns->Items(value);
    if (!columna)
        return;
    m_selectedIndex = value;
    // Needs the new index already stored, since it scrolls to m_selectedIndex. An index without a
    // column is ignored above.
    EnsureColumnShown();
    viewport()->update();
}

TField* TDBGrid::SelectedField() const
{
    const TColumn* columna = m_columns->Items(m_selectedIndex);
    return columna ? columna->Field() : nullptr;
}

void TDBGrid::SetDefaultRowHeight(int value)
{
    m_defaultRowHeight = std::max(1, value);
    // Heights given to single rows are lost here; they have to be set again after a change of the
    // default height.
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), m_defaultRowHeight);
    UpdateRowCount();
    viewport()->update();
}

int TDBGrid::RowHeights(int row) const
{
    if (row < 0 || row >= RowCount())
        return m_defaultRowHeight;
    return m_rowHeights[static_cast<size_t>(row)];
}

void TDBGrid::SetRowHeights(int row, int value)
{
    if (row < 0 || row >= RowCount() || m_rowHeights[static_cast<size_t>(row)] == value)
        return;
    // At least one pixel, as for the default height: UpdateRowCount adds up rows until the
    // viewport is full and needs each one to take some space.
    m_rowHeights[static_cast<size_t>(row)] = std::max(1, value);
    UpdateRowCount();
    viewport()->update();
}

void TDBGrid::SetColor(TColor value)
{
    m_color = value;
    viewport()->update();
}

void TDBGrid::SetFixedColor(TColor value)
{
    m_fixedColor = value;
    viewport()->update();
}

void TDBGrid::SetTitleFont(const QFont& value)
{
    m_titleFont = value;
    viewport()->update();
}

void TDBGrid::SetTitleFontColor(TColor value)
{
    m_titleFontColor = value;
    viewport()->update();
}

void TDBGrid::SetDrawingStyle(TGridDrawingStyle value)
{
    m_drawingStyle = value;
    viewport()->update();
}

// Qt sets this attribute when the widget's window is created, so it is false on a grid that has
// not been shown or otherwise given a window.
bool TDBGrid::HandleAllocated() const { return testAttribute(Qt::WA_WState_Created); }

// ---------------------------------------------------------------- layout

void TDBGrid::ColumnsChanged()
{
    // Keeps the selected column valid after any change of the columns: -1 only when there are
    // none, otherwise an existing one. A hidden or missing selection moves to the first shown
    // column; with every column hidden it is only brought within range.
    if (m_columns->Count() == 0)
        m_selectedIndex = -1;
    else if (m_selectedIndex < 0 || m_selectedIndex >= m_columns->Count() ||
             !m_columns->Items(m_selectedIndex)->Visible()) {
        const std::vector<int> shown = ShownColumns();
        m_selectedIndex = shown.empty() ? std::clamp(m_selectedIndex, 0, m_columns->Count() - 1) : shown.front();
    }
    UpdateHorzScrollBar();
    viewport()->update();
}

std::vector<int> TDBGrid::ShownColumns() const
{
    std::vector<int> shown;
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->Visible())
            shown.push_back(i);
    return shown;
}

void TDBGrid::UpdateRowCount()
{
    const int linea = m_options.testFlag(dgRowLines) ? 1 : 0;
    const int alto = viewport()->height();
    const int titulos = TitleOffset();
    auto altura = [this](int row) {
        return row < static_cast<int>(m_rowHeights.size()) ? m_rowHeights[static_cast<size_t>(row)]
                                                           : m_defaultRowHeight;
    };
    // Title row first, then records while a whole one fits. In a viewport 100 high with rows of 17
    // plus a line, the title ends at 18 and records at 36, 54, 72 and 90; the next would end at
    // 108, so there are 4.
    int y = titulos ? altura(0) + linea : 0;
    int filas = 0;
    while (y + altura(titulos + filas) + linea <= alto) {
        y += altura(titulos + filas) + linea;
        ++filas;
    }
    // At least one record is kept even when none fits, so the link's buffer and the page moves do
    // not become zero.
    m_visibleRows = std::max(1, filas);
    // Existing heights are kept and new rows get the default. RowHeights and SetRowHeights index
    // this vector, so its size must follow the title row and the visible rows.
    m_rowHeights.resize(static_cast<size_t>(titulos + m_visibleRows), m_defaultRowHeight);
    // Asked for only when the number differs, which spares the link needless work on each resize.
    if (m_link && m_link->BufferCount() != m_visibleRows)
        m_link->SetBufferCount(m_visibleRows);
    if (m_link && m_link->Active())
        verticalScrollBar()->setPageStep(m_visibleRows);
}

void TDBGrid::UpdateHorzScrollBar()
{
    // The bar scrolls by columns, as far as the last ones fill the width.
    const std::vector<int> shown = ShownColumns();
    const int linea = m_options.testFlag(dgColLines) ? 1 : 0;
    const int ancho = viewport()->width() - (IndicatorOffset() ? IndicatorWidth + linea : 0);
    int ultima = static_cast<int>(shown.size());
    // Counts back from the last column while the columns still fit. Three columns of 100 plus a
    // line in 250 pixels use 101, then 202, then 303, which is too much, so the range is 0 to 1
    // and position 1 shows the last two.
    for (int usado = 0; ultima > 0; --ultima) {
        usado += m_columns->Items(shown[static_cast<size_t>(ultima - 1)])->Width() + linea;
        if (usado > ancho)
            break;
    }
    // When even the last column is wider than the space, the loop stops with the count of columns,
    // which is one past the last valid position.
    ultima = std::min(ultima, std::max(0, static_cast<int>(shown.size()) - 1));
    QScrollBar* barra = horizontalScrollBar();
    barra->setRange(0, ultima);
    m_leftColumn = std::clamp(m_leftColumn, 0, ultima);
    barra->setValue(m_leftColumn);
}

void TDBGrid::EnsureColumnShown()
{
    const std::vector<int> shown = ShownColumns();
    const auto it = std::find(shown.begin(), shown.end(), m_selectedIndex);
    if (it == shown.end())
        return;
    const int pos = static_cast<int>(it - shown.begin());
    // A column hidden on the left becomes the first one drawn; one beyond the right edge scrolls
    // only as far as needed.
    if (pos < m_leftColumn) {
        m_leftColumn = pos;
    } else {
        const int linea = m_options.testFlag(dgColLines) ? 1 : 0;
        const int inicio = IndicatorOffset() ? IndicatorWidth + linea : 0;
        const int ancho = viewport()->width() - inicio;
        auto ocupa = [&](int desde) {
            int w = 0;
            for (int i = desde; i <= pos; ++i)
                w += m_columns->Items(shown[static_cast<size_t>(i)])->Width() + linea;
            return w;
        };
        // Stops at the column itself, so one wider than the viewport is shown from its left edge.
        while (m_leftColumn < pos && ocupa(m_leftColumn) > ancho)
            ++m_leftColumn;
    }
    horizontalScrollBar()->setValue(m_leftColumn);
}

int TDBGrid::RowTop(int row) const
{
    const int linea = m_options.testFlag(dgRowLines) ? 1 : 0;
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += RowHeights(r) + linea;
    return y;
}

int TDBGrid::ColumnLeft(int column) const
{
    const int linea = m_options.testFlag(dgColLines) ? 1 : 0;
    int x = IndicatorOffset() ? IndicatorWidth + linea : 0;
    const std::vector<int> shown = ShownColumns();
    // Starts at the first column in sight; a column that is hidden or scrolled off to the left is
    // not met, and the result is -1.
    for (size_t i = static_cast<size_t>(std::max(0, m_leftColumn)); i < shown.size(); ++i) {
        if (shown[i] == column)
            return x;
        x += m_columns->Items(shown[i])->Width() + linea;
    }
    return -1;
}

QRect TDBGrid::EditButtonRect() const
{
    const TColumn* columna = m_columns->Items(m_selectedIndex);
    if (!columna || columna->ButtonStyle() != cbsEllipsis || !m_link->Active() || m_link->RecordCount() == 0)
        return QRect();
    const int x = ColumnLeft(m_selectedIndex);
    if (x < 0)
        return QRect();
    const int fila = TitleOffset() + m_link->ActiveRecord();
    const int alto = RowHeights(fila);
    const int ancho = std::min(columna->Width(), alto);
    // Must match the button that DrawCell paints: right-aligned in the current cell, as wide as
    // the row is high but no wider than the column. Clicks are tested against this rectangle.
    return QRect(x + columna->Width() - ancho, RowTop(fila), ancho, alto);
}

void TDBGrid::CellAt(const QPoint& point, int& column, int& row, bool& title) const
{
    column = -1;
    row = -1;
    title = false;
    const int linea = m_options.testFlag(dgColLines) ? 1 : 0;
    int x = IndicatorOffset() ? IndicatorWidth + linea : 0;
    const std::vector<int> shown = ShownColumns();
    // The line to the right of a column counts as part of it. A point over the indicator or past
    // the last column leaves column at -1.
    for (size_t i = static_cast<size_t>(m_leftColumn); i < shown.size() && x <= point.x(); ++i) {
        const int w = m_columns->Items(shown[i])->Width() + linea;
        if (point.x() < x + w)
            column = shown[i];
        x += w;
    }
    for (int r = 0; r < RowCount(); ++r) {
        const int top = RowTop(r);
        // The line under a row belongs to no row. The row found may lie beyond the last record, so
        // callers compare it with RecordCount.
        if (point.y() >= top && point.y() < top + RowHeights(r)) {
            if (r < TitleOffset())
                title = true;
            else
                row = r - TitleOffset();
            break;
        }
    }
}

// ---------------------------------------------------------------- notifications

void TDBGrid::LinkActive(bool value)
{
    // Only an opened dataset rebuilds the columns; after closing, the grid keeps showing the ones
    // it had.
    if (value)
        m_columns->RebuildDefault();
    ColumnsChanged();
    UpdateRowCount();
    UpdateScrollBar();
}

void TDBGrid::DataChanged()
{
    UpdateScrollBar();
    viewport()->update();
    // Remembers which row is marked and how many there are, because DataScrolled works out from
    // them what to repaint.
    m_shownActive = m_link->ActiveRecord();
    m_shownRows = m_link->RecordCount();
}

void TDBGrid::DataScrolled(int distance)
{
    // The rows that stay on screen are moved, not drawn again: only the
    // rows that come in, the row left and the row reached are painted.
    if (m_shownRows != m_link->RecordCount() || (distance != 0 && !ScrollRows(distance))) {
        DataChanged();
        return;
    }
    UpdateScrollBar();
    // The row left has moved with the window: if it was row 4 and the window advanced by 1, its
    // pixels are now at row 3. This must come before UpdateActiveRow, which overwrites
    // m_shownActive. With distance 0 the cursor moved inside the window and only the two rows are
    // painted.
    UpdateRow(m_shownActive - distance);
    UpdateActiveRow();
}

bool TDBGrid::ScrollRows(int distance)
{
    const int filas = m_link->RecordCount();
    // With a move as long as the window no row stays on screen, so there is nothing worth moving.
    if (std::abs(distance) >= filas || !viewport()->isVisible())
        return false;
    const int primera = TitleOffset();
    // The pixels move by a fixed step per row, which would misplace them if any record's row had a
    // height of its own.
    for (int r = primera; r < primera + filas; ++r)
        if (RowHeights(r) != m_defaultRowHeight)
            return false;
    const int paso = m_defaultRowHeight + (m_options.testFlag(dgRowLines) ? 1 : 0);
    // A positive distance moves the pixels up: 2 rows of 17 plus a line give -36. Qt asks for a
    // repaint of the strip uncovered; the title row lies outside the rectangle and stays put.
    viewport()->scroll(0, -distance * paso, QRect(0, RowTop(primera), viewport()->width(), filas * paso));
    return true;
}

void TDBGrid::UpdateRow(int row)
{
    if (row < 0 || row >= m_link->RecordCount())
        return;
    const int fila = TitleOffset() + row;
    const int linea = m_options.testFlag(dgRowLines) ? 1 : 0;
    viewport()->update(QRect(0, RowTop(fila), viewport()->width(), RowHeights(fila) + linea));
}

void TDBGrid::UpdateActiveRow()
{
    m_shownActive = m_link->ActiveRecord();
    UpdateRow(m_shownActive);
}

void TDBGrid::LayoutChanged()
{
    m_columns->RebuildDefault();
    ColumnsChanged();
    UpdateScrollBar();
}

void TDBGrid::UpdateScrollBar()
{
    QScrollBar* barra = verticalScrollBar();
    TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    if (!ds) {
        barra->setRange(0, 0);
        SetVertScrollPos(0);
        return;
    }
    // The bar counts records from 0 while RecNo counts from 1: 100 records give the range 0 to 99,
    // and record 5 puts the thumb at 4.
    barra->setRange(0, std::max(0, ds->RecordCount() - 1));
    barra->setPageStep(m_visibleRows);
    SetVertScrollPos(ThumbPosition());
}

int TDBGrid::ThumbPosition() const
{
    const TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    return ds ? std::max(0, ds->RecNo() - 1) : 0;
}

void TDBGrid::GetVertScrollRange(int& Min, int& Max) const
{
    Min = verticalScrollBar()->minimum();
    Max = verticalScrollBar()->maximum();
}

void TDBGrid::SetVertScrollRange(int Min, int Max)
{
    // A Max below Min gives an empty range. The bar may move its value to fit the new range, so
    // m_vertPos is read back from it.
    verticalScrollBar()->setRange(Min, std::max(Min, Max));
    m_vertPos = verticalScrollBar()->value();
}

int TDBGrid::VertScrollPos() const { return verticalScrollBar()->value(); }

void TDBGrid::SetVertScrollPos(int Pos, bool Redraw)
{
    QScrollBar* barra = verticalScrollBar();
    const int pos = std::clamp(Pos, barra->minimum(), barra->maximum());
    // The thumb already there is not drawn again.
    if (pos == m_vertPos && pos == barra->value())
        return;
    m_vertPos = pos;
    barra->setValue(m_vertPos);
    if (Redraw)
        barra->update();
}

void TDBGrid::RestoreThumb()
{
    // The slider moved itself for the action: the thumb goes where the
    // grid put it.
    QScrollBar* barra = verticalScrollBar();
    // The range may have shrunk since the position was stored, for instance when the move changed
    // the number of records.
    m_vertPos = std::clamp(m_vertPos, barra->minimum(), barra->maximum());
    barra->setValue(m_vertPos);
    barra->setSliderPosition(m_vertPos);
}

void TDBGrid::VertAction(int action)
{
    // A failed move goes to the application's handler here, not through
    // the slider's own code.
    try {
        VertActionCode(action);
    } catch (...) {
        RestoreThumb();
        ApplicationHandleException(this);
    }
}

void TDBGrid::VertActionCode(int action)
{
    QScrollBar* barra = verticalScrollBar();
    // The slider position, not the value, is where the user has taken the thumb.
    const int pos = std::clamp(barra->sliderPosition(), 0, 0xFFFF);
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: WMVScroll(scLineDown, pos); break;
    case QAbstractSlider::SliderSingleStepSub: WMVScroll(scLineUp, pos); break;
    case QAbstractSlider::SliderPageStepAdd: WMVScroll(scPageDown, pos); break;
    case QAbstractSlider::SliderPageStepSub: WMVScroll(scPageUp, pos); break;
    case QAbstractSlider::SliderToMinimum: WMVScroll(scTop, pos); break;
    case QAbstractSlider::SliderToMaximum: WMVScroll(scBottom, pos); break;
    case QAbstractSlider::SliderMove:
        // The thumb follows the mouse until it is released.
        if (barra->isSliderDown()) {
            // Tracking moves no record; the dataset moves once, when the button is released.
            // Returning here skips RestoreThumb, which would pull the thumb away from the mouse.
            WMVScroll(scTrack, pos);
            return;
        }
        WMVScroll(scPosition, pos);
        break;
    default: return;
    }
    // After a step or page the thumb goes to the place the link's reports set, which may be less
    // far than the slider moved if the dataset reached an end.
    RestoreThumb();
}

void TDBGrid::VertReleased()
{
    const int pos = std::clamp(verticalScrollBar()->sliderPosition(), 0, 0xFFFF);
    try {
        WMVScroll(scPosition, pos);
        WMVScroll(scEndScroll, pos);
    } catch (...) {
        // The dataset may not have moved, so the thumb leaves the dropped position before the
        // exception is handled.
        RestoreThumb();
        ApplicationHandleException(this);
        return;
    }
    RestoreThumb();
}

void TDBGrid::WMVScroll(TScrollCode Code, int Pos)
{
    TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    if (!ds)
        return;
    switch (Code) {
    case scLineUp: ds->MoveBy(-1); break;
    case scLineDown: ds->MoveBy(1); break;
    case scPageUp: ds->MoveBy(-m_visibleRows); break;
    case scPageDown: ds->MoveBy(m_visibleRows); break;
    case scPosition: {
        int min = 0, max = 0;
        GetVertScrollRange(min, max);
        const int destino = std::clamp(Pos, min, max) - min;
        // The dataset moves only by steps, so the target becomes a difference: thumb at 7 with
        // RecNo 3 gives 7 - 2 = 5 records forward, ending on record 8.
        ds->MoveBy(destino - std::max(0, ds->RecNo() - 1));
        break;
    }
    case scTop: ds->First(); break;
    case scBottom: ds->Last(); break;
    case scTrack:
    case scEndScroll: break;
    }
}

// ---------------------------------------------------------------- keys

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Cleared for each key; KeyDown sets it for keys the grid has no use for. Ignoring the event
    // then lets Qt offer the key to the parent, so the form can act on it.
    m_keyLeftToForm = false;
    int key = event->key();
    WMKeyDown(key, ShiftStateOf(event));
    if (m_keyLeftToForm)
        event->ignore();
    else
        event->accept();
}

void TDBGrid::WMKeyDown(int& Key, TShiftState Shift)
{
    OnKeyDown(this, Key, Shift);
    // A handler that sets Key to 0 has dealt with it: the grid does nothing more, and the event
    // still counts as accepted.
    if (Key != 0)
        KeyDown(Key, Shift);
}

bool TDBGrid::CanEditGrid() const
{
    const TDataSet* ds = DataSet();
    return m_options.testFlag(dgEditing) && !m_readOnly && ds && ds->CanModify();
}

void TDBGrid::MoveColumn(int step)
{
    const std::vector<int> shown = ShownColumns();
    if (shown.empty())
        return;
    auto it = std::find(shown.begin(), shown.end(), m_selectedIndex);
    // Moves among the shown columns only. With columns 0, 2 and 3 shown and 2 selected, a step of
    // 1 goes to position 2, which is column 3; at either end the clamp keeps the selection where
    // it is.
    int pos = it == shown.end() ? 0 : static_cast<int>(it - shown.begin());
    pos = std::clamp(pos + step, 0, static_cast<int>(shown.size()) - 1);
    SetSelectedIndex(shown[static_cast<size_t>(pos)]);
}

void TDBGrid::KeyDown(int& Key, TShiftState Shift)
{
    TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const std::vector<int> shown = ShownColumns();
    switch (Key) {
    case Qt::Key_Up:
        if (!ds)
            break;
        // Leaving a new row untouched drops it.
        if (ds->State() == dsInsert && !ds->Modified())
            ds->Cancel();
        else
            ds->MoveBy(-1);
        break;
    case Qt::Key_Down:
        // On a new row still untouched the key does nothing, so holding it down does not pile up
        // empty rows.
        if (!ds || (ds->State() == dsInsert && !ds->Modified()))
            break;
        // Past the last row an editable grid starts a new one.
        if (ds->MoveBy(1) == 0 && ds->Eof() && CanEditGrid())
            ds->Append();
        break;
    case Qt::Key_PageUp:
        if (ds)
            ds->MoveBy(-m_visibleRows);
        break;
    case Qt::Key_PageDown:
        if (ds)
            ds->MoveBy(m_visibleRows);
        break;
    case Qt::Key_Home:
        if (ctrl) {
            if (ds)
                ds->First();
        } else if (!shown.empty()) {
            SetSelectedIndex(shown.front());
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            if (ds)
                ds->Last();
        } else if (!shown.empty()) {
            SetSelectedIndex(shown.back());
        }
        break;
    case Qt::Key_Left: MoveColumn(-1); break;
    case Qt::Key_Right: MoveColumn(1); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Without dgTabs, or with no column to go to, Tab belongs to the form.
        if (!m_options.testFlag(dgTabs) || shown.empty()) {
            m_keyLeftToForm = true;
            break;
        }
        const bool atras = Key == Qt::Key_Backtab || Shift.testFlag(Qt::ShiftModifier);
        const int extremo = atras ? shown.front() : shown.back();
        if (m_selectedIndex == extremo && ds) {
            // From the last column to the first of the next row, and back.
            if (ds->MoveBy(atras ? -1 : 1) != 0)
                SetSelectedIndex(atras ? shown.back() : shown.front());
        } else {
            MoveColumn(atras ? -1 : 1);
        }
        break;
    }
    case Qt::Key_Insert:
        if (ds && CanEditGrid())
            ds->Insert();
        break;
    case Qt::Key_Escape:
        // The first Escape gives up the edit or the new row; with nothing to cancel, the key goes
        // to the form, where it may close a dialog.
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
            ds->Cancel();
        else
            m_keyLeftToForm = true;
        break;
    default: m_keyLeftToForm = true; break;
    }
}

bool TDBGrid::focusNextPrevChild(bool next)
{
    // With dgTabs, Tab moves between the grid's columns.
    if (m_options.testFlag(dgTabs) && hasFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    // Only a new row that nobody has filled in is dropped; one with changes stays in insert state.
    if (ds && m_options.testFlag(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified())
        ds->Cancel();
    // The highlight of the current cell depends on having the focus, so it has to be drawn again.
    viewport()->update();
}

// ---------------------------------------------------------------- mouse

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    int columna = -1, fila = -1;
    bool titulo = false;
    CellAt(event->position().toPoint(), columna, fila, titulo);
    // Remembers the title pressed with the left button for mouseReleaseEvent; any other press
    // stores -1, so its release moves no column.
    m_titleDragColumn = titulo && event->button() == Qt::LeftButton ? columna : -1;
    if (titulo) {
        if (columna >= 0 && m_options.testFlag(dgTitleClick) && event->button() == Qt::LeftButton)
            OnTitleClick(m_columns->Items(columna));
        return;
    }
    TDataSet* ds = m_link->Active() ? DataSet() : nullptr;
    // Clicks below the last record do nothing but take the focus.
    if (!ds || fila < 0 || fila >= m_link->RecordCount())
        return;
    // The button is drawn on the current cell only: a click there is the
    // button's, not a move.
    if (event->button() == Qt::LeftButton && EditButtonRect().contains(event->position().toPoint())) {
        OnEditButtonClick(this);
        return;
    }
    // The clicked row becomes current by a relative move: row 5 clicked with row 2 active moves 3
    // records.
    ds->MoveBy(fila - m_link->ActiveRecord());
    if (columna >= 0)
        SetSelectedIndex(columna);
    if (m_options.testFlag(dgMultiSelect) && event->button() == Qt::LeftButton) {
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            // Works on the current record, so it has to follow the move. Ctrl and click toggles
            // the row; a plain click clears all marks.
            m_selectedRows.SetCurrentRowSelected(!m_selectedRows.CurrentRowSelected());
        } else {
            m_selectedRows.Clear();
        }
    }
}

void TDBGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TColumn* columna = m_columns->Items(FromIndex);
    if (!columna || !m_columns->Items(ToIndex) || FromIndex == ToIndex)
        return;
    // Noted before the move, because SetIndex renumbers the columns and may change the selection
    // through ColumnsChanged.
    const bool seleccionada = m_selectedIndex == FromIndex;
    columna->SetIndex(ToIndex);
    if (seleccionada)
        SetSelectedIndex(ToIndex);
    OnColumnMoved(this, FromIndex, ToIndex);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int desde = m_titleDragColumn;
    // Cleared at once, so every release ends the drag, even one with another button or outside the
    // titles.
    m_titleDragColumn = -1;
    if (desde < 0 || event->button() != Qt::LeftButton || !m_options.testFlag(dgColumnResize))
        return;
    int columna = -1, fila = -1;
    bool titulo = false;
    CellAt(event->position().toPoint(), columna, fila, titulo);
    if (titulo && columna >= 0 && columna != desde)
        ColumnMoved(desde, columna);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so the press is handled first and the
    // clicked row is current when OnDblClick runs.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        OnDblClick(this);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over the scroll bar moves lines too, never the thumb.
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_popupMenu) {
        // Without a menu of its own the grid lets the parent offer one.
        event->ignore();
        return;
    }
    m_popupMenu->SetPopupComponent(this);
    m_popupMenu->Popup(event->globalPos().x(), event->globalPos().y());
    event->accept();
}

void TDBGrid::wheelEvent(QWheelEvent* event)
{
    // A notch of the wheel is a line of the scroll bar.
    m_wheelDelta += event->angleDelta().y();
    // Fine-grained wheels send parts of a notch, and the rest is carried over: three events of 50
    // add up to 150, which moves one line and leaves 30.
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        WMVScroll(scLineUp, VertScrollPos());
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        WMVScroll(scLineDown, VertScrollPos());
    }
    RestoreThumb();
    event->accept();
}

// ---------------------------------------------------------------- window

void TDBGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The row count follows the height and the horizontal bar's range follows the width.
    UpdateRowCount();
    UpdateHorzScrollBar();
}

bool TDBGrid::viewportEvent(QEvent* event)
{
    const bool r = QAbstractScrollArea::viewportEvent(event);
    // A scroll bar shown or hidden changes the rows that fit.
    if (event->type() == QEvent::Resize)
        UpdateRowCount();
    return r;
}

void TDBGrid::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // CreateWnd runs once, at the first show, and not again when the grid is hidden and shown.
    if (!m_wndCreated) {
        m_wndCreated = true;
        CreateWnd();
    }
}

void TDBGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Rows are sized from the font, so a new font resets every row height, including those set one
    // by one.
    if (event->type() == QEvent::FontChange)
        SetDefaultRowHeight(QFontMetrics(font()).height() + 4);
}

void TDBGrid::scrollContentsBy(int, int)
{
    // The rows are the window's, not pixels that scroll; whatever moved the
    // bars asked for the rows it changed.
}

// ---------------------------------------------------------------- drawing

namespace {

Qt::Alignment Alineacion(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The window's row the fields read, given back however drawing ends.
class TFilaLeida {
public:
    TFilaLeida(TDataLink& link, int fila) : m_link(link) { m_link.SetActiveRecord(fila); }
    // Gives the link back to the current record even if drawing the row throws; otherwise fields
    // would go on reading the row last drawn.
    ~TFilaLeida() { m_link.SetActiveRecord(-1); }
    TFilaLeida(const TFilaLeida&) = delete;
    TFilaLeida& operator=(const TFilaLeida&) = delete;

private:
    TDataLink& m_link;
};

} // namespace

void TDBGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Set only while painting: DrawCell draws through it and returns at once when it is null.
    m_canvas = &painter;
    const QRegion zona = event->region();
    // What is drawn now is what the next move of the cursor starts from.
    m_shownActive = m_link->ActiveRecord();
    m_shownRows = m_link->RecordCount();
    painter.fillRect(event->rect(), ColorToQColor(m_color));
    const std::vector<int> shown = ShownColumns();
    const int lineaCol = m_options.testFlag(dgColLines) ? 1 : 0;
    const int ancho = viewport()->width();
    // The columns in sight and their widths, worked out once for all rows.
    std::vector<std::pair<int, int>> columnas;
    for (int x = IndicatorOffset() ? IndicatorWidth + lineaCol : 0, i = m_leftColumn;
         x < ancho && i < static_cast<int>(shown.size()); ++i) {
        const int c = shown[static_cast<size_t>(i)];
        const int w = m_columns->Items(c)->Width();
        columnas.emplace_back(c, w);
        x += w + lineaCol;
    }

    auto dibujarFila = [&](int fila, int top) {
        const int alto = RowHeights(fila);
        // Rows outside the region asked for are left as they are.
        if (!zona.intersects(QRect(0, top, ancho, alto + 1)))
            return;
        int x = 0;
        if (IndicatorOffset()) {
            DrawCell(0, fila, QRect(0, top, IndicatorWidth, alto), gdFixed);
            x = IndicatorWidth + lineaCol;
        }
        for (const auto& [c, w] : columnas) {
            TGridDrawState estado = fila < TitleOffset() ? gdFixed : 0;
            DrawCell(c + IndicatorOffset(), fila, QRect(x, top, w, alto), estado);
            x += w + lineaCol;
        }
    };

    if (TitleOffset())
        dibujarFila(0, 0);
    if (m_link->Active()) {
        const int activa = m_link->ActiveRecord();
        const int n = m_link->RecordCount();
        const bool multiple = m_options.testFlag(dgMultiSelect) && m_selectedRows.Count() > 0;
        for (int i = 0; i < n; ++i) {
            // The current row is read as -1, the same setting the link returns to after each row.
            TFilaLeida leida(*m_link, i == activa ? -1 : i);
            m_drawnRowSelected = multiple && m_selectedRows.Contains(m_link->RecordBookmark(i));
            dibujarFila(TitleOffset() + i, RowTop(TitleOffset() + i));
        }
        m_drawnRowSelected = false;
    }
    m_canvas = nullptr;
}

// Draws one cell, with the indicator as column 0 and the title as row 0 when they are shown;
// subtracting the offsets gives the column and record numbers. Title and indicator cells take the
// fixed colour, the others show field text, perhaps followed by the handler's drawing and the
// button. The grid lines come last, outside ARect.
void TDBGrid::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    QPainter* p = m_canvas;
    if (!p)
        return;
    const bool titulo = ARow < TitleOffset();
    const bool indicador = ACol < IndicatorOffset();
    const int filaVentana = ARow - TitleOffset();
    // While a row is drawn the link reads that row: the current one is the
    // one the paint started from.
    const bool actual = !titulo && m_link->Active() && filaVentana == m_shownActive;
    const bool marcada = !titulo && m_drawnRowSelected;
    const QColor lineas = ColorToQColor(m_drawingStyle == gdsClassic ? clGray : clSilver);

    if (titulo || indicador || (AState & gdFixed)) {
        p->fillRect(ARect, ColorToQColor(m_fixedColor));
        if (titulo && !indicador) {
            const TColumn* columna = m_columns->Items(ACol - IndicatorOffset());
            if (columna) {
                p->setFont(m_titleFont);
                p->setPen(ColorToQColor(m_titleFontColor));
                p->drawText(ARect.adjusted(2, 0, -2, 0), Alineacion(columna->Title().Alignment()),
                            QFontMetrics(m_titleFont).elidedText(columna->Title().Caption(), Qt::ElideRight,
                                                                 std::max(0, ARect.width() - 4)));
            }
        } else if (indicador && !titulo && (actual || marcada)) {
            p->setPen(ColorToQColor(clBtnText));
            p->setBrush(ColorToQColor(clBtnText));
            const QPoint c = ARect.center();
            const TDataSetState estado = DataSet() ? DataSet()->State() : dsInactive;
            if (actual && estado == dsInsert) {
                p->drawText(ARect, Qt::AlignCenter, QStringLiteral("*"));
            } else if (actual && estado == dsEdit) {
                p->drawText(ARect, Qt::AlignCenter, QStringLiteral("I"));
            } else if (actual) {
                const QPoint flecha[3] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                          QPoint(c.x() - 2, c.y() + 4)};
                p->drawPolygon(flecha, 3);
            } else {
                p->drawEllipse(c, 2, 2);
            }
            p->setBrush(Qt::NoBrush);
        }
    } else {
        TColumn* columna = m_columns->Items(ACol - IndicatorOffset());
        const bool seleccionada = actual && (m_options.testFlag(dgRowSelect) ||
                                             columna == m_columns->Items(m_selectedIndex));
        // Marked rows are highlighted with or without the focus; the current cell only with it,
        // unless dgAlwaysShowSelection is set. dgRowSelect widens the current cell to its whole
        // row.
        const bool resaltar = marcada || (seleccionada && (hasFocus() || m_options.testFlag(dgAlwaysShowSelection)));
        p->fillRect(ARect, ColorToQColor(resaltar ? clHighlight : m_color));
        if (columna) {
            QString texto;
            if (const TField* field = columna->Field()) {
                try {
                    texto = field->DisplayText();
                } catch (const std::exception&) {
                }
            }
            p->setFont(font());
            p->setPen(ColorToQColor(resaltar ? clHighlightText : clWindowText));
            // The text is drawn as a single line, so simplified turns line breaks and runs of
            // spaces into single spaces first.
            DrawCellText(*p, ARect, columna->Alignment(), texto.simplified());
            if (OnDrawColumnCell.assigned()) {
                TGridDrawState estado = AState;
                if (resaltar)
                    estado |= gdSelected;
                if (seleccionada && hasFocus())
                    estado |= gdFocused;
                // The handler draws over the default text and may replace it with its own. The
                // canvas ends with this block, so its changes to the painter are undone before the
                // button is drawn.
                TCanvas canvas(*p, font(), resaltar ? clHighlightText : clWindowText, resaltar ? clHighlight : m_color);
                OnDrawColumnCell(this, canvas, ARect, ACol - IndicatorOffset(), columna, estado);
            }
            // The ellipsis button over the current cell, drawn last as an
            // editor would cover it.
            if (actual && columna->ButtonStyle() == cbsEllipsis && columna == m_columns->Items(m_selectedIndex)) {
                const int ancho = std::min(ARect.width(), ARect.height());
                const QRect boton(ARect.right() + 1 - ancho, ARect.top(), ancho, ARect.height());
                p->fillRect(boton, ColorToQColor(clBtnFace));
                p->setPen(ColorToQColor(clBtnShadow));
                p->drawRect(boton.adjusted(0, 0, -1, -1));
                p->setPen(ColorToQColor(clBtnText));
                p->drawText(boton, Qt::AlignCenter, QStringLiteral("..."));
            }
        }
    }
    // The lines right of and under the cell, one pixel wide.
    if (m_options.testFlag(dgColLines))
        p->fillRect(QRect(ARect.right() + 1, ARect.top(), 1, ARect.height() + 1), lineas);
    if (m_options.testFlag(dgRowLines))
        p->fillRect(QRect(ARect.left(), ARect.bottom() + 1, ARect.width() + 1, 1), lineas);
}

void TDBGrid::DrawCellText(QPainter& p, const QRect& ARect, TAlignment alignment, const QString& text)
{
    // One line set by hand: the general text layout costs more than the
    // whole cell, and cells are drawn by the hundred.
    const QFontMetrics fm(p.font());
    const QRect r = ARect.adjusted(2, 0, -2, 0);
    const int disponible = std::max(0, r.width());
    QString s = text;
    int ancho = fm.horizontalAdvance(s);
    if (ancho > disponible) {
        s = fm.elidedText(s, Qt::ElideRight, disponible);
        ancho = fm.horizontalAdvance(s);
    }
    int x = r.left();
    if (alignment == taRightJustify)
        x = r.right() + 1 - ancho;
    else if (alignment == taCenter)
        x = r.left() + (r.width() - ancho) / 2;
    // Centres the line vertically and then goes down to the baseline, where drawText starts: in a
    // row 17 high, a font height of 13 and ascent of 10 give 2 + 10 = 12 below the top.
    const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    // Clipping costs a save and a restore of the painter, so text that fits is drawn without it. A
    // very narrow cell may not hold even the ellipsis, and a low row may cut the font's height.
    if (ancho <= disponible && fm.height() <= r.height()) {
        p.drawText(QPoint(x, y), s);
        return;
    }
    // Too small a cell: what does not fit is cut off.
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(QPoint(x, y), s);
    p.restore();
}
