// The designer's editing pages: adding, deleting and moving the items of the
// seven lists, column titles and order direction, the format page's ruler
// and auto-fit, and the users and application menus of a report.
#include "genew/tools/GENECINF.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <cmath>

namespace {

// Edits the seven lists of a report from the user's picks and keeps them consistent with one
// another. A button finds its list through its object name and a menu action takes the list last
// focused, and both lead to the same adding, deleting and moving methods. Items are plain texts,
// so later steps recognise tables, fields and expressions by the exact form in which they were
// added. A completed change of content ends in ActualizarSentenciaSQL, once the lists agree. The
// rest scales column widths, paints the ruler and edits the users and menus of a report.
const QString CRLF = QStringLiteral("\r\n");

QString Literal(const QString& Texto) { return EntrecomillarSQL(Texto); }

// Returns the whole text when the mark is absent, so a caller can strip an optional suffix without
// testing for it: both "T.Campo" and "T.Campo AS 'X'" give "T.Campo" for the mark " AS ".
QString Antes(const QString& Texto, const QString& Marca)
{
    const qsizetype i = Texto.indexOf(Marca);
    return i < 0 ? Texto : Texto.left(i);
}

// For a field item this is its "table.field" reference, since a title follows after a space. It
// does not isolate an expression, which may hold spaces of its own; those are matched through
// FormaExpresion instead.
QString PrimeraPalabra(const QString& Texto) { return Texto.section(u' ', 0, 0); }

// The title literal of an expression column: its text after " AS ", or its
// title written as a literal.
QString LiteralTitulo(const QString& Columna)
{
    // The offset 4 is the length of " AS ", so "(T.A*2) AS 'Doble'" gives "'Doble'" with its
    // quotes, ready to be put after another " AS ".
    const qsizetype as = Columna.indexOf(QLatin1String(" AS "));
    return as >= 0 ? Columna.mid(as + 4) : Literal(TfGENECINF::TituloColumna(Columna));
}

// The name under which the order, group and sum lists refer to an expression column: "(T.A*2) AS
// 'Doble'" becomes "_Expresion AS 'Doble'". The title is the link between the two, so a change of
// title must be carried to those lists, as CambiarTituloColumna does.
QString FormaExpresion(const QString& Columna) { return QStringLiteral("_Expresion AS ") + LiteralTitulo(Columna); }

// Sets the value of one "Name=" line of a definition, the others unchanged.
QString FijarLinea(const QString& Texto, const QString& Nombre, const QString& Valor)
{
    QStringList lineas = Texto.split(CRLF);
    bool hecho = false;
    // The name is compared together with its "=", so a longer name that begins alike is not
    // overwritten. A definition that lacks the line gets it at the end, which lets older texts
    // take the setting too.
    for (QString& l : lineas)
        if (l.startsWith(Nombre + u'=')) {
            l = Nombre + u'=' + Valor;
            hecho = true;
        }
    if (!hecho)
        lineas << Nombre + u'=' + Valor;
    return lineas.join(CRLF);
}

// Pairs the relation shown to the user with the operator written into the restriction.
// AgregarRestriccion offers the first texts and looks the answer up by equality, so both uses must
// read the same table. Operators ending in "IN" are the ones that take a bracketed list on their
// right.
const struct {
    const char* relacion;
    const char* operador;
} Relaciones[] = {
    {"Igual a", "="},           {"Mayor que", ">"},         {"Menor que", "<"},
    {"Mayor o igual que", ">="}, {"Menor o igual que", "<="}, {"Distinto de", "<>"},
    {"Incluido en", "IN"},       {"No incluido en", "NOT IN"},
};

} // namespace

// Builds the "Name=value" parameters of the selection dialog. Modo is searched for words, so
// "Multiple,Ordenada" switches both options on and an empty text neither. Without the main form
// the answer is empty, which the callers that need a choice treat as nothing chosen.
QString TfGENECINF::Seleccionar(const QString& Titulo, const QString& Modo, const QString& Datos) const
{
    if (!fGENEINIC)
        return QString();
    QString parametros = QStringLiteral("Titulo=") + Titulo + CRLF + QStringLiteral("Formato=0,0,300,0") + CRLF;
    if (Modo.contains(QLatin1String("Multiple")))
        parametros += QStringLiteral("Modo=Multiple") + CRLF;
    if (Modo.contains(QLatin1String("Ordenada")))
        parametros += QStringLiteral("Opciones=Ordenada") + CRLF;
    return fGENEINIC->SeleccionOpciones(parametros, Datos);
}

// Gives "table.field" for the fields of the tables in LBTablas, sorted as one list rather than
// table by table. With no tables it is empty, so the tables have to be added before fields can be
// offered.
QString TfGENECINF::CamposTablas(const QString& Opciones) const
{
    QStringList r;
    for (const QString& tabla : Items(LBTablas))
        for (const QString& campo :
             TStringList::TextLines(TfGENEINIC::GetCamposTablaFromArchivoCfg(tabla, Opciones)))
            r << tabla + u'.' + campo;
    r.sort();
    return r.join(CRLF);
}

// Asks for the table's fields with their types, which come as "field/type" lines, and returns the
// part after the slash. The field name is matched without regard to case. An unknown field gives
// an empty text, which callers have to handle as a type of its own.
QString TfGENECINF::TipoCampo(const QString& Referencia) const
{
    const QString tabla = Referencia.section(u'.', 0, 0);
    const QString campo = Referencia.section(u'.', 1);
    for (const QString& linea :
         TStringList::TextLines(TfGENEINIC::GetCamposTablaFromArchivoCfg(tabla, QStringLiteral("IncluirTipo"))))
        if (linea.section(u'/', 0, 0).compare(campo, Qt::CaseInsensitive) == 0)
            return linea.section(u'/', 1);
    return QString();
}

// Relies on the naming rule prefix plus list name: "pbAgregar_LBTablas" with the prefix
// "pbAgregar_" leads to the child list named "LBTablas". Renaming a button or a list breaks the
// link without a compile error, because the handlers then get null and do nothing.
TListBox* TfGENECINF::ListaDeBoton(const QObject* Boton, const QString& Prefijo) const
{
    if (!Boton)
        return nullptr;
    const QString nombre = Boton->objectName();
    if (!nombre.startsWith(Prefijo))
        return nullptr;
    return findChild<TListBox*>(nombre.mid(Prefijo.size()));
}

TListBox* TfGENECINF::ListaConFoco() const
{
    for (TListBox* l : {LBTablas, LBColumnas, LBRestricciones, LBOrdenacion, LBVinculos, LBGrupos, LBSumatorios})
        if (l->hasFocus())
            return l;
    // Opening a menu or pressing a button can take the focus from the list, so the list remembered
    // by eventFilter or by the button handlers is used then. It is null until one of them has set
    // it.
    return m_listaConFoco;
}

// --- One handler per kind of button ---

namespace {

// Compares pointers to choose the method, so both the button beside a list and the menu action
// reach the same code. A list outside the seven is ignored; a new list needs a branch here.
void Agregar(TfGENECINF& f, TListBox* Lista)
{
    if (Lista == f.LBTablas)
        f.AgregarTablas();
    else if (Lista == f.LBColumnas)
        f.AgregarColumnas();
    else if (Lista == f.LBRestricciones)
        f.AgregarRestriccion();
    else if (Lista == f.LBVinculos)
        f.AgregarVinculo();
    else if (Lista == f.LBGrupos)
        f.AgregarGrupos();
    else if (Lista == f.LBSumatorios)
        f.AgregarSumatorios();
    else if (Lista == f.LBOrdenacion)
        f.AgregarOrdenacion();
}

} // namespace

void TfGENECINF::pbAgregarClick()
{
    // The list comes from sender(), so this slot works only when a signal calls it; a direct call
    // finds no button and does nothing. The list is remembered so that a later menu action applies
    // to it.
    if (TListBox* l = ListaDeBoton(sender(), QStringLiteral("pbAgregar_"))) {
        m_listaConFoco = l;
        Agregar(*this, l);
    }
}

void TfGENECINF::pbEliminarListaClick()
{
    if (TListBox* l = ListaDeBoton(sender(), QStringLiteral("pbEliminar_"))) {
        m_listaConFoco = l;
        EliminarElemento(l);
    }
}

void TfGENECINF::pbSubirClick()
{
    if (TListBox* l = ListaDeBoton(sender(), QStringLiteral("pbSubir_"))) {
        m_listaConFoco = l;
        MoverElemento(l, -1);
    }
}

void TfGENECINF::pbBajarClick()
{
    if (TListBox* l = ListaDeBoton(sender(), QStringLiteral("pbBajar_"))) {
        m_listaConFoco = l;
        MoverElemento(l, 1);
    }
}

void TfGENECINF::Subir1Click()
{
    if (TListBox* l = ListaConFoco())
        MoverElemento(l, -1);
}

void TfGENECINF::Bajar1Click()
{
    if (TListBox* l = ListaConFoco())
        MoverElemento(l, 1);
}

void TfGENECINF::Agregar1Click()
{
    if (TListBox* l = ListaConFoco())
        Agregar(*this, l);
}

void TfGENECINF::Eliminar1Click()
{
    if (TListBox* l = ListaConFoco())
        EliminarElemento(l);
}

// --- Adding ---

void TfGENECINF::AgregarTablas()
{
    // The order in which the user picks the tables is the order in which they are appended. A
    // table already in the list is skipped and keeps its place.
    const QString elegidas = Seleccionar(QStringLiteral("Seleccion de Tablas"), QStringLiteral("Multiple,Ordenada"),
                                         TfGENEINIC::GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral")));
    for (const QString& t : TStringList::TextLines(elegidas))
        if (!Items(LBTablas).contains(t))
            Anadir(LBTablas, t);
    ActualizarSentenciaSQL(QString());
}

// Offers two special entries before the fields. "_Expresion" asks for a free expression,
// "_Expresion_GrupoAnalisis" builds a subquery, and what remains is a field reference added as it
// stands. Giving up on one entry goes on with the next one, so the other picks are kept.
void TfGENECINF::AgregarColumnas()
{
    const QString datos = QStringLiteral("_Expresion") + CRLF + QStringLiteral("_Expresion_GrupoAnalisis") + CRLF +
                          CamposTablas(QString());
    const QStringList elegidas = TStringList::TextLines(
        Seleccionar(QStringLiteral("Seleccion de Campos"), QStringLiteral("Multiple,Ordenada"), datos));
    for (const QString& e : elegidas) {
        if (e == QLatin1String("_Expresion")) {
            QString expresion;
            MensajePregunta(QStringLiteral("Introduzca la expresión: "), expresion);
            if (expresion.trimmed().isEmpty())
                continue;
            // What is typed goes into the statement: it must stay one expression.
            try {
                ComprobarCondicionSQL(expresion, QStringLiteral("Expresión"));
            } catch (const std::exception& ex) {
                MensajeAviso(MotivoDe(ex));
                continue;
            }
            // The brackets keep the typed text together as one operand and also mark the item: the
            // rest of the form takes an item with "(" as an expression, not as a field reference.
            const QString item = u'(' + expresion + u')';
            if (!Items(LBColumnas).contains(item)) {
                // The new item has to be the current row, because CambiarTituloColumna works on
                // the current row of LBColumnas. If the user leaves the title blank there, the
                // expression stays in the list without " AS ".
                Anadir(LBColumnas, item, true);
                CambiarTituloColumna();
            }
        } else if (e == QLatin1String("_Expresion_GrupoAnalisis")) {
            const QString tabla =
                Seleccionar(QStringLiteral("Seleccion de Tabla con G.Análisis"), QStringLiteral("Ordenada"),
                            Items(LBTablas).join(CRLF))
                    .trimmed();
            if (tabla.isEmpty())
                continue;
            // Qualifies the fields of the table's index with the table name. The loop is bounded
            // both by the count and by the names actually returned, so a disagreement between the
            // two calls cannot read past the list.
            QStringList claves;
            const int n = TModuloDatos::NumeroCamposIndice(tabla, QString());
            const QStringList campos = TModuloDatos::NombreCamposIndice(tabla, QString()).split(u';');
            for (int i = 0; i < n && i < campos.size(); ++i)
                claves << tabla + u'.' + campos[i];
            QString categoria;
            MensajePregunta(QStringLiteral("Introduzca la Categoría del Grupo de Análisis: "), categoria);
            if (categoria.isEmpty())
                continue;
            // The subquery looks up the description of the group assigned to the current record in
            // that category. The key is compared as one text with its parts joined by "|": for
            // table T with key fields A and B the right side is T.A+'|'+T.B. The category also
            // serves as the column title, so the item is a titled expression from the start and
            // CambiarTituloColumna is not called.
            const QString item =
                QStringLiteral("(SELECT TOP 1 GRANALIS.Descripcion FROM GRANALIS JOIN GRANTAB ON GRANTAB.NombreTabla = ") +
                Literal(tabla) + QStringLiteral(" AND GRANTAB.ClaveTabla = ") +
                claves.join(QStringLiteral("+") + Literal(QStringLiteral("|")) + QStringLiteral("+")) +
                QStringLiteral(" AND GRANALIS.Codigo = GRANTAB.GrupoAnalisis") +
                QStringLiteral(" WHERE GRANALIS.CategoriaGrupo = ") + Literal(categoria) + QStringLiteral(") AS ") +
                Literal(categoria);
            if (!Items(LBColumnas).contains(item))
                Anadir(LBColumnas, item, true);
        } else if (!Items(LBColumnas).contains(e)) {
            Anadir(LBColumnas, e);
        }
    }
    ActualizarSentenciaSQL(QString());
}

// Asks in turn for field, relation and operand, and adds the item only after the last answer;
// giving up at a step leaves the list as it was. The result is "A operator B" with single spaces.
// EliminarElemento depends on that space, since it finds a table on the right side by searching
// for " TABLE.".
void TfGENECINF::AgregarRestriccion()
{
    const QString campos = CamposTablas(QString());
    const QString parteA =
        Seleccionar(QStringLiteral("Seleccion de Campo (Parte A)"), QStringLiteral("Ordenada"), campos).trimmed();
    if (parteA.isEmpty())
        return;
    QStringList relaciones;
    for (const auto& r : Relaciones)
        relaciones << QString::fromUtf8(r.relacion);
    const QString relacion =
        Seleccionar(QStringLiteral("Seleccion de Relación"), QString(), relaciones.join(CRLF)).trimmed();
    QString operador;
    for (const auto& r : Relaciones)
        if (relacion == QString::fromUtf8(r.relacion))
            operador = QString::fromLatin1(r.operador);
    if (operador.isEmpty())
        return;
    // True for both "IN" and "NOT IN". These relations need a list, so fields are not offered as
    // their right side.
    const bool multiple = operador.endsWith(QLatin1String("IN"));
    const QString opcionesB = multiple ? QStringLiteral("_Una constante multiple") + CRLF +
                                             QStringLiteral("_*Una variable multiple")
                                       : QStringLiteral("_Una constante") + CRLF + QStringLiteral("*_Una variable") +
                                             CRLF + campos;
    const QString parteB =
        Seleccionar(QStringLiteral("Seleccion de Campo (Parte B)"), QString(), opcionesB).trimmed();
    if (parteB.isEmpty())
        return;
    QString operando;
    // Compared whole, because "_Una constante multiple" begins with the same text and would
    // otherwise be taken for a single value.
    if (parteB == QLatin1String("_Una constante")) {
        QString valor;
        MensajePregunta(QStringLiteral("Introduzca el valor de la constante: "), valor);
        if (valor.isEmpty())
            return;
        operando = Literal(valor);
    } else if (parteB == QLatin1String("_Una constante multiple")) {
        QString valor;
        MensajePregunta(QStringLiteral("Introduzca el valor de las constantes separadas por una coma: "), valor);
        if (valor.isEmpty())
            return;
        // EntrecomillarLista takes the comma-separated text and the brackets around it make the
        // right side of IN, whereas a single constant is one literal without brackets.
        operando = u'(' + EntrecomillarLista(valor) + u')';
    } else if (parteB.contains(QLatin1String("_Una variable"))) {
        QString nombre;
        MensajePregunta(QStringLiteral("Introduzca el nombre de la variable: "), nombre);
        nombre.remove(u' ');
        if (nombre.isEmpty())
            return;
        QString normalizado;
        // The name goes into the statement right after its marker, so a name that fails the check
        // is refused and no restriction is added. Spaces were removed beforehand, so "Fecha Desde"
        // is tried as "FechaDesde".
        if (!NormalizarIdentificador(nombre, normalizado)) {
            MensajeAviso(QStringLiteral("El nombre de la variable sólo puede tener letras, cifras y \"_\" (no más de 25)"));
            return;
        }
        if (parteB.contains(QLatin1String("multiple"))) {
            operando = QStringLiteral("( :*") + nombre + QStringLiteral(" )");
        } else {
            // The marker before the name carries the kind of value, taken from the field on the
            // left: ":#" for the numeric types, ":&" for a date and ":$" for the rest. Comparing
            // an ftBCD field with the variable Importe therefore gives ":#Importe".
            const QString tipo = TipoCampo(parteA);
            if (tipo == QLatin1String("ftInteger") || tipo == QLatin1String("ftSmallint") ||
                tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftBCD"))
                operando = QStringLiteral(":#") + nombre;
            else if (tipo == QLatin1String("ftDateTime"))
                operando = QStringLiteral(":&") + nombre;
            else
                // Also a field the structure does not know: the value is asked as a text.
                operando = QStringLiteral(":$") + nombre;
        }
    } else {
        // A field reference among those offered.
        if (!TStringList::TextLines(campos).contains(parteB))
            return;
        operando = parteB;
    }
    Anadir(LBRestricciones, parteA + u' ' + operador + u' ' + operando);
    ActualizarSentenciaSQL(QString());
}

// Joins a field to another field or to a constant, with equality as the sole relation. The item
// reads "A.x = B.y", and " (No Restrictivo)" at its end is what marks a left join. The spaces
// around "=" matter, because EliminarElemento finds the right-hand table by the space before its
// name.
void TfGENECINF::AgregarVinculo()
{
    const QString campos = CamposTablas(QString());
    const QString parteA =
        Seleccionar(QStringLiteral("Seleccion de Campo (Parte A)"), QStringLiteral("Ordenada"), campos).trimmed();
    if (parteA.isEmpty())
        return;
    QString parteB = Seleccionar(QStringLiteral("Seleccion de Campo (Parte B)"), QString(),
                                 QStringLiteral("Una constante") + CRLF + campos)
                         .trimmed();
    if (parteB.isEmpty())
        return;
    if (parteB == QLatin1String("Una constante")) {
        QString valor;
        MensajePregunta(QStringLiteral("Introduzca el valor de la constante: "), valor);
        if (valor.isEmpty())
            return;
        parteB = Literal(valor);
    } else if (!TStringList::TextLines(campos).contains(parteB)) {
        // An answer that is neither the constant entry nor one of the offered fields is dropped,
        // so the right side is a literal or a known field reference.
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Es un vínculo no restrictivo (LEFT JOIN)?"), QStringLiteral("NO"), respuesta);
    Anadir(LBVinculos, parteA + QStringLiteral(" = ") + parteB +
                           (respuesta == QLatin1String("SI") ? QStringLiteral(" (No Restrictivo)") : QString()));
    ActualizarSentenciaSQL(QString());
}

namespace {

// The column items a list of groups or sums may take: fields of those types
// and expression columns in their "_Expresion AS" form.
QStringList Candidatas(const QStringList& Columnas, const QStringList& Tipos, bool SoloConTitulo,
                       const std::function<QString(const QString&)>& TipoDe)
{
    // Expressions have no field type to look up, so they are offered whatever they yield; fields
    // must have one of the given types. With SoloConTitulo an expression must also begin with "("
    // and carry its own " AS " title. The type lookup comes in as a function because TipoCampo is
    // a private member of the form.
    QStringList r;
    for (const QString& c : Columnas) {
        QString candidata;
        if (c.contains(u'(')) {
            if (!SoloConTitulo || (c.startsWith(u'(') && c.contains(QLatin1String(" AS "))))
                candidata = FormaExpresion(c);
        } else if (Tipos.contains(TipoDe(PrimeraPalabra(c)))) {
            candidata = c;
        }
        if (!candidata.isEmpty() && !r.contains(candidata))
            r << candidata;
    }
    return r;
}

} // namespace

void TfGENECINF::AgregarGrupos()
{
    // Groups take texts, whole numbers and dates, while decimal fields are left to
    // AgregarSumatorios. An expression without a title is accepted too and goes in under the title
    // that TituloColumna gives it.
    const QStringList ofrecidas =
        Candidatas(Items(LBColumnas), {"ftString", "ftInteger", "ftSmallint", "ftDateTime"}, false,
                   [this](const QString& r) { return TipoCampo(r); });
    for (const QString& e : TStringList::TextLines(
             Seleccionar(QStringLiteral("Seleccion de Grupos"), QStringLiteral("Multiple,Ordenada"), ofrecidas.join(CRLF))))
        if (ofrecidas.contains(e) && !Items(LBGrupos).contains(e))
            Anadir(LBGrupos, e);
    // Adding a group changes no item of LBColumnas, so that list would not repaint on its own.
    LBColumnas->viewport()->update();
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

void TfGENECINF::AgregarSumatorios()
{
    // Sums take decimal fields and expressions the user has titled. Whole-number fields are not
    // offered, so an ftInteger column can be a group but not a sum.
    const QStringList ofrecidas = Candidatas(Items(LBColumnas), {"ftFloat", "ftBCD"}, true,
                                             [this](const QString& r) { return TipoCampo(r); });
    for (const QString& e : TStringList::TextLines(
             Seleccionar(QStringLiteral("Seleccion de Sumatorios"), QStringLiteral("Multiple"), ofrecidas.join(CRLF))))
        if (ofrecidas.contains(e) && !Items(LBSumatorios).contains(e))
            Anadir(LBSumatorios, e);
    ActualizarSentenciaSQL(QString());
}

// Columns of whatever type can order the report, so no type is looked up. Expressions are offered
// by title, and items go in without " DESC", which CambiarSentidoOrdenacion adds afterwards.
void TfGENECINF::AgregarOrdenacion()
{
    QStringList ofrecidas;
    for (const QString& c : Items(LBColumnas))
        ofrecidas << (c.contains(u'(') ? FormaExpresion(c) : c);
    for (const QString& e : TStringList::TextLines(
             Seleccionar(QStringLiteral("Seleccion de Ordenación"), QStringLiteral("Multiple"), ofrecidas.join(CRLF))))
        if (ofrecidas.contains(e) && !Items(LBOrdenacion).contains(e))
            Anadir(LBOrdenacion, e);
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// --- Deleting, moving, titles ---

void TfGENECINF::EliminarElemento(TListBox* Lista)
{
    // A null list and a list without a current row both end here as -1. Tables and columns are
    // referred to by other lists, so those references are removed first and the item itself last;
    // the remaining lists lose just the item.
    const int fila = Lista ? Lista->currentRow() : -1;
    if (fila < 0)
        return;
    const QString item = Lista->item(fila)->text();
    if (Lista == LBTablas) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Esta acción eliminará todas las referencias del informe a la tabla ") +
                                item + QStringLiteral(". ") + QStringLiteral("¿Está seguro de continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
        const auto deTabla = [&](const QString& t) { return t.section(u'.', 0, 0) == item; };
        for (TListBox* l : {LBColumnas, LBOrdenacion, LBGrupos, LBSumatorios})
            Quitar(l, deTabla);
        // A restriction or a join may name the table on either side. The first test finds it on
        // the left and the search for a space, the name and a dot finds it on the right, so that
        // for table ART the text " SUBART.x" does not match.
        for (TListBox* l : {LBRestricciones, LBVinculos})
            Quitar(l, [&](const QString& t) { return deTabla(t) || t.contains(u' ' + item + u'.'); });
    } else if (Lista == LBColumnas) {
        // The reference without its title is what identifies a field: "T.Importe AS 'Total'" also
        // removes "T.Importe" and "T.Importe DESC" from the order, group and sum lists.
        const QString columna = PrimeraPalabra(item);
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Esta acción eliminará todas las referencias del informe a la columna ") +
                                columna + QStringLiteral(". ") + QStringLiteral("¿Está seguro de continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
        // An expression column is named in the other lists by its title.
        const QString expresion = item.contains(u'(') ? FormaExpresion(item) : QString();
        for (TListBox* l : {LBOrdenacion, LBGrupos, LBSumatorios})
            Quitar(l, [&](const QString& t) {
                return PrimeraPalabra(t) == columna ||
                       (!expresion.isEmpty() && Antes(t, QStringLiteral(" DESC")) == expresion);
            });
    }
    // The row is looked up again by text. If the item is no longer there, findItems gives an empty
    // list, value(0) a null pointer and row() -1, and nothing is deleted.
    const int resto = Lista->row(Lista->findItems(item, Qt::MatchExactly).value(0));
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (resto >= 0)
        delete Lista->takeItem(resto);
    // Selects the row above the deleted one, kept within the list: after deleting row 3 it is row
    // 2, after deleting row 0 it is the new row 0. Repeated deletions therefore need no new click.
    if (Lista->count() > 0)
        Lista->setCurrentRow(qMax(0, qMin(fila - 1, Lista->count() - 1)));
    if (Lista == LBGrupos)
        LBColumnas->viewport()->update();
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Moves the current item by the given number of rows; a move beyond either end is ignored. The
// test for a negative row comes first, so a null list is not dereferenced.
void TfGENECINF::MoverElemento(TListBox* Lista, int Desplazamiento)
{
    const int fila = Lista ? Lista->currentRow() : -1;
    const int destino = fila + Desplazamiento;
    if (fila < 0 || destino < 0 || destino >= Lista->count())
        return;
    QListWidgetItem* item = Lista->takeItem(fila);
    // The destination needs no correction for the removed row. Moving row 1 down takes it out, the
    // former row 2 becomes row 1, and inserting at 2 places the item after it. The same item
    // object goes back in, so ownership returns to the list.
    Lista->insertItem(destino, item);
    Lista->setCurrentRow(destino);
}

// Works on the current row of LBColumnas and then renames the matching items of the order, group
// and sum lists, which would otherwise refer to a column text that no longer exists.
void TfGENECINF::CambiarTituloColumna()
{
    const int fila = LBColumnas->currentRow();
    if (fila < 0)
        return;
    const QString item = LBColumnas->item(fila)->text();
    const bool expresion = item.contains(u'(');
    const QString base = Antes(item, QStringLiteral(" AS "));
    const QString campo = expresion ? QStringLiteral("Expresion") : base.section(u'.', 1);
    QString titulo;
    if (const qsizetype as = item.indexOf(QLatin1String(" AS ")); as >= 0)
        titulo = item.mid(as + 4).remove(u'\'');
    else
        titulo = expresion ? QStringLiteral("Expresion") : AbreviarTexto(campo, 1);
    QString respuesta = titulo;
    MensajePregunta(QStringLiteral("Introduzca el Título para la columna ") + campo, respuesta);
    QString nuevo;
    if (expresion) {
        if (respuesta.isEmpty())
            return;
        nuevo = base + QStringLiteral(" AS ") + Literal(respuesta);
    } else if (respuesta.isEmpty() || respuesta == AbreviarTexto(campo, 1) || respuesta == campo) {
        nuevo = base;
    } else {
        nuevo = base + QStringLiteral(" AS ") + Literal(respuesta);
    }
    // Built from the text before the change, since the other lists still hold the expression under
    // its old title.
    const QString formaAnterior = expresion ? FormaExpresion(item) : QString();
    LBColumnas->item(fila)->setText(nuevo);
    for (TListBox* l : {LBOrdenacion, LBGrupos, LBSumatorios})
        for (int i = 0; i < l->count(); ++i) {
            const QString t = l->item(i)->text();
            // " DESC" is set aside before comparing and put back afterwards, so a new title does
            // not change the direction: "T.Importe AS 'A' DESC" becomes "T.Importe AS 'B' DESC".
            // Fields are matched by reference and expressions by their complete old form.
            const QString desc = t.endsWith(QLatin1String(" DESC")) ? QStringLiteral(" DESC") : QString();
            const QString sinDesc = t.left(t.size() - desc.size());
            if (!expresion && Antes(sinDesc, QStringLiteral(" AS ")) == base)
                l->item(i)->setText(nuevo + desc);
            else if (expresion && sinDesc == formaAnterior)
                l->item(i)->setText(FormaExpresion(nuevo) + desc);
        }
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Toggles the suffix " DESC", five characters with its space: "T.Fecha" becomes "T.Fecha DESC" and
// the next call turns it back. Ascending order has no mark.
void TfGENECINF::CambiarSentidoOrdenacion()
{
    QListWidgetItem* item = LBOrdenacion->currentItem();
    if (!item)
        return;
    QString t = item->text();
    const qsizetype i = t.indexOf(QLatin1String(" DESC"));
    if (i >= 0)
        t.remove(i, 5);
    else
        t += QStringLiteral(" DESC");
    item->setText(t);
    ActualizarSentenciaSQL(QString());
}

// --- Format page ---

void TfGENECINF::AjustarAnchoColumnas(int Milimetros)
{
    // Each printed column counts its width plus one pixel of separation, and columns at -1 take no
    // part. The last separator is not counted, hence suma - 1 below. Requiring at least 2 here
    // keeps that divisor above zero, also when there are no columns.
    int suma = 0;
    for (const int a : AnchosColumnas)
        if (a != -1)
            suma += a + 1;
    if (suma < 2)
        return;
    const int objetivo = Milimetros * PixelesPorMilimetro;
    int nueva = 0;
    for (int& a : AnchosColumnas)
        if (a != -1) {
            // Truncating keeps the scaled columns from overshooting. With widths 100 and 50, suma
            // is 152; for 190 mm at 3 pixels the target is 570, and the columns become 377 and
            // 188.
            a = int(std::trunc(double(objetivo) * a / (suma - 1)));
            nueva += a + 1;
        }
    // Gives the last column the pixels lost in scaling. In that example nueva is 567, so 566 are
    // in use and the last column grows by 4 to 192: 377 + 1 + 192 = 570. If the last column is not
    // printed, the small difference stays.
    if (!AnchosColumnas.isEmpty() && AnchosColumnas.last() != -1 && nueva - 1 != objetivo)
        AnchosColumnas.last() += objetivo - (nueva - 1);
    // Setting a width makes the header signal a resize just as a user's drag does. The flag stays
    // true during the loop so that the two can be told apart, and must be cleared afterwards.
    m_actualizando = true;
    for (int i = 0; i < AnchosColumnas.size(); ++i) {
        if (AnchosColumnas[i] >= 0)
            SGFormatoColumnas->setColumnWidth(i, AnchosColumnas[i]);
        SGFormatoColumnas->SetCells(i, 2, QStringLiteral("Formato"));
    }
    m_actualizando = false;
    PaintBox1->update();
}

// Proposes 277 mm when the landscape box is checked and 190 mm otherwise. The answer is in
// millimetres, which AjustarAnchoColumnas converts to pixels; a blank one cancels.
void TfGENECINF::pbAjustar_AutoClick()
{
    QString respuesta = OrientacionApaisada->isChecked() ? QStringLiteral("277") : QStringLiteral("190");
    MensajePregunta(QStringLiteral("Introduzca la anchura máxima para el ajuste: "), respuesta);
    if (respuesta.isEmpty())
        return;
    AjustarAnchoColumnas(respuesta.trimmed().toInt());
}

// Takes the canvas and its width as parameters, so it can paint on something other than PaintBox1;
// just the height is read from the widget. The area beyond the paper's edge is filled with the
// button colour, showing where columns would no longer fit.
void TfGENECINF::DibujarRegla(QPainter& Lienzo, int Ancho)
{
    const int alto = PaintBox1->height();
    Lienzo.fillRect(QRect(0, 0, Ancho, alto), ColorToQColor(clWindow));
    const int papel = PapelMilimetros() * PixelesPorMilimetro;
    if (papel < Ancho)
        Lienzo.fillRect(QRect(papel, 0, Ancho - papel, alto), ColorToQColor(clBtnFace));
    QFont fuente(QStringLiteral("Small Fonts"));
    fuente.setPixelSize(TfGENEINIC::ScaleValue(7) + 2);
    Lienzo.setFont(fuente);
    Lienzo.setPen(ColorToQColor(clWindowText));
    // The tick position is the millimetre times the pixel scale, so 20 mm falls at pixel 60 for a
    // scale of 3. Tens get the long tick and their number in centimetres, 20 giving "2"; fives get
    // a middle one. The test for tens comes first because tens are multiples of five too.
    for (int mm = 0; mm <= 400; ++mm) {
        const int x = mm * PixelesPorMilimetro;
        if (x > Ancho)
            break;
        int largo = 2;
        if (mm % 10 == 0)
            largo = TfGENEINIC::ScaleValue(13);
        else if (mm % 5 == 0)
            largo = 5;
        Lienzo.drawLine(x, 0, x, largo);
        if (mm % 10 == 0)
            Lienzo.drawText(x + 2, largo, QString::number(mm / 10) + (mm == 0 ? QStringLiteral(" cm") : QString()));
    }
}

// Dragging a header changes the visual order but not the logical index by which Cells and
// AnchosColumnas are addressed. If logical column 2 is dragged to the front, logicalIndex(0) gives
// 2, and its text and width both become entry 0.
void TfGENECINF::ColumnasMovidas()
{
    QHeaderView* cabecera = SGFormatoColumnas->horizontalHeader();
    QStringList columnas;
    QList<int> anchos;
    for (int v = 0; v < SGFormatoColumnas->ColCount(); ++v) {
        const int logica = cabecera->logicalIndex(v);
        columnas << SGFormatoColumnas->Cells(logica, 1);
        // Texts and widths are collected in the same loop so that they stay paired. value() gives
        // 0 instead of failing if the width list is shorter than the grid.
        anchos << AnchosColumnas.value(logica);
    }
    LBColumnas->clear();
    LBColumnas->addItems(columnas);
    // The new widths are in place before the statement is updated, so whatever that update reads
    // finds columns and widths in the same order.
    AnchosColumnas = anchos;
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

bool TfGENECINF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox1 && event->type() == QEvent::Paint) {
        QPainter lienzo(PaintBox1);
        DibujarRegla(lienzo, PaintBox1->width());
        // Returning true ends the paint event here, so the widget's own painting does not run over
        // the ruler.
        return true;
    }
    if (auto* lista = qobject_cast<TListBox*>(watched)) {
        // Remembers the list at the moment it is used, for ListaConFoco to return once the focus
        // has gone elsewhere. The event is still passed on, so the list reacts as usual.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            m_listaConFoco = lista;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)
            lista->viewport()->update();
    }
    return TForm::eventFilter(watched, event);
}

// --- Users and application menus ---

void TfGENECINF::PausaEInformacion()
{
    Esperar(500);
    MensajeInformacion(QStringLiteral("Recuerde que los cambios realizados no serán efectivos hasta que las "
                                      "aplicaciones de los usuarios afectados sean cerradas y abiertas de nuevo"));
}

// Lets the user choose who may see the report and keeps the codes in UsuariosAutorizados as
// "U1,U2,". The trailing comma is harmless because the text is split without empty parts. This
// changes the member alone; no row is written here.
void TfGENECINF::pbUsuarios_RestringirAUsuariosClick()
{
    const QStringList autorizados = UsuariosAutorizados.split(u',', Qt::SkipEmptyParts);
    const QString filas = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo, Nombre FROM USUARIO   ORDER BY Codigo"),
                                                             QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    QStringList datos;
    // A failed query returns a text beginning with "Error" instead of rows, which must not be
    // listed as if it were a user.
    if (!filas.startsWith(QLatin1String("Error")))
        for (const QString& f : TStringList::TextLines(filas)) {
            const QString codigo = f.section(u'|', 0, 0);
            // The codes already authorised are marked with a leading "*". The code comes first and
            // is followed by a space, which is what lets PrimeraPalabra recover it from "U1 -
            // Nombre" below.
            datos << (autorizados.contains(codigo) ? QStringLiteral("*") : QString()) + codigo +
                         QStringLiteral(" - ") + f.section(u'|', 1);
        }
    QString nuevos;
    for (const QString& e : TStringList::TextLines(
             Seleccionar(QStringLiteral("Seleccion de Usuarios"), QStringLiteral("Multiple,Ordenada"), datos.join(CRLF))))
        nuevos += PrimeraPalabra(e) + u',';
    UsuariosAutorizados = nuevos;
    PausaEInformacion();
}

// Gathers menu names from two sources, the entries for ids 100 to 9900 in steps of 100 and those
// of the map file, without repeating a name. The chosen ones go into AplicacionesContenedoras,
// separated by commas; as with the users, nothing is stored here.
void TfGENECINF::pbConfigurar_PersonalizarMenuClick()
{
    const QStringList actuales = AplicacionesContenedoras.split(u',', Qt::SkipEmptyParts);
    QStringList nombres;
    for (int id = 100; id <= 9900; id += 100) {
        const QString entrada = TfGENEINIC::GetEntradaZAVUVOMAP(id);
        if (!entrada.isEmpty() && !nombres.contains(entrada))
            nombres << entrada;
    }
    TStringList mapa;
    try {
        mapa.LoadFromFile(DirectorioTrabajo + QStringLiteral("/QuorixERP.MAP"));
    } catch (const std::exception&) {
    }
    for (int i = 0; i < mapa.Count(); ++i) {
        const QString linea = mapa.Strings(i);
        const qsizetype igual = linea.indexOf(u'=');
        // Takes a line as a menu if it has a name before "=" and a comma in its value:
        // "Ventas=100,Texto" gives "Ventas", while "Ventas=100" and "=100,Texto" are passed over.
        if (igual > 0 && linea.mid(igual + 1).contains(u',') && !nombres.contains(linea.left(igual)))
            nombres << linea.left(igual);
    }
    QStringList datos;
    for (const QString& n : nombres)
        datos << (actuales.contains(n) ? QStringLiteral("*") : QString()) + n;
    QString nuevas;
    for (const QString& e : TStringList::TextLines(Seleccionar(QStringLiteral("Seleccion de Aplicaciones Contenedoras"),
                                                               QStringLiteral("Multiple,Ordenada"), datos.join(CRLF))))
        nuevas += e + u',';
    AplicacionesContenedoras = nuevas;
    PausaEInformacion();
}

// Writes the users and applications now held in the form into other stored reports. The two lines
// are replaced inside each report's saved text, so the rest of its definition is kept. The current
// members are copied, whether or not the open report has been saved.
void TfGENECINF::pbCopiar_ConfiguracionClick()
{
    const QStringList elegidos = TStringList::TextLines(
        Seleccionar(QStringLiteral("Seleccion de Informes"), QStringLiteral("Multiple,Ordenada"),
                    TModuloDatos::GetFormatosPersonalizados(QString(), QString(), TipoInforme())));
    if (elegidos.isEmpty())
        return;
    Esperar(500);
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer copiar la configuración de usuarios y aplicaciones a "
                                       "los informes indicados?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    {
        const TCursorEspera cursor;
        for (const QString& nombre : elegidos) {
            const QString condicion = QStringLiteral("FILTRO   WHERE NombreTabla = ") + Literal(TipoInforme()) +
                                      QStringLiteral("    AND Descripcion = ") + Literal(nombre);
            const QString actual = TModuloDatos::EjecutarSentenciaSQL(
                QStringLiteral("SELECT COUNT(*) FROM ") + condicion, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
            // Skips a name that has no stored row. An error text instead of a number also converts
            // to 0, so that report is skipped as well.
            if (actual.toInt() == 0)
                continue;
            TADOQuery q;
            q.SetConnection(fGENEINIC ? fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")) : nullptr);
            try {
                q.SQL().SetText(QStringLiteral("SELECT Instrucciones FROM ") + condicion);
                q.Open();
                QString texto = q.Fields(0)->AsString();
                q.Close();
                // Both settings are changed in the text just read and written back in one update,
                // so a report does not end up with new users and old applications.
                texto = FijarLinea(texto, QStringLiteral("UsuariosAutorizados"), UsuariosAutorizados);
                texto = FijarLinea(texto, QStringLiteral("AplicacionesContenedoras"), AplicacionesContenedoras);
                TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("UPDATE FILTRO SET Instrucciones = ") + Literal(texto) +
                                                       QStringLiteral("   WHERE NombreTabla = ") + Literal(TipoInforme()) +
                                                       QStringLiteral("    AND Descripcion = ") + Literal(nombre),
                                                   QStringLiteral("Database"), QString());
            } catch (const std::exception& e) {
                // The failure of one report is shown and the loop goes on; the reports already
                // updated keep their new configuration.
                MensajeAviso(MotivoDe(e));
            }
        }
    }
    MensajeInformacion(QStringLiteral("Recuerde que los cambios realizados no serán efectivos hasta que las "
                                      "aplicaciones de los usuarios afectados sean cerradas y abiertas de nuevo"));
}
