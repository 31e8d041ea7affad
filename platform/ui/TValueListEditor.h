#pragma once
// A grid of Name=Value lines: a title row, a name column that cannot be
// typed into and a value column whose cells are typed, picked from a list
// or filled by the owner through an ellipsis button, row by row.
#include "platform/ui/TStringGrid.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QStyleOptionViewItem;

class TValueListEditor : public TStringGrid {
    Q_OBJECT
public:
    enum TEditStyle { esSimple, esEllipsis, esPickList };
    struct TItemProp {
        TEditStyle EditStyle = esSimple;
        QStringList PickList;
        bool ReadOnly = false;
    };

    TValueListEditor(TComponent* owner, QWidget* parent);

    void SetTitleCaptions(const QString& KeyTitle, const QString& ValueTitle);
    // The lines below the title row, each name, "=" and value.
    QStringList Strings() const;
    void SetStrings(const QStringList& Lines);
    // A new last row; its grid row.
    int InsertRow(const QString& Key, const QString& Value);
    QString Keys(int ARow) const { return Cells(0, ARow); }
    // The value of the first row of that name (case ignored); empty when none.
    QString Values(const QString& Key) const;
    // The editor of a row's value (rows below the title).
    TItemProp ItemProps(int ARow) const;
    void SetItemProps(int ARow, const TItemProp& Prop);

    // The ellipsis button of the current row was pressed.
    TNotifyEvent OnEditButtonClick;
    // Whether a cell may become current; asked when the cells are prepared.
    std::function<void(int ACol, int ARow, bool& CanSelect)> OnSelectCell;

    // Flags of every cell from the fixed rows, OnSelectCell and the props.
    void PrepararCeldas();
    // The open cell editor's text goes to its cell and the editor closes.
    void CommitEditor();
    // The delegate tells which editor it opened.
    void SetOpenEditor(QWidget* Editor) { m_editor = Editor; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QList<TItemProp> m_props; // index: grid row
    QPointer<QWidget> m_editor;
};
