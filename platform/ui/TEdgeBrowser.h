#pragma once
// The embedded web browser control: HTML texts, local files and web
// addresses. Its Chromium web view is made on first navigation or show (the
// web engine's module is loaded then), so a program that never browses
// neither loads nor starts the web engine.
#include "platform/component/TComponent.h"
#include "platform/ui/VistaWeb.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QPrinter;
class QUrl;
class TVistaWeb;

class TEdgeBrowser : public QWidget, public TComponent {
    Q_OBJECT
public:
    TEdgeBrowser(TComponent* owner, QWidget* parent);
    ~TEdgeBrowser() override;

    // An http or https address, a file: address, an absolute local path
    // (a text without a scheme is taken as an address of the web) or
    // "about:blank"; false,
    // and nothing shown, for any other kind of address.
    bool Navigate(const QString& Url);
    // Shows an HTML text; relative links resolve against BaseUrl.
    void NavigateToString(const QString& Html, const QUrl& BaseUrl);
    void GoBack();
    void GoForward();

    // The web view has been made (by a navigation or the first show).
    bool WebViewCreated() const { return m_view != nullptr; }
    // The web view's widget; null until then.
    QWidget* WebView() const;
    // A navigation has started and not yet finished.
    bool Busy() const { return m_busy; }
    // The address shown, empty before the first navigation.
    QString LocationURL() const;

    // Prints the page onto the printer and waits until the job is done;
    // false when there is no page or printing failed.
    bool Print(QPrinter& Printer);

    // The address Navigate shows for that text; empty when it shows none.
    static QUrl DireccionDe(const QString& Url);

    // Makes the web view now; false, with the reason, when the web engine
    // cannot be loaded.
    bool CreateWebView(QString* Motivo = nullptr);
    // Runs a script in the page; Resultado, when given, gets its value.
    // Nothing without a web view.
    void ExecuteScript(const QString& Script, std::function<void(const QVariant&)> Resultado = {});
    // Serves the files of Folder, and only those, at VirtualHostUrl(Host, ...);
    // false without a web view or a folder.
    bool SetVirtualHostNameToFolderMapping(const QString& Host, const QString& Folder);
    // The address of a file of a mapped folder; Query without its "?".
    static QUrl VirtualHostUrl(const QString& Host, const QString& FileName, const QString& Query = QString());
    void SetZoomFactor(double Factor);
    void DisableDefaultContextMenus();

    // Every request any web view makes from now on goes to Observador
    // first (null: no one); returns the previous one. For tests.
    static std::function<void(const QUrl&)> SetObservadorPeticiones(std::function<void(const QUrl&)> Observador);

    // Makes the views of the browsers made from now on with that factory
    // instead of the web engine's module (null: the module again); returns
    // the previous one. For tests, which must not start the web engine.
    static TCrearVistaWeb SetFabricaVistaWeb(TCrearVistaWeb Fabrica);

signals:
    // A navigation has finished, well or not; LocationURL is its address.
    void NavigationCompleted(bool Ok);
    // The page posted a message; its JSON text.
    void WebMessageReceived(const QString& Json);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Raises when the web engine's module cannot be loaded.
    TVistaWeb* Vista();

    std::unique_ptr<TVistaWeb> m_view;
    bool m_busy = false;
};

// Turns Chromium's sandbox off when the program runs as root, which
// Chromium refuses otherwise, and logs a warning; nothing for other users.
// Called before the first web view; safe to call again.
void PrepararMotorWeb();
