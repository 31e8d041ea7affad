/*
 * A text label that, while AutoSize is on, fits itself to its text when the caption or font
 * changes or when the option is turned on.
 */
#pragma once
// A static text.
#include "platform/component/TComponent.h"

#include <QEvent>
#include <QLabel>

class TLabel : public QLabel, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
    TLabel(TComponent* owner, QWidget* parent) : QLabel(parent), TComponent(this, owner) {}

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption)
    {
        setText(caption);
        if (m_autoSize)
            adjustSize();
    }
    // An auto-sized label takes the size of its text.
    bool AutoSize() const { return m_autoSize; }
    // Turning it off leaves the label at its present size.
    void SetAutoSize(bool value)
    {
        m_autoSize = value;
        if (value)
            adjustSize();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The base class takes in the new font first, so that adjustSize measures with it.
        QLabel::changeEvent(event);
        if (m_autoSize && event->type() == QEvent::FontChange)
            adjustSize();
    }

private:
    bool m_autoSize = false;
};
