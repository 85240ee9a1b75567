// The page has one thread. A thread the program starts runs its work to the
// end at once, on the page's thread (its waits still give the browser its
// turn), and joining it hands back what the work returned. The sound
// manager's stream start is the one such thread; it waits for nothing another
// thread would do.
#include <pthread.h>

static void *lastResult;

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *, void *(*work)(void *),
                              void *argument) {
    static pthread_t started;
    lastResult = work(argument);
    *thread = ++started;
    return 0;
}

extern "C" int pthread_join(pthread_t, void **result) {
    if (result) *result = lastResult;
    return 0;
}
