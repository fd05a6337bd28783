#pragma once
// Shell folders of the current user.
#include <filesystem>

#include "QbosApi.h"

namespace os {

// The root the user's shell folders live under: QB_SHELL_ROOT when set, else
// $HOME.
QBOS_API std::filesystem::path shell_root();

// The documents folder (<root>/Documents), created when missing; empty when
// it cannot be created.
QBOS_API std::filesystem::path documents_folder();

}  // namespace os
