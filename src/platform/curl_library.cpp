#include "platform/curl_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace bw {
namespace {

// The last loader error of this thread, or `fallback` when there is none.
std::string loader_error(std::string_view fallback) {
    const char* e = dlerror();
    return e ? std::string(e) : std::string(fallback);
}

template <class Fn>
bool take(void* lib, const char* symbol, Fn& slot, std::string& error) {
    dlerror();  // clear any earlier error
    slot = reinterpret_cast<Fn>(dlsym(lib, symbol));
    if (slot) return true;
    error = loader_error(std::string(symbol) + " not found");
    return false;
}

std::expected<CurlApi, std::string> load(const std::string& name) {
    // RTLD_NOW: a library or symbol missing among its own dependencies shows
    // here, as an error, rather than as a crash mid-request.
    void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::unexpected(loader_error(name + ": cannot be loaded"));
    CurlApi api;
    std::string error;
    const bool all = take(lib, "curl_global_init", api.global_init, error) &&
                     take(lib, "curl_easy_strerror", api.easy_strerror, error) &&
                     take(lib, "curl_easy_init", api.easy_init, error) &&
                     take(lib, "curl_easy_cleanup", api.easy_cleanup, error) &&
                     take(lib, "curl_easy_setopt", api.easy_setopt, error) &&
                     take(lib, "curl_easy_getinfo", api.easy_getinfo, error) &&
                     take(lib, "curl_multi_init", api.multi_init, error) &&
                     take(lib, "curl_multi_cleanup", api.multi_cleanup, error) &&
                     take(lib, "curl_multi_add_handle", api.multi_add_handle, error) &&
                     take(lib, "curl_multi_remove_handle", api.multi_remove_handle, error) &&
                     take(lib, "curl_multi_perform", api.multi_perform, error) &&
                     take(lib, "curl_multi_poll", api.multi_poll, error) &&
                     take(lib, "curl_multi_info_read", api.multi_info_read, error) &&
                     take(lib, "curl_slist_append", api.slist_append, error) &&
                     take(lib, "curl_slist_free_all", api.slist_free_all, error);
    if (!all) {
        dlclose(lib);  // nothing of it was called yet
        return std::unexpected(error);
    }
    // Once per library, before its first handle; it is not thread-safe
    // itself, which the caller's lock covers.
    if (CURLcode rc = api.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        return std::unexpected(name + ": curl_global_init failed (" + api.easy_strerror(rc) + ")");
    return api;
}

}  // namespace

std::expected<const CurlApi*, std::string> curl_library(std::string_view name) {
    // Never destroyed: the assistant's detached thread may still be in a
    // transfer, calling through its table, while static destructors run at exit.
    struct Loaded {
        std::mutex lock;
        std::map<std::string, CurlApi, std::less<>> by_name;  // nodes never move
    };
    static Loaded* const loaded = new Loaded;
    std::lock_guard guard(loaded->lock);
    if (auto it = loaded->by_name.find(name); it != loaded->by_name.end()) return &it->second;
    std::string key(name);
    auto api = load(key);
    if (!api) return std::unexpected(std::move(api.error()));
    return &loaded->by_name.emplace(std::move(key), *api).first->second;
}

}  // namespace bw
