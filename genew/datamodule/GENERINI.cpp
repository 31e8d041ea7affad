/*
 * Lets the user edit a two-column grid of names and values, and closes with OK only when every
 * value tied to a table or a list of choices is valid. ListaTablasConexion holds those ties and
 * serves both the search on double click or F2 and the final check, while OpcionesLineas decides
 * what a cell's button does. Rows and lists must be filled in before the window is shown, because
 * showing it computes the height from the row count and picks the starting cell. Position and size
 * are read on construction from variables that outlive the window and written back when it hides.
 */
#include "genew/datamodule/GENERINI.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasTexto.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TValueListEditor.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Splits a ListaTablasConexion line into table, field name, choices and validation option. In
// "?>Color>Rojo/Verde" the table part is "?", the field is "Color" and the choices are "Rojo" and
// "Verde".
const QString Separador = QStringLiteral(">");
// Stands for a line break inside a cell, which holds a single line. It is turned into CR LF before
// the text goes to a dialog that works with several lines.
const QString SaltoLinea = QStringLiteral("\u00B7");
const int AnchoDiseno = 420;
const int AltoDiseno = 300;

// For display only: lists are searched by the name as stored in the grid. A name that cannot be
// split is shown unchanged.
QString NombreSeparado(const QString& Nombre)
{
    const QString separado = SepararPalabras(Nombre);
    return separado.isEmpty() ? Nombre : separado;
}

// A dialog function set in TModuloDatos takes precedence over the one in fGENEINIC. With neither
// available the answer is "Cancelar", which the callers already treat as no choice.
QString DialogoOpciones(const QString& Parametros, const QString& Datos)
{
    if (TModuloDatos::DialogoSeleccionOpciones)
        return TModuloDatos::DialogoSeleccionOpciones(Parametros, Datos);
    return fGENEINIC ? fGENEINIC->SeleccionOpciones(Parametros, Datos) : QStringLiteral("Cancelar");
}

TColor Marino() { return fGENEINIC ? fGENEINIC->GetBetterColor(TColor(0x800000)) : TColor(0x800000); }

} // namespace

TfGENERINI::TfGENERINI(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENERINI"));
    SetCaption(QStringLiteral("Editor de Registro INI"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    PanelGrid = new TPanel(this, this);
    PanelGrid->SetName(QStringLiteral("PanelGrid"));
    Descripcion = new TLabel(this, PanelGrid);
    Descripcion->SetName(QStringLiteral("Descripcion"));
    Descripcion->setWordWrap(true);
    StringGrid = new TValueListEditor(this, PanelGrid);
    StringGrid->SetName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    // Keys reach the grid before the form while the grid has the focus, so Escape and F2 must be
    // caught here.
    StringGrid->installEventFilter(this);
    StringGrid->OnEditButtonClick = [this](TComponent*) { StringGridEditButtonClick(); };
    // Rows whose name contains "(*)" cannot be selected; showEvent also skips unselectable cells
    // when it looks for the starting one.
    StringGrid->OnSelectCell = [this](int, int ARow, bool& CanSelect) {
        if (StringGrid->Cells(0, ARow).contains(QLatin1String("(*)")))
            CanSelect = false;
    };
    // Changes only what is painted. The cell keeps the original name, which LineaConexion and
    // OpcionesLineas need to find the row's settings.
    StringGrid->OnDrawCell = [this](int ACol, int ARow, QStyleOptionViewItem& Option) {
        if (ARow < StringGrid->FixedRows()) {
            Option.font.setBold(true);
            Option.palette.setColor(QPalette::Text, ColorToQColor(Marino()));
        } else if (ACol == 0) {
            Option.palette.setColor(QPalette::Text, ColorToQColor(Marino()));
            Option.text = NombreSeparado(Option.text);
        }
    };
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { StringGridDblClick(); });
    auto* capaGrid = new QVBoxLayout(PanelGrid);
    capaGrid->setContentsMargins(0, 0, 0, 0);
    capaGrid->addWidget(Descripcion);
    capaGrid->addWidget(StringGrid, 1);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    pbAceptar = new TButton(this, PanelControl);
    pbAceptar->SetName(QStringLiteral("pbAceptar"));
    pbAceptar->SetCaption(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos"));
    // Accepting runs a check that may refuse, so this button has no modal result of its own, while
    // pbCancelar closes the window directly.
    connect(pbAceptar, &QPushButton::clicked, this, [this] { pbAceptarClick(); });
    pbCancelar =
        CrearBotonDialogo(this, PanelControl, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin aceptar los datos"));
    auto* botones = new QHBoxLayout(PanelControl);
    botones->setSpacing(2);
    botones->addStretch(1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);
    botones->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PanelGrid, 1);
    capas->addWidget(PanelControl);

    resize(AnchoDiseno, AltoDiseno);
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        fGENEINIC->ConfigurarAspecto(this);
    }
    // Centred unless a position is remembered; the size carries over.
    if (WidthGENERINI != 0 || HeightGENERINI != 0)
        resize(WidthGENERINI != 0 ? TfGENEINIC::ScaleValue(WidthGENERINI) : width(),
               HeightGENERINI != 0 ? TfGENEINIC::ScaleValue(HeightGENERINI) : height());
    // Zero means not remembered, separately for each coordinate: with Left 0 and Top 120, x stays
    // as it is and y becomes 120. The position mode must change too, or the window would be
    // centred on showing.
    if (LeftGENERINI != 0 || TopGENERINI != 0) {
        SetPosition(TPosition::poDesigned);
        move(LeftGENERINI != 0 ? LeftGENERINI : x(), TopGENERINI != 0 ? TopGENERINI : y());
    } else {
        SetPosition(TPosition::poScreenCenter);
    }
    // GuardarVentana compares against these values to know whether there is anything to store.
    PrevLeft = x();
    PrevTop = y();
    PrevWidth = width();
    PrevHeight = height();
    fGENERINI = this;
}

TfGENERINI::~TfGENERINI()
{
    // Only the position is forgotten, so the next window opens centred but with the last size.
    LeftGENERINI = 0;
    TopGENERINI = 0;
    if (fGENERINI == this)
        fGENERINI = nullptr;
}

// Ancho is used as given, without scaling. The minimum width keeps the names column and a strip of
// the values in view.
void TfGENERINI::AnchoColumnaNombres(int Ancho)
{
    StringGrid->setColumnWidth(0, Ancho);
    setMinimumWidth(Ancho + TfGENEINIC::ScaleValue(20));
}

void TfGENERINI::showEvent(QShowEvent* event)
{
    StringGrid->SetOptions(TValueListEditor::goFixedVertLine | TValueListEditor::goFixedHorzLine |
                           TValueListEditor::goVertLine | TValueListEditor::goHorzLine | TValueListEditor::goEditing);
    StringGrid->PrepararCeldas();
    // An empty description must be hidden before the layout is activated, otherwise the heights
    // measured below would include its space.
    Descripcion->setVisible(!Descripcion->Caption().isEmpty());
    if (layout())
        layout()->activate();

    // Every row in view, unless that is taller than the main window allows.
    const int alturaFila = StringGrid->verticalHeader()->defaultSectionSize();
    BordersHeight = height() - PanelGrid->height() - PanelControl->height() + 6;
    const int etiqueta = Descripcion->isVisible() ? Descripcion->sizeHint().height() : 0;
    const int panel = PanelControl->sizeHint().height();
    // Each row counts one extra pixel for its grid line: ten rows of 24 pixels need 10 * 25 = 250,
    // plus borders, buttons and description.
    MaxHeight = StringGrid->RowCount() * (alturaFila + 1) + BordersHeight + panel + etiqueta;
    // The limit comes from the main window, or from the primary screen when there is none. It
    // stays 0, meaning no limit, if neither is found.
    int limite = 0;
    if (auto* principal = dynamic_cast<QWidget*>(Application()->MainForm()))
        limite = principal->height() - TfGENEINIC::ScaleValue(100);
    else if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        limite = pantalla->availableGeometry().height() - TfGENEINIC::ScaleValue(100);
    // Past the limit the height is set for 20 rows, 500 pixels in the same example, plus the same
    // extras.
    if (limite > 0 && MaxHeight > limite)
        MaxHeight = 20 * (alturaFila + 1) + BordersHeight + panel + etiqueta;
    // Without a remembered height the window opens at MaxHeight; a remembered one is kept unless
    // it is taller.
    if (HeightGENERINI == 0 || height() > MaxHeight)
        resize(width(), MaxHeight);
    TfGENEINIC::SetInternacionalizacion(this, QString());
    TForm::showEvent(event);
    // Starts on the first value that can be selected. If there is none, the current cell is left
    // alone.
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila)
        if (StringGrid->item(fila, 1) && (StringGrid->item(fila, 1)->flags() & Qt::ItemIsSelectable)) {
            StringGrid->setCurrentCell(fila, 1);
            break;
        }
    StringGrid->setFocus();
}

void TfGENERINI::GuardarVentana()
{
    // Unchanged, the values before scaling stay as they were.
    if (x() == PrevLeft && y() == PrevTop && width() == PrevWidth && height() == PrevHeight)
        return;
    LeftGENERINI = x();
    TopGENERINI = y();
    // The size is stored unscaled because the constructor scales it again; the position is stored
    // in plain pixels because the constructor moves to it as it is.
    WidthGENERINI = TfGENEINIC::UnscaleValue(width());
    HeightGENERINI = TfGENEINIC::UnscaleValue(height());
}

void TfGENERINI::closeEvent(QCloseEvent* event)
{
    TForm::closeEvent(event);
}

void TfGENERINI::hideEvent(QHideEvent* event)
{
    // Hiding is common to accepting, cancelling and closing, so the geometry is saved here once
    // for all of them.
    GuardarVentana();
    TForm::hideEvent(event);
}

void TfGENERINI::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

void TfGENERINI::FormResize()
{
    // MaxHeight is set in showEvent, so no cap applies before that. This resize brings the method
    // in again through resizeEvent, and it stops there because the height then equals the cap.
    if (MaxHeight > 0 && height() > MaxHeight)
        resize(width(), MaxHeight);
    const int resto = StringGrid->viewport()->width() - StringGrid->columnWidth(0);
    if (resto > 0)
        StringGrid->setColumnWidth(1, resto);
}

// Called for keys that reach the form and for those caught on the grid; true means the key is used
// up. F2 counts only without Shift, Ctrl or Alt.
bool TfGENERINI::TeclaPropia(QKeyEvent* event)
{
    const TShiftState mods = ShiftStateOf(event);
    if (event->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        close();
        return true;
    }
    if (event->key() == Qt::Key_F2 &&
        !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        StringGridDblClick();
        return true;
    }
    return false;
}

void TfGENERINI::keyPressEvent(QKeyEvent* event)
{
    if (TeclaPropia(event))
        return;
    // The shared handlers report a used key by setting it to zero, or the character to null, and
    // processing ends there. Any other change they make is ignored, since the base class gets the
    // original event.
    int tecla = event->key();
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(this, tecla, ShiftStateOf(event));
    if (tecla == 0)
        return;
    QChar caracter = event->text().isEmpty() ? QChar() : event->text().at(0);
    if (!caracter.isNull() && fGENEINIC) {
        fGENEINIC->FormKeyPressStandard(this, caracter);
        if (caracter.isNull())
            return;
    }
    TForm::keyPressEvent(event);
}

bool TfGENERINI::eventFilter(QObject* watched, QEvent* event)
{
    // An open cell editor keeps its own keys (Escape undoes the typing).
    if (watched == StringGrid && event->type() == QEvent::KeyPress && TeclaPropia(static_cast<QKeyEvent*>(event)))
        return true;
    return TForm::eventFilter(watched, event);
}

// Compares without regard to case and returns the first match. An empty result means the field has
// no tie and takes free text.
QString TfGENERINI::LineaConexion(const QString& Nombre) const
{
    for (int i = 0; i < ListaTablasConexion.Count(); ++i) {
        const QString& linea = ListaTablasConexion.Strings(i);
        if (ExtraerElemento(1, linea, Separador).compare(Nombre, Qt::CaseInsensitive) == 0)
            return linea;
    }
    return QString();
}

void TfGENERINI::StringGridDblClick()
{
    const int fila = StringGrid->currentRow();
    if (fila < StringGrid->FixedRows())
        return;
    // Text still being typed must reach the cell before the cell is read or replaced.
    StringGrid->CommitEditor();
    const QString nombre = StringGrid->Cells(0, fila);
    const QString linea = LineaConexion(nombre);
    if (!linea.isEmpty()) {
        const QString tabla = ExtraerElemento(0, linea, Separador);
        // A "?" in the table part means a fixed list of choices instead of a search in a table.
        // The choices are split at "/" and passed one per line.
        if (tabla.contains(u'?')) {
            const QString elegido =
                DialogoOpciones(QStringLiteral("Titulo=Selección de ") + NombreSeparado(nombre) + CRLF +
                                    QStringLiteral("Modo=Normal"),
                                ExtraerElemento(2, linea, Separador).split(u'/').join(CRLF));
            // Cancelling or choosing nothing leaves the cell's value untouched.
            if (!elegido.isEmpty() && !elegido.startsWith(QLatin1String("Cancelar")))
                StringGrid->SetCells(1, fila, elegido);
        } else {
            Variant valores;
            if (BuscarDatos(tabla, 0, QString(), valores))
                StringGrid->SetCells(1, fila, VariantATexto(valores));
        }
    }
    // Independent of the tie above, so a field may have both. The name is the part before the
    // 0x00FF character, and the text shown is a copy that is not written back to the cell.
    for (const QString& memo : TStringList::TextLines(ListaCamposMemo)) {
        if (memo.section(QChar(0x00FF), 0, 0).compare(nombre, Qt::CaseInsensitive) != 0)
            continue;
        QString texto = StringGrid->Cells(1, fila);
        MostrarDetalle(texto.replace(SaltoLinea, CRLF), QStringLiteral("Contenido del Campo: ") + nombre, QString());
        break;
    }
}

// An asterisk marks a value as already chosen. With "ELLIPSIS_VALORES:A*,B,C" and an answer of B
// and C, the cell becomes "B,C" and the option is rewritten as "ELLIPSIS_VALORES:A,B*,C*". An
// empty answer is not a cancellation: it clears the cell and the marks.
void TfGENERINI::SeleccionValores(int Fila, const QString& Nombre, const QString& Opcion)
{
    const QStringList valores = Opcion.mid(Opcion.indexOf(u':') + 1).split(u',', Qt::SkipEmptyParts);
    const QString elegidos = DialogoOpciones(QStringLiteral("Titulo=Seleccione los valores") + CRLF +
                                                 QStringLiteral("Formato=0,0,300,0") + CRLF +
                                                 QStringLiteral("Modo=Multiple") + CRLF +
                                                 QStringLiteral("Opciones=AccionCancelarON"),
                                             valores.join(CRLF));
    if (elegidos.startsWith(QLatin1String("Cancelar")))
        return;
    const QStringList lista = TStringList::TextLines(elegidos);
    StringGrid->SetCells(1, Fila, lista.join(u','));
    // Opened again, the list shows the new choice.
    QStringList marcados;
    for (QString v : valores) {
        v.remove(u'*');
        marcados << (lista.contains(v) ? v + u'*' : v);
    }
    OpcionesLineas.SetValues(Nombre, QStringLiteral("ELLIPSIS_VALORES:") + marcados.join(u','));
}

void TfGENERINI::StringGridEditButtonClick()
{
    const int fila = StringGrid->currentRow();
    if (fila < StringGrid->FixedRows())
        return;
    const QString nombre = StringGrid->Cells(0, fila);
    const QString opcion = OpcionesLineas.Values(nombre);
    const QString valor = StringGrid->Cells(1, fila);
    if (opcion.contains(QLatin1String("ELLIPSIS_RANGO"))) {
        // "10..20" is split at position 2 into "10" and "20". A value without ".." is offered as
        // the lower end with an empty upper end, and the two are always joined again with "..".
        const int puntos = valor.indexOf(QLatin1String(".."));
        QString desde = puntos < 0 ? valor : valor.left(puntos);
        QString hasta = puntos < 0 ? QString() : valor.mid(puntos + 2);
        MensajePregunta(QStringLiteral("Introduzca el valor Desde para ") + nombre, desde);
        MensajePregunta(QStringLiteral("Introduzca el valor Hasta para ") + nombre, hasta);
        StringGrid->SetCells(1, fila, desde + QStringLiteral("..") + hasta);
    } else if (opcion.contains(QLatin1String("ELLIPSIS_GA"))) {
        if (!::ModuloDatos)
            return;
        // The groups are passed one per line and come back the same way, so breaks are converted
        // in both directions around the call.
        QString inicial = valor;
        QString grupos = ::ModuloDatos->SeleccionGruposAnalisis(opcion.mid(opcion.indexOf(u':') + 1),
                                                                inicial.replace(SaltoLinea, CRLF), QString());
        StringGrid->SetCells(1, fila, grupos.replace(CRLF, SaltoLinea));
    } else if (opcion.contains(QLatin1String("ELLIPSIS_VALORES"))) {
        SeleccionValores(fila, nombre, opcion);
    }
}

// Checks rows from the top and stops at the first wrong one, leaving the window open with that
// cell current. Rows without a name or a tie are skipped. The modal result is set only after the
// whole loop has passed.
void TfGENERINI::pbAceptarClick()
{
    StringGrid->CommitEditor();
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila) {
        const QString nombre = StringGrid->Cells(0, fila);
        const QString linea = LineaConexion(nombre);
        if (nombre.isEmpty() || linea.isEmpty())
            continue;
        const QString tabla = ExtraerElemento(0, linea, Separador);
        const QString valor = StringGrid->Cells(1, fila);
        if (tabla.contains(u'?')) {
            // The match is exact, case included: with "Rojo/Verde", "rojo" is refused. The split
            // keeps empty parts, so a list such as "/Rojo/Verde" also accepts a blank value.
            if (!ExtraerElemento(2, linea, Separador).split(u'/').contains(valor)) {
                MensajeAviso(QStringLiteral("¡El valor para el campo ") + NombreSeparado(nombre) +
                             QStringLiteral(" es incorrecto!"));
                StringGrid->setCurrentCell(fila, 1);
                return;
            }
        } else if (!ExtraerElemento(3, linea, Separador).contains(QLatin1String("NoValidar")) &&
                   !TModuloDatos::ExisteRegistroSinTabla(tabla, valor, QString())) {
            MensajeAviso(QStringLiteral("¡No existe el valor para el campo ") + NombreSeparado(nombre) +
                         QStringLiteral("!"));
            StringGrid->setCurrentCell(fila, 1);
            return;
        }
    }
    SetModalResult(mrOk);
}
