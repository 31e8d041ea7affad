/*
 * Holds the preview's finished pages as pictures and paints the current one on a child sheet
 * widget. Generar fills the list through callbacks that raise the count of ready pages, tell the
 * listeners and then run pending events, so painting, paging and zooming can happen in the middle
 * of a generation. Painting and paging therefore go by that count. A zoom change resizes the
 * sheet, and the scroll area follows its size.
 */
#include "platform/report/TQRPreview.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The sheet: white, the picture of the page scaled to the zoom.
class THoja : public QWidget {
public:
    explicit THoja(TQRPreview* Vista) : m_vista(Vista) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int i = m_vista->PageNumber() - 1;
        // Catches the time before the first page is ready: the page number is then 1 but the count
        // is 0, so the sheet stays white.
        if (i < 0 || i >= m_vista->PaginasListas())
            return;
        p.scale(m_vista->Zoom() / 100.0, m_vista->Zoom() / 100.0);
        // The state a page starts with, as on paper: the widget's own colours must not show through.
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.setFont(QFont());
        p.drawPicture(0, 0, *m_vista->Paginas()[i]);
    }

private:
    TQRPreview* m_vista;
};

} // namespace

TQRPreview::TQRPreview(TComponent* Owner, QWidget* Parent) : QScrollArea(Parent), TComponent(this, Owner)
{
    // The scroll area owns the sheet; it must exist before Ajustar, which resizes it.
    setWidget(new THoja(this));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    Ajustar();
}

void TQRPreview::Ajustar()
{
    const QSize hoja = QuickRep ? QuickRep->TamanoPagina() : QSize(794, 1123);
    // At zoom 150 a 794 x 1123 page gives 1191 x 1684, matching the painter's scale.
    widget()->resize(qMax(1, hoja.width() * m_zoom / 100), qMax(1, hoja.height() * m_zoom / 100));
    widget()->update();
}

bool TQRPreview::Generar(QString* Error)
{
    // Events run during generation, so a handler could call back in here; that call returns false
    // and leaves Error untouched.
    if (!QuickRep || m_generando)
        return false;
    m_generando = true;
    m_listas = 0;
    m_pagina = 1;
    Ajustar();
    m_ultimoPaso.start();
    const bool bien = QuickRep->GenerarPaginas(
        m_paginas,
        [this](int Pagina) {
            m_listas = Pagina;
            OnPageAvailable(this, Pagina);
            if (Pagina == m_pagina)
                widget()->update();
            DejarPasarEventos(true);
        },
        [this](int Avance) {
            OnProgressUpdate(this, Avance);
            DejarPasarEventos(false);
        },
        Error);
    m_listas = m_paginas.size();
    m_generando = false;
    widget()->update();
    return bien;
}

void TQRPreview::DejarPasarEventos(bool Siempre)
{
    // Often enough for the window to answer, seldom enough not to slow the work.
    if (!Siempre && m_ultimoPaso.elapsed() < 40)
        return;
    QCoreApplication::processEvents();
    m_ultimoPaso.restart();
}

void TQRPreview::SetPageNumber(int Pagina)
{
    // Asking for page 5 with 3 ready gives 3; with none ready it gives 1.
    m_pagina = qBound(1, Pagina, qMax(1, PaginasListas()));
    verticalScrollBar()->setValue(0);
    widget()->update();
}

void TQRPreview::SetZoom(int Zoom)
{
    m_zoom = qBound(ZoomMinimo, Zoom, ZoomMaximo);
    Ajustar();
}

void TQRPreview::ZoomToFit()
{
    const QSize hoja = QuickRep ? QuickRep->TamanoPagina() : QSize(794, 1123);
    const QSize vista = viewport()->size();
    // The tighter side wins: a view of 800 x 600 on a 794 x 1123 page gives min(100, 53) = 53.
    SetZoom(qMin(vista.width() * 100 / qMax(1, hoja.width()), vista.height() * 100 / qMax(1, hoja.height())));
}

void TQRPreview::ZoomToWidth()
{
    const QSize hoja = QuickRep ? QuickRep->TamanoPagina() : QSize(794, 1123);
    // The vertical scroll bar takes its share once the page is taller than the view.
    const int ancho = viewport()->width() - verticalScrollBar()->sizeHint().width();
    SetZoom(ancho * 100 / qMax(1, hoja.width()));
}

void TQRPreview::wheelEvent(QWheelEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->angleDelta().y() > 0)
        OnMouseWheelUp(this, ctrl);
    else if (event->angleDelta().y() < 0)
        OnMouseWheelDown(this, ctrl);
    // The base handler isn't called, so the wheel scrolls nothing by itself; the listeners decide.
    event->accept();
}
