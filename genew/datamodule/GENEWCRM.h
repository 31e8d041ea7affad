#pragma once
// The CRM web application for one recipient in an embedded browser window,
// with a refresh button. The data module creates it, fills UrlWeb and
// Filtro, shows it modally and frees it.
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TForm.h"

#include <QString>

class TEdgeBrowser;
class TPanel;
class TSpeedButton;

// The CRM web application's host when the installation sets none
// (key "HostWebCRM" of "Configuración" in the INI file).
inline const QString HostWebCRMDefecto = QStringLiteral("crm.quorixerp.es");

class TfGENEWCRM : public TForm {
    Q_OBJECT
public:
    explicit TfGENEWCRM(TComponent* owner = nullptr);
    ~TfGENEWCRM() override;

    TEdgeBrowser* WebBrowser1;
    TPanel* Panel1;
    TSpeedButton* pbRefrescar;

    QString UrlWeb;
    // The recipient's code; it travels scrambled.
    QString Filtro;
    QString Authority;
    bool EsRefrescarPagina = false;
    bool PaginaLoginMostrado = false;
    bool CabecerasModificadas = false;

    // The address shown for UrlWeb and Filtro ("http://" in front of a bare
    // host, "&filtro=" and the scrambled code when there is one).
    QString DireccionCompleta() const;

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void pbRefrescarClick(TComponent* Sender);
    // Url: the address the navigation ended at.
    void WebBrowser1NavigationCompleted(const QString& Url);
    void WebBrowser1NavigateComplete2(const QString& Url);
    void WebBrowser1BeforeNavigate2(const QString& Url);
    void BuscarDatosDBEdit(TComponent* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

inline TfGENEWCRM* fGENEWCRM = nullptr;
