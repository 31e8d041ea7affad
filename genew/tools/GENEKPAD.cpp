/*
 * Builds a window of touch buttons from a table of captions and positions, and turns a click on
 * one of them into an edit of another form. BotonClick receives the clicks, finds what has the
 * focus in ParentForm and passes the caption to TeclaEdit for a line edit or to TeclaRejilla for a
 * grid; with another focused control nothing is typed. The caption is the key itself, so the
 * table's texts must match those the two methods compare with. A comma is appended at once in a
 * line edit, but in a grid it waits in Coma for the next key.
 */
#include "genew/tools/GENEKPAD.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TPanel.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

namespace {

constexpr int LadoBoton = 50;

// A touch button drawn as a panel with its caption: pressing lowers its
// bevel, releasing raises it again and clicks when still over it.
class TBotonTeclado : public TPanel {
public:
    TBotonTeclado(TComponent* owner, QWidget* parent, std::function<void(TComponent*)> click)
        : TPanel(owner, parent), m_click(std::move(click))
    {
        SetBevelOuter(bvRaised);
        setFocusPolicy(Qt::NoFocus);
        QFont f = font();
        f.setPointSize(12);
        f.setBold(true);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The panel paints first; drawn the other way round, its background would cover the
        // caption.
        TPanel::paintEvent(event);
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, Caption());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            SetBevelOuter(bvLowered);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        SetBevelOuter(bvRaised);
        // Qt sends the release to the button that was pressed even when the pointer has left it,
        // so sliding off before letting go cancels the click.
        if (rect().contains(event->position().toPoint()) && m_click)
            m_click(this);
    }

private:
    std::function<void(TComponent*)> m_click;
};

// One button of the keypad: its component name, the caption that doubles as its key, and its cell
// and span in the grid of buttons.
struct TDisenoBoton {
    const char* Nombre;
    const char* Caption;
    int Columna, Fila, Ancho, Alto; // in buttons
};

// A PC numeric keypad: "+" and "Intro" two rows high, "0" two columns wide.
const TDisenoBoton DisenoTeclado[] = {
    {"pbSupr", "Supr", 0, 0, 1, 1}, {"pbDividir", "/", 1, 0, 1, 1}, {"pbMultiplicar", "*", 2, 0, 1, 1},
    {"pbRestar", "-", 3, 0, 1, 1},  {"pb7", "7", 0, 1, 1, 1},       {"pb8", "8", 1, 1, 1, 1},
    {"pb9", "9", 2, 1, 1, 1},       {"pbSumar", "+", 3, 1, 1, 2},   {"pb4", "4", 0, 2, 1, 1},
    {"pb5", "5", 1, 2, 1, 1},       {"pb6", "6", 2, 2, 1, 1},       {"pb1", "1", 0, 3, 1, 1},
    {"pb2", "2", 1, 3, 1, 1},       {"pb3", "3", 2, 3, 1, 1},       {"pbIntro", "Intro", 3, 3, 1, 2},
    {"pb0", "0", 0, 4, 2, 1},       {"pbComa", ",", 2, 4, 1, 1},
};

// The first visible column after Desde (-1: from the start); -1 when none.
int SiguienteColumnaVisible(TDBGrid* Rejilla, int Desde)
{
    for (int i = Desde + 1; i < Rejilla->Columns()->Count(); ++i)
        if (Rejilla->Columns()->Items(i)->Visible())
            return i;
    return -1;
}

void EditarSiNavegando(TDataSet* Datos)
{
    // A record already being edited or inserted keeps its state; only browsing needs the switch
    // before a field can be changed.
    if (Datos->State() == dsBrowse)
        Datos->Edit();
}

} // namespace

TfGENEKPAD::TfGENEKPAD(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEKPAD"));
    SetCaption(QStringLiteral("Teclado Numérico"));
    setWindowFlags(Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    SetBorderStyle(bsToolWindow);

    for (const TDisenoBoton& d : DisenoTeclado) {
        auto* boton = new TBotonTeclado(this, this, [this](TComponent* s) { BotonClick(s); });
        boton->SetName(QLatin1String(d.Nombre));
        boton->SetCaption(QString::fromUtf8(d.Caption));
        // Cells become pixels: "0" at column 0, row 4, two columns wide, lies at (0, 200) and
        // measures 100 x 50.
        boton->setGeometry(d.Columna * LadoBoton, d.Fila * LadoBoton, d.Ancho * LadoBoton, d.Alto * LadoBoton);
    }
    resize(4 * LadoBoton, 5 * LadoBoton);

    if (fGENEINIC) {
        fGENEINIC->AbrirTablasForm(this);
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
    }
}

TfGENEKPAD::~TfGENEKPAD() = default;

TPanel* TfGENEKPAD::Boton(const QString& Caption) const
{
    for (TPanel* boton : findChildren<TPanel*>())
        if (boton->Caption() == Caption)
            return boton;
    return nullptr;
}

void TfGENEKPAD::BotonClick(TComponent* Sender)
{
    auto* boton = dynamic_cast<TPanel*>(Sender);
    TForm* destino = ParentForm;
    if (!boton || !destino)
        return;
    const QString tecla = boton->Caption();
    // Qt remembers the focus widget of a window that is not the active one, so the target is still
    // known after the click has activated the keypad.
    QWidget* activo = destino->focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(activo)) {
        TeclaEdit(edit, tecla);
    } else {
        // The focus may sit on a widget inside the grid, so the search climbs the parents until it
        // meets the grid or the form.
        for (QWidget* w = activo; w && w != destino; w = w->parentWidget())
            if (auto* rejilla = qobject_cast<TDBGrid*>(w)) {
                TeclaRejilla(rejilla, tecla);
                break;
            }
    }
    if (ParentForm)
        ParentForm->activateWindow();
}

void TfGENEKPAD::TeclaEdit(QLineEdit* Edit, const QString& Tecla)
{
    if (Tecla == QLatin1String("Intro")) {
        // The next control that takes the focus with the tab key.
        for (QWidget* w = Edit->nextInFocusChain(); w && w != Edit; w = w->nextInFocusChain()) {
            if (w->window() == Edit->window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
                w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return;
    }
    // Typing works at the end of the text, wherever the cursor was.
    QString texto = Edit->text();
    if (Tecla == QLatin1String("Supr")) {
        // With the whole text selected "Supr" empties the box; with a partial selection or none it
        // drops the last character, and an empty text stays empty.
        if (Edit->hasSelectedText() && Edit->selectedText().size() == texto.size())
            texto.clear();
        else
            texto.chop(1);
    } else {
        texto += Tecla;
    }
    Edit->setText(texto);
    Edit->deselect();
    Edit->setCursorPosition(static_cast<int>(texto.size()));
}

void TfGENEKPAD::TeclaRejilla(TDBGrid* Rejilla, const QString& Tecla)
{
    TDataSet* datos = Rejilla->DataSet();
    if (Tecla == QLatin1String("Intro")) {
        // A comma still waiting is dropped, so it cannot reach the next cell.
        Coma.clear();
        const int siguiente = SiguienteColumnaVisible(Rejilla, Rejilla->SelectedIndex());
        if (siguiente >= 0) {
            Rejilla->SetSelectedIndex(siguiente);
            return;
        }
        if (!datos)
            return;
        // From here on the selection was on the last visible column, so the key moves on to
        // another record: a new one after an insert, the following one after an edit.
        if (datos->State() == dsInsert) {
            datos->Post();
            datos->Append();
        } else if (datos->State() == dsEdit) {
            datos->Post();
            datos->Next();
            // Eof turns true when Next finds no further record; the key then opens a new one.
            if (datos->Eof())
                datos->Append();
        } else {
            datos->Next();
            if (datos->Eof())
                datos->Append();
            const int primera = SiguienteColumnaVisible(Rejilla, -1);
            if (primera >= 0)
                Rejilla->SetSelectedIndex(primera);
        }
        return;
    }
    if (Tecla == QLatin1String(",")) {
        // Held back rather than set in the field: with "12" in the cell, "," changes nothing yet
        // and a following "5" sets "12,5".
        Coma = QStringLiteral(",");
        return;
    }
    // Taken and cleared before the checks below, so a waiting comma lasts for one key at most.
    const QString coma = Coma;
    Coma.clear();
    TField* campo = Rejilla->SelectedField();
    if (!datos || !campo)
        return;
    EditarSiNavegando(datos);
    QString texto = campo->Text();
    if (Tecla == QLatin1String("Supr"))
        texto.chop(1);
    else
        texto += coma + Tecla;
    campo->SetText(texto);
}
