// XML reading of the frame: flattened records, single values, namespace
// prefixes and the refusal of malformed or entity-laden documents.
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_XML.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The records with the separators made visible: "~" attribute, "#" field, "^" line.
QString Registros(TfGENEINIC& marco, const QString& xml, const QString& etiqueta)
{
    // The call fills these three with the separators it picked for this document, so the marks can
    // be swapped only after it returns. The replacement follows the same order: attribute, field,
    // line.
    QString sa, sc, sl;
    QString r = marco.GetAtributosEtiquetaXML(QString(), xml, etiqueta, sa, sc, sl);
    return r.replace(sa, "~").replace(sc, "#").replace(sl, "^");
}

// Two children with text under Emisor: asked for as Factura.Emisor it gives two records, NIF in
// the first and Nombre in the second.
const QString Factura = "<Factura><Emisor><NIF>A1</NIF><Nombre>Sol</Nombre></Emisor></Factura>";
// The two Linea elements differ in n, so a value can be looked up by attribute as well as by
// record number.
const QString Lineas = "<Fac><Linea n=\"1\"><Art>A</Art></Linea><Linea n=\"2\"><Art>B</Art></Linea></Fac>";

} // namespace

// A record is a run of fields closed by CR LF. A field is the path below the requested tag, a
// colon, and then name=value pairs, with the text last as Texto or CData. Attributes of the
// enclosing elements, the requested tag included, are repeated in each value. Namespace
// declarations follow the ordinary attributes: schemeID of cbc:ID comes before the xmlns pairs of
// its parent.
TEST(GENEINIC_XML, RegistrosDeUnaEtiqueta)
{
    struct Caso {
        const char* nombre;
        QString xml, etiqueta, esperado;
    };
    // The requested tag decides where records break. With Lineas each Linea is one record, so Art
    // and Can share a line; with Lineas.Linea each Art or Can is a record of its own. An empty
    // element counts only if it has attributes, so Y leaves no trace beside X.
    const QList<Caso> casos = {
        {"cada hijo con contenido abre registro", Factura, "Factura.Emisor",
         "NIF:Texto=A1~#\r\nNombre:Texto=Sol~#\r\n"},
        {"atributos de los ancestros en cada valor", "<Doc><L n=\"1\"><I>5</I></L></Doc>", "Doc",
         "L.I:n=1~Texto=5~#\r\n"},
        {"elemento vacio: solo con atributos", "<Doc><R><X a=\"1\" b=\"2\"/><Y/></R></Doc>", "Doc",
         "R.X:a=1~b=2~#\r\n"},
        {"elemento vacio tras los atributos de su padre", "<Doc v=\"2\"><X a=\"1\"/></Doc>", "Doc",
         "X:v=2~a=1~#\r\n"},
        {"prefijos y declaraciones de espacio de nombres",
         "<fe:Factura xmlns:fe=\"urn:f\" xmlns:cbc=\"urn:c\"><cbc:ID schemeID=\"NIF\">B2</cbc:ID></fe:Factura>",
         "fe:Factura", "cbc:ID:schemeID=NIF~xmlns:fe=urn:f~xmlns:cbc=urn:c~Texto=B2~#\r\n"},
        {"elementos repetidos, etiqueta padre",
         "<Lineas><Linea><Art>A</Art><Can>2</Can></Linea><Linea><Art>B</Art></Linea></Lineas>", "Lineas",
         "Linea.Art:Texto=A~#Linea.Can:Texto=2~#\r\nLinea.Art:Texto=B~#\r\n"},
        {"elementos repetidos, etiqueta repetida",
         "<Lineas><Linea><Art>A</Art><Can>2</Can></Linea><Linea><Art>B</Art></Linea></Lineas>", "Lineas.Linea",
         "Art:Texto=A~#\r\nCan:Texto=2~#\r\nArt:Texto=B~#\r\n"},
        {"texto directo de la etiqueta, sin subruta", "<D><E>x</E></D>", "D.E", "Texto=x~#\r\n"},
        {"entidades predefinidas y de caracter", "<D><T a=\"&quot;q&quot;\">a &amp; b &lt;c&gt; &#241;</T></D>", "D",
         "T:a=\"q\"~Texto=a & b <c> ñ~#\r\n"},
        {"CDATA con dos lineas", "<D><N><![CDATA[uno\ndos <no> &amp;]]></N></D>", "D",
         "N:CData=uno^dos <no> &amp;~#\r\n"},
        {"blancos entre elementos no cuentan", "<D>\n  <T>x</T>\n  <!-- nota -->\n</D>", "D", "T:Texto=x~#\r\n"},
        {"salto de linea en un texto", "<D><T>a\nb</T></D>", "D", "T:Texto=a^b~#\r\n"},
        {"etiqueta que no existe", Factura, "Albaran", ""},
        {"ruta completa de una etiqueta profunda", "<A><B><C><V>1</V></C></B></A>", "A.B.C", "V:Texto=1~#\r\n"},
    };
    // One frame reads all the cases in turn, so anything left over from one document would show in
    // the next result.
    TfGENEINIC marco;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Registros(marco, c.xml, c.etiqueta), c.esperado);
    }
}

// Separators are taken downwards from 0xFF, skipping characters the document contains, so that
// splitting a result never cuts a value. A caller must split with the ones returned by that same
// call.
TEST(GENEINIC_XML, SeparadoresAusentesDelDocumento)
{
    TfGENEINIC marco;
    QString sa, sc, sl;
    marco.GetAtributosEtiquetaXML(QString(), Factura, "Factura", sa, sc, sl);
    EXPECT_EQ(sa, QString(QChar(0xFF)));
    EXPECT_EQ(sc, QString(QChar(0xFE)));
    EXPECT_EQ(sl, QString(QChar(0xFD)));

    const QString r = marco.GetAtributosEtiquetaXML(QString(), "<D><T>\u00FF\u00FD</T></D>", "D", sa, sc, sl);
    // 0xFF and 0xFD are in the text, so the three free ones from the top are 0xFE, 0xFC and 0xFB.
    EXPECT_EQ(sa, QString(QChar(0xFE)));
    EXPECT_EQ(sc, QString(QChar(0xFC)));
    EXPECT_EQ(sl, QString(QChar(0xFB)));
    EXPECT_EQ(r, "T:Texto=\u00FF\u00FD" + sa + sc + "\r\n");

    // A character reference brings in a character the text does not show.
    const QString ref = marco.GetAtributosEtiquetaXML(QString(), "<D><T a=\"&#254;\">&#255;</T></D>", "D", sa, sc, sl);
    // The references &#254; and &#255; stand for 0xFE and 0xFF, so the choice starts at 0xFD even
    // though the source text is plain ASCII.
    EXPECT_EQ(sa, QString(QChar(0xFD)));
    EXPECT_EQ(sc, QString(QChar(0xFC)));
    EXPECT_EQ(ref, "T:a=\u00FE" + sa + "Texto=\u00FF" + sa + sc + "\r\n");
}

// The lookup runs over the flattened records: campo is the path of a field, atributo the name
// whose value is wanted. When nothing matches the result is an empty string, not an error.
TEST(GENEINIC_XML, ValorDeUnAtributo)
{
    struct Caso {
        const char* nombre;
        QString xml, etiqueta, atributo, campo, matchAtributo;
        // Records count from 1; 0 asks for no particular record.
        int registro;
        QString esperado;
    };
    const QString cdata = "<D><N><![CDATA[uno\ndos]]></N></D>";
    // A campo needs a record number or a matchAtributo, otherwise nothing is found. When both are
    // given both must hold: record 1 of Lineas has n=1, so asking for it with n=2 gives nothing.
    // Without a campo the first field is read, and its name still carries the subpath, hence
    // NIF:Texto. Line breaks inside a value come back as CR LF.
    const QList<Caso> casos = {
        {"campo y registro 1", Factura, "Factura.Emisor", "Texto", "NIF", "", 1, "A1"},
        {"el registro 2 no tiene NIF", Factura, "Factura.Emisor", "Texto", "NIF", "", 2, ""},
        {"campo del registro 2", Factura, "Factura.Emisor", "Texto", "Nombre", "", 2, "Sol"},
        {"sin campo: el primero tiene subruta", Factura, "Factura.Emisor", "Texto", "", "", 0, ""},
        {"sin campo: nombre con subruta", Factura, "Factura.Emisor", "NIF:Texto", "", "", 0, "A1"},
        {"sin campo: primer campo sin subruta", "<D><E>x</E></D>", "D.E", "Texto", "", "", 0, "x"},
        {"campo sin atributos ni registro", Factura, "Factura.Emisor", "Texto", "NIF", "", 0, ""},
        {"por valor de atributo", Lineas, "Fac", "Texto", "Linea.Art", "n=2", 0, "B"},
        {"valor de atributo inexistente", Lineas, "Fac", "Texto", "Linea.Art", "n=3", 0, ""},
        {"registro por numero, campo filtrado", Lineas, "Fac", "Texto", "Linea.Art", "n=2", 1, ""},
        {"registro por numero", Lineas, "Fac", "Texto", "Linea.Art", "", 2, "B"},
        {"atributo buscado por el texto", Lineas, "Fac", "n", "Linea.Art", "Texto=A", 0, "1"},
        {"varios elementos", Lineas, "Fac", "Texto", "Linea.Art", "n=1|Texto=A", 0, "A"},
        {"elemento vacio en la lista", Lineas, "Fac", "Texto", "Linea.Art", "n=1||Texto=A", 0, ""},
        {"CDATA de dos lineas", cdata, "D", "CData", "N", "", 1, "uno\r\ndos"},
        {"texto de dos lineas", "<D><T>a\nb</T></D>", "D", "Texto", "T", "", 1, "a\r\nb"},
        {"etiqueta que no existe", Factura, "Nada", "Texto", "", "", 0, ""},
    };
    TfGENEINIC marco;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(marco.GetValorAtributoXML(QString(), c.xml, c.etiqueta, c.atributo, c.campo, c.matchAtributo,
                                            c.registro),
                  c.esperado);
    }
}

// Each piece between bars must be found, with case respected. A wholly empty list is met, but an
// empty piece within a longer list, even after a closing bar, makes it fail.
TEST(GENEINIC_XML, ContieneElementos)
{
    EXPECT_TRUE(ContieneElementos("a=1 b=2", "a=1|b=2"));
    EXPECT_FALSE(ContieneElementos("a=1 b=2", "a=1||b=2"));
    EXPECT_FALSE(ContieneElementos("a=1 b=2", "a=1|c=3"));
    EXPECT_FALSE(ContieneElementos("a=1 b=2", "A=1"));
    EXPECT_TRUE(ContieneElementos("a=1", ""));
    EXPECT_FALSE(ContieneElementos("a=1", "a=1|"));
}

TEST(GENEINIC_XML, PrefijoDeUnEspacioDeNombres)
{
    // The closing Invoice tag is left out: the prefix is found without a complete document.
    const QString ubl = "<Invoice xmlns=\"urn:inv\" xmlns:cac=\"urn:cac\" xmlns:cbc=\"urn:cbc\"><cbc:ID>1</cbc:ID>";
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace(ubl, "urn:cbc", ""), "cbc");
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace(ubl, "urn:cac", ""), "cac");
    // A default namespace has no prefix, so its answer is the same empty string as for an
    // undeclared one; callers cannot tell them apart.
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace(ubl, "urn:inv", ""), "");
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace(ubl, "urn:otro", ""), "");
    // The whole URI must match; urn:cb is only the beginning of urn:cbc.
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace(ubl, "urn:cb", ""), "");
    EXPECT_EQ(TfGENEINIC::GetXMLNameSpace("", "urn:cbc", ""), "");
}

TEST(GENEINIC_XML, DocumentosMalFormadosOInseguros)
{
    struct Caso {
        const char* nombre;
        QString xml, mensaje;
    };
    // Each mensaje is a fragment of the expected text. The first stops after the line number, so
    // what follows it is not checked. A document of blanks has a message of its own, and declared
    // entities are refused whether internal or external.
    const QList<Caso> casos = {
        {"etiquetas cruzadas", "<a><b></a></b>", "El documento XML no es válido (línea 1"},
        {"texto que no es XML", "esto no es XML", "El documento XML no es válido"},
        {"sin cerrar", "<a><b>x</b>", "El documento XML no es válido"},
        {"prefijo sin declarar", "<a><q:b>x</q:b></a>", "El documento XML no es válido"},
        {"entidad sin declarar", "<a>&nada;</a>", "El documento XML no es válido"},
        {"vacío", "  ", "El documento XML está vacío."},
        {"entidad interna", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b>&e;</b></a>", "entidades propias"},
        {"entidad externa", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a><b>&e;</b></a>",
         "entidades propias"},
    };
    TfGENEINIC marco;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString sa, sc, sl;
        try {
            marco.GetAtributosEtiquetaXML(QString(), c.xml, "a", sa, sc, sl);
            ADD_FAILURE() << "sin error";
        } catch (const EDOMParseError& e) {
            EXPECT_TRUE(e.Message().contains(c.mensaje)) << e.Message().toStdString();
        }
        // A failed read must leave the document closed, since the same one is used for the next
        // case.
        EXPECT_FALSE(marco.XMLDocument()->Active());
    }
    // A document type without entities is read; its attribute defaults are not applied.
    EXPECT_EQ(Registros(marco, "<!DOCTYPE a [<!ATTLIST b z CDATA \"d\">]><a><b>x</b></a>", "a"), "b:Texto=x~#\r\n");
    // The frame's document serves again after an error.
    EXPECT_EQ(marco.GetValorAtributoXML(QString(), Factura, "Factura.Emisor", "Texto", "NIF", "", 1), "A1");
}

TEST(GENEINIC_XML, DesdeArchivo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath("factura.xml");
    {
        // The block ends the life of f, which flushes and closes the file before the frame reads
        // it. The literal written is split after \xF1 because a hex escape would take the
        // following "a" as another digit.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Latin-1 bytes: "ñ" is 0xF1 and "ÿ" 0xFF, so the first separator moves.
        f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<F><C>Espa\xF1" "a \xFF</C></F>");
    }
    TfGENEINIC marco;
    QString sa, sc, sl;
    // With a path given the text argument is ignored: it has no F, so reading it would give no
    // record.
    const QString r = marco.GetAtributosEtiquetaXML(ruta, "<ignorado/>", "F", sa, sc, sl);
    EXPECT_EQ(sa, QString(QChar(0xFE)));
    EXPECT_EQ(r, "C:Texto=España \u00FF" + sa + sc + "\r\n");
    EXPECT_EQ(marco.GetValorAtributoXML(ruta, QString(), "F", "Texto", "C", "", 1), "España \u00FF");

    // The frame's document can also be found by its component name, and it is inactive after a
    // successful read too.
    auto* doc = ComponentCast<TXMLDocument>(marco.FindComponent("XMLDocument"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ClassName(), "TXMLDocument");
    EXPECT_FALSE(doc->Active());

    // A file that cannot be read raises its own exception type, apart from the parse errors, and
    // names the file.
    try {
        marco.GetAtributosEtiquetaXML(dir.filePath("no_existe.xml"), QString(), "F", sa, sc, sl);
        ADD_FAILURE() << "sin error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains("No se puede leer el archivo XML")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("no_existe.xml"));
    }
}
