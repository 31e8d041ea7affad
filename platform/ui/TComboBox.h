#pragma once
// A drop-down list. csDropDown lets the user type; csDropDownList and the
// owner-drawn styles only choose among the items. ItemHeight is the height
// of each item of the open list.
#include "platform/component/TComponent.h"
#include "platform/ui/TCanvas.h"

#include <QComboBox>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public QComboBox, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    TComboBox(TComponent* owner, QWidget* parent);

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle value);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    QString Text() const { return currentText(); }
    // The owner-drawn styles draw their items (and the closed box's
    // current item, with odComboBoxEdit) through it when it is assigned.
    TDrawItemEvent OnDrawItem;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool OwnerDrawn() const { return m_style == csOwnerDrawFixed || m_style == csOwnerDrawVariable; }

    TComboBoxStyle m_style = csDropDown;
    int m_itemHeight = 16;
};
