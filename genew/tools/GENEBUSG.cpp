/*
 * Searches one table or view in a modal form. Search text and field filters are turned into a
 * SELECT, its rows are copied into a client dataset that the grid shows and sorts, and the
 * accepted rows leave as lines of text. EjecutarBusquedaGeneral is the way in: it prepares the one
 * shared form, fGENEBUSG, with table, connection, columns and stored settings before showing it,
 * and closing writes the settings back. The start of the text ("*", "&" or "Buscar en ") carries
 * the search mode, so text, mode button and label have to change together.
 */
#include "genew/tools/GENEBUSG.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/Variant.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ClaveDatosBusqueda = QStringLiteral("DatosBusquedaG");
// These names are labels in the settings editor and lookup keys in Configuracion, and the tags of
// the stored text are derived from them. A changed wording may leave settings already saved
// unread.
const QString NMR = QStringLiteral("Número Máximo de Registros a Mostrar");
const QString TEM = QStringLiteral("Tiempo de Espera Máximo");
const QString MBD = QStringLiteral("Modalidad de Búsqueda por Defecto");
const QString MRS = QStringLiteral("Mostrar Resultados Siempre");
const QString FRE = QStringLiteral("Formato de Rejilla");
const QChar Negacion = u'¬';
const QString PrefijoLimitada = QStringLiteral("Buscar en ");

QString Literal(const QString& Valor)
{
    return EntrecomillarSQL(Valor);
}

bool EsTextoLimitado(const QString& Texto)
{
    // Both marks are needed: "Buscar en Nombre>> ana" is limited, "Buscar en Nombre" is not.
    // TextoABuscarChange looks at the prefix alone.
    return Texto.startsWith(PrefijoLimitada) && Texto.contains(QLatin1String(">>"));
}

// The column part of a limited text: "Buscar en " column ">>".
QString ColumnaLimitada(const QString& Texto)
{
    return Texto.mid(PrefijoLimitada.size()).section(QStringLiteral(">>"), 0, 0).trimmed();
}

QString Nombre(const QString& Linea)
{
    return Linea.section(u',', 0, 0).trimmed();
}

// The value of Linea "name=value" lines, by name.
QString ValorLinea(const QStringList& Lineas, const QString& Nombre)
{
    // Names must match exactly, upper and lower case included, and the first match wins. The value
    // keeps further "=" signs. A missing name and an empty value both give an empty text, so
    // callers can't tell them apart.
    for (const QString& l : Lineas)
        if (l.section(u'=', 0, 0) == Nombre)
            return l.section(u'=', 1);
    return {};
}

// Lower case, accents off, then every vowel a class that matches it with and
// without accent.
QString PatronVocales(const QString& Texto)
{
    QString resultado;
    // "Día" becomes "d[ií][aá]", character classes that LIKE understands. Commas, "&" and "¬" pass
    // through unchanged, which lets CondicionTextoBusqueda split and read the words after this
    // conversion.
    for (QChar c : Texto.toLower()) {
        switch (c.unicode()) {
        case u'a': case u'á': resultado += QStringLiteral("[aá]"); break;
        case u'e': case u'é': resultado += QStringLiteral("[eé]"); break;
        case u'i': case u'í': resultado += QStringLiteral("[ií]"); break;
        case u'o': case u'ó': resultado += QStringLiteral("[oó]"); break;
        case u'u': case u'ú': resultado += QStringLiteral("[uú]"); break;
        default: resultado += c;
        }
    }
    return resultado;
}

// From, to or pattern of one filter value (its "¬" already removed).
struct Rango {
    // Equality has no flag of its own: it is desde and hasta with the same value. A pattern sets
    // neither of the two.
    bool desde = false, hasta = false, patron = false;
    QString valorDesde, valorHasta, valorPatron;
};

Rango RangoFiltro(const QString& Valor)
{
    // The tests run in order and the first that fits decides. ">10" is from 10, "<10" up to 10,
    // "5..9" both ends, "ab**" the pattern "ab%", and a plain "7" runs from 7 to 7. The bounds are
    // inclusive, since CondicionFiltroCampos writes them as >= and <=.
    Rango r;
    if (Valor.startsWith(u'>')) {
        r.desde = true;
        r.valorDesde = Valor.mid(1);
    } else if (Valor.startsWith(u'<')) {
        r.hasta = true;
        r.valorHasta = Valor.mid(1);
    } else if (Valor.contains(QLatin1String(".."))) {
        r.desde = r.hasta = true;
        r.valorDesde = Valor.section(QStringLiteral(".."), 0, 0);
        r.valorHasta = Valor.section(QStringLiteral(".."), 1);
    } else if (Valor.contains(QLatin1String("**"))) {
        r.patron = true;
        r.valorPatron = QString(Valor).replace(QStringLiteral("**"), QStringLiteral("%"));
    } else {
        r.desde = r.hasta = true;
        r.valorDesde = r.valorHasta = Valor;
    }
    return r;
}

} // namespace

// Built from the constants above; within one source file such objects are initialised from top to
// bottom, so this must stay below them. It also names the settings CargarConfiguracion looks for
// and gives the value of those that were never saved.
const QString TfGENEBUSG::ConfiguracionInicial = NMR + QStringLiteral("=100") + CRLF + TEM + QStringLiteral("=5") +
    CRLF + MBD + QStringLiteral("=Auto") + CRLF + MRS + QStringLiteral("=NO") + CRLF + FRE + QStringLiteral("=Auto");

TfGENEBUSG::TfGENEBUSG(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBUSG"));
    SetCaption(QStringLiteral("Búsqueda General"));
    SetPosition(TPosition::poMainFormCenter);
    const auto rapido = [this](QWidget* Padre, const QString& Nombre, const QString& Texto, const QString& Ayuda) {
        auto* boton = new TSpeedButton(this, Padre);
        boton->SetName(Nombre);
        boton->SetCaption(Texto);
        boton->setToolTip(Ayuda);
        boton->setFocusPolicy(Qt::NoFocus);
        return boton;
    };

    PanelToolBar = new TPanel(this, this);
    PanelToolBar->SetName(QStringLiteral("PanelToolBar"));
    pbConfigurar = rapido(PanelToolBar, QStringLiteral("pbConfigurar"), QStringLiteral("Configurar"),
                          QStringLiteral("Configurar la búsqueda"));
    pbImprimir = rapido(PanelToolBar, QStringLiteral("pbImprimir"), QStringLiteral("Imprimir"),
                        QStringLiteral("Listado Programable del resultado de la búsqueda"));
    pbAyuda_BusquedaGeneral = rapido(PanelToolBar, QStringLiteral("pbAyuda_BusquedaGeneral"), QStringLiteral("Ayuda"),
                                     QStringLiteral("Ver el vídeo de ayuda (Búsqueda General)"));
    pbLimpiar = rapido(PanelToolBar, QStringLiteral("pbLimpiar"), QStringLiteral("Limpiar"),
                       QStringLiteral("Limpiar el Texto a Buscar y los Filtros por Campos"));
    pb_ConmutarBusqueda = new TButton(this, PanelToolBar);
    pb_ConmutarBusqueda->SetName(QStringLiteral("pb_ConmutarBusqueda"));
    pb_ConmutarBusqueda->setText(QStringLiteral("C"));
    pb_ConmutarBusqueda->setToolTip(QStringLiteral("Conmutar entre búsqueda Directa/Comprehensiva/Restrictiva/Limitada"));
    pb_ConmutarBusqueda->setFocusPolicy(Qt::NoFocus);
    lbTipoBusqueda = new TLabel(this, PanelToolBar);
    lbTipoBusqueda->SetName(QStringLiteral("lbTipoBusqueda"));
    lbTipoBusqueda->SetCaption(QStringLiteral("Búsqueda Comprehensiva"));
    auto* barra = new QHBoxLayout(PanelToolBar);
    barra->setContentsMargins(2, 2, 2, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{pbConfigurar, pbImprimir, pbAyuda_BusquedaGeneral, pbLimpiar,
                                                      pb_ConmutarBusqueda})
        barra->addWidget(w);
    // The label beside the mode button, as tall as it.
    barra->addWidget(lbTipoBusqueda, 1);

    PanelBuscar = new TPanel(this, this);
    PanelBuscar->SetName(QStringLiteral("PanelBuscar"));
    auto* etiqueta = new TLabel(this, PanelBuscar);
    etiqueta->SetCaption(QStringLiteral("Texto a buscar"));
    TextoABuscar = new TEdit(this, PanelBuscar);
    TextoABuscar->SetName(QStringLiteral("TextoABuscar"));
    TextoABuscar->setToolTip(QStringLiteral("Introduzca las palabras que desee separadas por coma"));
    pbFiltrar = rapido(PanelBuscar, QStringLiteral("pbFiltrar"), QStringLiteral("Filtrar"),
                       QStringLiteral("Filtrado por campos"));
    pbBuscar = new TButton(this, PanelBuscar);
    pbBuscar->SetName(QStringLiteral("pbBuscar"));
    pbBuscar->SetCaption(QStringLiteral("Buscar"));
    pbBuscar->setToolTip(QStringLiteral("Hacer efectiva la búsqueda"));
    // In a Qt dialog an autoDefault button can be pressed by Enter; with that off, Enter is left
    // to eventFilter.
    pbBuscar->setAutoDefault(false);
    auto* buscar = new QHBoxLayout(PanelBuscar);
    buscar->setContentsMargins(2, 2, 2, 2);
    buscar->addWidget(etiqueta);
    buscar->addWidget(TextoABuscar, 1);
    buscar->addWidget(pbFiltrar);
    buscar->addWidget(pbBuscar);

    // The rows go from Query1 through the provider into ClientDataSet1, and from there through
    // DataSource1 to the grid. The client dataset keeps its own copy, which allows Query1 to be
    // closed after a search and the rows to be sorted without asking the server again.
    Query1 = new TADOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    DataSetProvider1 = new TDataSetProvider(this);
    DataSetProvider1->SetName(QStringLiteral("DataSetProvider1"));
    DataSetProvider1->SetDataSet(Query1);
    ClientDataSet1 = new TClientDataSet(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1->SetProvider(DataSetProvider1);
    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(ClientDataSet1);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    DBGrid1 = new TKVODBGrid(this, PanelControl);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | TDBGrid::dgTitleClick);
    pbAceptar = new TButton(this, PanelControl);
    pbAceptar->SetName(QStringLiteral("pbAceptar"));
    pbAceptar->SetCaption(QStringLiteral("&Seleccionar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar el registro seleccionado"));
    pbAceptar->setAutoDefault(false);
    pbCancelar =
        CrearBotonDialogo(this, PanelControl, QStringLiteral("pbCancelar"), QStringLiteral("C&ancelar"), mrCancel);
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin seleccionar ningún registro"));
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);
    auto* control = new QVBoxLayout(PanelControl);
    control->setContentsMargins(2, 2, 2, 2);
    control->addWidget(DBGrid1, 1);
    control->addLayout(botones);

    auto* todo = new QVBoxLayout(this);
    todo->addWidget(PanelToolBar);
    todo->addWidget(PanelBuscar);
    todo->addWidget(PanelControl, 1);
    resize(TfGENEINIC::ScaleValue(700), TfGENEINIC::ScaleValue(460));

    pbConfigurar->OnClick = [this](TComponent*) { pbConfigurarClick(); };
    pbImprimir->OnClick = [this](TComponent*) { pbImprimirClick(); };
    pbAyuda_BusquedaGeneral->OnClick = [this](TComponent*) { pbAyuda_BusquedaGeneralClick(); };
    pbLimpiar->OnClick = [this](TComponent*) { LimpiarBusqueda(); };
    pbFiltrar->OnClick = [this](TComponent*) { pbFiltrarClick(); };
    connect(pbBuscar, &QAbstractButton::clicked, this, [this] { pbBuscarClick(); });
    connect(pb_ConmutarBusqueda, &QAbstractButton::clicked, this, [this] { pb_ConmutarBusquedaClick(); });
    connect(pbAceptar, &QAbstractButton::clicked, this, [this] { pbAceptarClick(); });
    connect(TextoABuscar, &QLineEdit::textChanged, this, [this] { TextoABuscarChange(); });
    DBGrid1->OnDblClick = [this](TComponent*) { pbAceptarClick(); };
    DBGrid1->OnTitleClick = [this](TColumn* Column) { DBGrid1TitleClick(Column); };
    DBGrid1->OnColumnMoved = [this](TComponent*, int, int) { DBGrid1ColumnMoved(); };
    DBGrid1->OnEditButtonClick = [this](TComponent* Sender) { DBGrid1EditButtonClick(Sender); };
    DBGrid1->OnDrawColumnCell = [this](TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol,
                                       TColumn* Column, TGridDrawState State) {
        DBGrid1DrawColumnCell(Sender, Canvas, Rect, DataCol, Column, State);
    };
    OnShow = [this](TComponent*) { FormShow(); };
    OnHide = [this](TComponent*) { FormClose(); };

    Configuracion = ConfiguracionInicial.split(CRLF);
    // The callers drop the result of new and reach the form through this global, so it must be set
    // here.
    fGENEBUSG = this;
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
    // Installed after the frame's standard keys, so F2 and Enter are the
    // form's own first.
    TextoABuscar->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

TfGENEBUSG::~TfGENEBUSG()
{
    if (fGENEBUSG == this)
        fGENEBUSG = nullptr;
}

QString TfGENEBUSG::NombreObjeto() const
{
    // Arguments in brackets are cut off: "Ventas(2020)" gives "Ventas", so the object has one
    // settings entry whatever its arguments are.
    return NombreTabla.section(u'(', 0, 0).trimmed();
}

QString TfGENEBUSG::TipoCampo(const QString& Campo) const
{
    // The type is the second part of a line such as "Codigo,ftInteger". A column hidden from the
    // user is not in ListaCampos and gives an empty type.
    for (const QString& l : ListaCampos)
        if (Nombre(l).compare(Campo, Qt::CaseInsensitive) == 0)
            return l.section(u',', 1, 1).trimmed();
    return {};
}

void TfGENEBUSG::ConmutarATipoBusqueda(const QString& Tipo)
{
    // The mark of the old mode comes off before the new one is added: "&ana" becomes "*ana" in
    // direct mode and "ana" in comprehensive mode.
    QString texto = TextoABuscar->Text();
    if (texto.startsWith(u'*') || texto.startsWith(u'&'))
        texto.remove(0, 1);
    // The button must show the new mode before SetText below runs: the text change calls
    // TextoABuscarChange, which returns at once when the button already agrees with the text.
    pb_ConmutarBusqueda->setText(Tipo.left(1));
    QString etiqueta = QStringLiteral("Búsqueda Comprehensiva");
    // A limited text is not carried over, since its words belong to a column: only the new mark
    // remains.
    const auto prefijo = [&](QChar c) { texto = EsTextoLimitado(texto) ? QString(c) : c + texto; };
    if (Tipo == QLatin1String("D")) {
        prefijo(u'*');
        etiqueta = QStringLiteral("Búsqueda Directa");
    } else if (Tipo == QLatin1String("R")) {
        prefijo(u'&');
        etiqueta = QStringLiteral("Búsqueda Restrictiva");
    } else if (Tipo.startsWith(u'L')) {
        // The column follows ">>", as in "L>>Nombre". Without one the fields of the index "Clave2"
        // are taken; several come joined by ";", a form ValidarFiltroCampos refuses for a limited
        // search.
        CfgBusquedaLimitada = Tipo.section(QStringLiteral(">>"), 1);
        if (CfgBusquedaLimitada.isEmpty())
            CfgBusquedaLimitada = TModuloDatos::NombreCamposIndice(NombreTabla, QStringLiteral("Clave2"));
        if (!CfgBusquedaLimitada.isEmpty()) {
            texto = PrefijoLimitada + CfgBusquedaLimitada + QStringLiteral(">> ");
            etiqueta = QStringLiteral("Búsqueda Limitada");
        }
    }
    lbTipoBusqueda->SetCaption(etiqueta);
    // In Auto the last mode used is remembered for the next search. It is the second word of the
    // label, "Directa" for "Búsqueda Directa"; TextoConfiguracion stores it.
    if (ValorConfiguracion(MBD) == QLatin1String("Auto"))
        CfgModalidadBusqueda = etiqueta.section(u' ', 1, 1);
    if (isActiveWindow())
        TextoABuscar->setFocus();
    TextoABuscar->SetText(texto);
    TextoABuscar->setCursorPosition(int(texto.size()));
}

void TfGENEBUSG::AsignarValoresDirectos(const QString& Texto, const QString& Inicial, QStringList& Lista)
{
    // Values are dealt out by position: with the columns Codigo, Fecha and Nombre, "*5,,Ana" gives
    // "Codigo=5", "Fecha=" and "Nombre=Ana". Surplus values are ignored. An empty Texto leaves the
    // lines without values, which is how callers reset the filters.
    Lista = Inicial.split(u'\n', Qt::SkipEmptyParts);
    // Inicial is joined with CRLF but split at the line feed, so the carriage return still has to
    // come off.
    for (QString& l : Lista)
        l = l.trimmed();
    QString valores = Texto.startsWith(u'*') ? Texto.mid(1) : Texto;
    const QStringList partes = valores.replace(u';', u',').split(u',');
    for (qsizetype i = 0; i < partes.size() && i < Lista.size(); ++i)
        Lista[i] = Lista[i].section(u'=', 0, 0) + u'=' + partes[i];
}

bool TfGENEBUSG::ValidarFiltroCampos()
{
    const QString texto = TextoABuscar->Text();
    if (EsTextoLimitado(texto) && ColumnaLimitada(texto).contains(u';')) {
        MensajeAviso(QStringLiteral(
            "No es posible utilizar la Búsqueda Limitada en esta tabla. Cambie a otra modalidad."));
        return false;
    }
    // A direct search gets its values here, not only its check: SentenciaBusqueda finds them in
    // FiltroCampos alone, so validation has to run first.
    if (texto.startsWith(u'*'))
        AsignarValoresDirectos(texto, FiltroCamposInicial, FiltroCampos);

    bool valido = true;
    for (const QString& linea : ListaCampos) {
        const QString campo = Nombre(linea);
        QString valor = ValorLinea(FiltroCampos, campo);
        if (valor.isEmpty())
            continue;
        if (valor.startsWith(Negacion))
            valor.remove(0, 1);
        const Rango r = RangoFiltro(valor);
        QStringList valores;
        // A pattern is checked as the word "LIKE", which is no number: "1**" in an ftSmallInt
        // column fails ValidarEnteroCorto. Equal ends are checked once, so "7" is not reported
        // twice, while "5..9" is checked as 5 and as 9.
        if (r.patron)
            valores << QStringLiteral("LIKE");
        else if (r.desde && r.hasta && r.valorDesde == r.valorHasta)
            valores << r.valorDesde;
        else {
            if (r.desde)
                valores << r.valorDesde;
            if (r.hasta)
                valores << r.valorHasta;
        }
        const QString tipo = linea.section(u',', 1, 1).trimmed();
        const QString nombre = SepararPalabras(campo);
        for (const QString& v : valores) {
            // Types not named below, such as texts and memos, are accepted as they are. An
            // ftDateTime column with "Hora" in its name takes a time or a date, the date being
            // tried only when the time fails. Real numbers are checked with a decimal comma.
            bool ok = true;
            if (tipo == QLatin1String("ftDateTime"))
                ok = campo.contains(QLatin1String("Hora")) ? ValidarHora(v, QString()) || ValidarFecha(v, nombre)
                                                           : ValidarFecha(v, nombre);
            else if (tipo == QLatin1String("ftSmallInt"))
                ok = ValidarEnteroCorto(v, nombre);
            else if (tipo == QLatin1String("ftInteger"))
                ok = ValidarEntero(v, nombre);
            else if (tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftBCD"))
                ok = ValidarReal(QString(v).replace(u'.', u','), nombre);
            valido = valido && ok;
        }
    }
    return valido;
}

void TfGENEBUSG::CondicionFiltroCampos(QString& Condicion)
{
    Condicion.clear();
    // Filters without a value add nothing. The others are joined by AND: "Codigo=5..9" gives
    // Codigo >= 5 AND Codigo <= 9, with the values quoted by Literal.
    for (const QString& linea : FiltroCampos) {
        const QString campo = linea.section(u'=', 0, 0).trimmed();
        QString valor = linea.section(u'=', 1);
        if (campo.isEmpty() || valor.isEmpty())
            continue;
        // The negation mark goes first and applies to whatever follows it.
        const bool negado = valor.startsWith(Negacion);
        if (negado)
            valor.remove(0, 1);
        const Rango r = RangoFiltro(valor);
        // SQL Server does not compare its old text type with >= or <=, so memo columns are cast
        // first.
        const QString columna = TipoCampo(campo) == QLatin1String("ftMemo")
            ? QStringLiteral(" CAST( ") + campo + QStringLiteral(" AS VARCHAR(MAX)) ")
            : campo;
        QString c;
        if (r.patron)
            c = QStringLiteral(" (") + columna + QStringLiteral(" LIKE ") + Literal(r.valorPatron) + u')';
        else if (r.desde && r.hasta)
            c = QStringLiteral(" (") + columna + QStringLiteral(" >= ") + Literal(r.valorDesde) +
                QStringLiteral(") AND ") + QStringLiteral(" (") + columna + QStringLiteral(" <= ") +
                Literal(r.valorHasta) + u')';
        else if (r.desde)
            c = QStringLiteral(" (") + columna + QStringLiteral(" >= ") + Literal(r.valorDesde) + u')';
        else if (r.hasta)
            c = QStringLiteral(" (") + columna + QStringLiteral(" <= ") + Literal(r.valorHasta) + u')';
        else
            c = QStringLiteral(" (") + columna + QStringLiteral(" = ") + Literal(QString()) + u')';
        // NOT stands outside the whole condition, so "¬5..9" excludes the range from 5 to 9
        // instead of negating one end.
        Condicion += negado ? QStringLiteral(" NOT (") + c + QStringLiteral(") AND ") : c + QStringLiteral(" AND ");
    }
    if (Condicion.endsWith(QLatin1String("AND ")))
        Condicion.chop(4);
}

void TfGENEBUSG::CondicionTextoBusqueda(const QStringList& Campos, const QString& Palabras, QString& Condicion)
{
    Condicion.clear();
    QString palabras = PatronVocales(Palabras);
    QString operador = QStringLiteral("OR");
    // The "&" that asks for all words is still in front after the vowel conversion. Without it one
    // matching word is enough.
    if (palabras.startsWith(u'&')) {
        operador = QStringLiteral("AND");
        palabras.remove(0, 1);
    }
    QStringList columnas;
    // The columns of a row are joined into one text, and the words are sought in the whole of it,
    // so two words joined by AND may stand in different columns. ISNULL is needed because NULL
    // plus a text is NULL in SQL Server, and one empty column would hide the row.
    for (const QString& l : Campos)
        if (!Nombre(l).isEmpty())
            columnas << QStringLiteral(" ISNULL(CAST(") + Nombre(l) + QStringLiteral(" AS VARCHAR(MAX)), '')");
    if (columnas.isEmpty())
        return;
    const QString texto = columnas.join(QStringLiteral(" + ' ' + "));
    // Conditions end with a space of their own, so they get the joiner without its leading one.
    // The text then ends exactly in " OR " or " AND ", which is what the cut at the end looks for.
    const QString union_ = u' ' + operador + u' ';
    for (QString palabra : palabras.split(u',')) {
        // An empty word would match every row and undo an AND of the others.
        if (palabra.isEmpty() || palabra == Negacion)
            continue;
        // "**" is the user's wildcard, so "b**d" is sought as "%b%d%". A leading "¬" turns the
        // test into NOT LIKE and is not part of the word.
        palabra.replace(QStringLiteral("**"), QStringLiteral("%"));
        if (palabra.startsWith(Negacion))
            Condicion += QStringLiteral(" (") + texto + QStringLiteral(" NOT LIKE ") +
                Literal(u'%' + palabra.mid(1) + u'%') + QStringLiteral(") ") + union_.mid(1);
        else
            Condicion += QStringLiteral(" (") + texto + QStringLiteral(" LIKE ") + Literal(u'%' + palabra + u'%') +
                QStringLiteral(") ") + union_.mid(1);
    }
    if (Condicion.endsWith(union_))
        Condicion.chop(union_.size());
    Condicion = Condicion.trimmed();
}

QString TfGENEBUSG::SentenciaBusqueda()
{
    // With default settings, the key Codigo and no text or filters, the table Clientes gives
    // SELECT TOP 100 * FROM Clientes ORDER BY Codigo. Conditions add a WHERE between the two.
    const QString texto = TextoABuscar->Text();
    QString condicionFiltro;
    CondicionFiltroCampos(condicionFiltro);
    QString condicionTexto;
    if (EsTextoLimitado(texto)) {
        const QString columna = ColumnaLimitada(texto);
        QStringList campos;
        for (const QString& l : ListaCampos)
            if (Nombre(l) == columna)
                campos << l;
        if (!campos.isEmpty())
            CondicionTextoBusqueda(campos, texto.section(QStringLiteral(">>"), 1).trimmed(), condicionTexto);
    } else if (!texto.startsWith(u'*')) {
        // The text of a direct search is left out here, as its values already form part of
        // condicionFiltro.
        CondicionTextoBusqueda(ListaCampos, texto, condicionTexto);
    }

    QString where;
    // Brackets around the parts are needed because the word conditions may be joined by OR;
    // without them that OR would also loosen the caller's restriction.
    if (!FiltroRestrictivo.isEmpty())
        where += u'(' + FiltroRestrictivo + QStringLiteral(") AND ");
    if (!condicionFiltro.isEmpty())
        where += u'(' + condicionFiltro + QStringLiteral(") AND ");
    if (!condicionTexto.isEmpty())
        where += u'(' + condicionTexto + QStringLiteral(") AND ");
    if (where.endsWith(QLatin1String(" AND ")))
        where.chop(5);
    if (!where.isEmpty())
        where = QStringLiteral(" WHERE ") + where;

    QString top;
    const QString maximo = ValorConfiguracion(NMR);
    if (maximo != QLatin1String("Todos"))
        top = QStringLiteral(" TOP ") + QString::number(StrToIntDef(maximo, 100));
    QString orden;
    // The key fields come as "Codigo;Linea" and are needed as "Codigo,Linea". With TOP, this order
    // also decides which rows are within the limit; without a key there is no ORDER BY.
    const QString clave = TModuloDatos::NombreCamposIndice(NombreTabla, QString());
    if (!clave.isEmpty())
        orden = QStringLiteral("  ORDER BY ") + QString(clave).replace(u';', u',');
    const QString columnas = CamposVisibles.isEmpty() ? QStringLiteral("*") : CamposVisibles;
    return QStringLiteral("SELECT ") + top + u' ' + columnas + QStringLiteral("  FROM ") + NombreTabla + where + orden;
}

bool TfGENEBUSG::pbBuscarClick()
{
    if (!ValidarFiltroCampos())
        return false;
    const QString sentencia = SentenciaBusqueda();
    // Paired with restoreOverrideCursor below; a return added in between would leave the wait
    // cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid is cut off while its dataset is rebuilt, and the marked rows go first, because
    // bookmarks belong to the old result.
    DBGrid1->SetDataSource(nullptr);
    DBGrid1->SelectedRows().Clear();
    ClientDataSet1->Close();
    ClientDataSet1->SetIndexName(QString());
    // The loop runs over a copy, because DeleteIndex changes the list of definitions. The active
    // index was switched off just before.
    for (const TIndexDef& indice : std::vector<TIndexDef>(ClientDataSet1->IndexDefs()))
        ClientDataSet1->DeleteIndex(indice.Name);
    Query1->Close();
    Query1->SQL().SetText(sentencia);
    const QString espera = ValorConfiguracion(TEM);
    // "Ilimitado" becomes 0, which ADO takes as waiting without limit; an unreadable number counts
    // as 5 seconds.
    const int segundos = espera == QLatin1String("Ilimitado") ? 0 : StrToIntDef(espera, 5);
    bool ok = false;
    try {
        ok = TModuloDatos::EjecutarQuery(Query1, QStringLiteral("TimeOut=") + QString::number(segundos));
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(e.what()));
    }
    if (ok) {
        // Opening pulls the rows in from Query1. It may fail after the query itself went well, so
        // ok alone doesn't mean there is a result; the return value asks ClientDataSet1 too.
        try {
            ClientDataSet1->Open();
        } catch (const std::exception& e) {
            MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(e.what()));
        }
    } else {
        MensajeAviso(QStringLiteral("No ha sido posible realizar la búsqueda"));
    }
    Query1->Close();
    // The columns are made again from the fields of this result.
    DBGrid1->Columns()->SetState(TDBGridColumns::csDefault);
    DBGrid1->SetDataSource(DataSource1);
    OcultarControlesNoVisiblesUsuario(this);
    AjustarColumnas();
    if (isVisible())
        DBGrid1->setFocus();
    // The first index, ascending on the first field, is what makes title clicks work:
    // DBGrid1TitleClick does nothing while IndexName is empty. A result with a single column gets
    // none and is not sorted by clicks.
    if (ClientDataSet1->Active() && ClientDataSet1->FieldCount() > 1) {
        const QString campo = ClientDataSet1->Fields(0)->FieldName();
        NombreIndice = QStringLiteral("Por") + campo;
        CamposIndice = campo;
        ClientDataSet1->AddIndex(NombreIndice, campo);
        ClientDataSet1->SetIndexName(NombreIndice);
        ClientDataSet1->First();
    }
    // The index just made is ascending, so the first title click sorts descending.
    ProximaOrdenacion = QStringLiteral("Descendente");
    QGuiApplication::restoreOverrideCursor();
    // The values of a direct search are taken out of the filters again; otherwise they would still
    // apply after a change to another mode. The next direct search reads them from the text anew.
    if (TextoABuscar->Text().startsWith(u'*'))
        AsignarValoresDirectos(QString(), FiltroCamposInicial, FiltroCampos);
    // The current row starts out marked, so accepting right away returns it.
    if (Opciones.contains(QLatin1String("Multiseleccion")) && ClientDataSet1->Active())
        DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    return ok && ClientDataSet1->Active();
}

void TfGENEBUSG::AjustarColumnas()
{
    TDBGridColumns* columnas = DBGrid1->Columns();
    for (int i = 0; i < columnas->Count(); ++i) {
        TColumn* columna = columnas->Items(i);
        columna->Title().SetCaption(AbreviarTexto(columna->FieldName(), 1));
        const TField* campo = columna->Field();
        if (campo && IsMemoType(campo->DataType())) {
            columna->SetButtonStyle(cbsEllipsis);
            columna->SetWidth(TfGENEINIC::ScaleValue(250));
        } else {
            columna->SetButtonStyle(cbsAuto);
        }
    }
    // The saved layout: line i puts its column at place i with its width.
    int lugar = 0;
    // Lines read "Nombre 200". A column missing from this result is skipped without using up a
    // place: with "Nombre 200", "Baja 50" and "Codigo 80" and no Baja, Nombre goes to 0 and Codigo
    // to 1. A missing or zero width keeps the width the column has.
    for (const QString& linea : CfgDBGridColumns) {
        TColumn* columna = columnas->ColumnOfField(linea.section(u' ', 0, 0));
        if (!columna)
            continue;
        columna->SetIndex(std::min(lugar++, columnas->Count() - 1));
        const int ancho = StrToIntDef(linea.section(u' ', 1, 1), 0);
        if (ancho > 0)
            columna->SetWidth(ancho);
    }
}

QString TfGENEBUSG::TextoResultado(const QString& Tipo, const QList<QByteArray>& Seleccionadas)
{
    // The result has three shapes: marked rows give one line per row with the keys joined by "|",
    // a table gives one line per key field, and other objects give "field=value" lines for the
    // whole row. MostrarGeneral splits them at CRLF.
    TClientDataSet* datos = ClientDataSet1;
    if (!datos->Active() || datos->IsEmpty())
        return {};
    const QStringList claves =
        TModuloDatos::NombreCamposIndice(NombreTabla, QString()).split(u';', Qt::SkipEmptyParts);
    const auto valorClave = [&](const QString& campo) {
        TField* f = datos->FindField(campo.trimmed());
        const QString texto = f ? f->DisplayText() : QString();
        // An empty key still takes its place as "NULL", because the readers go by position.
        return texto.isEmpty() ? QStringLiteral("NULL") : texto;
    };
    QStringList lineas;
    if (!Seleccionadas.isEmpty()) {
        // Reading the marked rows moves the current record, so its bookmark is kept and gone back
        // to afterwards.
        const QByteArray actual = datos->GetBookmark();
        for (const QByteArray& marca : Seleccionadas) {
            if (!datos->BookmarkValid(marca))
                continue;
            datos->GotoBookmark(marca);
            QStringList valores;
            for (const QString& campo : claves)
                valores << valorClave(campo);
            lineas << valores.join(u'|');
        }
        datos->GotoBookmark(actual);
    } else if (Tipo == QLatin1String("Table")) {
        for (const QString& campo : claves)
            lineas << valorClave(campo);
        if (lineas.isEmpty())
            lineas << datos->Fields(0)->AsString();
    } else {
        for (int i = 0; i < datos->FieldCount(); ++i) {
            TField* f = datos->Fields(i);
            QString valor = f->AsString();
            // A line break inside a value would be taken for the end of its line.
            valor.replace(CRLF, QStringLiteral("·"));
            lineas << f->FieldName() + u'=' + (valor.isEmpty() ? QStringLiteral("NULL") : valor);
        }
    }
    return lineas.join(CRLF);
}

QString TfGENEBUSG::ValorConfiguracion(const QString& Nombre) const
{
    return ValorLinea(Configuracion, Nombre);
}

void TfGENEBUSG::AsignarConfiguracion(const QString& Nombre, const QString& Valor)
{
    for (QString& l : Configuracion)
        if (l.section(u'=', 0, 0) == Nombre) {
            l = Nombre + u'=' + Valor;
            return;
        }
    Configuracion << Nombre + u'=' + Valor;
}

void TfGENEBUSG::CargarConfiguracion()
{
    // Everything goes back to the defaults first, because the form still holds the settings of the
    // last table searched.
    Configuracion = ConfiguracionInicial.split(CRLF);
    CfgModalidadBusqueda = QStringLiteral("Comprehensiva");
    CfgBusquedaLimitada.clear();
    CfgDBGridColumns.clear();

    QString guardado =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, ClaveDatosBusqueda, QString());
    // The stored form "Clientes:(X:1000)" becomes "Clientes=(X=1000)", so ValorLinea finds the
    // object and the loop below finds "(X=". Commas separate objects, which is why a grid layout
    // is stored with ";" between its columns.
    guardado.replace(u':', u'=');
    const QStringList lineas = guardado.split(u',');
    const QString valor = ValorLinea(lineas, NombreObjeto());
    for (const QString& linea : ConfiguracionInicial.split(CRLF)) {
        const QString nombre = linea.section(u'=', 0, 0);
        const QString marca = u'(' + TfGENEINIC::GetAcronimoParametroCfg(nombre) + u'=';
        const qsizetype p = valor.indexOf(marca);
        if (p < 0)
            continue;
        const qsizetype inicio = p + marca.size();
        // A value without a closing bracket runs to the end of the entry. Settings not found keep
        // their default.
        const qsizetype fin = valor.indexOf(u')', inicio);
        AsignarConfiguracion(nombre, fin < 0 ? valor.mid(inicio) : valor.mid(inicio, fin - inicio));
    }

    const QString rejilla = ValorConfiguracion(FRE);
    // A stored layout such as "Nombre 200;Codigo 80" goes to CfgDBGridColumns, and the setting
    // itself shows "Personalizado"; TextoConfiguracion turns it back.
    if (rejilla != QLatin1String("Auto")) {
        CfgDBGridColumns = rejilla.split(u';', Qt::SkipEmptyParts);
        AsignarConfiguracion(FRE, QStringLiteral("Personalizado"));
    }
    const QString modo = ValorConfiguracion(MBD);
    // "Auto>>Limitada>>Nombre" means Auto, last used in limited mode on Nombre. The parts are
    // taken out and the setting is cut to "Auto", because the other methods compare with the plain
    // word.
    if (modo.startsWith(QLatin1String("Auto"))) {
        const QStringList partes = modo.split(QStringLiteral(">>"));
        if (partes.size() > 1 && !partes[1].isEmpty())
            CfgModalidadBusqueda = partes[1];
        if (CfgModalidadBusqueda == QLatin1String("Limitada"))
            CfgBusquedaLimitada = partes.value(2);
        AsignarConfiguracion(MBD, QStringLiteral("Auto"));
    } else if (modo.startsWith(QLatin1String("Limitada"))) {
        CfgBusquedaLimitada = modo.section(QStringLiteral(">>"), 1);
        AsignarConfiguracion(MBD, QStringLiteral("Limitada"));
    }
}

QString TfGENEBUSG::TextoConfiguracion() const
{
    QString texto;
    for (const QString& linea : Configuracion) {
        const QString nombre = linea.section(u'=', 0, 0);
        QString valor = linea.section(u'=', 1);
        // The inverse of CargarConfiguracion: details kept in separate members go back into their
        // setting. A personal layout without columns gives an empty value, is left out below, and
        // so loads as "Auto" next time.
        if (nombre == FRE && valor == QLatin1String("Personalizado")) {
            valor = CfgDBGridColumns.join(u';');
        } else if (nombre == MBD && valor == QLatin1String("Limitada")) {
            const QString t = TextoABuscar->Text();
            valor += QStringLiteral(">>") + (EsTextoLimitado(t) ? ColumnaLimitada(t) : CfgBusquedaLimitada);
        } else if (nombre == MBD && valor == QLatin1String("Auto")) {
            valor += QStringLiteral(">>") + CfgModalidadBusqueda;
            if (CfgModalidadBusqueda == QLatin1String("Limitada"))
                valor += QStringLiteral(">>") + CfgBusquedaLimitada;
        }
        if (valor.isEmpty())
            continue;
        texto += u'(' + TfGENEINIC::GetAcronimoParametroCfg(nombre) + u':' + valor + u')';
    }
    return texto;
}

void TfGENEBUSG::GuardarConfiguracion()
{
    if (DesactivarIndicesPorUsuarioEnBusquedas || EsTablaBaseDatosGeneral(NombreTabla))
        return;
    // A personal layout is the grid as it is now, when it shows a result.
    if (ValorConfiguracion(FRE) == QLatin1String("Personalizado") && DBGrid1->Columns()->Count() > 0) {
        CfgDBGridColumns.clear();
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            const TColumn* columna = DBGrid1->Columns()->Items(i);
            if (columna->Visible())
                CfgDBGridColumns << columna->FieldName() + u' ' + QString::number(columna->Width());
        }
    }
    const QString nuevo = TextoConfiguracion();
    const QString guardado =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, ClaveDatosBusqueda, QString());
    // Entries are "object:settings" joined by ","; the settings text holds
    // ":" of its own, so only the first one separates the object.
    QStringList entradas = guardado.split(u',', Qt::SkipEmptyParts);
    // The stored text was read just now, not kept from loading, so entries other searches have
    // written meanwhile stay.
    const QString objeto = NombreObjeto();
    bool encontrado = false;
    for (QString& e : entradas)
        if (e.section(u':', 0, 0) == objeto) {
            if (e.section(u':', 1) == nuevo)
                return;
            e = objeto + u':' + nuevo;
            encontrado = true;
        }
    if (!encontrado)
        entradas << objeto + u':' + nuevo;
    TModuloDatos::GrabarConfiguracionUsuario(CodigoUsuarioActual, ClaveDatosBusqueda, entradas.join(u','));
}

// ---------------------------------------------------------------- the form

void TfGENEBUSG::AplicarModalidad(bool Configurando)
{
    // Auto stands for the mode last used. Opening the form falls back to comprehensive mode for a
    // value without a branch of its own, "Filtrado" among them.
    QString modo = ValorConfiguracion(MBD);
    if (modo == QLatin1String("Auto"))
        modo = CfgModalidadBusqueda;
    if (modo == QLatin1String("Directa")) {
        ConmutarATipoBusqueda(QStringLiteral("D"));
    } else if (modo == QLatin1String("Restrictiva")) {
        ConmutarATipoBusqueda(QStringLiteral("R"));
    } else if (modo == QLatin1String("Limitada")) {
        const QString texto = TextoABuscar->Text();
        const QString columna = Configurando && EsTextoLimitado(texto) ? ColumnaLimitada(texto) : CfgBusquedaLimitada;
        ConmutarATipoBusqueda(QStringLiteral("L>>") + columna);
    } else if (!Configurando || modo == QLatin1String("Comprehensiva")) {
        // "Filtrado" leaves the mode as it is while configuring.
        ConmutarATipoBusqueda(QStringLiteral("C"));
    }
}

void TfGENEBUSG::FormShow()
{
    DBGrid1Modificado = false;
    AplicarModalidad(false);
    // A search runs by itself only with a restriction from the caller or with the setting at "SI".
    // Otherwise the form waits, and "Filtrado" opens the field filters first, whose acceptance
    // runs the search.
    if (FiltroRestrictivo.isEmpty() && ValorConfiguracion(MRS) != QLatin1String("SI")) {
        if (ValorConfiguracion(MBD) == QLatin1String("Filtrado"))
            pbFiltrarClick();
        TextoABuscar->setFocus();
        TextoABuscar->setCursorPosition(int(TextoABuscar->Text().size()));
        return;
    }
    pbBuscarClick();
    // With up to 10 rows the keyboard goes to the grid to choose one; with more it goes to the
    // text to narrow them down.
    if (ClientDataSet1->Active() && ClientDataSet1->RecordCount() <= 10)
        DBGrid1->setFocus();
    else
        TextoABuscar->setFocus();
}

void TfGENEBUSG::FormClose()
{
    // "Simplificada" hides these panels; they come back for the next search.
    PanelToolBar->setVisible(true);
    PanelBuscar->setVisible(true);
    // The question comes before GuardarConfiguracion, because that reads the columns off the grid
    // only when the setting says "Personalizado". A layout that is personal already is saved
    // without asking.
    if (ValorConfiguracion(FRE) != QLatin1String("Personalizado") && DBGrid1Modificado) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Ha cambiado el orden de las columnas de la rejilla. ¿Desea que las "
                                           "búsquedas en la tabla actual mantengan estos cambios?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI")) {
            AsignarConfiguracion(FRE, QStringLiteral("Personalizado"));
            MensajeInformacion(QStringLiteral("Si desea volver al formato original, cambie el Formato de Rejilla al "
                                              "modo Auto en la configuración de la búsqueda"));
        }
    }
    DBGrid1Modificado = false;
    GuardarConfiguracion();
}

void TfGENEBUSG::pb_ConmutarBusquedaClick()
{
    // The cycle runs D, C, R, L and back to D. With an empty CfgBusquedaLimitada, "L>>" makes
    // ConmutarATipoBusqueda fall back on "Clave2".
    const QString actual = pb_ConmutarBusqueda->text();
    if (actual == QLatin1String("D"))
        ConmutarATipoBusqueda(QStringLiteral("C"));
    else if (actual == QLatin1String("C"))
        ConmutarATipoBusqueda(QStringLiteral("R"));
    else if (actual == QLatin1String("R"))
        ConmutarATipoBusqueda(QStringLiteral("L>>") + CfgBusquedaLimitada);
    else
        ConmutarATipoBusqueda(QStringLiteral("D"));
}

void TfGENEBUSG::TextoABuscarChange()
{
    // ConmutarATipoBusqueda sets the text and so calls back here; the flag stops that, and lets
    // EjecutarBusquedaGeneral put in a start text without a change of mode.
    if (m_cambiandoModo)
        return;
    const QString texto = TextoABuscar->Text();
    // The mode follows what is typed: a "*" put before "ana" switches to direct mode and leaves
    // "*ana" as it is.
    const QString tipo = texto.startsWith(u'*')           ? QStringLiteral("D")
                         : texto.startsWith(u'&')         ? QStringLiteral("R")
                         : texto.startsWith(PrefijoLimitada) ? QStringLiteral("L")
                                                            : QStringLiteral("C");
    if (pb_ConmutarBusqueda->text() == tipo)
        return;
    m_cambiandoModo = true;
    if (tipo == QLatin1String("L")) {
        // What the user types after the column stays as typed.
        pb_ConmutarBusqueda->setText(tipo);
        lbTipoBusqueda->SetCaption(QStringLiteral("Búsqueda Limitada"));
        if (ValorConfiguracion(MBD) == QLatin1String("Auto"))
            CfgModalidadBusqueda = QStringLiteral("Limitada");
    } else {
        ConmutarATipoBusqueda(tipo);
    }
    m_cambiandoModo = false;
}

void TfGENEBUSG::SeleccionarCampoLimitada()
{
    QString columna;
    const QString clave2 = TModuloDatos::NombreCamposIndice(NombreTabla, QStringLiteral("Clave2"));
    // The first F2 takes the fields of "Clave2" without asking. With a limited text already there,
    // or without that index, the user chooses a column; an empty choice leaves the search as it
    // was.
    if (!EsTextoLimitado(TextoABuscar->Text()) && !clave2.isEmpty()) {
        columna = clave2;
    } else {
        QStringList nombres;
        for (const QString& l : FiltroCamposInicial.split(u'\n', Qt::SkipEmptyParts))
            if (!l.trimmed().isEmpty())
                nombres << l.section(u'=', 0, 0).trimmed();
        if (fGENEINIC)
            columna = fGENEINIC
                          ->SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo para el filtro") + CRLF +
                                                  QStringLiteral("Formato=0,0,300,0"),
                                              nombres.join(CRLF))
                          .section(CRLF, 0, 0)
                          .trimmed();
        if (columna.isEmpty())
            return;
    }
    // Clearing comes first, as it ends in comprehensive mode; after it the limited prefix goes
    // into an empty text.
    LimpiarBusqueda();
    ConmutarATipoBusqueda(QStringLiteral("L>>") + columna);
}

void TfGENEBUSG::LimpiarBusqueda()
{
    AsignarValoresDirectos(QString(), FiltroCamposInicial, FiltroCampos);
    TextoABuscar->SetText(QString());
    ConmutarATipoBusqueda(QStringLiteral("C"));
    // The colours of the cells depend on text and filters, so the rows on screen are drawn again.
    DBGrid1->viewport()->update();
}

void TfGENEBUSG::pbFiltrarClick()
{
    const QString texto = TextoABuscar->Text();
    if (texto.startsWith(u'*')) {
        MensajeInformacion(QStringLiteral("No es posible filtrar registros en una búsqueda directa"));
        return;
    }
    if (texto.startsWith(PrefijoLimitada)) {
        MensajeInformacion(QStringLiteral("No es posible filtrar registros en una búsqueda limitada por campo"));
        return;
    }
    GuardarConfiguracion();

    QStringList columnasObjeto;
    for (const QString& l : FiltroCamposInicial.split(u'\n', Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty())
            columnasObjeto << l.section(u'=', 0, 0).trimmed();
    const auto deObjeto = [&](const QString& Nombre) { return columnasObjeto.contains(Nombre, Qt::CaseInsensitive); };
    // Offered are the columns in the order of the grid when there is a result, else those of a
    // personal layout, else the object's full list. Names that are not columns of the object are
    // passed over.
    QStringList ofrecidas;
    if (ClientDataSet1->Active()) {
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i) {
            const QString nombre = DBGrid1->Columns()->Items(i)->FieldName();
            if (deObjeto(nombre))
                ofrecidas << nombre + u'=';
        }
    } else if (ValorConfiguracion(FRE) == QLatin1String("Personalizado")) {
        for (const QString& l : CfgDBGridColumns)
            if (deObjeto(l.section(u' ', 0, 0)))
                ofrecidas << l.section(u' ', 0, 0) + u'=';
    }
    if (ofrecidas.isEmpty())
        for (const QString& c : columnasObjeto)
            ofrecidas << c + u'=';

    // Kept for a cancel in a later round, when FiltroCampos already holds edited values.
    const QStringList anteriores = FiltroCampos;
    for (;;) {
        // The editor comes back until the values are valid or the user cancels, and it shows the
        // values just entered, since they went into FiltroCampos.
        const QString resultado = TModuloDatos::EditarRegistroINI(
            ofrecidas.join(CRLF), FiltroCampos.join(CRLF), QStringLiteral("Filtrado por campos"),
            QStringLiteral("Campo;Valor"), QString(), QStringLiteral("Accion=CancelacionEfectiva"));
        if (resultado.startsWith(QLatin1String("Cancelada"))) {
            FiltroCampos = anteriores;
            return;
        }
        // One line per column of the object, the edited values in theirs.
        AsignarValoresDirectos(QString(), FiltroCamposInicial, FiltroCampos);
        for (const QString& linea : resultado.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts)) {
            const QString nombre = linea.section(u'=', 0, 0).trimmed();
            for (QString& f : FiltroCampos)
                if (f.section(u'=', 0, 0).compare(nombre, Qt::CaseInsensitive) == 0)
                    f = f.section(u'=', 0, 0) + u'=' + linea.section(u'=', 1);
        }
        if (ValidarFiltroCampos()) {
            pbBuscarClick();
            return;
        }
    }
}

void TfGENEBUSG::pbConfigurarClick()
{
    const QStringList anterior = Configuracion;
    const QString opciones =
        NMR + QStringLiteral("=100,1000,10000,Todos") + CRLF + TEM + QStringLiteral("=1,5,15,30,Ilimitado") + CRLF +
        MBD + QStringLiteral("=Auto,Directa,Comprehensiva,Restrictiva,Limitada,Filtrado") + CRLF + MRS +
        QStringLiteral("=SI,NO") + CRLF + FRE + QStringLiteral("=Auto,Personalizado");
    const QString resultado = TModuloDatos::EditarRegistroINI(
        ConfiguracionInicial, Configuracion.join(CRLF), QStringLiteral("Configuración de la búsqueda"),
        QStringLiteral("Parámetro;Valor"), opciones,
        QStringLiteral("Accion=CancelacionEfectiva") + CRLF + QStringLiteral("Formato=0,0,350,0"));
    if (resultado.startsWith(QLatin1String("Cancelada"))) {
        Configuracion = anterior;
        return;
    }
    for (const QString& linea : resultado.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts))
        if (linea.contains(u'='))
            AsignarConfiguracion(linea.section(u'=', 0, 0), linea.section(u'=', 1));
    // AjustarColumnas applies CfgDBGridColumns without looking at the setting, so going back to
    // Auto has to empty it.
    if (ValorConfiguracion(FRE) == QLatin1String("Auto"))
        CfgDBGridColumns.clear();
    GuardarConfiguracion();
    AplicarModalidad(true);
}

// The rows found, to the programmable listing.
void TfGENEBUSG::pbImprimirClick()
{
    if (!ClientDataSet1->Active()) {
        MensajeAviso(QStringLiteral("Debe hacer efectiva la búsqueda previamente"));
        return;
    }
    if (ModuloDatos)
        ModuloDatos->ListadoProgramableDataSet(ClientDataSet1, QStringLiteral("L.Tabla"),
                                               QStringLiteral("Listado de la tabla ") + NombreObjeto());
}

void TfGENEBUSG::pbAyuda_BusquedaGeneralClick()
{
    if (fGENEINIC)
        fGENEINIC->MostrarVideoAyuda(pbAyuda_BusquedaGeneral);
}

void TfGENEBUSG::pbAceptarClick()
{
    // Without an open result there is nothing to accept and the form cancels. An open but empty
    // result closes with OK, and TextoResultado then gives an empty text, which MostrarGeneral
    // reads as no choice.
    SetModalResult(ClientDataSet1->Active() ? mrOk : mrCancel);
}

namespace {

// Upper case without accents: the search found its words either way.
QString TextoComparable(const QString& Texto)
{
    // Form D splits an accented letter into the letter and its mark, and the marks are dropped:
    // "Día" becomes "DIA". The tilde of "ñ" goes too.
    QString t = Texto.normalized(QString::NormalizationForm_D);
    t.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return t.toUpper();
}

} // namespace

void TfGENEBUSG::DBGrid1DrawColumnCell(TDBGrid*, TCanvas& Canvas, const QRect& Rect, int, TColumn* Column, int)
{
    TField* campo = Column ? Column->Field() : nullptr;
    if (!campo)
        return;
    const QString nombre = campo->FieldName();
    const QString texto = TextoABuscar->Text();
    // Worked on as a copy: in direct mode the filters being typed decide the colour, while
    // FiltroCampos stays as the last search left it.
    QStringList filtros = FiltroCampos;
    if (texto.startsWith(u'*'))
        AsignarValoresDirectos(texto, FiltroCamposInicial, filtros);
    // Fuchsia marks a column that is filtered, by a field filter or by a limited search; red marks
    // a cell holding a searched word. Fuchsia goes first, so a filtered column is not tested for
    // words.
    bool fucsia = false;
    for (const QString& l : filtros)
        if (l.section(u'=', 0, 0).trimmed().compare(nombre, Qt::CaseInsensitive) == 0 && !l.section(u'=', 1).isEmpty())
            fucsia = true;
    if (EsTextoLimitado(texto) && ColumnaLimitada(texto).compare(nombre, Qt::CaseInsensitive) == 0)
        fucsia = true;
    const bool numero = campo->DataType() == ftFloat || campo->DataType() == ftBCD ||
                        campo->DataType() == ftCurrency;
    bool rojo = false;
    if (!fucsia && !texto.startsWith(u'*') && !texto.startsWith(PrefijoLimitada)) {
        // A memo's display text is a marker, not its words.
        const QString celda =
            TextoComparable(IsMemoType(campo->DataType()) ? campo->AsString() : campo->DisplayText());
        for (const QString& palabra : QString(texto).remove(QRegularExpression(QStringLiteral("^&"))).split(u',')) {
            if (palabra.isEmpty() || palabra.startsWith(Negacion))
                continue;
            bool todas = true;
            // The pieces around "**" have to be in the cell, in whatever order.
            for (const QString& parte : palabra.split(QStringLiteral("**")))
                todas = todas && celda.contains(TextoComparable(parte));
            // For a number, containing the digits is not enough: "5" is in "15", but the value
            // must equal 5. A point is read as decimal comma.
            if (todas && numero) {
                double valor = 0;
                todas = TryStrToFloat(QString(palabra).replace(u'.', u','), valor) && valor == campo->AsFloat();
            }
            if (todas) {
                rojo = true;
                break;
            }
        }
    }

    QString mostrado;
    int x = Rect.left() + 2;
    bool propio = fucsia || rojo;
    // Numbers are drawn here with the mask for their field and right aligned, 1 pixel from the
    // edge: with Rect.right() at 100 and a text 30 wide, x is 69.
    if (numero && !campo->IsNull()) {
        mostrado = FormatFloat(TfGENEINIC::ReasignaPlantilla(nombre), campo->AsFloat());
        const int ancho = QFontMetrics(Canvas.Font()).horizontalAdvance(mostrado);
        x = Rect.right() - 1 - ancho;
        propio = true;
    } else if (IsMemoType(campo->DataType())) {
        mostrado = campo->AsString();
        // CRLF goes first, so that it becomes one space and not two. Long texts are cut: 250
        // characters are drawn as the first 99 and three dots.
        mostrado.replace(CRLF, QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        if (mostrado.size() >= 100)
            mostrado = mostrado.left(99) + QStringLiteral("...");
        propio = true;
    } else if ((campo->DataType() == ftDateTime || campo->DataType() == ftTime) && nombre.contains(QLatin1String("Hora")) &&
               !campo->IsNull()) {
        mostrado = FormatDateTime(QStringLiteral("hh:nn:ss"), campo->AsDateTime());
        propio = true;
    } else {
        mostrado = campo->DisplayText();
    }
    if (!propio)
        return;
    if (fucsia || rojo) {
        const TColor color = fucsia ? clFuchsia : clRed;
        Canvas.SetFontColor(fGENEINIC ? fGENEINIC->GetBetterColor(color) : color);
    }
    Canvas.TextRect(Rect, x, Rect.top() + 2, mostrado);
}

void TfGENEBUSG::DBGrid1EditButtonClick(TComponent*)
{
    AbrirCeldaMemo(DBGrid1, ClientDataSet1, QStringLiteral("Búsqueda General"));
}

void TfGENEBUSG::DBGrid1TitleClick(TColumn* Column)
{
    TField* campo = Column ? Column->Field() : nullptr;
    if (!campo || IsMemoType(campo->DataType()) || !ClientDataSet1->Active() || ClientDataSet1->IndexName().isEmpty())
        return;
    const bool descendente = ProximaOrdenacion == QLatin1String("Descendente");
    // The old index goes before the new one is added. The direction alternates from click to
    // click, whichever column is clicked: after a search, Nombre gives "NombreDescendente", then
    // Codigo gives "CodigoAscendente".
    if (!NombreIndice.isEmpty())
        ClientDataSet1->DeleteIndex(NombreIndice);
    CamposIndice = campo->FieldName();
    NombreIndice = CamposIndice + (descendente ? QStringLiteral("Descendente") : QStringLiteral("Ascendente"));
    ClientDataSet1->AddIndex(NombreIndice, CamposIndice, descendente ? ixDescending : 0);
    ClientDataSet1->SetIndexName(NombreIndice);
    ProximaOrdenacion = descendente ? QStringLiteral("Ascendente") : QStringLiteral("Descendente");
    ClientDataSet1->First();
}

void TfGENEBUSG::DBGrid1ColumnMoved()
{
    DBGrid1Modificado = true;
}

bool TfGENEBUSG::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key from the control and from the filters installed earlier.
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int k = tecla->key();
        if (k == Qt::Key_F2) {
            SeleccionarCampoLimitada();
            return true;
        }
        // Enter searches from the text and accepts from the grid, the latter only with
        // IntroComoTabulador; without it the grid's Enter is swallowed.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == TextoABuscar)
                pbBuscarClick();
            else if (watched == DBGrid1 && IntroComoTabulador)
                pbAceptarClick();
            else if (watched != DBGrid1)
                return TForm::eventFilter(watched, event);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == TextoABuscar) {
        pbBuscarClick();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TfGENEBUSG::keyPressEvent(QKeyEvent* event)
{
    // Reached when the focus is on neither the text nor the grid, where eventFilter takes F2.
    if (event->key() == Qt::Key_F2) {
        SeleccionarCampoLimitada();
        return;
    }
    // The other standard keys reach the form through the frame's handlers.
    TForm::keyPressEvent(event);
}

void EjecutarBusquedaGeneral(const QString& NombreTabla, const QString& FiltroRestrictivo, const QString& Opciones,
                             QString& Resultado)
{
    Resultado.clear();
    if (!fGENEBUSG)
        new TfGENEBUSG(Application());
    TfGENEBUSG* f = fGENEBUSG;
    const QString original = TModuloDatos::NombreTablaOriginal(NombreTabla);
    // Either test of a general table, as the frame's table opening does.
    const bool general = EsTablaBaseDatosGeneral(NombreTabla) || EsTablaBaseDatosGeneral(original) ||
                         EsTablaGeneral(original);
    // The kind is asked of the database that holds the object.
    const QString tipo = general ? TModuloDatos::TipoObjetoSQLServer(original, QStringLiteral("DatabaseGeneral"))
                                 : TModuloDatos::TipoObjetoSQLServer(NombreTabla, QStringLiteral("Database"));

    const bool simplificada = Opciones.contains(QLatin1String("Simplificada"));
    f->PanelToolBar->setVisible(!simplificada);
    f->PanelBuscar->setVisible(!simplificada);
    const bool multiple = Opciones.contains(QLatin1String("Multiseleccion"));
    // The form is shared, so both options are set or reset for each search; marks left from the
    // last one go too.
    TDBGrid::TDBGridOptions opciones = f->DBGrid1->Options();
    opciones.setFlag(TDBGrid::dgRowSelect, multiple);
    opciones.setFlag(TDBGrid::dgMultiSelect, multiple);
    f->DBGrid1->SetOptions(opciones);
    f->DBGrid1->SelectedRows().Clear();

    f->Opciones = Opciones;
    // Both datasets are closed before the connection string changes, as an open ADO query does not
    // take a new one.
    f->ClientDataSet1->Close();
    f->Query1->Close();
    f->NombreTabla = original;
    if (fGENEINIC)
        f->Query1->SetConnectionString(
            fGENEINIC->ConexionKVO(general ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database"))
                ->GetConnectionString());

    const auto valorOpcion = [&](const QString& Clave) {
        // A value ends at the next comma or line end: "Titulo=Clientes,Multiseleccion" gives
        // "Clientes". An absent key gives an empty text.
        const qsizetype p = Opciones.indexOf(Clave);
        return p < 0 ? QString() : Opciones.mid(p + Clave.size()).section(u',', 0, 0).section(u'\n', 0, 0).trimmed();
    };
    const QString titulo = valorOpcion(QStringLiteral("Titulo="));
    f->SetCaption(titulo.isEmpty() ? QStringLiteral("Búsqueda General en la tabla ") + original : titulo);

    // The catalog of a general table is read through its schema.
    const QString catalogo = general ? TModuloDatos::NombreTablaReal(original) : original;
    const QStringList columnas =
        TModuloDatos::ListaCamposTabla(catalogo, QStringLiteral("CfgExtendida")).split(CRLF, Qt::SkipEmptyParts);
    f->ListaCampos.clear();
    QStringList inicial;
    for (const QString& linea : columnas) {
        const QString nombre = linea.section(u',', 0, 0).trimmed();
        if (nombre.isEmpty())
            continue;
        // Columns hidden from the user keep their line here, so the positions of a direct search
        // follow the catalog's list of columns; only ListaCampos goes without them.
        inicial << nombre + u'=';
        if (!TModuloDatos::EsCampoNoVisibleUsuarioActual(nombre))
            f->ListaCampos << linea;
    }

    // The flag keeps the start text from switching the mode while the last search's settings are
    // still loaded; FormShow sets the mode later.
    f->m_cambiandoModo = true;
    f->TextoABuscar->SetText(valorOpcion(QStringLiteral("DatoABuscar=")));
    f->m_cambiandoModo = false;
    f->FiltroRestrictivo = FiltroRestrictivo;
    // Reads its entry by NombreTabla, so it has to follow the assignment of the table above.
    f->CargarConfiguracion();
    f->FiltroCamposInicial = inicial.join(CRLF);
    f->AsignarValoresDirectos(QString(), f->FiltroCamposInicial, f->FiltroCampos);

    if (f->ShowModal() != mrOk)
        return;
    // Marked rows count in a multiple search alone. In a single one the list stays empty, and
    // TextoResultado uses the current record.
    QList<QByteArray> seleccionadas;
    if (multiple)
        for (int i = 0; i < f->DBGrid1->SelectedRows().Count(); ++i)
            seleccionadas << f->DBGrid1->SelectedRows().Items(i);
    Resultado = f->TextoResultado(tipo, seleccionadas);
}

bool ValidarEnteroCorto(const QString& Texto, const QString& NombreCampo)
{
    int valor = 0;
    // TryStrToInt accepts a wider range than the column: 32767 passes, 40000 is read but refused.
    // An empty NombreCampo makes the check silent.
    const bool ok = TryStrToInt(Texto, valor) && valor >= -32768 && valor <= 32767;
    if (!ok && !NombreCampo.isEmpty())
        MensajeAviso(QStringLiteral("¡El valor de ") + NombreCampo + QStringLiteral(" es incorrecto! Repita por favor."));
    return ok;
}

void FechaTextoASQL(const QString& Texto, QString& Fecha)
{
    // An unreadable text leaves Fecha empty. Otherwise the part before the first space is kept, so
    // a time of day is dropped.
    Fecha.clear();
    TDateTime valor = 0;
    if (!TryStrToDateTime(Texto, valor))
        return;
    Fecha = VariantALiteralSQL(Variant::FromDateTime(valor), QStringLiteral("Desentrecomillar")).section(u' ', 0, 0);
}
