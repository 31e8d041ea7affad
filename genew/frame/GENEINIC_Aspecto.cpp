#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScaleBy.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>

using namespace aspecto;

namespace {

const QString MSSansSerif = QStringLiteral("MS Sans Serif");
const QString MSReferenceSansSerif = QStringLiteral("MS Reference Sans Serif");
// Forms placed like the main window: the preview, the print engine, the
// graphic viewer and the AI assistant.
const QString FormulariosMaximos = QStringLiteral("fGENEPREV,fDADERAVA,fGENEVGPH,fGENECIAG");

bool EsListaOCombo(const TComponent* c)
{
    return EsDeAlgunaClase(c, {"TListBox", "TComboBox", "TDBComboBox", "TDBListBox"});
}

bool TieneMenuPrincipal(const TComponent* Form)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (dynamic_cast<TMainMenu*>(Form->Components(i)))
            return true;
    return false;
}

TMainMenu* MenuPrincipal(const TComponent* Form)
{
    if (EsFormularioPrincipal(Form))
        if (auto* menu = dynamic_cast<TMainMenu*>(BuscarComponente(const_cast<TComponent*>(Form),
                                                                     QStringLiteral("MainMenu1"), false)))
            return menu;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TMainMenu*>(Form->Components(i)))
            return menu;
    return nullptr;
}

QWidget* ComoControl(TComponent* c) { return c ? qobject_cast<QWidget*>(c->AsQObject()) : nullptr; }

// The prefix of a form's Name up to its first "_".
QString PrefijoNombre(const TForm* Form) { return Form->Name().section(QLatin1Char('_'), 0, 0); }

} // namespace

int TfGENEINIC::ScaleValue(int Value, const QString& Mode)
{
    if (Mode.contains(QLatin1String("AppliedDPI")) && DPISistema != 96)
        return MulDiv(Value, 96, DPISistema);
    if (ModoEstilo() && DPIAplicacion != DPIFormularios)
        return MulDiv(Value, DPIAplicacion, DPIFormularios);
    return Value;
}

int TfGENEINIC::UnscaleValue(int Value)
{
    if (ModoEstilo() && DPIAplicacion != DPIFormularios)
        return MulDiv(Value, DPIFormularios, DPIAplicacion);
    return Value;
}

void TfGENEINIC::EscalaFormulario(TComponent* AForm, int DPI, bool UseFontScale)
{
    Q_UNUSED(DPI);
    Q_UNUSED(UseFontScale);
    if (!AForm || !ModoEstilo() || BuscarComponente(AForm, QStringLiteral("QuickReport"), false))
        return;
    // Grids designed with the old system font take the application's.
    ParaCadaComponente(AForm, [](TComponent* c) {
        if (!EsRejillaDatos(c) || !FuenteAplicacion)
            return;
        for (const QString& nombre : {QStringLiteral("TitleFont"), QStringLiteral("Font")}) {
            QFont fuente;
            if (!LeerFuente(c, nombre, fuente))
                continue;
            if (fuente.family() == MSSansSerif) {
                fuente.setFamily(FuenteAplicacion->family());
                fuente.setPointSize(FuenteAplicacion->pointSize());
            } else if (fuente.family() == MSReferenceSansSerif) {
                fuente.setFamily(FuenteAplicacion->family());
            } else {
                continue;
            }
            GrabarFuente(c, nombre, fuente);
        }
    });
    if (auto* form = dynamic_cast<TForm*>(AForm))
        ScaleBy(form, DPIAplicacion, DPIFormularios);
    ParaCadaComponente(AForm, [](TComponent* c) {
        if (EsRejillaDatos(c)) {
            QFont fuente;
            QFont titulo;
            if (LeerFuente(c, QStringLiteral("Font"), fuente) && LeerFuente(c, QStringLiteral("TitleFont"), titulo)) {
                if (fuente.pointSize() > 0)
                    titulo.setPointSize(fuente.pointSize());
                else
                    titulo.setPixelSize(fuente.pixelSize());
                GrabarFuente(c, QStringLiteral("TitleFont"), titulo);
            }
        } else if (EsListaOCombo(c)) {
            const QVariant altura = Propiedad(c, "ItemHeight");
            if (altura.isValid())
                AsignarPropiedad(c, "ItemHeight", ScaleValue(altura.toInt()));
        }
    });
}

void TfGENEINIC::ConfigurarAspecto(TComponent* Sender)
{
    if (!Sender)
        return;
    auto* form = dynamic_cast<TForm*>(Sender);
    const bool principalMDI = form && form->FormStyle() == fsMDIForm;
    const bool estilo = ModoEstilo();
    const bool prettyGrid = ThemeFeatures.contains(QLatin1String("PrettyGrid"));

    // 1. The main window: background picture and the distributor's web entry.
    if (principalMDI) {
        if (AspectoAplicacion == QLatin1String("Basic"))
            if (QWidget* imagen = ComoControl(BuscarComponente(Sender, QStringLiteral("Image1"), false)))
                imagen->hide();
        if (TComponent* web = BuscarComponente(Sender, QStringLiteral("IrAPaginaWeb"), false)) {
            if (QWidget* w = ComoControl(web))
                w->hide();
            AsignarPropiedad(web, TienePropiedad(web, "Text") ? "Text" : "Caption", URLAccesoMenuWebDistribuidor);
            if (QWidget* w = ComoControl(web))
                w->setEnabled(!URLAccesoMenuWebDistribuidor.isEmpty());
        }
    }

    // 2. Grids drawn the classic way.
    ParaCadaComponente(Sender, [prettyGrid](TComponent* c) {
        if (EsRejillaDatos(c)) {
            AsignarEnumeracion(c, "DrawingStyle", QStringLiteral("gdsClassic"));
            if (prettyGrid)
                QuitarDeConjunto(c, "Options", QStringLiteral("dgColLines"));
        } else if (EsDeClase(c, "TStringGrid")) {
            AsignarEnumeracion(c, "DrawingStyle", QStringLiteral("gdsClassic"));
            if (prettyGrid) {
                QuitarDeConjunto(c, "Options", QStringLiteral("goFixedVertLine"));
                QuitarDeConjunto(c, "Options", QStringLiteral("goVertLine"));
            }
        } else if (EsDeClase(c, "TValueListEditor")) {
            AsignarEnumeracion(c, "DrawingStyle", QStringLiteral("gdsClassic"));
        }
    });

    // 3. Fonts designed with the old system font take the application's.
    if (FuenteAplicacion) {
        const QString familia = FuenteAplicacion->family();
        const int tamano = ScaleValue(FuenteAplicacion->pointSize());
        ParaCadaComponente(Sender, [&](TComponent* c) {
            for (const QString& nombre : {QStringLiteral("TitleFont"), QStringLiteral("Font"),
                                          QStringLiteral("HeaderFont"), QStringLiteral("CaptionFont")}) {
                QFont fuente;
                if (!LeerFuente(c, nombre, fuente))
                    continue;
                if (fuente.family() == MSSansSerif) {
                    fuente.setFamily(familia);
                    fuente.setPointSize(tamano);
                } else if (fuente.family() == MSReferenceSansSerif) {
                    fuente.setFamily(familia);
                } else {
                    continue;
                }
                GrabarFuente(c, nombre, fuente);
            }
        });
    }

    // 4. Font colours readable on the style, up to the first report.
    if (estilo && FuenteAplicacion) {
        for (int i = 0; i < Sender->ComponentCount(); ++i) {
            TComponent* c = Sender->Components(i);
            if (EsDeClase(c, "TQuickRep"))
                break;
            for (const QString& nombre : {QStringLiteral("Font"), QStringLiteral("TitleFont"), QStringLiteral("HeaderFont")}) {
                TColor color = 0;
                if (LeerColorFuente(c, nombre, color) && GetBetterColor(color) != color)
                    GrabarColorFuente(c, nombre, GetBetterColor(color));
            }
        }
    }

    // 5. Background colour by the kind of form.
    TColor fondo = ColorFondoFormulario;
    if (form && (form->FormStyle() == fsNormal || form->FormStyle() == fsStayOnTop))
        fondo = ColorFondoDialogo;
    if (principalMDI)
        fondo = ColorFondoPrincipal;
    if (form)
        form->SetColor(fondo);

    // 6. What stands on the button face takes it; status bars owner-drawn.
    bool hayBarras = false;
    ParaCadaComponente(Sender, [&](TComponent* c) {
        TColor color = 0;
        if (LeerColor(c, "Color", color) && color == clBtnFace)
            AsignarPropiedad(c, "Color", int(fondo));
        if ((EsRejillaDatos(c) || EsDeAlgunaClase(c, {"TStringGrid", "TValueListEditor"}))
            && LeerColor(c, "FixedColor", color) && color == clBtnFace)
            AsignarPropiedad(c, "FixedColor", int(fondo));
        if (auto* barra = dynamic_cast<TStatusBar*>(c)) {
            if (barra->SimplePanel()) {
                barra->SetSimplePanel(false);
                barra->AddPanel();
            }
            for (int i = 0; i < barra->PanelCount(); ++i)
                barra->Panel(i).Style = psOwnerDraw;
            hayBarras = true;
        }
    });
    if (hayBarras)
        InstalarManejadoresEstandar(Sender, TFaseManejadores::BarrasEstado);

    if (!estilo)
        return;
    // 7. Read-only controls on the information colour.
    ParaCadaComponente(Sender, [this](TComponent* c) {
        const bool soloLectura = Propiedad(c, "ReadOnly").toBool();
        if (EsRejillaDatos(c)) {
            if (soloLectura) {
                AsignarPropiedad(c, "Color", int(ColorFondoInfo));
                AsignarPropiedad(c, "FixedColor", int(ColorFondoFijo));
                QuitarDeConjunto(c, "StyleElements", QStringLiteral("seClient"));
            }
        } else if (EsDeAlgunaClase(c, {"TEdit", "TDBEdit", "TMemo", "TDBMemo"})) {
            if (soloLectura) {
                AsignarPropiedad(c, "Color", int(ColorFondoInfo));
                QuitarDeConjunto(c, "StyleElements", QStringLiteral("seClient"));
            }
        } else if (EsDeClase(c, "TListBox")) {
            AsignarPropiedad(c, "Color", int(ColorFondoInfo));
            GrabarColorFuente(c, QStringLiteral("Font"), GetStyleSystemColor(clWindowText));
            QuitarDeConjunto(c, "StyleElements", QStringLiteral("seClient"));
        } else if (EsDeClase(c, "TTreeView")) {
            AsignarPropiedad(c, "Color", int(ColorFondoInfo));
            QuitarDeConjunto(c, "StyleElements", QStringLiteral("seClient"));
        }
    });
    // 8. Theme icons.
    AsignarIconosTema(Sender);
    // 9. The print-format box leaves room for its button.
    if (TComponent* c = BuscarComponente(Sender, QStringLiteral("EditFormatoImpreso"), false))
        if (EsDeClase(c, "TDBLookupComboBox"))
            if (QWidget* w = ComoControl(c))
                w->resize(w->width() - ScaleValue(4), w->height());
}

void TfGENEINIC::AsignarIconosTema(TComponent* Sender)
{
    if (!Sender)
        return;
    ParaCadaComponente(Sender, [this](TComponent* c) {
        auto* bitBtn = dynamic_cast<TBitBtn*>(c);
        auto* speed = dynamic_cast<TSpeedButton*>(c);
        if (!bitBtn && !speed)
            return;
        const QString nombre = c->Name();
        if (nombre.startsWith(QLatin1String("pbx_")))
            return;
        if (nombre.startsWith(QLatin1String("pb_"))) {
            if (bitBtn)
                bitBtn->SetGlyph(QPixmap());
            else
                speed->SetGlyph(QPixmap());
            return;
        }
        QString clave;
        const QString prefijo = nombre.section(QLatin1Char('_'), 0, 0);
        if (ThemeIconsList.IndexOfName(nombre) >= 0)
            clave = nombre;
        else if (ThemeIconsList.IndexOfName(prefijo) >= 0)
            clave = prefijo;
        else if (ThemeIconsList.IndexOfName(QStringLiteral("pbSinImagen")) >= 0)
            clave = QStringLiteral("pbSinImagen");
        if (clave.isEmpty())
            return;
        // Each button gets a picture of its own: normal look left, disabled right.
        QPixmap glifo(32, 16);
        glifo.fill(Qt::transparent);
        QPainter pintor(&glifo);
        QPixmap icono;
        AsignarIcono(clave, icono);
        if (!icono.isNull())
            pintor.drawPixmap(0, 0, icono);
        QString deshabilitado = clave;
        for (QChar digito : {u'2', u'3', u'4', u'5', u'6'})
            deshabilitado.remove(digito);
        deshabilitado += QLatin1Char('G');
        if (ThemeIconsList.IndexOfName(deshabilitado) >= 0) {
            QPixmap gris;
            AsignarIcono(deshabilitado, gris);
            if (!gris.isNull())
                pintor.drawPixmap(16, 0, gris);
        }
        pintor.end();
        if (bitBtn) {
            bitBtn->SetGlyph(glifo);
            bitBtn->SetNumGlyphs(2);
        } else {
            speed->SetGlyph(glifo);
            speed->SetNumGlyphs(2);
        }
    });
    if (!dynamic_cast<TForm*>(Sender))
        return;
    if (TMainMenu* menu = MenuPrincipal(Sender))
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            if (item->Name() != QLatin1String("Aplicaciones1"))
                AsignarIconosMenu(item);
        }
}

void TfGENEINIC::AsignarIconosMenu(TMenuItem* Item)
{
    if (!Item)
        return;
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        QString titulo = sub->Caption().remove(QLatin1Char('&'));
        const qsizetype ruta = titulo.indexOf(QLatin1String(" > "));
        if (ruta >= 0)
            titulo = titulo.mid(ruta + 3);
        if (titulo.startsWith(QLatin1Char('-')))
            continue;
        QString icono = QStringLiteral("mbDefault");
        for (int k = 0; k < ThemeMenuIconsList.Count(); ++k) {
            const QString prefijo = ThemeMenuIconsList.Names(k);
            if (!prefijo.isEmpty() && titulo.startsWith(prefijo)) {
                icono = ThemeMenuIconsList.ValueFromIndex(k);
                break;
            }
        }
        if (sub->Count() > 0)
            icono += QLatin1Char('3');
        AsignarIcono(icono, sub->Bitmap());
        AsignarIconosMenu(sub);
    }
}

void TfGENEINIC::SetFormDimensionStd(TForm* Form, const QString& Opciones)
{
    if (!Form)
        return;
    TForm* principal = FormularioPrincipal();
    const bool estilo = ModoEstilo();
    const bool conBordes = !estilo || EstiloDelSistema();
    const bool tabulada = ModalidadInterfazOperativa == QLatin1String("Tabulada")
                          || ModalidadInterfazOperativa == QLatin1String("Auto");
    auto fijarTamano = [Form] {
        Form->setMinimumSize(Form->width(), Form->height());
        Form->setMaximumSize(Form->width(), Form->height());
    };

    if (Opciones.contains(QLatin1String("Design"))) {
        if (TieneMenuPrincipal(Form))
            Form->resize(Form->width(), Form->height() - 20);
    } else if (Opciones.contains(QLatin1String("RightSide"))) {
        Form->SetAutoSize(false);
        Form->setMinimumSize(0, 0);
        Form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QRect r = principal ? principal->rect() : QRect();
        if (principal)
            if (auto* area = principal->findChild<QMdiArea*>())
                r = area->viewport()->rect();
        const int w = r.width();
        // An MDI child is placed by its frame in the MDI area.
        auto* marco = qobject_cast<QMdiSubWindow*>(Form->parentWidget());
        (marco ? static_cast<QWidget*>(marco) : Form)->setGeometry(w - w / 4, 0, w / 4, r.height());
    } else if (Opciones.contains(QLatin1String("Fit"))) {
        const QString prefijo = PrefijoNombre(Form);
        const bool esPrincipal = Form == principal;
        const bool comoPrincipal = !prefijo.isEmpty() && FormulariosMaximos.contains(prefijo);
        const bool maximo = esPrincipal || comoPrincipal;
        if (maximo && estilo && !DimensionesVentanaPrincipal.isEmpty()
            && DimensionesVentanaPrincipal != QLatin1String("FullScreen")) {
            const QString medidas = DimensionesVentanaPrincipal.section(QLatin1Char(' '), 1);
            bool anchoOk = false;
            bool altoOk = false;
            int ancho = medidas.section(QLatin1Char('x'), 0, 0).toInt(&anchoOk);
            int alto = medidas.section(QLatin1Char('x'), 1).toInt(&altoOk);
            if (!anchoOk)
                ancho = 1280;
            if (!altoOk)
                alto = 720;
            Form->resize(ancho, alto);
            if (comoPrincipal && principal) {
                Form->move(principal->x(), principal->y());
            } else if (esPrincipal) {
                const QScreen* pantalla = QGuiApplication::primaryScreen();
                const QRect p = pantalla ? pantalla->geometry() : QRect(0, 0, ancho, alto);
                Form->move((p.width() - ancho) / 2, (p.height() - alto) / 2);
            }
            return;
        }
        int w = 0;
        int h = 0;
        int izquierda = 0;
        if (maximo) {
            const QScreen* pantalla = QGuiApplication::primaryScreen();
            const QRect trabajo = pantalla ? pantalla->availableGeometry() : QRect();
            const QRect completa = pantalla ? pantalla->geometry() : QRect();
            w = trabajo.width();
            h = trabajo.height();
            if (PlataformaWindows != QLatin1String("Windows XP")) {
                if (!estilo) {
                    izquierda = -8;
                    w += 16;
                    h += 4;
                } else if (EstiloDelSistema()) {
                    izquierda = -8;
                    w += 14;
                    h += 4;
                } else if (trabajo.height() == completa.height()) {
                    h -= 1;
                }
            }
        } else {
            w = principal ? principal->width() : Form->width();
            h = principal ? principal->height() : Form->height();
            if (conBordes) {
                w -= 4;
                h -= 4;
            }
            const bool sinMenu = !principal || !TieneMenuPrincipal(principal);
            if (tabulada) {
                h -= ScaleValue(22);
                if (sinMenu)
                    h -= ScaleValue(12);
            } else if (ModalidadInterfazOperativa == QLatin1String("Clasica") && sinMenu) {
                h -= ScaleValue(12);
            }
        }
        if (!esPrincipal)
            Form->SetPosition(TPosition::poDesigned);
        int ancho = Form->width();
        if (!Opciones.contains(QLatin1String("FitHeight")))
            ancho = w;
        if (!esPrincipal && !comoPrincipal && principal) {
            const int disponible = principal->width() - 2 * DesplazamientoMenuLateral;
            if (disponible < ancho)
                ancho = disponible;
        }
        Form->setGeometry(izquierda, 0, ancho, h);
    } else {
        Form->SetPosition(TPosition::poMainFormCenter);
        const bool autoEscala = Opciones.contains(QLatin1String("AutoScaled"));
        int alto = autoEscala ? ScaleValue(609) : 609;
        const int ancho = autoEscala ? ScaleValue(969) : 969;
        if (tabulada)
            alto -= ScaleValue(44);
        const int anchoPrincipal = principal ? principal->width() : ancho + 4;
        const int altoPrincipal = principal ? principal->height() : alto + 4;
        Form->setGeometry((anchoPrincipal - 4 - ancho) / 2, (altoPrincipal - 4 - alto) / 2, ancho, alto);
    }
    if (Opciones.contains(QLatin1String("NoSizeable")))
        fijarTamano();
}

void TfGENEINIC::SetActiveTab(TPageControl* PageControl, TTabSheet* Pagina)
{
    if (!PageControl)
        return;
    if (Pagina && Pagina->PageControl() == PageControl && Pagina->TabVisible()) {
        PageControl->SetActivePage(Pagina);
        return;
    }
    for (int i = 0; i < PageControl->PageCount(); ++i)
        if (TTabSheet* pagina = PageControl->Pages(i); pagina && pagina->TabVisible()) {
            PageControl->SetActivePage(pagina);
            return;
        }
}

TColumn* TfGENEINIC::GetDBGridColumn(TDBGrid* DBGrid, const QString& NombreCampo)
{
    if (!DBGrid)
        return nullptr;
    for (int i = 0; i < DBGrid->Columns()->Count(); ++i)
        if (TColumn* columna = DBGrid->Columns()->Items(i); columna->FieldName() == NombreCampo)
            return columna;
    return nullptr;
}
