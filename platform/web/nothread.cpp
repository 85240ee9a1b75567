// The page has one thread. The page is linked with pthread_create wrapped, so
// that every call of it names this wrapper; the wrapper, alone in a library
// of its own, is linked only when something starts a thread, and then names a
// function that exists nowhere: the link fails, where the C library's own
// pthread_create would fail only at run time.
extern "C" int the_page_has_one_thread_see_webthread_cpp(void);

extern "C" int __wrap_pthread_create(void *, const void *, void *(*)(void *), void *) {
    return the_page_has_one_thread_see_webthread_cpp();
}
