// The mail settings of a user or the company on the embedded engine, the
// protected SMTP passwords (down to a send through the frame's sender),
// the texts of the mail that sends a document, and the certificate
// settings and index with certificates made by openssl.
#include "RegistrosPrueba.h"

#include "genew/datamodule/AlmacenCertificados.h"
#include "genew/datamodule/ProteccionSecretos.h"
#include "platform/os/TransporteCorreo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Tests the path of a mail from its stored settings to the transport that would send it, and the
// choice of certificates. Settings and templates are written to an embedded database, read back
// through the data module and, for the sending tests, passed to the frame's EnviarEMail. Two
// substitutes close the circuit: AnotarAviso gathers messages here and answers questions, and
// TransportePrueba keeps the outgoing mail in memory. Both work through shared state, so the list
// of messages must be cleared before a check that counts them. The certificate tests need no
// database, only a temporary folder and the openssl program.
QStringList avisosCorreo;
QString respuestaPregunta; // what the user types to a question
// Takes the place of the message service. Each notice is kept as "type:text"; a question (type
// "P") is answered with respuestaPregunta, and other types get an empty answer.
void AnotarAviso(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisosCorreo << Tipo + ":" + Texto;
    Respuesta = Tipo == "P" ? respuestaPregunta : QString();
}

// Records what would have been sent.
class TransportePrueba : public TTransporteCorreo {
public:
    // Installs itself on construction and keeps the transport it replaces, which the destructor
    // puts back. Objects of this type must therefore end in the reverse order of their creation,
    // as local variables do.
    TransportePrueba() : m_anterior(SetTransporteCorreo(this)) {}
    ~TransportePrueba() override { SetTransporteCorreo(m_anterior); }
    // Reports success without sending anything. The attachments are looked up here, during the
    // call, because the document file is deleted once the mail has gone and a later check would
    // not find it.
    bool Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray& d, QString&) override
    {
        servidor = s;
        mensaje = m;
        for (const QString& a : m.Adjuntos)
            adjuntosExistian = adjuntosExistian && QFileInfo(a).isFile();
        datos = d;
        ++envios;
        return true;
    }
    TServidorCorreo servidor;
    TMensajeCorreo mensaje;
    // Starts true and one missing file turns it false for good, so it also stays true for a mail
    // without attachments.
    bool adjuntosExistian = true;
    QByteArray datos;
    int envios = 0;

private:
    TTransporteCorreo* m_anterior;
};

// Holds two sets of keys: the plain ones and those ending in "(Masivo)", of which only the server
// and the sender account are given. The missing ones must come out empty and not be filled from
// the plain set.
const char* const CfgEmpresa = "ClienteSMTP=Indy\r\nServidorSMTP=smtp.empresa.es\r\nCodigoUsuarioSMTP=empresa\r\n"
                               "ClaveAccesoSMTP=ClaveEmpresa\r\nPuertoSSL=587\r\nNivelSeguridad=TLSv1.2\r\n"
                               "CuentaSMTPCopiasDocumentos=copias@empresa.es\r\nSolicitarConfirmacionEntrega=SI\r\n"
                               "CuentaFromSMTP=info@empresa.es\r\n"
                               "ServidorSMTP(Masivo)=masivo.empresa.es\r\nCuentaFromSMTP(Masivo)=boletin@empresa.es";

class CorreoModulo : public EntornoModulo {
protected:
    // Globals changed by SetUp are kept here so that TearDown can give them back to the tests that
    // follow.
    QString nombreEmpresaAnterior, modoDemoAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        CamposUsuario();
        for (const char* tabla : {"PARAGENE", "MONEDA"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", ""));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre) VALUES ('ANA', 'Ana'), ('LUIS', 'Luis')");
        // The single parameters row of the company. It carries its mail settings, the address data
        // that make up the signature, and the thumbprints AA11 and BB22 used when the user has
        // none of his own.
        Ejecutar("EMPRESA1", QString("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, CfgCorreoElectronico, "
                                     "RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, Telefono, FAX, "
                                     "HuellaDigitalCertificado, HuellaDigitalCertifSII, TipoUbicacionCertificado) "
                                     "VALUES (1, 1, '%1', 'Núñez Hermanos S.L.', 'Calle Mayor 1', '28001', "
                                     "'Madrid', 'Madrid', '910000001', '910000002', 'AA11', 'BB22', 'Usuario')")
                                 .arg(QString::fromLatin1(CfgEmpresa)));
        Ejecutar("EMPRESA1", "INSERT INTO MONEDA VALUES (1, 2, 1, 'EUR', 'Euro')");
        CodigoUsuarioActual = QStringLiteral("ANA");
        CodigoEmpresaActual = 1;
        nombreEmpresaAnterior = NombreEmpresaActual;
        modoDemoAnterior = ModoDemo;
        NombreEmpresaActual = QStringLiteral("Núñez");
        ModoDemo.clear();
        // The module is created once the tables, the current user and the company are in place,
        // since it works with all of them.
        modulo.reset(new TModuloDatos(Application()));
        ServicioMensaje = &AnotarAviso;
        avisosCorreo.clear();
    }
    void TearDown() override
    {
        NombreEmpresaActual = nombreEmpresaAnterior;
        ModoDemo = modoDemoAnterior;
        EntornoModulo::TearDown();
    }

    // Writes one company parameter and reopens the dataset, because the open one would go on
    // showing the row it had read before the UPDATE.
    void ParametroGeneral(const QString& Columna, const QString& Valor)
    {
        Ejecutar("EMPRESA1", "UPDATE PARAGENE SET " + Columna + " = " + EntrecomillarSQL(Valor));
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }
    // Reads the user's memo straight from the table, without the module's settings method, so a
    // test can see a password in the form in which it is stored.
    QString ConfiguracionGuardada(const QString& Usuario)
    {
        return TModuloDatos::EjecutarSentenciaSQL(
            "SELECT Configuracion FROM USUARIO WHERE Codigo = " + EntrecomillarSQL(Usuario), "DatabaseGeneral", "");
    }
};

} // namespace

TEST_F(CorreoModulo, SettingsComeWholeFromTheUserOrWholeFromTheCompany)
{
    // ANA gets a single plain key and LUIS a single bulk key. That is enough to make each of them
    // the owner of that whole set and of no other.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "CuentaFromSMTP", "ana@empresa.es");
    TModuloDatos::GrabarConfiguracionUsuario("LUIS", "ServidorSMTP(Masivo)", "luis.masivo.es");

    struct Caso {
        const char* usuario;
        const char* opciones;
        QStringList lineas;
    };
    const Caso casos[] = {
        // one user key: every key is the user's, receipts "NO", nothing of the company
        {"ANA", "",
         {"ClienteSMTP=", "ServidorSMTP=", "CodigoUsuarioSMTP=", "ClaveAccesoSMTP=", "PuertoSSL=", "NivelSeguridad=",
          "CuentaSMTPCopiasDocumentos=", "SolicitarConfirmacionEntrega=NO", "SolicitarConfirmacionLectura=NO",
          "CuentaFromSMTP=ana@empresa.es"}},
        // no user key: the company's lines, a missing receipt key stays empty
        {"LUIS", "",
         {"ClienteSMTP=Indy", "ServidorSMTP=smtp.empresa.es", "CodigoUsuarioSMTP=empresa",
          "ClaveAccesoSMTP=ClaveEmpresa", "PuertoSSL=587", "NivelSeguridad=TLSv1.2",
          "CuentaSMTPCopiasDocumentos=copias@empresa.es", "SolicitarConfirmacionEntrega=SI",
          "SolicitarConfirmacionLectura=", "CuentaFromSMTP=info@empresa.es"}},
        // the bulk set is decided on its own keys: ANA has none of them
        {"ANA", "Masivo",
         {"ClienteSMTP(Masivo)=", "ServidorSMTP(Masivo)=masivo.empresa.es", "CodigoUsuarioSMTP(Masivo)=",
          "ClaveAccesoSMTP(Masivo)=", "PuertoSSL(Masivo)=", "NivelSeguridad(Masivo)=",
          "CuentaSMTPCopiasDocumentos(Masivo)=", "CuentaFromSMTP(Masivo)=boletin@empresa.es"}},
        {"LUIS", "Masivo,Silencioso",
         {"ClienteSMTP(Masivo)=", "ServidorSMTP(Masivo)=luis.masivo.es", "CodigoUsuarioSMTP(Masivo)=",
          "ClaveAccesoSMTP(Masivo)=", "PuertoSSL(Masivo)=", "NivelSeguridad(Masivo)=",
          "CuentaSMTPCopiasDocumentos(Masivo)=", "CuentaFromSMTP(Masivo)="}},
        // an unknown user has no keys
        {"NADIE", "", {}},
    };
    for (const Caso& caso : casos) {
        const QString cfg = modulo->GetCfgCorreoElectronico(caso.usuario, caso.opciones);
        // An empty list stands for the company's plain settings, so the unknown user is compared
        // with the lines of the second case.
        const QStringList esperado = caso.lineas.isEmpty() ? casos[1].lineas : caso.lineas;
        // The full text is compared, so the order of the keys, the CRLF between them and the
        // absence of a final line break all count.
        EXPECT_EQ(cfg, esperado.join("\r\n")) << caso.usuario << " " << caso.opciones;
    }
    EXPECT_TRUE(avisosCorreo.isEmpty()) << avisosCorreo.join("\n").toStdString();
}

TEST_F(CorreoModulo, StoredPasswordsAreProtectedAndReachTheSenderInClear)
{
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ServidorSMTP", "smtp.ana.es");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "CodigoUsuarioSMTP", "ana");
    // The password has an "=" and a letter outside ASCII: splitting the line at any but the first
    // "=" would cut it, and a wrong text encoding would change it.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "S3creta=ñ");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ClienteSMTP", "Indy");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "CuentaFromSMTP", "ana@empresa.es");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "NivelSeguridad", "TLS");

    // stored protected, under a key file of the installation that only its owner reads
    const QString guardada = ConfiguracionGuardada("ANA");
    EXPECT_FALSE(guardada.contains("S3creta")) << guardada.toStdString();
    EXPECT_TRUE(guardada.contains("ClaveAccesoSMTP=" + MarcaSecretoProtegido)) << guardada.toStdString();
    const QFileInfo clave(DirectorioTrabajo + "ZAVUVO.KEY");
    ASSERT_TRUE(clave.exists());
    EXPECT_EQ(clave.size(), 32);
    // The mask covers every group and other right except execution, plus execution for the owner;
    // an empty result means that none of the masked rights is granted.
    EXPECT_EQ(clave.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteOther | QFileDevice::ExeOwner),
              QFileDevice::Permissions());

    const QString cfg = modulo->GetCfgCorreoElectronico("ANA", "");
    EXPECT_TRUE(cfg.contains("\r\nClaveAccesoSMTP=S3creta=ñ\r\n")) << cfg.toStdString();

    // the frame's sender takes it from the settings text as it comes
    TransportePrueba transporte;
    QString error;
    // The settings text goes to the sender unchanged. The server, the user and the password the
    // transport receives show that it was parsed correctly, and the message data must not carry
    // the password.
    EXPECT_TRUE(marco->EnviarEMail(cfg, "cliente@otro.es", "Asunto", "Texto", QString(), error, QString(), QString()))
        << error.toStdString();
    ASSERT_EQ(transporte.envios, 1);
    EXPECT_EQ(transporte.servidor.Servidor, "smtp.ana.es");
    EXPECT_EQ(transporte.servidor.Usuario, "ana");
    EXPECT_EQ(transporte.servidor.Clave, "S3creta=ñ");
    EXPECT_FALSE(transporte.datos.contains("S3creta"));

    // a password written as typed (an older installation) is used as it is;
    // the company's memo may hold a protected one too
    Ejecutar("GENERAL", "UPDATE USUARIO SET Configuracion = 'ClaveAccesoSMTP=Tecleada' WHERE Codigo = 'ANA'");
    // A value without the protection mark is returned as it stands, which lets memos written with
    // a plain password go on working.
    EXPECT_TRUE(modulo->GetCfgCorreoElectronico("ANA", "").contains("\r\nClaveAccesoSMTP=Tecleada\r\n"));
    // The company's memo is rebuilt with a protected password in each set. LUIS has no keys of his
    // own here, so both readings come from the company and both must be opened.
    QString memo = QString::fromLatin1(CfgEmpresa);
    memo.replace("ClaveAccesoSMTP=ClaveEmpresa",
                 "ClaveAccesoSMTP=" + TModuloDatos::ProtegerClaveCorreo("ClaveEmpresa") +
                     "\r\nClaveAccesoSMTP(Masivo)=" + TModuloDatos::ProtegerClaveCorreo("ClaveMasiva"));
    ParametroGeneral("CfgCorreoElectronico", memo);
    EXPECT_TRUE(modulo->GetCfgCorreoElectronico("LUIS", "").contains("\r\nClaveAccesoSMTP=ClaveEmpresa\r\n"));
    EXPECT_TRUE(modulo->GetCfgCorreoElectronico("LUIS", "Masivo").contains("\r\nClaveAccesoSMTP(Masivo)=ClaveMasiva\r\n"));
    EXPECT_TRUE(avisosCorreo.isEmpty()) << avisosCorreo.join("\n").toStdString();

    // under another installation's key it cannot be opened: empty, and the
    // message tells why without the value
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "S3creta=ñ");
    // Removing the key file makes the next protection create another key, which cannot open what
    // was stored with the first one.
    ASSERT_TRUE(QFile::remove(clave.filePath()));
    ProtegerSecreto("otra"); // a new key
    const QString sinClave = modulo->GetCfgCorreoElectronico("ANA", "");
    // The line stays in the text with an empty value, so the settings keep their shape and the
    // unusable protected text is not taken for a password.
    EXPECT_TRUE(sinClave.contains("\r\nClaveAccesoSMTP=\r\n")) << sinClave.toStdString();
    ASSERT_EQ(avisosCorreo.size(), 1);
    EXPECT_TRUE(avisosCorreo[0].startsWith("A:La clave de acceso SMTP guardada no se puede usar"));
    EXPECT_FALSE(avisosCorreo[0].contains("S3creta"));
    // The notice must show neither the clear password nor its protected form.
    EXPECT_FALSE(avisosCorreo[0].contains(MarcaSecretoProtegido));
}

// Covers the life of a protected text: made with a given key, opened, damaged, and finally faced
// with an invalid key file. The text in a is kept to the end, since it must stop opening when the
// key file is spoilt.
TEST_F(CorreoModulo, ProtectionRoundTripsAndRefusesWhatItDidNotMake)
{
    // a key file already there is used as it is, mode included
    const QByteArray claveDada(32, 'k');
    {
        QFile dada(ArchivoClaveSecretos());
        ASSERT_TRUE(dada.open(QIODevice::WriteOnly));
        dada.write(claveDada);
        dada.close();
        dada.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
    const QString a = ProtegerSecreto("clave: 1234 ñ €");
    const QString b = ProtegerSecreto("clave: 1234 ñ €");
    EXPECT_TRUE(EsSecretoProtegido(a));
    // Equal passwords give different stored texts, so protected values cannot be compared to find
    // out whether two passwords match.
    EXPECT_NE(a, b); // a fresh nonce each time
    EXPECT_EQ(DesprotegerSecreto(a), "clave: 1234 ñ €");
    EXPECT_EQ(DesprotegerSecreto(b), "clave: 1234 ñ €");
    // Protecting a protected text returns it unchanged. Wrapping it twice would leave a single
    // opening with a text that is still protected.
    EXPECT_EQ(ProtegerSecreto(a), a);
    EXPECT_EQ(ProtegerSecreto(""), "");
    // A text without the mark comes back as it is, so callers may pass stored values without
    // checking their kind first.
    EXPECT_EQ(DesprotegerSecreto("como se tecleó"), "como se tecleó");
    {
        QFile dada(ArchivoClaveSecretos());
        ASSERT_TRUE(dada.open(QIODevice::ReadOnly));
        // Neither the contents nor the group's read right have changed: the narrow permissions
        // apply to a key file the program creates, not to one it finds.
        EXPECT_EQ(dada.readAll(), claveDada);
        EXPECT_TRUE(dada.permissions() & QFileDevice::ReadGroup);
    }

    QString cambiado = a;
    // Picks a character well inside the body, past the mark. Swapping A and B guarantees a real
    // change whatever was there, while the text is still valid base64.
    const qsizetype medio = MarcaSecretoProtegido.size() + 20;
    cambiado[medio] = cambiado[medio] == u'A' ? u'B' : u'A';
    const QString casos[] = {cambiado, MarcaSecretoProtegido + "no es base64!", MarcaSecretoProtegido + "QUJD"};
    for (const QString& caso : casos) {
        QString error;
        // Each damaged text gives an empty result and fills the error, so a caller can tell a
        // failure from a password that is really empty.
        EXPECT_EQ(DesprotegerSecreto(caso, &error), "") << caso.toStdString();
        EXPECT_FALSE(error.isEmpty()) << caso.toStdString();
    }

    // a key file that is not one is refused, and nothing is protected with it
    QFile clave(ArchivoClaveSecretos());
    // The file now holds 5 bytes, not the 32 of a key. Opening reports the fault through the error
    // text, while protecting throws, so a caller cannot go on and store the value unprotected by
    // mistake.
    ASSERT_TRUE(clave.open(QIODevice::WriteOnly | QIODevice::Truncate));
    clave.write("corta");
    clave.close();
    QString error;
    EXPECT_EQ(DesprotegerSecreto(a, &error), "");
    EXPECT_TRUE(error.contains("no es válido")) << error.toStdString();
    EXPECT_THROW(ProtegerSecreto("x"), EProteccionSecreto);
}

// The variables of the document fill the subject and the body. The body comes from the company's
// template or, when it has none, from a fixed sentence followed by the signature.
TEST_F(CorreoModulo, SubjectAndBodyOfTheDocumentMail)
{
    const QString variables = "TipoDocumento=%1\r\nNumeroDocumento=A-12\r\nFechaDocumento=01/02/2026";
    struct Asunto {
        const char* tipo;
        const char* esperado;
    };
    const Asunto asuntos[] = {
        {"Factura", "Nuestra Factura N.A-12 de Fecha 01/02/2026 (Núñez)"},
        {"Albarán", "Nuestro Albarán N.A-12 de Fecha 01/02/2026 (Núñez)"},
        {"Pedido", "Nuestro Pedido N.A-12 de Fecha 01/02/2026 (Núñez)"},
        {"Oferta", "Nuestra Oferta N.A-12 de Fecha 01/02/2026 (Núñez)"},
    };
    // The possessive follows the gender of the document: "Nuestra" for Factura and Oferta,
    // "Nuestro" for Albarán and Pedido.
    for (const Asunto& a : asuntos)
        EXPECT_EQ(modulo->GetAsuntoEMailEnvioDocs(variables.arg(QString::fromUtf8(a.tipo))), QString::fromUtf8(a.esperado));

    const QString firma = "Atentamente,\r\n\r\nNúñez Hermanos S.L.\r\nCalle Mayor 1\r\n28001 - Madrid\r\nMadrid\r\n\r\n"
                          "Tfno: 910000001  FAX: 910000002";
    EXPECT_EQ(modulo->GetFirmaTextoEMailPorDefecto(), firma);
    const QString factura = variables.arg("Factura");
    // Without a template the text says "Nuestro Documento de" before the type, so it needs no
    // agreement, and the signature is added without being asked for.
    EXPECT_EQ(modulo->GetTextoEMailEnvioDocs(factura),
              "Adjunto le remitimos Nuestro Documento de Factura N.A-12 de Fecha 01/02/2026\r\n\r\n" + firma);

    struct Cuerpo {
        const char* plantilla;
        QString esperado;
    };
    const Cuerpo cuerpos[] = {
        // no "$FirmaEmpresa$": no signature
        {"Le enviamos la $TipoDocumento$ $NumeroDocumento$.", "Le enviamos la Factura A-12."},
        // the verification line goes with its two line breaks; advertising goes
        {"Hola\r\n$InformacionVerificacionFirma$\r\n\r\nAdios$PublicidadKVO$\r\n$FirmaEmpresa$",
         "Hola\r\nAdios\r\n" + firma},
        // not followed by two line breaks: left as it is
        {"$InformacionVerificacionFirma$\r\nfin", "$InformacionVerificacionFirma$\r\nfin"},
        // line breaks of a memo written elsewhere may be bare LF
        {"$InformacionVerificacionFirma$\n\nfin", "fin"},
    };
    for (const Cuerpo& c : cuerpos) {
        // Each template is stored and read again through the parameters dataset, so the module
        // sees it as it would see a change made by the user.
        ParametroGeneral("TextoEMailEnvioDocs", QString::fromUtf8(c.plantilla));
        EXPECT_EQ(modulo->GetTextoEMailEnvioDocs(factura), c.esperado) << c.plantilla;
    }

    // without a company name of its own the signature takes the current company's
    ParametroGeneral("RazonSocial", "");
    // Only the company's name is replaced; the address lines still come from the parameters.
    EXPECT_TRUE(modulo->GetFirmaTextoEMailPorDefecto().startsWith("Atentamente,\r\n\r\nNúñez\r\nCalle Mayor 1\r\n"));
}

// Pairs are taken from the end of the text: "ABCDE" gives "DE", then "BC", and the "A" left alone
// goes last, so the result is "DEBCA". Up to two characters nothing changes.
TEST(InvertirParesHex, PairsInReverseOrderAndAnOddLeadingCharacterLast)
{
    const std::pair<const char*, const char*> casos[] = {
        {"0A0B0C", "0C0B0A"}, {"ABCDE", "DEBCA"}, {"A", "A"}, {"AB", "AB"}, {"", ""},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(InvertirParesHex(texto), esperado) << texto;
}

TEST_F(CorreoModulo, DocumentMailFindsTheRecipientTemplateAndNamesTheAttachment)
{
    for (const char* tabla : {"CLIENTE", "PROVEEDR", "PERSONAL", "EMAILFMT"})
        ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
    // Customer 7 has an address for invoices in his memo that must win over the general one, 8 has
    // no language and so matches no template, and 9 has no address at all.
    Ejecutar("EMPRESA1",
             "INSERT INTO CLIENTE (Codigo, DirecCorreoElectronico, PersonaContacto, Idioma, Instrucciones) VALUES "
             "(7, 'ana@cliente.es', 'Ana Ruiz', 'ES', 'Nota=1' + CHAR(13) + CHAR(10) + "
             "'EMailEnvioFactura=facturas@cliente.es'), "
             "(8, 'ana@cliente.es', 'Ana Ruiz', '', ''), (9, '', 'Sin Correo', 'ES', '')");
    // Supplier 3 has an address of its own for orders, 4 names the template FAC to be used for
    // them, and 6 has no address, which forces the question.
    Ejecutar("EMPRESA1",
             "INSERT INTO PROVEEDR (Codigo, DirecCorreoElectronico, PersonaContacto, Idioma, Instrucciones) VALUES "
             "(3, 'info@prov.es', 'Luis', 'ES', 'EMailEnvioPedido=pedidos@prov.es'), "
             "(4, 'info@prov.es', 'Luis', 'ES', 'FormatoEMailPedido=FAC'), (6, '', 'Luis', 'ES', '')");
    // The template's code has an apostrophe, doubled here for SQL. It reaches the module as
    // "O'Brien" and has to be quoted again when the template is searched.
    Ejecutar("EMPRESA1", "INSERT INTO PERSONAL (CodigoOperario, Nombre, DirecCorreoElectronico, Idioma, Instrucciones) "
                         "VALUES (5, 'Eva', '', 'ES', 'FormatoEMailNómina=O''Brien')");
    // PP0 and PP1 differ in format, so the mail client decides between them, and PP2 would be the
    // wrong choice for a supplier. O'Brien differs from its document in language, type and mode,
    // so it can be reached only by the code written in the employee's memo.
    Ejecutar("EMPRESA1",
             "INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, Cuerpo) "
             "VALUES ('PP0', 'ES', 'Pedido Proveedor', '', 'HTML', 'HTMLPP', 'html', 'html'), "
             "('PP1', 'ES', 'Pedido Proveedor', '', 'Texto', 'PEDPROV', "
             "'$TipoDocumento$ $NumeroDocumento$ del $FechaDocumento$ $NumeroDocumento$', "
             "'Hola $PersonaContacto$: $TipoDocumento$ $NumeroDocumento$ ($FechaDocumento$)'), "
             "('PP2', 'ES', 'Pedido', '', 'Texto', 'PEDIDO', 'pedido', 'pedido'), "
             "('FAC', 'ES', 'Factura', '', 'Texto', 'FACTURA', 'Factura $NumeroDocumento$', 'Cuerpo factura'), "
             "('O''Brien', 'EN', 'Otro', 'X', 'HTML', 'NOMINA', 'Payslip $NumeroDocumento$', "
             "'Dear $PersonaContacto$')");

    struct Caso {
        QString datos;        // besides the number, date and file
        QString respuesta;    // typed to the address question
        bool pregunta;        // the address was asked for
        bool enviado;
        QString para;
        QString adjunto;      // the attachment's file name
        QString asunto, cuerpo;
    };
    // The first case finds PP1 and fills its markers, the repeated number included. Customer 8 has
    // no template: the file takes the document's name with its space as "_", and the subject and
    // body are the default ones. In the last two no address is found and the answer is empty or a
    // single space, so nothing is sent.
    const Caso casos[] = {
        {"Documento=Pedido\r\nDestinatario=Proveedor\r\nCodigoDestinatario=3\r\nTipoDocumento=Pedido", "", false,
         true, "pedidos@prov.es", "PEDPROV_88.pdf", "Pedido 88 del 01/02/2026 88", "Hola Luis: Pedido 88 (01/02/2026)"},
        {"Documento=Pedido\r\nDestinatario=Proveedor\r\nCodigoDestinatario=4\r\nTipoDocumento=Pedido", "", false,
         true, "info@prov.es", "FACTURA_88.pdf", "Factura 88", "Cuerpo factura"},
        {"Documento=Factura\r\nDestinatario=Cliente\r\nCodigoDestinatario=7\r\nTipoDocumento=Factura", "", false,
         true, "facturas@cliente.es", "FACTURA_88.pdf", "Factura 88", "Cuerpo factura"},
        {"Documento=Albarán Venta\r\nDestinatario=Cliente\r\nCodigoDestinatario=8\r\nTipoDocumento=Albarán", "",
         false, true, "ana@cliente.es", "Albarán_Venta_88.pdf",
         "Nuestro Albarán N.88 de Fecha 01/02/2026 (Núñez)", "Adjunto le remitimos Nuestro Documento de Albarán N.88"},
        {"Documento=Nómina\r\nDestinatario=Personal\r\nCodigoDestinatario=5\r\nTipoDocumento=Nómina",
         "eva@empresa.es", true, true, "eva@empresa.es", "NOMINA_88.pdf", "Payslip 88", "Dear Eva"},
        {"Documento=Factura\r\nDestinatario=Cliente\r\nCodigoDestinatario=9", "", true, false, "", "", "", ""},
        {"Documento=Factura\r\nDestinatario=Cliente\r\nCodigoDestinatario=9 OR 1=1", " ", true, false, "", "", "", ""},
    };
    QTemporaryDir carpeta;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.datos.toStdString());
        const QString archivo = carpeta.filePath("tmp0001.pdf");
        QFile f(archivo);
        // The document is created again in every round because a successful send deletes it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        f.close();
        const QString otro = carpeta.filePath("anexo.txt");
        QFile anexo(otro);
        ASSERT_TRUE(anexo.open(QIODevice::WriteOnly));
        anexo.close();
        TransportePrueba transporte;
        avisosCorreo.clear();
        respuestaPregunta = caso.respuesta;
        // A known text is put in beforehand, so that an error left untouched can be told from one
        // that was cleared or written.
        QString error = "anterior";
        // The files are joined with "|". The first is the document, the one renamed and deleted;
        // the final bar must not count as one more attachment.
        const QString datos = caso.datos + "\r\nNumeroDocumento=88\r\nFechaDocumento=01/02/2026\r\nArchivoTemporal=" +
                              archivo + "|" + otro + "|";
        EXPECT_EQ(marco->EnviarEMail(datos, error, QString(), QString()), caso.enviado) << error.toStdString();
        EXPECT_EQ(avisosCorreo.contains("P:Introduzca la dirección de Correo Electrónico:"), caso.pregunta);
        if (!caso.enviado) {
            // Giving no address is the user's own decision and not an error, so the call returns
            // false without writing a text.
            EXPECT_EQ(error, "anterior"); // the caller's text is kept
            EXPECT_EQ(transporte.envios, 0);
            EXPECT_TRUE(QFileInfo(archivo).isFile()); // nothing moved or deleted
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(transporte.envios, 1);
        EXPECT_EQ(transporte.mensaje.Para, QStringList{caso.para});
        // The document travels first under its new name, prefix and number, in the same folder;
        // the second file keeps its name and place.
        EXPECT_EQ(transporte.mensaje.Adjuntos, (QStringList{carpeta.filePath(caso.adjunto), otro}));
        EXPECT_TRUE(transporte.adjuntosExistian);
        EXPECT_EQ(transporte.mensaje.Asunto, caso.asunto);
        EXPECT_TRUE(transporte.mensaje.Texto.startsWith(caso.cuerpo)) << transporte.mensaje.Texto.toStdString();
        // the document is deleted under its new name, the other file kept
        EXPECT_FALSE(QFileInfo::exists(archivo));
        EXPECT_FALSE(QFileInfo::exists(carpeta.filePath(caso.adjunto)));
        EXPECT_TRUE(QFileInfo::exists(otro));
    }

    // a document that cannot take its name is not sent without it
    {
        TransportePrueba transporte;
        QString error;
        // The file falta.pdf was never created, so the renaming fails before anything reaches the
        // transport. Customer 7 has an address, so that cannot be the cause.
        EXPECT_FALSE(marco->EnviarEMail("Documento=Factura\r\nDestinatario=Cliente\r\nCodigoDestinatario=7\r\n"
                                        "NumeroDocumento=1\r\nArchivoTemporal=" + carpeta.filePath("falta.pdf"),
                                        error, QString(), QString()));
        EXPECT_TRUE(error.startsWith("No se ha podido dar al documento el nombre")) << error.toStdString();
        EXPECT_EQ(transporte.envios, 0);
    }

    // Outlook (sent at once by SMTP here): the address is asked for too, the
    // template is the HTML one and a number cannot lead the file elsewhere
    QString memo = QString::fromLatin1(CfgEmpresa);
    // Only the mail client changes. With it the HTML template PP0 is chosen instead of PP1 for the
    // same kind of document.
    memo.replace("ClienteSMTP=Indy", "ClienteSMTP=Outlook");
    ParametroGeneral("CfgCorreoElectronico", memo);
    QFile f(carpeta.filePath("tmp0002.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TransportePrueba transporte;
    avisosCorreo.clear();
    respuestaPregunta = "compras@prov.es";
    QString error;
    EXPECT_TRUE(marco->EnviarEMail("Documento=Pedido\r\nDestinatario=Proveedor\r\nCodigoDestinatario=6\r\n"
                                   "NumeroDocumento=../x\r\nArchivoTemporal=" + f.fileName(),
                                   error, QString(), QString()))
        << error.toStdString();
    EXPECT_EQ(avisosCorreo, QStringList{"P:Introduzca la dirección de Correo Electrónico:"});
    EXPECT_EQ(transporte.mensaje.Para, QStringList{"compras@prov.es"});
    EXPECT_TRUE(transporte.mensaje.TextoHtml);
    EXPECT_EQ(transporte.mensaje.Asunto, "html");
    // The slash in the number "../x" becomes "_", so the name is "HTMLPP_.._x.pdf" and the file
    // stays in its folder. Used as it came, the number would form a path to another one.
    EXPECT_EQ(transporte.mensaje.Adjuntos, QStringList{carpeta.filePath("HTMLPP_.._x.pdf")});
}

// Each value is decided by itself: with some keys in the user's section, the missing one still
// comes from the company. This differs from the mail settings, where one key of the user's
// replaces the whole set.
TEST_F(CorreoModulo, CertificateSettingsComeFromTheUsersIniSectionElseTheCompany)
{
    const QString seccion = "Configuración " + GetNombreUsuarioWindows();
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoFirmaElectronica(), "AA11");
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoOrganismoTributario(), "BB22");
    // The transport certificate has no value in the parameters row, so without an INI key it is
    // empty.
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoTransporte(), "");
    EXPECT_EQ(modulo->GetTipoUbicacionCertificadoFirmaElectronica(), "Usuario");

    TModuloDatos::GrabarValorArchivoINI(QString(), seccion, "CertificadoFirmaElectronica", "CC33");
    TModuloDatos::GrabarValorArchivoINI(QString(), seccion, "CertificadoTransporte", "DD44");
    TModuloDatos::GrabarValorArchivoINI(QString(), seccion, "TipoUbicacionCertificado", "Equipo");
    // another user's section is not read
    TModuloDatos::GrabarValorArchivoINI(QString(), "Configuración otro", "CertificadoOrganismoTributario", "EE55");
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoFirmaElectronica(), "CC33");
    // Still the company's value: the key was written only in another user's section.
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoOrganismoTributario(), "BB22");
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoTransporte(), "DD44");
    EXPECT_EQ(modulo->GetTipoUbicacionCertificadoFirmaElectronica(), "Equipo");

    // The demo mode is found as one element of a list. It wins over the CC33 of the INI for the
    // signature, while the transport certificate is not affected.
    ModoDemo = "Otro,TicketBAIDemo";
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoFirmaElectronica(), "Demo");
    EXPECT_EQ(modulo->GetHuellaDigitalCertificadoTransporte(), "DD44");
}

namespace {

// Certificates made by openssl in a folder of the test.
class Certificados : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString almacen;

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a machine without openssl reports
        // a skip and not a failure. TearDown runs all the same.
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            GTEST_SKIP() << "openssl is not installed (scripts/setup.sh)";
        ASSERT_TRUE(dir.isValid());
        almacen = dir.path() + "/almacen/";
        // The store's folder is only named here, not created, because the test first needs it to
        // be missing.
        SetCarpetaAlmacenCertificados(almacen);
    }
    // Clears the folder set for the test, which would otherwise point to a temporary directory
    // that has been deleted.
    void TearDown() override { SetCarpetaAlmacenCertificados(QString()); }

    // Makes a self-signed certificate with the given serial number and reads it back. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value; on failure the
    // result is a null certificate, which the caller has to test for.
    QSslCertificate Crear(const QString& Nombre, const QString& Serie)
    {
        const QString pem = dir.path() + "/" + Nombre + ".pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", dir.path() + "/" + Nombre + ".key", "-out", pem, "-subj",
                                  "/CN=" + Nombre, "-days", "2", "-set_serial", Serie});
        EXPECT_TRUE(openssl.waitForFinished(30000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        const QList<QSslCertificate> leidos = QSslCertificate::fromPath(pem);
        EXPECT_EQ(leidos.size(), 1);
        return leidos.value(0);
    }
};

} // namespace

// A thumbprint is first looked up in the store, and the serial of the certificate found there is
// then searched in the caller's list. The list is compared by serial and not by thumbprint, which
// is why alReves, with the bytes of firma's serial reversed, can be taken for it.
TEST_F(Certificados, TheIndexMatchesTheStoresSerialInEitherByteOrder)
{
    const QSslCertificate firma = Crear("firma", "0x0A0B0C");
    const QSslCertificate alReves = Crear("alreves", "0x0C0B0A");
    const QSslCertificate otro = Crear("otro", "0x112233");
    ASSERT_FALSE(firma.isNull());
    EXPECT_EQ(SerieCertificado(firma), "0A0B0C");
    EXPECT_EQ(SerieCertificadoAlReves(firma), "0C0B0A");

    const QString huella = HuellaDigitalCertificado(firma);
    // no store yet
    try {
        TModuloDatos::GetIndiceCertificadoDigital({firma}, huella);
        // Reached only if the call returns; without it the test would pass even when nothing is
        // thrown.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Error al obtener el certificado digital. No existe el almacén"))
            << e.Message().toStdString();
    }

    ASSERT_TRUE(QDir().mkpath(almacen));
    // The store gets a PEM and a DER file, and the one wanted comes second, so the search must
    // read both formats and go past a certificate that does not match.
    ASSERT_TRUE(QFile::copy(dir.path() + "/otro.pem", almacen + "1-otro.pem"));
    QFile der(almacen + "2-firma.cer");
    ASSERT_TRUE(der.open(QIODevice::WriteOnly));
    der.write(firma.toDer());
    der.close();
    // a thumbprint as copied, in pairs, lower case and with an invisible mark
    QString copiada = QString(QChar(0x200E));
    // Turns "ABCD" into "ab cd " behind a left-to-right mark, as text copied from a dialog may
    // come. The search must ignore the mark, the spaces and the case.
    for (qsizetype i = 0; i < huella.size(); i += 2)
        copiada += huella.mid(i, 2).toLower() + " ";

    struct Caso {
        QList<QSslCertificate> lista;
        int indice;
    };
    // The wanted serial is 0A0B0C and the store's order gives 0C0B0A. In the second case alReves
    // at 1 has that text and beats firma at 2; in the third it wins even though firma comes
    // earlier, at 0. A list holding neither order, or an empty one, gives -1 and no exception.
    const Caso casos[] = {
        {{otro, firma}, 1},           // the list shows the serial as encoded: found reversed
        {{otro, alReves, firma}, 1},  // a serial equal to the store's order wins
        {{firma, alReves}, 1},
        {{otro}, -1},
        {{}, -1},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(TModuloDatos::GetIndiceCertificadoDigital(caso.lista, huella), caso.indice);
        EXPECT_EQ(TModuloDatos::GetIndiceCertificadoDigital(caso.lista, copiada), caso.indice);
    }

    // The certificate alReves was never put in the store, and the other thumbprint is empty. The
    // message must begin with "No se", which sets both apart from the earlier "No existe el
    // almacén": the store is there now and the certificate is what is missing.
    for (const QString& ausente : {HuellaDigitalCertificado(alReves), QString()}) {
        try {
            TModuloDatos::GetIndiceCertificadoDigital({firma}, ausente);
            ADD_FAILURE() << "no exception for " << ausente.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith("Error al obtener el certificado digital. No se"))
                << e.Message().toStdString();
        }
    }
}
