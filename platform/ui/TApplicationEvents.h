#pragma once
// Application-wide events for a component: today the showing of hints. It
// watches every widget's tool-tip request, lets its handler change the
// text, forbid the hint or give it a time to stay, and then shows it.
#include "platform/component/TComponent.h"
#include "platform/rtl/TEvent.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class QWidget;

struct THintInfo {
    QWidget* HintControl = nullptr;
    QPoint HintPos;        // screen position of the pointer
    int HideTimeout = -1;  // milliseconds the hint stays; -1: by its length
};

using TShowHintEvent = TEvent<QString&, bool&, THintInfo&>;

class TApplicationEvents : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TApplicationEvents(TComponent* owner = nullptr);
    ~TApplicationEvents() override;

    TShowHintEvent OnShowHint;

    // The hint that was shown last, as the handler left it (for whoever
    // needs to know what the user saw).
    QString UltimoHint() const { return m_ultimoHint; }
    int UltimoTiempo() const { return m_ultimoTiempo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_ultimoHint;
    int m_ultimoTiempo = -1;
};
