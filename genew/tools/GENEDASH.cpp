/*
 * Shows a form filled with web pages, one per entry of the user's INI section, each in a dockable
 * panel with a clickable title. The first show reads the entries, builds the panels, restores the
 * saved dock layout and then loads the pages. The lists of entries, docks, panels, titles and
 * browsers run in parallel, so one index, also written into the component names, ties a title
 * click to its address. Closing offers to save the layout, while restoring frees every panel
 * before building them again from the INI.
 */
#include "genew/tools/GENEDASH.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString ClaveLayout = QStringLiteral("CfgMiDashboard");
const QString ClaveEntradas = QStringLiteral("CfgMiDashboardDefault");

// An entry is a title and an address split by the first bar. Taking field 1 to the end keeps later
// bars in the address: "A|b|c" gives "b|c".
QString DireccionEntrada(const QString& Entrada) { return Entrada.section(u'|', 1); }

} // namespace

TfGENEDASH::TfGENEDASH(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEDASH"));
    SetCaption(QStringLiteral("Mi Dashboard"));

    // A main window used as a widget: its dock area is the dock site, and its
    // saved state is the layout the user arranged.
    MainDockSite = new QMainWindow(this);
    // A main window is made a window of its own; here it is a plain child.
    MainDockSite->setWindowFlags(Qt::Widget);
    MainDockSite->setObjectName(QStringLiteral("MainDockSite"));
    MainDockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                                 QMainWindow::AllowTabbedDocks);
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(MainDockSite);

    resize(1024, 700);
    if (fGENEINIC) {
        fGENEINIC->EscalaFormulario(this, DPIAplicacion, true);
        fGENEINIC->ConfigurarAspecto(this);
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Fit"));
    }
    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    fGENEDASH = this;
}

TfGENEDASH::~TfGENEDASH()
{
    // The constructor makes the newest instance the global one, so an older form must not clear a
    // pointer that now belongs to another.
    if (fGENEDASH == this)
        fGENEDASH = nullptr;
}

QString TfGENEDASH::SeccionUsuario() { return QStringLiteral("Configuración ") + GetNombreUsuarioWindows(); }

QWidget* TfGENEDASH::Ventana()
{
    // Inside an MDI area the frame is what has to be closed, minimized or restored; acting on the
    // form alone would leave the frame behind.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return marco;
    return this;
}

void TfGENEDASH::FormShow(TComponent*)
{
    // Built on the first show only: a window restored from the menu keeps
    // the pages its panels are on.
    if (m_construido)
        return;
    // Set even if no entries turn up, so later shows do not read the INI again. The restore
    // command calls ConstruirPaneles directly and is not held back by this flag.
    m_construido = true;
    ConstruirPaneles();
}

void TfGENEDASH::ConstruirPaneles()
{
    ListaVParts.clear();
    const QString entradas =
        TModuloDatos::LeerValorArchivoINI(QString(), SeccionUsuario(), ClaveEntradas, QString());
    if (entradas.isEmpty())
        return;
    // Blank pieces are dropped before numbering: "A|x· ·B|y" yields two entries, 0 and 1, with no
    // gap.
    for (const QString& e : entradas.split(QChar(0x00B7)))
        if (!e.trimmed().isEmpty())
            ListaVParts << e.trimmed();

    for (int i = 0; i < ListaVParts.size(); ++i) {
        const QString indice = QString::number(i);
        auto* dock = new QDockWidget(MainDockSite);
        // The dock's name keys its place in the saved layout.
        dock->setObjectName(QStringLiteral("VPart_") + indice);
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        // An empty widget replaces the dock's own title bar, since the label inside the panel
        // serves as the title.
        dock->setTitleBarWidget(new QWidget(dock));

        auto* panel = new TPanel(this, dock);
        panel->SetName(QStringLiteral("VPart_") + indice);
        panel->SetCaption(QString());
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        auto* capas = new QVBoxLayout(panel);
        capas->setContentsMargins(TfGENEINIC::ScaleValue(5), 0, TfGENEINIC::ScaleValue(5),
                                  TfGENEINIC::ScaleValue(5));
        capas->setSpacing(0);

        auto* titulo = new TLabel(this, panel);
        titulo->SetName(QStringLiteral("Label_") + indice);
        titulo->SetCaption(ListaVParts.at(i).section(u'|', 0, 0));
        titulo->setAlignment(Qt::AlignCenter);
        titulo->setFixedHeight(TfGENEINIC::ScaleValue(15));
        titulo->setCursor(Qt::PointingHandCursor);
        titulo->setToolTip(QStringLiteral("Ir a la dirección de la configuración inicial"));
        titulo->installEventFilter(this);

        auto* navegador = new TEdgeBrowser(this, panel);
        navegador->SetName(QStringLiteral("WebBrowser_") + indice);
        capas->addWidget(titulo);
        capas->addWidget(navegador, 1);
        dock->setWidget(panel);

        // These four lists must grow together, in the order of ListaVParts, because Navegar uses
        // the same index for browser and entry.
        m_docks << dock;
        VParts << panel;
        Labels << titulo;
        WebBrowsers << navegador;
    }

    const QByteArray layout = QByteArray::fromHex(
        TModuloDatos::LeerValorArchivoINI(QString(), SeccionUsuario(), ClaveLayout, QString()).toLatin1());
    // The docks have to exist and be added before restoreState, which matches them to the saved
    // state by object name.
    for (QDockWidget* dock : m_docks) {
        MainDockSite->addDockWidget(Qt::TopDockWidgetArea, dock, Qt::Horizontal);
        // Docks made after the window is shown are not shown with it.
        dock->show();
    }
    // A layout saved for other entries leaves the panels in order.
    if (!layout.isEmpty())
        MainDockSite->restoreState(layout);

    // Pages load after the layout is restored, so a panel that the layout leaves hidden loads
    // nothing.
    for (int i = 0; i < m_docks.size(); ++i)
        if (!m_docks.at(i)->isHidden())
            Navegar(i);
}

void TfGENEDASH::Navegar(int Indice)
{
    if (Indice < 0 || Indice >= WebBrowsers.size())
        return;
    WebBrowsers.at(Indice)->Navigate(DireccionEntrada(ListaVParts.at(Indice)));
}

void TfGENEDASH::LiberarPaneles()
{
    // The lists hold plain pointers to children of the docks, so they are emptied along with them
    // to leave none dangling.
    VParts.clear();
    Labels.clear();
    WebBrowsers.clear();
    // Panels, titles and browsers go with their docks.
    qDeleteAll(m_docks);
    m_docks.clear();
    ListaVParts.clear();
}

bool TfGENEDASH::eventFilter(QObject* watched, QEvent* event)
{
    // The release is noticed but not consumed: the base class still gets the event.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        if (auto* titulo = qobject_cast<TLabel*>(watched); titulo && Labels.contains(titulo))
            LabelClick(titulo);
    return TForm::eventFilter(watched, event);
}

void TfGENEDASH::LabelClick(TComponent* Sender)
{
    if (!Sender)
        return;
    bool ok = false;
    // "Label_3" gives 3. A name with no number after the underscore fails the conversion and is
    // ignored, and Navegar rejects an index out of range.
    const int indice = Sender->Name().section(u'_', 1).toInt(&ok);
    if (ok)
        Navegar(indice);
}

void TfGENEDASH::AbrirMiDashboardClick(TComponent*)
{
    if (fGENEINIC)
        fGENEINIC->AbrirMiDashboard(Application()->MainForm());
    MostrarMiDashboardClick(this);
}

void TfGENEDASH::CerrarMiDashboardClick(TComponent*) { Ventana()->close(); }

void TfGENEDASH::GuardarConfiguracionActualMiDashboardClick(TComponent*)
{
    // The binary state is written as hex text so that it fits an INI value; ConstruirPaneles
    // decodes it.
    TModuloDatos::GrabarValorArchivoINI(QString(), SeccionUsuario(), ClaveLayout,
                                        QString::fromLatin1(MainDockSite->saveState().toHex().toUpper()));
}

void TfGENEDASH::OcultarMiDashboardClick(TComponent*) { Ventana()->showMinimized(); }

void TfGENEDASH::MostrarMiDashboardClick(TComponent*)
{
    Ventana()->showNormal();
    BringToFront();
}

void TfGENEDASH::RestablecerConfiguracionPreviaMiDashboardClick(TComponent*)
{
    // Freeing comes first because ConstruirPaneles clears only the entry list; old docks and
    // browsers would otherwise stay in front and shift the indexes. Unsaved rearrangements are
    // lost.
    LiberarPaneles();
    ConstruirPaneles();
}

void TfGENEDASH::closeEvent(QCloseEvent* event)
{
    // The base class decides first, so a refused close asks nothing and leaves menu and form as
    // they were.
    TForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea guardar la configuración actual del dashboard?"), QStringLiteral("NO"),
                        respuesta);
    // Any answer other than "SI" keeps the layout stored earlier.
    if (respuesta == QLatin1String("SI"))
        GuardarConfiguracionActualMiDashboardClick(this);
    // Only "Abrir" is left for a dashboard that is no longer there.
    if (TComponent* principal = Application()->MainForm())
        if (auto* submenu = ComponentCast<TMenuItem>(principal->FindComponent(QStringLiteral("MiDashboard"))))
            for (int i = 0; i < submenu->Count(); ++i)
                submenu->Items(i)->SetEnabled(submenu->Items(i)->Name() == QLatin1String("AbrirMiDashboard"));
    // An MDI child goes with its frame; a plain window frees itself.
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        setAttribute(Qt::WA_DeleteOnClose);
}
