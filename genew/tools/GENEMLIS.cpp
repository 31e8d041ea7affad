/*
 * Shows a table that the caller has filled in a modal grid where the user can edit, filter, total
 * and accept its rows. The first show fits the columns and keeps a copy of the visible values,
 * which Restablecer later reloads through CargarFilas. Edits pass through ValidarFila, which
 * applies the calculation rules and then checks linked tables and range limits; the event filter,
 * the post handler and Aceptar all rely on it. In the "SeleccionDesdeHasta" mode each row stands
 * for one field of ListaCampos, with a lower and an upper value. Calculation rules are reduced to
 * plain numbers and worked out by the small text evaluator at the top. Cargando and Mostrado keep
 * the checks quiet while rows are being loaded or the form has not been shown yet.
 */
#include "genew/tools/GENEMLIS.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Both the rule splitter in AplicarReglas and EvaluarTerminos cut their text at these characters.
// A character added here also needs its own branch in EvaluarTerminos, which would otherwise take
// it for the plus sign of a new term. "#" rounds the left operand to a multiple of the right one.
const QString Operadores = QStringLiteral("+-*/#");

// Falls back to the raw name when the splitting gives nothing, so a caption built from it is not
// left blank.
QString NombreSeparado(const QString& Nombre)
{
    const QString separado = SepararPalabras(Nombre);
    return separado.isEmpty() ? Nombre : separado;
}

bool EsOperador(QChar c) { return Operadores.contains(c); }

// A number as the evaluator reads it back: plain digits, "." for decimals,
// never an exponent.
QString TextoNumero(double Valor)
{
    QString texto = QString::number(Valor, 'f', 10);
    if (texto.contains(u'.')) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.'))
            texto.chop(1);
    }
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

// "." or "," for decimals; false for anything else.
bool LeerNumero(QString Texto, double& Valor)
{
    Texto = Texto.trimmed();
    Texto.replace(u',', u'.');
    if (Texto.isEmpty())
        return false;
    for (QChar c : Texto)
        if (!c.isDigit() && c != u'.' && c != u'+' && c != u'-')
            return false;
    bool ok = false;
    Valor = Texto.toDouble(&ok);
    return ok && std::isfinite(Valor);
}

// Temporarily writable: the restore writes read-only columns too.
void EscribirCampo(TField* Campo, const QString& Valor)
{
    const bool soloLectura = Campo->ReadOnly();
    Campo->SetReadOnly(false);
    try {
        Campo->SetAsString(Valor);
    } catch (...) {
        Campo->SetReadOnly(soloLectura);
        throw;
    }
    Campo->SetReadOnly(soloLectura);
}

} // namespace

// Divides by the step, rounds and multiplies back: step 5 and value 7 give 1.4, then 1, then 5. A
// zero step returns the value unchanged, which avoids the division by zero. The step is the first
// argument, although in an expression it stands to the right of "#".
double RedondearAMultiplo(double Paso, double Valor)
{
    if (Paso == 0)
        return Valor;
    return static_cast<double>(Redondear(static_cast<long double>(Valor) / Paso) * Paso);
}

// Evaluates text without parentheses in one pass. "+" and "-" separate terms; inside a term "*",
// "/" and "#" have equal rank and run from left to right, so "10+7#5" is 10 plus 5, and "12/2*3"
// is 18. Empty text gives 0.
double EvaluarTerminos(const QString& Expresion)
{
    QString texto;
    for (QChar c : Expresion) {
        if (c.isSpace())
            continue;
        // Lets "x" stand for times, ":" for divided by and a comma for the decimal point. Names
        // must already have been replaced by numbers, since an "x" inside one would turn into "*".
        if (c == u'x' || c == u'X')
            c = u'*';
        else if (c == u':')
            c = u'/';
        else if (c == u',')
            c = u'.';
        texto += c;
    }
    // The loop below starts each term by consuming its sign, so the first term is given one when
    // it has none.
    if (!texto.startsWith(u'+') && !texto.startsWith(u'-'))
        texto.prepend(u'+');

    // Terms at "+" and "-"; a sign right after another operator belongs to
    // the number that follows it.
    double total = 0;
    int i = 0;
    const int n = static_cast<int>(texto.size());
    while (i < n) {
        const QChar signoTermino = texto[i++];
        double valor = 0;
        bool primero = true;
        // The first operand simply becomes the term's value; this setting only matters from the
        // second operand on, by which time it has been overwritten.
        QChar operacion = u'*';
        while (true) {
            QString factor;
            // Takes one sign as part of the operand, which makes "2*-3" equal -6 and "5--3" equal
            // 8. A second sign in a row would end the operand here.
            if (i < n && (texto[i] == u'+' || texto[i] == u'-'))
                factor += texto[i++];
            while (i < n && !EsOperador(texto[i]))
                factor += texto[i++];
            // An operand that cannot be read counts as 1, so "5*" stays 5 and an unknown word
            // standing alone is worth 1.
            double numero = 1;
            // Nothing at all where a term starts is no term ("5+" is 5).
            if (!LeerNumero(factor, numero))
                numero = primero && factor.isEmpty() ? 0 : 1;
            if (primero) {
                valor = numero;
                primero = false;
            } else if (operacion == u'*') {
                valor *= numero;
            } else if (operacion == u'/') {
                // Dividing by zero makes the term 0 instead of infinite: "8/0+2" is 2.
                const double cociente = valor / numero;
                valor = std::isfinite(cociente) ? cociente : 0;
            } else {
                valor = RedondearAMultiplo(numero, valor);
            }
            if (i < n && (texto[i] == u'*' || texto[i] == u'/' || texto[i] == u'#')) {
                operacion = texto[i++];
                continue;
            }
            // What stopped the operand is now "+", "-" or the end of the text, so the outer loop
            // can take the next character as a sign.
            break;
        }
        total += signoTermino == u'-' ? -valor : valor;
    }
    return total;
}

// Replaces the variables by their values, then solves the parentheses from the inside out and
// hands the flat remainder to EvaluarTerminos. Variables holds one "name=value" per line; the
// first "=" splits it, and lines with no "=" or no name are skipped. The replacement is plain text
// and case-sensitive.
double EvaluarExpresion(const QString& Expresion, const QString& Variables)
{
    QString texto = Expresion;
    QList<QPair<QString, QString>> variables;
    for (const QString& linea : Variables.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual > 0)
            variables.append({linea.left(igual).trimmed(), linea.mid(igual + 1).trimmed()});
    }
    // Longer names first, so that one name inside another stays whole.
    std::stable_sort(variables.begin(), variables.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [nombre, valor] : variables)
        if (!nombre.isEmpty())
            texto.replace(nombre, valor);

    // The first ")" and the last "(" before it enclose a group with no other group inside.
    // "2*(3+(4-1))" becomes "2*(3+3)", then "2*6", and ends as 12. A parenthesis without its
    // partner gives 0 for the whole expression, which also ends the loop.
    while (texto.contains(u'(') || texto.contains(u')')) {
        const qsizetype cierre = texto.indexOf(u')');
        const qsizetype apertura = cierre < 0 ? -1 : texto.lastIndexOf(u'(', cierre);
        if (cierre < 0 || apertura < 0)
            return 0;
        const double grupo = EvaluarTerminos(texto.mid(apertura + 1, cierre - apertura - 1));
        texto.replace(apertura, cierre - apertura + 1, TextoNumero(grupo));
        // A negative result after a minus leaves two signs, and the evaluator reads only one in
        // front of an operand after "*". "2*-(-3)" becomes "2*--3" and then "2*+3", which gives 6.
        texto.replace(QStringLiteral("--"), QStringLiteral("+"));
    }
    return EvaluarTerminos(texto);
}

// Builds the controls and wires the events, but does nothing that depends on the caller's
// settings. Those are assigned after construction, so the columns, totals and colours wait for the
// first showEvent.
TfGENEMLIS::TfGENEMLIS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEMLIS"));
    SetCaption(QStringLiteral("Mantenimiento de Lista"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsSizeable);

    Temporal = new TKVOTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    Temporal->Mostrar100Percent = true;
    Temporal->BeforeInsert = [this](TDataSet* DataSet) { TemporalBeforeInsert(DataSet); };
    Temporal->OnNewRecord = [this](TDataSet* DataSet) { TemporalNewRecord(DataSet); };
    Temporal->BeforePost = [this](TDataSet* DataSet) { TemporalBeforePost(DataSet); };
    // While CargarFilas rebuilds the table the totals would be recalculated for nothing; it does
    // so once at its end.
    Temporal->AfterDelete = [this](TDataSet*) {
        if (!Cargando)
            ActualizarTotales();
    };
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* nombre, const char* caption) {
        auto* m = new TMenuItem(this);
        m->SetName(QLatin1String(nombre));
        m->SetCaption(QString::fromUtf8(caption));
        PopupMenu1->Items()->Add(m);
        return m;
    };
    FiltrarRegistrosporValorIgualA = item("FiltrarRegistrosporValorIgualA", "Filtrar Registros por Valor &Igual a...");
    FiltrarRegistrosporValorDesde = item("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    FiltrarRegistrosporValorHasta = item("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    FiltrarRegistrosporValoresDesdeHasta =
        item("FiltrarRegistrosporValoresDesdeHasta", "&Filtrar Registros por Valores Desde-Hasta...");
    CancelarFiltros = item("CancelarFiltros", "&Cancelar Filtros");
    VerDetalle = item("VerDetalle", "&Ver Detalle");
    ListadoProgramable = item("ListadoProgramable", "Listado Programable...");
    ListadoProgramable->OnClick = [this](TComponent*) {
        if (ModuloDatos)
            ModuloDatos->ListadoProgramableDataSet(Temporal, Name(), Caption());
    };
    for (TMenuItem* m : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde, FiltrarRegistrosporValorHasta})
        m->OnClick = [this](TComponent* Sender) { FiltrarRegistrosporValorClick(Sender); };
    FiltrarRegistrosporValoresDesdeHasta->OnClick = [this](TComponent*) { FiltrarRegistrosporValoresDesdeHastaClick(); };
    CancelarFiltros->OnClick = [this](TComponent*) { CancelarFiltrosClick(); };
    VerDetalle->OnClick = [this](TComponent*) { VerDetalleClick(); };

    DBGrid1 = new TKVODBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->OnDblClick = [this](TComponent*) { DBGrid1DblClick(); };
    DBGrid1->OnDrawColumnCell = [this](TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol,
                                       TColumn* Column, TGridDrawState State) {
        DBGrid1DrawColumnCell(Sender, Canvas, Rect, DataCol, Column, State);
    };
    // Mouse presses arrive at the grid's viewport, keys at the grid.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    PanelTotales = new TPanel(this, this);
    PanelTotales->SetName(QStringLiteral("PanelTotales"));
    LBTextoTotales = new TLabel(this, PanelTotales);
    LBTextoTotales->SetName(QStringLiteral("LBTextoTotales"));
    LBTotales = new TLabel(this, PanelTotales);
    LBTotales->SetName(QStringLiteral("LBTotales"));
    LBTotales->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LBTextoTotales->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* totales = new QHBoxLayout(PanelTotales);
    totales->setContentsMargins(4, 0, 4, 0);
    totales->addWidget(LBTextoTotales, 1);
    totales->addWidget(LBTotales);

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbAceptar = new TButton(this, Panel1);
    pbAceptar->SetName(QStringLiteral("pbAceptar"));
    pbAceptar->SetCaption(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    connect(pbAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    pbRestablecer = new TButton(this, Panel1);
    pbRestablecer->SetName(QStringLiteral("pbRestablecer"));
    pbRestablecer->SetCaption(QStringLiteral("&Restablecer"));
    pbRestablecer->setToolTip(QStringLiteral("Restablecer los datos originales"));
    connect(pbRestablecer, &QPushButton::clicked, this, [this] { Restablecer(); });
    pbCancelar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin asignar los datos"));
    // Centred, 2 pixels apart, whether "&Restablecer" shows or not.
    auto* botones = new QHBoxLayout(Panel1);
    botones->setSpacing(2);
    botones->addStretch(1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbRestablecer);
    botones->addWidget(pbCancelar);
    botones->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(DBGrid1, 1);
    capas->addWidget(PanelTotales);
    capas->addWidget(Panel1);

    resize(560, 380);
    AplicarGeometriaDialogo(this, GeometriaGENEMLIS);
    // Order matters here: the position and size are noted before ConfigurarForm may change them,
    // and GeometriaCreacion is taken afterwards. hideEvent compares with the second and stores the
    // first when the user has not moved or resized the window.
    PrevFormLeft = x();
    PrevFormTop = y();
    PrevFormWidth = width();
    PrevFormHeight = height();
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    GuardarGeometriaDialogo(this, GeometriaGENEMLIS);
    GeometriaCreacion = GeometriaGENEMLIS;
    fGENEMLIS = this;
}

// The filters come off while this object is still whole, because the grid is destroyed later than
// this body runs. The global pointer is cleared only if it still refers to this form, as a form
// created later may have replaced it.
TfGENEMLIS::~TfGENEMLIS()
{
    DBGrid1->removeEventFilter(this);
    DBGrid1->viewport()->removeEventFilter(this);
    if (TecladoNumericoActivado == QLatin1String("SI") && fGENEINIC)
        fGENEINIC->DesactivarKeyPad();
    if (fGENEMLIS == this)
        fGENEMLIS = nullptr;
}

// In this mode the cells ValorDesde and ValorHasta hold the limits of the field that the row's
// line number picks from ListaCampos.
bool TfGENEMLIS::ModoRango() const { return TipoInterfaz == QLatin1String("SeleccionDesdeHasta"); }

// Covers a changed row and a new one alike; both hold values not yet posted.
bool TfGENEMLIS::EnEdicion() const { return Temporal->State() == dsEdit || Temporal->State() == dsInsert; }

// Saved rows carry no column names: showEvent writes their values in this order and CargarFilas
// reads them back by position. Columns without a field are left out, so callers may use Field()
// without testing it.
QList<TColumn*> TfGENEMLIS::ColumnasVisibles() const
{
    QList<TColumn*> columnas;
    for (int i = 0; i < DBGrid1->Columns()->Count(); ++i)
        if (TColumn* c = DBGrid1->Columns()->Items(i); c->Visible() && c->Field())
            columnas << c;
    return columnas;
}

// EAbort stops the insert. CargarFilas has to set PermitirInsercion for a while, since its own
// rows come through here too.
void TfGENEMLIS::TemporalBeforeInsert(TDataSet*)
{
    if (!PermitirInsercion)
        throw EAbort();
}

void TfGENEMLIS::TemporalNewRecord(TDataSet* DataSet)
{
    if (!PermitirInsercion)
        throw EAbort();
    // Numbers start at 1 and are not reused after a deletion. In range mode this number less one
    // is the row's position in ListaCampos, so the caller's rows have to be added in the order of
    // that list.
    if (TField* linea = DataSet->FindField(QStringLiteral("GENEMLISLinea")))
        linea->SetAsInteger(++UltimaLinea);
}

// Last barrier for a row posted by any route, for example when the grid moves to another row; the
// exception keeps it unposted.
void TfGENEMLIS::TemporalBeforePost(TDataSet*)
{
    // The caller fills the table before showing the form: only the user's
    // rows are checked.
    if (Cargando || !Mostrado || !isVisible())
        return;
    if (!ValidarFila())
        throw EAbort();
}

// ---------------------------------------------------------------- checks

bool TfGENEMLIS::ValidarFila()
{
    if (!EnEdicion())
        return true;
    TField* actual = DBGrid1->SelectedField();
    if (!actual)
        return true;
    AplicarReglas(actual);
    return ComprobarConexiones(actual) && ComprobarRango(actual);
}

// Runs the rules written as "column:target>expression" whose column is the one being edited. With
// "Unidades:Importe->Unidades*Precio", 3 units and a price of 2.5, the text becomes "3*2.5" and
// Importe receives 7.5. Rules run in list order, so a later one sees what an earlier one wrote.
// Lines with no ":" or ">" and unknown targets are skipped.
bool TfGENEMLIS::AplicarReglas(TField* Actual)
{
    for (int r = 0; r < ListaReglasCalculo.Count(); ++r) {
        const QString linea = ListaReglasCalculo.Strings(r);
        const qsizetype dosPuntos = linea.indexOf(u':');
        if (dosPuntos < 0 || linea.left(dosPuntos).trimmed().compare(Actual->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        QString regla = linea.mid(dosPuntos + 1);
        // Accepts both arrows by reducing "->" to ">". Otherwise the "-" would stay at the end of
        // the target's name and the column would not be found.
        regla.replace(QStringLiteral("->"), QStringLiteral(">"));
        const qsizetype mayor = regla.indexOf(u'>');
        if (mayor < 0)
            continue;
        TField* destino = Temporal->FindField(regla.left(mayor).trimmed());
        const QString expresion = regla.mid(mayor + 1).trimmed();
        if (!destino)
            continue;
        try {
            // "Copiar" moves the text as it is, without the evaluator, which makes it the rule to
            // use for values that are not numbers.
            if (expresion.compare(QLatin1String("Copiar"), Qt::CaseInsensitive) == 0) {
                destino->SetAsString(Actual->AsString());
                continue;
            }
            // Each operand a number, a column's current value or 0; the
            // operators and parentheses stay where they are.
            QString texto;
            QString operando;
            // Turns the name gathered so far into a number and empties the buffer. Nothing is
            // added between two adjacent symbols, as in ")*". An unknown column, a null or a value
            // that is not a number counts as 0. Because names are cut at the operators, a column
            // whose name contains one cannot be used in a rule.
            auto cerrarOperando = [&] {
                const QString nombre = operando.trimmed();
                operando.clear();
                if (nombre.isEmpty())
                    return;
                double valor = 0;
                if (LeerNumero(nombre, valor)) {
                    texto += nombre;
                    return;
                }
                valor = 0;
                if (TField* campo = Temporal->FindField(nombre)) {
                    try {
                        valor = campo->IsNull() ? 0 : campo->AsFloat();
                    } catch (const std::exception&) {
                        valor = 0;
                    }
                }
                texto += TextoNumero(valor);
            };
            for (QChar c : expresion) {
                if (EsOperador(c) || c == u'(' || c == u')') {
                    cerrarOperando();
                    texto += c;
                } else {
                    operando += c;
                }
            }
            // The last operand has no operator after it to close it.
            cerrarOperando();
            const double resultado = EvaluarExpresion(texto, QString());
            // Text columns get the decimal separator of the current settings in place of the
            // evaluator's point; the others receive the number itself.
            if (destino->DataType() == ftString || destino->DataType() == ftMemo)
                destino->SetAsString(TextoNumero(resultado).replace(u'.', FormatSettings().DecimalSeparator));
            else
                destino->SetAsFloat(resultado);
        } catch (const std::exception&) {
            // A value the target refuses leaves it as it was.
        }
    }
    return true;
}

// Each entry reads "table>column", with an optional third part used by the double click. An empty
// value passes, so a linked column may be left blank. The first table without a matching record
// shows the warning and ends the check.
bool TfGENEMLIS::ComprobarConexiones(TField* Actual)
{
    const QString valor = Actual->AsString();
    if (valor.isEmpty())
        return true;
    for (int i = 0; i < ListaTablasConexion.Count(); ++i) {
        const QString linea = ListaTablasConexion.Strings(i);
        if (ExtraerElemento(1, linea, QStringLiteral(">")).compare(Actual->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString tabla = ExtraerElemento(0, linea, QStringLiteral(">"));
        if (tabla.isEmpty() || TModuloDatos::ExisteRegistroSinTabla(tabla, valor, QStringLiteral("ClaveParcial")))
            continue;
        MensajeAviso(QStringLiteral("¡No existe el registro!"));
        return false;
    }
    return true;
}

QString TfGENEMLIS::CampoDeFilaRango() const
{
    TField* linea = Temporal->FindField(QStringLiteral("GENEMLISLinea"));
    const int fila = linea ? linea->AsInteger() - 1 : -1;
    if (fila < 0 || fila >= ListaCampos.Count())
        return QString();
    return ListaCampos.Strings(fila);
}

// Applies only to ValorDesde and ValorHasta in range mode and checks the text by the field's
// declared type. Fields with type ftString, or with no definition, accept anything.
bool TfGENEMLIS::ComprobarRango(TField* Actual)
{
    if (!ModoRango())
        return true;
    const bool desde = Actual->FieldName() == QLatin1String("ValorDesde");
    if (!desde && Actual->FieldName() != QLatin1String("ValorHasta"))
        return true;
    TField* hasta = Temporal->FindField(QStringLiteral("ValorHasta"));
    // A lower limit typed into an existing row is also written as the upper one, so a single value
    // needs typing only once. To get a wider range the upper limit is filled in second, because
    // editing the lower one again overwrites it.
    const bool copiar = desde && Temporal->State() == dsEdit && hasta;
    QString valor = Actual->AsString();
    if (copiar)
        hasta->SetAsString(valor);

    const QString definicion = CampoDeFilaRango();
    const QString campo = ExtraerElemento(0, definicion, QStringLiteral(",")).trimmed();
    const QString tipo = ExtraerElemento(1, definicion, QStringLiteral(",")).trimmed();
    if (definicion.isEmpty() || tipo == QLatin1String("ftString"))
        return true;
    // Keeps both limits written alike when the checked value is reformatted, since the copy above
    // was made from the text as typed.
    auto asignar = [&](const QString& texto) {
        Actual->SetAsString(texto);
        if (copiar)
            hasta->SetAsString(texto);
    };
    // Blanking either limit clears both, so the row stops limiting its field.
    if (valor.trimmed().isEmpty()) {
        Temporal->FieldByName(QStringLiteral("ValorDesde"))->SetAsString(QString());
        if (hasta)
            hasta->SetAsString(QString());
        return true;
    }
    const QString nombre = AbreviarTexto(Actual->FieldName(), 1) + u' ' + campo;
    if (tipo == QLatin1String("ftInteger") || tipo == QLatin1String("ftSmallInt"))
        return ValidarEntero(valor, nombre);
    if (tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftBCD"))
        return ValidarReal(valor, nombre);
    if (tipo == QLatin1String("ftDateTime")) {
        // A date-time field counts as a time when its name contains "Hora", with that capital
        // letter; otherwise it is checked as a date.
        if (campo.contains(QLatin1String("Hora")))
            return ValidarHora(valor, nombre);
        if (!ValidarFecha(valor, nombre))
            return false;
        // Rewrites the accepted date in the short format, so the stored text is uniform whichever
        // way the user typed it.
        TDateTime fecha = 0;
        if (TryStrToDate(valor, fecha))
            asignar(FormatDateTime(FormatSettings().ShortDateFormat, fecha));
    }
    return true;
}

// False means the user has to stay in the cell; eventFilter then swallows the key or click that
// would have left it.
bool TfGENEMLIS::DBGrid1ColExit()
{
    if (!Mostrado || Cargando || !EnEdicion())
        return true;
    return ValidarFila();
}

// ---------------------------------------------------------------- commands

void TfGENEMLIS::Aceptar()
{
    if (EnEdicion()) {
        if (!ValidarFila())
            return;
        try {
            Temporal->Post();
        } catch (const std::exception&) {
            return;
        }
    }
    SetModalResult(mrOk);
}

// On a read-only grid the double click picks the row and closes the form as accepted. Otherwise it
// offers the values of the table linked to the column and writes the chosen one into the cell,
// leaving the row in edit so that the usual checks still apply.
void TfGENEMLIS::DBGrid1DblClick()
{
    if (DBGrid1->ReadOnly()) {
        SetModalResult(mrOk);
        return;
    }
    TField* actual = DBGrid1->SelectedField();
    if (!actual || Temporal->IsEmpty())
        return;
    QString columna = actual->FieldName();
    if (ModoRango()) {
        if (columna != QLatin1String("ValorDesde") && columna != QLatin1String("ValorHasta"))
            return;
        // The links name the real field, not ValorDesde or ValorHasta, so the row's definition
        // supplies the name to look for.
        columna = ExtraerElemento(0, CampoDeFilaRango(), QStringLiteral(",")).trimmed();
    }
    for (int i = 0; i < ListaTablasConexion.Count(); ++i) {
        const QString linea = ListaTablasConexion.Strings(i);
        if (ExtraerElemento(1, linea, QStringLiteral(">")).compare(columna, Qt::CaseInsensitive) != 0)
            continue;
        const QString tabla = ExtraerElemento(0, linea, QStringLiteral(">"));
        try {
            QString elegido;
            // A "?" as third part opens the search through BuscarDatos; without it the user picks
            // from a plain list. Cancelling or choosing nothing moves on to the next link of the
            // same column and leaves the cell alone.
            if (ExtraerElemento(2, linea, QStringLiteral(">")).trimmed() == QLatin1String("?")) {
                Variant valores;
                if (!BuscarDatos(tabla, 0, QString(), valores))
                    continue;
                elegido = VariantATexto(valores);
            } else {
                if (!ModuloDatos || !fGENEINIC)
                    continue;
                const QString lista = ModuloDatos->ListaParaComboBox(tabla, columna, QString(), QString(), QString());
                elegido = fGENEINIC->SeleccionOpciones(QStringLiteral("Titulo=Selección de ") + NombreSeparado(columna) +
                                                           CRLF + QStringLiteral("Modo=Normal"),
                                                       lista);
                if (elegido == QLatin1String("Cancelar"))
                    elegido.clear();
            }
            if (elegido.isEmpty())
                continue;
            // A row already being edited keeps its other changes; only a row at rest has to be
            // opened first.
            if (!EnEdicion())
                Temporal->Edit();
            actual->SetAsString(elegido);
        } catch (const std::exception&) {
        }
    }
}

// Replaces the whole contents of the table. Cargando silences the row checks and PermitirInsercion
// opens the insert handlers; both are reset after the catch, so a failure half way does not leave
// them changed. Values go to the visible columns by position, and surplus values or columns are
// ignored.
void TfGENEMLIS::CargarFilas(const QList<QStringList>& Filas, const QString& Mensaje)
{
    const QList<TColumn*> columnas = ColumnasVisibles();
    const bool permitir = PermitirInsercion;
    Cargando = true;
    PermitirInsercion = true;
    TModuloDatos::MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Carga de datos"), Mensaje, QString());
    try {
        // An unfinished edit is dropped, not posted, because its row is about to disappear.
        if (EnEdicion())
            Temporal->Cancel();
        Temporal->DisableControls();
        // Every row goes, also those a filter hides.
        Temporal->EmptyTable();
        TModuloDatos::RefrescarTabla(Temporal, QString());
        // Goes back to zero before the first Append, so that TemporalNewRecord numbers the rows
        // from 1 again and they match ListaCampos in range mode.
        UltimaLinea = 0;
        for (int i = 0; i < Filas.size(); ++i) {
            TModuloDatos::MensajeProgreso(QString(), QString(),
                                          QStringLiteral("Cargando") + QString::number(i + 1) + u'/' +
                                              QString::number(Filas.size()),
                                          QString());
            try {
                Temporal->Append();
                for (int j = 0; j < columnas.size() && j < Filas[i].size(); ++j)
                    EscribirCampo(columnas[j]->Field(), Filas[i][j]);
                Temporal->Post();
            } catch (const std::exception&) {
                // A row that cannot be restored is left out.
                if (EnEdicion())
                    Temporal->Cancel();
            }
        }
    } catch (const std::exception&) {
    }
    Temporal->EnableControls();
    TModuloDatos::MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    PermitirInsercion = permitir;
    Cargando = false;
    Temporal->First();
    ActualizarTotales();
}

void TfGENEMLIS::Restablecer()
{
    // A working copy: the limits are put into it, while DatosOriginales keeps the first values for
    // a later reset.
    QList<QStringList> filas = DatosOriginales;
    QString mensaje = QStringLiteral("Cargando...");
    if (ModoRango()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Desea restablecer los datos a sus valores límite?"), QStringLiteral("NO"),
                            respuesta);
        // Any other answer still reloads the rows, but with the values they had at the first show.
        if (respuesta == QLatin1String("SI")) {
            mensaje = QStringLiteral("Restableciendo...");
            // The visible columns: the field, then its limits.
            for (int i = 0; i < filas.size(); ++i) {
                // Limits are written "from|to": "1|999" gives 1 for ValorDesde and 999 for
                // ValorHasta. A row with no entry in the list gets both blank. This relies on the
                // visible columns being the field, ValorDesde and ValorHasta, in that order.
                const QString limites = i < ListaValoresLimite.Count() ? ListaValoresLimite.Strings(i) : QString();
                filas[i] = {filas[i].value(0), limites.section(u'|', 0, 0), limites.section(u'|', 1, 1)};
            }
        }
    }
    CargarFilas(filas, mensaje);
}

// Adds up each column named in CamposTotalizadores over the rows of the table and writes one line
// per column. It leaves the cursor on the first row, so the user's position is lost. During an
// edit it does nothing, because walking through the table would leave the row being edited.
void TfGENEMLIS::ActualizarTotales()
{
    if (PanelTotales->isHidden() || CamposTotalizadores.isEmpty() || EnEdicion())
        return;
    // One line of 15 pixels per name: "Base;Cuota" has one separator and gives 30.
    PanelTotales->setFixedHeight(15 * static_cast<int>(CamposTotalizadores.count(u';')) + 15);
    QStringList textos, importes;
    const QStringList campos = CamposTotalizadores.split(u';');
    QList<double> sumas(campos.size(), 0.0);
    Temporal->DisableControls();
    try {
        for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
            for (int i = 0; i < campos.size(); ++i) {
                TField* campo = Temporal->FindField(campos[i].trimmed());
                if (!campo)
                    continue;
                // The inner try costs only the value that cannot be read as a number; the rest of
                // the column still counts.
                try {
                    sumas[i] += campo->IsNull() ? 0 : campo->AsFloat();
                } catch (const std::exception&) {
                }
            }
        }
    } catch (const std::exception&) {
    }
    for (int i = 0; i < campos.size(); ++i) {
        textos << QStringLiteral("Total ") + NombreSeparado(campos[i].trimmed()) + QStringLiteral(": ");
        importes << FormatFloat(QStringLiteral("#,##0.00"), sumas[i]) + QString(7, u' ');
    }
    // Both labels get their lines in the same order, which is what keeps each amount beside its
    // text.
    LBTextoTotales->SetCaption(textos.join(u'\n'));
    LBTotales->SetCaption(importes.join(u'\n'));
    Temporal->First();
    Temporal->EnableControls();
}

// Paints date cells and, when the table has an EstiloLinea column, the cells of styled rows; for
// the others it returns without painting. EstiloLinea holds "text colour,font style,background",
// and an empty colour leaves that part as the canvas has it.
void TfGENEMLIS::DBGrid1DrawColumnCell(TDBGrid*, TCanvas& Canvas, const QRect& Rect, int, TColumn* Column,
                                       int State)
{
    TField* campo = Column ? Column->Field() : nullptr;
    if (!campo)
        return;
    TField* estilo = Temporal->FindField(QStringLiteral("EstiloLinea"));
    const bool fecha = campo->DataType() == ftDateTime;
    if (!estilo && !fecha)
        return;
    QString texto;
    if (fecha)
        TModuloDatos::GetTextFecha(campo, texto, true);
    else
        texto = campo->DisplayText();
    if (estilo) {
        const QString valor = estilo->AsString();
        const QString frente = ExtraerElemento(0, valor, QStringLiteral(",")).trimmed();
        const QString forma = ExtraerElemento(1, valor, QStringLiteral(",")).trimmed();
        const QString fondo = ExtraerElemento(2, valor, QStringLiteral(",")).trimmed();
        auto mejor = [](TColor c) { return fGENEINIC ? fGENEINIC->GetBetterColor(c) : c; };
        if (!frente.isEmpty())
            Canvas.SetFontColor(mejor(ColorDeNombreONumero(frente)));
        QFont fuente = Canvas.Font();
        switch (EstiloFuenteDeNombre(forma)) {
        case fsBold: fuente.setBold(true); break;
        case fsItalic: fuente.setItalic(true); break;
        case fsUnderline: fuente.setUnderline(true); break;
        case fsStrikeOut: fuente.setStrikeOut(true); break;
        default: break;
        }
        Canvas.SetFont(fuente);
        // The current cell keeps its highlight.
        if (!fondo.isEmpty() && !(State & gdSelected))
            Canvas.SetBrushColor(mejor(ColorDeNombreONumero(fondo)));
    }
    // The background goes down first, as it would cover the text. The measuring follows the font
    // change because bold text is wider and would otherwise be cut or aligned wrongly.
    Canvas.FillRect(Rect);
    const QFontMetrics medida(Canvas.Font());
    const QRect interior = Rect.adjusted(2, 0, -2, 0);
    // Line breaks and repeated spaces become single spaces, so a long memo shows as one line with
    // an ellipsis at its end.
    const QString visible = medida.elidedText(texto.simplified(), Qt::ElideRight, std::max(0, interior.width()));
    int x = interior.left();
    // QRect::right() is the last pixel inside, hence the + 1. In a cell from 0 with width 100 the
    // inner area ends at 97, so a text 30 wide starts at 68 and fills up to 97.
    if (Column->Alignment() == taRightJustify)
        x = interior.right() + 1 - medida.horizontalAdvance(visible);
    else if (Column->Alignment() == taCenter)
        x = interior.left() + (interior.width() - medida.horizontalAdvance(visible)) / 2;
    Canvas.TextRect(Rect, x, Rect.top() + (Rect.height() - medida.height()) / 2, visible);
}

// The totals are recalculated only when the call reports that a filter was applied.
void TfGENEMLIS::FiltrarRegistrosporValorClick(TComponent* Sender)
{
    if (fGENEINIC && fGENEINIC->FiltrarRegistrosporValorClick(Sender, DBGrid1, QString()))
        ActualizarTotales();
}

void TfGENEMLIS::FiltrarRegistrosporValoresDesdeHastaClick()
{
    if (!fGENEINIC)
        return;
    QString opciones;
    // With whole-row selection there is no single current column to filter by, so the user first
    // picks one from a list without the internal line number. Cancelling here leaves the filters
    // as they were.
    if (DBGrid1->Options().testFlag(TDBGrid::dgRowSelect)) {
        QStringList columnas;
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            const QString nombre = DBGrid1->Columns()->Items(i)->FieldName();
            if (!nombre.isEmpty() && nombre != QLatin1String("GENEMLISLinea"))
                columnas << nombre;
        }
        const QString elegido = fGENEINIC
                                    ->SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo") + CRLF +
                                                            QStringLiteral("Formato=0,0,400,0"),
                                                        columnas.join(CRLF))
                                    .section(CRLF, 0, 0)
                                    .trimmed();
        if (elegido.isEmpty() || elegido == QLatin1String("Cancelar"))
            return;
        opciones = QStringLiteral("Campo=") + elegido;
    }
    bool filtrado = fGENEINIC->FiltrarRegistrosporValorClick(FiltrarRegistrosporValorDesde, DBGrid1, opciones);
    // The call stands before "||" so that the upper limit is asked for even when the lower one has
    // already set a filter.
    filtrado = fGENEINIC->FiltrarRegistrosporValorClick(FiltrarRegistrosporValorHasta, DBGrid1, opciones) || filtrado;
    if (filtrado)
        ActualizarTotales();
}

// The totals are recalculated even if clearing the filter fails, so they reflect whatever rows
// remain in view.
void TfGENEMLIS::CancelarFiltrosClick()
{
    try {
        Temporal->SetFiltered(false);
        Temporal->SetFiltroUsuario(QString());
    } catch (const std::exception&) {
    }
    ActualizarTotales();
}

// Only memo columns open the detail window, since their text may not fit in a cell.
void TfGENEMLIS::VerDetalleClick()
{
    TField* campo = DBGrid1->SelectedField();
    if (!campo || campo->DataType() != ftMemo)
        return;
    MostrarDetalle(campo->AsString(), QStringLiteral("Detalle del campo ") + NombreSeparado(campo->FieldName()),
                   QString());
}

// ---------------------------------------------------------------- showing

void TfGENEMLIS::AjustarColumnas()
{
    if (!OpcionNoRedimensionarDBGrid) {
        TModuloDatos::RedimensionarDBGrid(DBGrid1, QString());
        return;
    }
    const QFontMetrics medida(DBGrid1->font());
    for (TColumn* c : ColumnasVisibles())
        c->SetWidth(medida.horizontalAdvance(QString(std::max(1, AnchoCampo(c->Field())), u'Z')));
}

// The preparation runs once, at the first show, because only then are the caller's fields, columns
// and rows in place. Later shows keep the user's grid and the first copy of the data.
void TfGENEMLIS::showEvent(QShowEvent* event)
{
    if (!Mostrado) {
        if (TecladoNumericoActivado == QLatin1String("SI")) {
            QFont fuente = DBGrid1->font();
            fuente.setPointSize(TfGENEINIC::ScaleValue(14));
            DBGrid1->setFont(fuente);
        }
        if (DBGrid1->ReadOnly())
            DBGrid1->SetColor(ColorFondoInfo);
        // Range rows hold limits of different fields, so adding them up or filtering them would
        // mean nothing.
        if (ModoRango()) {
            PanelTotales->setVisible(false);
            DBGrid1->SetPopupMenu(nullptr);
        } else {
            PanelTotales->setVisible(!CamposTotalizadores.isEmpty());
        }
        AjustarColumnas();
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            TColumn* c = DBGrid1->Columns()->Items(i);
            c->Title().SetCaption(AbreviarTexto(c->FieldName(), 1));
            if (auto* numero = dynamic_cast<TNumericField*>(c->Field());
                numero && (numero->DataType() == ftFloat || numero->DataType() == ftBCD))
                numero->SetDisplayFormat(TfGENEINIC::ReasignaPlantilla(numero->FieldName()));
        }
        // The grid's layout is read before ConfigurarAspecto and put back after it, so the widths
        // and titles set above survive that call.
        const QString configuracion = TModuloDatos::GetConfiguracionGrid(DBGrid1);
        DatosOriginales.clear();
        const QList<TColumn*> columnas = ColumnasVisibles();
        // Values are kept as text, the form in which EscribirCampo writes them back. The walk ends
        // on the first row, with the grid's updates held off meanwhile.
        if (Temporal->Active()) {
            Temporal->DisableControls();
            for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
                QStringList fila;
                for (TColumn* c : columnas)
                    fila << c->Field()->AsString();
                DatosOriginales << fila;
            }
            Temporal->First();
            Temporal->EnableControls();
        }
        if (fGENEINIC)
            fGENEINIC->ConfigurarAspecto(this);
        if (!configuracion.isEmpty())
            TModuloDatos::SetConfiguracionGrid(DBGrid1, configuracion);
        TfGENEINIC::SetInternacionalizacion(this, QString());
        // From here on the row checks, the event filter and the resizing of columns are active.
        Mostrado = true;
        ActualizarTotales();
    }
    TForm::showEvent(event);
    pbAceptar->setFocus();
}

// Leaves the geometry in the shared GeometriaGENEMLIS for the next form of this kind. The
// constructor applies that value before ConfigurarForm runs, which is why it has to be stored
// unscaled.
void TfGENEMLIS::hideEvent(QHideEvent* event)
{
    // Unchanged, the geometry it was created with; otherwise where the user
    // left it, at the design scale.
    const TGeometriaDialogo actual{x(), y(), width(), height()};
    if (actual.Left == GeometriaCreacion.Left && actual.Top == GeometriaCreacion.Top &&
        actual.Width == GeometriaCreacion.Width && actual.Height == GeometriaCreacion.Height)
        GeometriaGENEMLIS = {PrevFormLeft, PrevFormTop, PrevFormWidth, PrevFormHeight};
    else
        GeometriaGENEMLIS = {TfGENEINIC::UnscaleValue(actual.Left), TfGENEINIC::UnscaleValue(actual.Top),
                             TfGENEINIC::UnscaleValue(actual.Width), TfGENEINIC::UnscaleValue(actual.Height)};
    TForm::hideEvent(event);
}

// Before the first show the columns are not ready, and AjustarColumnas will fit them then.
void TfGENEMLIS::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    if (Mostrado && !OpcionNoRedimensionarDBGrid)
        TModuloDatos::RedimensionarDBGrid(DBGrid1, QString());
}

// Stops the user from leaving a cell with a wrong value. Returning true swallows the event, so the
// grid does not move and the edit stays open; keys that only change the text go through unchecked.
bool TfGENEMLIS::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched != DBGrid1 && watched != DBGrid1->viewport()) || !Mostrado || Cargando)
        return TForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Leaving the column or the row: the row must pass its checks.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!DBGrid1ColExit())
                return true;
            break;
        default: break;
        }
        break;
    }
    // The click is checked before the grid learns which cell was hit, so even a click in the same
    // cell has to pass.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!DBGrid1ColExit())
            return true;
        break;
    case QEvent::FocusOut:
        // A loss of focus cannot be refused, so a valid row is posted and a wrong one calls the
        // focus back. The call waits for the event loop because the focus is still changing at
        // this moment, and it is dropped if the grid is destroyed first.
        if (EnEdicion()) {
            if (!ValidarFila()) {
                QTimer::singleShot(0, DBGrid1, [g = DBGrid1] { g->setFocus(); });
            } else {
                // A failed post leaves the row in edit, and Aceptar will try it again.
                try {
                    Temporal->Post();
                } catch (const std::exception&) {
                }
            }
        }
        break;
    default: break;
    }
    return TForm::eventFilter(watched, event);
}
