/*
 * Shows a small window with one line of progress text while a listing runs, and lets Escape stop
 * that listing. The constructor builds the panel, label and status bar, starts a one-second timer
 * that repaints the label and publishes the window in fGENEPROG. Whoever changes the text calls
 * EditProgresoChange afterwards, which resizes the window around the label and places it over the
 * main form. The answer to Escape goes no further than the CancelarListado flag, which the running
 * work has to read.
 */
#include "genew/tools/GENEPROG.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStatusBar.h"

#include <QKeyEvent>
#include <QTimer>

TfGENEPROG::TfGENEPROG(TComponent* owner) : TForm(owner)
{
    // A second window under the same owner takes the next free name.
    QString nombre = QStringLiteral("fGENEPROG");
    // The first window is fGENEPROG, the next fGENEPROG_1, then fGENEPROG_2. Without an owner
    // there is nothing to clash with and the loop does not run.
    for (int n = 1; owner && owner->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPROG_%1").arg(n);
    SetName(nombre);
    // A title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PanelProgreso = new TPanel(this, this);
    PanelProgreso->SetName(QStringLiteral("PanelProgreso"));
    PanelProgreso->SetBevelOuter(bvLowered);
    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    EditProgreso = new TLabel(this, PanelProgreso);
    EditProgreso->SetName(QStringLiteral("EditProgreso"));
    setCursor(Qt::WaitCursor);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
    OnShow = [this](TComponent*) { FormShow(); };
    fGENEPROG = this;
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
}

void TfGENEPROG::FormShow()
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

void TfGENEPROG::FormActivate()
{
    update();
}

void TfGENEPROG::TimerTimer()
{
    // Unlike update(), repaint() paints at once instead of queuing a paint event.
    EditProgreso->repaint();
}

void TfGENEPROG::FormKeyDown(QKeyEvent* Event)
{
    if (Event->key() != Qt::Key_Escape)
        return;
    Event->accept();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("El listado será cancelado a continuación. ¿Desea continuar con el listado?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer but "SI", an empty one included, cancels the listing.
    CancelarListado = respuesta != QLatin1String("SI");
}

void TfGENEPROG::keyPressEvent(QKeyEvent* event)
{
    // Escape asks; it never closes the window, which belongs to the work under way.
    if (event->key() == Qt::Key_Escape) {
        FormKeyDown(event);
        return;
    }
    TForm::keyPressEvent(event);
}

bool TfGENEPROG::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return TForm::event(event);
}

TfGENEPROG::~TfGENEPROG()
{
    // An older window freed late must not clear the pointer to a newer one.
    if (fGENEPROG == this)
        fGENEPROG = nullptr;
}

void TfGENEPROG::EditProgresoChange(TComponent*)
{
    // The label is measured first, since the width follows from it: if ScaleValue leaves numbers
    // as they are, a label 400 wide gives a window of 440, and one of 200 gives the minimum, 330.
    EditProgreso->adjustSize();
    const int ancho = qMax(TfGENEINIC::ScaleValue(330), EditProgreso->width() + TfGENEINIC::ScaleValue(40));
    const int alto = TfGENEINIC::ScaleValue(78);
    setFixedSize(ancho, alto);
    const int barra = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, alto - barra, ancho, barra);
    const int margen = TfGENEINIC::ScaleValue(10);
    PanelProgreso->setGeometry(margen, margen / 2, ancho - 2 * margen, qMax(1, alto - barra - margen));
    EditProgreso->move((PanelProgreso->width() - EditProgreso->width()) / 2,
                       (PanelProgreso->height() - EditProgreso->height()) / 2);
    if (auto* principal = dynamic_cast<QWidget*>(Application()->MainForm())) {
        const QRect marco = principal->frameGeometry();
        // The window's borders count: with its native window made they are known.
        if (!testAttribute(Qt::WA_WState_Created))
            create();
        const QSize exterior = frameGeometry().size();
        // QRect::bottom() is one less than top plus height, hence the + 1. With an unscaled 150, a
        // main form from 0 to 900 and a window 100 high, the top lands at 650.
        move(marco.left() + (marco.width() - exterior.width()) / 2,
             marco.bottom() + 1 - TfGENEINIC::ScaleValue(150) - exterior.height());
    }
}
