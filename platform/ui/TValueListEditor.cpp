/*
 * Edits Key=Value lines in a two-column grid under a title row, with an editor chosen by each
 * row's properties. PrepararCeldas works out which cells can be selected and edited;
 * currentChanged opens the editor when an editable value becomes current. The delegate builds that
 * editor and reports it to the grid, so that CommitEditor can store a text still being typed. The
 * cell flags are a snapshot, so PrepararCeldas has to run again after rows, options or row
 * properties change.
 */
#include "platform/ui/TValueListEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// A line editor with a "..." button on its right.
class EditorElipsis : public QWidget {
public:
    explicit EditorElipsis(QWidget* parent) : QWidget(parent)
    {
        Linea = new QLineEdit(this);
        Linea->setObjectName(QStringLiteral("ValorElipsis"));
        Linea->setFrame(false);
        Boton = new QToolButton(this);
        Boton->setObjectName(QStringLiteral("BotonElipsis"));
        Boton->setText(QStringLiteral("..."));
        // The button takes no focus, so a click on it leaves the focus in the line.
        Boton->setFocusPolicy(Qt::NoFocus);
        auto* capa = new QHBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        capa->addWidget(Linea, 1);
        capa->addWidget(Boton);
        // The view gives the focus to the editor as a whole; the proxy passes it on to the line,
        // where typing belongs. The filled background keeps the cell's painted text from showing
        // through.
        setFocusProxy(Linea);
        setAutoFillBackground(true);
    }
    QLineEdit* Linea;
    QToolButton* Boton;
};

// Takes the place of the string grid's own delegate, so the fixed colour and the lines are painted
// here too. It also moves texts between the editors and the model.
class DelegadoValores : public QStyledItemDelegate {
public:
    explicit DelegadoValores(TValueListEditor* Rejilla) : QStyledItemDelegate(Rejilla), m_rejilla(Rejilla) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool fija = m_rejilla->IsFixedCell(index.column(), index.row());
        if (fija)
            painter->fillRect(option.rect, ColorToQColor(m_rejilla->FixedColor()));
        QStyledItemDelegate::paint(painter, option, index);
        const auto opciones = m_rejilla->Options();
        painter->save();
        painter->setPen(ColorToQColor(fija ? cl3DDkShadow : clBtnFace));
        if (opciones.testFlag(fija ? TStringGrid::goFixedVertLine : TStringGrid::goVertLine))
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (opciones.testFlag(fija ? TStringGrid::goFixedHorzLine : TStringGrid::goHorzLine))
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = CrearEditor(parent, option, index);
        // Whatever kind of editor was made is recorded here, which is how CommitEditor finds it.
        m_rejilla->SetOpenEditor(editor);
        return editor;
    }

    QWidget* CrearEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const TValueListEditor::TItemProp prop = m_rejilla->ItemProps(index.row());
        if (prop.EditStyle == TValueListEditor::esPickList) {
            auto* lista = new QComboBox(parent);
            lista->setObjectName(QStringLiteral("ListaValores"));
            // Being editable, the list also takes values that are not in PickList; the text, not
            // the chosen index, is what gets stored.
            lista->setEditable(true);
            lista->addItems(prop.PickList);
            return lista;
        }
        if (prop.EditStyle == TValueListEditor::esEllipsis) {
            auto* editor = new EditorElipsis(parent);
            TValueListEditor* rejilla = m_rejilla;
            QObject::connect(editor->Boton, &QToolButton::clicked, rejilla, [rejilla] {
                // The typed text is stored and the editor closed before the handler runs, so the
                // handler reads the new value from the grid and can replace it without an open
                // editor overwriting it.
                rejilla->CommitEditor();
                rejilla->OnEditButtonClick(rejilla);
            });
            return editor;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString texto = index.data(Qt::EditRole).toString();
        // The branches must match the kinds CrearEditor makes. EditorElipsis declares no Q_OBJECT,
        // so qobject_cast cannot recognise it and dynamic_cast is used.
        if (auto* lista = qobject_cast<QComboBox*>(editor))
            lista->setEditText(texto);
        else if (auto* elipsis = dynamic_cast<EditorElipsis*>(editor))
            elipsis->Linea->setText(texto);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* lista = qobject_cast<QComboBox*>(editor))
            model->setData(index, lista->currentText(), Qt::EditRole);
        else if (auto* elipsis = dynamic_cast<EditorElipsis*>(editor))
            model->setData(index, elipsis->Linea->text(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Moves the text 2 pixels in from the cell's left edge. The base paint works on its own
        // copy of the option, so the fill and the lines in paint keep the full cell.
        option->rect.adjust(2, 0, 0, 0);
        if (m_rejilla->OnDrawCell)
            m_rejilla->OnDrawCell(index.column(), index.row(), *option);
    }

private:
    TValueListEditor* m_rejilla;
};

} // namespace

TValueListEditor::TValueListEditor(TComponent* owner, QWidget* parent) : TStringGrid(owner, parent)
{
    SetColCount(2);
    SetRowCount(1);
    SetFixedRows(1);
    // The keys are not a fixed column, so they can be selected like values; PrepararCeldas is what
    // keeps them from being edited.
    SetFixedCols(0);
    SetTitleCaptions(QStringLiteral("Key"), QStringLiteral("Value"));
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setItemDelegate(new DelegadoValores(this));
}

void TValueListEditor::SetTitleCaptions(const QString& KeyTitle, const QString& ValueTitle)
{
    SetCells(0, 0, KeyTitle);
    SetCells(1, 0, ValueTitle);
}

QStringList TValueListEditor::Strings() const
{
    QStringList lineas;
    // A row with an empty value is written as "key=", so a line that came in without "=" goes out
    // with one.
    for (int fila = FixedRows(); fila < RowCount(); ++fila)
        lineas << Cells(0, fila) + u'=' + Cells(1, fila);
    return lineas;
}

void TValueListEditor::SetStrings(const QStringList& Lines)
{
    SetRowCount(FixedRows());
    // Properties are stored by row number and would otherwise pass to the new rows, so they have
    // to be set again after this call.
    m_props.clear();
    for (const QString& linea : Lines) {
        // The first "=" splits the line: "a=b=c" gives key "a" and value "b=c". A line without one
        // becomes a key with an empty value.
        const int igual = linea.indexOf(u'=');
        InsertRow(igual < 0 ? linea : linea.left(igual), igual < 0 ? QString() : linea.mid(igual + 1));
    }
}

int TValueListEditor::InsertRow(const QString& Key, const QString& Value)
{
    const int fila = RowCount();
    SetRowCount(fila + 1);
    SetCells(0, fila, Key);
    SetCells(1, fila, Value);
    return fila;
}

QString TValueListEditor::Values(const QString& Key) const
{
    // Case is ignored and the first match wins. A missing key and an empty value give the same
    // answer.
    for (int fila = FixedRows(); fila < RowCount(); ++fila)
        if (Cells(0, fila).compare(Key, Qt::CaseInsensitive) == 0)
            return Cells(1, fila);
    return QString();
}

TValueListEditor::TItemProp TValueListEditor::ItemProps(int ARow) const
{
    // ARow is a grid row, title row included. The list may be shorter than the grid, and rows past
    // its end have default properties.
    return ARow >= 0 && ARow < m_props.size() ? m_props[ARow] : TItemProp();
}

void TValueListEditor::SetItemProps(int ARow, const TItemProp& Prop)
{
    if (ARow < 0)
        return;
    // Fills the gap with defaults: setting row 3 on an empty list creates entries 0 to 3.
    while (m_props.size() <= ARow)
        m_props << TItemProp();
    m_props[ARow] = Prop;
}

void TValueListEditor::PrepararCeldas()
{
    const bool editable = Options().testFlag(goEditing);
    for (int fila = 0; fila < RowCount(); ++fila) {
        for (int col = 0; col < ColCount(); ++col) {
            bool elegible = fila >= FixedRows() && col >= FixedCols();
            // The handler is asked only about cells outside the fixed rows and columns.
            if (elegible && OnSelectCell)
                OnSelectCell(col, fila, elegible);
            // Flags belong to the item, so a cell that was never written needs one first.
            if (!item(fila, col))
                setItem(fila, col, new QTableWidgetItem);
            // A title cell stays enabled, so it is not drawn greyed, but cannot be selected. A
            // data cell that is not eligible gets no flags at all.
            Qt::ItemFlags flags = Qt::NoItemFlags;
            if (elegible)
                flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            else if (fila < FixedRows())
                flags |= Qt::ItemIsEnabled;
            if (elegible && col == 1 && editable && !ItemProps(fila).ReadOnly)
                flags |= Qt::ItemIsEditable;
            item(fila, col)->setFlags(flags);
        }
    }
}

void TValueListEditor::CommitEditor()
{
    QWidget* editor = m_editor;
    // Cleared before the commit, so that a nested call made by code reacting to the new value
    // finds no editor and does nothing.
    m_editor = nullptr;
    // One the view has closed already is on its way out.
    if (editor && editor->isVisible() && state() == QAbstractItemView::EditingState) {
        // Storing comes before closing, as closing alone would lose the typed text. NoHint keeps
        // the view from going on to edit another cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TValueListEditor::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base handling finishes with an editor left open on the previous cell, so it runs before
    // a new one is opened.
    TStringGrid::currentChanged(current, previous);
    // The value's editor is open on the current row, as long as it may be typed into.
    if (current.isValid() && current.column() == 1 && (current.flags() & Qt::ItemIsEditable) &&
        state() != QAbstractItemView::EditingState)
        edit(current);
}
