/* A preload library for Debian's Audacity 3.2.4 in scripts/check-lv2-hosts.sh. At start-up
   Audacity sets SUIL_MODULE_DIR to the folder it was configured with, which in Debian's build is
   empty, so suil looks for its modules at /libsuil_*.so and no UI other than a GTK one can be
   embedded (the X11 UIs of this plug-in and of DISTRHO's plug-ins fall back to the generic
   dialog). With this library the SUIL_MODULE_DIR the check gives Audacity is kept, and the check
   can try the plug-in's editor in Audacity's effect dialog. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

int setenv (const char* name, const char* value, int overwrite)
{
    static int (*next) (const char*, const char*, int);
    if (next == NULL)
        next = (int (*) (const char*, const char*, int)) dlsym (RTLD_NEXT, "setenv");
    const char* given = getenv ("SUIL_MODULE_DIR");
    if (strcmp (name, "SUIL_MODULE_DIR") == 0 && given != NULL && given[0] != '\0')
        return 0;
    return next (name, value, overwrite);
}
