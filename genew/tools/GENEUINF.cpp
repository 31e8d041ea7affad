// The custom report runner: loading the report row, the restrictions panel,
// the checks of the values typed, running the statement and handing the rows
// to the run-time listing form.
#include "genew/tools/GENEUINF.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENECINF.h"
#include "genew/tools/GENELPRO.h"
#include "genew/tools/MarcadoresConsulta.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

using MarcadoresConsulta::CopiarMarcadoresRepetidos;
using MarcadoresConsulta::NombreMarcador;
using MarcadoresConsulta::SinTipo;
using MarcadoresConsulta::ValorMarcadorValido;
using MarcadoresConsulta::ValorOpcion;

// Aliases after " AS " (quotes removed), or the part after the first ".".
QStringList Alias(const QString& Lista)
{
    QStringList r;
    // For "SUM(Importe) AS 'Total',Ventas.Zona" the first item gives Total, cut after " AS "
    // (capitals only), and the second gives Zona, the part after the dot.
    for (const QString& item : Lista.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype as = item.indexOf(QLatin1String(" AS "));
        r << (as >= 0 ? item.mid(as + 4) : item.section(u'.', 1)).remove(u'\'').trimmed();
    }
    return r;
}

// A column of the stored row of a report.
QString LeerColumna(const QString& Nombre, const QString& Columna)
{
    // No connection, no such row and a failed query all give an empty text, so callers have a
    // single case to test. Columna goes into the statement as it is and must be a fixed column
    // name; the values compared are quoted.
    TADOConnection* conexion = fGENEINIC ? fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")) : nullptr;
    if (!conexion)
        return QString();
    try {
        TADOQuery q;
        q.SetConnection(conexion);
        q.SQL().SetText(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM FILTRO   WHERE NombreTabla = ") +
                        EntrecomillarSQL(TfGENECINF::TipoInforme()) + QStringLiteral("    AND Descripcion = ") +
                        EntrecomillarSQL(Nombre));
        q.Open();
        return q.Eof() ? QString() : q.Fields(0)->AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

TfGENEUINF::TfGENEUINF(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEUINF"));
    SetFormStyle(fsMDIChild);
    // Closing destroys the form, so a pointer kept elsewhere must not be used after it; the
    // destructor clears fGENEUINF.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto consulta = MarcadoresConsulta::CrearConsultaEnMemoria(this);
    QryConsultasSQL = consulta.Query;
    DataSetProvider1 = consulta.Provider;
    ClientDataSet1 = consulta.ClientDataSet;

    auto* capas = new QVBoxLayout(this);
    LabelRestricciones = new TLabel(this, this);
    LabelRestricciones->SetName(QStringLiteral("LabelRestricciones"));
    LabelRestricciones->setText(QStringLiteral("Introduzca los valores de las restricciones del informe"));
    capas->addWidget(LabelRestricciones);
    PanelRestricciones = new TPanel(this, this);
    PanelRestricciones->SetName(QStringLiteral("PanelRestricciones"));
    capas->addWidget(PanelRestricciones);
    PanelOpciones = new TPanel(this, this);
    PanelOpciones->SetName(QStringLiteral("PanelOpciones"));
    auto* opciones = new QHBoxLayout(PanelOpciones);
    opciones->addWidget(new QLabel(QStringLiteral("Otras opciones"), PanelOpciones));
    ListarSoloTotales = new QCheckBox(QStringLiteral("Listar Solo Totales"), PanelOpciones);
    ListarSoloTotales->setObjectName(QStringLiteral("ListarSoloTotales"));
    opciones->addWidget(ListarSoloTotales);
    VisualizacionPrevia = new QCheckBox(QStringLiteral("Visualización Previa"), PanelOpciones);
    VisualizacionPrevia->setObjectName(QStringLiteral("VisualizacionPrevia"));
    VisualizacionPrevia->setChecked(true);
    opciones->addWidget(VisualizacionPrevia);
    capas->addWidget(PanelOpciones);
    auto* botones = new QHBoxLayout;
    pbListar = new TButton(this, this);
    pbListar->SetName(QStringLiteral("pbListar"));
    pbListar->setText(QStringLiteral("&Listar"));
    pbListar->setToolTip(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir = new TButton(this, this);
    pbSalir->SetName(QStringLiteral("pbSalir"));
    pbSalir->setText(QStringLiteral("&Salir"));
    pbSalir->setToolTip(QStringLiteral("Salir sin listar"));
    connect(pbListar, &QPushButton::clicked, this, &TfGENEUINF::pbListarClick);
    connect(pbSalir, &QPushButton::clicked, this, &TfGENEUINF::pbSalirClick);
    botones->addStretch();
    botones->addWidget(pbListar);
    botones->addWidget(pbSalir);
    capas->addLayout(botones);
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);

    // InformeSeleccionado must already name the report when the form is created, since it is read
    // here and the row is loaded by it.
    NombreInforme = TraducirNombreConsulta(InformeSeleccionado, TfGENECINF::TipoInforme());
    SentenciaSQL = LeerColumna(NombreInforme, QStringLiteral("Filtro"));
    Instrucciones = LeerColumna(NombreInforme, QStringLiteral("Instrucciones"));
    fGENEUINF = this;
    if (SentenciaSQL.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡El informe no está disponible!"));
        // Queued so that the close runs from the event loop, once the constructor has returned and
        // the creator has its pointer.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    // The menu only hides what a user may not run: the row itself decides.
    const bool autorizado = ModuloDatos && (ModuloDatos->EsUsuarioConfigurador(CodigoUsuarioActual, QStringLiteral("Silencio")) ||
                                            TModuloDatos::EsUsuarioAutorizado(Instrucciones, CodigoUsuarioActual));
    // Without ModuloDatos nobody is authorised and the form closes. A configurator passes whatever
    // the row says; any other user has to be accepted by its Instrucciones.
    if (!autorizado) {
        MensajeAviso(QStringLiteral("Vd. no tiene acceso al programa ") + NombreInforme);
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    SetCaption(NombreInforme);
    CrearPanelRestricciones();
    // Reached only with a statement found, the user accepted and the panel built; both early
    // returns above skip it.
    Cargado = true;
}

TfGENEUINF::~TfGENEUINF()
{
    if (fGENEUINF == this)
        fGENEUINF = nullptr;
}

void TfGENEUINF::CrearPanelRestricciones()
{
    // Parametros, lbParametros and edParametros share one index, so they are emptied and refilled
    // together. The old controls are deleted first, as rebuilding would otherwise leave them under
    // the new ones.
    qDeleteAll(lbParametros);
    qDeleteAll(edParametros);
    lbParametros.clear();
    edParametros.clear();
    Parametros.clear();
    for (const QString& linea : TStringList::TextLines(
             TModuloDatos::GetParametrosSentenciaSQL(SentenciaSQL, QStringLiteral("ConValoresPorDefecto")))) {
        QString valor;
        // The default value is what stands between the first "(" and the next ")": "Desde(5)" has
        // them at 5 and 7 and gives "5". Without such a pair the value stays empty.
        const qsizetype abre = linea.indexOf(u'(');
        const qsizetype cierra = linea.indexOf(u')', abre + 1);
        if (abre >= 0 && cierra > abre)
            valor = linea.mid(abre + 1, cierra - abre - 1);
        // DiaActual, in any case, becomes today's date when the panel is built, not when the
        // report is run.
        if (valor.compare(QLatin1String("DiaActual"), Qt::CaseInsensitive) == 0)
            valor = DateToStr(Date());
        // Kept as marker=value. Readers take the marker up to the first "=" and everything after
        // it as the value, so a default may itself contain "=".
        Parametros << NombreMarcador(linea) + u'=' + valor;
    }
    if (Parametros.isEmpty()) {
        LabelRestricciones->setText(QStringLiteral("No hay restricciones definidas para este informe"));
        PanelRestricciones->setFixedHeight(TfGENEINIC::ScaleValue(24 * 2));
        return;
    }
    LabelRestricciones->setText(QStringLiteral("Introduzca los valores de las restricciones del informe"));
    int visibles = 0;
    for (int i = 0; i < Parametros.size(); ++i) {
        const QString marcador = Parametros[i].section(u'=', 0, 0);
        const QString nombre = SinTipo(marcador);
        // An underscore in the name marks a repetition of another marker. It still gets its label
        // and box, hidden, so that the three lists keep the same index.
        const bool repeticion = nombre.contains(u'_');
        auto* etiqueta = new TLabel(this, PanelRestricciones);
        etiqueta->SetName(QStringLiteral("lb") + nombre);
        etiqueta->setText(SepararPalabras(nombre).isEmpty() ? nombre : SepararPalabras(nombre));
        QFont negrita = etiqueta->font();
        negrita.setBold(true);
        etiqueta->setFont(negrita);
        etiqueta->setStyleSheet(QStringLiteral("color: #000080"));
        // Placed by the count of visible rows, not by i, so a hidden repetition leaves no gap.
        // Before scaling the first row is at 24 * 1 + 5 = 29 and the second at 53.
        etiqueta->setGeometry(TfGENEINIC::ScaleValue(47), TfGENEINIC::ScaleValue(24 * (visibles + 1) + 5),
                              TfGENEINIC::ScaleValue(120), TfGENEINIC::ScaleValue(17));
        auto* edicion = new TEdit(this, PanelRestricciones);
        edicion->SetName(QStringLiteral("ed") + nombre);
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added to reach its
        // real edge.
        edicion->setGeometry(etiqueta->geometry().right() + 1 + TfGENEINIC::ScaleValue(8),
                             etiqueta->geometry().top() - TfGENEINIC::ScaleValue(4), TfGENEINIC::ScaleValue(150),
                             TfGENEINIC::ScaleValue(21));
        edicion->SetText(Parametros[i].section(u'=', 1));
        etiqueta->setVisible(!repeticion);
        edicion->setVisible(!repeticion);
        lbParametros << etiqueta;
        edParametros << edicion;
        if (!repeticion)
            ++visibles;
    }
    // One row of 24 is left free above and another below: three visible boxes need 24 * 5 = 120
    // before scaling.
    PanelRestricciones->setFixedHeight(TfGENEINIC::ScaleValue(24 * (visibles + 2)));
    PanelRestricciones->setMinimumWidth(TfGENEINIC::ScaleValue(47 + 120 + 8 + 150 + 20));
    // isVisibleTo asks whether the box would show along with the form. isVisible would be false
    // for all of them here, as the constructor runs before the form is shown.
    for (TEdit* e : edParametros)
        if (e->isVisibleTo(this)) {
            e->setFocus();
            break;
        }
}

bool TfGENEUINF::ValidarParametros()
{
    // Goes before the checks, so that the repeated markers have their values by the time the query
    // is filled. The loop then skips them, as the user can't see or correct their boxes.
    CopiarMarcadoresRepetidos(this, Parametros, edParametros);
    for (int i = 0; i < edParametros.size(); ++i) {
        const QString marcador = Parametros[i].section(u'=', 0, 0);
        const QString nombre = SinTipo(marcador);
        // Stops at the first value refused; later boxes are not looked at until that one is
        // accepted.
        if (!nombre.contains(u'_') && !ValorMarcadorValido(marcador, edParametros[i]->Text(), nombre))
            return false;
    }
    return true;
}

// Gives an empty text when the rows are ready in ClientDataSet1, else a message starting with
// "Error: ". The order matters: close the last run, restore the statement, check the values, bind
// them, expand the lists, and only then open.
QString TfGENEUINF::AbrirConsultaInforme()
{
    try {
        ClientDataSet1->Close();
        QryConsultasSQL->Close();
    } catch (const std::exception&) {
    }
    // Taken from SentenciaSQL on every run, since the previous one may have left its own list
    // values in the query's text in place of the markers.
    QryConsultasSQL->SQL().SetText(SentenciaSQL);
    QryConsultasSQL->Parameters().Clear();
    // pbListarClick compares this exact text to know that validation failed; change both together.
    if (!ValidarParametros())
        return QStringLiteral("Error: Validación Incorrecta");
    QString valores;
    // One value per box, hidden ones included, in the order of Parametros, each closed by "|".
    // With a decimal comma, a "#" marker holding 2.5 followed by a 7 gives "2,5|7|".
    for (int i = 0; i < edParametros.size(); ++i) {
        QString valor = edParametros[i]->Text();
        // Either decimal point is accepted for a number.
        if (Parametros[i].startsWith(u'#'))
            valor.replace(u'.', FormatSettings().DecimalSeparator);
        valores += valor + u'|';
    }
    TModuloDatos::AsignaParametrosQuery(QryConsultasSQL, valores);
    // A list marker becomes its values, each a literal.
    QString sql = QryConsultasSQL->SQL().Text();
    for (int i = 0; i < Parametros.size(); ++i) {
        const QString marcador = Parametros[i].section(u'=', 0, 0);
        // Only markers starting with "*" are lists; the others were bound as parameters just
        // above.
        if (!marcador.startsWith(u'*') || marcador.contains(u'_'))
            continue;
        const QString lista = EntrecomillarLista(edParametros[i]->Text());
        QString buscado = u':' + marcador;
        qsizetype p = 0;
        while ((p = sql.indexOf(buscado, p)) >= 0) {
            const qsizetype fin = p + buscado.size();
            // Takes whole markers only. Looking for ":*Zona", the text ":*Zona2" also matches, but
            // the 2 that follows shows it is a longer name, so it is passed over.
            if (fin < sql.size() && (sql[fin].isLetterOrNumber() || sql[fin] == u'_')) {
                p = fin;
                continue;
            }
            sql.replace(p, buscado.size(), lista);
            // Resumes after the inserted list, so a typed value that happens to contain the marker
            // is not expanded again and the loop is sure to end.
            p += lista.size();
        }
    }
    if (sql != QryConsultasSQL->SQL().Text()) {
        // Setting the text again drops the bound values: bind them again.
        QryConsultasSQL->SQL().SetText(sql);
        TModuloDatos::AsignaParametrosQuery(QryConsultasSQL, valores);
    }
    QString resultado;
    {
        // The block bounds the life of the wait cursor: it is gone before the caller shows any
        // warning.
        const TCursorEspera cursor;
        try {
            // A false answer gives the plain message, while an exception, from the query or from
            // opening ClientDataSet1, adds its reason.
            if (TModuloDatos::EjecutarQuery(QryConsultasSQL, QStringLiteral("Open"))) {
                ClientDataSet1->Open();
                ClientDataSet1->First();
            } else {
                resultado = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");
            }
        } catch (const std::exception& e) {
            resultado = QStringLiteral("Error: No ha sido posible realizar la consulta SQL. Motivo: ") + MotivoDe(e);
        }
    }
    try {
        // The listing reads ClientDataSet1, so the query is no longer needed whether it worked or
        // not. An error on closing is dropped in order not to hide the result already obtained.
        QryConsultasSQL->Close();
    } catch (const std::exception&) {
    }
    // Also cleared after a failed query, but not after a refused value, which returns earlier.
    EsPrimeraConsulta = false;
    return resultado;
}

// Reads from the Instrucciones loaded by the constructor, so a change to the stored row is not
// seen until the form is opened again.
QString TfGENEUINF::Opcion(const QString& Nombre) const { return ValorOpcion(Instrucciones, Nombre); }

bool TfGENEUINF::EsFormatoFicha() const { return Opcion(QStringLiteral("Opciones")).contains(QLatin1String("FormatoFicha")); }

int TfGENEUINF::NumeroColumnasFicha() const
{
    // From "FormatoFicha(2,5)" the group is "2,5" and its first item gives 2 columns. The group is
    // taken from the first "(" of the whole option text, whichever option it belongs to. One
    // column when it is missing or is no number.
    const QString grupo = Opcion(QStringLiteral("Opciones")).section(u'(', 1).section(u')', 0, 0);
    bool ok = false;
    const int n = grupo.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok ? n : 1;
}

int TfGENEUINF::NumeroLineasMemoFicha() const
{
    const QString grupo = Opcion(QStringLiteral("Opciones")).section(u'(', 1).section(u')', 0, 0);
    bool ok = false;
    // The second item of the same group: 5 in "(2,5)". With "(2)" there is none, the conversion
    // fails and 3 lines are used.
    const int n = grupo.section(u',', 1, 1).trimmed().toInt(&ok);
    return ok ? n : 3;
}

QString TfGENEUINF::ColumnasConTotales() const
{
    // The card format gets the word "Ninguna" rather than an empty text; other reports get the
    // aliases, as in "Total,Unidades".
    return EsFormatoFicha() ? QStringLiteral("Ninguna") : Alias(Opcion(QStringLiteral("ListaSumatorios"))).join(u',');
}

QString TfGENEUINF::GroupExpression() const
{
    // Groups are joined into one expression, "Zona+Cliente" for two of them; the card format has
    // no grouping.
    return EsFormatoFicha() ? QString() : Alias(Opcion(QStringLiteral("ListaGrupos"))).join(u'+');
}

QString TfGENEUINF::FormatoColumnas() const
{
    // Being empty for the card format, it also keeps pbListarClick from marking any field as not
    // printed.
    return EsFormatoFicha() ? QString() : Opcion(QStringLiteral("FormatoColumnas"));
}

void TfGENEUINF::pbListarClick()
{
    // The query runs again on each click, with the values now in the boxes. A refused value ends
    // the click without the general warning; other errors are shown.
    const QString resultado = AbrirConsultaInforme();
    if (resultado == QLatin1String("Error: Validación Incorrecta"))
        return;
    if (!resultado.isEmpty()) {
        MensajeAviso(resultado);
        return;
    }
    // Freed when this method ends, on any path. Everything it needs is set before the preview or
    // the print is started.
    auto listado = std::make_unique<TfGENELPRO>(this);
    const QString opciones = Opcion(QStringLiteral("Opciones"));
    // Fields whose width is -1 are not printed.
    const QStringList anchos = FormatoColumnas().split(u'|');
    // Widths go by position: "10|-1|20" marks the second field only. The shorter of the two lists
    // ends the loop, so fields without a width stay unmarked.
    for (int i = 0; i < ClientDataSet1->FieldCount() && i < anchos.size(); ++i)
        if (anchos[i].trimmed() == QLatin1String("-1"))
            ClientDataSet1->Fields(i)->SetTag(999);
    listado->SepararPorPaginas = opciones.contains(QLatin1String("SepararPorPaginas"));
    listado->EsFormatoFicha = EsFormatoFicha();
    listado->ListarSoloTotales = ListarSoloTotales->isChecked();
    listado->NumeroColumnasFicha = NumeroColumnasFicha();
    listado->NumeroLineasMemoFicha = NumeroLineasMemoFicha();
    listado->FormatoColumnas = FormatoColumnas();
    listado->ColumnasConTotales = ColumnasConTotales();
    listado->GroupExpression = GroupExpression();
    listado->TieneWordWrap = false;
    const QFont fuente = font();
    TQRFont lbFont;
    lbFont.Name = fuente.family();
    // Qt gives -1 as the point size of a font defined in pixels; the default size of TQRFont is
    // kept then.
    lbFont.Size = fuente.pointSize() > 0 ? fuente.pointSize() : lbFont.Size;
    lbFont.Bold = fuente.bold();
    lbFont.Italic = fuente.italic();
    lbFont.Underline = fuente.underline();
    listado->LBFont = lbFont;
    TQuickRep* informe = listado->QuickReport;
    // The report reads the copy in memory, which stays open until the next run closes it.
    informe->DataSet = ClientDataSet1;
    informe->ReportTitle = NombreInforme;
    informe->Page.Orientation = opciones.contains(QLatin1String("OrientacionApaisada"))
                                    ? TQRPrinterOrientation::poLandscape
                                    : TQRPrinterOrientation::poPortrait;
    // The preview returns once its window is gone, so the form can go either way.
    if (VisualizacionPrevia->isChecked())
        informe->Preview();
    else if (ModuloDatos)
        ModuloDatos->ImprimirQR(informe, QString());
}

// Through WA_DeleteOnClose this also destroys the form.
void TfGENEUINF::pbSalirClick() { close(); }
