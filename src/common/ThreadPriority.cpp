#include "ThreadPriority.h"

#if defined(__APPLE__)
#include <pthread.h>
#include <sys/qos.h>
#elif defined(__linux__)
#include <sys/resource.h>
#endif

namespace quorvel {

void lowerCurrentThreadPriority()
{
#if defined(__APPLE__)
    pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0);
#elif defined(__linux__)
    // On Linux each thread has a nice value of its own; PRIO_PROCESS with 0 names the calling thread.
    setpriority(PRIO_PROCESS, 0, 10);
#endif
}

} // namespace quorvel
