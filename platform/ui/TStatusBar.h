#pragma once
// A status bar: either one simple text (SimplePanel) or a row of panels,
// each with its text and width in pixels.
#include "platform/component/TComponent.h"
#include "platform/ui/TCanvas.h"

#include <QString>
#include <QWidget>
#include <vector>

enum TStatusPanelStyle { psText, psOwnerDraw };

struct TStatusPanel {
    QString Text;
    int Width = 50;
    // An owner-drawn panel is painted by whoever draws the bar's panels.
    TStatusPanelStyle Style = psText;
};

class TStatusBar;
// An owner-drawn panel drawn by the form: StatusBar, Canvas, Panel, Rect.
using TDrawPanelEvent = TEvent<TStatusBar*, TCanvas&, TStatusPanel&, const QRect&>;

class TStatusBar : public QWidget, public TComponent {
    Q_OBJECT
public:
    TStatusBar(TComponent* owner, QWidget* parent);

    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool value);
    QString SimpleText() const { return m_simpleText; }
    void SetSimpleText(const QString& text);

    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    TStatusPanel& Panel(int index) { return m_panels.at(static_cast<size_t>(index)); }
    const TStatusPanel& Panel(int index) const { return m_panels.at(static_cast<size_t>(index)); }
    TStatusPanel& AddPanel();
    void ClearPanels();
    // Width of a text drawn with the bar's font.
    int TextWidth(const QString& text) const;

    QSize sizeHint() const override;

    // Draws the owner-drawn panels over the bar's own drawing of them.
    TDrawPanelEvent OnDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_simplePanel = false;
    QString m_simpleText;
    std::vector<TStatusPanel> m_panels;
};
