/*
 * Measures how long the program takes to create temporary tables, records in a temporary table and
 * records in the table TEST, and compares it with times recorded in a reference system. The
 * constructor lays out one row per test, and the buttons lead to EjecutarTest, which picks its
 * controls and its entry in Tests by number. That method scales the reference time to the quantity
 * typed, runs the loop while showing progress, and then writes the elapsed time and the ratio.
 * Database failures inside the loops are swallowed, so a run goes on to its end and still gives a
 * figure.
 */
#include "manager/GENETEST.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Test 2 fills Codigo and Valor1 to Valor5 by name, so a renamed field must change there as well.
// The text written to Valor1 is 33 characters plus the number: record 10000 makes 38, within the
// 40 given here.
const QString EstructuraTemporal = QStringLiteral(
    "Tabla Temporal\r\n/C/1/Codigo/ftInteger/0/*\r\n/C/2/Valor1/ftString/40/\r\n/C/3/Valor2/ftFloat/0/\r\n"
    "/C/4/Valor3/ftSmallInt/0/\r\n/C/5/Valor4/ftDateTime/0/\r\n/C/6/Valor5/ftMemo/10/\r\n/I/1/<Primary>/Codigo\r\n"
    "/I/2/Clave2/Valor1;Valor2\r\n/I/3/Clave3/Valor2;Valor3\r\n/I/4/Clave4/Valor3;Valor4\r\n");

// One entry per test. The texts are UTF-8 literals with accents, which is why they are read with
// fromUtf8.
struct TDefinicionTest {
    int referencia;     // seconds for the default number
    int defecto;        // the default number
    int cada;           // the time panel is refreshed every so many items
    const char* memo;   // what Memo1 shows while it runs
    const char* estado; // the status bar's text before the item
};
// The position is the test number less one. The quantities equal the initial texts of the edit
// boxes, so an untouched form shows exactly these reference times, such as 77 seconds for 50
// tables.
const TDefinicionTest Tests[] = {
    {77, 50, 10, "     Test de creación de archivos en tablas temporales TEMP.", "Test de creación de Tabla Temporal: "},
    {150, 10000, 100, "     Test de creación de registros en la tabla temporal TEMP.",
     "Test de creación de registros en Tabla Temporal: "},
    {1249, 10000, 100, "     Test de creación de registros en la tabla TEST de la Base de Datos actual.",
     "Test de creación de registros en Tabla Normal (TEST): "},
};

constexpr double kSegundosDia = 86400.0;

// The current time of day in whole seconds.
double SegundosAhora()
{
    // Time is a fraction of a day. The small addition makes up for rounding, so a product such as
    // 43199.9999999 counts as 43200 and not as a second less.
    return std::floor(TimeOf(Time()) * kSegundosDia + 1e-6);
}

// Runs a step and drops a standard exception from it, so that a failed step doesn't stop those
// after it. Exceptions not derived from std::exception still get through.
template <typename F>
void Ignorando(F&& f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

TfGENETEST::TfGENETEST(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENETEST"));
    SetCaption(QStringLiteral("Test de Rendimiento del Sistema"));
    setWindowFlags(Qt::Dialog);

    TextoReferencia = QStringLiteral("     Los datos de Referencia han sido obtenidos en un sistema con las siguientes "
                                     "características y condiciones: ") +
                      CRLF + CRLF + QStringLiteral("     - Procesador Pentium a 120MHz.") + CRLF +
                      QStringLiteral("     - Sistema Operativo Windows 95 en modo local.") + CRLF +
                      QStringLiteral("     - Memoria RAM = 32 Mb.") + CRLF +
                      QStringLiteral("     - Ningún otro programa activo.");

    const auto etiqueta = [this](const QString& nombre, const QString& texto, bool panel) {
        auto* l = new TLabel(this, this);
        l->SetName(nombre);
        l->SetCaption(texto);
        // The result cells are framed and right-aligned; headings and row texts pass false and
        // stay plain labels.
        if (panel) {
            l->setFrameShape(QFrame::StyledPanel);
            l->setMinimumWidth(90);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return l;
    };
    const auto boton = [this](const QString& nombre, const QString& texto) {
        auto* b = new TButton(this, this);
        b->SetName(nombre);
        b->SetCaption(texto);
        return b;
    };
    const auto edit = [this](const QString& nombre, const QString& texto) {
        auto* e = new TEdit(this, this);
        e->SetName(nombre);
        e->SetText(texto);
        e->setMaximumWidth(70);
        return e;
    };

    pbEjecutar2_Todos = boton(QStringLiteral("pbEjecutar2_Todos"), QStringLiteral("Realizar todos los test"));
    EditNumeroTablasTMP = edit(QStringLiteral("EditNumeroTablasTMP"), QStringLiteral("50"));
    EditNumeroRegistrosTMP = edit(QStringLiteral("EditNumeroRegistrosTMP"), QStringLiteral("10000"));
    EditNumeroRegistrosBD = edit(QStringLiteral("EditNumeroRegistrosBD"), QStringLiteral("10000"));
    // These arrays run in parallel: index i belongs to test i + 1. The edit boxes already exist
    // and are held directly, while the others hold the addresses of the members, because the loop
    // below creates those controls.
    TEdit* numeros[] = {EditNumeroTablasTMP, EditNumeroRegistrosTMP, EditNumeroRegistrosBD};
    const char* finales[] = {"tablas Temporales", "registros en una tabla Temporal", "registros en una tabla Normal"};
    TButton** botones[] = {&pbEjecutar_Test1, &pbEjecutar_Test2, &pbEjecutar_Test3};
    TLabel** referencias[] = {&EditReferenciaTest1, &EditReferenciaTest2, &EditReferenciaTest3};
    TLabel** tiempos[] = {&EditTiempoTest1, &EditTiempoTest2, &EditTiempoTest3};
    TLabel** ratios[] = {&EditRatioTest1, &EditRatioTest2, &EditRatioTest3};

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(etiqueta(QStringLiteral("lbReferencia"), QStringLiteral("Referencia"), false), 0, 5);
    rejilla->addWidget(etiqueta(QStringLiteral("lbTiempo"), QStringLiteral("Tiempo"), false), 0, 6);
    rejilla->addWidget(etiqueta(QStringLiteral("lbRatio"), QStringLiteral("Ratio"), false), 0, 7);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        *botones[i] = boton(QStringLiteral("pbEjecutar_Test") + n, QStringLiteral("Test ") + n);
        *referencias[i] = etiqueta(QStringLiteral("EditReferenciaTest") + n, QString(), true);
        *tiempos[i] = etiqueta(QStringLiteral("EditTiempoTest") + n, QString(), true);
        *ratios[i] = etiqueta(QStringLiteral("EditRatioTest") + n, QString(), true);
        // Row 0 holds the headings, so test 1 goes in row 1.
        rejilla->addWidget(*botones[i], i + 1, 0);
        rejilla->addWidget(etiqueta(QStringLiteral("lbCreacion") + n, QStringLiteral("Creación de"), false), i + 1, 1);
        rejilla->addWidget(numeros[i], i + 1, 2);
        rejilla->addWidget(etiqueta(QStringLiteral("lbFinal") + n, QString::fromUtf8(finales[i]), false), i + 1, 3);
        rejilla->addWidget(*referencias[i], i + 1, 5);
        rejilla->addWidget(*tiempos[i], i + 1, 6);
        rejilla->addWidget(*ratios[i], i + 1, 7);
        // i is captured by value; a reference would point to a loop variable that no longer exists
        // when the button is clicked.
        connect(*botones[i], &QPushButton::clicked, this, [this, i] { EjecutarTest(i + 1); });
    }
    // Column 4 is left empty and takes the spare width, keeping the quantities on the left and the
    // results on the right.
    rejilla->setColumnStretch(4, 1);
    connect(pbEjecutar2_Todos, &QPushButton::clicked, this, [this] { pbEjecutar2_TodosClick(this); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The text is stored with CRLF and the control expects plain line feeds. The replacement is
    // done on a copy, since replace changes the string it is called on.
    Memo1->setPlainText(QString(TextoReferencia).replace(CRLF, QStringLiteral("\n")));
    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));

    auto* barra = new QHBoxLayout;
    barra->addWidget(pbEjecutar2_Todos);
    barra->addStretch(1);
    auto* capas = new QVBoxLayout(this);
    capas->addLayout(barra);
    capas->addLayout(rejilla);
    capas->addWidget(Memo1, 1);
    capas->addWidget(StatusBar1);
    resize(640, 360);
    SetPosition(TPosition::poMainFormCenter);

    Temporal = new TKVOTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    Test = new TKVOTable(this);
    Test->SetName(QStringLiteral("Test"));
    Test->SetTableName(QStringLiteral("TEST"));
    OnShow = [this](TComponent* s) { FormShow(s); };
    // Comes after both tables are created, because FormCreate opens Test.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(this); });
}

TfGENETEST::~TfGENETEST()
{
    // Drops the handler before the form is taken apart, so a late show event can't call FormShow
    // on it.
    OnShow = nullptr;
}

void TfGENETEST::FormCreate(TComponent*)
{
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        fGENEINIC->AperturaTablaOK(Test); // created when missing
    }
}

void TfGENETEST::FormShow(TComponent*)
{
    // The settings need the instance of fGENEINIC, but the translation below is a static call and
    // runs without one.
    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

// Cuts to whole seconds and pads each part to two digits: 1249 gives "00:20:49 ". Hours aren't
// wrapped at a day, so 90000 seconds gives "25:00:00 ".
QString TfGENETEST::TextoTiempo(double Segundos)
{
    const qint64 s = qint64(std::floor(Segundos + 1e-6));
    return QStringLiteral("%1:%2:%3 ")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TfGENETEST::TextoRatio(double Referencia, double Transcurrido)
{
    // Above 100 means faster than the reference: 150 seconds of reference against 60 measured
    // gives 250. Times are whole seconds, so a short run can measure 0; counting it as 1 avoids
    // dividing by zero.
    return FormatFloat(QStringLiteral("#.## % "), Referencia / std::max(Transcurrido, 1.0) * 100.0);
}

// Runs one test from start to finish before returning. Numero must be 1, 2 or 3, since it indexes
// Tests unchecked and anything other than 1 or 2 picks the controls of test 3.
void TfGENETEST::EjecutarTest(int Numero)
{
    const TDefinicionTest& d = Tests[Numero - 1];
    TEdit* numero = Numero == 1 ? EditNumeroTablasTMP : Numero == 2 ? EditNumeroRegistrosTMP : EditNumeroRegistrosBD;
    TLabel* tiempo = Numero == 1 ? EditTiempoTest1 : Numero == 2 ? EditTiempoTest2 : EditTiempoTest3;
    TLabel* referencia = Numero == 1 ? EditReferenciaTest1 : Numero == 2 ? EditReferenciaTest2 : EditReferenciaTest3;
    TLabel* ratio = Numero == 1 ? EditRatioTest1 : Numero == 2 ? EditRatioTest2 : EditRatioTest3;

    Screen()->SetCursor(crHourGlass);
    Memo1->setPlainText(QString::fromUtf8(d.memo));
    bool esNumero = false;
    int n = numero->Text().trimmed().toInt(&esNumero);
    // An empty, non-numeric, too large or negative quantity counts as 0: the loop creates nothing
    // and the reference shows "00:00:00 ". Test 3 empties TEST even then.
    if (!esNumero || n < 0)
        n = 0;
    // Converted to double first, so neither the product overflows nor the division cuts: 25 tables
    // give 77 * 25 / 50 = 38.5 seconds.
    const double segundosReferencia = double(d.referencia) * n / d.defecto;
    referencia->SetCaption(TextoTiempo(segundosReferencia));
    const double inicio = SegundosAhora();
    const auto transcurrido = [inicio] {
        double s = SegundosAhora() - inicio;
        // Only the time of day is known, so a run across midnight comes out negative and gets a
        // day added: from 86390 to 5 is -86385, which becomes 15.
        return s < 0 ? s + kSegundosDia : s; // past midnight
    };
    const QString hoyMemo = QStringLiteral("Prueba de grabación del registro ");
    // Called before each item. The status bar changes with every item but the time label only with
    // multiples of d.cada, so test 2 updates it at 100, 200 and so on. This work is part of the
    // time measured.
    const auto paso = [&](int i) {
        if (i % d.cada == 0)
            tiempo->SetCaption(TextoTiempo(transcurrido()));
        if (fGENEINIC)
            fGENEINIC->MensajeStatusBar(StatusBar1, QString::fromUtf8(d.estado) + QString::number(i), QString(),
                                        QStringLiteral("SinTraducir"));
        StatusBar1->repaint();
        // The loop holds the thread, so pending events are delivered here; otherwise the time
        // label wouldn't be repainted until the test ended.
        QCoreApplication::processEvents();
    };

    if (Numero == 1) {
        for (int i = 1; i <= n; ++i) {
            paso(i);
            // Guards a single table, so one failure leaves the others to be tried. Close and
            // DeleteTable have their own guards, because the table should be deleted even if
            // closing it fails.
            Ignorando([&] {
                if (fGENEINIC && fGENEINIC->CreacionTablaOK(Temporal, EstructuraTemporal, -1)) {
                    Ignorando([&] { Temporal->Close(); });
                    Ignorando([&] { Temporal->DeleteTable(); });
                }
            });
        }
    } else if (Numero == 2) {
        Ignorando([&] {
            // Leaves just this lambda; the clean-up and the final figures below still run.
            if (!fGENEINIC || !fGENEINIC->CreacionTablaOK(Temporal, EstructuraTemporal, -1))
                return;
            // Taken once, so the dates written are consecutive days even if the run passes
            // midnight: record 3 gets today plus 3.
            const TDateTime hoy = Date();
            for (int i = 1; i <= n; ++i) {
                paso(i);
                try {
                    Temporal->Append();
                    Temporal->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(i);
                    Temporal->FieldByName(QStringLiteral("Valor1"))->SetAsString(hoyMemo + QString::number(i));
                    Temporal->FieldByName(QStringLiteral("Valor2"))->SetAsFloat(i);
                    Temporal->FieldByName(QStringLiteral("Valor3"))->SetAsInteger(i);
                    Temporal->FieldByName(QStringLiteral("Valor4"))->SetAsDateTime(hoy + i);
                    Temporal->FieldByName(QStringLiteral("Valor5"))
                        ->SetAsString(hoyMemo + QString::number(i) + CRLF + QStringLiteral("En un campo Memo"));
                    Temporal->Post();
                } catch (const std::exception&) {
                    // Discards the half-filled record, so that the next Append doesn't start with
                    // this one pending.
                    Ignorando([&] { Temporal->Cancel(); });
                }
            }
        });
        // Placed outside the block above so the table is closed and deleted however the loop
        // ended. If it couldn't be created, the errors from these two calls are dropped.
        Ignorando([&] { Temporal->Close(); });
        Ignorando([&] { Temporal->DeleteTable(); });
    } else {
        // This test works on a real table and removes whatever TEST held, both before and after
        // the run. A failure outside the per-record guard, such as in Open, skips the rest of the
        // block.
        Ignorando([&] {
            Test->Close();
            Test->EmptyTable();
            Test->Open();
            const TDateTime hoy = Date();
            for (int i = 1; i <= n; ++i) {
                paso(i);
                try {
                    Test->Append();
                    Test->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(i);
                    Test->FieldByName(QStringLiteral("Codigo2"))->SetAsString(QStringLiteral("Codigo") + QString::number(i));
                    Test->FieldByName(QStringLiteral("Codigo3"))->SetAsDateTime(hoy + i);
                    // An integer division, so ten records in a row share a value: 10 to 19 get 1.
                    // Valor2 divides by 10.0 and keeps the fraction: record 25 gets 2 here and 2.5
                    // there.
                    Test->FieldByName(QStringLiteral("Codigo4"))->SetAsInteger(i / 10);
                    Test->FieldByName(QStringLiteral("Descripcion"))
                        ->SetAsString(QStringLiteral("Descripcion ") + QString::number(i));
                    Test->FieldByName(QStringLiteral("Descripcion2"))
                        ->SetAsString(hoyMemo + QString::number(i) + CRLF + QStringLiteral("En un campo Memo"));
                    Test->FieldByName(QStringLiteral("Valor"))->SetAsFloat(i * 10.0);
                    Test->FieldByName(QStringLiteral("Valor2"))->SetAsFloat(i / 10.0);
                    Test->Post();
                } catch (const std::exception&) {
                    Ignorando([&] { Test->Cancel(); });
                }
            }
            // Closed before it is emptied and opened again afterwards, which leaves the table as
            // FormCreate had it, open, but without the test's records.
            Test->Close();
            Test->EmptyTable();
            Test->Open();
        });
    }

    if (fGENEINIC)
        fGENEINIC->MensajeStatusBar(StatusBar1, QString(), QString(), QStringLiteral("SinTraducir"));
    // Read after the clean-up, so the time includes deleting the temporary table or emptying TEST.
    const double total = transcurrido();
    tiempo->SetCaption(TextoTiempo(total));
    ratio->SetCaption(TextoRatio(segundosReferencia, total));
    // Puts back the description of the reference system that the test's own text had replaced.
    Memo1->setPlainText(QString(TextoReferencia).replace(CRLF, QStringLiteral("\n")));
    Screen()->SetCursor(crDefault);
}

void TfGENETEST::pbEjecutar_Test1Click(TComponent*) { EjecutarTest(1); }
void TfGENETEST::pbEjecutar_Test2Click(TComponent*) { EjecutarTest(2); }
void TfGENETEST::pbEjecutar_Test3Click(TComponent*) { EjecutarTest(3); }

// Asks once for the whole series. EjecutarTest returns when its test is over, so the three run one
// after another and their times don't overlap.
void TfGENETEST::pbEjecutar2_TodosClick(TComponent*)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer iniciar el proceso con todos los tests?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("NO"))
        return;
    for (int i = 1; i <= 3; ++i)
        EjecutarTest(i);
}
