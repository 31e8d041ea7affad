// Structure files (DATABASE.TXT with its ".ESP" and ".VRT" companions),
// the table and column lists read from them, and the foreign-key map.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TStringList.h"

#include <QFileInfo>

namespace {

// Every definition text is assembled with this line end. A doubled one makes an empty line, and an
// empty line ends a table's block for LineasPrimerBloque.
const QString CRLF = QStringLiteral("\r\n");
const QString SeccionNuevas = QStringLiteral("[Definiciones Nuevas o Sustitutivas]");
const QString SeccionComplementarias = QStringLiteral("[Definiciones Complementarias]");

// The base path with another extension (".ESP", ".VRT").
QString ConExtension(const QString& Ruta, const QString& Extension)
{
    // The dot counts only after the last slash, so a dot in a folder name is not taken for an
    // extension: "/datos.v2/DATABASE" has its last slash at 9 and its dot at 6 and simply gets the
    // new extension appended.
    const qsizetype barra = Ruta.lastIndexOf(u'/');
    const qsizetype punto = Ruta.lastIndexOf(u'.');
    return (punto > barra ? Ruta.left(punto) : Ruta) + Extension;
}

// Element Indice, counted from 0, of a definition line. Column lines run
// table/kind/order/name/type/length/, as LineasCamposUsuario writes them:
// "CLIENTES/C/1005/ZONA/ftString/30/" gives C for 1, ZONA for 3 and ftString for 4.
QString Campo(int Indice, const QString& Linea)
{
    return ExtraerElemento(Indice, Linea, QStringLiteral("/"));
}

// The lines of kind Tipo of the first block of NombreTabla (exact name),
// each followed by CR LF.
QString LineasPrimerBloque(const QString& NombreTabla, const QStringList& Lineas, const QString& Tipo)
{
    QString resultado;
    bool enBloque = false;
    for (const QString& linea : Lineas) {
        if (Campo(0, linea) != NombreTabla) {
            // The block ends at another table's line or at an empty one, and later blocks of the
            // same table are not read. This is what lets a definition placed earlier in the text
            // override a later one.
            if (enBloque)
                break;
            continue;
        }
        enBloque = true;
        if (Campo(1, linea) == Tipo)
            resultado += linea + CRLF;
    }
    return resultado;
}

// The column lines of the table's user fields (CAMPOUSR of the general database).
QString LineasCamposUsuario(const QString& NombreTabla)
{
    const QString sentencia = QStringLiteral("SELECT OrdenCampo, NombreCampo, TipoCampo, LongitudCampo   FROM ") +
        AliasBaseDatosGeneral + QStringLiteral(".dbo.CAMPOUSR ") + QStringLiteral("  WHERE NombreTabla = ") +
        EntrecomillarSQL(NombreTabla);
    const QString filas =
        TModuloDatos::EjecutarSentenciaSQL(sentencia, QStringLiteral("DatabaseGeneral"), QString());
    // A failed query comes back as text starting with "Error."; the table then counts as having no
    // user fields.
    if (filas.startsWith(QLatin1String("Error.")))
        return QString();
    QString resultado;
    for (const QString& fila : TStringList::TextLines(filas)) {
        const QString tipo = TfGENEINIC::TipoCampoUsuario(ExtraerElemento(2, fila, QStringLiteral("|")));
        if (tipo.isEmpty())
            continue;
        // User fields are numbered 1000 plus their order: 5 becomes 1005, and an order that is not
        // a number counts as 0 and becomes 1000.
        const int orden = StrToIntDef(ExtraerElemento(0, fila, QStringLiteral("|")).trimmed(), 0);
        resultado += NombreTabla + QStringLiteral("/C/") + IntToStr(1000 + orden) + u'/' +
            ExtraerElemento(1, fila, QStringLiteral("|")) + u'/' + tipo + u'/' +
            ExtraerElemento(3, fila, QStringLiteral("|")) + u'/' + CRLF;
    }
    return resultado;
}

} // namespace

// The comparison is exact, capitals included. An unknown word gives an empty text, on which
// LineasCamposUsuario leaves the field out.
QString TfGENEINIC::TipoCampoUsuario(const QString& TipoCampo)
{
    if (TipoCampo == QLatin1String("Alfanumerico"))
        return QStringLiteral("ftString");
    if (TipoCampo == QLatin1String("Numerico"))
        return QStringLiteral("ftFloat");
    if (TipoCampo == QLatin1String("Entero"))
        return QStringLiteral("ftInteger");
    if (TipoCampo == QLatin1String("Fecha"))
        return QStringLiteral("ftDateTime");
    if (TipoCampo == QLatin1String("Texto"))
        return QStringLiteral("ftMemo");
    return QString();
}

// In the text built here position is precedence, because GetScriptCfgTabla takes the first block
// of a table: the special file goes ahead of the main one and wins over it. An absent special or
// complementary file is passed over in silence, while a missing main file raises a notice and the
// rest is still built.
QString TfGENEINIC::GetArchivoCfg(const QString& NombreArchivoCfg, const QString& NombreArchivoCfgEspecial,
                                  const QString& NombresArchivosCfgComplementarios)
{
    QString resultado;
    TStringList archivo;
    if (!NombreArchivoCfgEspecial.isEmpty() && LoadFromFile(&archivo, NombreArchivoCfgEspecial))
        resultado = archivo.Text();
    if (!NombreArchivoCfg.isEmpty()) {
        archivo.Clear();
        if (!LoadFromFile(&archivo, NombreArchivoCfg))
            ::MensajeAviso(QStringLiteral("No está disponible el archivo ") + NombreArchivoCfg);
        else if (const QString texto = archivo.Text(); !texto.isEmpty())
            resultado += CRLF + texto;
    }
    // Files are merged from left to right, each over the result of the one before. An empty
    // argument splits into one empty name, which is skipped.
    for (const QString& nombre : NombresArchivosCfgComplementarios.split(u',')) {
        const QString ruta = nombre.trimmed();
        if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
            continue;
        // The result is assigned only once the merge has returned, so a file that throws halfway
        // leaves what the previous ones built.
        try {
            TStringList complementario;
            if (LoadFromFile(&complementario, ruta))
                resultado = FusionarDefinicionesComplementarias(resultado, complementario.Text());
        } catch (...) {
            // A complementary file that cannot be merged is left out.
        }
    }
    return resultado;
}

// New definitions go whole in front of Script and so replace a table's block. Complementary ones
// are joined to the lines the table has in Script, and the joined blocks go in front of
// everything, so a table present in both sections resolves to its joined block.
QString FusionarDefinicionesComplementarias(const QString& Script, const QString& TextoComplementario)
{
    QString nuevas, complementarias;
    // Lines ahead of any section heading count as new definitions.
    QString* seccion = &nuevas;
    for (const QString& linea : TStringList::TextLines(TextoComplementario)) {
        if (linea.isEmpty())
            continue;
        if (linea == SeccionComplementarias)
            seccion = &complementarias;
        else if (linea == SeccionNuevas)
            seccion = &nuevas;
        else
            *seccion += linea + CRLF;
    }

    QString resultado = Script;
    if (!nuevas.isEmpty())
        resultado = nuevas + CRLF + CRLF + Script;
    if (!complementarias.isEmpty()) {
        QString acumulado;
        // GetTablasArchivoCfg lists just the tables that have a line with text after a "|";
        // complementary lines of a table without one are not merged.
        for (const QString& tabla : TStringList::TextLines(TfGENEINIC::GetTablasArchivoCfg(complementarias, QString()))) {
            for (const char* nombre : {"Campos", "Indices", "SQL"}) {
                const QString parte = QString::fromLatin1(nombre);
                acumulado += TfGENEINIC::GetScriptCfgTabla(tabla, Script, parte) +
                    TfGENEINIC::GetScriptCfgTabla(tabla, complementarias, parte) + CRLF;
            }
        }
        // Each part was closed with an extra line break, which leaves an empty line between a
        // table's fields, indexes and SQL. LineasPrimerBloque would stop there and miss the later
        // kinds, so the breaks are squeezed until the parts form one block.
        acumulado = SustituirHastaEstable(CRLF + CRLF, CRLF, acumulado);
        // An empty line after the merged blocks, so that none of them runs on
        // into a new block of the same table placed right behind it.
        if (!acumulado.isEmpty())
            resultado = acumulado + CRLF + resultado;
    }
    return resultado;
}

QString TfGENEINIC::GetTablasArchivoCfg(const QString& strArchivoCfg, const QString& Opciones)
{
    const QStringList lineas = TStringList::TextLines(strArchivoCfg);
    TStringList tablas;
    tablas.Duplicates = TDuplicates::dupIgnore;
    tablas.SetSorted(true);
    for (const QString& linea : lineas)
        if (!ExtraerElemento(1, linea, QStringLiteral("|")).isEmpty())
            tablas.Add(Campo(0, linea));
    if (Opciones.contains(QLatin1String("IncluirFecha"))) {
        // As in Delphi, a sorted list does not take replaced entries, so sorting is turned off
        // first; the order already reached stays.
        tablas.SetSorted(false);
        for (const QString& linea : lineas) {
            const QString fecha = ExtraerElemento(1, linea, QStringLiteral("|"));
            if (fecha.isEmpty())
                continue;
            const QString tabla = Campo(0, linea);
            // Once an entry has become table|date its bare name is no longer found, so the first
            // date in the text wins and later ones are ignored.
            const int indice = tablas.IndexOf(tabla);
            if (indice >= 0)
                tablas.SetStrings(indice, tabla + u'|' + fecha);
        }
    }
    return tablas.Text();
}

QString TfGENEINIC::GetTablasFromArchivoCfg(const QString& Opciones)
{
    const QString texto = GetArchivoCfgDefecto();
    const bool excluirGenerales = Opciones == QLatin1String("ExcluirTablasBDGeneral");
    const bool soloGenerales = Opciones == QLatin1String("IncluirSoloTablasBDGeneral");
    TStringList tablas;
    for (const QString& entrada : TStringList::TextLines(GetTablasArchivoCfg(texto, QString()))) {
        const QString tabla = ExtraerElemento(0, entrada, QStringLiteral("|"));
        if ((excluirGenerales && EsTablaGeneral(tabla)) || (soloGenerales && !EsTablaGeneral(tabla)))
            continue;
        tablas.Add(tabla);
    }
    return tablas.Text();
}

// The parts come out in a fixed order, whatever the order in Options. Empty Options asks for all
// of them, which includes a query to the general database for the user fields.
QString TfGENEINIC::GetScriptCfgTabla(const QString& NombreTabla, const QString& strArchivoCfg, const QString& Opciones)
{
    // The added commas make a part match as a whole word: ",CamposUsuario," does not contain
    // ",Campos,". Blanks around the commas of the list would prevent a match.
    const QString opciones = u',' + Opciones + u',';
    auto quiere = [&opciones](const char* parte) {
        return opciones == QLatin1String(",,") || opciones.contains(u',' + QLatin1String(parte) + u',');
    };
    const QStringList lineas = TStringList::TextLines(strArchivoCfg);
    QString resultado;
    if (quiere("Campos"))
        resultado += LineasPrimerBloque(NombreTabla, lineas, QStringLiteral("C"));
    if (quiere("CamposUsuario"))
        resultado += LineasCamposUsuario(NombreTabla);
    if (quiere("Indices"))
        resultado += LineasPrimerBloque(NombreTabla, lineas, QStringLiteral("I"));
    if (quiere("SQL"))
        resultado += LineasPrimerBloque(NombreTabla, lineas, QStringLiteral("SQL"));
    return resultado;
}

// Reads all the blocks of the table, not just the first, so callers narrow the text with
// GetScriptCfgTabla beforehand; otherwise a table defined twice would give its fields twice.
QString TfGENEINIC::GetCamposTablaFromScript(const QString& NombreTabla, const QString& Script, const QString& Opciones)
{
    const bool conTipo = Opciones.contains(QLatin1String("IncluirTipo"));
    QString resultado;
    for (const QString& linea : TStringList::TextLines(Script)) {
        if (Campo(0, linea) != NombreTabla || Campo(1, linea) != QLatin1String("C"))
            continue;
        resultado += Campo(3, linea);
        if (conTipo)
            resultado += u'/' + Campo(4, linea);
        resultado += CRLF;
    }
    return resultado;
}

// The files are loaded and merged again on each call, so a loop over many tables does better to
// fetch the text once.
QString TfGENEINIC::GetArchivoCfgDefecto()
{
    const QString archivo = GetArchivoDATABASETXT();
    return GetArchivoCfg(archivo, ConExtension(archivo, QStringLiteral(".ESP")),
                         ConExtension(archivo, QStringLiteral(".VRT")));
}

QString TfGENEINIC::GetCamposTablaFromArchivoCfg(const QString& NombreTabla, const QString& Opciones)
{
    const QString script = GetScriptCfgTabla(NombreTabla, GetArchivoCfgDefecto(), QString());
    return GetCamposTablaFromScript(NombreTabla, script, Opciones);
}

QString TfGENEINIC::GetScriptCampo(const QString& NombreTabla, const QString& NombreCampo, const QString& Opciones)
{
    const QString script = GetScriptCfgTabla(NombreTabla, GetArchivoCfgDefecto(), QString());
    // The slashes demand a whole element, so COD does not find CODIGO, but not a given position.
    // Fields come before indexes and SQL in the script, so a field's own line is met first.
    const QString buscado = u'/' + NombreCampo + u'/';
    for (const QString& linea : TStringList::TextLines(script))
        if (linea.contains(buscado))
            return Opciones.contains(QLatin1String("TipoCampo")) ? Campo(4, linea) : linea;
    return QString();
}

// Rebuilds both lists from lines of the form a|b|c, where c may be absent. Entries of the ".ESP"
// file are added to those of the ".TXT" file and do not replace them; a missing file is skipped.
void TfGENEINIC::CargarClavesForaneas()
{
    ListaClavesForaneas.Clear();
    ListaReferenciasForaneas.Clear();
    QString texto;
    for (const char* nombre : {"FORGKEYS.TXT", "FORGKEYS.ESP"}) {
        TStringList archivo;
        QString carpeta = DirectorioTrabajo;
        if (!carpeta.isEmpty() && !carpeta.endsWith(u'/'))
            carpeta += u'/';
        if (LoadFromFile(&archivo, carpeta + QLatin1String(nombre)))
            texto += archivo.Text() + CRLF;
    }
    for (const QString& linea : TStringList::TextLines(texto)) {
        if (linea.trimmed().isEmpty())
            continue;
        const qsizetype barra = linea.indexOf(u'|');
        const QString a = barra < 0 ? linea : linea.left(barra);
        const QString valor = barra < 0 ? QString() : linea.mid(barra + 1);
        const QString b = ExtraerElemento(0, valor, QStringLiteral("|"));
        const QString c = ExtraerElemento(1, valor, QStringLiteral("|"));
        // With a single b the reference is filed under a; with a list, further down, it is filed
        // under each element of b.
        if (!b.contains(u',')) {
            ListaClavesForaneas.Add(a + u'=' + b);
            if (!c.isEmpty())
                ListaReferenciasForaneas.Add(a + u'=' + c);
            continue;
        }
        const QString c0 = ExtraerElemento(0, c, QStringLiteral(","));
        if (a.startsWith(QLatin1String("*.")) && !c0.isEmpty())
            ListaReferenciasForaneas.Add(a + u'=' + c0);
        const int elementos = static_cast<int>(b.count(u',')) + 1;
        for (int j = 0; j < elementos; ++j) {
            // Elements of b and c pair up by position. "X|T1,T2,T3|R1,R2" adds the keys X=T1, X=T2
            // and X=T3 and the references T1=R1, T2=R2 and, as c has no third element, T3=R1,R2
            // with the whole of c.
            const QString bj = ExtraerElemento(j, b, QStringLiteral(","));
            if (bj.isEmpty())
                continue;
            ListaClavesForaneas.Add(a + u'=' + bj);
            const QString cj = ExtraerElemento(j, c, QStringLiteral(","));
            if (!cj.isEmpty())
                ListaReferenciasForaneas.Add(bj + u'=' + cj);
            else if (!c.isEmpty())
                ListaReferenciasForaneas.Add(bj + u'=' + c);
        }
    }
}

// A name without a schema is tried a second time under dbo; one that already has a dot is looked
// up only as it stands.
bool EsTablaGeneral(const QString& Tabla)
{
    return EsTablaBaseDatosGeneral(Tabla) ||
        (!Tabla.contains(u'.') && EsTablaBaseDatosGeneral(QStringLiteral("dbo.") + Tabla));
}
