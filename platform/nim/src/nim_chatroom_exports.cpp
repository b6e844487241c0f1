// The C functions of "libnim_chatroom.so".

#include "export_function.h"

NIM_CHATROOM_FUNCTIONS(NIM_EXPORT_FUNCTION)
