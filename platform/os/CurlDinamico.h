#pragma once
// The libcurl functions the mail transport uses, from the library loaded on
// the first send: most users never send mail and should not pay for
// libcurl and its dependencies at every start.
#include <QString>

#include <curl/curl.h>

struct TCurlDinamico {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// libcurl's functions, the library loaded and initialised once per process;
// null and the reason, in Spanish, in error when it cannot be.
const TCurlDinamico* CurlDinamico(QString& error);
