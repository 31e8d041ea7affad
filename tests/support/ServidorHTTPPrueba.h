/*
 * Plays back answers that a test has queued, from a server running on its own thread from
 * construction to destruction. Each handler gathers the request body in the way its method needs
 * and passes it to Atender, which records the request and picks the answer by method and target.
 * The test queues answers with Responder before the client calls, and reads what arrived with
 * Peticiones afterwards. Script and record are shared between threads under one mutex.
 */
#pragma once
// A loopback HTTP server for the web-client tests: listens on 127.0.0.1 at a
// free port, answers each method and path with scripted answers and records
// every request as it arrived (headers, raw body; a multipart body as its
// fields in order).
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
    std::string cuerpo; // raw bytes; empty for a multipart body
    std::vector<TCampoRecibido> campos;

    // Gives an empty string for a missing header; TieneCabecera tells that apart from a header
    // sent empty. Names match in any letter case, as the library's header map compares them that
    // way.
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
        // GET handlers get no content reader; whatever body there is comes in req.body.
        const auto atender = [this](const httplib::Request& req, httplib::Response& res) {
            Atender(req, req.body, res);
        };
        // With a content reader the library leaves the body unread, so it has to be drained here
        // before Atender records it.
        const auto leer = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& lector) {
            std::string cuerpo;
            if (req.is_multipart_form_data()) {
                // The library parses multipart bodies itself: the fields come in order.
                std::vector<TCampoRecibido> campos;
                // The first callback opens a part and the second receives its data, possibly in
                // several pieces. That is why data is appended to the last field: "ab" then "cd"
                // gives "abcd", and a part without data keeps an empty value.
                lector(
                    [&campos](const httplib::MultipartFormData& parte) {
                        campos.push_back({parte.name, parte.filename, parte.content_type, {}});
                        return true;
                    },
                    [&campos](const char* datos, size_t n) {
                        campos.back().valor.append(datos, n);
                        return true;
                    });
                Atender(req, cuerpo, res, &campos);
                return;
            }
            lector([&cuerpo](const char* datos, size_t n) {
                cuerpo.append(datos, n);
                return true;
            });
            Atender(req, cuerpo, res);
        };
        // The pattern takes every path, so an unscripted one still reaches Atender and is
        // recorded.
        m_servidor.Get(".*", atender);
        m_servidor.Post(".*", leer);
        m_servidor.Put(".*", leer);
        m_servidor.Patch(".*", leer);
        m_servidor.Delete(".*", leer);
        // Binding before the thread starts makes the port known to the caller as soon as the
        // constructor ends.
        m_puerto = m_servidor.bind_to_any_port("127.0.0.1");
        m_hilo = std::thread([this] { m_servidor.listen_after_bind(); });
        // Waits for the loop to start, so that the destructor's stop finds a running server to end
        // and the join can finish.
        while (!m_servidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TServidorHTTPPrueba()
    {
        m_servidor.stop();
        if (m_hilo.joinable())
            m_hilo.join();
    }

    // The handlers and the thread hold this object's address, so it must stay where it was built.
    TServidorHTTPPrueba(const TServidorHTTPPrueba&) = delete;
    TServidorHTTPPrueba& operator=(const TServidorHTTPPrueba&) = delete;

    int Puerto() const { return m_puerto; }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_puerto); }

    // Queues an answer for the method and path (query included); the last
    // queued answer repeats. Unscripted requests get 404.
    void Responder(const std::string& metodo, const std::string& ruta, TRespuestaGuion respuesta)
    {
        std::lock_guard bloqueo(m_mutex);
        // Queueing 500 and then 200 for one key answers the first request with 500 and every later
        // one with 200, until more is queued or Olvidar is called.
        m_guion[metodo + " " + ruta].push_back(std::move(respuesta));
    }
    void Responder(const std::string& metodo, const std::string& ruta, int estado, std::string cuerpo)
    {
        Responder(metodo, ruta, TRespuestaGuion{estado, std::move(cuerpo)});
    }

    // Drops what is still queued for the method and path.
    void Olvidar(const std::string& metodo, const std::string& ruta)
    {
        std::lock_guard bloqueo(m_mutex);
        // Requests already recorded stay; the next one for this key gets 404 unless something is
        // queued again.
        m_guion.erase(metodo + " " + ruta);
    }

    std::vector<TPeticionRecibida> Peticiones() const
    {
        std::lock_guard bloqueo(m_mutex);
        return m_peticiones;
    }
    std::vector<TPeticionRecibida> Peticiones(const std::string& metodo, const std::string& ruta) const
    {
        std::vector<TPeticionRecibida> lista;
        // Filters the copy made by the other overload, which takes the lock itself. Locking here
        // too would deadlock, since the mutex is not recursive. The path has to match with its
        // query.
        for (const TPeticionRecibida& p : Peticiones())
            if (p.metodo == metodo && p.ruta == ruta)
                lista.push_back(p);
        return lista;
    }

private:
    void Atender(const httplib::Request& req, const std::string& cuerpo, httplib::Response& res,
                 std::vector<TCampoRecibido>* campos = nullptr)
    {
        TPeticionRecibida peticion;
        peticion.metodo = req.method;
        peticion.ruta = req.target;
        peticion.cabeceras = req.headers;
        peticion.cuerpo = cuerpo;
        if (campos)
            peticion.campos = std::move(*campos);
        // Stands when nothing is queued for the key.
        TRespuestaGuion respuesta{404, R"({"error":{"message":"sin respuesta preparada"}})"};
        {
            std::lock_guard bloqueo(m_mutex);
            m_peticiones.push_back(std::move(peticion));
            // The lookup reads req because peticion has just been moved from. Recording and
            // choosing under one lock keeps simultaneous requests from taking the same queued
            // answer out of turn.
            auto it = m_guion.find(req.method + " " + req.target);
            if (it != m_guion.end() && !it->second.empty()) {
                respuesta = it->second.front();
                // The answer was copied before this pop, and the last one is left in the queue so
                // that it repeats.
                if (it->second.size() > 1)
                    it->second.pop_front();
            }
        }
        // Needs no lock, as respuesta is a local copy.
        res.status = respuesta.estado;
        res.set_content(respuesta.cuerpo, respuesta.tipo);
    }

    httplib::Server m_servidor;
    std::thread m_hilo;
    int m_puerto = -1;
    // Mutable so that the const Peticiones can lock it.
    mutable std::mutex m_mutex;
    // Keyed by method, a space and the target, such as "GET /a?b=1"; a different query is a
    // different key.
    std::map<std::string, std::deque<TRespuestaGuion>> m_guion;
    std::vector<TPeticionRecibida> m_peticiones;
};
