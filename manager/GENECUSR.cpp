/*
 * Builds the personal settings form and moves its values between the controls and the INI section
 * of the current Windows user. The constructor creates all pages before it hands FormCreate over
 * to run, because that step fills the controls from storage. Edits live only in the controls until
 * pbAplicarClick writes them back and offers to restart the program. The dashboard list is the one
 * value that changes shape on the way: it is one joined text in the file and one row per panel on
 * screen. The password change stands apart, working on the USUARIO table at once.
 */
#include "manager/GENECUSR.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"

#include <QDir>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Lower limits used only for the warning in pbAplicarClick; a smaller size is still accepted and
// saved.
constexpr int AnchoMinimoVentana = 1280;
constexpr int AltoMinimoVentana = 720;
// Joins title and address in the rows of the dashboard list. Loading, adding and saving all go
// through this one constant, because PanelesDashboard searches for it to turn a row back into its
// stored form.
const QString SeparadorPanel = QStringLiteral(" - ");
// Compared with the raw item text of the style combo, so it has to match the style name exactly,
// including case.
const QString EstiloNuevo = QStringLiteral("Donostia");

// Reads from the current user's section; Defecto is the value handed on for a key that has none
// stored.
QString Leer(const QString& Clave, const QString& Defecto)
{
    return TModuloDatos::LeerValorArchivoINI(QString(), TfGENECUSR::Seccion(), Clave, Defecto);
}

// Writes to the same section that Leer uses, so a value saved here is the one CargarConfiguracion
// shows next time. Passing an empty text is how pbAplicarClick blanks a key.
void Grabar(const QString& Clave, const QString& Valor)
{
    TModuloDatos::GrabarValorArchivoINI(QString(), TfGENECUSR::Seccion(), Clave, Valor);
}

// Yields the two texts used for stored flags. Loading compares with "SI" exactly, so anything else
// in the file shows as unchecked.
QString SiNo(const TCheckBox* Casilla) { return Casilla->Checked() ? QStringLiteral("SI") : QStringLiteral("NO"); }

// A combo positioned on the stored value; none selected when it is not listed.
void Situar(TComboBox* Combo, const QString& Valor) { Combo->setCurrentIndex(Combo->findText(Valor)); }

} // namespace

// The section carries the Windows user name, so two Windows accounts keep separate settings even
// when the same application user logs in from both. The password change goes by
// CodigoUsuarioActual instead.
QString TfGENECUSR::Seccion() { return QStringLiteral("Configuración ") + GetNombreUsuarioWindows(); }

// Splits a size entry into width and height and returns whether both are numbers. On the early
// return Ancho and Alto are left untouched; a part that fails to convert becomes 0, so callers
// should read them only after a true result.
bool TfGENECUSR::DimensionesDe(const QString& Dimension, int& Ancho, int& Alto)
{
    if (Dimension == QLatin1String("FullScreen") || !Dimension.contains(u' '))
        return false;
    // Takes everything after the first space, then cuts at the "x": "Ventana 1366x768" gives
    // "1366x768" and so 1366 and 768. The trimming also accepts blanks around the "x", as in "1366
    // x 768".
    const QString medidas = Dimension.section(u' ', 1);
    bool okAncho = false, okAlto = false;
    Ancho = medidas.section(u'x', 0, 0).trimmed().toInt(&okAncho);
    Alto = medidas.section(u'x', 1, 1).trimmed().toInt(&okAlto);
    return okAncho && okAlto;
}

// Creates the controls page by page, then the button panel, and last the outer layout. The order
// matters at the end: FormCreate reaches CargarConfiguracion, which dereferences nearly every
// control without a null check.
TfGENECUSR::TfGENECUSR(TComponent* owner) : TForm(owner)
{
    fGENECUSR = this;
    SetName(QStringLiteral("fGENECUSR"));
    SetCaption(QStringLiteral("Configuración Personal"));
    SetFormStyle(fsMDIChild);
    // Closing destroys the form, so a plain close() is enough in the button handlers and the
    // object can't be shown again afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // These local helpers capture by reference, which is fine because they are called only while
    // the constructor runs. The handlers connected further down outlive it and therefore capture
    // by value.
    const auto pagina = [&](const QString& Nombre, const QString& Titulo) {
        auto* p = new TTabSheet(this, PageControl1);
        p->SetName(Nombre);
        p->SetCaption(Titulo);
        return p;
    };
    PaginaGeneral = pagina(QStringLiteral("PaginaGeneral"), QStringLiteral("General"));
    PaginaDashboard = pagina(QStringLiteral("PaginaDashboard"), QStringLiteral("Dashboard"));
    PaginaDiagnostico = pagina(QStringLiteral("PaginaDiagnostico"), QStringLiteral("Diagnóstico"));
    PaginaCertificados = pagina(QStringLiteral("PaginaCertificados"), QStringLiteral("Certificados"));
    PaginaAdicional = pagina(QStringLiteral("PaginaAdicional"), QStringLiteral("Adicional"));

    const auto casilla = [&](QWidget* Pagina, QLayout* Capa, const QString& Nombre, const QString& Texto) {
        auto* c = new TCheckBox(this, Pagina);
        c->SetName(Nombre);
        c->SetCaption(Texto);
        Capa->addWidget(c);
        return c;
    };
    // Creates a combo with its label and adds them as one form row. The style defaults to a plain
    // list; only the theme combo asks for owner drawing.
    const auto combo = [&](QWidget* Pagina, QFormLayout* Capa, const QString& Nombre, const QString& Etiqueta,
                           const QStringList& Valores, TComboBoxStyle Estilo = csDropDownList) {
        auto* c = new TComboBox(this, Pagina);
        c->SetName(Nombre);
        c->SetStyle(Estilo);
        c->addItems(Valores);
        auto* l = new TLabel(this, Pagina);
        // Drops the two-letter prefix of the control name: "cbAspectoAplicacion" yields
        // "LabelAspectoAplicacion". Names passed in need such a prefix, or two meaningful letters
        // are lost.
        l->SetName(QStringLiteral("Label") + Nombre.mid(2));
        l->SetCaption(Etiqueta);
        Capa->addRow(l, c);
        return c;
    };

    {
        auto* capa = new QVBoxLayout(PaginaGeneral);
        cbAnularModalidadCoat = casilla(PaginaGeneral, capa, QStringLiteral("cbAnularModalidadCoat"),
                                        QStringLiteral("Mantener el aspecto, magnificación y dimensiones tradicionales"));
        auto* formulario = new QFormLayout;
        capa->addLayout(formulario);
        // The two fixed styles come first, and the installed list is appended without repeating a
        // name already there. Empty pieces from a trailing line break are skipped, so the combo
        // gets no blank row.
        QStringList estilos = {QStringLiteral("Windows"), QStringLiteral("Basic")};
        for (const QString& e : TfGENEINIC::GetListaEstilos().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (!estilos.contains(e))
                estilos << e;
        cbAspectoAplicacion = combo(PaginaGeneral, formulario, QStringLiteral("cbAspectoAplicacion"),
                                    QStringLiteral("Aspecto de la Aplicación (Tema)"), estilos, csOwnerDrawFixed);
        // Takes effect together with the csOwnerDrawFixed style given above; the lambda only
        // forwards to the member that paints the row.
        cbAspectoAplicacion->OnDrawItem = [this](QWidget* c, TCanvas& k, int i, const QRect& r, int s) {
            cbAspectoAplicacionDrawItem(c, k, i, r, s);
        };
        cbMagnificacionAplicacion = combo(PaginaGeneral, formulario, QStringLiteral("cbMagnificacionAplicacion"),
                                          QStringLiteral("Magnificación de la Aplicación"),
                                          ListaMagnificaciones.split(u','));
        cbDimensionesVentanaPrincipal = combo(PaginaGeneral, formulario, QStringLiteral("cbDimensionesVentanaPrincipal"),
                                              QStringLiteral("Dimensiones de la Ventana Principal"),
                                              ListaDimensionesVentana.split(u','));
        cbModalidadInterfazOperativa = combo(PaginaGeneral, formulario, QStringLiteral("cbModalidadInterfazOperativa"),
                                             QStringLiteral("Modalidad de Interfaz Operativa"),
                                             ListaModalidadesInterfaz.split(u','));
        cbReinicializarValores = casilla(PaginaGeneral, capa, QStringLiteral("cbReinicializarValores"),
                                         QStringLiteral("Reinicializar valores (asumir los de la Configuración del "
                                                        "Sistema)"));
        capa->addStretch(1);
        // toggled fires on changes made by code as well as by the user, but not when the state
        // stays the same. CargarConfiguracion therefore calls the handler itself after loading.
        connect(cbAnularModalidadCoat, &QCheckBox::toggled, this, [this] { cbAnularModalidadCoatClick(); });
    }
    {
        auto* capa = new QVBoxLayout(PaginaDashboard);
        auto* formulario = new QFormLayout;
        capa->addLayout(formulario);
        cbSituacionInicialMiDashboard =
            combo(PaginaDashboard, formulario, QStringLiteral("cbSituacionInicialMiDashboard"),
                  QStringLiteral("Situación Inicial de Mi Dashboard"),
                  {QStringLiteral("Activado"), QStringLiteral("Desactivado"), QStringLiteral("Oculto"),
                   QStringLiteral("Minimizado")});
        auto* titulo = new TLabel(this, PaginaDashboard);
        titulo->SetName(QStringLiteral("LabelCfgMiDashboardDefault"));
        titulo->SetCaption(QStringLiteral("Configuración de Mi Dashboard (Predeterminada)"));
        capa->addWidget(titulo);
        auto* fila = new QHBoxLayout;
        capa->addLayout(fila, 1);
        lbCfgMiDashboardDefault = new TListBox(this, PaginaDashboard);
        lbCfgMiDashboardDefault->SetName(QStringLiteral("lbCfgMiDashboardDefault"));
        fila->addWidget(lbCfgMiDashboardDefault, 1);
        auto* botones = new QVBoxLayout;
        fila->addLayout(botones);
        // Takes the click handler as a member pointer, so the five list buttons share one
        // connection pattern. The button and the pointer are copied into the lambda because both
        // locals are gone by the time of a click.
        const auto boton = [&](const QString& Nombre, const QString& Texto, const QString& Hint,
                               void (TfGENECUSR::*Metodo)(TComponent*)) {
            auto* b = new TButton(this, PaginaDashboard);
            b->SetName(Nombre);
            b->SetCaption(Texto);
            b->setToolTip(Hint);
            botones->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
            return b;
        };
        pbSubir = boton(QStringLiteral("pbSubir"), QStringLiteral("▲"), QStringLiteral("Subir el elemento"),
                        &TfGENECUSR::pbSubirClick);
        pbBajar = boton(QStringLiteral("pbBajar"), QStringLiteral("▼"), QStringLiteral("Bajar el elemento"),
                        &TfGENECUSR::pbBajarClick);
        pbBorrar = boton(QStringLiteral("pbBorrar"), QStringLiteral("-"), QStringLiteral("Eliminar el elemento"),
                         &TfGENECUSR::pbBorrarClick);
        pbAgregar = boton(QStringLiteral("pbAgregar"), QStringLiteral("+"), QStringLiteral("Añadir un elemento"),
                          &TfGENECUSR::pbAgregarClick);
        pbRestablecer = boton(QStringLiteral("pbRestablecer"), QStringLiteral("↺"),
                              QStringLiteral("Restablecer la configuración previa de Mi Dashboard"),
                              &TfGENECUSR::pbRestablecerClick);
        botones->addStretch(1);
        cbForzarReinicioDashboard = casilla(PaginaDashboard, capa, QStringLiteral("cbForzarReinicioDashboard"),
                                            QStringLiteral("Forzar el reinicio de la ubicación de los elementos de Mi "
                                                           "Dashboard"));
    }
    {
        auto* capa = new QVBoxLayout(PaginaDiagnostico);
        cbDiagnosticoConfiguracionRegistro =
            casilla(PaginaDiagnostico, capa, QStringLiteral("cbDiagnosticoConfiguracionRegistro"),
                    QStringLiteral("Configuracion del Registro de Windows"));
        cbDiagnosticoComprobacionDLLs = casilla(PaginaDiagnostico, capa, QStringLiteral("cbDiagnosticoComprobacionDLLs"),
                                                QStringLiteral("Comprobación de Librerías de Enlace Dinámico (DLLs)"));
        cbDiagnosticoRealizacionBackupBD =
            casilla(PaginaDiagnostico, capa, QStringLiteral("cbDiagnosticoRealizacionBackupBD"),
                    QStringLiteral("Realización Periódica de las Copias de Seguridad"));
        cbDiagnosticoAgenteMSSQL = casilla(PaginaDiagnostico, capa, QStringLiteral("cbDiagnosticoAgenteMSSQL"),
                                           QStringLiteral("Activación del Agente de SQL Server"));
        cbDiagnosticoPswMSSQL = casilla(PaginaDiagnostico, capa, QStringLiteral("cbDiagnosticoPswMSSQL"),
                                        QStringLiteral("Comprobación Contraseña de SQL Server"));
        capa->addStretch(1);
    }
    {
        auto* capa = new QVBoxLayout(PaginaCertificados);
        auto* formulario = new QFormLayout;
        capa->addLayout(formulario);
        // Same naming rule as the combo helper: the label takes the edit's name without its
        // two-letter prefix.
        const auto edit = [&](const QString& Nombre, const QString& Etiqueta) {
            auto* e = new TEdit(this, PaginaCertificados);
            e->SetName(Nombre);
            auto* l = new TLabel(this, PaginaCertificados);
            l->SetName(QStringLiteral("Label") + Nombre.mid(2));
            l->SetCaption(Etiqueta);
            formulario->addRow(l, e);
            return e;
        };
        edCertificadoFirmaElectronica = edit(QStringLiteral("edCertificadoFirmaElectronica"),
                                             QStringLiteral("Huella Digital del Certificado de Firma Electrónica"));
        edCertificadoOrganismoTributario =
            edit(QStringLiteral("edCertificadoOrganismoTributario"),
                 QStringLiteral("Huella Digital del Certificado para Organismo Tributario"));
        // The empty first entry is a real choice: with no location stored, the default empty text
        // finds this row, and choosing it saves an empty value again.
        cbTipoUbicacionCertificado = combo(PaginaCertificados, formulario, QStringLiteral("cbTipoUbicacionCertificado"),
                                           QStringLiteral("Tipo de Ubicación del Certificado"),
                                           {QString(), QStringLiteral("Interna"), QStringLiteral("Externa")});
        capa->addStretch(1);
    }
    {
        auto* capa = new QVBoxLayout(PaginaAdicional);
        pbCambiarClave = new TButton(this, PaginaAdicional);
        pbCambiarClave->SetName(QStringLiteral("pbCambiarClave"));
        pbCambiarClave->SetCaption(QStringLiteral("Cambiar la Clave de Acceso"));
        capa->addWidget(pbCambiarClave);
        capa->addStretch(1);
        connect(pbCambiarClave, &QPushButton::clicked, this, [this] { pbCambiarClaveClick(pbCambiarClave); });
    }

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    auto* botones = new QHBoxLayout(PanelControl);
    botones->addStretch(1);
    pbAplicar = new TButton(this, PanelControl);
    pbAplicar->SetName(QStringLiteral("pbAplicar"));
    pbAplicar->SetCaption(QStringLiteral("&Aplicar"));
    botones->addWidget(pbAplicar);
    connect(pbAplicar, &QPushButton::clicked, this, [this] { pbAplicarClick(pbAplicar); });
    pbCancelar = new TButton(this, PanelControl);
    pbCancelar->SetName(QStringLiteral("pbCancelar"));
    pbCancelar->SetCaption(QStringLiteral("&Cancelar"));
    botones->addWidget(pbCancelar);
    connect(pbCancelar, &QPushButton::clicked, this, [this] { pbCancelarClick(pbCancelar); });

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PageControl1, 1);
    capas->addWidget(PanelControl);
    resize(620, 440);

    OnShow = [this](TComponent* s) { FormShow(s); };
    // Kept as the last step, since the creation code needs the finished controls and layouts.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

// Clears the global pointer only if it still refers to this form. If a second instance has been
// created meanwhile, its constructor has taken the pointer over and it must stay.
TfGENECUSR::~TfGENECUSR()
{
    if (fGENECUSR == this)
        fGENECUSR = nullptr;
}

void TfGENECUSR::FormCreate()
{
    // The main form may not exist, and then the shared form setup is skipped while the values are
    // still loaded.
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    CargarConfiguracion();
}

void TfGENECUSR::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

// Fills the controls from the stored values, both at creation and from pbRestablecerClick. It must
// stay repeatable, which is why the panel list is emptied before it is filled. The two one-off
// options, cbReinicializarValores and cbForzarReinicioDashboard, have no stored key and are not
// touched here.
void TfGENECUSR::CargarConfiguracion()
{
    cbAnularModalidadCoat->SetChecked(Leer(QStringLiteral("AnularModalidadCoat"), QStringLiteral("NO")) ==
                                      QLatin1String("SI"));
    Situar(cbAspectoAplicacion, Leer(QStringLiteral("AspectoAplicacion"), QStringLiteral("Jativa")));
    Situar(cbMagnificacionAplicacion, Leer(QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto")));
    Situar(cbDimensionesVentanaPrincipal,
           Leer(QStringLiteral("DimensionesVentanaPrincipal"), QStringLiteral("FullScreen")));
    Situar(cbModalidadInterfazOperativa, Leer(QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Tabulada")));
    Situar(cbSituacionInicialMiDashboard,
           Leer(QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Desactivado")));
    lbCfgMiDashboardDefault->clear();
    // Panels are separated by "·" and the parts of a panel by "|": "Ventas|url1·Stock|url2"
    // becomes the rows "Ventas - url1" and "Stock - url2". The copy is needed because replace
    // changes the string it is called on and the loop variable is const.
    for (const QString& panel : Leer(QStringLiteral("CfgMiDashboardDefault"), QString()).split(u'·', Qt::SkipEmptyParts))
        lbCfgMiDashboardDefault->addItem(QString(panel).replace(u'|', SeparadorPanel));
    // Pairs each check box with its key. A new diagnostic needs an entry here and a matching write
    // in pbAplicarClick.
    const std::pair<TCheckBox*, const char*> diagnosticos[] = {
        {cbDiagnosticoConfiguracionRegistro, "DiagnosticoConfiguracionRegistro"},
        {cbDiagnosticoComprobacionDLLs, "DiagnosticoComprobacionDLLs"},
        {cbDiagnosticoRealizacionBackupBD, "DiagnosticoRealizacionBackupBD"},
        {cbDiagnosticoAgenteMSSQL, "DiagnosticoAgenteMSSQL"},
        {cbDiagnosticoPswMSSQL, "DiagnosticoPswMSSQL"},
    };
    // Diagnostics default to "SI", so a user who has never saved sees them all checked, unlike the
    // flag at the top of this method.
    for (const auto& [casilla, clave] : diagnosticos)
        casilla->SetChecked(Leer(QString::fromLatin1(clave), QStringLiteral("SI")) == QLatin1String("SI"));
    edCertificadoFirmaElectronica->SetText(Leer(QStringLiteral("CertificadoFirmaElectronica"), QString()));
    edCertificadoOrganismoTributario->SetText(Leer(QStringLiteral("CertificadoOrganismoTributario"), QString()));
    Situar(cbTipoUbicacionCertificado, Leer(QStringLiteral("TipoUbicacionCertificado"), QString()));
    // Needed when the loaded state equals the one the box already had, since no toggled signal
    // arrives then and the combos would keep their earlier enabled state.
    cbAnularModalidadCoatClick();
    TfGENEINIC::SetActiveTab(PageControl1, PaginaGeneral);
    pbAplicar->setFocus();
}

// Keeping the traditional look disables theme, magnification and window size. It only greys the
// combos: their selections remain, and pbAplicarClick still saves them.
void TfGENECUSR::cbAnularModalidadCoatClick(TComponent*)
{
    const bool libres = !cbAnularModalidadCoat->Checked();
    for (TComboBox* c : {cbAspectoAplicacion, cbMagnificacionAplicacion, cbDimensionesVentanaPrincipal})
        c->setEnabled(libres);
}

// Paints one row of the theme combo: the style name split into words, followed by a red mark for
// the style held in EstiloNuevo. The comparison uses the raw item text, because the split text may
// differ from the constant.
void TfGENECUSR::cbAspectoAplicacionDrawItem(QWidget*, TCanvas& Canvas, int Index, const QRect& Rect, int)
{
    const QString estilo = cbAspectoAplicacion->itemText(Index);
    const QString texto = SepararPalabras(estilo);
    Canvas.TextRect(Rect, Rect.left() + 2, Rect.top(), texto);
    if (estilo != EstiloNuevo)
        return;
    QPainter& p = Canvas.Painter();
    // The painter is shared with the rest of the drawing, so font and pen are restored after the
    // mark; otherwise red could carry over into what is painted next.
    p.save();
    p.setFont(Canvas.Font());
    // Starts the mark where the name ends, using the font the name was drawn with. With a left
    // edge of 0 and a text 50 pixels wide, x is 52, and the mark gets the width remaining up to
    // the right edge.
    const int x = Rect.left() + 2 + QFontMetrics(Canvas.Font()).horizontalAdvance(texto);
    p.setPen(ColorToQColor(fGENEINIC ? fGENEINIC->GetBetterColor(clRed) : clRed));
    p.drawText(QRect(x, Rect.top(), Rect.right() - x, Rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral(" ¡Nuevo!"));
    p.restore();
}

// Moves the selected row by Desplazamiento places and keeps it selected, so repeated clicks carry
// on with the same panel. At either end of the list nothing happens.
void TfGENECUSR::Intercambiar(int Desplazamiento)
{
    // Without a selection the row is -1. Testing i separately matters for moving down, where j
    // would be 0 and pass the range test by itself.
    const int i = lbCfgMiDashboardDefault->currentRow();
    const int j = i + Desplazamiento;
    if (i < 0 || j < 0 || j >= lbCfgMiDashboardDefault->count())
        return;
    // takeItem hands ownership to the caller and insertItem gives it back, so nothing is deleted
    // here. The target index holds after the removal: with four rows, moving row 2 to 3 leaves
    // three, and inserting at 3 appends.
    QListWidgetItem* item = lbCfgMiDashboardDefault->takeItem(i);
    lbCfgMiDashboardDefault->insertItem(j, item);
    lbCfgMiDashboardDefault->setCurrentRow(j);
}

void TfGENECUSR::pbSubirClick(TComponent*) { Intercambiar(-1); }

void TfGENECUSR::pbBajarClick(TComponent*) { Intercambiar(1); }

void TfGENECUSR::pbBorrarClick(TComponent*)
{
    const int i = lbCfgMiDashboardDefault->currentRow();
    if (i < 0)
        return;
    // A taken item no longer belongs to the list, so it has to be deleted here.
    delete lbCfgMiDashboardDefault->takeItem(i);
    // Selects the row above the deleted one, or the new first row if the first was deleted:
    // removing row 2 selects 1, removing 0 selects 0. This allows several deletions in a row.
    if (lbCfgMiDashboardDefault->count() > 0)
        lbCfgMiDashboardDefault->setCurrentRow(i > 0 ? i - 1 : 0);
}

// Asks for title and address in turn and gives up without changes if either comes back empty. The
// new row uses the same format as loaded ones and reaches the file only through pbAplicarClick.
void TfGENECUSR::pbAgregarClick(TComponent*)
{
    QString titulo;
    MensajePregunta(QStringLiteral("Introduzca el título del nuevo elemento:"), titulo);
    if (titulo.isEmpty())
        return;
    QString direccion;
    MensajePregunta(QStringLiteral("Introduzca la dirección Web del nuevo elemento (url):"), direccion);
    if (direccion.isEmpty())
        return;
    lbCfgMiDashboardDefault->addItem(titulo + SeparadorPanel + direccion);
}

// Rereads the whole form rather than just the list, so unsaved edits on the other pages also
// return to their stored values and the General page comes to the front.
void TfGENECUSR::pbRestablecerClick(TComponent*) { CargarConfiguracion(); }

// The reverse of the loading step: the row "Ventas - url1" becomes "Ventas|url1", and the panels
// are joined with "·". item()->text() returns a copy, so the visible rows don't change. An empty
// list gives an empty text.
QString TfGENECUSR::PanelesDashboard() const
{
    QStringList paneles;
    for (int i = 0; i < lbCfgMiDashboardDefault->count(); ++i)
        paneles << lbCfgMiDashboardDefault->item(i)->text().replace(SeparadorPanel, QStringLiteral("|"));
    return paneles.join(u'·');
}

// Saves the form, then offers the restart. The size warning only informs and never stops the save.
void TfGENECUSR::pbAplicarClick(TComponent*)
{
    const QString dimension = cbDimensionesVentanaPrincipal->currentText();
    int ancho = 0, alto = 0;
    // The size is compared only if it could be parsed, so "FullScreen" gives no warning. 1366x768
    // passes both limits, while 1280x700 warns because of its height.
    if (DimensionesDe(dimension, ancho, alto) && (ancho < AnchoMinimoVentana || alto < AltoMinimoVentana))
        MensajeInformacion(QStringLiteral("Tenga en cuenta que, en dimensiones críticas de la Ventana Principal, la "
                                          "visualización de ciertos elementos puede verse afectada"));
    const QString paneles = PanelesDashboard();
    // Has to be worked out before CfgMiDashboardDefault is written below; afterwards the stored
    // text would equal the list and a change would go unnoticed.
    const bool rehacerDashboard = cbForzarReinicioDashboard->Checked() ||
                                  paneles != Leer(QStringLiteral("CfgMiDashboardDefault"), QString());
    // Resetting blanks these three keys and ignores what their controls show. The other keys of
    // the General and Dashboard pages are not written in this case, so they keep their stored
    // values, and the forced dashboard restart has no effect.
    if (cbReinicializarValores->Checked()) {
        for (const char* clave : {"AnularModalidadCoat", "AspectoAplicacion", "MagnificacionAplicacion"})
            Grabar(QString::fromLatin1(clave), QString());
    } else {
        Grabar(QStringLiteral("AnularModalidadCoat"), SiNo(cbAnularModalidadCoat));
        // A combo with nothing selected gives an empty text, so a stored value that was not in the
        // list is replaced by an empty one on saving.
        Grabar(QStringLiteral("AspectoAplicacion"), cbAspectoAplicacion->currentText());
        Grabar(QStringLiteral("MagnificacionAplicacion"), cbMagnificacionAplicacion->currentText());
        Grabar(QStringLiteral("DimensionesVentanaPrincipal"), dimension);
        Grabar(QStringLiteral("ModalidadInterfazOperativa"), cbModalidadInterfazOperativa->currentText());
        Grabar(QStringLiteral("SituacionInicialMiDashboard"), cbSituacionInicialMiDashboard->currentText());
        Grabar(QStringLiteral("CfgMiDashboardDefault"), paneles);
        // CfgMiDashboard is a separate key from the default list above. It is emptied only when
        // the list changed or the user forced it, so saving other settings leaves it as it was.
        if (rehacerDashboard)
            Grabar(QStringLiteral("CfgMiDashboard"), QString());
    }
    // From here on the values are saved whether or not the reset option is checked.
    Grabar(QStringLiteral("DiagnosticoConfiguracionRegistro"), SiNo(cbDiagnosticoConfiguracionRegistro));
    Grabar(QStringLiteral("DiagnosticoComprobacionDLLs"), SiNo(cbDiagnosticoComprobacionDLLs));
    Grabar(QStringLiteral("DiagnosticoRealizacionBackupBD"), SiNo(cbDiagnosticoRealizacionBackupBD));
    Grabar(QStringLiteral("DiagnosticoAgenteMSSQL"), SiNo(cbDiagnosticoAgenteMSSQL));
    Grabar(QStringLiteral("DiagnosticoPswMSSQL"), SiNo(cbDiagnosticoPswMSSQL));
    Grabar(QStringLiteral("CertificadoFirmaElectronica"), edCertificadoFirmaElectronica->text());
    Grabar(QStringLiteral("CertificadoOrganismoTributario"), edCertificadoOrganismoTributario->text());
    Grabar(QStringLiteral("TipoUbicacionCertificado"), cbTipoUbicacionCertificado->currentText());

    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Para hacer efectivos los cambios realizados es necesario reiniciar la "
                                       "aplicación. ¿Desea hacerlo ahora?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI")) {
        // Set before the launch, because a started process normally inherits the current
        // directory.
        if (!DirectorioEjecutable.isEmpty())
            QDir::setCurrent(DirectorioEjecutable);
        // The file name as it is: names are case-sensitive here.
        QString programa = TModuloDatos::EjecutablePrograma();
        // Program and parameters travel in one command text, so a path with a space is quoted to
        // keep it a single word: Mi App becomes "Mi App".
        if (programa.contains(u' '))
            programa = u'"' + programa + u'"';
        // Hands this run's start parameters to the new one. Without the main form there are none
        // to pass on.
        const QString parametros = fGENEINIC ? fGENEINIC->GetParametrosEntrada() : QString();
        EjecutarPrograma(programa + u' ' + parametros, QStringLiteral("Normal"));
        // Comes after the launch, since this process has to be running to start its successor.
        ApplicationTerminate();
    }
    close();
}

void TfGENECUSR::pbCancelarClick(TComponent*) { close(); }

// Changes the password of the current application user in steps: read the stored value, check the
// typed one against it, ask for the new one, confirm, write. Leaving at any step before the UPDATE
// keeps the old password. Nothing here waits for pbAplicar, and cancelling the form doesn't undo
// it.
void TfGENECUSR::pbCambiarClaveClick(TComponent*)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Este proceso cambiará su Clave de Acceso actual. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // Quoted once as an SQL literal and used in both statements, so the row checked and the row
    // updated are chosen by the same code.
    const QString codigo = EntrecomillarSQL(CodigoUsuarioActual);
    const QString almacenada = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT ClaveAcceso FROM USUARIO   WHERE Codigo = ") + codigo, QStringLiteral("DatabaseGeneral"),
        QString());
    // The call returns either the value or an error text in the same string, so failure is
    // recognised by this prefix. It must be ruled out before comparing, or the message would be
    // taken for the stored password.
    if (almacenada.startsWith(QLatin1String("Error. No es posible ejecutar la sentencia SQL")))
        return;
    // "Password" as the proposed answer masks what is typed.
    QString actual = QStringLiteral("Password");
    MensajePregunta(QStringLiteral("Introduzca su Clave de Acceso actual: "), actual);
    // The comparison is left to the data module because the table holds the output of
    // GenerarHashClaveAcceso for passwords saved here, not the typed text.
    if (!TModuloDatos::ClaveAccesoCoincide(actual, almacenada)) {
        MensajeAviso(QStringLiteral("La clave intruducida no coincide con su Clave de Acceso actual"));
        return;
    }
    QString nueva = QStringLiteral("Password");
    MensajePregunta(QStringLiteral("Introduzca su nueva Clave de Acceso: "), nueva);
    // An empty password is allowed but needs its own confirmation, followed by the general one
    // below, so blanking it takes two answers of "SI".
    if (nueva.isEmpty()) {
        MensajeConfirmacion(QStringLiteral("Su Clave de Acceso actual quedará en blanco. ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
    }
    MensajeConfirmacion(QStringLiteral("Su Clave de Acceso actual será sustituida por la nueva. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    const QString resultado = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("UPDATE USUARIO   SET ClaveAcceso = ") +
            EntrecomillarSQL(TModuloDatos::GenerarHashClaveAcceso(nueva)) + QStringLiteral("  WHERE Codigo = ") + codigo,
        QStringLiteral("DatabaseGeneral"), QString());
    // The copy in memory follows only if the UPDATE went through, so it stays in step with the
    // table. It holds the text as typed, while the table receives the hash.
    if (!resultado.startsWith(QLatin1String("Error. No es posible ejecutar la sentencia SQL")))
        ClaveAccesoUsuarioActual = nueva;
}
