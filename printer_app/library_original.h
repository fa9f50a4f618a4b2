// The library's own definition of a function that this program defines in its place (they are
// listed in replaced_functions.txt): the next definition after the executable's, as the dynamic
// linker finds it.
#pragma once

#include <dlfcn.h>

template <typename Function>
Function* library(const char* name) {
    static_assert(sizeof(Function*) == sizeof(void*));
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}
