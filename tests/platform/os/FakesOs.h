#pragma once
// Fakes for the seams of platform/os: a scripted launcher and dialogs that
// record what would have been shown and answer file dialogs from a script.
// Each installs itself while it lives.
#include "platform/os/Dialogos.h"
#include "platform/os/Procesos.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    QStringList mensajes;
    // File dialogs asked for, and the paths the user chooses in turn (an
    // empty one, or none left, cancels).
    QList<TDialogoArchivo> dialogosArchivo;
    QStringList elecciones;

private:
    TDialogos* m_anteriores;
};
