// The elements that print data: fields of the working tables and of the
// tables a layout connects, memo fields wrapped into sub-lines, analysis
// groups, expressions, concatenations and the running sums.
#include "genew/printing/DADERAVA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/NumConv.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <stdexcept>

namespace {

const QString kPantalla = QStringLiteral("Pantalla");
// When FormularioLlamador has this value, elements print their abbreviated names instead of data,
// and sums and tables are left untouched.
const QString kSimulacion = QStringLiteral("fGENEIMPR");
// Appended to the last piece of a divided memo, both when it is drawn among the lines and when it
// is stored as a sub-line.
const QString kUltimaLinea = QStringLiteral("<ULTIMALINEA>");

// Padding to nine entries lets callers index P[0] to P[8] without checking the size. Entries
// beyond the ninth are kept.
QStringList Parametros9(const QString& Texto)
{
    QStringList P = Texto.split(u'|');
    while (P.size() < 9)
        P.append(QString());
    return P;
}

// The name without its "," and part number; Parte gets the number (0: none).
QString SinParte(const QString& Nombre, int& Parte)
{
    // "Notas,2" gives "Notas" and part 2; "Notas,x" gives "Notas" and part 0, because the number
    // cannot be read.
    const int Coma = Nombre.indexOf(u',');
    Parte = 0;
    if (Coma < 0)
        return Nombre;
    Parte = StrToIntDef(Nombre.mid(Coma + 1).trimmed(), 0);
    return Nombre.left(Coma);
}

bool EsMemo(const TField* F)
{
    const TFieldType T = F->DataType();
    return T == ftMemo || T == ftWideMemo || T == ftFmtMemo;
}

// Zero stands for a main row, and also for a closed table, a missing LineaMemo field or a null
// one. A value above zero marks a sub-line of a memo.
int LineaMemo(TKVOTable* Tabla)
{
    TField* F = Tabla && Tabla->Active() ? Tabla->FindField(QStringLiteral("LineaMemo")) : nullptr;
    return F && !F->IsNull() ? static_cast<int>(F->AsInteger()) : 0;
}

// The number format of an element: the field's template when none is given.
QString Formato(const QStringList& P, const QString& NombrePlantilla)
{
    if (P.value(5).isEmpty())
        return TfGENEINIC::ReasignaPlantilla(NombrePlantilla);
    // Entries 5, 6 and 7 become the sections of one format, such as "0.00;-0.00;0". The seventh is
    // ignored when the sixth is empty, since a section cannot move up a place.
    QString F = P.value(5);
    if (!P.value(6).isEmpty()) {
        F += u';' + P.value(6);
        if (!P.value(7).isEmpty())
            F += u';' + P.value(7);
    }
    return F;
}

QString FormatoNumero(const QString& Formato, double Valor)
{
    return Formato.isEmpty() ? FloatToStr(Valor) : FormatFloat(Formato, Valor);
}

// A table name a layout may connect: a plain identifier (with an optional
// owner) that names a table of the company database.
bool EsTablaConectable(const QString& Nombre)
{
    // The name is matched against this pattern before the database is asked, so text with blanks,
    // quotes or other symbols never reaches ExisteTabla.
    static const QRegularExpression Identificador(QStringLiteral("^(dbo\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!Identificador.match(Nombre).hasMatch())
        return false;
    QString Sin = Nombre;
    if (Sin.startsWith(QLatin1String("dbo.")))
        Sin = Sin.mid(4);
    try {
        return TModuloDatos::ExisteTabla(Sin);
    } catch (const std::exception&) {
        // A failed lookup counts as a missing table, so the element prints nothing and the report
        // goes on.
        return false;
    }
}

} // namespace

QString ExtraerParteReferencia(const QString& Parte, const QString& Referencia)
{
    // A reference may hold two halves split by a comma; PP and LPP read the first, the other parts
    // the second. With "PP:12/3,OF:45/6", PP gives "12", LPP "3", OF "45" and SEC "6".
    QString V = Referencia;
    if (V.contains(u',')) {
        if (Parte == QLatin1String("PP") || Parte == QLatin1String("LPP"))
            V = V.section(u',', 0, 0);
        else
            V = V.section(u',', 1, 1);
    }
    // Doc accepts a reference with or without its prefix: "OF:45/6" and "45/6" both give "45".
    if (Parte.compare(QLatin1String("Doc"), Qt::CaseInsensitive) == 0) {
        QString Doc = V.section(u'/', 0, 0);
        if (Doc.contains(u':'))
            Doc = Doc.section(u':', 1, 1);
        return Doc;
    }
    if (Parte.compare(QLatin1String("Lin"), Qt::CaseInsensitive) == 0 || Parte == QLatin1String("LPP"))
        return V.section(u'/', 1, 1);
    struct TPrefijo {
        const char* Parte;
        QStringList Prefijos;
        int Pieza;
    };
    // Pieza picks the side of the slash: 0 for what comes before it, 1 for what follows. OT also
    // accepts the unit prefixes, so "UE:30/7" gives "30".
    static const TPrefijo Tabla[] = {
        {"OF", {"OF:"}, 0}, {"SEC", {"OF:"}, 1}, {"OE", {"OE:"}, 0}, {"LEX", {"OE:"}, 1},
        {"PP", {"PP:"}, 0}, {"RE", {"RE:"}, 0},  {"II", {"II:"}, 0}, {"OT", {"OT:", "UC:", "UE:", "UI:"}, 0},
        {"PC", {"PC:"}, 0}, {"AL", {"AL:"}, 0},
    };
    for (const TPrefijo& T : Tabla) {
        if (Parte != QLatin1String(T.Parte))
            continue;
        // The fixed mid(3) relies on each prefix in the table being three characters long; a
        // longer one would leave part of itself in the result.
        for (const QString& Prefijo : T.Prefijos)
            if (V.contains(Prefijo))
                return V.mid(3).split(u'/').value(T.Pieza);
        return QString();
    }
    // For the unit itself the text after the first slash is returned, so UE on "UE:30/7" gives
    // "7". Without a slash the result is empty.
    for (const char* Unidad : {"UC", "UE", "UI"}) {
        if (Parte != QLatin1String(Unidad))
            continue;
        const int Barra = V.indexOf(u'/');
        return V.contains(QLatin1String(Unidad) + u':') && Barra >= 0 ? V.mid(Barra + 1) : QString();
    }
    return QString();
}

void TfDADERAVA::DibujarValor(const QStringList& P, const QString& Valor, const QString& Alineacion)
{
    // A "|" of the value travels as the free character, as the layout's own do.
    QString Texto = Valor;
    Texto.replace(u'|', DelimitadorStdAlt.isEmpty() ? QChar(0x1F) : DelimitadorStdAlt[0]);
    // DibujarTexto receives five fields split by "|", which is why the value must not bring a
    // separator of its own.
    DibujarTexto(QStringList{P.value(0), P.value(1), P.value(2), Texto, Alineacion}.join(u'|'));
}

bool TfDADERAVA::EsGrupoAnalisis(const QString& Nombre)
{
    // The name needs a non-zero number after its 13 letters: "GrupoAnalisis07" is accepted,
    // "GrupoAnalisis" and "GrupoAnalisis00" are not.
    return Nombre.left(13) == QLatin1String("GrupoAnalisis") && StrToIntDef(Nombre.mid(13, 2), 0) != 0;
}

// An entry reads "Key;A,B,Field", and the third item is the field whose text is classified. Valor
// is left as it was when no entry or field matches, so callers pass it in empty.
void TfDADERAVA::ValorGrupoAnalisis(const QString& Clave, TKVOTable* Tabla, QString& Valor)
{
    for (const QString& Entrada : std::as_const(ListaGruposAnalisis)) {
        if (Entrada.section(u';', 0, 0) != Clave)
            continue;
        const QStringList Partes = Entrada.section(u';', 1).split(u',');
        TField* F = Tabla && Tabla->Active() ? Tabla->FindField(Partes.value(2).trimmed()) : nullptr;
        if (F)
            Valor = TModuloDatos::GrupoAnalisisDelDato(Partes.value(0).trimmed(), Partes.value(1).trimmed(),
                                                       F->AsString(), QString());
        return;
    }
}

QString TfDADERAVA::ValorDeCampo(TField* F, const QStringList& P, int Parte)
{
    QString Valor;
    const TFieldType Tipo = F->DataType();
    // This test comes before those on type so that a hidden field prints blank whatever its type.
    if (TModuloDatos::EsCampoNoVisibleUsuarioActual(F->FieldName())) {
        Valor.clear();
    } else if (TModuloDatos::EsCampoHora(F)) {
        // Tested ahead of the date types, so a field that counts as an hour prints its time alone.
        Valor = FormatDateTime(QStringLiteral("hh:nn:ss"), F->AsDateTime());
    } else if (Tipo == ftDateTime || Tipo == ftDate || Tipo == ftTime) {
        // A zero date is treated like a null one and prints blank.
        Valor = F->IsNull() || F->AsDateTime() == 0 ? QString() : F->AsString();
    } else if (Tipo == ftFloat || Tipo == ftCurrency || Tipo == ftBCD) {
        Valor = FormatoNumero(Formato(P, F->FieldName()), F->AsFloat());
    } else if (Tipo == ftInteger || Tipo == ftSmallint || Tipo == ftWord || Tipo == ftAutoInc || Tipo == ftLargeint) {
        // Integers use a format only when the element brings one; unlike the decimal types, they
        // do not fall back on the field's template.
        Valor = P.value(5).isEmpty() ? F->AsString()
                                     : FormatFloat(P.value(5) + u';' + P.value(6) + u';' + P.value(7), double(F->AsInteger()));
    } else {
        // Parts count from 1 and are split by ";": part 2 of "a;b;c" is "b", and a part past the
        // end is empty.
        Valor = Parte > 0 ? F->AsString().split(u';').value(Parte - 1) : F->AsString();
    }
    if (!P.value(8).isEmpty())
        Valor = TModuloDatos::GetMsgIdioma(Valor, QString(), P.value(8));
    return Valor;
}

// Names with a dot go to DibujarCampoConexion. For the rest, the value of LineaMemo decides
// whether a memo is divided now or printed as an already divided piece.
void TfDADERAVA::DibujarCampo(const QString& Parametros, TKVOTable* Tabla)
{
    const QStringList P = Parametros9(Parametros);
    if (P[3].contains(u'.')) {
        DibujarCampoConexion(Parametros, Tabla);
        return;
    }
    try {
        int Parte = 0;
        QString Nombre = SinParte(P[3], Parte);
        // The layout may write a name with "ñ" or hyphens; both are changed before the field is
        // sought. GrabarSublineas later uses the field's own name.
        Nombre.replace(QStringLiteral("ñ"), QStringLiteral("n"));
        Nombre.remove(u'-');
        const int L = LineaMemo(Tabla);
        TField* F = Tabla && Tabla->Active() ? Tabla->FindField(Nombre) : nullptr;
        const bool Memo = F && EsMemo(F);
        // For a memo, entry 4 holds the maximum number of lines, so its alignment moves to entry
        // 5. Other fields have it in entry 4.
        const QString Alineacion = Memo && L > 0 ? P[5] : P[4];
        // Comes before the check on F, so the name is shown even when the table is closed or lacks
        // the field.
        if (FormularioLlamador == kSimulacion) {
            DibujarValor(P, AbreviarTexto(Nombre, 1), Alineacion);
            return;
        }
        if (EsGrupoAnalisis(Nombre)) {
            // A group belongs to the main row and is not repeated on the sub-lines of its memo.
            if (L > 0)
                return;
            QString Valor;
            ValorGrupoAnalisis(Nombre, Tabla, Valor);
            DibujarValor(P, Valor, Alineacion);
            return;
        }
        if (!F)
            return;
        // A sub-line already holds one wrapped piece and is printed as it stands; only the memo of
        // a main row still has to be wrapped.
        if (!Memo || L != 0)
            DibujarValor(P, ValorDeCampo(F, P, Parte), Alineacion);
        else
            DividirCampoMemo(Parametros, Tabla, Tabla);
    } catch (const std::exception&) {
        // a field that cannot be read prints nothing
    }
}

void TfDADERAVA::DibujarCampoConexion(const QString& Parametros, TKVOTable* Tabla)
{
    const QStringList P = Parametros9(Parametros);
    try {
        int Parte = 0;
        // The name is "Table.Field" or "Table.Qualifier.Field". The qualifier selects among
        // several connections to the same table.
        const QStringList Nombre = SinParte(P[3], Parte).split(u'.');
        const QString NombreTabla = Nombre.value(0);
        const QString Calificador = Nombre.size() > 2 ? Nombre.value(1) : QString();
        const QString NombreCampo = Nombre.last();
        // Connected fields print on the main row only; otherwise each sub-line of a memo would
        // repeat them.
        if (LineaMemo(Tabla) > 0)
            return;
        if (FormularioLlamador == kSimulacion) {
            DibujarValor(P, AbreviarTexto(NombreCampo, 1), P[4]);
            return;
        }
        TKVOTable* Conectada = TablaConexion(TModuloDatos::NombreTablaReal(NombreTabla));
        if (!Conectada || !BuscarRegistroConexion(Conectada, Tabla, Calificador))
            return;
        TField* F = Conectada->FindField(NombreCampo);
        if (!F)
            return;
        // The text comes from the connected table, but the rows being printed are those of Tabla,
        // so both are passed.
        if (EsMemo(F))
            DividirCampoMemo(Parametros, Conectada, Tabla);
        else
            DibujarValor(P, ValorDeCampo(F, P, Parte), P[4]);
    } catch (const std::exception&) {
    }
}

// Each table is opened once and stays in the pool for later elements. One that fails to open is
// not stored, so the next element that names it tries again.
TKVOTable* TfDADERAVA::TablaConexion(const QString& NombreTabla)
{
    for (TKVOTable* Tabla : PoolTablasConexion)
        if (Tabla->TableName() == NombreTabla)
            return Tabla;
    // The name comes from the layout: only a table of the company is opened.
    if (!EsTablaConectable(NombreTabla))
        return nullptr;
    auto* Tabla = new TKVOTable(this);
    Tabla->SetDatabaseName(QStringLiteral("DERIDI"));
    Tabla->SetTableName(TModuloDatos::NombreTablaReal(NombreTabla));
    // Connected tables are only searched and read by these methods, never written.
    Tabla->SetReadOnly(true);
    try {
        Tabla->Open();
    } catch (const std::exception&) {
        delete Tabla;
        return nullptr;
    }
    PoolTablasConexion.push_back(Tabla);
    return Tabla;
}

bool TfDADERAVA::BuscarRegistroConexion(TKVOTable* Conectada, TKVOTable* Tabla, const QString& Calificador)
{
    // The search text is "TABLE>" or "TABLE.Qualifier>". The closing ">" stops a longer name with
    // the same beginning from matching, and keeps a qualified entry out of an unqualified search.
    const QString Busqueda = Conectada->TableName() + (Calificador.isEmpty() ? QString() : u'.' + Calificador) + u'>';
    const bool Docutron = Conectada->TableName().contains(QLatin1String("DOCUTRON"));
    const QChar Alternativo = DelimitadorStdAlt.isEmpty() ? QChar(u'|') : DelimitadorStdAlt[0];
    const auto Texto = [Tabla](const QString& Campo) {
        TField* F = Tabla && Tabla->Active() ? Tabla->FindField(Campo) : nullptr;
        return F ? F->AsString() : QString();
    };
    bool Encontrado = false;
    // The list is read to its end, so when several entries match, the result is that of the last
    // one.
    for (const QString& Entrada : std::as_const(ListaConexion)) {
        if (!Entrada.contains(Busqueda))
            continue;
        const QStringList Claves = Entrada.mid(Entrada.indexOf(u'>') + 1).split(u'|');
        QStringList Valores;
        for (int I = 0; I < Claves.size() && I < 4; ++I) {
            const QString& Clave = Claves[I];
            QString Valor;
            // A key in quotes is a constant: the text between the first two quotes is used instead
            // of a field's value.
            if (Clave.startsWith(u'"')) {
                Valor = Clave.section(u'"', 1, 1);
            } else if (Docutron && I == 1) {
                // For a DOCUTRON table the second key may join several fields. With "~" as the
                // free character, A+"~"+B holding 1 and 2 gives "1|2". Fields that Tabla lacks are
                // left out.
                QStringList Partes;
                for (const QString& Campo : Clave.split(QStringLiteral("+\"") + Alternativo + QStringLiteral("\"+")))
                    if (Tabla && Tabla->Active() && Tabla->FindField(Campo))
                        Partes << Texto(Campo);
                Valor = Partes.join(u'|');
            } else if (EsGrupoAnalisis(Clave)) {
                ValorGrupoAnalisis(Clave, Tabla, Valor);
            } else {
                Valor = Texto(Clave);
            }
            Valores << Valor;
        }
        const int CamposIndice = Conectada->IndexFieldCount();
        // A single key field may hold a whole reference, which is split to fill the index.
        // "OF:45/6" gives "45" and "6" on an index of two fields, and just "45" on an index of
        // one.
        if (Claves.size() == 1 && !EsGrupoAnalisis(Claves[0]) && Tabla && Tabla->Active()
            && Tabla->FindField(Claves[0])) {
            const QString V = Texto(Claves[0]);
            struct TTipo {
                const char* Marca;
                const char* Primera;
                const char* Segunda;
            };
            // The units store their order under OT: "UE:30/7" searches with "30" and then "7". A
            // null Segunda means the reference fills only the first key.
            static const TTipo Tipos[] = {{"OF:", "OF", "SEC"}, {"PP:", "PP", "LIN"}, {"II:", "II", nullptr},
                                          {"OT:", "OT", nullptr}, {"UE:", "OT", "UE"}, {"UC:", "OT", "UC"}};
            for (const TTipo& T : Tipos) {
                if (!V.contains(QLatin1String(T.Marca)))
                    continue;
                Valores[0] = ExtraerParteReferencia(QLatin1String(T.Primera), V);
                if (T.Segunda && CamposIndice > 1) {
                    // the line of a purchase proposal is its "Lin" part
                    const QString Segunda = QLatin1String(T.Segunda) == QLatin1String("LIN")
                                                ? ExtraerParteReferencia(QStringLiteral("Lin"), V)
                                                : ExtraerParteReferencia(QLatin1String(T.Segunda), V);
                    Valores.append(Segunda);
                }
                break;
            }
        }
        Encontrado = false;
        if (CamposIndice < 1 || CamposIndice > 4)
            continue;
        // FindKey gets one value for each index field. Keys the entry does not define are passed
        // as empty text.
        TArrayVariant Clave;
        for (int I = 0; I < CamposIndice; ++I)
            Clave.push_back(Variant(Valores.value(I)));
        try {
            Encontrado = Conectada->FindKey(Clave);
        } catch (const std::exception&) {
            Encontrado = false;
        }
    }
    return Encontrado;
}

// Gives the plain text of a connected field, without format or translation, for use inside
// expressions and concatenations. A missing table, record or field gives an empty string.
QString TfDADERAVA::ValorCampoConexion(const QString& NombreCampo, TKVOTable* Tabla)
{
    try {
        int Parte = 0;
        const QStringList Nombre = SinParte(NombreCampo, Parte).split(u'.');
        const QString Calificador = Nombre.size() > 2 ? Nombre.value(1) : QString();
        TKVOTable* Conectada = TablaConexion(TModuloDatos::NombreTablaReal(Nombre.value(0)));
        if (!Conectada || !BuscarRegistroConexion(Conectada, Tabla, Calificador))
            return QString();
        TField* F = Conectada->FindField(Nombre.last());
        return F ? F->AsString() : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Any pointer returned earlier by TablaConexion is invalid after this; the next request opens the
// table again.
void TfDADERAVA::LiberarPoolTablasConexion()
{
    while (!PoolTablasConexion.empty()) {
        delete PoolTablasConexion.back();
        PoolTablasConexion.pop_back();
    }
}

// Text must be measured on the device it is drawn on, or lines would break at the wrong width.
// When the screen has no page yet, a one-pixel image serves; it is static so that the returned
// pointer stays valid.
QPaintDevice* TfDADERAVA::DispositivoMedida()
{
    if (Dispositivo != kPantalla)
        return &Impresora();
    if (QImage* Pagina = PaginaActual())
        return Pagina;
    static QImage Muestra(1, 1, QImage::Format_RGB32);
    return &Muestra;
}

// Wraps the text by words to AnchoW, given in pixels of the current device. Each piece is returned
// with the leading marks of its line, so it can be drawn on its own in the same style.
QStringList TfDADERAVA::LineasMemo(const QString& Texto, double AnchoW)
{
    QStringList Salida;
    QString Prefijo;
    const TFuenteLienzo Guardada = FuenteLienzo();
    for (QString Linea : Texto.split(u'\n')) {
        // The added word marks the end of the line for the loop below. A blank line thus still
        // yields one empty word, and so one blank piece, instead of vanishing.
        Linea += QStringLiteral(" FINFRASE");
        QString Marcas;
        if (LeerMarcasIniciales(Linea, Marcas)) {
            const int Fin = LeerMarcas(Linea).FinPrefijo;
            Prefijo = Linea.left(Fin);
            Linea = Linea.mid(Fin);
        } else if (!Prefijo.isEmpty()) {
            // Marks stay in force for the following lines until one brings its own, so the prefix
            // is put back and read again before measuring.
            Linea = Prefijo + Linea;
            LeerMarcasIniciales(Linea, Marcas);
            Linea = Linea.mid(LeerMarcas(Linea).FinPrefijo);
        }
        if (!Linea.endsWith(u' '))
            Linea += u' ';
        // Built after the marks are read, from the font in force at that moment. The saved font
        // returns at the end of each line, so marks do not leak into the caller's drawing.
        const QFontMetricsF Medidas(FuenteQt(FuenteLienzo()), DispositivoMedida());
        QString Actual;
        for (const QString& Trozo : Linea.split(u' ')) {
            if (Trozo == QLatin1String("FINFRASE"))
                break;
            const QString Palabra = Trozo + u' ';
            // The blank after a word counts in the width. With 50 pixels and words of 20, 20 and
            // 25, the first two fill 40 and the third, which would reach 65, starts a new piece.
            if (Medidas.horizontalAdvance(Actual + Palabra) > AnchoW) {
                Salida << Prefijo + Actual;
                Actual = Palabra;
            } else {
                Actual += Palabra;
            }
        }
        if (!Actual.isEmpty())
            Salida << Prefijo + Actual;
        FuenteLienzo() = Guardada;
    }
    for (QString& Linea : Salida)
        Linea.remove(u'\t');
    return Salida;
}

// Works in two ways. Outside the lines it draws the memo as a block of up to Maximo lines; among
// the lines it draws the first piece and stores the rest as rows of Lineas.
void TfDADERAVA::DividirCampoMemo(const QString& Parametros, TKVOTable* Origen, TKVOTable* Lineas)
{
    const QStringList P = Parametros9(Parametros);
    const int Maximo = StrToIntDef(P[4].trimmed(), 0);
    // Outside the lines a limit is required, since without it the block would print nothing. Among
    // the lines entry 4 is not used.
    if (Maximo == 0 && !EstaProcesandoLineas)
        return;
    int Parte = 0;
    QString Nombre = SinParte(P[3], Parte).section(u'.', -1);
    const bool Conexion = P[3].contains(u'.');
    if (!Conexion) {
        Nombre.replace(QStringLiteral("ñ"), QStringLiteral("n"));
        Nombre.remove(u'-');
    }
    TField* F = Origen && Origen->Active() ? Origen->FindField(Nombre) : nullptr;
    if (!F)
        return;
    QString Texto = F->AsString();
    // Line breaks and ";" both separate the parts of a memo, so part 3 of "a", line break, "b;c"
    // is "c".
    if (Parte > 0)
        Texto = QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral(";")).replace(u'\n', u';').split(u';').value(Parte - 1);
    // The marker has six characters, and mid(6) drops them from the start of the text.
    if (Texto.contains(QLatin1String("(Memo)")))
        Texto = Texto.mid(6);
    Texto.remove(u'\r');
    if (Texto.isEmpty())
        return;

    const bool EnPantalla = Dispositivo == kPantalla;
    const double W = StrToFloatDef(P[2].trimmed(), 0);
    const int AnchoW = EnPantalla ? PixelesPantallaX(W) : PixelesImpresoraX(W);
    // The step between lines is in layout units. If the text is 16.5 pixels high and 100 units are
    // 40 pixels, the step is 1650 / 40 = 41. In text mode each line advances by 1.
    int Paso = 1;
    if (!EsModoTexto) {
        const QFontMetricsF Medidas(FuenteQt(FuenteLienzo()), DispositivoMedida());
        const int Cien = EnPantalla ? PixelesPantallaY(100) : PixelesImpresoraY(100);
        Paso = Cien > 0 ? int(Medidas.boundingRect(QStringLiteral("Ay")).height() * 100) / Cien : 1;
    }
    const QStringList Salida = LineasMemo(Texto, AnchoW);
    if (Salida.isEmpty())
        return;

    if (!EstaProcesandoLineas) {
        const int Cuantas = std::min<int>(Maximo, Salida.size());
        const double Y = StrToFloatDef(P[1].trimmed(), 0);
        for (int R = 0; R < Cuantas; ++R) {
            // The final piece changes alignment "J" to "I" so that a short last line is not
            // treated like the others. A memo cut by Maximo keeps "J" throughout, as its final
            // piece is not printed.
            const QString Alineacion =
                R == Salida.size() - 1 && P[5] == QLatin1String("J") ? QStringLiteral("I") : P[5];
            DibujarValor({P[0], FloatToStr(Y + R * Paso), P[2]}, Salida[R], Alineacion);
        }
        return;
    }

    // The key values are copied before any row is added, because adding rows moves the cursor. The
    // index fields are taken to be the first fields of the table.
    const int Claves = Lineas->IndexFieldCount();
    std::vector<Variant> Guardados;
    for (int I = 0; I < Claves && I < Lineas->FieldCount(); ++I)
        Guardados.push_back(Lineas->Fields(I)->Value());
    DibujarValor(P, Salida.size() == 1 ? Salida[0] + kUltimaLinea : Salida[0], P[5]);
    // The memo of a connected table adds no rows to Lineas; neither does one that fits in a single
    // piece.
    if (Conexion || Salida.size() < 2)
        return;
    // GrabarSublineas leaves the cursor on the last row it wrote, so the row being printed is
    // marked here and found again afterwards.
    const TBookmark Marca = Lineas->GetBookmark();
    GrabarSublineas(Lineas, Guardados, F->FieldName(), Salida);
    try {
        Lineas->First();
        Lineas->GotoBookmark(Marca);
    } catch (const std::exception&) {
    }
}

// Stores pieces 1 onwards as rows with the main row's key and their number in LineaMemo. For key
// (10, 2, 0) and three pieces, the rows are (10, 2, 1) and (10, 2, 2); piece 0 stays with the main
// row.
void TfDADERAVA::GrabarSublineas(TKVOTable* Lineas, const std::vector<Variant>& Claves, const QString& CampoMemo,
                                 const QStringList& Salida)
{
    const int S = static_cast<int>(Claves.size());
    for (int R = 1; R < Salida.size(); ++R) {
        try {
            bool Encontrado = false;
            // LineaMemo is taken as the last index field, so the search replaces that value with
            // R. Finding the row lets a second pass, or a second memo of the same record, update
            // it instead of adding a duplicate.
            if (S >= 2 && S <= 6) {
                TArrayVariant Clave(Claves.begin(), Claves.begin() + (S - 1));
                Clave.push_back(Variant(R));
                Encontrado = Lineas->FindKey(Clave);
            }
            if (Encontrado)
                Lineas->Edit();
            else
                Lineas->Append();
            for (int I = 0; I < S; ++I)
                Lineas->Fields(I)->SetValue(Claves[size_t(I)]);
            // Must follow the copy of the key, which carries the main row's LineaMemo and would
            // otherwise overwrite the number.
            Lineas->FieldByName(QStringLiteral("LineaMemo"))->SetValue(Variant(R));
            Lineas->FieldByName(CampoMemo)->SetValue(Variant(R == Salida.size() - 1 ? Salida[R] + kUltimaLinea : Salida[R]));
            Lineas->Post();
        } catch (const std::exception& Error) {
            // A row that fails is reported and cancelled, which ends the edit state, and the
            // remaining pieces are still tried.
            MensajeAviso(QStringLiteral("Imposible grabar el registro. Motivo: ") + MotivoDe(Error));
            try {
                Lineas->Cancel();
            } catch (const std::exception&) {
            }
        }
    }
}

// Divides the memos of all main rows before printing, so the sub-lines already exist when the
// lines are read. It needs a LineaMemo field and writes nothing in a simulation.
void TfDADERAVA::DividirMemosPrevio()
{
    if (FormularioLlamador == kSimulacion || !LTemporal->Active())
        return;
    TField* Memo = LTemporal->FindField(QStringLiteral("LineaMemo"));
    if (!Memo)
        return;
    // The rows written by the caller, before any sub-line is added.
    std::vector<TBookmark> Filas;
    // The rows are listed first because adding sub-lines during the walk would bring them into it.
    // Rows with LineaMemo above 0 are results of an earlier division.
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
        if (Memo->AsInteger() == 0)
            Filas.push_back(LTemporal->GetBookmark());
    const TFuenteLienzo Guardada = FuenteLienzo();
    for (const TBookmark& Fila : Filas) {
        try {
            LTemporal->GotoBookmark(Fila);
        } catch (const std::exception&) {
            continue;
        }
        std::vector<Variant> Claves;
        for (int I = 0; I < LTemporal->IndexFieldCount() && I < LTemporal->FieldCount(); ++I)
            Claves.push_back(LTemporal->Fields(I)->Value());
        // Instructions are followed in order, since each memo must be measured with the font set
        // by the last Font before it.
        for (QString Linea : std::as_const(InstrucLin)) {
            // A "|" inside the instruction is replaced before ";" becomes the separator; in the
            // other order both would look the same.
            if (!DelimitadorStdAlt.isEmpty())
                Linea.replace(u'|', DelimitadorStdAlt[0]);
            Linea.replace(u';', u'|');
            const QString Clave = Linea.section(u'=', 0, 0);
            const QString Parametros = Linea.section(u'=', 1, 1);
            if (Clave == QLatin1String("Font")) {
                if (!EsModoTexto)
                    AsignarFuente(Parametros);
                continue;
            }
            if (Clave != QLatin1String("Camp"))
                continue;
            const QStringList P = Parametros9(Parametros);
            // Memos of connected tables never add rows, so there is nothing to prepare.
            if (P[3].contains(u'.'))
                continue;
            int Parte = 0;
            QString Nombre = SinParte(P[3], Parte);
            Nombre.replace(QStringLiteral("ñ"), QStringLiteral("n"));
            Nombre.remove(u'-');
            TField* F = LTemporal->FindField(Nombre);
            if (!F || !EsMemo(F))
                continue;
            QString Texto = F->AsString();
            if (Texto.contains(QLatin1String("(Memo)")))
                Texto = Texto.mid(6);
            Texto.remove(u'\r');
            if (Texto.isEmpty())
                continue;
            const double W = StrToFloatDef(P[2].trimmed(), 0);
            const QStringList Salida =
                LineasMemo(Texto, Dispositivo == kPantalla ? PixelesPantallaX(W) : PixelesImpresoraX(W));
            // The main row keeps its whole text; DividirCampoMemo wraps it again when it is
            // printed.
            if (Salida.size() >= 2)
                GrabarSublineas(LTemporal, Claves, F->FieldName(), Salida);
            try {
                // GrabarSublineas has moved the cursor, and the next instruction must read its
                // memo from the main row. If that row cannot be reached, its other memos are left.
                LTemporal->GotoBookmark(Fila);
            } catch (const std::exception&) {
                break;
            }
        }
    }
    // Measuring used the real drawing font, so the caller's font is put back before printing
    // starts.
    FuenteLienzo() = Guardada;
    TModuloDatos::RefrescarTabla(LTemporal, QString());
    LTemporal->First();
}

// --- Expressions, concatenations and running sums ---

void TfDADERAVA::DibujarExpresion(const QString& Parametros, TKVOTable* Tabla)
{
    const QStringList P = Parametros9(Parametros);
    if (FormularioLlamador == kSimulacion) {
        DibujarValor(P, AbreviarTexto(P[3], 1), P[4]);
        return;
    }
    try {
        // An operator counts only with a blank on each side. It stays at the end of its term, so
        // "A + B" becomes the terms "A+" and "B".
        QString Expresion = P[3];
        Expresion.replace(QLatin1String(" + "), QLatin1String("+\n"))
            .replace(QLatin1String(" - "), QLatin1String("-\n"))
            .replace(QLatin1String(" * "), QLatin1String("*\n"))
            .replace(QLatin1String(" x "), QLatin1String("*\n"))
            .replace(QLatin1String(" / "), QLatin1String("/\n"));
        const QStringList Terminos = Expresion.split(u'\n');
        double Resultado = 0;
        QString Operando;
        for (int I = 0; I < Terminos.size(); ++I) {
            Operando = Terminos[I];
            Operando.remove(u'+').remove(u'-').remove(u'*').remove(u'/');
            double Valor = 0;
            // A number is tried first; what is not one is a connected field if it has a dot, or
            // else a field of Tabla. A null or missing field counts as 0.
            if (!TryStrToFloat(Operando.trimmed(), Valor)) {
                if (Operando.contains(u'.')) {
                    Valor = TextoAReal(ValorCampoConexion(Operando.trimmed(), Tabla), QString());
                } else {
                    TField* F = Tabla && Tabla->Active() ? Tabla->FindField(Operando.trimmed()) : nullptr;
                    Valor = F && !F->IsNull() ? F->AsFloat() : 0;
                }
            }
            if (I == 0) {
                Resultado = Valor;
                continue;
            }
            // The operator that joins this term is the last character of the previous one. Terms
            // are applied from left to right without precedence, so "2 + 3 * 4" gives 20. A
            // division by zero gives 0.
            const QChar Operador = Terminos[I - 1].isEmpty() ? QChar() : Terminos[I - 1].back();
            if (Operador == u'+')
                Resultado += Valor;
            else if (Operador == u'-')
                Resultado -= Valor;
            else if (Operador == u'*')
                Resultado *= Valor;
            else if (Operador == u'/')
                Resultado = Valor == 0 ? 0 : Resultado / Valor;
        }
        // Without a format of its own, the result takes the template of the last operand.
        DibujarValor(P, FormatoNumero(Formato(P, Operando.trimmed()), Resultado), P[4]);
    } catch (const std::exception&) {
    }
}

QString TfDADERAVA::EvaluarConcatenacion(const QString& Concatenacion, TKVOTable* Tabla)
{
    // An escaped plus is hidden before the text is split on "+" and restored at the end. With
    // Codigo 7 and Nombre Ana, Codigo+" \+ "+Nombre gives "7 + Ana".
    const QString Escape = QStringLiteral("$ESCAPEMAS$");
    QString Texto = Concatenacion;
    Texto.replace(QLatin1String("\\+"), Escape);
    QString Resultado;
    for (QString Termino : Texto.split(u'+')) {
        // blanks and control characters off both ends
        int Inicio = 0, Fin = Termino.size();
        while (Inicio < Fin && Termino[Inicio].unicode() <= 32)
            ++Inicio;
        while (Fin > Inicio && Termino[Fin - 1].unicode() <= 32)
            --Fin;
        // Trimming happens before the quotes are removed, so blanks around a term are dropped
        // while those inside a quoted text are kept.
        Termino = Termino.mid(Inicio, Fin - Inicio);
        if (Termino.startsWith(u'"')) {
            Termino.remove(u'"');
            // This literal stands for a line break; any other quoted text is added as it is.
            Resultado += Termino == QLatin1String("CHR(13)CHR(10)") ? QStringLiteral("\r\n") : Termino;
        } else if (Termino.contains(u'.')) {
            Resultado += ValorCampoConexion(Termino, Tabla);
        } else {
            // Unlike a missing connected field, which adds nothing, a closed table raises an
            // exception that DibujarConcatenacion catches.
            if (!Tabla || !Tabla->Active())
                throw std::runtime_error("sin tabla");
            Resultado += Tabla->FieldByName(Termino)->AsString();
        }
    }
    return Resultado.replace(Escape, QStringLiteral("+"));
}

void TfDADERAVA::DibujarConcatenacion(const QString& Parametros, TKVOTable* Tabla)
{
    const QStringList P = Parametros9(Parametros);
    if (FormularioLlamador == kSimulacion) {
        DibujarValor(P, AbreviarTexto(P[3], 1), P[4]);
        return;
    }
    try {
        // The whole text is built before anything is drawn, so a term that fails leaves the
        // element blank, not half printed.
        DibujarValor(P, EvaluarConcatenacion(P[3], Tabla), P[4]);
    } catch (const std::exception&) {
    }
}

// Prints the running total kept under the name in entry 3, without changing it. A name that has no
// place in SumaYSigue prints nothing.
void TfDADERAVA::DibujarSuma(const QString& Parametros)
{
    const QStringList P = Parametros9(Parametros);
    if (FormularioLlamador == kSimulacion) {
        DibujarValor(P, AbreviarTexto(P[3], 1), P[4]);
        return;
    }
    // The free places of the table have empty names: an empty name is none.
    if (P[3].isEmpty())
        return;
    for (int I = 0; I < TSumaYSigue::Capacidad; ++I) {
        if (SumaYSigue.Campo[I] != P[3])
            continue;
        try {
            DibujarValor(P, FormatoNumero(Formato(P, P[3]), SumaYSigue.Valor[I]), P[4]);
        } catch (const std::exception&) {
        }
        return;
    }
}

// Sets a running total back to zero and keeps its place in the table. Here the name is the first
// entry, not the fourth as in DibujarSuma.
void TfDADERAVA::IniciarSuma(const QString& Parametros)
{
    if (FormularioLlamador == kSimulacion)
        return;
    const QString Nombre = Parametros.section(u'|', 0, 0);
    // Free places have empty names, so an empty one would match the first of them.
    if (Nombre.isEmpty())
        return;
    for (int I = 0; I < TSumaYSigue::Capacidad; ++I) {
        if (SumaYSigue.Campo[I] == Nombre) {
            SumaYSigue.Valor[I] = 0;
            return;
        }
    }
}
