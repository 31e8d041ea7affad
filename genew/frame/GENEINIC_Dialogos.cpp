/*
 * Runs modal dialogs that take a parameter text and a data text and answer with text: choosing
 * lines, editing a text, maintaining rows of columns and entering from/to pairs. The settings come
 * out of the parameter text by key through LeerValorTexto. The last two dialogs share one
 * registered form: they describe a working table, fill it from lines split at "|", show the form,
 * read the rows back and delete the table. The geometry variables outlive each call and are filled
 * before the form is created. Dialogs nested in one another are kept apart by the instance numbers
 * in instanciasLista.
 */
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOTable.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TScreen.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Case-sensitive search anywhere in the text, so one parameter can carry several words: "Consulta
// Eliminar" answers true for both.
bool Contiene(const QString& Texto, const char* Palabra) { return Texto.contains(QLatin1String(Palabra)); }

// Null both when the name is missing and when the component is of another type, so callers need a
// single test.
template <typename T>
T* Componente(TForm* Form, const char* Nombre)
{
    return dynamic_cast<T*>(Form->FindComponent(QLatin1String(Nombre)));
}

// A column name from the caller goes into the working table's structure:
// only plain identifiers.
bool EsNombreColumna(const QString& Nombre)
{
    // The name must arrive trimmed, because $ also matches before a final line break. A slash has
    // to be refused above all: it separates the parts of a structure line and would shift those
    // behind it.
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return patron.match(Nombre).hasMatch();
}

// A value refused by its field stays empty.
void AsignarValor(TField* Campo, const QString& Valor)
{
    // FindField's result comes straight here, so a column that the table lacks is skipped.
    if (!Campo)
        return;
    try {
        Campo->SetAsString(Valor);
    } catch (const Exception&) {
    }
}

// Fields 1 .. Numero of the current row joined by "|"; a line break inside
// a value travels as "·" so that each row stays on one line.
QString FilaActual(TDataSet* Tabla, int Numero)
{
    QStringList valores;
    // Field 0 is GENEMLISLinea, the row's own key, which the caller never gets. Numero therefore
    // counts data columns only: with 2 and a row holding 7, A and B the result is "A|B".
    for (int j = 1; j <= Numero && j < Tabla->FieldCount(); ++j)
        valores << SustituirSaltosLinea(Tabla->Fields(j)->AsString(), QStringLiteral("·"));
    return valores.join(u'|');
}

// The row being edited when the user accepts is still pending; it is posted before the rows are
// read. A refusal by Post goes on to the caller's catch block.
void AceptarEdicion(TDataSet* Tabla)
{
    if (Tabla->State() == dsEdit || Tabla->State() == dsInsert)
        Tabla->Post();
}

// The working table goes whatever happens to it.
void EliminarTablaTrabajo(TKVOTable* Tabla)
{
    // Nothing may escape from here: the dialogs also call this inside a catch block just before
    // rethrowing, and a new exception would take the place of the first one.
    try {
        if (Tabla->State() == dsEdit || Tabla->State() == dsInsert)
            Tabla->Cancel();
        Tabla->Close();
        Tabla->DeleteTable();
    } catch (...) {
    }
}

// The instance of the list form each open list dialog holds: a dialog
// opened from inside another takes the next free one, so the two working
// tables bear different names.
QList<int> instanciasLista;

// Holds a number for as long as the object lives. Copying is forbidden because two objects with
// one number would both give it back.
class TInstanciaLista {
public:
    TInstanciaLista()
    {
        // Starts at the 0 set by the member's initializer and takes the first number not in use:
        // with 0 and 1 held it gets 2, with only 1 held it gets 0.
        while (instanciasLista.contains(numero))
            ++numero;
        instanciasLista << numero;
    }
    ~TInstanciaLista() { instanciasLista.removeOne(numero); }
    TInstanciaLista(const TInstanciaLista&) = delete;
    TInstanciaLista& operator=(const TInstanciaLista&) = delete;
    // The working table's structure text with this instance on its first line.
    QString Estructura(const QString& Texto) const
    {
        // The text must begin with exactly this heading, since its length is cut off without
        // looking. Instance 0 leaves the text as it is; instance 1 turns the first line into
        // "Tabla Temporal 1".
        const QString cabecera = QStringLiteral("Tabla Temporal");
        return numero == 0 ? Texto : cabecera + u' ' + QString::number(numero) + Texto.mid(cabecera.size());
    }
    int numero = 0;
};

// The list dialog with its geometry from "Formato", and the parts both of
// its uses fill; nothing when the form is not registered. Its instance
// outlives the form and the working table.
struct TDialogoLista {
    // Must stay the first member: members are destroyed in reverse order, so the number is
    // released only after the form has gone. The pointers below are found in the form and are
    // valid only while it lives.
    std::unique_ptr<TInstanciaLista> instancia = std::make_unique<TInstanciaLista>();
    std::unique_ptr<TForm> form;
    TDatosListaDialogo* datos = nullptr;
    TKVOTable* tabla = nullptr;
    TDBGrid* grid = nullptr;
    explicit operator bool() const { return datos && tabla && grid; }
};

TDialogoLista AbrirDialogoLista(const QString& Parametros)
{
    // Reset first, so that a part missing from "Formato" does not inherit the value of the
    // previous list dialog. SeleccionOpciones and EditarTexto do not reset theirs and go on with
    // the last geometry.
    GeometriaGENEMLIS = {};
    LeerFormatoDialogo(LeerValorTexto(QStringLiteral("Formato"), Parametros), GeometriaGENEMLIS);
    TDialogoLista d;
    d.form = CrearFormularioRegistrado(QStringLiteral("TfGENEMLIS"), true);
    if (d.form) {
        d.datos = dynamic_cast<TDatosListaDialogo*>(d.form.get());
        d.tabla = Componente<TKVOTable>(d.form.get(), "Temporal");
        d.grid = Componente<TDBGrid>(d.form.get(), "DBGrid1");
    }
    return d;
}

// The first line has to remain the heading that TInstanciaLista::Estructura replaces, and the
// column names are the ones SeleccionDesdeHasta looks up.
const QString TablaDesdeHasta = QStringLiteral(
    "Tabla Temporal\r\n/C/1/GENEMLISLinea/ftInteger/0/*/\r\n/C/2/Campo/ftString/100/\r\n"
    "/C/3/ValorDesde/ftString/100/\r\n/C/4/ValorHasta/ftString/100/\r\n/I/1/<Primary>/GENEMLISLinea");

} // namespace

// Reads "Left,Top,Width,Height" by position. A part that is absent or not a number leaves its
// value untouched: "10,,300;" sets Left to 10 and Width to 300 and keeps Top and Height.
void LeerFormatoDialogo(const QString& Formato, TGeometriaDialogo& Geometria)
{
    QString texto = Formato.trimmed();
    if (texto.endsWith(u';'))
        texto.chop(1);
    const QStringList numeros = texto.split(u',');
    int* valores[] = {&Geometria.Left, &Geometria.Top, &Geometria.Width, &Geometria.Height};
    for (int i = 0; i < 4 && i < numeros.size(); ++i) {
        bool ok = false;
        const int valor = numeros[i].trimmed().toInt(&ok);
        if (ok)
            *valores[i] = valor;
    }
}

void AplicarGeometriaDialogo(TForm* Form, const TGeometriaDialogo& Geometria, bool EnPantalla)
{
    // Zero means "not given" and keeps the form's own size. The resize comes before the move
    // because centring uses the final size.
    Form->resize(Geometria.Width != 0 ? Geometria.Width : Form->width(),
                 Geometria.Height != 0 ? Geometria.Height : Form->height());
    // One coordinate other than zero is enough to place the form at both, so 0,50 is the left
    // edge; only 0,0 leads to centring.
    if (Geometria.Left != 0 || Geometria.Top != 0) {
        Form->move(Geometria.Left, Geometria.Top);
        return;
    }
    // Centres on the main form, or on the primary screen if EnPantalla asks for it or there is no
    // main form. In a zone 1920 by 1040 at 0,0 a form of 800 by 600 goes to 560,220. With neither,
    // the rectangle stays invalid and the form is not moved.
    QRect zona;
    auto* principal = EnPantalla ? nullptr : dynamic_cast<QWidget*>(Application()->MainForm());
    if (principal)
        zona = principal->frameGeometry();
    else if (QScreen* pantalla = QGuiApplication::primaryScreen())
        zona = pantalla->availableGeometry();
    if (zona.isValid())
        Form->move(zona.left() + (zona.width() - Form->width()) / 2,
                   zona.top() + (zona.height() - Form->height()) / 2);
}

void GuardarGeometriaDialogo(const TForm* Form, TGeometriaDialogo& Geometria)
{
    // These are the values that move and resize take back in AplicarGeometriaDialogo. A form
    // stored at 0,0 will be centred there, as that pair stands for no position.
    Geometria = {Form->x(), Form->y(), Form->width(), Form->height()};
}

QString TfGENEINIC::SeleccionOpciones(const QString& Parametros, const QString& Datos)
{
    const QString opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);
    // Without AccionCancelarON a cancelled dialog answers with an empty text, the same as
    // accepting with no line selected. A missing form or list counts as cancelled too.
    const QString cancelado = Contiene(opciones, "AccionCancelarON") ? QStringLiteral("Cancelar") : QString();

    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty())
        LeerFormatoDialogo(formato, GeometriaGENESELE);
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENESELE"), true);
    auto* lista = form ? Componente<TListBox>(form.get(), "ListBox1") : nullptr;
    if (!lista)
        return cancelado;

    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    if (auto* descripcion = Componente<TLabel>(form.get(), "Descripcion")) {
        const QString texto = LeerValorTexto(QStringLiteral("Descripcion"), Parametros);
        descripcion->SetCaption(texto);
        descripcion->setVisible(!texto.isEmpty());
    }
    const bool multiple = Contiene(LeerValorTexto(QStringLiteral("Modo"), Parametros), "Multiple");
    lista->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (Contiene(opciones, "MenuOFF"))
        SetFormMenu(form.get(), nullptr);

    lista->clear();
    // The first asterisk of a line, wherever it stands, marks it as selected beforehand and is
    // taken out: "*Madrid" is shown and returned as "Madrid". Sorting comes earlier, so
    // OrdenarLineas still sees the asterisks.
    for (QString linea : TStringList::TextLines(Contiene(opciones, "Ordenada") ? OrdenarLineas(Datos) : Datos)) {
        const int asterisco = linea.indexOf(u'*');
        if (asterisco >= 0)
            linea.remove(asterisco, 1);
        // Giving the list as parent appends the item and hands over its ownership; the item must
        // be in the list before it can be selected.
        auto* item = new QListWidgetItem(linea, lista);
        // A single-choice list keeps one selected line: the last one marked.
        if (asterisco >= 0 && multiple)
            item->setSelected(true);
        else if (asterisco >= 0)
            lista->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    if (Contiene(LeerValorTexto(QStringLiteral("Font"), Parametros), "Normal")) {
        QFont fuente = lista->font();
        fuente.setBold(false);
        lista->setFont(fuente);
    }

    if (form->ShowModal() != mrOk)
        return cancelado;
    QStringList elegidas;
    // Goes through the rows by index so that the answer follows the order of the list, not the
    // order in which the user clicked.
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->isSelected())
            elegidas << lista->item(i)->text();
    return elegidas.join(CRLF);
}

QString TfGENEINIC::EditarTexto(const QString& Parametros, const QString& Texto)
{
    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty())
        LeerFormatoDialogo(formato, GeometriaGENETEXT);
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENETEXT"), true);
    auto* memo = form ? form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")) : nullptr;
    if (!memo)
        return Texto;
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    // The editor works with "\n" alone, so line breaks are converted on the way in and back on the
    // way out. A lone "\n" in the caller's text therefore returns as CRLF after accepting, while
    // cancelling returns the text exactly as it came.
    QString lineas = Texto;
    memo->setPlainText(lineas.replace(CRLF, QStringLiteral("\n")));
    if (form->ShowModal() != mrOk)
        return Texto;
    return memo->toPlainText().replace(u'\n', CRLF);
}

QString TfGENEINIC::MantenimientoLista(const QString& Parametros, const QString& Datos)
{
    const QString modo = LeerValorTexto(QStringLiteral("Modo"), Parametros);
    const QString opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);
    const bool consulta = Contiene(modo, "Consulta");
    const bool eliminar = Contiene(modo, "Eliminar");
    // The answer for every early return, and for cancelling a consultation. Plain "Consulta"
    // selects, so giving up yields nothing; with "Eliminar" the list itself is being changed, so
    // giving up must yield the original data.
    QString resultado = consulta && !eliminar ? QString() : Datos;

    bool numeroOk = false;
    const int numero = LeerValorTexto(QStringLiteral("NumeroCampos"), Parametros).trimmed().toInt(&numeroOk);
    if (!numeroOk || numero < 0)
        return resultado;

    // One column definition, split at commas: parts 0 to 4 are name, type, width, options and
    // rule, and part 6 is the connection table. Part 5 is not read.
    struct TColumnaLista {
        QString nombre, tipo, opciones, regla, tablaConexion;
        int ancho = 0;
        bool anchoOk = false;
    };
    const QStringList definiciones = LeerValorTexto(QStringLiteral("DefinicionCampos"), Parametros).split(u';');
    QList<TColumnaLista> columnas;
    QString estructura = QStringLiteral("Tabla Temporal") + CRLF + QStringLiteral("/C/1/GENEMLISLinea/ftInteger/0/*/") + CRLF;
    for (int j = 0; j < numero; ++j) {
        // With fewer definitions than NumeroCampos, value(j) gives an empty text, whose name fails
        // the check below. That return comes before any form or table exists, so there is nothing
        // to undo.
        const QStringList partes = definiciones.value(j).split(u',');
        TColumnaLista c;
        c.nombre = partes.value(0).trimmed();
        if (!EsNombreColumna(c.nombre)) {
            MensajeError(QStringLiteral("El nombre de columna «%1» no es válido.").arg(c.nombre));
            return resultado;
        }
        // Going through the type and back means that the comparisons below and the structure text
        // get NombreTipoCampo's spelling, not the caller's.
        c.tipo = NombreTipoCampo(TipoCampoDeNombre(partes.value(1).trimmed()));
        c.ancho = partes.value(2).trimmed().toInt(&c.anchoOk);
        c.opciones = partes.value(3);
        c.regla = partes.value(4);
        c.tablaConexion = partes.value(6);
        const bool texto = c.tipo == QLatin1String("ftString") || c.tipo == QLatin1String("ftMemo");
        // A negative width is no usable length, so text columns get 30 and the others 0. The first
        // column given as "Nombre,ftString,-1" becomes "/C/2/Nombre/ftString/30/"; numbering
        // starts at 2 because GENEMLISLinea is column 1.
        const int longitud = c.ancho < 0 ? (texto ? 30 : 0) : c.ancho;
        estructura += QStringLiteral("/C/%1/%2/%3/%4/").arg(j + 2).arg(c.nombre, c.tipo).arg(longitud) + CRLF;
        columnas << c;
    }
    estructura += QStringLiteral("/I/1/<Primary>/GENEMLISLinea");

    TDialogoLista dialogo = AbrirDialogoLista(Parametros);
    if (!dialogo)
        return resultado;
    std::unique_ptr<TForm>& form = dialogo.form;
    TDatosListaDialogo* datos = dialogo.datos;
    TKVOTable* tabla = dialogo.tabla;
    TDBGrid* grid = dialogo.grid;
    auto* restablecer = Componente<TButton>(form.get(), "pbRestablecer");
    auto* aceptar = Componente<TButton>(form.get(), "pbAceptar");
    auto* cancelar = Componente<TButton>(form.get(), "pbCancelar");
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));

    if (consulta) {
        // The grid stays editable only when rows may be removed during the consultation.
        grid->SetReadOnly(!eliminar);
        if (restablecer)
            restablecer->setVisible(false);
        if (aceptar)
            aceptar->SetCaption(QStringLiteral("&Conforme"));
        const bool sinSeleccion = Contiene(modo, "Sin Seleccion");
        if (aceptar)
            aceptar->setToolTip(sinSeleccion ? QString() : QStringLiteral("Aceptar los datos seleccionados"));
        if (cancelar)
            cancelar->setToolTip(sinSeleccion ? QStringLiteral("Abandonar")
                                              : QStringLiteral("Abandonar sin seleccionar ningún dato"));
        if (!sinSeleccion)
            grid->SetOptions(grid->Options() | TDBGrid::dgRowSelect);
    } else if (cancelar) {
        cancelar->setToolTip(QStringLiteral("Rechazar los datos y Abandonar"));
    }

    tabla->Mostrar100Percent = true;
    // Stays outside the try block: when creation fails, the function leaves without trying to
    // delete a table.
    if (!CreacionTablaOK(tabla, dialogo.instancia->Estructura(estructura), -1))
        return resultado;

    // From here on the working table exists, so both the normal end and the catch block have to go
    // through EliminarTablaTrabajo.
    try {
        {
            // The inner block ends the life of this object before the dialog is shown.
            TCursorEspera espera;
            const QStringList filas = TStringList::TextLines(Datos);
            const QString cargando = QStringLiteral("Cargando...");
            MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Carga de datos"), cargando);
            for (int i = 0; i < filas.size(); ++i) {
                MensajeProgreso(QString(), QString(), cargando + QString::number(i + 1) + u'/' + QString::number(filas.size()));
                // Values go to columns by position: missing ones are left empty and surplus ones
                // ignored.
                const QStringList valores = filas[i].split(u'|');
                tabla->Append();
                for (int j = 0; j < columnas.size(); ++j) {
                    QString valor = valores.value(j);
                    // Reverses what FilaActual does to line breaks, but only for memo columns; in
                    // other types the "·" stays as a character.
                    if (columnas[j].tipo == QLatin1String("ftMemo"))
                        valor.replace(QStringLiteral("·"), CRLF);
                    AsignarValor(tabla->FindField(columnas[j].nombre), valor);
                }
                // A row the table refuses is dropped and the load goes on; Cancel clears the
                // pending row before the next Append.
                try {
                    tabla->Post();
                } catch (const Exception&) {
                    tabla->Cancel();
                }
            }
            MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        }
        TModuloDatos::RefrescarTabla(tabla, QString());

        datos->ListaReglasCalculo.Clear();
        datos->ListaTablasConexion.Clear();
        for (const TColumnaLista& c : columnas) {
            TField* campo = tabla->FindField(c.nombre);
            TColumn* columna = grid->Columns()->ColumnOfField(c.nombre);
            // Set only after the load: AsignarValor hides refusals, so a field closed to writing
            // any earlier could stay empty without notice.
            if (c.opciones.contains(QLatin1String("ReadOnly"))) {
                if (campo)
                    campo->SetReadOnly(true);
                if (columna)
                    columna->SetReadOnly(true);
            }
            // The form receives rules as "column:rule" and connections as "table>column". The
            // definition "Precio,ftFloat,10,ReadOnly,A*B,,Tarifas" adds "Precio:A*B" and
            // "Tarifas>Precio".
            if (!c.regla.isEmpty())
                datos->ListaReglasCalculo.Add(c.nombre + u':' + c.regla);
            if (!c.tablaConexion.isEmpty())
                datos->ListaTablasConexion.Add(c.tablaConexion + u'>' + c.nombre);
            // Exactly -1 hides the column and a positive number is its width in the grid; 0 or any
            // other negative number leaves the grid's own width.
            if (columna && c.ancho == -1)
                columna->SetVisible(false);
            else if (columna && c.ancho > 0)
                columna->SetWidth(c.ancho);
            // Hidden whatever its width says, yet its value still travels in the returned rows.
            if (columna && c.nombre.compare(QLatin1String("EstiloLinea"), Qt::CaseInsensitive) == 0)
                columna->SetVisible(false);
        }
        for (int i = 0; i < tabla->FieldCount(); ++i)
            ReasignaPlantillaComponente(tabla->Fields(i));
        datos->CamposTotalizadores = LeerValorTexto(QStringLiteral("CamposTotalizadores"), Parametros);
        datos->OpcionNoRedimensionarDBGrid = Contiene(opciones, "NoRedimensionarGrid");
        if (Contiene(opciones, "Multiseleccion"))
            grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
        if (Contiene(opciones, "ActivarKeyPadEnPantalla"))
            ActivarKeyPad(form.get(), QStringLiteral("Posicion=Derecha"));
        datos->PermitirInsercion = !Contiene(opciones, "NoPermitirInsercion");
        TModuloDatos::OcultarColumna(QStringLiteral("GENEMLISLinea"), grid);
        tabla->First();

        if (form->ShowModal() == mrOk) {
            AceptarEdicion(tabla);
            QString filas;
            const int n = static_cast<int>(columnas.size());
            // Three answers are possible: the marked rows when several can be chosen, even with
            // "Eliminar"; the current row in a plain consultation; otherwise all the rows left in
            // the table. With several allowed and none marked, the answer is empty.
            if (consulta && grid->Options().testFlag(TDBGrid::dgMultiSelect)) {
                for (int i = 0; i < grid->SelectedRows().Count(); ++i) {
                    // the grid keeps the dataset's own row bookmarks, not the table's key ones;
                    // a chosen row removed meanwhile is left out
                    try {
                        static_cast<TDataSet*>(tabla)->GotoBookmark(grid->SelectedRows().Items(i));
                    } catch (const Exception&) {
                        continue;
                    }
                    filas += FilaActual(tabla, n) + CRLF;
                }
            } else if (consulta && !eliminar) {
                if (!tabla->IsEmpty())
                    filas = FilaActual(tabla, n) + CRLF;
            } else {
                tabla->First();
                while (!tabla->Eof()) {
                    filas += FilaActual(tabla, n) + CRLF;
                    tabla->Next();
                }
            }
            resultado = filas;
        } else if (!consulta) {
            // Giving up maintenance may still empty the list: only an answer of "SI" does so, and
            // anything else returns the caller's data.
            QString respuesta;
            MensajeConfirmacion(QStringLiteral("¿Desea dejar en blanco la lista de datos?"), QStringLiteral("NO"), respuesta);
            resultado = respuesta == QLatin1String("SI") ? QString() : Datos;
        }
    } catch (...) {
        // The load may have failed between "ON" and "OFF", so the progress message is closed here
        // as well.
        MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        EliminarTablaTrabajo(tabla);
        throw;
    }
    EliminarTablaTrabajo(tabla);
    // Each row was added with its line break, so the last one is removed. Data returned after
    // cancelling passes through here too and also loses a final CRLF.
    if (resultado.endsWith(CRLF))
        resultado.chop(2);
    return resultado;
}

QString TfGENEINIC::SeleccionDesdeHasta(const QString& Parametros, const QString& Datos)
{
    QStringList definiciones;
    // Blank definitions are skipped, so a final ";" adds no row. Data lines are matched to the
    // definitions that remain, by position.
    for (const QString& d : LeerValorTexto(QStringLiteral("DefinicionCampos"), Parametros).split(u';'))
        if (!d.trimmed().isEmpty())
            definiciones << d;
    QStringList lineas = TStringList::TextLines(Datos);
    // Padding guarantees that lineas[i] exists for each definition in the loops below.
    while (lineas.size() < definiciones.size())
        lineas << QString();
    // A cancelled dialog returns the mark and then the lines as they came: "1|9" gives "Cancelar",
    // CRLF, "1|9", CRLF.
    QString cancelado = QStringLiteral("Cancelar") + CRLF;
    QString sinCambios;
    for (const QString& l : lineas)
        sinCambios += l + CRLF;
    cancelado += sinCambios;

    TDialogoLista dialogo = AbrirDialogoLista(Parametros);
    if (!dialogo)
        return cancelado;
    std::unique_ptr<TForm>& form = dialogo.form;
    TDatosListaDialogo* datos = dialogo.datos;
    TKVOTable* tabla = dialogo.tabla;
    TDBGrid* grid = dialogo.grid;
    datos->TipoInterfaz = QStringLiteral("SeleccionDesdeHasta");
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    tabla->Mostrar100Percent = true;
    if (!CreacionTablaOK(tabla, dialogo.instancia->Estructura(TablaDesdeHasta), -1))
        return cancelado;

    QString resultado;
    try {
        for (int i = 0; i < definiciones.size(); ++i) {
            tabla->Append();
            // The name is only a row's label here, not a column of the table, so it needs no
            // identifier check; the form gets the whole definition through ListaCampos.
            AsignarValor(tabla->FindField(QStringLiteral("Campo")), AbreviarTexto(definiciones[i].section(u',', 0, 0), 1));
            AsignarValor(tabla->FindField(QStringLiteral("ValorDesde")), lineas[i].section(u'|', 0, 0));
            AsignarValor(tabla->FindField(QStringLiteral("ValorHasta")), lineas[i].section(u'|', 1, 1));
            // A refused row is not skipped as in MantenimientoLista but ends the dialog with the
            // exception, since rows and definitions are paired by index.
            tabla->Post();
        }
        TModuloDatos::RefrescarTabla(tabla, QString());

        // A row added by the user would have no definition and no limits.
        datos->PermitirInsercion = false;
        datos->ListaCampos.Clear();
        datos->ListaValoresLimite.Clear();
        datos->ListaTablasConexion.Clear();
        for (int i = 0; i < definiciones.size(); ++i) {
            datos->ListaCampos.Add(definiciones[i]);
            // Parts 2 and 3 of a line are its limits, kept out of the table: "10|20|0|100" shows
            // 10 and 20 and stores "0|100" here.
            datos->ListaValoresLimite.Add(lineas[i].section(u'|', 2, 2) + u'|' + lineas[i].section(u'|', 3, 3));
            const QString conexion = definiciones[i].section(u',', 4, 4);
            // A connection that already contains ">" is passed on unchanged; otherwise the field
            // name is added, so "Clientes" for the field Cliente becomes "Clientes>Cliente".
            if (!conexion.isEmpty())
                datos->ListaTablasConexion.Add(conexion.contains(u'>') ? conexion
                                                                      : conexion + u'>' + definiciones[i].section(u',', 0, 0));
        }
        if (TField* campo = tabla->FindField(QStringLiteral("Campo")))
            campo->SetReadOnly(true);
        if (TColumn* columna = grid->Columns()->ColumnOfField(QStringLiteral("Campo")))
            columna->SetReadOnly(true);
        TModuloDatos::OcultarColumna(QStringLiteral("GENEMLISLinea"), grid);
        tabla->First();

        const TModalResult respuesta = form->ShowModal();
        if (respuesta == mrOk) {
            AceptarEdicion(tabla);
            tabla->First();
            // The limits are put back by row position, so a line leaves in the four-part form in
            // which it arrived. Unlike MantenimientoLista, the last CRLF is kept.
            for (int i = 0; !tabla->Eof(); ++i) {
                resultado += tabla->FieldByName(QStringLiteral("ValorDesde"))->AsString() + u'|' +
                             tabla->FieldByName(QStringLiteral("ValorHasta"))->AsString() + u'|' +
                             (i < datos->ListaValoresLimite.Count() ? datos->ListaValoresLimite.Strings(i) : QString()) + CRLF;
                tabla->Next();
            }
        } else {
            // Only mrCancel adds the "Cancelar" mark; any other way of closing returns the lines
            // unchanged.
            resultado = respuesta == mrCancel ? cancelado : sinCambios;
        }
    } catch (...) {
        EliminarTablaTrabajo(tabla);
        throw;
    }
    EliminarTablaTrabajo(tabla);
    return resultado;
}

QString SeleccionDesdeHastaMarco(const QString& Parametros, const QString& Valores)
{
    // Without the frame no dialog can be shown, so the answer takes the form of a cancelled one.
    if (!fGENEINIC)
        return QStringLiteral("Cancelar") + CRLF + Valores;
    const QString respuesta = fGENEINIC->SeleccionDesdeHasta(Parametros, Valores);
    if (respuesta.startsWith(QLatin1String("Cancelar")))
        return respuesta;
    // The data module reads "desde|hasta": the limits stay with the dialog.
    QStringList lineas;
    // Keeps the first two parts of each line, so "10|20|0|100" becomes "10|20"; the join also
    // leaves out the final line break. A cancelled answer was returned above with its limits.
    for (const QString& l : TStringList::TextLines(respuesta))
        lineas << l.section(u'|', 0, 0) + u'|' + l.section(u'|', 1, 1);
    return lineas.join(CRLF);
}
