#pragma once
// The calculator: a four-function chain calculator with a display and key
// panels. The frame's Calculadora creates it by class name (register it with
// RegisterClass<TfGENECALC>()), sets Valor, shows it modally and reads
// Valor back; Error says the display shows an error instead of a number.
#include "platform/ui/TForm.h"

class QKeyEvent;
class TButton;
class TLabel;

class TfGENECALC : public TForm {
    Q_OBJECT
    Q_PROPERTY(double Valor READ Valor WRITE SetValor)
    Q_PROPERTY(bool Error READ Error)
public:
    explicit TfGENECALC(TComponent* owner = nullptr);
    ~TfGENECALC() override;

    // The number the calculator holds: the one on the display.
    double Valor() const { return m_valor; }
    // Starts over on Valor, shown with "0.##".
    void SetValor(double Valor);
    bool Error() const { return m_error; }

    // One key of the panels: "0".."9", ",", "+", "-", "x", "/", "=", "C", "Off".
    void Pulsar(const QString& Tecla);

    TLabel* Display;
    TButton* pbOff;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Operar(QChar Operacion);
    void Calcular();
    void Mostrar(const QString& Texto);

    double m_valor = 0;      // what the display shows
    double m_acumulado = 0;  // left operand of the pending operation
    QChar m_pendiente;       // pending operation, null when none
    QString m_entrada;       // the number being typed
    bool m_escribiendo = false;
    bool m_error = false;
};

inline TfGENECALC* fGENECALC = nullptr;
