/*
 * Shared routines for table names, time and date fields, MDI child windows and the painted
 * calendar scale. The window functions start from the application's main form and search its MDI
 * children by form name, so without a main form nothing counts as open and a new form shows as a
 * plain window. A program call reuses a matching child or creates one, sets its tag if asked, and
 * then records the access. The drawing code turns dates into pixels through one scaling function,
 * so lines, labels and the mark for the present moment stay aligned. It changes the caller's
 * canvas only while a guard object lives, which puts the state back.
 */
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasFechas.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TForm.h"

#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPen>
#include <cmath>

// Adds the owner prefix: "CLIENTE" becomes "dbo.CLIENTE". A name with "dbo." anywhere in it passes
// unchanged, so a second call on the result adds nothing.
QString TModuloDatos::NombreTablaReal(const QString& NombreTabla)
{
    if (NombreTabla.contains(QLatin1String("dbo.")))
        return NombreTabla;
    // A backslash or colon in the alias is read as a file path. Temporary tables then keep their
    // bare name, since an owner prefix belongs to a server database.
    if (EsTablaTemporal(NombreTabla)
        && (AliasBaseDatosTemporales.contains(QLatin1Char('\\')) || AliasBaseDatosTemporales.contains(QLatin1Char(':'))))
        return NombreTabla;
    return QStringLiteral("dbo.") + NombreTabla;
}

// Completes what the user typed before it is stored: "8" becomes "8:00:00", "8:30" goes in as it
// is, and an empty text is stored as midnight, not as null.
void TModuloDatos::SetTextHora(TField* Sender, const QString& Text)
{
    if (!Sender)
        return;
    if (Text.isEmpty())
        Sender->SetAsString(QStringLiteral("00:00:00"));
    else if (Text.contains(QLatin1Char(':')))
        Sender->SetAsString(Text);
    else
        Sender->SetAsString(Text + QStringLiteral(":00:00"));
}

// Null and zero both show as blank, so the midnight that SetTextHora stores for an empty text is
// displayed as an empty text again.
void TModuloDatos::GetTextHora(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text.clear();
    if (!Sender || Sender->IsNull() || Sender->AsFloat() == 0)
        return;
    const QString texto = Sender->AsString();
    // Day zero of a TDateTime falls in 1899, so that year in the text means the value came with a
    // date in front. Keeping what follows the first space turns "30/12/1899 8:30:00" into
    // "8:30:00".
    Text = texto.contains(QLatin1String("1899")) ? texto.section(QLatin1Char(' '), 1) : texto;
}

// Counterpart of GetTextHora for dates: a value whose text falls in 1899 has a time but no real
// date, and is left blank like null and zero.
void TModuloDatos::GetTextFecha(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text.clear();
    if (!Sender || Sender->IsNull() || Sender->AsFloat() == 0)
        return;
    const QString texto = Sender->AsString();
    if (!texto.contains(QLatin1String("1899")))
        Text = texto;
}

// ---------------------------------------------------------------- menus and MDI children

QString TModuloDatos::ExtraerCaptiondeArbol(TComponent* Sender)
{
    // Builds a title for a program from the captions of the menu levels above its item, walking
    // upwards and putting each level in front. A sender that is not a menu item gives an empty
    // text.
    const auto* item = dynamic_cast<const TMenuItem*>(Sender);
    if (!item)
        return QString();
    const TMenuItem* padre = item->Parent();
    // An item with no captioned parent is itself at the top of the menu, so its own caption is the
    // whole answer.
    if (!padre || padre->Caption().isEmpty())
        return item->Caption();
    QString ruta = item->Caption();
    // Every level below the top one, by its Tag.
    for (const TMenuItem* nivel = padre; nivel->Parent() && !nivel->Parent()->Caption().isEmpty();
         nivel = nivel->Parent()) {
        const QString titulo = nivel->Caption();
        // Levels tagged 102 add nothing to the title; the walk still goes on to their parent.
        if (nivel->Tag() == 102)
            continue;
        // A level tagged 101 is split at " > ". With the caption "Ventas > Listados" over
        // "Clientes", the result is "Listados Clientes (Ventas)". Without the mark the whole
        // caption goes inside the parentheses.
        if (nivel->Tag() == 101) {
            const QString marca = QStringLiteral(" > ");
            const qsizetype posicion = titulo.indexOf(marca);
            const QString antes = posicion < 0 ? titulo : titulo.left(posicion);
            const QString despues = posicion < 0 ? QString() : titulo.mid(posicion + marca.size());
            ruta = despues + u' ' + ruta + QStringLiteral(" (") + antes + u')';
        } else {
            ruta = titulo + u' ' + ruta;
        }
    }
    return ruta;
}

namespace {

// Null when there is no main form or it is not a TForm, so callers must test the result.
TForm* FormPrincipal() { return dynamic_cast<TForm*>(Application()->MainForm()); }

// Qt wraps an MDI child in a QMdiSubWindow that becomes its parent widget. A form shown as a plain
// window has no such parent and gives null.
QMdiSubWindow* MarcoMDI(const TForm* Form)
{
    return Form ? qobject_cast<QMdiSubWindow*>(Form->parentWidget()) : nullptr;
}

// Closes an MDI child (its frame goes with it).
void CerrarHijoMDI(TForm* Form)
{
    if (QMdiSubWindow* marco = MarcoMDI(Form))
        marco->close();
    else
        Form->close();
}

// A new form of the registered class shown as an MDI child of the main
// form (a plain window when there is no MDI area); null when the class is
// not in this program.
TForm* CrearHijoMDI(const QString& Clase)
{
    // release() takes the form out of its smart pointer, so it outlives this function. Once added
    // to the MDI area it belongs to its frame.
    TForm* form = CrearFormularioRegistrado(Clase, false).release();
    if (!form) {
        MensajeAviso(QStringLiteral("El programa %1 no está disponible en esta instalación.").arg(Clase));
        return nullptr;
    }
    TForm* principal = FormPrincipal();
    QMdiArea* area = principal ? principal->findChild<QMdiArea*>() : nullptr;
    if (area) {
        form->SetFormStyle(fsMDIChild);
        QMdiSubWindow* marco = area->addSubWindow(form);
        marco->show();
        // LlamarPrograma asks the main form for its active child when it sets the tag, so the new
        // window is made the active one here.
        area->setActiveSubWindow(marco);
    } else {
        form->show();
    }
    return form;
}

} // namespace

// Opens the program or brings its open window forward. Form is assigned only on success; the one
// failure is a class that cannot be created, and then Form keeps its earlier value.
bool TModuloDatos::LlamarPrograma(const QString& Clase, TForm*& Form, const QString& NombreForm, const QString& Opciones)
{
    TForm* principal = FormPrincipal();
    TForm* encontrado = nullptr;
    if (principal)
        for (int i = principal->MDIChildCount() - 1; i >= 0; --i) {
            TForm* hijo = principal->MDIChildren(i);
            // Only the part before the first underscore counts, so a child named "fCliente_2"
            // answers to "fCliente". The search runs from the last child back, and the first match
            // ends it.
            if (!hijo || hijo->Name().section(u'_', 0, 0).compare(NombreForm, Qt::CaseInsensitive) != 0)
                continue;
            // With "Tag1" or "Tag2" in the options, only a child already carrying that tag can be
            // reused; one with another tag is passed over and a new form may be created beside it.
            if (Opciones.contains(QLatin1String("Tag")) &&
                !((hijo->Tag() == 1 && Opciones.contains(QLatin1String("Tag1"))) ||
                  (hijo->Tag() == 2 && Opciones.contains(QLatin1String("Tag2")))))
                continue;
            encontrado = hijo;
            break;
        }

    QString accion;
    if (Opciones.contains(QLatin1String("Create")) || !encontrado) {
        // The new form is created before the old one is closed, so if the class is not available
        // the user keeps the window that was open.
        TForm* nuevo = CrearHijoMDI(Clase);
        if (!nuevo)
            return false;
        Form = nuevo;
        accion = QStringLiteral("Create");
        if (encontrado)
            CerrarHijoMDI(encontrado);
    } else {
        Form = encontrado;
        QMdiSubWindow* marco = MarcoMDI(encontrado);
        // For an MDI child the minimised or maximised state belongs to the frame, not to the form
        // inside it.
        QWidget* ventana = marco ? static_cast<QWidget*>(marco) : encontrado;
        if (ventana->isMinimized() || ventana->isMaximized()) {
            ventana->showNormal();
            encontrado->BringToFront();
            encontrado->setFocus();
            accion = QStringLiteral("Restore");
        } else {
            ventana->show();
            encontrado->BringToFront();
            accion = QStringLiteral("Show");
        }
    }

    if (Opciones.contains(QLatin1String("Tag1")) || Opciones.contains(QLatin1String("Tag2"))) {
        TForm* activo = principal ? principal->ActiveMDIChild() : nullptr;
        (activo ? activo : Form)->SetTag(Opciones.contains(QLatin1String("Tag1")) ? 1 : 2);
    }
    // The action recorded is "Create", "Restore" or "Show", according to the branch taken above.
    RegistrarAccesoAPrograma(Form, accion);
    return true;
}

// Compares the whole name, ignoring case, while LlamarPrograma looks only at the part before the
// underscore. Here "fCliente" does not find "fCliente_2".
bool TModuloDatos::FormActivado(const QString& NombreForm)
{
    TForm* principal = FormPrincipal();
    if (!principal || NombreForm.isEmpty())
        return false;
    for (int i = 0; i < principal->MDIChildCount(); ++i)
        if (principal->MDIChildren(i)->Name().compare(NombreForm, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TModuloDatos::CerrarForm(TForm* F, const QString& Opciones)
{
    // Only a form whose name is among the open MDI children is closed. F is dereferenced to read
    // that name, so it must still exist.
    if (!F || !FormActivado(F->Name()))
        return QString();
    // An absent or non-numeric "Delay=" becomes -1 and falls back to 500 below; "Delay=0" is a
    // valid value and is kept.
    const int espera =
        StrToIntDef(ExtraerValorEntre(Opciones, QStringLiteral("Delay="), QStringLiteral(",")).trimmed(), -1);
    CerrarHijoMDI(F);
    Esperar(espera >= 0 ? espera : 500);
    return QString();
}

// ---------------------------------------------------------------- calendar scale

int TModuloDatos::DesplazamientoFechaHorizonte(TDateTime Fecha, TDateTime FechaInicioHorizonte,
                                               TDateTime FechaFinalHorizonte, int Ancho)
{
    // Both end days count in full, so the 1st to the 10th makes 10 days. With a width of 500 each
    // day takes 50 pixels, and noon on the 3rd gives 2.5 * 500 / 10 = 125. The result is not
    // clamped: a date before the horizon gives a negative offset and a later one goes past the
    // width.
    const double dias = std::floor(FechaFinalHorizonte) - std::floor(FechaInicioHorizonte) + 1;
    if (dias <= 0)
        return 0;
    return static_cast<int>(std::nearbyint((Fecha - std::floor(FechaInicioHorizonte)) * Ancho / dias));
}

namespace {

// The canvas's font, colours and pen, put back when the drawing ends.
class TEstadoCanvas {
public:
    explicit TEstadoCanvas(TCanvas& Canvas)
        : m_canvas(Canvas), m_fuente(Canvas.Font()), m_color(Canvas.FontColor()), m_brocha(Canvas.BrushColor())
    {
        // The painter's own save also covers the clip rectangle and pen that the drawing code sets
        // afterwards. Each save must meet exactly one restore, which the destructor makes on every
        // way out.
        Canvas.Painter().save();
    }
    ~TEstadoCanvas()
    {
        m_canvas.Painter().restore();
        m_canvas.SetFont(m_fuente);
        m_canvas.SetFontColor(m_color);
        m_canvas.SetBrushColor(m_brocha);
    }
    // A copy would restore the painter a second time for a single save.
    TEstadoCanvas(const TEstadoCanvas&) = delete;
    TEstadoCanvas& operator=(const TEstadoCanvas&) = delete;

private:
    TCanvas& m_canvas;
    QFont m_fuente;
    TColor m_color;
    TColor m_brocha;
};

void Linea(TCanvas& Canvas, const QRect& Rect, int X, TColor Color)
{
    // A width of 0 makes a cosmetic pen in Qt: one pixel wide whatever the scale of the painter.
    Canvas.Painter().setPen(QPen(ColorToQColor(Color), 0));
    Canvas.Painter().drawLine(X, Rect.top(), X, Rect.bottom());
}

// The text with its top left corner at (X, Y), on the brush.
void Texto(TCanvas& Canvas, int X, int Y, const QString& Texto, int Tamano, TColor Color, bool Negrita = false)
{
    QFont fuente = Canvas.Font();
    fuente.setPointSize(Tamano);
    fuente.setBold(Negrita);
    Canvas.SetFont(fuente);
    Canvas.SetFontColor(Color);
    // Measured with the very font just set, so the rectangle is exactly as large as the text and
    // the brush paints no more than that.
    const QFontMetrics medidas(fuente);
    Canvas.TextRect(QRect(X, Y, medidas.horizontalAdvance(Texto), medidas.height()), X, Y, Texto);
}

} // namespace

void TModuloDatos::DibujaDatosDiasCanvas(TCanvas& Canvas, const QRect& Rect, TDateTime FechaInicioHorizonte,
                                         TDateTime FechaFinalHorizonte, const QString& Opciones)
{
    // Times are cut off so that the horizon runs over whole days. A reversed horizon or an empty
    // rectangle draws nothing.
    const TDateTime inicio = std::floor(FechaInicioHorizonte);
    const TDateTime fin = std::floor(FechaFinalHorizonte);
    if (fin < inicio || Rect.width() <= 0)
        return;
    const int ancho = Rect.width();
    auto x = [&](TDateTime Fecha) {
        return Rect.left() + DesplazamientoFechaHorizonte(Fecha, inicio, fin, ancho);
    };
    const double anchoDia = ancho / (fin - inicio + 1);
    TEstadoCanvas estado(Canvas);
    Canvas.Painter().setClipRect(Rect);

    if (Opciones.contains(QLatin1String("Dias"))) {
        for (TDateTime dia = inicio; dia <= fin; dia += 1) {
            const int xd = x(dia);
            // Options are found as substrings, so "Cabecera Dias" also switches on the "Dias"
            // layer. It leaves only the letters, "Linea Dias" leaves only the points, and plain
            // "Dias" draws both. Weeks and months follow the same scheme.
            if (!Opciones.contains(QLatin1String("Cabecera Dias"))) {
                Canvas.Painter().setPen(QPen(ColorToQColor(clSilver), 0));
                Canvas.Painter().drawPoint(xd, Rect.top() + Rect.height() / 2);
            }
            // At 5 pixels or less per day the initials would run into each other, so they are left
            // out.
            if (!Opciones.contains(QLatin1String("Linea Dias")) && anchoDia > 5) {
                const int diaSemana = TfGENEINIC::DiaSemana(dia);
                Texto(Canvas, xd + 3, Rect.top() + 4, NombreDiaSemana(diaSemana).left(1).toUpper(), 6,
                      diaSemana == 7 ? clRed : clGray);
            }
        }
    }
    if (Opciones.contains(QLatin1String("Semanas"))) {
        // Advances to the first day numbered 1 on or after the start, at most six steps. A week
        // already under way at the start gets neither line nor number.
        TDateTime lunes = inicio;
        while (TfGENEINIC::DiaSemana(lunes) != 1)
            lunes += 1;
        for (; lunes <= fin; lunes += 7) {
            const int xs = x(lunes);
            if (!Opciones.contains(QLatin1String("Cabecera Semanas")))
                Linea(Canvas, Rect, xs, clSilver);
            if (!Opciones.contains(QLatin1String("Linea Semanas")))
                Texto(Canvas, xs + 3, Rect.top(), QString::number(TfGENEINIC::Semana(lunes)), 8, clGray);
        }
    }
    if (Opciones.contains(QLatin1String("Meses"))) {
        // The first of a month on or after the start. From the 15th, going back 15 and forward 1
        // gives the 1st of that month, and adding a month gives the next one.
        TDateTime mes = DiaFecha(inicio) == 1 ? inicio : SumarMeses(inicio - DiaFecha(inicio) + 1, 1);
        // Months come after weeks and share their top edge, so the white brush lets a month name
        // cover what is beneath it.
        Canvas.SetBrushColor(clWhite);
        for (; mes <= fin; mes = SumarMeses(mes, 1)) {
            const int xm = x(mes);
            if (!Opciones.contains(QLatin1String("Cabecera Meses")))
                Linea(Canvas, Rect, xm, clGray);
            if (!Opciones.contains(QLatin1String("Linea Meses")))
                Texto(Canvas, xm + 3, Rect.top(), NombreMes(MesFecha(mes)).left(3), 8, clBlack, true);
        }
    }
    if (Opciones.contains(QLatin1String("Hoy"))) {
        const TDateTime ahora = Now();
        // The present moment keeps its time, so the line falls inside the day; fin + 1 makes the
        // last day count until midnight.
        if (ahora >= inicio && ahora < fin + 1)
            Linea(Canvas, Rect, x(ahora), clFuchsia);
    }
}
