/*
 * Serves files over TLS from a background thread while a test runs a client against it. Iniciar
 * has to succeed first: it makes keys and certificates in a temporary folder, binds a port and
 * starts the thread. Base then gives the address and ArchivoCA the authority the client has to
 * trust. Files can be put or removed while the server runs, since the handler and the test's calls
 * share the map and the request list under one mutex.
 */
#pragma once
// A loopback https download server for the package tests: a test authority
// and a certificate for 127.0.0.1 made with the openssl tool, files served
// from memory (ranges honoured, so transfers resume) and every request
// recorded with its Range and Authorization headers.
#include <httplib.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TDescargaRecibida {
    std::string ruta;
    std::string rango;
    std::string autorizacion;
};

class TServidorDescargasPrueba {
public:
    // False when the openssl tool is missing or failed; the server does not run then.
    bool Iniciar()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            return false;
        const QString d = m_carpeta.path();
        {
            // The inner block closes the file, which flushes it before openssl reads it.
            QFile ext(d + QStringLiteral("/ext.cnf"));
            if (!ext.open(QIODevice::WriteOnly))
                return false;
            // Clients match an IP address against this extension, not against the subject's CN.
            ext.write("subjectAltName=IP:127.0.0.1\n");
        }
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The order matters: the authority signs itself, the server gets its key and request, then
        // the authority signs that request. A failed step skips the rest.
        if (!Openssl(QStringList{"req", "-x509"} + ec +
                     QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-subj", "/CN=Autoridad de prueba",
                                 "-days", "2"}) ||
            !Openssl(QStringList{"req"} + ec +
                     QStringList{"-keyout", d + "/servidor.key", "-out", d + "/servidor.csr", "-subj", "/CN=127.0.0.1"}) ||
            !Openssl({"x509", "-req", "-in", d + "/servidor.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                      "-CAcreateserial", "-days", "2", "-extfile", d + "/ext.cnf", "-out", d + "/servidor.pem"}))
            return false;
        m_servidor = std::make_unique<httplib::SSLServer>(QFile::encodeName(d + "/servidor.pem").constData(),
                                                          QFile::encodeName(d + "/servidor.key").constData());
        if (!m_servidor->is_valid())
            return false;
        // Runs on the library's threads, hence the lock. The request is recorded before the
        // lookup, so one that ends in 404 is listed too.
        m_servidor->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard bloqueo(m_mutex);
            // The path as sent, still encoded.
            m_recibidas.push_back({req.target, req.get_header_value("Range"), req.get_header_value("Authorization")});
            // The key is the undecoded target: a request for "/a%20b" finds a file put as
            // "/a%20b", not one put as "/a b".
            const auto it = m_archivos.find(req.target);
            if (it == m_archivos.end()) {
                res.status = 404;
                return;
            }
            // The library answers a Range request with that part and 206.
            res.set_content(it->second, "application/octet-stream");
        });
        m_puerto = m_servidor->bind_to_any_port("127.0.0.1");
        m_hilo = std::thread([this] { m_servidor->listen_after_bind(); });
        while (!m_servidor->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    // The join has to happen in the body: the handler uses the mutex, map and list, which are
    // destroyed before the server and thread members.
    ~TServidorDescargasPrueba()
    {
        if (m_servidor)
            m_servidor->stop();
        if (m_hilo.joinable())
            m_hilo.join();
    }

    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_puerto); }
    QString ArchivoCA() const { return m_carpeta.filePath(QStringLiteral("ca.pem")); }

    void Poner(const std::string& ruta, const QByteArray& datos)
    {
        std::lock_guard bloqueo(m_mutex);
        m_archivos[ruta] = datos.toStdString();
    }
    void Quitar(const std::string& ruta)
    {
        std::lock_guard bloqueo(m_mutex);
        m_archivos.erase(ruta);
    }
    // Returns a copy, so the test can walk it while requests keep arriving.
    std::vector<TDescargaRecibida> Recibidas() const
    {
        std::lock_guard bloqueo(m_mutex);
        return m_recibidas;
    }
    void Olvidar()
    {
        std::lock_guard bloqueo(m_mutex);
        m_recibidas.clear();
    }

private:
    static bool Openssl(const QStringList& argumentos)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), argumentos);
        // False as well when openssl cannot start or takes over 60 seconds. The exit code means
        // something only after a normal exit, so that is checked first.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_carpeta;
    std::unique_ptr<httplib::SSLServer> m_servidor;
    std::thread m_hilo;
    int m_puerto = -1;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_archivos;
    std::vector<TDescargaRecibida> m_recibidas;
};
