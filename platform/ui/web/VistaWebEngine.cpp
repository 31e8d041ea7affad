// The web engine's side of the browser control: a Chromium web view behind
// the control's seam, built as the module the control loads on first use.
#include "platform/ui/VistaWeb.h"

#include <QPrinter>
#include <QWebEngineView>

namespace {

class TVistaWebEngine : public TVistaWeb {
public:
    explicit TVistaWebEngine(QWidget* Parent) : m_view(new QWebEngineView(Parent))
    {
        m_view->setObjectName(QStringLiteral("WebView"));
        QObject::connect(m_view, &QWebEngineView::loadStarted, m_view, [this] {
            if (AlEmpezar)
                AlEmpezar();
        });
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (AlTerminar)
                AlTerminar(ok);
        });
        QObject::connect(m_view, &QWebEngineView::printFinished, m_view, [this](bool ok) {
            auto terminado = std::move(m_impresion);
            m_impresion = nullptr;
            if (terminado)
                terminado(ok);
        });
    }
    // Freed with the view: its signals must not reach a view that is gone.
    ~TVistaWebEngine() override
    {
        AlEmpezar = nullptr;
        AlTerminar = nullptr;
        m_impresion = nullptr;
        delete m_view;
    }

    QWidget* Widget() override { return m_view; }
    void Cargar(const QUrl& Url) override { m_view->load(Url); }
    void CargarHtml(const QString& Html, const QUrl& BaseUrl) override { m_view->setHtml(Html, BaseUrl); }
    void Atras() override { m_view->back(); }
    void Adelante() override { m_view->forward(); }
    QUrl Direccion() const override { return m_view->url(); }
    void Imprimir(QPrinter& Printer, std::function<void(bool)> Terminado) override
    {
        // One job at a time: the engine refuses a second while one runs.
        if (m_impresion) {
            Terminado(false);
            return;
        }
        m_impresion = std::move(Terminado);
        m_view->print(&Printer);
    }

private:
    QWebEngineView* m_view;
    std::function<void(bool)> m_impresion;
};

} // namespace

extern "C" Q_DECL_EXPORT TVistaWeb* QuorixCrearVistaWeb(QWidget* Parent) { return new TVistaWebEngine(Parent); }
