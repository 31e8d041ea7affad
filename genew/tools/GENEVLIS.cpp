/*
 * Runs a two-column grid of names and values whose behaviour hangs on ModoVisorCampos. The caller
 * fills the rows and lookup lists and sets the mode first, because showEvent derives cell flags,
 * column width and height limit from them. Double click or F2 goes through StringGridDblClick to a
 * lookup and then the memo editor, which both write into the value column. The save button closes
 * the form only once ValidarValores passes. Event filters on the grid and its viewport see keys
 * and column drags before the grid does, and hiding stores the geometry that the next viewer
 * created starts from.
 */
#include "genew/tools/GENEVLIS.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasTexto.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStringGrid.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Parts the elements of a ListaTablasConexion line: element 0 is the table, 1 the field name and 3
// the options or the permitted values.
const QString Separador = QStringLiteral(">");

// The comparison is exact and case-sensitive, so a mode spelt differently matches none of the
// branches below.
bool ModoEs(const char* Modo) { return ModoVisorCampos == QLatin1String(Modo); }

// The marker is part of the cell's own text, so callers must pass the raw name from column 0.
bool NoSeleccionable(const QString& Nombre) { return Nombre.contains(QLatin1String("(*)")); }

// A run-together name with its words apart ("CodigoCliente" -> "Codigo Cliente").
QString NombreSeparado(const QString& Nombre)
{
    const QString separado = SepararPalabras(Nombre);
    return separado.isEmpty() ? Nombre : separado;
}

// ListaCamposMemo holds one field per CRLF-separated line, so a memo's own line breaks must be
// replaced before it is stored there.
QString CodificarMemo(QString Texto)
{
    return SustituirSaltosLinea(Texto, QString(SaltoLineaMemo));
}

// Headings in bold navy on the fixed colour; names drawn with their words
// apart unless the caller wants them as they are; a row that cannot be
// chosen greyed out.
class DelegadoVisor : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent, so StringGrid must exist before this is constructed.
    explicit DelegadoVisor(TfGENEVLIS* Visor) : QStyledItemDelegate(Visor->StringGrid), m_visor(Visor) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The heading background goes down first; the base paint then draws the text over it.
        if (index.row() < m_visor->StringGrid->FixedRows())
            painter->fillRect(option.rect, ColorToQColor(m_visor->StringGrid->FixedColor()));
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call loads the text and palette from the model, so the changes below must
        // follow it or they would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.adjust(2, 0, 0, 0);
        if (index.row() < m_visor->StringGrid->FixedRows()) {
            option->font.setBold(true);
            // TColor keeps blue in its high byte, so 0x800000 is navy and not dark red.
            // GetBetterColor can adapt it once the main frame exists.
            const TColor marino = fGENEINIC ? fGENEINIC->GetBetterColor(TColor(0x800000)) : TColor(0x800000);
            option->palette.setColor(QPalette::Text, ColorToQColor(marino));
            return;
        }
        // Reads the raw name from column 0 even when the value cell is being drawn. Only the drawn
        // text is altered; the cell keeps the raw name that lookups and validation compare.
        const QString nombre = index.sibling(index.row(), 0).data().toString();
        if (index.column() == 0)
            option->text = m_visor->NombreMostrado(option->text);
        else if (index.column() == 1 && NoSeleccionable(nombre))
            option->palette.setColor(QPalette::Text, ColorToQColor(clBtnFace));
    }

private:
    TfGENEVLIS* m_visor;
};

} // namespace

TfGENEVLIS::TfGENEVLIS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEVLIS"));
    SetCaption(QStringLiteral("Visor de Campos"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    // Without a focus policy the button leaves the keyboard focus in the grid when it is clicked.
    pbAjustar_Auto = new TButton(this, this);
    pbAjustar_Auto->SetName(QStringLiteral("pbAjustar_Auto"));
    pbAjustar_Auto->SetCaption(QStringLiteral("Autoajustar"));
    pbAjustar_Auto->setToolTip(QStringLiteral("Autoajustar la primera columna al contenido"));
    pbAjustar_Auto->setFocusPolicy(Qt::NoFocus);
    connect(pbAjustar_Auto, &QPushButton::clicked, this, [this] { AjustarPrimeraColumna(); });

    StringGrid = new TStringGrid(this, this);
    StringGrid->SetName(QStringLiteral("StringGrid"));
    StringGrid->SetColCount(2);
    StringGrid->SetRowCount(2);
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(1);
    StringGrid->setShowGrid(true);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    // Double click and F2 are the lookups: typing or a second click edits.
    StringGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The delegate reads StringGrid through the form, hence its creation after the grid.
    StringGrid->setItemDelegate(new DelegadoVisor(this));
    // Key presses reach the grid itself while mouse events reach its viewport, so both need the
    // filter.
    StringGrid->installEventFilter(this);
    StringGrid->viewport()->installEventFilter(this);
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { StringGridDblClick(); });

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbGrabar = new TButton(this, Panel1);
    pbGrabar->SetName(QStringLiteral("pbGrabar"));
    pbGrabar->SetCaption(QStringLiteral("&Grabar"));
    pbGrabar->setToolTip(QStringLiteral("Grabar los datos"));
    // A failed validation leaves the modal result unset, so the form stays open for the value to
    // be corrected.
    connect(pbGrabar, &QPushButton::clicked, this, [this] {
        if (ValidarValores())
            SetModalResult(mrOk);
    });
    pbCancelar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin grabar los datos"));
    auto* botones = new QHBoxLayout(Panel1);
    botones->setSpacing(2);
    botones->addStretch(1);
    botones->addWidget(pbGrabar);
    botones->addWidget(pbCancelar);
    botones->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(pbAjustar_Auto, 0, Qt::AlignLeft);
    capas->addWidget(StringGrid, 1);
    capas->addWidget(Panel1);

    resize(380, 400);
    // Forces the layout to run now; the child heights read below would otherwise not be the
    // laid-out ones.
    if (layout())
        layout()->activate();
    // The height taken by all but the grid and the button panel, plus 6 pixels. With a form of
    // 400, a grid of 320 and a panel of 34 it is 400 - 320 - 34 + 6 = 52.
    BordersHeight = height() - StringGrid->height() - Panel1->height() + 6;
    // Taken before the stored geometry is applied, so it is the default width that hideEvent later
    // stores.
    OldWidth = width();
    AplicarGeometriaDialogo(this, GeometriaGENEVLIS, true);
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    fGENEVLIS = this;
}

// The child widgets are deleted by the base destructors, after this body, so the filters are taken
// off while this object can still answer them. The global pointer is cleared only if no later
// viewer has replaced it.
TfGENEVLIS::~TfGENEVLIS()
{
    StringGrid->viewport()->removeEventFilter(this);
    StringGrid->removeEventFilter(this);
    if (fGENEVLIS == this)
        fGENEVLIS = nullptr;
}

// An empty mode counts as read-only, like "VisorCampos"; any other mode text makes the values
// editable.
bool TfGENEVLIS::Editable() const { return !ModoVisorCampos.isEmpty() && !ModoEs("VisorCampos"); }

// The option that keeps names as they are wins over the mode. AjustarPrimeraColumna measures with
// this same method, so the measured and the drawn text agree.
QString TfGENEVLIS::NombreMostrado(const QString& Nombre) const
{
    if (Opciones.contains(QLatin1String("RespetarNombresCampos")))
        return Nombre;
    if (ModoEs("VisorInstrucciones"))
        return AbreviarTexto(Nombre, 1);
    return NombreSeparado(Nombre);
}

// Gives each cell its flags from the row's name and the mode. It runs at every showing, because
// the caller may have changed the rows or the mode since the last one.
void TfGENEVLIS::PrepararCeldas()
{
    const QString sangria(6, u' ');
    // The check keeps the indent from growing by six more spaces each time the form is shown.
    if (!StringGrid->Cells(0, 0).startsWith(sangria))
        StringGrid->SetCells(0, 0, sangria + StringGrid->Cells(0, 0));
    const bool editable = Editable();
    for (int fila = 0; fila < StringGrid->RowCount(); ++fila) {
        const bool fija = fila < StringGrid->FixedRows();
        const bool elegible = !fija && !NoSeleccionable(StringGrid->Cells(0, fila));
        for (int col = 0; col < 2; ++col) {
            // QTableWidget returns null for a cell that was never set, and the flags need an item
            // to sit on.
            if (!StringGrid->item(fila, col))
                StringGrid->setItem(fila, col, new QTableWidgetItem);
            // Headings and "(*)" rows stay merely enabled: they can be neither selected nor
            // edited. In other rows only column 1 becomes editable, and only in an editable mode.
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (elegible)
                flags |= Qt::ItemIsSelectable;
            if (elegible && col == 1 && editable)
                flags |= Qt::ItemIsEditable;
            StringGrid->item(fila, col)->setFlags(flags);
        }
    }
}

// Fits the form's height to its rows, up to a limit taken from the main window or else the screen.
// It relies on BordersHeight, measured in the constructor.
void TfGENEVLIS::AjustarAltura()
{
    if (layout())
        layout()->activate();
    const int alturaFila = StringGrid->verticalHeader()->defaultSectionSize();
    const int bordes = BordersHeight;
    // The button panel is hidden in read-only modes, so its height counts only when editing.
    const int panel = Editable() ? Panel1->sizeHint().height() : 0;
    // One pixel per row allows for the grid line. Ten rows of 24 with borders of 52 and a panel of
    // 34 give 10 * 25 + 52 + 34 = 336.
    MaxHeight = StringGrid->RowCount() * (alturaFila + 1) + bordes + panel;
    int limite = 0;
    if (auto* principal = dynamic_cast<QWidget*>(Application()->MainForm()))
        limite = principal->height() - 100;
    else if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        limite = pantalla->availableGeometry().height() - 100;
    // Too many rows fall back to a height of about twenty. With the same measures, 40 rows would
    // need 1086; against a limit of 600 the form gets 52 + 480 + 20 + 34 = 586 and the grid
    // scrolls.
    if (limite > 0 && MaxHeight > limite)
        MaxHeight = bordes + 20 * alturaFila + 20 + panel;
    // The maximum is set before the resize, which is clamped to it; otherwise a longer list could
    // not outgrow the limit of an earlier showing.
    setMaximumHeight(MaxHeight);
    resize(width(), MaxHeight);
}

// The panel's visibility and the cells are settled before AjustarAltura measures, and the base
// class is called only after the size is final.
void TfGENEVLIS::showEvent(QShowEvent* event)
{
    const bool editable = Editable();
    Panel1->setVisible(editable);
    // Only read-only modes reset the caption; in the editable ones the caller's own caption stays.
    if (!editable)
        SetCaption(QStringLiteral("Visor de Campos"));
    // The flag is cleared as well as set, since one viewer can be shown again in another mode.
    StringGrid->SetOptions(editable ? StringGrid->Options() | TStringGrid::goEditing
                                    : StringGrid->Options() & ~TStringGrid::TGridOptions(TStringGrid::goEditing));
    // The instruction names are short: their values get the room.
    StringGrid->setColumnWidth(0, StringGrid->horizontalHeader()->defaultSectionSize() +
                                      (ModoEs("VisorInstrucciones") ? 50 : 0));
    PrepararCeldas();
    AjustarAltura();
    TForm::showEvent(event);
    // Starts on the value of the first data row; a grid with headings only keeps no current cell
    // from here.
    if (StringGrid->RowCount() > StringGrid->FixedRows())
        StringGrid->setCurrentCell(StringGrid->FixedRows(), 1);
    StringGrid->setFocus();
}

void TfGENEVLIS::hideEvent(QHideEvent* event)
{
    // The width the viewer was created with: a widening to fit the names
    // lasts for this showing only.
    GeometriaGENEVLIS = {x(), y(), OldWidth, height()};
    TForm::hideEvent(event);
}

void TfGENEVLIS::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    // Never narrower than the names' column, never taller than its rows.
    setMinimumWidth(std::min(StringGrid->columnWidth(0), maximumWidth()));
    // MaxHeight is 0 until the first showing, so the constructor's resize is not limited. The
    // nested resize ends at once because the height then equals the maximum.
    if (MaxHeight > 0 && height() > MaxHeight)
        resize(width(), MaxHeight);
}

// Returns true when the event belongs to a border drag and the grid must not see it. The cast
// holds only because eventFilter passes nothing but mouse press, move and release events.
bool TfGENEVLIS::ArrastrarColumna(QEvent* event)
{
    auto* raton = static_cast<QMouseEvent*>(event);
    const int x = static_cast<int>(raton->position().x());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // The border's position in viewport coordinates, which follows horizontal scrolling. With
        // the border at 150, a left press from 147 to 153 starts a drag and one at 154 goes to the
        // grid.
        const int borde = StringGrid->columnViewportPosition(0) + StringGrid->columnWidth(0);
        if (raton->button() != Qt::LeftButton || std::abs(x - borde) > 3)
            return false;
        PosXInicio = x;
        AnchoInicio = StringGrid->columnWidth(0);
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // No drag is under way, so the grid handles the event as usual.
        if (PosXInicio < 0)
            return false;
        // The width is worked out from the start of the drag, so rounding does not build up. A
        // press at 151 on a column of 150, moved to 181, gives 150 + 181 - 151 = 180; 8 is the
        // least width.
        StringGrid->setColumnWidth(0, std::max(8, AnchoInicio + x - PosXInicio));
        if (event->type() == QEvent::MouseButtonRelease) {
            PosXInicio = -1;
            // Moving the border does not resize the form, so resizeEvent would not refresh this
            // minimum.
            setMinimumWidth(std::min(StringGrid->columnWidth(0), maximumWidth()));
        }
        return true;
    default: return false;
    }
}

// Measures the names as they are drawn: headings raw and in bold, the others through
// NombreMostrado.
void TfGENEVLIS::AjustarPrimeraColumna()
{
    QFont negrita = StringGrid->font();
    negrita.setBold(true);
    int ancho = 0;
    for (int fila = 0; fila < StringGrid->RowCount(); ++fila) {
        const QString nombre = StringGrid->Cells(0, fila);
        const bool titulo = fila < StringGrid->FixedRows();
        const QFontMetrics medida(titulo ? negrita : StringGrid->font());
        ancho = qMax(ancho, medida.horizontalAdvance(titulo ? nombre : NombreMostrado(nombre)));
    }
    ancho += 8;
    // The form changes by as much as the column, so the value column keeps its width. From 150 to
    // 210 the form grows by 60; a negative difference narrows it.
    const int diferencia = ancho - StringGrid->columnWidth(0);
    StringGrid->setColumnWidth(0, ancho);
    resize(width() + diferencia, height());
    StringGrid->setFocus();
}

// Returns the first line whose element 1 is the name, ignoring case, or an empty string when the
// field has no lookup. Callers treat empty as "nothing to check".
QString TfGENEVLIS::LineaConexion(const QString& Nombre) const
{
    for (int i = 0; i < ListaTablasConexion.Count(); ++i) {
        const QString& linea = ListaTablasConexion.Strings(i);
        if (ExtraerElemento(1, linea, Separador).compare(Nombre, Qt::CaseInsensitive) == 0)
            return linea;
    }
    return QString();
}

void TfGENEVLIS::BuscarCampoUsuario(int Fila, const QString& Nombre)
{
    TKVOTable* campos = fGENEINIC ? fGENEINIC->CamposUsuario : nullptr;
    // Locate also moves the table to the record found, from which the next lines read the
    // connected table.
    if (!campos || !campos->Active() || !campos->Locate(QStringLiteral("NombreCampo"), Variant(Nombre)))
        return;
    const QString tabla = campos->FieldByName(QStringLiteral("NombreTablaConexion"))->AsString();
    Variant valores;
    if (!tabla.isEmpty() && BuscarDatos(tabla, 0, QString(), valores))
        StringGrid->SetCells(1, Fila, VariantATexto(valores));
}

// Fills the value from the field's connection line. A table element containing "?" stands for a
// fixed list of choices; any other is searched with BuscarDatos. A cancelled search or an empty
// choice leaves the cell alone.
void TfGENEVLIS::BuscarConexion(int Fila, const QString& Nombre)
{
    const QString linea = LineaConexion(Nombre);
    if (linea.isEmpty())
        return;
    const QString tabla = ExtraerElemento(0, linea, Separador);
    if (tabla.contains(u'?')) {
        if (!fGENEINIC)
            return;
        // Element 3 holds the choices here, parted by "/": "A/B/C" is offered as three lines.
        const QStringList permitidos = ExtraerElemento(3, linea, Separador).split(u'/');
        const QString elegido = fGENEINIC->SeleccionOpciones(QStringLiteral("Titulo=Selección de ") +
                                                                 NombreSeparado(Nombre) + CRLF +
                                                                 QStringLiteral("Modo=Normal"),
                                                             permitidos.join(CRLF));
        if (!elegido.isEmpty())
            StringGrid->SetCells(1, Fila, elegido);
        return;
    }
    Variant valores;
    if (!BuscarDatos(tabla, 0, QString(), valores))
        return;
    const QString valor = VariantATexto(valores);
    if (ExtraerElemento(3, linea, Separador).contains(QLatin1String("Multiseleccion"))) {
        QString actual = StringGrid->Cells(1, Fila);
        // Each pick is appended with a trailing comma: "A" becomes "A,B," after choosing B.
        // ValidarValores cuts the last comma.
        if (!actual.isEmpty() && !actual.endsWith(u','))
            actual += u',';
        StringGrid->SetCells(1, Fila, actual + valor + u',');
    } else {
        StringGrid->SetCells(1, Fila, valor);
    }
}

void TfGENEVLIS::EditarMemo(int Fila, const QString& Nombre)
{
    if (!fGENEINIC)
        return;
    // The separator is part of the prefix, so a field "Nota" does not match the line of "Nota2".
    const QString prefijo = Nombre + SeparadorCampoMemo;
    QStringList lineas = ListaCamposMemo.split(CRLF);
    for (QString& linea : lineas) {
        if (!linea.startsWith(prefijo))
            continue;
        QString texto = linea.mid(prefijo.size());
        texto.replace(SaltoLineaMemo, CRLF);
        const QString editado = fGENEINIC->EditarTexto(QStringLiteral("Titulo=Contenido del Campo: ") +
                                                           AbreviarTexto(Nombre, 1) + CRLF +
                                                           QStringLiteral("Formato=0,0,400,500"),
                                                       texto);
        // An unchanged text leaves both the cell and the list untouched.
        if (editado == texto)
            return;
        const QString valor = CodificarMemo(editado);
        StringGrid->SetCells(1, Fila, valor);
        // Opened again, the editor shows what was typed, not the original.
        linea = prefijo + valor;
        // The loop variable refers into the list, so the joined text already carries the new
        // value.
        ListaCamposMemo = lineas.join(CRLF);
        return;
    }
}

void TfGENEVLIS::StringGridDblClick()
{
    const int fila = StringGrid->currentRow();
    // Covers the heading row and also -1, which the grid returns when there is no current row.
    if (fila < StringGrid->FixedRows() || fila < 1)
        return;
    const QString nombre = StringGrid->Cells(0, fila);
    if (nombre.isEmpty() || NoSeleccionable(nombre))
        return;
    if (ModoEs("VisorCamposUsuario"))
        BuscarCampoUsuario(fila, nombre);
    else if (ModoEs("VisorAgregarDatos"))
        BuscarConexion(fila, nombre);
    // Follows the lookup in every mode, and does nothing unless the name has a line in
    // ListaCamposMemo.
    EditarMemo(fila, nombre);
}

bool TfGENEVLIS::ValidarValores()
{
    if (!ModoEs("VisorAgregarDatos"))
        return true;
    // Rows with no name or no connection line pass unchecked. The first failure ends the loop, so
    // only one message appears.
    for (int fila = 1; fila < StringGrid->RowCount(); ++fila) {
        const QString nombre = StringGrid->Cells(0, fila);
        const QString linea = LineaConexion(nombre);
        if (nombre.isEmpty() || linea.isEmpty())
            continue;
        const QString tabla = ExtraerElemento(0, linea, Separador);
        QString valor = StringGrid->Cells(1, fila);
        bool valido = true;
        QString aviso;
        if (tabla.contains(u'?')) {
            // The value must equal one of the choices exactly, case included.
            valido = ExtraerElemento(3, linea, Separador).split(u'/').contains(valor);
            aviso = QStringLiteral("¡El valor para el campo ") + NombreSeparado(nombre) + QStringLiteral(" es incorrecto!");
        } else {
            const QString opciones = ExtraerElemento(3, linea, Separador);
            if (opciones.contains(QLatin1String("Multiseleccion"))) {
                // "A,B," would split into "A", "B" and an empty piece that is then searched for;
                // trimmed to "A,B" it has only real values. The cell gets the trimmed text even
                // when "NoValidar" skips the check below.
                while (valor.endsWith(u','))
                    valor.chop(1);
                StringGrid->SetCells(1, fila, valor);
            }
            if (opciones.contains(QLatin1String("NoValidar")))
                continue;
            // Each comma-separated piece must exist in the table, whether or not the field takes
            // several values.
            for (const QString& v : valor.split(u','))
                if (!TModuloDatos::ExisteRegistroSinTabla(tabla, v, QString()))
                    valido = false;
            aviso = QStringLiteral("¡No existe el valor para el campo ") + NombreSeparado(nombre) + QStringLiteral("!");
        }
        if (!valido) {
            MensajeAviso(aviso);
            // Puts the user on the rejected value.
            StringGrid->setCurrentCell(fila, 1);
            return false;
        }
    }
    return true;
}

// Returns true for a key the viewer has dealt with; both keyPressEvent and eventFilter rely on
// that to stop it going further.
bool TfGENEVLIS::TeclaPropia(QKeyEvent* event)
{
    // The mask drops the keypad modifier so that Ctrl with the keypad plus still equals Ctrl
    // alone; the unmasked modifiers are then asked whether it was the keypad.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int tecla = event->key();
    const bool cerrar = (tecla == Qt::Key_Escape && mods == Qt::NoModifier) ||
        (tecla == Qt::Key_Z && mods == Qt::ControlModifier && ModoEs("VisorCampos")) ||
        (tecla == Qt::Key_Plus && mods == Qt::ControlModifier && event->modifiers().testFlag(Qt::KeypadModifier) &&
         Editable());
    if (cerrar) {
        close();
        return true;
    }
    if (tecla == Qt::Key_F2 && mods == Qt::NoModifier) {
        StringGridDblClick();
        return true;
    }
    return false;
}

void TfGENEVLIS::keyPressEvent(QKeyEvent* event)
{
    if (TeclaPropia(event))
        event->accept();
    else
        TForm::keyPressEvent(event);
}

bool TfGENEVLIS::eventFilter(QObject* watched, QEvent* event)
{
    // The first column's border dragged with the mouse.
    if (watched == StringGrid->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease) &&
        ArrastrarColumna(event))
        return true;
    // An open cell editor keeps its own keys (Escape undoes the typing).
    if (watched == StringGrid && event->type() == QEvent::KeyPress && TeclaPropia(static_cast<QKeyEvent*>(event)))
        return true;
    return TForm::eventFilter(watched, event);
}
