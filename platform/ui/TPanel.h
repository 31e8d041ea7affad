#pragma once
// A panel that holds other controls. It is drawn flat, in its parent's
// colour, until given a bevel or a colour of its own.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QFrame>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public QFrame, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    TPanel(TComponent* owner, QWidget* parent) : QFrame(parent), TComponent(this, owner) {}

    // A panel's caption is not drawn by the controls of this program.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }
    TColor Color() const { return m_color; }
    void SetColor(TColor value)
    {
        m_color = value;
        ApplyControlColor(this, QPalette::Window, value);
    }
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut value)
    {
        m_bevelOuter = value;
        setFrameStyle(value == bvLowered  ? QFrame::Panel | QFrame::Sunken
                      : value == bvRaised ? QFrame::Panel | QFrame::Raised
                                          : QFrame::NoFrame);
    }

private:
    QString m_caption;
    TColor m_color = clBtnFace;
    TBevelCut m_bevelOuter = bvNone;
};
