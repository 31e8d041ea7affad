#pragma once
// Fake printers for tests: two named ones, the first the default, each job
// written to a PDF file of its own in a temporary folder. Installs itself
// while it lives and puts the process-wide printer back afterwards.
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"

#include <QFile>
#include <QList>
#include <QPrinter>
#include <QTemporaryDir>

class TImpresorasFalsas : public TProveedorImpresoras {
public:
    struct Trabajo {
        QString impresora, titulo, archivo;
        // The device settings the job was readied with (a PDF file keeps no duplex).
        TAjustesDispositivo ajustes{};
    };

    TImpresorasFalsas()
        : m_formato(Impresora().outputFormat()), m_archivo(Impresora().outputFileName()),
          m_nombre(Impresora().printerName()), m_anterior(SetProveedorImpresoras(this))
    {
    }
    ~TImpresorasFalsas() override
    {
        SetProveedorImpresoras(m_anterior);
        QPrinter& impresora = Impresora();
        impresora.setOutputFileName(m_archivo);
        impresora.setOutputFormat(m_formato);
        if (m_formato == QPrinter::NativeFormat && !m_nombre.isEmpty())
            impresora.setPrinterName(m_nombre);
    }

    QStringList Instaladas() const override { return nombres; }
    QString PorDefecto() const override { return nombres.value(0); }
    bool Elegir(QPrinter&, const QString& Nombre) override
    {
        if (!nombres.contains(Nombre))
            return false;
        m_elegida = Nombre;
        return true;
    }
    QString Elegida(const QPrinter&) const override { return m_elegida.isEmpty() ? PorDefecto() : m_elegida; }
    void PrepararTrabajo(QPrinter& Impresora, const QString& Titulo) override
    {
        const QString nombre = QStringLiteral("trabajo%1.pdf").arg(trabajos.size() + 1);
        const QString archivo = m_carpeta.filePath(fallar ? QStringLiteral("no/existe/") + nombre : nombre);
        Impresora.setOutputFormat(QPrinter::PdfFormat);
        Impresora.setOutputFileName(archivo);
        Impresora.setDocName(Titulo);
        trabajos.append({Elegida(Impresora), Titulo, archivo, AjustesDispositivoImpresora()});
    }

    // The bytes of a job's file; empty when it was not written.
    static QByteArray Contenido(const Trabajo& t)
    {
        QFile archivo(t.archivo);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }
    // A PDF file: its header, and pages ("/Type /Page" object dictionaries are not compressed).
    static bool EsPdf(const QByteArray& contenido) { return contenido.startsWith("%PDF-") && contenido.size() > 500; }
    static int Paginas(const QByteArray& contenido)
    {
        return int(contenido.count("/Type /Page\n") + contenido.count("/Type /Page\r") + contenido.count("/Type /Page "));
    }
    // The text as the document information's title is written: UTF-16 with its mark.
    static bool TieneTitulo(const QByteArray& contenido, const QString& titulo)
    {
        QByteArray utf16("\xfe\xff", 2);
        for (QChar c : titulo) {
            for (char b : {char(c.unicode() >> 8), char(c.unicode() & 0xff)}) {
                if (b == '(' || b == ')' || b == '\\')
                    utf16.append('\\');
                utf16.append(b);
            }
        }
        return contenido.contains(utf16);
    }

    QStringList nombres{QStringLiteral("Oficina"), QStringLiteral("Almacén")};
    QList<Trabajo> trabajos;
    bool fallar = false; // every job's file goes where it cannot be written

private:
    QPrinter::OutputFormat m_formato;
    QString m_archivo, m_nombre, m_elegida;
    QTemporaryDir m_carpeta;
    TProveedorImpresoras* m_anterior;
};
