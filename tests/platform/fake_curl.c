/* A stand-in for libcurl that the loader must refuse: built once like a
   libcurl older than 7.66 (no curl_multi_poll), once with every function but
   a curl_global_init that fails. Only the names matter to the loader; the
   two functions it calls keep libcurl's calling convention. */
int curl_global_init(long flags) { (void)flags; return 2; /* CURLE_FAILED_INIT */ }
const char* curl_easy_strerror(int code) { (void)code; return "Failed initialization"; }
void curl_easy_init(void) {}
void curl_easy_cleanup(void) {}
void curl_easy_setopt(void) {}
void curl_easy_getinfo(void) {}
void curl_multi_init(void) {}
void curl_multi_cleanup(void) {}
void curl_multi_add_handle(void) {}
void curl_multi_remove_handle(void) {}
void curl_multi_perform(void) {}
void curl_multi_info_read(void) {}
void curl_slist_append(void) {}
void curl_slist_free_all(void) {}
#ifdef BW_FAKE_CURL_HAS_POLL
void curl_multi_poll(void) {}
#endif
