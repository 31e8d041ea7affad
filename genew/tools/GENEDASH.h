#pragma once
// The user's dashboard: one dockable panel per configured entry (a title and
// a browser on its address), arranged by the user; the layout is kept in the
// user's section of the INI file. The frame opens it as an MDI child by class
// name (register it with RegisterClass<TfGENEDASH>()) and binds the items of
// its "Mi Dashboard" menu to the published handlers below.
#include "platform/ui/TForm.h"

#include <QList>
#include <QStringList>

class QDockWidget;
class QMainWindow;
class TEdgeBrowser;
class TLabel;
class TPanel;

class TfGENEDASH : public TForm {
    Q_OBJECT
public:
    explicit TfGENEDASH(TComponent* owner = nullptr);
    ~TfGENEDASH() override;

    // Docks the panels; its state is the saved layout.
    QMainWindow* MainDockSite;
    // The configured entries, "title|address".
    QStringList ListaVParts;
    QList<TPanel*> VParts;
    QList<TLabel*> Labels;
    QList<TEdgeBrowser*> WebBrowsers;

    // The INI section of the user the layout belongs to.
    static QString SeccionUsuario();

public slots:
    void FormShow(TComponent* Sender);
    void AbrirMiDashboardClick(TComponent* Sender);
    void CerrarMiDashboardClick(TComponent* Sender);
    void GuardarConfiguracionActualMiDashboardClick(TComponent* Sender);
    void OcultarMiDashboardClick(TComponent* Sender);
    void MostrarMiDashboardClick(TComponent* Sender);
    void RestablecerConfiguracionPreviaMiDashboardClick(TComponent* Sender);
    // A panel's title: its browser goes back to the entry's address.
    void LabelClick(TComponent* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConstruirPaneles();
    void LiberarPaneles();
    void Navegar(int Indice);
    QWidget* Ventana();

    QList<QDockWidget*> m_docks;
    bool m_construido = false;
};

inline TfGENEDASH* fGENEDASH = nullptr;
