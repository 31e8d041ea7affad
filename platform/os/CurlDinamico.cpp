/*
 * Fills a table of libcurl function pointers from the dynamically loaded library. CurlDinamico
 * builds it on the first call and keeps the outcome, good or bad, in a static, so a failed load is
 * not tried again.
 */
#include "platform/os/CurlDinamico.h"

#include "platform/os/BibliotecaDinamica.h"

namespace {

using TCargaCurl = TCargaBiblioteca<TCurlDinamico>;

TCargaCurl CargarCurl()
{
    TCargaCurl carga;
    TBibliotecaDinamica biblioteca(QStringLiteral("curl"), 4);
    TCurlDinamico& f = carga.funciones;
    decltype(&curl_global_init) global_init = nullptr;
    biblioteca.Resolver(global_init, "curl_global_init");
    biblioteca.Resolver(f.easy_init, "curl_easy_init");
    biblioteca.Resolver(f.easy_cleanup, "curl_easy_cleanup");
    biblioteca.Resolver(f.easy_setopt, "curl_easy_setopt");
    biblioteca.Resolver(f.easy_getinfo, "curl_easy_getinfo");
    biblioteca.Resolver(f.easy_perform, "curl_easy_perform");
    biblioteca.Resolver(f.slist_append, "curl_slist_append");
    biblioteca.Resolver(f.slist_free_all, "curl_slist_free_all");
    if (biblioteca.Completa(carga.error))
        global_init(CURL_GLOBAL_DEFAULT); // not thread-safe: only here, once
    return carga;
}

} // namespace

const TCurlDinamico* CurlDinamico(QString& error)
{
    // Concurrent first callers wait for this static's initialisation, which is what keeps
    // curl_global_init to a single call.
    static const TCargaCurl carga = CargarCurl();
    return carga.Funciones(error);
}
