/*
 * Joins Qt's check box to the component system, with Qt as the only holder of caption and state,
 * so a change made through either interface is seen by both.
 */
#pragma once
// A check box with its caption.
#include "platform/component/TComponent.h"

#include <QCheckBox>

class TCheckBox : public QCheckBox, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    TCheckBox(TComponent* owner, QWidget* parent) : QCheckBox(parent), TComponent(this, owner) {}

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
};
