/*
 * A Qt list widget whose setters store a value and then bring the widget into line with it; a
 * height below 1 is stored as 1.
 */
#pragma once
// A list of texts, each item ItemHeight pixels high.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TCanvas.h"

#include <QListWidget>

class TListBox : public QListWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    TListBox(TComponent* owner, QWidget* parent);

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    // Draws the items when assigned.
    TDrawItemEvent OnDrawItem;

private:
    int m_itemHeight = 13;
    // The constructor does not apply this value, so the palette's own base colour shows until
    // SetColor runs.
    TColor m_color = clWindow;
};
