#pragma once
// libcurl, loaded on the first HTTPS request instead of linked: the library
// and the two dozen it needs (TLS, Kerberos, LDAP, SSH, HTTP/2 …) cost every
// start memory and loading time, though only the assistant's HTTPS providers
// use them. The functions the client calls are taken once into a table.
//
//   auto curl = curl_library();                       // loads libcurl.so.4 on first call
//   if (!curl) return fail(curl.error());             // not installed, or a function missing
//   const CurlApi& c = **curl;
//   CURL* easy = c.easy_init();
//   c.easy_setopt(easy, CURLOPT_URL, url.c_str());
//
// The curl header still gives the types and constants; calling its functions
// directly would not link.
#include <curl/curl.h>

#include <expected>
#include <string>
#include <string_view>

namespace bw {

// The versioned name Debian's libcurl4 package installs (the unversioned
// name exists only with the development package).
inline constexpr std::string_view CURL_LIBRARY = "libcurl.so.4";

struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The library `name` (a file name searched like the dynamic loader does, or a
// path), loaded with every function of the table and curl_global_init run,
// once per process and name; safe from any thread. Its error says what could
// not be loaded or found; a failed load is tried again on the next call, so
// installing the library needs no restart. The library stays loaded.
std::expected<const CurlApi*, std::string> curl_library(std::string_view name = CURL_LIBRARY);

}  // namespace bw
