// Sanitizer builds only (linked into the test programs that open windows).
//
// SDL's offscreen and windowed drivers load the system's OpenGL/EGL stack (Mesa and its LLVM) for an
// accelerated renderer and unload it again when video shuts down. Mesa keeps memory in its own globals
// until the process ends; once its libraries are unloaded, LeakSanitizer can no longer see those
// globals and reports that memory as leaked, from "<unknown module>" frames no suppression can match.
// None of it is ours. Loading the stack here for good (RTLD_NODELETE) keeps its globals in view, so
// the leak check sees the memory still referenced and reports only what really leaks. A library the
// machine lacks is skipped.

#include <dlfcn.h>

#include <initializer_list>

namespace
{
const bool isGraphicsStackKept = []
{
    for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0",
                                "libglapi.so.0", "libgbm.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
} // namespace
