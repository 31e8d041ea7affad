/*
 * Runs a chain calculator in which button clicks and keystrokes alike become short key texts
 * handled by Pulsar. Digits build the typed text and its number; an operator stores that number as
 * the left operand and waits for the next one; "=" or a further operator makes Calcular combine
 * both and show the result. Operations run strictly in the order typed, with no precedence: 2 + 3
 * x 4 = gives 20. After a division by zero or an overflow an error flag blocks the keys other than
 * "C" and "Off" until SetValor resets the whole state.
 */
#include "genew/tools/GENECALC.h"

#include "platform/rtl/NumConv.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString TextoError = QStringLiteral("Error");

} // namespace

TfGENECALC::TfGENECALC(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECALC"));
    SetCaption(QStringLiteral("Calculadora"));
    setWindowFlags(Qt::Dialog);
    SetBorderStyle(bsDialog);
    SetPosition(TPosition::poMainFormCenter);
    setFocusPolicy(Qt::StrongFocus);

    Display = new TLabel(this, this);
    Display->SetName(QStringLiteral("Display"));
    Display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Display->setFrameShape(QFrame::Panel);
    Display->setFrameShadow(QFrame::Sunken);
    Display->setMinimumHeight(32);
    QFont fuente = Display->font();
    fuente.setBold(true);
    fuente.setPointSize(fuente.pointSize() + 4);
    Display->setFont(fuente);
    Display->SetCaption(QStringLiteral("0"));

    auto* teclas = new QGridLayout;
    // Keys take no focus: the keyboard always reaches the form.
    auto tecla = [&](const QString& nombre, const QString& texto, int fila, int columna) {
        auto* boton = new TButton(this, this);
        boton->SetName(nombre);
        boton->SetCaption(texto);
        boton->setFocusPolicy(Qt::NoFocus);
        // The text is captured by copy, because the parameter is gone by the time the button is
        // clicked.
        connect(boton, &QPushButton::clicked, this, [this, texto] { Pulsar(texto); });
        teclas->addWidget(boton, fila, columna);
        return boton;
    };
    pbOff = tecla(QStringLiteral("pbOff"), QStringLiteral("Off"), 0, 0);
    tecla(QStringLiteral("pbC"), QStringLiteral("C"), 0, 1);
    tecla(QStringLiteral("pbDividir"), QStringLiteral("/"), 0, 2);
    tecla(QStringLiteral("pbMultiplicar"), QStringLiteral("x"), 0, 3);
    const char* digitos = "789456123";
    for (int i = 0; i < 9; ++i) {
        const QString d(QChar::fromLatin1(digitos[i]));
        // Integer division gives the row and the remainder the column: "5" is at i = 4, so it
        // lands in row 2, column 1.
        tecla(QStringLiteral("pb") + d, d, 1 + i / 3, i % 3);
    }
    tecla(QStringLiteral("pbRestar"), QStringLiteral("-"), 1, 3);
    tecla(QStringLiteral("pbSumar"), QStringLiteral("+"), 2, 3);
    tecla(QStringLiteral("pbIgual"), QStringLiteral("="), 3, 3);
    tecla(QStringLiteral("pb0"), QStringLiteral("0"), 4, 0);
    tecla(QStringLiteral("pbComa"), QStringLiteral(","), 4, 1);
    pbOff->SetModalResult(mrOk);
    pbOff->SetCancel(true);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(Display);
    capas->addLayout(teclas);
    fGENECALC = this;
}

TfGENECALC::~TfGENECALC()
{
    // Cleared only if it still points here, since a later calculator may have taken over the
    // pointer.
    if (fGENECALC == this)
        fGENECALC = nullptr;
}

void TfGENECALC::SetValor(double Valor)
{
    m_valor = Valor;
    m_acumulado = 0;
    m_pendiente = QChar();
    m_entrada.clear();
    m_escribiendo = false;
    m_error = false;
    // Only the display is rounded: 1.2345 shows as 1.23 while m_valor keeps all its decimals.
    Mostrar(FormatFloat(QStringLiteral("0.##"), Valor));
}

void TfGENECALC::Mostrar(const QString& Texto) { Display->SetCaption(Texto); }

void TfGENECALC::Pulsar(const QString& Tecla)
{
    if (Tecla == QLatin1String("Off")) {
        // The modal result ends a modal showing; a form shown without ShowModal has to be closed
        // explicitly.
        SetModalResult(mrOk);
        if (!Modal())
            close();
        return;
    }
    if (Tecla == QLatin1String("C")) {
        SetValor(0);
        return;
    }
    if (m_error)
        return; // only "C" leaves the error
    const QChar c = Tecla.size() == 1 ? Tecla[0] : QChar();
    if (c.isDigit() || c == u',') {
        // The first digit after an operator or a result starts a new number instead of extending
        // the old one.
        if (!m_escribiendo) {
            m_entrada.clear();
            m_escribiendo = true;
        }
        if (c == u',') {
            if (m_entrada.contains(u','))
                return;
            if (m_entrada.isEmpty())
                m_entrada = QStringLiteral("0");
        } else if (m_entrada == QLatin1String("0")) {
            // A lone zero is replaced, so 0 and then 5 gives "5"; a comma takes the branch above
            // and keeps it as "0,".
            m_entrada.clear();
        }
        // The limit of 15 characters counts the comma; further keys are ignored.
        if (m_entrada.size() >= 15)
            return;
        m_entrada += c;
        QString numero = m_entrada;
        numero.replace(u',', u'.');
        m_valor = numero.toDouble();
        Mostrar(m_entrada);
    } else if (c == u'+' || c == u'-' || c == u'x' || c == u'/') {
        Operar(c);
    } else if (c == u'=') {
        Calcular();
        m_pendiente = QChar();
    }
}

void TfGENECALC::Operar(QChar Operacion)
{
    // A second operator in a row only changes the pending one.
    if (!m_pendiente.isNull() && m_escribiendo)
        Calcular();
    if (m_error)
        return;
    // The result so far becomes the left operand, which is what lets operations be chained.
    m_acumulado = m_valor;
    m_pendiente = Operacion;
    m_escribiendo = false;
}

void TfGENECALC::Calcular()
{
    // Dropped even with nothing pending, so a digit typed after "=" begins a new number. With no
    // second operand typed, the number on display serves as both: 5 + = gives 10.
    m_escribiendo = false;
    if (m_pendiente.isNull())
        return;
    double resultado = m_valor;
    switch (m_pendiente.unicode()) {
    case u'+': resultado = m_acumulado + m_valor; break;
    case u'-': resultado = m_acumulado - m_valor; break;
    case u'x': resultado = m_acumulado * m_valor; break;
    case u'/':
        if (m_valor == 0) {
            m_error = true;
            m_pendiente = QChar();
            Mostrar(TextoError);
            return;
        }
        resultado = m_acumulado / m_valor;
        break;
    default: break;
    }
    // An overflow ends in the same error state as a division by zero.
    if (!std::isfinite(resultado)) {
        m_error = true;
        m_pendiente = QChar();
        Mostrar(TextoError);
        return;
    }
    m_valor = resultado;
    m_acumulado = resultado;
    Mostrar(FloatToStr(resultado));
}

void TfGENECALC::keyPressEvent(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt belong to the form and must not type into the calculator.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        TForm::keyPressEvent(event);
        return;
    }
    const int k = event->key();
    QString tecla;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        tecla = QString(QChar(u'0' + (k - Qt::Key_0)));
    else if (k == Qt::Key_Comma || k == Qt::Key_Period)
        tecla = QStringLiteral(",");
    else if (k == Qt::Key_Plus)
        tecla = QStringLiteral("+");
    else if (k == Qt::Key_Minus)
        tecla = QStringLiteral("-");
    else if (k == Qt::Key_Asterisk || k == Qt::Key_X)
        tecla = QStringLiteral("x");
    else if (k == Qt::Key_Slash)
        tecla = QStringLiteral("/");
    else if (k == Qt::Key_Equal || k == Qt::Key_Return || k == Qt::Key_Enter)
        tecla = QStringLiteral("=");
    else if (k == Qt::Key_Delete || k == Qt::Key_C)
        tecla = QStringLiteral("C");
    if (tecla.isEmpty()) {
        TForm::keyPressEvent(event); // Escape is "Off"
        return;
    }
    event->accept();
    Pulsar(tecla);
}
