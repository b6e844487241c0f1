// The C functions of "libnim.so".

#include "export_function.h"

NIM_CLIENT_FUNCTIONS(NIM_EXPORT_FUNCTION)
