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
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ClaveDatosBusqueda = QStringLiteral("DatosBusquedaG");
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
    bool desde = false, hasta = false, patron = false;
    QString valorDesde, valorHasta, valorPatron;
};

Rango RangoFiltro(const QString& Valor)
{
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

const QString TfGENEBUSG::ConfiguracionInicial = NMR + QStringLiteral("=100") + CRLF + TEM + QStringLiteral("=5") +
    CRLF + MBD + QStringLiteral("=Auto") + CRLF + MRS + QStringLiteral("=NO") + CRLF + FRE + QStringLiteral("=Auto");

TfGENEBUSG::TfGENEBUSG(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEBUSG"));
    SetCaption(QStringLiteral("Buscar"));
    TextoABuscar = new TEdit(this, this);
    TextoABuscar->SetName(QStringLiteral("TextoABuscar"));
    lbTipoBusqueda = new TLabel(this, this);
    lbTipoBusqueda->SetName(QStringLiteral("lbTipoBusqueda"));
    lbTipoBusqueda->SetCaption(QStringLiteral("Búsqueda Comprehensiva"));
    pb_ConmutarBusqueda = new TButton(this, this);
    pb_ConmutarBusqueda->SetName(QStringLiteral("pb_ConmutarBusqueda"));
    pb_ConmutarBusqueda->setText(QStringLiteral("C"));
    Query1 = new TADOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    DataSetProvider1 = new TDataSetProvider(this);
    DataSetProvider1->SetName(QStringLiteral("DataSetProvider1"));
    DataSetProvider1->SetDataSet(Query1);
    ClientDataSet1 = new TClientDataSet(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1->SetProvider(DataSetProvider1);

    auto* fila = new QHBoxLayout;
    fila->addWidget(pb_ConmutarBusqueda);
    fila->addWidget(TextoABuscar, 1);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(fila);
    todo->addWidget(lbTipoBusqueda);
    todo->addStretch(1);

    Configuracion = ConfiguracionInicial.split(CRLF);
}

TfGENEBUSG::~TfGENEBUSG()
{
    if (fGENEBUSG == this)
        fGENEBUSG = nullptr;
}

QString TfGENEBUSG::NombreObjeto() const
{
    return NombreTabla.section(u'(', 0, 0).trimmed();
}

QString TfGENEBUSG::TipoCampo(const QString& Campo) const
{
    for (const QString& l : ListaCampos)
        if (Nombre(l).compare(Campo, Qt::CaseInsensitive) == 0)
            return l.section(u',', 1, 1).trimmed();
    return {};
}

void TfGENEBUSG::ConmutarATipoBusqueda(const QString& Tipo)
{
    QString texto = TextoABuscar->Text();
    if (texto.startsWith(u'*') || texto.startsWith(u'&'))
        texto.remove(0, 1);
    pb_ConmutarBusqueda->setText(Tipo.left(1));
    QString etiqueta = QStringLiteral("Búsqueda Comprehensiva");
    const auto prefijo = [&](QChar c) { texto = EsTextoLimitado(texto) ? QString(c) : c + texto; };
    if (Tipo == QLatin1String("D")) {
        prefijo(u'*');
        etiqueta = QStringLiteral("Búsqueda Directa");
    } else if (Tipo == QLatin1String("R")) {
        prefijo(u'&');
        etiqueta = QStringLiteral("Búsqueda Restrictiva");
    } else if (Tipo.startsWith(u'L')) {
        CfgBusquedaLimitada = Tipo.section(QStringLiteral(">>"), 1);
        if (CfgBusquedaLimitada.isEmpty())
            CfgBusquedaLimitada = TModuloDatos::NombreCamposIndice(NombreTabla, QStringLiteral("Clave2"));
        if (!CfgBusquedaLimitada.isEmpty()) {
            texto = PrefijoLimitada + CfgBusquedaLimitada + QStringLiteral(">> ");
            etiqueta = QStringLiteral("Búsqueda Limitada");
        }
    }
    lbTipoBusqueda->SetCaption(etiqueta);
    if (ValorConfiguracion(MBD) == QLatin1String("Auto"))
        CfgModalidadBusqueda = etiqueta.section(u' ', 1, 1);
    if (isActiveWindow())
        TextoABuscar->setFocus();
    TextoABuscar->SetText(texto);
    TextoABuscar->setCursorPosition(int(texto.size()));
}

void TfGENEBUSG::AsignarValoresDirectos(const QString& Texto, const QString& Inicial, QStringList& Lista)
{
    Lista = Inicial.split(u'\n', Qt::SkipEmptyParts);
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
    if (palabras.startsWith(u'&')) {
        operador = QStringLiteral("AND");
        palabras.remove(0, 1);
    }
    QStringList columnas;
    for (const QString& l : Campos)
        if (!Nombre(l).isEmpty())
            columnas << QStringLiteral(" ISNULL(CAST(") + Nombre(l) + QStringLiteral(" AS VARCHAR(MAX)), '')");
    if (columnas.isEmpty())
        return;
    const QString texto = columnas.join(QStringLiteral(" + ' ' + "));
    const QString union_ = u' ' + operador + u' ';
    for (QString palabra : palabras.split(u',')) {
        // An empty word would match every row and undo an AND of the others.
        if (palabra.isEmpty() || palabra == Negacion)
            continue;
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
        CondicionTextoBusqueda(ListaCampos, texto, condicionTexto);
    }

    QString where;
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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ClientDataSet1->Close();
    ClientDataSet1->SetIndexName(QString());
    Query1->Close();
    Query1->SQL().SetText(sentencia);
    const QString espera = ValorConfiguracion(TEM);
    const int segundos = espera == QLatin1String("Ilimitado") ? 0 : StrToIntDef(espera, 5);
    bool ok = false;
    try {
        ok = TModuloDatos::EjecutarQuery(Query1, QStringLiteral("TimeOut=") + QString::number(segundos));
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(e.what()));
    }
    if (ok) {
        try {
            ClientDataSet1->Open();
        } catch (const std::exception& e) {
            MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(e.what()));
        }
    } else {
        MensajeAviso(QStringLiteral("No ha sido posible realizar la búsqueda"));
    }
    Query1->Close();
    if (ClientDataSet1->Active() && ClientDataSet1->FieldCount() > 1) {
        const QString campo = ClientDataSet1->Fields(0)->FieldName();
        NombreIndice = QStringLiteral("Por") + campo;
        CamposIndice = campo;
        ClientDataSet1->AddIndex(NombreIndice, campo);
        ClientDataSet1->SetIndexName(NombreIndice);
        ClientDataSet1->First();
    }
    ProximaOrdenacion = QStringLiteral("Descendente");
    QGuiApplication::restoreOverrideCursor();
    if (TextoABuscar->Text().startsWith(u'*'))
        AsignarValoresDirectos(QString(), FiltroCamposInicial, FiltroCampos);
    return ok && ClientDataSet1->Active();
}

QString TfGENEBUSG::TextoResultado(const QString& Tipo, const QList<QByteArray>& Seleccionadas)
{
    TClientDataSet* datos = ClientDataSet1;
    if (!datos->Active() || datos->IsEmpty())
        return {};
    const QStringList claves =
        TModuloDatos::NombreCamposIndice(NombreTabla, QString()).split(u';', Qt::SkipEmptyParts);
    const auto valorClave = [&](const QString& campo) {
        TField* f = datos->FindField(campo.trimmed());
        const QString texto = f ? f->DisplayText() : QString();
        return texto.isEmpty() ? QStringLiteral("NULL") : texto;
    };
    QStringList lineas;
    if (!Seleccionadas.isEmpty()) {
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
    Configuracion = ConfiguracionInicial.split(CRLF);
    CfgModalidadBusqueda = QStringLiteral("Comprehensiva");
    CfgBusquedaLimitada.clear();
    CfgDBGridColumns.clear();

    QString guardado =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, ClaveDatosBusqueda, QString());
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
        const qsizetype fin = valor.indexOf(u')', inicio);
        AsignarConfiguracion(nombre, fin < 0 ? valor.mid(inicio) : valor.mid(inicio, fin - inicio));
    }

    const QString rejilla = ValorConfiguracion(FRE);
    if (rejilla != QLatin1String("Auto")) {
        CfgDBGridColumns = rejilla.split(u';', Qt::SkipEmptyParts);
        AsignarConfiguracion(FRE, QStringLiteral("Personalizado"));
    }
    const QString modo = ValorConfiguracion(MBD);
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
    const QString nuevo = TextoConfiguracion();
    const QString guardado =
        TModuloDatos::LeerConfiguracionUsuario(CodigoUsuarioActual, ClaveDatosBusqueda, QString());
    // Entries are "object:settings" joined by ","; the settings text holds
    // ":" of its own, so only the first one separates the object.
    QStringList entradas = guardado.split(u',', Qt::SkipEmptyParts);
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

bool ValidarEnteroCorto(const QString& Texto, const QString& NombreCampo)
{
    int valor = 0;
    const bool ok = TryStrToInt(Texto, valor) && valor >= -32768 && valor <= 32767;
    if (!ok && !NombreCampo.isEmpty())
        MensajeAviso(QStringLiteral("¡El valor de ") + NombreCampo + QStringLiteral(" es incorrecto! Repita por favor."));
    return ok;
}

void FechaTextoASQL(const QString& Texto, QString& Fecha)
{
    Fecha.clear();
    TDateTime valor = 0;
    if (!TryStrToDateTime(Texto, valor))
        return;
    Fecha = VariantALiteralSQL(Variant::FromDateTime(valor), QStringLiteral("Desentrecomillar")).section(u' ', 0, 0);
}
