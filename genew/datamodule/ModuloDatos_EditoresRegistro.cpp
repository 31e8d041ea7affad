// Editing data without a form of its own: one row of a table in the field
// viewer, and Name=Value lines in the INI-record editor.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/datamodule/GENERINI.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/frame/GENEINIC_Visores.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TValueListEditor.h"

#include <QFontMetrics>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Type and name must both match: a ftDateTime field called HORA_ALTA counts as a time, while one
// called FECHA does not and keeps its full date. A null field gives false.
bool EsHora(const TField* Campo)
{
    return Campo && (Campo->DataType() == ftDateTime || Campo->DataType() == ftTime) &&
        Campo->FieldName().toUpper().contains(QLatin1String("HORA"));
}

QString TextoHora(TDateTime Valor) { return TimeToStr(TimeOf(Valor)); }

// The value of a key field from its text: a time key is read as a time.
Variant ValorClave(const TField* Campo, const QString& Texto)
{
    TDateTime hora = 0;
    // Text holding only a time is tried first, then a full date and time. Text that neither
    // accepts does not raise an error but comes back as a string Variant, so callers look at
    // VarType to learn whether it was read as a time.
    if (EsHora(Campo) && (TryStrToTime(Texto.trimmed(), hora) || TryStrToDateTime(Texto.trimmed(), hora)))
        return Variant::FromDateTime(hora);
    return Variant(Texto);
}

QString TextoCampo(const TField* Campo)
{
    // A null time is shown blank instead of being formatted as some hour of the day. Any other
    // time loses its date part here.
    if (EsHora(Campo))
        return Campo->IsNull() ? QString() : TextoHora(Campo->AsDateTime());
    return Campo->AsString();
}

// Together with Valor this splits a line at its first '=': "A=B=C" gives the name "A" and the
// value "B=C". A line without '=' is all name and has an empty value.
QString Nombre(const QString& Linea)
{
    const int igual = Linea.indexOf(u'=');
    return igual < 0 ? Linea : Linea.left(igual);
}

QString Valor(const QString& Linea)
{
    const int igual = Linea.indexOf(u'=');
    return igual < 0 ? QString() : Linea.mid(igual + 1);
}

} // namespace

// Returns true only once the record has been posted. A refused name, a key that is not found, a
// cancelled dialog and any exception all end in false, so the caller cannot tell them apart. Clave
// holds the key values separated by ';' in the order of the table's first fields.
bool TModuloDatos::MantenerRegistroSinTabla(const QString& NombreTabla, const QString& Clave,
                                            const QString& CamposASolicitar, const QString& ValoresPorDefecto,
                                            const QString& Modo, const QString& NombreBaseDatos)
{
    try {
        const bool editar = Modo == QLatin1String("Editar");
        // The name becomes part of the table's statements.
        if (!EsIdentificadorSQL(NombreTabla))
            return false;
        TComponent* propietario = ::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos)
                                                : static_cast<TComponent*>(fGENEINIC);
        // The unique_ptr frees the table on each early return below.
        auto tabla = std::make_unique<TKVOTable>(propietario);
        QString base = NombreBaseDatos;
        if (base.isEmpty() && fGENEINIC)
            base = fGENEINIC->DatabaseNameTabla(NombreTabla);
        tabla->SetDatabaseName(base);
        tabla->SetTableName(NombreTablaReal(NombreTabla));
        if (!AbrirEIniciarTablaOK(tabla.get()))
            return false;

        // The key: the table's first fields, as many as its index has.
        const int campos = tabla->IndexFieldCount();
        // Only trailing empty values are dropped, since an empty one in the middle holds its
        // position: "12;;5;" becomes "12", "" and "5", still matched to the first three fields.
        QStringList claves = Clave.split(u';');
        while (!claves.isEmpty() && claves.last().isEmpty())
            claves.removeLast();
        // The smallest of the three counts wins, so three key values on an index of two fields
        // give two key rows.
        const int filasClave = static_cast<int>(qMin<qsizetype>(claves.size(), qMin(campos, tabla->FieldCount())));
        // Editing has to locate an existing record, so it needs one to five key values and an
        // index of at most five fields. Creating a record skips this and may go on without a key.
        if (editar) {
            if (filasClave < 1 || filasClave > 5 || campos > 5)
                return false;
            TArrayVariant valores;
            for (int i = 0; i < filasClave; ++i)
                valores.push_back(ValorClave(tabla->Fields(i), claves[i]));
            if (!tabla->FindKey(valores))
                return false;
        }

        // An entry may carry a prefix before '>'; the field name is what follows the last '>'.
        // Empty entries are skipped here but kept among the defaults, which are paired with the
        // requested fields by position: "1;;3" leaves the second field blank.
        const QStringList solicitados = CamposASolicitar.split(u';', Qt::SkipEmptyParts);
        QStringList defecto = ValoresPorDefecto.split(u';');
        // FindKey has left the table on the record to edit, so without given defaults its current
        // values fill the grid.
        if (editar && ValoresPorDefecto.isEmpty()) {
            defecto.clear();
            for (const QString& entrada : solicitados)
                defecto << TextoCampo(tabla->FieldByName(entrada.section(u'>', -1)));
        }
        if (filasClave + solicitados.size() == 0)
            return false;

        ModoVisorCampos = QStringLiteral("VisorAgregarDatos");
        std::unique_ptr<TForm> visor = CrearFormularioRegistrado(QStringLiteral("TfGENEVLIS"));
        // When the form could not be created, visor is null and both casts yield null, so the
        // check below covers that case too.
        auto* datos = dynamic_cast<TDatosVisorCampos*>(visor.get());
        auto* grid = visor ? dynamic_cast<TStringGrid*>(visor->FindComponent(QStringLiteral("StringGrid"))) : nullptr;
        if (!datos || !grid)
            return false;
        datos->ListaTablasConexion.Clear();
        // One entry is added per requested field, empty when it has no '>', so that positions in
        // this list match the requested fields. Heading and key rows are not counted.
        for (const QString& entrada : solicitados)
            datos->ListaTablasConexion.Add(entrada.contains(u'>') ? entrada : QString());

        grid->SetColCount(2);
        // Row 0 holds the headings, then come the key rows, then the requested fields. With two
        // key values and three requested fields there are six rows, and the requested ones start
        // at row 3.
        grid->SetRowCount(1 + filasClave + static_cast<int>(solicitados.size()));
        grid->SetCells(0, 0, QStringLiteral("Campo"));
        grid->SetCells(1, 0, QStringLiteral("Valor"));
        for (int i = 0; i < filasClave; ++i) {
            const TField* campo = tabla->Fields(i);
            const Variant valor = ValorClave(campo, claves[i]);
            grid->SetCells(0, i + 1, campo->FieldName());
            grid->SetCells(1, i + 1, EsHora(campo) && valor.VarType() == TVarType::DateTime ? TextoHora(valor.AsDateTime()) : claves[i]);
        }
        for (int i = 0; i < solicitados.size(); ++i) {
            grid->SetCells(0, 1 + filasClave + i, solicitados[i].section(u'>', -1));
            grid->SetCells(1, 1 + filasClave + i, i < defecto.size() ? defecto[i] : QString());
        }
        // The key rows are fixed along with the heading, which leaves only the requested fields
        // open to editing.
        grid->SetFixedRows(filasClave + 1);
        grid->SetFixedCols(0);
        visor->SetCaption((editar ? QStringLiteral("Editar Registro en la Tabla ")
                                  : QStringLiteral("Crear Registro en la Tabla ")) +
                          NombreTabla);
        // Nothing has been changed in the table up to this point, so cancelling needs no undo.
        if (visor->ShowModal() != mrOk)
            return false;

        if (editar)
            tabla->Edit();
        else
            tabla->Append();
        // The key rows are written as well, which is how an appended record receives its key.
        // Fields are found by the name in column 0, once any "(*)" mark is removed.
        for (int fila = 1; fila < grid->RowCount(); ++fila) {
            const QString campo = grid->Cells(0, fila).remove(QStringLiteral("(*)")).trimmed();
            const QString valor = grid->Cells(1, fila);
            try {
                TField* destino = tabla->FieldByName(campo);
                if (EsHora(destino) && !valor.trimmed().isEmpty()) {
                    const Variant hora = ValorClave(destino, valor);
                    // ValorClave returns unreadable text as a string, so the exception is raised
                    // here to reach the same warning as a value the field itself rejects.
                    if (hora.VarType() != TVarType::DateTime)
                        throw EConvertError(valor);
                    destino->SetAsDateTime(hora.AsDateTime());
                } else {
                    destino->SetAsString(valor);
                }
            } catch (const std::exception&) {
                // A rejected value only produces this warning; the loop goes on with the other
                // fields and the record is still posted.
                MensajeAviso(QStringLiteral("¡El valor ") + campo + QStringLiteral(" = ") + valor +
                             QStringLiteral(" es incorrecto!"));
            }
        }
        try {
            tabla->Post();
        } catch (const std::exception&) {
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
            // Cancel leaves the edit or insert state after a failed Post. An error from Cancel
            // itself is swallowed so that the result is still a plain false.
            try {
                tabla->Cancel();
            } catch (...) {
            }
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

QString TModuloDatos::MantenerRegistroInstrucciones(const QString& LineasInstrucciones, const QString& ValoresPorDefecto)
{
    // Without defaults the lines act as their own template and all of them are shown. With
    // defaults, these decide which instructions appear.
    return EditarRegistroINI(ValoresPorDefecto.isEmpty() ? LineasInstrucciones : ValoresPorDefecto,
                             LineasInstrucciones, QStringLiteral("Mantenimiento de Instrucciones"),
                             QStringLiteral("Instrucción;Valor"), QString(), QString());
}

// The defaults fix which lines exist and their order, and the current lines only supply values.
// Defaults "A=1", "B=2" with current "B=7", "C=9" give "A=1", "B=7"; C is dropped.
QStringList TModuloDatos::LineasRegistroINIMezcladas(const QString& LineasPorDefecto, const QString& Lineas)
{
    TStringList actuales;
    actuales.SetText(Lineas);
    QStringList mezcla;
    for (const QString& linea : TStringList::TextLines(LineasPorDefecto)) {
        const int igual = linea.indexOf(u'=');
        // A default line without '=' has no name to look up and is copied unchanged.
        const int indice = igual < 0 ? -1 : actuales.IndexOfName(linea.left(igual));
        mezcla << (indice < 0 ? linea : linea.left(igual + 1) + actuales.ValueFromIndex(indice));
    }
    return mezcla;
}

QString TModuloDatos::EditarRegistroINI(const QString& LineasRegistroINIPorDefecto, const QString& LineasRegistroINI,
                                        const QString& Titulo, const QString& TituloColumnas,
                                        const QString& OpcionesLineas, const QString& Parametros)
{
    const QStringList mezcla = LineasRegistroINIMezcladas(LineasRegistroINIPorDefecto, LineasRegistroINI);
    TStringList actuales;
    actuales.SetText(LineasRegistroINI);

    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty()) {
        const QStringList partes = formato.split(u',');
        // Missing or non-numeric parts count as 0: "10,20,300" sets the height to 0. Without a
        // Formato parameter the four values stay as they were.
        auto numero = [&partes](int i) { return i < partes.size() ? StrToIntDef(partes[i].trimmed(), 0) : 0; };
        LeftGENERINI = numero(0);
        TopGENERINI = numero(1);
        WidthGENERINI = numero(2);
        HeightGENERINI = numero(3);
    }

    auto form = std::make_unique<TfGENERINI>();
    form->OpcionesLineas.SetText(OpcionesLineas);
    TValueListEditor* grid = form->StringGrid;
    const int puntoComa = TituloColumnas.indexOf(u';');
    grid->SetTitleCaptions(puntoComa < 0 ? TituloColumnas : TituloColumnas.left(puntoComa),
                           puntoComa < 0 ? QString() : TituloColumnas.mid(puntoComa + 1));

    const QFontMetrics medida(grid->font());
    int ancho = 0;
    for (const QString& linea : mezcla) {
        const QString nombre = Nombre(linea);
        const int fila = grid->InsertRow(nombre, Valor(linea));
        const QString separado = SepararPalabras(nombre);
        // The column is sized for the widest name as split into words, or the raw name when the
        // split gives nothing, plus two spaces.
        ancho = qMax(ancho, medida.horizontalAdvance((separado.isEmpty() ? nombre : separado) + QStringLiteral("  ")));
        QString opcion = form->OpcionesLineas.Values(nombre);
        if (opcion.isEmpty())
            continue;
        TValueListEditor::TItemProp prop;
        const QString valores = QStringLiteral("ELLIPSIS_VALORES:");
        // With "ELLIPSIS_VALORES:A,B,C" and a current value of "A,C" the option becomes
        // "ELLIPSIS_VALORES:A*,B,C*". The comparison is exact, and the marks come from the current
        // lines, not from the defaults.
        if (opcion.startsWith(valores)) {
            // The chosen values carry a "*": the choice dialog preselects them.
            const QStringList elegidos = actuales.Values(nombre).split(u',');
            QStringList marcados;
            for (const QString& v : opcion.mid(valores.size()).split(u','))
                marcados << (elegidos.contains(v) ? v + u'*' : v);
            opcion = valores + marcados.join(u',');
            // opcion is a local copy, so the marked list has to be stored back in the form.
            form->OpcionesLineas.SetValues(nombre, opcion);
        }
        // Any option containing ELLIPSIS gives the row a button; the rest are read as a
        // comma-separated pick list, so "Si,No" offers two choices.
        if (opcion.contains(QLatin1String("ELLIPSIS"))) {
            prop.EditStyle = TValueListEditor::esEllipsis;
        } else {
            prop.EditStyle = TValueListEditor::esPickList;
            prop.PickList = opcion.split(u',');
        }
        grid->SetItemProps(fila, prop);
    }
    form->AnchoColumnaNombres(TfGENEINIC::ScaleValue(ancho) + TfGENEINIC::ScaleValue(10));

    form->SetCaption(Titulo.isEmpty() ? QStringLiteral("Editor de Registro INI") : Titulo);
    form->Descripcion->SetCaption(LeerValorTexto(QStringLiteral("Descripcion"), Parametros));

    QStringList resultado;
    // Cancelling normally returns the merged lines, not the text passed in, so defaults for absent
    // names are included. Only Accion=CancelacionEfectiva lets the caller recognise a
    // cancellation.
    if (form->ShowModal() == mrOk)
        resultado = grid->Strings();
    else if (LeerValorTexto(QStringLiteral("Accion"), Parametros) == QLatin1String("CancelacionEfectiva"))
        resultado << QStringLiteral("Cancelada");
    else
        resultado = mezcla;
    QString texto;
    // Every line ends in CRLF, the last one too, so a reported cancellation arrives as "Cancelada"
    // followed by CRLF.
    for (const QString& linea : resultado)
        texto += linea + CRLF;
    return texto;
}
