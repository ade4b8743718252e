// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine as the translation service sees it: a stream of tokens in, pieces of text out.
// The real engine installs itself once its database is loaded; tests install scripted ones.

#include <string>

namespace lexmira {

class TokenEngine {
 public:
  virtual ~TokenEngine() = default;

  // Starts a new context pass over a whole text.
  virtual void ResetContext() = 0;
  // Feeds one token of the context pass; an empty token flushes the context window.
  virtual void FeedContext(const std::u16string& token) = 0;
  // Feeds one token of the translation pass and returns the output it releases, often none. An
  // empty token flushes: everything still held is translated and returned. With a marker, each
  // word generated from a dictionary entry comes back between two copies of its source token's
  // marker, separated by spaces.
  virtual std::u16string TranslateToken(const std::u16string& token, const std::string& marker) = 0;
  // Empties the translation window, the chart and the relation cache without output.
  virtual void ResetEngine() = 0;
};

// The engine the service drives; nullptr until one is installed. Install before raising
// EngineReady and do not swap while a translation runs.
void InstallTokenEngine(TokenEngine* engine);
TokenEngine* InstalledTokenEngine();

}  // namespace lexmira
