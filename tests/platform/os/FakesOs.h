#pragma once
// Fakes for the seams of platform/os: a scripted launcher and dialogs that
// record what would have been shown and answer file, font, colour and
// printer dialogs from a script. Each installs itself while it lives.
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/os/Procesos.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TLanzadorFalso : public TLanzadorProcesos {
public:
    struct Llamada {
        QString programa;
        QStringList argumentos;
        bool esperando;
    };

    TLanzadorFalso() : m_anterior(SetLanzadorProcesos(this)) {}
    ~TLanzadorFalso() override { SetLanzadorProcesos(m_anterior); }

    int Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        llamadas.append({programa, argumentos, false});
        return error;
    }
    int IniciarYEsperar(const QString& programa, const QStringList& argumentos) override
    {
        llamadas.append({programa, argumentos, true});
        return error;
    }

    int error = 0; // what every start answers
    QList<Llamada> llamadas;

private:
    TLanzadorProcesos* m_anterior;
};

class TDialogosFalsos : public TDialogos {
public:
    TDialogosFalsos() : m_anteriores(SetDialogos(this)) {}
    ~TDialogosFalsos() override { SetDialogos(m_anteriores); }

    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    bool ElegirArchivo(const TDialogoArchivo& dialogo, QString& elegido) override
    {
        dialogosArchivo.append(dialogo);
        const QString eleccion = elecciones.isEmpty() ? QString() : elecciones.takeFirst();
        if (eleccion.isEmpty())
            return false;
        elegido = eleccion;
        return true;
    }
    bool ElegirFuente(QFont& f) override
    {
        fuentesMostradas << f;
        if (!fuente)
            return false;
        f = *fuente;
        return true;
    }
    bool ElegirColor(QColor& c) override
    {
        coloresMostrados << c;
        if (!color.isValid())
            return false;
        c = color;
        return true;
    }
    bool ElegirImpresora(bool configurar) override
    {
        impresoras << configurar;
        if (aceptarImpresora && !impresoraElegida.isEmpty())
            SeleccionarImpresora(impresoraElegida);
        return aceptarImpresora;
    }

    QStringList mensajes;
    // File dialogs asked for, and the paths the user chooses in turn (an
    // empty one, or none left, cancels).
    QList<TDialogoArchivo> dialogosArchivo;
    QStringList elecciones;
    // The font and colour each chooser showed first, and the user's choice
    // (none, or an invalid colour, cancels).
    QList<QFont> fuentesMostradas;
    std::optional<QFont> fuente;
    QList<QColor> coloresMostrados;
    QColor color;
    // The printer dialogs asked for (true: the page set-up), and whether the user confirms them.
    QList<bool> impresoras;
    bool aceptarImpresora = false;
    QString impresoraElegida; // the printer picked in a confirmed dialog; empty: the one shown

private:
    TDialogos* m_anteriores;
};
