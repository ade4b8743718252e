// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/interface_language.h"

#include "engine/engine_state.h"

namespace lexmira {

std::atomic<std::int32_t> InterfaceLanguage{kBulgarian};

}  // namespace lexmira
