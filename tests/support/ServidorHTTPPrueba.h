#pragma once
// A loopback HTTP server for the web-client tests: listens on 127.0.0.1 at a
// free port, answers each method and path with scripted answers and records
// every request as it arrived (headers, raw body, multipart fields in order).
#include <httplib.h>

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TCampoRecibido {
    std::string nombre;
    std::string archivo; // empty for a text field
    std::string tipo;    // the part's Content-Type, when it has one
    std::string valor;
};

struct TPeticionRecibida {
    std::string metodo;
    std::string ruta;   // path and query as sent
    httplib::Headers cabeceras;
    std::string cuerpo; // raw bytes
    std::vector<TCampoRecibido> campos;

    std::string Cabecera(const std::string& nombre) const
    {
        const auto it = cabeceras.find(nombre);
        return it == cabeceras.end() ? std::string() : it->second;
    }
    bool TieneCabecera(const std::string& nombre) const { return cabeceras.count(nombre) > 0; }
};

struct TRespuestaGuion {
    int estado = 200;
    std::string cuerpo;
    std::string tipo = "application/json";
};

class TServidorHTTPPrueba {
public:
    TServidorHTTPPrueba()
    {
        const auto atender = [this](const httplib::Request& req, httplib::Response& res) {
            Atender(req, req.body, res);
        };
        const auto leer = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& lector) {
            std::string cuerpo;
            lector([&cuerpo](const char* datos, size_t n) {
                cuerpo.append(datos, n);
                return true;
            });
            Atender(req, cuerpo, res);
        };
        m_servidor.Get(".*", atender);
        m_servidor.Post(".*", leer);
        m_servidor.Put(".*", leer);
        m_servidor.Patch(".*", leer);
        m_servidor.Delete(".*", leer);
        m_puerto = m_servidor.bind_to_any_port("127.0.0.1");
        m_hilo = std::thread([this] { m_servidor.listen_after_bind(); });
        while (!m_servidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TServidorHTTPPrueba()
    {
        m_servidor.stop();
        if (m_hilo.joinable())
            m_hilo.join();
    }

    TServidorHTTPPrueba(const TServidorHTTPPrueba&) = delete;
    TServidorHTTPPrueba& operator=(const TServidorHTTPPrueba&) = delete;

    int Puerto() const { return m_puerto; }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_puerto); }

    // Queues an answer for the method and path (query included); the last
    // queued answer repeats. Unscripted requests get 404.
    void Responder(const std::string& metodo, const std::string& ruta, TRespuestaGuion respuesta)
    {
        std::lock_guard bloqueo(m_mutex);
        m_guion[metodo + " " + ruta].push_back(std::move(respuesta));
    }
    void Responder(const std::string& metodo, const std::string& ruta, int estado, std::string cuerpo)
    {
        Responder(metodo, ruta, TRespuestaGuion{estado, std::move(cuerpo)});
    }

    std::vector<TPeticionRecibida> Peticiones() const
    {
        std::lock_guard bloqueo(m_mutex);
        return m_peticiones;
    }
    std::vector<TPeticionRecibida> Peticiones(const std::string& metodo, const std::string& ruta) const
    {
        std::vector<TPeticionRecibida> lista;
        for (const TPeticionRecibida& p : Peticiones())
            if (p.metodo == metodo && p.ruta == ruta)
                lista.push_back(p);
        return lista;
    }

    // The fields of a multipart/form-data body, in order.
    static std::vector<TCampoRecibido> CamposMultipart(const std::string& tipoContenido, const std::string& cuerpo)
    {
        std::vector<TCampoRecibido> campos;
        const std::string marca = "boundary=";
        const size_t p = tipoContenido.find(marca);
        if (tipoContenido.rfind("multipart/form-data", 0) != 0 || p == std::string::npos)
            return campos;
        const std::string limite = "--" + tipoContenido.substr(p + marca.size());
        size_t inicio = cuerpo.find(limite);
        while (inicio != std::string::npos) {
            inicio += limite.size();
            if (cuerpo.compare(inicio, 2, "--") == 0)
                break;
            inicio += 2; // CR LF
            const size_t finCabeceras = cuerpo.find("\r\n\r\n", inicio);
            const size_t siguiente = cuerpo.find("\r\n" + limite, inicio);
            if (finCabeceras == std::string::npos || siguiente == std::string::npos)
                break;
            TCampoRecibido campo;
            const std::string cabeceras = cuerpo.substr(inicio, finCabeceras - inicio);
            campo.nombre = Atributo(cabeceras, "name=\"");
            campo.archivo = Atributo(cabeceras, "filename=\"");
            const size_t t = cabeceras.find("Content-Type: ");
            if (t != std::string::npos)
                campo.tipo = cabeceras.substr(t + 14, cabeceras.find("\r\n", t) - (t + 14));
            campo.valor = cuerpo.substr(finCabeceras + 4, siguiente - (finCabeceras + 4));
            campos.push_back(std::move(campo));
            inicio = siguiente + 2;
        }
        return campos;
    }

private:
    static std::string Atributo(const std::string& cabeceras, const std::string& marca)
    {
        size_t p = cabeceras.find(marca);
        // "name=" also ends "filename=": take the one that stands alone.
        while (p != std::string::npos && marca == "name=\"" && p > 0 && cabeceras[p - 1] != ' ')
            p = cabeceras.find(marca, p + 1);
        if (p == std::string::npos)
            return {};
        const size_t inicio = p + marca.size();
        return cabeceras.substr(inicio, cabeceras.find('"', inicio) - inicio);
    }

    void Atender(const httplib::Request& req, const std::string& cuerpo, httplib::Response& res)
    {
        TPeticionRecibida peticion;
        peticion.metodo = req.method;
        peticion.ruta = req.target;
        peticion.cabeceras = req.headers;
        peticion.cuerpo = cuerpo;
        peticion.campos = CamposMultipart(req.get_header_value("Content-Type"), cuerpo);
        TRespuestaGuion respuesta{404, R"({"error":{"message":"sin respuesta preparada"}})"};
        {
            std::lock_guard bloqueo(m_mutex);
            m_peticiones.push_back(std::move(peticion));
            auto it = m_guion.find(req.method + " " + req.target);
            if (it != m_guion.end() && !it->second.empty()) {
                respuesta = it->second.front();
                if (it->second.size() > 1)
                    it->second.pop_front();
            }
        }
        res.status = respuesta.estado;
        res.set_content(respuesta.cuerpo, respuesta.tipo);
    }

    httplib::Server m_servidor;
    std::thread m_hilo;
    int m_puerto = -1;
    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<TRespuestaGuion>> m_guion;
    std::vector<TPeticionRecibida> m_peticiones;
};
