#pragma once
// The page view of a report preview: it makes the report's pages one by one
// (letting events through, so the first pages show and the window answers
// while the rest are made) and shows one of them at a zoom.
#include "platform/component/TComponent.h"
#include "platform/report/TQuickRep.h"
#include "platform/rtl/TEvent.h"

#include <QElapsedTimer>
#include <QScrollArea>

class TQRPreview : public QScrollArea, public TComponent {
    Q_OBJECT
public:
    TQRPreview(TComponent* Owner, QWidget* Parent);

    TQuickRep* QuickRep = nullptr;
    static constexpr int ZoomMinimo = 10, ZoomMaximo = 300;

    // Makes the pages of QuickRep again; false with the reason in Error when
    // nothing could be made. Runs events between records.
    bool Generar(QString* Error = nullptr);
    bool Generando() const { return m_generando; }
    // Pages finished so far.
    int PaginasListas() const { return int(m_listas); }
    const TQuickRep::TPaginas& Paginas() const { return m_paginas; }

    // The page shown, held between 1 and the last page finished.
    int PageNumber() const { return m_pagina; }
    void SetPageNumber(int Pagina);
    // Percent, held between ZoomMinimo and ZoomMaximo.
    int Zoom() const { return m_zoom; }
    void SetZoom(int Zoom);
    // The zoom at which the whole page, or its width, fits the view.
    void ZoomToFit();
    void ZoomToWidth();

    // A page finished (its number); the share of records gone through (0 to 100).
    TEvent<TComponent*, int> OnPageAvailable;
    TEvent<TComponent*, int> OnProgressUpdate;
    // The wheel turned up or down over the view; the bool: Ctrl held.
    TEvent<TComponent*, bool> OnMouseWheelUp;
    TEvent<TComponent*, bool> OnMouseWheelDown;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void Ajustar();
    void DejarPasarEventos(bool Siempre);

    TQuickRep::TPaginas m_paginas;
    qsizetype m_listas = 0;
    int m_pagina = 1;
    int m_zoom = 100;
    bool m_generando = false;
    QElapsedTimer m_ultimoPaso;
};
