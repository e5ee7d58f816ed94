/*
 * Restores each listed process-wide variable to its start value.
 */
#include "core/mmanager.h"

namespace MManager {

void ResetState() {
// An empty start value yields decltype(Name){}, the type's default.
#define MMANAGER_RESET(Type, Name, ...) Name = decltype(Name){__VA_ARGS__};
    MMANAGER_VARIABLES(MMANAGER_RESET)
#undef MMANAGER_RESET
}

} // namespace MManager
