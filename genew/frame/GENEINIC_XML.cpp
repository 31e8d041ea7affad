/*
 * Parses an XML document into a small tree and flattens it into text records from which single
 * values are looked up. A value request loads a file or a text into the frame's one document
 * component, activates it, lists the wanted elements line by line with their dotted path, and
 * reduces that listing to the records under the requested path. The entries are joined with
 * separators picked afresh for each document, so a listing can be read only with the separators
 * returned along with it. Node pointers live as long as the tree, which is dropped when the
 * listing ends; callers receive strings.
 */
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_XML.h"

#include "genew/common/RutinasTexto.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString PosicionError(const QXmlStreamReader& r)
{
    return QStringLiteral("línea %1, columna %2").arg(r.lineNumber()).arg(r.columnNumber());
}

[[noreturn]] void ErrorXML(const QXmlStreamReader& r, const QString& Motivo)
{
    throw EDOMParseError(QStringLiteral("El documento XML no es válido (%1): %2").arg(PosicionError(r), Motivo));
}

// Checks the document with namespaces on (an undeclared prefix is an
// error) and refuses entity declarations: only the predefined entities and
// character references are expanded.
void ComprobarDocumento(QXmlStreamReader& r)
{
    r.setNamespaceProcessing(true);
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // A DOCTYPE that declares no entities passes; the attribute defaults it may bring are left
        // out later, when the tree is built.
        if (token == QXmlStreamReader::DTD && !r.entityDeclarations().isEmpty())
            ErrorXML(r, QStringLiteral("el documento declara entidades propias, que no se admiten"));
        if (token == QXmlStreamReader::EntityReference)
            ErrorXML(r, QStringLiteral("referencia a la entidad no admitida \"%1\"").arg(r.name().toString()));
    }
    // atEnd() is also true after an error, so the loop just stops on bad input and the error has
    // to be asked for here.
    if (r.hasError())
        ErrorXML(r, r.errorString());
}

// Builds the tree with namespace processing off, so namespace declarations
// stay among the attributes in document order, as a DOM shows them.
std::unique_ptr<TXMLNode> ConstruirArbol(QXmlStreamReader& r)
{
    r.setNamespaceProcessing(false);
    auto raiz = std::make_unique<TXMLNode>();
    raiz->tipo = TXMLNode::Documento;
    raiz->nombre = QStringLiteral("#document");
    TXMLNode* actual = raiz.get();
    // Appends under the current node. The returned pointer survives later growth of hijos, because
    // the vector holds owning pointers and not the nodes themselves.
    auto anadir = [&](TXMLNode::Tipo tipo, const QString& nombre, const QString& valor) {
        auto nodo = std::make_unique<TXMLNode>();
        nodo->tipo = tipo;
        nodo->nombre = nombre;
        nodo->valor = valor;
        nodo->padre = actual;
        actual->hijos.push_back(std::move(nodo));
        return actual->hijos.back().get();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            TXMLNode* e = anadir(TXMLNode::Elemento, r.qualifiedName().toString(), QString());
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (a.isDefault()) // a default of the DTD, not in the document
                    continue;
                e->atributos.append({a.qualifiedName().toString(), a.value().toString()});
            }
            actual = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            // The document node has no parent, so climbing stops there and later comments or
            // instructions hang from it.
            if (actual->padre)
                actual = actual->padre;
            break;
        case QXmlStreamReader::Characters:
            // CDATA keeps a node of its own: text, a CDATA section and more text in a row give
            // three children, not one.
            if (r.isCDATA()) {
                anadir(TXMLNode::CData, QStringLiteral("#cdata-section"), r.text().toString());
            } else if (!actual->hijos.empty() && actual->hijos.back()->tipo == TXMLNode::Texto) {
                // The reader may split one text node around references.
                actual->hijos.back()->valor += r.text();
            } else {
                anadir(TXMLNode::Texto, QStringLiteral("#text"), r.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            anadir(TXMLNode::Comentario, QStringLiteral("#comment"), r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            anadir(TXMLNode::Instruccion, r.processingInstructionTarget().toString(),
                   r.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        ErrorXML(r, r.errorString());
    return raiz;
}

// Whitespace-only text between elements is not kept.
void QuitarBlancos(TXMLNode* nodo)
{
    // An element that held only blanks is left without children, so the listing treats it as empty
    // and shows its attributes. CDATA sections stay even when blank.
    auto& h = nodo->hijos;
    h.erase(std::remove_if(h.begin(), h.end(),
                           [](const std::unique_ptr<TXMLNode>& n) {
                               return n->tipo == TXMLNode::Texto && n->valor.trimmed().isEmpty();
                           }),
            h.end());
    for (auto& n : h)
        QuitarBlancos(n.get());
}

void BuscarEtiqueta(const TXMLNode* nodo, const QString& Nombre, QList<const TXMLNode*>& Lista)
{
    for (const auto& n : nodo->hijos) {
        if (n->tipo != TXMLNode::Elemento)
            continue;
        if (n->nombre == Nombre)
            Lista.append(n.get());
        // The search goes on inside a match, so nested elements of the same name are listed too,
        // the outer one first.
        BuscarEtiqueta(n.get(), Nombre, Lista);
    }
}

// Values as the parser decoded them: a character reference can bring in a
// character the document's text does not show.
void ValoresDecodificados(const TXMLNode* nodo, QString& Valores)
{
    Valores += nodo->valor;
    for (const auto& a : nodo->atributos)
        Valores += a.second;
    for (const auto& n : nodo->hijos)
        ValoresDecodificados(n.get(), Valores);
}

// Turns the file's bytes into text for XML(). The first pass reads just far enough to learn the
// declared encoding; the tree itself is parsed from the bytes, not from this result.
QString DecodificarArchivo(const QByteArray& Bytes)
{
    QString codificacion;
    {
        QXmlStreamReader r(Bytes);
        while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartDocument) {
        }
        codificacion = r.documentEncoding().toString();
    }
    // What the first bytes show, a byte order mark or "<" in a wide encoding, wins over the
    // declaration: 3C 00 at the start means UTF-16 little endian.
    if (auto bom = QStringConverter::encodingForData(Bytes, u'<')) {
        QStringDecoder d(*bom);
        return d.decode(Bytes);
    }
    QStringDecoder d(codificacion.isEmpty() ? "UTF-8" : codificacion.toLatin1().constData());
    // A declared encoding that Qt does not know falls back to UTF-8 instead of failing.
    if (!d.isValid())
        d = QStringDecoder(QStringDecoder::Utf8);
    return d.decode(Bytes);
}

// A value may not break its listing line: every line break becomes the
// line separator, which the value reader turns back into CR LF.
QString TextoAtributos(const TXMLNode* e, const QString& SeparadorAtributo, const QString& SeparadorCRLF)
{
    // Each entry is closed by the separator, the last one too: with ";" the attributes x and y
    // give "x=1;y=2;". Texts can therefore be joined without adding anything between them.
    QString t;
    for (const auto& [nombre, valor] : e->atributos)
        t += nombre + u'=' + SustituirSaltosLinea(valor, SeparadorCRLF) + SeparadorAtributo;
    return t;
}

// Ancestors' names outermost first, each followed by "."; the document
// node contributes nothing.
QString RutaAncestros(const TXMLNode* nodo)
{
    // Built from the inside out: for a text inside b inside a, the path grows from "" to "b." and
    // then to "a.b.".
    QString ruta;
    for (const TXMLNode* p = nodo->padre; p && p->tipo == TXMLNode::Elemento; p = p->padre)
        ruta = p->nombre + u'.' + ruta;
    return ruta;
}

QString AtributosAncestros(const TXMLNode* nodo, const QString& SeparadorAtributo, const QString& SeparadorCRLF)
{
    QString t;
    // The nearest ancestor comes first. ValorDeEntrada takes the first entry with a name, so for a
    // text node an inner attribute hides an outer one of the same name.
    for (const TXMLNode* p = nodo->padre; p && p->tipo == TXMLNode::Elemento; p = p->padre)
        t += TextoAtributos(p, SeparadorAtributo, SeparadorCRLF);
    return t;
}

// Writes one line per leaf: its path, a blank, and its entries. A text or CDATA leaf carries the
// attributes of all its ancestors plus "Texto=" or "CData="; a childless element with attributes
// carries theirs and its own. Childless nodes of other kinds, and elements with neither children
// nor attributes, leave no line. Resultado is cleared on entry, so each level of the recursion
// needs its own string.
void RecorrerNodosXML(const QList<const TXMLNode*>& Nodos, const QString& SeparadorAtributo,
                      const QString& SeparadorCampo, QString& Resultado, const QString& SeparadorCRLF)
{
    Resultado.clear();
    for (const TXMLNode* nodo : Nodos) {
        QString ruta = RutaAncestros(nodo);
        if (ruta.endsWith(u'.'))
            ruta.chop(1);
        if (!nodo->hijos.empty()) {
            QList<const TXMLNode*> hijos;
            for (const auto& h : nodo->hijos)
                hijos.append(h.get());
            QString listadoHijos;
            RecorrerNodosXML(hijos, SeparadorAtributo, SeparadorCampo, listadoHijos, SeparadorCRLF);
            // The parent's path on a line of its own announces the children of this node.
            // GetAtributosEtiquetaXML starts a new record at such a line when it equals the
            // requested path.
            Resultado += CRLF + ruta + CRLF + listadoHijos;
        } else if (nodo->tipo == TXMLNode::Texto || nodo->tipo == TXMLNode::CData) {
            const QString entrada = nodo->tipo == TXMLNode::Texto ? QStringLiteral("Texto=") : QStringLiteral("CData=");
            Resultado += ruta + u' ' + AtributosAncestros(nodo, SeparadorAtributo, SeparadorCRLF) + entrada +
                         SustituirSaltosLinea(nodo->valor, SeparadorCRLF) + SeparadorAtributo + CRLF;
        } else if (!nodo->atributos.isEmpty()) {
            Resultado += CRLF + RutaAncestros(nodo) + nodo->nombre + u' ' +
                         AtributosAncestros(nodo, SeparadorAtributo, SeparadorCRLF) +
                         TextoAtributos(nodo, SeparadorAtributo, SeparadorCRLF) + CRLF;
        }
    }
}

// The value of the line named Atributo among the entries of an attribute text.
QString ValorDeEntrada(const QString& Entradas, const QString& Atributo, const QString& SeparadorAtributo,
                       const QString& SeparadorCRLF)
{
    for (const QString& linea : Entradas.split(SeparadorAtributo)) {
        // Cut at the first "=", so a value may contain more of them: "ref=a=b" gives "a=b". The
        // empty piece after the last separator has no "=" and is passed over.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual >= 0 && linea.left(igual) == Atributo) {
            QString valor = linea.mid(igual + 1);
            valor.replace(SeparadorCRLF, CRLF);
            return valor;
        }
    }
    return QString();
}

// Lines of a text split at CR LF; a final CR LF makes no empty last line.
QStringList Lineas(const QString& Texto)
{
    QStringList l = Texto.split(CRLF);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Deactivates the document however the reading ends.
struct DesactivarAlSalir {
    TXMLDocument* doc;
    ~DesactivarAlSalir() { doc->SetActive(false); }
};

} // namespace

// --- TXMLDocument ---

TXMLDocument::TXMLDocument(TComponent* owner) : TNonVisualComponent(owner) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::LoadFromFile(const QString& NombreArchivo)
{
    // The tree goes before the source changes, so it never describes another text. If the file
    // cannot be opened, the earlier source stays loaded but inactive.
    SetActive(false);
    QFile f(NombreArchivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede leer el archivo XML \"%1\": %2").arg(NombreArchivo, f.errorString()));
    m_bytes = f.readAll();
    m_texto.clear();
    m_desdeArchivo = true;
}

void TXMLDocument::SetXML(const QString& Texto)
{
    SetActive(false);
    m_texto = Texto;
    m_bytes.clear();
    m_desdeArchivo = false;
}

QString TXMLDocument::XML() const
{
    return m_desdeArchivo ? DecodificarArchivo(m_bytes) : m_texto;
}

void TXMLDocument::SetActive(bool Activo)
{
    if (!Activo) {
        m_raiz.reset();
        return;
    }
    if (m_raiz)
        return;
    if (m_desdeArchivo ? m_bytes.trimmed().isEmpty() : m_texto.trimmed().isEmpty())
        throw EDOMParseError(QStringLiteral("El documento XML está vacío."));
    // A stream reader only moves forward, so the check and the building each need a fresh one.
    auto lector = [this] {
        return m_desdeArchivo ? std::make_unique<QXmlStreamReader>(m_bytes)
                              : std::make_unique<QXmlStreamReader>(m_texto);
    };
    {
        auto r = lector();
        ComprobarDocumento(*r);
    }
    auto r = lector();
    auto raiz = ConstruirArbol(*r);
    QuitarBlancos(raiz.get());
    // Stored only once everything has succeeded; an exception on the way leaves the document
    // inactive.
    m_raiz = std::move(raiz);
}

QList<const TXMLNode*> TXMLDocument::GetElementsByTagName(const QString& Nombre) const
{
    QList<const TXMLNode*> lista;
    if (m_raiz)
        BuscarEtiqueta(m_raiz.get(), Nombre, lista);
    return lista;
}

// Null while the document is inactive; comments and instructions before the root element are
// skipped.
const TXMLNode* TXMLDocument::DocumentElement() const
{
    if (m_raiz)
        for (const auto& n : m_raiz->hijos)
            if (n->tipo == TXMLNode::Elemento)
                return n.get();
    return nullptr;
}

// --- The frame's XML reading ---

TXMLDocument* TfGENEINIC::XMLDocument()
{
    // Found by name after the first call, so the frame keeps a single document and each reading
    // replaces the source of the one before.
    if (auto* d = ComponentCast<TXMLDocument>(FindComponent(QStringLiteral("XMLDocument"))))
        return d;
    auto* d = new TXMLDocument(this);
    d->SetName(QStringLiteral("XMLDocument"));
    return d;
}

// Returns one line per record, its fields closed by SeparadorCampo and the entries of a field by
// SeparadorAtributo. Take a root a with x=1 holding b with y=2 and the text "hi", the path "a.b"
// and the separators ";" and "|": the listing line "a.b y=2;x=1;Texto=hi;" becomes the record
// "y=2;x=1;Texto=hi;|". A field from deeper down gets its remaining path in front, as in
// "c:Texto=hi;|" for "a.b.c". The path starts at the document's root element.
QString TfGENEINIC::GetAtributosEtiquetaXML(const QString& NombreArchivoXML, const QString& TextoXML,
                                            const QString& FullQualyfiedTagName, QString& SeparadorAtributo,
                                            QString& SeparadorCampo, QString& SeparadorCRLF)
{
    TXMLDocument* doc = XMLDocument();
    doc->SetActive(false);
    // Set up before loading, so a file that cannot be opened or parsed also leaves the document
    // inactive.
    DesactivarAlSalir desactivar{doc};
    if (!NombreArchivoXML.isEmpty())
        doc->LoadFromFile(NombreArchivoXML);
    else
        doc->SetXML(TextoXML);
    doc->SetActive(true);

    // Only the first name of the path is searched for; the rest is matched against the listing
    // lines below.
    const QList<const TXMLNode*> nodos = doc->GetElementsByTagName(FullQualyfiedTagName.section(u'.', 0, 0));

    // The separators must not occur in any value either.
    QString xml = doc->XML();
    if (const TXMLNode* raiz = doc->DocumentElement())
        ValoresDecodificados(raiz, xml);
    SeparadorAtributo = CaracterLibre(xml);
    // The separators already chosen are added to the text searched, so the three differ from one
    // another.
    SeparadorCampo = CaracterLibre(xml + SeparadorAtributo);
    SeparadorCRLF = CaracterLibre(xml + SeparadorAtributo + SeparadorCampo);
    if (SeparadorAtributo.isEmpty() || SeparadorCampo.isEmpty() || SeparadorCRLF.isEmpty())
        throw EDOMParseError(QStringLiteral(
            "El documento XML usa todos los caracteres que podrían separar sus valores; no se puede desglosar."));

    QString listado;
    RecorrerNodosXML(nodos, SeparadorAtributo, SeparadorCampo, listado, SeparadorCRLF);
    listado = SustituirHastaEstable(CRLF + CRLF, CRLF, listado);

    QString resultado;
    const qsizetype largo = FullQualyfiedTagName.size();
    for (const QString& linea : listado.split(CRLF)) {
        if (!linea.contains(FullQualyfiedTagName))
            continue;
        // A line that is exactly the path ends the current record. Fields are added without a line
        // break, so those that follow share one record until the next such line.
        if (linea == FullQualyfiedTagName)
            resultado += CRLF;
        // Tag names hold no blanks, so the first blank ends the path; later ones belong to values.
        // Lines with a path alone have nothing to add.
        const qsizetype blanco = linea.indexOf(u' ');
        const QString resto = blanco < 0 ? QString() : linea.mid(blanco + 1);
        if (resto.isEmpty())
            continue;
        // Skips the path and the "." after it: with "a.b" (3 characters), "a.b.c" leaves "c" and
        // "a.b" leaves nothing.
        const QString sub = linea.left(blanco).mid(largo + 1);
        resultado += (sub.isEmpty() ? resto : sub + u':' + resto) + SeparadorCampo;
    }

    QStringList lineas = Lineas(resultado);
    // The line break written ahead of the first record leaves an empty first line, which would
    // shift the record numbers by one.
    if (!lineas.isEmpty() && lineas.first().isEmpty())
        lineas.removeFirst();
    QString texto;
    for (const QString& l : lineas)
        texto += l + CRLF;
    return texto;
}

// Without MatchCampo the value comes from the first field of the first record. With it, a record
// is chosen by its number, counted from 1, or, when MatchRegistro is 0, by containing every
// element of MatchAtributo; the value then comes from a field under MatchCampo. An empty result
// can mean no record, no such attribute or an empty value.
QString TfGENEINIC::GetValorAtributoXML(const QString& NombreArchivoXML, const QString& TextoXML,
                                        const QString& Etiqueta, const QString& Atributo, const QString& MatchCampo,
                                        const QString& MatchAtributo, int MatchRegistro)
{
    QString sepAtributo, sepCampo, sepCRLF;
    const QStringList registros =
        Lineas(GetAtributosEtiquetaXML(NombreArchivoXML, TextoXML, Etiqueta, sepAtributo, sepCampo, sepCRLF));
    if (registros.isEmpty())
        return QString();

    if (MatchCampo.isEmpty()) {
        const QString primero = registros.first().section(sepCampo, 0, 0);
        return ValorDeEntrada(primero, Atributo, sepAtributo, sepCRLF);
    }

    // With neither a number nor a text to match, no record can be chosen.
    if (MatchAtributo.isEmpty() && MatchRegistro == 0)
        return QString();
    const QString prefijo = MatchCampo + u':';
    int numero = 0;
    for (const QString& registro : registros) {
        ++numero;
        const bool tomado = (MatchRegistro == 0 && ContieneElementos(registro, MatchAtributo)) || MatchRegistro == numero;
        if (!tomado)
            continue;
        QStringList campos = registro.split(sepCampo);
        campos.removeLast(); // every field ends with the separator
        for (const QString& campo : campos) {
            if (!campo.startsWith(prefijo))
                continue;
            // The record as a whole may match through several fields; here one single field has to
            // contain all the elements. This applies to a record chosen by number as well.
            if (!MatchAtributo.isEmpty() && !ContieneElementos(campo, MatchAtributo))
                continue;
            return ValorDeEntrada(campo.mid(prefijo.size()), Atributo, sepAtributo, sepCRLF);
        }
    }
    return QString();
}

// Returns the prefix bound to a namespace: for xmlns:cbc="urn:x" and the location "urn:x" it is
// "cbc". A default declaration has no prefix and gives an empty text, the same as when nothing is
// found. The pattern expects double quotes around the location.
QString TfGENEINIC::GetXMLNameSpace(const QString& Texto, const QString& UniversalLocation, const QString& Opciones)
{
    Q_UNUSED(Opciones)
    static const QRegularExpression declaracion(QStringLiteral("xmlns(.*?)=(\".*?\")"));
    const QString final = QStringLiteral("=\"") + UniversalLocation + u'"';
    for (auto it = declaracion.globalMatch(Texto); it.hasNext();) {
        const QString m = it.next().captured(0);
        if (m.endsWith(final))
            return ExtraerValorEntre(m, QStringLiteral("xmlns"), final).remove(u':');
    }
    return QString();
}

// Plain substring tests, all of which must hold: "a|b" needs both. An empty list matches any text,
// but an empty element, as in "a|", matches none.
bool ContieneElementos(const QString& Texto, const QString& Lista)
{
    if (Lista.isEmpty())
        return true;
    for (const QString& elemento : Lista.split(u'|'))
        if (elemento.isEmpty() || !Texto.contains(elemento))
            return false;
    return true;
}
